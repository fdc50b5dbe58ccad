// Grid sort and column filters: the exchange order, the sort and filter
// dialogs, the value lists and the filters kept per window in the local file.
#include "MessageBoxes.h"
#include "shared/Globals.h"
#include "shared/controls/bmLabel.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/ExchangeOrder.h"
#include "shared/grid/frmFilterGrid.h"
#include "shared/grid/frmSapxepGrid.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "startup/modSchema.h"

#include <gtest/gtest.h>
#include <QRadioButton>
#include <QWidget>
#include <random>

namespace grid_sort_filter_test {

// A list grid: Stt, a hidden code, name, mark, birth date.
void listGrid(bmSheet &g, const QStringList &names, const QStringList &marks, const QStringList &dates = {})
{
    // The calls below fix the column numbers the tests use: 1 row number, 2 hidden code, 3 name, 4
    // mark, 5 birth date. Adding or moving a column here shifts the numbers in the tests that use
    // this helper.
    g.ClearRows(true);
    g.AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    // Width 0 and the false flag keep the code out of sight; the sort dialog test relies on this
    // column not being offered as a key.
    g.AddColumn(QStringLiteral("MaSV"), QStringLiteral("Mã"), bmSheet::AlignLeft, 0, false, bmSheet::KindFixedText);
    g.AddColumn(QStringLiteral("Ten"), QStringLiteral("Tên"), bmSheet::AlignLeft, 120, true, bmSheet::KindFixedText);
    // The kind given to a column decides how its texts compare when sorted or filtered: this one
    // by numeric value, the next by calendar date, the name as text.
    g.AddColumn(QStringLiteral("Diem"), QStringLiteral("Điểm"), bmSheet::AlignRight, 50, true, bmSheet::KindFixedNumber);
    g.AddColumn(QStringLiteral("Ngaysinh"), QStringLiteral("Ngày sinh"), bmSheet::AlignCenter, 80, true,
                bmSheet::KindFixedDate);
    // Grid rows count from 1 and the lists from 0, hence r - 1. The names set the row count; a
    // shorter marks or dates list is allowed, because value() gives an empty string past its end,
    // so those cells stay blank.
    for (int r = 1; r <= names.size(); ++r) {
        g.AddRow();
        g.SetCell(r, 1, QString::number(r));
        // The cell gets both a text and separate data, so a test can check that the two travel
        // together when the row moves.
        g.SetCell(r, 2, QStringLiteral("SV%1").arg(r), QStringLiteral("code%1").arg(r));
        g.SetCell(r, 3, names.value(r - 1));
        g.SetCell(r, 4, marks.value(r - 1));
        g.SetCell(r, 5, dates.value(r - 1));
    }
}

// Reads a column from top to bottom, rows hidden by a filter included; shownColumn is the one that
// leaves those out.
QStringList column(const bmSheet &g, int col)
{
    QStringList out;
    for (int r = 1; r <= g.Rows(); ++r)
        out << g.CellText(r, col);
    return out;
}

// A row counts as shown when its selected flag is set, the same flag a filter clears to hide it.
QStringList shownColumn(const bmSheet &g, int col)
{
    QStringList out;
    for (int r = 1; r <= g.Rows(); ++r)
        if (g.RowSelected(r))
            out << g.CellText(r, col);
    return out;
}

// ----- the exchange order -----

TEST(GridSortOrder, MatchesTheExchangeProcedureOnRandomKeys)
{
    // Ties, several criteria and keys that cannot be compared (invalid dates)
    // at every level: the fast order must be the procedure's, pair by pair.
    std::mt19937 rng(20101205);
    // The fixed seed makes each run repeatable, so the run number printed on failure leads back to
    // the same keys. Every fourth run may have up to 50 rows, the others up to 12.
    for (int run = 0; run < 4000; ++run) {
        const int n = 1 + int(rng() % (run % 4 == 0 ? 50 : 12));
        const int criteria = 1 + int(rng() % 3);
        // Indexed by criterion first and row second. A rank is a small number standing for the
        // key's place among the keys, and -1 marks a key that cannot be compared.
        std::vector<std::vector<int>> ranks(static_cast<size_t>(criteria), std::vector<int>(static_cast<size_t>(n)));
        for (auto &rank : ranks) {
            // At most four different ranks over as many as 50 rows make ties common; with one
            // distinct value all the valid keys tie, which leaves the decision to the next
            // criterion.
            const int distinct = 1 + int(rng() % 4);
            // About a third of the criteria contain invalid keys, and in those about a third of
            // the rows get -1, so valid and invalid keys stand side by side.
            const bool withInvalid = rng() % 3 == 0;
            for (int &r : rank)
                r = withInvalid && rng() % 3 == 0 ? -1 : int(rng() % unsigned(distinct));
        }
        // The slower exchange procedure serves as the reference. ASSERT ends the test at the first
        // difference, so one faulty rule does not print thousands of failures.
        ASSERT_EQ(gridsort::exchangeOrder(ranks, n), gridsort::exchangeOrderByExchange(ranks, n)) << "run " << run;
    }
}

// ----- sorting the grid -----

TEST(GridSort, EqualKeysComeOutInTheProceduresOrder)
{
    // Keys 2, 2', 1 ascending give 1, 2', 2: the sort is not stable.
    bmSheet g;
    // Exchanging the first row with the third brings 1 to the top and carries the first 2 to the
    // bottom, behind 2'. The two equal keys are then compared and left alone, which gives 1, 2',
    // 2. A stable sort would fail here.
    listGrid(g, {QStringLiteral("hai"), QStringLiteral("hai phẩy"), QStringLiteral("một")},
             {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("1")});
    modGrid::SapxepGrid(&g, 4, true);
    EXPECT_EQ(column(g, 3), (QStringList{QStringLiteral("một"), QStringLiteral("hai phẩy"), QStringLiteral("hai")}));
    // The row number column does not travel with its row: it still reads 1, 2, 3 from the top
    // after the sort.
    EXPECT_EQ(column(g, 1), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

// Every attribute is set on row 1, whose name sorts last, so after the sort all of them have to be
// found on row 3. An attribute left behind would show up on the wrong student.
TEST(GridSort, RowsCarryEveryAttributeButTheRowNumber)
{
    bmSheet g;
    listGrid(g, {QStringLiteral("Cúc"), QStringLiteral("An"), QStringLiteral("Bình")}, {QStringLiteral("7"), QStringLiteral("5"), QStringLiteral("9")});
    g.setCellBackColor(1, 3, Qt::yellow);
    g.setCellItemData(1, 4, 42);
    g.setCellStyle(1, 4, 3);
    g.setCellLocked(1, 3);
    g.setRowSelected(1, false); // hidden by a filter
    modGrid::SapxepGrid(&g, 3, true);
    EXPECT_EQ(column(g, 3), (QStringList{QStringLiteral("An"), QStringLiteral("Bình"), QStringLiteral("Cúc")}));
    EXPECT_EQ(column(g, 2), (QStringList{QStringLiteral("SV2"), QStringLiteral("SV3"), QStringLiteral("SV1")}));
    // The code's cell data has to arrive with its text, because code that identifies a row by the
    // data would otherwise pick another one.
    EXPECT_EQ(g.CellData(3, 2), QStringLiteral("code1"));
    EXPECT_EQ(g.CellBackColor(3, 3), QColor(Qt::yellow));
    EXPECT_EQ(g.CellItemData(3, 4), 42);
    EXPECT_EQ(g.CellStyle(3, 4), 3);
    EXPECT_TRUE(g.CellLocked(3, 3));
    // The hidden state moves too, so sorting a filtered grid keeps the same records hidden; row 1,
    // where the flag was cleared, now holds a shown record.
    EXPECT_FALSE(g.RowSelected(3));
    EXPECT_TRUE(g.RowSelected(1));
    EXPECT_EQ(column(g, 1), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

TEST(GridSort, KeysByColumnClass)
{
    // Whichever column is sorted, the result is checked through the names, so in the number and
    // date cases the names are just row labels. The text in what tells the cases apart on failure.
    struct Case {
        const char *what;
        int col;
        bool ascending;
        QStringList names, marks, dates;
        QStringList expectedNames;
    };
    const QStringList five{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")};
    // The first case needs the Vietnamese order: Ă follows A and Đ follows D, where plain
    // character codes would put both after every unaccented letter. In the second, descending
    // order gives 1234, 10.5, 9, 0, -3: the comma groups thousands and "abc" counts as 0, so it
    // lands between 9 and -3.
    const Case cases[] = {
        {"Vietnamese alphabet, letter case ignored", 3, true,
         {QStringLiteral("Đức"), QStringLiteral("an"), QStringLiteral("Bình"), QStringLiteral("Ăn"), QStringLiteral("Dũng")},
         {},
         {},
         {QStringLiteral("an"), QStringLiteral("Ăn"), QStringLiteral("Bình"), QStringLiteral("Dũng"), QStringLiteral("Đức")}},
        {"numbers by value whatever their text", 4, false, five,
         {QStringLiteral("9"), QStringLiteral("1,234"), QStringLiteral("10.5"), QStringLiteral("abc"), QStringLiteral("-3")},
         {},
         {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("e")}},
        {"dates as dates; empty and invalid ones keep their places", 5, true, five, {},
         {QStringLiteral("05/03/2001"), QString(), QStringLiteral("1/2/2000"), QStringLiteral("31/02/2001"), QStringLiteral("10/10/1999")},
         {QStringLiteral("e"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("a")}},
    };
    for (const Case &c : cases) {
        // A new grid for each case, so neither columns nor row order carry over from the one
        // before.
        bmSheet g;
        listGrid(g, c.names, c.marks, c.dates);
        // In the date case rows b (empty) and d (31 February) never compare, so they stay second
        // and fourth. The first row trades a for c and then c for e; the third place then trades a
        // for c. The outcome is e, b, c, d, a.
        modGrid::SapxepGrid(&g, c.col, c.ascending);
        EXPECT_EQ(column(g, 3), c.expectedNames) << c.what;
    }
}

TEST(GridSort, LaterCriteriaBreakTiesAndNumbersCompareInSinglePrecision)
{
    bmSheet g;
    // 16777216 is 2 to the power 24, where single precision stops holding every whole number:
    // 16777217 rounds to 16777216, so the two marks are equal as keys although their texts differ.
    listGrid(g, {QStringLiteral("Bình"), QStringLiteral("An"), QStringLiteral("Bình"), QStringLiteral("An")},
             {QStringLiteral("16777217"), QStringLiteral("3"), QStringLiteral("16777216"), QStringLiteral("8")});
    // Name ascending, then mark descending; the two marks of Bình are one
    // single-precision value, so they tie and the procedure's order holds.
    modGrid::SapxepGrid(&g, 3, true, 4, false);
    // Among the two rows sharing the first name, 8 precedes 3 because the second criterion is
    // descending. The tied pair has changed places through the exchanges made for the other rows,
    // not through its marks.
    EXPECT_EQ(column(g, 4), (QStringList{QStringLiteral("8"), QStringLiteral("3"), QStringLiteral("16777216"),
                                          QStringLiteral("16777217")}));
    // Sorted again by the same criteria, the rows need no exchange, so the order returned is the
    // row numbers unchanged. The tied pair does not flip back on a second sort.
    EXPECT_EQ(modGrid::SortOrder(&g, {{3, true}, {4, false}}), (QVector<int>{1, 2, 3, 4}));
}

TEST(GridSort, DialogOffersShownColumnsAndChainsItsCriteria)
{
    Boxes boxes;
    bmSheet g;
    listGrid(g, {QStringLiteral("Cúc"), QStringLiteral("An"), QStringLiteral("Bình")}, {QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("9")});
    g.setColCaption(4, QStringLiteral("Điểm (*)"));
    // The dialog is given no grid in its constructor and takes it from this global, so it has to
    // be set first.
    gGrid = &g;
    frmSapxepGrid dlg;
    // Name, mark and birth date remain, at list positions 0, 1 and 2. ASSERT guards the reads by
    // position that follow.
    ASSERT_EQ(dlg.cboTC[0]->ListCount(), 3); // Stt and the hidden code are no keys
    EXPECT_EQ(dlg.cboTC[0]->List(0), QStringLiteral("Tên"));
    EXPECT_EQ(dlg.cboTC[0]->List(1), QStringLiteral("Điểm (*)"));
    // The item data holds the grid column, which differs from the list position: position 1 is
    // column 4.
    EXPECT_EQ(dlg.cboTC[0]->ItemData(1), 4);
    // A criterion opens once the one before it has been chosen, so criteria cannot have gaps.
    EXPECT_FALSE(dlg.cboTC[1]->isEnabled());
    EXPECT_FALSE(dlg.optGiam[2]->isEnabled());

    dlg.cmdOK_Click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Chưa chọn tiêu chuẩn để sắp xếp.")});

    dlg.cboTC[0]->setListIndex(1);
    emit dlg.cboTC[0]->Click();
    ASSERT_TRUE(dlg.cboTC[1]->isEnabled());
    dlg.cboTC[1]->setListIndex(0);
    emit dlg.cboTC[1]->Click();
    EXPECT_TRUE(dlg.cboTC[2]->isEnabled());
    dlg.cboTC[2]->setListIndex(2);
    // Clearing the first criterion clears and closes the two after it.
    dlg.cboTC[0]->setListIndex(-1);
    // No Click is emitted for the clearing, so the reset of the later criteria has to follow from
    // the index change itself.
    EXPECT_EQ(dlg.cboTC[1]->ListIndex(), -1);
    EXPECT_EQ(dlg.cboTC[2]->ListIndex(), -1);
    EXPECT_FALSE(dlg.cboTC[1]->isEnabled());
    EXPECT_FALSE(dlg.optTang[2]->isEnabled());

    // Mark descending, then name ascending.
    dlg.cboTC[0]->setListIndex(1);
    emit dlg.cboTC[0]->Click();
    // The direction buttons share the index of their criterion. The second criterion's are left
    // alone, and the result below shows that ascending is the default.
    dlg.optGiam[0]->setChecked(true);
    dlg.cboTC[1]->setListIndex(0);
    emit dlg.cboTC[1]->Click();
    dlg.cmdOK_Click();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    // Mark 9 comes first; the two rows with mark 5 tie and the name decides between them,
    // reversing their original order.
    EXPECT_EQ(column(g, 3), (QStringList{QStringLiteral("Bình"), QStringLiteral("An"), QStringLiteral("Cúc")}));
    // The grid is local to this test, so the global must not keep pointing at it.
    gGrid = nullptr;
}

// ----- conditions -----

TEST(GridFilter, ConditionsCompareByTheColumnsClass)
{
    using modGrid::KiemDieukien;
    // Read as "cell op value". The operator is the text offered in the dialog's list, so the
    // Vietnamese wording is itself the key the comparison looks for.
    struct Case {
        const char *cell, *value, *op;
        int kind;
        bool expected;
    };
    // The same texts can compare differently by kind: 01/02/2010 is after 15/01/2010 as a date but
    // before it as text. With an empty value, "begins with" and "ends with" hold even for an empty
    // cell, while "contains" needs a cell that is not empty and "does not contain" is its exact
    // opposite. Blanks around the operator are ignored, and an unknown operator such as "like"
    // matches nothing.
    const Case cases[] = {
        {"5.5", "5", ">", bmSheet::KindNumber, true},
        {"10", "5", ">", bmSheet::KindNumber, true},
        {"1,000", "999", ">=", bmSheet::KindFixedNumber, true},
        {"abc", "0", "=", bmSheet::KindNumber, true}, // no number reads as 0
        {"5", "5", ">", bmSheet::KindNumber, false},
        {"10", "9", "<", bmSheet::KindText, true}, // texts: "10" sorts before "9"
        {"NGUYỄN", "nguyễn", "=", bmSheet::KindText, true},
        {"Đức", "dũng", ">", bmSheet::KindText, true},
        {"Lan", "lan", "<>", bmSheet::KindText, false},
        {"01/02/2010", "15/01/2010", ">", bmSheet::KindDate, true},
        {"1/2/2010", "01/02/2010", "=", bmSheet::KindFixedDate, true},
        {"chưa có", "01/02/2010", ">", bmSheet::KindDate, true}, // not a date: lower-case texts
        {"ABC", "abd", "<", bmSheet::KindDate, true},
        {"Nguyễn Văn An", "nguyễn", "Bắt đầu bởi", bmSheet::KindText, true},
        {"Nguyễn Văn An", "văn an", "Kết thúc bởi", bmSheet::KindText, true},
        {"Nguyễn Văn An", "VĂN", "Chứa", bmSheet::KindText, true},
        {"Nguyễn Văn An", "văn", "Không chứa", bmSheet::KindText, false},
        {"Nguyễn", "", "Bắt đầu bởi", bmSheet::KindText, true},
        {"", "", "Kết thúc bởi", bmSheet::KindText, true},
        {"x", "", "Chứa", bmSheet::KindText, true},
        {"", "", "Chứa", bmSheet::KindText, false},
        {"x", "", "Không chứa", bmSheet::KindText, false},
        {"", "", "Không chứa", bmSheet::KindText, true},
        {"  5", "5", " = ", bmSheet::KindNumber, true},
        {"5", "5", "like", bmSheet::KindNumber, false},
    };
    // The table holds plain UTF-8 bytes, so the accented texts are decoded here before they are
    // compared.
    for (const Case &c : cases)
        EXPECT_EQ(KiemDieukien(QString::fromUtf8(c.cell), QString::fromUtf8(c.value), QString::fromUtf8(c.op), c.kind),
                  c.expected)
            << c.cell << " " << c.op << " " << c.value;
}

// ----- the dialog and the saved filters -----

class GridFilterWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList names, marks;
        // 40 rows; marks 0..9 four times, so "> 6" keeps 12 of them.
        for (int r = 0; r < 40; ++r) {
            // Names and marks share their parity: odd numbers get one surname and odd marks, even
            // numbers the other. Of the 12 rows with marks 7, 8 and 9, the odd surname therefore
            // keeps those with 7 and 9, which is 8 rows.
            names << (r % 2 ? QStringLiteral("Nguyễn Văn %1") : QStringLiteral("Trần Thị %1")).arg(r);
            marks << QString::number(r % 10);
        }
        listGrid(grid, names, marks);
        // The window is never shown; it exists because filters are kept under a key made from a
        // window.
        window = new QWidget;
        key = modGrid::WindowKey(window);
    }
    void TearDown() override
    {
        // A test that deletes the window itself must set the pointer to null, or it would be
        // deleted twice here. Dialogs are locals of the test bodies and are gone by now.
        delete window;
        gGrid = nullptr;
    }

    // Opens the dialog on a column as the list window's filter button does
    // (after the one before has gone).
    void open(std::unique_ptr<frmFilterGrid> &dlg, int col)
    {
        // The old dialog has to go first: its end clears gGrid. Were it replaced by the assignment
        // below, it would die after the new one was built and leave the new dialog without a grid.
        dlg.reset();
        gGrid = &grid;
        dlg = std::make_unique<frmFilterGrid>(col, key);
    }
    static void choose(bmTxCombo *ops, const QString &op, bmTxCombo *values, const QString &value)
    {
        // The operator must be one of the list's entries, while the value is typed as free text
        // and need not occur in the column.
        ops->setListIndex(ops->findText(op));
        values->setText(value);
    }

    bmSheet grid;
    QWidget *window = nullptr;
    QString key;
};

TEST_F(GridFilterWindow, OkSavesAppliesMarksAndReports)
{
    Boxes boxes;
    std::unique_ptr<frmFilterGrid> dlg;
    open(dlg, 4);
    EXPECT_EQ(dlg->lblTencot->Caption(), QStringLiteral("Điểm"));
    dlg->cmdOK_Click();
    // takeFirst also removes the message, so the next comparison sees the filter report alone.
    EXPECT_EQ(boxes.texts.takeFirst(), QStringLiteral("Chưa chọn điều kiện lọc."));

    choose(dlg->cboDK[0], QStringLiteral(">"), dlg->cboGT[0], QStringLiteral("6"));
    dlg->cmdOK_Click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Số hàng được lọc là 12/40 (30.00%)")});
    // Marks 7, 8 and 9 occur four times each, so 12 of 40 rows stay, or 30 percent.
    EXPECT_EQ(grid.ShownRows(), 12);
    // The star in the caption tells the user that this column is filtered; removing the filter
    // takes it off again.
    EXPECT_EQ(grid.ColCaption(4), QStringLiteral("Điểm (*)"));
    dlg.reset();
    EXPECT_EQ(gGrid, nullptr); // released when the dialog goes

    // A second column narrows the rows the first left.
    boxes.texts.clear();
    open(dlg, 3);
    choose(dlg->cboDK[0], QStringLiteral("Bắt đầu bởi"), dlg->cboGT[0], QStringLiteral("nguyễn"));
    dlg->cmdOK_Click();
    // 8 of the 12 rows begin with that surname, and the lower-case value still matches. The
    // percentage is of all 40 rows, not of the 12.
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Số hàng được lọc là 8/40 (20.00%)")});
    EXPECT_EQ(grid.ColCaption(3), QStringLiteral("Tên (*)"));

    // Removing the first re-applies the second to every row.
    boxes.texts.clear();
    open(dlg, 4);
    // The new dialog fills its lines from the saved filter, not from the dialog closed before.
    EXPECT_EQ(dlg->cboDK[0]->Text(), QStringLiteral(">"));
    EXPECT_EQ(dlg->cboGT[0]->Text(), QStringLiteral("6"));
    dlg->cmdDel_Click();
    // The odd numbers make 20 rows, including those the mark filter had hidden, so the remaining
    // filter has been run over the whole grid again.
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Số hàng được lọc là 20/40 (50.00%)")});
    EXPECT_EQ(grid.ColCaption(4), QStringLiteral("Điểm"));

    // Removing the only filter left shows every row.
    boxes.texts.clear();
    open(dlg, 3);
    dlg->cmdDel_Click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Số hàng được lọc là 40/40 (100.00%)")});
    EXPECT_EQ(grid.ShownRows(), 40);
}

TEST_F(GridFilterWindow, ConditionsJoinLeftToRightAndPackIntoSlots)
{
    Boxes boxes;
    std::unique_ptr<frmFilterGrid> dlg;
    open(dlg, 4);
    // c1 or c2 and c3 is (c1 or c2) and c3: (mark < 2 or mark > 7) and mark <> 9.
    choose(dlg->cboDK[0], QStringLiteral("<"), dlg->cboGT[0], QStringLiteral("2"));
    dlg->optOr[1]->setChecked(true);
    choose(dlg->cboDK[1], QStringLiteral(">"), dlg->cboGT[1], QStringLiteral("7"));
    choose(dlg->cboDK[2], QStringLiteral("<>"), dlg->cboGT[2], QStringLiteral("9"));
    dlg->cmdOK_Click();
    // Marks have one digit here, so any 9 in the joined text would be a shown row with mark 9.
    EXPECT_EQ(shownColumn(grid, 4).join(QString()).count(QLatin1Char('9')), 0);
    EXPECT_EQ(grid.ShownRows(), 12); // marks 0, 1 and 8, four times each

    // A third condition entered with the second left empty takes slot 1 and
    // comes back in the second line.
    open(dlg, 4);
    choose(dlg->cboDK[0], QStringLiteral(">="), dlg->cboGT[0], QStringLiteral("5"));
    // The dialog came up with the three conditions saved above, so the second has to be emptied by
    // hand. A line without an operator is not saved.
    dlg->cboDK[1]->setListIndex(-1);
    dlg->optOr[2]->setChecked(true);
    choose(dlg->cboDK[2], QStringLiteral("="), dlg->cboGT[2], QStringLiteral("0"));
    dlg->cmdOK_Click();
    const modGrid::ColumnFilter saved = modGrid::ReadFilter(key, 4);
    EXPECT_EQ(saved.ops, (QStringList{QStringLiteral(">="), QStringLiteral("=")}));
    EXPECT_FALSE(saved.join[1]);
    open(dlg, 4);
    EXPECT_EQ(dlg->cboDK[1]->Text(), QStringLiteral("="));
    EXPECT_EQ(dlg->cboGT[1]->Text(), QStringLiteral("0"));
    EXPECT_TRUE(dlg->optOr[1]->isChecked());
    EXPECT_EQ(dlg->cboDK[2]->ListIndex(), -1);

    // Nothing left: 0 of 40.
    boxes.texts.clear();
    choose(dlg->cboDK[0], QStringLiteral(">"), dlg->cboGT[0], QStringLiteral("100"));
    // Left in place, "or = 0" would still show the four rows with mark 0.
    dlg->cboDK[1]->setListIndex(-1);
    dlg->cmdOK_Click();
    // An empty result is reported as "0%", without the two decimals the other reports have.
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Số hàng được lọc là 0/40 (0%)")});
}

TEST_F(GridFilterWindow, ValueListsHoldEveryRowsDistinctValuesInOrder)
{
    // Row 3 loses its own name and repeats row 1's, so 40 rows hold 39 distinct names when letter
    // case is ignored.
    grid.SetCell(3, 3, QStringLiteral("trần thị 0")); // row 1's name in other letters
    grid.setRowSelected(5, false);                     // hidden rows count too
    // Mark 4 stays in the list because rows 15, 25 and 35 still have it. 12 must come after 9,
    // which shows that the marks are ordered by value and not as text.
    grid.SetCell(5, 4, QStringLiteral("12"));
    const QStringList marks = modGrid::LoadGiatri(&grid, 4);
    EXPECT_EQ(marks, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                  QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                                  QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("12")}));
    const QStringList names = modGrid::LoadGiatri(&grid, 3);
    EXPECT_EQ(names.size(), 39);
    EXPECT_EQ(names.first(), QStringLiteral("Nguyễn Văn 1"));
    // The search ignores letter case, so it would count both spellings had both been listed. It
    // does not match the name numbered 10, where a 1 precedes the 0.
    EXPECT_EQ(names.filter(QStringLiteral("rần thị 0"), Qt::CaseInsensitive).size(), 1);

    std::unique_ptr<frmFilterGrid> dlg;
    open(dlg, 4);
    EXPECT_EQ(dlg->cboGT[2]->ListCount(), marks.size());
    EXPECT_EQ(dlg->cboDK[0]->ListCount(), 10);
    EXPECT_EQ(dlg->cboDK[0]->List(9), QStringLiteral("Không chứa"));
}

TEST_F(GridFilterWindow, FiltersBelongToOneWindowInstanceAndGoWithIt)
{
    Boxes boxes;
    // Built directly, without the dialog, to test saving and applying on their own. ops and values
    // run in parallel: entry 0 of one belongs to entry 0 of the other.
    modGrid::ColumnFilter f;
    f.col = 4;
    f.ops << QStringLiteral(">");
    f.values << QStringLiteral("6");
    modGrid::SaveFilter(key, f);
    EXPECT_EQ(modGrid::LocGrid(&grid, key), 12);

    // Another window never sees them, even one made after this one is gone.
    auto *other = new QWidget;
    const QString otherKey = modGrid::WindowKey(other);
    EXPECT_NE(otherKey, key);
    // Asking twice for the same window has to give the same key, or its saved filters could not be
    // found again.
    EXPECT_EQ(modGrid::WindowKey(other), otherKey);
    // With no filter under the key all 40 rows are shown again, so applying filters also undoes
    // what an earlier call hid.
    EXPECT_EQ(modGrid::LocGrid(&grid, otherKey), 40);
    delete window;
    // Keeps TearDown from deleting the window a second time.
    window = nullptr;
    // Deleting the window has to remove its rows from the local file as well; nothing in this test
    // does so explicitly.
    EXPECT_EQ(gLocalDB.scalar(QStringLiteral("SELECT count(*) FROM FilterGrid WHERE Hwnd = ?"), {key}).toInt(), 0);
    auto *later = new QWidget;
    // The new widget may be given the address of the deleted one, and still must not pick up its
    // filter.
    EXPECT_EQ(modGrid::LocGrid(&grid, modGrid::WindowKey(later)), 40);
    delete later;

    // Reloading the grid drops the window's filters and marks.
    modGrid::SaveFilter(otherKey, f);
    // The mark is written by hand so that the check below sees it being removed, whatever the
    // earlier calls did to the caption.
    grid.setColCaption(4, QStringLiteral("Điểm (*)"));
    modGrid::XoaFilterGrid(&grid, otherKey);
    EXPECT_EQ(grid.ColCaption(4), QStringLiteral("Điểm"));
    // A column of 0 means that no filter is saved; grid columns count from 1.
    EXPECT_EQ(modGrid::ReadFilter(otherKey, 4).col, 0);
    delete other;
}

TEST_F(GridFilterWindow, OpeningRefusesTheRowNumberColumn)
{
    Boxes boxes;
    // Column 1 is the row number, so a message comes up in place of the dialog.
    modGrid::MoLocCot(window, &grid, 1);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Nhắp chọn một hàng bất kỳ")));

    // Without a window key the dialog cannot save.
    gGrid = &grid;
    // "0" stands for no window key. With nothing to save under, OK is disabled from the start.
    frmFilterGrid dlg(4, QStringLiteral("0"));
    EXPECT_FALSE(dlg.cmdOK->isEnabled());
}

TEST(GridLocalTables, StartCheckCreatesThem)
{
    // The connection is closed before its file is removed, so that the start check has to build
    // the file and tables from nothing.
    gLocalDB.close();
    QFile::remove(modSchema::LocalDBFile());
    modSchema::CreateLocalDB();
    // A connection of its own reads the result, so the columns found are those in the file.
    db::Connection local;
    db::ConnectionSettings s;
    s.database = modSchema::LocalDBFile();
    // open returns the error text; empty means success.
    ASSERT_TRUE(local.open(s).isEmpty());
    EXPECT_TRUE(local.columns(QStringLiteral("FilterGrid")).contains(QStringLiteral("GT2"), Qt::CaseInsensitive));
    EXPECT_EQ(local.columns(QStringLiteral("Thongke")), QStringList{QStringLiteral("Giatri")});
    local.close();
}

} // namespace grid_sort_filter_test
