// The start-up road: splash, connection, sign-in, main window.
#include "reports/modRpt.h"
#include "shared/Application.h"
#include "shared/FormRegistry.h"
#include "shared/Paths.h"
#include "shared/Profile.h"
#include "shared/db/DbError.h"
#include "shared/modGlobal.h"
#include "startup/StartupRoad.h"
#include "startup/frmSplash.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

int main(int argc, char **argv)
{
    CadApplication app(argc, argv);
    // The folder must hold one whole program before any of it is used.
    switch (startup::RecoverUnfinishedUpdate(paths::programFolder())) {
    case startup::UpdateLeft::Whole:
        break;
    case startup::UpdateLeft::Refused:
        return 1;
    case startup::UpdateLeft::Restored: {
        // This process was loaded from the mixed folder: the restored program starts in its place.
#ifdef Q_OS_UNIX
        const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
        ::execv(program.constData(), argv);
#endif
        startup::ReportFailure(QStringLiteral("Hãy mở lại chương trình."));
        return 1;
    }
    }
    startup::ClearLeftovers();
    // Until the main window is up, a closing dialog must not end the program.
    app.setQuitOnLastWindowClosed(false);
    int rc = 0;
    try {
        loadProfile();
        modGlobal::SetupGlobal();
        modRpt::RegisterShowRoutines();
        const auto appWindow = startup::makeApplicationWindow();
        frmSplash splash;
        splash.show();
        splash.waitTimeUp();
        if (startup::Connect() && startup::SignIn()) {
            QWidget *mainWindow = forms::create(QStringLiteral("frmMain"));
            mainWindow->show();
            splash.close();
            app.setQuitOnLastWindowClosed(true);
            rc = app.exec();
        }
    } catch (const db::DbError &e) {
        startup::ReportFailure(e.text());
        rc = 1;
    } catch (const forms::FormError &e) {
        startup::ReportFailure(e.text());
        rc = 1;
    } catch (const std::exception &e) {
        startup::ReportFailure(QString::fromUtf8(e.what()));
        rc = 1;
    }
    // Outside the event loop nothing else catches: a window closing here that
    // fails must not end the program with an uncaught exception.
    try {
        modGlobal::UnloadAll(true);
    } catch (const db::DbError &e) {
        startup::ReportFailure(e.text());
    } catch (const std::exception &e) {
        startup::ReportFailure(QString::fromUtf8(e.what()));
    }
    return rc;
}
