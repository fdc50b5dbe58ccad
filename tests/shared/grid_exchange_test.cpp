// Spreadsheet export read back with a real reader, clipboard paste by column
// kind, the combo mapping and the in-cell list editor.
#include "MessageBoxes.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/modGrid.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

namespace grid_exchange_test {

// ----- export -----

// Every non-empty cell of the active sheet: [row, column, value, type, number
// format] (a date's value as dd/mm/yyyy), and whether row 1 is bold.
QJsonObject readWorkbook(const QString &file)
{
    // The workbook is loaded with its formulas unevaluated, so a real formula would come back with
    // type "f" and a text that merely begins with "=" with type "s". Dates are made text here
    // because json cannot encode them; their type "d" still tells them from typed text.
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "cells = [[c.row, c.column, c.value.strftime('%d/%m/%Y') if c.is_date else c.value, c.data_type, c.number_format]\n"
        "         for row in ws.iter_rows() for c in row if c.value is not None]\n"
        "bold = all(c.font.b for c in ws[1] if c.value is not None)\n"
        "print(json.dumps({'cells': cells, 'bold': bold}))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Output that is not a JSON object gives an empty object, not an exception, so a caller must
    // check for emptiness before it reads anything into missing cells.
    return QJsonDocument::fromJson(out).object();
}

// The sheet is compared both ways: each expected cell is looked up by its place, then the number
// of cells found must equal the number expected, which catches a cell that should not have been
// written.
TEST(GridExport, FilteredGridGivesShownRowsAndColumnsEachCellByItsColumnsKind)
{
    // Gathers the texts of the messages shown while it lives, so it must exist before the export
    // runs.
    Boxes boxes;
    bmSheet g;
    g.AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    // The one hidden column. Its codes must not reach the sheet, and the columns after it move up
    // one place: grid column 3 becomes sheet column 2.
    g.AddColumn(QStringLiteral("MaSV"), QStringLiteral("Mã SV"), bmSheet::AlignLeft, 0, false, bmSheet::KindFixedText);
    g.AddColumn(QStringLiteral("Maso"), QStringLiteral("Mã số"), bmSheet::AlignLeft, 80, true, bmSheet::KindFixedText);
    g.AddColumn(QStringLiteral("Hoten"), QStringLiteral("Họ tên (*)"), bmSheet::AlignLeft, 150, true, bmSheet::KindFixedText);
    g.AddColumn(QStringLiteral("Ngaysinh"), QStringLiteral("Ngày sinh"), bmSheet::AlignCenter, 80, true, bmSheet::KindFixedDate);
    g.AddColumn(QStringLiteral("Diem"), QStringLiteral("Điểm"), bmSheet::AlignRight, 50, true, bmSheet::KindFixedNumber);
    g.AddColumn(QStringLiteral("Dienthoai"), QStringLiteral("Điện thoại"), bmSheet::AlignLeft, 90, true, bmSheet::KindText);
    g.AddColumn(QStringLiteral("Ngaynhap"), QStringLiteral("Ngày nhập"), bmSheet::AlignLeft, 80, true, bmSheet::KindDate);
    g.AddColumn(QStringLiteral("Nghi"), QStringLiteral("Nghỉ"), bmSheet::AlignCenter, 40, true, bmSheet::KindCheck);
    // Each value tries one reading: "=1+2" and "@SUM(A1)" look like formulas, "1,234" has a
    // thousands separator and must become 1234, "Miễn" is a word in a number column, and "1e3" is
    // a number's spelling in a text column.
    const QStringList rows[] = {
        {QStringLiteral("1"), QStringLiteral("C12_001"), QStringLiteral("001"), QStringLiteral("=1+2"), QStringLiteral("12/05/2010"),
         QStringLiteral("7.5"), QStringLiteral("0930267830"), QStringLiteral("01/02/2024"), QStringLiteral("1")},
        {QStringLiteral("2"), QStringLiteral("C12_002"), QStringLiteral("002"), QStringLiteral("Bị ẩn"), QStringLiteral("01/01/2001"),
         QStringLiteral("3"), QStringLiteral("0912"), QString(), QStringLiteral("0")},
        {QStringLiteral("3"), QStringLiteral("C12_003"), QStringLiteral("A03"), QStringLiteral("@SUM(A1)"), QStringLiteral("chưa rõ"),
         QStringLiteral("1,234"), QStringLiteral("12/05/2010"), QStringLiteral("sau"), QStringLiteral("0")},
        {QStringLiteral("4"), QStringLiteral("C12_004"), QStringLiteral("-5"), QStringLiteral("+84 912"), QString(),
         QStringLiteral("Miễn"), QStringLiteral("1e3"), QString(), QString()},
    };
    for (const QStringList &cells : rows) {
        // Grid rows and columns count from 1 while the list counts from 0, hence c + 1 below.
        const int r = g.AddRow();
        for (int c = 0; c < cells.size(); ++c)
            g.SetCell(r, c + 1, cells[c]);
    }
    // An unselected row is a hidden one to the export. This is the row holding "Bị ẩn"; grid row 3
    // then lands on sheet row 3, since the heading takes row 1 and grid row 1 takes row 2.
    g.setRowSelected(2, false);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ds.xlsx"));
    // The export returns the path it wrote, or an empty string when it wrote nothing. The false
    // keeps it from opening the file afterwards.
    ASSERT_EQ(modGrid::ExportGridExcel(&g, false, file), file);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();

    const QJsonObject book = readWorkbook(file);
    ASSERT_FALSE(book.isEmpty());
    EXPECT_TRUE(book.value(QStringLiteral("bold")).toBool());
    QMap<QString, QPair<QString, QString>> cells; // "R,C" -> value text, type
    for (const QJsonValue &v : book.value(QStringLiteral("cells")).toArray()) {
        const QJsonArray c = v.toArray();
        const QJsonValue value = c.at(2);
        // A date's number format is joined to its type, so one comparison checks both: the first
        // birth date must be "12/05/2010" with "d dd/mm/yyyy".
        const QString type = c.at(3).toString() == QLatin1String("d") ? QStringLiteral("d ") + c.at(4).toString() : c.at(3).toString();
        // QString::number keeps six significant digits by default: 7.5 and 1234 come out as
        // written, but 1234567 would become "1.23457e+06", so test values should stay short.
        cells.insert(QStringLiteral("%1,%2").arg(c.at(0).toInt()).arg(c.at(1).toInt()),
                     {value.isDouble() ? QString::number(value.toDouble()) : value.toString(), type});
    }
    const auto text = [](const QString &v) { return qMakePair(v, QStringLiteral("s")); };
    const auto number = [](const QString &v) { return qMakePair(v, QStringLiteral("n")); };
    const auto date = [](const QString &v) { return qMakePair(v, QStringLiteral("d dd/mm/yyyy")); };
    // Shown columns only, packed from A; row 2 of the grid is hidden, so
    // rows 1, 3, 4 are packed from row 2 under the heading row.
    const QVector<QVector<QPair<QString, QString>>> expected = {
        {text("Stt"), text("Mã số"), text("Họ tên (*)"), text("Ngày sinh"), text("Điểm"), text("Điện thoại"), text("Ngày nhập"),
         text("Nghỉ")},
        // Texts stay texts whatever their characters: a code's and a phone's
        // leading zero kept, a formula never one.
        {number("1"), text("001"), text("=1+2"), date("12/05/2010"), number("7.5"), text("0930267830"), date("01/02/2024"), number("1")},
        // A date in a text column is the text; what a date or number
        // column cannot read stays its text.
        {number("3"), text("A03"), text("@SUM(A1)"), text("chưa rõ"), number("1234"), text("12/05/2010"), text("sau"), number("0")},
        {number("4"), text("-5"), text("+84 912"), {}, text("Miễn"), text("1e3"), {}, {}},
    };
    // Counts the cells that must exist, for the check of the total after the loops.
    int filled = 0;
    for (int r = 0; r < expected.size(); ++r)
        for (int c = 0; c < expected[r].size(); ++c) {
            const QPair<QString, QString> want = expected[r][c];
            const QString at = QStringLiteral("%1,%2").arg(r + 1).arg(c + 1);
            // A pair written as {} above means that the sheet must have no cell there at all, not
            // a cell with an empty text.
            if (want.first.isEmpty()) {
                EXPECT_FALSE(cells.contains(at)) << at.toStdString() << ": an empty cell is no cell";
                continue;
            }
            ++filled;
            EXPECT_EQ(cells.value(at), want) << at.toStdString();
        }
    EXPECT_EQ(cells.size(), filled) << "no cell of the hidden row or column";
}

// Counts export as numbers whatever kind the grid gives their column (the
// row numbers, a column counting students); numbers that name something
// (a receipt, a student, a phone) stay texts, and a count cell that holds
// no number stays its text.
TEST(GridExport, CountColumnsGiveNumbersCodesAndPhonesStayTexts)
{
    // All the columns below share one kind, one width and an empty field name, so apart from the
    // cells only the heading can set a count column apart. "Số tín chỉ (*):" checks that the marks
    // after a heading do not hide it.
    Boxes boxes;
    bmSheet g;
    const char *captions[] = {"Stt", "Sĩ số", "Số tín chỉ (*):", "Số phiếu", "Mã số", "Số điện thoại", "Lớp"};
    for (const char *c : captions)
        g.AddColumn(QString(), QString::fromUtf8(c), bmSheet::AlignLeft, 60, true, bmSheet::KindFixedText);
    // The values are chosen so that looking like a number does not decide: "12" under "Lớp" must
    // stay a text while "45" under "Sĩ số" becomes a number.
    const QStringList rows[] = {
        {QStringLiteral("1"), QStringLiteral("45"), QStringLiteral("3"), QStringLiteral("0012"), QStringLiteral("2201001"),
         QStringLiteral("0912345678"), QStringLiteral("12")},
        {QStringLiteral("2"), QStringLiteral("chưa rõ"), QStringLiteral("2.5"), QStringLiteral("123"), QStringLiteral("2201002"),
         QStringLiteral("84912"), QStringLiteral("CNTT1")},
    };
    for (const QStringList &cells : rows) {
        const int r = g.AddRow();
        for (int c = 0; c < cells.size(); ++c)
            g.SetCell(r, c + 1, cells[c]);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("counts.xlsx"));
    ASSERT_EQ(modGrid::ExportGridExcel(&g, false, file), file);
    QStringList got;
    for (const QJsonValue &v : readWorkbook(file).value(QStringLiteral("cells")).toArray()) {
        const QJsonArray c = v.toArray();
        if (c.at(0).toInt() > 1)
            got << (c.at(2).isDouble() ? QString::number(c.at(2).toDouble()) : c.at(2).toString()) + QLatin1Char(':') + c.at(3).toString();
    }
    // The reader goes row by row and left to right, so the flat list follows the grid's order,
    // seven entries to a row. Had "0012" been taken for a number it would read "12:n".
    EXPECT_EQ(got, (QStringList{"1:n", "45:n", "3:n", "0012:s", "2201001:s", "0912345678:s", "12:s",
                                "2:n", "chưa rõ:s", "2.5:n", "123:s", "2201002:s", "84912:s", "CNTT1:s"}));
}

TEST(GridExport, WithoutAProgramToOpenTheFileTheUserIsToldWhereItIs)
{
    // The offscreen platform opens no documents.
    Boxes boxes;
    bmSheet g;
    g.AddColumn(QStringLiteral("Ten"), QStringLiteral("Tên"), bmSheet::AlignLeft, 100, true, bmSheet::KindText);
    g.SetCell(g.AddRow(), 1, QStringLiteral("An"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ds.xlsx"));
    // The true asks for the file to be opened. Failing to open it does not undo the export: the
    // path is still returned, and the single message ends with it.
    ASSERT_EQ(modGrid::ExportGridExcel(&g, true, file), file);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.at(0).endsWith(QDir::toNativeSeparators(file))) << boxes.texts.at(0).toStdString();
}

// A grid with columns but no rows counts as empty: the user gets a message, the returned path is
// empty, and no file holding only headings is left.
TEST(GridExport, EmptyGridWritesNothing)
{
    Boxes boxes;
    bmSheet g;
    g.AddColumn(QString(), QStringLiteral("Stt"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("none.xlsx"));
    EXPECT_EQ(modGrid::ExportGridExcel(&g, false, file), QString());
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Danh sách không có dữ liệu.")});
    EXPECT_FALSE(QFile::exists(file));
}

// ----- paste -----

// Columns: 1 Stt, 2 name, 3 note, 4 mark, 5 hidden code, 6 date, 7 lookup,
// 8 tick box, 9 computed grade (read-only).
class GridPaste : public ::testing::Test {
protected:
    void SetUp() override
    {
        g.AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
        g.AddColumn(QStringLiteral("Ten"), QStringLiteral("Tên"), bmSheet::AlignLeft, 100, true, bmSheet::KindText);
        g.AddColumn(QStringLiteral("Ghichu"), QStringLiteral("Ghi chú"), bmSheet::AlignLeft, 100, true, bmSheet::KindText);
        g.AddColumn(QStringLiteral("Diem"), QStringLiteral("Điểm"), bmSheet::AlignRight, 50, true, bmSheet::KindNumber);
        // The hidden column in the middle. A paste steps over it, so a value following the one for
        // column 4 goes to column 6.
        g.AddColumn(QStringLiteral("Ma"), QStringLiteral("Mã"), bmSheet::AlignLeft, 0, false, bmSheet::KindText);
        g.AddColumn(QStringLiteral("Ngay"), QStringLiteral("Ngày"), bmSheet::AlignCenter, 80, true, bmSheet::KindDate);
        g.AddColumn(QStringLiteral("Dantoc"), QStringLiteral("Dân tộc"), bmSheet::AlignLeft, 80, true, bmSheet::KindLookup);
        g.AddColumn(QStringLiteral("Nu"), QStringLiteral("Nữ"), bmSheet::AlignCenter, 30, true, bmSheet::KindCheck);
        g.AddColumn(QStringLiteral("DHP"), QStringLiteral("ĐHP"), bmSheet::AlignRight, 40, true, bmSheet::KindFixedNumber);
        // Every cell but the row number starts as "old", even where a paste would refuse that
        // text, so a cell the paste left alone can be told from one it emptied. SetCell takes the
        // text whatever the column's kind.
        for (int r = 1; r <= 8; ++r) {
            g.AddRow();
            g.SetCell(r, 1, QString::number(r));
            for (int c = 2; c <= 9; ++c)
                g.SetCell(r, c, QStringLiteral("old"));
        }
        // Without this, a paste is refused with a message and changes nothing.
        g.setEditable(true);
    }
    // The paste starts at the grid's current cell, so that is set first; row and col name the cell
    // that takes the first value.
    void paste(int row, int col, const QString &text, bool addRows = false)
    {
        g.setCurrentCell(row, col);
        modGrid::PasteGridText(&g, text, addRows);
    }
    // By default the row number in column 1 is left out, since no paste here aims at it.
    QStringList rowText(int r, int from = 2, int to = 9)
    {
        QStringList out;
        for (int c = from; c <= to; ++c)
            out << g.CellText(r, c);
        return out;
    }

    bmSheet g;
    Boxes boxes;
};

TEST_F(GridPaste, LinesFillRowsAndShownColumnsByKind)
{
    // Three values from column 4 land in columns 4, 6 and 7. The line end closing the second line
    // opens no third one, so row 7 stays equal to the untouched row 8.
    paste(5, 4, QStringLiteral("1\t01/02/2010\tKinh\r\n2.5\t03/04/2011\tTày\r\n"));
    EXPECT_EQ(rowText(5, 4, 7), (QStringList{QStringLiteral("1"), QStringLiteral("old"), QStringLiteral("01/02/2010"), QStringLiteral("Kinh")}));
    EXPECT_EQ(rowText(6, 4, 7), (QStringList{QStringLiteral("2.5"), QStringLiteral("old"), QStringLiteral("03/04/2011"), QStringLiteral("Tày")}));
    EXPECT_EQ(rowText(7), rowText(8));
    EXPECT_TRUE(boxes.texts.isEmpty());

    // Cells are trimmed but the last of a line; empty cells clear, ticks read numbers.
    paste(1, 2, QStringLiteral("  x  \t  y  \r\n"));
    EXPECT_EQ(rowText(1, 2, 3), (QStringList{QStringLiteral("x"), QStringLiteral("  y  ")}));
    // Six tabs make seven empty cells, for columns 2, 3, 4, 6, 7, 8 and 9. On the next line five
    // tabs put the "2" in the sixth place, which is column 8, the tick box.
    paste(2, 2, QStringLiteral("\t\t\t\t\t\t\r\n\t\t\t\t\t2\r\n"));
    // An empty value unticks the box, giving "0" and not an empty text; the hidden column 5 and
    // the read-only column 9 keep "old".
    EXPECT_EQ(rowText(2), (QStringList{QString(), QString(), QString(), QStringLiteral("old"), QString(), QString(),
                                       QStringLiteral("0"), QStringLiteral("old")}));
    // Any number but zero would be a tick stored as "1"; here it is the 2.
    EXPECT_EQ(rowText(3, 7, 8), (QStringList{QString(), QStringLiteral("1")}));
}

TEST_F(GridPaste, RefusedValuesAreEmptiedWithAWarningAndThePasteGoesOn)
{
    // One bad value per line, one before a good value and one after, to show that a refusal stops
    // neither its line nor the lines below.
    paste(3, 4, QStringLiteral("abc\t02/02/2012\r\n4\tngày mai\r\n"));
    EXPECT_EQ(boxes.texts, (QStringList{QStringLiteral("Dữ liệu : abc\r\ntrên hàng 3 không phải là số."),
                                        QStringLiteral("Dữ liệu : ngày mai\r\ntrên hàng 4 không phải là ngày.")}));
    EXPECT_EQ(g.CellText(3, 4), QString());
    EXPECT_EQ(g.CellText(3, 6), QStringLiteral("02/02/2012"));
    EXPECT_EQ(g.CellText(4, 4), QStringLiteral("4"));
    EXPECT_EQ(g.CellText(4, 6), QString());
    // The paste began at row 3, column 4; the current cell ends where the last refused value was
    // meant to go.
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Col(), 6);

    // Place holders in the pasted text are shown as they were pasted.
    boxes.texts.clear();
    // Were the message built by chained arg() calls, the pasted %1 would be taken for a free place
    // and filled with the row number, 5, leaving the message's own place unfilled.
    paste(5, 4, QStringLiteral("%1%2\r\n"));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Dữ liệu : %1%2\r\ntrên hàng 5 không phải là số.")});
}

TEST_F(GridPaste, CellsTheUserMayNotChangeKeepTheirContent)
{
    // A read-only column, a locked cell and a row hidden by a filter take nothing.
    paste(1, 8, QStringLiteral("1\t9.5\r\n"));
    // The 9.5 aimed at the read-only column is dropped without a warning, unlike a value of the
    // wrong kind.
    EXPECT_EQ(rowText(1, 8, 9), (QStringList{QStringLiteral("1"), QStringLiteral("old")}));
    // A locked cell uses up its value: "zzz" is lost and "ok" still goes to column 3, not one
    // place to the left.
    g.setCellLocked(4, 2);
    paste(4, 2, QStringLiteral("zzz\tok\r\n"));
    EXPECT_EQ(rowText(4, 2, 3), (QStringList{QStringLiteral("old"), QStringLiteral("ok")}));
    // A hidden row, by contrast, uses up no line: "b" passes over row 6 to row 7, and "c" goes to
    // row 8.
    g.setRowSelected(6, false);
    paste(5, 2, QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(QStringList({g.CellText(5, 2), g.CellText(6, 2), g.CellText(7, 2), g.CellText(8, 2)}),
              (QStringList{QStringLiteral("a"), QStringLiteral("old"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(GridPaste, RowsAreAddedOnlyWhenAskedAndNeverForAnUnendedLine)
{
    // Row 8 is the last, so without leave to add rows "q" and "r" have nowhere to go and are
    // dropped.
    paste(8, 2, QStringLiteral("p\r\nq\r\nr"));
    EXPECT_EQ(g.Rows(), 8);
    EXPECT_EQ(g.CellText(8, 2), QStringLiteral("p"));
    // Now "q", ended by a line end, gets a new row 9, while "r", which has none, adds no row: nine
    // rows, not ten.
    paste(8, 2, QStringLiteral("p\r\nq\r\nr"), true);
    EXPECT_EQ(g.Rows(), 9);
    EXPECT_EQ(g.CellText(9, 2), QStringLiteral("q"));
    // A last line without its line end still fills a row that exists; bare LFs end lines too.
    paste(1, 3, QStringLiteral("s\nt"));
    EXPECT_EQ(QStringList({g.CellText(1, 3), g.CellText(2, 3)}), (QStringList{QStringLiteral("s"), QStringLiteral("t")}));
}

TEST_F(GridPaste, RefusedWithoutACellOrEditing)
{
    // This grid allows editing but has had no current cell set, so only the missing cell can cause
    // the refusal. The fixture's paste() would set one, hence the direct call.
    bmSheet fresh;
    fresh.AddColumn(QString(), QStringLiteral("Stt"));
    fresh.AddRow();
    fresh.setEditable(true);
    modGrid::PasteGridText(&fresh, QStringLiteral("x"), false);
    // The opposite case: a current cell is set, but editing is off.
    g.setEditable(false);
    paste(1, 2, QStringLiteral("x\r\n"));
    EXPECT_EQ(boxes.texts, (QStringList{QStringLiteral("Phải chọn ô để dán dữ liệu."),
                                        QStringLiteral("Danh sách không cho phép dán dữ liệu.")}));
    EXPECT_EQ(g.CellText(1, 2), QStringLiteral("old"));

    // Through the clipboard.
    g.setEditable(true);
    controls::setClipboardText(QStringLiteral("từ bảng tính\t7\r\n"));
    g.setCurrentCell(2, 3);
    modGrid::PasteGridClipboard(&g, nullptr, false);
    EXPECT_EQ(rowText(2, 3, 4), (QStringList{QStringLiteral("từ bảng tính"), QStringLiteral("7")}));
}

// ----- combo mapping and the in-cell editor -----

TEST(GridCombo, MapCotComboGivesKeysAndEmptiesUnknownTexts)
{
    bmSheet g;
    g.AddColumn(QString(), QStringLiteral("Stt"));
    g.AddColumn(QStringLiteral("MaHP"), QStringLiteral("Học phần"), bmSheet::AlignLeft, 120, true, bmSheet::KindLookup);
    // An exact match, one differing only in case, one lacking an accent, and an empty text. Case
    // is ignored in the match, accents are not.
    for (const char *t : {"Toán cao cấp", "triết học", "Toán cao cap", ""}) {
        const int r = g.AddRow();
        // The old key "stale" shows what the mapping did to each cell: replaced it, emptied it or
        // left it.
        g.SetCell(r, 2, QString::fromUtf8(t), QStringLiteral("stale"));
    }
    bmTxCombo combo;
    combo.AddItem(QStringLiteral("Toán cao cấp"), -1, false, -1, QStringLiteral("0101"));
    combo.AddItem(QStringLiteral("Triết học"), -1, false, -1, QStringLiteral("0102"));
    modGrid::MapCotCombo(&g, 2, &combo);
    EXPECT_EQ(g.CellData(1, 2), QStringLiteral("0101"));
    EXPECT_EQ(g.CellData(2, 2), QStringLiteral("0102"));
    // A text found in no item loses both its text and its key, so no old key stays behind a text
    // that does not match it.
    EXPECT_EQ(g.CellText(3, 2), QString());
    EXPECT_EQ(g.CellData(3, 2), QString());
    EXPECT_EQ(g.CellData(4, 2), QStringLiteral("stale")); // empty texts are left alone
}

TEST(GridCombo, CellEditorLiesOverTheCellWithItsItemChosen)
{
    QWidget window;
    window.resize(500, 300);
    // The grid and the combo are both children of the window, which deletes them. Being siblings,
    // they have positions in the window's coordinates, while CellRect gives the grid's.
    auto *g = new bmSheet(&window);
    g->setGeometry(10, 20, 480, 260);
    auto *combo = new bmTxCombo(&window);
    // Hidden first, so that its being visible later is the editor call's doing.
    combo->hide();
    g->AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30);
    g->AddColumn(QStringLiteral("MaDT"), QStringLiteral("Dân tộc"), bmSheet::AlignLeft, 120, true, bmSheet::KindLookup);
    for (int r = 1; r <= 3; ++r)
        g->AddRow();
    // The cell's text, key "02" and item number 7 all belong to the combo's second item, so
    // whichever of them a mode compares, index 1 is the right answer.
    g->SetCell(2, 2, QStringLiteral("Tày"), QStringLiteral("02"));
    g->setCellItemData(2, 2, 7);
    combo->AddItem(QStringLiteral("Kinh"), -1, false, -1, QStringLiteral("01"), 5);
    combo->AddItem(QStringLiteral("Tày"), -1, false, -1, QStringLiteral("02"), 7);
    // A child widget counts as visible only when its window is shown, and the pending events are
    // run before the cell's rectangle is read.
    window.show();
    QCoreApplication::processEvents();

    const QRect cell = g->CellRect(2, 2);
    ASSERT_FALSE(cell.isEmpty());
    for (int mode = 0; mode <= 2; ++mode) {
        // Cleared before each mode, so that the choice made by the one before cannot pass for this
        // one's.
        combo->setListIndex(-1);
        modGrid::ShowCellEditor(g, 2, 2, combo, mode, 0, 0);
        EXPECT_EQ(combo->ListIndex(), 1) << mode;
    }
    EXPECT_TRUE(combo->isVisible());
    // With the grid at (10, 20) in the window, a cell at (x, y) in the grid must have the editor
    // at (10 + x, 20 + y), with the cell's own size.
    EXPECT_EQ(combo->geometry(), QRect(g->mapTo(&window, cell.topLeft()), cell.size()));
    // The cell in row 1 is empty, so the item chosen for row 2 must be cleared. The last two
    // arguments shift the editor 3 to the right and 4 down from the cell's corner.
    modGrid::ShowCellEditor(g, 1, 2, combo, 1, 3, 4);
    EXPECT_EQ(combo->ListIndex(), -1);
    EXPECT_EQ(combo->pos(), g->mapTo(&window, g->CellRect(1, 2).topLeft()) + QPoint(3, 4));
}

} // namespace grid_exchange_test
