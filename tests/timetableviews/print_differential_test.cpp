// The weeks of the printed timetables against a plain reference on a generated
// institution, both engines. The reference follows the printed grid as it is
// described, one query per question: is the entity busy in the week, does it
// start anything in each part of the day, how many rows the part needs, and
// for every period of every day a class, then a first-attempt and a
// second-attempt sitting starting there, with every name read by its key. The
// builder loads every entity of a kind over three weeks at once. Both apply
// the same mends: an item of no periods takes one, a band stops at the part's
// sixth period and marks the cell that goes on, a student's classes are his
// requests and his enrolments, a sitting shows without its room or course row.
#include "gen/Generator.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"

#include "shared/db/Recordset.h"
#include "shared/db/StatementCount.h"
#include "timetable/PeriodGrid.h"
#include "timetableviews/print/modInTKB.h"

#include <QSqlQuery>

using namespace modInTKB;

namespace print_differential_test {

// Looks up one value by a statement with a single placeholder, bound to key. week() puts the
// result straight into a cell line, so a name that reads as empty leaves only the fixed text
// around it.
QString one(const char *sql, const QVariant &key)
{
    return gConnection.scalar(QLatin1String(sql), {key}).toString();
}

// Works out one entity's week the slow way. of selects the filters, the joins and how often the
// code is bound. week() first takes the size of each part of the day from items(), then asks
// classes() and sittings() period by period.
struct Reference {
    WeekOf of;
    // The entity's class slots and its sittings starting at a date and period, first row first.
    QString classes(const QString &where) const
    {
        // week() reads these columns by position, 0 for MaLHP up to 6 for MaGV, so their order
        // must stay. The placeholders inside where come first, then the date and the period. The
        // left join keeps a slot whose section has no row, and the ordering decides which of two
        // classes starting together is shown.
        return QStringLiteral("SELECT A.MaLHP, A.Sotiet, A.MaPH, A.Ghichu, B.Tenlop, B.MaHP, B.MaGV FROM TKB A "
                              "LEFT JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 AND A.Ngay = ? AND A.Tiet = ? ORDER BY A.MaLHP")
            .arg(where);
    }
    QString classWhere() const
    {
        switch (of) {
        case WeekOf::Section:
            return QStringLiteral("A.MaLHP = ?");
        case WeekOf::Teacher:
            return QStringLiteral("B.MaGV = ?");
        case WeekOf::Student:
            // The code is bound twice here, which classParams() must match. Testing with IN gives
            // a section that is both requested and enrolled in one row for each slot.
            return QStringLiteral("A.MaLHP IN (SELECT MaLHP FROM Dangkyhoc WHERE MaSV = ? UNION "
                                  "SELECT MaLHP FROM SinhvienLopHP WHERE MaSV = ?)");
        case WeekOf::Room:
            return QStringLiteral("A.MaPH = ?");
        }
        return {};
    }
    QString sittings(int n) const
    {
        // n is 1 or 2 and names both the table and its key column: 2 gives Phongthi2 and MaPT2.
        // The same key column exists in SinhvienLopHP, which the student's join relies on.
        const QString t = QStringLiteral("Phongthi%1").arg(n), k = QStringLiteral("MaPT%1").arg(n);
        QString join, where;
        switch (of) {
        case WeekOf::Teacher:
            where = QStringLiteral("(A.MaGV1 = ? OR A.MaGV2 = ?)");
            break;
        case WeekOf::Student:
            // The student's own section is joined as well, because its course code is preferred to
            // the one cut from the sitting's code.
            join = QStringLiteral(" JOIN SinhvienLopHP B ON A.%1 = B.%1 LEFT JOIN LopHP C ON C.MaLHP = B.MaLHP").arg(k);
            where = QStringLiteral("B.MaSV = ?");
            break;
        default:
            where = QStringLiteral("A.MaPH = ?");
            break;
        }
        // Column 7 exists for every kind, so week() can read it without asking which one it is;
        // where it is NULL the course comes from the sitting's code.
        const QString course = of == WeekOf::Student ? QStringLiteral("C.MaHP") : QStringLiteral("NULL");
        // The five texts go in with one arg() call, which replaces all markers in a single pass.
        // %1 is the key column, used in both the select list and the ordering.
        return QStringLiteral("SELECT A.%1, A.Sotiet, A.MaPH, A.Phongthi, A.Gio, A.Phut, A.Thoigian, %2 FROM %3 A%4 "
                              "WHERE %5 AND A.Ngay = ? AND A.Tiet = ? ORDER BY A.%1")
            .arg(k, course, t, join, where);
    }
    // Repeats the code once for each placeholder of the filter. Callers append the date values
    // afterwards, since those placeholders stand last in every statement built here.
    db::Params params(const QString &code, int n) const
    {
        db::Params p;
        for (int i = 0; i < n; ++i)
            p << code;
        return p;
    }
    // These two counts must equal the number of placeholders in classWhere() and in the sitting
    // filters; change them together.
    int classParams() const { return of == WeekOf::Student ? 2 : 1; }
    int sittingParams() const { return of == WeekOf::Teacher ? 2 : 1; }
    // First period and periods of the entity's rows dated in the seven days from first.
    QVector<QPair<int, int>> items(const QString &code, const QDate &first) const
    {
        QVector<QPair<int, int>> out;
        const auto read = [&](const QString &sql, db::Params p) {
            // The upper bound is exclusive: a week from 2 September takes dates before 9
            // September.
            p << first << first.addDays(7);
            gConnection.forEach(sql, p, [&](const QSqlQuery &q) { out << qMakePair(q.value(0).toInt(), q.value(1).toInt()); });
        };
        read(QStringLiteral("SELECT A.Tiet, A.Sotiet FROM TKB A LEFT JOIN LopHP B ON A.MaLHP = B.MaLHP "
                            "WHERE %1 AND A.Ngay >= ? AND A.Ngay < ?")
                 .arg(classWhere()),
             params(code, classParams()));
        // A section's week holds classes only, so both sitting tables are skipped, as they are in
        // week().
        if (of == WeekOf::Section)
            return out;
        for (int n = 1; n <= 2; ++n) {
            // For a student this is a membership test and not the join of sittings(), as only
            // periods are needed here and no section's course.
            const QString where = of == WeekOf::Teacher ? QStringLiteral("(A.MaGV1 = ? OR A.MaGV2 = ?)")
                                  : of == WeekOf::Student
                                      ? QStringLiteral("A.MaPT%1 IN (SELECT MaPT%1 FROM SinhvienLopHP WHERE MaSV = ?)").arg(n)
                                      : QStringLiteral("A.MaPH = ?");
            read(QStringLiteral("SELECT A.Tiet, A.Sotiet FROM Phongthi%1 A WHERE %2 AND A.Ngay >= ? AND A.Ngay < ?").arg(n).arg(where),
                 params(code, sittingParams()));
        }
        return out;
    }

    Week week(const QString &code, const QDate &first) const
    {
        Week w;
        w.first = first;
        const QVector<QPair<int, int>> all = items(code, first);
        // Any row of the week counts, even one whose first period lies outside 1 to 18 and so
        // falls in no band.
        w.busy = !all.isEmpty();
        for (int s = 0; s < 3; ++s) {
            // The parts begin at periods 1, 7 and 13.
            const int f = 6 * s + 1;
            int m = 0;
            // m becomes one past the last period used by the items that start in this part. An
            // item at period 3 with 2 periods gives m = 5, hence 4 rows from f = 1. Null periods
            // read as 0 and count as one.
            for (const auto &it : all)
                if (it.first >= f && it.first <= f + 5)
                    m = std::max(m, it.first + std::max(1, it.second));
            // Nothing starts here, so the part gets no band, even if an item of the part before
            // runs on into it.
            if (m == 0)
                continue;
            Band band;
            band.buoi = s;
            band.rows = std::min(m - f, 6);
            const int l = f + band.rows - 1;
            for (int day = 0; day < 7; ++day) {
                const QDate d = first.addDays(day);
                // No step in the loop header: p moves by one over an empty period and by the
                // height of the cell otherwise. An item that starts under a cell already placed is
                // therefore passed over.
                for (int p = f; p <= l;) {
                    const db::Recordset c = gConnection.query(classes(classWhere()), params(code, classParams()) << d << p);
                    const db::Recordset e1 = of == WeekOf::Section ? db::Recordset()
                                                                   : gConnection.query(sittings(1), params(code, sittingParams()) << d << p);
                    const db::Recordset e2 = of == WeekOf::Section ? db::Recordset()
                                                                   : gConnection.query(sittings(2), params(code, sittingParams()) << d << p);
                    // Both branches below fill exactly three lines, title, place or teacher, and
                    // note or time, with an empty string for a missing third. The trimming further
                    // down indexes them on that basis.
                    QStringList lines;
                    int t = 0;
                    QString key;
                    if (c.rowCount() > 0) {
                        // t keeps the stored count, so a slot without periods is captioned "(0t)"
                        // although its cell takes one row.
                        t = c.at(0, 1).toInt();
                        lines << c.at(0, 4).toString() + " (" + QString::number(t) + "t)";
                        const QString room = one("SELECT Tenphong FROM Phonghoc WHERE MaPH = ?", c.at(0, 2).variant());
                        const QString course = one("SELECT Viettat FROM Hocphan WHERE MaHP = ?", c.at(0, 5).variant());
                        const QString teacher = one("SELECT Viettat FROM Giaovien WHERE MaGV = ?", c.at(0, 6).variant());
                        // A room's own week leaves the room out and names the teacher; a section's
                        // gives room and teacher, the other kinds room and course.
                        lines << (of == WeekOf::Room ? teacher : room + ", " + (of == WeekOf::Section ? teacher : course));
                        // Only a Null note is dropped. An empty one that is not Null becomes "()"
                        // and still takes up the third line.
                        lines << (c.at(0, 3).isNull() ? QString() : "(" + c.at(0, 3).toString() + ")");
                        key = c.at(0, 0).toString() + "$" + modTKB::NgayText(d) + "$" + QString::number(p);
                    } else if (e1.rowCount() > 0 || e2.rowCount() > 0) {
                        // A class at this period has already won over any sitting; between two
                        // sittings the first attempt wins.
                        const db::Recordset &e = e1.rowCount() > 0 ? e1 : e2;
                        t = e.at(0, 1).toInt();
                        const QString maPT = e.at(0, 0).toString();
                        // Without a course from the section, the code is characters four to seven
                        // of the sitting's code: "241010101" gives "0101".
                        const QString courseCode = e.at(0, 7).toString().isEmpty() ? maPT.mid(3, 4) : e.at(0, 7).toString();
                        lines << "Thi " + one("SELECT Viettat FROM Hocphan WHERE MaHP = ?", courseCode);
                        lines << one("SELECT Tenphong FROM Phonghoc WHERE MaPH = ?", e.at(0, 2).variant()) + " (" + e.at(0, 3).toString() + ")";
                        // The time needs both hour and minute: 13, 50 and 90 minutes give
                        // 13:50-15:20.
                        lines << (e.at(0, 4).isNull() || e.at(0, 5).isNull()
                                      ? QString()
                                      : modTKB::KhoangGio(e.at(0, 4).toInt(), e.at(0, 5).toInt(), e.at(0, 6).toInt()));
                        key = maPT + "$" + (e1.rowCount() > 0 ? "1" : "2");
                    } else {
                        ++p;
                        continue;
                    }
                    Cell cell;
                    cell.day = day;
                    cell.row = p - f;
                    // The height is cut at the band's last row. Five periods from period 5 with l
                    // = 6 give 2 rows, and the cell continues because 5 + 5 - 1 = 9 is past 6. It
                    // is at least 1, so the walk moves on.
                    cell.rows = std::min(std::max(1, t), l - p + 1);
                    cell.continues = p + std::max(1, t) - 1 > l;
                    // The title is shown at any height; the second line needs two rows and the
                    // third needs three.
                    const int shown = std::min(t, cell.rows);
                    cell.lines << lines[0];
                    if (shown >= 2)
                        cell.lines << lines[1];
                    if (shown >= 3 && !lines[2].isEmpty())
                        cell.lines << lines[2];
                    // Must follow the choice of lines, so that the mark lands on the last one
                    // really shown.
                    if (cell.continues)
                        cell.lines.last() += kTiep;
                    cell.key = key;
                    band.cells << cell;
                    p += cell.rows;
                }
            }
            w.bands << band;
        }
        return w;
    }
};

// Turns a week into text so that one comparison covers it and a failure prints both sides in full.
// A field left out here, such as first, is not compared, so add new ones of Band or Cell.
QString dump(const Week &w)
{
    QString s = w.busy ? QStringLiteral("busy") : QStringLiteral("free");
    for (const Band &b : w.bands) {
        s += QStringLiteral("\nband %1 rows %2").arg(b.buoi).arg(b.rows);
        for (const Cell &c : b.cells)
            s += QStringLiteral("\n  d%1 r%2 n%3 %4 [%5]%6")
                     .arg(c.day)
                     .arg(c.row)
                     .arg(c.rows)
                     .arg(c.key, c.lines.join(QLatin1Char('|')), c.continues ? QStringLiteral(" +") : QString());
    }
    return s;
}

class PrintDifferential : public testkit::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        gen::Options o;
        o.students = 300;
        o.seed = 7;
        gen::fill(conn(), o);
        term = gen::currentTerm();
        start = conn().scalar("SELECT Ngaybatdau FROM Hocky WHERE MaHK = ?", {term}).toDate();
        // Slots to strain the walk: no periods, Null periods, past the part's end, notes.
        const db::Recordset rs = conn().query(
            "SELECT A.MaLHP, A.Ngay, A.Tiet, B.MaGV, A.MaPH, B.MaHP FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP "
            "WHERE B.MaHK = ? AND A.Ngay < ? ORDER BY A.MaLHP, A.Ngay LIMIT 60",
            {term, start.addDays(21)});
        for (int i = 0; i < rs.rowCount(); ++i) {
            const db::Params key{rs.at(i, 0).variant(), rs.at(i, 1).variant(), rs.at(i, 2).variant()};
            const char *sql = nullptr;
            // Two slots in six stay as generated.
            switch (i % 6) {
            case 0:
                sql = "UPDATE TKB SET Sotiet = 0 WHERE MaLHP = ? AND Ngay = ? AND Tiet = ?";
                break;
            case 1:
                sql = "UPDATE TKB SET Sotiet = NULL, Ghichu = 'Bù' WHERE MaLHP = ? AND Ngay = ? AND Tiet = ?";
                break;
            case 2:
                // Five periods overrun the part from its third period on: 3 + 5 - 1 = 7.
                sql = "UPDATE TKB SET Sotiet = 5, Ghichu = 'Thực hành' WHERE MaLHP = ? AND Ngay = ? AND Tiet = ?";
                break;
            case 3:
                sql = "UPDATE TKB SET Ghichu = '' WHERE MaLHP = ? AND Ngay = ? AND Tiet = ?";
                break;
            default:
                break;
            }
            if (sql)
                testkit::seeded(conn(), QLatin1String(sql), key);
        }
        // Sittings: at the start of a class, in the evening, without periods,
        // without a start time, in a room and of a course code that have no row.
        for (int i = 0; i < rs.rowCount(); i += 5) {
            const int n = 1 + (i / 5) % 2;
            const QString course = i % 15 == 10 ? QStringLiteral("9999") : rs.at(i, 5).toString();
            // The layout, term, course, then two digits, is the one the reference cuts the course
            // from; the loop index keeps the codes distinct.
            const QString maPT = term + course + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            // Every second sitting takes its class's period. The date below moves by i % 3 days,
            // so at i = 0 and 30 the sitting starts together with the class itself.
            const int tiet = i % 10 == 0 ? rs.at(i, 2).toInt() : 13 + (i / 5) % 3;
            const int sotiet = i == 15 ? 0 : 2 + (i / 5) % 3;
            const QString t = QStringLiteral("Phongthi%1").arg(n), m = QStringLiteral("MaPT%1").arg(n);
            // The teacher goes into MaGV2 for every second sitting and into MaGV1 for the rest, so
            // both halves of the teacher's filter find rows.
            testkit::seeded(conn(), QStringLiteral("INSERT INTO %1 (%2, Phongthi, Ngay, Gio, Phut, Thoigian, Tiet, Sotiet, MaGV1, MaGV2, MaPH) "
                                                   "VALUES (?, ?, ?, ?, ?, 90, ?, ?, ?, ?, ?)")
                                        .arg(t, m),
                                    {maPT, QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), rs.at(i, 1).toDate().addDays(i % 3),
                                     i == 20 ? QVariant() : QVariant(18), 30, tiet, sotiet, i % 10 ? rs.at(i, 3).variant() : QVariant(),
                                     i % 10 ? QVariant() : rs.at(i, 3).variant(), i % 15 == 5 ? QVariant() : rs.at(i, 4).variant()});
            // Gives the sitting to everyone enrolled in the section, which is how a student's week
            // finds it. If the section comes up again for the same table, the later sitting
            // replaces the earlier.
            testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET %1 = ? WHERE MaLHP = ?").arg(m), {maPT, rs.at(i, 0).toString()});
        }
    }
    QStringList pick(const QString &sql, int n)
    {
        QStringList v;
        conn().forEach(sql, {term}, [&](const QSqlQuery &q) { v << q.value(0).toString(); });
        QStringList out;
        // Spreads the choice over the whole list. The step is rounded down, so slightly more than
        // n may come back: 20 codes with n = 6 step by 3 and give 7. The lower limit of 1 keeps a
        // list shorter than n from looping forever.
        for (int i = 0; i < v.size(); i += std::max(1, int(v.size()) / n))
            out << v[i];
        return out;
    }
    QString term;
    QDate start;
};

TEST_P(PrintDifferential, WeeksMatchThePerPeriodReference)
{
    // Students come from two lists, those with a request where Capnhat is 0 and those with a
    // first-attempt sitting, so that both sources of their week are met.
    const struct {
        WeekOf of;
        QStringList codes;
    } kinds[] = {
        {WeekOf::Teacher, pick("SELECT DISTINCT MaGV FROM LopHP WHERE MaHK = ? AND MaGV IS NOT NULL ORDER BY 1", 6)},
        {WeekOf::Student, pick("SELECT DISTINCT C.MaSV FROM Dangkyhoc C JOIN LopHP B ON B.MaLHP = C.MaLHP WHERE B.MaHK = ? "
                               "AND C.Capnhat = 0 ORDER BY 1",
                               3) +
                              pick("SELECT DISTINCT C.MaSV FROM SinhvienLopHP C JOIN LopHP B ON B.MaLHP = C.MaLHP WHERE B.MaHK = ? "
                                   "AND C.MaPT1 IS NOT NULL ORDER BY 1",
                                   4)},
        {WeekOf::Room, pick("SELECT DISTINCT A.MaPH FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ? ORDER BY 1", 4)},
        {WeekOf::Section, pick("SELECT DISTINCT A.MaLHP FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ? ORDER BY 1", 6)},
    };
    int cells = 0, sittings = 0, continuing = 0;
    for (const auto &k : kinds) {
        ASSERT_FALSE(k.codes.isEmpty());
        // A whole set over three weeks costs the statements of one entity's week.
        const qint64 before = db::statementsSent();
        // Loaded only to count its statements; the result is dropped.
        Data::load(gConnection, k.of, {k.codes.first()}, start, start.addDays(6));
        const qint64 one = db::statementsSent() - before;
        const Data data = Data::load(gConnection, k.of, k.codes, start, start.addDays(20));
        // The second load alone must send as many statements as the first. If the counter goes
        // from 100 to 108 and then 116, one is 8 and 116 - 100 - 8 is 8 again.
        EXPECT_EQ(db::statementsSent() - before - one, one) << int(k.of);
        const Reference ref{k.of};
        for (int w = 0; w < 3; ++w) {
            const QDate first = start.addDays(7 * w);
            for (const QString &code : k.codes) {
                const Week got = BuildWeek(data, code, first);
                EXPECT_EQ(dump(got), dump(ref.week(code, first))) << code.toStdString() << " week " << w + 1;
                for (const Band &b : got.bands)
                    for (const Cell &c : b.cells) {
                        ++cells;
                        sittings += c.lines.first().startsWith(QStringLiteral("Thi "));
                        continuing += c.continues;
                    }
            }
        }
    }
    // Two empty weeks would also compare equal, so these totals make sure that cells, sittings and
    // cut-off items really came up.
    EXPECT_GT(cells, 40);
    EXPECT_GT(sittings, 0);
    EXPECT_GT(continuing, 0);
}

} // namespace print_differential_test

using print_differential_test::PrintDifferential;
CAD_DB_TEST(PrintDifferential);
