/*
 * Turns codes of students, teachers, classes, courses, rooms and terms into the texts that windows
 * and reports show. Most functions look a row up through the shared gConnection and join its
 * fields with " - "; term and school-year names are worked out from the code's digits alone. Codes
 * are read by position, so their layout matters: a term code starts with a two-digit year and ends
 * with the term number, and a student code starts with its class code. The globals gTiengViet
 * (language) and gNgaysinhField (the column shown as birth date) change the results and must be
 * set beforehand.
 */
#include "shared/RecordText.h"

#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/Rounding.h"
#include "shared/TermNames.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSet>

namespace {

db::Recordset open(const QString &sql, const db::Params &params)
{
    return gConnection.query(sql, params);
}

// The column name as the catalogue spells it, or "" when the table lacks it.
QString columnOf(const QString &table, const QString &column)
{
    // The match ignores case and outer spaces, but the catalogue's own spelling is returned.
    // Callers paste it into SQL text, where a column name cannot be bound.
    for (const QString &c : gConnection.columns(table))
        if (c.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

// Reads the current row, so callers test Eof first. The space is added even when one part is
// empty, which is why GetHotenSV trims the result.
QString joinName(const db::Recordset &rs)
{
    return rs[QStringLiteral("Holot")].toString() + QLatin1Char(' ') + rs[QStringLiteral("Ten")].toString();
}

// Cutting first keeps later digits out of the number: "231" with length 2 gives 23, not 231.
int yearOf(const QString &code, int length)
{
    return int(LeadingNumber(code.left(length)));
}

// Walks parent links up to the row whose parent is "0".
QString treeTop(const QString &table, const QString &key, const QString &parentKey, const QString &code)
{
    // With 12 under 05 and 05 under "0", the walk from 12 returns 05. A code that has no row gets
    // an empty parent and comes back as it was passed. The codes in seen, compared without case,
    // stop a loop in the links: A under B under A ends when A turns up again and returns A. Each
    // level costs up to two queries.
    QString current = code;
    QSet<QString> seen;
    while (!seen.contains(current.toUpper())) {
        seen.insert(current.toUpper());
        const db::Value parent =
            gConnection.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(parentKey, table, key), {current});
        const QString p = parent.toString().trimmed();
        if (p == QLatin1String("0") || p.isEmpty())
            break;
        // A parent that names no row ends the walk at the last row found.
        if (gConnection.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, key), {p}).toInt() == 0)
            break;
        current = p;
    }
    return current;
}

} // namespace

QString MajorOf(const QString &code)
{
    // Takes the first character and the three from index 3, skipping the two between: "C2310112"
    // gives "C101". Class and student codes both work, as they share this beginning; a shorter
    // code gives a shorter result without padding.
    return code.left(1) + code.mid(3, 3);
}

QString GetHotenSV(const QString &maSV)
{
    const db::Recordset rs = open(QStringLiteral("SELECT Holot, Ten FROM Sinhvien WHERE MaSV = ?"), {maSV});
    if (rs.Eof())
        return {};
    return joinName(rs).trimmed();
}

// The class subselect holds a "?" that stands before any in the caller's WHERE, so the class code
// must be the first bound value. The aliases NgaysinhHT and TenlopHT are what SVHienthiText reads;
// change both functions together.
QString SVHienthiColumns()
{
    const QString birth = db::checkedColumn(gConnection, QStringLiteral("Sinhvien"), gNgaysinhField);
    return QStringLiteral("Holot, Ten, Maso, %1 AS NgaysinhHT, (SELECT Tenlop FROM Lop WHERE MaL = ?) AS TenlopHT").arg(birth);
}

// Expects a row selected with SVHienthiColumns and builds "name - class - birth date - number". A
// null birth date or number drops out with its separator, while the separator before the class is
// written in either case.
QString SVHienthiText(const db::Recordset &rs)
{
    if (rs.Eof())
        return {};
    QString text = joinName(rs) + QStringLiteral(" - ") + rs[QStringLiteral("TenlopHT")].toString();
    if (!rs[QStringLiteral("NgaysinhHT")].isNull())
        text += QStringLiteral(" - ") + rs[QStringLiteral("NgaysinhHT")].toString();
    if (!rs[QStringLiteral("Maso")].isNull())
        text += QStringLiteral(" - ") + rs[QStringLiteral("Maso")].toString();
    return text;
}

// The first eight characters of a student code are the class code. They are bound first because
// the class subselect comes before the WHERE.
QString GetSVHienthi(const QString &maSV)
{
    // The class's name in the same read: a log line of a save is written with it.
    return SVHienthiText(open(QStringLiteral("SELECT %1 FROM Sinhvien WHERE MaSV = ?").arg(SVHienthiColumns()), {maSV.left(8), maSV}));
}

QString GetGVHienthi(const QString &maGV)
{
    // If the table lacks the configured birth column, the query is built without it and the name
    // is shown alone. The later test of birth must come before reading NgaysinhHT, an alias that
    // is absent from the result in that case.
    const QString birth = columnOf(QStringLiteral("Giaovien"), gNgaysinhField);
    const db::Recordset rs = open(QStringLiteral("SELECT Holot, Ten%1 FROM Giaovien WHERE MaGV = ?")
                                      .arg(birth.isEmpty() ? QString() : QStringLiteral(", %1 AS NgaysinhHT").arg(birth)),
                                  {maGV});
    if (rs.Eof())
        return {};
    QString text = joinName(rs);
    if (!birth.isEmpty() && !rs[QStringLiteral("NgaysinhHT")].isNull())
        text += QStringLiteral(" - ") + rs[QStringLiteral("NgaysinhHT")].toString();
    return text;
}

QString GetTenlop(const QString &maL)
{
    return gConnection.scalar(QStringLiteral("SELECT Tenlop FROM Lop WHERE MaL = ?"), {maL}).toString();
}

// Fetches many class names in one query. Keys are upper case, so look them up with toUpper(); a
// class without a row has no entry.
QHash<QString, QString> GetTenlops(const QStringList &classes)
{
    QHash<QString, QString> out;
    if (classes.isEmpty())
        return out;
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), classes, p);
    gConnection.forEach(QStringLiteral("SELECT MaL, Tenlop FROM Lop WHERE %1").arg(in), p, [&out](const QSqlQuery &q) {
        out.insert(q.value(0).toString().toUpper(), q.value(1).toString());
    });
    return out;
}

QString GetTenDonvi(const QString &maDV)
{
    return gConnection.scalar(QStringLiteral("SELECT Donvi FROM Donvi WHERE MaDV = ?"), {maDV}).toString();
}

// Accepts a student or class code, because MajorOf picks the major out of either.
QString GetTennganh(const QString &code)
{
    return gConnection.scalar(QStringLiteral("SELECT Tennganh FROM Nganhhoc WHERE MaNG = ?"), {MajorOf(code)}).toString();
}

QString GetTenKhoahoc(const QString &maKH)
{
    return gConnection.scalar(QStringLiteral("SELECT Khoahoc FROM Khoahoc WHERE MaKH = ?"), {maKH}).toString().toUpper();
}

QString GetMaCNGSV(const QString &maSV)
{
    return gConnection.scalar(QStringLiteral("SELECT MaCNG FROM Sinhvien WHERE MaSV = ?"), {maSV}).toString();
}

// The room code holds the term in its first three characters and the course in the next four:
// "2311234..." is course 1234 in term 231, shown as "room - course - Hk1 2023-2024". lanThi
// selects the table of the first or second exam; another value leaves the room part empty.
QString GetPhongthiHienthi(const QString &maPT, int lanThi)
{
    QString room;
    if (lanThi == 1)
        room = gConnection.scalar(QStringLiteral("SELECT Phongthi FROM Phongthi1 WHERE MaPT1 = ?"), {maPT}).toString();
    else if (lanThi == 2)
        room = gConnection.scalar(QStringLiteral("SELECT Phongthi FROM Phongthi2 WHERE MaPT2 = ?"), {maPT}).toString();
    const QString course =
        gConnection.scalar(QStringLiteral("SELECT Hocphan FROM Hocphan WHERE MaHP = ?"), {maPT.mid(3, 4)}).toString();
    return room + QStringLiteral(" - ") + course + QStringLiteral(" - ") + modGlobal::TenHocky(maPT.left(3), true);
}

// 1 is female; whatever else comes in, 0 included, reads as male.
QString GetGioitinh(int gioitinh)
{
    if (gioitinh == 1)
        return gTiengViet ? QStringLiteral("Nữ") : QStringLiteral("Female");
    return gTiengViet ? QStringLiteral("Nam") : QStringLiteral("Male");
}

// The first letter picks the report word and is matched in upper case; a code starting with
// neither C nor T gives an empty text.
QString GetTuSinhvien(const QString &code)
{
    if (code.startsWith(QLatin1Char('C')))
        return GetNoidungBC(QStringLiteral("sinhvien"));
    if (code.startsWith(QLatin1Char('T')))
        return GetNoidungBC(QStringLiteral("hocvien"));
    return {};
}

// The first digit of a course code gives its level: "1234" is C, "3010" is T. An empty code
// becomes a null QChar, which fails both tests and ends in the empty result. GetMaHPPattern and
// MaHPLevelCondition repeat these digit ranges, so the three must change together.
QString GetBacDTHP(const QString &maHP)
{
    const QChar c = maHP.isEmpty() ? QChar() : maHP.at(0);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('2'))
        return QStringLiteral("C");
    if (c == QLatin1Char('3') || c == QLatin1Char('4'))
        return QStringLiteral("T");
    return {};
}

// A pattern for four-character codes: one digit from the set, then three free characters. Standard
// SQL LIKE has no bracket sets, so this is not interchangeable with the condition from
// MaHPLevelCondition.
QString GetMaHPPattern(const QString &bacDT)
{
    if (bacDT == QLatin1String("C"))
        return QStringLiteral("[0-2]___");
    if (bacDT == QLatin1String("T"))
        return QStringLiteral("[3-4]___");
    return {};
}

QString MaHPLevelCondition(const QString &column, const QString &bacDT)
{
    if (bacDT == QLatin1String("C"))
        return db::dialect::courseLevel(column, '0', '2');
    if (bacDT == QLatin1String("T"))
        return db::dialect::courseLevel(column, '3', '4');
    // An unknown level yields a condition that no row meets. It stays valid SQL inside a longer
    // WHERE, where an empty text would break the statement.
    return QStringLiteral("1=0");
}

namespace modGlobal {

// Puts the student number in front of the name, unlike GetTenSVNgaysinh, where it follows; a null
// number drops out with its separator.
QString GetTenSV(const QString &maSV)
{
    const db::Recordset rs = open(QStringLiteral("SELECT Maso, Holot, Ten FROM Sinhvien WHERE MaSV = ?"), {maSV});
    if (rs.Eof())
        return {};
    const db::Value maso = rs[QStringLiteral("Maso")];
    return (maso.isNull() ? QString() : maso.toString() + QStringLiteral(" - ")) + joinName(rs);
}

QString GetTenSVNgaysinh(const QString &maSV)
{
    const db::Recordset rs = open(QStringLiteral("SELECT Maso, Holot, Ten, Ngaysinh FROM Sinhvien WHERE MaSV = ?"), {maSV});
    if (rs.Eof())
        return {};
    QString text = joinName(rs);
    if (!rs[QStringLiteral("Maso")].isNull())
        text += QStringLiteral(" - ") + rs[QStringLiteral("Maso")].toString();
    // 5 March 2001 shows as "05/03/2001" in Vietnamese or "5 Mar, 2001" in English. The C locale
    // keeps the month name English whatever language the workstation uses.
    const db::Value born = rs[QStringLiteral("Ngaysinh")];
    if (!born.isNull()) {
        const QDate d = born.toDate();
        text += QStringLiteral(" - ") + (gTiengViet ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                                     : QLocale::c().toString(d, QStringLiteral("d MMM, yyyy")));
    }
    return text;
}

QString GetTenGV(const QString &maGV)
{
    // Goes through the batch lookup so both give the same form of name. The key is raised to upper
    // case to match that map; an unknown code gives an empty text.
    return GetTenGVs({maGV}).value(maGV.toUpper());
}

// Maps upper-case teacher codes to names with title and degree in front; codes without a row have
// no entry. The abbreviations come in the language current at the call.
QHash<QString, QString> GetTenGVs(const QStringList &maGVs)
{
    QHash<QString, QString> out;
    if (maGVs.isEmpty())
        return out;
    const QString abbr = gTiengViet ? QStringLiteral("Viettat") : QStringLiteral("ViettatEN");
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("G.MaGV"), maGVs, params);
    // A title or degree code without its catalogue row still gets its dot.
    gConnection.forEach(QStringLiteral("SELECT G.MaGV, G.Holot, G.Ten, G.MaHH, G.MaHV, H.%1, V.%1 FROM Giaovien G "
                                       "LEFT JOIN Hocham H ON H.MaHH = G.MaHH LEFT JOIN Hocvi V ON V.MaHV = G.MaHV WHERE %2")
                            .arg(abbr, in),
                        params, [&out](const QSqlQuery &q) {
                            // Columns are read by position: 3 and 4 are the title and degree
                            // codes, 5 and 6 their abbreviations, so a change to the select list
                            // must be followed here. With abbreviations X and Y the result is
                            // "X.Y. name"; with neither code, trimming removes the leading space.
                            QString prefix;
                            if (!q.value(3).isNull())
                                prefix += q.value(5).toString() + QLatin1Char('.');
                            if (!q.value(4).isNull())
                                prefix += q.value(6).toString() + QLatin1Char('.');
                            const QString name = q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
                            out.insert(q.value(0).toString().toUpper(), (prefix + QLatin1Char(' ') + name).trimmed());
                        });
    return out;
}

// Gives "class name - section code - course", with the code as the caller spelled it. The inner
// join means that a section whose course has no row gives an empty text as well.
QString GetTenLHP(const QString &maLHP)
{
    const db::Recordset rs = open(QStringLiteral("SELECT A.Tenlop, B.Hocphan FROM LopHP A JOIN Hocphan B ON A.MaHP = B.MaHP "
                                                 "WHERE A.MaLHP = ?"),
                                  {maLHP});
    if (rs.Eof())
        return {};
    return rs[QStringLiteral("Tenlop")].toString() + QStringLiteral(" - ") + maLHP + QStringLiteral(" - ")
           + rs[QStringLiteral("Hocphan")].toString();
}

QString GetBaove(const QString &maSV, const QString &column)
{
    // column becomes part of the SQL text, so it goes through checkedColumn against the table
    // first. The query then takes the row with the highest Lanthu; NULLS LAST keeps a row without
    // one from winning on an engine that sorts nulls first in descending order.
    const QString col = db::checkedColumn(gConnection, QStringLiteral("Baove"), column);
    return gConnection
        .scalar(QStringLiteral("SELECT %1 FROM Baove WHERE MaSV = ? ORDER BY Lanthu DESC NULLS LAST LIMIT 1").arg(col),
                {maSV})
        .toString();
}

QString GetKhoahocSV(const QString &maSV)
{
    // Codes starting with C get their years worked out; others read a stored name by their first
    // three characters.
    if (maSV.startsWith(QLatin1Char('C'))) {
        const QString first = gConnection.scalar(QStringLiteral("SELECT MaHKdau FROM Sinhvien WHERE MaSV = ?"), {maSV}).toString();
        const db::Value terms =
            gConnection.scalar(QStringLiteral("SELECT SoHK FROM Nganhhoc WHERE MaNG = ?"), {MajorOf(maSV)});
        bool ok = false;
        const double n = terms.toDouble(&ok);
        // Without a two-digit first term or a term count there are no years to show.
        if (first.size() < 2 || !first.at(0).isDigit() || !first.at(1).isDigit() || !ok)
            return {};
        const int y1 = first.left(2).toInt();
        // Two terms make a year: a first term of "231" and 6 terms give 23 + 3, shown as "2023 -
        // 2026". An odd count leaves a half that halfEven settles: 5 terms add 2 years, 7 add 4.
        const qint64 y2 = y1 + rounding::halfEven(n / 2);
        return QStringLiteral("20%1 - 20%2").arg(y1, 2, 10, QLatin1Char('0')).arg(y2, 2, 10, QLatin1Char('0'));
    }
    return gConnection.scalar(QStringLiteral("SELECT TenKH FROM Khoahoc WHERE MaKH = ?"), {maSV.left(3)}).toString();
}

QString GetDonviGoc(const QString &maDV)
{
    return treeTop(QStringLiteral("Donvi"), QStringLiteral("MaDV"), QStringLiteral("MaDVcha"), maDV);
}

QString GetNhomphongGoc(const QString &maNP)
{
    return treeTop(QStringLiteral("Nhomphong"), QStringLiteral("MaNP"), QStringLiteral("MaNPcha"), maNP);
}

QString TenHocky(const QString &maHK, bool shortForm)
{
    // A window's text is Vietnamese whatever report was built last; a report
    // names the term in its own language through TenHockyNN.
    return TenHockyNN(maHK, shortForm, false);
}

QString TenHockyNN(const QString &maHK, bool shortForm, bool english)
{
    // "231" splits into year 23 and term 1: "Hk1 2023-2024" in short form, otherwise "Học kỳ 1 năm
    // học 2023-2024" or "Semester 1 school year 2023-2024". The short form is the same in both
    // languages, so english has no effect on it.
    const int y = 2000 + yearOf(maHK, 2);
    const QString n = maHK.right(1);
    const QString years = QStringLiteral("%1-%2").arg(y).arg(y + 1);
    if (shortForm)
        return QStringLiteral("Hk") + n + QLatin1Char(' ') + years;
    if (!english)
        return QStringLiteral("Học kỳ ") + n + QStringLiteral(" năm học ") + years;
    return QStringLiteral("Semester ") + n + QStringLiteral(" school year ") + years;
}

QString TenNamhoc(const QString &maNH, bool shortForm)
{
    return TenNamhocNN(maNH, shortForm, false);
}

QString TenNamhocNN(const QString &maNH, bool shortForm, bool english)
{
    // The code is read without cutting it to two digits, so pass a year code: "23" gives
    // 2023-2024, while the term code "231" would give 2231-2232.
    const int y = 2000 + int(LeadingNumber(maNH));
    const QString years = QStringLiteral("%1-%2").arg(y).arg(y + 1);
    if (shortForm)
        return years;
    return (english ? QStringLiteral("School year ") : QStringLiteral("Năm học ")) + years;
}

QString TenHockyNgan(const QString &maHK, bool twoDigitYears)
{
    // "231" gives "1 (23-24)" with two-digit years and "1 (2023-2024)" without.
    const int y = yearOf(maHK, 2) + (twoDigitYears ? 0 : 2000);
    const QString n = maHK.right(1);
    return QStringLiteral("%1 (%2-%3)").arg(n).arg(y).arg(y + 1);
}

} // namespace modGlobal
