// The weekly timetables of sections, teachers, students and rooms against a
// plain reference on a generated institution, both engines. The reference
// paints each day column as the windows are described: for a section its
// slots one query after another; for the others every period of every part of
// the day asked in turn for a class, then a first-attempt and a
// second-attempt sitting starting there. The week view loads a week at once.
// Every cell's text, key and colour must agree.
#include "gen/Generator.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"

#include "TimetableDb.h"

#include "timetable/PeriodGrid.h"
#include "timetable/WeekQueries.h"
#include "timetable/WeekView.h"

#include "shared/db/Recordset.h"

using namespace timetable;

namespace {

// What one period row of a day shows. The grid check compares text, key and colour together, so a
// block in the right place with the wrong colour still counts as a difference.
struct Cell {
    QString text, key;
    quint32 colour = 0;
    bool operator==(const Cell &o) const { return text == o.text && key == o.key && colour == o.colour; }
};
using Grid = QVector<QVector<Cell>>; // [day][period - 1]

// The background both sides start from. Columns are indexed from 0 while periods count from 1,
// hence MauTiet(p + 1). Rows that no block covers keep this colour, so the comparison also checks
// that free periods stay free.
Grid emptyGrid()
{
    Grid g(7, QVector<Cell>(modTKB::kSoTiet));
    for (auto &day : g)
        for (int p = 0; p < modTKB::kSoTiet; ++p)
            day[p].colour = MauTiet(p + 1);
    return g;
}

// Turns a code into its display name with a one-parameter query. A null result becomes an empty
// string, so a code without a name gives an empty line rather than an error.
QString look(const char *sql, const QString &code)
{
    return gConnection.scalar(QLatin1String(sql), {code}).toString();
}

// Writes one block and swaps the colour.
void place(QVector<Cell> &col, int p, int n, const QString (&lines)[3], const QString &key, quint32 &colour)
{
    const int rows = std::max(1, n); // a meeting without periods still takes its row
    // Overwrites whole cells, so text and key left by an earlier block that overlaps this one
    // disappear. Rows past kSoTiet are cut off; p itself must lie in 1..kSoTiet, because the key
    // below is written without a bounds check.
    for (int r = p; r < p + rows && r <= modTKB::kSoTiet; ++r)
        col[r - 1] = {QString(), QString(), colour};
    // A block shows as many lines as it has periods, at most three. With p = 5 and n = 2, rows 5
    // and 6 get the first two lines and the third is dropped; with n = 0 the first line still
    // shows.
    for (int i = 0; i < 3 && i < std::max(1, n) && p + i <= modTKB::kSoTiet; ++i)
        col[p + i - 1].text = i == 0 || n > i ? lines[i] : QString();
    col[p - 1].key = key;
    // The colour is passed by reference, so a caller that keeps passing the same variable gets
    // alternating blocks. Callers that set the colour themselves must pass a copy.
    colour = DoiMau(colour);
}

// Paints a section's week slot by slot in period order, without the period walk used for the other
// owners. A slot that starts inside an earlier one is therefore still painted, over the earlier
// one's rows.
Grid refSection(const QString &maLHP, const QDate &first)
{
    Grid g = emptyGrid();
    for (int day = 0; day < 7; ++day) {
        const QDate d = first.addDays(day);
        quint32 colour = (day + 2) % 2 ? kMauCam : kMauXanh;
        const db::Recordset rs =
            gConnection.query("SELECT Tiet FROM TKB WHERE MaLHP = ? AND Ngay = ? ORDER BY Tiet", {maLHP, d});
        for (int i = 0; i < rs.rowCount(); ++i) {
            // The swap comes before painting, so Monday (day 0, even) starts from green but its
            // first slot is orange. The other owners paint first and swap afterwards, which gives
            // them the opposite first colour.
            colour = DoiMau(colour);
            const int t = rs.at(i, 0).toInt();
            const db::Recordset s = gConnection.query(
                "SELECT A.Sotiet, A.MaPH, B.MaGV, B.Tenlop FROM TKB A, LopHP B WHERE A.MaLHP = B.MaLHP AND A.MaLHP = ? "
                "AND A.Ngay = ? AND A.Tiet = ?",
                {maLHP, d, t});
            const int n = s.at(0, 0).toInt();
            const QString lines[3] = {s.at(0, 3).toString() + " (" + QString::number(n) + "t)",
                                      look("SELECT Tenphong FROM Phonghoc WHERE MaPH = ?", s.at(0, 1).toString()),
                                      look("SELECT Viettat FROM Giaovien WHERE MaGV = ?", s.at(0, 2).toString())};
            // A copy takes the swap made inside place. Passing colour itself would swap twice per
            // slot and give every slot of the day the same colour.
            quint32 c = colour;
            place(g[day], t, n, lines, maLHP + "$" + modTKB::NgayText(d) + "$" + QString::number(t), c);
        }
    }
    return g;
}

// A student's sections: his requests and his enrolments, each once.
const QString kStudentSections = QStringLiteral("(SELECT MaSV, MaLHP FROM Dangkyhoc UNION SELECT MaSV, MaLHP FROM SinhvienLopHP) C");

// The three questions of a period for one kind of owner.
struct Scan {
    WeekOf kind;
    // Results are read by position: section, periods, section name, teacher, course, room. Only
    // the first row is used, so the ORDER BY decides which class shows when two start at the same
    // period.
    QString classSql;   // owner, date, period
    // Index 0 asks for first-attempt sittings and index 1 for second-attempt ones; index + 1
    // becomes the suffix of the block's key.
    QString examSql[2]; // owner, date, period
    int examOwners;     // times the owner is bound in an exam question
};

// Walks each part of the day period by period and jumps past whatever it finds, so a meeting
// starting inside one already placed is never asked for. The colour lives outside the loop over
// the parts, so it keeps alternating from morning to evening.
Grid refOwner(const Scan &s, const QString &code, const QDate &first)
{
    Grid g = emptyGrid();
    const QString tuan = modTKB::NgayText(first);
    for (int day = 0; day < 7; ++day) {
        const QDate d = first.addDays(day);
        quint32 colour = (day + 2) % 2 ? kMauCam : kMauXanh;
        for (int e = 0; e < 3; ++e) {
            // The number of periods to walk in this part, counted from its start: e = 1 and a = 4
            // give periods 7 to 10. Sections are painted by refSection and do not come here.
            const int a = s.kind == WeekOf::Teacher ? modTKB::MaxTietGV(code, tuan, e)
                          : s.kind == WeekOf::Student ? modTKB::MaxTietSV(code, tuan, e)
                                                      : modTKB::MaxTietPH(code, tuan, e);
            // Each part starts at its own first period, whatever the previous part ran into. A
            // three-period class at 5 ends the morning walk at 8, yet the afternoon still asks
            // about 7 and may paint over that class's last row.
            int p = e * 6 + 1;
            while (p <= e * 6 + a) {
                const db::Recordset c = gConnection.query(s.classSql, {code, d, p});
                db::Recordset x[2];
                for (int k = 0; k < 2; ++k) {
                    db::Params params;
                    // Placeholders are positional, so a teacher, who may be either of two
                    // invigilators, is bound twice before the date and period.
                    for (int i = 0; i < s.examOwners; ++i)
                        params << code;
                    params << d << p;
                    x[k] = gConnection.query(s.examSql[k], params);
                }
                // A class wins over any sitting starting at the same period; the continue skips
                // the sittings, which then leave no trace in the grid.
                if (c.rowCount() > 0) {
                    const int n = c.at(0, 1).toInt();
                    const QString maGV = c.at(0, 3).toString(), maHP = c.at(0, 4).toString();
                    const QString room = look("SELECT Tenphong FROM Phonghoc WHERE MaPH = ?", c.at(0, 5).toString());
                    const QString gv = look("SELECT Viettat FROM Giaovien WHERE MaGV = ?", maGV);
                    const QString hp = look("SELECT Viettat FROM Hocphan WHERE MaHP = ?", maHP);
                    // The second and third lines depend on the owner: room and course for a
                    // teacher, room and teacher for a student, teacher and course for a room.
                    QString lines[3] = {c.at(0, 2).toString() + " (" + QString::number(n) + "t)", room, hp};
                    if (s.kind == WeekOf::Student)
                        lines[2] = gv;
                    if (s.kind == WeekOf::Room) {
                        lines[1] = gv;
                        lines[2] = hp;
                    }
                    place(g[day], p, n, lines, c.at(0, 0).toString() + "$" + modTKB::NgayText(d) + "$" + QString::number(p),
                          colour);
                    // At least one period is always stepped over; a meeting stored with 0 periods
                    // would otherwise keep the loop at the same p forever.
                    p += std::max(1, n);
                    continue;
                }
                bool placed = false;
                // The first attempt is tried first, and placed stops the loop, so a second-attempt
                // sitting shows only when no first-attempt one starts here.
                for (int k = 0; k < 2 && !placed; ++k) {
                    if (x[k].rowCount() == 0)
                        continue;
                    const db::Recordset &r = x[k];
                    const QString maPT = r.at(0, 0).toString();
                    const int n = r.at(0, 1).toInt();
                    // The course code is the four characters after the first three: 241010102
                    // gives 0101.
                    const QString lines[3] = {"Thi " + look("SELECT Viettat FROM Hocphan WHERE MaHP = ?", maPT.mid(3, 4)),
                                              look("SELECT Tenphong FROM Phonghoc WHERE MaPH = ?", r.at(0, 2).toString()) +
                                                  " (" + r.at(0, 3).toString() + ")",
                                              modTKB::KhoangGio(r.at(0, 4).toInt(), r.at(0, 5).toInt(), r.at(0, 6).toInt())};
                    place(g[day], p, n, lines, maPT + "$" + QString::number(k + 1), colour);
                    p += std::max(1, n);
                    placed = true;
                }
                if (!placed)
                    ++p;
            }
        }
    }
    return g;
}

// Paints the view's blocks with the same place function as the reference, so clipping and line
// limits are equal on both sides and differences come from the blocks themselves. Each block
// brings its own colour; the swapped copy is discarded.
Grid painted(const WeekView &v)
{
    Grid g = emptyGrid();
    for (const WeekBlock &b : v.blocks) {
        quint32 c = b.colour;
        place(g[b.day], b.tiet, b.sotiet, b.lines, b.key, c);
    }
    return g;
}

// Builds the sitting query for attempt k. The column order is the one refOwner reads by index, and
// the owner condition stands before date and period to match the binding order. A %1 inside where,
// as in the student join, is replaced by the attempt's column before the clause is inserted.
QString exam(int k, const char *where)
{
    const QString t = k == 1 ? QStringLiteral("Phongthi1") : QStringLiteral("Phongthi2");
    const QString m = k == 1 ? QStringLiteral("MaPT1") : QStringLiteral("MaPT2");
    return QStringLiteral("SELECT A.%1, A.Sotiet, A.MaPH, A.Phongthi, A.Gio, A.Phut, A.Thoigian FROM %2 A %3 AND A.Ngay = ? "
                          "AND A.Tiet = ? ORDER BY A.%1")
        .arg(m, t, QString::fromLatin1(where).arg(m));
}

class WeekViewDifferential : public testkit::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        gen::Options o;
        o.students = 300;
        o.seed = 5;
        gen::fill(conn(), o);
        term = gen::currentTerm();
        start = conn().scalar("SELECT Ngaybatdau FROM Hocky WHERE MaHK = ?", {term}).toDate();
        // Exam sittings of some sections: one at the start of a class of the
        // same teacher, the others in free evening periods, one without periods.
        const db::Recordset rs = conn().query(
            "SELECT A.MaLHP, B.MaGV, A.MaPH, A.Ngay, A.Tiet, B.MaHP FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP "
            "WHERE B.MaHK = ? AND B.MaGV IS NOT NULL AND A.Ngay < ? ORDER BY A.MaLHP, A.Ngay LIMIT 40",
            {term, start.addDays(14)});
        // Every fourth row gets a sitting, at most ten from the 40 rows, with the attempt
        // alternating. The row number ends the code, which keeps the codes distinct.
        for (int i = 0; i < rs.rowCount(); i += 4) {
            const int k = 1 + (i / 4) % 2;
            const QString maPT = term + rs.at(i, 5).toString() + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            // Row 0 takes the class's own period, to exercise the rule that classes win. The
            // others fall on 13 to 15: row 4 on 14, row 8 on 15, row 12 on 13.
            const int tiet = i == 0 ? rs.at(i, 4).toInt() : 13 + (i / 4) % 3;
            const int sotiet = i == 8 ? 0 : 2 + (i / 4) % 2;
            const QString t = k == 1 ? QStringLiteral("Phongthi1") : QStringLiteral("Phongthi2");
            const QString m = k == 1 ? QStringLiteral("MaPT1") : QStringLiteral("MaPT2");
            testkit::seeded(conn(), QStringLiteral("INSERT INTO %1 (%2, Phongthi, Ngay, Gio, Phut, Thoigian, Tiet, Sotiet, MaGV1, MaGV2, MaPH) "
                                                   "VALUES (?, ?, ?, 18, 30, 90, ?, ?, ?, ?, ?)")
                                        .arg(t, m),
                                    {maPT, QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), rs.at(i, 3).toDate().addDays(i % 3),
                                     tiet, sotiet, i % 8 ? rs.at(i, 1).toString() : QVariant(), i % 8 ? QVariant() : rs.at(i, 1).toString(),
                                     rs.at(i, 2).toString()});
            // Places the section's enrolled students in the sitting. The student query joins
            // through this column, so without it no student would see any of these sittings.
            testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET %1 = ? WHERE MaLHP = ?").arg(m), {maPT, rs.at(i, 0).toString()});
        }
    }
    // Takes evenly spaced codes from a query with one placeholder, the term. The step is rounded
    // down, so more than n may come back: 23 codes with n = 6 give step 3 and 8 codes. Fewer than
    // n codes are all taken.
    QStringList sample(const QString &sql, int n)
    {
        QStringList v;
        conn().forEach(sql, {term}, [&](const QSqlQuery &q) { v << q.value(0).toString(); });
        QStringList out;
        for (int i = 0; i < v.size(); i += std::max(1, int(v.size()) / n))
            out << v[i];
        return out;
    }
    QString term;
    QDate start;
};

TEST_P(WeekViewDifferential, WeekViewsMatchThePerPeriodReference)
{
    // The joins to Hocphan and Phonghoc leave out classes whose course or room has no row there;
    // the student and room queries have no such condition.
    const Scan teacher{WeekOf::Teacher,
                       "SELECT A.MaLHP, A.Sotiet, B.Tenlop, B.MaGV, B.MaHP, A.MaPH FROM TKB A, LopHP B, Hocphan C, Phonghoc D "
                       "WHERE A.MaLHP = B.MaLHP AND B.MaHP = C.MaHP AND A.MaPH = D.MaPH AND B.MaGV = ? AND A.Ngay = ? "
                       "AND A.Tiet = ? ORDER BY A.MaLHP",
                       {exam(1, "WHERE (A.MaGV1 = ? OR A.MaGV2 = ?)"), exam(2, "WHERE (A.MaGV1 = ? OR A.MaGV2 = ?)")}, 2};
    const Scan student{WeekOf::Student,
                       "SELECT A.MaLHP, A.Sotiet, B.Tenlop, B.MaGV, B.MaHP, A.MaPH FROM TKB A, LopHP B, " + kStudentSections +
                       " WHERE A.MaLHP = B.MaLHP AND B.MaLHP = C.MaLHP AND C.MaSV = ? AND A.Ngay = ? AND A.Tiet = ? "
                       "ORDER BY A.MaLHP",
                       {exam(1, "JOIN SinhvienLopHP B ON A.%1 = B.%1 WHERE B.MaSV = ?"),
                        exam(2, "JOIN SinhvienLopHP B ON A.%1 = B.%1 WHERE B.MaSV = ?")},
                       1};
    const Scan room{WeekOf::Room,
                    "SELECT A.MaLHP, A.Sotiet, B.Tenlop, B.MaGV, B.MaHP, A.MaPH FROM TKB A, LopHP B "
                    "WHERE A.MaLHP = B.MaLHP AND A.MaPH = ? AND A.Ngay = ? AND A.Tiet = ? ORDER BY A.MaLHP",
                    {exam(1, "WHERE A.MaPH = ?"), exam(2, "WHERE A.MaPH = ?")}, 1};
    struct Kind {
        const Scan *scan;
        QStringList codes;
    } kinds[] = {
        {&teacher, sample("SELECT DISTINCT MaGV FROM LopHP WHERE MaHK = ? AND MaGV IS NOT NULL ORDER BY 1", 6)},
        {&student, sample("SELECT DISTINCT C.MaSV FROM " + kStudentSections + " JOIN LopHP B ON B.MaLHP = C.MaLHP WHERE B.MaHK = ? ORDER BY 1", 5)},
        {&room, sample("SELECT DISTINCT A.MaPH FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ? ORDER BY 1", 4)},
    };
    int blocks = 0, exams = 0;
    for (int w = 0; w < 3; ++w) {
        const QDate first = start.addDays(7 * w);
        for (const Kind &k : kinds)
            for (const QString &code : k.codes) {
                const WeekView v = buildWeek(gConnection, k.scan->kind, code, first);
                blocks += int(v.blocks.size());
                for (const WeekBlock &b : v.blocks)
                    exams += b.lines[0].startsWith("Thi ");
                // Compares the whole week as one boolean, so a failure names only the owner and
                // the week, not the differing cell.
                EXPECT_TRUE(painted(v) == refOwner(*k.scan, code, first)) << code.toStdString() << " week " << w + 1;
            }
        for (const QString &lhp : sample("SELECT MaLHP FROM LopHP WHERE MaHK = ? ORDER BY 1", 5))
            EXPECT_TRUE(painted(buildWeek(gConnection, WeekOf::Section, lhp, first)) == refSection(lhp, first))
                << lhp.toStdString() << " week " << w + 1;
    }
    // Two empty grids also match, so these counts make sure that the sampled teachers, students
    // and rooms really had blocks, sittings among them.
    EXPECT_GT(blocks, 30);
    EXPECT_GT(exams, 0);
}

} // namespace

CAD_DB_TEST(WeekViewDifferential);
