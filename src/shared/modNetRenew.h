#pragma once
#include "shared/Version.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <functional>

class QObject;

// The update check: the version file CadmostelNetRenew.xml in the update
// folder of the update server, which the program and the updater both read.
namespace modNetRenew {

// The update folder: the profile's UpdateServer + "/Images/News/sys/Cadmostel_NetRenew/".
QUrl UpdateFolder();
// The version file's address in the update folder.
QUrl VersionFileUrl();

// Yields to the message loop count times.
void DelayEvents(int count);

// The server's version text from the version file, or "" when the file
// cannot be read (no network, server down, file missing, timeout) or lacks
// the markers. Never throws.
QString GetServerVersion();
QString GetServerVersion(const QUrl &url, int timeoutMs = 10000);
// Asks for the server's version without waiting: done gets it (as
// GetServerVersion gives it, "" for no answer) from the event loop of
// context's thread when the answer comes or the time-out ends, and never once
// context is gone. The caller's thread goes on at once.
void GetServerVersionAsync(QObject *context, std::function<void(const QString &)> done, const QUrl &url,
                           int timeoutMs = 10000);
// The whole version file as text; ok (when given) tells whether it was read
// (status 2xx within the time-out and the size limit). Never throws.
QString FetchVersionFile(const QUrl &url, int timeoutMs = 10000, bool *ok = nullptr);
// The bytes of a small file of the update folder, read as FetchVersionFile reads.
QByteArray FetchSmallFile(const QUrl &url, int timeoutMs = 10000, bool *ok = nullptr);

// The text between the first "<Version>" and the first "</Version>", unchanged
// (blanks included); "" when either is missing or they come in the wrong order.
QString VersionOf(const QString &versionFile);

// True when the server's version is well formed and numerically newer than
// the program's (2.2.0.10 is newer than 2.2.0.4).
bool IsNewer(const QString &serverVersion, const QString &programVersion);

// One <File1>/<File2> pair of the version file: the name in the program
// folder and the name under which the update folder holds it.
struct FilePair {
    QString local;
    QString server;
    // Lower-case hex SHA-256 of the server's file when the pair gives one
    // (<SHA256> after its <File2>), else "".
    QString sha256;
    // The file's length when the pair gives one (<Size> after its <File2>), else -1.
    qint64 size = -1;
};
// The pairs in file order, after every CR LF and blank is removed. Only plain
// file names are accepted; a pair naming a path ("/", "\", "..", ":") is left
// out, and its offending names are added to refused when given. A pair that
// lacks a part (its </File1>, <File2> or </File2> before the next <File1>) is
// left out too, and its text is added to refused.
QVector<FilePair> ReadFilePairs(const QString &versionFile, QStringList *refused = nullptr);
// A local file's name on the server: the first pair whose local name occurs in
// it (case-sensitive) has every such occurrence replaced by its server name.
QString ServerNameOf(const QString &localName, const QVector<FilePair> &pairs);
// True for a plain file name: not empty, no folder separator, "..", ":" or control character.
bool IsPlainFileName(const QString &name);

} // namespace modNetRenew
