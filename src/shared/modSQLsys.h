#pragma once
#include <QString>

// Questions about the shape of the database, answered from each engine's catalogue.
namespace modSQLsys {

qint64 GetObjectID(const QString &name);
QString GetObjectName(qint64 id);
QString GetColumnName(qint64 tableId, int columnId);
int GetColumnID(qint64 tableId, const QString &column);
int GetColumnXType(qint64 tableId, const QString &column);
bool ColumnExists(const QString &table, const QString &column);
// The column's description from the description table; "" when none.
QString GetColumnDesc(const QString &table, const QString &column);
int GetXTypeByName(const QString &table, const QString &column);
// Grid column kind: 1 number, 2 date, 6 check box, 8 code, 0 other.
int GetKieuCot(const QString &table, const QString &column);
// The same for a column whose type code is known already (-1: no such column).
int KieuCotOf(int xtype, const QString &column);

} // namespace modSQLsys
