/*
 * Decides whether an update may be taken, and puts the fetched files in place of the program's
 * own. ReadVersionFile fetches the version file and parses it only after CheckSignature accepts it
 * with the key from the program folder's profile; the resulting list supplies names, sizes, hashes
 * and download addresses. An update then runs in a fixed order: PrepareStaging, the downloads into
 * the staging folder, SwapIn. SwapIn writes a journal before it moves a file, so RecoverSwap can
 * put the old files back after an error or an interrupted run. Failures come back as message text,
 * where an empty string means success. The two hooks near the top are state shared by the whole
 * process.
 */
#include "updater/modUpdate.h"

#include "shared/Ini.h"
#include "shared/Profile.h"
#include "shared/UpdateSwap.h"
#include "shared/Version.h"
#include "shared/FileWrite.h"
#include "shared/controls/MessageBox.h"
#include "shared/modNetRenew.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sodium.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace modUpdate {

using namespace updateswap;

namespace {

// The main program's file, on either kind of system.
const QStringList &mainProgramNames()
{
    // The order matters to LocalVersionOf, which reads the first of these names that exists as a
    // file.
    static const QStringList names{QStringLiteral("Cadmostel"), QStringLiteral("Cadmostel.exe")};
    return names;
}

// Kept as a function-local static, so it exists before its first use whatever the order of
// start-up. While it is empty, MainProgramRunning does its own look.
std::function<bool(const QString &)> &mainProgramCheck()
{
    static std::function<bool(const QString &)> check;
    return check;
}

std::function<void(const QString &, const QString &)> &swapStepHook()
{
    static std::function<void(const QString &, const QString &)> hook;
    return hook;
}

// Does nothing until setSwapStepHook has set a hook. For one replaced file SwapIn reports
// "journal", "backup", "replace", "ended"; a file that had no predecessor has no "backup" step.
void swapStep(const QString &step, const QString &name = {})
{
    if (swapStepHook())
        swapStepHook()(step, name);
}

// Reads the version a program file carries after the tag; "" when none. The
// file is read in pieces: a program file with its debug data is large.
QString versionInFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray tag(version::kFileVersionTag);
    constexpr qsizetype kTail = 64; // the tag and a version never span more
    QByteArray data;
    while (!f.atEnd()) {
        const QByteArray piece = f.read(4 << 20);
        if (piece.isEmpty())
            break;
        data += piece;
        // The tag may also occur where no version follows, so the search goes on from the next
        // byte until a hit yields a well-formed version. Digits and dots are taken up to 40
        // characters.
        for (qsizetype at = data.indexOf(tag); at >= 0; at = data.indexOf(tag, at + 1)) {
            const qsizetype start = at + tag.size();
            qsizetype end = start;
            while (end < data.size() && end - start < 40
                   && (std::isdigit(static_cast<unsigned char>(data.at(end))) || data.at(end) == '.'))
                ++end;
            // The version must end in a zero byte that is already in the buffer. When the piece
            // ends in the middle, say after "1.2" of "1.2.3", end equals data.size() and the hit
            // is passed over; the kept tail lets the next round read it whole.
            if (end < data.size() && data.at(end) == '\0') {
                const QString v = QString::fromLatin1(data.mid(start, end - start));
                if (version::isWellFormed(v))
                    return v;
            }
        }
        // Keeps the last 64 bytes so that a tag split between two pieces is found in the next
        // round. The buffer therefore stays within 4 MiB plus 64 bytes, however large the file is.
        if (data.size() > kTail)
            data = data.right(kTail);
    }
    return {};
}

// Goes through UTF-16 so that names with Vietnamese or other non-ASCII letters are converted by
// the path class and not read as bytes of some local code page.
std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

QString causeOf(const std::error_code &ec)
{
    return filewrite::causeText(ec.value(), QString::fromLocal8Bit(ec.message().c_str()));
}

// Makes path a new, empty folder; "" or what went wrong.
QString freshFolder(const QString &path)
{
    // Something at this path that is not the updater's own is reported and left alone; the check
    // has to come before the removal.
    if (const QString why = ForeignFolder(path); !why.isEmpty())
        return why;
    RemoveOwnFolder(path);
    std::error_code ec;
    std::filesystem::create_directory(fsPath(path), ec);
    if (ec)
        return QStringLiteral("Không tạo được thư mục tạm ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") + causeOf(ec) + QLatin1Char('.');
    // create_directory gives no error when a folder is already there, so an empty ec does not
    // prove enough and the result is checked once more.
    if (!IsOwnFolder(path))
        return QStringLiteral("Không tạo được thư mục tạm ") + QDir::toNativeSeparators(path);
    return {};
}

// 64 lower-case hex digits.
bool isSha256(const QString &hex)
{
    // Upper-case digits fail too, so an entry whose hash is written "AB12..." ends up among the
    // refused names in ParseVersionFile.
    if (hex.size() != 64)
        return false;
    for (const QChar c : hex)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

// The profile's key, decoded; empty when it is not 32 bytes of base64.
QByteArray publicKeyBytes(const QString &key)
{
    // Decoding stops at the first character that is not base64, so a damaged key gives an empty
    // result and not a shortened one. Only blanks around the key are forgiven; 32 bytes make 44
    // characters with padding.
    const auto decoded = QByteArray::fromBase64Encoding(key.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return {};
    return decoded.decoded;
}

} // namespace

// Expects text whose signature has been checked, as ReadVersionFile does. Protected names are
// dropped without a word, while entries lacking a usable size or hash are added to refused beside
// those ReadFilePairs rejected.
VersionFile ParseVersionFile(const QString &text)
{
    VersionFile vf;
    vf.read = true;
    vf.version = modNetRenew::VersionOf(text);
    const QVector<modNetRenew::FilePair> pairs = modNetRenew::ReadFilePairs(text, &vf.refused);
    QSet<QString> listed;
    for (const modNetRenew::FilePair &p : pairs) {
        if (IsProtected(p.local))
            continue;
        // Without its length and hash a file could not be checked before the swap.
        if (p.size < 0 || !isSha256(p.sha256)) {
            vf.refused.append(p.local + QStringLiteral(" (thiếu <Size> hoặc <SHA256>)"));
            continue;
        }
        // A name listed twice keeps its first pair, as the list of files does.
        if (listed.contains(p.local))
            continue;
        // Recorded only after the size and hash test, so an incomplete pair does not block a later
        // complete one. If "a.dll" comes first without a hash and then with one, it is refused
        // once and listed once.
        listed.insert(p.local);
        vf.files.append({p.local, p.server, p.sha256, p.size});
    }
    return vf;
}

// Three outcomes: a default VersionFile when the file could not be fetched, one with read and
// untrusted set when the signature check did not pass, and the parsed list otherwise. The timeout
// applies to each of the two fetches, so the wait can be twice as long.
VersionFile ReadVersionFile(const QUrl &updateFolder, const QString &programFolder, int timeoutMs)
{
    bool ok = false;
    const QByteArray text = modNetRenew::FetchSmallFile(updateFolder.resolved(QUrl(QLatin1String(kVersionFileName))), timeoutMs, &ok);
    if (!ok)
        return {};
    const QString profilePath = QDir(programFolder).filePath(QLatin1String(kProfileName));
    const QString key = InstitutionProfile::load(profilePath).UpdateKey;
    QByteArray signature;
    // Without a usable key the signature is not fetched. ok is then still true from the first
    // fetch and signature is empty, which does no harm because CheckSignature reports the key's
    // problem before it looks at the signature.
    if (!publicKeyBytes(key).isEmpty())
        signature = modNetRenew::FetchSmallFile(updateFolder.resolved(QUrl(QLatin1String(kSignatureFileName))), timeoutMs, &ok);
    // A failed signature fetch is passed on as an empty signature and so becomes NoSignature.
    const Trust trust = CheckSignature(text, ok ? signature : QByteArray(), key);
    if (trust != Trust::Verified) {
        VersionFile vf;
        vf.read = true;
        // Nothing of the unverified text is copied out: version and files stay empty, and the
        // caller gets just the reason.
        vf.untrusted = TrustText(trust, profilePath);
        return vf;
    }
    // Parses the very bytes that were verified. Fetching the file again here would break the link
    // between signature and content.
    return ParseVersionFile(QString::fromUtf8(text));
}

QByteArray SignatureBytes(const QByteArray &file)
{
    // A raw signature is recognised by its length of 64 bytes alone. The base64 form of 64 bytes
    // has 88 characters with padding, so the two forms do not collide.
    if (file.size() == crypto_sign_BYTES)
        return file;
    // base64 tools wrap their output: whitespace anywhere is no part of it.
    QByteArray text;
    text.reserve(file.size());
    for (const char c : file)
        if (!std::isspace(static_cast<unsigned char>(c)))
            text.append(c);
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_BYTES)
        return {};
    return decoded.decoded;
}

// The order of the tests decides which cause the user is told: first the key, then the signature's
// presence, then its form, and last whether it matches. Only the final comparison can give
// Verified.
Trust CheckSignature(const QByteArray &data, const QByteArray &signature, const QString &publicKey)
{
    if (publicKey.trimmed().isEmpty())
        return Trust::NoKey;
    const QByteArray key = publicKeyBytes(publicKey);
    if (key.isEmpty())
        return Trust::BadKey;
    if (signature.isEmpty())
        return Trust::NoSignature;
    const QByteArray sig = SignatureBytes(signature);
    if (sig.isEmpty())
        return Trust::MalformedSignature;
    // sodium_init may be called repeatedly: it returns 1 when the library is already set up, and
    // only a negative value is a failure. A failure counts as a bad signature, so it cannot let an
    // update through.
    if (sodium_init() < 0)
        return Trust::BadSignature;
    // The signature covers the data byte for byte, so even a changed line ending in the version
    // file makes this fail.
    const int rc = crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(sig.constData()),
                                               reinterpret_cast<const unsigned char *>(data.constData()), quint64(data.size()),
                                               reinterpret_cast<const unsigned char *>(key.constData()));
    return rc == 0 ? Trust::Verified : Trust::BadSignature;
}

QString TrustText(Trust trust, const QString &profilePath)
{
    // Added to the messages that a new key can cure: none, invalid, or not matching. A missing or
    // malformed signature file lies with the server, so those two texts go without it.
    const QString how = QStringLiteral("Ghi khóa công khai do nơi phát hành bản cập nhật cung cấp (base64) vào dòng UpdateKey= của mục [PROFILE] "
                                       "trong tệp ")
                        + QDir::toNativeSeparators(profilePath) + QStringLiteral(" rồi kết nối lại.");
    switch (trust) {
    case Trust::Verified:
        return {};
    case Trust::NoKey:
        return QStringLiteral("Chưa có khóa kiểm tra bản cập nhật nên không cập nhật được.\r\n") + how;
    case Trust::BadKey:
        return QStringLiteral("Khóa kiểm tra bản cập nhật (UpdateKey) không hợp lệ: phải là 32 byte viết theo base64.\r\n") + how;
    case Trust::NoSignature:
        return QStringLiteral("Máy chủ cập nhật không có chữ ký ") + QLatin1String(kSignatureFileName)
               + QStringLiteral(" của tệp phiên bản: không cập nhật gì.");
    case Trust::MalformedSignature:
        return QStringLiteral("Tệp chữ ký ") + QLatin1String(kSignatureFileName)
               + QStringLiteral(" trên máy chủ cập nhật không đúng dạng (phải là 64 byte, hoặc 64 byte viết theo base64): "
                                "không cập nhật gì.");
    case Trust::BadSignature:
        // Leaves the switch for the text below it, which thereby also answers for a value outside
        // the enum.
        break;
    }
    return QStringLiteral("Chữ ký của tệp phiên bản ") + QLatin1String(kVersionFileName)
           + QStringLiteral(" không khớp với khóa UpdateKey: tệp đã bị thay đổi hoặc được ký bằng khóa khác. Không cập nhật gì.\r\n"
                            "Nếu nơi phát hành đã đổi khóa: ")
           + how;
}

// Compares the main program's names without regard to case, so "CADMOSTEL.EXE" is left out of
// FolderListing as well.
bool IsSkipped(const QString &name)
{
    return IsProtected(name) || mainProgramNames().contains(name, Qt::CaseInsensitive);
}

QStringList FolderListing(const QString &programFolder)
{
    QStringList out;
    // Takes only files directly in the folder, sorted by name; subfolders are not entered and
    // hidden files are not listed.
    const QStringList files = QDir(programFolder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &f : files)
        if (!IsSkipped(f))
            out << f;
    return out;
}

// File1 is the name in the program folder, File2 the one on the server. A name that is not in the
// list is taken to be the same on both sides.
QString UpdServerFileName(const QString &name, const QVector<FileEntry> &files)
{
    for (const FileEntry &e : files)
        if (e.File1 == name)
            return e.File2;
    return name;
}

QUrl DownloadUrl(const QUrl &updateFolder, const QString &serverName)
{
    QUrl url = updateFolder;
    // The path is decoded first because it is set again in decoded mode below; a "%20" taken over
    // as it stands would become "%2520". For example, folder "/upd" and name "a#1.dll" give
    // "/upd/a%231.dll".
    QString path = url.path(QUrl::FullyDecoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // Decoded mode: "#", "?", "%" and blanks in the name are encoded, never read as URL syntax.
    url.setPath(path + serverName, QUrl::DecodedMode);
    // A null string removes the query together with its "?", and the fragment likewise, so nothing
    // of the folder's address trails after the file name.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// False means the name is not in the list, and nothing was changed.
bool MarkDone(QVector<FileEntry> &files, const QString &name)
{
    for (FileEntry &e : files)
        if (e.File1 == name) {
            e.Done = true;
            return true;
        }
    return false;
}

// An empty list counts as done, so a caller that needs at least one file has to test for that
// itself.
bool UpdAllFilesDone(const QVector<FileEntry> &files)
{
    for (const FileEntry &e : files)
        if (!e.Done)
            return false;
    return true;
}

QString PercentText(qint64 curBytes, qint64 maxBytes)
{
    if (maxBytes <= 0)
        return {};
    // 512 of 2048 bytes give "25%". Rounding can show "100%" early: 999 of 1000 bytes are 99.9 and
    // already read so. A total of zero or less gives no text at all.
    return QString::number(qRound64(double(curBytes) * 100.0 / double(maxBytes))) + QLatin1Char('%');
}

QString RemainText(qint64 curBytes, qint64 maxBytes)
{
    // Held at zero when more arrives than was announced, or when the total is unknown.
    const qint64 r = std::max<qint64>(0, maxBytes - curBytes);
    // Below 1 MiB the text is in KB with one decimal: 1536 bytes left read "1.5 KB", and 1572864
    // read "1.50 MB".
    if (r < (qint64(1) << 20))
        return QString::number(double(r) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(r) / 1048576.0, 'f', 2) + QStringLiteral(" MB");
}

QString LocalVersionOf(const QString &programFolder)
{
    for (const QString &name : mainProgramNames()) {
        const QString path = QDir(programFolder).filePath(name);
        // The first existing file settles it, even when it carries no version; the other name is
        // then not tried and the result is empty.
        if (QFileInfo(path).isFile())
            return versionInFile(path);
    }
    return {};
}

bool ServerIsNewer(const QString &serverVersion, const QString &localVersion)
{
    // With no local version known, a server version that is not blank counts as newer; two blank
    // ones do not.
    if (localVersion.trimmed().isEmpty())
        return !serverVersion.trimmed().isEmpty();
    return modNetRenew::IsNewer(serverVersion, localVersion);
}

// An empty result means there is no objection. Equal versions pass, so the installed version can
// be fetched again; only a malformed or lower server version is refused.
QString OlderVersionRefusal(const QString &serverVersion, const QString &localVersion)
{
    const QString server = serverVersion.trimmed();
    const QString local = localVersion.trimmed();
    if (local.isEmpty())
        return {};
    if (!version::isWellFormed(server))
        return QStringLiteral("Phiên bản trên máy chủ cập nhật (") + server
               + QStringLiteral(") không hợp lệ.\r\nKhông cập nhật gì.");
    if (version::compare(server, local) >= 0)
        return {};
    return QStringLiteral("Phiên bản trên máy chủ cập nhật là ") + server + QStringLiteral(", cũ hơn phiên bản hiện đang sử dụng ")
           + local + QStringLiteral(".\r\nKhông thể cập nhật về phiên bản cũ hơn.");
}

bool AnLienheTacgia(const QString &programFolder)
{
    const IniFile f(QDir(programFolder).filePath(QStringLiteral("Cadmostel.profile")));
    // A missing entry reads as an empty string and so as false. Case and surrounding blanks do not
    // matter.
    const QString v = f.read(QStringLiteral("PROFILE"), QStringLiteral("AnLienheTacgia"), QString()).trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("-1");
}

bool MainProgramRunning(const QString &programFolder)
{
    // A check set from outside replaces the look through /proc entirely. That look is compiled
    // only for Linux; on other systems the answer is false unless a check is set.
    if (mainProgramCheck())
        return mainProgramCheck()(programFolder);
#ifdef Q_OS_LINUX
    // A process whose program file is this folder's main program.
    QStringList targets;
    // canonicalFilePath is empty for a name that does not exist, so targets usually holds an empty
    // string too. The isEmpty test in the loop below is what keeps an unreadable process link from
    // matching it.
    for (const QString &name : mainProgramNames())
        targets << QFileInfo(QDir(programFolder).filePath(name)).canonicalFilePath();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        // /proc also holds folders such as "sys" and "net"; only those named by a number are
        // processes.
        if (!numeric)
            continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget();
        if (!exe.isEmpty() && targets.contains(exe))
            return true;
    }
#endif
    return false;
}

// Passing an empty function brings the built-in look back.
void setMainProgramCheck(std::function<bool(const QString &)> check)
{
    mainProgramCheck() = std::move(check);
}

// The hook runs inside SwapIn, while the swap lock is held and between file moves. An empty
// function turns it off.
void setSwapStepHook(std::function<void(const QString &, const QString &)> hook)
{
    swapStepHook() = std::move(hook);
}

// Must have succeeded before the first download. On success the staging folder exists and is
// empty, so no file of an earlier batch can be taken for one of this batch. The lock is local to
// this function; SwapIn takes its own later.
QString PrepareStaging(const QString &programFolder)
{
    // Both are checked before anything is removed or fetched.
    for (const QString &folder : {StagingFolder(programFolder), BackupFolder(programFolder)})
        if (const QString why = ForeignFolder(folder); !why.isEmpty())
            return why;
    // Nothing is fetched that could not be swapped in: the lock is taken
    // (a lock left behind removed, or said why not) before the first download.
    const SwapLock lock(programFolder);
    if (!lock.problem().isEmpty())
        return lock.problem();
    // A swap cut short is put back before its folders go.
    if (const QString why = RecoverSwap(programFolder); !why.isEmpty())
        return why;
    return freshFolder(StagingFolder(programFolder));
}

// False means a swap is running and nothing was touched; ClearStaging then leaves the backup alone
// as well.
bool DropStaging(const QString &programFolder)
{
    // The staging folder is a running swap's own while one runs; else what
    // it holds is of no use, whether or not a swap left something to put back.
    if (!SwapRunning(programFolder).isEmpty())
        return false;
    RemoveOwnFolder(StagingFolder(programFolder));
    return true;
}

void ClearStaging(const QString &programFolder)
{
    // The backup may hold the only copies of the old files, so it goes last, and only when
    // RecoverSwap reports no problem.
    if (DropStaging(programFolder) && RecoverSwap(programFolder).isEmpty())
        RemoveOwnFolder(BackupFolder(programFolder));
}

// names are the files to replace, each already in the staging folder. Checks come first, then
// backup folder and journal, then the moves, and last the closing journal entry. The result is
// empty on success, else a message that also says what state the program folder is in once the
// swap had begun. Sizes and hashes are not compared here.
QString SwapIn(const QString &programFolder, const QStringList &names)
{
    const QDir program(programFolder);
    const QDir staging(StagingFolder(programFolder));
    const QDir backup(BackupFolder(programFolder));
    if (!IsOwnFolder(staging.path())) {
        // Tells a folder that is simply missing from something foreign standing in its place,
        // which has its own message.
        const QString why = ForeignFolder(staging.path());
        return why.isEmpty() ? QStringLiteral("Không tìm thấy thư mục tạm ") + QDir::toNativeSeparators(staging.path()) : why;
    }
    // No other program puts files back or moves them while this swap runs.
    const SwapLock lock(programFolder);
    if (!lock.problem().isEmpty())
        return lock.problem();
    // What an earlier swap left is put back before this one begins.
    if (const QString why = RecoverSwap(programFolder); !why.isEmpty())
        return why;
    QVector<JournalEntry> entries;
    // The whole list is checked before the first move, so one bad name in ten stops the swap with
    // the other nine files untouched as well.
    for (const QString &name : names) {
        if (!modNetRenew::IsPlainFileName(name) || IsProtected(name) || !QFileInfo(staging.filePath(name)).isFile())
            return QStringLiteral("Tệp tin ") + name + QStringLiteral(" không được cập nhật.");
        if (QFileInfo(program.filePath(name)).isDir())
            return QStringLiteral("Không thay được thư mục ") + program.filePath(name) + QStringLiteral(" bằng một tệp tin.");
        // Whether an old file exists must be noted now: after the rename the name exists in either
        // case. The flag decides below about rights and backup, and it goes into the journal.
        entries.append({name, PathExists(program.filePath(name))});
    }
    // True only for failures before the loop that moves files; from there on fail gives the
    // closing words.
    const QString untouched = QStringLiteral("\r\nKhông tệp tin nào của chương trình bị thay đổi.");
    if (const QString why = freshFolder(backup.path()); !why.isEmpty())
        return why + untouched;
    // No file moves before the journal that names them is on disk.
    if (const QString why = WriteJournal(programFolder, QStringLiteral("swap"), entries); !why.isEmpty()) {
        // Nothing has moved yet, so a half-written journal is removed and no recovery is needed.
        QFile::remove(JournalPath(programFolder));
        RemoveOwnFolder(backup.path());
        return why + untouched;
    }
    swapStep(QStringLiteral("journal"));

    // Puts back what moved so far and says why the swap stopped, and what the folder now is.
    const auto fail = [&](const QString &why) {
        const QString undo = RecoverSwap(programFolder, nullptr, Run::This);
        return undo.isEmpty() ? why + QStringLiteral("\r\nCác tệp tin cũ đã được khôi phục: chương trình vẫn là phiên bản trước khi cập nhật.")
                              : why + QStringLiteral("\r\n") + undo;
    };
    const auto permissionsOf = [](const QString &path) {
        std::error_code ec;
        return std::filesystem::status(fsPath(path), ec).permissions();
    };
    // Each file goes through three steps in this order: rights on the staged file, backup of the
    // old one, rename. With the rights set first, the new file does not appear under its final
    // name with the wrong ones.
    for (const JournalEntry &e : std::as_const(entries)) {
        const QString target = program.filePath(e.name);
        const QString staged = staging.filePath(e.name);
        const QString old = backup.filePath(e.name);
        const QString shown = QDir::toNativeSeparators(target);
        // The new file keeps the rights of the one it replaces; a new main program can run.
        std::error_code ec;
        if (e.hadOld)
            std::filesystem::permissions(fsPath(staged), permissionsOf(target), ec);
        else if (mainProgramNames().contains(e.name, Qt::CaseInsensitive))
            std::filesystem::permissions(fsPath(staged),
                                         std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec
                                             | std::filesystem::perms::others_exec,
                                         std::filesystem::perm_options::add, ec);
        if (ec)
            return fail(QStringLiteral("Không đặt được quyền cho tệp tin ") + shown + QStringLiteral(": ") + causeOf(ec) + QLatin1Char('.'));
        if (e.hadOld) {
            // The old file stays in its place while its copy is kept: a link, or a copy where links are not had.
            std::filesystem::create_hard_link(fsPath(target), fsPath(old), ec);
            if (ec) {
                // A failed link is not yet an error; the copy decides. It is written under a
                // "-part" name and renamed when complete, so a copy cut short is not mistaken for
                // a backup.
                ec.clear();
                const QString part = old + QStringLiteral(".netrenew-part");
                std::filesystem::copy_file(fsPath(target), fsPath(part), ec);
                if (!ec)
                    std::filesystem::rename(fsPath(part), fsPath(old), ec);
                if (ec)
                    QFile::remove(part);
            }
            if (ec)
                return fail(QStringLiteral("Không sao lưu được tệp tin ") + shown + QStringLiteral(": ") + causeOf(ec) + QLatin1Char('.'));
            swapStep(QStringLiteral("backup"), e.name);
        }
        // One rename: the name holds the old file or the new one, never nothing.
        std::filesystem::rename(fsPath(staged), fsPath(target), ec);
        if (ec)
            return fail(QStringLiteral("Không ghi được tệp tin ") + shown + QStringLiteral(": ") + causeOf(ec) + QLatin1Char('.'));
        swapStep(QStringLiteral("replace"), e.name);
    }
    // The swap counts as done only with this entry. If it cannot be written, the old files are put
    // back although the new ones are all in place.
    if (const QString why = WriteJournal(programFolder, QStringLiteral("ended"), {}); !why.isEmpty())
        return fail(why);
    swapStep(QStringLiteral("ended"));
    ClearStaging(programFolder);
    return {};
}

bool UpdMsgQuestion(const QString &text)
{
    // Override cursors are stacked and each call takes off one, so the loop runs until the normal
    // pointer shows over the question. The busy cursor is not put back afterwards.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    const int answer = controls::uniMsg(text, QString::fromLatin1(kTitle), controls::MsgYesNoButtons | controls::MsgIconQuestion, true);
    // Handles waiting events, such as repainting where the box stood, before the caller goes on.
    // Other handlers can run here, so state read before the question may have changed.
    QCoreApplication::processEvents();
    // Any answer but Yes counts as No.
    return answer == controls::AnsYes;
}

// Takes off the busy cursor as UpdMsgQuestion does; UpdMsgInfo and UpdMsgWarning leave it as it
// is.
void UpdMsgError(const QString &text)
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    controls::uniMsg(text, QString::fromLatin1(kTitle), controls::MsgIconStop, true);
}

void UpdMsgInfo(const QString &text)
{
    controls::uniMsg(text, QString::fromLatin1(kTitle), controls::MsgIconInformation, true);
}

void UpdMsgWarning(const QString &text)
{
    controls::uniMsg(text, QString::fromLatin1(kTitle), controls::MsgIconExclamation, true);
}

} // namespace modUpdate
