// The timetable statistics against plain references on a generated
// institution, both engines. The references ask one question per query, as
// the windows were once filled: who is busy at this day and period (each
// person once), what starts in this room at this day and period (a class, else
// a first-attempt, else a second-attempt sitting), and the periods of a
// section in a week. The statistics load their whole range at once, in as
// many statements for many people, rooms or sections as for one.
#include "gen/Generator.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"

#include "shared/db/CodeList.h"
#include "shared/db/Recordset.h"
#include "shared/db/StatementCount.h"
#include "timetable/PeriodGrid.h"
#include "timetableviews/modTKBThongke.h"

#include <QSqlQuery>
#include <algorithm>

using namespace modTKBThongke;

namespace stats_differential_test {

// Fixture shared by the three tests. It lays exam sittings over a generated term, and the tests
// then compare each statistic with a slower reference read from the same tables.
class StatsDifferential : public testkit::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        gen::Options o;
        o.students = 300;
        o.seed = 11;
        gen::fill(conn(), o);
        term = gen::currentTerm();
        start = conn().scalar("SELECT Ngaybatdau FROM Hocky WHERE MaHK = ?", {term}).toDate();
        // Sittings over class slots of the same teachers and students, both
        // attempts, a teacher in both invigilator columns, one of no periods.
        const db::Recordset rs = conn().query(
            "SELECT A.MaLHP, A.Ngay, A.Tiet, B.MaGV, A.MaPH, B.MaHP FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP "
            "WHERE B.MaHK = ? AND A.Ngay < ? AND B.MaGV IS NOT NULL ORDER BY A.MaLHP, A.Ngay LIMIT 40",
            {term, start.addDays(7)});
        // Takes every third of at most 40 slots, so i runs 0, 3, ... 39 and n alternates between
        // the first and second attempt. Even i gives a first attempt, odd i a second.
        for (int i = 0; i < rs.rowCount(); i += 3) {
            const int n = 1 + (i / 3) % 2;
            // The suffix 50 + i stays between 50 and 89, so it is always two digits and differs
            // for each sitting made here.
            const QString maPT = term + rs.at(i, 5).toString() + QStringLiteral("%1").arg(50 + i, 2, 10, QLatin1Char('0'));
            const QString t = QStringLiteral("Phongthi%1").arg(n), m = QStringLiteral("MaPT%1").arg(n);
            const QVariant gv = rs.at(i, 3).variant();
            // A first attempt starts with the class, in the same room and with one invigilator. A
            // second attempt starts one period later and names the teacher in both columns. The
            // row i = 9 is a second attempt of no periods, which must make nobody busy yet still
            // take a row in its room.
            testkit::seeded(conn(), QStringLiteral("INSERT INTO %1 (%2, Phongthi, Ngay, Gio, Phut, Thoigian, Tiet, Sotiet, MaGV1, MaGV2, MaPH) "
                                                   "VALUES (?, '01', ?, 7, 0, 90, ?, ?, ?, ?, ?)")
                                        .arg(t, m),
                                    {maPT, rs.at(i, 1).variant(), rs.at(i, 2).toInt() + i % 2, i == 9 ? 0 : 2, gv, i % 2 ? gv : QVariant(),
                                     rs.at(i, 4).variant()});
            // Puts all students of the section into the sitting, so they have a class and an exam
            // at overlapping periods and would be counted twice by a plain sum.
            testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET %1 = ? WHERE MaLHP = ?").arg(m), {maPT, rs.at(i, 0).toString()});
        }
    }
    // Binds the term as the only parameter, so the statement needs exactly one placeholder; the
    // first column is returned in the order of the query.
    QStringList all(const QString &sql)
    {
        QStringList v;
        conn().forEach(sql, {term}, [&](const QSqlQuery &q) { v << q.value(0).toString(); });
        return v;
    }
    // Lets two code lists be compared without regard to order or letter case. It works on a copy,
    // so the caller's list keeps its order.
    static QStringList sorted(QStringList v)
    {
        for (QString &s : v)
            s = s.toUpper();
        std::sort(v.begin(), v.end());
        return v;
    }
    QString term;
    QDate start;
};

// Who of the codes is busy at a day and period, each once.
QStringList busyAt(db::Connection &c, Ai ai, const QStringList &codes, const QDate &d, int p)
{
    db::Params params;
    QStringList parts;
    // Adds its three parameters as it builds the text, so it must be called once per part and
    // after the code list of that part. A slot from period 2 over 3 periods covers 2 to 4, since 2
    // + 3 - 1 = 4; one of 0 periods covers none.
    const auto cover = [&](const QString &alias) {
        params << d << p << p;
        return QStringLiteral(" AND %1.Ngay = ? AND %1.Tiet <= ? AND %1.Tiet + %1.Sotiet - 1 >= ?").arg(alias);
    };
    if (ai == Ai::SinhVien) {
        // The code list is built in a statement of its own, before cover() runs, so that its
        // parameters come ahead of the day and period, as the placeholders do. Each part of the
        // union needs its own list because the parameters are bound again.
        QString in = db::codelist::in(c, QStringLiteral("B.MaSV"), codes, params);
        parts << QStringLiteral("SELECT B.MaSV FROM TKB A JOIN SinhvienLopHP B ON A.MaLHP = B.MaLHP WHERE ") + in + cover("A");
        for (int n = 1; n <= 2; ++n) {
            in = db::codelist::in(c, QStringLiteral("B.MaSV"), codes, params);
            parts << QStringLiteral("SELECT B.MaSV FROM Phongthi%1 A JOIN SinhvienLopHP B ON A.MaPT%1 = B.MaPT%1 WHERE ").arg(n) + in +
                         cover("A");
        }
    } else {
        QString in = db::codelist::in(c, QStringLiteral("B.MaGV"), codes, params);
        parts << QStringLiteral("SELECT B.MaGV FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE ") + in + cover("A");
        // Four more parts, one for each attempt and invigilator column, as either column makes a
        // teacher busy.
        for (int n = 1; n <= 2; ++n)
            for (int k = 1; k <= 2; ++k) {
                in = db::codelist::in(c, QStringLiteral("A.MaGV%1").arg(k), codes, params);
                parts << QStringLiteral("SELECT A.MaGV%1 FROM Phongthi%2 A WHERE ").arg(k).arg(n) + in + cover("A");
            }
    }
    QStringList out;
    // UNION, not UNION ALL, drops repeats across the parts, so someone with a class and an exam at
    // once comes out a single time.
    c.forEach(parts.join(QStringLiteral(" UNION ")), params, [&](const QSqlQuery &q) { out << q.value(0).toString(); });
    return out;
}

TEST_P(StatsDifferential, BusyCountsMatchOneQueryPerPeriod)
{
    const struct {
        Ai ai;
        QStringList codes;
    } kinds[] = {
        {Ai::SinhVien, all("SELECT DISTINCT C.MaSV FROM SinhvienLopHP C JOIN LopHP B ON B.MaLHP = C.MaLHP WHERE B.MaHK = ? ORDER BY 1")},
        {Ai::GiaoVien, all("SELECT DISTINCT MaGV FROM LopHP WHERE MaHK = ? AND MaGV IS NOT NULL ORDER BY 1")},
    };
    int busy = 0;
    for (const auto &k : kinds) {
        ASSERT_FALSE(k.codes.isEmpty());
        // The counter is read before a call for one code, and that call's cost is the yardstick
        // for the call with all codes. No reference query may run between these readings, or it
        // would be counted too.
        const qint64 before = db::statementsSent();
        DemBan(conn(), k.ai, {k.codes.first()}, start, start.addDays(6));
        const qint64 one = db::statementsSent() - before;
        const SoBan s = DemBan(conn(), k.ai, k.codes, start, start.addDays(6));
        EXPECT_EQ(db::statementsSent() - before - one, one);
        // Both ends of the range count, so start to start + 6 is 7 days. Stops here on a mismatch,
        // because the loops below index by day.
        ASSERT_EQ(s.soNgay, 7);
        for (int day = 0; day < 7; ++day)
            for (int p = 1; p <= modTKB::kSoTiet; ++p) {
                const QStringList want = sorted(busyAt(conn(), k.ai, k.codes, start.addDays(day), p));
                EXPECT_EQ(sorted(s.at(day, p)), want) << int(k.ai) << " day " << day << " period " << p;
                // removeDuplicates() changes the list and returns how many it dropped, hence the
                // copy and the expected 0.
                EXPECT_EQ(QStringList(s.at(day, p)).removeDuplicates(), 0);
                busy += int(want.size());
            }
    }
    // Guards against a pass on empty data, where every comparison above would hold between two
    // empty lists.
    EXPECT_GT(busy, 100);
}

// The blocks of a room over the days as the period scan finds them.
QStringList roomReference(db::Connection &c, const QString &maPH, const QDate &from, int days)
{
    QStringList out;
    for (int day = 0; day < days; ++day) {
        const QDate d = from.addDays(day);
        for (int buoi = 0; buoi < 3; ++buoi) {
            const int last = modTKB::TietCuoiBuoi(buoi);
            // No step in the loop header: p moves by one past a free period and by the whole block
            // past a used one. A block that starts under an earlier one is therefore not listed.
            for (int p = modTKB::TietDauBuoi(buoi); p <= last;) {
                QString key;
                int sotiet = 0;
                // The left join keeps a slot whose section has no row in LopHP, as the room is in
                // use all the same.
                const db::Recordset cls = c.query("SELECT A.MaLHP, A.Sotiet FROM TKB A LEFT JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                  "WHERE A.MaPH = ? AND A.Ngay = ? AND A.Tiet = ? ORDER BY A.MaLHP",
                                                  {maPH, d, p});
                if (cls.rowCount() > 0) {
                    key = cls.at(0, 0).toString() + '$' + modTKB::NgayText(d) + '$' + QString::number(p);
                    sotiet = cls.at(0, 1).toInt();
                }
                // Runs only while no key is set, which gives the class precedence over a sitting,
                // and the first attempt over the second.
                for (int n = 1; n <= 2 && key.isEmpty(); ++n) {
                    const db::Recordset ex = c.query(QStringLiteral("SELECT MaPT%1, Sotiet FROM Phongthi%1 WHERE MaPH = ? AND Ngay = ? "
                                                                    "AND Tiet = ? ORDER BY MaPT%1")
                                                         .arg(n),
                                                     {maPH, d, p});
                    if (ex.rowCount() > 0) {
                        key = ex.at(0, 0).toString() + '$' + QString::number(n);
                        sotiet = ex.at(0, 1).toInt();
                    }
                }
                if (key.isEmpty()) {
                    ++p;
                    continue;
                }
                // At least one row, even for a slot of no periods; with 0 the scan would stay at
                // the same p for ever.
                const int rows = std::max(1, sotiet);
                // Cuts the block at the end of its part. In a part ending at period 6, a block
                // from 5 over 4 periods shows min(4, 6 - 5 + 1) = 2 rows and gets the "+" mark.
                // The rest is not carried into the next part, which starts at its own first
                // period.
                const int shown = std::min(rows, last - p + 1);
                out << QStringLiteral("%1/%2/%3 %4 %5%6").arg(day).arg(buoi).arg(p - modTKB::TietDauBuoi(buoi)).arg(shown).arg(key,
                                                                                                                       rows > shown ? "+" : "");
                p += rows;
            }
        }
    }
    return out;
}

TEST_P(StatsDifferential, RoomUsageMatchesThePeriodScan)
{
    // A block that runs past its part.
    testkit::seeded(conn(), "UPDATE TKB SET Sotiet = 5 WHERE MaLHP = (SELECT MIN(A.MaLHP) FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                            "WHERE B.MaHK = ? AND A.Tiet IN (3, 4, 9, 10))",
                            {term});
    const QStringList rooms = all("SELECT DISTINCT A.MaPH FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ? ORDER BY 1");
    ASSERT_FALSE(rooms.isEmpty());
    const int days = 10;
    // Same measure as for the busy counts: one room first, then all rooms over the same days.
    const qint64 before = db::statementsSent();
    SudungPhong(conn(), {rooms.first()}, start, start.addDays(days - 1));
    const qint64 one = db::statementsSent() - before;
    const QVector<Phong> got = SudungPhong(conn(), rooms, start, start.addDays(days - 1));
    EXPECT_EQ(db::statementsSent() - before - one, one);
    // Nor with the number of days.
    const qint64 month = db::statementsSent();
    // 31 days, both ends included, for all rooms; still expected to cost what one room over 10
    // days did.
    SudungPhong(conn(), rooms, start, start.addDays(30));
    EXPECT_EQ(db::statementsSent() - month, one);
    ASSERT_EQ(got.size(), rooms.size());
    int blocks = 0, cut = 0;
    for (const Phong &ph : got) {
        QStringList mine;
        for (const KhoiPhong &k : ph.khoi) {
            // Must keep the exact layout of roomReference(): day/part/row, rows shown, key and the
            // mark of a cut block.
            mine << QStringLiteral("%1/%2/%3 %4 %5%6").arg(k.ngay).arg(k.buoi).arg(k.hang).arg(k.soHang).arg(k.key, k.tiep ? "+" : "");
            cut += k.tiep;
        }
        // Neither list is sorted, so the blocks must also come in order of day, part and row.
        EXPECT_EQ(mine, roomReference(conn(), ph.maPH, start, days)) << ph.maPH.toStdString();
        blocks += int(mine.size());
    }
    EXPECT_GT(blocks, 20);
    // Relies on the slots lengthened to 5 periods at the top: one from period 3 would end at 7,
    // beyond period 6. Without a cut block the "+" mark would go untested.
    EXPECT_GT(cut, 0);
}

TEST_P(StatsDifferential, ProgressMatchesASumPerSectionAndWeek)
{
    const QStringList sections = all("SELECT MaLHP FROM LopHP WHERE MaHK = ? ORDER BY MaLHP");
    ASSERT_FALSE(sections.isEmpty());
    const int weeks = 4;
    const QVector<Tiendo> got = TiendoGiangday(conn(), sections, start, weeks);
    ASSERT_EQ(got.size(), sections.size());
    int periods = 0;
    for (const Tiendo &t : got) {
        int total = 0;
        for (int w = 0; w < weeks; ++w) {
            // The week is half open, so a slot on a boundary day falls in one week only: w = 1
            // takes days 7 to 13 after the start. A week without slots sums to NULL, which toInt()
            // reads as 0.
            const int want = conn().scalar("SELECT SUM(Sotiet) FROM TKB WHERE MaLHP = ? AND Ngay >= ? AND Ngay < ?",
                                           {t.maLHP, start.addDays(7 * w), start.addDays(7 * w + 7)})
                                 .toInt();
            EXPECT_EQ(t.tuan.at(w), want) << t.maLHP.toStdString() << " week " << w + 1;
            total += want;
        }
        EXPECT_EQ(t.dahoc, total);
        // What is left may be negative, since a section with no planned total reads as 0 and its
        // taught periods are still taken off.
        EXPECT_EQ(t.conlai(), conn().scalar("SELECT Tongsotiet FROM LopHP WHERE MaLHP = ?", {t.maLHP}).toInt() - total);
        periods += total;
    }
    EXPECT_GT(periods, 0);
}

} // namespace stats_differential_test

using stats_differential_test::StatsDifferential;
// Stands outside the namespace, so the using declaration before it is needed to bring the
// fixture's name into reach.
CAD_DB_TEST(StatsDifferential);
