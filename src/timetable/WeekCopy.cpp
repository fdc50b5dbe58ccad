/*
 * Runs a copy in three steps: plan the locks, load, write. copyWeeks builds the lock plan from the
 * source week, then under the locks one CopyContext loads the source meetings, the holidays, the
 * students and the four occupancies for the whole span of the targets, and copies into the targets
 * in the order given. Each meeting written also goes into the occupancies, so later meetings and
 * later weeks are tested against what this copy has already placed. copyWeek and NhanbanTuan are
 * narrower entries into the same path.
 */
#include "timetable/WeekCopy.h"

#include "timetable/Clash.h"
#include "timetable/PeriodGrid.h"
#include "timetable/SlotLock.h"

#include "shared/modMessage.h"
#include "shared/db/Recordset.h"
#include "shared/db/Value.h"
#include "shared/db/LockedWrite.h"

#include <QSet>
#include <algorithm>

namespace timetable {

namespace {

struct SourceSlot {
    QDate ngay;
    int tiet = 0, sotiet = 0;
    QString maPH;
};

// Everything one copy tests against, loaded once for all its target dates
// and kept current as meetings are written.
struct CopyContext {
    db::Connection &c;
    QString maLHP, maGV, maNLHP, tenlop, maHP;
    QVector<SourceSlot> meetings;
    QSet<QDate> holidays;
    QVector<EnrolledStudent> students;
    Occupancy teacher, rooms, enrolled, group;
    Clashes clashes;

    CopyContext(db::Connection &conn, const QString &section) : c(conn), maLHP(section), clashes(conn) {}

    void load(const QDate &source, const QDate &from, const QDate &to)
    {
        const db::Recordset lhp =
            c.query(QStringLiteral("SELECT MaGV, MaNLHP, Tenlop, MaHP FROM LopHP WHERE MaLHP = ?"), {maLHP});
        // With no row for the section the four fields stay empty, which skips the teacher and
        // group loads below.
        if (lhp.rowCount() > 0) {
            maGV = lhp.at(0, 0).toString();
            maNLHP = lhp.at(0, 1).toString();
            tenlop = lhp.at(0, 2).toString();
            maHP = lhp.at(0, 3).toString();
        }
        QStringList roomCodes;
        // The range is half open, so it takes exactly seven days from source. The order by date
        // and period matters: copy() spends its budget in this order.
        c.forEach(QStringLiteral("SELECT A.Ngay, A.Tiet, A.Sotiet, A.MaPH FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                 "WHERE A.MaLHP = ? AND A.Ngay >= ? AND A.Ngay < ? ORDER BY A.Ngay, A.Tiet"),
                  {maLHP, source, source.addDays(7)}, [&](const QSqlQuery &q) {
                      meetings.append({db::Value(q.value(0)).toDate(), q.value(1).toInt(), q.value(2).toInt(),
                                    q.value(3).toString()});
                      // A room code stored in different letter case is asked for once only.
                      if (!roomCodes.contains(meetings.last().maPH, Qt::CaseInsensitive))
                          roomCodes << meetings.last().maPH;
                  });
        // Leaves the occupancies empty; copyWeeks sees the empty list and writes nothing.
        if (meetings.isEmpty())
            return;
        // The bound one day past the end, compared with <, takes in the whole last day.
        c.forEach(QStringLiteral("SELECT Ngaynghile FROM Ngaynghile WHERE Ngaynghile >= ? AND Ngaynghile < ?"),
                  {from, to.addDays(1)}, [&](const QSqlQuery &q) { holidays.insert(db::Value(q.value(0)).toDate()); });
        students = Clashes::enrolled(c, maLHP);

        // One request serves all four loads in turn. A field set for one load stays set for the
        // next, so a new load placed in between must undo what it changes, as the student load
        // does with studentsOfSection.
        Request r;
        r.from = from;
        r.to = to;
        if (!maGV.isEmpty()) {
            r.owner = Owner::Teacher;
            r.codes = QStringList{maGV};
            teacher = Occupancy::load(c, r);
        }
        r.owner = Owner::Room;
        r.codes = roomCodes;
        rooms = Occupancy::load(c, r);
        if (!students.isEmpty()) {
            r.owner = Owner::Student;
            r.codes.clear();
            r.studentsOfSection = maLHP;
            r.classes = StudentClasses::Enrolled;
            enrolled = Occupancy::load(c, r);
            r.studentsOfSection.clear();
        }
        if (!maNLHP.isEmpty()) {
            r.owner = Owner::Group;
            r.codes = QStringList{maNLHP};
            // Switched off for the group alone; as this is the last load, it isn't switched back.
            r.exams = false;
            group = Occupancy::load(c, r);
        }
    }

    // The first warning that applies to the slot, or "".
    QString test(const QDate &d, const SourceSlot &s, int n)
    {
        const QString ngay = modTKB::NgayText(d);
        // A section without a teacher has no teacher to clash with.
        const QString gv = maGV.isEmpty() ? QString() : clashes.teacher(teacher, maGV, d, ngay, s.tiet, n);
        const QString ph = clashes.room(rooms, s.maPH, d, ngay, s.tiet, n);
        const QString sv = clashes.students(enrolled, students, d, ngay, s.tiet, n);
        const QString nhom = clashes.group(group, maNLHP, maLHP, d, ngay, s.tiet, n);
        // Teacher and room clashes share one warning and come before the students' clash, which
        // comes before the group's. A slot therefore adds at most one entry to the warnings.
        if (!gv.isEmpty() || !ph.isEmpty())
            return gv + QStringLiteral("\r\n") + ph;
        if (!sv.isEmpty())
            return sv;
        return nhom;
    }

    void write(const QDate &d, const SourceSlot &s, int n)
    {
        // Clears a meeting of the same section that starts at the same period on that date, so the
        // insert replaces it. A meeting starting at another period is left alone.
        c.exec(QStringLiteral("DELETE FROM TKB WHERE MaLHP = ? AND Ngay = ? AND Tiet = ?"), {maLHP, d, s.tiet});
        c.exec(QStringLiteral("INSERT INTO TKB (MaLHP, Ngay, Tiet, MaPH, Sotiet) VALUES (?, ?, ?, ?, ?)"),
               {maLHP, d, s.tiet, s.maPH, n});
        // From here the occupancies are brought in step with the table; otherwise the next test()
        // would still see the replaced meeting and miss the new one.
        Busy b;
        b.ngay = d;
        b.tiet = s.tiet;
        b.sotiet = n;
        b.maPH = s.maPH;
        b.maLHP = maLHP;
        b.tenlop = tenlop;
        b.maHP = maHP;
        b.maGV = maGV;
        for (Occupancy *o : {&teacher, &rooms, &enrolled, &group})
            o->removeSlot(maLHP, d, s.tiet);
        if (!maGV.isEmpty()) {
            b.owner = maGV;
            teacher.add(b);
        }
        b.owner = s.maPH;
        rooms.add(b);
        // The student occupancy is held by owner, so the one meeting is added once for each
        // student.
        for (const EnrolledStudent &st : std::as_const(students)) {
            b.owner = st.maSV;
            enrolled.add(b);
        }
        // The group test leaves the section's own meetings out: nothing to add.
    }

    // Returns the periods written. With meetings of 3, 3 and 2 periods and a budget of 5, the
    // first takes 3, the second is cut to 2 and the third gets n = 0. If the second is refused,
    // its 2 periods stay in the budget and the third is written whole.
    int copy(const QDate &source, const QDate &target, int budget, QStringList &warnings)
    {
        int remaining = budget;
        for (const SourceSlot &s : std::as_const(meetings)) {
            // A stored length of zero or less also ends up here as n <= 0 and is skipped.
            const int n = std::min(remaining, s.sotiet);
            if (n <= 0)
                continue;
            // Keeps the distance from the first day: a slot two days after source lands two days
            // after target.
            const QDate d = target.addDays(source.daysTo(s.ngay));
            if (holidays.contains(d))
                continue;
            // Tested with the shortened length, so periods that are cut off can't cause a clash.
            const QString warning = test(d, s, n);
            if (!warning.isEmpty()) {
                warnings << warning;
                continue;
            }
            write(d, s, n);
            remaining -= n;
        }
        return budget - remaining;
    }
};

} // namespace

db::Placement weekCopyPlacement(db::Connection &c, const QString &maLHP, const QDate &source)
{
    QStringList rooms;
    // The same seven days as in CopyContext::load: the two ranges must change together, or slots
    // could be copied into rooms the placement doesn't name.
    c.forEach(QStringLiteral("SELECT DISTINCT MaPH FROM TKB WHERE MaLHP = ? AND Ngay >= ? AND Ngay < ?"),
              {maLHP, source, source.addDays(7)}, [&rooms](const QSqlQuery &q) { rooms << q.value(0).toString(); });
    return sectionSlots(c, maLHP, rooms);
}

CopyResult copyWeeks(db::Connection &c, const QString &maLHP, const QDate &source, const QVector<QDate> &targets, int left,
                     int weekBudget)
{
    CopyResult result;
    // Bad input gives an empty result before the database is touched, and a single invalid target
    // refuses the whole list. The check for an empty list also guards the dereference of lo and hi
    // below.
    if (!source.isValid() || targets.isEmpty())
        return result;
    for (const QDate &t : targets)
        if (!t.isValid())
            return result;
    // The targets may come in any order; the load runs from the earliest first day to six days
    // after the latest.
    const auto [lo, hi] = std::minmax_element(targets.begin(), targets.end());
    const db::WritePlan plan{QStringLiteral("timetable week copy"), {{QStringLiteral("TKB"), {maLHP}}}, {},
                             weekCopyPlacement(c, maLHP, source)};
    CopyContext ctx(c, maLHP);
    // The source week and the target weeks as they stand under the locks: the copy is made from them.
    db::lockedWrite(c, plan, [&] { ctx.load(source, *lo, hi->addDays(6)); }, [&] {
        if (!ctx.meetings.isEmpty())
            for (const QDate &t : targets) {
                // With left = 10 and weekBudget = 6, three weeks that fill their budgets get 6, 4
                // and 0. Only periods really written lower left, so what a clash frees in one week
                // can be used in a later one.
                const int budget = std::min(left, weekBudget);
                if (budget < 1)
                    continue;
                const int n = ctx.copy(source, t, budget, result.warnings);
                result.written += n;
                left -= n;
            }
    });
    return result;
}

CopyResult copyWeek(db::Connection &c, const QString &maLHP, const QDate &source, const QDate &target, int budget)
{
    return copyWeeks(c, maLHP, source, {target}, budget, budget);
}

} // namespace timetable

namespace modTKB {

int NhanbanTuan(const QString &maLHP, const QString &tuanNguon, const QString &tuanDich, int sotiet)
{
    // A text that yields an invalid date makes the copy return at once, with 0 periods and no
    // warning.
    const timetable::CopyResult r = timetable::copyWeek(gConnection, maLHP, DocNgay(tuanNguon), DocNgay(tuanDich), sotiet);
    for (const QString &w : r.warnings)
        modMessage::MsgWarning(w);
    return r.written;
}

} // namespace modTKB
