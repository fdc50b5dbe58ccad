/*
 * Writes rows into one table in bulk, through a single prepared INSERT on SQLite and through COPY
 * on PostgreSQL. The constructor picks the way, and add() follows it: a SQLite row is written at
 * once, a PostgreSQL row joins a text buffer that send() streams whenever it reaches the chunk
 * size. PostgreSQL Bulks share s_streaming, so that starting one's COPY first ends another's. Call
 * flush() after the last row, as the destructor sends nothing that is still buffered.
 */
#include "gen/Bulk.h"

#include "shared/db/DbError.h"

#include <QSqlDriver>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace gen {

namespace {

constexpr int kCopyChunk = 1 << 20;

// The Bulk whose COPY is open on its connection.
Bulk *s_streaming = nullptr;

// The variant holds a pointer, so data() points to that pointer and is read through once. The type
// name must match the driver's exactly, since the cast itself checks nothing.
template <typename T>
T *driverHandle(const db::Connection &c, const char *type)
{
    const QVariant h = c.database().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), type) != 0)
        throw db::DbError(QStringLiteral("The database driver gives no %1 handle (%2).").arg(QLatin1String(type), QLatin1String(h.typeName())));
    return *static_cast<T *const *>(h.data());
}

QString numberText(double d)
{
    // The fewest digits that read back as the same double: 0.1 gives "0.1", not
    // "0.10000000000000001".
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// A value as text: dates as the data layer writes them, numbers in their
// shortest form.
QString valueText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return dateTimeText(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QTime t = dt.time();
        return dateTimeText(dt.date(), t.hour(), t.minute(), t.second());
    }
    // QVariant's own text would be "true" or "false". SQLite rows bind a Bool as an integer and
    // don't come here.
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(v.toDouble());
    default:
        return v.toString();
    }
}

} // namespace

QString dateTimeText(const QDate &d, int hour, int minute, int second)
{
    if (!d.isValid())
        return {};
    char buf[32];
    // Padded with zeros so that text order is time order: 5 March 2024, 7:04:09 gives "2024-03-05
    // 07:04:09".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), hour, minute, second);
    return QString::fromLatin1(buf);
}

Bulk::Bulk(db::Connection &c, const QString &table, const QStringList &columns)
    : m_c(c), m_table(table), m_columnList(columns.join(QStringLiteral(", "))), m_columns(int(columns.size()))
{
    if (c.isSQLite()) {
        sqlite3 *handle = driverHandle<sqlite3>(c, "sqlite3*");
        QString marks;
        for (int i = 0; i < m_columns; ++i)
            marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
        // Names can't be bound as parameters, so table and columns go into the SQL as given. A
        // wrong name fails here on SQLite, but on PostgreSQL only once the COPY starts.
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, m_columnList, marks).toUtf8();
        if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            throw db::DbError(QStringLiteral("%1: %2").arg(table, QString::fromUtf8(sqlite3_errmsg(handle))));
    } else if (c.isPostgres()) {
        m_pg = driverHandle<PGconn>(c, "pg_conn*");
        m_copy.reserve(kCopyChunk + (64 << 10));
    } else {
        throw db::DbError(QStringLiteral("No open database."));
    }
}

Bulk::~Bulk()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    if (s_streaming == this) {
        // Left by an error: end the COPY so the transaction can roll back.
        auto *conn = static_cast<PGconn *>(m_pg);
        // A message instead of null makes the server fail the COPY, so its streamed rows are not
        // kept.
        PQputCopyEnd(conn, "abandoned");
        while (PGresult *res = PQgetResult(conn))
            PQclear(res);
        s_streaming = nullptr;
    }
}

void Bulk::add(const QVariantList &row)
{
    if (row.size() != m_columns)
        throw db::DbError(QStringLiteral("%1: %2 values for %3 columns").arg(m_table).arg(row.size()).arg(m_columns));
    ++m_count;
    if (m_stmt)
        addSqlite(row);
    else
        addCopy(row);
}

void Bulk::addSqlite(const QVariantList &row)
{
    for (int i = 0; i < m_columns; ++i) {
        const QVariant &v = row.at(i);
        int rc;
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(m_stmt, i + 1);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
            break;
        default: {
            // A null text is stored as the empty text, as the data layer binds it.
            const QByteArray text = valueText(v).toUtf8();
            // SQLite must take its own copy: the bytes are gone at the end of this block, before
            // the step runs.
            rc = sqlite3_bind_text(m_stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
        if (rc != SQLITE_OK)
            throw db::DbError(QStringLiteral("%1: %2").arg(m_table, QString::fromUtf8(sqlite3_errstr(rc))));
    }
    const int rc = sqlite3_step(m_stmt);
    // Reset before the check, so the statement can be bound again even after a failed row.
    sqlite3_reset(m_stmt);
    if (rc != SQLITE_DONE)
        throw db::DbError(QStringLiteral("%1: %2").arg(m_table, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)))));
}

void Bulk::addCopy(const QVariantList &row)
{
    // COPY's text format: tab between values, \N for Null, backslash escapes.
    for (int i = 0; i < m_columns; ++i) {
        if (i)
            m_copy += '\t';
        const QVariant &v = row.at(i);
        // A null string falls through and becomes empty text; other nulls become \N.
        if (v.isNull() && v.typeId() != QMetaType::QString) {
            m_copy += "\\N";
            continue;
        }
        const QByteArray text = valueText(v).toUtf8();
        // Going byte by byte is sound in UTF-8, where multi-byte characters contain no ASCII
        // bytes. A text reading \N leaves as \\N and so isn't taken for Null.
        for (const char ch : text) {
            switch (ch) {
            case '\\': m_copy += "\\\\"; break;
            case '\t': m_copy += "\\t"; break;
            case '\n': m_copy += "\\n"; break;
            case '\r': m_copy += "\\r"; break;
            default: m_copy += ch;
            }
        }
    }
    m_copy += '\n';
    // Tested only after a whole row, so a COPY never ends in the middle of one.
    if (m_copy.size() >= kCopyChunk)
        send(false);
}

void Bulk::send(bool end)
{
    auto *conn = static_cast<PGconn *>(m_pg);
    if (s_streaming != this) {
        // The other Bulk keeps its unsent rows and opens a new COPY at its next send. An error in
        // its streamed rows is thrown from here.
        if (s_streaming)
            s_streaming->endCopy();
        const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(m_table, m_columnList).toUtf8();
        PGresult *res = PQexec(conn, sql.constData());
        const bool started = PQresultStatus(res) == PGRES_COPY_IN;
        PQclear(res);
        if (!started)
            throw db::DbError(QStringLiteral("COPY %1: %2").arg(m_table, QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
        s_streaming = this;
    }
    if (!m_copy.isEmpty() && PQputCopyData(conn, m_copy.constData(), int(m_copy.size())) != 1)
        throw db::DbError(QStringLiteral("COPY %1: %2").arg(m_table, QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
    m_copy.clear();
    if (end)
        endCopy();
}

void Bulk::endCopy()
{
    auto *conn = static_cast<PGconn *>(m_pg);
    // Cleared before anything can throw, so the destructor won't end the same COPY twice.
    s_streaming = nullptr;
    QString error;
    if (PQputCopyEnd(conn, nullptr) != 1)
        error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    // libpq takes no new command until the results are read to null, so the loop goes on past an
    // error and keeps the first.
    while (PGresult *res = PQgetResult(conn)) {
        if (PQresultStatus(res) != PGRES_COMMAND_OK && error.isEmpty())
            error = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
        PQclear(res);
    }
    if (!error.isEmpty())
        throw db::DbError(QStringLiteral("%1: %2").arg(m_table, error));
}

void Bulk::flush()
{
    if (!m_pg)
        return;
    if (!m_copy.isEmpty())
        send(true);
    else if (s_streaming == this)
        endCopy();
}

} // namespace gen
