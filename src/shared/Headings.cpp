#include "shared/Headings.h"

#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/Catalogue.h"
#include "shared/db/Recordset.h"

namespace {

const QString kPlaceholder = QStringLiteral(". . . . . . . . . . . . . . . . . . . . . . . . . . . . . .");

db::Recordset majorRow(const QString &code)
{
    return gConnection.query(QStringLiteral("SELECT Dacdiem, Thuocnganh, Chuyennganh, BacDTHienthi, BacDTViettat "
                                            "FROM Nganhhoc WHERE MaNG = ?"),
                             {MajorOf(code)});
}

db::Recordset classRow(const QString &maL)
{
    return gConnection.query(QStringLiteral("SELECT A.Tenlop, B.Dacdiem, B.Thuocnganh, B.Chuyennganh, B.BacDTHienthi "
                                            "FROM Lop A JOIN Nganhhoc B ON A.MaNG = B.MaNG WHERE A.MaL = ?"),
                             {maL});
}

// ", NGÀNH MAJOR[, <specialisation word> SPECIALISATION], KHÓA YEAR" of a code
// whose major's BacDTViettat is abbr.
QString majorAndYear(const db::Recordset &major, const QString &code, const QString &abbr,
                     const QString &specialisationWord)
{
    const bool vocational = abbr.endsWith(QLatin1String("_N"));
    const QString majorWord = vocational ? QStringLiteral(", NGHỀ ") : QStringLiteral(", NGÀNH ");
    QString text;
    if (major[QStringLiteral("Chuyennganh")].toBool()) {
        text += majorWord + major[QStringLiteral("Thuocnganh")].toString().toUpper();
        if (!vocational)
            text += specialisationWord + major[QStringLiteral("Dacdiem")].toString().toUpper();
    } else {
        text += majorWord + major[QStringLiteral("Dacdiem")].toString().toUpper();
    }
    if (code.startsWith(QLatin1Char('C'))) {
        text += QStringLiteral(", KHÓA 20") + code.mid(1, 2);
    } else {
        const db::Recordset intake =
            gConnection.query(QStringLiteral("SELECT TenKH FROM Khoahoc WHERE MaKH = ?"), {code.left(3)});
        if (!intake.Eof())
            text += QStringLiteral(", KHÓA ") + intake[QStringLiteral("TenKH")].toString();
    }
    return text;
}

} // namespace

QString GetBacDTViettat(const QString &code)
{
    return gConnection.scalar(QStringLiteral("SELECT BacDTViettat FROM Nganhhoc WHERE MaNG = ?"), {MajorOf(code)}).toString();
}

QString GetTruongNganhLop(const QString &code, const QString &column)
{
    const QString col = db::checkedColumn(gConnection, QStringLiteral("Nganhhoc"), column);
    return gConnection.scalar(QStringLiteral("SELECT %1 FROM Nganhhoc WHERE MaNG = ?").arg(col), {MajorOf(code)}).toString();
}

namespace {

// The heading of a class from its classRow.
QString classHeading(const db::Recordset &cls, const QString &maL, const QString &level)
{
    return QStringLiteral("LỚP ") + cls[QStringLiteral("Tenlop")].toString() + QStringLiteral(" (BẬC ") + level.toUpper()
           + majorAndYear(cls, maL, GetBacDTViettat(maL), QStringLiteral(", C.NGÀNH ")) + QLatin1Char(')');
}

// The heading of a major from its majorRow.
QString majorHeading(const db::Recordset &major, const QString &code, const QString &level)
{
    return QStringLiteral("BẬC ") + level.toUpper()
           + majorAndYear(major, code, major[QStringLiteral("BacDTViettat")].toString(), QStringLiteral(", CH NGÀNH "));
}

} // namespace

QString GetTieudeLopHienthi(const QString &maL)
{
    const db::Recordset rs = classRow(maL);
    if (rs.Eof())
        return {};
    return classHeading(rs, maL, rs[QStringLiteral("BacDTHienthi")].toString());
}

QString GetTieudeLop(const QString &maL, const QString &level)
{
    const db::Recordset rs = classRow(maL);
    return rs.Eof() ? kPlaceholder : classHeading(rs, maL, level);
}

QString GetTieudeNganhHienthi(const QString &code)
{
    const db::Recordset rs = majorRow(code);
    if (rs.Eof())
        return {};
    return majorHeading(rs, code, rs[QStringLiteral("BacDTHienthi")].toString());
}

QString GetTieudeNganh(const QString &code, const QString &level)
{
    const db::Recordset rs = majorRow(code);
    return rs.Eof() ? QString() : majorHeading(rs, code, level);
}

QString GetTenNganhLop(const QString &maL)
{
    const db::Recordset rs = majorRow(maL);
    if (rs.Eof())
        return {};
    if (!rs[QStringLiteral("Chuyennganh")].toBool())
        return rs[QStringLiteral("Dacdiem")].toString();
    QString text = rs[QStringLiteral("Thuocnganh")].toString();
    if (rs[QStringLiteral("BacDTViettat")].toString() != QLatin1String("SC_N"))
        text += QStringLiteral(" (chuyên ngành: ") + rs[QStringLiteral("Dacdiem")].toString() + QLatin1Char(')');
    return text;
}

QString GetHedaotaoLop(const QString &maL)
{
    const QString abbr = GetBacDTViettat(maL);
    const bool fullTime = maL.startsWith(QLatin1Char('C')) && !abbr.contains(QLatin1String("VLVH"));
    QString text = fullTime ? QStringLiteral("Chính quy") : QStringLiteral("Vừa làm vừa học");
    if (abbr.contains(QLatin1String("BH")))
        text += QStringLiteral(" (Bằng hai)");
    return text;
}

namespace modGlobal {

QString GetTieudeLHP(const QString &maLHP)
{
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT A.Tenlop, B.Hocphan FROM LopHP A LEFT JOIN Hocphan B ON A.MaHP = B.MaHP WHERE A.MaLHP = ?"),
        {maLHP});
    if (rs.Eof())
        return {};
    return GetNoidungBC(QStringLiteral("lop")) + QStringLiteral(": ") + rs[QStringLiteral("Tenlop")].toString()
           + QStringLiteral(", ") + GetNoidungBC(QStringLiteral("hocphan")) + QStringLiteral(": ")
           + rs[QStringLiteral("Hocphan")].toString();
}

QString GetTieudeLHPGV(const QString &maLHP)
{
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT B.Hoten FROM LopHP A LEFT JOIN Giaovien B ON A.MaGV = B.MaGV WHERE A.MaLHP = ?"), {maLHP});
    if (rs.Eof())
        return {};
    const QString teacher = rs[QStringLiteral("Hoten")].toString();
    return GetNoidungBC(QStringLiteral("hocky")) + QStringLiteral(": ") + TenHockyNgan(maLHP.left(3), false)
           + QStringLiteral(", ") + GetNoidungBC(QStringLiteral("giaovien")) + QStringLiteral(": ") + teacher;
}

} // namespace modGlobal
