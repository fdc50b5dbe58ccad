/*
 * Reads and writes the column settings behind the main list windows. Load and Stored give a window
 * its rows and the texts they had in the database; Save compares the edited rows with those texts
 * and passes only the differing ones to the grid save, in one transaction for all sets. Table
 * names reach the SQL text only after checkedSet has matched them to a known constant, and
 * SaveTable fixes the order of the four compared fields, which Save has to follow.
 */
#include "admin/modColumnSets.h"

#include "shared/ColumnAlign.h"
#include "shared/Globals.h"
#include "shared/db/Value.h"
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
    // Returns the constant, not the argument: tabcfggv comes back as TabCfgGV. Any other name
    // throws, so no query is built from it.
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
    // The comparison is exact, so a lower-case c also selects TabCfgHV.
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
    // Rows with equal STT come in ID order, which keeps the list the same from one load to the
    // next.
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

gridsave::Table SaveTable(const QString &table)
{
    const QString set = checkedSet(table);
    const auto number = [](const QVariant &v) { return QString::number(db::Value(v).toInt()); };
    const auto stored = [](const QString &value, const gridsave::Row &) { return QVariant(value.toInt()); };
    gridsave::Column show(QStringLiteral("Show")), width(QStringLiteral("Width")), align(QStringLiteral("Align")),
        order(QStringLiteral("STT"));
    // Any non-zero stored value becomes 1, as in Load, so a stored -1 does not look like a change
    // against the 1 that Save builds.
    show.show = [](const QVariant &v) { return db::Value(v).toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0"); };
    align.show = [](const QVariant &v) { return QString::number(columnalign::FromAlign(v)); };
    width.show = order.show = number;
    show.store = width.store = align.store = order.store = stored;
    gridsave::Columns c;
    c.table = set;
    c.keys = QStringList{QStringLiteral("ID")};
    // The order counts: Save builds its value lists as Show, Width, Align, STT and compares them
    // by position.
    c.columns = {show, width, align, order};
    c.lockTable = set;
    c.lockKey = QStringLiteral("ID");
    return gridsave::columnsTable(
        c, QStringLiteral("Cột %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy mở lại cửa sổ rồi sửa lại."));
}

QHash<QString, QStringList> Stored(const QString &table, const QVector<SetRow> &rows)
{
    QVector<gridsave::Row> keys;
    for (const SetRow &r : rows) {
        gridsave::Row k;
        k.key = QStringList{QString::number(r.id)};
        keys << k;
    }
    // Without rows there is nothing to look up, so the read is left out.
    return keys.isEmpty() ? QHash<QString, QStringList>{} : SaveTable(table).read(keys);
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
        QVector<gridsave::Row> rows;
        for (int i = 0; i < e.rows.size(); ++i) {
            const SetRow &r = e.rows.at(i);
            gridsave::Row row;
            row.gridRow = i + 1;
            row.key = QStringList{QString::number(r.id)};
            row.name = QStringLiteral("\"%1\"").arg(r.tengoi);
            // A row without a loaded entry gets four empty texts, which equal no number, so it
            // always counts as changed.
            row.loaded = e.loaded.value(row.id(), QStringList(4, QString()));
            const bool show = r.show || alwaysShown(r.fldName);
            // The first row (i = 0) gets STT 2. Gaps in the stored order are closed: rows loaded
            // at 2, 5 and 6 become 2, 3 and 4, so the last two count as changed though nobody
            // moved them. A name column stored as hidden counts as changed too, because show is
            // forced above.
            row.values = row.shown = QStringList{show ? QStringLiteral("1") : QStringLiteral("0"), QString::number(r.width),
                                                 QString::number(r.align), QString::number(i + 2)};
            // Only the rows the user changed (or moved) are written.
            if (row.values != row.loaded)
                rows << row;
        }
        gridsave::save(SaveTable(set), rows);
        // Also reached when no row differed, so the result lists each set that passed the rights
        // check.
        written << set;
    }
    tx.commit();
    return written;
}

} // namespace columnsets
