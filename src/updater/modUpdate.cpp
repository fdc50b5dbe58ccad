#include "updater/modUpdate.h"

#include "shared/Ini.h"
#include "shared/Version.h"
#include "shared/controls/MessageBox.h"
#include "shared/modNetRenew.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cctype>
#include <filesystem>
#include <system_error>

namespace modUpdate {

namespace {

// The workstation's own files and the installation's tools, which no update replaces.
const QSet<QString> &protectedNames()
{
    static const QSet<QString> names{
        QStringLiteral("cadmostel.ini"),
        QStringLiteral("cadmostel.mdb"),
        QStringLiteral("cadmostel.db"),
        QStringLiteral("cadmostel.db-wal"),
        QStringLiteral("cadmostel.db-shm"),
        QStringLiteral("cadmostel.local.db"),
        QStringLiteral("cadmostel.local.db-wal"),
        QStringLiteral("cadmostel.local.db-shm"),
        QStringLiteral("cadmostel.log"),
        QStringLiteral("cadmostel.profile"),
        QStringLiteral("cadmostelnetrenew"),
        QStringLiteral("cadmostelnetrenew.exe"),
        QStringLiteral("uninst.exe"),
        QStringLiteral("quan ly dao tao tin chi cadmostel.url"),
    };
    return names;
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

} // namespace

VersionFile ParseVersionFile(const QString &text)
{
    VersionFile vf;
    vf.read = true;
    vf.version = modNetRenew::VersionOf(text);
    const QVector<modNetRenew::FilePair> pairs = modNetRenew::ReadFilePairs(text, &vf.refused);
    for (const modNetRenew::FilePair &p : pairs)
        if (!IsProtected(p.local))
            vf.files.append({p.local, p.server, p.sha256});
    return vf;
}

VersionFile ReadVersionFile(const QUrl &updateFolder, int timeoutMs)
{
    bool ok = false;
    const QString text = modNetRenew::FetchVersionFile(updateFolder.resolved(QUrl(QStringLiteral("CadmostelNetRenew.xml"))), timeoutMs, &ok);
    if (!ok)
        return {};
    return ParseVersionFile(text);
}

bool IsSkipped(const QString &name)
{
    const QString lower = name.toLower();
    if (protectedNames().contains(lower))
        return true;
    for (const QString &p : mainProgramNames())
        if (lower == p.toLower())
            return true;
    return false;
}

bool IsProtected(const QString &name)
{
    return protectedNames().contains(name.toLower());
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

QStringList DownloadSet(const QStringList &folderFiles, const QVector<FileEntry> &files)
{
    QStringList set = folderFiles;
    for (const FileEntry &e : files)
        if (!set.contains(e.File1, Qt::CaseInsensitive))
            set << e.File1;
    return set;
}

QString UpdServerFileName(const QString &name, const QVector<FileEntry> &files)
{
    for (const FileEntry &e : files)
        if (e.File1.compare(name, Qt::CaseInsensitive) == 0)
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

bool HashMatches(const QVector<FileEntry> &files, const QString &name, const QString &path)
{
    for (const FileEntry &e : files)
        if (e.File1.compare(name, Qt::CaseInsensitive) == 0) {
            if (e.sha256.isEmpty())
                return true;
            QFile f(path);
            QCryptographicHash hash(QCryptographicHash::Sha256);
            return f.open(QIODevice::ReadOnly) && hash.addData(&f) && QString::fromLatin1(hash.result().toHex()) == e.sha256;
        }
    return true;
}

bool MarkDone(QVector<FileEntry> &files, const QString &name)
{
    for (FileEntry &e : files)
        if (e.File1.compare(name, Qt::CaseInsensitive) == 0) {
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

QString PrepareStaging(const QString &programFolder)
{
    ClearStaging(programFolder);
    if (!QDir().mkpath(StagingFolder(programFolder)))
        return QStringLiteral("Không tạo được thư mục tạm ") + StagingFolder(programFolder);
    return {};
}

void ClearStaging(const QString &programFolder)
{
    QDir(StagingFolder(programFolder)).removeRecursively();
    QDir(BackupFolder(programFolder)).removeRecursively();
}

QString SwapIn(const QString &programFolder, const QStringList &names)
{
    const QDir program(programFolder);
    const QDir staging(StagingFolder(programFolder));
    const QDir backup(BackupFolder(programFolder));
    QDir(backup).removeRecursively();
    if (!QDir().mkpath(backup.path()))
        return QStringLiteral("Không tạo được thư mục tạm ") + backup.path();
    for (const QString &name : names)
        if (!modNetRenew::IsPlainFileName(name) || IsProtected(name) || !QFileInfo(staging.filePath(name)).isFile())
            return QStringLiteral("Tệp tin ") + name + QStringLiteral(" không được cập nhật.");

    // Each replaced file goes to the backup folder first, so a failed move can be undone.
    struct Moved {
        QString name;
        bool hadOld = false;
    };
    QVector<Moved> moved;
    auto undo = [&] {
        for (auto it = moved.crbegin(); it != moved.crend(); ++it) {
            std::error_code ec;
            std::filesystem::remove(fsPath(program.filePath(it->name)), ec);
            if (it->hadOld)
                std::filesystem::rename(fsPath(backup.filePath(it->name)), fsPath(program.filePath(it->name)), ec);
        }
    };
    for (const QString &name : names) {
        std::error_code ec;
        const std::filesystem::path target = fsPath(program.filePath(name));
        if (QFileInfo(program.filePath(name)).isDir()) {
            undo();
            return QStringLiteral("Không thay được thư mục ") + program.filePath(name) + QStringLiteral(" bằng một tệp tin.");
        }
        const bool hadOld = std::filesystem::exists(target, ec);
        // The new file keeps the rights of the one it replaces; a new main program can run.
        const QString staged = staging.filePath(name);
        if (hadOld)
            QFile::setPermissions(staged, QFileInfo(program.filePath(name)).permissions());
        else if (mainProgramNames().contains(name, Qt::CaseInsensitive))
            QFile::setPermissions(staged, QFile::permissions(staged) | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup
                                              | QFile::ExeOther);
        if (hadOld) {
            std::filesystem::rename(target, fsPath(backup.filePath(name)), ec);
            if (ec) {
                undo();
                return QStringLiteral("Tệp tin ") + program.filePath(name) + QStringLiteral(" có thể đang được mở: ")
                       + QString::fromStdString(ec.message());
            }
        }
        std::filesystem::rename(fsPath(staged), target, ec);
        if (ec) {
            if (hadOld) {
                std::error_code ec2;
                std::filesystem::rename(fsPath(backup.filePath(name)), target, ec2);
            }
            undo();
            return QStringLiteral("Không ghi được tệp tin ") + program.filePath(name) + QStringLiteral(": ")
                   + QString::fromStdString(ec.message());
        }
        moved.append({name, hadOld});
    }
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
