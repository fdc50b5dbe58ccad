#pragma once
// Every window registers itself here by its form name with a factory, so it
// can be opened by name (menus, the screenshot tool) with the arguments it
// needs:
//
//   // in frmHoso.cpp
//   CAD_REGISTER_FORM(frmHoso, {"MaSV"}, [](const forms::Args &a) { return new frmHoso(a.value("MaSV")); });
//
// The factory only builds the window; the caller shows it. A window that
// loads after it is shown sets the property "loading" to true until it is
// done, so the screenshot tool waits for it. Whatever links cad_all links
// every area whole, so a registration is never dropped.
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class QWidget;

namespace forms {

using Args = QMap<QString, QString>;
using Factory = std::function<QWidget *(const Args &)>;

// A window that cannot be built: unknown name, missing argument.
class FormError : public std::runtime_error {
public:
    explicit FormError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Returns true so it can initialise a static; a second registration of a name replaces the first.
bool registerForm(const QString &name, const QStringList &requiredArgs, Factory factory);
bool isRegistered(const QString &name);
QStringList names();
QStringList requiredArgs(const QString &name);

// Builds the window: checks the name and the required arguments, sets the
// window's object name to the form name when it has none, and marks it to be
// deleted when it closes. Throws FormError.
QWidget *create(const QString &name, const Args &args = {});

// Builds the window and opens it as a child of the main window (ShowMDIForm).
QWidget *open(const QString &name, const Args &args = {}, const QString &caption = {});

} // namespace forms

#define CAD_FORM_CONCAT_(a, b) a##b
#define CAD_FORM_CONCAT(a, b) CAD_FORM_CONCAT_(a, b)
#define CAD_REGISTER_FORM(Name, RequiredArgs, ...)                                                               \
    namespace {                                                                                                  \
    [[maybe_unused]] const bool CAD_FORM_CONCAT(cadFormRegistered_, Name) =                                     \
        forms::registerForm(QStringLiteral(#Name), QStringList RequiredArgs, __VA_ARGS__);                      \
    }
