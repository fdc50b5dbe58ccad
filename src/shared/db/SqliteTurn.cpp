#include "shared/db/SqliteTurn.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {

// As long as the connection's own wait for a busy database.
constexpr qint64 kMostReaderWaitMs = 15000;

bool setLock(int fd, short type)
{
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 1;
    return ::fcntl(fd, F_SETLK, &l) == 0;
}

} // namespace

SqliteTurn::SqliteTurn(Connection &c, Kind kind)
{
    if (kind == None || !c.isSQLite() || c.sqliteFile().isEmpty())
        return;
    const QByteArray path = QFile::encodeName(c.sqliteFile() + QStringLiteral("-turn"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Without the file the transaction's own wait still holds: only fairness is lost.
    if (fd < 0)
        return;
    if (kind == Writer) {
        // Several writers may be announced at once; each waits in the transaction's queue.
        QElapsedTimer t;
        t.start();
        while (!setLock(fd, F_RDLCK) && t.elapsed() < kMostReaderWaitMs)
            QThread::msleep(1);
        m_fd = fd;
        return;
    }
    // A reader passes once no writer holds the announcement, and holds nothing after.
    QElapsedTimer t;
    t.start();
    while (!setLock(fd, F_WRLCK) && t.elapsed() < kMostReaderWaitMs)
        QThread::msleep(5);
    ::close(fd);
}

SqliteTurn::~SqliteTurn()
{
    // Closing the file lets the announcement go.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace db
