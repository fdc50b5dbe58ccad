// The student information window: results of the curriculum with the pass
// tint, tuition per term, term summaries, conduct, the scale switch and the
// transcript's course list.
#include "StudentsDb.h"

#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "students/StudentSummary.h"
#include "students/frmThongtinSV.h"

#include <gtest/gtest.h>
#include <QRadioButton>
#include <QTabWidget>

namespace summary_test {

using studentstest::StudentsDb;

// The pairs rule out a plain text comparison in either direction: "A" sorts before "D" and "C+"
// sorts after "C", yet both must pass. An empty letter and "M" pass, while the unknown letter "X"
// fails.
TEST(PassTint, LettersPassByRankNotByText)
{
    using studentsummary::LetterPasses;
    struct Case {
        const char *letter;
        const char *pass;
        bool passes;
    };
    const Case cases[] = {
        {"A", "D", true},  {"D+", "D", true}, {"D", "D", true}, {"F", "D", false}, {"M", "D", true},
        {"C+", "C", true}, {"D+", "C", false}, {"", "D", true}, {"X", "D", false},
    };
    for (const Case &k : cases)
        EXPECT_EQ(LetterPasses(QLatin1String(k.letter), QLatin1String(k.pass)), k.passes) << k.letter << " / " << k.pass;
}

// One student with a five-course curriculum, seeded so that neighbouring grid rows differ: a pass,
// a fail, a low pass, an exemption and a course without a result. The expected figures in the test
// below are worked out from these rows, so a changed amount, credit or term here changes them too.
class Summary : public StudentsDb {
protected:
    void SetUp() override
    {
        StudentsDb::SetUp();
        // A fatal failure or a skip inside the base SetUp returns from that function alone.
        // Without this check the inserts below would still run on a database that was not
        // prepared.
        if (HasFatalFailure() || IsSkipped())
            return;
        const QString sv = QStringLiteral("C23CNT01_001");
        student(sv, QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1, 0, QStringLiteral("CNT2301"));
        row("NhomHPTC", {{"MaNHPTC", QStringLiteral("TC1")}, {"NhomHPTC", QStringLiteral("Tự chọn 1")}});
        const char *courses[][3] = {{"0101", "Toán", "1"}, {"0102", "Lý", "1"}, {"0103", "Hóa", "2"}, {"0104", "Văn", "2"},
                                    {"0105", "Sử", "2"}};
        int id = 1;
        for (const auto &c : courses) {
            row("Hocphan", {{"MaHP", QLatin1String(c[0])}, {"Hocphan", QString::fromUtf8(c[1])}});
            // The counter also marks the special rows: the second course alone gets Dieukien 1 and
            // the fifth alone gets the elective group, while the others store a null group. Grid
            // rows 2 and 5 are checked for exactly these.
            row("CTDTLop", {{"MaL", kClass}, {"MaHP", QLatin1String(c[0])}, {"MaCN", QStringLiteral("000")}, {"Hocky", QString::fromUtf8(c[2]).toInt()},
                            {"Sotinchi", 3}, {"Dieukien", id == 2 ? 1 : 0}, {"ID", id},
                            {"MaNHPTC", id == 5 ? QVariant(QStringLiteral("TC1")) : QVariant()}});
            ++id;
        }
        const auto result = [&](const char *hp, int loai, double dhp, double bon, const char *chu) {
            row("Ketqua", {{"MaSV", sv}, {"MaHP", QLatin1String(hp)}, {"Loai", loai}, {"DHP", dhp}, {"DHPBon", bon},
                           {"DHPChu", QLatin1String(chu)}});
        };
        // Marks are given on the 10-point scale, the 4-point scale and as a letter, so a scale
        // switch has something different to show. The fourth course has Loai 1 and no letter,
        // which the grid shows as "M"; 0105 gets no result at all.
        result("0101", 0, 8.5, 4, "A");
        result("0102", 0, 3.2, 0, "F");
        result("0103", 0, 5.2, 1.5, "D+");
        result("0104", 1, 0, 0, "");
        // Two sections in 231, one in 232, one far in the future.
        const auto section = [&](const char *lhp, const char *hk, const char *hp, int phainop, int dangkymoi) {
            // The fee is stored 100,000 above the amount due and the same sum is waived, so the
            // three columns agree: 900,000 due comes from a fee of 1,000,000.
            row("LopHP", {{"MaLHP", QLatin1String(lhp)}, {"MaHK", QLatin1String(hk)}, {"MaHP", QLatin1String(hp)}});
            row("SinhvienLopHP", {{"MaSV", sv}, {"MaLHP", QLatin1String(lhp)}, {"Hocphi", phainop + 100000}, {"HocphiMiengiam", 100000},
                                  {"HocphiPhainop", phainop}, {"Dangkymoi", dangkymoi}});
        };
        section("231010100001", "231", "0101", 900000, 1);
        section("231010200001", "231", "0102", 600000, 1);
        section("232010200002", "232", "0102", 600000, 0);
        section("991010300001", "991", "0103", 500000, 1);
        row("Hocphi", {{"MaSV", sv}, {"MaHK", QStringLiteral("231")}, {"MaKT", QStringLiteral("555")}, {"Lan", 1}, {"Sotien", 1000000}});
        row("TongketHK", {{"MaSV", sv}, {"MaHK", QStringLiteral("231")}, {"DTB", 6.5}, {"DTBBon", 2.5}, {"DTBTL", 6.5},
                          {"DTBTLBon", 2.5}, {"SotinchiTL", 6}, {"DiemRL", 80}});
        // The cumulative averages are left out here on purpose of the check on row 2 of GridHV: a
        // missing average has to appear as an empty cell, not as zero.
        row("TongketHK", {{"MaSV", sv}, {"MaHK", QStringLiteral("232")}, {"DTB", 7.25}, {"DTBBon", 3}, {"KQxetHV", QStringLiteral("Cảnh báo")}});
        row("TongketNH", {{"MaSV", sv}, {"MaNH", QStringLiteral("23")}, {"DiemRLTL", 82}});
        row("HinhthucKT", {{"MaHTKT", QStringLiteral("GK")}, {"HinhthucKT", QStringLiteral("Giấy khen")}, {"TT", 1}});
        row("QTKhenthuong", {{"MaSV", sv}, {"MaHK", QStringLiteral("231")}, {"MaHTKT", QStringLiteral("GK")}, {"Lydo", QStringLiteral("Học tốt")}, {"TT", 1}});
        // This award has the same term and code as the one before and differs in reason and TT, so
        // the conduct grid has to join two awards in one cell.
        row("QTKhenthuong", {{"MaSV", sv}, {"MaHK", QStringLiteral("231")}, {"MaHTKT", QStringLiteral("GK")}, {"Lydo", QStringLiteral("Tình nguyện")}, {"TT", 2}});
        // The window is constructed without arguments, so the chosen student has to be in this
        // global before the test creates it.
        gMaSVChon = sv;
    }
};

TEST_P(Summary, ShowsResultsTuitionSummariesAndConduct)
{
    frmThongtinSV w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("CNT2301 - Nguyễn Văn An"));
    EXPECT_TRUE(w.optThang4->isChecked());
    ASSERT_EQ(w.GridKQ->Rows(), 5);
    EXPECT_FALSE(w.GridKQ->ColVisible(2));
    EXPECT_EQ(w.GridKQ->CellText(1, 8), QStringLiteral("4.0"));
    EXPECT_EQ(w.GridKQ->CellText(2, 6), QStringLiteral("1"));
    EXPECT_EQ(w.GridKQ->CellText(5, 7), QStringLiteral("Tự chọn 1"));
    // Failing letters are tinted; D+ and an exemption pass; no result is untouched.
    const QColor white(Qt::white);
    EXPECT_EQ(w.GridKQ->CellBackColor(1, 8), white);
    EXPECT_NE(w.GridKQ->CellBackColor(2, 8), white);
    EXPECT_EQ(w.GridKQ->CellBackColor(3, 9), white);
    EXPECT_EQ(w.GridKQ->CellText(4, 8), QStringLiteral("M"));
    EXPECT_EQ(w.GridKQ->CellBackColor(4, 9), white);
    // Column 3 holds the tick for printing. It starts as "0" for the course without a result and
    // as "1" for the exemption, which counts as a result although it has no mark.
    EXPECT_EQ(w.GridKQ->CellText(5, 3), QStringLiteral("0"));
    EXPECT_EQ(w.GridKQ->CellText(4, 3), QStringLiteral("1"));

    // Sections exist in three terms, but the one in 991 must not produce a row.
    ASSERT_EQ(w.GridHP->Rows(), 2);
    EXPECT_EQ(w.GridHP->CellText(1, 3), QStringLiteral("1 (23-24)"));
    // Term 231 owes 900,000 + 600,000 = 1,500,000; with 1,000,000 paid, 500,000 remains.
    EXPECT_EQ(w.GridHP->CellText(1, 6), QStringLiteral("1,500,000"));
    EXPECT_EQ(w.GridHP->CellText(1, 7), QStringLiteral("1,000,000"));
    EXPECT_EQ(w.GridHP->CellText(1, 8), QStringLiteral("500,000"));
    EXPECT_EQ(w.GridHP->CellText(2, 7), QStringLiteral("0"));
    // The last column carries the debt forward: 500,000 left from 231 plus 600,000 unpaid in 232
    // gives 1,100,000.
    EXPECT_EQ(w.GridHP->CellText(2, 9), QStringLiteral("1,100,000"));

    ASSERT_EQ(w.GridHV->Rows(), 2);
    // Two sections at 3 credits make 6, and both have Dangkymoi 1, so the next column is 6 as
    // well. The one section of 232 has Dangkymoi 0 and leaves that column at 0.
    EXPECT_EQ(w.GridHV->CellText(1, 4), QStringLiteral("6"));
    EXPECT_EQ(w.GridHV->CellText(1, 5), QStringLiteral("6"));
    EXPECT_EQ(w.GridHV->CellText(2, 5), QStringLiteral("0"));
    EXPECT_EQ(w.GridHV->CellText(1, 6), QStringLiteral("2.50"));
    EXPECT_EQ(w.GridHV->CellText(2, 7), QString());
    EXPECT_EQ(w.GridHV->CellText(2, 9), QStringLiteral("Cảnh báo"));
    EXPECT_EQ(w.GridRL->CellText(1, 4), QStringLiteral("Giấy khen: Học tốt, Giấy khen: Tình nguyện"));
    EXPECT_EQ(w.GridRL->CellText(1, 7), QStringLiteral("82"));
    // The conduct figure 82 is stored once for year 23, so both of its terms show it.
    EXPECT_EQ(w.GridRL->CellText(2, 7), QStringLiteral("82"));

    // The 10-point scale changes only the grade columns.
    w.optThang10->setChecked(true);
    // In Qt, setChecked does not emit clicked, so the handler is called directly after the
    // button's state has changed.
    w.optThang10_Click();
    EXPECT_EQ(w.GridKQ->CellText(1, 8), QStringLiteral("8.5"));
    EXPECT_EQ(w.GridHV->CellText(1, 6), QStringLiteral("6.50"));
    EXPECT_EQ(w.GridHP->CellText(1, 6), QStringLiteral("1,500,000"));

    // The window is never shown, so isVisible would be false on any tab; isVisibleTo asks whether
    // the button itself has been hidden within the window.
    w.bmTab_TabClick(2);
    EXPECT_FALSE(w.optThang4->isVisibleTo(&w));
    w.bmTab_TabClick(1);
    // Printing without a ticked course warns and keeps the window.
    for (int r = 1; r <= w.GridKQ->Rows(); ++r)
        w.GridKQ->SetCell(r, 3, QStringLiteral("0"));
    w.cmdBDSinhvienHT_Click();
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Không có học phần nào được chọn."));
    EXPECT_EQ(w.result(), 0);
}

CAD_DB_TEST(Summary);

} // namespace summary_test
