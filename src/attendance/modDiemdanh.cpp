/*
 * Reads and writes the absences of a section's students, which saveDay stores as one Diemdanh row
 * per student, section, date and part of the day. loadSection builds the whole sheet at once,
 * while cellText and totals work out one cell or one student's sums. For editing a day, loadDay
 * gives the ticks and the allowed periods, and storedDay gives a snapshot of the same rows and
 * slots. saveDay and deleteDay hand that snapshot to writeDay, which compares it under a lock and
 * throws Stale instead of writing when something has changed.
 */
#include "attendance/modDiemdanh.h"

#include "shared/Globals.h"
#include "shared/db/Connection.h"
#include "shared/db/DbError.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/Recordset.h"
#include "shared/db/Value.h"
#include "timetable/PeriodGrid.h"

#include <QSqlQuery>
#include <algorithm>

namespace attendance {

namespace {

// The readers find these columns by position, as one unbroken run of kPeriods, so the order and
// number of names must fit every select and the insert in saveDay.
const QString kTiets = QStringLiteral("Tiet1, Tiet2, Tiet3, Tiet4, Tiet5, Tiet6");

// A period counts as ticked for any value but 0 or Null, as the counts of the timetable do.
int tickCount(const QSqlQuery &q, int first)
{
    // The argument first is the position of Tiet1 in the select: 5 in loadSection, after five
    // other columns, and 1 in totals, after Phep.
    int n = 0;
    for (int i = 0; i < kPeriods; ++i)
        n += db::Value(q.value(first + i)).toInt() != 0 ? 1 : 0;
    return n;
}

// Anything other than 0 or 1 gives T, including a stored part out of range.
QChar partLetter(int buoi)
{
    return buoi == 0 ? QLatin1Char('S') : buoi == 1 ? QLatin1Char('C') : QLatin1Char('T');
}

// Both ends belong to the week: starting on the 3rd, the 9th is in and the 10th is out. An invalid
// start means no limit, so every date counts.
bool inWeek(const QDate &d, const QDate &weekStart)
{
    return !weekStart.isValid() || (d >= weekStart && d <= weekStart.addDays(6));
}

} // namespace

// Rows for part 1 with 2 periods unexcused and part 0 with 3 excused give "S:3P C:2K". The number
// is the stored Sotietvang, not a count of ticks. The list is taken by value, so sorting leaves
// the caller's order alone, and no rows give an empty text.
QString dayText(QVector<Absence> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Absence &a, const Absence &b) { return a.buoi < b.buoi; });
    QStringList tokens;
    for (const Absence &a : rows)
        tokens << QString(partLetter(a.buoi)) + QLatin1Char(':') + QString::number(a.sotietvang)
                      + (a.phep ? QLatin1Char('P') : QLatin1Char('K'));
    return tokens.join(QLatin1Char(' '));
}

// With a valid weekStart only that week's dates and totals are returned; without one, the whole
// section. The students are the same either way.
SectionSheet loadSection(const QString &maLHP, const QDate &weekStart)
{
    SectionSheet out;
    db::Params dateParams{maLHP};
    QString range;
    if (weekStart.isValid()) {
        range = QStringLiteral(" AND Ngay >= ? AND Ngay <= ?");
        dateParams << weekStart << weekStart.addDays(6);
    }
    gConnection.forEach(QStringLiteral("SELECT DISTINCT Ngay FROM TKB WHERE MaLHP = ?%1 ORDER BY Ngay").arg(range), dateParams,
                        [&](const QSqlQuery &q) {
                            // The query delivers dates in order, so comparing with the last one is
                            // enough to drop repeats that differ only before conversion to a date.
                            // The binary search further down relies on this sorted list without
                            // duplicates.
                            const QDate d = db::Value(db::Connection::dateValue(q.value(0))).toDate();
                            if (d.isValid() && (out.dates.isEmpty() || out.dates.last() != d))
                                out.dates << d;
                        });

    // Student code in upper case to position in out.students; the lookup below upper-cases too, so
    // differences in case between the tables do not lose a row.
    QHash<QString, int> at;
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh FROM Sinhvien A JOIN SinhvienLopHP B ON A.MaSV = B.MaSV "
                       "WHERE B.MaLHP = ? ORDER BY B.TT NULLS FIRST, A.MaSV"),
        {maLHP});
    for (int r = 0; r < rs.rowCount(); ++r) {
        StudentLine s;
        s.maSV = rs.at(r, 0).toString();
        s.maso = rs.at(r, 1).toString();
        s.holot = rs.at(r, 2).toString();
        s.ten = rs.at(r, 3).toString();
        const QDate born = rs.at(r, 4).toDate();
        s.ngaysinh = born.isValid() ? born.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        // The identity is built from the raw column values, so the birth date goes in as stored
        // and not as the text formatted above.
        s.person = persons::fromValues(s.maSV, rs.at(r, 1).variant(), rs.at(r, 2).variant(), rs.at(r, 3).variant(),
                                       rs.at(r, 4).variant());
        // Must come before the append: the size at this moment is the position the student is
        // about to get.
        at.insert(s.maSV.toUpper(), int(out.students.size()));
        out.students.append(s);
    }

    // Every row of the section once: texts for the dates shown, totals within
    // the week. Absences go by the student's row and the date's place among
    // the dates shown, so the loop hashes no more than the student's code.
    const int dateCount = int(out.dates.size());
    // One flat list, student by student: with 10 dates, student 3 and date 4 (both from 0) are at
    // 34.
    QVector<QVector<Absence>> days(out.students.size() * dateCount);
    gConnection.forEach(QStringLiteral("SELECT MaSV, Ngay, Buoi, Sotietvang, Phep, %1 FROM Diemdanh WHERE MaLHP = ?").arg(kTiets),
                        {maLHP}, [&](const QSqlQuery &q) {
                            // Absences of someone who is not among the section's students now are
                            // skipped, both in the texts and in the totals.
                            const auto it = at.constFind(q.value(0).toString().toUpper());
                            if (it == at.constEnd())
                                return;
                            StudentLine &s = out.students[*it];
                            const QDate d = db::Value(db::Connection::dateValue(q.value(1))).toDate();
                            const int flag = db::Value(q.value(4)).toInt();
                            // A text needs a date that still has a slot, while the totals need
                            // only a date within the week. An absence on a date without slots is
                            // therefore counted but not shown.
                            const auto shown = std::lower_bound(out.dates.cbegin(), out.dates.cend(), d);
                            if (shown != out.dates.cend() && *shown == d)
                                days[*it * dateCount + int(shown - out.dates.cbegin())].append(
                                    {db::Value(q.value(2)).toInt(), db::Value(q.value(3)).toInt(), flag == 1});
                            if (!inWeek(d, weekStart))
                                return;
                            const int n = tickCount(q, 5);
                            // Only 1 and 0 are counted; a row with another flag adds to neither
                            // sum.
                            if (flag == 1)
                                s.totals.phep += n;
                            else if (flag == 0)
                                s.totals.khong += n;
                        });
    // Only days with rows get an entry, so a date missing from texts means that nothing is stored
    // for it.
    for (int r = 0; r < int(out.students.size()); ++r) {
        StudentLine &s = out.students[r];
        for (int i = 0; i < dateCount; ++i) {
            const QVector<Absence> &rows = days.at(r * dateCount + i);
            if (!rows.isEmpty())
                s.texts.insert(out.dates.at(i), dayText(rows));
        }
    }
    return out;
}

// Builds the text with the same dayText and the same flag test as loadSection, so a single cell
// can be refreshed without reading the section again.
QString cellText(const QString &maSV, const QString &maLHP, const QDate &ngay)
{
    QVector<Absence> rows;
    gConnection.forEach(QStringLiteral("SELECT Buoi, Sotietvang, Phep FROM Diemdanh WHERE MaSV = ? AND MaLHP = ? AND Ngay = ?"),
                        {maSV, maLHP, ngay}, [&](const QSqlQuery &q) {
                            rows.append({db::Value(q.value(0)).toInt(), db::Value(q.value(1)).toInt(),
                                         db::Value(q.value(2)).toInt() == 1});
                        });
    return dayText(rows);
}

// Follows the counting rules of loadSection for one student, but leaves the week limit to the
// query instead of inWeek.
Totals totals(const QString &maSV, const QString &maLHP, const QDate &weekStart)
{
    Totals t;
    db::Params params{maSV, maLHP};
    QString range;
    if (weekStart.isValid()) {
        range = QStringLiteral(" AND Ngay >= ? AND Ngay <= ?");
        params << weekStart << weekStart.addDays(6);
    }
    gConnection.forEach(QStringLiteral("SELECT Phep, %1 FROM Diemdanh WHERE MaSV = ? AND MaLHP = ?%2").arg(kTiets, range), params,
                        [&](const QSqlQuery &q) {
                            const int flag = db::Value(q.value(0)).toInt();
                            const int n = tickCount(q, 1);
                            if (flag == 1)
                                t.phep += n;
                            else if (flag == 0)
                                t.khong += n;
                        });
    return t;
}

// True when a slot covers at least one period of the part; saveDay keeps no row for a part where
// this is false.
bool DayEntry::Part::timetabled() const
{
    return std::any_of(enabled.begin(), enabled.end(), [](bool b) { return b; });
}

// Counts each ticked period, whether or not a slot enables it.
int DayEntry::Part::ticks() const
{
    return int(std::count(ticked.begin(), ticked.end(), true));
}

// Asks whether rows exist, not whether something is ticked: a stored row without ticks counts too.
bool DayEntry::stored() const
{
    return std::any_of(parts.begin(), parts.end(), [](const Part &p) { return p.stored; });
}

// Two independent reads: the slots set which periods are enabled, the stored rows set what is
// ticked. A stored tick is thus kept even when its period no longer has a slot.
DayEntry loadDay(const QString &maSV, const QString &maLHP, const QDate &ngay)
{
    DayEntry d;
    gConnection.forEach(QStringLiteral("SELECT Tiet, Sotiet FROM TKB WHERE MaLHP = ? AND Ngay = ? ORDER BY Tiet"), {maLHP, ngay},
                        [&](const QSqlQuery &q) {
                            const int first = db::Value(q.value(0)).toInt();
                            const int count = db::Value(q.value(1)).toInt();
                            // A slot with Tiet 5 and Sotiet 3 covers periods 5, 6 and 7. The
                            // bounds clip what lies outside the day: Tiet 0 with Sotiet 3 yields
                            // only 1 and 2.
                            for (int t = std::max(first, 1); t < first + count && t <= modTKB::kSoTiet; ++t) {
                                // The part is worked out for each period, so a slot that runs
                                // across the border of two parts enables periods in both.
                                const int b = modTKB::BuoiCuaTiet(t);
                                d.parts[size_t(b)].enabled[size_t(t - modTKB::TietDauBuoi(b))] = true;
                            }
                        });
    gConnection.forEach(QStringLiteral("SELECT Buoi, Phep, Lydo, %1 FROM Diemdanh WHERE MaSV = ? AND MaLHP = ? AND Ngay = ?").arg(kTiets),
                        {maSV, maLHP, ngay}, [&](const QSqlQuery &q) {
                            const int b = db::Value(q.value(0)).toInt();
                            // The part indexes an array, so a row with a value outside it must be
                            // passed over.
                            if (b < 0 || b >= kParts)
                                return;
                            DayEntry::Part &p = d.parts[size_t(b)];
                            p.stored = true;
                            p.phep = db::Value(q.value(1)).toInt() != 0;
                            p.lydo = db::Value(q.value(2)).toString();
                            for (int k = 0; k < kPeriods; ++k)
                                p.ticked[size_t(k)] = db::Value(q.value(3 + k)).toInt() != 0;
                        });
    return d;
}

// Gives the first part that is excused but has a blank reason, or -1. Parts without slots or ticks
// are passed over, since saveDay would not store them anyway.
int failingPart(const DayEntry &d)
{
    for (int b = 0; b < kParts; ++b) {
        const DayEntry::Part &p = d.parts[size_t(b)];
        if (p.timetabled() && p.ticks() > 0 && p.phep && p.lydo.trimmed().isEmpty())
            return b;
    }
    return -1;
}

// Each value gets a key of part and column position: a row of part 0 gives 0.1 to 0.9 for flag,
// reason, count and six periods. A row added or removed changes the set of keys, so it shows up in
// a comparison just as an edited value does.
recordsave::Snapshot storedDay(const QString &maSV, const QString &maLHP, const QDate &ngay)
{
    recordsave::Snapshot s;
    gConnection.forEach(QStringLiteral("SELECT Buoi, Phep, Lydo, Sotietvang, %1 FROM Diemdanh WHERE MaSV = ? AND MaLHP = ? AND Ngay = ?")
                            .arg(kTiets),
                        {maSV, maLHP, ngay}, [&](const QSqlQuery &q) {
                            const QString part = db::Value(q.value(0)).toString();
                            for (int i = 1; i < 4 + kPeriods; ++i)
                                s.insert(part + QLatin1Char('.') + QString::number(i), recordsave::comparable(q.value(i)));
                        });
    // The day's slots decide which parts may hold a row: a save compares them too.
    QStringList slotRows;
    // Sorting on both columns gives equal slots the same text however the rows are stored; slots
    // of 3 periods from 1 and 2 from 4 read "1+3,4+2".
    gConnection.forEach(QStringLiteral("SELECT Tiet, Sotiet FROM TKB WHERE MaLHP = ? AND Ngay = ? ORDER BY Tiet, Sotiet"), {maLHP, ngay},
                        [&](const QSqlQuery &q) {
                            slotRows << db::Value(q.value(0)).toString() + QLatin1Char('+') + db::Value(q.value(1)).toString();
                        });
    // Stored even when empty, so a day without slots differs from one that has gained some since
    // it was loaded.
    s.insert(QStringLiteral("slots"), slotRows.join(QLatin1Char(',')));
    return s;
}

namespace {

// Writes the student's day in one transaction under the section's lock (the
// lock rule of its attendance and its slots), while the student is still in
// the section and the day's rows and slots are stored as the dialog loaded them.
void writeDay(const QString &what, const persons::Identity &who, const QString &maLHP, const QDate &ngay,
              const recordsave::Snapshot &loaded, const std::function<void()> &write)
{
    // Student and section together name the record in the exceptions thrown below.
    const QString &maSV = who.code;
    const QString code = maSV + QLatin1Char('|') + maLHP;
    db::lockedWrite(gConnection, {what, {{QStringLiteral("Diemdanh"), QStringList{maLHP}}}, {}, {}},
                    [&] {
                        // Codes are given again at once: the day is the student's the dialog showed.
                        if (!persons::notAsLoaded(gConnection, persons::Kind::Student, {who}).isEmpty())
                            throw recordsave::Stale(recordsave::Stale::Changed, code, {QStringLiteral("masv")});
                        // Losing the enrolment is reported as Deleted. Without this check, a save
                        // could add absences for someone who has left the section.
                        if (gConnection.scalar(QStringLiteral("SELECT 1 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {maSV, maLHP})
                                .isNull())
                            throw recordsave::Stale(recordsave::Stale::Deleted, code);
                        // The snapshot is read again here, under the lock, and compared as a
                        // whole. No column is named, unlike in the identity check, and
                        // anotherStudent tells the two cases apart by that.
                        if (storedDay(maSV, maLHP, ngay) != loaded)
                            throw recordsave::Stale(recordsave::Stale::Changed, code);
                    },
                    write);
}

} // namespace

// Only the identity check in writeDay names this column; changed rows or slots and a lost
// enrolment arrive without it.
bool anotherStudent(const recordsave::Stale &stale)
{
    return stale.columns().contains(QStringLiteral("masv"));
}

// The missing reason is refused before any lock is taken. After that every part is replaced, so
// the day ends up holding just the parts that have both slots and ticks.
void saveDay(const persons::Identity &who, const QString &maLHP, const QDate &ngay, const DayEntry &d,
             const recordsave::Snapshot &loaded)
{
    if (failingPart(d) >= 0)
        throw db::DbError(QStringLiteral("Nghỉ có phép phải nhập lý do."));
    const QString &maSV = who.code;
    writeDay(QStringLiteral("attendance save"), who, maLHP, ngay, loaded, [&] {
        for (int b = 0; b < kParts; ++b) {
            const DayEntry::Part &p = d.parts[size_t(b)];
            // Runs even for parts that get no new row: that is how unticking everything, or losing
            // the slots, clears an old row. It also keeps the insert from doubling a part.
            gConnection.exec(QStringLiteral("DELETE FROM Diemdanh WHERE MaSV = ? AND MaLHP = ? AND Ngay = ? AND Buoi = ?"),
                             {maSV, maLHP, ngay, b});
            if (!p.timetabled() || p.ticks() == 0)
                continue;
            // The values must follow the insert's column list: four keys, six ticks, then flag,
            // count and reason, thirteen in all.
            db::Params v{maSV, maLHP, ngay, b};
            for (int k = 0; k < kPeriods; ++k)
                v << (p.ticked[size_t(k)] ? 1 : 0);
            const QString lydo = p.lydo.trimmed();
            // The count comes from the same ticks just added, so they cannot disagree: ticking the
            // first two periods stores 1, 1, 0, 0, 0, 0 and a count of 2. A blank reason becomes
            // Null.
            v << (p.phep ? 1 : 0) << p.ticks() << (lydo.isEmpty() ? QVariant() : QVariant(lydo));
            gConnection.exec(QStringLiteral("INSERT INTO Diemdanh (MaSV, MaLHP, Ngay, Buoi, %1, Phep, Sotietvang, Lydo) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                 .arg(kTiets),
                             v);
        }
    });
}

// Goes through the same checks as a save, so a day changed since loading is not deleted. It covers
// the three parts saveDay writes, and a day without rows simply deletes nothing.
void deleteDay(const persons::Identity &who, const QString &maLHP, const QDate &ngay, const recordsave::Snapshot &loaded)
{
    writeDay(QStringLiteral("attendance delete"), who, maLHP, ngay, loaded, [&] {
        gConnection.exec(QStringLiteral("DELETE FROM Diemdanh WHERE MaSV = ? AND MaLHP = ? AND Ngay = ? AND Buoi IN (0, 1, 2)"),
                         {who.code, maLHP, ngay});
    });
}

} // namespace attendance
