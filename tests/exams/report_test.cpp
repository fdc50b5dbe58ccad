// The exam list as PDF, read back with pdftotext: a room's candidates in
// seat order with running numbers, the section variant listing only the
// students eligible for attempt 2 under its title suffix, and a chosen-student
// list restricting the rows; both engines.
#include "ExamDb.h"

#include "exams/rptDSThi.h"

#include "reports/Layout.h"
#include "reports/Render.h"
#include "reports/ShowReport.h"
#include "testkit/Tools.h"

#include <QTemporaryDir>

using namespace examdb;

namespace {

class ExamListPdf : public ExamDb {
protected:
    QString print(rptDSThi &r)
    {
        const QVector<report::Page> pages = report::Layout(r).run();
        const QString file = m_dir.filePath(QStringLiteral("dsthi.pdf"));
        report::exportPdf(pages, file);
        return testkit::pdfText(file, {QStringLiteral("-layout")});
    }
    QTemporaryDir m_dir;
};

TEST_P(ExamListPdf, RoomAndSectionLists)
{
    modGlobal::LoadDorongcot(QStringLiteral("DSTHI"));
    room(1, "241010101", "B101", {{"Ngay", QDate(2024, 12, 16)}, {"Gio", 7}, {"Phut", 30}, {"Thoigian", 90}});
    enrol(sv(3), kS1, {{"MaPT1", "241010101"}, {"TTPT1", 2}, {"ThiL2", 1}});
    enrol(sv(1), kS1, {{"MaPT1", "241010101"}, {"TTPT1", 3}, {"ThiL2", 0}});
    enrol(sv(2), kS2, {{"MaPT1", "241010101"}, {"TTPT1", 1}});
    enrol(sv(4), kS1, {{"ThiL2", 1}});

    {
        rptDSThi r;
        r.SetupReportPT("241010101", 1, {});
        const QString text = print(r);
        EXPECT_TRUE(text.contains("PHÒNG THI: B101")) << text.toStdString();
        EXPECT_TRUE(text.contains("CƠ SỞ DỮ LIỆU")) << text.toStdString();
        // Seat order, numbered from 1: SV02 (seat 1), SV03, SV01.
        const int a = text.indexOf("M2"), b = text.indexOf("M3"), c = text.indexOf("M1 ");
        EXPECT_TRUE(a >= 0 && b > a && c > b) << text.toStdString();
        EXPECT_FALSE(text.contains("M4"));
    }
    {
        rptDSThi r;
        r.SetupReport(kS1, 2, {});
        const QString text = print(r);
        EXPECT_TRUE(text.contains("CSDL.1")) << text.toStdString();
        EXPECT_TRUE(text.contains("M3"));
        EXPECT_TRUE(text.contains("M4"));
        EXPECT_FALSE(text.contains("M1 ")); // not eligible for attempt 2
        EXPECT_FALSE(text.contains("M2"));  // another section
    }
    {
        // The batch prints pass the set-up's parameter names.
        const report::ShowRoutineEntry *e = report::findShowRoutine(QStringLiteral("ShowRptDSThiLHP"));
        ASSERT_NE(e, nullptr);
        auto r = e->make({{"sMaLHP", kS1}, {"nLanthi", "2"}, {"sMaSVs", ""}}).report;
        const QString text = print(static_cast<rptDSThi &>(*r));
        EXPECT_TRUE(text.contains("CSDL.1")) << text.toStdString();
        EXPECT_TRUE(text.contains("M4"));
        EXPECT_FALSE(text.contains("M1 "));
    }
    {
        rptDSThi r;
        r.SetupReportPT("241010101", 1, "'','SV01'");
        const QString text = print(r);
        EXPECT_TRUE(text.contains("M1"));
        EXPECT_FALSE(text.contains("M2"));
        EXPECT_FALSE(text.contains("M3"));
    }
}

} // namespace

CAD_DB_TEST(ExamListPdf);
