#pragma once
#include <QString>
#include <functional>

class QObject;

// What open windows do when another account signs in without a restart (the
// re-login dialog): the main window resets itself and applies the new
// account's menu rights, a list window sets its buttons by the new rights.
//
//   account::onChanged(this, [this] { SetRight(); });
//
// The work is forgotten when its owner is destroyed.
namespace account {

void onChanged(QObject *owner, std::function<void()> apply);

// Runs the registered work in the order it was registered, after the signed-in
// state (gMaUser, gLaQuantri, gMaGV) has been replaced. A window whose work
// fails is disabled, so it cannot go on with the previous account's rights;
// the others still get their turn. Returns the errors' texts (empty when all
// went well).
QStringList notifyChanged();

} // namespace account
