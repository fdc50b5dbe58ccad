/*
 * Guards saves, adds and deletes of stored records against windows that hold outdated data. A
 * window loads a Snapshot, and inside the save's transaction requireAsLoaded or requireRowAsLoaded
 * locks the stored row, compares it with that snapshot and throws Stale on a difference; a passing
 * compare opens a write scope lasting to the end of the transaction. Adds take the other path:
 * requireParents locks the rows the new one names, and adding opens a scope for inserts. Locks
 * come before compares, because a value read before its row is locked could change before the
 * write. The caller catches the exception and hands a Stale to refuse, which words it and offers a
 * reload.
 */
#include "shared/RecordSave.h"

#include "shared/StaleRefusal.h"

#include "shared/db/Dialect.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/Recordset.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "shared/db/WriteGuard.h"

namespace recordsave {

// Folds nulls of different types into one invalid QVariant, so a null text and a null number
// compare equal with plain != in differing.
QVariant comparable(const QVariant &v)
{
    return db::Value(v).isNull() ? QVariant() : v;
}

bool sameStored(const QVariant &stored, const QVariant &shown)
{
    // Nulls are settled first: two nulls match, and a null against a value differs. Past this
    // point both sides hold a value, so a null read as 0 cannot pass for a stored 0.
    const bool storedNull = db::Value(stored).isNull(), shownNull = db::Value(shown).isNull();
    if (storedNull || shownNull)
        return storedNull == shownNull;
    enum Kind { Other, Whole, Fraction, Moment };
    const auto kindOf = [](const QVariant &v) {
        switch (v.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return Whole;
        case QMetaType::Float:
        case QMetaType::Double:
            return Fraction;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return Moment;
        default:
            return Other;
        }
    };
    // Kinds widen the compare step by step: two whole numbers as 64-bit integers, a whole with a
    // fraction as doubles (3 equals 3.0), two dates as date-times, where a bare date becomes its
    // midnight. The whole-number test has to come before the double one, since a double holds
    // integers exactly just up to 2^53 and larger neighbours would look equal.
    const Kind a = kindOf(stored), b = kindOf(shown);
    if (a == Whole && b == Whole)
        return stored.toLongLong() == shown.toLongLong();
    if ((a == Whole || a == Fraction) && (b == Whole || b == Fraction))
        return stored.toDouble() == shown.toDouble();
    if (a == Moment && b == Moment)
        return stored.toDateTime() == shown.toDateTime();
    // Reached for texts and for mixed kinds. Requiring one meta type makes the text "5" differ
    // from the number 5.
    return stored.metaType() == shown.metaType() && stored == shown;
}

// what() carries the general wording for the kind as UTF-8; code, columns and detail travel beside
// it so that a window can build a more exact text.
Stale::Stale(Kind kind, const QString &code, const QStringList &columns, const QString &detail)
    : std::runtime_error(textOf(kind).toStdString()), m_kind(kind), m_code(code), m_columns(columns), m_detail(detail)
{
}

QString Stale::textOf(Kind kind)
{
    return refusal::text(QStringLiteral("Dữ liệu này"), kind == Deleted ? refusal::Kind::Deleted : refusal::Kind::Changed, {});
}

namespace {
// The names whose values differ between two snapshots (either lacking one counts).
QStringList differing(const Snapshot &was, const Snapshot &now)
{
    // The first loop reports changed and added names in key order, the second appends names that
    // went missing. With was {lop, ten=A} and now {maso, ten=B} the result is maso, ten, lop. An
    // empty now reports the whole of was.
    QStringList out;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto old = was.constFind(it.key());
        if (old == was.cend() || comparable(*old) != comparable(it.value()))
            out << it.key();
    }
    for (auto it = was.cbegin(); it != was.cend(); ++it)
        if (!now.contains(it.key()))
            out << it.key();
    return out;
}

// A person's record is compared with his identity as loaded; a snapshot
// that lacks it cannot say whether the code still names him.
void requireIdentity(const QString &table, const QStringList &keyColumns, const Snapshot &loaded)
{
    // Applies where the table is a person table and its single key is that table's person key.
    // Other records pass unchecked, and an empty snapshot is left to the caller, which has its own
    // refusal for it.
    const std::optional<persons::Kind> kind = persons::kindOfTable(table);
    if (!kind || keyColumns.size() != 1 || keyColumns.first().compare(persons::keyColumn(*kind), Qt::CaseInsensitive) != 0
        || loaded.isEmpty())
        return;
    for (const QString &c : persons::columnNames())
        if (!loaded.contains(c.toLower()))
            throw db::DbError(QStringLiteral("Không đối chiếu được người đã mở với dữ liệu đang lưu (thiếu %1). Dữ liệu chưa được lưu.")
                                  .arg(c));
}
} // namespace

persons::Identity identityOf(const Snapshot &loaded, const QString &code)
{
    // Names are looked up in lower case, as snapshotOf stores them; one that is missing yields an
    // invalid QVariant.
    const auto v = [&loaded](const char *name) { return loaded.value(QString::fromLatin1(name)); };
    return persons::fromValues(code, v("maso"), v("holot"), v("ten"), v("ngaysinh"));
}

bool personChanged(const Stale &stale, const Snapshot &loaded)
{
    // A person keeps his number when his names or date of birth are mended;
    // a code taken by another brings another number. Without a number as
    // loaded nothing tells a mend from another person: taken as another.
    const QStringList &columns = stale.columns();
    if (columns.contains(QStringLiteral("Maso"), Qt::CaseInsensitive))
        return true;
    // Here the number is unchanged. If a name or birth date changed, the number as loaded decides:
    // with one loaded the change is a mend (false), with a blank one it counts as another person
    // (true).
    bool identity = false;
    for (const QString &c : persons::columnNames())
        identity = identity || columns.contains(c, Qt::CaseInsensitive);
    return identity && identityOf(loaded, stale.code()).number.trimmed().isEmpty();
}

// The text is kept twice: as UTF-8 bytes for what(), and as the QString that text() returns
// without a conversion.
Refused::Refused(const QString &text, const QString &column)
    : std::runtime_error(text.toStdString()), m_text(text), m_column(column)
{
}

// Call inside the transaction, before the first write. Table and column names are pasted into the
// SQL because they cannot be bound; code is bound.
void requireAsLoaded(db::Connection &c, const QString &table, const QString &keyColumn, const QString &code,
                     const Snapshot &loaded, const std::function<Snapshot()> &read, bool deleting,
                     const QStringList &alsoWrites)
{
    // A snapshot that holds nothing compares nothing.
    if (loaded.isEmpty())
        throw Refused(db::nothingHeldText());
    // This select takes the row lock and also tells whether the row exists. The lock clause
    // differs for a delete, which must also hold off new rows that name this one.
    const db::Value held = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?%3")
                                        .arg(keyColumn, table,
                                             db::dialect::rowLockClause(c, deleting ? db::dialect::RowLock::Delete
                                                                                    : db::dialect::RowLock::Write)),
                                    {code});
    if (held.isNull())
        throw Stale(Stale::Deleted, code);
    requireIdentity(table, {keyColumn}, loaded);
    // read() runs once the row is held, so the values compared are those the save will overwrite.
    // A read() that returns nothing lists the whole loaded snapshot as changed.
    const QStringList changed = differing(loaded, read());
    if (!changed.isEmpty())
        throw Stale(Stale::Changed, code, changed);
    // The record is held and as loaded: the caller's writes that follow in
    // this transaction are the record save's.
    const db::WriteScope cover(c, QStringLiteral("record save: ") + table, QStringList{table} + alsoWrites,
                               db::WriteScope::Writes::Any, db::WriteScope::Until::TransactionEnds);
}

// The scope object is a local; Until::TransactionEnds is what asks for cover beyond this return.
// tables.value(0) gives an empty name for an empty list instead of reading out of range.
void adding(db::Connection &c, const QStringList &tables)
{
    // Nothing stored to compare: the rest of the transaction adds rows, and
    // rewrites or deletes none.
    const db::WriteScope cover(c, QStringLiteral("record add: ") + tables.value(0), tables, db::WriteScope::Writes::AddsOnly,
                               db::WriteScope::Until::TransactionEnds);
}

void requireParents(db::Connection &c, const QVector<Parent> &parents)
{
    // Parents are locked and checked in list order, and the first one that fails throws, so later
    // ones stay unchecked. Locks already taken last until the transaction ends.
    for (const Parent &p : parents) {
        // Held so its row may not be deleted until this save ends; a Delete
        // holding it already is waited for, and then it is gone.
        const QVariant found = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?%3")
                                            .arg(p.key, p.table, db::dialect::rowLockClause(c, db::dialect::RowLock::Keep)),
                                        {p.code});
        if (found.isNull())
            throw ParentGone(refusal::text(p.what.isEmpty() ? p.code : p.what, refusal::Kind::Deleted));
        // A person is who the window offered, not whoever holds his code now;
        // one offered without an identity cannot be compared and is refused.
        if (const std::optional<persons::Kind> kind = persons::kindOfTable(p.table)) {
            // Works on a copy, so filling in the number leaves the caller's Parent as it was.
            persons::Identity offered = p.person;
            if (!offered.known())
                offered.number = p.code;
            if (!persons::notAsLoaded(c, *kind, {offered}).isEmpty())
                throw ParentGone(refusal::text(
                    (*kind == persons::Kind::Student ? QStringLiteral("Sinh viên ") : QStringLiteral("Giáo viên ")) + offered.shown(),
                    refusal::Kind::Changed));
        }
    }
}

// Takes the stronger counterpart of the Keep lock in requireParents. An in-use check made before
// this call could miss a child row that another workstation adds between the check and the lock.
void holdParent(db::Connection &c, const QString &table, const QString &key, const QString &code)
{
    db::dialect::lockRows(c, table, key, {code}, db::dialect::RowLock::Delete);
}

QString RowRef::code() const
{
    // Follows the order of the key pairs: values A1 and 2 give "A1|2". A "|" inside a value is not
    // escaped, so the text is for showing and not for splitting again.
    QStringList parts;
    for (const auto &k : key)
        parts << db::Value(k.second).toString();
    return parts.join(QLatin1Char('|'));
}

namespace {

// Selects the key columns first, then the requested ones: key K with columns a, b gives "SELECT K,
// a, b ... WHERE K = ?". The key keeps the select list filled when no column is asked for.
// Parameters are appended in the order of the conditions. row.key needs at least one pair, and a
// null key value matches no row, since SQL's = is not true for null.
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

// first is the number of key columns that selectRow put in front, and columns must be in the order
// given to it; a mismatch would file values under wrong names. Row 0 alone is read, so the key has
// to identify a single row.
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
    // At least one requested column must exist in the table: an empty snapshot is how
    // requireRowAsLoaded recognises a missing row.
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
    // Unlike requireAsLoaded, which answers an empty snapshot with Refused, this one takes it to
    // mean that the row was already missing at the load.
    if (loaded.isEmpty())
        throw Stale(Stale::Deleted, row.code());
    QStringList keyColumns;
    for (const auto &k : row.key)
        keyColumns << k.first;
    requireIdentity(row.table, keyColumns, loaded);
    // The snapshot's names are lower case; both engines take them so.
    const QStringList columns = loaded.keys();
    db::Params p;
    const QString sql = selectRow(row, columns, p)
                        + db::dialect::rowLockClause(c, deleting ? db::dialect::RowLock::Delete : db::dialect::RowLock::Write);
    // One statement both locks the row and reads it, so no separate read is needed between lock
    // and compare.
    const db::Recordset rs = c.query(sql, p);
    if (rs.isEmpty())
        throw Stale(Stale::Deleted, row.code());
    const QStringList changed = differing(loaded, snapshotOf(rs, int(row.key.size()), columns));
    if (!changed.isEmpty())
        throw Stale(Stale::Changed, row.code(), changed);
    const db::WriteScope cover(c, QStringLiteral("record save: ") + row.table, QStringList{row.table} + alsoWrites,
                               db::WriteScope::Writes::Any, db::WriteScope::Until::TransactionEnds);
}

bool refuse(const Stale &stale, const QString &what, const std::function<void()> &reload, const QString &notDone)
{
    // The two-argument arg() substitutes in one pass, so a "%2" inside what stays as written.
    const QString named = stale.detail().isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, stale.detail());
    return refusal::offer(
        refusal::text(named, stale.kind() == Stale::Deleted ? refusal::Kind::Deleted : refusal::Kind::Changed, notDone), reload);
}

QString fieldsOf(const Stale &stale, const QHash<QString, QString> &captions)
{
    // Duplicates are dropped by caption, not by column: two changed columns that share a caption
    // are named once. The result is empty when no changed column has a caption.
    QStringList out;
    for (const QString &column : stale.columns()) {
        const QString caption = captions.value(column.toLower());
        if (!caption.isEmpty() && !out.contains(caption))
            out << caption;
    }
    return out.join(QStringLiteral(", "));
}

QString notSavedText()
{
    return refusal::notSaved();
}

} // namespace recordsave
