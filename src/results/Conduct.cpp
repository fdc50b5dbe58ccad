/*
 * Works out conduct scores in plain functions on floats and maps, then wraps them in a grid table
 * description whose callbacks run the SQL. A save passes each changed term text through the
 * parser, stores it, reads both terms back, and derives the year score and then the cumulative
 * score from them. Later years are recomputed last, because that step reads the year scores back
 * from the database. The delete table reuses the save table's lock, read, rights and log, and adds
 * only its own clearing step. An empty optional stands for "no score" throughout and is bound as
 * Null.
 */
#include "results/Conduct.h"

#include "grades/modDiem.h"
#include "results/modRenluyen.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/db/Value.h"
#include "shared/modHethong.h"

#include <QHash>
#include <QSqlQuery>

#include <cfenv>
#include <cmath>

namespace conduct {

float roundEven(float value)
{
    // The default rounding mode rounds halves to even.
    return std::nearbyint(value);
}

// k counts from 0, so the first year counted weighs 1.0 and the fourth (k = 3) weighs 1.3.
float yearWeight(int k)
{
    return 1.0f + 0.1f * float(k);
}

std::optional<float> yearScore(std::optional<float> term1, std::optional<float> term2)
{
    // Only an entered term adds weight, so 80 with no second term gives 80, not 40. Terms 80 and
    // 85 average 82.5, which rounds to 82.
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
    // The student's own first year wins even when an earlier year holds a score; the callers start
    // at this year, so that earlier score is left out.
    if (firstYear)
        return *firstYear;
    // The map is sorted by year, so its first key is the earliest. When no year before n is
    // stored, n itself counts as first and weighs 1.0.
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
    // Stops before n: a stored score of year n may be the old one, and y takes its place below.
    // With first year 20, stored 80 (year 20) and 90 (year 21), and y = 70 for year 22, the sum is
    // 80 + 99 + 84 = 263 over a weight of 3.3, giving 80.
    for (auto it = storedYears.lowerBound(f); it != storedYears.end() && it.key() < n; ++it) {
        const float w = yearWeight(it.key() - f);
        total += it.value() * w;
        weight += w;
    }
    // A first year later than n would make k negative; 0 keeps the weight at 1.0.
    const float w = yearWeight(n > f ? n - f : 0);
    total += *y * w;
    weight += w;
    return roundEven(total / weight);
}

std::optional<float> storedCumulative(const QMap<int, float> &storedYears, std::optional<int> firstYear, int n)
{
    // Passing n + 1 lets year n itself be found as the earliest. With no known first year and no
    // score up to n, the start falls after n, the loop adds nothing and the weight stays 0.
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
    // The length check is needed because a single digit would parse as a year; "201" gives 20, "5"
    // gives none.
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
    // Looks only at how the text begins: a digit, or a point or sign directly followed by a digit.
    // So ".5" passes, "-5" passes here but fails the range test, and "+.5" is refused.
    const bool numeric = t.at(0).isDigit() || ((t.at(0) == QLatin1Char('.') || t.at(0) == QLatin1Char('+') || t.at(0) == QLatin1Char('-')) && t.size() > 1 && t.at(1).isDigit());
    if (!numeric || v < 0 || v > 100) {
        *ok = false;
        // An empty text also returns none, but with ok true. Callers must check ok first, or a
        // refused text would be taken for a cleared score.
        return std::nullopt;
    }
    return float(v);
}

QString yearCode(int year)
{
    // Pads to two digits so that year 5 becomes "05", the form in which year codes are compared in
    // the queries.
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
        // Rows whose year code is not a whole number are left out, since the weights need year
        // arithmetic.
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
    // Read once before the loop, which is enough because the loop changes only DiemRLTL while the
    // calculation uses DiemRL. The caller must therefore have written year n's DiemRL already.
    const QMap<int, float> stored = storedYearScores(maSV);
    const std::optional<int> first = studentFirstYear(maSV);
    for (int y = n + 1; y <= last; ++y)
        gConnection.exec(QStringLiteral("UPDATE TongketNH SET DiemRLTL = ? WHERE MaSV = ? AND MaNH = ?"),
                         {bindScore(storedCumulative(stored, first, y)), maSV, yearCode(y)});
}

QString scoreText(std::optional<float> v)
{
    return v ? QString::number(double(*v)) : QString();
}

gridsave::Table saveTable(const QString &yy, const QString &logWindow, const QString &logAction, const QString &logNote)
{
    // These positions index the field list, the row's values and the three texts built by the read
    // callback; all must keep the same order.
    enum { fHK1, fHK2, fNote };
    const QString hk1 = yy + QLatin1Char('1'), hk2 = yy + QLatin1Char('2');
    gridsave::Table t;
    t.fields = QStringList{QStringLiteral("DiemRL1"), QStringLiteral("DiemRL2"), QStringLiteral("GhichuRL")};
    t.tables = QStringList{QStringLiteral("TongketHK"), QStringLiteral("TongketNH")};
    t.staleText = QStringLiteral("Điểm rèn luyện của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách "
                                 "rồi sửa lại.");
    const auto codesOf = [](const QVector<gridsave::Row> &rows) {
        QStringList codes;
        for (const gridsave::Row &r : rows)
            codes << r.key.value(0);
        return codes;
    };
    // Locks the students' own rows, which exist even while a student has no summary row for the
    // term or year.
    t.lock = [codesOf](const QVector<gridsave::Row> &rows) {
        db::dialect::lockRows(gConnection, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), codesOf(rows));
    };
    t.person = persons::Kind::Student;
    t.read = [=](const QVector<gridsave::Row> &rows) {
        QHash<QString, QStringList> out;
        const QStringList codes = codesOf(rows);
        db::Params p;
        // Each student found starts with three empty texts, so one without summary rows still has
        // an entry, while one no longer in Sinhvien has none. Keys are upper case, and the lookups
        // below must match that.
        gConnection.forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE %1").arg(db::codelist::in(gConnection, QStringLiteral("MaSV"), codes, p)),
                            p, [&out](const QSqlQuery &q) { out.insert(q.value(0).toString().toUpper(), {QString(), QString(), QString()}); });
        // The two term codes go in first because their placeholders precede the code list in the
        // SQL.
        db::Params h{hk1, hk2};
        gConnection.forEach(QStringLiteral("SELECT MaSV, MaHK, DiemRL FROM TongketHK WHERE MaHK IN (?, ?) AND DiemRL IS NOT NULL AND %1")
                                .arg(db::codelist::in(gConnection, QStringLiteral("MaSV"), codes, h)),
                            h, [&](const QSqlQuery &q) {
                                const auto it = out.find(q.value(0).toString().toUpper());
                                if (it != out.end())
                                    (*it)[q.value(1).toString().endsWith(QLatin1Char('1')) ? fHK1 : fHK2] =
                                        QString::number(q.value(2).toDouble());
                            });
        db::Params n{yy};
        gConnection.forEach(QStringLiteral("SELECT MaSV, GhichuRL FROM TongketNH WHERE MaNH = ? AND %1")
                                .arg(db::codelist::in(gConnection, QStringLiteral("MaSV"), codes, n)),
                            n, [&](const QSqlQuery &q) {
                                const auto it = out.find(q.value(0).toString().toUpper());
                                if (it != out.end())
                                    (*it)[fNote] = db::Value(q.value(1)).toString();
                            });
        return out;
    };
    t.write = [=](gridsave::Row &r) {
        const QString maSV = r.key.value(0);
        bool ok = false;
        for (int f : {fHK1, fHK2}) {
            if (!r.changed(f))
                continue;
            const std::optional<float> score = parseScore(r.values.at(f), &ok);
            if (!ok)
                throw gridsave::Refused(QStringLiteral("Điểm rèn luyện của %1 không hợp lệ, dữ liệu chưa được lưu.").arg(r.name));
            const QString term = f == fHK1 ? hk1 : hk2;
            // A cleared score creates no term row; the update below then simply matches nothing if
            // the row is absent.
            if (score)
                modDiem::TaoTongketHK(maSV, term);
            gConnection.exec(QStringLiteral("UPDATE TongketHK SET DiemRL = ? WHERE MaSV = ? AND MaHK = ?"), {bindScore(score), maSV, term});
        }
        // The year and cumulative scores from the terms as stored now.
        const auto stored = [&](const QString &term) {
            // Runs after the term updates, so it sees the new value of a changed term and the
            // stored value of one left alone.
            const db::Value v = gConnection.scalar(QStringLiteral("SELECT DiemRL FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), {maSV, term});
            return v.isNull() ? std::optional<float>() : std::optional<float>(float(v.toDouble()));
        };
        const std::optional<float> year = yearScore(stored(hk1), stored(hk2));
        // A note of blanks only counts as empty and is stored as Null; any other note keeps its
        // outer spaces.
        const QString note = r.values.at(fNote).trimmed().isEmpty() ? QString() : r.values.at(fNote);
        if (year || !note.isEmpty())
            modDiem::TaoTongketNH(maSV, yy);
        // The stored scores may still hold the old score of this year; the calculation skips it
        // and uses the new one.
        const std::optional<float> cumulative = cumulativeScore(storedYearScores(maSV), studentFirstYear(maSV), yy.toInt(), year);
        db::Params p{bindScore(year), bindScore(cumulative)};
        QString sets = QStringLiteral("DiemRL = ?, DiemRLTL = ?");
        if (r.changed(fNote)) {
            sets += QStringLiteral(", GhichuRL = ?");
            p << (note.isEmpty() ? QVariant() : QVariant(note));
        }
        gConnection.exec(QStringLiteral("UPDATE TongketNH SET %1 WHERE MaSV = ? AND MaNH = ?").arg(sets), p + db::Params{maSV, yy});
        LuuRLTichluy(maSV, yy.toInt());
    };
    t.finish = [=](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(logWindow, logAction, logNote); };
    t.rights = QStringList{QStringLiteral("QL_KQRL")};
    t.noRightText = QStringLiteral("Bạn không có quyền nhập điểm rèn luyện, dữ liệu chưa được thay đổi.");
    return t;
}

gridsave::Table deleteTable(const QString &yy, const QString &logWindow, const QString &logAction, const QString &logNote)
{
    gridsave::Table t = saveTable(yy, logWindow, logAction, logNote);
    t.staleText = QStringLiteral("Điểm rèn luyện của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa dữ liệu nào; hãy nạp lại danh sách.");
    t.remove = [yy](const gridsave::Row &r) { clearRow(r.key.value(0), yy); };
    return t;
}

void clearRow(const QString &maSV, const QString &yy)
{
    const QString termSql = QStringLiteral("UPDATE TongketHK SET DiemRL = NULL WHERE MaSV = ? AND MaHK = ?");
    gConnection.exec(termSql, {maSV, yy + QLatin1Char('1')});
    gConnection.exec(termSql, {maSV, yy + QLatin1Char('2')});
    gConnection.exec(QStringLiteral("UPDATE TongketNH SET DiemRL = NULL, DiemRLTL = NULL, GhichuRL = NULL WHERE MaSV = ? AND MaNH = ?"),
                     {maSV, yy});
    // Must follow the clearing, so the emptied year drops out. With first year 20 and scores 80,
    // 90 and 70, clearing year 21 leaves year 22 at (80 + 84) / 2.2, which rounds to 75; year 22
    // keeps its weight of 1.2.
    LuuRLTichluy(maSV, yy.toInt());
}

} // namespace conduct
