#pragma once
// A real HTTP server on the loopback address for the updater's tests:
// Python's http.server over a folder that the tests fill, started once per
// test program. Some file names misbehave on purpose:
//   error500.*  answers 500
//   cut.*       closes the connection without an answer
//   short.*     promises 1000 bytes, sends 10 and closes
//   stall.*     promises 1000 bytes, sends 10 and then nothing for 4 s
//   half.*      sends the first half of the stored file without a length and closes
//   trickle.*   promises 1000 bytes and sends one every 0.1 s
// When openssl can make a self-signed certificate, the same folder is also
// served over https on httpsPort (a certificate no client trusts).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <string>

class QProcess;

class UpdateServer {
public:
    static UpdateServer &instance();
    ~UpdateServer();

    // Why the server could not start ("" when it runs).
    const std::string &skip() const { return m_skip; }
    // A fresh update folder of the server, and its address (ending in "/").
    QUrl folder(const QString &name, bool https = false) const;
    // Writes a file into the update folder name.
    void put(const QString &folder, const QString &file, const QByteArray &bytes) const;
    // Where a file of the update folder lies on this machine.
    QString localPath(const QString &folder, const QString &file) const;
    // The bytes of a file of the update folder.
    QByteArray get(const QString &folder, const QString &file) const;
    // Writes the version file of the update folder: each pair with the length
    // and hash of the server's file (of "missing" when there is none), signed
    // with the test key.
    void putVersionFile(const QString &folder, const QString &version, const QList<QPair<QString, QString>> &pairs) const;
    // Signs the folder's version file as it stands, with the test key or another one.
    void sign(const QString &folder, const QByteArray &secretKey = {}) const;
    // The test key pair (base64 public key, raw secret key) and a second, unrelated one.
    const QString &publicKey() const { return m_publicKey; }
    const QByteArray &secretKey() const { return m_secretKey; }
    static QByteArray otherSecretKey();
    bool hasHttps() const { return m_httpsPort > 0; }

private:
    UpdateServer();
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    int m_httpsPort = 0;
    std::string m_skip;
    QString m_publicKey;
    QByteArray m_secretKey;
};
