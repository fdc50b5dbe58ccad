#pragma once
// Extra rows under the generic grid print, and the note that explains the
// course numbers heading the columns of the summary tables.
#include "reports/Report.h"

#include <QString>
#include <QVector>

// One cell of an extra row: its text, how many printed columns it covers and
// its alignment (0 left, 1 right, 2 centre).
struct ColDef {
    QString text;
    int columns = 1;
    int alignment = 0;
};
using ColDefs = QVector<ColDef>;

// Appends a cell to the row being described.
void AddColDef(ColDefs &cells, const QString &text, int columns, int alignment);
// Appends the row to the local table DataAdd (numbered after the last one) and
// empties the cells.
void SaveDataAdd(ColDefs &cells);
// Adds the course note to the report footer from top when the workstation
// setting OPTION/ShowGhichuBangdiem asks for it: a rule, the title and one
// label per course of the quoted list, SocotGhichuBangdiem to a row.
void AddGhichuBangdiem(report::Report &r, const QString &maBC, const QString &maHPs, float top);
