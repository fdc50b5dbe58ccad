#pragma once
// The record list of chosen students: the workstation's record column set
// (GridHosoCfg in the local file), the columns the list shows, the students
// it lists read in one query with coded columns turned into names through
// one map per look-up table, and the layout it keeps when it closes.
#include "shared/ListColumns.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace recordlist {

// A row of GridHosoCfg.
struct LayoutRow {
    QString tencot;     // the Sinhvien column (the grid column's key)
    QString tenhienthi; // caption
    int canchinh = 0;   // 0 left, 1 centre, 2 right
    int dorong = 80;    // pixels
    bool hienthi = true;
    int thutu = 0;
};
// The record column set in Thutu order. The local file is opened when it is
// not (and gets the set with its installed rows when it has none).
QVector<LayoutRow> LoadLayout();
// The caption a new workstation's record column set gives a Sinhvien column
// ("" for a column the set lacks).
QString InstalledCaption(const QString &tencot);
// Writes the rows by column name: a row found is updated, a missing one added;
// one transaction on the local file.
void SaveLayout(const QVector<LayoutRow> &rows);

// Makes sure the foreign-key list of Sinhvien (gDSTruongSV) is loaded, so
// coded columns show names even before the student list has opened.
void EnsureLookups();

struct Column {
    listcols::ListColumn col; // key, caption, alignment, width, kind, look-up
    bool shown = true;
    bool user = false;        // an institution column: its layout lives in the register
};
// The data columns between "Stt" and the class: the record set's rows that
// name a Sinhvien column, then the register's shown columns (TabCfg2) that
// Sinhvien has; a column named twice is shown once.
QVector<Column> Columns();

// The students to list: codes handed over (listed by class name, then place
// in the class), or this program's working list in its order.
struct Source {
    QStringList codes;
    bool workingList = false;
};
struct Row {
    QString maSV;
    QString tenlop;
    QStringList texts; // one per column
    QStringList datas; // codes of looked-up cells
};
// One query for the students; names of coded cells from the look-up maps.
QVector<Row> Load(const Source &source, const QVector<Column> &columns);

// "Holot Ten" of each code, read at once; a code not found gives "".
QStringList FullNames(const QStringList &codes);

} // namespace recordlist
