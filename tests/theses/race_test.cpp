// Two programs saving the committees of the same students and attempt at
// the same moment, many times over, on each engine, each from what it has
// just loaded: a save either goes through or is refused because the other
// program saved first, none fails otherwise, and each student ends with the
// whole committee of one save, never a mix.
#include "ThesesDb.h"

#include "shared/db/DbError.h"
#include "theses/modLuanvan.h"
#include "testkit/SavedRows.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <iostream>

namespace theses_test {
namespace {

// Each worker does 25 load-and-save rounds. The parent test is in the same executable and uses the
// same constant, so it expects 2 * 25 = 50 outcomes between the two.
constexpr int kRounds = 25;

// The committees a program writes, over what it has just loaded: program 0
// and program 1 name other teachers.
QVector<gridsave::Row> committees(const gridsave::Table &table, int program)
{
    // The two programs share no teacher, so the chair alone tells which program wrote a stored
    // committee.
    const QString a = program ? QStringLiteral("KT_003") : QStringLiteral("KT_001");
    const QString b = program ? QStringLiteral("KT_004") : QStringLiteral("KT_002");
    QVector<gridsave::Row> rows;
    for (int n : {1, 2}) {
        // Only the values are replaced; the rest of the row stays as it was loaded from this
        // table. PB1 and UV are left empty, so a whole committee is two members, CT and TK.
        // Program 1 also writes decision P1 and the date 02/06/2025, program 0 P0 and 01/06/2025.
        gridsave::Row r = testkit::loadedRow(table, {sv(n)});
        // Roles CT, PB1, TK, UV, then QDHoidong, NgayQDHoidong, Ngaybaove, Giobaove, Diadiembaove, Ghichu.
        r.values = QStringList{a, QString(), b, QString(), QStringLiteral("P%1").arg(program), QString(),
                               QStringLiteral("0%1/06/2025").arg(1 + program), QString(), QString(), QString()};
        rows << r;
    }
    return rows;
}

// The body of one racing process, not a check of its own. The parent test starts this executable
// again with a filter for this test and passes the connection, program number and start time in
// the environment; in an ordinary run the variable is not set and the test skips.
TEST(CommitteeRace, Worker)
{
    if (qEnvironmentVariableIsEmpty("CAD_RACE_PROGRAM"))
        GTEST_SKIP() << "run by CommitteeRaceTest only";
    db::ConnectionSettings s;
    s.server = qEnvironmentVariable("CAD_RACE_SERVER");
    s.user = qEnvironmentVariable("CAD_RACE_USER");
    s.password = qEnvironmentVariable("CAD_RACE_PASSWORD");
    s.database = qEnvironmentVariable("CAD_RACE_DB");
    ASSERT_EQ(gConnection.open(s).toStdString(), "");
    gMaUser = QStringLiteral("admin");
    const int program = qEnvironmentVariableIntValue("CAD_RACE_PROGRAM");
    const qint64 at = qEnvironmentVariable("CAD_RACE_AT").toLongLong();
    // The connection is already open here, so both processes leave this wait at about the same
    // moment and their first saves collide. A worker that gets here late goes straight on.
    while (QDateTime::currentMSecsSinceEpoch() < at)
        QThread::msleep(1);
    int ok = 0, refused = 0, failed = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The table is loaded again in each round, so after a refusal the next save starts from
        // the rows as they now stand.
        try {
            const gridsave::Table table = modLuanvan::BangHoidong(
                modLuanvan::Lanthu(1), {QStringLiteral("CT"), QStringLiteral("PB1"), QStringLiteral("TK"), QStringLiteral("UV")},
                {QStringLiteral("Hội đồng"), QStringLiteral("Lưu"), {}},
                persons::read(gConnection, persons::Kind::Teacher,
                              {QStringLiteral("KT_001"), QStringLiteral("KT_002"), QStringLiteral("KT_003"), QStringLiteral("KT_004")}));
            QVector<gridsave::Row> rows = committees(table, program);
            gridsave::save(table, rows);
            ++ok;
        } catch (const gridsave::Refused &) {
            ++refused;
        } catch (const db::DbError &e) {
            ++failed;
            std::cerr << e.text().toStdString() << std::endl;
        }
    }
    // The parent reads these numbers by position: saved, failed, refused. 20 saves and 5 refusals
    // print as "RACE 20 0 5".
    std::cout << "RACE " << ok << ' ' << failed << ' ' << refused << std::endl;
    gConnection.close();
}

} // namespace

class CommitteeRaceTest : public ThesesDb {};

TEST_P(CommitteeRaceTest, TwoProgramsSavingOneAttemptNeverMixOrFail)
{
    const int logsBefore = logs();
    conn().close();
    // The 1.5 seconds give both processes time to start and connect before the shared start time.
    const qint64 at = QDateTime::currentMSecsSinceEpoch() + 1500;
    QProcess workers[2];
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CAD_RACE_SERVER"), settings().server);
        env.insert(QStringLiteral("CAD_RACE_USER"), settings().user);
        env.insert(QStringLiteral("CAD_RACE_PASSWORD"), settings().password);
        env.insert(QStringLiteral("CAD_RACE_DB"), settings().database);
        env.insert(QStringLiteral("CAD_RACE_PROGRAM"), QString::number(i));
        env.insert(QStringLiteral("CAD_RACE_AT"), QString::number(at));
        workers[i].setProcessEnvironment(env);
        workers[i].start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CommitteeRace.Worker")});
    }
    int ok = 0, failed = 0, refused = 0;
    for (QProcess &w : workers) {
        ASSERT_TRUE(w.waitForFinished(120000));
        EXPECT_EQ(w.exitCode(), 0) << w.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(w.readAllStandardOutput());
        // The test framework prints its own lines around the result, so the marker is searched
        // for; its 5 characters are skipped and the rest of that line is split at the blanks.
        const qsizetype at = out.indexOf(QStringLiteral("RACE "));
        ASSERT_GE(at, 0) << out.toStdString();
        const QStringList n = out.mid(at + 5).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
        ok += n.value(0).toInt();
        failed += n.value(1).toInt();
        refused += n.value(2).toInt();
    }
    ASSERT_EQ(conn().open(settings()).toStdString(), "");
    EXPECT_EQ(ok + refused, 2 * kRounds);
    // Without this, a run in which every save was refused would also pass.
    EXPECT_GT(ok, 0);
    EXPECT_EQ(failed, 0);
    // A save that went through leaves one log row, a refused one none.
    EXPECT_EQ(logs(), logsBefore + ok);
    for (int n : {1, 2}) {
        // Either program may have saved last, so the winner is taken from the chair and the other
        // fields must agree with it.
        const QString chair = value(QStringLiteral("SELECT MaGV FROM Hoidong WHERE MaSV = ? AND MaCTHD = 'CT'"), {sv(n)}).toString();
        const int program = chair == QLatin1String("KT_003") ? 1 : 0;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hoidong WHERE MaSV = ?"), {sv(n)}), 2);
        EXPECT_EQ(value(QStringLiteral("SELECT MaGV FROM Hoidong WHERE MaSV = ? AND MaCTHD = 'TK'"), {sv(n)}).toString(),
                  program ? QStringLiteral("KT_004") : QStringLiteral("KT_002"));
        // The decision is in Baove and the members in Hoidong, so this shows that both tables hold
        // the same program's save.
        EXPECT_EQ(value(QStringLiteral("SELECT QDHoidong FROM Baove WHERE MaSV = ? AND Lanthu = 1"), {sv(n)}).toString(),
                  QStringLiteral("P%1").arg(program));
    }
}

CAD_DB_TEST(CommitteeRaceTest);

} // namespace theses_test
