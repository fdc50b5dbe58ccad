#pragma once
// Who may give or withdraw an account's view of one record (a class, a unit,
// a room group, a section) from the record's own dialog: the accounts
// window's rule, which its area registers here at start. The signed-in
// account must hold the rights right and may change the tick of an account
// only when it could grant that account whole (everything it holds is the
// signed-in account's to hand out), and of a stored record only when it may
// hand out the record itself.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace grantrule {

// The rights tables of the records' views ("RightsLop", "RightsDonvi",
// "RightsNhomphong", "RightsLopHP"), the record's code ("" for a record not
// stored yet) and the accounts asked about: those (upper case) whose tick the
// signed-in account may change.
using Rule = std::function<QSet<QString>(const QString &table, const QString &code, const QStringList &accounts)>;
void registerRule(Rule rule);
// Nobody when no rule is registered.
QSet<QString> tickable(const QString &table, const QString &code, const QStringList &accounts);

} // namespace grantrule
