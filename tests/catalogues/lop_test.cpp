// Home classes: serials, checks, saves with their rights rows, and the tree that shows them.
#include "CatalogueTest.h"
#include "testkit/Guard.h"

#include "catalogues/frmLophoc.h"
#include "catalogues/modLop.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"
#include "testkit/Ticks.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace catalogues;

namespace {

// Checks how home classes get their codes, what the checks refuse and what a save writes to Lop,
// RightsLop and the log, ending with the dialog and the tree. A class code is the intake, the last
// three characters of the major and a two-character serial, as in C15 + ABC + 01. The fixture
// stores serials 01, 02 and 04 of C15ABC, and several tests count on 03 being free. New classes
// are saved under the six-character prefix, existing ones under their full code.
class Lop : public cattest::CatalogueTest {
protected:
    void SetUp() override
    {
        cattest::CatalogueTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function. Without
        // this test the inserts below would still run on a fixture that was not set up.
        if (HasFatalFailure() || IsSkipped())
            return;
        rows("Users", "MaUser, Name, Quantri", {{"Lan", "Trần Lan", 0}, {"Boss", "Giám đốc", 1}});
        rows("Khoahoc", "MaKH, Khoahoc, HeDT", {{"C15", "Khóa 2015", "C"}, {"C16", "Khóa 2016", "C"}});
        rows("Nganhhoc", "MaNG, Tennganh, HeDT, SoHK", {{"CABC", "Kế toán", "C", 8}, {"CXYZ", "Xây dựng", "C", 8}});
        rows("Giaovien", "MaGV, MaDV, Hoten", {{"GV001", "KTO", "Nguyễn An"}});
        // TT runs on from 1 to 3 although the serials skip 03: the display order is independent of
        // the code.
        rows("Lop", "MaL, Ma_L, Tenlop, MaNG, Tuyensinh, TT",
             {{"C15ABC01", "KT1", "Kế toán 1", "CABC", 0, 1}, {"C15ABC02", "KT2", "Kế toán 2", "CABC", 0, 2},
              {"C15ABC04", "KT4", "Kế toán 4", "CABC", 0, 3}});
    }
    // The code given here is Ma_L, the one a user types. MaL stays empty, because a save makes it
    // from the prefix.
    lop::Class cls(const QString &name, const QString &code, bool admission = false)
    {
        lop::Class c;
        c.tenlop = name;
        c.ma_L = code;
        c.tuyensinh = admission;
        return c;
    }
};

TEST_P(Lop, SerialsFillGapsThenRefuse)
{
    // The lowest free serial is taken: 01, 02 and 04 are stored, so 03 comes before 05.
    EXPECT_EQ(lop::TaoMaL("C15ABC", false), "C15ABC03");
    EXPECT_EQ(lop::TaoMaL("C16ABC", false), "C16ABC01");
    // An admission class has the fixed ending TS in place of a serial, so a prefix can hold just
    // one.
    EXPECT_EQ(lop::TaoMaL("C15ABC", true), "C15ABCTS");
    QList<db::Params> many;
    // Serials are padded to two digits, 01 to 99, which fills every number but 00.
    for (int n = 1; n <= 99; ++n)
        many.append({QStringLiteral("C16XYZ%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("Lớp %1").arg(n)});
    rows("Lop", "MaL, Tenlop", many);
    // The hundredth class of a prefix is "00"; after it there is none.
    EXPECT_EQ(lop::TaoMaL("C16XYZ", false), "C16XYZ00");
    rows("Lop", "MaL, Tenlop", {{"C16XYZ00", "Lớp 100"}, {"C16XYZTS", "T.sinh"}});
    EXPECT_EQ(lop::TaoMaL("C16XYZ", false), "");
    EXPECT_EQ(lop::TaoMaL("C16XYZ", true), "");
    EXPECT_THROW(lop::Save(cls("Lớp 101", "X101"), true, "C16XYZ", {}), db::DbError);
    // The 99 numbered classes, 00 and TS make 101, so the refused save left no row behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Lop WHERE MaL LIKE 'C16XYZ%'"), 101);
}

TEST_P(Lop, Checks)
{
    struct Case {
        lop::Class c;
        bool adding;
        QString prefix;
        QString text;
    };
    // An edited class meets its own name and code in the table; neither may count as a repeat.
    lop::Class editing = cls("Kế toán 2", "KT2");
    editing.maL = "C15ABC02";
    // Apostrophes in the name and the code must reach the queries as plain text and not end a
    // string.
    lop::Class quoted = cls("Lớp 'A'", "O'1");
    // The C16XYZ cases show that a name is compared across all prefixes and without regard to
    // letter case. A repeated Ma_L is reported with the name of the class that holds it.
    const Case cases[] = {
        {cls("  ", "X"), true, "C15ABC", "Tên lớp không được rỗng."},
        {cls("Mới", " "), true, "C15ABC", "Mã lớp không được rỗng."},
        {cls("Kế toán 1", "X"), true, "C16XYZ", "Tên lớp đã tồn tại."},
        {cls("kế toán 1", "X"), true, "C16XYZ", "Tên lớp đã tồn tại."},
        {cls("Mới", "KT4"), true, "C15ABC", "Trùng với mã lớp của lớp Kế toán 4."},
        {editing, false, "C15ABC02", ""},
        {cls("T.sinh", "TS"), true, "C15ABC", ""},
        {quoted, true, "C15ABC", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lop::Check(c.c, c.adding, c.prefix).text, c.text) << c.c.tenlop.toStdString();
    // Stored only after the loop, because the table above expects "T.sinh" to pass while C15ABC
    // has no admission class.
    rows("Lop", "MaL, Ma_L, Tenlop, Tuyensinh", {{"C15ABCTS", "TS", "T.sinh", 1}});
    // With the admission class there, "T.sinh" is refused, ticked or not.
    EXPECT_EQ(lop::Check(cls("T.sinh", "TS2", true), true, "C15ABC").text, "Tên lớp đã tồn tại.");
    EXPECT_EQ(lop::Check(cls("T.sinh", "TS2"), true, "C15ABC").text, "Tên lớp đã tồn tại.");
    // The name "T.sinh" is compared within its own prefix, unlike other names: C16ABC may still
    // have one.
    EXPECT_EQ(lop::Check(cls("T.sinh", "TS2"), true, "C16ABC").text, "");
}

TEST_P(Lop, SaveWritesTheClassItsRightsAndOneLogEntry)
{
    // The account is Lan but her row says LAN, so the edit below has to match the two without
    // regard to case.
    rows("RightsLop", "MaUser, MaL, Ok", {{"LAN", "C15ABC01", 1}, {"Boss", "C15ABC01", 1}});
    grant({"HT_RIGHT"});
    lop::Class c = cls("Kế toán 3", "KT3");
    c.maGV = "GV001";
    c.gvcn = "Nguyễn An";
    // The teacher's record as read now travels with the class. The save compares it with the
    // stored one, as the second half of this test shows.
    c.teacher = persons::find(persons::read(gConnection, persons::Kind::Teacher, {c.maGV}), c.maGV);
    // A new class is seen by its creator and the administrators; Lan stays unticked.
    const QString code = lop::Save(c, true, "C15ABC", testkit::tickedRows("RightsLop", "MaL", {}, {}));
    EXPECT_EQ(code, "C15ABC03");
    // The major is read from the prefix: C15ABC gives CABC, the level letter plus the last three
    // characters. A size left empty becomes 50.
    EXPECT_EQ(one("SELECT MaNG || '|' || Soluong || '|' || Tuyensinh || '|' || GVCN FROM Lop WHERE MaL = 'C15ABC03'"),
              "CABC|50|0|Nguyễn An");
    // A new class has no place in the order until one is stored for it.
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT TT FROM Lop WHERE MaL = 'C15ABC03'")).isNull());
    // The two rows are those of admin and Boss; Lan gets no row at all.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RightsLop WHERE MaL = 'C15ABC03'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RightsLop WHERE MaL = 'C15ABC03' AND Ok = 1"), 2);
    EXPECT_EQ(logRows(), QStringList{"Thêm lớp | C15ABC03 - Kế toán 3"});
    // Codes are given again at once: a home teacher whose code another holds
    // since the dialog offered him is no class's.
    testkit::seeded(conn(), QStringLiteral("UPDATE Giaovien SET Holot = 'Phan', Ten = 'Bình', Maso = 'GV99' WHERE MaGV = 'GV001'"));
    // GV001 still exists, but it no longer describes the person in the old record, so looking up
    // the code alone would not notice the change.
    lop::Class offered = cls("Kế toán 9", "KT9");
    offered.maGV = c.maGV;
    offered.gvcn = c.gvcn;
    offered.teacher = c.teacher;
    EXPECT_THROW(lop::Save(offered, true, "C15ABC", {}), recordsave::ParentGone);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Lop WHERE Ma_L = 'KT9'"), 0);

    // Editing keeps the code and the admission flag; no teacher stores Null and an empty name.
    lop::Class edited = lop::Load("C15ABC01");
    edited.tenlop = "Kế toán 1A";
    edited.maGV.clear();
    lop::Save(edited, false, "C15ABC01", testkit::tickedRows("RightsLop", "MaL", "C15ABC01", {"Lan"}));
    EXPECT_EQ(one("SELECT Tenlop FROM Lop WHERE MaL = 'C15ABC01'"), "Kế toán 1A");
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT MaGV FROM Lop WHERE MaL = 'C15ABC01'")).isNull());
    EXPECT_EQ(one("SELECT GVCN FROM Lop WHERE MaL = 'C15ABC01'"), "");
    // Lan's row stored under another case of her code is kept, not doubled;
    // of the other accounts only ticks that changed are written, and the
    // signed-in administrator's row is written seeing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RightsLop WHERE MaL = 'C15ABC01'"), 3);
    EXPECT_EQ(one("SELECT Ok FROM RightsLop WHERE MaL = 'C15ABC01' AND MaUser = 'admin'"), "1");
    lop::Save(lop::Load("C15ABC01"), false, "C15ABC01", testkit::tickedRows("RightsLop", "MaL", "C15ABC01", {}, {"Lan"}));
    // Boss and admin remain. Lan's row is kept with Ok = 0 and not deleted when her tick is taken
    // off.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RightsLop WHERE MaL = 'C15ABC01' AND Ok = 1"), 2);
    EXPECT_EQ(one("SELECT Ok FROM RightsLop WHERE MaL = 'C15ABC01' AND MaUser = 'lan'"), "0");
    EXPECT_EQ(logRows().last(), "Sửa lớp | C15ABC01 - Kế toán 1A");

    // An admission class takes the prefix's TS code.
    EXPECT_EQ(lop::Save(cls("T.sinh", "TS15", true), true, "C15ABC", {}), "C15ABCTS");
    EXPECT_EQ(one("SELECT Tuyensinh FROM Lop WHERE MaL = 'C15ABCTS'"), "1");
}

TEST_P(Lop, AClassAddedMeanwhileElsewhereIsNotWrittenOver)
{
    auto other = openSecond();
    testkit::seeded(*other, QStringLiteral("INSERT INTO Lop (MaL, Ma_L, Tenlop) VALUES ('C15ABC03', 'KT3', 'Kế toán 3')"));
    // Serial 03 was free when the fixture was built. The code is chosen at the save, which finds
    // 01 to 04 taken and goes on to 05.
    EXPECT_EQ(lop::Save(cls("Kế toán 5", "KT5"), true, "C15ABC", {}), "C15ABC05");
    EXPECT_EQ(one("SELECT Tenlop FROM Lop WHERE MaL = 'C15ABC03'"), "Kế toán 3");
}

TEST_P(Lop, TheTreeShowsASavedClassWithoutARestart)
{
    bmTreeView tree;
    mainhost::setTreeLop(&tree, nullptr);
    rows("RightsLop", "MaUser, MaL, Ok", {{"admin", "C15ABC01", 1}});
    gThemMoi = true;
    gKeyLSH = "C16XYZ"; // the first class of a major in an intake
    grant({"TC_LSH_LO_ADD"});
    {
        frmLophoc w;
        EXPECT_FALSE(w.cboUser->isEnabled());
        w.txtMa_L->setText("XD1");
        w.txtTenlop->setText("Xây dựng 16");
        // Entry 0 is the only teacher stored, GV001, checked in the table at the end of this part.
        w.cboGVCN->setListIndex(0);
        w.cmdOk_Click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    mainhost::setTreeLop(nullptr, nullptr);
    EXPECT_EQ(gKeyLSHLuu, "C16XYZ01");
    const int node = tree.FindKey("C16XYZ01");
    ASSERT_NE(node, 0);
    EXPECT_EQ(tree.NodeText(node), "Xây dựng 16");
    // The intake had no class of this major before, so the major's node C16XYZ has to appear along
    // with the class.
    EXPECT_EQ(tree.NodeKey(tree.Parent(node)), "C16XYZ");
    EXPECT_EQ(tree.SelectedNode(), node);
    EXPECT_EQ(one("SELECT MaGV FROM Lop WHERE MaL = 'C16XYZ01'"), "GV001");

    // Editing an admission class: name and teacher stay locked, the box cannot change.
    rows("Lop", "MaL, Ma_L, Tenlop, Tuyensinh", {{"C15ABCTS", "TS", "T.sinh", 1}});
    gThemMoi = false;
    // For an edit the key is the full class code, where adding took the prefix.
    gKeyLSH = "C15ABCTS";
    frmLophoc e;
    EXPECT_TRUE(e.chkLopTS->isChecked());
    EXPECT_FALSE(e.chkLopTS->isEnabled());
    EXPECT_FALSE(e.txtTenlop->isEnabled());
    // The row was stored without a teacher, so nothing is selected in the list.
    EXPECT_EQ(e.cboGVCN->ListIndex(), -1);
}

CAD_DB_TEST(Lop);

} // namespace
