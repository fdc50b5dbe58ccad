#pragma once
// SQLite's write transaction is a queue whose waiters poll: a writer that
// waits for it can be passed again and again by others that keep coming
// (workstations opening summaries one after the other, each storing its
// figures). A writer of rows that such readers hold announces itself before
// its transaction begins, and the readers wait, before theirs, until no
// writer is announced; the writer then waits only for the readers under way.
// The announcement is a shared lock on a file beside the database, which the
// system lets go when the program ends however it ends.
#include "shared/db/Connection.h"

namespace db {

class SqliteTurn {
public:
    enum Kind { None, Reader, Writer };
    SqliteTurn() = default;
    // A writer is announced until the turn is destroyed; a reader returns once
    // no writer is announced (or after the connection's busy wait, when the
    // transaction's own wait takes over). Nothing on PostgreSQL.
    SqliteTurn(Connection &c, Kind kind);
    ~SqliteTurn();
    SqliteTurn(const SqliteTurn &) = delete;
    SqliteTurn &operator=(const SqliteTurn &) = delete;

private:
    int m_fd = -1;
};

} // namespace db
