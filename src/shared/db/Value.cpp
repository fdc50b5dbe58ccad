/*
 * Converts database values to display text, numbers, truth values and dates, and reads dates back
 * from text. The Value getters first settle null, then treat text themselves and leave most other
 * types to QVariant. Dates held as text go through parseDateTime, which tries the quick digit
 * reader parseIsoParts before the slower Qt formats. Numbers and days are turned into text by
 * numberText and dayText, which toString calls according to the type held.
 */
#include "shared/db/Value.h"

#include <charconv>
#include <cmath>

namespace db {

QString numberText(double d)
{
    if (std::isnan(d) || std::isinf(d))
        return QString::number(d);
    // Whole numbers print without a decimal part, 3.0 as "3"; the bound keeps the cast well inside
    // qint64.
    if (std::fabs(d) < 1e15 && d == std::floor(d))
        return QString::number(qint64(d));
    char buf[64];
    // A value that is exactly a single (REAL columns, grades) prints as that
    // single does: 6.4f prints "6.4", not 6.400000095367432.
    const auto r = (d == double(float(d))) ? std::to_chars(buf, buf + sizeof buf, float(d), std::chars_format::fixed)
                                           : std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    // to_chars writes no terminating zero, so the length comes from the end pointer it returns.
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// Builds dd/MM/yyyy by hand for four-digit years and leaves other years to Qt. For 2024 the year
// digits come out as 2024 / 1000 = 2, 2024 / 100 % 10 = 0, 2024 / 10 % 10 = 2 and 2024 % 10 = 4.
// An invalid date gives an empty text.
QString dayText(const QDate &d)
{
    if (!d.isValid())
        return {};
    const int y = d.year();
    if (y < 1000 || y > 9999)
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    const int m = d.month(), day = d.day();
    const char16_t text[10] = {char16_t(u'0' + day / 10), char16_t(u'0' + day % 10), u'/', char16_t(u'0' + m / 10),
                               char16_t(u'0' + m % 10), u'/', char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10),
                               char16_t(u'0' + y / 10 % 10), char16_t(u'0' + y % 10)};
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

QString Value::toString() const
{
    if (isNull())
        return {};
    switch (m_v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = m_v.toDateTime();
        // A time of exactly midnight counts as a plain date and is not shown.
        return dt.time() == QTime(0, 0) ? dayText(dt.date()) : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return dayText(m_v.toDate());
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(m_v.toDouble());
    default:
        return m_v.toString();
    }
}

// Null gives 0 with ok set to false, so only ok tells it from a stored zero.
int Value::toInt(bool *ok) const
{
    if (isNull()) {
        if (ok)
            *ok = false;
        return 0;
    }
    if (m_v.typeId() == QMetaType::QString) {
        bool good = false;
        const QString s = m_v.toString().trimmed();
        int i = s.toInt(&good);
        if (!good) {
            // Text with a fraction is cut towards zero: "7.9" fails as an integer, is read as 7.9
            // and returns 7 with ok true.
            const double d = s.toDouble(&good);
            i = good ? int(d) : 0;
        }
        if (ok)
            *ok = good;
        return i;
    }
    return m_v.toInt(ok);
}

// Unlike toInt, text gets no second try as a fraction: "7.9" returns 0 with ok false.
qint64 Value::toLongLong(bool *ok) const
{
    if (isNull()) {
        if (ok)
            *ok = false;
        return 0;
    }
    return m_v.typeId() == QMetaType::QString ? m_v.toString().trimmed().toLongLong(ok)
                                              : m_v.toLongLong(ok);
}

double Value::toDouble(bool *ok) const
{
    if (isNull()) {
        if (ok)
            *ok = false;
        return 0;
    }
    return m_v.typeId() == QMetaType::QString ? m_v.toString().trimmed().toDouble(ok)
                                              : m_v.toDouble(ok);
}

// Text is true unless it is blank, "0" or "false" in any case, so "0.0" and "no" both count as
// true.
bool Value::toBool() const
{
    if (isNull())
        return false;
    if (m_v.typeId() == QMetaType::QString) {
        const QString s = m_v.toString().trimmed().toLower();
        return !(s.isEmpty() || s == QLatin1String("0") || s == QLatin1String("false"));
    }
    return m_v.toBool();
}

// A plain date becomes midnight of that day; text that parseDateTime cannot read gives an invalid
// QDateTime.
QDateTime Value::toDateTime() const
{
    if (isNull())
        return {};
    switch (m_v.typeId()) {
    case QMetaType::QDateTime:
        return m_v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(m_v.toDate(), QTime(0, 0));
    case QMetaType::QString:
        return parseDateTime(m_v.toString());
    default:
        return m_v.toDateTime();
    }
}

QDate Value::toDate() const
{
    if (isNull())
        return {};
    if (m_v.typeId() == QMetaType::QDate)
        return m_v.toDate();
    return toDateTime().date();
}

// date and time are meaningful only when this returns true, since date may already be set when the
// time part fails.
bool parseIsoParts(const QString &s, QDate &date, QTime &time)
{
    // "yyyy-MM-dd", optionally followed by " HH:mm[:ss[.zzz]]" or "T..."; read
    // digit by digit, since date columns of big lists pass through here.
    const int n = int(s.size());
    if (n < 10)
        return false;
    const QChar *c = s.constData();
    const auto digits = [c](int at, int count, int &out) {
        out = 0;
        for (int i = at; i < at + count; ++i) {
            const ushort u = c[i].unicode();
            if (u < '0' || u > '9')
                return false;
            out = out * 10 + (u - '0');
        }
        return true;
    };
    // The check for ten characters above is what allows these fixed positions to be read without
    // further tests.
    int y, mo, d;
    if (!digits(0, 4, y) || c[4] != QLatin1Char('-') || !digits(5, 2, mo) || c[7] != QLatin1Char('-')
        || !digits(8, 2, d))
        return false;
    date = QDate(y, mo, d);
    if (!date.isValid())
        return false;
    // A date alone keeps these zeros and so means midnight. Otherwise the length decides which
    // parts must be present: 16 characters end at the minutes, 19 at the seconds, and longer texts
    // carry a fraction.
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (n > 10) {
        if ((c[10] != QLatin1Char(' ') && c[10] != QLatin1Char('T')) || n < 16 || !digits(11, 2, h)
            || c[13] != QLatin1Char(':') || !digits(14, 2, mi))
            return false;
        if (n > 16) {
            if (n < 19 || c[16] != QLatin1Char(':') || !digits(17, 2, sec))
                return false;
            if (n > 19) {
                if (c[19] != QLatin1Char('.') || n > 23)
                    return false;
                int frac = 0;
                if (!digits(20, n - 20, frac))
                    return false;
                // The digits are scaled to milliseconds by their count: ".5" gives 500, ".05"
                // gives 50 and ".123" stays 123.
                ms = n == 21 ? frac * 100 : (n == 22 ? frac * 10 : frac);
            }
        }
    }
    time = QTime(h, mi, sec, ms);
    return time.isValid();
}

QDateTime parseDateTime(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return {};
    QDate fastDate;
    QTime fastTime;
    if (parseIsoParts(s, fastDate, fastTime))
        return QDateTime(fastDate, fastTime);
    static const char *const formats[] = {
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
        "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
        "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "d/M/yyyy",
    };
    // The first format that fits wins. Slashed dates are read day first, so "5/3/2024" is 5 March.
    for (const char *f : formats) {
        QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid())
            return dt;
        const QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    // Fractions of other lengths, zone suffixes.
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    // Rebuilding from date and time drops the zone without converting: "2024-03-05T10:00:00Z"
    // stays 10:00 on the clock.
    if (dt.isValid())
        return QDateTime(dt.date(), dt.time());
    return {};
}

// Milliseconds are dropped. With four-digit years the fixed width makes text order equal time
// order, and parseIsoParts can read the result back.
QString sqliteDateTimeText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace db
