// Several workstations saving the grade sheet of one section at the same
// moment, each a process of its own with its own connection, on PostgreSQL and
// SQLite. Every round starts on a section without mark rows; each workstation
// types the marks of its own student and saves, reloading and typing again
// when its save is refused. Counted: grades a save reported stored but the
// section lost, and saves that showed a server's text instead of the window's
// own message; both must be zero, and every workstation's marks end stored.
#include "results/GradeEntry.h"

#include "shared/Globals.h"
#include "testkit/Guard.h"
#include "testkit/SchemaTest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <iostream>

namespace gradeentry_race_test {

constexpr int kWorkers = 3;
constexpr int kRounds = 50;
constexpr int kTickMs = 150;
// A user retries a refused save after reloading; more than the other
// workstations can refuse in one round.
constexpr int kTries = kWorkers + 3;

const QString kUser = QStringLiteral("thuky");

QString sectionOf(int round)
{
    return QStringLiteral("121CDM1001%1").arg(round + 1, 2, 10, QLatin1Char('0'));
}

QString studentOf(int worker)
{
    return QStringLiteral("C12ABC01_%1").arg(worker + 1, 3, 10, QLatin1Char('0'));
}

// The mark a workstation types in a round, always one decimal.
QString markOf(int round, int worker)
{
    return QString::number(((round * 7 + worker * 3) % 101) / 10.0, 'f', 1);
}

int column(const gradeentry::Sheet &s, const char *key)
{
    return s.column(QLatin1String(key));
}

// One workstation: round after round, on the round's clock tick, loads the
// section, types its student's marks and saves, as the grade-entry window does.
TEST(GradeSaveRace, Worker)
{
    if (qEnvironmentVariableIsEmpty("CAD_GRACE_WORKER"))
        GTEST_SKIP() << "run by GradeSaveRaceTest only";
    db::ConnectionSettings s;
    s.server = qEnvironmentVariable("CAD_GRACE_SERVER");
    s.user = qEnvironmentVariable("CAD_GRACE_USER");
    s.password = qEnvironmentVariable("CAD_GRACE_PASSWORD");
    s.database = qEnvironmentVariable("CAD_GRACE_DB");
    ASSERT_EQ(gConnection.open(s).toStdString(), "");
    gMaUser = kUser;
    gLaQuantri = true;
    const int worker = qEnvironmentVariableIntValue("CAD_GRACE_WORKER") - 1;
    const qint64 start = qEnvironmentVariable("CAD_GRACE_AT").toLongLong();
    const QString student = studentOf(worker);
    for (int round = 0; round < kRounds; ++round) {
        while (QDateTime::currentMSecsSinceEpoch() < start + qint64(round) * kTickMs)
            QThread::msleep(1);
        const QString mark = markOf(round, worker);
        bool saved = false;
        for (int attempt = 0; attempt < kTries && !saved; ++attempt) {
            try {
                gradeentry::Sheet sheet = gradeentry::load(sectionOf(round), {1, 1});
                for (gradeentry::Student &st : sheet.students)
                    if (st.maSV == student)
                        for (const char *key : {"C01", "C02", "CT1"})
                            st.cells[column(sheet, key)] = mark;
                const gradeentry::SaveResult r = gradeentry::save(sheet, {});
                if (r.conflicts.isEmpty()) {
                    saved = true;
                    std::cout << "SAVED " << round << ' ' << mark.toStdString() << std::endl;
                } else {
                    std::cout << "REFUSED " << round << std::endl;
                }
            } catch (const gradeentry::Refused &) {
                std::cout << "REFUSED " << round << std::endl;
            } catch (const db::DbError &e) {
                std::cout << "RAW " << round << ' ' << e.text().simplified().toStdString() << std::endl;
            }
        }
    }
    gConnection.close();
}

class GradeSaveRaceTest : public testkit::SchemaTest {
protected:
    void SetUp() override
    {
        testkit::SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Loaidiem"));
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Loaidiem (MaLD, Loaidiem, Viettat, TT) VALUES ('001', 'Thi', 'Thi', 0), "
                                               "('X1', 'A', 'CC', 1), ('X2', 'B', 'GK', 2)"));
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Congthuc1CT (MaCT1, MaLD, Trongso) VALUES ('F1', 'X1', 0.2), ('F1', 'X2', 0.3)"));
        for (const char *right : {"QL_KQHT_NDL1_KTR", "QL_KQHT_NDL1_THI"})
            testkit::seeded(conn(), QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES (?, ?, 1)"), {kUser, QLatin1String(right)});
        for (int w = 0; w < kWorkers; ++w)
            testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, Maso, Holot, Ten) VALUES (?, 'C12ABC01', ?, 'Trần', ?)"),
                                    {studentOf(w), studentOf(w).right(3), QStringLiteral("SV%1").arg(w)});
        for (int r = 0; r < kRounds; ++r) {
            testkit::seeded(conn(), QStringLiteral("INSERT INTO LopHP (MaLHP, MaHK, MaHP, MaKND, MaCT1, Tenlop) VALUES (?, '121', '1001', 1, 'F1', ?)"),
                                    {sectionOf(r), QStringLiteral("Lớp %1").arg(r)});
            testkit::seeded(conn(), QStringLiteral("INSERT INTO RightsLopHP (MaUser, MaLHP, Ok, Nochild, Expand) VALUES (?, ?, 1, 1, 1)"),
                                    {kUser, sectionOf(r)});
            for (int w = 0; w < kWorkers; ++w)
                testkit::seeded(conn(), QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, TT, ThiL1) VALUES (?, ?, ?, 1)"),
                                        {studentOf(w), sectionOf(r), w + 1});
        }
    }
};

TEST_P(GradeSaveRaceTest, NoGradeLostNoServerText)
{
    const qint64 at = QDateTime::currentMSecsSinceEpoch() + 2000;
    QProcess workers[kWorkers];
    for (int w = 0; w < kWorkers; ++w) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CAD_GRACE_SERVER"), settings().server);
        env.insert(QStringLiteral("CAD_GRACE_USER"), settings().user);
        env.insert(QStringLiteral("CAD_GRACE_PASSWORD"), settings().password);
        env.insert(QStringLiteral("CAD_GRACE_DB"), settings().database);
        env.insert(QStringLiteral("CAD_GRACE_WORKER"), QString::number(w + 1));
        env.insert(QStringLiteral("CAD_GRACE_AT"), QString::number(at));
        workers[w].setProcessEnvironment(env);
        workers[w].start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=GradeSaveRace.Worker")});
    }
    int saves = 0, refused = 0, raw = 0, lost = 0;
    QStringList rawTexts;
    for (int w = 0; w < kWorkers; ++w) {
        ASSERT_TRUE(workers[w].waitForFinished(300000));
        EXPECT_EQ(workers[w].exitCode(), 0) << workers[w].readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(workers[w].readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f.value(0) == QLatin1String("REFUSED")) {
                ++refused;
            } else if (f.value(0) == QLatin1String("RAW")) {
                ++raw;
                rawTexts << line;
            } else if (f.value(0) == QLatin1String("SAVED")) {
                ++saves;
                // What the save reported stored is what the section holds at the end.
                const QString section = sectionOf(f.value(1).toInt());
                const float mark = f.value(2).toFloat();
                const db::Value inMarks = conn().scalar(QStringLiteral("SELECT CT1 FROM KetquaLopHP1 WHERE MaLHP = ? AND MaSV = ?"),
                                                        {section, studentOf(w)});
                const db::Value inEnrolment = conn().scalar(
                    QStringLiteral("SELECT CT1 FROM SinhvienLopHP WHERE MaLHP = ? AND MaSV = ?"), {section, studentOf(w)});
                if (inMarks.isNull() || inMarks.toFloat() != mark || inEnrolment.isNull() || inEnrolment.toFloat() != mark)
                    ++lost;
            }
        }
    }
    std::cout << "grade save race, " << (isPostgres() ? "PostgreSQL" : "SQLite") << ": " << kWorkers << " workstations, "
              << kRounds << " rounds, " << saves << " saves stored, " << refused << " refused and saved again, " << lost
              << " grades lost, " << raw << " server texts" << std::endl;
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(raw, 0) << rawTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(saves, kWorkers * kRounds);
    // Each section's grades follow its marks.
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM KetquaLopHP1 K JOIN SinhvienLopHP B ON B.MaLHP = K.MaLHP AND "
                                         "B.MaSV = K.MaSV WHERE K.DHP1 IS NULL OR B.DHP1 IS NULL OR K.DHP1 <> B.DHP1"))
                  .toInt(),
              0);
}

CAD_DB_TEST(GradeSaveRaceTest);

} // namespace gradeentry_race_test
