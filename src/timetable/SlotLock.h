#pragma once
#include "shared/db/Connection.h"
#include "shared/db/OwnerLock.h"

#include <QString>
#include <QStringList>

namespace timetable {

// What the transaction that checks and writes slots of a section in these
// rooms locks: what the checks read (the rooms, the section's teacher, the
// sections of its group and its students), taken in the data layer's order.
db::Placement sectionSlots(db::Connection &c, const QString &maLHP, const QStringList &rooms);

} // namespace timetable
