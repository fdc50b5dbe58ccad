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

// The place (a list's order number) of a row added to an owner's list, read
// under the owner's lock (ownerTable's lock rule, the one an order save of
// that list takes): past the greatest place lastPlace gives for the owner's
// rows, or place (the row the list shows it on) when that is higher or the
// owner holds none. Rows added to one owner at once, or beside rows the list
// does not show, never share one.
int placeInOwner(Connection &c, const QString &ownerTable, const QString &owner, const QString &lastPlace,
                 const Params &params, int place);
// The same place under a lock the caller already holds for the list (one
// every writer of its places takes).
int placePast(Connection &c, const QString &lastPlace, const Params &params, int place);

} // namespace db
