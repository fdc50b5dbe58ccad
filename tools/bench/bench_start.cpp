// The program's start as its user waits for it, each run a process started
// and stopped: from the start to the sign-in window shown (splash, settings,
// connection, the sign-in window's load), and on to the main window shown with
// its tree filled (the administrator signed in). Beside each, a process that
// does the least of it: a plain splash for the same time, the connection
// opened from the same settings and a plain dialog of two boxes; then the
// account's row read and its password checked, the class tree read into a
// plain model and shown in a plain main window. Figures only.
#include "BenchKit.h"

#include "gen/Generator.h"
#include "mainwindow/frmMain.h"
#include "reports/modRpt.h"
#include "shared/Application.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/controls/bmTreeView.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "startup/StartupRoad.h"
#include "startup/frmLogin.h"
#include "startup/frmSplash.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// What a started process says once its window is up.
void shown()
{
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
}

// Runs events until done() or a minute has passed.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The program's own road (its main()), up to the sign-in window or on to the main window.
int road(int argc, char **argv, bool toMain)
{
    CadApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    loadProfile();
    modGlobal::SetupGlobal();
    modRpt::RegisterShowRoutines();
    const auto appWindow = startup::makeApplicationWindow();
    frmSplash splash;
    splash.show();
    splash.waitTimeUp();
    if (!startup::Connect())
        return 1;
    frmLogin login;
    if (!login.Load())
        return 1;
    login.show();
    QCoreApplication::processEvents();
    if (!toMain) {
        shown();
        return 0;
    }
    login.txtUser->setText(QLatin1String(gen::kAdminUser));
    login.txtPass->setText(QStringLiteral("admin"));
    login.cmdLogin->click();
    if (login.result() != QDialog::Accepted)
        return 1;
    QWidget *window = forms::create(QStringLiteral("frmMain"));
    window->show();
    splash.close();
    auto *main = qobject_cast<frmMain *>(window);
    if (!main || !waitFor([main] { return main->tree(1)->NodeCount() > 0; }))
        return 1;
    shown();
    delete window;
    return 0;
}

// The least of it: a plain splash for the program's time, the connection
// from the same settings, a plain dialog; then the account checked and the
// class tree shown in a plain main window.
int plainRoad(int argc, char **argv, bool toMain)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    {
        QWidget splash;
        splash.resize(400, 250);
        splash.show();
        // The program's splash stays up 61 ticks of its 10 ms timer.
        QEventLoop wait;
        QTimer::singleShot(610, &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (!modGlobal::OpenConnection().isEmpty())
        return 1;
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *name = new QLineEdit(&dialog), *password = new QLineEdit(&dialog);
    layout->addWidget(name);
    layout->addWidget(password);
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
    dialog.show();
    QCoreApplication::processEvents();
    if (!toMain) {
        shown();
        return 0;
    }
    name->setText(QLatin1String(gen::kAdminUser));
    password->setText(QStringLiteral("admin"));
    const db::Value stored = gConnection.scalar(QStringLiteral("SELECT pass FROM Users WHERE MaUser = ?"), {name->text()});
    if (modHethong::CheckPassword(stored, password->text(), modHethong::LegacyPassword::Scrambled) == modHethong::PasswordMatch::No)
        return 1;
    gMaUser = name->text();
    dialog.hide();
    QMainWindow window;
    benchkit::PlainTree tree;
    benchkit::classTreeFloor(gConnection, tree);
    auto *view = new QTreeView(&window);
    view->setModel(tree.model());
    window.setCentralWidget(view);
    window.resize(1024, 700);
    window.show();
    QCoreApplication::processEvents();
    shown();
    return 0;
}

// Each run a process started, timed until its window is up, then waited for untimed.
benchkit::Body timed(const std::string &run)
{
    return [run](benchmark::State &st, db::Connection &c) {
        // What a start writes (the sign-in's log line and signed-in state) is put back.
        benchkit::Keep keep(c);
        keep.add(QStringLiteral("Users"), QStringLiteral("1 = 1"));
        keep.addLog();
        keep.take();
        const benchkit::Engine engine = benchkit::engineOf(c);
        for (auto _ : st) {
            QProcess child;
            benchkit::startChild(child, engine, run);
            bool up = false;
            while (!up && child.waitForReadyRead(120000))
                up = child.readAll().contains("shown");
            st.PauseTiming();
            child.waitForFinished(120000);
            if (!up || child.exitCode() != 0)
                st.SkipWithError("the process did not show its window");
            keep.putBack();
            st.ResumeTiming();
            if (!up)
                break;
        }
    };
}

const bool registered = [] {
    benchkit::childRun("signin", [](int argc, char **argv) { return road(argc, argv, false); });
    benchkit::childRun("main", [](int argc, char **argv) { return road(argc, argv, true); });
    benchkit::childRun("signin-floor", [](int argc, char **argv) { return plainRoad(argc, argv, false); });
    benchkit::childRun("main-floor", [](int argc, char **argv) { return plainRoad(argc, argv, true); });
    benchkit::figure("Start to the sign-in window", timed("signin"), timed("signin-floor"));
    benchkit::figure("Start to the main window with its tree", timed("main"), timed("main-floor"));
    return true;
}();

} // namespace

BENCHKIT_MAIN()
