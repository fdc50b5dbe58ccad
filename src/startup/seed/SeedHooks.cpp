/*
 * Collects row routines in a mutex-guarded list without duplicates; a run copies the list under
 * the lock and calls the routines after releasing it, so one may register another without a
 * deadlock.
 */
#include "startup/seed/SeedHooks.h"

#include <QMutex>
#include <QVector>

namespace seed {

namespace {
QMutex &seedHooksLock()
{
    static QMutex m;
    return m;
}

QVector<RowsRoutine> &seedHooks()
{
    static QVector<RowsRoutine> r;
    return r;
}
} // namespace

void addBaseRows(RowsRoutine routine)
{
    QMutexLocker lock(&seedHooksLock());
    if (!seedHooks().contains(routine))
        seedHooks().append(routine);
}

void runAddedBaseRows(db::Connection &c)
{
    QVector<RowsRoutine> routines;
    {
        QMutexLocker lock(&seedHooksLock());
        routines = seedHooks();
    }
    for (RowsRoutine r : routines)
        r(c);
}

} // namespace seed
