#pragma once
#include "shared/db/Connection.h"

#include <QString>

// The few places where SQLite and PostgreSQL need different SQL. Everything
// else is written once in the SQL both engines share (||, COALESCE, LIMIT,
// CURRENT_TIMESTAMP, substr, NULLS LAST, ON CONFLICT).
namespace db::dialect {

// The server's clock as a local date-time. SQLite's CURRENT_TIMESTAMP is UTC,
// so there the workstation's local time is taken instead.
QString now(const Connection &c);
// Year, month and day of a date-time expression as integers.
QString year(const Connection &c, const QString &expr);
QString month(const Connection &c, const QString &expr);
QString day(const Connection &c, const QString &expr);
// The date part of a date-time expression, as a date-time at midnight.
QString dateOnly(const Connection &c, const QString &expr);
// A date-time column read for its day alone: PostgreSQL hands back a date,
// which its driver reads without the time-zone conversion that every
// timestamp value costs; SQLite its stored text.
QString dayValue(const Connection &c, const QString &expr);
// Whole days from a to b (b - a).
QString daysBetween(const Connection &c, const QString &a, const QString &b);
// A number as text without trailing decimals.
QString toText(const Connection &c, const QString &expr);
// Course codes of one level: four characters whose first is in [lo-hi]
// (what the original wrote as LIKE '[0-2]___').
QString courseLevel(const QString &column, char lo, char hi);
// A LIKE that matches the typed text literally: % and _ in it are no wildcards.
// Returns "expr LIKE ? ESCAPE '\'" and the pattern for the bound value.
QString likeLiteral(const QString &expr);
QString likePattern(const QString &typed, bool prefix = true, bool suffix = true);
// The pattern of likeLiteral for "begins with the code": a code holding % or _
// matches only codes that begin with exactly those characters.
QString likePrefix(const QString &code);
// True when the database orders texts by their bytes (SQLite; PostgreSQL whose
// database collation is C or C.UTF-8): a range [code, code + the last
// character) then holds every text that begins with an ASCII code, so a prefix
// can be found through the column's index (PostgreSQL's LIKE on citext uses none).
bool bytewiseOrder(Connection &c);
// A text expression for ORDER BY in Vietnamese order, upper and lower case alike
// (SQLite: the connection's own collation; PostgreSQL: ICU's Vietnamese).
QString orderText(const Connection &c, const QString &expr);
// Column types of our schema on each engine. Texts compare without regard to
// case on both (NOCASE, citext); PostgreSQL keeps tinyint and bit as domains
// over smallint so the catalogue still tells them apart.
QString typeText(const Connection &c, int length);   // nvarchar(n)
QString typeLongText(const Connection &c);           // ntext / nvarchar(max)
QString typeTinyInt(const Connection &c);
QString typeSmallInt(const Connection &c);
QString typeInt(const Connection &c);
QString typeBigInt(const Connection &c);
QString typeReal(const Connection &c);                // single precision
QString typeFloat(const Connection &c);               // double precision
QString typeDateTime(const Connection &c);
QString typeBit(const Connection &c);
QString typeImage(const Connection &c);
// A self-numbering integer primary key column definition (without the name).
QString typeIdentity(const Connection &c);
// Creates what the types above need (PostgreSQL: citext, the two domains and,
// on a server that did not bring it, the Vietnamese collation).
void ensureTypes(Connection &c);

// A bound code to compare with a code column inside a query, typed as the
// column so that the column's index serves ("?" on SQLite, a citext cast on
// PostgreSQL, where an untyped text would compare the column as plain text).
QString codeParameter(const Connection &c);

// Rows of values bound as one value (a JSON array of rows) and read as a
// table: "(SELECT ...) AS alias", whose columns alias.column1, column2, ...
// hold each row's values typed as `types` names them: "code" (a code column's
// type), "text", "integer" or "double precision". The statement text is one
// whatever the number of rows, and no value is bound one by one.
QString rowsTable(const Connection &c, const QStringList &types, const QVector<QVariantList> &rows, Params &params,
                  const QString &alias = QStringLiteral("V"));

// Takes a lock that serialises schema changes of the whole database until the
// transaction ends (SQLite's write transaction already does).
void lockDatabase(Connection &c, qint64 key);
// Takes a lock on a name (compared in any case) within a space of names until
// the transaction ends, so transactions that take the same one run one after
// another (SQLite's write transaction already does).
void lockName(Connection &c, const QString &space, const QString &name);
// Locks the rows of a table whose key column holds one of the codes, in the
// order of their codes, until the transaction ends: a routine that reads
// what it then writes (the student for his registrations and tuition, the
// section for its requests) holds its owner first, so a second workstation
// waits for the first to commit and then reads what it wrote. Keys that
// point to the rows can still be written meanwhile (PostgreSQL's FOR NO KEY
// UPDATE); on SQLite the write transaction already excludes the others.
// table and keyColumn come from the program, never from outside.
// How strongly the rows are held:
//   Write  - the routine writes them or what hangs on them (the default above);
//   Delete - it deletes them: it also waits for, and then keeps out, every
//            transaction that holds them with Keep;
//   Keep   - it writes rows naming them: they may be written meanwhile but
//            not deleted until it ends;
//   Read   - it computes from what hangs on them: every writer of them waits
//            until it ends, other readers do not.
enum class RowLock { Write, Delete, Keep, Read };
void lockRows(Connection &c, const QString &table, const QString &keyColumn, const QStringList &codes,
              RowLock how = RowLock::Write);
// The same for rows found by a code column, the codes bound as one value: one
// statement text however many there are (thousands of students).
void lockCodeRows(Connection &c, const QString &table, const QString &codeColumn, const QStringList &codes,
                  RowLock how = RowLock::Write);
// The same for the rows whose key is among those a query gives ("SELECT MaSV
// FROM SinhvienLopHP WHERE MaLHP = ?"), for sets too large for a list of values.
void lockRowsIn(Connection &c, const QString &table, const QString &keyColumn, const QString &keysQuery,
                const Params &params, RowLock how = RowLock::Write);
// A queue before the rows of a table: PostgreSQL lets a new FOR SHARE locker
// of a row already held shared pass a writer waiting for it, so readers that
// keep coming can starve the writer. Taken as a transaction's first locks,
// before its rows, a turn makes them queue fairly: readers of the rows take
// theirs shared (Read), writers exclusive (Write, Delete), and a reader
// arriving after a waiting writer waits behind it. One turn stands for the
// rows of a bucket of keys, so a turn is never more than a few dozen locks
// however many rows (SQLite's write transaction already queues).
// The rows are those whose key is among the codes or among the keys one of
// the queries gives; one statement takes every turn they need.
void queueRows(Connection &c, const QString &table, const QString &keyColumn, const QStringList &codes,
               const QVector<QPair<QString, Params>> &keysQueries, RowLock how);
// queueRows then lockRowsIn for the rows one query's keys give, in one
// statement that finds the keys once.
void queueAndLockRowsIn(Connection &c, const QString &table, const QString &keyColumn, const QString &keysQuery,
                        const Params &params, RowLock how);
// The clause ending a SELECT that holds the rows it reads as lockRows does
// (empty on SQLite, whose write transaction already holds everything).
QString rowLockClause(const Connection &c, RowLock how = RowLock::Write);
// How many owners this thread asked the routines above to lock so far (a
// code, a query's rows, a name, a locking SELECT's clause), on either engine:
// the shared saves refuse a lock that asked for none.
qint64 locksAsked();

} // namespace db::dialect
