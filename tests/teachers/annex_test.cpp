// The teaching-contract annex of two teachers printed to PDF and read back:
// each teacher's sections and pay, the total, the tax and the total after
// it in words, in Vietnamese and in English; and the tax of small totals.
#include "reports/Layout.h"
#include "reports/Render.h"
#include "shared/Globals.h"
#include "shared/modGlobal.h"
#include "teachers/rptPhulucHDGD.h"
#include "testkit/Guard.h"
#include "testkit/SchemaTest.h"
#include "testkit/Tools.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

namespace annex_test {

// Checks the annex's tax arithmetic by itself, then the report on seeded data. The fixture stores
// a unit, two teachers, two courses and two sections before each database test. print() takes them
// through report set-up, layout, PDF export and text extraction, and leaves the page count in
// m_pages. The test of the students column skips the PDF and reads the labels of the detail band
// directly.
TEST(ContractAnnexTax, TenPercentHalvesToEvenAndTheRestAfterIt)
{
    // A total ending in 5 has a tenth exactly between two integers: 1.5 goes up to 2, 2.5 down to
    // 2, 3.5 up to 4. Rounding halves up would give 3 for 25. The last total does not fit in 32
    // bits, so the amounts must stay 64-bit.
    const struct {
        qint64 total, tax, net;
    } cases[] = {{0, 0, 0}, {15, 2, 13}, {25, 2, 23}, {35, 4, 31}, {4500000, 450000, 4050000}, {9000000000LL, 900000000LL, 8100000000LL}};
    for (const auto &c : cases) {
        EXPECT_EQ(rptPhulucHDGD::thue(c.total), c.tax) << c.total;
        // The net is the total less the rounded tax, not 90% rounded by itself: for 25 that would
        // be 22.5, to even 22, and 2 + 22 loses one.
        EXPECT_EQ(rptPhulucHDGD::sauThue(c.total), c.net) << c.total;
    }
}

class ContractAnnex : public testkit::SchemaTest {
protected:
    void SetUp() override
    {
        testkit::SchemaTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so without this
        // check the inserts would still run.
        if (HasFatalFailure())
            return;
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Donvi (MaDV, Donvi) VALUES ('KTO', 'Khoa Kinh tế')"));
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Giaovien (MaGV, MaDV, TT, Holot, Ten, Hoten) VALUES "
                                   "('KTO_001', 'KTO', 1, 'Trần Văn', 'Hải', 'Trần Văn Hải'), "
                                   "('KTO_002', 'KTO', 2, 'Lê Thị', 'Mai', 'Lê Thị Mai')"));
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Hocphan (MaHP, Hocphan, HocphanEN) VALUES ('1001', 'Kế toán tài chính', 'Financial accounting'), "
                                   "('1002', 'Kinh tế vi mô', 'Microeconomics')"));
        // Both sections go to KTO_001: 45 x 100,000 + 30 x 100,000 = 7,500,000, less 750,000 tax
        // leaves 6,750,000, the figures looked for in the PDF.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO LopHP (MaLHP, Tenlop, MaHK, MaHP, MaGV, Tongsotiet, Dongia, SoTC) VALUES "
                                   "('121KTO100101', 'KTTC-01', '121', '1001', 'KTO_001', 45, 100000, 3), "
                                   "('121KTO100201', 'VIMO-01', '121', '1002', 'KTO_001', 30, 100000, 2)"));
        modGlobal::LoadDorongcot(QStringLiteral("PLHDGD"));
    }

    // Builds a new report on each call, so a setting changed between two calls takes effect. Runs
    // of white space are folded to one blank, because a line break inside a wrapped cell would
    // otherwise split an expected phrase.
    QString print()
    {
        rptPhulucHDGD r;
        r.SetupReport(QStringLiteral("'','KTO_001','KTO_002'"), QStringLiteral("121"));
        const QVector<report::Page> pages = report::Layout(r).run();
        m_pages = int(pages.size());
        const QString file = m_dir.filePath(QStringLiteral("annex.pdf"));
        report::exportPdf(pages, file);
        return testkit::pdfText(file).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    }

    QTemporaryDir m_dir;
    int m_pages = 0;
};

TEST_P(ContractAnnex, TwoTeachersInBothLanguages)
{
    const QString vn = print();
    for (const char *expected : {"Trần Văn Hải", "Lê Thị Mai", "KTTC-01", "VIMO-01", "Kế toán tài chính", "7,500,000", "750,000",
                                 "6,750,000", "Sáu triệu bảy trăm năm mươi nghìn đồng", "Thuế thu nhập cá nhân (10%)"})
        EXPECT_TRUE(vn.contains(QString::fromUtf8(expected))) << expected << "\n" << vn.toStdString();
    // The second teacher has no section: his totals are 0 and start a page of their own.
    EXPECT_GE(m_pages, 2);

    // The language comes from the report's row in Baocao, so this update must precede the second
    // print.
    testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 1 WHERE MaBC = 'PLHDGD'"));
    const QString en = print();
    for (const char *expected : {"Financial accounting", "Microeconomics", "Total", "After tax", "6,750,000",
                                 "Six million seven hundred fifty thousand"})
        EXPECT_TRUE(en.contains(QLatin1String(expected), Qt::CaseInsensitive)) << expected << "\n" << en.toStdString();
}

// The students column counts a section's enrolled students, whether or not
// they went through a registration request.
TEST_P(ContractAnnex, StudentsAreTheSectionsEnrolments)
{
    // All seven students are enrolled but only the first two have a request, so a count that went
    // through Dangkyhoc would give 2 instead of 7.
    for (int i = 1; i <= 7; ++i) {
        const QString maSV = QStringLiteral("C21KTO01_%1").arg(i, 3, 10, QLatin1Char('0'));
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, TT) VALUES (?, 'C21KTO01', ?)"), {maSV, i});
        testkit::seeded(conn(), QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP) VALUES (?, '121KTO100101')"), {maSV});
        if (i <= 2)
            testkit::seeded(conn(), QStringLiteral("INSERT INTO Dangkyhoc (MaSV, MaLHP) VALUES (?, '121KTO100101')"), {maSV});
    }
    rptPhulucHDGD r;
    r.SetupReport(QStringLiteral("'','KTO_001'"), QStringLiteral("121"));
    // The row's cells left to right: section code, name, course, students.
    QVector<const report::Label *> row;
    const report::Label *name = nullptr;
    for (int i = 0; i < r.detail().count(); ++i)
        if (const auto *l = dynamic_cast<const report::Label *>(r.detail().at(i)); l && l->caption == QLatin1String("KTTC-01"))
            name = l;
    ASSERT_NE(name, nullptr);
    // Cells of one row share the same top; the greater left leaves out the name itself and the
    // section code before it.
    for (int i = 0; i < r.detail().count(); ++i)
        if (const auto *l = dynamic_cast<const report::Label *>(r.detail().at(i)); l && l->top == name->top && l->left > name->left)
            row << l;
    // The order of items in the band need not be their order on paper. Once sorted, index 0 is the
    // course and index 1 the students.
    std::sort(row.begin(), row.end(), [](const report::Label *a, const report::Label *b) { return a->left < b->left; });
    ASSERT_GE(row.size(), 2);
    EXPECT_EQ(row.at(1)->caption, QStringLiteral("7"));
}

CAD_DB_TEST(ContractAnnex);

} // namespace annex_test
