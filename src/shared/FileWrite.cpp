#include "shared/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>

namespace filewrite {

namespace {

std::function<int(const QString &)> &faultHook()
{
    static std::function<int(const QString &)> hook;
    return hook;
}

// The numbers whose cause the user can act on, in the order they are told apart.
constexpr int kKnownErrors[] = {ENOSPC, EDQUOT, EROFS, EPERM, EACCES, ETXTBSY, EBUSY, EIO, ENOENT, EISDIR};

} // namespace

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
    return systemText.isEmpty() ? QStringLiteral("lỗi không rõ") : systemText;
}

QString cannotWrite(const QString &path, const QString &cause)
{
    return QStringLiteral("Không ghi được tệp %1: %2.").arg(QDir::toNativeSeparators(path), cause);
}

Writer::Writer(const QString &path, Access access) : m_path(path), m_access(access), m_file(std::make_unique<QSaveFile>(path))
{
    if (!m_file->open(QIODevice::WriteOnly))
        m_openError = causeOfText(m_file->errorString());
    else if (access == Access::OwnerOnly && !m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        m_openError = causeOfText(m_file->errorString());
    if (!m_openError.isEmpty())
        m_file->cancelWriting();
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
    return m_file.get();
}

Written Writer::finish()
{
    m_finished = true;
    const auto failed = [&](const QString &cause) {
        // The temporary file goes; the old file was never touched.
        if (m_file->isOpen()) {
            m_file->cancelWriting();
            m_file->commit();
        }
        return Written{cannotWrite(m_path, cause)};
    };
    if (!m_openError.isEmpty())
        return failed(m_openError);
    if (faultHook())
        if (const int e = faultHook()(m_path)) {
            m_file->flush();
            return failed(causeText(e));
        }
    // Every write, the flush of what is buffered and the device's error are
    // checked before the commit may put the new file in place.
    if (m_file->error() != QFileDevice::NoError || !m_file->flush() || m_file->error() != QFileDevice::NoError)
        return failed(causeOfText(m_file->errorString()));
    if (!m_file->commit())
        return Written{cannotWrite(m_path, causeOfText(m_file->errorString()))};
    if (m_access == Access::OwnerOnly)
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {};
}

Written writeFile(const QString &path, const QByteArray &data, Access access)
{
    Writer w(path, access);
    qint64 done = 0;
    while (done < data.size() && w.device()->isOpen()) {
        const qint64 n = w.device()->write(data.constData() + done, data.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    // A short write leaves the device's error set: finish() tells it.
    return w.finish();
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

} // namespace filewrite
