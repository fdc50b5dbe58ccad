/*
 * Reads the database server's clock and turns day texts typed by users into the bounds of that
 * day.
 */
#include "shared/modSysDate.h"

#include "shared/Globals.h"
#include "shared/db/Dialect.h"

namespace modSysDate {

QDateTime ServerNow()
{
    // The dialect supplies the expression for the current time, so the query suits the connected
    // engine.
    return gConnection.scalar(QStringLiteral("SELECT ") + db::dialect::now(gConnection)).toDateTime();
}

QString GetServerNow(const QString &format)
{
    // No format: the general date and time of the program's own settings.
    return ServerNow().toString(format.isEmpty() ? QStringLiteral("dd/MM/yyyy HH:mm:ss") : format);
}

static QDate parseDay(const QString &date)
{
    const QString s = date.trimmed();
    // The strict form is tried first, then single digits, so "5/3/2024" is 5 March; db::Value's
    // own conversion comes last.
    QDate d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(s, QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        d = db::Value(s).toDate();
    return d;
}

QDateTime SqlDateTu(const QString &date)
{
    const QDate d = parseDay(date);
    return d.isValid() ? QDateTime(d, QTime(0, 0, 0)) : QDateTime();
}

QDateTime SqlDateDen(const QString &date)
{
    const QDate d = parseDay(date);
    // The day's last whole second.
    return d.isValid() ? QDateTime(d, QTime(23, 59, 59)) : QDateTime();
}

} // namespace modSysDate
