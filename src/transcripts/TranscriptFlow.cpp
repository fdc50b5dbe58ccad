/*
 * Works out where course rows stand in one or two side-by-side blocks, by arithmetic alone and
 * without drawing. planFlow limits the block count, evens the number of rows and gives each a
 * slot. The two column helpers find the rightmost visible column and tell whether a span covers
 * it.
 */
#include "transcripts/TranscriptFlow.h"

namespace transcripts {

int clampBlocks(int value)
{
    return value < 1 ? 1 : (value > 2 ? 2 : value);
}

int TimCotCuoi(const Array1<int> &widths, int from, int downTo)
{
    if (widths.count() < from)
        return 0;
    for (int i = from; i >= downTo; --i)
        if (widths[i] != 0)
            return i;
    return 0;
}

int CoCotCuoi(int lastColumn, int from, int to)
{
    if (to == -1)
        to = from;
    return (lastColumn >= from && lastColumn <= to) ? 1 : 0;
}

Flow planFlow(int courses, int blocks, float top, float rowHeight, float headerHeight)
{
    blocks = clampBlocks(blocks);
    Flow f;
    f.headers.append(top);
    const float tableTop = top + headerHeight;
    int n = courses;
    // One extra row is enough because blocks is at most 2. Five courses in 2 blocks give n = 6 and
    // r = 3: rows 4 to 6 form block 2, and row 6 is the filler.
    if (n % blocks != 0)
        ++n;
    if (n == 0) {
        f.end = tableTop;
        return f;
    }
    const int r = (n + blocks - 1) / blocks;
    f.perBlock = r;
    for (int i = 1; i <= n; ++i) {
        RowSlot s;
        s.index = i;
        s.block = (i - 1) / r + 1;
        s.y = tableTop + float((i - 1) % r) * rowHeight;
        s.bottomLine = i % r == 0 || i == n;
        s.firstOfBlock = (i - 1) % r == 0;
        s.filler = i > courses;
        f.rows.append(s);
    }
    f.end = tableTop + float(r) * rowHeight;
    return f;
}

} // namespace transcripts
