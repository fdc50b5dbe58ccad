/*
 * Prepares the database for report tests and writes the settings rows they print from.
 * ReportDbTest::SetUp runs the schema test's setup, adds the report columns and then empties the
 * four report tables, so each test begins without report rows. The test fills them with addBaocao,
 * addText, addFont and addColumn, whose rows belong together through the same maBC.
 */
#include "ReportFixture.h"

#include "shared/db/SchemaOps.h"
#include "testkit/SchemaTest.h"

namespace reporttest {

void ensureReportColumns(db::Connection &c)
{
    using namespace db::col;
    // Lists the three tables altered below; the changes are committed together at the end.
    db::SchemaTransaction tx = testkit::schemaChange(c, {QStringLiteral("Baocao"), QStringLiteral("NoidungBC"), QStringLiteral("Hocphan")});
    for (const char *name : {"TLLeft2", "TL2", "TieudeEN", "NoikyEN", "TLEN", "TL2EN", "CVNguoikyEN", "NguoikyEN",
                             "TLLeftEN", "TLLeft2EN", "CVNguoikyLeftEN", "NguoikyLeftEN"})
        db::schema::addColumn(c, QStringLiteral("Baocao"), text(QLatin1String(name), 255));
    db::schema::addColumn(c, QStringLiteral("NoidungBC"), integer(QStringLiteral("ChieucaoVN")));
    db::schema::addColumn(c, QStringLiteral("NoidungBC"), integer(QStringLiteral("ChieucaoEN")));
    db::schema::addColumn(c, QStringLiteral("Hocphan"), text(QStringLiteral("ViettatEN"), 100));
    db::schema::addColumn(c, QStringLiteral("Hocphan"), text(QStringLiteral("HocphanEN"), 200));
    tx.commit();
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
    // insert replaces the value of a default with the same name and adds a column for a new one.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    QStringList names;
    db::Params params;
    // Names and values are gathered in one pass, so each value stays in step with its column. The
    // names go into the SQL text itself and must be real columns, while the values are bound:
    // three columns give "?,?,?".
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        names << it.key();
        params << it.value();
    }
    testkit::seeded(c, QStringLiteral("INSERT INTO Baocao (%1) VALUES (%2)")
               .arg(names.join(QLatin1Char(',')), QStringLiteral("?,").repeated(int(names.size())).chopped(1)),
           params);
}

void addText(db::Connection &c, const QString &maBC, const QString &maNDBC, const QString &vn, const QString &en)
{
    // The Vietnamese text goes into both Noidung and NoidungVN. An empty English text is stored as
    // NULL.
    testkit::seeded(c, QStringLiteral("INSERT INTO NoidungBC (MaBC, MaNDBC, Noidung, NoidungVN, NoidungEN) VALUES (?, ?, ?, ?, ?)"),
           {maBC, maNDBC, vn, vn, en.isEmpty() ? QVariant() : QVariant(en)});
}

void addFont(db::Connection &c, const QString &maBC, const QString &maKC, const QString &font, const QVariant &size)
{
    testkit::seeded(c, QStringLiteral("INSERT INTO Dinhdang (MaBC, MaKC, Font, SizeA) VALUES (?, ?, ?, ?)"),
           {maBC, maKC, font, size});
}

void addColumn(db::Connection &c, const QString &maBC, const QString &maCot, int tt, int width)
{
    // The column code serves as its title too. Width is bound before tt, the reverse of the
    // parameter order, to match Dorong and TT.
    testkit::seeded(c, QStringLiteral("INSERT INTO Dorongcot (MaBC, MaCot, Tencot, Dorong, TT) VALUES (?, ?, ?, ?, ?)"),
           {maBC, maCot, maCot, width, tt});
}

// Clears the tables that carry a MaBC before Baocao itself, after making sure that the base setup
// neither failed nor skipped.
void ReportDbTest::SetUp()
{
    testkit::SchemaTest::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    ensureReportColumns(conn());
    // Each test states the report rows it needs.
    for (const char *table : {"Dinhdang", "Dorongcot", "NoidungBC", "Baocao"})
        testkit::seeded(conn(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
}

} // namespace reporttest
