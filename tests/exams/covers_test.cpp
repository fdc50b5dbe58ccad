// Envelope covers as PDF, read back with pdftotext: two covers a page in
// the order of the room names across the chosen courses, the lecturer's dotted
// line when a room's sections have two teachers, the deadline crossing the
// year, and the English texts and dates; both engines.
#include "ExamDb.h"

#include "exams/rptTuithi.h"

#include "reports/Layout.h"
#include "reports/Render.h"
#include "reports/ShowReport.h"
#include "testkit/Guard.h"
#include "testkit/Tools.h"

#include <QTemporaryDir>

using namespace examdb;

namespace {

class CoversPdf : public ExamDb {
protected:
    void SetUp() override
    {
        ExamDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        testkit::seeded(conn(), QStringLiteral("UPDATE Hocphan SET HocphanEN = ? WHERE MaHP = ?"), {QStringLiteral("Databases"), QStringLiteral("0101")});
        // Two courses whose first rooms share a name; B101 of course 0101 mixes both teachers' sections.
        room(1, "241010101", "B101", {{"Ngay", QDate(2009, 12, 25)}, {"Gio", 13}, {"Phut", 0}, {"Thoigian", 90},
                                      {"MaPH", "A101"}, {"MaGV1", "GV2"}, {"MaGVCT", "GV1"}});
        room(1, "241010102", "B102", {{"Ngay", QDate(2010, 3, 5)}, {"Gio", 7}, {"Phut", 5}, {"Thoigian", 60}});
        room(1, "241010201", "B101", {{"Gio", 9}});
        enrol(sv(1), kS1, {{"MaPT1", "241010101"}});
        enrol(sv(2), kS2, {{"MaPT1", "241010101"}});
        enrol(sv(3), kS1, {{"MaPT1", "241010102"}});
    }

    QVector<report::Page> run(const QString &routine, const QString &courses)
    {
        const report::ShowRoutineEntry *e = report::findShowRoutine(routine);
        if (!e)
            return {};
        m_last = e->make({{QStringLiteral("MaPTs"), courses}, {QStringLiteral("Lanthi"), QStringLiteral("1")}});
        return report::Layout(*m_last.report).run();
    }
    QString text(const QVector<report::Page> &pages)
    {
        const QString file = m_dir.filePath(QStringLiteral("tui.pdf"));
        report::exportPdf(pages, file);
        return testkit::pdfText(file, {QStringLiteral("-layout")});
    }
    report::PreparedReport m_last;
    QTemporaryDir m_dir;
};

TEST_P(CoversPdf, ExamPaperCoversTwoToAPage)
{
    const QVector<report::Page> pages = run(QStringLiteral("ShowRptTuidethi"), QStringLiteral("'2410101','2410102'"));
    auto *r = dynamic_cast<rptTuithiBase *>(m_last.report.get());
    ASSERT_NE(r, nullptr);
    const report::PageSettings &ps = r->pageSettings;
    // Three covers: two on the first page, the third in the upper half of the second.
    EXPECT_FLOAT_EQ(r->detail().height, 3 * r->coverHeight() + 2 * (ps.topMargin + ps.bottomMargin));
    ASSERT_EQ(pages.size(), 2);
    const QString first = text({pages.at(0)});
    const QString second = text({pages.at(1)});
    EXPECT_EQ(first.count(QStringLiteral("TÚI ĐỰNG ĐỀ THI")), 2) << first.toStdString();
    EXPECT_EQ(first.count(QStringLiteral("Phòng thi : B101")), 2) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Học phần : Cơ sở dữ liệu")));
    EXPECT_TRUE(first.contains(QStringLiteral("Học phần : Lập trình Web")));
    EXPECT_TRUE(first.contains(QStringLiteral("13:00")));
    EXPECT_TRUE(first.contains(QStringLiteral("90 phút")));
    EXPECT_TRUE(first.contains(QStringLiteral("Phòng A101")));
    // B101 of 0101 has sections of two teachers: the dotted line.
    EXPECT_TRUE(first.contains(QStringLiteral(". . . . . . . . . ."))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("HƯỚNG DẪN LÀM BÀI")));
    EXPECT_TRUE(second.contains(QStringLiteral("Phòng thi : B102")));
    EXPECT_TRUE(second.contains(QStringLiteral("Nguyễn Văn An"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("07:05")));
    EXPECT_FALSE(second.contains(QStringLiteral("B101")));
}

TEST_P(CoversPdf, AnswerScriptCovers)
{
    {
        const QString t = text(run(QStringLiteral("ShowRptTuibaithi"), QStringLiteral("'2410101'")));
        EXPECT_TRUE(t.contains(QStringLiteral("TÚI ĐỰNG BÀI THI"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Trần Thị Bình")));  // invigilator 1
        EXPECT_TRUE(t.contains(QStringLiteral("Nguyễn Văn An")));  // grader
        EXPECT_TRUE(t.contains(QStringLiteral("08/01/2010")));     // 25/12/2009 plus 14 days
        EXPECT_TRUE(t.contains(QStringLiteral("19/03/2010")));
        EXPECT_TRUE(t.contains(QStringLiteral("Số tờ giấy thi")));
    }
    {
        // A room with an hour but no minute and no date: no time, no deadline.
        const QString t = text(run(QStringLiteral("ShowRptTuibaithi"), QStringLiteral("'2410102'")));
        EXPECT_TRUE(t.contains(QStringLiteral("Lập trình Web")));
        EXPECT_FALSE(t.contains(QStringLiteral("09:")));
        EXPECT_FALSE(t.contains(QStringLiteral("/20")));
    }
    {
        testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 1 WHERE MaBC = ?"), {QStringLiteral("TUIBAITHI")});
        const QString t = text(run(QStringLiteral("ShowRptTuibaithi"), QStringLiteral("'2410101'")));
        EXPECT_TRUE(t.contains(QStringLiteral("Databases"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("5 March, 2010")));
        EXPECT_TRUE(t.contains(QStringLiteral("19 March, 2010")));
        EXPECT_TRUE(t.contains(QStringLiteral("Deadline")));
        // No English title is kept in the settings: the report's own.
        EXPECT_TRUE(t.contains(QStringLiteral("ANSWER SCRIPT ENVELOPE"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("TÚI ĐỰNG BÀI THI")));
    }
    {
        // Both languages: each half of the title, the English one from the report.
        testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 2 WHERE MaBC = ?"), {QStringLiteral("TUIDETHI")});
        const QString t = text(run(QStringLiteral("ShowRptTuidethi"), QStringLiteral("'2410102'")));
        EXPECT_TRUE(t.contains(QStringLiteral("TÚI ĐỰNG ĐỀ THI/ EXAM PAPER ENVELOPE"))) << t.toStdString();
    }
    {
        // Rooms named by their own codes print those rooms, in the order of their names.
        testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 0 WHERE MaBC = ?"), {QStringLiteral("TUIBAITHI")});
        const QVector<report::Page> pages = run(QStringLiteral("ShowRptTuibaithi"), QStringLiteral("'241010102','241010201'"));
        ASSERT_EQ(pages.size(), 1);
        const QString t = text(pages);
        EXPECT_LT(t.indexOf(QStringLiteral("B101")), t.indexOf(QStringLiteral("B102"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Lập trình Web")));
        EXPECT_EQ(t.count(QStringLiteral("Phòng thi : ")), 2) << t.toStdString();
    }
    // No room of the attempt: an empty report.
    EXPECT_FLOAT_EQ((run(QStringLiteral("ShowRptTuidethi"), QStringLiteral("'2410109'")), m_last.report->detail().height), 0);
}

} // namespace

CAD_DB_TEST(CoversPdf);
