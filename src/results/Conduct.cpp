#include "results/Conduct.h"

#include "grades/modDiem.h"
#include "results/modRenluyen.h"
#include "shared/Globals.h"
#include "shared/db/Recordset.h"

#include <cfenv>
#include <cmath>

namespace conduct {

float roundEven(float value)
{
    // The default rounding mode rounds halves to even.
    return std::nearbyint(value);
}

float yearWeight(int k)
{
    return 1.0f + 0.1f * float(k);
}

std::optional<float> yearScore(std::optional<float> term1, std::optional<float> term2)
{
    float sum = 0, weight = 0;
    for (const auto &t : {term1, term2}) {
        if (t) {
            sum += 1.0f * *t;
            weight += 1.0f;
        }
    }
    if (weight == 0)
        return std::nullopt;
    return roundEven(sum / weight);
}

namespace {

// The first year counted: the student's, else the earliest year with a score.
int firstYearFor(const QMap<int, float> &stored, std::optional<int> firstYear, int n)
{
    if (firstYear)
        return *firstYear;
    if (!stored.isEmpty() && stored.firstKey() < n)
        return stored.firstKey();
    return n;
}

} // namespace

std::optional<float> cumulativeScore(const QMap<int, float> &storedYears, std::optional<int> firstYear, int n,
                                     std::optional<float> y)
{
    if (!y)
        return std::nullopt;
    const int f = firstYearFor(storedYears, firstYear, n);
    float total = 0, weight = 0;
    for (auto it = storedYears.lowerBound(f); it != storedYears.end() && it.key() < n; ++it) {
        const float w = yearWeight(it.key() - f);
        total += it.value() * w;
        weight += w;
    }
    const float w = yearWeight(n > f ? n - f : 0);
    total += *y * w;
    weight += w;
    return roundEven(total / weight);
}

std::optional<float> storedCumulative(const QMap<int, float> &storedYears, std::optional<int> firstYear, int n)
{
    const int f = firstYearFor(storedYears, firstYear, n + 1);
    float total = 0, weight = 0;
    for (auto it = storedYears.lowerBound(f); it != storedYears.end() && it.key() <= n; ++it) {
        const float w = yearWeight(it.key() - f);
        total += it.value() * w;
        weight += w;
    }
    if (weight == 0)
        return std::nullopt;
    return roundEven(total / weight);
}

std::optional<int> firstYearOf(const QString &maHKdau)
{
    bool ok = false;
    const int y = maHKdau.trimmed().left(2).toInt(&ok);
    if (!ok || maHKdau.trimmed().size() < 2)
        return std::nullopt;
    return y;
}

std::optional<float> parseScore(const QString &text, bool *ok)
{
    *ok = true;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const double v = modRenluyen::readScore(t);
    const bool numeric = t.at(0).isDigit() || ((t.at(0) == QLatin1Char('.') || t.at(0) == QLatin1Char('+') || t.at(0) == QLatin1Char('-')) && t.size() > 1 && t.at(1).isDigit());
    if (!numeric || v < 0 || v > 100) {
        *ok = false;
        return std::nullopt;
    }
    return float(v);
}

QString yearCode(int year)
{
    return QStringLiteral("%1").arg(year, 2, 10, QLatin1Char('0'));
}

QMap<int, float> storedYearScores(const QString &maSV)
{
    QMap<int, float> out;
    db::Recordset rs = gConnection.query(QStringLiteral("SELECT MaNH, DiemRL FROM TongketNH WHERE MaSV = ? AND DiemRL IS NOT NULL"),
                                         {maSV});
    for (int r = 0; r < rs.rowCount(); ++r) {
        bool ok = false;
        const int y = rs.at(r, 0).toString().trimmed().toInt(&ok);
        if (ok)
            out.insert(y, float(rs.at(r, 1).toDouble()));
    }
    return out;
}

namespace {

std::optional<int> studentFirstYear(const QString &maSV)
{
    return firstYearOf(gConnection.scalar(QStringLiteral("SELECT MaHKdau FROM Sinhvien WHERE MaSV = ?"), {maSV}).toString());
}

QVariant bindScore(std::optional<float> v)
{
    return v ? QVariant(double(*v)) : QVariant(); // invalid binds Null
}

} // namespace

void LuuRLTichluy(const QString &maSV, int n)
{
    const db::Value latest = gConnection.scalar(
        QStringLiteral("SELECT MAX(MaNH) FROM TongketNH WHERE MaSV = ? AND DiemRLTL IS NOT NULL"), {maSV});
    bool ok = false;
    const int last = latest.toString().trimmed().toInt(&ok);
    if (!ok)
        return;
    const QMap<int, float> stored = storedYearScores(maSV);
    const std::optional<int> first = studentFirstYear(maSV);
    for (int y = n + 1; y <= last; ++y)
        gConnection.exec(QStringLiteral("UPDATE TongketNH SET DiemRLTL = ? WHERE MaSV = ? AND MaNH = ?"),
                         {bindScore(storedCumulative(stored, first, y)), maSV, yearCode(y)});
}

void saveRow(const Row &row, const QString &yy)
{
    const QString hk1 = yy + QLatin1Char('1'), hk2 = yy + QLatin1Char('2');
    if (row.term1)
        modDiem::TaoTongketHK(row.maSV, hk1);
    if (row.term2)
        modDiem::TaoTongketHK(row.maSV, hk2);
    if (row.year || !row.note.isEmpty())
        modDiem::TaoTongketNH(row.maSV, yy);
    const QString termSql = QStringLiteral("UPDATE TongketHK SET DiemRL = ? WHERE MaSV = ? AND MaHK = ?");
    gConnection.exec(termSql, {bindScore(row.term1), row.maSV, hk1});
    gConnection.exec(termSql, {bindScore(row.term2), row.maSV, hk2});
    gConnection.exec(QStringLiteral("UPDATE TongketNH SET DiemRL = ?, DiemRLTL = ?, GhichuRL = ? WHERE MaSV = ? AND MaNH = ?"),
                     {bindScore(row.year), bindScore(row.cumulative),
                      row.note.isEmpty() ? QVariant() : QVariant(row.note), row.maSV, yy});
    LuuRLTichluy(row.maSV, yy.toInt());
}

void clearRow(const QString &maSV, const QString &yy)
{
    const QString termSql = QStringLiteral("UPDATE TongketHK SET DiemRL = NULL WHERE MaSV = ? AND MaHK = ?");
    gConnection.exec(termSql, {maSV, yy + QLatin1Char('1')});
    gConnection.exec(termSql, {maSV, yy + QLatin1Char('2')});
    gConnection.exec(QStringLiteral("UPDATE TongketNH SET DiemRL = NULL, DiemRLTL = NULL, GhichuRL = NULL WHERE MaSV = ? AND MaNH = ?"),
                     {maSV, yy});
    LuuRLTichluy(maSV, yy.toInt());
}

} // namespace conduct
