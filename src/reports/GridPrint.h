#pragma once
// The generic grid print: any list window's grid printed through one report.
// The options window (frmPrint) edits one row per printed column; on OK the
// titles and column options are kept in IniString under the list window's
// name, and the columns and the grid's shown rows go to the local print
// tables, which the generic report (rptPrint) reads:
//   Config  (TT, Fld, Width, Align, Huong, Thongke, Hienthi): one row per column;
//   Data    (TT, Fld1..FldN): one row per printed row, made afresh for each
//           print with as many cell columns as the print has;
//   DataAdd (TT, CntCol, Fld/Col/Align 1..K): extra rows under the table,
//           appended by SaveDataAdd and deleted by the report that prints them.
#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

class bmSheet;
class QWidget;

namespace db {
class Connection;
}

namespace modGridPrint {

// One row of the options grid: a column of the printout.
struct PrintColumn {
    int source = 0;        // the caller's column printed here; beyond its columns: empty cells
    QString title;         // heading text
    int width = 0;         // pixels
    int align = 0;         // grid code: 0 left, 1 centre, 2 right
    int huong = 0;         // heading orientation (6 = turned)
    bool thongke = false;  // a count per value under the table
    bool show = true;      // printed
    int kind = -1;         // the caller column's data type code; -1 for added columns
};

// Screen twips per pixel: pixel widths of the grid become report twips.
constexpr int kTwipsPerPixel = 15;

// "ColTitle" + NN and its kin: NN is the last two digits of the number.
QString iniKey(const QString &name, int n);

// The options of column i of the caller's grid as the grid itself has them.
PrintColumn defaultColumn(const bmSheet &grid, int col);
// Every caller column with the options saved under the section (IniString),
// the grid's own where none are saved.
QVector<PrintColumn> loadColumns(const bmSheet &grid, const QString &section);
// A column the user adds: typed heading over empty cells, 80 pixels.
PrintColumn addedColumn(int position);

// The local file with the print tables (opened on first use).
db::Connection &localTables();
// True when extra rows wait in DataAdd for the next print.
bool hasExtraRows();
// Replaces Config and Data from the columns and the grid's shown rows (one
// transaction on the local file): cell i of a row is the caller's cell of the
// column's source, "x" or "" for tick-box columns, the running number for the
// caller's first column, "" for added columns.
void storeTables(const bmSheet &grid, const QVector<PrintColumn> &columns);
// The options the window keeps under the section (IniString), by name: the
// titles and each column's heading, width and tick, under its caller column
// number; added columns have none.
using Options = QMap<QString, QString>;
Options optionsOf(const QString &tieude1, const QString &tieude2, const QString &tieude3, const QVector<PrintColumn> &columns);
// What the window loaded: the options it showed and the section's stored
// rows (by upper-case name; a name without a row is absent).
struct LoadedOptions {
    Options shown;
    QHash<QString, QString> stored;
};
// The section's stored rows, read before the window reads its options.
QHash<QString, QString> readStoredOptions(const QString &section);
// Keeps the options the user changed (now differs from what was shown)
// through the grid save, in one transaction under the section's lock: each
// is written only while its row is stored as loaded (no row: still none),
// else gridsave::Refused names it and nothing is written. Options not
// changed stay as stored, whoever stored them.
void saveOptions(const QString &section, const LoadedOptions &loaded, const Options &now);

// The print button of a list window: hands the grid, the window's name and the
// proposed titles to the options window and shows it modally. A grid without
// columns or rows gets "Không có dữ liệu để in." instead. Extra rows the caller
// appended are dropped when the user leaves without printing. Returns gDongY.
bool PrintGrid(bmSheet *grid, const QString &formName, const QString &tieude1, const QString &tieude2,
               QWidget *parent = nullptr);

// The grid a list window shows: its child bmSheet named "Grid", else its first one.
bmSheet *gridOf(QWidget *window);

} // namespace modGridPrint
