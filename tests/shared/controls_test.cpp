// The grid, combo and tree controls, driven through the members the windows use.
#include "shared/controls/SheetModel.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <functional>

namespace {

// A grid with the list windows' usual columns: Stt, a hidden code, a name,
// a number, a lookup and a tick box.
void setupGrid(bmSheet &g)
{
    // Passing true drops the columns too, so the ones added below are numbered from 1 whatever the
    // grid held before. The tests address them by these numbers: Stt 1, MaSV 2, Hoten 3, Diem 4,
    // MaDT 5 and Nu 6.
    g.ClearRows(true);
    g.AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    g.AddColumn(QStringLiteral("MaSV"), QStringLiteral("Mã"), bmSheet::AlignLeft, 0, false, bmSheet::KindFixedText);
    g.AddColumn(QStringLiteral("Hoten"), QStringLiteral("Họ tên"), bmSheet::AlignLeft, 150, true, bmSheet::KindText);
    // The last two arguments come back later: "1234" through ColTag, and "0.00" as the format
    // setCellNumber uses for this column.
    g.AddColumn(QStringLiteral("Diem"), QStringLiteral("Điểm"), bmSheet::AlignRight, 50, true, bmSheet::KindNumber,
                QColor(), QStringLiteral("1234"), QStringLiteral("0.00"));
    g.AddColumn(QStringLiteral("MaDT"), QStringLiteral("Dân tộc"), bmSheet::AlignLeft, 80, true, bmSheet::KindLookup);
    g.AddColumn(QStringLiteral("Nu"), QStringLiteral("Nữ"), bmSheet::AlignCenter, 30, true, bmSheet::KindCheck);
}

// Starts editing the current cell as a double click would; true when an editor opened.
bool startEdit(bmSheet &g)
{
    // The call goes through QAbstractItemView, where edit with a single index is public, whatever
    // the grid itself declares under that name.
    static_cast<QAbstractItemView &>(g).edit(g.currentIndex());
    return g.IsEditing();
}

// The open editor (closed ones linger hidden until deleted).
template <typename T>
T *openEditor(bmSheet &g)
{
    for (T *e : g.viewport()->findChildren<T *>())
        if (e->isVisible())
            return e;
    // Callers check for null before using the editor, since it also means that the open editor is
    // of another type than T.
    return nullptr;
}

// Expects a grid without rows, because the cells are written to rows 1 onwards and not to the rows
// AddRow has just made. Column 3 also gets data beside its text, such as data2 in row 2, for the
// tests that read CellData.
void fill(bmSheet &g, int rows)
{
    g.setRedraw(false);
    for (int r = 1; r <= rows; ++r) {
        g.AddRow();
        g.SetCell(r, 1, QString::number(r));
        g.SetCell(r, 2, QStringLiteral("C12ABC01_%1").arg(r, 3, 10, QLatin1Char('0')));
        g.SetCell(r, 3, QStringLiteral("Người %1").arg(r), QStringLiteral("data%1").arg(r));
    }
    g.setRedraw(true);
}

// Grid columns count from 1, with 0 meaning no such column, while the model's sections count from
// 0; column 3 is therefore section 2. Keys are matched without regard to case.
TEST(Grid, ColumnsAreFoundByKeyAndKeepTheirDefinition)
{
    bmSheet g;
    setupGrid(g);
    EXPECT_EQ(g.Cols(), 6);
    EXPECT_EQ(g.ColIndex(QStringLiteral("hoten")), 3);
    EXPECT_EQ(g.ColIndex(QStringLiteral("nothing")), 0);
    // The Stt column was added with an empty key, yet an empty key must find nothing.
    EXPECT_EQ(g.ColIndex(QString()), 0);
    EXPECT_EQ(g.ColKey(4), QStringLiteral("Diem"));
    EXPECT_EQ(g.ColTag(4), QStringLiteral("1234"));
    EXPECT_EQ(g.ColDataType(5), bmSheet::KindLookup);
    EXPECT_FALSE(g.ColVisible(2));
    EXPECT_EQ(g.ColWidth(2), 0);
    EXPECT_TRUE(g.isColumnHidden(1));
    EXPECT_EQ(g.ColWidth(3), 150);
    // A width of 0 and being hidden go together: setting the width to 0 makes the column
    // invisible, and setColVisible brings it back.
    g.setColWidth(3, 0);
    EXPECT_FALSE(g.ColVisible(3));
    g.setColVisible(3, true);
    EXPECT_TRUE(g.ColVisible(3));
    g.setColCaption(3, QStringLiteral("Họ tên (*)"));
    EXPECT_EQ(g.ColCaption(3), QStringLiteral("Họ tên (*)"));
    EXPECT_EQ(g.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Họ tên (*)"));
    // Rows survive a column added later; the new column's cells are empty.
    fill(g, 3);
    g.AddColumn(QStringLiteral("X"), QStringLiteral("X"));
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.CellText(2, 7), QString());
    EXPECT_EQ(g.CellText(2, 3), QStringLiteral("Người 2"));
    EXPECT_FALSE(g.ColVisible(2)) << "a reset keeps hidden columns hidden";
    // Without the argument only the rows go and the seven columns stay; with true the columns go
    // as well.
    g.ClearRows();
    EXPECT_EQ(g.Rows(), 0);
    EXPECT_EQ(g.Cols(), 7);
    g.ClearRows(true);
    EXPECT_EQ(g.Cols(), 0);
}

// Text, data, item number, style and the two colours are kept separately for a cell. The second
// half covers reading a number out of text and writing one through the column's format.
TEST(Grid, CellsKeepTextDataNumbersStylesAndColours)
{
    bmSheet g;
    setupGrid(g);
    fill(g, 2);
    EXPECT_EQ(g.CellData(1, 3), QStringLiteral("data1"));
    g.setCellItemData(1, 3, 42);
    g.setCellStyle(1, 3, 5);
    g.setCellBackColor(1, 3, Qt::yellow);
    g.setCellForeColor(1, 3, Qt::red);
    EXPECT_EQ(g.CellItemData(1, 3), 42);
    EXPECT_EQ(g.CellStyle(1, 3), 5);
    EXPECT_EQ(g.CellBackColor(1, 3), QColor(Qt::yellow));
    EXPECT_EQ(g.CellForeColor(1, 3), QColor(Qt::red));
    // Row 2 was left alone: a colour never set is an invalid QColor, and an item number never set
    // is 0.
    EXPECT_FALSE(g.CellBackColor(2, 3).isValid());
    EXPECT_EQ(g.CellItemData(2, 3), 0);
    // In the model's own counting, index(1, 3) is row 2 of column 4 and takes the column's green,
    // while index(0, 2) is row 1 of column 3 and keeps the yellow of its cell.
    g.setColBackColor(4, Qt::green);
    EXPECT_EQ(g.model()->index(1, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
    EXPECT_EQ(g.model()->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    // Out of range reads give empty values and writes are ignored.
    EXPECT_EQ(g.CellText(9, 3), QString());
    g.SetCell(9, 3, QStringLiteral("x"));
    EXPECT_EQ(g.Rows(), 2);

    struct Case {
        const char *text;
        double number;
    };
    // CellNumber skips leading blanks and grouping commas, reads as far as the text is a number
    // and gives 0 when there is none: " 7abc" is 7 and "1,234.5" is 1234.5.
    const Case cases[] = {{"12.5", 12.5}, {"1,234.5", 1234.5}, {" 7abc", 7}, {"abc", 0}, {"", 0}, {"-3", -3}, {".5", 0.5}};
    for (const Case &c : cases) {
        g.SetCell(1, 4, QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(g.CellNumber(1, 4), c.number) << c.text;
    }
    g.setCellNumber(1, 4, 7.456);
    EXPECT_EQ(g.CellText(1, 4), QStringLiteral("7.46")) << "the column's format";
    g.setColFormat(4, QStringLiteral("#,##0"));
    g.setCellNumber(1, 4, 1234567);
    EXPECT_EQ(g.CellText(1, 4), QStringLiteral("1,234,567"));
    // Column 3 was added without a format, so the number is shown with just the digits it has.
    g.setCellNumber(1, 3, 2.5);
    EXPECT_EQ(g.CellText(1, 3), QStringLiteral("2.5"));
    // The format rounds as Format does: half away from zero on the shown digits.
    g.setColFormat(4, QStringLiteral("0.00"));
    // The nearest binary value to 2.675 lies slightly below it, so rounding the raw double would
    // show 2.67. Rounding the decimal digits gives 2.68.
    g.setCellNumber(1, 4, 2.675);
    EXPECT_EQ(g.CellText(1, 4), QStringLiteral("2.68"));
    // A value that rounds to zero must lose its minus sign as well, or the cell would show -0.00.
    g.setCellNumber(1, 4, -0.001);
    EXPECT_EQ(g.CellText(1, 4), QStringLiteral("0.00"));
    // A tick-box cell shows a tick for "1".
    g.SetCell(1, 6, QStringLiteral("1"));
    EXPECT_EQ(g.model()->index(0, 5).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The tick is delivered through the check state alone; a display text would draw the "1" next
    // to the box.
    EXPECT_FALSE(g.model()->index(0, 5).data(Qt::DisplayRole).isValid());
}

// setRowSelected sets the flag that shows or hides a row and has nothing to do with the selection
// highlighted in the view. Grid rows keep their numbers when others are hidden, whereas model rows
// count only the shown ones.
TEST(Grid, ShownFlagHidesRowsApartFromTheUserSelection)
{
    bmSheet g;
    setupGrid(g);
    fill(g, 5);
    g.setCurrentCell(4, 3);
    // Both flags change while redraw is off, so the view is looked at only once it is back on.
    g.setRedraw(false);
    g.setRowSelected(2, false);
    g.setRowSelected(3, false);
    g.setRedraw(true);
    EXPECT_EQ(g.model()->rowCount(), 3);
    EXPECT_EQ(g.ShownRows(), 3);
    EXPECT_FALSE(g.RowSelected(2));
    EXPECT_TRUE(g.RowSelected(4));
    EXPECT_EQ(g.Row(), 4) << "the current cell follows its row through a refilter";
    EXPECT_EQ(g.Col(), 3);
    // Rows 1, 4 and 5 are all flagged as shown, but SelectedRows reports what the user has
    // selected, which is row 4 alone.
    EXPECT_EQ(g.SelectedRows(), QList<int>{4});
    // Grid rows keep their numbers; the view shows 1, 4, 5.
    EXPECT_EQ(g.model()->index(1, 2).data().toString(), QStringLiteral("Người 4"));
    // A hidden row has no place in the view, so its rectangle is empty even though its cells can
    // still be read and changed.
    EXPECT_TRUE(g.CellRect(2, 3).isEmpty());
    EXPECT_FALSE(g.CellRect(4, 3).isEmpty());
    // Hidden rows still hold their cells and still change.
    g.SetCell(2, 3, QStringLiteral("changed"));
    EXPECT_EQ(g.CellText(2, 3), QStringLiteral("changed"));
    g.setRowSelected(2, true);
    // Only row 3 is still hidden, which leaves four of the five rows in the view.
    EXPECT_EQ(g.model()->rowCount(), 4);
    // Removing a shown row and a hidden row.
    g.RemoveRow(1);
    EXPECT_EQ(g.Rows(), 4);
    // Rows below a removed one move up: the former row 2 is now row 1, and the hidden former row 3
    // is now row 2.
    EXPECT_EQ(g.CellText(1, 3), QStringLiteral("changed"));
    g.RemoveRow(2); // the hidden one
    EXPECT_EQ(g.Rows(), 3);
    // The hidden row was the one removed, so the view's count stays at three while the grid's
    // count drops from four to three.
    EXPECT_EQ(g.model()->rowCount(), 3);
}

// The last argument of SwapRows is the first column to be swapped. Starting at 2 leaves the row
// numbers in column 1 in place, while everything else, hidden or not, changes sides.
TEST(Grid, SwapRowsMovesEveryAttributeAndTheShownFlagButNotColumnOne)
{
    bmSheet g;
    setupGrid(g);
    fill(g, 3);
    g.setCellBackColor(1, 3, Qt::blue);
    // This cell has no text, so the check further down shows that an item number moves even when
    // it stands alone.
    g.setCellItemData(1, 4, 9);
    g.setRowSelected(1, false);
    g.SwapRows(1, 3, 2);
    EXPECT_EQ(g.CellText(1, 1), QStringLiteral("1")) << "the row number stays";
    EXPECT_EQ(g.CellText(3, 1), QStringLiteral("3"));
    EXPECT_EQ(g.CellText(1, 3), QStringLiteral("Người 3"));
    EXPECT_EQ(g.CellText(3, 3), QStringLiteral("Người 1"));
    EXPECT_EQ(g.CellData(3, 3), QStringLiteral("data1"));
    EXPECT_EQ(g.CellBackColor(3, 3), QColor(Qt::blue));
    EXPECT_EQ(g.CellItemData(3, 4), 9);
    EXPECT_TRUE(g.RowSelected(1));
    EXPECT_FALSE(g.RowSelected(3));
    // Former row 1 took its hidden flag along to row 3. The view therefore shows two rows, the
    // first of them grid row 1 with the content of former row 3.
    EXPECT_EQ(g.model()->rowCount(), 2);
    EXPECT_EQ(g.model()->index(0, 2).data().toString(), QStringLiteral("Người 3"));
}

// Exercises filling, filtering, swapping and adding on a large grid, with redraw off during the
// long loops so that the view is not brought up to date after single changes.
TEST(Grid, HundredThousandRowsFillAndFilterInBulk)
{
    bmSheet g;
    setupGrid(g);
    for (int c = 0; c < 4; ++c)
        g.AddColumn(QStringLiteral("Extra%1").arg(c), QStringLiteral("Extra"));
    QElapsedTimer t;
    t.start();
    const int n = 100000;
    g.setRedraw(false);
    // Makes the rows in one step, so the loop below only fills cells.
    g.setRows(n);
    for (int r = 1; r <= n; ++r) {
        g.SetCell(r, 1, QString::number(r));
        g.SetCell(r, 3, QStringLiteral("Tên %1").arg(r));
        // The last digit runs evenly from 0 to 9, and the filter below keeps 5 to 9, which is
        // exactly half: 50,000 of 100,000 rows.
        g.setCellNumber(r, 4, r % 10);
    }
    g.setRedraw(true);
    g.setRedraw(false);
    for (int r = 1; r <= n; ++r)
        g.setRowSelected(r, g.CellNumber(r, 4) > 4);
    g.setRedraw(true);
    EXPECT_EQ(g.model()->rowCount(), n / 2);
    EXPECT_EQ(g.ShownRows(), n / 2);
    // Called without a first column, unlike the swap in the previous test; the first and last rows
    // are the pair furthest apart.
    g.SwapRows(1, n);
    g.AddRow();
    EXPECT_EQ(g.Rows(), n + 1);
    // No limit is asserted; the figure shows when the grid gets slow.
    std::printf("[grid] 100,000 rows filled, filtered and swapped in %lld ms\n", qint64(t.elapsed()));
}

TEST(Grid, AWholeColumnIsTakenAtOnceAndShowsInAnOpenGrid)
{
    bmSheet g;
    setupGrid(g);
    g.setRows(3);
    g.SetCell(2, 3, QStringLiteral("cũ"), QStringLiteral("k2"));
    // Hides row 2 so that the view holds only grid rows 1 and 3, while the texts set below must
    // still reach the hidden row.
    g.setRowSelected(2, false);
    // Attached after the setup, so it counts only what the calls to setColumnTexts raise: one
    // signal each for columns 3 and 1, and none for column 9, which does not exist.
    QSignalSpy changed(g.model(), &QAbstractItemModel::dataChanged);
    // Too many texts are cut to the rows, too few leave the rest empty.
    g.setColumnTexts(3, {QStringLiteral("An"), QStringLiteral("Bình"), QStringLiteral("Chi"), QStringLiteral("Dư")});
    // One text for three rows: row 1 gets it, and rows 2 and 3 end up empty.
    g.setColumnTexts(1, {QStringLiteral("1")});
    g.setColumnTexts(9, {QStringLiteral("no such column")});
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.CellText(2, 3), "Bình");
    EXPECT_EQ(g.CellData(2, 3), "k2") << "the data stays";
    EXPECT_EQ(g.CellText(3, 3), "Chi");
    EXPECT_EQ(g.CellText(1, 1), "1");
    EXPECT_EQ(g.CellText(3, 1), "");
    // The view learns of the change of the rows it shows.
    EXPECT_EQ(changed.size(), 2);
    // With row 2 hidden, model row 1 is grid row 3.
    EXPECT_EQ(g.model()->index(1, 2).data().toString(), "Chi");
}

// Goes through the conditions for opening an editor one by one, and then through the three ways of
// leaving it: Enter moving down, Enter moving along the row, and EndEdit.
TEST(Grid, EditingRaisesTheEventsAndRespectsEditable)
{
    bmSheet g;
    setupGrid(g);
    fill(g, 3);
    g.resize(600, 300);
    // The grid has to be shown, because openEditor accepts only editors that are visible.
    g.show();
    QSignalSpy before(&g, &bmSheet::BeforeEdit);
    QSignalSpy changed(&g, &bmSheet::CellValueChanged);
    QSignalSpy edited(&g, &bmSheet::CellEdited);
    QSignalSpy closed(&g, &bmSheet::EditorClose);

    // Not editable: nothing opens.
    g.setCurrentCell(1, 3);
    EXPECT_FALSE(startEdit(g));
    // A grid that is not editable refuses before asking, so no handler sees a BeforeEdit that
    // could not lead to an edit.
    EXPECT_EQ(before.count(), 0);

    g.setEditable(true);
    // A fixed column never opens.
    g.setCurrentCell(1, 1);
    EXPECT_FALSE(startEdit(g));

    // A handler can refuse an edit.
    auto refuse = QObject::connect(&g, &bmSheet::BeforeEdit, &g, [](int, int, bool *cancel) { *cancel = true; });
    g.setCurrentCell(1, 3);
    EXPECT_FALSE(startEdit(g));
    QObject::disconnect(refuse);
    // The single signal comes from the refused edit just above; the attempt on the fixed column
    // raised none.
    EXPECT_EQ(before.count(), 1);

    // Typing into a text cell and pressing Enter moves down the column.
    ASSERT_TRUE(startEdit(g));
    auto *ed = openEditor<QLineEdit>(g);
    ASSERT_NE(ed, nullptr);
    ed->setText(QStringLiteral("Nguyễn Văn A"));
    QTest::keyClick(ed, Qt::Key_Return);
    // Lets events that are still pending after Enter run before the cell and the current position
    // are read.
    QApplication::processEvents();
    EXPECT_EQ(g.CellText(1, 3), QStringLiteral("Nguyễn Văn A"));
    // One edit must raise CellValueChanged exactly once, with the grid row and column as its
    // arguments, both counted from 1.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 3);
    EXPECT_GE(edited.count(), 1);
    EXPECT_GE(closed.count(), 1);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 3);

    // Along the row, skipping the hidden column.
    g.setMoveDirection(0);
    g.setCurrentCell(2, 3);
    ASSERT_TRUE(startEdit(g));
    ed = openEditor<QLineEdit>(g);
    ASSERT_NE(ed, nullptr);
    ed->setText(QStringLiteral("8"));
    QTest::keyClick(ed, Qt::Key_Return);
    QApplication::processEvents();
    // With move direction 0, Enter goes from column 3 to column 4 instead of to the next row.
    EXPECT_EQ(g.Col(), 4);

    // EndEdit commits an open editor.
    g.setCurrentCell(3, 3);
    ASSERT_TRUE(startEdit(g));
    ed = openEditor<QLineEdit>(g);
    ASSERT_NE(ed, nullptr);
    ed->setText(QStringLiteral("Kết thúc"));
    // No events are processed after this call, so the text must be in the cell by the time EndEdit
    // returns.
    g.EndEdit();
    EXPECT_EQ(g.CellText(3, 3), QStringLiteral("Kết thúc"));
}

// A lookup column works in two ways. Without a list, the grid only raises BeforeEdit and the
// window supplies the editor; with a list from setColCombo, the grid opens a combo itself and
// writes both the text and the key of the chosen item.
TEST(Grid, LookupCellsUseTheColumnListOrTheWindowsOwnEditor)
{
    bmSheet g;
    setupGrid(g);
    fill(g, 2);
    g.resize(600, 300);
    g.show();
    g.setEditable(true);
    QSignalSpy changed(&g, &bmSheet::CellChanged);
    QSignalSpy closed(&g, &bmSheet::EditorClose);

    // Without a list the window lays its own editor over the cell: only BeforeEdit.
    QSignalSpy before(&g, &bmSheet::BeforeEdit);
    g.setCurrentCell(1, 5);
    EXPECT_FALSE(startEdit(g));
    ASSERT_EQ(before.count(), 1);
    // The second argument of the signal is the column, which tells the window which cell to lay
    // its editor over.
    EXPECT_EQ(before.at(0).at(1).toInt(), 5);
    g.setRedraw(false);
    // Writing from code raises no CellChanged: the count below is still 1 after the later choice
    // from the list.
    g.SetCell(1, 5, QStringLiteral("Tày"), QStringLiteral("02"));
    g.setRedraw(true);
    // EndEdit raises EditorClose even though the grid itself had no editor open, so a window that
    // laid its own over the cell is told as well.
    g.EndEdit();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(g.CellData(1, 5), QStringLiteral("02"));

    // With a list the cell takes the chosen item's text and key at once.
    bmTxCombo list;
    list.AddItem(QStringLiteral("Kinh"), -1, false, -1, QStringLiteral("01"));
    list.AddItem(QStringLiteral("Tày"), -1, false, -1, QStringLiteral("02"));
    g.setColCombo(5, &list);
    g.setCurrentCell(2, 5);
    ASSERT_TRUE(startEdit(g));
    auto *ed = openEditor<bmTxCombo>(g);
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->ListCount(), 2);
    // The cell in row 2 is still empty, so the combo opens with nothing chosen.
    EXPECT_EQ(ed->ListIndex(), -1);
    ed->setListIndex(1);
    // Emitted by the test to stand for the user's pick; it makes the grid take the item, and no
    // EndEdit is needed.
    emit ed->Click();
    QApplication::processEvents();
    EXPECT_EQ(g.CellText(2, 5), QStringLiteral("Tày"));
    EXPECT_EQ(g.CellData(2, 5), QStringLiteral("02"));
    EXPECT_EQ(changed.count(), 1);

    // Tick boxes toggle through the model as the user clicks them.
    EXPECT_TRUE(g.model()->flags(g.model()->index(0, 5)) & Qt::ItemIsUserCheckable);
    // Setting the check state stores "1" in the cell and raises CellChanged like a choice from a
    // list, bringing the count to 2.
    g.model()->setData(g.model()->index(0, 5), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(g.CellText(1, 6), QStringLiteral("1"));
    EXPECT_EQ(changed.count(), 2);
    // Without editing, the cell loses its checkable flag, so a click can no longer change the
    // tick.
    g.setEditable(false);
    EXPECT_FALSE(g.model()->flags(g.model()->index(0, 5)) & Qt::ItemIsUserCheckable);
}

// A list window's lookup lists are made only when a cell of their column is
// first edited, and kept for the next edit.
TEST(Grid, ALookupColumnsListIsMadeWhenFirstEdited)
{
    bmSheet g;
    setupGrid(g);
    fill(g, 2);
    g.resize(600, 300);
    g.show();
    g.setEditable(true);
    int made = 0;
    bmTxCombo list;
    list.AddItem(QStringLiteral("Kinh"), -1, false, -1, QStringLiteral("01"));
    list.AddItem(QStringLiteral("Tày"), -1, false, -1, QStringLiteral("02"));
    // The maker hands out a pointer to a list that the test owns, so the list has to live as long
    // as the grid may open it.
    g.setColComboMaker(5, [&] {
        ++made;
        return &list;
    });
    // Registering the maker must not call it; the list is built only when an edit needs it.
    EXPECT_EQ(made, 0);
    // Row 1 picks item 0 with key 01 and row 2 picks item 1 with key 02. The second edit has to
    // reuse the list, so the maker has still run only once after both.
    for (const int row : {1, 2}) {
        g.setCurrentCell(row, 5);
        ASSERT_TRUE(startEdit(g));
        auto *ed = openEditor<bmTxCombo>(g);
        ASSERT_NE(ed, nullptr);
        EXPECT_EQ(ed->ListCount(), 2);
        ed->setListIndex(row - 1);
        emit ed->Click();
        QApplication::processEvents();
        EXPECT_EQ(g.CellData(row, 5), row == 1 ? QStringLiteral("01") : QStringLiteral("02"));
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(g.ColCombo(5), &list);
}

// Covers what a window needs for its menus and for copying: the column under a right click on the
// header, the cell under a right press, and the text handed to the clipboard.
TEST(Grid, HeaderRightClickRightPressAndClipboardText)
{
    bmSheet g;
    setupGrid(g);
    fill(g, 3);
    g.resize(600, 300);
    g.show();
    QSignalSpy header(&g, &bmSheet::HeaderRightClick);
    QSignalSpy rowChange(&g, &bmSheet::RowChange);
    // Section 3 of the header is grid column 4, the number the signal has to report. The 5 pixels
    // put the point inside the section instead of on its edge.
    const int x = g.horizontalHeader()->sectionViewportPosition(3) + 5;
    emit g.horizontalHeader()->customContextMenuRequested(QPoint(x, 5));
    ASSERT_EQ(header.count(), 1);
    EXPECT_EQ(header.at(0).at(0).toInt(), 4);

    // A right press makes the cell under the pointer current.
    const QRect cell = g.visualRect(g.model()->index(2, 2));
    QTest::mousePress(g.viewport(), Qt::RightButton, {}, cell.center());
    // The model index (2, 2) that was pressed is grid row 3, column 3.
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 3);
    ASSERT_GE(rowChange.count(), 1);
    // Only the last signal is checked, since earlier moves of the current cell may have raised the
    // same one.
    EXPECT_EQ(rowChange.last().at(0).toInt(), 3);

    g.setRowSelected(2, false);
    // With nothing selected, the text covers the headers and the shown rows, leaving out hidden
    // row 2 and the hidden MaSV column. Empty cells keep their tabs so that the columns stay
    // aligned, and each line ends in CR LF.
    g.clearSelection();
    EXPECT_EQ(g.ClipboardText(), QStringLiteral("Stt\tHọ tên\tĐiểm\tDân tộc\tNữ\r\n"
                                                "1\tNgười 1\t\t\t\r\n"
                                                "3\tNgười 3\t\t\t\r\n"));
}

// Checks the header's settings first and then ElidedCaption on its own, which shortens a caption
// to a given width line by line.
TEST(Grid, NarrowHeaderShowsTheCaptionStartWithTheWholeCaptionAsTip)
{
    bmSheet g;
    setupGrid(g);
    g.setColCaption(3, QStringLiteral("Số tín chỉ"));
    g.setColWidth(3, 40);
    // Elided at the end ("Số…"), not centred and cut at both ends ("ố tín c").
    EXPECT_EQ(g.horizontalHeader()->textElideMode(), Qt::ElideRight);
    // The tip carries the whole caption, which the narrowed column can no longer show.
    EXPECT_EQ(g.model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("Số tín chỉ"));
    const QFontMetrics m(g.horizontalHeader()->font());
    // Measured from the font in use instead of a fixed number of pixels, so that the first words
    // fit and the full caption does not, whatever font the machine has.
    const int room = m.horizontalAdvance(QStringLiteral("Số tín")) + 2;
    struct Case {
        QString caption;
        int width;
        QString shown; // empty: elided, to be checked by its start
    } cases[] = {
        {QStringLiteral("Số tín chỉ"), 1000, QStringLiteral("Số tín chỉ")},
        {QStringLiteral("Số tín chỉ"), room, QString()},
        // Each line of a two-line caption on its own.
        {QStringLiteral("Số tín\nchỉ tích lũy"), room, QString()},
    };
    for (const Case &c : cases) {
        const QString shown = bmSheet::ElidedCaption(c.caption, m, c.width);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(shown, c.shown);
            continue;
        }
        // Both texts are split at line breaks so that shortened and whole lines can be compared in
        // pairs; the count must match, or a line was lost or joined to another.
        const QStringList lines = shown.split(QLatin1Char('\n')), whole = c.caption.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), whole.size()) << c.caption.toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            EXPECT_LE(m.horizontalAdvance(lines.at(i)), c.width) << lines.at(i).toStdString();
            // A line that fits comes back whole and without an ellipsis, such as the first line of
            // the caption with two lines.
            if (lines.at(i) == whole.at(i))
                continue;
            // 0x2026 is the ellipsis character. With it taken off, the rest has to be the
            // beginning of the original line, which proves that the cut was made at the end.
            EXPECT_TRUE(lines.at(i).endsWith(QChar(0x2026))) << lines.at(i).toStdString();
            EXPECT_TRUE(whole.at(i).startsWith(lines.at(i).chopped(1))) << lines.at(i).toStdString();
        }
    }
}

// The grid draws its plain cells itself: they look exactly as the style
// draws them, whatever their alignment, colours, selection, width or font.
TEST(Grid, CellsLookAsTheStyleDrawsThem)
{
    bmSheet g;
    setupGrid(g);
    g.setEditable(true);
    g.resize(420, 260);
    // Includes an empty text, accents above and below the letters, a double blank and a tab, where
    // drawing by hand could easily differ from the style.
    const QString texts[] = {QStringLiteral("Nguyễn Thị Thanh Hương"), QStringLiteral("Lê Ư"), QString(), QStringLiteral("7.25"),
                             QStringLiteral("Kinh"), QStringLiteral("1"), QStringLiteral("Đặng  Văn\tBình")};
    for (int r = 1; r <= 7; ++r) {
        g.AddRow();
        g.SetCell(r, 1, QString::number(r));
        g.SetCell(r, 3, texts[r - 1]);
        // The shifted index spreads the same seven texts over three columns: row 1 shows texts 0,
        // 3 and 5. Each text thus appears once in each column, under that column's alignment.
        g.SetCell(r, 4, texts[(r + 2) % 7]);
        g.SetCell(r, 5, texts[(r + 4) % 7]);
        g.SetCell(r, 6, r % 2 ? QStringLiteral("1") : QStringLiteral("0"));
    }
    g.setCellBackColor(2, 3, QColor(255, 255, 160));
    g.setCellForeColor(3, 3, Qt::red);
    g.setCellForeColor(4, 4, Qt::blue);
    g.setColWidth(4, 34); // the number elided
    g.setColAlignment(5, bmSheet::AlignRight);
    // These are model rows 4 and 5 over all six columns, which are grid rows 5 and 6.
    g.selectionModel()->select(QItemSelection(g.model()->index(4, 0), g.model()->index(5, 5)), QItemSelectionModel::Select);
    g.setCurrentIndex(g.model()->index(1, 2));
    QFont bold = g.font();
    bold.setBold(true);
    for (const QFont &font : {g.font(), bold}) {
        g.setFont(font);
        g.show();
        QCoreApplication::processEvents();
        // Kept so that it can be put back: the next font has to be drawn by the grid's own
        // delegate again, and the plain one is destroyed at the end of this round.
        QAbstractItemDelegate *own = g.itemDelegate();
        const QImage drawn = g.viewport()->grab().toImage();
        QStyledItemDelegate plain;
        g.setItemDelegate(&plain);
        const QImage styled = g.viewport()->grab().toImage();
        g.setItemDelegate(own);
        // Compares the two images pixel by pixel; on a difference the message tells whether it was
        // the bold font.
        EXPECT_EQ(drawn, styled) << font.bold();
    }
}

// Follows items through adding, finding and choosing, then does the same for a combo with tick
// boxes. An item carries its shown text, a key and a number, and FindItem's second argument names
// which of them is searched.
TEST(Combo, ItemsCarryTextKeyDataAndTicks)
{
    bmTxCombo c;
    EXPECT_EQ(c.ListIndex(), -1);
    c.AddItem(QStringLiteral("2012 - 2013"), -1, false, -1, QStringLiteral("12"), 7);
    c.AddItem(QStringLiteral("- Học kỳ 1"), -1, false, -1, QStringLiteral("121"));
    // Position 0 puts this item in front, while -1 appends. The items added before it move down,
    // so the one with key 12 is now at index 1.
    c.AddItem(QStringLiteral("Đầu"), 0, false, -1, QStringLiteral("A"));
    EXPECT_EQ(c.ListIndex(), -1) << "adding chooses nothing";
    EXPECT_EQ(c.ListCount(), 3);
    EXPECT_EQ(c.List(0), QStringLiteral("Đầu"));
    EXPECT_EQ(c.ItemText(1), QStringLiteral("12"));
    EXPECT_EQ(c.ItemData(1), 7);
    EXPECT_EQ(c.FindItem(QStringLiteral("121"), bmTxCombo::bmSItemText), 2);
    EXPECT_EQ(c.FindItem(QStringLiteral("a"), bmTxCombo::bmSItemText), 0) << "keys match in any case";
    EXPECT_EQ(c.FindItem(QStringLiteral("- HỌC KỲ 1"), bmTxCombo::bmSText), 2);
    // The number is searched for as text, so "7" finds the item whose data is 7.
    EXPECT_EQ(c.FindItem(QStringLiteral("7"), bmTxCombo::bmSItemData), 1);
    EXPECT_EQ(c.FindItem(QStringLiteral("99"), bmTxCombo::bmSItemText), -1);
    // With nothing chosen, the key of the selection is empty.
    EXPECT_EQ(c.SelItemText(), QString());
    c.setListIndex(2);
    EXPECT_EQ(c.SelItemText(), QStringLiteral("121"));
    EXPECT_EQ(c.Text(), QStringLiteral("- Học kỳ 1"));
    // An index past the end clears the choice instead of keeping the former item.
    c.setListIndex(9);
    EXPECT_EQ(c.ListIndex(), -1);
    // The shown text can be set without choosing an item, which a window can use as a prompt.
    c.setText(QStringLiteral("Chọn năm"));
    EXPECT_EQ(c.Text(), QStringLiteral("Chọn năm"));
    c.Clear();
    EXPECT_EQ(c.ListCount(), 0);
    EXPECT_EQ(c.ListIndex(), -1);

    bmTxCombo users;
    users.setCheckBoxes(true);
    users.AddItem(QStringLiteral("admin - Quản trị"), -1, true, -1, QStringLiteral("admin"), 1);
    users.AddItem(QStringLiteral("lan"), -1, false, -1, QStringLiteral("lan"), 0);
    users.setText(QStringLiteral("Chọn user"));
    EXPECT_TRUE(users.Checked(0));
    EXPECT_FALSE(users.Checked(1));
    users.setChecked(1, true);
    // The first item was ticked when it was added and the second by code, and both are listed by
    // index.
    EXPECT_EQ(users.CheckedItems(), (QList<int>{0, 1}));
    // Ticking items leaves the shown text alone, so the prompt set before stays visible.
    EXPECT_EQ(users.Text(), QStringLiteral("Chọn user"));
}

// AddNode returns a number by which the node is addressed from then on, and 0 stands for no node:
// as a parent it makes a root, and as a result it means not found or not added.
TEST(Tree, NodesAreAddressedByNumberAndKey)
{
    bmTreeView t;
    bmImageList *images = bmImageList::treeImages(&t);
    EXPECT_EQ(images->Count(), 6);
    t.setImageList(images);
    const int root = t.AddNode(0, 0, QStringLiteral("R"), QStringLiteral("Lớp"), 1, 1);
    const int c = t.AddNode(root, 0, QStringLiteral("C"), QStringLiteral("Đại học"), 2, 2);
    const int a = t.AddNode(c, 0, QStringLiteral("C12"), QStringLiteral("K12"), 3, 4);
    const int b = t.AddNode(c, 0, QStringLiteral("C13"), QStringLiteral("K13"), 3, 4);
    const int leaf = t.AddNode(a, 0, QStringLiteral("C12ABC"), QStringLiteral("Ngành"), 5, 6);
    // A key already in the tree is refused with 0 and the existing node is left as it was: C13
    // still leads to b, and the parent still has two children.
    EXPECT_EQ(t.AddNode(c, 0, QStringLiteral("C13"), QStringLiteral("again")), 0) << "keys are unique";
    EXPECT_EQ(t.FindKey(QStringLiteral("C13")), b);
    EXPECT_EQ(t.FindKey(QStringLiteral("nope")), 0);
    EXPECT_TRUE(t.KeyExists(QStringLiteral("C12ABC")));
    EXPECT_EQ(t.NodeKey(leaf), QStringLiteral("C12ABC"));
    EXPECT_EQ(t.NodeText(a), QStringLiteral("K12"));
    EXPECT_EQ(t.Children(c), 2);
    EXPECT_EQ(t.Child(c), a);
    EXPECT_EQ(t.FirstSibling(b), a);
    EXPECT_EQ(t.NextSibling(a), b);
    EXPECT_EQ(t.NextSibling(b), 0);
    EXPECT_EQ(t.Parent(leaf), a);
    // Levels count from 0 at the root, so three steps down from it give 3.
    EXPECT_EQ(t.Level(leaf), 3);
    EXPECT_EQ(t.Child(leaf), 0);
    t.setExpanded(leaf, true);
    EXPECT_TRUE(t.Expanded(a)) << "opening a node opens its ancestors";
    EXPECT_TRUE(t.Expanded(root));
    // The second colour is an invalid QColor, which sets no colour of its own; the check is on the
    // font.
    t.SetNodeStyle(a, QColor(0, 0, 255), QColor(), QFont(QStringLiteral("Tahoma"), 9, QFont::Bold));
    EXPECT_TRUE(t.item(a)->font(0).bold());
    t.setSelectedNode(b);
    EXPECT_EQ(t.SelectedNode(), b);
    t.RemoveNode(a);
    EXPECT_EQ(t.FindKey(QStringLiteral("C12ABC")), 0) << "the subtree's keys go with it";
    EXPECT_EQ(t.Children(c), 1);
    // Removing a also removed the leaf below it, so three of the five nodes remain.
    EXPECT_EQ(t.NodeCount(), 3);
    t.Clear();
    EXPECT_EQ(t.NodeCount(), 0);
    EXPECT_EQ(t.FindKey(QStringLiteral("R")), 0);
}

// NamesWidth is a kept value and has to be dropped or renewed whenever the names in sight change.
// Each step makes one such change and compares the kept value with a fresh measurement.
TEST(Tree, TheKeptWidthOfTheNamesFollowsEveryChangeOfWhatIsInSight)
{
    bmTreeView t;
    t.resize(200, 300);
    t.show();
    const int root = t.AddNode(0, 0, QStringLiteral("0"), QStringLiteral("Tổ chức"));
    const int a = t.AddNode(root, 0, QStringLiteral("A"), QStringLiteral("Kinh tế"));
    int b = 0;
    // QTreeView makes sizeHintForColumn protected, while it is public in QAbstractItemView, so the
    // cast allows the call and the override still does the measuring.
    const auto measured = [&t] { return static_cast<const QAbstractItemView &>(t).sizeHintForColumn(0); };
    // The steps run in this order on the same tree, each starting from what the one before left:
    // node a, for instance, has to be lengthened and set in bold before it is removed.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"a node opened", [&] { t.setExpanded(root, true); }},
        {"a longer name added in sight", [&] { b = t.AddNode(root, 0, QStringLiteral("B"), QStringLiteral("Khoa Công nghệ thông tin và truyền thông")); }},
        {"a node closed", [&] { t.setExpanded(root, false); }},
        {"opened again", [&] { t.setExpanded(root, true); }},
        {"a name made longer", [&] { t.setNodeText(a, QStringLiteral("Kinh tế và quản trị kinh doanh quốc tế, khoa sau đại học")); }},
        {"a bold font", [&] { t.SetNodeStyle(a, QColor(), QColor(), QFont(QStringLiteral("Tahoma"), 14, QFont::Bold)); }},
        {"a node removed", [&] { t.RemoveNode(a); }},
        {"the tree's font", [&] { t.setFont(QFont(QStringLiteral("Tahoma"), 16)); }},
        {"the tree made narrower", [&] { t.resize(120, 300); }},
        {"the tree made lower", [&] { t.resize(120, 40); }},
        {"a build with redraw off", [&] {
             t.Clear();
             // Nodes are added and opened with redraw off, so the kept width has to be right once
             // redraw is turned on again.
             t.setRedraw(false);
             const int top = t.AddNode(0, 0, QStringLiteral("0"), QStringLiteral("Tổ chức"));
             t.AddNode(top, 0, QStringLiteral("Z"), QStringLiteral("Phòng đào tạo sau đại học và hợp tác quốc tế"));
             t.setExpanded(top, true);
             t.setRedraw(true);
         }},
    };
    // Compared once before the first change, so that a width is already kept and a step that fails
    // to renew it shows up.
    EXPECT_EQ(t.NamesWidth(), measured());
    for (const auto &[what, change] : changes) {
        change();
        // Lets pending layout and resize events run, so that both widths are taken from the
        // settled view.
        QCoreApplication::processEvents();
        EXPECT_EQ(t.NamesWidth(), measured()) << what;
    }
}

// A pane made wider or narrower draws its tree once, not again on the view's
// own timer after it has been drawn.
TEST(Tree, AResizedTreeIsDrawnOnce)
{
    // Counts the paint events reaching the viewport. The filter returns false, so the tree still
    // receives them and draws as usual.
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::Paint;
            return false;
        }
    } paints;
    bmTreeView t;
    const int root = t.AddNode(0, 0, QStringLiteral("0"), QStringLiteral("Tổ chức"));
    for (int i = 0; i < 40; ++i)
        t.AddNode(root, 0, QString::number(i + 1), QStringLiteral("Khoa %1").arg(i + 1));
    t.setExpanded(root, true);
    t.resize(200, 300);
    t.show();
    // Lets the drawing caused by show finish before the filter is installed, so that it is not
    // counted.
    QTest::qWait(30);
    t.viewport()->installEventFilter(&paints);
    for (const int width : {320, 150}) {
        paints.count = 0;
        t.resize(width, 300);
        // Waits so that a second, delayed drawing has time to arrive; counting straight after the
        // resize would miss it.
        QTest::qWait(30);
        EXPECT_EQ(paints.count, 1) << width;
    }
}

// A tick belongs to the node and not to the box, so it can be set while boxes are off and outlives
// hiding them. NodeCheck is meant for the user's clicks, and ticks set by code must not raise it.
TEST(Tree, TicksStayWhileBoxesAreHiddenAndOnlyTheUsersRaiseNodeCheck)
{
    bmTreeView t;
    const int root = t.AddNode(0, 0, QStringLiteral("0"), QStringLiteral("Tổ chức"));
    const int a = t.AddNode(root, 0, QStringLiteral("KTO"), QStringLiteral("Kinh tế"));
    const int b = t.AddNode(a, 0, QStringLiteral("BMT"), QStringLiteral("Toán"));
    int raised = 0;
    QObject::connect(&t, &bmTreeView::NodeCheck, &t, [&](int node) {
        // Only the node clicked may be reported; a signal for b, which CheckChildren ticks, would
        // fail here.
        EXPECT_EQ(node, a);
        ++raised;
    });
    t.setChecked(a, true);
    EXPECT_TRUE(t.Checked(a));
    // The tick is remembered, but the item must carry no check state while boxes are off, since Qt
    // draws a box as soon as there is one.
    EXPECT_FALSE(t.item(a)->data(0, Qt::CheckStateRole).isValid()) << "no box while boxes are off";
    t.setCheckBoxes(true);
    EXPECT_EQ(t.item(a)->checkState(0), Qt::Checked);
    EXPECT_EQ(t.item(b)->checkState(0), Qt::Unchecked);
    // Passes the tick of a on to the node below it.
    t.CheckChildren(a);
    EXPECT_TRUE(t.Checked(b));
    EXPECT_EQ(raised, 0) << "ticks given by code raise nothing";
    t.item(a)->setCheckState(0, Qt::Unchecked); // as a click on the box does
    EXPECT_EQ(raised, 1);
    // The user's click has to reach the remembered tick as well, not only the box on the screen.
    EXPECT_FALSE(t.Checked(a));
    t.setCheckBoxes(false);
    EXPECT_TRUE(t.Checked(b));
    // Added while boxes are off, so it has to get an unticked box when they are turned on, while b
    // shows the tick it kept.
    const int c = t.AddNode(root, 0, QStringLiteral("KXD"), QStringLiteral("Xây dựng"));
    t.setCheckBoxes(true);
    EXPECT_EQ(t.item(c)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(t.item(b)->checkState(0), Qt::Checked);
}

} // namespace
