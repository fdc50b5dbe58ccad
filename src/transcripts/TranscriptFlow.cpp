#include "transcripts/TranscriptFlow.h"

#include <cmath>

namespace transcripts {

long long roundHalfEven(double v)
{
    return std::llrint(v); // the default rounding mode sends halves to the even number
}

int pageOf(float y, float pageHeight)
{
    const long long h = roundHalfEven(pageHeight);
    if (h <= 0)
        return 0;
    const long long v = roundHalfEven(y);
    return int(v >= 0 ? v / h : -((-v + h - 1) / h));
}

float nextPageTop(float y, float pageHeight)
{
    const long long h = roundHalfEven(pageHeight);
    if (h <= 0)
        return y;
    return float(double(y) + double(pageHeight) - double(roundHalfEven(y) % h));
}

float advanceToPage(float start, float end, float pageHeight)
{
    if (pageHeight <= 0)
        return end;
    float y = start;
    while (y < end)
        y += pageHeight;
    return y;
}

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

Flow planFlow(int courses, int blocks, float top, float pageHeight, float rowHeight, float headerHeight)
{
    blocks = clampBlocks(blocks);
    Flow f;
    auto crosses = [&](float y, float h) { return pageOf(y + h, pageHeight) > pageOf(y, pageHeight); };
    const auto atPageTop = [&](float y) {
        const long long h = roundHalfEven(pageHeight);
        return h <= 0 || roundHalfEven(y) % h == 0;
    };

    float y = top;
    // The header goes to the next page when it and the first row would cross the foot.
    const float need = headerHeight + (courses > 0 ? rowHeight : 0.0f);
    if (crosses(y, need) && !atPageTop(y))
        y = nextPageTop(y, pageHeight);
    f.headers.append(y);
    y += headerHeight;
    const float tableTop = y;

    int n = courses;
    if (n % blocks != 0)
        ++n;
    if (n == 0) {
        f.end = y;
        return f;
    }
    const int r = int(roundHalfEven(double(n) / blocks));
    f.perBlock = r;
    int b = 1;
    bool afterBreak = false;
    for (int i = 1; i <= n; ++i) {
        RowSlot s;
        s.index = i;
        s.block = b;
        s.y = y;
        s.bottomLine = i % r == 0 || crosses(y + rowHeight, rowHeight);
        s.afterBreak = afterBreak;
        s.firstOfBlock = i == 1 || (i - 1) % r == 0;
        s.filler = i > courses;
        f.rows.append(s);
        if (i % r == 0 && i != n) {
            y = tableTop;
            ++b;
        } else {
            y += rowHeight;
        }
        afterBreak = false;
        if (i != n && crosses(y, rowHeight)) {
            y = nextPageTop(y, pageHeight);
            if (!f.headers.contains(y))
                f.headers.append(y);
            afterBreak = true;
            y += headerHeight;
        }
    }
    f.end = y;
    return f;
}

Stack planStack(int rows, float top, float pageHeight, float rowHeight, float headerHeight)
{
    Stack st;
    auto crosses = [&](float y, float h) { return pageOf(y + h, pageHeight) > pageOf(y, pageHeight); };
    const long long h = roundHalfEven(pageHeight);
    float y = top;
    const float need = headerHeight + (rows > 0 ? rowHeight : 0.0f);
    if (crosses(y, need) && h > 0 && roundHalfEven(y) % h != 0)
        y = nextPageTop(y, pageHeight);
    st.headers.append(y);
    y += headerHeight;
    for (int i = 0; i < rows; ++i) {
        st.rows.append({y, crosses(y + rowHeight, rowHeight)});
        y += rowHeight;
        if (i != rows - 1 && crosses(y, rowHeight)) {
            y = nextPageTop(y, pageHeight);
            st.headers.append(y);
            y += headerHeight;
        }
    }
    st.end = y;
    return st;
}

} // namespace transcripts
