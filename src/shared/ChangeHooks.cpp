/*
 * Keeps one process-wide list of hooks, built on first use so that static registrations work in
 * any order, and runs them in order of registration.
 */
#include "shared/ChangeHooks.h"

#include <QMutex>
#include <QVector>

namespace changehooks {

namespace {
QMutex &hooksLock()
{
    static QMutex m;
    return m;
}

QVector<StudentHook> &enrolmentHooks()
{
    static QVector<StudentHook> h;
    return h;
}
} // namespace

void onEnrolmentsChanged(StudentHook hook)
{
    QMutexLocker lock(&hooksLock());
    enrolmentHooks().append(std::move(hook));
}

void enrolmentsChanged(const QString &maSV)
{
    // Copied so the hooks run unlocked: QMutex is not recursive, and a hook registering another
    // would deadlock.
    QVector<StudentHook> hooks;
    {
        QMutexLocker lock(&hooksLock());
        hooks = enrolmentHooks();
    }
    for (const StudentHook &h : hooks)
        h(maSV);
}

} // namespace changehooks
