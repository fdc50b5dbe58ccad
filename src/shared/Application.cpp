#include "shared/Application.h"

#include "shared/Globals.h"
#include "shared/controls/MessageBox.h"
#include "shared/db/DbError.h"

#include <QLocale>

CadApplication::CadApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Cadmostel"));
    setOrganizationName(QStringLiteral("Cadmostel"));
    applyRegionalSettings();
}

bool CadApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::DbError &e) {
        reportError(e.text());
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    }
    return false;
}

void CadApplication::reportError(const QString &text)
{
    // Through the program's message box, which tests and tools can answer.
    controls::uniMsg(QStringLiteral("Lỗi xảy ra: ") + text, gTieude.isEmpty() ? QStringLiteral("Cadmostel") : gTieude,
                     controls::MsgIconStop);
}

void CadApplication::applyRegionalSettings()
{
    // English (United States) formats give "." decimals and "," thousands;
    // dates are always written with an explicit dd/MM/yyyy format.
    QLocale loc(QLocale::English, QLocale::UnitedStates);
    loc.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(loc);
}
