// The exam attendance and grade sheet: mark headings laid out from the
// formula rows in their order (the last row heads the exam columns) and the
// attempts shown, the section variant listing every student whatever the
// eligibility, the room variant in seat order, and mark cells left empty even
// when marks are stored; both engines.
#include "ExamDb.h"

#include "exams/rptDSThiGD1.h"

#include "reports/Layout.h"
#include "reports/Render.h"
#include "reports/ShowReport.h"
#include "testkit/Guard.h"
#include "testkit/Tools.h"

#include <QTemporaryDir>

using namespace examdb;

namespace {

class GradeSheet : public ExamDb {
protected:
    void SetUp() override
    {
        ExamDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The final exam sits before the midterm in the type order: the midterm heads the exam columns.
        row("Loaidiem", {{"MaLD", "001"}, {"Loaidiem", "Thi"}, {"Viettat", "Thi"}, {"TT", 2}});
        row("Loaidiem", {{"MaLD", "002"}, {"Loaidiem", "Chuyên cần"}, {"Viettat", "CC"}, {"TT", 1}});
        row("Loaidiem", {{"MaLD", "003"}, {"Loaidiem", "Giữa kỳ"}, {"Viettat", "GK"}, {"TT", 3}});
        row("Congthuc1", {{"MaCT1", "F1"}, {"Congthuc", "Ba thành phần"}});
        row("Congthuc1CT", {{"MaCT1", "F1"}, {"MaLD", "001"}, {"Trongso", 0.5}});
        row("Congthuc1CT", {{"MaCT1", "F1"}, {"MaLD", "002"}, {"Trongso", 0.2}});
        row("Congthuc1CT", {{"MaCT1", "F1"}, {"MaLD", "003"}, {"Trongso", 0.3}});
        row("Congthuc1", {{"MaCT1", "F2"}, {"Congthuc", "Chỉ thi"}});
        row("Congthuc1CT", {{"MaCT1", "F2"}, {"MaLD", "001"}, {"Trongso", 1}});
        room(1, "241010101", "B101");
        enrol(sv(1), kS1, {{"TT", 1}, {"MaPT1", "241010101"}, {"TTPT1", 2}, {"ThiL1", 0}});
        enrol(sv(2), kS1, {{"TT", 2}, {"MaPT1", "241010101"}, {"TTPT1", 1}, {"ThiL1", 1}});
        enrol(sv(3), kS2, {{"TT", 1}, {"MaPT1", "241010101"}, {"TTPT1", 3}});
        row("KetquaLopHP1", {{"MaSV", sv(2)}, {"MaLHP", kS1}, {"C01", 7.25}, {"C02", 6.75}});
    }

    std::shared_ptr<rptDSThiGD1> make(const report::ReportArgs &a, const char *routine)
    {
        const report::ShowRoutineEntry *e = report::findShowRoutine(QLatin1String(routine));
        if (!e)
            return {};
        return std::dynamic_pointer_cast<rptDSThiGD1>(e->make(a).report);
    }
    QString print(report::Report &r)
    {
        const QString file = m_dir.filePath(QStringLiteral("gd1.pdf"));
        report::exportPdf(report::Layout(r).run(), file);
        return testkit::pdfText(file, {QStringLiteral("-layout")});
    }
    // Heading captions left to right, then top to bottom.
    static QStringList headings(const report::Report &r)
    {
        QVector<const report::Label *> ls;
        for (int i = 0; i < r.pageHeader().count(); ++i)
            if (auto *l = dynamic_cast<const report::Label *>(r.pageHeader().at(i)))
                ls << l;
        std::stable_sort(ls.begin(), ls.end(), [](auto *a, auto *b) { return a->left < b->left || (a->left == b->left && a->top < b->top); });
        QStringList out;
        for (auto *l : ls)
            out << l->caption;
        return out;
    }
    QTemporaryDir m_dir;
};

TEST_P(GradeSheet, HeadingsFollowFormulaAndAttempts)
{
    struct Case {
        const char *formula;
        const char *attempts;
        QStringList marks; // headings between the signature and the note
        int cells;
    };
    const Case cases[] = {
        {"F1", "1", {"Điểm", "CC (0.2)", "Thi (0.5)", "GK (0.3)", "Đhp"}, 8 + 2 + 1 + 1 + 1},
        {"F1", "3", {"Điểm", "CC (0.2)", "Thi (0.5)", "GK (0.3)", "L1", "L2", "L3", "Đhp", "L1", "L2", "L3"}, 8 + 2 + 3 + 3 + 1},
        {"F2", "2", {"Điểm", "Thi (1)", "L1", "L2", "Đhp", "L1", "L2"}, 8 + 0 + 2 + 2 + 1},
        {"NONE", "2", {"Đhp", "L1", "L2"}, 8 + 2 + 1}, // no formula rows: no marks group
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.formula) + " x" + c.attempts);
        auto r = make({{"sMaLHP", kS1}, {"sMaCT1", c.formula}, {"nSolanthi", c.attempts}, {"nLanthi", "1"}}, "ShowRptDSThiGD1LHP");
        ASSERT_TRUE(r);
        report::Layout(*r).run();
        QStringList h = headings(*r);
        const int from = int(h.indexOf(QStringLiteral("Ký tên"))) + 1, to = int(h.indexOf(QStringLiteral("Ghi chú")));
        ASSERT_TRUE(from > 0 && to > from) << h.join('|').toStdString();
        EXPECT_EQ(h.mid(from, to - from), c.marks);
        EXPECT_EQ(r->detail().count(), c.cells);
    }
}

TEST_P(GradeSheet, SectionAndRoomRows)
{
    {
        // Every student of the section, eligible or not; no mark printed.
        auto r = make({{"MaLHP", kS1}, {"MaCT1", "F1"}, {"Solanthi", "1"}, {"Lanthi", "1"}}, "ShowRptDSThiGD1LHP");
        ASSERT_TRUE(r);
        const QString t = print(*r);
        EXPECT_TRUE(t.contains("DANH SÁCH THI, GHI ĐIỂM")) << t.toStdString();
        EXPECT_TRUE(t.contains("M1 ") && t.contains("M2 ")) << t.toStdString();
        EXPECT_FALSE(t.contains("M3 "));
        EXPECT_FALSE(t.contains("7.25") || t.contains("7,25"));
    }
    {
        // The room in seat order: SV02, SV01, SV03 (another section).
        auto r = make({{"sMaPT", "241010101"}, {"sMaCT1", "F1"}, {"nSolanthi", "2"}, {"nLanthi", "1"}}, "ShowRptDSThiGD1Phong");
        ASSERT_TRUE(r);
        const QString t = print(*r);
        EXPECT_TRUE(t.contains("PHÒNG THI: B101")) << t.toStdString();
        const int a = int(t.indexOf("M2 ")), b = int(t.indexOf("M1 ")), c = int(t.indexOf("M3 "));
        EXPECT_TRUE(a >= 0 && b > a && c > b) << t.toStdString();
    }
    {
        // Attempt 2: the title suffix and the attempt's room column.
        room(2, "241010101", "R2");
        testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET MaPT2 = ? WHERE MaSV = ?"), {QStringLiteral("241010101"), sv(3)});
        auto r = make({{"sMaPT", "241010101"}, {"sMaCT1", "F1"}, {"nSolanthi", "2"}, {"nLanthi", "2"}}, "ShowRptDSThiGD1Phong");
        ASSERT_TRUE(r);
        const QString t = print(*r);
        EXPECT_TRUE(t.contains("GHI ĐIỂM L2")) << t.toStdString();
        EXPECT_TRUE(t.contains("M3 "));
        EXPECT_FALSE(t.contains("M1 ") || t.contains("M2 "));
    }
    {
        // In English, without an English title in the settings: the sheet's own.
        testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 1 WHERE MaBC = 'DSTHIGD1'"));
        auto r = make({{"MaLHP", kS1}, {"MaCT1", "F1"}, {"Solanthi", "1"}, {"Lanthi", "1"}}, "ShowRptDSThiGD1LHP");
        ASSERT_TRUE(r);
        const QString t = print(*r);
        EXPECT_TRUE(t.contains("EXAM ATTENDANCE AND GRADE SHEET")) << t.toStdString();
        EXPECT_FALSE(t.contains("GHI ĐIỂM"));
    }
}

} // namespace

CAD_DB_TEST(GradeSheet);
