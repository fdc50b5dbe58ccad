// The three list documents of the master's defences as PDF read back with
// pdftotext: the committee fee list with the role fees, the total and the
// total in words, each student from a new page; the topic decision list with
// its count line; the invitation letters of the latest attempt, two to a page.
#include "ThesesDb.h"

#include "reports/Layout.h"
#include "reports/Render.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/Tools.h"
#include "theses/rptQDGiaodetaiLVDS.h"
#include "theses/rptQDHoidongCLVDS.h"
#include "theses/rptThumoiHDThS.h"

#include <QTemporaryDir>

namespace theses_test {

class Lists : public ThesesDb {
protected:
    void SetUp() override
    {
        ThesesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        testkit::seeded(conn(), QStringLiteral("UPDATE ChuctrachHD SET Thulao = 1000000 WHERE MaCTHD = 'CT'"));
        testkit::seeded(conn(), QStringLiteral("UPDATE ChuctrachHD SET Thulao = 800000 WHERE MaCTHD = 'PB1'"));
        testkit::seeded(conn(), QStringLiteral("UPDATE ChuctrachHD SET Thulao = NULL WHERE MaCTHD = 'UV'"));
        testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Noisinh = 'Hải Phòng', TenDetai = 'Quản trị rủi ro', MaGVHD = 'KT_001' WHERE MaSV = ?"),
                                {sv(1)});
        // Attempt 1 had another committee; attempt 2 is the one printed.
        row("Baove", {{"MaSV", sv(1)}, {"Lanthu", 1}, {"Ngaybaove", QDate(2025, 5, 10)}});
        row("Hoidong", {{"MaSV", sv(1)}, {"Lanthu", 1}, {"MaCTHD", QStringLiteral("TK")}, {"MaGV", QStringLiteral("KT_004")}});
        row("Baove", {{"MaSV", sv(1)}, {"Lanthu", 2}, {"Ngaybaove", QDate(2025, 11, 28)}, {"Giobaove", QStringLiteral("8h30")},
                      {"Diadiembaove", QStringLiteral("Phòng B201")}});
        for (const auto &[role, teacher] : {std::pair{"CT", "KT_001"}, std::pair{"PB1", "KT_002"}, std::pair{"UV", "KT_003"}})
            row("Hoidong", {{"MaSV", sv(1)}, {"Lanthu", 2}, {"MaCTHD", QLatin1String(role)}, {"MaGV", QLatin1String(teacher)}});
        row("Baove", {{"MaSV", sv(2)}, {"Lanthu", 1}, {"Ngaybaove", QDate(2025, 11, 29)}});
        row("Hoidong", {{"MaSV", sv(2)}, {"Lanthu", 1}, {"MaCTHD", QStringLiteral("CT")}, {"MaGV", QStringLiteral("KT_004")}});
    }

    // Each page's text, blanks run together.
    QStringList print(report::Report &r)
    {
        const QVector<report::Page> pages = report::Layout(r).run();
        const QString file = m_dir.filePath(QStringLiteral("%1.pdf").arg(++m_files));
        report::exportPdf(pages, file);
        QStringList out;
        for (int p = 1; p <= pages.size(); ++p)
            out << testkit::pdfText(file, {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"), QString::number(p)}).simplified();
        return out;
    }
    const QString m_list = QStringLiteral("'','%1','%2'").arg(sv(2), sv(1));
    QTemporaryDir m_dir;
    int m_files = 0;
};

TEST_P(Lists, FeeListTotalsTheRoleFeesInFiguresAndWords)
{
    rptQDHoidongCLVDS r;
    r.SetupReport(m_list);
    ASSERT_EQ(r.documents(), 2);
    EXPECT_EQ(r.totals(), (QVector<qint64>{1800000, 1000000}));
    const QStringList pages = print(r);
    ASSERT_EQ(pages.size(), 2);
    // Class order: the first student first, each on a page of its own.
    const QString &p1 = pages.at(0);
    EXPECT_TRUE(p1.contains(QStringLiteral("NGUYỄN THỊ HOA"))) << p1.toStdString();
    EXPECT_TRUE(p1.contains(QStringLiteral("Hải Phòng")));
    EXPECT_TRUE(p1.contains(QStringLiteral("28/11/2025")));
    EXPECT_TRUE(p1.contains(QStringLiteral("PGS.TS. Nguyễn Văn An")));
    EXPECT_TRUE(p1.contains(FormatSo(1000000)));
    EXPECT_TRUE(p1.contains(FormatSo(800000)));
    EXPECT_TRUE(p1.contains(FormatSo(1800000)));
    // The role without a fee shows 0; the member of the earlier attempt is not listed.
    EXPECT_TRUE(p1.contains(QStringLiteral("Ủy viên 0"))) << p1.toStdString();
    EXPECT_FALSE(p1.contains(QStringLiteral("Phạm Minh Dũng")));
    EXPECT_TRUE(p1.contains(DocsoVN(1800000).simplified())) << DocsoVN(1800000).toStdString();
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("ĐỖ VĂN KHÔI")));
    EXPECT_TRUE(pages.at(1).contains(DocsoVN(1000000).simplified()));

    testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 1 WHERE MaBC = 'QDHDCLVDS'"));
    rptQDHoidongCLVDS en;
    en.SetupReport(QStringLiteral("'','%1'").arg(sv(1)));
    const QStringList e = print(en);
    ASSERT_EQ(e.size(), 1);
    EXPECT_TRUE(e.at(0).contains(QStringLiteral("Reviewer 1"))) << e.at(0).toStdString();
    EXPECT_TRUE(e.at(0).contains(modDocsoEN::DocsoEN(1800000).simplified()));
}

TEST_P(Lists, FeeListWithoutTheSignatureColumnClosesOnTheAmount)
{
    modGlobal::LoadDorongcot(QStringLiteral("QDHDCLVDS"));
    gDorongcot[10] = 0;
    EXPECT_EQ(rptQDHoidongCLVDS::CotCuoi(), 5);
    gDorongcot[9] = 0;
    EXPECT_EQ(rptQDHoidongCLVDS::CotCuoi(), 0);
}

TEST_P(Lists, TopicListRowsInClassOrderWithTheCountLine)
{
    rptQDGiaodetaiLVDS r;
    r.SetupReport(m_list + QStringLiteral(",'NOBODY'"));
    const QStringList pages = print(r);
    ASSERT_GE(pages.size(), 1);
    const QString all = pages.join(QLatin1Char(' '));
    EXPECT_EQ(r.rows(), 2);
    EXPECT_TRUE(all.contains(QStringLiteral("Danh sách có 2 học viên."))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Quản trị rủi ro")));
    EXPECT_TRUE(all.contains(QStringLiteral("PGS.TS. Nguyễn Văn An, Trường Đại học Cadmostel")));
    EXPECT_LT(all.indexOf(QStringLiteral("Nguyễn Thị Hoa")), all.indexOf(QStringLiteral("Đỗ Văn Khôi")));
}

TEST_P(Lists, LettersOfTheLatestAttemptTwoToAPage)
{
    rptThumoiHDThS r;
    r.SetupReport(m_list);
    // Three members of student 1's second attempt, then student 2's chairman.
    ASSERT_EQ(r.letterTops().size(), 4);
    const float H = r.printableHeight();
    EXPECT_FLOAT_EQ(r.letterTops().at(0), 0);
    EXPECT_FLOAT_EQ(r.letterTops().at(1), H / 2 + 200);
    EXPECT_FLOAT_EQ(r.letterTops().at(2), H);
    EXPECT_FLOAT_EQ(r.letterTops().at(3), H + H / 2 + 200);
    const QStringList pages = print(r);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages.at(0).count(QStringLiteral("THƯ MỜI")), 2);
    EXPECT_EQ(pages.at(1).count(QStringLiteral("THƯ MỜI")), 2);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Chủ tịch"))) << pages.at(0).toStdString();
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Phản biện 1")));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("8h30")));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Phòng B201")));
    EXPECT_FALSE(pages.join(QLatin1Char(' ')).contains(QStringLiteral("Thư ký")));
    // The placement rule: upper half → lower half of that page; else the next page.
    EXPECT_FLOAT_EQ(rptThumoiHDThS::NextLetterTop(0.4f * 10000, 10000), 5200);
    EXPECT_FLOAT_EQ(rptThumoiHDThS::NextLetterTop(5000, 10000), 10000);
    EXPECT_FLOAT_EQ(rptThumoiHDThS::NextLetterTop(14000, 10000), 15200);
}

CAD_DB_TEST(Lists);

} // namespace theses_test
