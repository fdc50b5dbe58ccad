#include "admin/modColumnSets.h"

#include "shared/ColumnAlign.h"
#include "shared/Globals.h"
#include "shared/modDeclares.h"

namespace columnsets {

namespace {

// The list's table and its key column, whose row the window never shows.
struct ListTable {
    QString table;
    QString key;
};

ListTable listOf(const QString &set)
{
    return IsTeacherSet(set) ? ListTable{QStringLiteral("Giaovien"), QStringLiteral("MaGV")}
                             : ListTable{QStringLiteral("Sinhvien"), QStringLiteral("MaSV")};
}

// The set's name as this code spells it; the names in SQL come only from here.
QString checkedSet(const QString &table)
{
    for (const QString &t : {kTabCfg, kTabCfgHV, kTabCfgGV})
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return t;
    throw db::DbError(QStringLiteral("Không có bảng cột %1.").arg(table));
}

bool alwaysShown(const QString &fldName)
{
    return fldName.compare(QLatin1String("Ten"), Qt::CaseInsensitive) == 0
        || fldName.compare(QLatin1String("Holot"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString StudentSet(const QString &level)
{
    return level == QLatin1String("C") ? kTabCfg : kTabCfgHV;
}

bool IsSet(const QString &table)
{
    for (const QString &t : {kTabCfg, kTabCfgHV, kTabCfgGV})
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsTeacherSet(const QString &table)
{
    return table.compare(kTabCfgGV, Qt::CaseInsensitive) == 0;
}

QVector<SetRow> Load(const QString &table)
{
    const QString set = checkedSet(table);
    const ListTable list = listOf(set);
    QVector<SetRow> rows;
    gConnection.forEach(QStringLiteral("SELECT ID, FldName, Tengoi, Show, Width, Align FROM %1 "
                                       "WHERE TblName = ? AND FldName <> ? ORDER BY STT, ID")
                            .arg(set),
                        {list.table, list.key}, [&rows](const QSqlQuery &q) {
                            SetRow r;
                            r.id = q.value(0).toLongLong();
                            r.fldName = q.value(1).toString().trimmed();
                            r.tengoi = q.value(2).toString();
                            r.show = q.value(3).toInt() != 0;
                            r.width = q.value(4).toInt();
                            r.align = columnalign::FromAlign(q.value(5));
                            rows << r;
                        });
    return rows;
}

bool MayEdit(const QString &table)
{
    const QString who = IsTeacherSet(table) ? QStringLiteral("GV") : QStringLiteral("SV");
    return modDeclares::CheckRight(QStringLiteral("QL_HS_%1_ADD").arg(who))
        || modDeclares::CheckRight(QStringLiteral("QL_HS_%1_EDT").arg(who));
}

QStringList Save(const QVector<SetEdit> &sets)
{
    QStringList written;
    db::Transaction tx(gConnection);
    for (const SetEdit &e : sets) {
        const QString set = checkedSet(e.table);
        // The rights are those of the account that saves, read now.
        if (!MayEdit(set))
            continue;
        for (int i = 0; i < e.rows.size(); ++i) {
            const SetRow &r = e.rows.at(i);
            const bool show = r.show || alwaysShown(r.fldName);
            const int n = gConnection.exec(
                QStringLiteral("UPDATE %1 SET Show = ?, Width = ?, Align = ?, STT = ? WHERE ID = ?").arg(set),
                {show ? 1 : 0, r.width, r.align, i + 2, r.id});
            if (n == 0)
                throw db::DbError(QStringLiteral("Cột \"%1\" không còn trong danh sách cột.").arg(r.tengoi));
        }
        written << set;
    }
    tx.commit();
    return written;
}

} // namespace columnsets
