/*
 * Answers questions about tables and columns of gConnection from the database catalogue and turns
 * column type codes into grid column kinds. Functions that take a table id first resolve it to a
 * name, then search that table's column list. What comes back for a missing table or column
 * differs between functions, so callers must test for the right value.
 */
#include "shared/modSQLsys.h"

#include "shared/Globals.h"
#include "shared/db/Catalogue.h"
#include "shared/modDeclares.h"

namespace modSQLsys {

namespace {
// Ignores case and blanks around the name asked for. The result points into cols, so callers keep
// the list in a local variable while they use it.
const db::ColumnInfo *findColumn(const QVector<db::ColumnInfo> &cols, const QString &name)
{
    for (const db::ColumnInfo &c : cols)
        if (c.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}
} // namespace

qint64 GetObjectID(const QString &name)
{
    return db::objectId(gConnection, name);
}

QString GetObjectName(qint64 id)
{
    return db::objectName(gConnection, id);
}

QString GetColumnName(qint64 tableId, int columnId)
{
    const QString table = GetObjectName(tableId);
    if (table.isEmpty())
        return {};
    // Matched by the column's stored ordinal, not by its place in the list.
    for (const db::ColumnInfo &c : db::columnsOf(gConnection, table))
        if (c.ordinal == columnId)
            return c.name;
    return {};
}

int GetColumnID(qint64 tableId, const QString &column)
{
    const QString table = GetObjectName(tableId);
    if (table.isEmpty())
        return -1;
    const auto cols = db::columnsOf(gConnection, table);
    const db::ColumnInfo *c = findColumn(cols, column);
    return c ? c->ordinal : -1;
}

// Gives 0 when the table or column is missing, where GetXTypeByName gives -1.
int GetColumnXType(qint64 tableId, const QString &column)
{
    const QString table = GetObjectName(tableId);
    if (table.isEmpty())
        return 0;
    const auto cols = db::columnsOf(gConnection, table);
    const db::ColumnInfo *c = findColumn(cols, column);
    return c ? c->xtype : 0;
}

bool ColumnExists(const QString &table, const QString &column)
{
    if (!gConnection.tableExists(table))
        return false;
    const auto cols = db::columnsOf(gConnection, table);
    return findColumn(cols, column) != nullptr;
}

QString GetColumnDesc(const QString &table, const QString &column)
{
    // A description is optional: a missing description table, a missing row or a database error
    // all end as "".
    try {
        if (!gConnection.tableExists(QStringLiteral("SysColumnDesc")))
            return {};
        return gConnection
            .scalar(QStringLiteral("SELECT Description FROM SysColumnDesc WHERE TableName = ? AND ColumnName = ?"),
                    {table.trimmed(), column.trimmed()})
            .toString();
    } catch (...) {
        return {};
    }
}

int GetXTypeByName(const QString &table, const QString &column)
{
    if (!gConnection.tableExists(table))
        return -1;
    const auto cols = db::columnsOf(gConnection, table);
    const db::ColumnInfo *c = findColumn(cols, column);
    return c ? c->xtype : -1;
}

int GetKieuCot(const QString &table, const QString &column)
{
    // A missing column arrives as -1, matches no case below and becomes kind 0.
    return KieuCotOf(GetXTypeByName(table, column), column);
}

int KieuCotOf(int xtype, const QString &column)
{
    switch (xtype) {
    // Whole numbers of every width, single and double reals, money and decimals.
    case 48:
    case 52:
    case 56:
    case 59:
    case 60:
    case 62:
    case 106:
    case 108:
    case 127:
        return 1;
    case 58:
    case 61:
        return 2;
    case 104:
        return 6;
    case 231:
        // These names are compared with exact case, unlike the column search: "masv" would give 0.
        if (column == QLatin1String("MaSV"))
            return 8;
        // The setting is read only for this column, on each call. With TaoMaSV=1, Maso is kind 8;
        // with 0, no entry or a text that is not a number, it is kind 0.
        if (column == QLatin1String("Maso")
            && modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("TaoMaSV"), QStringLiteral("0")).toInt() != 0)
            return 8;
        return 0;
    default:
        return 0;
    }
}

} // namespace modSQLsys
