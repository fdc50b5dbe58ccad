#pragma once
#include <QtGlobal>

namespace db {

// Statements sent to the database by every connection of the process so far:
// the benchmarks show it per run, where a set-based job keeps it bounded
// whatever the number of rows.
qint64 statementsSent();
// Statements prepared for a connection's kept ones so far (a text met for the
// first time, met again after it was dropped, or met while its kept one is in
// use).
qint64 statementsPrepared();

} // namespace db
