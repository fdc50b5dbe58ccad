#pragma once
#include "catalogues/Common.h"
#include "shared/grid/GridSave.h"

#include <QPair>

// Specializations of a major (table Chuyennganh) as the catalogue window's
// last page keeps them. Codes are three digits numbered over all majors;
// "000" is the common part of curricula and is never made.
namespace catalogues::chuyennganh {

// The majors of a level: code and the text the list shows (the major it
// belongs to for a specialization row, else its full name).
QVector<QPair<QString, QString>> Majors(const QString &level);

struct Row {
    QString code; // empty until the row is saved
    QString name;
    QString nameEN;
};
QVector<Row> Load(const QString &maNG);

// The next code after the highest one; "" when 999 is used.
QString TaoMaCNG();
QString NoCodeLeft();

Fault Check(const QString &level, const QString &maNG, const QVector<Row> &rows);
// The save of the page's grid, keyed by MaCNG: Chuyennganh and
// ChuyennganhEN (trimmed, an empty English name as Null). An added row gets
// its code here (put into the row's key), filed under the major, with its
// log entry; a row deleted elsewhere is refused, never made again.
gridsave::Table saveTable(const QString &maNG);

// True when a curriculum of a major or of a class uses the specialization.
bool ChuyennganhDaSudung(const QString &code);
QString InUseText(); // "Chuyên ngành đã được sử dụng."
// Deletes it and clears it from every student that carried it, with the log
// entry, in one transaction; refused (gridsave::Refused, nothing written)
// when a curriculum uses it by then.
void Delete(const QString &code, const QString &name);

} // namespace catalogues::chuyennganh
