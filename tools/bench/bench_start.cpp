// The program's start as its user waits for it, each run a process started
// and stopped: from the start to the sign-in window shown (splash, settings,
// connection, the sign-in window's load), and on to the main window shown with
// its tree filled (the administrator signed in). Beside each, a process that
// does the least of it: a plain splash for the same time, the connection
// opened from the same settings and a plain dialog of two boxes; then the
// account's row read and its password checked, the sign-in's log line
// written, the class tree read into a plain model and shown in a plain main
// window. And the first opening of
// the five heaviest windows in a fresh process (the process signed in and
// ready, its data chosen, untimed), beside a plain window with the rows each
// shows in a fresh process readied alike (the summary's figures computed and
// stored as the window stores them). Figures only.
#include "BenchKit.h"
#include "Floors.h"

#include "gen/Generator.h"
#include "admin/frmNhatky.h"
#include "mainwindow/frmMain.h"
#include "results/frmNhapdiem.h"
#include "reports/modRpt.h"
#include "shared/Application.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"
#include "startup/StartupRoad.h"
#include "startup/frmLogin.h"
#include "startup/frmSplash.h"
#include "students/frmDS.h"
#include "summaries/frmTongket.h"

#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// What a started process says once its window is up.
// The process's CPU time (all its threads), in nanoseconds.
qint64 processCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Where the process's timed CPU time starts: its start, or the parent's word.
qint64 s_cpuFrom = 0;

// Says the window is up, with the CPU time spent since s_cpuFrom, the
// size of the largest window shown and the notices shown.
void shown()
{
    const QSize window = benchkit::largestWindow();
    std::printf("shown %lld %d %d %d %d\n", static_cast<long long>(processCpu() - s_cpuFrom), window.width(), window.height(),
                int(benchkit::noticeShown("frmWaiting")), int(benchkit::noticeShown("frmSuccess")));
    std::fflush(stdout);
}

// What a child said with its "shown" line: its CPU time (seconds, the
// figure's) and its window's size (into window, where given) and notices
// (to a check run).
double shownSaid(const QByteArray &seen, QSize *window = nullptr)
{
    const qsizetype at = seen.indexOf("shown ");
    if (at < 0)
        return 0;
    const qsizetype end = seen.indexOf('\n', at);
    const QList<QByteArray> said = seen.mid(at + 6, end < 0 ? -1 : end - at - 6).simplified().split(' ');
    if (said.size() >= 5) {
        const QSize size(said.at(1).toInt(), said.at(2).toInt());
        benchkit::shownInChild(size, said.at(3) == "1", said.at(4) == "1");
        if (window)
            *window = size;
    }
    return said.value(0).toLongLong() / 1e9;
}

// The size a started process's window showed at, by the run that started it:
// its floor's process shows its plain window alike (CADMOSTEL_BENCH_WINDOW),
// and the plain sign-in dialog takes the sign-in window's (CADMOSTEL_BENCH_SIGNIN).
std::map<std::string, QSize> &shownSizes()
{
    static std::map<std::string, QSize> m;
    return m;
}

QByteArray sizeText(const QSize &s)
{
    return QByteArray::number(s.width()) + 'x' + QByteArray::number(s.height());
}

QSize sizeFrom(const char *variable)
{
    const QList<QByteArray> said = qgetenv(variable).split('x');
    const QSize s = said.size() == 2 ? QSize(said.at(0).toInt(), said.at(1).toInt()) : QSize();
    return s.isValid() && !s.isEmpty() ? s : QSize();
}

// Waits for a line of the child holding text; false when it ended first.
// seen, when given, gets what the child wrote.
bool waitForLine(QProcess &child, const QByteArray &text, QByteArray *seen = nullptr)
{
    QByteArray read;
    // The line whole: its end come too.
    const auto whole = [&] {
        const qsizetype at = read.indexOf(text);
        return at >= 0 && read.indexOf('\n', at) >= 0;
    };
    while (!whole()) {
        if (!child.waitForReadyRead(120000))
            return false;
        read += child.readAll();
    }
    if (seen)
        *seen = read;
    return true;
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
    // The sign-in window's size.
    if (const QSize size = sizeFrom("CADMOSTEL_BENCH_SIGNIN"); size.isValid())
        dialog.resize(size);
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
    // The sign-in's log line, as the program writes one.
    gConnection.exec(QStringLiteral("INSERT INTO Nhatky (Thoigian, MaUser, Cuaso, Congviec, Ghichu) VALUES (%1, ?, ?, ?, ?)")
                         .arg(db::dialect::now(gConnection)),
                     {gMaUser, QStringLiteral("Đăng nhập"), QString(), QString()});
    dialog.hide();
    QMainWindow window;
    benchkit::PlainTree tree;
    // The waiting notice up while the tree is built, as the main window's.
    modMessage::ShowWaiting();
    benchkit::classTreeFloor(gConnection, tree);
    modMessage::HideWaiting();
    auto *view = new QTreeView(&window);
    view->setModel(tree.model());
    window.setCentralWidget(view);
    benchkit::showAsUser(window);
    shown();
    return 0;
}

// Each run a process started, timed until its window is up, then waited for untimed.
benchkit::Body timed(const std::string &run)
{
    return [run](benchmark::State &st, db::Connection &c) {
        // What a start writes (the sign-in's log line and signed-in state, the
        // sections' entry locks set for the day) is put back.
        benchkit::Keep keep(c);
        keep.add(QStringLiteral("Users"), QStringLiteral("1 = 1"));
        keep.add(QStringLiteral("LopHP"), QStringLiteral("1 = 1"));
        keep.addLog();
        keep.take();
        const benchkit::Engine engine = benchkit::engineOf(c);
        // A floor's process shows as its figure's did.
        const bool floor = run.ends_with("-floor");
        const QSize window = floor ? shownSizes()[run.substr(0, run.size() - 6)] : QSize(), signin = shownSizes()["signin"];
        if (window.isValid())
            qputenv("CADMOSTEL_BENCH_WINDOW", sizeText(window));
        if (signin.isValid())
            qputenv("CADMOSTEL_BENCH_SIGNIN", sizeText(signin));
        const std::shared_ptr<void> unset(nullptr, [](void *) {
            qunsetenv("CADMOSTEL_BENCH_WINDOW");
            qunsetenv("CADMOSTEL_BENCH_SIGNIN");
        });
        double cpu = 0;
        for (auto _ : st) {
            QProcess child;
            benchkit::startChild(child, engine, run);
            QByteArray said;
            const bool up = waitForLine(child, "shown", &said);
            st.PauseTiming();
            QSize shownAt;
            cpu += shownSaid(said, &shownAt);
            if (!floor && shownAt.isValid())
                shownSizes()[run] = shownAt;
            child.waitForFinished(120000);
            if (!up || child.exitCode() != 0)
                st.SkipWithError("the process did not show its window");
            keep.putBack();
            st.ResumeTiming();
            if (!up)
                break;
        }
        st.counters[benchkit::kChildCpu] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    };
}

// ---- the first opening of the heaviest windows in a fresh process ----------

// What a first opening works on: chosen by the bench before the parent's
// word, so that its own queries are none of the time.
struct Chosen {
    QStringList classes;
    QString term, section, student, studentClass;
    benchkit::SummaryPick summary;
    QDate lastDay;
};

// The process as the program stands once signed in (settings, the connection,
// the administrator), then, on the parent's word, one window opened for the
// first time (or, for the floor, a plain window with the rows it shows) and
// shown.
struct FirstOpening {
    const char *name;
    std::function<Chosen(db::Connection &)> choose;
    std::function<QWidget *(const Chosen &)> open;
    // The floor, made ready before the word (its choice of columns); the
    // function it returns builds and shows its window, and hands it over.
    std::function<std::function<std::shared_ptr<void>()>(db::Connection &, const Chosen &)> floor;
    // What the opening stores (a summary its figures, made stale before
    // every run as a change of grades leaves them), kept to be put back.
    std::function<void(benchkit::Keep &, db::Connection &)> stores = {};
};

// The classes of the largest graded intake, and its latest graded term.
QPair<QStringList, QString> gradedYear(db::Connection &c)
{
    const QString year = c.scalar(QStringLiteral("SELECT substr(MaL, 1, 3) FROM Sinhvien WHERE MaL LIKE 'C%' AND substr(MaL, 1, 3) IN "
                                                 "(SELECT DISTINCT substr(MaSV, 1, 3) FROM SinhvienLopHP WHERE DHP IS NOT NULL) "
                                                 "GROUP BY substr(MaL, 1, 3) ORDER BY count(*) DESC, 1 LIMIT 1"))
                             .toString();
    QStringList classes;
    c.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE MaL LIKE ? AND MaL NOT LIKE '%TS' ORDER BY MaL"), {year + QLatin1Char('%')},
              [&](const QSqlQuery &q) { classes << q.value(0).toString(); });
    const QString term = c.scalar(QStringLiteral("SELECT MAX(B.MaHK) FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                 "WHERE A.DHP IS NOT NULL AND A.MaSV LIKE ?"),
                                  {year + QLatin1Char('%')})
                             .toString();
    return {classes, term};
}

QString sectionNear120(db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT A.MaLHP FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaKND = 1 "
                                   "GROUP BY A.MaLHP ORDER BY abs(count(*) - 120), A.MaLHP LIMIT 1"))
        .toString();
}

QPair<QString, QString> someStudent(db::Connection &c)
{
    QPair<QString, QString> out;
    c.forEach(QStringLiteral("SELECT MaSV, MaL FROM Sinhvien WHERE MaSV IN (SELECT MaSV FROM QuanheGD) ORDER BY MaSV LIMIT 1"), {},
              [&](const QSqlQuery &q) { out = {q.value(0).toString(), q.value(1).toString()}; });
    return out;
}

using Floor = std::function<std::shared_ptr<void>()>;

// A floor that shows a query's rows in a plain grid, its window shown, the
// waiting notice up while it reads.
Floor gridFloor(db::Connection &c, const QString &sql, const db::Params &params)
{
    return [&c, sql, params] {
        auto grid = std::make_shared<benchkit::PlainGrid>();
        benchkit::PlainNotices notices;
        notices.waiting();
        grid->fill(c, sql, params);
        notices.ready();
        grid->showWindow();
        return std::shared_ptr<void>(grid);
    };
}

const QVector<FirstOpening> &firstOpenings()
{
    static const QVector<FirstOpening> v{
        {"student list of a course year",
         [](db::Connection &c) {
             Chosen o;
             o.classes = gradedYear(c).first;
             return o;
         },
         [](const Chosen &o) -> QWidget * {
             gDSLop = db::codelist::make(o.classes);
             gKeyLSH = o.classes.value(0).left(1);
             auto *w = new frmDS;
             w->SetupGrid();
             w->LoadDanhsach();
             return w;
         },
         [](db::Connection &c, const Chosen &o) -> Floor {
             auto floor = std::make_shared<benchkit::StudentListFloor>(c, o.classes);
             return [&c, floor] {
                 auto grid = std::make_shared<benchkit::PlainGrid>();
                 floor->run(c, *grid);
                 grid->showWindow();
                 return std::shared_ptr<void>(grid);
             };
         }},
        {"cumulative summary of a course year",
         [](db::Connection &c) {
             Chosen o;
             o.summary = benchkit::pickSummaryYear(c);
             return o;
         },
         [](const Chosen &o) -> QWidget * {
             auto *w = new frmTongket(modTongket::Kind::Cumulative, o.summary.classes, QStringLiteral("bench"));
             w->cboPeriod->setListIndex(w->cboPeriod->FindItem(o.summary.term, bmTxCombo::bmSItemText));
             w->Reload();
             return w;
         },
         [](db::Connection &c, const Chosen &o) -> Floor {
             auto floor = std::make_shared<benchkit::SummaryFloor>(c, o.summary);
             return [&c, floor] {
                 auto grid = std::make_shared<benchkit::PlainGrid>();
                 // The window's waiting notice, up while it computes.
                 benchkit::PlainNotices notices;
                 notices.waiting();
                 floor->run(c, *grid);
                 notices.ready();
                 grid->showWindow();
                 return std::shared_ptr<void>(grid);
             };
         },
         [](benchkit::Keep &keep, db::Connection &c) {
             db::Params params;
             const QString rows = benchkit::summaryRows(c, benchkit::pickSummaryYear(c), params);
             keep.add(QStringLiteral("TongketHK"), rows, params);
             keep.stale(QStringLiteral("TongketHK"), benchkit::summaryFigures(), rows, params);
         }},
        {"grade entry of a section of about 120",
         [](db::Connection &c) {
             Chosen o;
             o.section = sectionNear120(c);
             return o;
         },
         [](const Chosen &o) -> QWidget * { return new frmNhapdiem(o.section, gradeentry::Variant{1, 1}); },
         [](db::Connection &c, const Chosen &o) -> Floor {
             auto floor = std::make_shared<benchkit::GradeEntryFloor>(c, o.section);
             return [&c, floor] {
                 auto grid = std::make_shared<benchkit::PlainGrid>();
                 floor->run(c, *grid);
                 grid->showWindow();
                 return std::shared_ptr<void>(grid);
             };
         }},
        {"student record",
         [](db::Connection &c) {
             Chosen o;
             const auto student = someStudent(c);
             o.student = student.first;
             o.studentClass = student.second;
             return o;
         },
         [](const Chosen &o) -> QWidget * {
             return forms::create(QStringLiteral("frmHoso"), {{QStringLiteral("MaSV"), o.student}, {QStringLiteral("Key"), o.studentClass}});
         },
         [](db::Connection &c, const Chosen &o) -> Floor {
             auto floor = std::make_shared<benchkit::RecordFloor>(o.student, o.studentClass);
             return [&c, floor] {
                 struct Shown {
                     QWidget form;
                     std::vector<std::unique_ptr<benchkit::PlainGrid>> grids;
                 };
                 auto w = std::make_shared<Shown>();
                 floor->run(c, w->form, w->grids);
                 benchkit::showAsUser(w->form);
                 return std::shared_ptr<void>(w);
             };
         }},
        // The month up to the log's last day: the bench's day may lie past
        // what the institution has logged, and an empty month shows nothing.
        {"activity log of a month",
         [](db::Connection &c) {
             Chosen o;
             o.lastDay = c.scalar(QStringLiteral("SELECT MAX(Thoigian) FROM Nhatky")).toDate();
             if (!o.lastDay.isValid())
                 o.lastDay = benchkit::today();
             return o;
         },
         [](const Chosen &o) -> QWidget * { return new frmNhatky(o.lastDay.addDays(-29), o.lastDay); },
         [](db::Connection &c, const Chosen &o) {
             return gridFloor(c,
                              QStringLiteral("SELECT ID, Thoigian, MaUser, Cuaso, Congviec, Ghichu FROM Nhatky WHERE Thoigian >= ? "
                                             "AND Thoigian < ? ORDER BY Thoigian DESC, ID DESC"),
                              {QDateTime(o.lastDay.addDays(-29), QTime(0, 0)), QDateTime(o.lastDay.addDays(1), QTime(0, 0))});
         }},
    };
    return v;
}

int firstOpening(int argc, char **argv, int which, bool floor)
{
    CadApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    loadProfile();
    modGlobal::SetupGlobal();
    modRpt::RegisterShowRoutines();
    if (!modGlobal::OpenConnection().isEmpty())
        return 1;
    gMaUser = QLatin1String(gen::kAdminUser);
    gLaQuantri = true;
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    const FirstOpening &f = firstOpenings().at(which);
    // The bench's choice of data, and the floor's of its columns, before the word.
    const Chosen chosen = f.choose(gConnection);
    const Floor plain = floor ? f.floor(gConnection, chosen) : Floor();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char word[16];
    if (!std::fgets(word, sizeof word, stdin))
        return 1;
    s_cpuFrom = processCpu();
    if (floor) {
        const std::shared_ptr<void> window = plain();
        shown();
        return 0;
    }
    std::unique_ptr<QWidget> w(f.open(chosen));
    if (!w)
        return 1;
    // At the size the program opens it in the main window, as its floor.
    benchkit::showAsUser(*w);
    shown();
    return 0;
}

// Each run a fresh process, ready untimed; timed from the word to the window shown.
benchkit::Body firstOpeningFigure(int which, const std::string &run)
{
    return [which, run](benchmark::State &st, db::Connection &c) {
        benchkit::noteFloor("a plain window with the rows the window shows, in a fresh process readied alike");
        benchkit::Keep keep(c);
        if (const auto &stores = firstOpenings().at(which).stores)
            stores(keep, c);
        // The sign-in sets the sections' entry locks for the day.
        keep.add(QStringLiteral("LopHP"), QStringLiteral("1 = 1"));
        keep.addLog();
        keep.take();
        // The size the window takes shown as its user meets it (more than
        // the usual where its least size is), for the window and its floor alike.
        const QSize size = [&] {
            const benchkit::Untimed setup;
            const benchkit::Unwatched apart;
            const FirstOpening &f = firstOpenings().at(which);
            std::unique_ptr<QWidget> w(f.open(f.choose(c)));
            if (!w)
                return QSize();
            benchkit::showAsUser(*w);
            return w->size();
        }();
        keep.again();
        qputenv("CADMOSTEL_BENCH_WINDOW", QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toLatin1());
        const std::shared_ptr<void> unset(nullptr, [](void *) { qunsetenv("CADMOSTEL_BENCH_WINDOW"); });
        const benchkit::Engine engine = benchkit::engineOf(c);
        double cpu = 0;
        for (auto _ : st) {
            st.PauseTiming();
            QProcess child;
            benchkit::startChild(child, engine, run);
            const bool ready = waitForLine(child, "ready");
            st.ResumeTiming();
            child.write("go\n");
            child.waitForBytesWritten();
            QByteArray said;
            const bool up = ready && waitForLine(child, "shown", &said);
            st.PauseTiming();
            cpu += shownSaid(said);
            child.closeWriteChannel();
            child.waitForFinished(120000);
            keep.again();
            st.ResumeTiming();
            if (!up || child.exitCode() != 0) {
                st.SkipWithError("the process did not show its window");
                break;
            }
        }
        keep.putBack();
        st.counters[benchkit::kChildCpu] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    };
}

const bool registered = [] {
    benchkit::childRun("signin", [](int argc, char **argv) { return road(argc, argv, false); });
    benchkit::childRun("main", [](int argc, char **argv) { return road(argc, argv, true); });
    benchkit::childRun("signin-floor", [](int argc, char **argv) { return plainRoad(argc, argv, false); });
    benchkit::childRun("main-floor", [](int argc, char **argv) { return plainRoad(argc, argv, true); });
    benchkit::figure("Start to the sign-in window", timed("signin"), timed("signin-floor"));
    benchkit::figure("Start to the main window with its tree", timed("main"), timed("main-floor"));
    for (int i = 0; i < int(firstOpenings().size()); ++i) {
        const std::string run = "first-" + std::to_string(i);
        benchkit::childRun(run, [i](int argc, char **argv) { return firstOpening(argc, argv, i, false); });
        benchkit::childRun(run + "-floor", [i](int argc, char **argv) { return firstOpening(argc, argv, i, true); });
        benchkit::figure(std::string("First opening in a fresh process: ") + firstOpenings().at(i).name, firstOpeningFigure(i, run),
                         firstOpeningFigure(i, run + "-floor"));
    }
    return true;
}();

} // namespace

BENCHKIT_MAIN()
