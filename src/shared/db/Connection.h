#pragma once
#include "shared/db/DbError.h"
#include "shared/db/RecentCache.h"
#include "shared/db/Value.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Recordset;

enum class Engine { None, SQLite, PostgreSQL };

using Params = QVariantList;

// What the connection dialog edits. An empty server means the embedded SQLite
// database named by `database` (relative names lie in the workstation folder);
// otherwise `server` is a PostgreSQL host[:port].
struct ConnectionSettings {
    QString server;
    QString user;
    QString password;
    QString database;
};

// Reads "host=... port=... user=... password=... dbname=..." into settings.
ConnectionSettings settingsFromConninfo(const QString &conninfo);

// One database connection on either engine. Every value reaches SQL as a bound
// parameter; statements run through a small cache of prepared queries.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens (or reopens) the connection; returns "" or the first error's text.
    // A database file that this program cannot write (read-only, on a
    // read-only disk) is not opened: every start and sign-in writes.
    QString open(const ConnectionSettings &settings);
    // Why the last open() of the embedded database failed, in the user's
    // words, from the failure itself: a sentence naming the file and the
    // cause (a full disk, a read-only file, folder or disk, no folder, a
    // file that is no database), or that it could not be opened. "" when it
    // opened, and for the server.
    const QString &openProblem() const { return m_openProblem; }
    // The cause alone, "" when the failure did not say one.
    const QString &openCause() const { return m_openCause; }
    void close();
    bool isOpen() const;
    Engine engine() const { return m_engine; }
    bool isSQLite() const { return m_engine == Engine::SQLite; }
    bool isPostgres() const { return m_engine == Engine::PostgreSQL; }
    const ConnectionSettings &settings() const { return m_settings; }
    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }
    // Path of the SQLite file, empty on PostgreSQL.
    QString sqliteFile() const { return m_sqliteFile; }

    // Runs a statement; returns the number of rows it changed. Throws DbError.
    int exec(const QString &sql, const Params &params = {});
    // Runs a query into a static snapshot.
    Recordset query(const QString &sql, const Params &params = {});
    // First column of the first row, Null when there is none.
    Value scalar(const QString &sql, const Params &params = {});
    // Walks rows without building a snapshot; the callback gets the query
    // positioned on each row and may run other queries. For big reads.
    void forEach(const QString &sql, const Params &params,
                 const std::function<void(const QSqlQuery &)> &row);
    // Runs a query and hands back the driver's forward-only cursor.
    QSqlQuery select(const QString &sql, const Params &params = {}) { return run(sql, params, true); }

    // While one lives, query() and scalar() give back what the same text with
    // the same values gave before instead of asking the database again: a long
    // read-only job (a report over many students) looks the same setting or
    // name up once per row. A write through exec() forgets what was kept.
    class ReadsKept {
    public:
        explicit ReadsKept(Connection &c);
        ~ReadsKept();
        ReadsKept(const ReadsKept &) = delete;
        ReadsKept &operator=(const ReadsKept &) = delete;

    private:
        Connection &m_c;
    };

    // Transactions nest: the outermost begins and commits, inner ones are savepoints.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // Forget prepared statements and cached catalogue facts (after DDL or reconnect).
    void resetCaches();
    // Primary-key columns of a table as the catalogue gives them (cached).
    QStringList primaryKey(const QString &table);
    // True when the table exists (cached until resetCaches).
    bool tableExists(const QString &table);
    // Columns of a table in order (cached until resetCaches).
    QStringList columns(const QString &table);
    // Reads in one statement what tableExists, columns and primaryKey would
    // read of each table not known yet: a window that checks several tables
    // as it opens asks the catalogue once.
    void knowTables(const QStringList &tables);
    // Forgets every catalogue fact and prepared statement kept so far when
    // the table's definition changed since they were read, by this
    // connection or another workstation (a column added or dropped): one
    // cheap read, SQLite's schema version or the table's rows of
    // PostgreSQL's catalogue. A list calls it before it reads its columns.
    // True when it forgot them.
    bool refreshCatalogue(const QString &table);
    // Other facts read from the catalogue, kept under a key by the routines
    // that read them until resetCaches: a list window asks for the same
    // tables' columns and keys every time it opens.
    std::shared_ptr<const void> fact(const QString &key) const { return m_facts.value(key); }
    void keepFact(const QString &key, std::shared_ptr<const void> fact) { m_facts.insert(key, std::move(fact)); }

    // The name PostgreSQL shows for the connections this program opens from
    // now on (pg_stat_activity.application_name); letters, digits and "-".
    static void setApplicationName(const QString &name);

    // Hooks run on every newly opened SQLite handle (collations, functions).
    static void addSqliteInit(std::function<void(void *sqliteHandle)> init);

    // For each result column of a query: true when SQLite declares it a date
    // (SQLite hands dates back as texts). Empty on PostgreSQL.
    static QVector<bool> dateColumns(const QSqlQuery &q);
    // A result value with SQLite's date texts turned into date-times.
    static QVariant readValue(const QSqlQuery &q, int i, const QVector<bool> &dates);
    // The same for a value of a date column already read.
    static QVariant dateValue(const QVariant &v);

    // Converts a value for binding: null texts become empty texts, dates become
    // the canonical text, booleans become 0/1.
    static QVariant bindable(const QVariant &v);

private:
    // The record set reads its rows straight from the executed statement.
    friend class Recordset;
    static QString &applicationName();
    QSqlQuery &prepared(const QString &sql, bool &fresh, std::unique_ptr<QSqlQuery> &owner);
    QSqlQuery run(const QString &sql, const Params &params, bool forwardOnly);
    // Runs a text through its cached prepared statement (a statement of its
    // own while the cached one is in use) and hands it over executed; reset after.
    void withStatement(const QString &sql, const Params &params, bool forwardOnly,
                       const std::function<void(QSqlQuery &)> &use);
    // SQLite: the text through the connection's own prepared statement, bound
    // as Qt's driver binds; `use` steps it, and it is reset after. Qt's driver
    // would build its column list and fetch the first row as UTF-16 on every run.
    // What a statement's result columns are: their names as Qt's driver gives
    // them and whether SQLite declares each a date (it hands dates back as
    // texts). Kept with the prepared statement, told again when SQLite
    // prepared it anew (its tables changed).
    struct SqliteColumns {
        QStringList names;
        QVector<bool> dates;
        int prepared = -1;
    };
    static const SqliteColumns &describe(sqlite3_stmt *stmt, SqliteColumns &known);
    void withSqlite(const QString &sql, const Params &params,
                    const std::function<void(sqlite3_stmt *, SqliteColumns &)> &use);
    // Whether SQLite declares a result column a date.
    static bool sqliteDateColumn(sqlite3_stmt *stmt, int i);
    // A result value of the row the statement is on, as Qt's driver gives it.
    static QVariant sqliteValue(sqlite3_stmt *stmt, int i);
    [[noreturn]] void failSqlite(const char *what, const QString &sql);
    // Throws the failure in the program's words; the server's text goes to
    // the error log. A statement that names a column or table the database
    // no longer has (changed elsewhere) forgets the catalogue kept.
    [[noreturn]] void fail(const QSqlError &error, const QString &sql);
    static DbError::Kind clashOf(Engine engine, const QSqlError &error);
    // PostgreSQL refused a prepared statement whose result columns changed
    // since it was prepared (a column added or dropped elsewhere).
    bool outdatedPlan(const QSqlError &error) const;

    QString m_name;
    Engine m_engine = Engine::None;
    ConnectionSettings m_settings;
    QString m_sqliteFile;
    QString m_openProblem, m_openCause;
    int m_depth = 0;
    // Prepared statements by text, the least recently used dropped first.
    static constexpr int kStatementCacheSize = 96;
    RecentCache<std::shared_ptr<QSqlQuery>> m_statements{kStatementCacheSize};
    struct SqliteStatement;
    sqlite3 *m_sqlite = nullptr;
    RecentCache<std::shared_ptr<SqliteStatement>> m_sqliteStatements{kStatementCacheSize};
    QHash<QString, QStringList> m_pkCache;
    QHash<QString, QStringList> m_columnCache;
    QHash<QString, bool> m_tableCache;
    // What refreshCatalogue last read: SQLite's schema version, PostgreSQL's
    // stamp of each table's catalogue rows (by lower-case name).
    qint64 m_schemaVersion = -1;
    QHash<QString, QString> m_tableStamps;
    struct Kept;
    int m_keepDepth = 0;
    std::unique_ptr<Kept> m_kept;
    QHash<QString, std::shared_ptr<const void>> m_facts;
};

// Scoped transaction: commits on commit(), rolls back if left without it.
class Transaction {
public:
    explicit Transaction(Connection &c);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Connection &m_c;
    bool m_done = false;
};

// The one shared connection of the program.
Connection &shared();

namespace testing {
// Tests: called on a connection just before it commits its outermost
// transaction, so a race can hold a routine between its reads and its
// commit. Empty in the product.
inline std::function<void(Connection &)> &beforeCommit()
{
    static std::function<void(Connection &)> hook;
    return hook;
}
// Tests: called with each statement's text on the connection before it is
// sent, so a test can change the database between two reads of a routine.
// Empty in the product.
inline std::function<void(Connection &, const QString &sql)> &beforeStatement()
{
    static std::function<void(Connection &, const QString &)> hook;
    return hook;
}
} // namespace testing

} // namespace db
