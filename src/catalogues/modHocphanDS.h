#pragma once
#include "catalogues/Common.h"
#include "shared/grid/GridSave.h"

#include <QStringList>

// Course units of one level (table Hocphan) as the catalogue window's first
// page keeps them. Codes ending in "000" are reserved (3000 is the thesis
// course) and are neither listed nor made.
namespace catalogues::hocphan {

struct Row {
    QString maHP, maso, hocphan, viettat, hocphanEN, viettatEN, hocphanVN, viettatVN;
    bool changed = true; // added, or edited since the load
};

// The courses of level "C" (codes 0xxx-2xxx) or "T" (3xxx-4xxx) by name.
QVector<Row> Load(const QString &level);
// The next course code of the level after the highest of the grid's codes and
// of the stored ones; codes ending in "000" and stored codes are stepped over.
// "" when the level's range (up to 2999, 4999) is used up.
QString TaoMaHP(const QString &level, const QStringList &gridCodes);
// The message shown when TaoMaHP has no code left.
QString NoCodeLeft();
// The save's checks on the grid: the first fault with its row and column.
// Only the changed rows are checked, and a repeated code, number or name
// only where a changed row takes part: rows left as loaded are not the
// user's to put right before his own change can be stored.
Fault Check(const QString &level, const QVector<Row> &rows);
// The save of the page's grid, keyed by MaHP: Maso, Hocphan, Viettat,
// HocphanEN, ViettatEN, HocphanVN and ViettatVN, written as they stand (an
// empty cell an empty text). An added row is stored under the code the
// window showed, or the level's next free code when another workstation took
// it meanwhile (put into the row's key), with its log entry; a course deleted
// elsewhere is refused, never made again.
gridsave::Table saveTable(const QString &level);
// True when a section, a curriculum or a result names the course.
bool HocphanDaSudung(const QString &maHP);
// Deletes one course with its log entry; throws DbError when other rows
// still refer to it.
void Delete(const QString &maHP, const QString &maso);

} // namespace catalogues::hocphan
