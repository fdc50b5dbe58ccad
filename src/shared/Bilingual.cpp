/*
 * Builds report texts in Vietnamese or English. Functions that follow the report language branch
 * on the global gTiengViet. Those that take a code read its row through gConnection first and pass
 * the two names to nameInReportLanguage, which falls back to Vietnamese. Joining and splitting a
 * name pair (NoiVNEN, GetTruongRS, SplitVNEN, SetTruongRS) ignores the language, as do
 * FormatNgayVN and FormatNgayEN. ThayTheTruongSV sits on top and fills a template from several of
 * the others.
 */
#include "shared/Bilingual.h"

#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/RecordText.h"
#include "shared/db/Recordset.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"

#include <QLocale>
#include <functional>

QString GetNoidungBC(const QString &maNDBC)
{
    // A linear search: when a code is loaded twice, the first item wins.
    for (const NoidungBCItem &item : gNoidungBC)
        if (item.MaNDBC == maNDBC)
            return item.Noidung;
    return {};
}

namespace {

QDate parseDate(const QString &text)
{
    return db::parseDateTime(text).date();
}

} // namespace

QString NoiVNEN(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral("/ ") + second;
}

QString nameInReportLanguage(const QString &vn, const QString &en)
{
    if (gTiengViet)
        return vn;
    // Trimmed before the test, so an English name of blanks counts as missing. The Vietnamese name
    // is returned as it came.
    const QString english = en.trimmed();
    return english.isEmpty() ? vn : english;
}

QString nameInReportLanguage(const db::Recordset &rs, const QString &column)
{
    if (rs.Eof() || rs.Bof())
        return {};
    // The query behind rs must select both columns: for "Hocphan" it reads "Hocphan" and
    // "HocphanEN".
    return nameInReportLanguage(rs.value(column).toString().trimmed(), rs.value(column + QStringLiteral("EN")).toString());
}

QString sectionNameInReportLanguage(const QString &section, const QString &course, const QString &courseEN)
{
    const QString vn = course.trimmed();
    const QString en = nameInReportLanguage(vn, courseEN);
    // An empty course name must stop here: every text starts with "", so the English name would be
    // put in front of the whole section name. A section that does not begin with its course's name
    // also stays unchanged.
    if (gTiengViet || vn.isEmpty() || en == vn || !section.startsWith(vn, Qt::CaseInsensitive))
        return section;
    // With course "Toán 1", English "Calculus 1" and section "Toán 1 - K50", the first 6
    // characters are replaced, giving "Calculus 1 - K50".
    return en + section.mid(vn.size());
}

QString courseNameInReportLanguage(const QString &maHP)
{
    return nameInReportLanguage(gConnection.query(QStringLiteral("SELECT Hocphan, HocphanEN FROM Hocphan WHERE MaHP = ?"), {maHP}),
                                QStringLiteral("Hocphan"));
}

QString sectionNameInReportLanguage(const QString &maLHP)
{
    // The LEFT JOIN keeps a section whose course has no row: both course names are then empty and
    // the section name is returned unchanged. The values are read by position, so the order of the
    // selected columns matters.
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT L.Tenlop, H.Hocphan, H.HocphanEN FROM LopHP L LEFT JOIN Hocphan H ON H.MaHP = L.MaHP WHERE L.MaLHP = ?"),
        {maLHP});
    if (rs.Eof())
        return {};
    return sectionNameInReportLanguage(rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString());
}

QString FormatNgayVN(const QDate &date)
{
    // The ă of "năm" is written by its code between the pieces.
    const QString nam = QStringLiteral(" n") + QChar(0x0103) + QStringLiteral("m ");
    if (!date.isValid())
        return QStringLiteral("ngày ") + LapKytu(3, QStringLiteral(". ")) + QStringLiteral(" tháng ")
               + LapKytu(3, QStringLiteral(". ")) + nam + QStringLiteral(" 20 . . .");
    const QString month = date.month() <= 2 ? modGlobal::PadZero(date.month(), 2) : QString::number(date.month());
    return QStringLiteral("ngày ") + modGlobal::PadZero(date.day(), 2) + QStringLiteral(" tháng ") + month + nam
           + QString::number(date.year());
}

QString FormatNgayVN(const QString &date)
{
    // A blank text becomes an invalid QDate without being parsed, and the overload for QDate turns
    // every invalid date into the dotted blank.
    return FormatNgayVN(date.trimmed().isEmpty() ? QDate() : parseDate(date));
}

QString FormatNgayEN(const QDate &date)
{
    if (!date.isValid())
        return LapKytu(15, QStringLiteral(". ")) + QStringLiteral(", 20 . . .");
    // The C locale gives English month names whatever language the workstation is set to.
    return QLocale::c().toString(date, QStringLiteral("d MMMM, yyyy"));
}

QString FormatNgayEN(const QString &date)
{
    return FormatNgayEN(date.trimmed().isEmpty() ? QDate() : parseDate(date));
}

QString FormatNgayRpt(const QString &date, bool shortMonth)
{
    if (gTiengViet)
        return date;
    const QDate d = parseDate(date);
    // Only the English branch checks the text: one that is no date gives "" here, while Vietnamese
    // returns it as it stands.
    if (!d.isValid())
        return {};
    return QLocale::c().toString(d, shortMonth ? QStringLiteral("d MMM, yyyy") : QStringLiteral("d MMMM, yyyy"));
}

QString NgayTrongRpt()
{
    if (gTiengViet)
        return QStringLiteral(". . . / . . . / . . .");
    return LapKytu(6, QStringLiteral(". ")) + QStringLiteral(", . . . .");
}

QString GetTruongRS(const db::Recordset &rs, const QString &column)
{
    if (rs.Eof() || rs.Bof())
        return {};
    return NoiVNEN(rs.value(column).toString().trimmed(), rs.value(column + QStringLiteral("EN")).toString().trimmed());
}

QPair<QVariant, QVariant> SplitVNEN(const QString &text)
{
    // Only a slash followed by a space separates: "Toán/ Math/ Stats" splits into "Toán" and
    // "Math/ Stats", and "Kinh tế/Luật" stays whole. The + 2 below skips the separator itself.
    const qsizetype at = text.indexOf(QStringLiteral("/ "));
    const QString vn = (at < 0 ? text : text.left(at)).trimmed();
    const QString en = at < 0 ? QString() : text.mid(at + 2).trimmed();
    return {vn.isEmpty() ? QVariant() : QVariant(vn), en.isEmpty() ? QVariant() : QVariant(en)};
}

void SetTruongRS(db::Recordset &rs, const QString &column, const QString &text)
{
    const QPair<QVariant, QVariant> parts = SplitVNEN(text);
    rs.set(column, parts.first);
    rs.set(column + QStringLiteral("EN"), parts.second);
}

void GetNganhSV(const QString &maSV, QString &nganh, QString &chuyennganh)
{
    // Cleared first, so a student whose major has no row gets two empty texts and not what the
    // caller's variables held before.
    nganh.clear();
    chuyennganh.clear();
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT Chuyennganh, Thuocnganh, ThuocnganhEN, Dacdiem, DacdiemEN FROM Nganhhoc WHERE MaNG = ?"),
        {MajorOf(maSV)});
    if (rs.Eof())
        return;
    // The flag changes what Dacdiem means. When set, the row is itself a specialisation:
    // Thuocnganh names the major and Dacdiem the specialisation. Otherwise Dacdiem names the
    // major, and the specialisation comes from the student's own code below.
    if (rs[QStringLiteral("Chuyennganh")].toBool()) {
        nganh = nameInReportLanguage(rs, QStringLiteral("Thuocnganh"));
        chuyennganh = nameInReportLanguage(rs, QStringLiteral("Dacdiem"));
        return;
    }
    nganh = nameInReportLanguage(rs, QStringLiteral("Dacdiem"));
    const QString maCNG = GetMaCNGSV(maSV);
    // Without a code chuyennganh stays empty, which GetNganhSVText takes as no specialisation and
    // so leaves out the brackets.
    if (!maCNG.isEmpty())
        chuyennganh = nameInReportLanguage(
            gConnection.query(QStringLiteral("SELECT Chuyennganh, ChuyennganhEN FROM Chuyennganh WHERE MaCNG = ?"), {maCNG}),
            QStringLiteral("Chuyennganh"));
}

QString GetNganhSVText(const QString &maSV)
{
    QString nganh, chuyennganh;
    GetNganhSV(maSV, nganh, chuyennganh);
    if (chuyennganh.isEmpty())
        return nganh;
    const QString label = gTiengViet ? QStringLiteral("Chuyên ngành") : QStringLiteral("Specialization");
    return nganh + QStringLiteral(" (") + label + QStringLiteral(": ") + chuyennganh + QLatin1Char(')');
}

QString GetQDSV(const QString &maSV)
{
    const db::Recordset rs = gConnection.query(QStringLiteral("SELECT QD, NgaykyQD FROM Sinhvien WHERE MaSV = ?"), {maSV});
    if (rs.Eof() || rs[QStringLiteral("QD")].isNull())
        return {};
    const QString qd = rs[QStringLiteral("QD")].toString();
    const db::Value signedOn = rs[QStringLiteral("NgaykyQD")];
    // A decision without a signing date is given by its number alone.
    if (signedOn.isNull())
        return qd;
    // Written as text first because FormatNgayRpt takes the short form: 5 June 2009 becomes
    // "05/06/2009", which Vietnamese keeps after "ngày" and English turns into "on 5 June, 2009".
    const QString date = signedOn.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return qd + QStringLiteral(", ") + (gTiengViet ? QStringLiteral("ngày") : QStringLiteral("on")) + QLatin1Char(' ')
           + FormatNgayRpt(date, false);
}

QString GetTenBang(const QString &maNG)
{
    const QString abbr =
        modGlobal::GetFieldValue(QStringLiteral("Nganhhoc"), QStringLiteral("MaNG"), maNG, QStringLiteral("BacDTViettat"))
            .trimmed();
    // When set, this makes CD and DH both "Cử nhân". It has no effect on the English names or on
    // THS.
    const bool bachelor = profile().TenBangCunhan;
    if (abbr == QLatin1String("CD"))
        return gTiengViet ? (bachelor ? QStringLiteral("Cử nhân") : QStringLiteral("Cao đẳng")) : QStringLiteral("Bachelor");
    if (abbr == QLatin1String("DH"))
        return gTiengViet ? (bachelor ? QStringLiteral("Cử nhân") : QStringLiteral("Đại học")) : QStringLiteral("Bachelor");
    if (abbr == QLatin1String("THS"))
        return gTiengViet ? QStringLiteral("Thạc sĩ") : QStringLiteral("Master");
    // Any other abbreviation, or none, gives an empty text, so <bachoc> disappears from a
    // template.
    return {};
}

int GetLoaiBang(const QString &bacDT, bool tinhHe)
{
    // The order of the tests decides: "T" gives 3 whatever the settings, and a level other than
    // "T", "C" or empty gives 0. Only "C" and empty reach the profile, where BonHockyNam gives 4
    // before tinhHe is looked at.
    if (bacDT == QLatin1String("T"))
        return 3;
    if (!bacDT.isEmpty() && bacDT != QLatin1String("C"))
        return 0;
    if (profile().BonHockyNam)
        return 4;
    return tinhHe ? 3 : 2;
}

QString ThayTheTruongSV(const QString &maSV, const QString &templ)
{
    QString text = templ;
    // Each value is looked up only when its placeholder is still there.
    const auto fill = [&](const char *placeholder, const std::function<QString()> &value) {
        const QString p = QLatin1String(placeholder);
        // One lookup serves every occurrence of the placeholder, since replace changes them all. A
        // template without placeholders runs no query.
        if (text.contains(p))
            text.replace(p, value());
    };
    fill("<hoten>", [&] { return GetHotenSV(maSV); });
    // The class is looked up by the first eight characters of the student code, so "0912345601"
    // asks for "09123456".
    fill("<lop>", [&] { return GetTenlop(maSV.left(8)); });
    fill("<khoahoc>", [&] { return modGlobal::GetKhoahocSV(maSV); });
    fill("<nganhhoc>", [&] { return GetNganhSVText(maSV); });
    fill("<bachoc>", [&] { return GetTenBang(MajorOf(maSV)); });
    fill("<sinhvien>", [&] { return GetTuSinhvien(maSV).toLower(); });
    fill("<ngaysinh>", [&] {
        const db::Value d = gConnection.scalar(QStringLiteral("SELECT Ngaysinh FROM Sinhvien WHERE MaSV = ?"), {maSV});
        // A Null birth date removes the placeholder and leaves nothing in its place.
        return d.isNull() ? QString() : d.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    });
    fill("<noisinh>", [&] {
        return gConnection.scalar(QStringLiteral("SELECT Noisinh FROM Sinhvien WHERE MaSV = ?"), {maSV}).toString();
    });
    return text;
}
