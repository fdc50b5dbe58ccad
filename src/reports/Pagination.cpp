#include "reports/Pagination.h"

#include <algorithm>
#include <numeric>

namespace report::pagination {

namespace {

// Float noise of twip sums must not push a row that fits onto the next page.
constexpr float kEps = 0.01f;

// Rows from `from` into blocks of height h, each block filled before the
// next; returns the blocks and sets `next` to the first row left over.
std::vector<std::pair<int, int>> fill(const std::vector<float> &rows, int from, int to, int blocks, float h, int &next,
                                      float &tallest)
{
    std::vector<std::pair<int, int>> out;
    int i = from;
    tallest = 0;
    for (int b = 0; b < blocks && i < to; ++b) {
        const int start = i;
        float sum = 0;
        while (i < to && sum + rows[size_t(i)] <= h + kEps) {
            sum += rows[size_t(i)];
            ++i;
        }
        if (i == start)
            break;
        out.emplace_back(start, i);
        tallest = std::max(tallest, sum);
    }
    next = i;
    return out;
}

} // namespace

bool lessThanHalf(const PageState &page)
{
    return page.at - page.top < (page.bottom - page.top) / 2;
}

Move whereTo(const PageState &page, const Band &band)
{
    if (band.closing) {
        if (band.height <= page.fresh + kEps && band.canPullLastRow && band.lastRow + band.height <= page.fresh + kEps)
            return Move::PullLastRow;
        return band.height <= page.fresh + kEps ? Move::NextPage : Move::Cut;
    }
    if (band.height > page.fresh + kEps)
        return Move::Cut;
    if (band.firstPiece > kEps && (!page.hasData || (!band.startsDocument && lessThanHalf(page))))
        return Move::Cut;
    return Move::NextPage;
}

float evenHeight(const std::vector<float> &rows, int from, int to, int blocks)
{
    if (to <= from)
        return 0;
    const float total = std::accumulate(rows.begin() + from, rows.begin() + to, 0.0f);
    const float widest = *std::max_element(rows.begin() + from, rows.begin() + to);
    float lo = std::max(widest, total / float(std::max(blocks, 1))), hi = total;
    int next = 0;
    float tallest = 0;
    fill(rows, from, to, blocks, lo, next, tallest);
    if (next >= to)
        return tallest;
    // The height at which the rows just fit, to half a twip.
    while (hi - lo > 0.5f) {
        const float mid = (lo + hi) / 2;
        fill(rows, from, to, blocks, mid, next, tallest);
        (next >= to ? hi : lo) = mid;
    }
    fill(rows, from, to, blocks, hi, next, tallest);
    return tallest;
}

std::vector<BlockPart> pourRows(const std::vector<float> &rows, float heading, int blocks, float firstRoom,
                                float freshRoom, float tail)
{
    std::vector<BlockPart> parts;
    const int n = int(rows.size());
    blocks = std::max(blocks, 1);
    int i = 0;
    float room = firstRoom;
    while (i < n) {
        const bool first = parts.empty();
        const float even = evenHeight(rows, i, n, blocks);
        BlockPart part;
        int next = i;
        float tallest = 0;
        if (heading + even + tail <= room + kEps) {
            part.blocks = fill(rows, i, n, blocks, even, next, tallest);
            part.height = heading + tallest;
            parts.push_back(part);
            break;
        }
        float avail = room - heading;
        if (avail < rows[size_t(i)] - kEps) {
            if (first) {
                parts.push_back(part); // the table starts on the next page
                room = freshRoom;
                continue;
            }
            avail = rows[size_t(i)]; // a row taller than a page still gets one
        }
        part.blocks = fill(rows, i, n, blocks, avail, next, tallest);
        if (next >= n && next - i > 1) {
            // Every row fits but not what follows the last: that row starts the next page.
            part.blocks = fill(rows, i, n - 1, blocks, avail, next, tallest);
        } else if (next >= n && first) {
            parts.push_back(BlockPart()); // one row that cannot stay without its tail
            room = freshRoom;
            continue;
        }
        part.height = heading + tallest;
        parts.push_back(part);
        i = next;
        room = freshRoom;
    }
    return parts;
}

} // namespace report::pagination
