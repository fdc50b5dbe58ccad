// Teaching and invigilation figures and grade-entry deadlines on a generated
// institution, both engines: the set-based figures of every teacher against
// the one-teacher counts, the lists behind them, the date checks, and the
// lock every section takes from its days at a given moment when the
// deadlines are saved, as start-up sets it.
#include "gen/Generator.h"
#include "shared/Globals.h"
#include "shared/modDeclares.h"
#include "teachers/Workload.h"
#include "testkit/SavedRows.h"
#include "testkit/TestDb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace workload_test {

class Workload : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        if (HasFatalFailure())
            return;
        gen::Options o;
        o.students = 200;
        o.seed = 11;
        gen::fill(conn(), o);
        m_term = conn().scalar(QStringLiteral("SELECT substr(MaPT1, 1, 3) FROM Phongthi1 GROUP BY substr(MaPT1, 1, 3) "
                                              "ORDER BY count(*) DESC LIMIT 1"))
                     .toString();
    }
    QString m_term;
};

TEST_P(Workload, FiguresOfEveryTeacherMatchTheOneTeacherCounts)
{
    ASSERT_FALSE(m_term.isEmpty());
    QStringList units;
    conn().forEach(QStringLiteral("SELECT DISTINCT MaDV FROM Giaovien ORDER BY MaDV"), {},
                   [&](const QSqlQuery &q) { units << q.value(0).toString(); });
    // A teacher sitting both seats of a room counts it once.
    const QString both = conn().scalar(QStringLiteral("SELECT MaGV FROM Giaovien ORDER BY MaGV LIMIT 1")).toString();
    testkit::seeded(conn(), QStringLiteral("UPDATE Phongthi1 SET MaGV1 = ?, MaGV2 = ? WHERE MaPT1 = (SELECT min(MaPT1) FROM Phongthi1 "
                               "WHERE substr(MaPT1, 1, 3) = ?)"),
                {both, both, m_term});
    const QVector<workload::TeacherFigures> all = workload::loadFigures(units, m_term);
    ASSERT_FALSE(all.isEmpty());
    int taught = 0, invigilated = 0;
    for (const workload::TeacherFigures &t : all) {
        EXPECT_EQ(t.tiet, workload::DemTietGiangday(t.maGV, m_term)) << t.maGV.toStdString();
        EXPECT_EQ(t.coithi, workload::DemBuoiCoithi(t.maGV, m_term)) << t.maGV.toStdString();
        // The lists behind the figures hold what the figures count.
        EXPECT_EQ(t.coithi, workload::teacherInvigilations(t.maGV, m_term).size()) << t.maGV.toStdString();
        taught += t.tiet > 0;
        invigilated += t.coithi > 0;
    }
    EXPECT_GT(taught, 0);
    EXPECT_GT(invigilated, 0);

    // Attempt 1 rooms come before attempt 2, each by date.
    for (const workload::TeacherFigures &t : all) {
        const auto rooms = workload::teacherInvigilations(t.maGV, m_term);
        for (int i = 1; i < rooms.size(); ++i)
            EXPECT_LE(rooms.at(i - 1).lan, rooms.at(i).lan);
    }
}

TEST_P(Workload, DeadlineDatesAreCheckedBeforeAnythingIsWritten)
{
    const struct {
        const char *from, *to;
        int bad;
        const char *warning;
    } cases[] = {
        {"01/03/2026", "01/03/2026", -1, ""},
        {"", "", -1, ""},
        {"", "10/03/2026", 1, "Phải nhập đủ ngày bắt đầu và ngày kết thúc."},
        {"10/03/2026", "", 1, "Phải nhập đủ ngày bắt đầu và ngày kết thúc."},
        {"10/03/2026", "09/03/2026", 1, "Ngày bắt đầu sau ngày kết thúc."},
        {"10/13/2026", "11/13/2026", 1, "Ngày nhập điểm không hợp lệ."},
    };
    for (const auto &c : cases) {
        // A good row first: the failing row is named by its place.
        QVector<workload::DeadlineRow> rows(2);
        rows[0].tungay = rows[0].denngay = QStringLiteral("01/01/2026");
        rows[1].tungay = QLatin1String(c.from);
        rows[1].denngay = QLatin1String(c.to);
        QString warning;
        EXPECT_EQ(workload::checkDeadlines(rows, &warning), c.bad) << c.from << "-" << c.to;
        if (c.bad >= 0) {
            EXPECT_EQ(warning, QString::fromUtf8(c.warning));
        }
    }
}

TEST_P(Workload, ASaveLocksEverySectionByItsDaysAtTheMomentAsStartUpDoes)
{
    QStringList sections;
    conn().forEach(QStringLiteral("SELECT MaLHP FROM LopHP ORDER BY MaLHP LIMIT 4"), {},
                   [&](const QSqlQuery &q) { sections << q.value(0).toString(); });
    ASSERT_EQ(sections.size(), 4);
    // A section of another term, closed in the past with its box cleared by
    // hand elsewhere: a save of other rows locks it again, as the next
    // start-up would.
    const QString other = conn().scalar(QStringLiteral("SELECT max(MaLHP) FROM LopHP")).toString();
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET Nhapdiemtungay = ?, Nhapdiemdenngay = ?, LockND = 0 WHERE MaLHP = ?"),
                {QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 1, 5), QTime(0, 0)), other});
    // A flag never set: a save that wrote every cell would store it as 0.
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET NhapdiemKiemtraL2 = NULL WHERE MaLHP = ?"), {sections.at(0)});

    // The grid's fields: NhapdiemKiemtraL1, NhapdiemThiL1, NhapdiemKiemtraL2,
    // NhapdiemThiL2, Nhapdiemtungay, Nhapdiemdenngay, LockND.
    const auto rowsAt = [&](const QDateTime &now) {
        const gridsave::Table table = workload::deadlinesTable(now, QStringLiteral("121"));
        const auto row = [&](const QString &maLHP, const char *from, const char *to, const char *lock) {
            gridsave::Row r = testkit::loadedRow(table, {maLHP});
            r.values = QStringList{"1", "0", r.loaded.at(2), "1", QLatin1String(from), QLatin1String(to), QLatin1String(lock)};
            return r;
        };
        return QVector<gridsave::Row>{row(sections.at(0), "10/03/2026", "10/03/2026", "1"), row(sections.at(1), "01/03/2026", "05/03/2026", "0"),
                                      row(sections.at(2), "", "", "1"), row(sections.at(3), "11/03/2026", "20/03/2026", "0")};
    };
    const auto everyLock = [&] {
        QStringList out;
        conn().forEach(QStringLiteral("SELECT MaLHP, LockND FROM LopHP ORDER BY MaLHP"), {},
                       [&](const QSqlQuery &q) { out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString(); });
        return out;
    };
    const auto lockOf = [&](const QString &s) { return conn().scalar(QStringLiteral("SELECT LockND FROM LopHP WHERE MaLHP = ?"), {s}).toInt(); };
    // The moment: the evening of the one-day window's day, then the next morning.
    const struct {
        QDateTime now;
        int locks[5];
    } moments[] = {
        {QDateTime(QDate(2026, 3, 10), QTime(18, 0)), {0, 1, 1, 1, 1}},
        {QDateTime(QDate(2026, 3, 11), QTime(0, 0)), {0, 1, 1, 0, 1}},
        {QDateTime(QDate(2026, 3, 11), QTime(9, 0)), {1, 1, 1, 0, 1}},
    };
    // The save checks the right inside its transaction: refused without it.
    const auto fromOf = [&](const QString &s) {
        return conn().scalar(QStringLiteral("SELECT Nhapdiemtungay FROM LopHP WHERE MaLHP = ?"), {s}).toDateTime();
    };
    const QDateTime before = fromOf(sections.at(0));
    gMaUser = QStringLiteral("khach");
    gLaQuantri = true;
    QVector<gridsave::Row> refused = rowsAt(moments[0].now);
    EXPECT_THROW(gridsave::save(workload::deadlinesTable(moments[0].now, QStringLiteral("121")), refused), db::DbError);
    EXPECT_EQ(fromOf(sections.at(0)), before);
    // The generated administrator holds every right. Each save locks every
    // section by its dates at its moment (the saved rows as the grid then
    // holds them), leaving nothing for start-up to change.
    gMaUser = QStringLiteral("admin");
    for (const auto &m : moments) {
        QVector<gridsave::Row> rows = rowsAt(m.now);
        gridsave::save(workload::deadlinesTable(m.now, QStringLiteral("121")), rows);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lockOf(sections.at(i)), m.locks[i]) << i << " at " << m.now.toString().toStdString();
        EXPECT_EQ(lockOf(other), m.locks[4]);
        const QStringList saved = everyLock();
        modDeclares::UpdateEntryLocks(m.now, conn());
        EXPECT_EQ(everyLock(), saved) << m.now.toString().toStdString();
    }
    // Flags and days as written: a flag not changed is left as stored, no days as Null.
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT NhapdiemKiemtraL2 FROM LopHP WHERE MaLHP = ?"), {sections.at(0)}).isNull());
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT Nhapdiemtungay FROM LopHP WHERE MaLHP = ?"), {sections.at(2)}).isNull());
    const QVector<workload::DeadlineRow> back = workload::loadDeadlines(QStringLiteral("'") + sections.at(0) + QStringLiteral("'"), 12);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.at(0).tungay, QStringLiteral("10/03/2026"));
    EXPECT_EQ(back.at(0).thiL2.toInt(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = ?"), {QStringLiteral("Thời hạn GV nhập điểm")}).toInt(),
              3);
}

CAD_DB_TEST(Workload);

} // namespace workload_test
