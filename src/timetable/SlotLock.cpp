/*
 * Collects what has to be locked before a section's slots are checked and written: the given
 * rooms, the teacher, the sections of its group and its students. It only describes them and takes
 * no lock.
 */
#include "timetable/SlotLock.h"

#include "shared/db/OwnerLock.h"
#include "shared/db/Recordset.h"

namespace timetable {

db::Placement sectionSlots(db::Connection &c, const QString &maLHP, const QStringList &rooms)
{
    db::Placement p;
    p.rooms = rooms;
    p.sections = QStringList{maLHP};
    const db::Recordset lhp = c.query(QStringLiteral("SELECT MaGV, MaNLHP FROM LopHP WHERE MaLHP = ?"), {maLHP});
    if (lhp.rowCount() > 0) {
        p.teachers << lhp.at(0, 0).toString();
        const QString group = lhp.at(0, 1).toString();
        if (!group.isEmpty())
            c.forEach(QStringLiteral("SELECT MaLHP FROM LopHP WHERE MaNLHP = ?"), {group},
                      [&p](const QSqlQuery &q) { p.sections << q.value(0).toString(); });
    }
    // Students are passed on as a query with its parameters, not as a list read here.
    p.studentsQuery = QStringLiteral("SELECT MaSV FROM SinhvienLopHP WHERE MaLHP = ?");
    p.studentsParams = {maLHP};
    return p;
}

} // namespace timetable
