/*
 * Builds heading text from one database row about a class or a major. The public functions fetch
 * the row, decide what a missing row gives, and pass it to classHeading or majorHeading, which
 * both finish with majorAndYear. Class and intake codes are reduced by MajorOf before Nganhhoc is
 * asked directly. The two LHP captions work apart from this and take their words from
 * GetNoidungBC, so the report's texts have to be in place before they are called.
 */
#include "shared/Headings.h"

#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/Catalogue.h"
#include "shared/db/Recordset.h"

namespace {

const QString kPlaceholder = QStringLiteral(". . . . . . . . . . . . . . . . . . . . . . . . . . . . . .");

// Shares its column names with classRow, so majorAndYear and levelInReportLanguage can read either
// row. It also brings BacDTViettat, which majorHeading takes straight from the row.
db::Recordset majorRow(const QString &code)
{
    return gConnection.query(QStringLiteral("SELECT Dacdiem, Thuocnganh, Chuyennganh, BacDTHienthi, BacDTViettat, DacdiemEN, "
                                            "ThuocnganhEN, MaNG FROM Nganhhoc WHERE MaNG = ?"),
                             {MajorOf(code)});
}

// The inner join gives no row when either the class or its major is missing, so callers see both
// cases as one. BacDTViettat is not among the columns, and classHeading asks for it separately.
db::Recordset classRow(const QString &maL)
{
    return gConnection.query(QStringLiteral("SELECT A.Tenlop, B.Dacdiem, B.Thuocnganh, B.Chuyennganh, B.BacDTHienthi, "
                                            "B.DacdiemEN, B.ThuocnganhEN, B.MaNG "
                                            "FROM Lop A JOIN Nganhhoc B ON A.MaNG = B.MaNG WHERE A.MaL = ?"),
                             {maL});
}

// ", NGÀNH MAJOR[, <specialisation word> SPECIALISATION], KHÓA YEAR" of a code
// whose major's BacDTViettat is abbr.
QString majorAndYear(const db::Recordset &major, const QString &code, const QString &abbr,
                     const QString &specialisationWord, ReportLanguage language)
{
    const bool vn = language == ReportLanguage::Vietnamese;
    // An abbreviation ending in _N changes the word before the major and also leaves out the
    // specialisation further down.
    const bool vocational = abbr.endsWith(QLatin1String("_N"));
    // Names in the report language: an English heading names the major and
    // its specialisation in English where they have English names.
    const QString majorWord = !vn ? (vocational ? QStringLiteral(", TRADE ") : QStringLiteral(", MAJOR "))
                              : vocational ? QStringLiteral(", NGHỀ ")
                                           : QStringLiteral(", NGÀNH ");
    const QString dacdiem = nameInReportLanguage(major, QStringLiteral("Dacdiem"), language).toUpper();
    QString text;
    // With Chuyennganh set, Thuocnganh names the major and Dacdiem the specialisation within it;
    // otherwise Dacdiem is the major itself. A class with Thuocnganh "Kế toán" and Dacdiem "Kiểm
    // toán" gets ", NGÀNH KẾ TOÁN, C.NGÀNH KIỂM TOÁN".
    if (major[QStringLiteral("Chuyennganh")].toBool()) {
        text += majorWord + nameInReportLanguage(major, QStringLiteral("Thuocnganh"), language).toUpper();
        if (!vocational)
            text += (vn ? specialisationWord : QStringLiteral(", SPECIALIZATION ")) + dacdiem;
    } else {
        text += majorWord + dacdiem;
    }
    const QString intakeWord = vn ? QStringLiteral(", KHÓA ") : QStringLiteral(", INTAKE ");
    // A code starting with C carries its year in the second and third characters, so "C12" gives
    // 2012. For other codes the first three characters are looked up in Khoahoc, and the year part
    // is left out when no row matches.
    if (code.startsWith(QLatin1Char('C'))) {
        text += intakeWord + QStringLiteral("20") + code.mid(1, 2);
    } else {
        const db::Recordset intake =
            gConnection.query(QStringLiteral("SELECT TenKH FROM Khoahoc WHERE MaKH = ?"), {code.left(3)});
        if (!intake.Eof())
            text += intakeWord + intake[QStringLiteral("TenKH")].toString();
    }
    return text;
}

} // namespace

QString GetBacDTViettat(const QString &code)
{
    return gConnection.scalar(QStringLiteral("SELECT BacDTViettat FROM Nganhhoc WHERE MaNG = ?"), {MajorOf(code)}).toString();
}

// A column name cannot be bound as a parameter, so it passes through checkedColumn before it
// enters the SQL text; the code is bound as usual.
QString GetTruongNganhLop(const QString &code, const QString &column)
{
    const QString col = db::checkedColumn(gConnection, QStringLiteral("Nganhhoc"), column);
    return gConnection.scalar(QStringLiteral("SELECT %1 FROM Nganhhoc WHERE MaNG = ?").arg(col), {MajorOf(code)}).toString();
}

namespace {

// The level in a heading: in English the degree's English name when it has one.
QString levelInReportLanguage(const db::Recordset &major, const QString &level, ReportLanguage language)
{
    return nameInReportLanguage(level, GetTenBang(major[QStringLiteral("MaNG")].toString(), language), language).toUpper();
}

// The heading of a class from its classRow.
QString classHeading(const db::Recordset &cls, const QString &maL, const QString &level, ReportLanguage language)
{
    const bool vn = language == ReportLanguage::Vietnamese;
    // The bracket opened before the level stays open until the last character, so majorAndYear has
    // to return parts that each begin with their own comma.
    return (vn ? QStringLiteral("LỚP ") : QStringLiteral("CLASS ")) + cls[QStringLiteral("Tenlop")].toString()
           + (vn ? QStringLiteral(" (BẬC ") : QStringLiteral(" (")) + levelInReportLanguage(cls, level, language)
           + majorAndYear(cls, maL, GetBacDTViettat(maL), QStringLiteral(", C.NGÀNH "), language) + QLatin1Char(')');
}

// The heading of a major from its majorRow.
QString majorHeading(const db::Recordset &major, const QString &code, const QString &level, ReportLanguage language)
{
    return (language == ReportLanguage::Vietnamese ? QStringLiteral("BẬC ") : QString()) + levelInReportLanguage(major, level, language)
           + majorAndYear(major, code, major[QStringLiteral("BacDTViettat")].toString(), QStringLiteral(", CH NGÀNH "), language);
}

} // namespace

// The level comes from the row's own BacDTHienthi, which is why the empty result is handled before
// the heading is built.
QString GetTieudeLopHienthi(const QString &maL, ReportLanguage language)
{
    const db::Recordset rs = classRow(maL);
    if (rs.Eof())
        return {};
    return classHeading(rs, maL, rs[QStringLiteral("BacDTHienthi")].toString(), language);
}

QString GetTieudeLop(const QString &maL, const QString &level, ReportLanguage language)
{
    const db::Recordset rs = classRow(maL);
    return rs.Eof() ? kPlaceholder : classHeading(rs, maL, level, language);
}

QString GetTieudeNganhHienthi(const QString &code, ReportLanguage language)
{
    const db::Recordset rs = majorRow(code);
    if (rs.Eof())
        return {};
    return majorHeading(rs, code, rs[QStringLiteral("BacDTHienthi")].toString(), language);
}

QString GetTieudeNganh(const QString &code, const QString &level, ReportLanguage language)
{
    const db::Recordset rs = majorRow(code);
    return rs.Eof() ? QString() : majorHeading(rs, code, level, language);
}

// Goes through majorRow, so the major is derived from the class code and the Lop table is not
// read.
QString GetTenNganhLop(const QString &maL)
{
    const db::Recordset rs = majorRow(maL);
    if (rs.Eof())
        return {};
    if (!rs[QStringLiteral("Chuyennganh")].toBool())
        return rs[QStringLiteral("Dacdiem")].toString();
    QString text = rs[QStringLiteral("Thuocnganh")].toString();
    // This compares the whole abbreviation with SC_N, which is narrower than the _N ending tested
    // in majorAndYear: other levels ending in _N keep their specialisation here.
    if (rs[QStringLiteral("BacDTViettat")].toString() != QLatin1String("SC_N"))
        text += QStringLiteral(" (chuyên ngành: ") + rs[QStringLiteral("Dacdiem")].toString() + QLatin1Char(')');
    return text;
}

QString GetHedaotaoLop(const QString &maL)
{
    const QString abbr = GetBacDTViettat(maL);
    // Both conditions must hold for "Chính quy": a code starting with C and no VLVH in the
    // abbreviation. The BH test is independent, so either training mode can carry " (Bằng hai)".
    const bool fullTime = maL.startsWith(QLatin1Char('C')) && !abbr.contains(QLatin1String("VLVH"));
    QString text = fullTime ? QStringLiteral("Chính quy") : QStringLiteral("Vừa làm vừa học");
    if (abbr.contains(QLatin1String("BH")))
        text += QStringLiteral(" (Bằng hai)");
    return text;
}

namespace modGlobal {

// The left join keeps a section whose course row is missing; its heading then has an empty course
// name instead of vanishing altogether.
QString GetTieudeLHP(const QString &maLHP)
{
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT A.Tenlop, B.Hocphan, B.HocphanEN FROM LopHP A LEFT JOIN Hocphan B ON A.MaHP = B.MaHP "
                       "WHERE A.MaLHP = ?"),
        {maLHP});
    if (rs.Eof())
        return {};
    const QString course = rs[QStringLiteral("Hocphan")].toString();
    const QString courseEN = rs[QStringLiteral("HocphanEN")].toString();
    return GetNoidungBC(QStringLiteral("lop")) + QStringLiteral(": ")
           + sectionNameInReportLanguage(rs[QStringLiteral("Tenlop")].toString(), course, courseEN) + QStringLiteral(", ")
           + GetNoidungBC(QStringLiteral("hocphan")) + QStringLiteral(": ") + nameInReportLanguage(course, courseEN);
}

// A section without a matching teacher still gets its caption, with nothing after the teacher
// label.
QString GetTieudeLHPGV(const QString &maLHP)
{
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT B.Hoten FROM LopHP A LEFT JOIN Giaovien B ON A.MaGV = B.MaGV WHERE A.MaLHP = ?"), {maLHP});
    if (rs.Eof())
        return {};
    const QString teacher = rs[QStringLiteral("Hoten")].toString();
    // The term is the first three characters of the section code rather than a column of LopHP, so
    // this depends on how those codes are laid out.
    return GetNoidungBC(QStringLiteral("hocky")) + QStringLiteral(": ") + TenHockyNgan(maLHP.left(3), false)
           + QStringLiteral(", ") + GetNoidungBC(QStringLiteral("giaovien")) + QStringLiteral(": ") + teacher;
}

} // namespace modGlobal
