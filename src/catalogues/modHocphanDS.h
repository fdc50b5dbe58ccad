#pragma once
#include "catalogues/Common.h"

#include <QStringList>

// Course units of one level (table Hocphan) as the catalogue window's first
// page keeps them. Codes ending in "000" are reserved (3000 is the thesis
// course) and are neither listed nor made.
namespace catalogues::hocphan {

struct Row {
    QString maHP, maso, hocphan, viettat, hocphanEN, viettatEN, hocphanVN, viettatVN;
    // Added in the window and not saved yet: it is inserted, never written over a stored row.
    bool isNew = false;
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
Fault Check(const QString &level, const QVector<Row> &rows);
// Writes every row in one transaction: stored rows are updated, new ones
// inserted and logged ("Thêm học phần"); a new row whose code another
// workstation took meanwhile gets the next free code (written back into the
// row). Throws DbError and writes nothing when any row fails.
void Save(const QString &level, QVector<Row> &rows);
// True when a section, a curriculum or a result names the course.
bool HocphanDaSudung(const QString &maHP);
// Deletes one course with its log entry; throws DbError when other rows
// still refer to it.
void Delete(const QString &maHP, const QString &maso);

} // namespace catalogues::hocphan
