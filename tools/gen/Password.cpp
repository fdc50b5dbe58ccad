#include "gen/Password.h"

#include <sodium.h>
#include <stdexcept>

namespace gen {

// Stand-in until the shared password routines are on main; the stored form is
// theirs (crypto_pwhash_str at the interactive limits, the password trimmed).
QString hashPassword(const QString &password)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    const QByteArray plain = password.trimmed().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), quint64(plain.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

} // namespace gen
