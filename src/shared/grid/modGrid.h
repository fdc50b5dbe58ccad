#pragma once
// The grid tools of the list windows: sort, column filters with their value
// lists, spreadsheet export, clipboard paste and the in-cell list editor.
// They work on the grid alone: sorting reorders rows (the row-number column 1
// stays put), filtering only sets the rows' shown flags, and neither touches
// the database. Filters live in the local scratch database (gLocalDB).
#include <QString>
#include <QStringList>
#include <QVector>

class bmSheet;
class bmTxCombo;
class QWidget;

namespace modGrid {

// ----- sorting -----

// Comparison class of a column kind: 1 numbers (kinds 1, 6, 9, 11), 2 dates
// (2, 10), 0 Vietnamese texts (every other kind).
int GetCanhle(int dataType);

// Exchanges two data rows from column 2 on (hidden columns included), with
// their shown flags; the current cell and drawing are left alone.
void DoiCotGrid(bmSheet *grid, int row1, int row2);

// One sort criterion: a column and its direction; column 0 is "not in use".
struct SortKey {
    int col = 0;
    bool ascending = true;
};
// The order the sort gives (1-based rows): texts by Vietnamese sort key
// without regard to case, numbers in single precision, dates as dates. Rows
// whose date key is empty or invalid keep their places for that criterion.
// The order is the one of the exchange procedure the sort is defined by (not
// stable: keys 2, 2', 1 give 1, 2', 2); see ExchangeOrder.h.
QVector<int> SortOrder(const bmSheet *grid, const QVector<SortKey> &keys);
// Sorts the grid's rows in place by up to three criteria (columns of 0 end the
// list); column 1 keeps its numbers.
void SapxepGrid(bmSheet *grid, int col1, bool asc1, int col2 = 0, bool asc2 = true, int col3 = 0, bool asc3 = true);

// ----- filters -----

// The mark a filtered column's caption carries.
inline const QString kFilterMark = QStringLiteral(" (*)");

// The key under which a window's filters are kept: unique to that window
// instance in this run and never reused. The window's filters are removed
// from the local table when the window is destroyed.
QString WindowKey(QWidget *window);

// The ten operators as the dialog lists and stores them (1 to 10).
QString TenDieukien(int number);
const QStringList &Dieukien();

// True when the cell text stands in the operator's relation to the value
// (cell on the left), compared by the column kind's class.
bool KiemDieukien(const QString &cell, const QString &value, const QString &op, int dataType);

// The text a column's cell is filtered and listed by: the number's text for
// number columns, else the cell text.
QString GiatriLoc(const bmSheet *grid, int row, int col);

// One saved filter: up to three conditions on one column; join[i] (i = 1, 2)
// is true for "and", false for "or".
struct ColumnFilter {
    int col = 0;
    QStringList ops;    // one per condition in use, 1 to 3
    QStringList values; // same length
    bool join[3] = {true, true, true};
};
// The window's saved filter of a column; col 0 when there is none.
ColumnFilter ReadFilter(const QString &window, int col);
// Replaces the window's filter of the column (one row of FilterGrid).
void SaveFilter(const QString &window, const ColumnFilter &filter);
void RemoveFilter(const QString &window, int col);

// Applies every saved filter of the window to the grid: all rows shown, then
// each filtered column (in column order) hides the shown rows that fail it.
// Returns the number of rows left shown.
int LocGrid(bmSheet *grid, const QString &window);
// The count notice after filtering: "Số hàng được lọc là 12/40 (30.00%)";
// empty when the grid has no rows.
QString ThongbaoSoHangText(int shown, int all);

// Adds or removes the " (*)" mark of a column's caption.
void MarkFiltered(bmSheet *grid, int col, bool on);
// Removes every filter of the window and the " (*)" marks of the captions;
// errors are ignored (the window refills its grid anyway).
void XoaFilterGrid(bmSheet *grid, const QString &window);

// The distinct values of a column (shown and hidden rows) in ascending order
// of its class, gathered through the local table Thongke.
QStringList LoadGiatri(const bmSheet *grid, int col);

// The opening of the filter dialog for a column of a list window's grid: a
// column below 2 gets the hint; otherwise the column and the window's key go
// to the hand-over section, gGrid is set and the dialog is shown modally.
void MoLocCot(QWidget *window, bmSheet *grid, int col);

// ----- spreadsheet and clipboard -----

// Writes the shown columns of the shown rows to a new .xlsx workbook: the
// captions in bold on row 1, the rows packed from row 2. Numeric texts become
// numbers; every other text (dates included) is written as a text, never as a
// formula. An empty file name makes a new file in the temporary folder.
// With open set, the workbook is opened with the desktop's program for it.
// Returns the file written, or "" after telling the user why not.
QString ExportGridExcel(bmSheet *grid, bool open = true, const QString &fileName = QString());

// The clipboard's Unicode text without NUL characters; "" when it has none.
QString GetClipboardText(QWidget *window = nullptr);

// Pastes tab-separated lines from the clipboard into the grid from its current
// cell, right and down; cells the user may not change (read-only kinds,
// hidden columns and rows, locked cells) are passed over. With addRows,
// lines past the last row append rows.
void PasteGridClipboard(bmSheet *grid, QWidget *window, bool addRows);
// The same with a given text in place of the clipboard's.
void PasteGridText(bmSheet *grid, const QString &text, bool addRows);

// Gives each non-empty cell of the column the key of the combo item whose
// shown text it holds; a text that matches no item is emptied with its key.
void MapCotCombo(bmSheet *grid, int col, bmTxCombo *combo);

// Lays the combo over the cell (offsets added, in pixels), chooses the item
// that matches the cell by the search mode (0 shown text, 1 the cell's data
// among the items' keys, 2 its item number among the items' numbers) and
// gives it the focus.
void ShowCellEditor(bmSheet *grid, int row, int col, bmTxCombo *combo, int searchMode = 1, int dx = 0, int dy = 0);

} // namespace modGrid
