#pragma once
#include <QtGlobal>

namespace db {

// Statements sent to the database by every connection of the process so far:
// the benchmarks show it per run, where a set-based job keeps it bounded
// whatever the number of rows.
qint64 statementsSent();

} // namespace db
