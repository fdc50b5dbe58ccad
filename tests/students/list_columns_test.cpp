// The columns the institution adds to the student lists, the column and row
// chooser and the class picker.
#include "StudentsDb.h"

#include "lists/UserColumns.h"
#include "lists/frmOptionDS.h"
#include "lists/frmPickers.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"
#include "shared/db/SchemaOps.h"
#include "shared/modDeclares.h"
#include "students/frmDS.h"
#include "testkit/Tools.h"

#include <gtest/gtest.h>
#include <QScopeGuard>
#include <QTest>
#include <memory>

namespace list_columns_test {

using studentstest::StudentsDb;

// Needs no database: NextName works on the list of names it is given. The cases cover an empty
// list, a gap, mixed case and a full set.
TEST(UserColumnNames, FirstFreeNumberAfterTheRun)
{
    using usercolumns::NextName;
    EXPECT_EQ(NextName({}), QStringLiteral("Fld01"));
    // The gap at 02 is filled although 03 is taken, so the result is not simply the highest number
    // plus one.
    EXPECT_EQ(NextName({QStringLiteral("MaSV"), QStringLiteral("Fld01"), QStringLiteral("Fld03")}), QStringLiteral("Fld02"));
    // Names compare without regard to case, and their order in the list does not matter.
    EXPECT_EQ(NextName({QStringLiteral("fld02"), QStringLiteral("FLD01")}), QStringLiteral("Fld03"));
    QStringList all;
    // The number is padded to two digits, so 7 gives Fld07; the loop takes Fld01 to Fld99 and
    // leaves Fld00 as the last free name.
    for (int i = 1; i <= 99; ++i)
        all << QStringLiteral("Fld%1").arg(i, 2, 10, QLatin1Char('0'));
    // Fld00 comes last; a name of the run after it is still taken first.
    EXPECT_EQ(NextName(all), QStringLiteral("Fld00"));
    EXPECT_EQ(NextName({QStringLiteral("Fld00")}), QStringLiteral("Fld01"));
    EXPECT_EQ(NextName({QStringLiteral("Fld00"), QStringLiteral("Fld01")}), QStringLiteral("Fld02"));
    // With all hundred names taken the answer is an empty string, which a caller has to treat as
    // no name left.
    all << QStringLiteral("Fld00");
    EXPECT_EQ(NextName(all), QString());
    EXPECT_FALSE(usercolumns::IsUserColumnName(QStringLiteral("Holot")));
    // The whole text has to fit the pattern; a valid beginning followed by anything else is
    // refused.
    EXPECT_FALSE(usercolumns::IsUserColumnName(QStringLiteral("Fld1; DROP TABLE Sinhvien")));
}

// Drives the column editor window against a real table. Each open() loads its own copy of the
// register, so two windows side by side can play two workstations.
class UserColumns : public StudentsDb {
protected:
    std::unique_ptr<frmOptionDS> open()
    {
        // Set before the window is built, because the window works out its register name from it:
        // TabCfg here leads to TabCfg2.
        testkit::setIni(QStringLiteral("GLOBAL"), QStringLiteral("TabCfg"), QStringLiteral("TabCfg"));
        return std::make_unique<frmOptionDS>();
    }
    // Fills one grid row as a user would. Columns 3 and 6 carry a label to show and, beside it,
    // the value to store. Column 7, the field name, is left alone because the save assigns it.
    static void fill(frmOptionDS &w, int row, const QString &caption, const QString &kieu, const QString &width,
                     const QString &align)
    {
        w.Grid->SetCell(row, 2, caption);
        w.Grid->SetCell(row, 3, usercolumns::TypeLabel(kieu), kieu);
        w.Grid->SetCell(row, 4, QStringLiteral("1"));
        w.Grid->SetCell(row, 5, width);
        w.Grid->SetCell(row, 6, usercolumns::AlignLabel(align.toInt()), align);
    }
    // Asks the table itself, not the register, so a test can tell a dropped column from a merely
    // unlisted one.
    bool has(const char *column) { return db::schema::hasColumn(conn(), QStringLiteral("Sinhvien"), QLatin1String(column)); }
};

// One long scenario whose steps build on each other: two columns are added, swapped, one is
// converted, two saves are refused, then rows are deleted. Row numbers later in the test depend on
// the swap.
TEST_P(UserColumns, AddChangeMoveAndDropColumns)
{
    // Fld01 exists already outside the register: new columns take the free names.
    {
        const testkit::Seeding seed("a column outside the register");
        db::schema::addColumn(conn(), QStringLiteral("Sinhvien"), db::col::integer(QStringLiteral("Fld01")));
    }
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    auto w = open();
    EXPECT_EQ(w->registerName(), QStringLiteral("TabCfg2"));
    // Fld01 is in the table but has no register row, so the editor does not list it.
    EXPECT_EQ(w->Grid->Rows(), 0);
    w->cmdAdd_Click();
    w->cmdAdd_Click();
    fill(*w, 1, QStringLiteral("Sở thích"), QStringLiteral("nvarchar(250)"), QStringLiteral("90"), QStringLiteral("0"));
    fill(*w, 2, QStringLiteral("Điểm rèn luyện"), QStringLiteral("real"), QStringLiteral("0"), QStringLiteral("2"));
    ASSERT_TRUE(w->cmdSave_Click()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    // The save writes the chosen names back into the grid. Fld01 is passed over because the table
    // already has it.
    EXPECT_EQ(w->Grid->CellText(1, 7), QStringLiteral("Fld02"));
    EXPECT_EQ(w->Grid->CellText(2, 7), QStringLiteral("Fld03"));
    EXPECT_TRUE(has("Fld02"));
    EXPECT_TRUE(has("Fld03"));
    // Type real, width 0, alignment 2 and position 2, taken from the second grid row; a width of 0
    // is accepted.
    EXPECT_EQ(value(QStringLiteral("SELECT Kieu || '/' || Width || '/' || Align || '/' || TT FROM TabCfg2 WHERE FldName = 'Fld03'"))
                  .toString(),
              QStringLiteral("real/0/2/2"));
    // The text '12' can become a whole number, which the next save relies on.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Fld02 = '12', Fld03 = 7.5"));

    // Move, then change the text column to whole numbers: its values convert.
    w->Grid->setRow(2);
    // Row 2 moves up, so row 1 is now Fld03 and row 2 is Fld02; the type change below therefore
    // hits Fld02.
    w->cmdPrev_Click();
    w->Grid->SetCell(2, 3, usercolumns::TypeLabel(QStringLiteral("int")), QStringLiteral("int"));
    ASSERT_TRUE(w->cmdSave_Click());
    EXPECT_EQ(count(QStringLiteral("SELECT TT FROM TabCfg2 WHERE FldName = 'Fld02'")), 2);
    // 12 + 1 gives 13, so the stored value came through the conversion.
    EXPECT_EQ(count(QStringLiteral("SELECT Fld02 + 1 FROM Sinhvien")), 13);

    // A value that does not convert stops the save at its row; nothing changes.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Fld03 = 7.5"));
    w->cmdAdd_Click();
    fill(*w, 3, QStringLiteral("Ngày"), QStringLiteral("datetime"), QStringLiteral("80"), QStringLiteral("1"));
    // Row 1 is Fld03, holding 7.5, which is no date. Row 3 is a valid new column, there to show
    // that it is not added on its own when another row fails.
    w->Grid->SetCell(1, 3, usercolumns::TypeLabel(QStringLiteral("datetime")), QStringLiteral("datetime"));
    boxes.texts.clear();
    EXPECT_FALSE(w->cmdSave_Click());
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Lỗi xảy ra tại hàng 1\r\n"))) << boxes.texts.first().toStdString();
    EXPECT_EQ(w->Grid->Row(), 1);
    // Fld04 is the name row 3 would have received; neither the column nor the name in the grid may
    // remain after the refused save.
    EXPECT_FALSE(has("Fld04"));
    EXPECT_EQ(w->Grid->CellText(3, 7), QString());
    EXPECT_EQ(value(QStringLiteral("SELECT Kieu FROM TabCfg2 WHERE FldName = 'Fld03'")).toString(), QStringLiteral("real"));

    // An incomplete row stops the save with the warning.
    w->Grid->SetCell(1, 3, usercolumns::TypeLabel(QStringLiteral("real")), QStringLiteral("real"));
    // Row 1 is back to real, so the missing caption in row 3 is the one thing left to stop the
    // save.
    w->Grid->SetCell(3, 2, QString());
    boxes.texts.clear();
    EXPECT_FALSE(w->cmdSave_Click());
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Chưa nhập đầy đủ thông tin."));
    // The current row moves to the incomplete one, so the user lands where the input is missing.
    EXPECT_EQ(w->Grid->Row(), 3);

    // Deleting an unsaved row touches nothing; a saved one drops its column.
    w->Grid->setRow(3);
    // Row 3 never got a field name, so there is no column behind it and only the grid row goes.
    w->cmdDel_Click();
    EXPECT_EQ(w->Grid->Rows(), 2);
    w->Grid->setRow(1);
    // Row 1 is Fld03 since the swap. Its column and register row go together, while Fld02 and the
    // student record stay.
    w->cmdDel_Click();
    EXPECT_FALSE(has("Fld03"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfg2")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 1);

    // The student list shows the remaining column after the editor closes.
    auto reopened = open();
    EXPECT_EQ(reopened->Grid->Rows(), 1);
    EXPECT_EQ(reopened->Grid->CellText(1, 7), QStringLiteral("Fld02"));
}

// The register holds two rows the editor must leave out: Holot is a real column but not a user
// column name, and Fld07 is a valid name with no column behind it.
TEST_P(UserColumns, RegisterRowsOfOtherColumnsAreNotOffered)
{
    row("TabCfg2", {{"FldName", QStringLiteral("Holot")}, {"Tencot", QStringLiteral("Họ")}, {"Width", 50}, {"Align", 0},
                    {"Show", 1}, {"Kieu", QStringLiteral("nvarchar(250)")}, {"TT", 1}});
    row("TabCfg2", {{"FldName", QStringLiteral("Fld07")}, {"Tencot", QStringLiteral("Đã xóa")}, {"Width", 50}, {"Align", 0},
                    {"Show", 1}, {"Kieu", QStringLiteral("int")}, {"TT", 2}});
    auto w = open();
    EXPECT_EQ(w->Grid->Rows(), 0);
    const gridsave::Table t = usercolumns::saveTable(QStringLiteral("TabCfg2"));
    gridsave::Row holot;
    holot.key = QStringList{QStringLiteral("Holot")};
    // The loaded values are read just now, so the row agrees with the register and the refusal
    // below is not due to a stale copy.
    holot.loaded = t.read({holot}).value(holot.id());
    // Delete is called directly because the grid never offers this row; it has to refuse a
    // built-in column by itself.
    EXPECT_THROW(usercolumns::Delete(QStringLiteral("TabCfg2"), {holot}), db::DbError);
    EXPECT_TRUE(has("Holot"));
    // Without the right the editor changes nothing.
    revoke(QStringLiteral("HT_DSMR_SV"));
    // A new window is opened after the right is gone; it comes up with the grid locked and Save
    // disabled.
    auto readOnly = open();
    EXPECT_FALSE(readOnly->Grid->Editable());
    EXPECT_FALSE(readOnly->cmdSave->isEnabled());
}

// Two workstations hold the column editor: B renames a column and saves;
// A's stale Delete of it is refused with the editor's message and drops
// nothing; A's Delete after a reload drops it.
TEST_P(UserColumns, AStaleDeleteOfAColumnIsRefused)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    auto setup = open();
    setup->cmdAdd_Click();
    fill(*setup, 1, QStringLiteral("Sở thích"), QStringLiteral("nvarchar(250)"), QStringLiteral("90"), QStringLiteral("0"));
    ASSERT_TRUE(setup->cmdSave_Click());
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Fld01 = 'cờ vua'"));

    // Both windows must load before B saves; otherwise A would hold the new caption and its delete
    // would not be stale.
    auto a = open();
    auto b = open();
    b->Grid->SetCell(1, 2, QStringLiteral("Năng khiếu"));
    ASSERT_TRUE(b->cmdSave_Click());
    boxes.texts.clear();
    a->Grid->setRow(1);
    a->cmdDel_Click();
    EXPECT_EQ(boxes.texts.size(), 2) << boxes.texts.join(QLatin1Char('|')).toStdString(); // the question, then the refusal
    EXPECT_TRUE(boxes.texts.value(1).contains(QStringLiteral("ở máy khác"))) << boxes.texts.value(1).toStdString();
    // After the refusal the row stays in A's grid, and the column, its value and B's new caption
    // are all intact in the database.
    EXPECT_EQ(a->Grid->Rows(), 1);
    EXPECT_TRUE(has("Fld01"));
    EXPECT_EQ(value(QStringLiteral("SELECT Fld01 FROM Sinhvien")).toString(), QStringLiteral("cờ vua"));
    EXPECT_EQ(value(QStringLiteral("SELECT Tencot FROM TabCfg2 WHERE FldName = 'Fld01'")).toString(), QStringLiteral("Năng khiếu"));

    // A new window stands for the reload: its copy holds B's caption, so the same delete now goes
    // through.
    auto fresh = open();
    fresh->Grid->setRow(1);
    fresh->cmdDel_Click();
    EXPECT_FALSE(has("Fld01"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfg2")), 0);
}

// Two workstations: A holds the student list and has used the column editor;
// B drops one of the institution's columns and adds another, as its editor
// does. A's reload shows the columns the database has now, with no error, and
// saves into the new one; A's editor opened again lists B's column.
TEST_P(UserColumns, AColumnDroppedAndOneAddedElsewhereShowAtTheNextLoad)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    auto setup = open();
    setup->cmdAdd_Click();
    setup->cmdAdd_Click();
    fill(*setup, 1, QStringLiteral("Sở thích"), QStringLiteral("nvarchar(250)"), QStringLiteral("90"), QStringLiteral("0"));
    fill(*setup, 2, QStringLiteral("Năng khiếu"), QStringLiteral("nvarchar(250)"), QStringLiteral("90"), QStringLiteral("0"));
    ASSERT_TRUE(setup->cmdSave_Click()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Fld01 = 'cờ vua', Fld02 = 'hát'"));
    frmDS list;
    list.SetupGrid();
    list.LoadDanhsach();
    // ColIndex gives 0 for a column the grid does not have, so above 0 means present.
    ASSERT_GT(list.Grid->ColIndex(QStringLiteral("Fld01")), 0);

    {
        // The second connection lives only in this block, and the changes go in as plain SQL so
        // that no window of this process learns of them.
        auto b = openSecond();
        const testkit::Seeding seed("another workstation's column editor");
        b->exec(QStringLiteral("ALTER TABLE Sinhvien DROP COLUMN Fld01"));
        b->exec(QStringLiteral("DELETE FROM TabCfg2 WHERE FldName = 'Fld01'"));
        db::schema::addColumn(*b, QStringLiteral("Sinhvien"), db::col::text(QStringLiteral("Fld03"), 250));
        // Position 3 places the new column after Fld02, which keeps 2; the reopened editor below
        // lists them in that order.
        b->exec(QStringLiteral("INSERT INTO TabCfg2 (FldName, Tencot, Width, Align, Show, Kieu, TT) "
                               "VALUES ('Fld03', 'Ghi chú riêng', 80, 0, 1, 'nvarchar(250)', 3)"));
        b->exec(QStringLiteral("UPDATE Sinhvien SET Fld03 = 'đội tuyển'"));
    }
    boxes.texts.clear();
    ASSERT_NO_THROW(list.LoadDanhsach());
    // Comparing with an empty list prints any unexpected box text when the check fails.
    EXPECT_EQ(boxes.texts, QStringList());
    EXPECT_EQ(list.Grid->ColIndex(QStringLiteral("Fld01")), 0);
    const int fld2 = list.Grid->ColIndex(QStringLiteral("Fld02"));
    const int fld3 = list.Grid->ColIndex(QStringLiteral("Fld03"));
    ASSERT_GT(fld3, 0);
    ASSERT_EQ(list.Grid->Rows(), 1);
    // Each value is checked under its own column, since a dropped column could otherwise shift its
    // neighbours' values.
    EXPECT_EQ(list.Grid->CellText(1, fld2), QStringLiteral("hát"));
    EXPECT_EQ(list.Grid->CellText(1, fld3), QStringLiteral("đội tuyển"));
    // The list saves into the column it did not know before.
    list.cmdEdit_Click();
    // SetupGrid ran before Fld03 existed, so a successful save shows that the reload also renewed
    // the columns the list writes to.
    list.Grid->SetCell(1, fld3, QStringLiteral("đội tuyển tỉnh"));
    ASSERT_TRUE(list.Save()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT Fld03 FROM Sinhvien")).toString(), QStringLiteral("đội tuyển tỉnh"));

    auto reopened = open();
    ASSERT_EQ(reopened->Grid->Rows(), 2);
    EXPECT_EQ(reopened->Grid->CellText(1, 7), QStringLiteral("Fld02"));
    EXPECT_EQ(reopened->Grid->CellText(2, 7), QStringLiteral("Fld03"));
    EXPECT_EQ(reopened->Grid->CellText(2, 2), QStringLiteral("Ghi chú riêng"));

    // A load that fails says so in the window, in the program's words, and the window stays.
    conn().close();
    // With the connection closed, the load must report exactly one box and throw nothing.
    boxes.texts.clear();
    ASSERT_NO_THROW(list.LoadDanhsach());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.at(0).startsWith(QStringLiteral("Không nạp được danh sách."))) << boxes.texts.at(0).toStdString();
    // open() returns an error text, so empty means success. The same window then has to load again
    // without being rebuilt.
    ASSERT_TRUE(conn().open(settings()).isEmpty());
    list.LoadDanhsach();
    EXPECT_EQ(list.Grid->Rows(), 1);
}

// Another workstation drops a column while the list reloads, between the
// read of its column set and of its rows: the list shows its rows without
// the column, never an error and an empty list.
TEST_P(UserColumns, AColumnDroppedElsewhereDuringAReloadIsSimplyNotShown)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    auto setup = open();
    setup->cmdAdd_Click();
    fill(*setup, 1, QStringLiteral("Sở thích"), QStringLiteral("nvarchar(250)"), QStringLiteral("90"), QStringLiteral("0"));
    ASSERT_TRUE(setup->cmdSave_Click()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    frmDS list;
    list.SetupGrid();
    list.LoadDanhsach();
    ASSERT_GT(list.Grid->ColIndex(QStringLiteral("Fld01")), 0);

    // Opened before the hook is set, so that opening it does not pass through the hook.
    auto b = openSecond();
    bool dropped = false;
    db::testing::beforeStatement() = [&](db::Connection &c, const QString &sql) {
        // The hook sees statements of more than one connection, so it acts once, on the main
        // connection, and only at the query that reads the rows. The column set has been read by
        // then, which is the moment under test.
        if (dropped || &c != &gConnection || !sql.contains(QLatin1String("FROM Sinhvien S LEFT JOIN Lop")))
            return;
        // Set before B's statements run, so that the hook does not start over when they pass
        // through it.
        dropped = true;
        const testkit::Seeding seed("another workstation's column editor");
        b->exec(QStringLiteral("ALTER TABLE Sinhvien DROP COLUMN Fld01"));
        b->exec(QStringLiteral("DELETE FROM TabCfg2 WHERE FldName = 'Fld01'"));
    };
    // The hook holds references to b and dropped. Declared after them, the guard is destroyed
    // first and clears the hook while both still exist, even when an ASSERT leaves the test early.
    const auto unhook = qScopeGuard([] { db::testing::beforeStatement() = nullptr; });
    boxes.texts.clear();
    list.LoadDanhsach();
    // Without this check a reworded row query would never trigger the hook, and the failure would
    // look like a fault of the list.
    ASSERT_TRUE(dropped);
    EXPECT_EQ(boxes.texts, QStringList());
    EXPECT_EQ(list.Grid->ColIndex(QStringLiteral("Fld01")), 0);
    ASSERT_EQ(list.Grid->Rows(), 1);
    EXPECT_EQ(list.Grid->CellText(1, list.Grid->ColIndex(QStringLiteral("Ten"))), QStringLiteral("An"));
}

// Works on a bare grid without a database. The chooser receives its target through gGrid and
// reports through gDongY, so both globals are part of what is checked.
TEST(ColumnChooser, ShowsAndHidesColumnsAndRowsOnOk)
{
    bmSheet target;
    target.AddColumn(QString(), QStringLiteral("Stt"), 1, 30, true, bmSheet::KindFixedText);
    target.AddColumn(QStringLiteral("A"), QStringLiteral("Cột A"), 0, 0, false, bmSheet::KindText);
    target.AddColumn(QStringLiteral("B"), QStringLiteral("Cột B"), 0, 60, true, bmSheet::KindText);
    target.setRows(3);
    target.setRowSelected(2, false); // hidden by a filter
    // Has to be set before the dialog is built, because the dialog fills its two grids from it.
    gGrid = &target;
    {
        frmShowColumn dlg;
        EXPECT_FALSE(gDongY);
        // Grid has one row per target column and GridH one per target row, so row 2 of Grid stands
        // for column A and row 2 of GridH for the filtered row.
        ASSERT_EQ(dlg.Grid->Rows(), 3);
        EXPECT_EQ(dlg.Grid->CellText(2, 1), QStringLiteral("Cột A"));
        EXPECT_EQ(dlg.Grid->CellText(2, 2), QStringLiteral("0"));
        EXPECT_EQ(dlg.GridH->CellText(2, 2), QStringLiteral("0"));
        // Each setting is turned the other way round, so both showing and hiding are tested for
        // columns as well as rows.
        dlg.Grid->SetCell(2, 2, QStringLiteral("1"));
        dlg.Grid->SetCell(3, 2, QStringLiteral("0"));
        dlg.GridH->SetCell(2, 2, QStringLiteral("1"));
        dlg.GridH->SetCell(3, 2, QStringLiteral("0"));
        dlg.cmdOK_Click();
    }
    EXPECT_TRUE(gDongY);
    // The dialog lets go of the target, so gGrid must be set again before the next one is opened.
    EXPECT_EQ(gGrid, nullptr);
    EXPECT_TRUE(target.ColVisible(2));
    EXPECT_FALSE(target.ColVisible(3));
    EXPECT_TRUE(target.RowSelected(2));
    EXPECT_FALSE(target.RowSelected(3));
    // Thoát applies nothing.
    gGrid = &target;
    {
        frmShowColumn dlg;
        // Column 1 is unticked and then abandoned; it must still be visible afterwards.
        dlg.Grid->SetCell(1, 2, QStringLiteral("0"));
        dlg.cmdExit_Click();
    }
    EXPECT_FALSE(gDongY);
    EXPECT_TRUE(target.ColVisible(1));
}

// The picker takes its starting class from gLopChon and returns the choice there, so an empty
// string afterwards means that none was picked.
TEST_P(UserColumns, ClassPickerReturnsOnlyAClass)
{
    row("Lop", {{"MaL", QStringLiteral("C23CNTTS")}, {"Tenlop", QStringLiteral("Tuyển sinh")}, {"MaNG", QStringLiteral("CCNT")}});
    // The right is granted for C23CNTTS too, so its absence from the tree below cannot come from a
    // missing right.
    for (const char *cls : {"C23CNT01", "C23CNT02", "C23CNTTS"})
        row("RightsLop", {{"MaUser", QStringLiteral("admin")}, {"MaL", QLatin1String(cls)}, {"Ok", 1}});
    gLopChon = QStringLiteral("C23CNT02");
    frmBrowLop dlg;
    EXPECT_EQ(gKeyLSHLuu, QStringLiteral("C23CNT02"));
    EXPECT_EQ(dlg.bmTree->NodeKey(dlg.bmTree->SelectedNode()), QStringLiteral("C23CNT02"));
    // FindKey gives 0 for a key that is not in the tree.
    EXPECT_EQ(dlg.bmTree->FindKey(QStringLiteral("C23CNTTS")), 0);
    EXPECT_NE(dlg.bmTree->FindKey(QStringLiteral("C23CNT01")), 0);
    // A major is no choice: the picker stays open with none.
    emit dlg.bmTree->NodeClick(dlg.bmTree->FindKey(QStringLiteral("C23CNT")));
    dlg.cmdOk_Click();
    EXPECT_EQ(gLopChon, QString());
    // Still 0 because the dialog has not been accepted; the same window is used for the next,
    // valid choice.
    EXPECT_EQ(dlg.result(), 0);
    emit dlg.bmTree->NodeClick(dlg.bmTree->FindKey(QStringLiteral("C23CNT01")));
    dlg.cmdOk_Click();
    EXPECT_EQ(gLopChon, QStringLiteral("C23CNT01"));
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    frmBrowLop again;
    // This window starts with C23CNT01 left in gLopChon by the pick above, so leaving has to clear
    // it.
    again.cmdExit_Click();
    EXPECT_EQ(gLopChon, QString());

    // Esc and the title bar leave without the class picked last time.
    for (const bool esc : {true, false}) {
        gLopChon = QStringLiteral("C23CNT02");
        frmBrowLop left;
        left.show();
        // A class is clicked before leaving, so neither this click nor the starting value may
        // survive in gLopChon.
        emit left.bmTree->NodeClick(left.bmTree->FindKey(QStringLiteral("C23CNT01")));
        if (esc)
            QTest::keyClick(&left, Qt::Key_Escape);
        else
            left.close();
        EXPECT_EQ(left.result(), int(QDialog::Rejected)) << esc;
        EXPECT_EQ(gLopChon, QString()) << esc;
    }
}

// The TEST_P cases need an instantiation to run; the plain TEST cases above do not depend on it.
CAD_DB_TEST(UserColumns);

} // namespace list_columns_test
