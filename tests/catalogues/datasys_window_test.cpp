// The catalogue window as a user drives it: rights on the buttons, row moves,
// a save through the window, and the term and school-year pickers.
#include "CatalogueTest.h"
#include "testkit/DoneNotices.h"
#include "testkit/Guard.h"
#include "testkit/Refusal.h"

#include "catalogues/frmDataSys.h"
#include "catalogues/frmHocky.h"
#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/Recordset.h"

#include <QMap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <utility>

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

    // The nationalities as stored, by place: "name:TT|...".
    QString storedOrder()
    {
        QStringList places;
        conn().forEach(QStringLiteral("SELECT Quoctich, TT FROM Quoctich ORDER BY TT, MaQT"), {}, [&places](const QSqlQuery &q) {
            places << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        });
        return places.join(QLatin1Char('|'));
    }
    // Back to the three nationalities at 1, 2, 3.
    void threeNationalities()
    {
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Quoctich WHERE MaQT > '003'"));
        for (int i = 1; i <= 3; ++i)
            testkit::seeded(conn(), QStringLiteral("UPDATE Quoctich SET TT = ? WHERE MaQT = ?"), {i, QStringLiteral("00%1").arg(i)});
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

void chooseNationalities(frmDataSys &w)
{
    w.cboDanhmuc->setListIndex(w.cboDanhmuc->FindItem("DL_QT", bmTxCombo::bmSItemText));
    w.cboDanhmuc_Click();
    w.bmTab_Click(frmDataSys::TabDM);
}

// Adds a row named name and moves it up to grid row `to`.
void addAt(frmDataSys &w, const QString &name, int to)
{
    w.cmdNew_Click();
    const int r = w.GridDM->Rows();
    w.GridDM->setCellText(r, w.GridDM->ColIndex("Quoctich"), name);
    w.GridDM->setRow(r);
    while (w.GridDM->Row() > to)
        w.cmdPrev_Click();
}

QStringList shownNames(const frmDataSys &w)
{
    QStringList out;
    for (int r = 1; r <= w.GridDM->Rows(); ++r)
        out << w.GridDM->CellText(r, w.GridDM->ColIndex("Quoctich"));
    return out;
}

// A row added and moved up before the save is stored where the grid shows
// it, the rows below it following, and a reload shows it there.
TEST_P(DataSysWindow, ANewRowMovedUpIsStoredWhereTheGridShowsIt)
{
    rows("Quoctich", "MaQT, Quoctich, TT", {{"004", "Pháp", 4}});
    grant({"DL_QT_ADD", "DL_QT_EDT"});
    frmDataSys w;
    chooseNationalities(w);
    addAt(w, QStringLiteral("Ý"), 2);
    w.cmdSave_Click();
    EXPECT_EQ(boxes, QStringList{});
    EXPECT_EQ(storedOrder(), QStringLiteral("Việt Nam:1|Ý:2|Lào:3|Nhật:4|Pháp:5"));
    w.cboDanhmuc_Click();
    EXPECT_EQ(shownNames(w), (QStringList{"Việt Nam", "Ý", "Lào", "Nhật", "Pháp"}));
}

// Two windows loaded before either saves each add a row (and may move it):
// no two rows ever share a place; the later save puts its rows where its
// grid shows them among the rows it knew and says which rows could not be
// where shown (rows added meanwhile keep theirs), then shows the stored
// order; a row the other window moved is refused, nothing of the later save
// stored.
TEST_P(DataSysWindow, RowsAddedToOneCatalogueFromTwoWindowsNeverShareAPlace)
{
    grant({"DL_QT_ADD", "DL_QT_EDT"});
    const struct Case {
        const char *name;
        int aAt, bAt; // the grid row each window's new row is moved to
        const char *stored, *named;
    } cases[] = {
        {"both at the end", 4, 4, "Việt Nam:1|Lào:2|Nhật:3|Pháp:4|Ý:5", "Ý"},
        {"the later one moved up", 4, 2, "Việt Nam:1|Ý:2|Lào:3|Pháp:4|Nhật:5", "Nhật"},
        {"the first one moved up", 1, 4, "Pháp:1|Việt Nam:2|Lào:3|Nhật:4|Ý:5", "Ý"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        threeNationalities();
        frmDataSys a, b;
        chooseNationalities(a);
        chooseNationalities(b);
        addAt(a, QStringLiteral("Pháp"), c.aAt);
        addAt(b, QStringLiteral("Ý"), c.bAt);
        boxes.clear();
        a.cmdSave_Click();
        EXPECT_EQ(boxes, QStringList{});
        b.cmdSave_Click();
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_EQ(storedOrder(), stored);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.first(), refusal::displaced(QString::fromUtf8(c.named), true));
        // The window shows the stored order.
        QStringList names;
        for (const QString &place : stored.split(QLatin1Char('|')))
            names << place.section(QLatin1Char(':'), 0, 0);
        EXPECT_EQ(shownNames(b), names);
    }

    // A moves Nhật to the top; B, still showing the old order, adds Ý above Lào.
    threeNationalities();
    frmDataSys a, b;
    chooseNationalities(a);
    chooseNationalities(b);
    a.GridDM->setRow(3);
    a.cmdPrev_Click();
    a.cmdPrev_Click();
    a.cmdSave_Click();
    addAt(b, QStringLiteral("Ý"), 2);
    boxes.clear();
    answer = controls::AnsNo;
    b.cmdSave_Click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(testkit::isRefusal(boxes.first(), QStringLiteral("Nhật"), QStringLiteral("Dữ liệu chưa được lưu")));
    EXPECT_EQ(storedOrder(), QStringLiteral("Nhật:1|Việt Nam:2|Lào:3"));
    EXPECT_EQ(b.GridDM->Rows(), 4); // Esc keeps the window as it is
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

// The grid row whose second column (a code, or a term's name) reads key; 0 for none.
int rowOf(const bmSheet *grid, const QString &key)
{
    for (int r = 1; r <= grid->Rows(); ++r)
        if (grid->CellText(r, 2).trimmed() == key)
            return r;
    return 0;
}

// Two workstations on one page, every window loaded before any acts. B
// changes two rows and saves, then deletes a third. Each stale window is
// refused with the page's message naming the rows and the offer to reload,
// and writes nothing: a save of a row B changed and of the row B deleted
// (which is not brought back), and a Delete of a row B changed (which, once
// reloaded, goes through). The row B changed that no stale window touched
// stays as B left it.
TEST_P(DataSysWindow, StaleSavesAndDeletesOfAPageAreRefusedAndKeepWhatTheOtherWorkstationSaved)
{
    testkit::DoneNotices done;
    grant({"DL_HP_EDT", "DL_HP_DEL", "DL_QT_EDT", "DL_QT_DEL", "DL_HK_EDT", "DL_HK_DEL", "DL_CN_EDT", "DL_CN_DEL"});
    rows("Hocphan", "MaHP, Maso, Hocphan, Viettat", {{"0001", "M1", "Toán", "T"}, {"0002", "M2", "Lý", "L"}, {"0003", "M3", "Hóa", "H"}});
    rows("Nganhhoc", "MaNG, Tennganh, Dacdiem, Chuyennganh, HeDT", {{"CABC", "Kế toán", "Kế toán doanh nghiệp", 0, "C"}});
    rows("Chuyennganh", "MaCNG, Chuyennganh, MaNG", {{"001", "Kiểm toán", "CABC"}, {"002", "Thuế", "CABC"}, {"003", "Ngân hàng", "CABC"}});
    const QString year = frmDataSys().cboNamhoc->SelItemText();
    ASSERT_FALSE(year.isEmpty());
    // 04/09/2023, 08/01/2024 and 06/05/2024 are Mondays; a week more or less keeps the terms apart.
    rows("Hocky", "MaHK, Hocky, Ngaybatdau, Ngayketthuc, Sotuan",
         {{year + "1", "Học kỳ 1", QDate(2023, 9, 4), QDate(2023, 12, 17), 15},
          {year + "2", "Học kỳ 2", QDate(2024, 1, 8), QDate(2024, 4, 21), 15},
          {year + "3", "Học kỳ 3", QDate(2024, 5, 6), QDate(2024, 6, 16), 6}});
    const auto text = [](const QString &loaded, const char *who) { return loaded + QLatin1Char(' ') + QLatin1String(who); };
    const auto weeks = [](const QString &loaded, const char *who) {
        return QString::number(loaded.toInt() + (QLatin1String(who) == QLatin1String("B") ? -1 : 1));
    };
    struct Page {
        const char *what;
        std::function<void(frmDataSys &)> open;
        bmSheet *frmDataSys::*grid;
        int editCol, nameCol;
        QStringList keys; // the second column of the three rows
        std::function<QString(const QString &loaded, const char *who)> edit;
        QString stored; // the edited column of a row by its code, Null when gone
        std::function<QString(const QString &key)> code;
        QString staleText;
    };
    const auto same = [](const QString &key) { return key; };
    const Page pages[] = {
        {"course units", [](frmDataSys &w) { w.bmTab_Click(frmDataSys::TabHP); }, &frmDataSys::GridHP, 4, 4,
         {"0001", "0002", "0003"}, text, "SELECT Hocphan FROM Hocphan WHERE MaHP = ?", same,
         "Học phần %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại."},
        {"a catalogue",
         [](frmDataSys &w) {
             w.cboDanhmuc->setListIndex(w.cboDanhmuc->FindItem("DL_QT", bmTxCombo::bmSItemText));
             w.cboDanhmuc_Click();
             w.bmTab_Click(frmDataSys::TabDM);
         },
         &frmDataSys::GridDM, 3, 3, {"001", "002", "003"}, text, "SELECT Quoctich FROM Quoctich WHERE MaQT = ?", same,
         "Mục %1 của danh mục vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh mục rồi sửa lại."},
        {"terms", [](frmDataSys &w) { w.bmTab_Click(frmDataSys::TabHK); }, &frmDataSys::GridHK, 5, 2,
         {"Học kỳ 1", "Học kỳ 2", "Học kỳ 3"}, weeks, "SELECT Sotuan FROM Hocky WHERE MaHK = ?",
         [year](const QString &key) { return year + key.right(1); },
         "%1 vừa được sửa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại rồi sửa lại."},
        {"specializations",
         [](frmDataSys &w) {
             w.cboNganh->setListIndex(w.cboNganh->FindItem("CABC", bmTxCombo::bmSItemText));
             w.cboNganh_Click();
             w.bmTab_Click(frmDataSys::TabCN);
         },
         &frmDataSys::GridCN, 3, 3, {"001", "002", "003"}, text, "SELECT Chuyennganh FROM Chuyennganh WHERE MaCNG = ?", same,
         "Chuyên ngành %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại."},
    };
    for (const Page &p : pages) {
        SCOPED_TRACE(p.what);
        const auto stored = [&](int i) { return one(p.stored, {p.code(p.keys.at(i))}); };
        QStringList loaded;
        for (int i = 0; i < 3; ++i)
            loaded << stored(i);
        frmDataSys b, renames, deletes;
        for (frmDataSys *w : {&b, &renames, &deletes}) {
            p.open(*w);
            ASSERT_EQ((w->*p.grid)->Rows(), 3);
        }
        const auto set = [&](frmDataSys &w, int i, const QString &value) {
            (w.*p.grid)->setCellText(rowOf(w.*p.grid, p.keys.at(i)), p.editCol, value);
        };
        const auto refusal = [&](frmDataSys &w, std::initializer_list<int> rows) {
            // Named in the grid's order.
            QMap<int, QString> named;
            for (int i : rows) {
                const int r = rowOf(w.*p.grid, p.keys.at(i));
                named.insert(r, (w.*p.grid)->CellText(r, p.nameCol).trimmed());
            }
            const QStringList names = named.values();
            return p.staleText.arg(names.join(QStringLiteral(", "))) + QStringLiteral("\r\n") + listwin::ReloadNowQuestion();
        };
        answer = controls::AnsYes;
        set(b, 0, p.edit(loaded.at(0), "B"));
        set(b, 1, p.edit(loaded.at(1), "B"));
        b.cmdSave_Click();
        (b.*p.grid)->setRow(rowOf(b.*p.grid, p.keys.at(2)));
        b.cmdDel_Click();
        const QStringList afterB{p.edit(loaded.at(0), "B"), p.edit(loaded.at(1), "B"), QString()};
        ASSERT_EQ(QStringList({stored(0), stored(1), stored(2)}), afterB) << boxes.join('|').toStdString();

        // Kept edits: the reload is declined.
        answer = controls::AnsNo;
        set(renames, 0, p.edit(loaded.at(0), "A"));
        set(renames, 2, p.edit(loaded.at(2), "A"));
        renames.cmdSave_Click();
        EXPECT_EQ(boxes.last(), refusal(renames, {0, 2}));
        EXPECT_EQ(QStringList({stored(0), stored(1), stored(2)}), afterB);

        // Taken up, the offer loads the page again with B's rows; the Delete then goes through.
        answer = controls::AnsYes;
        (deletes.*p.grid)->setRow(rowOf(deletes.*p.grid, p.keys.at(1)));
        const QString deleteRefused = refusal(deletes, {1});
        deletes.cmdDel_Click();
        EXPECT_EQ(boxes.last(), deleteRefused);
        EXPECT_EQ(stored(1), afterB.at(1));
        const int reloaded = rowOf(deletes.*p.grid, p.keys.at(1));
        ASSERT_GT(reloaded, 0);
        EXPECT_EQ((deletes.*p.grid)->CellText(reloaded, p.editCol), afterB.at(1));
        (deletes.*p.grid)->setRow(reloaded);
        deletes.cmdDel_Click();
        EXPECT_EQ(stored(1), QString());
        EXPECT_EQ(stored(0), afterB.at(0));
        boxes.clear();
    }
}

// The kind-2 formula page: B changes the counts; a window loaded before
// (stale) may neither save its counts nor delete them, each refused with the
// offer to reload, and once B deleted them a stale save does not bring them back.
TEST_P(DataSysWindow, AStaleFormulaSaveOrDeleteIsRefusedAndKeepsTheOtherWorkstationsCounts)
{
    testkit::DoneNotices done;
    grant({"DL_CT_EDT", "DL_CT_DEL"});
    rows("Congthuc2", "MaCT2, Congthuc", {{"H1", "Hệ số"}});
    rows("Congthuc2CT", "MaCT2, Hs1, Hs2, Hs3", {{"H1", 3, 2, 1}});
    const auto stored = [this] {
        const db::Recordset rs = conn().query(QStringLiteral("SELECT Hs1, Hs2, Hs3 FROM Congthuc2CT"));
        return rs.isEmpty() ? QString()
                            : QStringList{rs.at(0, 0).toString(), rs.at(0, 1).toString(), rs.at(0, 2).toString()}.join(';');
    };
    frmDataSys a, b, deletes;
    for (frmDataSys *w : {&a, &b, &deletes}) {
        w->bmTab_Click(frmDataSys::TabCT);
        w->cboKieunhapdiem->setListIndex(w->cboKieunhapdiem->FindItem("2", bmTxCombo::bmSItemText));
        w->cboKieunhapdiem_Click();
        ASSERT_EQ(w->cboCongthuc->SelItemText(), "H1");
    }
    const auto type = [](frmDataSys &w, const QStringList &counts) {
        for (int n = 1; n <= 3; ++n)
            w.GridCT2->setCellText(n, 3, counts.at(n - 1));
    };
    const QString refused = "Công thức Hệ số vừa được sửa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại "
                            "công thức rồi sửa lại.\r\n"
                            + listwin::ReloadNowQuestion();
    type(b, {"4", "2", "0"});
    b.cmdSave_Click();
    ASSERT_EQ(stored(), "4;2;0");
    // A keeps its edits (the reload declined); the Delete's window takes the reload and shows B's counts.
    answer = controls::AnsNo;
    type(a, {"1", "1", "1"});
    a.cmdSave_Click();
    EXPECT_EQ(boxes.last(), refused);
    answer = controls::AnsYes;
    deletes.cmdDel_Click();
    EXPECT_EQ(boxes.last(), refused);
    EXPECT_EQ(stored(), "4;2;0");
    EXPECT_EQ(deletes.GridCT2->CellText(1, 3), "4");
    b.cmdDel_Click();
    ASSERT_EQ(stored(), QString());
    answer = controls::AnsNo;
    a.cmdSave_Click();
    EXPECT_EQ(boxes.last(), refused);
    EXPECT_EQ(stored(), QString());
}

// A Delete whose question stood open while another workstation put the row to
// use (a section takes the course or the term, grades are entered with the
// formula, a curriculum takes the specialization) is refused where it
// deletes, with the page's message, and the row stays.
TEST_P(DataSysWindow, ARowPutToUseWhileTheDeleteQuestionIsOpenStays)
{
    testkit::DoneNotices done;
    grant({"DL_HP_DEL", "DL_CT_DEL", "DL_HK_DEL", "DL_CN_DEL"});
    rows("Hocphan", "MaHP, Maso, Hocphan, Viettat", {{"0001", "M1", "Toán", "T"}});
    rows("Congthuc2", "MaCT2, Congthuc", {{"H1", "Hệ số"}});
    rows("Congthuc2CT", "MaCT2, Hs1, Hs2, Hs3", {{"H1", 3, 2, 1}});
    rows("Nganhhoc", "MaNG, Tennganh, Dacdiem, Chuyennganh, HeDT", {{"CABC", "Kế toán", "Kế toán doanh nghiệp", 0, "C"}});
    rows("Chuyennganh", "MaCNG, Chuyennganh, MaNG", {{"001", "Kiểm toán", "CABC"}});
    const QString year = frmDataSys().cboNamhoc->SelItemText();
    rows("Hocky", "MaHK, Hocky, Ngaybatdau, Ngayketthuc, Sotuan", {{year + "1", "Học kỳ 1", QDate(2023, 9, 4), QDate(2023, 12, 17), 15}});

    // The other workstation acts while the question is open; then Yes.
    QStringList meanwhile;
    struct Answering {
        controls::MessageHandler previous;
        ~Answering() { controls::setMessageHandler(previous); }
    } answering{controls::setMessageHandler([&](const controls::MessageRequest &r) {
        boxes << r.text;
        if ((r.flags & 7) != controls::MsgYesNoButtons)
            return int(controls::AnsOK);
        for (const QString &sql : std::exchange(meanwhile, {}))
            testkit::seeded(conn(), sql);
        return int(controls::AnsYes);
    })};
    struct Case {
        const char *what;
        std::function<void(frmDataSys &)> choose;
        QStringList use;
        QString text;
        QString left;
    };
    const Case cases[] = {
        {"course units",
         [](frmDataSys &w) {
             w.bmTab_Click(frmDataSys::TabHP);
             w.GridHP->setRow(1);
         },
         {"INSERT INTO LopHP (MaLHP, MaHP) VALUES ('231CDM000101', '0001')"}, "Không thể xóa vì tồn tại dữ liệu liên quan.",
         "SELECT COUNT(*) FROM Hocphan WHERE MaHP = '0001'"},
        {"terms",
         [](frmDataSys &w) {
             w.bmTab_Click(frmDataSys::TabHK);
             w.GridHK->setRow(1);
         },
         {QStringLiteral("INSERT INTO LopHP (MaLHP, MaHK) VALUES ('231CDM000102', '%1')").arg(year + "1")},
         "Học kỳ đã có dữ liệu, không thể xóa.", "SELECT COUNT(*) FROM Hocky"},
        {"formulas",
         [](frmDataSys &w) {
             w.bmTab_Click(frmDataSys::TabCT);
             w.cboKieunhapdiem->setListIndex(w.cboKieunhapdiem->FindItem("2", bmTxCombo::bmSItemText));
             w.cboKieunhapdiem_Click();
         },
         {"INSERT INTO LopHP (MaLHP, MaCT2) VALUES ('231CDM000103', 'H1')",
          "INSERT INTO Nhapdiem (MaLHP, MaUser) VALUES ('231CDM000103', 'admin')"},
         "Công thức đã được sử dụng.", "SELECT COUNT(*) FROM Congthuc2CT"},
        {"specializations",
         [](frmDataSys &w) {
             w.cboNganh->setListIndex(w.cboNganh->FindItem("CABC", bmTxCombo::bmSItemText));
             w.cboNganh_Click();
             w.bmTab_Click(frmDataSys::TabCN);
             w.GridCN->setRow(1);
         },
         {"INSERT INTO CTDTLop (MaL, MaHP, MaCN) VALUES ('C15ABC01', '0001', '001')"}, "Chuyên ngành đã được sử dụng.",
         "SELECT COUNT(*) FROM Chuyennganh"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        frmDataSys w;
        c.choose(w);
        meanwhile = c.use;
        w.cmdDel_Click();
        EXPECT_TRUE(meanwhile.isEmpty()) << "no question was asked";
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(boxes.last(), c.text);
        EXPECT_EQ(count(c.left), 1);
    }
    EXPECT_TRUE(done.texts.isEmpty()) << done.texts.join('|').toStdString();
}

CAD_DB_TEST(DataSysWindow);

} // namespace
