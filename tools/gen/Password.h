#pragma once
#include <QString>

namespace gen {

// A stored password of a staff or teacher account: a salted Argon2id hash in
// libsodium's string form, the form sign-in checks.
QString hashPassword(const QString &password);

} // namespace gen
