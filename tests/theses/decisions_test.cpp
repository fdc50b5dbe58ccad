// The topic and committee decisions as PDF read back with pdftotext, on both
// engines and in both languages: one document per student from a new page,
// in class order; the student, topic, supervisor and number filled in; the
// committee of the latest attempt with its roles on the page after the
// decision, moved further down when the decision runs longer.
#include "ThesesDb.h"

#include "reports/Layout.h"
#include "reports/Render.h"
#include "testkit/Guard.h"
#include "testkit/Tools.h"
#include "theses/rptQDHoidongCLV.h"

#include <QTemporaryDir>

namespace theses_test {

// Fixture that seeds the report's texts and then reads the printed PDF back, so a test compares
// what reaches paper rather than report fields. The database is changed first, then a report
// object is built and passed to print(), which returns one string per page.
class Decisions : public ThesesDb {
protected:
    void SetUp() override
    {
        // A fatal failure or skip in the base SetUp() only leaves that function, so control comes
        // back here. Without the check below, the seeding would go on with a database that may not
        // have been set up.
        ThesesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // With Ngayky NULL and SysDate 0 the tests expect the date of the student's own decision
        // beside the place, such as 15 October 2024, which does not depend on the day the tests
        // run.
        testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Noiky = 'Hà Nội', NoikyEN = 'Hanoi', Ngayky = NULL, SysDate = 0 WHERE MaBC IN ('QDGDTLV', 'QDHDCLV')"));
        text("QDGDTLV", "quyetdinh1", "Giao cho học viên <hoten> đề tài luận văn thạc sĩ.", "Student <hoten> is assigned the thesis.");
        for (const char *code : {"QDGDTLV", "QDHDCLV"})
            text(code, "so", "Số: <so>", "No: <so>");
        text("QDHDCLV", "banhanhkemtheo", "Ban hành kèm theo Quyết định số <so> <ngay>", "Attached to decision <so> of <ngay>");
    }
    // Sets both languages of one text of a report. It is an UPDATE, so the row for that code and
    // key has to be there already. The texts go through fromUtf8 because they hold Vietnamese
    // letters; codes and keys are plain ASCII.
    void text(const char *code, const char *key, const char *vn, const char *en)
    {
        testkit::seeded(conn(), QStringLiteral("UPDATE NoidungBC SET NoidungVN = ?, NoidungEN = ? WHERE MaBC = ? AND MaNDBC = ?"),
                                {QString::fromUtf8(vn), QString::fromUtf8(en), QLatin1String(code), QLatin1String(key)});
    }
    // The setting stays in the database, so reports of this code printed later in the same test
    // are in English too. The tests therefore print the Vietnamese version first.
    void english(const char *code) { testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 1 WHERE MaBC = ?"), {QLatin1String(code)}); }

    // Each page's text, blanks run together.
    QStringList print(rptQDGiaodetaiLV &r, const QString &students)
    {
        // Taking the topic decision by reference lets the committee decision, which is passed here
        // as well, go through the same steps.
        r.SetupReport(students);
        const QVector<report::Page> pages = report::Layout(r).run();
        // The counter gives each print its own file, 1.pdf then 2.pdf, so a second print in a test
        // never reads the first one's pages.
        const QString file = m_dir.filePath(QStringLiteral("%1.pdf").arg(++m_files));
        report::exportPdf(pages, file);
        QStringList out;
        // The same number for -f and -l limits pdftotext to one page. Its pages count from 1, so
        // page 1 ends up at index 0 of the result. simplified() also turns line breaks into
        // blanks, which lets a phrase wrapped on paper still match.
        for (int p = 1; p <= pages.size(); ++p)
            out << testkit::pdfText(file, {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"), QString::number(p)}).simplified();
        return out;
    }
    // Builds the quoted, comma-separated student list for SetupReport(). Starting from an empty
    // literal lets each number bring its own leading comma: {2, 1} gives '', then student 2, then
    // student 1.
    QString list(std::initializer_list<int> students)
    {
        QString out = QStringLiteral("''");
        for (int n : students)
            out += QStringLiteral(",'%1'").arg(sv(n));
        return out;
    }

    // Each test gets a new fixture, hence a new directory and a counter back at 0; the PDFs go
    // when the fixture is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
};

TEST_P(Decisions, TopicDecisionOneStudentAPageInBothLanguages)
{
    // Only student 1 is filled in, so student 2 shows the empty case. The doubled quote is SQL
    // escaping: the stored topic, and the one expected in print, reads O'Neil.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET QDDetai = '12/QĐ-SĐH', NgayQDDetai = ?, TenDetai = 'Rủi ro tín dụng tại O''Neil', "
                                           "TenDetaiEN = 'Credit risk at O''Neil', MaGVHD = 'KT_001' WHERE MaSV = ?"),
                            {QDate(2024, 10, 15), sv(1)});
    rptQDGiaodetaiLV vn;
    // Student 2 is named first on purpose: a report that kept the given order would put Khôi on
    // page 1.
    QStringList pages = print(vn, list({2, 1}));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(vn.documents(), 2);
    // Class order: the first student first, whatever the order chosen.
    const QString &p1 = pages.at(0);
    EXPECT_TRUE(p1.contains(QStringLiteral("Giao cho học viên Nguyễn Thị Hoa đề tài luận văn thạc sĩ."))) << p1.toStdString();
    EXPECT_TRUE(p1.contains(QStringLiteral("\"Rủi ro tín dụng tại O'Neil\";")));
    EXPECT_TRUE(p1.contains(QStringLiteral("Cán bộ hướng dẫn: PGS.TS. Nguyễn Văn An, Trường Đại học Cadmostel.")));
    EXPECT_TRUE(p1.contains(QStringLiteral("Mã số: 8340101;")));
    EXPECT_TRUE(p1.contains(QStringLiteral("Số: 12/QĐ-SĐH")));
    EXPECT_TRUE(p1.contains(QStringLiteral("Hà Nội, ngày 15 tháng 10 năm 2024")));
    EXPECT_TRUE(p1.contains(QStringLiteral("HIỆU TRƯỞNG TRƯỜNG ĐẠI HỌC CADMOSTEL")));
    // Nothing filled in: no topic or supervisor line printed empty, dots for the number.
    const QString &p2 = pages.at(1);
    EXPECT_TRUE(p2.contains(QStringLiteral("Đỗ Văn Khôi"))) << p2.toStdString();
    EXPECT_FALSE(p2.contains(QStringLiteral("Đề tài:"))) << p2.toStdString();
    EXPECT_FALSE(p2.contains(QStringLiteral("Cán bộ hướng dẫn:"))) << p2.toStdString();
    // The code still prints for a student with no topic, so only the lines lacking data are
    // dropped, not the whole block.
    EXPECT_TRUE(p2.contains(QStringLiteral("Mã số: 8340101;")));
    EXPECT_TRUE(p2.contains(QStringLiteral("Số: . . . . . . . . .")));

    english("QDGDTLV");
    rptQDGiaodetaiLV en;
    pages = print(en, list({1}));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Student Nguyễn Thị Hoa is assigned the thesis."))) << pages.at(0).toStdString();
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("\"Credit risk at O'Neil\";")));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Assoc.Prof.Dr. Nguyễn Văn An")));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Hanoi, 15 October, 2024")));
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("CADMOSTEL UNIVERSITY")));
}

TEST_P(Decisions, CommitteeDecisionListsTheLatestAttemptOnTheNextPage)
{
    // Different numbers for the two attempts show which one was printed: 202/QĐ must appear,
    // 101/QĐ belongs to the earlier attempt.
    row("Baove", {{"MaSV", sv(1)}, {"Lanthu", 1}, {"QDHoidong", QStringLiteral("101/QĐ")}, {"NgayQDHoidong", QDate(2025, 5, 1)}});
    row("Baove", {{"MaSV", sv(1)}, {"Lanthu", 2}, {"QDHoidong", QStringLiteral("202/QĐ")}, {"NgayQDHoidong", QDate(2025, 11, 20)}});
    // Attempt 2 is inserted as UV, TK, CT, the reverse of the expected print order, so insertion
    // order cannot pass for role order. KT_001 sits on attempt 1 only, which makes his name a sign
    // of rows leaking from it.
    for (const auto &[lan, role, teacher] : {std::tuple{1, "CT", "KT_001"}, std::tuple{1, "PB1", "KT_002"}, std::tuple{2, "UV", "KT_002"},
                                             std::tuple{2, "TK", "KT_003"}, std::tuple{2, "CT", "KT_004"}})
        row("Hoidong", {{"MaSV", sv(1)}, {"Lanthu", lan}, {"MaCTHD", QLatin1String(role)}, {"MaGV", QLatin1String(teacher)}});
    rptQDHoidongCLV vn;
    QStringList pages = print(vn, list({1, 2}));
    // Two pages for student 1, decision and member list, and one for student 2, who has no
    // committee.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(vn.dotbaove(sv(1)).lan.number(), 2);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Số: 202/QĐ"))) << pages.at(0).toStdString();
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Danh sách các thành viên của Hội đồng kèm theo Quyết định này")));
    EXPECT_FALSE(pages.at(0).contains(QStringLiteral("DANH SÁCH HỘI ĐỒNG")));
    const QString &list1 = pages.at(1);
    EXPECT_TRUE(list1.contains(QStringLiteral("DANH SÁCH HỘI ĐỒNG CHẤM LUẬN VĂN THẠC SĨ"))) << list1.toStdString();
    EXPECT_TRUE(list1.contains(QStringLiteral("Ban hành kèm theo Quyết định số 202/QĐ ngày 20 tháng 11 năm 2025"))) << list1.toStdString();
    // By role order, numbered from 1; attempt 1's chair is not there.
    const int chair = list1.indexOf(QStringLiteral("TS. Phạm Minh Dũng")), secretary = list1.indexOf(QStringLiteral("Lê Văn Cường")),
              member = list1.indexOf(QStringLiteral("TS. Trần Thị Bình"));
    // indexOf() gives -1 for a missing name. With the chair at 0 or later, the two comparisons
    // below also prove that the secretary and the member were found.
    ASSERT_GE(chair, 0);
    EXPECT_LT(chair, secretary);
    EXPECT_LT(secretary, member);
    EXPECT_TRUE(list1.contains(QStringLiteral("Ngân hàng Nhà nước")));
    for (const char *role : {"Chủ tịch", "Thư ký", "Ủy viên"})
        EXPECT_TRUE(list1.contains(QString::fromUtf8(role))) << role;
    EXPECT_FALSE(list1.contains(QStringLiteral("Nguyễn Văn An")));
    EXPECT_TRUE(list1.contains(QStringLiteral("Hội đồng gồm 3 thành viên.")));
    // A student without a defence: a dotted number, and neither a member list
    // nor a line naming one, nor a topic line without a topic.
    EXPECT_TRUE(pages.at(2).contains(QStringLiteral("Số: . . . . . . . . ."))) << pages.at(2).toStdString();
    EXPECT_FALSE(pages.at(2).contains(QStringLiteral("Danh sách các thành viên"))) << pages.at(2).toStdString();
    EXPECT_FALSE(pages.at(2).contains(QStringLiteral("Đề tài:"))) << pages.at(2).toStdString();
    for (const QString &p : std::as_const(pages))
        EXPECT_FALSE(p.contains(QStringLiteral("0 thành viên"))) << p.toStdString();

    english("QDHDCLV");
    rptQDHoidongCLV en;
    pages = print(en, list({1}));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Attached to decision 202/QĐ of 20 November, 2025"))) << pages.at(1).toStdString();
    for (const char *role : {"Chairman", "Secretary"})
        EXPECT_TRUE(pages.at(1).contains(QLatin1String(role))) << role;
    // The member role has no English name: its Vietnamese one prints.
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Ủy viên")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Dr. Phạm Minh Dũng")));
}

TEST_P(Decisions, ALongDecisionPushesTheMemberListToTheNextFreePage)
{
    row("Baove", {{"MaSV", sv(1)}, {"Lanthu", 1}, {"QDHoidong", QStringLiteral("9/QĐ")}});
    row("Hoidong", {{"MaSV", sv(1)}, {"Lanthu", 1}, {"MaCTHD", QStringLiteral("CT")}, {"MaGV", QStringLiteral("KT_001")}});
    // The taller texts make the decision run onto a second page. Only the Vietnamese height is
    // changed, as the report is printed in Vietnamese here.
    testkit::seeded(conn(), QStringLiteral("UPDATE NoidungBC SET ChieucaoVN = 3000 WHERE MaBC = 'QDHDCLV' AND MaNDBC LIKE 'cancu%'"));
    rptQDHoidongCLV r;
    const QStringList pages = print(r, list({1}));
    // Two pages of decision and one of members; a list fixed to page 2 would land on the
    // decision's continuation.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_FALSE(pages.at(1).contains(QStringLiteral("DANH SÁCH HỘI ĐỒNG"))) << pages.at(1).toStdString();
    EXPECT_TRUE(pages.at(2).contains(QStringLiteral("DANH SÁCH HỘI ĐỒNG"))) << pages.at(2).toStdString();
    EXPECT_TRUE(pages.at(2).contains(QStringLiteral("Hội đồng gồm 1 thành viên.")));
}

CAD_DB_TEST(Decisions);

} // namespace theses_test
