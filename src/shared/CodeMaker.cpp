/*
 * Gives new rows a code or an order number that does not clash with stored ones. Codes are tried
 * and made again after a collision, while places are read under a lock.
 */
#include "shared/CodeMaker.h"

#include "shared/db/OwnerLock.h"

#include <algorithm>

namespace db {

QString insertWithFreshCode(Connection &c, const std::function<QString()> &make,
                            const std::function<void(const QString &)> &insert,
                            const std::function<bool(const QString &)> &taken, const QString &exhausted, int attempts)
{
    for (int attempt = 1;; ++attempt) {
        QString code;
        try {
            Transaction tx(c);
            // Made inside the transaction: on SQLite the write lock is already
            // held, on PostgreSQL a concurrent insert shows as a key collision.
            code = make();
            if (code.isEmpty())
                throw DbError(exhausted);
            insert(code);
            tx.commit();
            return code;
        } catch (const DbError &) {
            // Retried only when a code was made, attempts remain and the code is now taken. With 5
            // attempts the fifth failure reaches the caller.
            if (code.isEmpty() || attempt >= attempts || !taken(code))
                throw;
        }
    }
}

int placeInOwner(Connection &c, const QString &ownerTable, const QString &owner, const QString &lastPlace,
                 const Params &params, int place)
{
    lockOwners(c, ownerTable, {owner});
    return placePast(c, lastPlace, params, place);
}

int placePast(Connection &c, const QString &lastPlace, const Params &params, int place)
{
    const Value last = c.scalar(lastPlace, params);
    // With 7 stored, place 3 gives 8 and place 12 stays 12. Null means no stored place.
    return last.isNull() ? place : std::max(place, last.toInt() + 1);
}

} // namespace db
