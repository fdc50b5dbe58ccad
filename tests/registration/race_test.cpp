// Two programs filling the last places of one section at the same moment on
// one PostgreSQL database: the section never takes more than its places and
// every refusal says the section is full.
#include "RegistrationDb.h"

#include "registration/modDangkyHP.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <iostream>

namespace registrationtest {
namespace {

// One of the two programs: registers its students one at a time, as the
// registration window does, and prints how it went.
TEST(RegistrationRace, Worker)
{
    // A normal run of the test program also reaches this test, so without the section variable it
    // skips itself. The parent sets the variable for the processes it starts.
    if (qEnvironmentVariableIsEmpty("CAD_RACE_SECTION"))
        GTEST_SKIP() << "run by RegistrationRaceTest only";
    db::ConnectionSettings s;
    s.server = qEnvironmentVariable("CAD_RACE_SERVER");
    s.user = qEnvironmentVariable("CAD_RACE_USER");
    s.password = qEnvironmentVariable("CAD_RACE_PASSWORD");
    s.database = qEnvironmentVariable("CAD_RACE_DB");
    // Dangky is not handed a connection, so the program-wide one has to be open before the first
    // call.
    ASSERT_EQ(gConnection.open(s).toStdString(), "");
    gMaUser = QStringLiteral("admin");
    const QString section = qEnvironmentVariable("CAD_RACE_SECTION");
    const QStringList students = qEnvironmentVariable("CAD_RACE_STUDENTS").split(QLatin1Char(','));
    const qint64 at = qEnvironmentVariable("CAD_RACE_AT").toLongLong();
    // Both programs hold back until the same clock time, so their first registrations fall
    // together. One that gets here late starts at once.
    while (QDateTime::currentMSecsSinceEpoch() < at)
        QThread::msleep(1);
    int ok = 0, full = 0, other = 0;
    for (const QString &maSV : students) {
        const modDangkyHP::Loi loi = modDangkyHP::Dangky({maSV}, section, modDangkyHP::Cach::MotSV, QDateTime::currentDateTime(),
                                                         QStringLiteral("Đăng ký học"), QStringLiteral("Đăng ký"));
        if (loi.ok())
            ++ok;
        else if (loi.text == modDangkyHP::kDuSoluong)
            ++full;
        else
            ++other;
    }
    // The parent searches the output for this marker and reads the three numbers in this order, so
    // the two formats must change together.
    std::cout << "RACE " << ok << ' ' << full << ' ' << other << std::endl;
    gConnection.close();
}

class RegistrationRaceTest : public RegistrationDb {};

TEST_P(RegistrationRaceTest, TwoProgramsNeverOverfillASection)
{
    if (!isPostgres())
        GTEST_SKIP() << "two programs share a server database";
    const QString S = section(kTerm, QStringLiteral("0106"), 1, 60);
    QStringList lists[2];
    // Makes 100 students and deals them by odd and even number into two lists of 50. Neither list
    // alone can fill the 60 places, so a refusal for lack of places means the other program's
    // registrations were counted too.
    for (int n = 10; n < 110; ++n) {
        row("Sinhvien", {{"MaSV", sv(n)}, {"MaL", kLop}, {"Holot", QStringLiteral("Trần")}, {"Ten", QStringLiteral("B%1").arg(n)},
                         {"TT", n}, {"Tinhtrang", 0}});
        lists[n % 2] << sv(n);
    }
    // The 1500 ms leave both processes time to start and connect before the race opens.
    const qint64 at = QDateTime::currentMSecsSinceEpoch() + 1500;
    QProcess workers[2];
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CAD_RACE_SERVER"), settings().server);
        env.insert(QStringLiteral("CAD_RACE_USER"), settings().user);
        env.insert(QStringLiteral("CAD_RACE_PASSWORD"), settings().password);
        env.insert(QStringLiteral("CAD_RACE_DB"), settings().database);
        env.insert(QStringLiteral("CAD_RACE_SECTION"), S);
        env.insert(QStringLiteral("CAD_RACE_STUDENTS"), lists[i].join(QLatin1Char(',')));
        env.insert(QStringLiteral("CAD_RACE_AT"), QString::number(at));
        workers[i].setProcessEnvironment(env);
        // Starts this same executable again, limited to the worker test, so the race test does not
        // start itself recursively.
        workers[i].start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RegistrationRace.Worker")});
    }
    int ok = 0, full = 0, other = 0;
    for (QProcess &w : workers) {
        // Waiting in turn does not serialise the race, as both processes are already running.
        ASSERT_TRUE(w.waitForFinished(120000));
        EXPECT_EQ(w.exitCode(), 0) << w.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(w.readAllStandardOutput());
        // The worker's output also holds the test framework's own lines, so the marker has to be
        // found first. A worker that skipped or failed early prints none and stops the test here.
        const int i = out.indexOf(QStringLiteral("RACE "));
        ASSERT_GE(i, 0) << out.toStdString();
        // Skips the five characters of the marker and reads to the end of the line: "RACE 35 15 0"
        // gives 35 registered, 15 refused as full and 0 others.
        const QStringList n = out.mid(i + 5).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
        ok += n.value(0).toInt();
        full += n.value(1).toInt();
        other += n.value(2).toInt();
    }
    // How the places divide between the programs is left open; only the sums are fixed, 60 taken
    // and 40 refused out of 100. The stored requests and the section's own counter must both
    // agree.
    EXPECT_EQ(ok, 60);
    EXPECT_EQ(full, 40);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(requests(S), 60);
    EXPECT_EQ(dadangky(S), 60);
}

CAD_DB_TEST(RegistrationRaceTest);

} // namespace
} // namespace registrationtest
