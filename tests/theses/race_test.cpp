// Two programs saving the committees of the same students and attempt at
// the same moment, many times over, on each engine: no save fails, and each
// student ends with the whole committee of one save, never a mix.
#include "ThesesDb.h"

#include "shared/db/DbError.h"
#include "theses/modLuanvan.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <iostream>

namespace theses_test {
namespace {

constexpr int kRounds = 25;

// The committee a program writes: program 0 and program 1 name other teachers.
QVector<modLuanvan::HoidongSV> committees(int program)
{
    const QString a = program ? QStringLiteral("KT_003") : QStringLiteral("KT_001");
    const QString b = program ? QStringLiteral("KT_004") : QStringLiteral("KT_002");
    QVector<modLuanvan::HoidongSV> rows;
    for (int n : {1, 2}) {
        modLuanvan::HoidongSV h;
        h.sv.maSV = sv(n);
        h.thanhvien.insert(QStringLiteral("CT"), {a, {}});
        h.thanhvien.insert(QStringLiteral("TK"), {b, {}});
        h.baove = modLuanvan::Baove{QStringLiteral("P%1").arg(program), {}, QDate(2025, 6, 1 + program), {}, {}, {}};
        rows << h;
    }
    return rows;
}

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
    while (QDateTime::currentMSecsSinceEpoch() < at)
        QThread::msleep(1);
    int ok = 0, failed = 0;
    for (int round = 0; round < kRounds; ++round) {
        try {
            modLuanvan::LuuHoidong(modLuanvan::Lanthu(1), committees(program), {QStringLiteral("Hội đồng"), QStringLiteral("Lưu"), {}});
            ++ok;
        } catch (const db::DbError &e) {
            ++failed;
            std::cerr << e.text().toStdString() << std::endl;
        }
    }
    std::cout << "RACE " << ok << ' ' << failed << std::endl;
    gConnection.close();
}

} // namespace

class CommitteeRaceTest : public ThesesDb {};

TEST_P(CommitteeRaceTest, TwoProgramsSavingOneAttemptNeverMixOrFail)
{
    const int logsBefore = logs();
    conn().close();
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
    int ok = 0, failed = 0;
    for (QProcess &w : workers) {
        ASSERT_TRUE(w.waitForFinished(120000));
        EXPECT_EQ(w.exitCode(), 0) << w.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(w.readAllStandardOutput());
        const qsizetype at = out.indexOf(QStringLiteral("RACE "));
        ASSERT_GE(at, 0) << out.toStdString();
        const QStringList n = out.mid(at + 5).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
        ok += n.value(0).toInt();
        failed += n.value(1).toInt();
    }
    ASSERT_EQ(conn().open(settings()).toStdString(), "");
    EXPECT_EQ(ok, 2 * kRounds);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(logs(), logsBefore + 2 * kRounds);
    for (int n : {1, 2}) {
        const QString chair = value(QStringLiteral("SELECT MaGV FROM Hoidong WHERE MaSV = ? AND MaCTHD = 'CT'"), {sv(n)}).toString();
        const int program = chair == QLatin1String("KT_003") ? 1 : 0;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hoidong WHERE MaSV = ?"), {sv(n)}), 2);
        EXPECT_EQ(value(QStringLiteral("SELECT MaGV FROM Hoidong WHERE MaSV = ? AND MaCTHD = 'TK'"), {sv(n)}).toString(),
                  program ? QStringLiteral("KT_004") : QStringLiteral("KT_002"));
        EXPECT_EQ(value(QStringLiteral("SELECT QDHoidong FROM Baove WHERE MaSV = ? AND Lanthu = 1"), {sv(n)}).toString(),
                  QStringLiteral("P%1").arg(program));
    }
}

CAD_DB_TEST(CommitteeRaceTest);

} // namespace theses_test
