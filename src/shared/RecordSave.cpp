#include "shared/RecordSave.h"

#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/db/Value.h"
#include "shared/db/WriteGuard.h"

namespace recordsave {

QVariant comparable(const QVariant &v)
{
    return db::Value(v).isNull() ? QVariant() : v;
}

Stale::Stale(Kind kind, const QString &code) : std::runtime_error(textOf(kind).toStdString()), m_kind(kind), m_code(code) {}

QString Stale::textOf(Kind kind)
{
    return kind == Deleted ? QStringLiteral("Hồ sơ này đã bị xóa ở máy khác.")
                           : QStringLiteral("Hồ sơ này đã được sửa ở máy khác sau khi bạn mở.");
}

Refused::Refused(const QString &text, const QString &column)
    : std::runtime_error(text.toStdString()), m_text(text), m_column(column)
{
}

void requireAsLoaded(db::Connection &c, const QString &table, const QString &keyColumn, const QString &code,
                     const Snapshot &loaded, const std::function<Snapshot()> &read, bool deleting,
                     const QStringList &alsoWrites)
{
    const db::Value held = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?%3")
                                        .arg(keyColumn, table,
                                             db::dialect::rowLockClause(c, deleting ? db::dialect::RowLock::Delete
                                                                                    : db::dialect::RowLock::Write)),
                                    {code});
    if (held.isNull())
        throw Stale(Stale::Deleted, code);
    const Snapshot now = read();
    bool same = now.size() == loaded.size();
    for (auto it = now.cbegin(); same && it != now.cend(); ++it) {
        const auto was = loaded.constFind(it.key());
        same = was != loaded.cend() && comparable(*was) == comparable(it.value());
    }
    if (!same)
        throw Stale(Stale::Changed, code);
    // The record is held and as loaded: the caller's writes that follow in
    // this transaction are the record save's.
    db::WriteScope::coverTransaction(c, QStringLiteral("record save: ") + table, QStringList{table} + alsoWrites);
}

void adding(db::Connection &c, const QStringList &tables)
{
    // Nothing stored to compare: the rest of the transaction adds rows, and
    // rewrites or deletes none.
    db::WriteScope::coverTransaction(c, QStringLiteral("record add: ") + tables.value(0), tables,
                                     db::WriteScope::Writes::AddsOnly);
}

QString RowRef::code() const
{
    QStringList parts;
    for (const auto &k : key)
        parts << db::Value(k.second).toString();
    return parts.join(QLatin1Char('|'));
}

namespace {

QString selectRow(const RowRef &row, const QStringList &columns, db::Params &params)
{
    QStringList where;
    for (const auto &k : row.key) {
        where << k.first + QStringLiteral(" = ?");
        params << k.second;
    }
    QStringList names;
    for (const auto &k : row.key)
        names << k.first;
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3")
        .arg((names + columns).join(QStringLiteral(", ")), row.table, where.join(QStringLiteral(" AND ")));
}

Snapshot snapshotOf(const db::Recordset &rs, int first, const QStringList &columns)
{
    Snapshot s;
    if (rs.isEmpty())
        return s;
    for (int i = 0; i < columns.size(); ++i)
        s.insert(columns.at(i).toLower(), comparable(rs.at(0, first + i)));
    return s;
}

} // namespace

Snapshot readRow(db::Connection &c, const RowRef &row, const QStringList &columns)
{
    // A column an older database lacks is neither read nor compared.
    const QStringList stored = c.columns(row.table);
    QStringList present;
    for (const QString &col : columns)
        if (stored.contains(col, Qt::CaseInsensitive))
            present << col;
    db::Params p;
    const QString sql = selectRow(row, present, p);
    return snapshotOf(c.query(sql, p), int(row.key.size()), present);
}

void requireRowAsLoaded(db::Connection &c, const RowRef &row, const Snapshot &loaded, bool deleting,
                        const QStringList &alsoWrites)
{
    if (loaded.isEmpty())
        throw Stale(Stale::Deleted, row.code());
    // The snapshot's names are lower case; both engines take them so.
    const QStringList columns = loaded.keys();
    db::Params p;
    const QString sql = selectRow(row, columns, p)
                        + db::dialect::rowLockClause(c, deleting ? db::dialect::RowLock::Delete : db::dialect::RowLock::Write);
    const db::Recordset rs = c.query(sql, p);
    if (rs.isEmpty())
        throw Stale(Stale::Deleted, row.code());
    if (snapshotOf(rs, int(row.key.size()), columns) != loaded)
        throw Stale(Stale::Changed, row.code());
    db::WriteScope::coverTransaction(c, QStringLiteral("record save: ") + row.table, QStringList{row.table} + alsoWrites);
}

QString reloadQuestion(const Stale &stale, const QString &outcome)
{
    return stale.text() + QLatin1Char(' ') + outcome + QStringLiteral("\r\n")
           + (stale.kind() == Stale::Deleted ? QStringLiteral("Bạn có muốn tải lại danh sách không?")
                                             : QStringLiteral("Bạn có muốn tải lại hồ sơ không?"));
}

QString notSavedText()
{
    return QStringLiteral("Dữ liệu chưa được lưu.");
}

} // namespace recordsave
