#include "shared/FileWrite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace filewrite {

namespace {

std::function<int(const QString &)> &faultHook()
{
    static std::function<int(const QString &)> hook;
    return hook;
}

std::function<qint64(const QString &)> &roomHook()
{
    static std::function<qint64(const QString &)> hook;
    return hook;
}

std::function<void(const QString &, const QString &)> &stepHook()
{
    static std::function<void(const QString &, const QString &)> hook;
    return hook;
}

void step(const char *name, const QString &path = {})
{
    if (stepHook())
        stepHook()(QLatin1String(name), path);
}

// The numbers whose cause the user can act on, in the order they are told apart.
constexpr int kKnownErrors[] = {ENOSPC, EDQUOT, EROFS, EPERM, EACCES, ETXTBSY, EBUSY, EIO, ENOENT, EISDIR};

// What the device gathers before it hands a piece to the file: few system
// calls for a painter's many small writes.
constexpr qsizetype kChunk = 64 * 1024;

// A set's journal being written is left alone this long by other programs.
constexpr qint64 kJournalGraceMs = 3000;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

// The program's own files beside a target: ".<name>.<tag>.new" (a new
// content being written), ".<name>.<tag>.old" (an old file kept while a set
// is replaced), ".<name>.<tag>.set" (the set's journal). A name that begins
// with a dot takes no second one.
const QRegularExpression &ownName()
{
    static const QRegularExpression re(QStringLiteral("^\\..+\\.([0-9a-f]{8})\\.(new|old|set)$"));
    return re;
}

QString besideName(const QString &path, const QString &tag, const char *kind)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    return fi.dir().filePath((name.startsWith(QLatin1Char('.')) ? name : QLatin1Char('.') + name) + QLatin1Char('.') + tag
                             + QLatin1Char('.') + QLatin1String(kind));
}

QString newTag()
{
    return QString::number(QRandomGenerator::global()->generate() | 0x10000000u, 16).right(8);
}

// A file followed through its links, as the user named it: the link stays,
// its target gets the new content.
QString resolved(const QString &path)
{
    QFileInfo fi(path);
    for (int depth = 0; depth < 40 && fi.isSymLink(); ++depth)
        fi.setFile(fi.symLinkTarget());
    return fi.isSymLink() ? path : fi.filePath();
}

bool sameFileAt(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens one of the program's own files beside a target to judge it: locked
// by this program when no running program holds it (the writer of a file
// holds its lock until it is done with it). -1 when a running program holds
// it, or it is gone, or it is no plain file.
int lockedIfLeft(const QString &path, struct stat *st)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat there{};
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0
        || ::lstat(nativePath(path).constData(), &there) != 0 || !sameFileAt(*st, there)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int lockNew(int fd)
{
    // Another program judging it holds it for a moment only.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR)
        ;
    return fd;
}

// One write whole, or the reason it was not.
int writeAll(int fd, const QByteArray &data)
{
    errno = 0;
    const ssize_t n = ::write(fd, data.constData(), size_t(data.size()));
    if (n == data.size())
        return 0;
    return n < 0 && errno != 0 ? errno : ENOSPC;
}

// An old file kept under a second name: a link where the disk has them, so
// the name never lacks a file, else the old file itself moves.
int keepOld(const QString &path, const QString &kept)
{
    if (::link(nativePath(path).constData(), nativePath(kept).constData()) == 0)
        return 0;
    if (::rename(nativePath(path).constData(), nativePath(kept).constData()) == 0)
        return 0;
    return errno;
}

bool present(const QString &path)
{
    struct stat st{};
    return ::lstat(nativePath(path).constData(), &st) == 0;
}

// A set's journal: the files it replaces (with whether each had an old one)
// and removes, closed by "."; then "swap" once every new file is on the
// disk, and "undo" when a swap that failed is being taken back.
struct Journal {
    struct Entry {
        QString name;
        bool hadOld = false;
        bool remove = false;
    };
    QVector<Entry> entries;
    bool whole = false;
    bool swap = false;
    bool undo = false;
};

QByteArray journalText(const QVector<Journal::Entry> &entries)
{
    QByteArray out = "cadmostel-set\n";
    for (const Journal::Entry &e : entries)
        out += QByteArray(e.remove ? "R" : e.hadOld ? "N1" : "N0") + '\t' + e.name.toUtf8() + '\n';
    return out + ".\n";
}

Journal readJournal(int fd)
{
    Journal j;
    QByteArray bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        bytes.append(buffer, n);
        at += n;
    }
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.value(0) != "cadmostel-set")
        return j;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line == ".") {
            j.whole = true;
            j.swap = lines.value(i + 1) == "swap";
            j.undo = j.swap && lines.value(i + 2) == "undo";
            break;
        }
        const qsizetype tab = line.indexOf('\t');
        const QByteArray kind = line.left(tab);
        if (tab < 0 || (kind != "R" && kind != "N1" && kind != "N0"))
            return {};
        const QString name = QString::fromUtf8(line.mid(tab + 1));
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String("."))
            return {};
        j.entries.append({name, kind == "N1", kind == "R"});
    }
    return j;
}

// Every new file of a set whose new files are all on the disk takes its
// name, and the files it removes go. False when one could not.
bool completeSet(const QDir &folder, const QString &tag, const QVector<Journal::Entry> &entries)
{
    for (const Journal::Entry &e : entries) {
        const QString target = folder.filePath(e.name);
        if (e.remove) {
            if (present(target) && ::unlink(nativePath(target).constData()) != 0)
                return false;
            continue;
        }
        const QString fresh = besideName(target, tag, "new");
        if (present(fresh) && ::rename(nativePath(fresh).constData(), nativePath(target).constData()) != 0)
            return false;
    }
    return true;
}

// Every old file of a set goes back to its name and the new files placed
// where there was none go: the folder is as before the set.
void undoSet(const QDir &folder, const QString &tag, const QVector<Journal::Entry> &entries)
{
    for (const Journal::Entry &e : entries) {
        const QString target = folder.filePath(e.name);
        const QString kept = besideName(target, tag, "old");
        if (present(kept)) {
            ::rename(nativePath(kept).constData(), nativePath(target).constData());
            // Renaming a link over its own file leaves both names.
            ::unlink(nativePath(kept).constData());
        } else if (!e.hadOld && !e.remove && !present(besideName(target, tag, "new"))) {
            ::unlink(nativePath(target).constData());
        }
    }
}

// What is left of a set once it is finished either way: its new contents
// not placed and the old files kept.
void dropLeft(const QDir &folder, const QString &tag)
{
    for (const QString &name : folder.entryList({QLatin1String("*.") + tag + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const auto m = ownName().match(name);
        if (m.hasMatch() && m.captured(1) == tag && m.captured(2) != QLatin1String("set"))
            ::unlink(nativePath(folder.filePath(name)).constData());
    }
}

// Finishes a set a kill left: one whose journal says every new file was on
// the disk takes them all (and loses the files it removes), one being taken
// back is taken back whole, any other loses its new files; either way its
// kept old files go. False when a step failed: the journal stays for the
// next time.
bool finishSet(const QDir &folder, const QString &tag, const Journal &j)
{
    if (j.undo)
        undoSet(folder, tag, j.entries);
    else if (j.swap && !completeSet(folder, tag, j.entries))
        return false;
    dropLeft(folder, tag);
    return true;
}

// A file descriptor closed when it goes out of scope (a kill in a test's
// stand-in leaves the files, never the lock).
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// Gathers the content and hands it to the file in pieces, checking that the
// file took each piece whole. A piece taken in part is a disk that filled up
// (the system then gives the count short, with no error, and the rest would
// be lost unseen): from then on every write fails, so a text stream, a
// painter or an image writer over it sees the failure.
class Writer::Device : public QIODevice {
public:
    Device(int fd, qint64 room) : m_fd(fd), m_room(room)
    {
        open(QIODevice::WriteOnly);
        if (fd < 0)
            m_failure = QStringLiteral("-");
    }
    // "" while every byte went through, else why not.
    const QString &failure() const { return m_failure; }
    // Hands what is gathered to the file.
    bool drain()
    {
        if (!m_failure.isEmpty())
            return false;
        const bool ok = put(m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        if (!m_failure.isEmpty())
            return -1;
        if (m_buffer.size() + len < kChunk) {
            m_buffer.append(data, len);
            return len;
        }
        if (!drain() || !put(data, len))
            return -1;
        return len;
    }

private:
    bool put(const char *data, qint64 len)
    {
        if (len == 0)
            return true;
        const qint64 allowed = m_room < 0 ? len : std::min(len, m_room);
        errno = 0;
        ssize_t n = 0;
        if (allowed > 0) {
            do
                n = ::write(m_fd, data, size_t(allowed));
            while (n < 0 && errno == EINTR);
        }
        const int error = errno;
        if (m_room >= 0 && n > 0)
            m_room -= n;
        if (n == len)
            return true;
        // Taken in part with no error of its own: the disk has no room left.
        m_failure = causeText(n < 0 && error != 0 && error != EAGAIN ? error : ENOSPC);
        return false;
    }

    int m_fd;
    qint64 m_room;
    QByteArray m_buffer;
    QString m_failure;
};

QString causeText(int errorNumber, const QString &systemText)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ổ đĩa đã đầy (không còn chỗ trống)");
    case EROFS:
        return QStringLiteral("ổ đĩa chỉ cho phép đọc");
    case EPERM:
        return QStringLiteral("tệp tin hoặc thư mục bị khóa, không cho phép thay đổi");
    case EACCES:
        return QStringLiteral("không có quyền ghi vào tệp tin hoặc thư mục chứa nó");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("tệp tin đang được một chương trình sử dụng");
    case EIO:
        return QStringLiteral("lỗi đọc ghi của ổ đĩa");
    case ENOENT:
        return QStringLiteral("không tìm thấy thư mục chứa tệp tin");
    case EISDIR:
        return QStringLiteral("đã có một thư mục mang tên này");
    default:
        break;
    }
    return systemText.isEmpty() ? qt_error_string(errorNumber) : systemText;
}

QString causeOfText(const QString &systemText)
{
    for (const int e : kKnownErrors)
        if (systemText.contains(qt_error_string(e), Qt::CaseInsensitive))
            return causeText(e, systemText);
    // A device's text when nothing said why.
    if (systemText.isEmpty() || systemText.compare(QLatin1String("Unknown error"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("lỗi không rõ");
    return systemText;
}

QString cannotWrite(const QString &path, const QString &cause)
{
    return QStringLiteral("Không ghi được tệp %1: %2.").arg(QDir::toNativeSeparators(path), cause);
}

Writer::Writer(const QString &path, Access access) : Writer(path, access, newTag(), true)
{
}

Writer::Writer(const QString &path, Access access, const QString &tag, bool tidyFirst)
    : m_path(path), m_target(resolved(path))
{
    m_temp = besideName(m_target, tag, "new");
    const QByteArray target = nativePath(m_target);
    struct stat old{};
    const bool hadOld = ::stat(target.constData(), &old) == 0;
    int error = 0;
    if (hadOld && S_ISDIR(old.st_mode))
        error = EISDIR;
    // The old file is replaced only where it may be changed (a read-only
    // file, or one on a read-only disk, keeps its content).
    else if (hadOld && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        error = errno;
    else {
        if (tidyFirst)
            tidy(QFileInfo(m_target).absolutePath());
        const mode_t mode = access == Access::OwnerOnly ? 0600 : hadOld ? (old.st_mode & 07777) : 0666;
        m_fd = ::open(nativePath(m_temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd < 0)
            error = errno;
        else {
            lockNew(m_fd);
            // The old file's rights, whatever the umask; a new file takes the usual ones.
            if (access == Access::OwnerOnly || hadOld)
                ::fchmod(m_fd, mode);
        }
    }
    if (error)
        m_openError = causeText(error);
    m_device = std::make_unique<Device>(m_fd, roomHook() ? roomHook()(path) : -1);
}

Writer::~Writer()
{
    // Not finished: the new content goes, the old file stays.
    if (m_fd >= 0) {
        if (!m_kept)
            ::unlink(nativePath(m_temp).constData());
        ::close(m_fd);
    }
}

QIODevice *Writer::device()
{
    return m_device.get();
}

Written Writer::failed(const QString &cause)
{
    m_finished = true;
    // The new content goes; the old file was never touched.
    if (m_fd >= 0) {
        ::unlink(nativePath(m_temp).constData());
        ::close(m_fd);
        m_fd = -1;
    }
    m_outcome = Written{cannotWrite(m_path, cause)};
    return m_outcome;
}

Written Writer::ready()
{
    if (m_finished)
        return m_outcome;
    if (m_ready)
        return {};
    if (!m_openError.isEmpty())
        return failed(m_openError);
    if (!m_device->drain())
        return failed(m_device->failure());
    if (faultHook())
        if (const int e = faultHook()(m_path))
            return failed(causeText(e));
    if (::fsync(m_fd) != 0)
        return failed(causeText(errno));
    m_ready = true;
    return {};
}

Written Writer::finish()
{
    if (const Written w = ready(); !w)
        return w;
    m_finished = true;
    // One rename: the name holds the old file or the new one, never neither.
    if (::rename(nativePath(m_temp).constData(), nativePath(m_target).constData()) != 0) {
        const int error = errno;
        ::unlink(nativePath(m_temp).constData());
        ::close(m_fd);
        m_fd = -1;
        return m_outcome = Written{cannotWrite(m_path, causeText(error))};
    }
    ::close(m_fd);
    m_fd = -1;
    return {};
}

Written writeFile(const QString &path, const QByteArray &data, Access access)
{
    Writer w(path, access);
    w.device()->write(data);
    // A write taken in part fails the device: finish() tells it.
    return w.finish();
}

Written writeFiles(const QVector<QPair<QString, QByteArray>> &files, Access access, const QStringList &remove)
{
    if (files.isEmpty())
        return {};
    const QString first = resolved(files.first().first);
    const QDir folder = QFileInfo(first).absoluteDir();
    const QString tag = newTag();
    QVector<Journal::Entry> entries;
    for (const auto &f : files) {
        const QString target = resolved(f.first);
        if (QFileInfo(target).absoluteDir() != folder)
            return {cannotWrite(f.first, QStringLiteral("các tệp tin của một lần ghi phải nằm trong cùng một thư mục"))};
        entries.append({QFileInfo(target).fileName(), present(target), false});
    }
    for (const QString &path : remove)
        if (present(path) && QFileInfo(path).absoluteDir() == folder)
            entries.append({QFileInfo(path).fileName(), true, true});
    tidy(folder.path());

    // The journal first: whatever a kill leaves of the set, the next write
    // into the folder (or the next start) finds it and finishes the set.
    const QString journalPath = besideName(first, tag, "set");
    const QByteArray journalName = nativePath(journalPath);
    Fd journal{::open(journalName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (journal.fd < 0)
        return {cannotWrite(files.first().first, causeText(errno))};
    lockNew(journal.fd);
    const auto note = [&](const QByteArray &text) {
        const int e = writeAll(journal.fd, text);
        return e ? e : ::fsync(journal.fd) == 0 ? 0 : errno;
    };
    std::vector<std::unique_ptr<Writer>> writers;
    // Nothing was replaced: the new contents and the journal go.
    const auto abandon = [&](const Written &why) {
        for (auto &w : writers)
            w->m_kept = false;
        writers.clear();
        ::unlink(journalName.constData());
        return why;
    };
    if (const int e = note(journalText(entries)))
        return abandon({cannotWrite(files.first().first, causeText(e))});
    step("journal", journalPath);

    for (const auto &[path, data] : files) {
        writers.push_back(std::unique_ptr<Writer>(new Writer(path, access, tag, false)));
        // Left for the journal's finish should this program end here.
        writers.back()->m_kept = true;
        writers.back()->device()->write(data);
        if (const Written w = writers.back()->ready(); !w)
            return abandon(w);
        step("new", path);
    }
    // Every byte is on the disk: from here a kill finishes the set, never undoes it.
    if (const int e = note("swap\n"))
        return abandon({cannotWrite(files.first().first, causeText(e))});
    step("swap", journalPath);

    // Each old file is kept under a second name until all are in place, so
    // that a rename that fails puts back the ones replaced before it.
    int error = 0;
    QString failedPath;
    for (const Journal::Entry &e : std::as_const(entries)) {
        const QString target = folder.filePath(e.name);
        if (e.hadOld) {
            if ((error = keepOld(target, besideName(target, tag, "old"))) != 0) {
                failedPath = target;
                break;
            }
            step("old", target);
        }
        if (e.remove ? present(target) && ::unlink(nativePath(target).constData()) != 0
                     : ::rename(nativePath(besideName(target, tag, "new")).constData(), nativePath(target).constData()) != 0) {
            error = errno;
            failedPath = target;
            break;
        }
        step(e.remove ? "removed" : "replaced", target);
    }
    if (error) {
        // Taken back whole, by this program or, after a kill, the next one.
        note("undo\n");
        step("undo", journalPath);
        undoSet(folder, tag, entries);
        return abandon({cannotWrite(failedPath, causeText(error))});
    }
    for (auto &w : writers)
        w->m_kept = true; // their contents have their names now
    writers.clear();
    dropLeft(folder, tag);
    step("kept gone", journalPath);
    ::unlink(journalName.constData());
    return {};
}

void tidy(const QString &folderPath)
{
    const QDir folder(folderPath);
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QSet<QString> sets;
    for (const QString &name : names) {
        const auto m = ownName().match(name);
        if (m.hasMatch() && m.captured(2) == QLatin1String("set"))
            sets.insert(m.captured(1));
    }
    QSet<QString> busy;
    for (const QString &name : names) {
        const auto m = ownName().match(name);
        if (!m.hasMatch() || m.captured(2) != QLatin1String("set"))
            continue;
        const QString tag = m.captured(1);
        struct stat st{};
        const int fd = lockedIfLeft(folder.filePath(name), &st);
        if (fd < 0) {
            busy.insert(tag);
            continue;
        }
        const Journal j = readJournal(fd);
        const qint64 age = QDateTime::currentSecsSinceEpoch() - qint64(st.st_mtime);
        // A journal still being written by a program that just made it.
        if (!j.whole && age * 1000 < kJournalGraceMs) {
            ::close(fd);
            busy.insert(tag);
            continue;
        }
        if (finishSet(folder, tag, j))
            ::unlink(nativePath(folder.filePath(name)).constData());
        else
            busy.insert(tag);
        ::close(fd);
    }
    // New contents no running program writes, and old files no journal keeps.
    for (const QString &name : names) {
        const auto m = ownName().match(name);
        if (!m.hasMatch() || m.captured(2) == QLatin1String("set") || sets.contains(m.captured(1)) || busy.contains(m.captured(1)))
            continue;
        struct stat st{};
        const int fd = lockedIfLeft(folder.filePath(name), &st);
        if (fd < 0)
            continue;
        ::unlink(nativePath(folder.filePath(name)).constData());
        ::close(fd);
    }
}

Written copyInto(const QString &source, const QString &path, Access access)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {cannotWrite(path, causeOfText(in.errorString()))};
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return {cannotWrite(path, causeOfText(in.errorString()))};
    return writeFile(path, data, access);
}

ScratchFolder::ScratchFolder()
{
    const QString temp = QDir::tempPath();
    tidyScratch(temp);
    for (int attempt = 0; attempt < 20 && m_fd < 0; ++attempt) {
        const QString path = QDir(temp).filePath(QLatin1String(kScratchPrefix) + newTag());
        if (::mkdir(nativePath(path).constData(), 0700) != 0) {
            m_error = errno;
            if (m_error == EEXIST)
                continue;
            return;
        }
        // Locked while this program uses it: the next one made removes it only when its program ended.
        m_fd = ::open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = errno;
            ::rmdir(nativePath(path).constData());
            return;
        }
        ::flock(m_fd, LOCK_EX);
        m_path = path;
        m_error = 0;
    }
}

ScratchFolder::~ScratchFolder()
{
    if (m_fd < 0)
        return;
    std::error_code ec;
    std::filesystem::remove_all(fsPath(m_path), ec);
    ::close(m_fd);
}

QString ScratchFolder::filePath(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

void tidyScratch(const QString &temporaryFolder)
{
    const QDir temp(temporaryFolder);
    for (const QString &name : temp.entryList({QLatin1String(kScratchPrefix) + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = temp.filePath(name);
        const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st{};
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ec;
            std::filesystem::remove_all(fsPath(path), ec);
        }
        ::close(fd);
    }
}

void setFaultHook(std::function<int(const QString &path)> hook)
{
    faultHook() = std::move(hook);
}

void setRoomHook(std::function<qint64(const QString &path)> hook)
{
    roomHook() = std::move(hook);
}

void setStepHook(std::function<void(const QString &step, const QString &path)> hook)
{
    stepHook() = std::move(hook);
}

} // namespace filewrite
