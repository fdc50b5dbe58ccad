#pragma once
// What the fee list windows share: the column definitions of their grids, an
// amount cell, the copy of the shown students into the main window's list,
// the column and row chooser and the grid print with a totals row.
#include "shared/grid/GridSave.h"

#include <QString>
#include <QVector>

#include <functional>

class bmSheet;
class QWidget;

namespace feegrid {

struct Column {
    const char *caption; // Unicode
    int width;
    int align;  // bmSheet alignment
    int kind;   // bmSheet kind
    bool shown;
    const char *key = "";
};
// Clears the grid of rows and columns and defines the columns.
void defineColumns(bmSheet *grid, const QVector<Column> &columns);

// An amount as the lists show it: whole dong in the money format, "0" for 0.
QString amountText(qint64 amount);

// Replaces the main window's student list with the shown rows: the text
// "family name given name", the student code as the cell's data.
void copyToChosenList(const bmSheet *grid, int colMaSV, int colHolot, int colTen);

// The column and row chooser over the grid (modal).
void showHideColumns(bmSheet *grid, QWidget *parent);

// Appends the totals row below to the extra rows of the next grid print.
void saveTotalsRow(bmSheet *grid, int firstTotal, int lastTotal);

// The generic print of the grid with one totals row under it: "Tổng cộng : "
// over the columns before firstTotal, the total of each shown row's number
// in every column from firstTotal to lastTotal, and an empty cell for every
// later column. Warns "Không có dữ liệu để in." for an empty grid.
void printWithTotals(QWidget *window, bmSheet *grid, int firstTotal, int lastTotal, const QString &tieude1,
                     const QString &tieude2);

// The removal of a student from sections as a fee window lists his
// enrolments (gridsave::erase): each row is compared with what the window
// loaded (the columns named and the fee columns, as the lists show them)
// before he is taken out of the section (modGlobal::XoaSVLopHP) and the log
// entry (action, note) is written. A student with a final grade stays and
// is put in kept.
struct Removal {
    QStringList keys;                        // Row::key's columns (MaSV and MaLHP, or MaLHP)
    QVector<QPair<QString, QVariant>> fixed; // MaSV, for one student's list
    QVector<gridsave::Column> before;        // columns compared besides the fees
    QString staleText;                       // %1 takes the rows' names
    QString action;
    std::function<QString(const QString &maSV, const QString &maLHP)> note;
};
gridsave::Table removalTable(const Removal &removal, QVector<gridsave::Row> *kept);

} // namespace feegrid
