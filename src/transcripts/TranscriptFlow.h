#pragma once
// Page arithmetic and the flow of course rows into side-by-side blocks, as
// plain numbers: the designers place labels where this says. Every student's
// transcript lies on one long strip cut into pages of the printable height.
#include "shared/Globals.h"

#include <QVector>

namespace transcripts {

// Nearest whole number, halves to the even one.
long long roundHalfEven(double v);
// Page (from 0) that a strip position lies on.
int pageOf(float y, float pageHeight);
// Top of the page after the one y lies on.
float nextPageTop(float y, float pageHeight);
// Where the next student starts: the first page top at or below end.
float advanceToPage(float start, float end, float pageHeight);
// The workstation's block count, held to the one or two blocks the layout knows.
int clampBlocks(int value);

// The last visible column: the highest entry from `from` down to `downTo`
// whose width is not 0; 0 when all are 0 or the widths stop short.
int TimCotCuoi(const Array1<int> &widths, int from, int downTo);
// 1 when the range from..to (to -1: from alone) holds the last column.
int CoCotCuoi(int lastColumn, int from, int to = -1);

struct RowSlot {
    int index = 0;        // row number, from 1 through all blocks
    int block = 1;        // from 1
    float y = 0;          // top of the row on the strip
    bool bottomLine = false;
    bool afterBreak = false; // first row under a repeated header
    bool firstOfBlock = false;
    bool filler = false;  // the empty row that evens the blocks
};

struct Flow {
    QVector<float> headers; // tops of the header rows, each placed once
    QVector<RowSlot> rows;
    int perBlock = 0;
    float end = 0;          // first free position under the table
};

// Lays out `courses` rows in `blocks` blocks from a header at `top`. The
// header never stands at a page foot without a row under it, no row crosses
// a page foot, and a header is repeated on a new page only for rows that follow.
Flow planFlow(int courses, int blocks, float top, float pageHeight, float rowHeight, float headerHeight);

// One table of full-width rows under a header row (the term section blocks):
// the header moves to the next page with the first row when both would not fit,
// a row that would cross a page foot goes under a repeated header on the next
// page, and no header is repeated after the last row.
struct StackRow {
    float y = 0;
    bool pageEnd = false; // the next row would not fit on this row's page
};
struct Stack {
    QVector<float> headers;
    QVector<StackRow> rows;
    float end = 0;
};
Stack planStack(int rows, float top, float pageHeight, float rowHeight, float headerHeight);

} // namespace transcripts
