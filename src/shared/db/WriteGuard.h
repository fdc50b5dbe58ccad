#pragma once
// Every write a window makes goes through the shared machinery: the grid save,
// the record save and the engine writes that hold their owner rows' lock. They
// mark their writes with a WriteScope; tests switch the guard on and are told
// of every INSERT, UPDATE or DELETE sent outside one. In the product the guard
// is off and costs one flag test per statement.
#include <QString>
#include <functional>

namespace db {

class Connection;

// While one lives, writes on its connection in this thread are the shared
// machinery's. Scopes nest.
class WriteScope {
public:
    WriteScope(Connection &c, const QString &what);
    ~WriteScope();
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

private:
    Connection &m_c;
    bool m_held = false; // the guard was on when it opened
};

namespace writeguard {

struct Write {
    QString statement;
    QString table;      // the table it writes, as the statement names it
    QString connection; // the connection's name
    QString scope;      // the innermost scope's description; null: outside any
};
using Report = std::function<void(const Write &)>;

// Tests: report every write outside a scope from now on, and when everyWrite
// is given, every write of a shared table too (a test learns which actions
// write); replaces the previous reports. disable() switches the guard off.
void enable(Report violation, Report everyWrite = {});
void disable();
inline bool &on()
{
    static bool flag = false;
    return flag;
}

// Covers the rest of the connection's current transaction (the level it is
// at now) as a scope would: for saves whose checks run in a routine and
// whose writes follow in the caller. Outside a transaction it does nothing.
void coverTransaction(Connection &c, const QString &what);

// True while a scope or a covered transaction holds the connection.
bool inScope(const Connection &c);
// What the innermost scope said it is, a null string outside one.
QString currentScope(const Connection &c);

// Called by the connection: before each statement, and when a transaction
// level ends (depth: the level it is back at).
void check(const Connection &c, const QString &sql);
void transactionEnded(const Connection &c, int depth);

// The table an INSERT, UPDATE, DELETE, REPLACE or TRUNCATE writes, empty for
// any other statement.
QString writtenTable(const QString &sql);

} // namespace writeguard
} // namespace db
