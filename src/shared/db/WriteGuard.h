#pragma once
// Every write goes through the shared machinery: the grid save, its delete
// and the order save, the record save, the locked write of the data layer
// (db::lockedWrite) and the schema's transaction. Only they open a
// WriteScope, after their lock and their compare or re-check, and a scope
// names the tables its writes may touch, those a key's cascade writes
// included. Tests switch the guard on and are told of every write (DDL
// included) sent outside a scope or to a table its scope does not name, and
// of every write it cannot read. In the product the guard is off and costs
// one flag test per statement.
#include "shared/db/SchemaOps.h"

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

// The routines that open scopes, each after its own lock and compare. They
// are the scope's only friends; no other code can make one.
namespace gridsave {
struct Table;
struct Row;
void save(const Table &table, QVector<Row> &rows);
void erase(const Table &table, const QVector<Row> &rows);
} // namespace gridsave
namespace recordsave {
using Snapshot = QMap<QString, QVariant>;
struct RowRef;
void requireAsLoaded(db::Connection &c, const QString &table, const QString &keyColumn, const QString &code,
                     const Snapshot &loaded, const std::function<Snapshot()> &read, bool deleting,
                     const QStringList &alsoWrites);
void requireRowAsLoaded(db::Connection &c, const RowRef &row, const Snapshot &loaded, bool deleting,
                        const QStringList &alsoWrites);
void adding(db::Connection &c, const QStringList &tables);
} // namespace recordsave

namespace testkit {
void insideSave(db::Connection &c, const QStringList &tables, const std::function<void()> &run);
}

namespace db {

struct WritePlan;
void lockedWrite(Connection &c, const WritePlan &plan, const std::function<void()> &recheck,
                 const std::function<void()> &write);
void lockedAdd(Connection &c, const WritePlan &plan, const std::function<void()> &write);

// While one lives, writes on its connection in this thread to the tables it
// names are the shared machinery's. Scopes nest; a write is covered when any
// open scope of the connection names its table. A scope of adds covers rows
// keyed by a new code only: plain inserts (a unique key refuses a code taken
// meanwhile), and writes whose WHERE names exactly rows its own inserts made
// (a conjunction holding "key = ?" with a code its inserts into its first
// table gave); nothing stored before it is rewritten or removed.
// It has no static member and no member another routine could reach without
// one: only its friends can make one, and an explicit instantiation (which
// may name private members) finds nothing that opens a scope.
class WriteScope {
public:
    ~WriteScope();
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

private:
    // What it lets through: any write of its tables, or adds only (above).
    // AddsOrRefused is adds only where the guard is off too: any other write
    // of its tables is refused as it is sent (DbError, nothing written), in
    // tests and in the program alike, whatever other scope names the table.
    enum class Writes { Any, AddsOnly, AddsOrRefused };
    // How long it covers: while it lives, or (the record save, whose compare
    // runs in a routine and whose writes follow in the caller) the rest of
    // the connection's current transaction, the level it is at now; outside a
    // transaction that covers nothing.
    enum class Until { ScopeEnds, TransactionEnds };
    WriteScope(Connection &c, const QString &what, const QStringList &tables, Writes writes = Writes::Any,
               Until until = Until::ScopeEnds);

    friend void gridsave::save(const gridsave::Table &, QVector<gridsave::Row> &);
    friend void gridsave::erase(const gridsave::Table &, const QVector<gridsave::Row> &);
    friend void recordsave::requireAsLoaded(db::Connection &, const QString &, const QString &, const QString &,
                                            const recordsave::Snapshot &, const std::function<recordsave::Snapshot()> &,
                                            bool, const QStringList &);
    friend void recordsave::requireRowAsLoaded(db::Connection &, const recordsave::RowRef &, const recordsave::Snapshot &,
                                               bool, const QStringList &);
    friend void recordsave::adding(db::Connection &, const QStringList &);
    friend void lockedWrite(db::Connection &, const WritePlan &, const std::function<void()> &, const std::function<void()> &);
    friend void lockedAdd(db::Connection &, const WritePlan &, const std::function<void()> &);
    friend class SchemaTransaction;
    // Tests only, defined in the test kit, which the program does not link:
    // the body of a save (a delete's cascade, a grid delete's) run as that
    // save runs it once its compare passed.
    friend void ::testkit::insideSave(db::Connection &, const QStringList &, const std::function<void()> &);

    Connection &m_c;
    bool m_held = false; // the guard was on when it opened
};

namespace writeguard {

struct Write {
    QString statement;
    QString table;      // the table it writes, as the statement names it
    QString connection; // the connection's name
    QString scope;      // the innermost scope's description; null: outside any
    // Why it is reported: "outside any scope", the scope that does not name
    // the table, or why the guard cannot read the statement.
    QString reason;
};
using Report = std::function<void(const Write &)>;

// Tests: report every write outside a scope or to a table its scope does
// not name from now on, and when everyWrite is given, every write of a
// shared table too (a test learns which actions write); replaces the
// previous reports. While exempt() answers true (a test's own data being
// seeded), writes are reported to neither. disable() switches it off.
void enable(Report violation, Report everyWrite = {}, std::function<bool()> exempt = {});
void disable();
inline bool &on()
{
    static bool flag = false;
    return flag;
}

// True while a scope that refuses what is not an add holds the connection
// (WriteScope's AddsOrRefused): its statements are read with the guard off too.
bool refusing(const Connection &c);
// True while a scope or a covered transaction holds the connection.
bool inScope(const Connection &c);
// What the innermost scope said it is, a null string outside one.
QString currentScope(const Connection &c);

// Called by the connection: before each statement (with its bound values),
// and when a transaction level ends (depth: the level it is back at).
// On SQLite it asks the engine too (its authorizer, as it prepares the
// statement) which tables the statement writes: through triggers, a view's
// triggers and the keys' actions. After a statement ran, ran() tells it (an
// insert's new code is the add scope's from then on).
void check(const Connection &c, const QString &sql, const Params &params = {});
void ran(const Connection &c);
void transactionEnded(const Connection &c, int depth);

// One table a statement writes, as the statement names it.
struct TableWrite {
    enum Kind { Insert, Update, Delete, Replace, Truncate, Schema };
    Kind kind = Insert;
    QString table;          // quotes dropped, a schema kept ("temp.Tam")
    QStringList columns;    // Update: the columns it sets, lower case; empty: any. Insert: its columns
    // Insert: the bound value (its place in the text) of each column, -1 for
    // none of its own.
    QVector<int> values;
    // Update, Delete: the parts "column = ?" of its WHERE clause (column lower
    // case, the bound value's place), when the clause is a conjunction
    // (conjunction; without it, it names any rows). An upsert's update: its
    // insert's columns and values, which name the row it finds.
    QVector<QPair<QString, int>> terms;
    bool conjunction = false;
    bool temporary = false; // Schema: a temporary table or view created
    bool dropped = false;   // Schema: a table or view dropped
    bool cascade = false;   // Truncate: ... CASCADE
    QStringList names;      // Schema, a view made: the names its definition uses, lower case
    QString trigger;        // read by the engine: the trigger whose body writes it
};
// What a statement text writes: every statement of it, every write of each
// (its common table expressions', an upsert's update, EXPLAIN ANALYZE's, a
// DO block's, the table SELECT ... INTO makes), changes of the schema
// (CREATE, ALTER, DROP of a table, view, index or trigger). unreadable: set
// when it holds a statement of a shape the guard does not know (a function
// or rule made, EXECUTE, CALL), a write it cannot place (a statement a DO
// block builds), or, read for either engine (Engine::None), text the two
// engines read apart (a comment in a comment, a bracket, a dollar quote).
struct Reading {
    QVector<TableWrite> writes;
    QString unreadable;
};
Reading read(const QString &sql, Engine engine = Engine::None);

// The schema's tables with their foreign keys, declared once by the schema's
// owner (an area above registers them); returns true so it can initialise a
// static. The guard derives the cascades from them and knows the shared
// tables a temporary one may not be named like.
bool declareSchema(std::function<QVector<TableDef>()> tables);

// A table a key's cascade writes: its name and the columns it changes (a
// delete's cascade: none, the rows go).
struct Cascade {
    QString table;
    QStringList columns;
};
// The tables a write of `table` sets off, through every ON UPDATE CASCADE
// key that points to a column it sets (setColumns; empty: any) or, for a
// delete, every ON DELETE CASCADE key, and on from there.
QVector<Cascade> cascadesOf(const QString &table, const QStringList &setColumns, bool deleting);
// The declared primary key of a table of the schema; empty for none.
QStringList declaredKey(const QString &table);

} // namespace writeguard
} // namespace db
