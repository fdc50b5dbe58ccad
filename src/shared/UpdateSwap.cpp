#include "shared/UpdateSwap.h"

#include "shared/FileWrite.h"
#include "shared/modNetRenew.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstdlib>

#include <filesystem>
#include <system_error>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updateswap {

namespace {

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
        QStringLiteral(".netrenew-lock"),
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

constexpr const char *kJournalName = ".netrenew-journal";
// A copy being made in the backup folder, never put back half made.
constexpr const char *kPartSuffix = ".netrenew-part";

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

QString causeOf(const std::error_code &ec)
{
    return filewrite::causeText(ec.value(), QString::fromLocal8Bit(ec.message().c_str()));
}

enum class State { None, Swap, Ended, Broken };

// The journal's state and entries; Broken when a journal is there but cannot
// be read, is empty, or says something no swap writes.
State readJournal(const QString &programFolder, QVector<JournalEntry> *entries)
{
    const QString path = JournalPath(programFolder);
    if (!PathExists(path))
        return State::None;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return State::Broken;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return State::Broken;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return State::Broken;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.size() < 3 || line.at(1) != QLatin1Char('\t') || (line.at(0) != QLatin1Char('0') && line.at(0) != QLatin1Char('1')))
            return State::Broken;
        entries->append({line.mid(2), line.at(0) == QLatin1Char('1')});
    }
    if (lines.first() == QLatin1String("ended"))
        return State::Ended;
    return lines.first() == QLatin1String("swap") ? State::Swap : State::Broken;
}

// True when both paths hold the same bytes (or are one file): the swap never
// replaced the file whose copy the backup keeps.
bool sameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    if (std::filesystem::equivalent(fsPath(a), fsPath(b), ec))
        return true;
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        const QByteArray pa = fa.read(1 << 20), pb = fb.read(1 << 20);
        if (pa != pb || pa.isEmpty())
            return false;
    }
    return fb.atEnd();
}

// Temporary journals a kill left before the rename: ".netrenew-journal.<tag>.new"
// (".netrenew-journal.XXXXXX" of older versions).
void removeTemporaryJournals(const QString &programFolder)
{
    const QString prefix = QLatin1String(kJournalName) + QLatin1Char('.');
    const QDir program(programFolder);
    for (const QString &name : program.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(program.filePath(name));
}

bool nothingLeft(const QString &programFolder)
{
    return !PathExists(BackupFolder(programFolder)) && !PathExists(JournalPath(programFolder))
           && QDir(programFolder).entryList({QLatin1String(kJournalName) + QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty();
}

struct Held {
    int depth = 0;
    int fd = -1;
};

// One key for a folder however it is named (through a link too): a second
// lock of the same folder in this program is the one it holds.
QString folderKey(const QString &programFolder)
{
    const QFileInfo folder(programFolder);
    return folder.canonicalFilePath().isEmpty() ? folder.absoluteFilePath() : folder.canonicalFilePath();
}

QHash<QString, Held> &heldLocks()
{
    static QHash<QString, Held> held;
    return held;
}

// The program that makes the lock file locks it and writes its owner into it
// at once; a lock that still names no owner and is locked by nobody after
// this long never will (its program was killed, or the power cut, between
// the two).
constexpr qint64 kOwnerGraceMs = 3000;

constexpr const char *kLockName = ".netrenew-lock";

QString lockPath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QLatin1String(kLockName));
}

QByteArray lockName(const QString &path)
{
    return QFile::encodeName(path);
}

QString thisHost()
{
    return QSysInfo::machineHostName();
}

QString thisProgram()
{
    const QString file = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return file.isEmpty() ? QCoreApplication::applicationName() : file;
}

// What a lock file says of its owner: process number, program, host (the
// form QLockFile wrote too, so a lock of an older version reads the same).
struct Owner {
    qint64 pid = 0;
    QString program, host;
    QDateTime since;
    bool named() const { return pid > 0; }
};

Owner readOwner(int fd, const struct stat &st)
{
    Owner o;
    char buffer[4096];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
        const QStringList lines = QString::fromUtf8(buffer, int(n)).split(QLatin1Char('\n'));
        o.pid = lines.value(0).trimmed().toLongLong();
        o.program = lines.value(1).trimmed();
        o.host = lines.value(2).trimmed();
    }
    o.since = QDateTime::fromSecsSinceEpoch(qint64(st.st_mtime));
    return o;
}

QString shownTime(const QDateTime &t)
{
    return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// "chương trình cập nhật CadmostelNetRenew", "chương trình Cadmostel", ...;
// "một ... khác" when it is a program like this one.
QString programName(const Owner &o, bool capital)
{
    QString what = o.program.isEmpty()                                              ? QStringLiteral("một chương trình")
                   : o.program.contains(QLatin1String("NetRenew"), Qt::CaseInsensitive) ? QStringLiteral("chương trình cập nhật ") + o.program
                                                                                       : QStringLiteral("chương trình ") + o.program;
    if (!o.program.isEmpty() && o.program == thisProgram())
        what = QStringLiteral("một ") + what + QStringLiteral(" khác");
    return capital ? what.left(1).toUpper() + what.mid(1) : what;
}

QString busyText(const QString &programFolder, const Owner &o)
{
    QString who = programName(o, true);
    if (o.named())
        who += QStringLiteral(" (tiến trình %1 trên máy %2)").arg(o.pid).arg(o.host.isEmpty() ? thisHost() : o.host);
    return who + QStringLiteral(" đang thay các tệp tin trong thư mục %1 (từ %2).\r\nHãy đợi nó xong rồi thử lại.")
                     .arg(QDir::toNativeSeparators(programFolder), shownTime(o.since));
}

QString ownerText(const Owner &o)
{
    if (!o.named())
        return QStringLiteral("không ghi tên chương trình nào, có từ %1").arg(shownTime(o.since));
    return QStringLiteral("do %1 (tiến trình %2 trên máy %3) tạo lúc %4")
        .arg(programName(o, false), QString::number(o.pid), o.host.isEmpty() ? thisHost() : o.host, shownTime(o.since));
}

QString cannotRemoveText(const QString &path, const Owner &o, int error)
{
    const QString shown = QDir::toNativeSeparators(path);
    return QStringLiteral("Tệp khóa %1 (%2) còn lại từ một lần cập nhật đã dừng, nhưng không xóa được: %3.\r\n"
                          "Hãy nhờ người quản trị máy xóa tệp %1 rồi thử lại.")
        .arg(shown, ownerText(o), filewrite::causeText(error));
}

QString unreadableText(const QString &path, const QDateTime &since, int error)
{
    return QStringLiteral("Tệp khóa %1 (có từ %2) không đọc được: %3, nên không biết chương trình nào giữ nó.\r\n"
                          "Hãy nhờ người quản trị máy xóa tệp %1 rồi thử lại.")
        .arg(QDir::toNativeSeparators(path), shownTime(since), filewrite::causeText(error));
}

QString otherHostText(const QString &path, const Owner &o)
{
    const QString shown = QDir::toNativeSeparators(path);
    return QStringLiteral("Tệp khóa %1 %2. Từ máy này không biết chương trình đó còn chạy hay không.\r\n"
                          "Nếu trên máy %3 không còn chương trình cập nhật nào đang chạy, hãy xóa tệp %1 rồi thử lại.")
        .arg(shown, ownerText(o), o.host);
}

QString notALockText(const QString &path, mode_t mode)
{
    QString kind;
    if (S_ISLNK(mode))
        kind = QStringLiteral("một liên kết");
    else if (S_ISFIFO(mode))
        kind = QStringLiteral("một ống dẫn FIFO");
    else if (S_ISDIR(mode))
        kind = QStringLiteral("một thư mục");
    else
        kind = QStringLiteral("một thiết bị hoặc socket");
    return QStringLiteral("Ở chỗ tệp khóa %1 là %2, không phải một tệp khóa, nên không biết có chương trình nào đang cập nhật hay không.\r\n"
                          "Hãy xóa nó rồi thử lại.")
        .arg(QDir::toNativeSeparators(path), kind);
}

bool sameLockFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when a running program holds fd's file locked. Takes the lock
// (exclusive) when nobody does; *unsupported when the file system keeps no
// such locks, and then a named owner on this host is asked whether it runs.
bool heldByOther(int fd, const Owner &o, bool exclusive)
{
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
        return false;
    if (errno == EWOULDBLOCK)
        return true;
    // No locks here: a living process of the lock's own host still counts.
    return o.named() && (o.host.isEmpty() || o.host == thisHost()) && (::kill(pid_t(o.pid), 0) == 0 || errno == EPERM);
}

struct Taken {
    int fd = -1;
    SwapLock::Refusal refusal = SwapLock::Refusal::None;
    QString problem;
};

// Takes the lock, waiting for a running holder up to busyWaitMs and for an
// owner being written up to the grace, never longer; never opens anything
// but a plain file, never blocks on it.
Taken takeLock(const QString &programFolder, int busyWaitMs)
{
    const QString path = lockPath(programFolder);
    const QByteArray name = lockName(path);
    QElapsedTimer clock;
    clock.start();
    for (int round = 0;; ++round) {
        // A lock file made and removed by others without end: still a bound.
        if (round >= 1000)
            return {-1, SwapLock::Refusal::Busy, busyText(programFolder, Owner{0, {}, {}, QDateTime::currentDateTime()})};
        const int made = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (made >= 0) {
            // Readable by every user, whatever the umask: anyone may judge it.
            ::fchmod(made, 0644);
            // Judges hold it for a moment only.
            while (::flock(made, LOCK_EX) != 0 && errno == EINTR)
                ;
            struct stat mine{}, there{};
            if (::fstat(made, &mine) != 0 || ::lstat(name.constData(), &there) != 0 || !sameLockFile(mine, there)) {
                ::close(made);
                continue;
            }
            const QByteArray owner = QByteArray::number(QCoreApplication::applicationPid()) + '\n' + thisProgram().toUtf8() + '\n'
                                     + thisHost().toUtf8() + '\n';
            // One write: a reader sees the owner whole or none. The lock
            // (flock) holds even when the disk takes no owner.
            [[maybe_unused]] const ssize_t n = ::write(made, owner.constData(), size_t(owner.size()));
            return {made, SwapLock::Refusal::None, {}};
        }
        const int error = errno;
        struct stat st{};
        if (::lstat(name.constData(), &st) != 0) {
            if (errno == ENOENT && error == EEXIST && round < 100)
                continue; // removed meanwhile
            // A folder where no lock file can be made (read-only, not this
            // user's) sees no swap of anyone else either.
            return {};
        }
        if (!S_ISREG(st.st_mode))
            return {-1, SwapLock::Refusal::Left, notALockText(path, st.st_mode)};
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if ((errno == ENOENT || errno == ELOOP) && round < 100)
                continue;
            return {-1, SwapLock::Refusal::Left, unreadableText(path, QDateTime::fromSecsSinceEpoch(qint64(st.st_mtime)), errno)};
        }
        struct stat opened{};
        ::fstat(fd, &opened);
        const Owner owner = readOwner(fd, opened);
        if (heldByOther(fd, owner, true)) {
            ::close(fd);
            if (clock.elapsed() >= busyWaitMs)
                return {-1, SwapLock::Refusal::Busy, busyText(programFolder, owner)};
            QThread::msleep(100);
            continue;
        }
        // Locked by this program now: what it judges is what stays there.
        if (::lstat(name.constData(), &st) != 0 || !sameLockFile(st, opened)) {
            ::close(fd);
            continue;
        }
        if (owner.named() && !owner.host.isEmpty() && owner.host != thisHost()) {
            ::close(fd);
            return {-1, SwapLock::Refusal::Left, otherHostText(path, owner)};
        }
        if (!owner.named()) {
            const qint64 age = std::abs(owner.since.msecsTo(QDateTime::currentDateTime()));
            if (age < kOwnerGraceMs && st.st_size == 0) {
                ::close(fd);
                QThread::msleep(ulong(std::min<qint64>(100, kOwnerGraceMs - age)));
                continue;
            }
        }
        // Its program ended: the lock goes.
        if (::unlink(name.constData()) != 0) {
            const int cause = errno;
            ::close(fd);
            return {-1, SwapLock::Refusal::Left, cannotRemoveText(path, owner, cause)};
        }
        ::close(fd);
    }
}

} // namespace

QString StagingFolder(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral(".netrenew-staging"));
}

QString BackupFolder(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral(".netrenew-backup"));
}

QString JournalPath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QLatin1String(kJournalName));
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

bool IsOwnFolder(const QString &path)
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

bool PathExists(const QString &path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(fsPath(path), ec));
}

QString ForeignFolder(const QString &path)
{
    if (!PathExists(path) || IsOwnFolder(path))
        return {};
    return QStringLiteral("Thư mục tạm ") + QDir::toNativeSeparators(path)
           + QStringLiteral(" đã có nhưng không phải là thư mục của chương trình (một liên kết, một tệp tin hoặc thư mục của người khác).\r\n"
                            "Hãy xóa nó rồi cập nhật lại.");
}

void RemoveOwnFolder(const QString &path)
{
    if (!IsOwnFolder(path))
        return;
    std::error_code ec;
    std::filesystem::remove_all(fsPath(path), ec);
}

QString WriteJournal(const QString &programFolder, const QString &state, const QVector<JournalEntry> &entries)
{
    QString text = state + QLatin1Char('\n');
    for (const JournalEntry &e : entries)
        text += (e.hadOld ? QStringLiteral("1\t") : QStringLiteral("0\t")) + e.name + QLatin1Char('\n');
    if (const filewrite::Written w = filewrite::writeFile(JournalPath(programFolder), text.toUtf8()); !w)
        return w.error;
    // What a recovery will read is what was asked, or no file may move.
    QFile f(JournalPath(programFolder));
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != text.toUtf8())
        return QStringLiteral("Tệp tin %1 ghi ra không đọc lại được đúng.").arg(QDir::toNativeSeparators(JournalPath(programFolder)));
    return {};
}

bool SomethingLeft(const QString &programFolder)
{
    return !nothingLeft(programFolder);
}

SwapLock::SwapLock(const QString &programFolder, int busyWaitMs)
{
    m_key = folderKey(programFolder);
    Held &held = heldLocks()[m_key];
    if (held.depth == 0) {
        const Taken t = takeLock(programFolder, busyWaitMs);
        if (t.refusal != Refusal::None) {
            m_refusal = t.refusal;
            m_problem = t.problem;
            heldLocks().remove(m_key);
            return;
        }
        held.fd = t.fd;
        m_path = lockPath(programFolder);
    }
    ++held.depth;
}

SwapLock::~SwapLock()
{
    if (m_refusal != Refusal::None)
        return;
    Held &held = heldLocks()[m_key];
    if (--held.depth > 0)
        return;
    if (held.fd >= 0) {
        // Removed while still locked: a program waiting for it then makes its own.
        struct stat mine{}, there{};
        if (::fstat(held.fd, &mine) == 0 && ::lstat(lockName(m_path).constData(), &there) == 0 && sameLockFile(mine, there))
            ::unlink(lockName(m_path).constData());
        ::close(held.fd);
    }
    heldLocks().remove(m_key);
}

QString SwapRunning(const QString &programFolder)
{
    // This program's own swap is no other's.
    if (heldLocks().value(folderKey(programFolder)).depth > 0)
        return {};
    const QByteArray name = lockName(lockPath(programFolder));
    struct stat st{};
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat opened{};
    ::fstat(fd, &opened);
    const Owner owner = readOwner(fd, opened);
    const bool busy = heldByOther(fd, owner, false);
    ::close(fd);
    return busy ? busyText(programFolder, owner) : QString();
}

QString RecoverSwap(const QString &programFolder, bool *restored, Run run)
{
    if (restored)
        *restored = false;
    if (nothingLeft(programFolder))
        return {};
    const SwapLock lock(programFolder);
    if (!lock.problem().isEmpty())
        return lock.problem();
    removeTemporaryJournals(programFolder);
    const QDir program(programFolder);
    const QString backup = BackupFolder(programFolder);
    const QString journal = JournalPath(programFolder);
    if (!PathExists(backup)) {
        QFile::remove(journal);
        return {};
    }
    if (const QString why = ForeignFolder(backup); !why.isEmpty())
        return why;
    QVector<JournalEntry> entries;
    const State state = readJournal(programFolder, &entries);
    if (state == State::Broken)
        return QStringLiteral("Tệp nhật ký cập nhật %1 bị hỏng (rỗng hoặc không đọc được) nên không biết tệp tin nào đã được thay. "
                              "Không tệp tin nào được chuyển đi; các tệp tin cũ vẫn còn trong thư mục %2.\r\n"
                              "Hãy cài đặt lại chương trình, hoặc chép các tệp tin đó vào thư mục chương trình rồi xóa tệp nhật ký.")
            .arg(QDir::toNativeSeparators(journal), QDir::toNativeSeparators(backup));
    if (state != State::Ended) {
        // Without a journal the backup folder's files are what a swap took
        // out: each goes back; with one, the files it added go too.
        if (state == State::None)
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
                const auto oldStatus = std::filesystem::symlink_status(fsPath(old), kind);
                if (!std::filesystem::is_regular_file(oldStatus) && !std::filesystem::is_symlink(oldStatus))
                    continue; // the swap never reached it: the old file is still in place
                if (PathExists(target) && sameFile(old, target)) {
                    // Never replaced (a file that may not change): its copy only goes.
                    std::filesystem::remove(fsPath(old), ec);
                    continue;
                }
                std::filesystem::rename(fsPath(old), fsPath(target), ec);
                if (ec)
                    failed << e.name + QStringLiteral(": ") + causeOf(ec);
                else if (restored)
                    *restored = true;
            } else if (PathExists(target) && !QFileInfo(target).isDir()) {
                std::filesystem::remove(fsPath(target), ec);
                if (ec)
                    failed << e.name + QStringLiteral(": ") + causeOf(ec);
                else if (restored)
                    *restored = true;
            }
        }
        if (!failed.isEmpty())
            return (run == Run::Previous ? QStringLiteral("Lần cập nhật trước bị ngắt giữa chừng và không khôi phục được các tệp tin cũ từ thư mục ")
                                         : QStringLiteral("Không khôi phục được các tệp tin cũ từ thư mục "))
                   + QDir::toNativeSeparators(backup) + QStringLiteral(":\r\n") + failed.join(QStringLiteral("\r\n"))
                   + QStringLiteral("\r\nHãy chép các tệp tin đó từ thư mục này vào thư mục chương trình rồi cập nhật lại.");
    }
    RemoveOwnFolder(backup);
    if (!PathExists(backup))
        QFile::remove(journal);
    return {};
}

} // namespace updateswap
