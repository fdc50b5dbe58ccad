#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

// One field value as read from either engine. Conversions follow the way the
// windows read fields: Null reads as an empty text or zero, dates stored as
// text (SQLite) read as dates.
class Value {
public:
    Value() = default;
    Value(const QVariant &v) : m_v(v) {} // NOLINT: implicit on purpose

    bool isNull() const { return m_v.isNull() || !m_v.isValid(); }
    const QVariant &variant() const { return m_v; }
    operator QVariant() const { return m_v; } // NOLINT

    QString toString() const;
    int toInt(bool *ok = nullptr) const;
    qint64 toLongLong(bool *ok = nullptr) const;
    double toDouble(bool *ok = nullptr) const;
    float toFloat(bool *ok = nullptr) const { return float(toDouble(ok)); }
    bool toBool() const;
    QDate toDate() const;
    QDateTime toDateTime() const;
    QByteArray toByteArray() const { return m_v.toByteArray(); }

private:
    QVariant m_v;
};

// Shortest text of a number; whole numbers without decimals.
QString numberText(double d);
// A day as the program shows it, dd/MM/yyyy (as QDate::toString gives it,
// built without the locale's formatter: big lists show a date per row).
QString dayText(const QDate &d);

// Parses the date texts the engines and the program write: ISO forms with a
// space or "T" between date and time, and dd/MM/yyyy.
QDateTime parseDateTime(const QString &text);
// The fast path of parseDateTime for the ISO forms the engines write.
bool parseIsoParts(const QString &text, QDate &date, QTime &time);

// Canonical text of a date-time for SQLite, so stored values compare and sort
// the same way whichever path wrote them.
QString sqliteDateTimeText(const QDateTime &dt);

} // namespace db
