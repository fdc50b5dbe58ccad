/*
 * Works out which teaching weeks a section has classes in and stores them as text such as "1-3,5",
 * answers small counting questions about slots, enrolments and absences, and fills week combos
 * from a term's or a year's dates. Week texts pass from the slot dates and the term's start and
 * length to one flag per week, then to ranges. The level suffix decides which Hocky columns are
 * read, and columns are checked against the schema before they are named in a query.
 */
#include "timetable/SectionCounts.h"

#include "timetable/PeriodGrid.h"

#include "shared/RecordText.h"
#include "shared/Rounding.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/Recordset.h"
#include "shared/db/Value.h"

#include <QHash>
#include <cmath>

namespace modTKB {

namespace {

// The defaults, an invalid start and no weeks, stand for an unknown term, and the week calculation
// answers them with an empty text.
struct TermWeeks {
    QDate start;
    int weeks = 0;
};

// Null, unreadable, infinite or huge values become 0, which callers take as no weeks. The limit of
// 1e6 keeps the conversion to int, and the later multiplication by 7, in range. A negative number
// can still come back, so callers test for <= 0.
int roundedWeeks(const db::Value &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (v.isNull() || !ok || !std::isfinite(d) || std::fabs(d) > 1e6)
        return 0;
    return int(rounding::halfEven(d));
}

// The level suffix of a section's course: characters 7 to 10 of its code.
bool sectionSuffix(const QString &maLHP, QString &s)
{
    return HauToBac(GetBacDTHP(maLHP.mid(6, 4)), s);
}

// The teaching weeks of slot dates counted from a term's start.
QString weeksOf(const TermWeeks &t, const QVector<QDate> &dates)
{
    if (!t.start.isValid() || t.weeks <= 0)
        return QString();
    QVector<bool> has(t.weeks, false);
    for (const QDate &d : dates) {
        // Days before the start are dropped ahead of the division, because -3 / 7 truncates to 0
        // and would count as week 1. A date 14 days after the start gives index 2, the third week.
        const qint64 days = t.start.daysTo(d);
        if (days < 0)
            continue;
        const qint64 w = days / 7;
        if (w < t.weeks)
            has[int(w)] = true;
    }
    return TuanhocText(has);
}

} // namespace

QString TuanhocText(const QVector<bool> &coTiet)
{
    // The variable a holds the first week of the open run, or 0 when none is open, which works
    // because weeks count from 1. Flags yes, yes, yes, no, yes close 1-3 at week 4 and leave 5
    // open.
    QStringList items;
    int a = 0;
    auto close = [&](int b) { items << (a == b ? QString::number(a) : QStringLiteral("%1-%2").arg(a).arg(b)); };
    for (int i = 1; i <= coTiet.size(); ++i) {
        if (coTiet.at(i - 1)) {
            if (a == 0)
                a = i;
        } else if (a != 0) {
            close(i - 1);
            a = 0;
        }
    }
    // A run that reaches the last week meets no gap to close it, so it is closed here.
    if (a != 0)
        close(int(coTiet.size()));
    return items.join(QLatin1Char(','));
}

// On an unknown level the result is false and hauTo keeps its old value, so callers must test the
// result before using it.
bool HauToBac(const QString &bacDT, QString &hauTo)
{
    if (bacDT.isEmpty() || bacDT == QLatin1String("C")) {
        hauTo.clear();
        return true;
    }
    if (bacDT == QLatin1String("T")) {
        hauTo = bacDT;
        return true;
    }
    return false;
}

QString TinhTuanhoc(const QString &maLHP, db::Connection &c)
{
    QString s;
    if (!sectionSuffix(maLHP, s))
        return QString();
    // Column names cannot be bound as parameters, so they are built into the SQL, and a term table
    // lacking them yields an empty text instead of a failed query.
    const QStringList cols = c.columns(QStringLiteral("Hocky"));
    const QString startCol = QStringLiteral("Ngaybatdau") + s, weeksCol = QStringLiteral("Sotuan") + s;
    if (!cols.contains(startCol, Qt::CaseInsensitive) || !cols.contains(weeksCol, Qt::CaseInsensitive))
        return QString();
    TermWeeks t;
    const db::Recordset rs = c.query(QStringLiteral("SELECT %1, %2 FROM Hocky WHERE MaHK = ?").arg(startCol, weeksCol),
                                     {maLHP.left(3)});
    if (rs.rowCount() == 0)
        return QString();
    t.start = rs.at(0, 0).toDate();
    t.weeks = roundedWeeks(rs.at(0, 1));
    if (!t.start.isValid() || t.weeks <= 0)
        return QString();
    // The query keeps the same window that the week flags cover, from the start up to but
    // excluding start plus 7 times the weeks; 15 weeks read 105 days.
    QVector<QDate> dates;
    c.forEach(QStringLiteral("SELECT Ngay FROM TKB WHERE MaLHP = ? AND Ngay >= ? AND Ngay < ?"),
              {maLHP, t.start, t.start.addDays(7 * t.weeks)},
              [&](const QSqlQuery &q) { dates << db::Value(q.value(0)).toDate(); });
    return weeksOf(t, dates);
}

void CapnhatTuanhoc(const QString &maLHP, db::Connection &c)
{
    // An empty result is written as Null, so a section that lost its last slot also loses its old
    // text.
    const QString text = TinhTuanhoc(maLHP, c);
    c.exec(QStringLiteral("UPDATE LopHP SET Tuanhoc = ? WHERE MaLHP = ?"),
           {text.isEmpty() ? QVariant() : QVariant(text), maLHP});
}

// Gives the same texts as the single-section update, but reads the terms and slots once each into
// hashes instead of querying per section. Keys are upper case on both sides, so codes differing
// only in case still meet.
void CapnhatTuanhocTatca(db::Connection &c)
{
    // Terms of both levels as far as the schema has their columns yet.
    const QStringList cols = c.columns(QStringLiteral("Hocky"));
    QStringList suffixes{QString()};
    if (cols.contains(QStringLiteral("NgaybatdauT"), Qt::CaseInsensitive) &&
        cols.contains(QStringLiteral("SotuanT"), Qt::CaseInsensitive))
        suffixes << QStringLiteral("T");
    QHash<QString, TermWeeks> terms; // term code (upper case) + "|" + suffix
    for (const QString &s : suffixes)
        c.forEach(QStringLiteral("SELECT MaHK, Ngaybatdau%1, Sotuan%1 FROM Hocky").arg(s), {}, [&](const QSqlQuery &q) {
            terms.insert(q.value(0).toString().toUpper() + QLatin1Char('|') + s,
                         {db::Value(q.value(1)).toDate(), roundedWeeks(db::Value(q.value(2)))});
        });

    QHash<QString, QVector<QDate>> dates; // section code (upper case)
    c.forEach(QStringLiteral("SELECT MaLHP, Ngay FROM TKB"), {}, [&](const QSqlQuery &q) {
        dates[q.value(0).toString().toUpper()] << db::Value(q.value(1)).toDate();
    });

    // The codes are gathered before the first UPDATE, so LopHP is not written while it is being
    // read.
    QStringList sections;
    c.forEach(QStringLiteral("SELECT MaLHP FROM LopHP"), {}, [&](const QSqlQuery &q) { sections << q.value(0).toString(); });
    for (const QString &code : std::as_const(sections)) {
        QString s, text;
        const auto it = dates.constFind(code.toUpper());
        // Sections without slots or with an unknown level keep an empty text and are still
        // updated, which clears stale values. A term missing from the hash gives the default
        // TermWeeks and the same outcome.
        if (it != dates.constEnd() && sectionSuffix(code, s))
            text = weeksOf(terms.value(code.left(3).toUpper() + QLatin1Char('|') + s), *it);
        c.exec(QStringLiteral("UPDATE LopHP SET Tuanhoc = ? WHERE MaLHP = ?"),
               {text.isEmpty() ? QVariant() : QVariant(text), code});
    }
}

int GetCoChu(const QString &maBC, const QString &maKC)
{
    // A missing row and a Null size both give 10.
    const db::Recordset rs = gConnection.query(QStringLiteral("SELECT SizeA FROM Dinhdang WHERE MaBC = ? AND MaKC = ?"),
                                               {maBC, maKC});
    if (rs.rowCount() == 0 || rs.at(0, 0).isNull())
        return 10;
    return int(rounding::halfEven(rs.at(0, 0).toDouble()));
}

bool CoTKB(const QString &maLHP)
{
    return !gConnection.scalar(QStringLiteral("SELECT 1 FROM TKB WHERE MaLHP = ? LIMIT 1"), {maLHP}).isNull();
}

int TongSotietLopHP(const QString &maLHP)
{
    // SUM over no rows is Null in SQL, not 0, so for a section without slots the result rests on
    // how toInt reads a Null.
    return gConnection.scalar(QStringLiteral("SELECT SUM(Sotiet) FROM TKB WHERE MaLHP = ?"), {maLHP}).toInt();
}

int DemSVLopHP(const QString &maLHP, bool dangky)
{
    return gConnection
        .scalar(dangky ? QStringLiteral("SELECT COUNT(MaSV) FROM Dangkyhoc WHERE MaLHP = ?")
                       : QStringLiteral("SELECT COUNT(MaSV) FROM SinhvienLopHP WHERE MaLHP = ?"),
                {maLHP})
        .toInt();
}

int DemTietVang(const QString &maSV, const QString &maLHP, int phep)
{
    // A tick is any value other than 0 or Null.
    QString sum;
    // Adds up one 0-or-1 term per column, Tiet1 to Tiet6, so a row with Tiet1 and Tiet3 ticked
    // counts 2; the outer SUM then runs over the rows with the given Phep.
    for (int i = 1; i <= 6; ++i)
        sum += QStringLiteral("%1CASE WHEN COALESCE(Tiet%2, 0) <> 0 THEN 1 ELSE 0 END").arg(i > 1 ? " + " : "").arg(i);
    return gConnection
        .scalar(QStringLiteral("SELECT SUM(%1) FROM Diemdanh WHERE MaSV = ? AND MaLHP = ? AND Phep = ?").arg(sum),
                {maSV, maLHP, phep})
        .toInt();
}

int GetSotietnghi(const QString &maSV, const QString &maLHP)
{
    return gConnection
        .scalar(QStringLiteral("SELECT Sotietnghi FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {maSV, maLHP})
        .toInt();
}

bool CoDiemdanh(const QString &maLHP)
{
    // One enrolment with a stored Sotietnghi is enough, and a stored 0 counts as well; only Null
    // means nothing was recorded.
    return !gConnection
                .scalar(QStringLiteral("SELECT 1 FROM SinhvienLopHP WHERE MaLHP = ? AND Sotietnghi IS NOT NULL LIMIT 1"),
                        {maLHP})
                .isNull();
}

namespace {

// The earliest (or latest) non-Null value of the Hocky columns whose names
// begin with the prefix.
QDate termBound(const QString &maHK, const QString &prefix, bool earliest, db::Connection &c)
{
    // Matching by prefix takes in the columns of every level, so Ngaybatdau and NgaybatdauT are
    // compared together.
    QStringList cols;
    for (const QString &col : c.columns(QStringLiteral("Hocky")))
        if (col.startsWith(prefix, Qt::CaseInsensitive))
            cols << col;
    if (cols.isEmpty())
        return QDate();
    const db::Recordset rs = c.query(QStringLiteral("SELECT %1 FROM Hocky WHERE MaHK = ?").arg(cols.join(QStringLiteral(", "))),
                                     {maHK});
    QDate best;
    for (int row = 0; row < rs.rowCount(); ++row)
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const QDate d = rs.at(row, i).toDate();
            // Null dates come out invalid and are skipped; the first valid one is taken whatever
            // its value. With none, the result stays invalid.
            if (d.isValid() && (!best.isValid() || (earliest ? d < best : d > best)))
                best = d;
        }
    return best;
}

void fill(bmTxCombo &combo, const WeekList &list)
{
    combo.Clear();
    for (const WeekItem &w : list.items)
        combo.AddItem(w.caption, -1, false, -1, NgayText(w.first));
    // The selection is an index into the items, so it is set after they are added. A negative one
    // leaves the combo as Clear and AddItem left it.
    if (list.selected >= 0)
        combo.setListIndex(list.selected);
}

} // namespace

QDate NgayBatdauHocky(const QString &maHK, db::Connection &c)
{
    return termBound(maHK, QStringLiteral("Ngaybatdau"), true, c);
}

QDate NgayKetthucHocky(const QString &maHK, db::Connection &c)
{
    return termBound(maHK, QStringLiteral("Ngayketthuc"), false, c);
}

void KhoangHocky(const QString &maHK, const QString &bacDT, QDate &start, QDate &end)
{
    // Both dates are cleared first, so each early return leaves them invalid, from which TuanHocky
    // makes an empty list.
    start = end = QDate();
    // An empty level spans all levels, from the earliest start to the latest end. That differs
    // from "C", which reads only the columns without a suffix.
    if (bacDT.isEmpty()) {
        start = NgayBatdauHocky(maHK);
        end = NgayKetthucHocky(maHK);
        return;
    }
    QString s;
    if (!HauToBac(bacDT, s))
        return;
    const QStringList cols = gConnection.columns(QStringLiteral("Hocky"));
    const QString a = QStringLiteral("Ngaybatdau") + s, b = QStringLiteral("Ngayketthuc") + s;
    if (!cols.contains(a, Qt::CaseInsensitive) || !cols.contains(b, Qt::CaseInsensitive))
        return;
    const db::Recordset rs = gConnection.query(QStringLiteral("SELECT %1, %2 FROM Hocky WHERE MaHK = ?").arg(a, b), {maHK});
    if (rs.rowCount() == 0)
        return;
    start = rs.at(0, 0).toDate();
    end = rs.at(0, 1).toDate();
}

void NapTuanHocky(const QString &maHK, bmTxCombo &combo, const QString &bacDT)
{
    QDate start, end;
    KhoangHocky(maHK, bacDT, start, end);
    fill(combo, TuanHocky(start, end, QDate::currentDate()));
}

void NapTuanNam(int year, bmTxCombo &combo)
{
    fill(combo, TuanNam(year, QDate::currentDate()));
}

} // namespace modTKB
