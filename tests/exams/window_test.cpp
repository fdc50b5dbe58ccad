// The organisation window's checks before anything is written, and a
// placement run through it: the chosen count, the shares, the names, the
// notice and what stays in the candidate list; both engines.
#include "../shared/MessageBoxes.h"
#include "ExamDb.h"

#include "exams/frmPhongthiTochuc.h"

#include "shared/controls/bmSheet.h"

#include <QLabel>

using namespace examdb;

namespace {

class ExamOrganisationWindow : public ExamDb {
protected:
    void SetUp() override
    {
        ExamDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        for (int i = 1; i <= 11; ++i)
            enrol(sv(i), i % 2 ? kS1 : kS2, {{"ThiL1", 1}});
        room(1, "241010101", "P1");
        row("Rights", {{"MaUser", gMaUser}, {"MaND", "QL_PT_TCT"}, {"Ok", 1}});
    }
};

TEST_P(ExamOrganisationWindow, RefusalsWriteNothing)
{
    frmPhongthiTochuc w(kCourseKey, {kS1, kS2});
    ASSERT_EQ(w.GridSV->Rows(), 11);
    Boxes boxes;
    EXPECT_FALSE(w.cmdLuu_Click());
    EXPECT_EQ(boxes.texts.value(0), "Chưa chọn sinh viên.");

    w.cmdCheckAll_Click();
    EXPECT_EQ(w.chosenCount(), 11);
    EXPECT_EQ(w.titleSV(), "Danh sách sinh viên (11)");
    w.cmdAdd_Click();
    w.cmdAdd_Click();
    struct Case {
        const char *name2, *name3;
        const char *s1, *s2, *s3;
        QString warning;
    } cases[] = {
        {"P2", "", "4", "3", "3", "Chưa nhập phòng thi."},
        {" P1 ", "P3", "4", "3", "4", "Trùng tên phòng thi hàng 1 và 2."},
        {"p1", "P3", "4", "3", "3", "Tổng số lượng thêm khác 11."}, // letter case counts: no duplicate
        {"P2", "P3", "4", "x", "4", "Số lượng thêm không hợp lệ."},
    };
    for (const Case &c : cases) {
        boxes.texts.clear();
        w.GridPT->setCellText(2, frmPhongthiTochuc::ptPhongthi, QString::fromUtf8(c.name2));
        w.GridPT->setCellText(3, frmPhongthiTochuc::ptPhongthi, QString::fromUtf8(c.name3));
        w.GridPT->setCellText(1, frmPhongthiTochuc::ptThem, QString::fromLatin1(c.s1));
        w.GridPT->setCellText(2, frmPhongthiTochuc::ptThem, QString::fromLatin1(c.s2));
        w.GridPT->setCellText(3, frmPhongthiTochuc::ptThem, QString::fromLatin1(c.s3));
        EXPECT_FALSE(w.cmdLuu_Click());
        EXPECT_EQ(boxes.texts.value(0), c.warning);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Phongthi1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaPT1 IS NOT NULL"), 0);
}

TEST_P(ExamOrganisationWindow, EvenSplitAndPlacement)
{
    frmPhongthiTochuc w(kCourseKey, {kS1, kS2});
    // Ten of the eleven chosen; the last is unticked again.
    w.cmdCheckAll_Click();
    w.GridSV->setCellText(11, frmPhongthiTochuc::svChon, "0");
    w.cmdAdd_Click();
    w.cmdAdd_Click();
    w.GridPT->setCellText(2, frmPhongthiTochuc::ptPhongthi, "P2");
    w.GridPT->setCellText(3, frmPhongthiTochuc::ptPhongthi, "P3");
    // The count follows the ticks.
    emit w.GridSV->CellChanged(11, frmPhongthiTochuc::svChon);
    ASSERT_EQ(w.chosenCount(), 10);
    w.cmdPhanbo_Click();
    EXPECT_EQ(w.GridPT->CellText(1, frmPhongthiTochuc::ptThem), "4");
    EXPECT_EQ(w.GridPT->CellText(2, frmPhongthiTochuc::ptThem), "3");
    EXPECT_EQ(w.GridPT->CellText(3, frmPhongthiTochuc::ptThem), "3");
    Boxes boxes;
    ASSERT_TRUE(w.cmdLuu_Click());
    EXPECT_EQ(gThamso, "Xếp xong");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaPT1 IS NOT NULL"), 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaPT1 = '241010102'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Phongthi1"), 3);
    // The unticked candidate is all that is left; the rooms show their new counts.
    ASSERT_EQ(w.GridSV->Rows(), 1);
    EXPECT_EQ(w.chosenCount(), 0);
    EXPECT_EQ(w.GridPT->CellText(1, frmPhongthiTochuc::ptHientai), "4");
    EXPECT_EQ(w.GridPT->CellText(3, frmPhongthiTochuc::ptMaPT), "241010103");
}

} // namespace

CAD_DB_TEST(ExamOrganisationWindow);
