#include "ReportFixture.h"

#include "shared/db/Dialect.h"

namespace reporttest {

void createReportTables(db::Connection &c)
{
    using namespace db::dialect;
    ensureTypes(c);
    const QString code = typeText(c, 10), text = typeText(c, 255), i = typeInt(c), tiny = typeTinyInt(c),
                  real = typeReal(c), img = typeImage(c), date = typeDateTime(c);
    QStringList cols{QStringLiteral("MaBC %1 PRIMARY KEY").arg(code), QStringLiteral("TenBC %1").arg(text),
                     QStringLiteral("DvCT %1").arg(tiny), QStringLiteral("Noiky %1").arg(text),
                     QStringLiteral("Ngayky %1").arg(date)};
    for (const char *t : {"Nguoiky", "CVNguoiky"})
        cols << QStringLiteral("%1 %2").arg(QLatin1String(t), text);
    cols << QStringLiteral("KyTL %1").arg(typeBit(c));
    for (const char *t : {"TL", "NguoikyTL", "CVNguoikyTL"})
        cols << QStringLiteral("%1 %2").arg(QLatin1String(t), text);
    cols << QStringLiteral("Horizontal %1").arg(tiny) << QStringLiteral("RowHeight %1").arg(i)
         << QStringLiteral("Use %1").arg(tiny);
    for (const char *t : {"NguoikyLeft", "CVNguoikyLeft"})
        cols << QStringLiteral("%1 %2").arg(QLatin1String(t), text);
    cols << QStringLiteral("KyTLLeft %1").arg(typeBit(c));
    for (const char *t : {"TLLeft", "NguoikyTLLeft", "CVNguoikyTLLeft"})
        cols << QStringLiteral("%1 %2").arg(QLatin1String(t), text);
    cols << QStringLiteral("SysDate %1").arg(tiny) << QStringLiteral("Tieude %1").arg(text)
         << QStringLiteral("HeaderHeight %1").arg(i) << QStringLiteral("MaKG %1").arg(i)
         << QStringLiteral("Width %1").arg(i) << QStringLiteral("Height %1").arg(i);
    for (const char *t : {"Letrai", "Lephai", "Letren", "Leduoi"})
        cols << QStringLiteral("%1 %2").arg(QLatin1String(t), real);
    cols << QStringLiteral("ChukyLeft %1").arg(img) << QStringLiteral("ChukyRight %1").arg(img)
         << QStringLiteral("Dvtructhuoc %1").arg(typeText(c, 200)) << QStringLiteral("Ngonngu %1 DEFAULT 0").arg(i)
         << QStringLiteral("TiengAnh %1 DEFAULT 1").arg(i);
    for (const char *t : {"TLLeft2", "TL2", "TieudeEN", "NoikyEN", "TLEN", "TL2EN", "CVNguoikyEN", "NguoikyEN",
                          "TLLeftEN", "TLLeft2EN", "CVNguoikyLeftEN", "NguoikyLeftEN"})
        cols << QStringLiteral("%1 %2").arg(QLatin1String(t), text);
    c.exec(QStringLiteral("CREATE TABLE Baocao (%1)").arg(cols.join(QStringLiteral(", "))));
    c.exec(QStringLiteral("CREATE TABLE Dinhdang (MaBC %1, MaKC %1, Font %2, SizeA %3, PRIMARY KEY (MaBC, MaKC))")
               .arg(code, text, real));
    c.exec(QStringLiteral("CREATE TABLE Dorongcot (MaBC %1, MaCot %1, Tencot %2, Dorong %3, TT %3, Show %4, "
                          "Tenhienthi %2, Align %3, PRIMARY KEY (MaBC, MaCot))")
               .arg(code, text, i, tiny));
    c.exec(QStringLiteral("CREATE TABLE NoidungBC (MaBC %1, MaNDBC %2, Noidung %3, NoidungVN %4, NoidungEN %4, "
                          "TT %5, ChieucaoVN %5, ChieucaoEN %5, PRIMARY KEY (MaBC, MaNDBC))")
               .arg(code, typeText(c, 50), typeText(c, 200), typeText(c, 3000), i));
    c.exec(QStringLiteral("CREATE TABLE Hocphan (MaHP %1 PRIMARY KEY, Viettat %2, Hocphan %2, ViettatEN %2, "
                          "HocphanEN %2)")
               .arg(typeText(c, 4), text));
    c.exec(QStringLiteral("CREATE TABLE Users (MaUser %1 PRIMARY KEY, Name %2, Quantri %3)")
               .arg(typeText(c, 50), text, typeBit(c)));
    c.exec(QStringLiteral("CREATE TABLE Rights (MaUser %1, MaND %1, Ok %2, PRIMARY KEY (MaUser, MaND))")
               .arg(typeText(c, 50), typeBit(c)));
    c.exec(QStringLiteral("CREATE TABLE Giaovien (MaGV %1 PRIMARY KEY, Maso %1, Holot %2, Ten %2)")
               .arg(typeText(c, 20), text));
}

void addBaocao(db::Connection &c, const QString &maBC, const QVariantMap &values)
{
    QVariantMap row{{QStringLiteral("MaBC"), maBC},
                    {QStringLiteral("TenBC"), QStringLiteral("Báo cáo ") + maBC},
                    {QStringLiteral("DvCT"), 0},
                    {QStringLiteral("Noiky"), QStringLiteral("Hà Nội")},
                    {QStringLiteral("NoikyEN"), QStringLiteral("Ha Noi")},
                    {QStringLiteral("Horizontal"), 0},
                    {QStringLiteral("RowHeight"), 300},
                    {QStringLiteral("HeaderHeight"), 300},
                    {QStringLiteral("Use"), 1},
                    {QStringLiteral("SysDate"), 1},
                    {QStringLiteral("MaKG"), 9},
                    {QStringLiteral("Width"), 210},
                    {QStringLiteral("Height"), 297},
                    {QStringLiteral("Letrai"), 10},
                    {QStringLiteral("Lephai"), 10},
                    {QStringLiteral("Letren"), 10},
                    {QStringLiteral("Leduoi"), 10},
                    {QStringLiteral("Ngonngu"), 0},
                    {QStringLiteral("TiengAnh"), 1}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    QStringList names;
    db::Params params;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        names << it.key();
        params << it.value();
    }
    c.exec(QStringLiteral("INSERT INTO Baocao (%1) VALUES (%2)")
               .arg(names.join(QLatin1Char(',')), QStringLiteral("?,").repeated(int(names.size())).chopped(1)),
           params);
}

void addText(db::Connection &c, const QString &maBC, const QString &maNDBC, const QString &vn, const QString &en)
{
    c.exec(QStringLiteral("INSERT INTO NoidungBC (MaBC, MaNDBC, Noidung, NoidungVN, NoidungEN) VALUES (?, ?, ?, ?, ?)"),
           {maBC, maNDBC, vn, vn, en.isEmpty() ? QVariant() : QVariant(en)});
}

void addFont(db::Connection &c, const QString &maBC, const QString &maKC, const QString &font, const QVariant &size)
{
    c.exec(QStringLiteral("INSERT INTO Dinhdang (MaBC, MaKC, Font, SizeA) VALUES (?, ?, ?, ?)"),
           {maBC, maKC, font, size});
}

void addColumn(db::Connection &c, const QString &maBC, const QString &maCot, int tt, int width)
{
    c.exec(QStringLiteral("INSERT INTO Dorongcot (MaBC, MaCot, Tencot, Dorong, TT) VALUES (?, ?, ?, ?, ?)"),
           {maBC, maCot, maCot, width, tt});
}

void ReportDbTest::SetUp()
{
    testkit::DbTest::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    createReportTables(conn());
}

} // namespace reporttest
