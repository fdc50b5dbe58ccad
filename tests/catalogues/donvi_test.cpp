// The unit dialog: code checks, the unit's place in the tree and who sees it.
#include "CatalogueTest.h"

#include "catalogues/AccountTicks.h"
#include "catalogues/frmDonvi.h"
#include "catalogues/modDonvi.h"
#include "shared/Globals.h"
#include "shared/controls/bmTxCombo.h"

#include <QLineEdit>
#include <QPushButton>

using namespace catalogues;

namespace {

// Every test starts from a three-level branch, TRU over KTO over BMT, and from one administrator
// (Boss) beside two ordinary accounts. The signed-in account, admin, is not seeded here, so
// account lists hold four entries.
class Donvi : public cattest::CatalogueTest {
protected:
    void SetUp() override
    {
        cattest::CatalogueTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so without
        // this check the seeding below would still run.
        if (HasFatalFailure() || IsSkipped())
            return;
        rows("Users", "MaUser, Name, Quantri", {{"Lan", "Trần Lan", 0}, {"minh", QVariant(), 0}, {"Boss", "Giám đốc", 1}});
        // A top unit has "0" as its parent and its own code as MaDVgoc; the units below carry that
        // same top code at any depth.
        rows("Donvi", "MaDV, Donvi, MaDVcha, MaDVgoc",
             {{"TRU", "Trường", "0", "TRU"}, {"KTO", "Khoa Kinh tế", "TRU", "TRU"}, {"BMT", "Bộ môn Toán", "KTO", "TRU"}});
    }
    // The default name is valid, so a fault in the code cases can only come from the code.
    donvi::Unit unit(const QString &code, const QString &name = QStringLiteral("Phòng Đào tạo"))
    {
        donvi::Unit u;
        u.code = code;
        u.name = name;
        return u;
    }
};

TEST_P(Donvi, CodeChecks)
{
    struct Case {
        QString code;
        QString text;
    };
    // Each bad code has one flaw: "D T" and "ĐTA" are three characters long and so get past the
    // length rule. "kto" is refused because codes are compared without regard to case. An empty
    // text means the code is accepted.
    const Case cases[] = {
        {"DT", "Mã phải có độ dài là 3."},
        {"DTAO", "Mã phải có độ dài là 3."},
        {"D T", "Mã chứa khoảng trống hoặc dấu tiếng Việt."},
        {"ĐTA", "Mã chứa khoảng trống hoặc dấu tiếng Việt."},
        {"D'T", "Mã chỉ được gồm chữ cái không dấu và chữ số."},
        {"KTO", "Mã đã được sử dụng."},
        {"kto", "Mã đã được sử dụng."},
        {"PDT", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(donvi::Check(unit(c.code), true).text, c.text) << c.code.toStdString();
    EXPECT_FALSE(donvi::Check(unit("KTO"), false)); // editing keeps its own code
    // A name made only of spaces counts as missing.
    EXPECT_EQ(donvi::Check(unit("PDT", " "), true).text, "Chưa nhập tên đơn vị.");
}

TEST_P(Donvi, NewUnitsTakeTheTopOfTheirBranch)
{
    // When adding, the third argument is the parent. Under "0" the unit becomes its own top; under
    // BMT it takes BMT's top, TRU, and not BMT itself.
    donvi::Save(unit("PDT"), true, "0", {});
    donvi::Save(unit("TKT", "Tổ Kế toán"), true, "BMT", {});
    EXPECT_EQ(one("SELECT MaDVcha || '/' || MaDVgoc FROM Donvi WHERE MaDV = 'PDT'"), "0/PDT");
    EXPECT_EQ(one("SELECT MaDVcha || '/' || MaDVgoc FROM Donvi WHERE MaDV = 'TKT'"), "BMT/TRU");
    donvi::Unit edited = donvi::Load("TKT");
    edited.name = "Tổ Kế toán - Kiểm toán";
    edited.diachi = "Nhà A";
    // When editing, the third argument is the unit's own code. The parent must stay BMT, which the
    // query on MaDVcha checks.
    donvi::Save(edited, false, "TKT", {});
    const donvi::Unit back = donvi::Load("TKT");
    EXPECT_EQ(back.name, "Tổ Kế toán - Kiểm toán");
    EXPECT_EQ(back.diachi, "Nhà A");
    // A field left blank is stored as NULL.
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT Dienthoai FROM Donvi WHERE MaDV = 'TKT'")).isNull());
    EXPECT_EQ(one("SELECT MaDVcha FROM Donvi WHERE MaDV = 'TKT'"), "BMT");
    // One entry per save, in order; the edit is logged under the new name.
    EXPECT_EQ(logRows(), (QStringList{"Thêm đơn vị | PDT - Phòng Đào tạo", "Thêm đơn vị | TKT - Tổ Kế toán",
                                      "Sửa đơn vị | TKT - Tổ Kế toán - Kiểm toán"}));
}

TEST_P(Donvi, VisibilityTicksSurviveAccountCodeCase)
{
    // Lan's row was written under another case of her code.
    rows("RightsDonvi", "MaUser, MaDV, Ok", {{"LAN", "KTO", 1}, {"minh", "KTO", 0}});
    grant({"HT_RIGHT"});
    bmTxCombo combo;
    AccountTicks ticks(&combo, "RightsDonvi", "MaDV");
    ticks.load("KTO");
    // Lan, minh, Boss and admin. An assertion stops the test here, since the lookups below rely on
    // the full list.
    ASSERT_EQ(combo.ListCount(), 4);
    // Ticks are looked up by item text, so the test does not depend on the order of the list.
    // "Lan" is the spelling in Users, although the rights row says "LAN".
    QMap<QString, bool> on;
    for (int i = 0; i < combo.ListCount(); ++i)
        on.insert(combo.ItemText(i), combo.Checked(i));
    EXPECT_TRUE(on.value("Lan"));
    EXPECT_TRUE(on.value("admin")); // the signed-in account
    EXPECT_TRUE(on.value("Boss"));  // an administrator
    EXPECT_FALSE(on.value("minh"));
    // Nothing changed: nothing written.
    EXPECT_TRUE(ticks.changed().isEmpty());
    combo.setChecked(combo.FindItem("minh", bmTxCombo::bmSItemText), true);
    combo.setChecked(combo.FindItem("Lan", bmTxCombo::bmSItemText), false);
    donvi::Save(donvi::Load("KTO"), false, "KTO", ticks.changed());
    // The administrator and the signed-in account get their rows as well.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RightsDonvi WHERE MaDV = 'KTO'"), 4);
    // minh, admin and Boss see the unit; Lan's row stays with Ok = 0.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RightsDonvi WHERE MaDV = 'KTO' AND Ok = 1"), 3);
    EXPECT_EQ(count("SELECT Ok FROM RightsDonvi WHERE MaDV = 'KTO' AND MaUser = 'lan'"), 0);

    // Unticking an administrator is refused and the tick comes back.
    const int boss = combo.FindItem("Boss", bmTxCombo::bmSItemText);
    combo.setChecked(boss, false);
    EXPECT_TRUE(combo.Checked(boss));
    EXPECT_EQ(boxes, QStringList{"Không thể bỏ chọn user hiện tại."});
}

// The administrators and the signed-in account see every unit they save:
// an account made administrator on another workstation after the dialog
// loaded, and an administrator whose row was cleared, are written with Ok = 1
// by the next save; the other accounts' ticks stay as they were.
TEST_P(Donvi, AdministratorsRowsAreWrittenSeeingAtEverySave)
{
    rows("RightsDonvi", "MaUser, MaDV, Ok", {{"Boss", "KTO", 0}, {"minh", "KTO", 1}});
    bmTxCombo combo;
    AccountTicks ticks(&combo, "RightsDonvi", "MaDV");
    ticks.load("KTO");
    // The promotion goes through a second connection after the ticks were loaded, so the combo
    // still holds Lan as an ordinary account.
    testkit::seeded(*openSecond(), QStringLiteral("UPDATE Users SET Quantri = 1 WHERE MaUser = 'Lan'"));
    // Nobody touched a tick, so the list passed to Save is empty and the administrators' rows have
    // to come from Save itself.
    EXPECT_TRUE(ticks.changed().isEmpty());
    const auto ok = [this] {
        QStringList out;
        for (const char *account : {"admin", "Boss", "Lan", "minh"})
            out << one(QStringLiteral("SELECT Ok FROM RightsDonvi WHERE MaDV = 'KTO' AND MaUser = ?"), {QLatin1String(account)});
        return out;
    };
    // The first save adds admin and Lan and turns Boss from 0 to 1. The second must find those
    // rows and leave the count at four.
    for (int save = 0; save < 2; ++save) {
        donvi::Save(donvi::Load("KTO"), false, "KTO", ticks.changed());
        EXPECT_EQ(ok(), (QStringList{"1", "1", "1", "1"})) << "save " << save;
        EXPECT_EQ(count("SELECT COUNT(*) FROM RightsDonvi WHERE MaDV = 'KTO'"), 4);
    }
}

TEST_P(Donvi, DialogSavesWithTheAddRightOnly)
{
    // The globals are the dialog's input and are set before it is built: add a unit, with KTO as
    // the parent.
    gThemMoi = true;
    gKeyDV = "KTO";
    gDongY = true;
    frmDonvi w;
    EXPECT_TRUE(w.txtMaDV->isEnabled());
    EXPECT_FALSE(w.cboUser->isEnabled()); // no HT_RIGHT: the account list keeps its preset ticks
    // The spaces must be trimmed before the check, because " PKT " is five characters long and a
    // code must have three.
    w.txtMaDV->setText(" PKT ");
    w.txtTenDV->setText("Phòng Kế toán");
    w.cmdOk_Click();
    EXPECT_EQ(boxes, QStringList{"Không được phân quyền sử dụng."});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Donvi WHERE MaDV = 'PKT'"), 0);
    // The same dialog is used again, so the right has to be looked up at each click and not once
    // when the dialog opens.
    grant({"TC_DV_ADD"});
    w.cmdOk_Click();
    EXPECT_EQ(w.txtMaDV->text(), "PKT");
    EXPECT_EQ(one("SELECT MaDVgoc FROM Donvi WHERE MaDV = 'PKT'"), "TRU");
    EXPECT_EQ(gKeyDVLuu, "PKT");
    EXPECT_TRUE(gDongY);
    // Only admin and Boss get a seeing row, even though the user could not edit the account list.
    EXPECT_EQ(count("SELECT COUNT(*) FROM RightsDonvi WHERE MaDV = 'PKT' AND Ok = 1"), 2);
}

CAD_DB_TEST(Donvi);

} // namespace
