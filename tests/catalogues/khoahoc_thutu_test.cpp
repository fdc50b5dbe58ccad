// Intakes of both levels and the order of a major's classes.
#include "CatalogueTest.h"

#include "catalogues/frmKhoahoc.h"
#include "catalogues/frmThutuLop.h"
#include "catalogues/modKhoahoc.h"
#include "catalogues/modThutuLop.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"

#include <QLineEdit>

using namespace catalogues;

namespace {

// Checks the intake and class-order functions, then their dialogs, by saving through them and
// reading the rows, the log and the tree back. A university intake gets its code from its year, a
// master's cohort from the highest stored serial. The dialog tests hand over their input in the
// globals gThemMoi, gKeyLSH and gDSLop, set before the window is built. The tree given to
// mainhost::setTreeLop is a local of the test, so it is taken back before the test ends.
class Khoahoc : public cattest::CatalogueTest {};

// One name fills both khoahoc and tenKH, so an empty name leaves both blank at once. Date and size
// are passed as text, which lets a case hand the check something that is no date or number.
khoahoc::Intake intake(const QString &name, const QString &date = {}, const QString &size = {})
{
    khoahoc::Intake i;
    i.khoahoc = name;
    i.tenKH = name;
    i.ngayKG = date;
    i.soluong = size;
    return i;
}

TEST_P(Khoahoc, UniversityIntakesAreMadeFromTheirYear)
{
    EXPECT_EQ(khoahoc::CheckC(intake(""), 2015).text, "Chưa nhập khoá hoặc tên hiển thị.");
    // A year of 0 counts as no intake chosen and gets the same message as an empty name.
    EXPECT_EQ(khoahoc::CheckC(intake("Khóa 2015"), 0).text, "Chưa nhập khoá hoặc tên hiển thị.");
    // September has 30 days: the date has the right shape but is refused by the calendar.
    EXPECT_EQ(khoahoc::CheckC(intake("Khóa 2015", "31/09/2015"), 2015).text, "Ngày khai giảng không hợp lệ.");
    EXPECT_EQ(khoahoc::CheckC(intake("Khóa 2015", "", "ba trăm"), 2015).text, "Số lượng không hợp lệ.");
    Fault refused;
    // The year 2015 gives C15. A taken code is reported through the Fault argument and an empty
    // return value, not by an exception.
    EXPECT_EQ(khoahoc::SaveC(intake("Khóa 2015", "05/09/2015"), true, 2015, refused), "C15");
    EXPECT_FALSE(refused);
    // Joining with || yields Null if any part is Null, so this also shows that a size left empty
    // is stored as 0.
    EXPECT_EQ(one("SELECT TenKH || '|' || HeDT || '|' || Soluong FROM Khoahoc WHERE MaKH = 'C15'"), "Khóa 2015|C|0");
    EXPECT_EQ(khoahoc::Load("C15").ngayKG, "05/09/2015");
    EXPECT_EQ(khoahoc::SaveC(intake("Lần hai"), true, 2015, refused), "");
    EXPECT_EQ(refused.text, "Khóa học đã tồn tại.");
    EXPECT_EQ(one("SELECT Khoahoc FROM Khoahoc WHERE MaKH = 'C15'"), "Khóa 2015");
    khoahoc::Intake edited = khoahoc::Load("C15");
    edited.khoahoc = "K2015 chính quy";
    edited.soluong = "320";
    Fault none;
    khoahoc::SaveC(edited, false, 2015, none);
    EXPECT_EQ(one("SELECT Khoahoc || '|' || Soluong FROM Khoahoc WHERE MaKH = 'C15'"), "K2015 chính quy|320");
    // Three saves, two entries: the refused one logs nothing.
    EXPECT_EQ(logRows(), (QStringList{"Thêm | Khóa 2015", "Sửa | K2015 chính quy"}));
}

TEST_P(Khoahoc, CohortsAreNumberedAfterTheHighest)
{
    EXPECT_EQ(khoahoc::TaoMaKHThS(), "T01");
    khoahoc::Intake t = intake("Cao học 1");
    t.nam = 2020;
    EXPECT_EQ(khoahoc::CheckT(khoahoc::Intake()).text, "Chưa nhập khoá học.");
    khoahoc::Intake noYear = t;
    noYear.nam = 0;
    EXPECT_EQ(khoahoc::CheckT(noYear).text, "Chưa chọn năm.");
    EXPECT_EQ(khoahoc::SaveT(t, true), "T01");
    // Unlike a university intake, a cohort saved without a size keeps Null.
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT Soluong FROM Khoahoc WHERE MaKH = 'T01'")).isNull());
    rows("Khoahoc", "MaKH, Khoahoc, HeDT", {{"T02", "Cao học 2", "T"}, {"T05", "Cao học 5", "T"}});
    // T01, T02 and T05 are stored. The next code follows the highest, so T03 and T04 stay unused.
    EXPECT_EQ(khoahoc::SaveT(t, true), "T06");
    rows("Khoahoc", "MaKH, Khoahoc, HeDT", {{"T99", "Cao học 99", "T"}});
    // T99 is the last: never "T00" onto a stored cohort.
    EXPECT_EQ(khoahoc::TaoMaKHThS(), "");
    // With no code left the save throws and hands back no empty code.
    EXPECT_THROW(khoahoc::SaveT(t, true), db::DbError);
    // Editing changes everything but the code.
    khoahoc::Intake e = khoahoc::Load("T05");
    e.nam = 2021;
    e.tenKH = "CH5";
    khoahoc::SaveT(e, false);
    EXPECT_EQ(one("SELECT TenKH || '|' || Nam FROM Khoahoc WHERE MaKH = 'T05'"), "CH5|2021");
}

TEST_P(Khoahoc, SavedIntakeIsSelectedInTheTree)
{
    bmTreeView tree;
    mainhost::setTreeLop(&tree, nullptr);
    grant({"TC_LSH_KH_ADD"});
    gThemMoi = true;
    gKeyLSH = "C";
    {
        frmKhoahoc w;
        // The handler is called by hand after the selection; it has to copy the chosen intake into
        // the display name.
        w.cboKH->setListIndex(w.cboKH->FindItem("Khóa 2016", bmTxCombo::bmSText));
        w.cboKH_Click();
        EXPECT_EQ(w.txtTenkhoa->text(), "Khóa 2016");
        w.cmdOk_Click();
    }
    mainhost::setTreeLop(nullptr, nullptr);
    EXPECT_EQ(gKeyLSHLuu, "C16");
    // FindKey gives 0 for a missing key, so the test stops here before comparing the selection
    // with a node that is not there.
    ASSERT_NE(tree.FindKey("C16"), 0);
    EXPECT_EQ(tree.SelectedNode(), tree.FindKey("C16"));
}

TEST_P(Khoahoc, ClassOrderIsStoredAndShownInTheTree)
{
    rows("Khoahoc", "MaKH, Khoahoc, HeDT", {{"C15", "Khóa 2015", "C"}});
    rows("Nganhhoc", "MaNG, Tennganh, HeDT", {{"CABC", "Kế toán", "C"}});
    rows("Lop", "MaL, Tenlop, GVCN, TT",
         {{"C15ABC01", "Kế toán 1", "An", 1}, {"C15ABC02", "Kế toán 2", "Bình", 2}, {"C15ABC03", "Kế toán 3", QVariant(), QVariant()}});
    QList<db::Params> rights;
    for (const char *l : {"C15ABC01", "C15ABC02", "C15ABC03"})
        rights.append({"admin", l, 1});
    rows("RightsLop", "MaUser, MaL, Ok", rights);
    const QStringList codes{"C15ABC01", "C15ABC02", "C15ABC03"};
    const auto listed = thutulop::Load(codes);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0].maL, "C15ABC03"); // never ordered: first

    bmTreeView tree;
    mainhost::setTreeLop(&tree, nullptr);
    grant({"TC_LSH_LO_EDT"});
    gKeyLSH = "C15ABC";
    gDSLop = QStringLiteral(",'C15ABC01','C15ABC02','C15ABC03'"); // the tail form the order button builds
    {
        frmThutuLop w;
        ASSERT_EQ(w.Grid->Rows(), 3);
        // The grid opens as 03, 01, 02: the class without TT, then TT 1 and 2. Moving row 3 up
        // once gives 03, 02, 01, the order expected in the table and the tree below.
        w.Grid->setRow(3);
        w.cmdNext_Click(); // nothing below the last row
        w.cmdPrev_Click(); // Kế toán 2 goes up
        EXPECT_EQ(w.Grid->CellText(2, 2), "C15ABC02");
        // Column 1 is the position and is renumbered by the move: the class that came from row 3
        // now shows 2.
        EXPECT_EQ(w.Grid->CellText(2, 1), "2");
        w.cmdChon_Click();
    }
    mainhost::setTreeLop(nullptr, nullptr);
    EXPECT_EQ(one("SELECT TT FROM Lop WHERE MaL = 'C15ABC03'"), "1");
    EXPECT_EQ(one("SELECT TT FROM Lop WHERE MaL = 'C15ABC02'"), "2");
    EXPECT_EQ(one("SELECT TT FROM Lop WHERE MaL = 'C15ABC01'"), "3");
    // The whole order is one log entry, under the key and name of the major, not one per class.
    EXPECT_EQ(logRows(), QStringList{"Lưu | C15ABC - Kế toán"});
    const int major = tree.FindKey("C15ABC");
    ASSERT_NE(major, 0);
    EXPECT_EQ(tree.SelectedNode(), major);
    const QVector<int> classes = tree.ChildNodes(major);
    ASSERT_EQ(classes.size(), 3);
    EXPECT_EQ(tree.NodeKey(classes[0]), "C15ABC03");
    EXPECT_EQ(tree.NodeKey(classes[2]), "C15ABC01");
}

CAD_DB_TEST(Khoahoc);

} // namespace
