#pragma once
// Every write goes through the shared machinery: the grid save, its delete
// and the order save, the record save, the locked write of the data layer
// (db::lockedWrite) and the schema upgrade. Only they open a WriteScope,
// after their lock and their compare or re-check, and a scope names the
// tables its writes may touch. Tests switch the guard on and are told of
// every write (DDL included) sent outside a scope or to a table its scope
// does not name. In the product the guard is off and costs one flag test
// per statement.
#include <QString>
#include <QStringList>
#include <functional>

namespace gridsave {
struct ScopeOpener;
}
namespace recordsave {
struct ScopeOpener;
}

namespace db {

class Connection;
class SchemaTransaction;
struct ScopeOpener;

// While one lives, writes on its connection in this thread to the tables it
// names are the shared machinery's. Scopes nest; a write is covered when any
// open scope of the connection names its table.
class WriteScope {
public:
    ~WriteScope();
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

private:
    // Only the machinery opens one: the grid save, the record save, the
    // locked write (their ScopeOpener) and the schema's transaction.
    WriteScope(Connection &c, const QString &what, const QStringList &tables);
    // The record save: covers the rest of the connection's current
    // transaction (the level it is at now) as a scope naming these tables
    // would, for saves whose compare runs in a routine and whose writes
    // follow in the caller. Outside a transaction it covers nothing.
    static void coverTransaction(Connection &c, const QString &what, const QStringList &tables);
    // The tables of the schema upgrade: every one.
    static QStringList everyTable();

    friend struct ::gridsave::ScopeOpener;
    friend struct ::recordsave::ScopeOpener;
    friend struct ScopeOpener;
    friend class SchemaTransaction;

    Connection &m_c;
    bool m_held = false; // the guard was on when it opened
};

namespace writeguard {

struct Write {
    QString statement;
    QString table;      // the table it writes, as the statement names it
    QString connection; // the connection's name
    QString scope;      // the innermost scope's description; null: outside any
    // Why it is reported: "outside any scope", or the scope that does not name the table.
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

// True while a scope or a covered transaction holds the connection.
bool inScope(const Connection &c);
// What the innermost scope said it is, a null string outside one.
QString currentScope(const Connection &c);

// Called by the connection: before each statement, and when a transaction
// level ends (depth: the level it is back at).
void check(const Connection &c, const QString &sql);
void transactionEnded(const Connection &c, int depth);

// The table an INSERT, UPDATE, DELETE, REPLACE or TRUNCATE writes, or a
// CREATE, ALTER or DROP of a table, an index, a view or a trigger changes
// (an index or view dropped by its own name: that name); empty for any
// other statement. temporary: set to whether it creates a temporary table.
QString writtenTable(const QString &sql, bool *temporary = nullptr);

} // namespace writeguard
} // namespace db
