#include "shared/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <filesystem>
#include <system_error>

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

// The numbers whose cause the user can act on, in the order they are told apart.
constexpr int kKnownErrors[] = {ENOSPC, EDQUOT, EROFS, EPERM, EACCES, ETXTBSY, EBUSY, EIO, ENOENT, EISDIR};

// What the device gathers before it hands a piece to the file: few system
// calls for a painter's many small writes.
constexpr qsizetype kChunk = 64 * 1024;

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

// Gathers the content and hands it to the file in pieces, checking that the
// file took each piece whole. A piece taken in part is a disk that filled up
// (the system then gives the count short, with no error, and the rest would
// be lost unseen): from then on every write fails, so a text stream, a
// painter or an image writer over it sees the failure.
class Writer::Device : public QIODevice {
public:
    Device(QSaveFile *file, bool opened, qint64 room) : m_file(file), m_room(room)
    {
        open(QIODevice::WriteOnly);
        if (!opened)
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
        const qint64 n = allowed > 0 ? m_file->write(data, allowed) : 0;
        const int error = errno;
        if (m_room >= 0 && n > 0)
            m_room -= n;
        if (n == len)
            return true;
        if (n < 0)
            m_failure = causeOfText(m_file->errorString());
        else
            // Taken in part with no error of its own: the disk has no room left.
            m_failure = causeText(error != 0 && error != EAGAIN && error != EINTR ? error : ENOSPC);
        return false;
    }

    QSaveFile *m_file;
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
    // QSaveFile's own refusal of a file the user may not change.
    if (systemText.contains(QLatin1String("is not writable"), Qt::CaseInsensitive))
        return causeText(EACCES);
    // A device's text when nothing said why.
    if (systemText.isEmpty() || systemText.compare(QLatin1String("Unknown error"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("lỗi không rõ");
    return systemText;
}

QString cannotWrite(const QString &path, const QString &cause)
{
    return QStringLiteral("Không ghi được tệp %1: %2.").arg(QDir::toNativeSeparators(path), cause);
}

Writer::Writer(const QString &path, Access access) : m_path(path), m_access(access), m_file(std::make_unique<QSaveFile>(path))
{
    // Unbuffered: the device hands over whole pieces and sees at once what the file took of each.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        m_openError = causeOfText(m_file->errorString());
    else if (access == Access::OwnerOnly && !m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        m_openError = causeOfText(m_file->errorString());
    if (!m_openError.isEmpty())
        m_file->cancelWriting();
    m_device = std::make_unique<Device>(m_file.get(), m_openError.isEmpty(), roomHook() ? roomHook()(path) : -1);
}

Writer::~Writer()
{
    // Not finished: the temporary file goes, the old file stays.
    if (!m_finished && m_file->isOpen()) {
        m_file->cancelWriting();
        m_file->commit();
    }
}

QIODevice *Writer::device()
{
    return m_device.get();
}

Written Writer::failed(const QString &cause)
{
    m_finished = true;
    // The temporary file goes; the old file was never touched.
    if (m_file->isOpen()) {
        m_file->cancelWriting();
        m_file->commit();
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
    // The device's error and a flush of anything the file still holds are
    // checked before the commit may put the new file in place.
    if (m_file->error() != QFileDevice::NoError || !m_file->flush() || m_file->error() != QFileDevice::NoError)
        return failed(causeOfText(m_file->errorString()));
    m_ready = true;
    return {};
}

Written Writer::finish()
{
    if (const Written w = ready(); !w)
        return w;
    m_finished = true;
    if (!m_file->commit())
        return m_outcome = Written{cannotWrite(m_path, causeOfText(m_file->errorString()))};
    if (m_access == Access::OwnerOnly)
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {};
}

Written writeFile(const QString &path, const QByteArray &data, Access access)
{
    Writer w(path, access);
    w.device()->write(data);
    // A write taken in part fails the device: finish() tells it.
    return w.finish();
}

Written writeFiles(const QVector<QPair<QString, QByteArray>> &files, Access access)
{
    std::vector<std::unique_ptr<Writer>> writers;
    for (const auto &[path, data] : files) {
        writers.push_back(std::make_unique<Writer>(path, access));
        writers.back()->device()->write(data);
        // The writers made so far drop their temporary files as they go.
        if (const Written w = writers.back()->ready(); !w)
            return w;
    }
    // Every byte is on the disk. Each old file is held by a second name until
    // all are in place, so that a rename that still fails puts back the ones
    // replaced before it.
    struct Old {
        QString path, kept;
        bool existed = false;
    };
    std::vector<Old> olds;
    for (const auto &file : files) {
        Old o{file.first, {}, QFileInfo::exists(file.first)};
        if (o.existed) {
            const QFileInfo fi(file.first);
            o.kept = fi.dir().filePath(QLatin1Char('.') + fi.fileName() + QLatin1Char('.')
                                       + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".old"));
            std::error_code ec;
            std::filesystem::create_hard_link(fsPath(o.path), fsPath(o.kept), ec);
            if (ec)
                o.kept.clear();
        }
        olds.push_back(o);
    }
    const auto dropKept = [&olds] {
        for (const Old &o : olds)
            if (!o.kept.isEmpty())
                QFile::remove(o.kept);
    };
    for (size_t i = 0; i < writers.size(); ++i) {
        if (const Written w = writers[i]->finish(); !w) {
            for (size_t j = 0; j < i; ++j) {
                std::error_code ec;
                if (!olds[j].kept.isEmpty())
                    std::filesystem::rename(fsPath(olds[j].kept), fsPath(olds[j].path), ec);
                else if (!olds[j].existed)
                    std::filesystem::remove(fsPath(olds[j].path), ec);
            }
            dropKept();
            return w;
        }
    }
    dropKept();
    return {};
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

void setFaultHook(std::function<int(const QString &path)> hook)
{
    faultHook() = std::move(hook);
}

void setRoomHook(std::function<qint64(const QString &path)> hook)
{
    roomHook() = std::move(hook);
}

} // namespace filewrite
