/*
 * The constructor opens a library workbook in a scratch folder, the caller fills it, and close()
 * finishes it and copies it over the target. A failure to open is only stored until close()
 * reports it. The target is touched by that last copy alone, so scratchFailure can say it is
 * unchanged.
 */
#include "shared/ScratchWorkbook.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <xlsxwriter.h>

#include <cerrno>

namespace {

constexpr const char *kBookName = "book.xlsx";

// Less room than this left in the scratch folder after a failure: it filled up.
constexpr qint64 kFullBelow = 256 * 1024;

} // namespace

ScratchWorkbook::ScratchWorkbook(const QString &target) : m_target(target)
{
    if (!m_scratch.isValid()) {
        m_openError = m_scratch.error();
        return;
    }
    m_folder = QFile::encodeName(m_scratch.path());
    const QByteArray name = QFile::encodeName(m_scratch.filePath(QLatin1String(kBookName)));
    lxw_workbook_options options{};
    options.tmpdir = m_folder.data();
    // Clears what an earlier call left, so m_openError holds this call's cause.
    errno = 0;
    m_book = workbook_new_opt(name.constData(), &options);
    if (!m_book)
        m_openError = errno;
}

ScratchWorkbook::~ScratchWorkbook()
{
    // Null after close() or a failed start; otherwise the library's memory is freed here, before
    // m_scratch is destroyed.
    if (m_book) {
        // Never closed: the scratch file goes with its folder.
        workbook_close(m_book);
    }
}

QString ScratchWorkbook::scratchFailure(int errorNumber, int libraryError) const
{
    const QString folder = m_scratch.isValid() ? m_scratch.path() : QDir::tempPath();
    QString cause;
    const QStorageInfo disk(folder);
    // Free space is asked too, since errno may not tell the cause: 200 KiB left counts as full
    // even when errorNumber is 0.
    if (errorNumber == ENOSPC || errorNumber == EDQUOT || (disk.isValid() && disk.bytesAvailable() < kFullBelow))
        cause = filewrite::causeText(ENOSPC);
    else if (errorNumber == EROFS || errorNumber == EACCES || errorNumber == EPERM || errorNumber == EIO)
        cause = filewrite::causeText(errorNumber);
    else
        cause = QStringLiteral("thư viện bảng tính báo lỗi khi ghi tệp tạm (mã lỗi %1)").arg(libraryError);
    return QStringLiteral("Không ghi được tệp %1: không tạo được bảng tính trong thư mục tạm %2: %3. Tệp %1 chưa bị thay đổi.")
        .arg(QDir::toNativeSeparators(m_target), QDir::toNativeSeparators(folder), cause);
}

filewrite::Written ScratchWorkbook::close()
{
    if (!m_book)
        return {scratchFailure(m_openError, LXW_ERROR_CREATING_XLSX_FILE)};
    errno = 0;
    const lxw_error err = workbook_close(m_book);
    const int errorNumber = errno;
    // workbook_close frees the workbook even when it fails, so the destructor must not close it
    // again.
    m_book = nullptr;
    if (err != LXW_NO_ERROR)
        return {scratchFailure(errorNumber, int(err))};
    return filewrite::copyInto(m_scratch.filePath(QLatin1String(kBookName)), m_target);
}
