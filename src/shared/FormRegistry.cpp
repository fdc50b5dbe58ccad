/*
 * Keeps one table from form name to required arguments and factory, filled by registerForm. create
 * looks the name up, checks the arguments and runs the factory; open builds through create, then
 * hands the window to ShowMDIForm.
 */
#include "shared/FormRegistry.h"

#include "shared/WindowManagement.h"

#include <QHash>
#include <QWidget>

namespace forms {

namespace {
struct Entry {
    QStringList required;
    Factory factory;
};

QHash<QString, Entry> &registry()
{
    // Built on the first call, so a registration made by another source file's static initialiser
    // finds it ready in whatever order they run.
    static QHash<QString, Entry> r;
    return r;
}
} // namespace

bool registerForm(const QString &name, const QStringList &requiredArgs, Factory factory)
{
    registry().insert(name, Entry{requiredArgs, std::move(factory)});
    return true;
}

bool isRegistered(const QString &name)
{
    return registry().contains(name);
}

QStringList names()
{
    QStringList out = registry().keys();
    // QHash keeps no fixed key order.
    out.sort();
    return out;
}

QStringList requiredArgs(const QString &name)
{
    // An unknown name gives an empty list, as does a form that needs nothing.
    return registry().value(name).required;
}

QWidget *create(const QString &name, const Args &args)
{
    const auto it = registry().constFind(name);
    if (it == registry().constEnd())
        throw FormError(QStringLiteral("Không có cửa sổ tên \"%1\".").arg(name));
    QStringList missing;
    // Only the key's presence counts: an empty value passes.
    for (const QString &a : it->required)
        if (!args.contains(a))
            missing << a;
    if (!missing.isEmpty())
        throw FormError(QStringLiteral("Cửa sổ %1 cần tham số: %2.").arg(name, missing.join(QStringLiteral(", "))));
    QWidget *w = it->factory(args);
    if (!w)
        throw FormError(QStringLiteral("Không tạo được cửa sổ %1.").arg(name));
    if (w->objectName().isEmpty())
        w->setObjectName(name);
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

QWidget *open(const QString &name, const Args &args, const QString &caption)
{
    QWidget *w = create(name, args);
    modHethong::ShowMDIForm(w, caption.isEmpty() ? w->windowTitle() : caption, QString());
    return w;
}

} // namespace forms
