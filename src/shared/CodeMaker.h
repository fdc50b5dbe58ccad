#pragma once
#include "shared/db/Connection.h"

#include <QString>
#include <functional>

namespace db {

// Inserts a row under a freshly made code, inside a transaction (a savepoint
// when the caller's is open): make() proposes the code from what is stored,
// insert(code) writes the row. When the insert fails and taken(code) shows
// that another workstation took the code meanwhile, a new code is made and
// the insert tried again. An empty proposal means the range is exhausted and
// throws DbError(exhausted); nothing is written then.
QString insertWithFreshCode(Connection &c, const std::function<QString()> &make,
                            const std::function<void(const QString &)> &insert,
                            const std::function<bool(const QString &)> &taken, const QString &exhausted,
                            int attempts = 5);

} // namespace db
