// The academic-standing review window: choosing a term reviews the chosen
// classes through the grade engine and lists them class after class; the
// term check stops everything; notes are saved as typed; both engines.
#include "../shared/MessageBoxes.h"
#include "fees/modHocphi.h"
#include "grades/modDiem.h"
#include "mainwindow/frmMain.h"
#include "results/frmXetHocvu.h"
#include "testkit/Guard.h"
#include "testkit/ServicesDb.h"

#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDocso.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <memory>
#include <tuple>

namespace standing_window_test {

// The first eight characters are the class code, which SetUp cuts off with left(8), and the last
// three become the student's Ten. enrol also compares against kWeak to pick a section.
const QString kWeak = QStringLiteral("C12ZZZ01_001");
const QString kGood = QStringLiteral("C12AAA01_001");

// Seeds three classes, two with one student each and one empty, and opens the window on term 121
// with its review already run. Each test starts from the same pair: a failing grade of 2.0 and a
// good one of 8.5.
class StandingWindow : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        testkit::ServicesDb::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the rows below would be written to a database that is not ready.
        if (HasFatalFailure())
            return;
        // The class named first has the later code.
        row("Lop", {{"MaL", QStringLiteral("C12ZZZ01")}, {"Tenlop", QStringLiteral("An toàn 12")}});
        row("Lop", {{"MaL", QStringLiteral("C12AAA01")}, {"Tenlop", QStringLiteral("Kế toán 12")}});
        // A class without students must add no row to the grid and must not disturb the classes
        // listed around it.
        row("Lop", {{"MaL", QStringLiteral("C12EMP01")}, {"Tenlop", QStringLiteral("Trống 12")}});
        // One student stands for one class here. A second student of the same class in this list
        // would insert that class and course into CTDTLop twice.
        for (const QString &sv : {kWeak, kGood}) {
            const QString cls = sv.left(8);
            row("Sinhvien", {{"MaSV", sv}, {"MaL", cls}, {"TT", 1}, {"MaHKdau", QStringLiteral("121")}, {"Tinhtrang", 0},
                             {"Holot", QStringLiteral("Lê")}, {"Ten", sv.right(3)}});
            row("CTDTLop", {{"MaL", cls}, {"MaHP", QStringLiteral("1001")}, {"MaCN", QStringLiteral("000")}, {"Sotinchi", 3},
                            {"Hocky", 1}, {"Khongtinhdiem", 0}});
        }
        enrol(kWeak, QStringLiteral("C12ZZZ01"), 2.0);
        enrol(kGood, QStringLiteral("C12AAA01"), 8.5);
        // Only the good student has a conduct score; 91 is what the grid later shows as "Xuất
        // sắc".
        row("TongketHK", {{"MaSV", kGood}, {"MaHK", QStringLiteral("121")}, {"DiemRL", 91}});
    }
    void enrol(const QString &sv, const QString &cls, float grade)
    {
        // The weak student goes to 121CDM100101 and anyone else to 121CDM100102, so a third
        // student passed here would insert section 02 a second time.
        const QString section = QStringLiteral("121CDM1001") + (sv == kWeak ? QStringLiteral("01") : QStringLiteral("02"));
        row("LopHP", {{"MaLHP", section}, {"MaHK", QStringLiteral("121")}, {"MaHP", QStringLiteral("1001")}, {"MaKND", 1}});
        // The four-point and letter grades come from modDiem itself, so the seeded row agrees with
        // the conversion the grade engine uses.
        row("SinhvienLopHP", {{"MaSV", sv}, {"MaLHP", section}, {"Dangkymoi", 1}, {"DHP1", grade}, {"DHP", grade},
                              {"DHPBon", modDiem::DiemBon(grade)}, {"DHPChu", modDiem::DiemChu(grade)}});
    }
    // Picks the term by its visible text and then calls XetHocvu directly, so the grid is filled
    // when the window is returned. The caller owns the window.
    std::unique_ptr<frmXetHocvu> open(const QStringList &classes)
    {
        auto w = std::make_unique<frmXetHocvu>(classes, QStringLiteral("Khoa 12"));
        w->cboHocky->setListIndex(w->cboHocky->FindItem(QStringLiteral("121"), bmTxCombo::bmSItemText));
        w->XetHocvu();
        return w;
    }
};

TEST_P(StandingWindow, ReviewsTheTermAndListsTheClassesInNameOrder)
{
    Boxes boxes;
    auto w = open({QStringLiteral("C12ZZZ01"), QStringLiteral("C12EMP01"), QStringLiteral("C12AAA01")});
    // Rows counts students and not the header, and cell rows start at 1. Three classes were asked
    // for, but the empty one gives nothing.
    ASSERT_EQ(w->Grid->Rows(), 2);
    EXPECT_TRUE(w->Grid->ColVisible(frmXetHocvu::colLop));
    using W = frmXetHocvu;
    // The student of C12ZZZ01 comes first because "An toàn 12" sorts before "Kế toán 12"; ordering
    // by class code would swap the two rows.
    EXPECT_EQ(w->Grid->CellText(1, W::colMaSV), kWeak);
    EXPECT_EQ(w->Grid->CellText(1, W::colLop), QStringLiteral("An toàn 12"));
    EXPECT_EQ(w->Grid->CellText(1, W::colKQ), modDiem::kCanhcao);
    // The grade of 2.0 in the single course leaves the term average under the 0.80 limit, and the
    // note names both the term and the limit.
    EXPECT_EQ(w->Grid->CellText(1, W::colGhichuKQ), QStringLiteral("ĐTB hk1 < 0.80"));
    EXPECT_EQ(w->Grid->CellText(1, W::colTCDangky), QStringLiteral("3"));
    EXPECT_EQ(w->Grid->CellText(1, W::colHocphi), QStringLiteral("0"));
    EXPECT_EQ(w->Grid->CellText(2, W::colMaSV), kGood);
    EXPECT_EQ(w->Grid->CellText(2, W::colKQ), QString());
    EXPECT_EQ(w->Grid->CellText(2, W::colRenluyen), QStringLiteral("Xuất sắc"));
    // The window opens on the four-point scale, so the average is 8.5 converted by DiemBon; after
    // the click below the same cell reads 8.5 itself.
    EXPECT_EQ(w->Grid->CellText(2, W::colDTB).toDouble(), modDiem::DiemBon(8.5f));
    // The 10-point scale reads the other averages.
    w->optThang10->click();
    EXPECT_EQ(w->scaleSuffix(), QString());
    EXPECT_DOUBLE_EQ(w->Grid->CellText(2, W::colDTB).toDouble(), 8.5);
    // The scale changes which averages are shown, not the verdict: the warning stays.
    EXPECT_EQ(w->Grid->CellText(1, W::colKQ), modDiem::kCanhcao);
    EXPECT_TRUE(boxes.texts.isEmpty());

    // One class: no class column.
    auto one = open({QStringLiteral("C12AAA01")});
    EXPECT_FALSE(one->Grid->ColVisible(frmXetHocvu::colLop));
    EXPECT_EQ(one->Grid->Rows(), 1);
}

TEST_P(StandingWindow, ClassWideMeasuresAndDebtsMatchEachStudentsOwn)
{
    // A second student of the class; measures of the term out of order, one
    // of another term; fees payable and paid in the term, before and after.
    const QString kTwo = QStringLiteral("C12ZZZ01_002");
    row("Sinhvien", {{"MaSV", kTwo}, {"MaL", QStringLiteral("C12ZZZ01")}, {"TT", 2}, {"MaHKdau", QStringLiteral("121")},
                     {"Tinhtrang", 0}, {"Holot", QStringLiteral("Lê")}, {"Ten", QStringLiteral("002")}});
    // KL1 has XetHV 1 and KL2 has 0. Both belong in the listed measures, but KL1 alone counts
    // towards the number of measures.
    row("HinhthucKL", {{"MaHTKL", QStringLiteral("KL1")}, {"HinhthucKL", QStringLiteral("Khiển trách")}, {"XetHV", 1}});
    row("HinhthucKL", {{"MaHTKL", QStringLiteral("KL2")}, {"HinhthucKL", QStringLiteral("Cảnh cáo")}, {"XetHV", 0}});
    // TT 2 is inserted before TT 1, so a list read in insertion order would come out as b, a
    // instead of the expected a, b.
    row("QTKyluat", {{"MaSV", kWeak}, {"MaHK", QStringLiteral("121")}, {"MaHTKL", QStringLiteral("KL2")}, {"Lydo", QStringLiteral("b")}, {"TT", 2}});
    row("QTKyluat", {{"MaSV", kWeak}, {"MaHK", QStringLiteral("121")}, {"MaHTKL", QStringLiteral("KL1")}, {"Lydo", QStringLiteral("a")}, {"TT", 1}});
    // This measure belongs to term 122 and must stay out of a review of 121, which is why the
    // second student's measures are expected empty.
    row("QTKyluat", {{"MaSV", kTwo}, {"MaHK", QStringLiteral("122")}, {"MaHTKL", QStringLiteral("KL1")}, {"Lydo", QStringLiteral("c")}, {"TT", 1}});
    testkit::seeded(conn(), "UPDATE SinhvienLopHP SET HocphiPhainop = 900000 WHERE MaSV = ?", {kWeak});
    row("LopHP", {{"MaLHP", QStringLiteral("122CDM100101")}, {"MaHK", QStringLiteral("122")}, {"MaHP", QStringLiteral("1001")}, {"MaKND", 1}});
    row("SinhvienLopHP", {{"MaSV", kTwo}, {"MaLHP", QStringLiteral("122CDM100101")}, {"HocphiPhainop", 500000}});
    // Reuses the section that enrol made for the weak student, so no new LopHP row is needed.
    row("SinhvienLopHP", {{"MaSV", kTwo}, {"MaLHP", QStringLiteral("121CDM100101")}, {"HocphiPhainop", 300000}});
    // The payment under term 000 counts as made before 121, while the one under 122 lies after the
    // reviewed term.
    for (const auto &[sv, hk, lan, amount] : {std::tuple{kWeak, "121", 1, 400000}, std::tuple{kWeak, "122", 1, 100000},
                                              std::tuple{kTwo, "000", 1, 50000}})
        row("Hocphi", {{"MaSV", sv}, {"MaHK", QLatin1String(hk)}, {"MaKT", QStringLiteral("555")}, {"Lan", lan}, {"Sotien", amount}, {"thue", 0}});

    // Read for both classes at once, each row's figures are still its student's.
    Boxes boxes;
    auto w = open({QStringLiteral("C12ZZZ01"), QStringLiteral("C12AAA01")});
    ASSERT_EQ(w->Grid->Rows(), 3);
    using W = frmXetHocvu;
    EXPECT_EQ(w->Grid->CellText(3, W::colMaSV), kGood);
    for (int r = 1; r <= 3; ++r) {
        const QString sv = w->Grid->CellText(r, W::colMaSV);
        // The single-student functions serve as the reference for the figures the window reads for
        // whole classes. The literal values after the loop catch an error that both ways would
        // share.
        EXPECT_EQ(w->Grid->CellText(r, W::colKyluat), modDiem::DSKyluatHK(sv, QStringLiteral("121"))) << r;
        EXPECT_EQ(w->Grid->CellText(r, W::colSoKyluat), QString::number(modDiem::DemKyluatHocvu(sv, QStringLiteral("121")))) << r;
        EXPECT_EQ(w->Grid->CellText(r, W::colHocphi), FormatSo(modHocphi::TongConthieuDenHK(sv, QStringLiteral("121")))) << r;
    }
    EXPECT_EQ(w->Grid->CellText(1, W::colKyluat), QStringLiteral("Khiển trách: a, Cảnh cáo: b"));
    EXPECT_EQ(w->Grid->CellText(1, W::colSoKyluat), QStringLiteral("1"));
    EXPECT_EQ(w->Grid->CellText(2, W::colKyluat), QString());
    // 300000 payable in 121 less the 50000 paid under 000 leaves 250000; the 500000 payable in 122
    // is not yet due.
    EXPECT_EQ(w->Grid->CellText(2, W::colHocphi), FormatSo(250000));
}

TEST_P(StandingWindow, ASchoolYearLineIsRefusedAndNothingIsReviewed)
{
    Boxes boxes;
    auto w = open({QStringLiteral("C12AAA01")});
    ASSERT_EQ(w->Grid->Rows(), 1);
    // Clears what the first review stored, so that a single row written by the refused review
    // would show in the count below.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM TongketHK"));
    // The list also holds whole school years, and "12" is such a line, not a term.
    w->cboHocky->setListIndex(w->cboHocky->FindItem(QStringLiteral("12"), bmTxCombo::bmSItemText));
    w->XetHocvu();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Cần phải chọn học kỳ.")});
    EXPECT_EQ(w->cboHocky->ListIndex(), -1);
    // The grid of the earlier review is kept when the choice is refused.
    EXPECT_EQ(w->Grid->Rows(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TongketHK")), 0);
    // With no term chosen, save and print are off and a save writes nothing.
    EXPECT_FALSE(w->cmdPrint->isEnabled());
    EXPECT_FALSE(w->cmdSave->isEnabled());
    boxes.texts.clear();
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Chưa chọn học kỳ.")});
}

TEST_P(StandingWindow, NotesAreSavedAsTyped)
{
    Boxes boxes;
    // Save needs this right for the signed-in user; the end of the test deletes it and expects a
    // refusal.
    row("Rights", {{"MaUser", gMaUser}, {"MaND", QStringLiteral("TK_XETHVHK")}, {"Ok", 1}});
    auto w = open({QStringLiteral("C12ZZZ01"), QStringLiteral("C12AAA01")});
    ASSERT_EQ(w->Grid->Rows(), 2);
    // The quote would end a literal spliced into the statement, so the text comes back whole only
    // if it is bound as a value.
    w->Grid->setCellText(1, frmXetHocvu::colGhichu, QStringLiteral("Gặp GVCN'; drop table Sinhvien --"));
    w->Grid->setCellText(2, frmXetHocvu::colGhichu, QString());
    // Changes the stored note behind the open window. Row 2 was only given the empty text it
    // already had, so a save that wrote every row would wipe this note.
    testkit::seeded(conn(), QStringLiteral("UPDATE TongketHK SET GhichuHV = 'cũ' WHERE MaSV = ?"), {kGood});
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(value(QStringLiteral("SELECT GhichuHV FROM TongketHK WHERE MaSV = ? AND MaHK = '121'"), {kWeak}).toString(),
              QStringLiteral("Gặp GVCN'; drop table Sinhvien --"));
    // A row left as loaded is not written: another workstation's note stays.
    EXPECT_EQ(value(QStringLiteral("SELECT GhichuHV FROM TongketHK WHERE MaSV = ? AND MaHK = '121'"), {kGood}).toString(),
              QStringLiteral("cũ"));
    // The log entry joins the title given to the constructor with the name of term 121.
    EXPECT_EQ(value(QStringLiteral("SELECT Ghichu FROM Nhatky")).toString(), QStringLiteral("Khoa 12 - Hk1 2012-2013"));
    EXPECT_FALSE(w->DaSua());

    // The right taken while the window is open: the save is refused and writes nothing.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights"));
    w->Grid->setCellText(2, frmXetHocvu::colGhichu, QStringLiteral("Muộn"));
    boxes.texts.clear();
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT GhichuHV FROM TongketHK WHERE MaSV = ? AND MaHK = '121'"), {kGood}).toString(),
              QStringLiteral("cũ"));
    // Still the one entry of the successful save: a refused save leaves no trace in the log.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 1);
}

CAD_DB_TEST(StandingWindow);

TEST(ResultsMenu, BothWindowsOpenFromTheirMenuKeys)
{
    EXPECT_TRUE(frmMain::commandAvailable(QStringLiteral("mnuQL_XetHV")));
    EXPECT_TRUE(frmMain::commandAvailable(QStringLiteral("mnuQL_Renluyen")));
}

} // namespace standing_window_test
