/*
 * Sorts the rows of a grid by one or more columns. Each key column is first turned into a list of
 * integer ranks, one per row, so numbers, dates and text can all be compared the same way
 * afterwards. Those rank lists go to the exchange ordering, which yields a row order, and
 * SapxepGrid applies that order to the grid. SortOrder can also be called alone, since it reads
 * the grid without moving anything.
 */
#include "shared/controls/bmSheet.h"
#include "shared/grid/CellText.h"
#include "shared/grid/ExchangeOrder.h"
#include "shared/grid/modGrid.h"
#include "shared/modUniAbc.h"

#include <algorithm>
#include <numeric>

namespace modGrid {

// The result also decides how ranksOf compares a column: 1 as numbers, 2 as dates, 0 as text.
// Changing a case here therefore changes sorting too.
int GetCanhle(int dataType)
{
    switch (dataType) {
    case 1:
    case 6:
    case 9:
    case 11:
        return 1;
    case 2:
    case 10:
        return 2;
    default:
        return 0;
    }
}

void DoiCotGrid(bmSheet *grid, int row1, int row2)
{
    if (grid)
        grid->SwapRows(row1, row2, 2);
}

namespace {

// Dense ranks of the rows' keys (equal keys, equal rank); rows flagged invalid get -1.
template <typename Key>
std::vector<int> denseRanks(const std::vector<Key> &keys, const std::vector<char> &invalid, bool ascending)
{
    const int n = int(keys.size());
    std::vector<int> idx;
    idx.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        if (invalid.empty() || !invalid[size_t(r)])
            idx.push_back(r);
    // Only row indexes are sorted, so ranks can be written back by row. Keys 5, 3, 5 give ranks 1,
    // 0, 1 ascending and 0, 1, 0 descending.
    std::sort(idx.begin(), idx.end(), [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    std::vector<int> rank(size_t(n), -1);
    int current = -1;
    for (size_t i = 0; i < idx.size(); ++i) {
        if (i == 0 || keys[size_t(idx[i - 1])] < keys[size_t(idx[i])])
            ++current;
        rank[size_t(idx[i])] = current;
    }
    // Mirrors the ranks around the highest one; -1 is left alone, so invalid rows keep the lowest
    // rank in both directions.
    if (!ascending)
        for (int &r : rank)
            if (r >= 0)
                r = current - r;
    return rank;
}

std::vector<int> ranksOf(const bmSheet *grid, const SortKey &key)
{
    const int n = grid->Rows();
    switch (GetCanhle(grid->ColDataType(key.col))) {
    case 1: {
        // Keys are compared in single precision, as the sort always did.
        std::vector<float> v(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            v[size_t(r)] = float(grid->CellNumber(r + 1, key.col));
        return denseRanks(v, {}, key.ascending);
    }
    case 2: {
        std::vector<qint64> v(static_cast<size_t>(n), 0);
        std::vector<char> invalid(size_t(n), 0);
        for (int r = 0; r < n; ++r) {
            const QDateTime d = celltext::parseDate(grid->CellText(r + 1, key.col));
            // Milliseconds on one continuous day count, so the time of day breaks ties within a
            // date.
            if (d.isValid())
                v[size_t(r)] = d.date().toJulianDay() * 86400000LL + d.time().msecsSinceStartOfDay();
            else
                invalid[size_t(r)] = 1;
        }
        return denseRanks(v, invalid, key.ascending);
    }
    default: {
        std::vector<QString> v(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            v[size_t(r)] = modUniAbc::TaoKhoaSapxep(grid->CellText(r + 1, key.col));
        return denseRanks(v, {}, key.ascending);
    }
    }
}

} // namespace

QVector<int> SortOrder(const bmSheet *grid, const QVector<SortKey> &keys)
{
    QVector<int> order;
    if (!grid)
        return order;
    std::vector<std::vector<int>> ranks;
    for (const SortKey &k : keys) {
        // The first column out of range ends the key list; later keys are ignored even when valid.
        if (k.col < 1 || k.col > grid->Cols())
            break;
        ranks.push_back(ranksOf(grid, k));
    }
    const int n = grid->Rows();
    if (ranks.empty()) {
        order.resize(n);
        std::iota(order.begin(), order.end(), 1);
        return order;
    }
    const std::vector<int> rows = gridsort::exchangeOrder(ranks, n);
    order.reserve(n);
    for (int r : rows)
        order.append(r + 1);
    return order;
}

void SapxepGrid(bmSheet *grid, int col1, bool asc1, int col2, bool asc2, int col3, bool asc3)
{
    if (!grid || grid->Rows() <= 1 || col1 < 1)
        return;
    QVector<SortKey> keys{{col1, asc1}};
    if (col2 > 0) {
        keys.append({col2, asc2});
        if (col3 > 0)
            keys.append({col3, asc3});
    }
    const QVector<int> order = SortOrder(grid, keys);
    // The earlier redraw state is put back, so a caller that had painting off keeps it off.
    const bool redraw = grid->Redraw();
    grid->setRedraw(false);
    grid->PermuteRows(order, 2);
    grid->setRedraw(redraw);
}

} // namespace modGrid
