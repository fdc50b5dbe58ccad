// The page decisions on rows of numbers: where a band that does not fit
// goes, and how a table poured into blocks spreads over pages.
#include "reports/Pagination.h"

#include <gtest/gtest.h>

using namespace report::pagination;

namespace {

TEST(Pagination, WhereABandThatDoesNotFitGoes)
{
    // A page of body 1000..15000 (14000 twips); a new page has 13500.
    const auto page = [](float at, bool data) {
        // A new page offers 500 less than the 14000 of this page's body, and fresh is the measure
        // of "fits a page": the closing band of 14000 in the last case is cut as too tall.
        PageState p;
        p.top = 1000;
        p.at = at;
        p.bottom = 15000;
        p.fresh = 13500;
        p.hasData = data;
        return p;
    };
    // The height is weighed against what is left below the page's position. From 6000 to 15000
    // that is 9000, so a band of 12000 does not fit but its first piece of 8000 does, and it is
    // cut there. A firstPiece of 0 means no cut is possible, yet a band higher than fresh is cut
    // even then.
    const auto band = [](float height, float firstPiece, bool starts, bool closing, bool pull = false) {
        Band b;
        b.height = height;
        b.firstPiece = firstPiece;
        b.startsDocument = starts;
        b.closing = closing;
        b.canPullLastRow = pull;
        // Set on every band, also where no row may be pulled. Together with the closing band of
        // 3000 it makes 3300, well under the 13500 of a new page.
        b.lastRow = 300;
        return b;
    };
    struct Case {
        const char *what;
        PageState page;
        Band band;
        Move move;
    } cases[] = {
        {"rows fill the page: the next block moves", page(14000, true), band(3000, 900, false, false), Move::NextPage},
        {"a page only under its titles is cut into", page(3500, false), band(12000, 6000, false, false), Move::Cut},
        {"a document going on does not leave the page half empty", page(6000, true), band(12000, 8000, false, false), Move::Cut},
        {"a new document moves whole when it fits a page", page(6000, true), band(12000, 8000, true, false), Move::NextPage},
        {"a block that cannot be cut moves", page(6000, true), band(12000, 0, false, false), Move::NextPage},
        {"a band taller than a page is cut", page(14000, true), band(20000, 900, false, false), Move::Cut},
        {"a closing block takes the last row along", page(14800, true), band(3000, 0, false, true, true), Move::PullLastRow},
        {"a closing block without a row to take moves alone", page(14800, true), band(3000, 0, false, true, false), Move::NextPage},
        {"a closing block taller than a page is cut", page(14800, true), band(14000, 0, false, true, true), Move::Cut},
    };
    for (const Case &c : cases)
        EXPECT_EQ(whereTo(c.page, c.band), c.move) << c.what;
}

// The rows of each block of each part, as "1-3|4-6" per page.
std::vector<std::string> layoutOf(const std::vector<BlockPart> &parts)
{
    // Ranges count from 0 and leave their end out, the text counts from 1 and includes it: {0, 3}
    // gives "1-3" and {3, 4} gives "4". A part without blocks adds an empty string, so a page left
    // without rows still shows.
    std::vector<std::string> out;
    for (const BlockPart &p : parts) {
        std::string s;
        for (const auto &[from, to] : p.blocks)
            s += (s.empty() ? "" : "|") + std::to_string(from + 1) + (to - from > 1 ? "-" + std::to_string(to) : "");
        out.push_back(s);
    }
    return out;
}

TEST(Pagination, ATableInTwoBlocksFillsTheLeftBlockFirstAndKeepsItsOrder)
{
    const std::vector<float> ten(10, 300);
    struct Case {
        const char *what;
        std::vector<float> rows;
        int blocks;
        // Room on the page where the table starts, room on each later page, and height of the
        // closing lines. Of a first room of 1500 the heading takes 600, which leaves 900, or three
        // rows of 300 per block. With 800 not even one row fits under the heading (600 + 300 =
        // 900), so the first part stays empty.
        float first, fresh, tail;
        std::vector<std::string> parts;
    } cases[] = {
        {"fits one page: evened", ten, 2, 20000, 20000, 0, {"1-5|6-10"}},
        {"odd count: the left block one longer", std::vector<float>(7, 300), 2, 20000, 20000, 0, {"1-4|5-7"}},
        // Heading 600 + three rows on the first page, the rest evened on the next.
        {"the first page filled, left then right", ten, 2, 1500, 20000, 0, {"1-3|4-6", "7-8|9-10"}},
        {"over three pages", std::vector<float>(20, 300), 2, 1500, 1500, 0, {"1-3|4-6", "7-9|10-12", "13-15|16-18", "19|20"}},
        // Everything fits, but not the closing lines under it: the last row goes on with them.
        {"the last row goes with the closing lines", std::vector<float>(6, 300), 2, 1500, 20000, 600, {"1-3|4-5", "6"}},
        {"no room for the heading and a row: the table starts on the next page", ten, 2, 800, 20000, 0, {"", "1-5|6-10"}},
        {"rows of their own heights", {300, 900, 300, 300, 300, 300}, 2, 20000, 20000, 0, {"1-2|3-6"}},
        {"one block", ten, 1, 1500, 20000, 0, {"1-3", "4-10"}},
    };
    for (const Case &c : cases) {
        const std::vector<BlockPart> parts = pourRows(c.rows, 600, c.blocks, c.first, c.fresh, c.tail);
        EXPECT_EQ(layoutOf(parts), c.parts) << c.what;
        // Every part fits its page, every row is poured once and in order.
        int next = 0;
        for (size_t p = 0; p < parts.size(); ++p) {
            const float room = p == 0 ? c.first : c.fresh;
            // front() needs a block to read, so empty() is asked first. A part whose first block
            // holds a single row, such as 19|20, is not measured against its room.
            if (!parts[p].empty() && parts[p].blocks.front().second - parts[p].blocks.front().first > 1) {
                EXPECT_LE(parts[p].height, room) << c.what << ", part " << p + 1;
            }
            for (const auto &[from, to] : parts[p].blocks) {
                // next carries over from block to block and part to part, so a gap, a repeated row
                // or a wrong order fails here. Rows dropped at the end show in the count after the
                // loop.
                EXPECT_EQ(from, next) << c.what;
                next = to;
            }
        }
        EXPECT_EQ(next, int(c.rows.size())) << c.what;
    }
}

TEST(Pagination, EvenBlocksAreTheLowestThatHoldTheRows)
{
    EXPECT_FLOAT_EQ(evenHeight(std::vector<float>(10, 300), 0, 10, 2), 1500);
    // Nine rows split into 5 and 4, and the longer block sets the height.
    EXPECT_FLOAT_EQ(evenHeight(std::vector<float>(9, 300), 0, 9, 2), 1500);
    // 300 + 900 on the left and four rows of 300 on the right both make 1200.
    EXPECT_FLOAT_EQ(evenHeight({300, 900, 300, 300, 300, 300}, 0, 6, 2), 1200);
    // A row is not divided, so the tallest one is the lower bound: 2000 beside 600.
    EXPECT_FLOAT_EQ(evenHeight({2000, 300, 300}, 0, 3, 2), 2000);
    // The range starts at row 4, which leaves six rows for three blocks, two in each.
    EXPECT_FLOAT_EQ(evenHeight(std::vector<float>(10, 300), 4, 10, 3), 600);
}

} // namespace
