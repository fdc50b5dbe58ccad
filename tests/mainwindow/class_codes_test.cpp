// Several workstations making student codes in one class at once: four
// programs adding students and two moving students into the same class.
// Each program is this test executable run again as a writer.
#include "MainDb.h"
#include "testkit/Guard.h"

#include "mainwindow/modMain.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/modHoso.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

namespace class_codes_test {

// Carries the job to a child process. In an ordinary run it is unset, so the writer test skips
// itself.
const char *const kJob = "CADMOSTEL_TEST_WRITER";
const QString kTarget = QStringLiteral("C12ABC02");
const QString kSource = QStringLiteral("C13XYZ01");
constexpr int kAdders = 4;
constexpr int kAdds = 150;
constexpr int kMovers = 2;
constexpr int kMoves = 40;

// Numbers the source students without overlap between movers: mover 0 gets 001 to 040, and mover 1
// with i = 0 gives 1 * 40 + 0 + 1 = 41, so C13XYZ01_041.
QString sourceCode(int mover, int i)
{
    return QStringLiteral("%1_%2").arg(kSource).arg(mover * kMoves + i + 1, 3, 10, QLatin1Char('0'));
}

// The writer: "add <tag>" adds kAdds students named by the tag, "move <mover>"
// moves that mover's students one by one. Every failure is printed and counted.
TEST(ClassCodeWriter, Run)
{
    const QStringList job = qEnvironmentVariable(kJob).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // An unset variable splits into an empty list, so only a job of exactly two words gets past
    // this point.
    if (job.size() != 2)
        GTEST_SKIP() << "started by ClassCodes.FourAddersAndTwoMoversIntoOneClass";
    db::ConnectionSettings s;
    s.server = qEnvironmentVariable("CADMOSTEL_TEST_WRITER_SERVER");
    s.user = qEnvironmentVariable("CADMOSTEL_TEST_WRITER_USER");
    s.password = qEnvironmentVariable("CADMOSTEL_TEST_WRITER_PASSWORD");
    s.database = qEnvironmentVariable("CADMOSTEL_TEST_WRITER_DATABASE");
    ASSERT_EQ(gConnection.open(s), QString());
    gMaUser = QStringLiteral("admin");
    gLaQuantri = true;
    int failures = 0;
    // A database error is counted and the loop goes on, so one collision does not hide later ones.
    // Other exceptions are not caught here.
    const auto attempt = [&failures](const std::function<void()> &work) {
        try {
            work();
        } catch (const db::DbError &e) {
            ++failures;
            std::fprintf(stderr, "failed: %s\n", qPrintable(e.text()));
        }
    };
    if (job.at(0) == QLatin1String("add")) {
        for (int i = 1; i <= kAdds; ++i)
            attempt([&] {
                // The code is handed to the callback, which must insert the row under it. The tag
                // goes into Holot and the running number into Ten, so the parent can count each
                // adder's students without knowing their codes.
                modHoso::ThemSVLop(kTarget, [&](const QString &code) {
                    testkit::seeded(gConnection, QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, TT, Holot, Ten) VALUES (?, ?, ?, ?, ?)"),
                                     {code, kTarget, i, job.at(1), QString::number(i)});
                });
            });
    } else {
        const int mover = job.at(1).toInt();
        for (int i = 0; i < kMoves; ++i)
            attempt([&] {
                // The student and the target class are read again for each move, so the move
                // compares against fresh rows and not against a list made stale by the other
                // writers.
                const QString code = sourceCode(mover, i);
                modMain::ChuyenLop(listedNow(modMain::Move::Student, {code}), nodeNow(modMain::Node::Lop, kTarget));
            });
    }
    EXPECT_EQ(failures, 0);
    gConnection.close();
}

class ClassCodes : public MainDb {};

TEST_P(ClassCodes, FourAddersAndTwoMoversIntoOneClass)
{
    if (!isPostgres())
        GTEST_SKIP() << "the embedded database writes one transaction at a time";
    // Ten holds the student's original code, which keeps the moved students distinguishable after
    // their MaSV has changed.
    for (int m = 0; m < kMovers; ++m)
        for (int i = 0; i < kMoves; ++i)
            testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, TT, Holot, Ten) VALUES (?, ?, ?, ?, ?)"),
                        {sourceCode(m, i), kSource, i + 1, QStringLiteral("moved"), sourceCode(m, i)});
    const int before = count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = ?"), {kTarget});
    // Deleting first leaves exactly one row for this right, whether or not the test data already
    // had one.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights WHERE MaUser = 'admin' AND MaND = 'QL_HS_SV_MOVE'"));
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES ('admin', 'QL_HS_SV_MOVE', 1)"));

    QStringList jobs;
    for (int a = 0; a < kAdders; ++a)
        jobs << QStringLiteral("add writer%1").arg(a);
    for (int m = 0; m < kMovers; ++m)
        jobs << QStringLiteral("move %1").arg(m);
    std::vector<std::unique_ptr<QProcess>> writers;
    // Starting a process does not wait for it, so the six writers run side by side. Each inherits
    // this environment and adds its own job and the connection settings.
    for (const QString &job : std::as_const(jobs)) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kJob), job);
        env.insert(QStringLiteral("CADMOSTEL_TEST_WRITER_SERVER"), settings().server);
        env.insert(QStringLiteral("CADMOSTEL_TEST_WRITER_USER"), settings().user);
        env.insert(QStringLiteral("CADMOSTEL_TEST_WRITER_PASSWORD"), settings().password);
        env.insert(QStringLiteral("CADMOSTEL_TEST_WRITER_DATABASE"), settings().database);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ClassCodeWriter.Run")});
        writers.push_back(std::move(p));
    }
    for (size_t i = 0; i < writers.size(); ++i) {
        QProcess &p = *writers[i];
        // The writers are awaited in turn, up to five minutes each, while the others keep running.
        // A nonzero exit code means its test failed, and the end of its merged output is then
        // printed.
        ASSERT_TRUE(p.waitForFinished(300000)) << qPrintable(jobs.at(int(i)));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << qPrintable(jobs.at(int(i)));
        EXPECT_EQ(p.exitCode(), 0) << qPrintable(jobs.at(int(i))) << "\n" << p.readAll().right(3000).toStdString();
    }

    // Everybody is in the class once, under a code of the class; nobody is lost.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = ?"), {kTarget}),
              before + kAdders * kAdds + kMovers * kMoves);
    // The first nine characters of a code must be the class and the underscore, C12ABC02_, so a
    // moved student who kept a C13XYZ01 code would be counted here. The total checked above is the
    // earlier count plus 4 * 150 + 2 * 40 = 680.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = ? AND substr(MaSV, 1, 9) <> ?"),
                    {kTarget, kTarget + QLatin1Char('_')}),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = ?"), {kSource}), 0);
    // Counting distinct numbers per tag shows that each adder's 150 students arrived, which the
    // class total alone could not show if one were missing and another doubled.
    for (int a = 0; a < kAdders; ++a)
        EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT Ten) FROM Sinhvien WHERE Holot = ?"),
                        {QStringLiteral("writer%1").arg(a)}),
                  kAdds);
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT Ten) FROM Sinhvien WHERE Holot = 'moved' AND MaL = ?"), {kTarget}),
              kMovers * kMoves);
}

CAD_DB_TEST(ClassCodes);

} // namespace class_codes_test
