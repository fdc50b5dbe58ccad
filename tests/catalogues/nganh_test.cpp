// Majors: codes per level, the curriculum term-range check, twin names and the tree.
#include "CatalogueTest.h"
#include "testkit/Guard.h"

#include "catalogues/frmNganhhoc.h"
#include "catalogues/modNganh.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/Recordset.h"

#include <QLineEdit>
#include <QRadioButton>

using namespace catalogues;

namespace {

// Checks the codes of majors, the rule that a curriculum may not reach past the major's last term,
// and what a save writes, ending with the dialog and the tree. A major's code is the level letter
// and three characters; in the tree and in class codes the letter gives way to an intake, so CABC
// becomes C15ABC. The range check depends on that link to find the classes of a major and the year
// they start from.
class Nganh : public cattest::CatalogueTest {
protected:
    // The full name is in the twin form "name/ English name" that a save splits into two columns.
    // The code stays empty, as for a major not stored yet.
    nganh::Major major(const QString &name)
    {
        nganh::Major m;
        m.manganh = "7340301";
        m.tennganh = name;
        m.tenFull = name + "/ " + "Accounting";
        m.bacDT = "Đại học";
        m.bacDTViettat = "DH";
        m.bacDTHienthi = "Đại học chính quy";
        m.soHK = 8;
        return m;
    }
};

TEST_P(Nganh, CodesAreCountedPerLevelAndNeverReused)
{
    EXPECT_EQ(nganh::TaoMaNG("C"), "C001");
    EXPECT_EQ(nganh::TaoMaNG("T"), "T001");
    rows("Nganhhoc", "MaNG, Tennganh, HeDT", {{"T005", "Quản trị", "T"}});
    // T005 belongs to the other level and does not move the count of C.
    EXPECT_EQ(nganh::TaoMaNG("C"), "C001");
    rows("Nganhhoc", "MaNG, Tennganh, HeDT", {{"C001", "A", "C"}, {"C002", "B", "C"}, {"C007", "C", "C"}});
    // The number after the highest is taken, and the gap from C003 to C006 stays open, unlike the
    // serials of home classes.
    EXPECT_EQ(nganh::TaoMaNG("C"), "C008");
    rows("Nganhhoc", "MaNG, Tennganh, HeDT", {{"C999", "Z", "C"}});
    // Past 999 a level has no code left: never "000" onto a stored major.
    EXPECT_EQ(nganh::TaoMaNG("C"), "");
    EXPECT_THROW(nganh::Save(major("Mới"), true, "C"), db::DbError);
    // C001, C002, C007 and C999: the refused save stored nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nganhhoc WHERE MaNG LIKE 'C%'"), 4);
}

TEST_P(Nganh, TermRangeOfCurricula)
{
    // A term code is a two-digit year and a term digit, and each year counts two terms, 1 and 3.
    // Eight terms from 10 fill the years 10 to 13 and end at 133; the seventh is 131.
    EXPECT_EQ(nganh::TaoMaHKCuoi("C10", 8), "133");
    EXPECT_EQ(nganh::TaoMaHKCuoi("C10", 7), "131");
    EXPECT_EQ(nganh::TaoMaHKCuoi("C10", 2), "103");
    EXPECT_EQ(nganh::TaoMaHKCuoi("C15", 8), "183");
    EXPECT_EQ(nganh::TaoMaHKCuoi("C05", 8), "083"); // term codes keep three characters

    rows("Nganhhoc", "MaNG, Tennganh, HeDT, SoHK", {{"CABC", "Kế toán", "C", 8}, {"TQTK", "Quản trị", "T", 4}});
    rows("CTDT", "MaNG, MaHP, MaHK", {{"CABC", "0001", "101"}, {"CABC", "0002", "133"}});
    // The major's own curriculum counts from year 10. With seven terms it ends at 131, so the
    // stored 133 lies outside.
    EXPECT_EQ(nganh::KiemtraSoHK("CABC", 7), "Khung CTĐT của ngành có học kỳ ngoài phạm vi.");
    EXPECT_EQ(nganh::KiemtraSoHK("CABC", 8), "");
    // Emptied so that the checks below can only be decided by the curricula of the classes.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM CTDT"));
    rows("Lop", "MaL, Tenlop", {{"C15ABC01", "Kế toán 15B"}, {"C15ABC02", "Kế toán 15A"}});
    rows("CTDTLop", "MaL, MaHP, MaHK", {{"C15ABC01", "0001", "183"}, {"C15ABC02", "0001", "181"}});
    EXPECT_EQ(nganh::KiemtraSoHK("CABC", 8), "");
    // Seven terms from 15 end at 181: class 15A lies exactly on the limit and passes, 15B with 183
    // does not.
    EXPECT_EQ(nganh::KiemtraSoHK("CABC", 7), "CTĐT của lớp Kế toán 15B có học kỳ ngoài phạm vi.");
    // A master's class counts from its cohort's first year, not from the cohort number.
    rows("Khoahoc", "MaKH, Khoahoc, HeDT, Nam", {{"T01", "Cao học 1", "T", 2020}});
    rows("Lop", "MaL, Tenlop", {{"T01QTK01", "Cao học QT"}});
    rows("CTDTLop", "MaL, MaHP, MaHK", {{"T01QTK01", "3001", "213"}});
    // The cohort starts in 2020, so four terms end at 213 and three at 211. Counted from the 01 of
    // T01 the range would end far earlier.
    EXPECT_EQ(nganh::KiemtraSoHK("TQTK", 4), "");
    EXPECT_EQ(nganh::KiemtraSoHK("TQTK", 3), "CTĐT của lớp Cao học QT có học kỳ ngoài phạm vi.");
    // A new major is never refused by the range check.
    nganh::Major m = major("Kế toán");
    m.soHK = 2;
    EXPECT_FALSE(nganh::Check(m, true));
    m.maNG = "CABC";
    // Two terms from 15 end at 153, which puts both classes outside. One message is given, and it
    // names 15A although its class code comes second.
    EXPECT_EQ(nganh::Check(m, false).text, "CTĐT của lớp Kế toán 15A có học kỳ ngoài phạm vi.");
}

TEST_P(Nganh, SaveSplitsTwinNamesAndKeepsTheEnglishParentName)
{
    nganh::Major m = major("Kế toán");
    // The parent name is stored for a specialisation only; switching this off further down empties
    // Thuocnganh.
    m.chuyennganh = true;
    m.thuocnganh = "Kinh tế/ Economics";
    const QString code = nganh::Save(m, true, "C");
    EXPECT_EQ(code, "C001");
    db::Recordset rs = conn().query(QStringLiteral("SELECT * FROM Nganhhoc WHERE MaNG = 'C001'"));
    EXPECT_EQ(rs["Dacdiem"].toString(), "Kế toán");
    EXPECT_EQ(rs["DacdiemEN"].toString(), "Accounting");
    EXPECT_EQ(rs["Thuocnganh"].toString(), "Kinh tế");
    EXPECT_EQ(rs["ThuocnganhEN"].toString(), "Economics");
    EXPECT_EQ(rs["HeDT"].toString(), "C");
    EXPECT_EQ(rs["SoHK"].toInt(), 8);
    EXPECT_EQ(logRows(), QStringList{"Thêm ngành | C001 - Kế toán"});

    nganh::Major edited = nganh::Load("C001");
    // Loading joins the two columns again with "/ ", so an unchanged major can be saved without
    // losing its English name.
    EXPECT_EQ(edited.tenFull, "Kế toán/ Accounting");
    edited.chuyennganh = false;
    edited.tenFull = "Kế toán 2023/2024"; // a "/" of the name itself stays in it
    nganh::Save(edited, false, "C");
    rs = conn().query(QStringLiteral("SELECT * FROM Nganhhoc WHERE MaNG = 'C001'"));
    EXPECT_EQ(rs["Dacdiem"].toString(), "Kế toán 2023/2024");
    // No blank follows the slash in 2023/2024, so the name is not split and the earlier English
    // half is cleared.
    EXPECT_TRUE(rs["DacdiemEN"].isNull());
    EXPECT_TRUE(rs["Thuocnganh"].isNull());
    EXPECT_EQ(rs["ThuocnganhEN"].toString(), "Economics");
}

TEST_P(Nganh, ANewMajorIsSelectedInTheTreeUnderItsCourseYear)
{
    rows("Khoahoc", "MaKH, Khoahoc, HeDT", {{"C15", "Khóa 2015", "C"}, {"C16", "Khóa 2016", "C"}});
    bmTreeView tree;
    mainhost::setTreeLop(&tree, nullptr);
    grant({"TC_LSH_NG_ADD"});
    gThemMoi = true;
    gKeyLSH = "C15";
    {
        frmNganhhoc w;
        ASSERT_EQ(w.cboBacDT->ListCount(), 2);
        // Pressing OK on the empty form only shows a message. The same window is then filled in
        // and accepted.
        w.cmdOk_Click();
        EXPECT_EQ(boxes.last(), "Chưa nhập mã ngành.");
        w.txtMaNG->setText("7480201");
        w.txtTenNG->setText("Công nghệ thông tin");
        w.txtTenNG_Full->setText("Công nghệ thông tin");
        w.optChuyennganh->click();
        EXPECT_TRUE(w.txtNganh->isEnabled());
        w.optNganh->click();
        EXPECT_FALSE(w.txtNganh->isEnabled());
        w.cboBacDT->setListIndex(1);
        w.cboBacDT_Click();
        // Choosing the degree fills in its display name; the short form CD is checked in the
        // stored row.
        EXPECT_EQ(w.txtBacDT_Hthi->text(), "Cao đẳng");
        w.cboSoHK->setListIndex(4); // six terms
        w.cmdOk_Click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    mainhost::setTreeLop(nullptr, nullptr);
    EXPECT_EQ(one("SELECT BacDTViettat || '|' || SoHK FROM Nganhhoc WHERE MaNG = 'C001'"), "CD|6");
    // The key to select is a tree key, not the stored code: intake C15 and the 001 of C001.
    EXPECT_EQ(gKeyLSHLuu, "C15001");
    // Shown under the course year it was added from, though it has no class; other course years prune it.
    const int node = tree.FindKey("C15001");
    ASSERT_NE(node, 0);
    EXPECT_EQ(tree.SelectedNode(), node);
    EXPECT_EQ(tree.FindKey("C16001"), 0);
}

CAD_DB_TEST(Nganh);

} // namespace
