#pragma once
#include "shared/RecordSave.h"
#include "shared/grid/GridSave.h"
// The data side of rooms and room groups: the codes, the checks of the room
// list, its save and delete, and the save of a room group with the accounts
// that see it. No widgets here; each write is one transaction.
#include <QPair>
#include <QString>
#include <QVector>

namespace phonghoc {

// The window names of the activity log.
QString LogRooms();  // "DS phòng học"
QString LogGroups(); // "Nhóm phòng"

// The next three-digit code of a table: the greatest all-digit code plus one,
// so a code not made here never meets a made one; "" once "999" is used.
// Table and column come from the fixed pairs Phonghoc/MaPH and Nhomphong/MaNP.
QString NextCode(const QString &table, const QString &column);
QString TaoMaPH();
QString TaoMaNP();

// One row of the room list as typed.
struct Room {
    QString code; // "" until first saved
    QString name;
    QString seats;
    QString maLP;
    QString note;
};

// The first row (0-based) that may not be saved and its warning; row -1 when all may.
struct RoomFault {
    int row = -1;
    int col = 0; // grid column (3 name, 4 seats, 5 type)
    QString text;
};
RoomFault CheckRooms(const QVector<Room> &rows);

// The save of the room list, keyed by MaPH: Tenphong, Socho, MaLP, Ghichu.
// An added row gets its code here, filed in group `maNP`; a stored room
// keeps its group and is written only when `mayEdit`; a room deleted
// elsewhere is refused, never made again. Throws db::DbError when the codes
// are used up.
gridsave::Table roomsTable(const QString &maNP, bool mayEdit);

// The room list's Delete of a room it loaded (roomsTable's fields as
// loaded): refused when changed or deleted elsewhere since, or while in
// use; else deleted and logged (DeleteRoom). The right is read where it writes.
gridsave::Table deleteTable(const QString &maNP);

// A timetable slot or an exam room of either attempt names the room.
bool KiemtraSudung(const QString &maPH);
// Deletes the room and logs it; false (nothing deleted) while it is in use.
bool DeleteRoom(const QString &maPH, const QString &name);

// The stored group's columns the group dialog writes, as LoadGroup read
// them; empty when there is no such group.
recordsave::Snapshot LoadGroup(const QString &maNP);
// Saves a room group: adds it under `nodeKey` (root "0") with a new code, or
// renames the group `nodeKey` while it is stored as `loaded` (else
// recordsave::Stale, nothing written), with the changed account ticks
// (catalogues::SaveTicks, compared as loaded). Returns the group's code.
QString SaveGroup(bool adding, const QString &nodeKey, const QString &name, const recordsave::Snapshot &loaded,
                  const QVector<gridsave::Row> &ticks);

} // namespace phonghoc
