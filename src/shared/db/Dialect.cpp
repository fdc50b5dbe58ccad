/*
 * Builds the SQL fragments that differ between SQLite and PostgreSQL, and takes the locks that
 * PostgreSQL needs and SQLite does without. The functions on dates, LIKE, ordering and column
 * types only return text for a caller to put into its own statement, while the ones given a
 * non-const Connection may run statements themselves. The lock routines add to a per-thread
 * counter before they look at the engine, so locksAsked gives the same count on both. On
 * PostgreSQL the rows are then locked in key order, and a queued lock takes its advisory turns
 * before it touches the first row.
 */
#include "shared/db/Dialect.h"
#include "shared/db/CodeList.h"

#include "shared/db/SqliteText.h"

#include <QJsonArray>
#include <memory>
#include <QJsonDocument>

namespace db::dialect {

QString now(const Connection &c)
{
    return c.isSQLite() ? QStringLiteral("datetime('now', 'localtime')") : QStringLiteral("CURRENT_TIMESTAMP");
}

QString year(const Connection &c, const QString &expr)
{
    // strftime gives text and EXTRACT a non-integer number, so both are cast to make the results
    // compare alike; in month, '03' becomes 3.
    return c.isSQLite() ? QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(expr)
                        : QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(expr);
}

QString month(const Connection &c, const QString &expr)
{
    return c.isSQLite() ? QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(expr)
                        : QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(expr);
}

QString day(const Connection &c, const QString &expr)
{
    return c.isSQLite() ? QStringLiteral("CAST(strftime('%d', %1) AS INTEGER)").arg(expr)
                        : QStringLiteral("CAST(EXTRACT(DAY FROM %1) AS INTEGER)").arg(expr);
}

QString dateOnly(const Connection &c, const QString &expr)
{
    // The time is put back as text so that the result has the full date-time form: '2024-03-05
    // 14:30:00' gives '2024-03-05 00:00:00'. A NULL date stays NULL through the ||.
    return c.isSQLite() ? QStringLiteral("(date(%1) || ' 00:00:00')").arg(expr)
                        : QStringLiteral("date_trunc('day', %1)").arg(expr);
}

QString dayValue(const Connection &c, const QString &expr)
{
    return c.isSQLite() ? expr : QStringLiteral("CAST(%1 AS date)").arg(expr);
}

QString daysBetween(const Connection &c, const QString &a, const QString &b)
{
    // Both sides are cut to their date before subtracting, so the hours never count: from 23:00 on
    // 1 March to 01:00 on 2 March is 1 day. The text names %2 first because the result is b - a.
    return c.isSQLite() ? QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS INTEGER)").arg(a, b)
                        : QStringLiteral("(CAST(%2 AS date) - CAST(%1 AS date))").arg(a, b);
}

QString toText(const Connection &c, const QString &expr)
{
    Q_UNUSED(c);
    return QStringLiteral("CAST(%1 AS TEXT)").arg(expr);
}

QString courseLevel(const QString &column, char lo, char hi)
{
    // BETWEEN includes both ends: with lo '0' and hi '2', '2101' matches, while '3101' (first
    // character) and '21010' (length) do not.
    return QStringLiteral("(length(%1) = 4 AND substr(%1, 1, 1) BETWEEN '%2' AND '%3')")
        .arg(column, QChar::fromLatin1(lo), QChar::fromLatin1(hi));
}

QString likeLiteral(const QString &expr)
{
    // The C++ literal holds one backslash once compiled, the same escape character that
    // likePattern writes; the two must change together.
    return expr + QStringLiteral(" LIKE ? ESCAPE '\\'");
}

QString likePattern(const QString &typed, bool prefix, bool suffix)
{
    QString p = typed;
    // The backslash has to be doubled first: done after the other two, it would double the ones
    // they add and turn the wildcards loose again. Typed 50%_a becomes 50\%\_a.
    p.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    p.replace(QLatin1Char('%'), QLatin1String("\\%"));
    p.replace(QLatin1Char('_'), QLatin1String("\\_"));
    // The outer wildcards go on after the escaping, so they alone keep their meaning. An empty
    // text with both gives %%, which matches any text that is not NULL.
    if (prefix)
        p.prepend(QLatin1Char('%'));
    if (suffix)
        p.append(QLatin1Char('%'));
    return p;
}

QString likePrefix(const QString &code)
{
    return likePattern(code, false, true);
}

bool bytewiseOrder(Connection &c)
{
    if (c.isSQLite())
        return true;
    const QString key = QStringLiteral("bytewise order");
    // The answer is kept on the connection as an untyped pointer, so whatever is stored under this
    // key must be a const bool, as below.
    if (const std::shared_ptr<const void> f = c.fact(key))
        return *static_cast<const bool *>(f.get());
    // Servers before 15 have no locale provider column (libc then): read through
    // the row's JSON so the statement runs on every version.
    const QString collation = c.scalar(QStringLiteral("SELECT CASE WHEN coalesce(to_jsonb(d) ->> 'datlocprovider', 'c') = 'c' "
                                                      "THEN datcollate END FROM pg_database d WHERE datname = current_database()"))
                                  .toString();
    // Another locale provider makes the query return NULL, which reads as an empty string here and
    // so counts as not bytewise, as does a language locale such as en_US.UTF-8.
    const bool bytewise = collation == QLatin1String("C") || collation == QLatin1String("POSIX")
                          || collation.compare(QLatin1String("C.UTF-8"), Qt::CaseInsensitive) == 0
                          || collation.compare(QLatin1String("C.utf8"), Qt::CaseInsensitive) == 0;
    c.keepFact(key, std::make_shared<const bool>(bytewise));
    return bytewise;
}

QString orderText(const Connection &c, const QString &expr)
{
    // On PostgreSQL the explicit COLLATE carries through lower() to the sort, so it governs both
    // the folding and the order.
    return c.isSQLite() ? QStringLiteral("%1 COLLATE %2").arg(expr, QLatin1String(kSqliteVietnamese))
                        // citext would fold both sides again at every comparison of the sort.
                        : QStringLiteral("lower(CAST(%1 AS text) COLLATE \"vi-x-icu\")").arg(expr);
}

QString typeText(const Connection &c, int length)
{
    // The length only appears in SQLite's declaration, which does not enforce it, and citext takes
    // none: a caller that needs a limit has to check it itself.
    return c.isSQLite() ? QStringLiteral("NVARCHAR(%1) COLLATE NOCASE").arg(length) : QStringLiteral("citext");
}

QString codeParameter(const Connection &c)
{
    return c.isSQLite() ? QStringLiteral("?") : QStringLiteral("CAST(? AS citext)");
}

QString typeLongText(const Connection &c)
{
    return c.isSQLite() ? QStringLiteral("NTEXT COLLATE NOCASE") : QStringLiteral("citext");
}

QString typeTinyInt(const Connection &c)
{
    // On PostgreSQL this names a domain, as typeBit does, so ensureTypes must have run before a
    // table uses either.
    return c.isSQLite() ? QStringLiteral("TINYINT") : QStringLiteral("tinyint");
}

QString typeSmallInt(const Connection &c)
{
    return c.isSQLite() ? QStringLiteral("SMALLINT") : QStringLiteral("smallint");
}

QString typeInt(const Connection &c)
{
    return c.isSQLite() ? QStringLiteral("INT") : QStringLiteral("integer");
}

QString typeBigInt(const Connection &c)
{
    return c.isSQLite() ? QStringLiteral("BIGINT") : QStringLiteral("bigint");
}

QString typeReal(const Connection &c)
{
    return c.isSQLite() ? QStringLiteral("REAL") : QStringLiteral("real");
}

QString typeFloat(const Connection &c)
{
    return c.isSQLite() ? QStringLiteral("FLOAT") : QStringLiteral("double precision");
}

QString typeDateTime(const Connection &c)
{
    return c.isSQLite() ? QStringLiteral("DATETIME") : QStringLiteral("timestamp(3)");
}

QString typeBit(const Connection &c)
{
    return c.isSQLite() ? QStringLiteral("BIT") : QStringLiteral("sqlbit");
}

QString typeImage(const Connection &c)
{
    return c.isSQLite() ? QStringLiteral("BLOB") : QStringLiteral("bytea");
}

QString typeIdentity(const Connection &c)
{
    // BY DEFAULT lets an insert bring its own number, as SQLite does. SQLite accepts AUTOINCREMENT
    // only after exactly INTEGER PRIMARY KEY, so typeInt's INT would not do here.
    return c.isSQLite() ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                        : QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
}

void ensureTypes(Connection &c)
{
    if (!c.isPostgres())
        return;
    c.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    // PostgreSQL has no IF NOT EXISTS for domains, so the catalogue is asked first, in the current
    // schema, where the unqualified CREATE puts them. This makes a second run harmless.
    const auto domain = [&](const char *name, const char *def) {
        const bool exists = c.scalar(QStringLiteral("SELECT count(*) FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace "
                                                    "WHERE t.typname = ? AND n.nspname = current_schema()"),
                                     {QLatin1String(name)})
                                .toInt() > 0;
        if (!exists)
            c.exec(QStringLiteral("CREATE DOMAIN %1 AS %2").arg(QLatin1String(name), QLatin1String(def)));
    };
    // initdb imports ICU's locales; a cluster made without them gets the one we sort by.
    if (c.scalar(QStringLiteral("SELECT count(*) FROM pg_collation WHERE collname = 'vi-x-icu'")).toInt() == 0)
        c.exec(QStringLiteral("CREATE COLLATION \"vi-x-icu\" (provider = icu, locale = 'vi')"));
    domain("tinyint", "smallint CHECK (VALUE BETWEEN 0 AND 255)");
    domain("sqlbit", "smallint CHECK (VALUE IN (0, 1))");
}

QString rowsTable(const Connection &c, const QStringList &types, const QVector<QVariantList> &rows, Params &params,
                  const QString &alias)
{
    QJsonArray all;
    for (const QVariantList &row : rows) {
        QJsonArray values;
        for (const QVariant &value : row) {
            const QVariant v = Connection::bindable(value);
            // Tested before the types, because a null variant can still carry one: a null integer
            // would otherwise go in as 0.
            if (v.isNull())
                values.append(QJsonValue::Null);
            else if (v.typeId() == QMetaType::QString)
                values.append(v.toString());
            else if (v.typeId() == QMetaType::Double)
                values.append(v.toDouble());
            else if (v.canConvert<qint64>() && v.typeId() != QMetaType::QByteArray)
                values.append(v.toLongLong());
            else
                values.append(v.toString());
        }
        all.append(values);
    }
    // The rows {A1, 7} and {B2, null} become [["A1",7],["B2",null]]. This fills the single ? of
    // the returned text, so that text must stand in the statement after the placeholders params
    // already serves and before later ones.
    params << QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
    QStringList columns;
    for (int k = 0; k < types.size(); ++k) {
        // SQLite keeps the JSON value's own type; PostgreSQL gets its text, cast.
        if (c.isSQLite()) {
            // JSON positions start at 0 and column names at 1. A row shorter than types reads NULL
            // for the rest, and values beyond types are not selected.
            columns << QStringLiteral("J.value ->> %1 AS column%2").arg(k).arg(k + 1);
        } else {
            const QString type = types.at(k) == QLatin1String("code") ? QStringLiteral("citext") : types.at(k);
            columns << QStringLiteral("CAST(J.value ->> %1 AS %2) AS column%3").arg(k).arg(type).arg(k + 1);
        }
    }
    const QString source = c.isSQLite() ? QStringLiteral("json_each(?) AS J") : QStringLiteral("json_array_elements(CAST(? AS json)) AS J");
    return QStringLiteral("(SELECT %1 FROM %2) AS %3").arg(columns.join(QStringLiteral(", ")), source, alias);
}

namespace {
// Nothing here resets the count, so a caller learns what a piece of work asked for from the
// difference between two readings on the same thread.
thread_local qint64 t_locksAsked = 0;
} // namespace

qint64 locksAsked()
{
    return t_locksAsked;
}

void lockDatabase(Connection &c, qint64 key)
{
    ++t_locksAsked;
    // The lock lasts until the transaction ends, so the caller must already be in one; otherwise
    // it is gone as soon as this statement finishes.
    if (c.isPostgres())
        c.scalar(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {key});
}

void lockName(Connection &c, const QString &space, const QString &name)
{
    ++t_locksAsked;
    // The two-key form has a key space apart from lockDatabase's single key, so the two never
    // clash. Names whose hashes coincide merely wait for each other without need.
    if (c.isPostgres())
        c.scalar(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(CAST(? AS text)), hashtext(upper(CAST(? AS text))))"),
                 {space, name});
}

namespace {

QString lockClause(const Connection &c, RowLock how)
{
    if (!c.isPostgres())
        return {};
    switch (how) {
    case RowLock::Delete:
        return QStringLiteral(" FOR UPDATE");
    case RowLock::Keep:
        return QStringLiteral(" FOR KEY SHARE");
    case RowLock::Read:
        return QStringLiteral(" FOR SHARE");
    case RowLock::Write:
        break;
    }
    return QStringLiteral(" FOR NO KEY UPDATE");
}

} // namespace

QString rowLockClause(const Connection &c, RowLock how)
{
    ++t_locksAsked;
    return lockClause(c, how);
}

namespace {

// Holds the rows of table that where finds, in key order, so two lockers of
// overlapping sets never wait for each other in a circle.
void lockWhere(Connection &c, const QString &table, const QString &keyColumn, const QString &where, const Params &p, RowLock how)
{
    // The callback is empty because reading the rows is what locks them. %4 follows %1 directly
    // since lockClause brings its own leading space, or nothing.
    c.forEach(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1%4").arg(keyColumn, table, where, lockClause(c, how)), p,
              [](const QSqlQuery &) {});
}

} // namespace

void lockRows(Connection &c, const QString &table, const QString &keyColumn, const QStringList &codes, RowLock how)
{
    // Empty codes do not count: {A1, empty, B2} adds 2, and a list of empty codes alone leaves
    // locksAsked unchanged.
    for (const QString &code : codes)
        t_locksAsked += code.isEmpty() ? 0 : 1;
    if (!c.isPostgres() || codes.isEmpty())
        return;
    Params p;
    const QString where = codelist::in(c, keyColumn, codes, p);
    lockWhere(c, table, keyColumn, where, p, how);
}

void lockCodeRows(Connection &c, const QString &table, const QString &codeColumn, const QStringList &codes, RowLock how)
{
    for (const QString &code : codes)
        t_locksAsked += code.isEmpty() ? 0 : 1;
    if (!c.isPostgres() || codes.isEmpty())
        return;
    Params p;
    const QString where = codelist::inOne(c, codeColumn, codes, p);
    lockWhere(c, table, codeColumn, where, p, how);
}

void lockRowsIn(Connection &c, const QString &table, const QString &keyColumn, const QString &keysQuery,
                const Params &params, RowLock how)
{
    // A query counts as one however many keys it finds, even none.
    ++t_locksAsked;
    if (!c.isPostgres())
        return;
    // The keys are found first, once, and the rows then by their key: a
    // subquery joined into a locking query makes PostgreSQL fetch whole rows
    // of its tables for the lock's recheck, and so scan them whole. Each key
    // once: a key per row of a large join (a section per enrolment) made the
    // array many times the rows it locks. Made distinct as plain text (the
    // owners' keys are case-blind codes): folding each of a hundred thousand
    // enrolments' codes to compare them cost more than the lock itself. A code
    // kept in two spellings finds its row once all the same.
    lockWhere(c, table, keyColumn,
              QStringLiteral("%1 = ANY(CAST(ARRAY(SELECT DISTINCT CAST(k AS text) FROM (%2) AS keys (k)) AS citext[]))").arg(keyColumn, keysQuery),
              params, how);
}

// Keys fall into this many buckets of turns.
constexpr int kTurnBuckets = 64;

void queueRows(Connection &c, const QString &table, const QString &keyColumn, const QStringList &codes,
               const QVector<QPair<QString, Params>> &keysQueries, RowLock how)
{
    // Keep takes no turn: its FOR KEY SHARE does not conflict with the FOR NO KEY UPDATE of a
    // Write. Nothing is counted here, since the row lock that follows does that.
    if (!c.isPostgres() || how == RowLock::Keep || (codes.isEmpty() && keysQueries.isEmpty()))
        return;
    // The order of params follows the placeholders in the final text: the table name in the outer
    // SELECT, then the codes, then each query's values in the order the queries are joined.
    Params params{table};
    const auto bucket = [](const QString &key) {
        // The mask 63 keeps the low six bits, giving 0 to 63 even for a negative hash (-1 gives
        // 63). It works only while kTurnBuckets is a power of two.
        return QStringLiteral("hashtext(upper(CAST(%1 AS text))) & %2").arg(key, QString::number(kTurnBuckets - 1));
    };
    QStringList buckets;
    if (!codes.isEmpty())
        buckets << QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(bucket(keyColumn), table, codelist::inOne(c, keyColumn, codes, params));
    // A query's keys give their buckets themselves: finding each of its keys'
    // rows first cost as much as the lock that follows.
    for (const auto &q : keysQueries) {
        buckets << QStringLiteral("SELECT %1 FROM (%2) AS keys (k) WHERE k IS NOT NULL").arg(bucket(QStringLiteral("k")), q.first);
        params += q.second;
    }
    // The buckets in ascending order, each once: two queuers never wait in a circle.
    c.scalar(QStringLiteral("SELECT count(%1(hashtext(CAST(? AS text) || ' turn'), b)) FROM (SELECT DISTINCT b FROM (%2) AS found (b) "
                            "ORDER BY 1) AS turns")
                 .arg(how == RowLock::Read ? QStringLiteral("pg_advisory_xact_lock_shared") : QStringLiteral("pg_advisory_xact_lock"),
                      buckets.join(QStringLiteral(" UNION ALL "))),
             params);
}

void queueAndLockRowsIn(Connection &c, const QString &table, const QString &keyColumn, const QString &keysQuery,
                        const Params &params, RowLock how)
{
    // In both cases queueRows returns at once, so lockRowsIn does the work and the counting; that
    // is why the counter below is raised only past this branch.
    if (!c.isPostgres() || how == RowLock::Keep) {
        queueRows(c, table, keyColumn, {}, {{keysQuery, params}}, how);
        lockRowsIn(c, table, keyColumn, keysQuery, params, how);
        return;
    }
    ++t_locksAsked;
    // One statement, the keys found once: the turns are a filter that names
    // no row, so the server takes them before it reads the first row to lock.
    Params p = params;
    // Here the query's placeholders come first in the statement and the table name after them, the
    // reverse of queueRows.
    p << table;
    // A count is never below 0, so the filter on turns drops no row. The hash, the ' turn' suffix
    // and the mask must stay the same as in queueRows, or the two would take different turns for
    // one key and stop queuing behind each other.
    c.forEach(QStringLiteral("WITH keys AS MATERIALIZED (SELECT DISTINCT CAST(k AS text) AS k FROM (%1) AS keys (k) WHERE k IS NOT NULL), "
                             "turns AS MATERIALIZED (SELECT count(%2(hashtext(CAST(? AS text) || ' turn'), b)) AS n FROM "
                             "(SELECT DISTINCT hashtext(upper(k)) & %3 AS b FROM keys ORDER BY 1) AS found) "
                             "SELECT %4 FROM %5 WHERE (SELECT n FROM turns) >= 0 AND %4 = ANY(CAST(ARRAY(SELECT k FROM keys) AS citext[])) "
                             "ORDER BY %4%6")
                  .arg(keysQuery,
                       how == RowLock::Read ? QStringLiteral("pg_advisory_xact_lock_shared") : QStringLiteral("pg_advisory_xact_lock"),
                       QString::number(kTurnBuckets - 1), keyColumn, table, lockClause(c, how)),
              p, [](const QSqlQuery &) {});
}

} // namespace db::dialect
