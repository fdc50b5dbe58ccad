#include "updater/modUpdate.h"

#include "shared/Ini.h"
#include "shared/Profile.h"
#include "shared/Version.h"
#include "shared/controls/MessageBox.h"
#include "shared/modNetRenew.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <sodium.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace modUpdate {

namespace {

// The workstation's own files and the installation's tools, which no update replaces.
const QSet<QString> &protectedNames()
{
    static const QSet<QString> names{
        QStringLiteral("cadmostel.ini"),
        QStringLiteral("cadmostel.log"),
        QStringLiteral("cadmostel.profile"),
        QStringLiteral("cadmostelnetrenew"),
        QStringLiteral("cadmostelnetrenew.exe"),
        QStringLiteral("uninst.exe"),
        QStringLiteral("quan ly dao tao tin chi cadmostel.url"),
        QStringLiteral(".netrenew-journal"),
    };
    return names;
}

// The local databases: a name that begins with one of these is the database
// or one of its journals (-journal, -wal, -shm), which SQLite would replay.
const QStringList &databasePrefixes()
{
    static const QStringList prefixes{QStringLiteral("cadmostel.db"), QStringLiteral("cadmostel.local.db"),
                                      QStringLiteral("cadmostel.mdb")};
    return prefixes;
}

// The main program's file, on either kind of system.
const QStringList &mainProgramNames()
{
    static const QStringList names{QStringLiteral("Cadmostel"), QStringLiteral("Cadmostel.exe")};
    return names;
}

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
        for (qsizetype at = data.indexOf(tag); at >= 0; at = data.indexOf(tag, at + 1)) {
            const qsizetype start = at + tag.size();
            qsizetype end = start;
            while (end < data.size() && end - start < 40
                   && (std::isdigit(static_cast<unsigned char>(data.at(end))) || data.at(end) == '.'))
                ++end;
            if (end < data.size() && data.at(end) == '\0') {
                const QString v = QString::fromLatin1(data.mid(start, end - start));
                if (version::isWellFormed(v))
                    return v;
            }
        }
        if (data.size() > kTail)
            data = data.right(kTail);
    }
    return {};
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

// True when path is a folder itself (not a link to one) and belongs to this user.
bool isOwnFolder(const QString &path)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(fsPath(path), ec)))
        return false;
#ifdef Q_OS_UNIX
    return QFileInfo(path).ownerId() == uint(::geteuid());
#else
    return true;
#endif
}

bool pathExists(const QString &path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(fsPath(path), ec));
}

// "" when path is absent or a plain folder of this user, else why it may not be used.
QString foreignFolder(const QString &path)
{
    if (!pathExists(path) || isOwnFolder(path))
        return {};
    return QStringLiteral("Thư mục tạm ") + QDir::toNativeSeparators(path)
           + QStringLiteral(" đã có nhưng không phải là thư mục của chương trình (một liên kết, một tệp tin hoặc thư mục của người khác).\r\n"
                            "Hãy xóa nó rồi cập nhật lại.");
}

// Removes a plain folder of this user with what it holds; links inside are
// removed, never followed. Anything else at path is left alone.
void removeOwnFolder(const QString &path)
{
    if (!isOwnFolder(path))
        return;
    std::error_code ec;
    std::filesystem::remove_all(fsPath(path), ec);
}

// Makes path a new, empty folder; "" or what went wrong.
QString freshFolder(const QString &path)
{
    if (const QString why = foreignFolder(path); !why.isEmpty())
        return why;
    removeOwnFolder(path);
    if (!QDir().mkdir(path) || !isOwnFolder(path))
        return QStringLiteral("Không tạo được thư mục tạm ") + QDir::toNativeSeparators(path);
    return {};
}

// 64 lower-case hex digits.
bool isSha256(const QString &hex)
{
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
    const auto decoded = QByteArray::fromBase64Encoding(key.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return {};
    return decoded.decoded;
}

} // namespace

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
        listed.insert(p.local);
        vf.files.append({p.local, p.server, p.sha256, p.size});
    }
    return vf;
}

VersionFile ReadVersionFile(const QUrl &updateFolder, const QString &programFolder, int timeoutMs)
{
    bool ok = false;
    const QByteArray text = modNetRenew::FetchSmallFile(updateFolder.resolved(QUrl(QLatin1String(kVersionFileName))), timeoutMs, &ok);
    if (!ok)
        return {};
    const QString profilePath = QDir(programFolder).filePath(QLatin1String(kProfileName));
    const QString key = InstitutionProfile::load(profilePath).UpdateKey;
    QByteArray signature;
    if (!publicKeyBytes(key).isEmpty())
        signature = modNetRenew::FetchSmallFile(updateFolder.resolved(QUrl(QLatin1String(kSignatureFileName))), timeoutMs, &ok);
    const Trust trust = CheckSignature(text, ok ? signature : QByteArray(), key);
    if (trust != Trust::Verified) {
        VersionFile vf;
        vf.read = true;
        vf.untrusted = TrustText(trust, profilePath);
        return vf;
    }
    return ParseVersionFile(QString::fromUtf8(text));
}

QByteArray SignatureBytes(const QByteArray &file)
{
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
    if (sodium_init() < 0)
        return Trust::BadSignature;
    const int rc = crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(sig.constData()),
                                               reinterpret_cast<const unsigned char *>(data.constData()), quint64(data.size()),
                                               reinterpret_cast<const unsigned char *>(key.constData()));
    return rc == 0 ? Trust::Verified : Trust::BadSignature;
}

QString TrustText(Trust trust, const QString &profilePath)
{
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
        break;
    }
    return QStringLiteral("Chữ ký của tệp phiên bản ") + QLatin1String(kVersionFileName)
           + QStringLiteral(" không khớp với khóa UpdateKey: tệp đã bị thay đổi hoặc được ký bằng khóa khác. Không cập nhật gì.\r\n"
                            "Nếu nơi phát hành đã đổi khóa: ")
           + how;
}

bool IsSkipped(const QString &name)
{
    return IsProtected(name) || mainProgramNames().contains(name, Qt::CaseInsensitive);
}

bool IsProtected(const QString &name)
{
    const QString lower = name.toLower();
    if (protectedNames().contains(lower))
        return true;
    for (const QString &prefix : databasePrefixes())
        if (lower.startsWith(prefix))
            return true;
    return false;
}

QStringList FolderListing(const QString &programFolder)
{
    QStringList out;
    const QStringList files = QDir(programFolder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &f : files)
        if (!IsSkipped(f))
            out << f;
    return out;
}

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
    QString path = url.path(QUrl::FullyDecoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // Decoded mode: "#", "?", "%" and blanks in the name are encoded, never read as URL syntax.
    url.setPath(path + serverName, QUrl::DecodedMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

bool MarkDone(QVector<FileEntry> &files, const QString &name)
{
    for (FileEntry &e : files)
        if (e.File1 == name) {
            e.Done = true;
            return true;
        }
    return false;
}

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
    return QString::number(qRound64(double(curBytes) * 100.0 / double(maxBytes))) + QLatin1Char('%');
}

QString RemainText(qint64 curBytes, qint64 maxBytes)
{
    const qint64 r = std::max<qint64>(0, maxBytes - curBytes);
    if (r < (qint64(1) << 20))
        return QString::number(double(r) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(r) / 1048576.0, 'f', 2) + QStringLiteral(" MB");
}

QString LocalVersionOf(const QString &programFolder)
{
    for (const QString &name : mainProgramNames()) {
        const QString path = QDir(programFolder).filePath(name);
        if (QFileInfo(path).isFile())
            return versionInFile(path);
    }
    return {};
}

bool ServerIsNewer(const QString &serverVersion, const QString &localVersion)
{
    if (localVersion.trimmed().isEmpty())
        return !serverVersion.trimmed().isEmpty();
    return modNetRenew::IsNewer(serverVersion, localVersion);
}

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
    const QString v = f.read(QStringLiteral("PROFILE"), QStringLiteral("AnLienheTacgia"), QString()).trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("-1");
}

bool MainProgramRunning(const QString &programFolder)
{
    if (mainProgramCheck())
        return mainProgramCheck()(programFolder);
#ifdef Q_OS_LINUX
    // A process whose program file is this folder's main program.
    QStringList targets;
    for (const QString &name : mainProgramNames())
        targets << QFileInfo(QDir(programFolder).filePath(name)).canonicalFilePath();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget();
        if (!exe.isEmpty() && targets.contains(exe))
            return true;
    }
#endif
    return false;
}

void setMainProgramCheck(std::function<bool(const QString &)> check)
{
    mainProgramCheck() = std::move(check);
}

QString StagingFolder(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral(".netrenew-staging"));
}

QString BackupFolder(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral(".netrenew-backup"));
}

namespace {

// The swap's journal lies in the program folder (a protected name, never
// listed): its first line is "swap" while files move and "ended" once all
// did; each other line is "1" or "0" (the file was there before), a tab and
// the file's name.
QString journalPath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral(".netrenew-journal"));
}

// A copy being made in the backup folder, never put back half made.
constexpr const char *kPartSuffix = ".netrenew-part";

struct JournalEntry {
    QString name;
    bool hadOld = true;
};

bool writeJournal(const QString &programFolder, const QString &state, const QVector<JournalEntry> &entries)
{
    QString text = state + QLatin1Char('\n');
    for (const JournalEntry &e : entries)
        text += (e.hadOld ? QStringLiteral("1\t") : QStringLiteral("0\t")) + e.name + QLatin1Char('\n');
    QSaveFile f(journalPath(programFolder));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    return f.commit();
}

// The journal's state ("" when there is none) and its entries.
QString readJournal(const QString &programFolder, QVector<JournalEntry> *entries)
{
    QFile f(journalPath(programFolder));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.size() > 2 && line.at(1) == QLatin1Char('\t'))
            entries->append({line.mid(2), line.at(0) != QLatin1Char('0')});
    }
    return lines.first();
}

QString errorText(const std::error_code &ec)
{
    return QString::fromLocal8Bit(ec.message().c_str());
}

} // namespace

QString RecoverSwap(const QString &programFolder, bool *restored)
{
    if (restored)
        *restored = false;
    const QDir program(programFolder);
    const QString backup = BackupFolder(programFolder);
    const QString journal = journalPath(programFolder);
    if (!pathExists(backup)) {
        QFile::remove(journal);
        return {};
    }
    if (const QString why = foreignFolder(backup); !why.isEmpty())
        return why;
    QVector<JournalEntry> entries;
    const QString state = readJournal(programFolder, &entries);
    if (state != QLatin1String("ended")) {
        // Without a journal the backup folder's files are what a swap took
        // out: each goes back; with one, the files it added go too.
        if (state.isEmpty())
            for (const QString &name : QDir(backup).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                if (!name.endsWith(QLatin1String(kPartSuffix)))
                    entries.append({name, true});
        QStringList failed;
        for (const JournalEntry &e : std::as_const(entries)) {
            if (!modNetRenew::IsPlainFileName(e.name) || IsProtected(e.name))
                continue;
            const QString old = QDir(backup).filePath(e.name);
            const QString target = program.filePath(e.name);
            std::error_code ec;
            if (e.hadOld) {
                std::error_code kind;
                if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(fsPath(old), kind))
                    && !std::filesystem::is_symlink(std::filesystem::symlink_status(fsPath(old), kind)))
                    continue; // the swap never reached it: the old file is still in place
                std::filesystem::rename(fsPath(old), fsPath(target), ec);
                if (ec)
                    failed << e.name + QStringLiteral(": ") + errorText(ec);
                else if (restored)
                    *restored = true;
            } else if (pathExists(target) && !QFileInfo(target).isDir()) {
                std::filesystem::remove(fsPath(target), ec);
                if (ec)
                    failed << e.name + QStringLiteral(": ") + errorText(ec);
                else if (restored)
                    *restored = true;
            }
        }
        if (!failed.isEmpty())
            return QStringLiteral("Lần cập nhật trước bị ngắt giữa chừng và không khôi phục được các tệp tin cũ từ thư mục ")
                   + QDir::toNativeSeparators(backup) + QStringLiteral(":\r\n") + failed.join(QStringLiteral("\r\n"))
                   + QStringLiteral("\r\nHãy chép các tệp tin đó từ thư mục này vào thư mục chương trình rồi cập nhật lại.");
    }
    removeOwnFolder(backup);
    if (!pathExists(backup))
        QFile::remove(journal);
    return {};
}

void setSwapStepHook(std::function<void(const QString &, const QString &)> hook)
{
    swapStepHook() = std::move(hook);
}

QString PrepareStaging(const QString &programFolder)
{
    // Both are checked before anything is removed or fetched.
    for (const QString &folder : {StagingFolder(programFolder), BackupFolder(programFolder)})
        if (const QString why = foreignFolder(folder); !why.isEmpty())
            return why;
    // A swap cut short is put back before its folders go.
    if (const QString why = RecoverSwap(programFolder); !why.isEmpty())
        return why;
    return freshFolder(StagingFolder(programFolder));
}

void ClearStaging(const QString &programFolder)
{
    if (!RecoverSwap(programFolder).isEmpty())
        return;
    removeOwnFolder(StagingFolder(programFolder));
    removeOwnFolder(BackupFolder(programFolder));
}

QString SwapIn(const QString &programFolder, const QStringList &names)
{
    const QDir program(programFolder);
    const QDir staging(StagingFolder(programFolder));
    const QDir backup(BackupFolder(programFolder));
    if (!isOwnFolder(staging.path())) {
        const QString why = foreignFolder(staging.path());
        return why.isEmpty() ? QStringLiteral("Không tìm thấy thư mục tạm ") + QDir::toNativeSeparators(staging.path()) : why;
    }
    // What an earlier swap left is put back before this one begins.
    if (const QString why = RecoverSwap(programFolder); !why.isEmpty())
        return why;
    QVector<JournalEntry> entries;
    for (const QString &name : names) {
        if (!modNetRenew::IsPlainFileName(name) || IsProtected(name) || !QFileInfo(staging.filePath(name)).isFile())
            return QStringLiteral("Tệp tin ") + name + QStringLiteral(" không được cập nhật.");
        if (QFileInfo(program.filePath(name)).isDir())
            return QStringLiteral("Không thay được thư mục ") + program.filePath(name) + QStringLiteral(" bằng một tệp tin.");
        entries.append({name, pathExists(program.filePath(name))});
    }
    if (const QString why = freshFolder(backup.path()); !why.isEmpty())
        return why;
    if (!writeJournal(programFolder, QStringLiteral("swap"), entries)) {
        removeOwnFolder(backup.path());
        return QStringLiteral("Không ghi được tệp tin ") + QDir::toNativeSeparators(journalPath(programFolder));
    }
    swapStep(QStringLiteral("journal"));

    // Puts back what moved so far and says why the swap stopped.
    const auto fail = [&](const QString &why) {
        const QString undo = RecoverSwap(programFolder);
        return undo.isEmpty() ? why : why + QStringLiteral("\r\n") + undo;
    };
    for (const JournalEntry &e : std::as_const(entries)) {
        const QString target = program.filePath(e.name);
        const QString staged = staging.filePath(e.name);
        const QString old = backup.filePath(e.name);
        // The new file keeps the rights of the one it replaces; a new main program can run.
        if (e.hadOld)
            QFile::setPermissions(staged, QFileInfo(target).permissions());
        else if (mainProgramNames().contains(e.name, Qt::CaseInsensitive))
            QFile::setPermissions(staged, QFile::permissions(staged) | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup
                                              | QFile::ExeOther);
        std::error_code ec;
        if (e.hadOld) {
            // The old file stays in its place while its copy is kept: a link, or a copy where links are not had.
            std::filesystem::create_hard_link(fsPath(target), fsPath(old), ec);
            if (ec) {
                ec.clear();
                const QString part = old + QLatin1String(kPartSuffix);
                std::filesystem::copy_file(fsPath(target), fsPath(part), ec);
                if (!ec)
                    std::filesystem::rename(fsPath(part), fsPath(old), ec);
            }
            if (ec)
                return fail(QStringLiteral("Tệp tin ") + target + QStringLiteral(" có thể đang được mở: ") + errorText(ec));
            swapStep(QStringLiteral("backup"), e.name);
        }
        // One rename: the name holds the old file or the new one, never nothing.
        std::filesystem::rename(fsPath(staged), fsPath(target), ec);
        if (ec)
            return fail(QStringLiteral("Không ghi được tệp tin ") + target + QStringLiteral(": ") + errorText(ec));
        swapStep(QStringLiteral("replace"), e.name);
    }
    if (!writeJournal(programFolder, QStringLiteral("ended"), {}))
        return fail(QStringLiteral("Không ghi được tệp tin ") + QDir::toNativeSeparators(journalPath(programFolder)));
    swapStep(QStringLiteral("ended"));
    ClearStaging(programFolder);
    return {};
}

bool UpdMsgQuestion(const QString &text)
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    const int answer = controls::uniMsg(text, QString::fromLatin1(kTitle), controls::MsgYesNoButtons | controls::MsgIconQuestion, true);
    QCoreApplication::processEvents();
    return answer == controls::AnsYes;
}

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
