#include "shared/UpdateSwap.h"

#include "shared/FileWrite.h"
#include "shared/modNetRenew.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstdlib>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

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

// Temporary journals a kill left before the rename: ".netrenew-journal.XXXXXX".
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

QHash<QString, int> &lockDepth()
{
    static QHash<QString, int> depth;
    return depth;
}

// The program that makes the lock file writes its process number into it at
// once; a lock that still names no owner after this long never will (its
// program was killed, or the power cut, between the two).
constexpr qint64 kOwnerGraceMs = 3000;

// Takes the lock, or gives up when another program holds it. A lock whose
// program died is taken at once (the lock file says so); one whose owner
// cannot be read is waited for until it is older than the grace.
bool takeLock(QLockFile &lock, const QString &path)
{
    for (;;) {
        if (lock.tryLock(0))
            return true;
        if (lock.error() != QLockFile::LockFailedError)
            return false;
        qint64 pid = 0;
        QString host, app;
        if (lock.getLockInfo(&pid, &host, &app))
            return false; // a living owner: tryLock took a dead one's
        const QDateTime made = QFileInfo(path).lastModified();
        if (!made.isValid())
            continue; // gone meanwhile
        const qint64 age = std::abs(made.msecsTo(QDateTime::currentDateTime()));
        if (age >= kOwnerGraceMs) {
            // Removed only when no program holds the file open under its lock.
            if (!lock.removeStaleLockFile())
                return false;
            continue;
        }
        QThread::msleep(ulong(std::min<qint64>(100, kOwnerGraceMs - age)));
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

SwapLock::SwapLock(const QString &programFolder) : m_key(QDir(programFolder).absolutePath())
{
    int &depth = lockDepth()[m_key];
    if (depth == 0) {
        const QString path = QDir(programFolder).filePath(QStringLiteral(".netrenew-lock"));
        m_lock = std::make_unique<QLockFile>(path);
        // Only a lock whose program died, or that never named one, is stale,
        // however long a swap takes.
        m_lock->setStaleLockTime(0);
        if (!takeLock(*m_lock, path)) {
            if (m_lock->error() == QLockFile::LockFailedError) {
                m_problem = QStringLiteral("Chương trình cập nhật CadmostelNetRenew đang thay các tệp tin trong thư mục %1.\r\n"
                                           "Hãy đợi nó xong rồi thử lại.")
                                .arg(QDir::toNativeSeparators(programFolder));
                lockDepth().remove(m_key);
                m_lock.reset();
                return;
            }
            // A folder where no lock file can be made (read-only) sees no swap either.
            m_lock.reset();
        }
    }
    ++depth;
}

SwapLock::~SwapLock()
{
    if (!m_problem.isEmpty())
        return;
    if (--lockDepth()[m_key] == 0) {
        lockDepth().remove(m_key);
        if (m_lock)
            m_lock->unlock();
    }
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
