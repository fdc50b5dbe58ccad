#include "shared/ErrorLog.h"

#include "shared/Paths.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace errorlog {

QString file()
{
    return paths::workstationFile(QStringLiteral("Cadmostel.log"));
}

bool appendLine(const QString &path, const QByteArray &line)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // One write: a line is in the log whole, or not at all. A disk that takes
    // only part of it gets its size back, unless another line followed.
    ssize_t n;
    do
        n = ::write(fd, line.constData(), size_t(line.size()));
    while (n < 0 && errno == EINTR);
    bool whole = n == line.size();
    if (!whole && n > 0) {
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        struct stat st{};
        if (end >= n && ::fstat(fd, &st) == 0 && st.st_size == end)
            ::ftruncate(fd, end - n);
    }
    ::close(fd);
    return whole;
}

bool write(const QString &what, const QString &details)
{
    try {
        QString d = details;
        d.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
        const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\t')
                             + what + QLatin1Char('\t') + d.trimmed() + QLatin1Char('\n');
        return appendLine(file(), line.toUtf8());
    } catch (...) {
        return false;
    }
}

} // namespace errorlog
