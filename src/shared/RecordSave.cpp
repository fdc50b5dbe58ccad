#include "shared/RecordSave.h"

#include "shared/db/Dialect.h"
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
                     const Snapshot &loaded, const std::function<Snapshot()> &read, bool deleting)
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
    db::writeguard::coverTransaction(c, QStringLiteral("record save: ") + table);
}

} // namespace recordsave
