// The catalogue window as a user drives it: rights on the buttons, row moves,
// a save through the window, and the term and school-year pickers.
#include "CatalogueTest.h"
#include "testkit/Guard.h"

#include "catalogues/frmDataSys.h"
#include "catalogues/frmHocky.h"
#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"

#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

class DataSysWindow : public cattest::CatalogueTest {
protected:
    void SetUp() override
    {
        cattest::CatalogueTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        rows("Kieunhapdiem", "MaKND, Kieunhapdiem", {{1, "Theo trọng số"}, {2, "Theo hệ số"}});
        rows("Quoctich", "MaQT, Quoctich, TT", {{"001", "Việt Nam", 1}, {"002", "Lào", 2}, {"003", "Nhật", 3}});
    }
};

TEST_P(DataSysWindow, ButtonsFollowThePagesRights)
{
    grant({"DL_HP_DEL", "DL_QT_ADD"});
    frmDataSys w;
    ASSERT_EQ(w.currentTab(), frmDataSys::TabHP);
    EXPECT_FALSE(w.cmdNew->isEnabled());
    EXPECT_FALSE(w.cmdEdit->isEnabled());
    EXPECT_FALSE(w.cmdSave->isEnabled());
    EXPECT_TRUE(w.cmdDel->isEnabled());
    for (QToolButton *b : {w.cmdExcel, w.cmdPaste, w.cmdSX})
        EXPECT_TRUE(b->isEnabled());
    // The catalogue page takes the right code of the chosen catalogue.
    w.cboDanhmuc->setListIndex(w.cboDanhmuc->FindItem("DL_QT", bmTxCombo::bmSItemText));
    w.cboDanhmuc_Click();
    w.bmTab_Click(frmDataSys::TabDM);
    EXPECT_EQ(w.currentRight(), "DL_QT");
    EXPECT_TRUE(w.cmdNew->isEnabled());
    EXPECT_TRUE(w.cmdSave->isEnabled());
    EXPECT_FALSE(w.cmdDel->isEnabled());
    // No catalogue chosen: nothing can be written.
    w.cboDanhmuc->setListIndex(-1);
    w.bmTab_Click(frmDataSys::TabDM);
    for (QPushButton *b : {w.cmdNew, w.cmdEdit, w.cmdDel, w.cmdSave})
        EXPECT_FALSE(b->isEnabled());
    // A handler run without its right refuses, whatever the buttons show.
    w.bmTab_Click(frmDataSys::TabHP);
    w.cmdNew_Click();
    EXPECT_EQ(w.GridHP->Rows(), 0);
    EXPECT_EQ(boxes, QStringList{"Không được phân quyền sử dụng."});
}

TEST_P(DataSysWindow, CatalogueRowsMoveAndSaveInTheirNewOrder)
{
    grant({"DL_QT_ADD", "DL_QT_EDT"});
    frmDataSys w;
    w.cboDanhmuc->setListIndex(w.cboDanhmuc->FindItem("DL_QT", bmTxCombo::bmSItemText));
    w.cboDanhmuc_Click();
    w.bmTab_Click(frmDataSys::TabDM);
    ASSERT_EQ(w.GridDM->Rows(), 3);
    const int name = w.GridDM->ColIndex("Quoctich");
    w.GridDM->setRow(3);
    w.cmdNext_Click(); // the last row goes nowhere
    EXPECT_EQ(w.GridDM->CellText(3, name), "Nhật");
    w.cmdPrev_Click();
    EXPECT_EQ(w.GridDM->Row(), 2);
    EXPECT_EQ(w.GridDM->CellText(2, name), "Nhật");
    EXPECT_EQ(w.GridDM->CellText(2, 1), "2"); // the row numbers stay in place
    w.GridDM->setRow(1);
    w.cmdPrev_Click();
    EXPECT_EQ(w.GridDM->CellText(1, name), "Việt Nam");
    w.cmdSave_Click();
    EXPECT_EQ(one("SELECT TT FROM Quoctich WHERE MaQT = '003'"), "2");
    // Add makes the next key and leaves the cursor in the name column.
    w.cmdNew_Click();
    EXPECT_EQ(w.GridDM->Rows(), 4);
    EXPECT_EQ(w.GridDM->CellText(4, w.GridDM->ColIndex("MaQT")), "004");
    EXPECT_EQ(w.GridDM->Col(), name);
}

// A catalogue row that other rows use stays, with the critical box: a fee
// item with payments (refused before the delete) as a nationality a student
// holds (refused by the database).
TEST_P(DataSysWindow, ACatalogueRowInUseStaysWithTheCriticalBox)
{
    rows("Danhmuc", "MaDM, TenDM, MaND, PrimaryKey", {{"Khoanthu", "Khoản thu", "DL_KT", "MaKT"}});
    rows("Khoanthu", "MaKT, Khoanthu", {{"555", "Học phí"}});
    rows("Sinhvien", "MaSV, MaL, Holot, Ten, MaQT", {{"C15ABC01_001", "C15ABC01", "Lê", "An", "001"}});
    rows("Hocphi", "MaSV, MaHK, MaKT, Lan, Sotien", {{"C15ABC01_001", "231", "555", 1, 100}});
    grant({"DL_KT_DEL", "DL_QT_DEL"});
    for (const auto &[right, table] : {std::pair{"DL_KT", "Khoanthu"}, std::pair{"DL_QT", "Quoctich"}}) {
        SCOPED_TRACE(table);
        frmDataSys w;
        w.cboDanhmuc->setListIndex(w.cboDanhmuc->FindItem(QLatin1String(right), bmTxCombo::bmSItemText));
        w.cboDanhmuc_Click();
        w.bmTab_Click(frmDataSys::TabDM);
        const int rowsBefore = w.GridDM->Rows();
        ASSERT_GE(rowsBefore, 1);
        w.GridDM->setRow(1);
        boxes.clear();
        boxFlags.clear();
        w.cmdDel_Click();
        ASSERT_EQ(boxes.size(), 2) << boxes.join('|').toStdString();
        EXPECT_EQ(boxes.last(), "Không thể xóa vì tồn tại dữ liệu liên quan.");
        EXPECT_EQ(boxFlags.last() & 0x70, int(controls::MsgIconStop));
        EXPECT_EQ(w.GridDM->Rows(), rowsBefore);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), rowsBefore);
    }
}

TEST_P(DataSysWindow, CourseUnitsAddedAndSavedThroughTheWindow)
{
    grant({"DL_HP_ADD", "DL_HP_EDT", "DL_HP_DEL", "DL_HK_ADD", "DL_CT_ADD"});
    rows("Hocphan", "MaHP, Hocphan, Viettat, Maso", {{"0001", "Toán", "T", "M1"}});
    rows("LopHP", "MaLHP, MaHP", {{"231CDM000101", "0001"}});
    {
        frmDataSys w;
        ASSERT_EQ(w.GridHP->Rows(), 1);
        w.cmdNew_Click();
        w.cmdNew_Click();
        EXPECT_EQ(w.GridHP->CellText(2, 2), "0002");
        EXPECT_EQ(w.GridHP->CellText(3, 2), "0003");
        EXPECT_EQ(w.GridHP->Col(), 3);
        // Closing without saving writes nothing.
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Hocphan WHERE MaHP <> '3000'"), 1);
    frmDataSys w;
    // A grid as loaded takes no paste; Add or Edit opens it.
    controls::setClipboardText(QStringLiteral("X1\tLý"));
    w.GridHP->setCurrentCell(1, 3);
    w.cmdPaste_Click();
    EXPECT_EQ(boxes.last(), "Danh sách không cho phép dán dữ liệu.");
    EXPECT_EQ(w.GridHP->CellText(1, 3), "M1");
    w.cmdNew_Click();
    w.cmdSave_Click();
    EXPECT_EQ(boxes.last(), "Chưa nhập đầy đủ thông tin.");
    EXPECT_EQ(w.GridHP->Row(), 2);
    w.GridHP->setCellText(2, 3, "M2");
    w.GridHP->setCellText(2, 4, "Lý");
    w.GridHP->setCellText(2, 5, "L");
    w.cmdSave_Click();
    EXPECT_EQ(one("SELECT Hocphan FROM Hocphan WHERE MaHP = '0002'"), "Lý");
    EXPECT_EQ(w.GridHP->Rows(), 2); // reloaded after the save
    // A course a section uses cannot be deleted; the row stays.
    w.GridHP->setRow(w.GridHP->CellText(1, 2) == "0001" ? 1 : 2);
    w.cmdDel_Click();
    EXPECT_EQ(boxes.last(), "Không thể xóa vì tồn tại dữ liệu liên quan.");
    EXPECT_EQ(w.GridHP->Rows(), 2);
    // A course renamed elsewhere since the load is refused and stays; loaded again, it goes.
    const auto rowOf = [&w](const char *code) { return w.GridHP->CellText(1, 2) == QLatin1String(code) ? 1 : 2; };
    testkit::seeded(conn(), "UPDATE Hocphan SET Hocphan = 'Vật lý' WHERE MaHP = '0002'");
    w.GridHP->setRow(rowOf("0002"));
    w.cmdDel_Click();
    EXPECT_TRUE(boxes.last().contains("ở máy khác")) << boxes.last().toStdString();
    EXPECT_EQ(one("SELECT Hocphan FROM Hocphan WHERE MaHP = '0002'"), "Vật lý");
    EXPECT_EQ(w.GridHP->Rows(), 2);
    w.cboBacDT_Click();
    w.GridHP->setRow(rowOf("0002"));
    w.cmdDel_Click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Hocphan WHERE MaHP = '0002'"), 0);
    EXPECT_EQ(w.GridHP->Rows(), 1);
    // Add does nothing on the terms page, nor on the formula page while the kind-2 grid shows.
    w.bmTab_Click(frmDataSys::TabHK);
    const int terms = w.GridHK->Rows();
    w.cmdNew_Click();
    EXPECT_EQ(w.GridHK->Rows(), terms);
    w.bmTab_Click(frmDataSys::TabCT);
    w.cboKieunhapdiem->setListIndex(w.cboKieunhapdiem->FindItem("2", bmTxCombo::bmSItemText));
    w.cboKieunhapdiem_Click();
    w.cmdNew_Click();
    EXPECT_EQ(w.GridCT1->Rows(), 0);
    EXPECT_EQ(w.GridCT2->Rows(), 3);
}

TEST_P(DataSysWindow, TermPickerWantsATermLine)
{
    gMaHK = "101";
    frmHocky w;
    // Today's term is listed and chosen.
    EXPECT_EQ(w.cboHocky->SelItemText(), modDiem::HockyHientai());
    w.cboHocky->setListIndex(w.cboHocky->FindItem(modDiem::HockyHientai().left(2), bmTxCombo::bmSItemText));
    w.cmdOk_Click();
    EXPECT_EQ(boxes, QStringList{"Cần phải chọn học kỳ."});
    w.cboHocky->setListIndex(-1);
    w.cmdOk_Click();
    EXPECT_EQ(boxes.last(), "Chưa chọn học kỳ.");
    w.cmdThoat_Click();
    EXPECT_FALSE(gDongY);
    EXPECT_EQ(gMaHK, "101");
    frmHocky again;
    again.cmdOk_Click();
    EXPECT_TRUE(gDongY);
    EXPECT_EQ(gMaHK, modDiem::HockyHientai());

    frmNamhoc year;
    EXPECT_EQ(year.cboNamhoc->SelItemText(), modDiem::HockyHientai().left(2));
    year.cmdOk_Click();
    EXPECT_EQ(gMaNH, modDiem::HockyHientai().left(2));
}

CAD_DB_TEST(DataSysWindow);

} // namespace
