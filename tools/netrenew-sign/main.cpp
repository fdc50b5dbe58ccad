// The publisher's side of signed updates:
//   cadmostel-netrenew-sign keygen SECRET-KEY-FILE
//       makes a key pair, writes the secret key (base64, readable by its owner
//       only) and prints the line UpdateKey=... for Cadmostel.profile;
//   cadmostel-netrenew-sign sign SECRET-KEY-FILE CadmostelNetRenew.xml
//       checks that every file the version file names lies beside it under its
//       server name with the <Size> and <SHA256> given, then writes the
//       signature CadmostelNetRenew.xml.sig beside it.
#include "shared/FileWrite.h"
#include "shared/modNetRenew.h"
#include "updater/modUpdate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sodium.h>

#include <cstdio>

namespace {

int fail(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return 1;
}

QByteArray readAll(const QString &path, bool *ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

const unsigned char *bytes(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

int keygen(const QString &secretFile)
{
    if (QFileInfo::exists(secretFile))
        return fail(QStringLiteral("%1 already exists; a key is never overwritten.").arg(secretFile));
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0'), sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pk.data()), reinterpret_cast<unsigned char *>(sk.data()));
    QFile f(secretFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || f.write(sk.toBase64() + '\n') < 0 || !f.flush()) {
        const QString why = f.errorString();
        // A half-written key would block the next try: it is never a key.
        if (f.isOpen())
            f.remove();
        return fail(QStringLiteral("Cannot write %1: %2").arg(secretFile, why));
    }
    sodium_memzero(sk.data(), size_t(sk.size()));
    std::printf("UpdateKey=%s\n", pk.toBase64().constData());
    return 0;
}

int sign(const QString &secretFile, const QString &versionFile)
{
    bool ok = false;
    const auto decoded = QByteArray::fromBase64Encoding(readAll(secretFile, &ok).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!ok || !decoded || decoded.decoded.size() != crypto_sign_SECRETKEYBYTES)
        return fail(QStringLiteral("%1 is not a secret key made by keygen.").arg(secretFile));
    QByteArray sk = decoded.decoded;
    const QByteArray text = readAll(versionFile, &ok);
    if (!ok)
        return fail(QStringLiteral("Cannot read %1.").arg(versionFile));

    // What the updater will refuse is refused here, before anything is published.
    QStringList problems;
    const QString xml = QString::fromUtf8(text);
    if (!version::isWellFormed(modNetRenew::VersionOf(xml).trimmed()))
        problems << QStringLiteral("no well-formed <Version>");
    const modUpdate::VersionFile vf = modUpdate::ParseVersionFile(xml);
    for (const QString &r : vf.refused)
        problems << QStringLiteral("refused: ") + r;
    const QDir folder = QFileInfo(versionFile).dir();
    for (const modNetRenew::FilePair &p : modNetRenew::ReadFilePairs(xml)) {
        if (modUpdate::IsProtected(p.local))
            continue;
        const QByteArray file = readAll(folder.filePath(p.server), &ok);
        if (!ok) {
            problems << QStringLiteral("%1: %2 is not beside the version file").arg(p.local, p.server);
            continue;
        }
        const QString sum = QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex());
        if (p.size != file.size() || p.sha256 != sum)
            problems << QStringLiteral("%1: the file %2 has <Size>%3</Size><SHA256>%4</SHA256>").arg(p.local, p.server).arg(file.size()).arg(sum);
    }
    if (!problems.isEmpty())
        return fail(QStringLiteral("Not signed:\n  ") + problems.join(QStringLiteral("\n  ")));

    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr, bytes(text), quint64(text.size()), bytes(sk));
    const QByteArray pk = sk.right(crypto_sign_PUBLICKEYBYTES); // the secret key ends with its public key
    sodium_memzero(sk.data(), size_t(sk.size()));
    if (const filewrite::Written w = filewrite::writeFile(versionFile + QStringLiteral(".sig"), sig); !w)
        return fail(w.error);
    std::printf("Signed %s for UpdateKey=%s\n", versionFile.toLocal8Bit().constData(), pk.toBase64().constData());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (sodium_init() < 0)
        return fail(QStringLiteral("libsodium cannot start."));
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() == 2 && args[0] == QLatin1String("keygen"))
        return keygen(args[1]);
    if (args.size() == 3 && args[0] == QLatin1String("sign"))
        return sign(args[1], args[2]);
    return fail(QStringLiteral("usage: cadmostel-netrenew-sign keygen SECRET-KEY-FILE\n"
                               "       cadmostel-netrenew-sign sign SECRET-KEY-FILE CadmostelNetRenew.xml"));
}
