#pragma once
// Menu rights: which menu keys a staff account may use (by its right codes)
// and which are closed to a teacher account. The same rules enable the items
// and are checked again when a key is dispatched.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace modMenu {

// One row of the staff table: the keys open when the account holds any of the codes.
struct RightRow {
    QStringList codes;
    QStringList keys;
};
// The rows in the order they are applied.
const QVector<RightRow> &RightRows();
// Every key a staff account's rights decide.
QSet<QString> RightBoundKeys();

// The keys closed to a teacher account.
const QStringList &TeacherClosedKeys();

// The right codes the signed-in staff account holds (Rights rows with Ok set);
// empty for a teacher account.
QSet<QString> HeldRights();

// The rights flag of a key for the signed-in account, given the codes it holds.
bool KeyAllowed(const QString &key, bool staff, const QSet<QString> &held);

// The check at dispatch: the key and every group above it (containers gives
// the groups that hold a key) allowed for the signed-in account, its rights
// read again from the database.
bool MayRun(const QString &key, const std::function<QStringList(const QString &)> &containers);

} // namespace modMenu
