#pragma once
#include "shared/db/Connection.h"

#include <QStringList>
#include <QVector>

namespace db {

// What each engine's own catalogue says about a table, in one form.
struct ColumnInfo {
    QString name;
    QString type;     // lower-case base type: int, tinyint, sqlbit, real, datetime, nvarchar, ...
    int xtype = 0;    // the SQL Server type code the windows distinguish (48, 56, 59, 61, 104, 231, ...)
    bool notNull = false;
    QString defaultValue;
    bool primaryKey = false;
    bool identity = false;
    int ordinal = 0;  // 1-based position
};

struct ForeignKeyInfo {
    QString name;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    QString onUpdate; // "CASCADE", "NO ACTION", ...
    QString onDelete;
};

// A plain SQL identifier: letters, digits and "_", not starting with a digit.
bool isIdentifier(const QString &s);

QStringList tables(Connection &c);
QVector<ColumnInfo> columnsOf(Connection &c, const QString &table);
QVector<ForeignKeyInfo> foreignKeysOf(Connection &c, const QString &table);
// Object ids: SQLite's catalogue row id, PostgreSQL's oid; -1 when missing.
qint64 objectId(Connection &c, const QString &name);
QString objectName(Connection &c, qint64 id);
// SQL Server type code of a type name as our schema writes it on either engine.
int xtypeOf(const QString &typeName);

// A table or column name typed into SQL must be a plain identifier that the
// catalogue knows; anything else throws DbError.
QString checkedTable(Connection &c, const QString &table);
QString checkedColumn(Connection &c, const QString &table, const QString &column);

} // namespace db
