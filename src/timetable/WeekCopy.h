#pragma once
#include "shared/Globals.h"
#include "shared/db/Connection.h"
#include "shared/db/OwnerLock.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// Copies the timetable slots of a course section from one week into others,
// day by day in period order, within a budget of periods: the last slot
// reached is shortened to the periods left and later ones are passed over.
// Holidays get no slot and use none of the budget; a slot that clashes with
// the teacher, the room, the section's students or its group is not written
// and its warning is kept. A copy is one transaction: it is written whole or
// not at all.
namespace timetable {

struct CopyResult {
    int written = 0;       // periods written
    QStringList warnings;  // one per refused slot, in the order met
};

// What a copy locks before anything it checks is read: the rooms of the
// source week's slots and what the section's slots clash with (see
// sectionSlots). The copies below take it themselves.
db::Placement weekCopyPlacement(db::Connection &c, const QString &maLHP, const QDate &source);

// One target week with a budget.
CopyResult copyWeek(db::Connection &c, const QString &maLHP, const QDate &source, const QDate &target, int budget);
// Several target weeks: each gets the smaller of what is left and weekBudget,
// and a week whose budget is below 1 is passed over.
CopyResult copyWeeks(db::Connection &c, const QString &maLHP, const QDate &source, const QVector<QDate> &targets, int left,
                     int weekBudget);

} // namespace timetable

namespace modTKB {

// The week copy of one week, its warnings shown after it is written; returns
// the periods written. Weeks are their first days as short date texts.
int NhanbanTuan(const QString &maLHP, const QString &tuanNguon, const QString &tuanDich, int sotiet);

} // namespace modTKB
