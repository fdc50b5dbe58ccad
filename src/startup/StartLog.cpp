/*
 * Forwards start-up errors to errorlog and builds the hint to its file, which logged() hands out
 * only after the line was written.
 */
#include "startup/StartLog.h"

#include "shared/ErrorLog.h"

namespace startlog {

QString file()
{
    return errorlog::file();
}

bool write(const QString &what, const QString &details)
{
    return errorlog::write(what, details);
}

QString seeLog()
{
    return QStringLiteral("Chi tiết lỗi được ghi trong tệp ") + file() + QLatin1Char('.');
}

QString logged(const QString &what, const QString &details)
{
    return write(what, details) ? QStringLiteral("\r\n") + seeLog() : QString();
}

} // namespace startlog
