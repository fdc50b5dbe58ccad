#pragma once
// What the updater fetches and how it decides: the signed version file's
// version and files (each with its size and SHA-256), the server name and
// address of each download, the installed version, and the staging folder
// from which a complete, checked download is swapped into the program folder.
// No widgets here.
#include "shared/UpdateSwap.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>
#include <functional>

namespace modUpdate {

// Title of the updater's message boxes.
inline constexpr const char *kTitle = "Cadmostel NetRenew";

// One pair of the version file: the name in the program folder, the name
// under which the update folder holds it, and whether it has arrived.
struct FileEntry {
    FileEntry() = default;
    FileEntry(QString file1, QString file2, QString hash = {}, qint64 bytes = -1)
        : File1(std::move(file1)), File2(std::move(file2)), sha256(std::move(hash)), size(bytes) {}
    QString File1;
    QString File2;
    bool Done = false;
    QString sha256;    // the file's SHA-256, lower-case hex
    qint64 size = -1;  // the file's length in bytes
};

// The version file as the updater reads it.
struct VersionFile {
    bool read = false;      // the file could be read at all
    QString version;        // between <Version> and </Version>, unchanged; "" when missing or not trusted
    QVector<FileEntry> files; // the pairs with plain names, size and hash, less the protected files
    QStringList refused;    // names with a folder part, "..", a drive or a control character; pairs lacking a part
    QString untrusted;      // why the file is not trusted ("" when its signature holds)
};

// The version file, its detached signature and the profile that holds the key.
inline constexpr const char *kVersionFileName = "CadmostelNetRenew.xml";
inline constexpr const char *kSignatureFileName = "CadmostelNetRenew.xml.sig";
inline constexpr const char *kProfileName = "Cadmostel.profile";

// Parses a version file's text (blanks and CR LF are removed from the pairs).
// Every file must come with its <Size> and <SHA256>; one without is refused.
VersionFile ParseVersionFile(const QString &text);
// Reads the version file and its signature from the update folder and checks
// the signature against the key UpdateKey of the program folder's profile.
// An untrusted file gives neither version nor files, and says why.
VersionFile ReadVersionFile(const QUrl &updateFolder, const QString &programFolder, int timeoutMs = 10000);

// How a version file's signature stands against a key.
enum class Trust { Verified, NoKey, BadKey, NoSignature, MalformedSignature, BadSignature };
// Checks the detached Ed25519 signature (64 bytes, raw or base64 with any
// whitespace inside) of data against the base64 public key.
Trust CheckSignature(const QByteArray &data, const QByteArray &signature, const QString &publicKey);
// What the window tells the user for each outcome but Verified, with how to set the key.
QString TrustText(Trust trust, const QString &profilePath);
// The 64 bytes of a signature given raw or in base64 (line breaks and blanks
// anywhere, as base64 tools wrap it); empty when it is neither.
QByteArray SignatureBytes(const QByteArray &file);

// Files never listed from the program folder: the workstation INI, local
// data, the main program, the updater itself, the uninstaller and the
// program's shortcut (compared ignoring case).
bool IsSkipped(const QString &name);
// Files the server may never replace, even when the version file names them:
// the skip list less the main program, whose new version is what an update
// brings, and every name that begins with a local database's file name
// (its journals), compared ignoring case.
using updateswap::IsProtected;

// The program folder's plain files (no folders, no hidden files) by name, less the skip list.
QStringList FolderListing(const QString &programFolder);

// The name under which the server holds a local file: File2 of the pair whose
// File1 is exactly the same name; the name itself when none is.
QString UpdServerFileName(const QString &name, const QVector<FileEntry> &files);
// The address of a file of the update folder, its name percent-encoded.
QUrl DownloadUrl(const QUrl &updateFolder, const QString &serverName);

// Marks the pair of a file that arrived (by its exact name); false when none matches.
bool MarkDone(QVector<FileEntry> &files, const QString &name);
// True when every pair has arrived (also when there is none).
bool UpdAllFilesDone(const QVector<FileEntry> &files);

// A download row's percentage ("33%") and the size still to come ("1.91 MB", "488.3 KB").
QString PercentText(qint64 curBytes, qint64 maxBytes);
QString RemainText(qint64 curBytes, qint64 maxBytes);

// The installed main program's version as its file carries it; "" when the
// file is missing or carries none.
QString LocalVersionOf(const QString &programFolder);
// True when the server's version is numerically newer than the installed one
// (2.2.0.10 is newer than 2.2.0.9); an empty installed version is always older.
bool ServerIsNewer(const QString &serverVersion, const QString &localVersion);

// Why the server's version may not be installed over the installed one: it
// is older (or not a version at all); "" when it may. The same version may be
// installed again, after the user's yes.
QString OlderVersionRefusal(const QString &serverVersion, const QString &localVersion);

// The installation's option AnLienheTacgia (Cadmostel.profile of the program
// folder, section PROFILE): the help texts leave out the contact lines.
bool AnLienheTacgia(const QString &programFolder);

// True when a main program started from this program folder is running.
// Tests replace the check.
bool MainProgramRunning(const QString &programFolder);
void setMainProgramCheck(std::function<bool(const QString &)> check);

// The folder beside the program files into which a run downloads, and the
// one that holds the replaced files while a swap runs.
using updateswap::BackupFolder;
using updateswap::StagingFolder;
// Makes a fresh, empty staging folder; "" or what went wrong. Either folder
// found as anything but a plain folder of this user (a link, a file) is left
// as it is and fails the run, as does a swap lock that cannot be taken, so
// nothing is downloaded that could not be swapped in.
QString PrepareStaging(const QString &programFolder);
// Removes the staging and backup folders where they are plain folders of this
// user, never following a link. A backup folder whose journal shows an
// unfinished swap is put back first (RecoverSwap) and stays when it cannot be;
// the staging folder goes even then.
void ClearStaging(const QString &programFolder);
// Removes the staging folder alone, unless another program is swapping files
// in from it right now (false then).
bool DropStaging(const QString &programFolder);
// Moves the staged files into the program folder. The journal names them and
// is read back from disk before the first one moves; each old file is kept in
// the backup folder and the new one takes its name in one rename, so the
// folder never lacks a file. When one cannot be moved (or its rights cannot
// be set), every file already moved is put back, so the folder is as it was.
// Returns "" or what went wrong, with its cause and what the folder now is.
QString SwapIn(const QString &programFolder, const QStringList &names);
// Puts back what a swap that never ended left (shared with the main program).
using updateswap::RecoverSwap;
// Tests stop a swap at each of its steps ("journal", "backup", "replace",
// "ended") by throwing from this hook, as if the program were killed there.
void setSwapStepHook(std::function<void(const QString &step, const QString &name)> hook);

// The updater's message boxes, titled "Cadmostel NetRenew".
bool UpdMsgQuestion(const QString &text);
void UpdMsgError(const QString &text);
void UpdMsgInfo(const QString &text);
void UpdMsgWarning(const QString &text);

} // namespace modUpdate
