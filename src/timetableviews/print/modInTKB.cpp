/*
 * Loads the classes and exam sittings of a set of sections, teachers, students or rooms, and turns
 * them into week grids in memory. Data::load queries the bookings and then the names they mention.
 * BuildWeek takes one entity's seven days out of that Data without going back to the database,
 * sorts each day, and makes a band for each part of the day in which something starts, its cells
 * worded by CellLines. LoadEntities is a separate query for display names and print order.
 */
#include "timetableviews/print/modInTKB.h"

#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Value.h"
#include "timetable/PeriodGrid.h"

#include <QLocale>
#include <QSqlQuery>
#include <algorithm>

namespace modInTKB {

namespace {

// Filled by position, in the field order of Kind. The caption is UTF-8 and read with fromUtf8; the
// codes, routine names and argument names are read as Latin-1, so they must stay plain ASCII.
const Kind kKinds[] = {
    {WeekOf::Section, "TKBLHP", "BC_TKBTLHP", "ShowRptTKBTuan", "ShowRptTKBHocky", "MaLHP", "MaLHPs", "Thời khóa biểu tuần", 250},
    {WeekOf::Teacher, "TKBGV", "BC_TKBTGV", "ShowRptTKBTuanGV", "ShowRptTKBHockyGV", "MaGV", "MaGVs", "Thời khóa biểu giáo viên",
     300},
    {WeekOf::Student, "TKBSV", "BC_TKBTSV", "ShowRptTKBTuanSV", "ShowRptTKBHockySV", "MaSV", "MaSVs", "Thời khóa biểu sinh viên",
     250},
    {WeekOf::Room, "TKBPH", "BC_TKBTPH", "ShowRptTKBTuanPH", "ShowRptTKBHockyPH", "MaPH", "MaPHs", "Thời khóa biểu phòng", 250},
};

timetable::Owner ownerOfKind(WeekOf of)
{
    switch (of) {
    case WeekOf::Section:
        return timetable::Owner::Section;
    case WeekOf::Teacher:
        return timetable::Owner::Teacher;
    case WeekOf::Student:
        return timetable::Owner::Student;
    case WeekOf::Room:
        return timetable::Owner::Room;
    }
    return timetable::Owner::Teacher;
}

// The course of a sitting: the student's section's course where his enrolment
// gave one, else characters 4 to 7 of the exam room's code.
QString sittingCourse(WeekOf of, const timetable::Busy &b)
{
    if (of == WeekOf::Student && !b.maHP.isEmpty())
        return b.maHP;
    // A room code "ABCDEFGHI" gives "DEFG"; a code of three characters or fewer gives an empty
    // course.
    return b.maPT.mid(3, 4);
}

// A section can meet several times in a week, so its key carries date and period; a sitting is
// identified by its exam room code and attempt.
QString cellKey(const timetable::Busy &b)
{
    if (b.isExam())
        return b.maPT + QLatin1Char('$') + QString::number(b.attempt);
    return b.maLHP + QLatin1Char('$') + modTKB::NgayText(b.ngay) + QLatin1Char('$') + QString::number(b.tiet);
}

// A sitting's names are read with the other names of the load: the student's
// section courses are not among the courses WeekNames collects.
void addStudentCourses(db::Connection &c, const timetable::Occupancy &o, timetable::WeekNames &n)
{
    // Codes are compared without regard to case and the results stored under the upper-case code,
    // the form in which n.courses is searched here. A course shared by many sittings is asked for
    // once.
    QStringList missing;
    for (const QString &owner : o.owners())
        for (const timetable::Busy &b : o.of(owner))
            if (b.isExam() && !b.maHP.isEmpty() && !n.courses.contains(b.maHP.toUpper()) && !missing.contains(b.maHP, Qt::CaseInsensitive))
                missing << b.maHP;
    if (missing.isEmpty())
        return;
    db::Params p;
    const QString in = db::codelist::in(c, QStringLiteral("MaHP"), missing, p);
    c.forEach(QStringLiteral("SELECT MaHP, Viettat FROM Hocphan WHERE ") + in, p,
              [&](const QSqlQuery &q) { n.courses.insert(q.value(0).toString().toUpper(), q.value(1).toString()); });
}

} // namespace

// A value outside the table gets the section entry, so the reference returned always points at a
// real row.
const Kind &kindOf(WeekOf of)
{
    for (const Kind &k : kKinds)
        if (k.of == of)
            return k;
    return kKinds[0];
}

const QVector<WeekOf> &allKinds()
{
    static const QVector<WeekOf> kinds{WeekOf::Section, WeekOf::Teacher, WeekOf::Student, WeekOf::Room};
    return kinds;
}

int PartOf(int tiet)
{
    return modTKB::BuoiCuaTiet(tiet);
}

int Span(const timetable::Busy &b)
{
    return std::max(1, b.sotiet);
}

Data Data::load(db::Connection &c, WeekOf of, const QStringList &codes, const QDate &from, const QDate &to)
{
    Data d;
    d.of = of;
    d.from = from;
    d.to = to;
    // Without codes or with an unusable date range no query runs; the result is empty but still
    // carries its kind and dates.
    if (codes.isEmpty() || !from.isValid() || !to.isValid() || to < from)
        return d;
    d.busy = timetable::Occupancy::load(c, timetable::Request::view(ownerOfKind(of), codes, from, to));
    // The order matters: names are collected from the bookings just loaded, and the student
    // courses are checked against the names already there.
    d.names = timetable::WeekNames::load(c, d.busy);
    if (of == WeekOf::Student)
        addStudentCourses(c, d.busy, d.names);
    return d;
}

// Relies on the entity's items being sorted by date, as the binary search needs. With first on the
// 1st, an item on the 7th counts and one on the 8th does not.
bool Data::busyIn(const QString &code, const QDate &first) const
{
    const QVector<timetable::Busy> &all = busy.of(code);
    // In date order: the first item from the week's first day decides.
    const auto it = std::lower_bound(all.begin(), all.end(), first,
                                     [](const timetable::Busy &b, const QDate &d) { return b.ngay < d; });
    return it != all.end() && it->ngay <= first.addDays(6);
}

// The lines shown are limited by the stored periods as well as by the rows drawn. A class of 4
// periods cut to 2 rows shows two lines, though its first line still says (4t). An item stored
// with 0 periods covers a row and shows its first line alone, so the list returned is never empty.
QStringList CellLines(WeekOf of, const timetable::Busy &b, const timetable::WeekNames &n, int rows)
{
    QString lines[3];
    if (b.isExam()) {
        lines[0] = QStringLiteral("Thi ") + n.course(sittingCourse(of, b));
        lines[1] = n.room(b.maPH) + QStringLiteral(" (") + b.phongthi + QLatin1Char(')');
        // A sitting without a start time has no clock span.
        if (b.coGio)
            lines[2] = modTKB::KhoangGio(b.gio, b.phut, b.thoigian);
    } else {
        lines[0] = b.tenlop + QStringLiteral(" (") + QString::number(b.sotiet) + QStringLiteral("t)");
        switch (of) {
        case WeekOf::Teacher:
        case WeekOf::Student:
            lines[1] = n.room(b.maPH) + QStringLiteral(", ") + n.course(b.maHP);
            break;
        case WeekOf::Section:
            lines[1] = n.room(b.maPH) + QStringLiteral(", ") + n.teacher(b.maGV);
            break;
        case WeekOf::Room:
            lines[1] = n.teacher(b.maGV);
            break;
        }
        lines[2] = QLatin1Char('(') + b.ghichu + QLatin1Char(')');
    }
    // Line 2 from two periods, line 3 from three; a class's note only when it has one.
    const int shown = std::min(b.sotiet, rows);
    QStringList out{lines[0]};
    if (shown >= 2)
        out << lines[1];
    if (shown >= 3 && (b.isExam() ? b.coGio : b.coGhichu))
        out << lines[2];
    return out;
}

// Works in two passes: the first sorts the days and finds how far each part of the day is used,
// the second lays out the cells, since a band needs the same number of rows on all seven days. The
// item pointers serve only during the call; a Cell holds its own texts.
Week BuildWeek(const Data &d, const QString &code, const QDate &first)
{
    Week w;
    w.first = first;
    w.busy = d.busyIn(code, first);
    // No items means no bands, but not the other way round: busy stays true without bands when all
    // the items lie outside the grid.
    if (!w.busy)
        return w;
    // Items of each day, as the walk meets them: a class before a sitting of
    // the first attempt before one of the second at the same first period.
    QVector<const timetable::Busy *> days[7];
    int ends[3] = {0, 0, 0}; // one past the last period in use, per part
    for (int day = 0; day < 7; ++day) {
        days[day] = d.busy.on(code, first.addDays(day));
        std::stable_sort(days[day].begin(), days[day].end(), [](const timetable::Busy *a, const timetable::Busy *b) {
            if (a->tiet != b->tiet)
                return a->tiet < b->tiet;
            return a->attempt < b->attempt;
        });
        for (const timetable::Busy *b : std::as_const(days[day])) {
            const int part = PartOf(b->tiet);
            if (part >= 0)
                ends[part] = std::max(ends[part], b->tiet + Span(*b));
        }
    }
    for (int part = 0; part < 3; ++part) {
        // An item's end is its first period plus at least one, so 0 can only mean that nothing
        // starts in this part.
        if (ends[part] == 0)
            continue;
        Band band;
        band.buoi = part;
        const int f = modTKB::TietDauBuoi(part);
        // A band reaches as far as its longest item, never past its sixth period.
        band.rows = std::min(ends[part] - f, modTKB::kTietBuoi);
        const int l = f + band.rows - 1;
        for (int day = 0; day < 7; ++day) {
            const QVector<const timetable::Busy *> &items = days[day];
            int p = f;
            auto it = items.begin();
            while (p <= l) {
                // The first item starting at p; items starting inside a cell already placed are passed over.
                while (it != items.end() && (*it)->tiet < p)
                    ++it;
                // Items are in order of first period, so one beyond l ends this day's column; it
                // belongs to a later part and is met again there.
                if (it == items.end() || (*it)->tiet > l)
                    break;
                // Jumps over free periods without making cells for them; VeNgay draws the rows no
                // cell covers as empty ones.
                if ((*it)->tiet > p) {
                    p = (*it)->tiet;
                    continue;
                }
                const timetable::Busy &b = **it;
                Cell c;
                c.day = day;
                c.row = p - f;
                const int span = Span(b);
                // In the same example, p = 5 and l = 6 leave 6 - 5 + 1 = 2 rows of the 4, and 5 +
                // 4 - 1 = 8 lies past 6, so the cell is marked as continuing. The next band gets
                // no cell for the remainder.
                c.rows = std::min(span, l - p + 1);
                c.continues = p + span - 1 > l;
                c.lines = CellLines(d.of, b, d.names, c.rows);
                if (c.continues)
                    c.lines.last() += kTiep;
                c.key = cellKey(b);
                band.cells << c;
                p += c.rows;
            }
        }
        w.bands << band;
    }
    return w;
}

// Codes without a row in the table are dropped and the rest come back in sort order, so callers
// must match results by code and not by position in the list.
QVector<Entity> LoadEntities(db::Connection &c, WeekOf of, const QStringList &codes)
{
    QVector<Entity> out;
    if (codes.isEmpty())
        return out;
    db::Params p;
    QString sql;
    switch (of) {
    case WeekOf::Teacher:
        // The call to in() also fills p with the values its condition needs, so p must go to
        // forEach with this text. The three-argument arg() replaces all markers in one pass, so a
        // percent sign inside an inserted text is not taken for a marker. The code as last sort
        // key fixes the order of equal names.
        sql = QStringLiteral("SELECT MaGV, Hoten FROM Giaovien WHERE %1 ORDER BY %2, %3, MaGV")
                  .arg(db::codelist::in(c, QStringLiteral("MaGV"), codes, p), db::dialect::orderText(c, QStringLiteral("Ten")),
                       db::dialect::orderText(c, QStringLiteral("Holot")));
        break;
    case WeekOf::Student:
        sql = QStringLiteral("SELECT MaSV, Holot, Ten, Maso, Ngaysinh FROM Sinhvien WHERE %1 ORDER BY %2, %3, MaSV")
                  .arg(db::codelist::in(c, QStringLiteral("MaSV"), codes, p), db::dialect::orderText(c, QStringLiteral("Ten")),
                       db::dialect::orderText(c, QStringLiteral("Holot")));
        break;
    case WeekOf::Section:
        // The left join keeps a section whose course is not in Hocphan; its name row then ends
        // after the last dash.
        sql = QStringLiteral("SELECT A.MaLHP, A.Tenlop, B.Hocphan FROM LopHP A LEFT JOIN Hocphan B ON B.MaHP = A.MaHP "
                             "WHERE %1 ORDER BY %2, A.MaLHP")
                  .arg(db::codelist::in(c, QStringLiteral("A.MaLHP"), codes, p), db::dialect::orderText(c, QStringLiteral("A.Tenlop")));
        break;
    case WeekOf::Room:
        sql = QStringLiteral("SELECT MaPH, Tenphong FROM Phonghoc WHERE %1 ORDER BY %2, MaPH")
                  .arg(db::codelist::in(c, QStringLiteral("MaPH"), codes, p), db::dialect::orderText(c, QStringLiteral("Tenphong")));
        break;
    }
    c.forEach(sql, p, [&](const QSqlQuery &q) {
        Entity e;
        e.code = db::Value(q.value(0)).toString();
        switch (of) {
        case WeekOf::Teacher:
        case WeekOf::Room:
            e.name = e.caption = db::Value(q.value(1)).toString();
            break;
        case WeekOf::Student: {
            e.caption = (db::Value(q.value(1)).toString() + QLatin1Char(' ') + db::Value(q.value(2)).toString()).trimmed();
            // The name row adds student number and birth date, each left out with its dash when
            // null; the caption stays the bare name.
            e.name = db::Value(q.value(1)).toString() + QLatin1Char(' ') + db::Value(q.value(2)).toString();
            if (!q.value(3).isNull())
                e.name += QStringLiteral(" - ") + db::Value(q.value(3)).toString();
            const db::Value born(q.value(4));
            if (!born.isNull()) {
                const QDate bd = born.toDate();
                // The C locale keeps the month name English whatever the system language:
                // 05/03/2004 in Vietnamese, 5 Mar, 2004 otherwise.
                e.name += QStringLiteral(" - ") + (gTiengViet ? bd.toString(QStringLiteral("dd/MM/yyyy"))
                                                               : QLocale::c().toString(bd, QStringLiteral("d MMM, yyyy")));
            }
            break;
        }
        case WeekOf::Section:
            e.caption = db::Value(q.value(1)).toString();
            e.name = (gTiengViet ? QStringLiteral("Lớp ") : QStringLiteral("Class ")) + e.caption + QStringLiteral(" - ") + e.code + QStringLiteral(" - ") +
                     db::Value(q.value(2)).toString();
            break;
        }
        out << e;
    });
    return out;
}

} // namespace modInTKB
