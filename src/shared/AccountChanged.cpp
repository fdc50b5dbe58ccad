/*
 * Keeps one process-wide list of callbacks tied to owner objects; registering appends to it, and a
 * notification runs a copy in order, gathering error texts.
 */
#include "shared/AccountChanged.h"

#include "shared/db/DbError.h"

#include <QPointer>
#include <QWidget>
#include <vector>

namespace account {

namespace {
struct Entry {
    QPointer<QObject> owner;
    std::function<void()> apply;
};

std::vector<Entry> &entries()
{
    static std::vector<Entry> e;
    return e;
}
} // namespace

void onChanged(QObject *owner, std::function<void()> apply)
{
    // Nothing looks for duplicates: an owner registered twice has both callbacks run.
    if (owner && apply)
        entries().push_back({owner, std::move(apply)});
}

QStringList notifyChanged()
{
    QStringList errors;
    // Work may close windows (and so drop entries) or register new ones: walk a copy.
    std::erase_if(entries(), [](const Entry &e) { return e.owner.isNull(); });
    const std::vector<Entry> work = entries();
    for (const Entry &e : work) {
        // An earlier callback in this walk may have destroyed this owner; the copied QPointer is
        // then null too.
        if (e.owner.isNull())
            continue;
        QString error;
        try {
            e.apply();
        } catch (const db::DbError &x) {
            error = x.text();
        } catch (const std::exception &x) {
            error = QString::fromUtf8(x.what());
        } catch (...) {
            error = QStringLiteral("Lỗi không xác định.");
        }
        if (error.isEmpty())
            continue;
        errors << error;
        // Disables the whole top-level window even when the owner is a child; a non-widget or
        // already destroyed owner only has its error returned.
        if (auto *w = qobject_cast<QWidget *>(e.owner.data()))
            w->window()->setEnabled(false);
    }
    std::erase_if(entries(), [](const Entry &e) { return e.owner.isNull(); });
    return errors;
}

} // namespace account
