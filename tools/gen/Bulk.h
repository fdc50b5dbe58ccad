#pragma once
#include "shared/db/Connection.h"

#include <QStringList>
#include <QVariantList>

struct sqlite3_stmt;

namespace gen {

// Inserts many rows into one table inside the caller's transaction, through
// the driver's own handle: on SQLite one prepared single-row statement stepped
// for each row (Qt's binding costs more than SQLite's insert), on PostgreSQL
// one COPY streamed while the rows are made. Only one COPY can be open on a
// connection: a Bulk that sends ends another's, and no other statement may run
// on the connection between a Bulk's first row and its flush.
class Bulk {
public:
    Bulk(db::Connection &c, const QString &table, const QStringList &columns);
    ~Bulk();
    Bulk(const Bulk &) = delete;
    Bulk &operator=(const Bulk &) = delete;

    // One row: exactly one value per column, in the column order. Dates and
    // date-times go in as the texts the data layer writes for them.
    void add(const QVariantList &row);
    // Writes what is pending. Call before the rows are needed (a later table's
    // foreign key, a query); the destructor does not flush.
    void flush();
    qint64 count() const { return m_count; }

private:
    void addSqlite(const QVariantList &row);
    void addCopy(const QVariantList &row);
    void send(bool end);
    void endCopy();

    db::Connection &m_c;
    QString m_table;
    QString m_columnList;
    int m_columns;
    qint64 m_count = 0;
    sqlite3_stmt *m_stmt = nullptr;
    void *m_pg = nullptr; // PGconn
    QByteArray m_copy;    // COPY text not yet sent
};

// The text the data layer binds for a date-time ("yyyy-MM-dd HH:mm:ss"),
// without going through local-time conversions.
QString dateTimeText(const QDate &d, int hour = 0, int minute = 0, int second = 0);

} // namespace gen
