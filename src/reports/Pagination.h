#pragma once
// The page decisions of the layout as plain numbers (twips), apart from the
// bands and controls they are made for, so each can be tested with rows of
// heights: where a band goes when it does not fit the rest of a page, and how
// a table poured into side-by-side blocks is spread over pages.
#include <vector>

namespace report::pagination {

// The page being filled, as the layout stands when a band comes.
struct PageState {
    float top = 0;       // where the page's content starts (the top margin)
    float at = 0;        // where the band would start
    float bottom = 0;    // where the page's body ends
    float fresh = 0;     // the body height of a new page
    bool hasData = false; // the page already shows a data row
};

// A band that does not fit the rest of the page.
struct Band {
    float height = 0;
    float firstPiece = 0;      // the height of its first part a cut could leave here (0: none fits)
    bool startsDocument = false;
    bool closing = false;      // totals, counts, signatures: never split, kept with the row before
    bool canPullLastRow = false; // the row before it may move with it and the page keeps a data row
    float lastRow = 0;         // the height that row takes on a new page
};

enum class Move {
    NextPage,    // the band goes whole to a new page
    Cut,         // the band is cut between its rows, its first part here
    PullLastRow, // the last row of the page goes with the band to a new page
};

// Where a band that does not fit the rest of the page goes. A closing band
// takes the last row with it when both fit a new page. Any other band moves
// whole when it fits a new page, unless a cut would keep this page from
// being left without a data row, or less than half full while the band's
// document goes on.
Move whereTo(const PageState &page, const Band &band);

// True when the page is filled less than half.
bool lessThanHalf(const PageState &page);

// Rows of a table poured into blocks for one page: the rows [from, to) of
// each block, left to right, and the part's height with its heading.
struct BlockPart {
    std::vector<std::pair<int, int>> blocks;
    float height = 0;
    bool empty() const { return blocks.empty(); }
};

// Spreads rows (their heights, in reading order) over pages in `blocks`
// blocks under a heading of `heading` height: the first page has firstRoom
// left, every later one freshRoom. A page that cannot end the table is
// filled, the left block first; the last part is evened over the blocks and
// leaves `tail` (what must stay with the last row) under it. A first page
// too short for the heading and one row gets an empty part: the table starts
// on the next page. Rows keep their order.
std::vector<BlockPart> pourRows(const std::vector<float> &rows, float heading, int blocks, float firstRoom,
                                float freshRoom, float tail);

// The lowest block height that holds rows[from, to) in `blocks` blocks
// filled one after the other.
float evenHeight(const std::vector<float> &rows, int from, int to, int blocks);

} // namespace report::pagination
