#pragma once
// The flow of course rows into side-by-side blocks, as plain numbers: the
// designers place labels where this says. Every student's transcript lies on
// one long strip; the layout cuts it into pages between rows and repeats the
// table's heading over the rows that continue on the next page.
#include "shared/Globals.h"

#include <QVector>

namespace transcripts {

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
    bool bottomLine = false; // the last row of its block
    bool firstOfBlock = false;
    bool filler = false;  // the empty row that evens the blocks
};

struct Flow {
    QVector<float> headers; // tops of the header rows (one)
    QVector<RowSlot> rows;
    int perBlock = 0;
    float end = 0;          // first free position under the table
};

// Lays out `courses` rows in `blocks` blocks under a header at `top`: block
// b holds rows (b - 1) * perBlock + 1 onwards, its row i beside row i of the
// others.
Flow planFlow(int courses, int blocks, float top, float rowHeight, float headerHeight);

} // namespace transcripts
