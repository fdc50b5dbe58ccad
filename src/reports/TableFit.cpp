#include "reports/TableFit.h"

#include "reports/TextFit.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <cmath>

namespace report {

namespace {

// Twips a control may stand past an edge before it counts as outside (float noise of twip sums).
constexpr float kTol = 2;

struct Range {
    float lo, hi;
};

Range xRange(const Control &c)
{
    switch (c.type()) {
    case ControlType::Label: {
        const auto &l = static_cast<const Label &>(c);
        return {l.left, l.left + l.width};
    }
    case ControlType::Line: {
        const auto &l = static_cast<const Line &>(c);
        return {std::min(l.x1, l.x2), std::max(l.x1, l.x2)};
    }
    case ControlType::Image: {
        const auto &i = static_cast<const Image &>(c);
        return {i.left, i.left + i.width};
    }
    case ControlType::Rectangle: {
        const auto &r = static_cast<const Rectangle &>(c);
        return {r.left, r.left + r.width};
    }
    case ControlType::Barcode: {
        const auto &b = static_cast<const Barcode &>(c);
        return {b.left, b.left + b.width};
    }
    }
    return {0, 0};
}

Range yRange(const Control &c)
{
    switch (c.type()) {
    case ControlType::Line: {
        const auto &l = static_cast<const Line &>(c);
        return {std::min(l.y1, l.y2), std::max(l.y1, l.y2)};
    }
    case ControlType::Label:
        return {static_cast<const Label &>(c).top, c.bottom()};
    case ControlType::Image:
        return {static_cast<const Image &>(c).top, c.bottom()};
    case ControlType::Rectangle:
        return {static_cast<const Rectangle &>(c).top, c.bottom()};
    case ControlType::Barcode:
        return {static_cast<const Barcode &>(c).top, c.bottom()};
    }
    return {0, 0};
}

bool outside(const Range &x, float printWidth)
{
    return x.lo < -kTol || x.hi > printWidth + kTol;
}

bool onEdge(float x, const QVector<float> &edges)
{
    const auto it = std::lower_bound(edges.begin(), edges.end(), x - 1.0f);
    return it != edges.end() && *it <= x + 1.0f;
}

// A row of the table: a framed control outside the print width, or one whose sides stand on the table's edges.
bool tableControl(const Control &c, const TableMap &table, float printWidth)
{
    if (!c.visible || !framed(c))
        return false;
    const Range x = xRange(c);
    if (outside(x, printWidth))
        return true;
    return table.active && x.hi > x.lo + kTol && x.lo >= table.left - kTol && x.hi <= table.right + kTol
           && onEdge(x.lo, table.edges) && onEdge(x.hi, table.edges);
}

// The rows (vertical spans) of a band that hold the table.
std::vector<Range> tableRows(const std::vector<std::unique_ptr<Control>> &controls, const TableMap &table, float printWidth)
{
    std::vector<Range> rows;
    for (const auto &c : controls)
        if (tableControl(*c, table, printWidth))
            rows.push_back(yRange(*c));
    std::sort(rows.begin(), rows.end(), [](const Range &a, const Range &b) { return a.lo < b.lo; });
    std::vector<Range> merged;
    for (const Range &r : rows) {
        if (!merged.empty() && r.lo <= merged.back().hi + kTol)
            merged.back().hi = std::max(merged.back().hi, r.hi);
        else
            merged.push_back(r);
    }
    return merged;
}

bool inRow(const Range &y, const Range &r)
{
    const bool flat = y.hi - y.lo <= kTol;
    return flat ? (y.lo >= r.lo - kTol && y.lo <= r.hi + kTol) : (y.lo < r.hi - kTol && y.hi > r.lo + kTol);
}

// Rows in any order, overlapping or not.
bool inAnyRow(const Control &c, const std::vector<Range> &rows)
{
    const Range y = yRange(c);
    return std::any_of(rows.begin(), rows.end(), [&](const Range &r) { return inRow(y, r); });
}

// The rows of tableRows stand apart in order, their tops and feet both
// rising: only the first row whose foot reaches down to the control can
// hold it (a later one starts lower still). A band of a long table holds
// hundreds of rows, and each of its controls is asked.
bool inRows(const Control &c, const std::vector<Range> &rows)
{
    const Range y = yRange(c);
    const bool flat = y.hi - y.lo <= kTol;
    const auto first = std::partition_point(rows.begin(), rows.end(),
                                            [&](const Range &r) { return flat ? r.hi + kTol < y.lo : r.hi - kTol <= y.lo; });
    return first != rows.end() && inRow(y, *first);
}

// A code, a date or a number (one word with a digit), or several joined by
// ", " (a student's classes): every cell of them in a column prints at the
// column's one size. A value list (one a line) is read line by line.
bool codeLike(QStringView text)
{
    text = text.trimmed();
    bool any = false, digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const bool ends = ch == QLatin1Char('\n') || (ch == QLatin1Char(' ') && i > 0 && text[i - 1] == QLatin1Char(','));
        if (ends) {
            if (any && !digit)
                return false;
            any = digit = false;
            continue;
        }
        if (ch.isSpace())
            return false;
        any = true;
        digit = digit || ch.isDigit();
    }
    return any && digit;
}

// What a label of the table needs of its column's width to print its text at
// the smallest size (with its margins at their narrowest: `tight`).
float needOf(const Label &l, bool tight = false, bool printed = false, bool broken = false)
{
    if (l.angle != 0)
        return 0;
    const float pad = 2 * (tight ? std::min(l.padding, kMinPad) : l.padding) + 1;
    // An empty cell measures the values it is told it will print.
    const QString &text = QStringView(l.caption).trimmed().isEmpty() ? l.values : l.caption;
    const bool blank = QStringView(text).trimmed().isEmpty();
    // A cell left for writing by hand keeps the width the hand needs.
    if (blank)
        return l.writeIn > 0 ? l.writeIn : !l.wordWrap && !printed ? l.width : 0; // a value on one line still to come keeps its width
    const FontEntry &fe = fontFor(l.fontName, std::min(l.fontSize, kMinFontSize), l.bold, l.italic, l.underline);
    const qreal widest = broken && l.breakWords && l.wordWrap ? brokenWidth(fe, text) : fe.widestPiece(text, l.wordWrap);
    return std::max(l.writeIn, float(widest) + pad);
}

// False for a cell whose need is only the width kept for a value still to come.
bool measured(const Label &l)
{
    return l.wordWrap || l.writeIn > 0 || !QStringView(l.caption).trimmed().isEmpty() || !QStringView(l.values).trimmed().isEmpty();
}

// The need of a table label: at the smallest size, with narrowest margins,
// and its text's width at its own size.
ColumnNeed columnNeed(const Label &l, float need, bool printed)
{
    ColumnNeed c{};
    c.lo = l.left;
    c.hi = l.left + l.width;
    c.need = need;
    if (!measured(l))
        return c;
    c.heading = l.breakWords;
    if (quarterTurned(l) && !l.caption.trimmed().isEmpty()) {
        const FontEntry &fe = fontFor(l.fontName, l.fontSize, l.bold, l.italic, l.underline);
        c.across = float(linesHeight(fe.metrics, int(l.caption.trimmed().count(QLatin1Char('\n')) + 1)));
        c.size = l.fontSize;
        return c;
    }
    c.least = needOf(l, true, printed);
    if (printed && l.angle == 0 && !QStringView(l.caption).trimmed().isEmpty())
        c.cell = std::make_shared<const Label>(l);
    if (l.breakWords)
        c.broken = needOf(l, true, printed, true);
    const QString &text = QStringView(l.caption).trimmed().isEmpty() ? l.values : l.caption;
    if (l.angle == 0 && !QStringView(text).trimmed().isEmpty()) {
        const FontEntry &fe = fontFor(l.fontName, l.fontSize, l.bold, l.italic, l.underline);
        c.text = float(fe.widestPiece(text, l.wordWrap));
        c.line = float(fe.widestPiece(text, false));
        c.pad = l.padding;
        c.code = codeLike(text);
        c.size = l.fontSize;
        if (l.breakWords && l.wordWrap)
            c.brokenText = float(brokenWidth(fontFor(l.fontName, l.fontSize, l.bold, l.italic, l.underline), text));
    }
    return c;
}

// What a value needs of its column to print at its own size in a table scaled by `even`.
float ownNeed(const ColumnNeed &c, float even)
{
    // Text does not scale quite evenly with its size: a little to spare.
    return c.text * even * 1.03f + 2 * std::max(c.pad * even, std::min(c.pad, kMinPad)) + 1;
}

// A table's room beyond what its texts need goes to the columns whose values
// would wrap, the one short of the least first, so a row takes no more lines
// than its values must in any language: a column gives only down to what
// its every text needs on one line at the size it prints (codes, dates and
// words whole, headings as they stand), and only a column of measured values
// gives (a blank column keeps its width for the hand). `w` are the columns'
// widths as placed, `floor` what each must keep; false when nothing moves.
bool giveToWrapping(QVector<float> &w, const QVector<float> &edges, const QVector<ColumnNeed> &needs, const QVector<float> &floor,
                    float even)
{
    const int n = int(w.size());
    QVector<float> keep = floor, want(n, 0);
    QVector<bool> gives(n, false);
    struct Across {
        int from, to;
        float line;
    };
    std::vector<Across> across;
    const auto edgeAt = [&](float x) {
        const auto k = std::lower_bound(edges.begin(), edges.end(), x - 1.0f) - edges.begin();
        return k <= n && std::abs(edges[k] - x) <= 1 ? int(k) : -1;
    };
    for (const ColumnNeed &c : needs) {
        const int a = edgeAt(c.lo), b = edgeAt(c.hi);
        if (a < 0 || b <= a || (c.line <= 0 && c.across <= 0))
            continue;
        // The size the table's scale gives its text, never under the smallest print.
        const float f = c.size > 0 ? std::max(even, std::min(c.size, kMinFontSize) / c.size) : even;
        const float line = c.line > 0 ? c.line * f * 1.03f + 2 * std::max(c.pad * even, std::min(c.pad, kMinPad)) + 1 + kTol
                                      : c.across * f + kTol;
        if (b != a + 1) {
            across.push_back({a, b, line});
            continue;
        }
        keep[a] = std::max(keep[a], line);
        if (!c.heading && c.across <= 0) {
            want[a] = std::max(want[a], line);
            gives[a] = true;
        }
    }
    float spare = 0;
    std::vector<std::pair<float, int>> lacking;
    for (int k = 0; k < n; ++k) {
        if (gives[k] && w[k] > keep[k])
            spare += w[k] - keep[k];
        if (want[k] > w[k] + kTol)
            lacking.emplace_back(want[k] - w[k], k);
    }
    if (spare <= kTol || lacking.empty())
        return false;
    std::sort(lacking.begin(), lacking.end());
    QVector<float> out = w;
    float given = 0;
    for (const auto &[lack, k] : lacking) {
        const float part = std::min(lack, spare - given);
        out[k] += part;
        given += part;
        if (given >= spare)
            break;
    }
    for (int k = 0; k < n; ++k)
        if (gives[k] && w[k] > keep[k])
            out[k] -= (w[k] - keep[k]) * (given / spare);
    // A text over several columns keeps the room it had for its one line.
    for (const Across &t : across) {
        float before = 0, after = 0;
        for (int k = t.from; k < t.to; ++k) {
            before += w[k];
            after += out[k];
        }
        if (after + kTol < std::min(before, t.line))
            return false;
    }
    w = out;
    return true;
}

// The clearance a row grown for its lines takes above and below them (as the band's fit gives it).
constexpr float kRowClear = 20;

// A printed table that wraps its values takes rows of many lines: its
// columns then share the width so the sum of its rows' heights (each the
// lines of its tallest cell) is least. Width moves in steps from the column
// whose loss adds least height to the one whose gain saves most, while each
// keeps `floor` (codes, dates and words whole, codes at the column's one
// size) and the one line of a value it prints on one line, a text over
// several columns keeps its room, and a column with a cell for the hand
// keeps its width; each round takes the move that saves most, and it stops
// when no move lowers the sum.
// False when nothing moves.
bool shareByRows(QVector<float> &w, const QVector<float> &edges, const QVector<ColumnNeed> &needs, const QVector<float> &floor,
                 float even)
{
    const int n = int(w.size());
    const auto edgeAt = [&](float x) {
        const auto k = std::lower_bound(edges.begin(), edges.end(), x - 1.0f) - edges.begin();
        return k <= n && std::abs(edges[k] - x) <= 1 ? int(k) : -1;
    };
    struct Cell {
        Label label;
        int row;
    };
    std::vector<std::vector<Cell>> cells(n);
    QVector<bool> fixed(n, false);
    struct Span {
        int from, to;
        float keep;
    };
    std::vector<Span> spans;
    std::map<int, int> rowIndex;
    QVector<float> keepLine = floor;
    for (const ColumnNeed &c : needs) {
        const int a = edgeAt(c.lo), b = edgeAt(c.hi);
        if (a < 0 || b <= a)
            continue;
        if (b > a + 1) {
            float before = 0;
            for (int k = a; k < b; ++k)
                before += w[k];
            spans.push_back({a, b, std::min(before, c.least > 0 ? c.least : c.need)});
            continue;
        }
        if (c.across > 0 || (c.cell && c.cell->writeIn > 0))
            fixed[a] = true;
        // A value the column prints on one line keeps its line: only room beyond it moves.
        if (c.line > 0 && !c.heading) {
            const float f = c.size > 0 ? std::max(even, std::min(c.size, kMinFontSize) / c.size) : even;
            const float line = c.line * f * 1.03f + 2 * std::max(c.pad * even, std::min(c.pad, kMinPad)) + 1 + kTol;
            keepLine[a] = std::max(keepLine[a], std::min(line, w[a]));
        }
        if (!c.cell || c.row < 0)
            continue;
        Label l = *c.cell;
        l.fontSize = std::max(l.fontSize * std::min(even, 1.0f), std::min(l.fontSize, kMinFontSize));
        l.padding = std::max(l.padding * std::min(even, 1.0f), std::min(l.padding, kMinPad));
        const auto [it, added] = rowIndex.emplace(c.row, int(rowIndex.size()));
        cells[a].push_back({std::move(l), it->second});
    }
    const int rows = int(rowIndex.size());
    if (rows == 0)
        return false;
    // A cell's height at a width of its column, kept per column and width.
    std::vector<std::map<int, std::vector<float>>> cache(n);
    const auto heights = [&](int k, float width) -> const std::vector<float> & {
        auto &slot = cache[k][int(std::lround(width))];
        if (slot.empty() && !cells[k].empty()) {
            slot.reserve(cells[k].size());
            for (Cell &c : cells[k]) {
                c.label.width = width;
                const FontEntry &fe = fontOf(c.label);
                const bool one = !c.label.wordWrap || fe.advance(c.label.caption) <= lineRoom(c.label);
                const int lines = one ? int(c.label.caption.count(QLatin1Char('\n'))) + 1 : int(captionLines(c.label, fe, lineRoom(c.label)).size());
                // A row as designed holds its lines until they pass its height; then it grows with some clearance.
                const float h = float(linesHeight(fe.metrics, lines));
                slot.push_back(h > c.label.height + 1 ? h + 2 * kRowClear : c.label.height);
            }
        }
        return slot;
    };
    // Each row's height per column, and the sum of the rows' tallest cells.
    std::vector<float> grid(size_t(rows) * n, 0);
    const auto fill = [&](int k, float width) {
        const auto &h = heights(k, width);
        for (size_t i = 0; i < cells[k].size(); ++i) {
            float &g = grid[size_t(cells[k][i].row) * n + k];
            g = std::max(g, h[i]);
        }
    };
    for (int k = 0; k < n; ++k)
        fill(k, w[k]);
    // The sum with columns g and l at other widths.
    std::vector<float> colG(rows), colL(rows);
    const auto column = [&](int k, float width, std::vector<float> &out) {
        std::fill(out.begin(), out.end(), 0.0f);
        const auto &h = heights(k, width);
        for (size_t i = 0; i < cells[k].size(); ++i)
            out[cells[k][i].row] = std::max(out[cells[k][i].row], h[i]);
    };
    const auto sum = [&](int g, const std::vector<float> *hg, int l, const std::vector<float> *hl) {
        double total = 0;
        for (int r = 0; r < rows; ++r) {
            float top = 0;
            const float *row = &grid[size_t(r) * n];
            for (int k = 0; k < n; ++k)
                top = std::max(top, k == g ? (*hg)[r] : k == l ? (*hl)[r] : row[k]);
            total += top;
        }
        return total;
    };
    const double start = sum(-1, nullptr, -1, nullptr);
    double now = start;
    const QVector<float> was = w;
    const auto spansHold = [&](int g, int l, float d) {
        for (const Span &sp : spans) {
            float after = 0;
            for (int k = sp.from; k < sp.to; ++k)
                after += w[k] + (k == g ? d : k == l ? -d : 0);
            if (after + kTol < sp.keep)
                return false;
        }
        return true;
    };
    constexpr float kStep = 20; // twips
    static constexpr int kSteps[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64};
    QVector<bool> moves(n);
    for (int k = 0; k < n; ++k)
        moves[k] = !fixed[k] && !cells[k].empty();
    for (int round = 0; round < 200; ++round) {
        double best = 0;
        int bestG = -1, bestL = -1;
        float bestD = 0;
        for (int s : kSteps) {
            const float d = s * kStep;
            for (int g = 0; g < n; ++g) {
                if (!moves[g])
                    continue;
                column(g, w[g] + d, colG);
                if (sum(g, &colG, -1, nullptr) >= now - 0.5)
                    continue; // nothing to gain in this column at this step
                for (int l = 0; l < n; ++l) {
                    if (l == g || !moves[l] || w[l] - d < keepLine[l] - 0.01f || !spansHold(g, l, d))
                        continue;
                    column(l, w[l] - d, colL);
                    const double saved = now - sum(g, &colG, l, &colL);
                    if (saved > best + 0.5) {
                        best = saved;
                        bestG = g;
                        bestL = l;
                        bestD = d;
                    }
                }
            }
        }
        if (bestG < 0)
            break;
        w[bestG] += bestD;
        w[bestL] -= bestD;
        for (int r = 0; r < rows; ++r)
            grid[size_t(r) * n + bestG] = grid[size_t(r) * n + bestL] = 0;
        fill(bestG, w[bestG]);
        fill(bestL, w[bestL]);
        now -= best;
    }
    return now < start - 0.5;
}

// Column by column: each column keeps what its text needs, the others give
// the rest evenly; none when the needs alone are wider than the print width.
QVector<float> placeColumns(const QVector<float> &edges, const QVector<ColumnNeed> &needs, float printWidth, bool *crowded = nullptr,
                             float *needed = nullptr, bool *ownSize = nullptr, bool settle = false)
{
    if (ownSize)
        *ownSize = true;
    const int n = int(edges.size()) - 1;
    if (n < 1)
        return {};
    QVector<float> width(n), need(n, 0);
    float all = 0;
    for (int k = 0; k < n; ++k) {
        width[k] = edges[k + 1] - edges[k];
        all += width[k];
    }
    // The scale the table's fonts take with it.
    const float even = all > printWidth ? printWidth / all : 1;
    // A text over several columns: what they lack goes to the widest of them.
    struct Span {
        int from, to, widest;
        float need;
    };
    std::vector<Span> spans;
    const auto edgeAt = [&](float x) {
        const auto k = std::lower_bound(edges.begin(), edges.end(), x - 1.0f) - edges.begin();
        return k <= n && std::abs(edges[k] - x) <= 1 ? int(k) : -1;
    };
    const auto gather = [&](bool tight, bool known = false, bool ownSize = false, bool codes = false, bool broken = false,
                            bool brokenOwn = false) {
        need.fill(0);
        spans.clear();
        for (const ColumnNeed &c : needs) {
            const int a = edgeAt(c.lo), b = edgeAt(c.hi);
            float wanted = tight && c.least > 0 ? c.least : known && c.least <= 0 ? 0 : c.need;
            if (broken && c.broken > 0)
                wanted = std::min(wanted, c.broken);
            ColumnNeed own = c;
            if (brokenOwn && c.brokenText > 0 && c.brokenText < c.text) {
                own.text = c.brokenText;
                wanted = std::min(wanted, c.broken);
            }
            if (ownSize && c.text > 0 && (c.code || !codes))
                wanted = std::max(wanted, ownNeed(own, even));
            if (a < 0 || b <= a)
                continue;
            if (b == a + 1) {
                need[a] = std::max(need[a], wanted);
                continue;
            }
            int widest = a;
            for (int k = a + 1; k < b; ++k)
                if (width[k] > width[widest])
                    widest = k;
            spans.push_back({a, b, widest, wanted});
        }
    };
    // First what the texts need at the size the table's scale gives them, so
    // no value of a column shrinks further than the others; then at the
    // smallest size.
    gather(false, false, true);
    const auto widths = [&](float s) {
        QVector<float> w(n);
        for (int k = 0; k < n; ++k)
            w[k] = std::max(need[k], width[k] * s);
        for (const Span &sp : spans) {
            float sum = 0;
            for (int k = sp.from; k < sp.to; ++k)
                sum += w[k];
            if (sum < sp.need)
                w[sp.widest] += sp.need - sum;
        }
        return w;
    };
    const auto total = [&](float s) {
        float sum = 0;
        for (float w : widths(s))
            sum += w;
        return sum;
    };
    // The scale the columns not held at their need take (1 when all fit as designed).
    const auto scaleLeft = [&] {
        if (total(0) > printWidth + kTol)
            return 0.0f;
        float lo = 0, hi = 1;
        for (int i = 0; i < 40 && hi - lo > 1e-5f; ++i)
            (total((lo + hi) / 2) > printWidth ? hi : lo) = (lo + hi) / 2;
        return lo;
    };
    // A heading's long word breaks where its language allows rather than
    // hold its column wide while the columns of the rows narrow below their
    // share (a name then wrapping onto more lines in every row): the table
    // keeps its rows' height, as it does in a language of short headings.
    // Only where every text keeps its own size either way: a print that
    // would shrink the rows' texts keeps its headings whole.
    const bool breaking =
        std::any_of(needs.begin(), needs.end(), [](const ColumnNeed &c) { return c.brokenText > 0 && c.brokenText < c.text; });
    if (const float whole = scaleLeft(); breaking && whole > 0 && whole < even - 1e-3f) {
        const QVector<float> before = need;
        const std::vector<Span> spansBefore = spans;
        gather(false, false, true, false, false, true);
        if (scaleLeft() <= whole) {
            need = before;
            spans = spansBefore;
        }
    }
    // Then the codes alone at their own size, the other texts shrinking as they need.
    if (total(0) > printWidth + kTol)
        gather(false, false, true, true);
    if (total(0) > printWidth + kTol) {
        gather(false);
        if (ownSize)
            *ownSize = false;
    }
    // Too wide with the texts' usual margins: the margins narrow first.
    if (total(0) > printWidth + kTol)
        gather(true);
    // Then the headings' long words break, in every language, before the
    // table counts as more than the paper holds.
    if (total(0) > printWidth + kTol)
        gather(true, false, false, false, true);
    if (total(0) > printWidth + kTol) {
        // Crowded when what was measured is too wide already, not only the
        // widths kept for values still to come.
        if (crowded) {
            gather(true, true, false, false, true);
            *crowded = total(0) > printWidth + kTol;
            if (needed)
                *needed = total(0);
        }
        return {};
    }
    // Even scaling already leaves every column its need: nothing to place,
    // unless its room is better spent on the values that wrap.
    const bool evenly = total(printWidth / all) <= printWidth + kTol;
    QVector<float> w(n);
    if (evenly)
        for (int k = 0; k < n; ++k)
            w[k] = width[k] * even;
    else
        w = widths(scaleLeft());
    bool settled = settle && giveToWrapping(w, edges, needs, need, even);
    if (settle && shareByRows(w, edges, needs, need, even))
        settled = true;
    if (evenly && !settled)
        return {};
    QVector<float> placed(n + 1);
    placed[0] = 0;
    for (int k = 0; k < n; ++k)
        placed[k + 1] = placed[k] + w[k];
    return placed;
}

TableMap mapOver(float left, float right, QVector<float> edges, float printWidth, QVector<ColumnNeed> needs = {},
                 bool printed = false)
{
    TableMap t;
    t.active = true;
    t.left = left;
    t.right = right;
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    t.edges = std::move(edges);
    t.needs = std::move(needs);
    for (const ColumnNeed &c : t.needs) {
        if (!c.code || c.text <= 0)
            continue;
        const auto same = std::find_if(t.codes.begin(), t.codes.end(),
                                       [&](const ColumnNeed &k) { return k.lo == c.lo && k.hi == c.hi && k.pad == c.pad; });
        if (same == t.codes.end())
            t.codes.append(c);
        else if (double(c.size) * same->text < double(same->size) * c.text)
            *same = c;
    }
    const float width = right - left;
    t.from = left;
    if (width > printWidth) {
        t.scale = printWidth / width;
        t.to = 0;
        // Known values only (the rows as they print) are given room by what they wrap.
        bool own = false;
        t.placed = placeColumns(t.edges, t.needs, printWidth, &t.crowded, &t.needed, &own, printed);
    } else {
        t.to = std::clamp(left, 0.0f, printWidth - width);
    }
    return t;
}

// The needs of the table's labels in a band.
void addNeeds(const std::vector<std::unique_ptr<Control>> &controls, const std::vector<Range> &rows, QVector<ColumnNeed> &needs,
              bool printed = false)
{
    // Rows of every band stand apart: each call numbers its own after the last.
    static std::atomic<int> next{0};
    const int base = printed ? next.fetch_add(int(rows.size()) + 1) : 0;
    for (const auto &c : controls) {
        if (!c->visible || c->type() != ControlType::Label || !framed(*c) || !inRows(*c, rows))
            continue;
        const auto &l = static_cast<const Label &>(*c);
        const float need = needOf(l, false, printed);
        // A heading turned a quarter needs no width for its length, but
        // keeps the thickness of its lines.
        if (need > 0 || quarterTurned(l)) {
            needs.append(columnNeed(l, need, printed));
            if (needs.last().cell) {
                const Range y = yRange(l);
                const auto r = std::partition_point(rows.begin(), rows.end(), [&](const Range &x) { return x.hi - kTol <= y.lo; });
                needs.last().row = r == rows.end() ? -1 : base + int(r - rows.begin());
            }
        }
    }
}

void mapControl(Control &c, const TableMap &t)
{
    const float s = t.scale;
    switch (c.type()) {
    case ControlType::Label: {
        auto &l = static_cast<Label &>(c);
        const float right = t.map(l.left + l.width);
        l.left = t.map(l.left);
        l.width = right - l.left;
        if (s < 1) {
            l.fontSize = std::max(l.fontSize * s, std::min(l.fontSize, kMinFontSize));
            // A turned label keeps its margins along its height, which does not scale.
            if (!quarterTurned(l))
                l.padding = std::max(l.padding * s, std::min(l.padding, kMinPad));
        }
        break;
    }
    case ControlType::Line: {
        auto &l = static_cast<Line &>(c);
        l.x1 = t.map(l.x1);
        l.x2 = t.map(l.x2);
        break;
    }
    case ControlType::Image: {
        auto &i = static_cast<Image &>(c);
        const float right = t.map(i.left + i.width);
        i.left = t.map(i.left);
        i.width = right - i.left;
        break;
    }
    case ControlType::Rectangle: {
        auto &r = static_cast<Rectangle &>(c);
        const float right = t.map(r.left + r.width);
        r.left = t.map(r.left);
        r.width = right - r.left;
        break;
    }
    case ControlType::Barcode: {
        auto &b = static_cast<Barcode &>(c);
        const float right = t.map(b.left + b.width);
        b.left = t.map(b.left);
        b.width = right - b.left;
        if (s < 1)
            b.fontSize = std::max(b.fontSize * s, std::min(b.fontSize, kMinFontSize));
        break;
    }
    }
}

// A table that fits the page but has a word wider than its column at the
// smallest print (a heading word): the column takes the width it needs from
// the others of the band's table, which keeps its width. A band under a
// table known from the report's sections is left to that table's fit.
void widenForNeeds(std::vector<std::unique_ptr<Control>> &controls)
{
    std::vector<Range> rows;
    float lo = 0, hi = 0;
    QVector<float> edges;
    for (const auto &c : controls) {
        if (!c->visible || !framed(*c))
            continue;
        const Range x = xRange(*c);
        lo = edges.isEmpty() ? x.lo : std::min(lo, x.lo);
        hi = edges.isEmpty() ? x.hi : std::max(hi, x.hi);
        edges << x.lo << x.hi;
        rows.push_back(yRange(*c));
    }
    if (edges.isEmpty())
        return;
    QVector<ColumnNeed> needs;
    bool short_ = false;
    for (const auto &c : controls) {
        if (!c->visible || c->type() != ControlType::Label || !framed(*c))
            continue;
        const auto &l = static_cast<const Label &>(*c);
        const float need = needOf(l);
        if (need <= 0)
            continue;
        needs.append(columnNeed(l, need, false));
        short_ = short_ || need > l.width + kTol;
    }
    if (!short_)
        return;
    TableMap t = mapOver(lo, hi, edges, hi - lo);
    t.placed = placeColumns(t.edges, needs, hi - lo);
    if (t.placed.isEmpty())
        return;
    for (float &x : t.placed)
        x += lo;
    // A framed control is a row of its own: only the others look for theirs.
    for (auto &c : controls) {
        const bool own = c->visible && framed(*c) && inRow(yRange(*c), yRange(*c));
        if (own || inAnyRow(*c, rows))
            mapControl(*c, t);
    }
}

// A table inside the print width with a value wider than its column at its
// own size (a code the column would print smaller than the others): its
// columns share the table's width by what their values need at their own
// size, or take the print width when that is not enough, so every value of
// a column prints at one size. Inactive when no value is short of room or
// the columns cannot give it.
TableMap fittingTable(const std::vector<const std::vector<std::unique_ptr<Control>> *> &bands, float printWidth, bool printed)
{
    // The bands holding a cell whose value is short of room at its own size make the table's span.
    bool any = false;
    float left = 0, right = 0;
    for (const auto *controls : bands) {
        bool shortCell = false;
        for (const auto &c : *controls) {
            if (!c->visible || c->type() != ControlType::Label || !framed(*c))
                continue;
            const auto &l = static_cast<const Label &>(*c);
            const float need = needOf(l, false, printed);
            if (need <= 0)
                continue;
            const ColumnNeed cn = columnNeed(l, need, printed);
            shortCell = shortCell || (cn.code && ownNeed(cn, 1) > l.width + kTol) || l.writeIn > l.width + kTol;
        }
        if (!shortCell)
            continue;
        for (const auto &c : *controls) {
            if (!c->visible || !framed(*c))
                continue;
            const Range x = xRange(*c);
            left = any ? std::min(left, x.lo) : x.lo;
            right = any ? std::max(right, x.hi) : x.hi;
            any = true;
        }
    }
    if (!any || right - left <= kTol || left < -kTol || right > printWidth + kTol)
        return TableMap();
    // Its columns: the edges of every framed control standing in the span, and what their labels need.
    QVector<float> edges;
    QVector<ColumnNeed> needs;
    for (const auto *controls : bands)
        for (const auto &c : *controls) {
            if (!c->visible || !framed(*c))
                continue;
            const Range x = xRange(*c);
            if (x.lo < left - kTol || x.hi > right + kTol)
                continue;
            edges << x.lo << x.hi;
            if (c->type() != ControlType::Label)
                continue;
            const auto &l = static_cast<const Label &>(*c);
            const float need = needOf(l, false, printed);
            if (need > 0)
                needs.append(columnNeed(l, need, printed));
        }
    TableMap t = mapOver(left, right, edges, printWidth, needs);
    const float width = right - left;
    bool own = false;
    QVector<float> placed = placeColumns(t.edges, needs, width, nullptr, nullptr, &own);
    if (!placed.isEmpty() && own) {
        for (float &x : placed)
            x += t.to;
        t.placed = placed;
        t.inside = true;
        return t;
    }
    // Not enough in its own width: the table takes the print width.
    if (width >= printWidth - kTol)
        return TableMap();
    placed = placeColumns(t.edges, needs, printWidth, nullptr, nullptr, &own);
    if (placed.isEmpty() || !own)
        return TableMap();
    t.from = left;
    t.to = 0;
    t.scale = printWidth / width;
    t.placed = placed;
    t.inside = true;
    return t;
}

} // namespace

float TableMap::codeSize(float x0, float x1) const
{
    if (!active)
        return 0;
    const float width = map(x1) - map(x0);
    float size = 0;
    for (const ColumnNeed &c : codes) {
        if (std::abs(c.lo - x0) > 1 || std::abs(c.hi - x1) > 1)
            continue;
        const float pad = scale < 1 ? std::max(c.pad * scale, std::min(c.pad, kMinPad)) : c.pad;
        // Text narrows a little less than its size: a little to spare.
        const float fits = c.size * (width - 2 * pad - 1) / (c.text * 1.03f);
        size = size == 0 ? fits : std::min(size, fits);
    }
    return size;
}

// A code of a table's column, designed from x0 to x1, prints at the column's one size.
static void mapCode(Control &c, const TableMap &t, float x0, float x1)
{
    if (c.type() != ControlType::Label || !t.active)
        return;
    auto &l = static_cast<Label &>(c);
    if (l.angle != 0 || !codeLike(l.caption) || l.caption.contains(QLatin1Char('\n')))
        return;
    const float size = t.codeSize(x0, x1);
    if (size > 0)
        l.fontSize = std::min(l.fontSize, std::max(size, kMinFontSize));
}

float TableMap::map(float x) const
{
    if (placed.size() != edges.size() || edges.size() < 2)
        return (x - from) * scale + to;
    if (x <= edges.first())
        return placed.first() + (x - edges.first()) * scale;
    if (x >= edges.last())
        return placed.last() + (x - edges.last()) * scale;
    const auto it = std::upper_bound(edges.begin(), edges.end(), x);
    const qsizetype k = it - edges.begin() - 1;
    const float span = edges[k + 1] - edges[k];
    return placed[k] + (span > 0 ? (x - edges[k]) / span * (placed[k + 1] - placed[k]) : 0);
}

bool framed(const Control &c)
{
    if (c.type() != ControlType::Label)
        return true;
    const auto &l = static_cast<const Label &>(c);
    return l.opaque || l.borderLeft != BorderNone || l.borderRight != BorderNone || l.borderTop != BorderNone
           || l.borderBottom != BorderNone;
}

TableMap findTable(const std::vector<const std::vector<std::unique_ptr<Control>> *> &bands, float printWidth, bool printed)
{
    bool any = false;
    float left = 0, right = 0;
    QVector<float> edges;
    QVector<ColumnNeed> needs;
    for (const auto *controls : bands) {
        const std::vector<Range> rows = tableRows(*controls, TableMap(), printWidth);
        if (rows.empty())
            continue;
        for (const auto &c : *controls) {
            if (!c->visible || !framed(*c) || !inRows(*c, rows))
                continue;
            const Range x = xRange(*c);
            left = any ? std::min(left, x.lo) : x.lo;
            right = any ? std::max(right, x.hi) : x.hi;
            any = true;
            edges << x.lo << x.hi;
        }
        addNeeds(*controls, rows, needs, printed);
    }
    // The rows that stand on the table's edges (the detail rows under a wide heading) add their needs.
    if (any) {
        const TableMap first = mapOver(left, right, edges, printWidth);
        for (const auto *controls : bands) {
            const std::vector<Range> rows = tableRows(*controls, first, printWidth);
            if (!rows.empty() && tableRows(*controls, TableMap(), printWidth).empty())
                addNeeds(*controls, rows, needs, printed);
        }
    }
    return any ? mapOver(left, right, edges, printWidth, needs, printed) : fittingTable(bands, printWidth, printed);
}

TableMap findTable(const std::vector<Section *> &sections, float printWidth)
{
    std::vector<std::vector<std::unique_ptr<Control>>> copies(sections.size());
    std::vector<const std::vector<std::unique_ptr<Control>> *> bands;
    for (size_t i = 0; i < sections.size(); ++i) {
        const Section *s = sections[i];
        if (!s->visible)
            continue;
        for (int k = 0; k < s->count(); ++k)
            copies[i].push_back(s->at(k)->clone());
        bands.push_back(&copies[i]);
    }
    return findTable(bands, printWidth);
}

float FitTable(std::vector<std::unique_ptr<Control>> &controls, TableMap &table, float printWidth)
{
    float scale = 1;
    const std::vector<Range> rows = tableRows(controls, table, printWidth);
    if (!rows.empty()) {
        float lo = 0, hi = 0;
        bool first = true;
        QVector<float> edges;
        for (const auto &c : controls) {
            if (!c->visible || !framed(*c) || !inRows(*c, rows))
                continue;
            const Range x = xRange(*c);
            lo = first ? x.lo : std::min(lo, x.lo);
            hi = first ? x.hi : std::max(hi, x.hi);
            first = false;
            edges << x.lo << x.hi;
        }
        // A band reaching past the table known so far takes a fit of both, and
        // the bands after it keep that fit (a last row holding fewer columns
        // stands where it would in a full row).
        TableMap &t = table;
        if (!t.active || (!t.inside && (lo < t.left - kTol || hi > t.right + kTol))) {
            QVector<ColumnNeed> needs;
            if (t.active) {
                lo = std::min(lo, t.left);
                hi = std::max(hi, t.right);
                edges += t.edges;
                needs = t.needs;
            }
            addNeeds(controls, rows, needs);
            t = mapOver(lo, hi, edges, printWidth, needs);
        }
        for (auto &c : controls)
            if (inRows(*c, rows)) {
                const Range x = xRange(*c);
                mapControl(*c, t);
                mapCode(*c, t, x.lo, x.hi);
            }
        scale = t.scale;
    } else if (!table.active) {
        widenForNeeds(controls);
    }
    // Loose text stays on the paper: its box is cut back to the print width.
    for (auto &c : controls) {
        if (c->type() != ControlType::Label || !c->visible || framed(*c))
            continue;
        auto &l = static_cast<Label &>(*c);
        const float lo = std::max(l.left, 0.0f), hi = std::min(l.left + l.width, printWidth);
        if ((l.left < -kTol || l.left + l.width > printWidth + kTol) && hi - lo > 2 * l.padding) {
            l.left = lo;
            l.width = hi - lo;
        }
    }
    return scale;
}

float ColumnPart::map(float x) const
{
    const int n = int(edges.size()) - 1;
    if (n < 1)
        return x;
    if (x <= edges.first())
        return x;
    // Where each edge goes: the keys stay, the part's columns follow them, the others close up.
    const auto edgeAt = [&](int k) {
        if (k <= keys)
            return edges[k];
        const float start = edges[keys];
        if (k <= from)
            return start;
        return start + edges[std::min(k, to)] - edges[from];
    };
    if (x >= edges.last())
        return edgeAt(n) + (x - edges.last());
    const auto it = std::upper_bound(edges.begin(), edges.end(), x);
    const int k = int(it - edges.begin()) - 1;
    const bool kept = k < keys || (k >= from && k < to);
    return kept ? edgeAt(k) + (x - edges[k]) : edgeAt(k);
}

std::vector<ColumnPart> splitColumns(const TableMap &table, float printWidth, int keys)
{
    ColumnPart whole;
    whole.edges = table.edges;
    const int n = int(table.edges.size()) - 1;
    whole.keys = 0;
    whole.from = 0;
    whole.to = std::max(n, 0);
    if (!table.active || !table.crowded || n < 2)
        return {whole};
    const QVector<float> &e = table.edges;
    const auto edgeAt = [&](float x) {
        const auto k = std::lower_bound(e.begin(), e.end(), x - 1.0f) - e.begin();
        return k <= n && std::abs(e[k] - x) <= 1 ? int(k) : -1;
    };
    // What each column needs at the smallest print, its margins narrowed;
    // a heading over several columns is not counted (it wraps or shrinks).
    QVector<float> need(n, 0);
    for (const ColumnNeed &c : table.needs) {
        const int a = edgeAt(c.lo), b = edgeAt(c.hi);
        if (a >= 0 && b == a + 1)
            need[a] = std::max(need[a], c.broken > 0 ? c.broken : c.least > 0 ? c.least : c.need);
    }
    // A column without a measured value keeps a little room.
    for (int k = 0; k < n; ++k)
        need[k] = std::max(need[k], std::min(e[k + 1] - e[k], 200.0f));
    // Some room kept for what the needs leave out (rules, headings over columns).
    const float room = printWidth * 0.97f;
    const auto crossed = [&](int k) {
        for (const ColumnNeed &c : table.needs)
            if (c.need > 0 && c.lo < e[k] - 1 && c.hi > e[k] + 1)
                return true;
        return false;
    };
    const auto needOf = [&](int a, int b) {
        float sum = 0;
        for (int k = a; k < b; ++k)
            sum += need[k];
        return sum;
    };
    if (keys < 0) {
        int widest = 0;
        for (int k = 1; k < std::min(4, n - 1); ++k)
            if (e[k + 1] - e[k] > e[widest + 1] - e[widest])
                widest = k;
        keys = widest + 1;
        while (keys < n - 1 && crossed(keys) && needOf(0, keys + 1) < room / 2)
            ++keys;
    }
    keys = std::clamp(keys, 0, n - 1);
    // Keys that leave no room for a column beside them give way.
    while (keys > 0 && needOf(0, keys) + need[keys] > room)
        --keys;
    const float free = room - needOf(0, keys);
    const auto pack = [&](float capacity) {
        std::vector<ColumnPart> parts;
        for (int k = keys; k < n;) {
            ColumnPart p = whole;
            p.keys = keys;
            p.from = k;
            float used = need[k++];
            while (k < n && used + need[k] <= capacity)
                used += need[k++];
            p.to = k;
            parts.push_back(p);
        }
        return parts;
    };
    std::vector<ColumnPart> parts = pack(free);
    // Parts of even width: the least room per part that needs no more parts.
    float lo = 0, hi = free;
    for (int k = keys; k < n; ++k)
        lo = std::max(lo, need[k]);
    for (int i = 0; i < 30 && hi - lo > 1; ++i) {
        const float mid = (lo + hi) / 2;
        (pack(mid).size() > parts.size() ? lo : hi) = mid;
    }
    parts = pack(hi);
    return parts;
}

void keepPart(std::vector<std::unique_ptr<Control>> &controls, const TableMap &table, const ColumnPart &part, float printWidth)
{
    const std::vector<Range> rows = tableRows(controls, table, printWidth);
    if (rows.empty())
        return;
    std::vector<std::unique_ptr<Control>> kept;
    kept.reserve(controls.size());
    for (auto &c : controls) {
        if (!inRows(*c, rows)) {
            kept.push_back(std::move(c));
            continue;
        }
        const Range x = xRange(*c);
        const float lo = part.map(x.lo), hi = part.map(x.hi);
        // A control of a left-out column closes up to nothing; a line down
        // the table (no width) stays when its column edge does.
        if (x.hi - x.lo > kTol ? hi - lo <= kTol : (x.lo > part.edges.value(part.keys) + kTol
                                                       && (x.lo < part.edges.value(part.from) - kTol
                                                           || x.lo > part.edges.value(part.to) + kTol)))
            continue;
        if (c->type() == ControlType::Line) {
            auto &l = static_cast<Line &>(*c);
            l.x1 = part.map(l.x1);
            l.x2 = part.map(l.x2);
        } else {
            float *left = nullptr, *width = nullptr;
            switch (c->type()) {
            case ControlType::Label: left = &static_cast<Label &>(*c).left, width = &static_cast<Label &>(*c).width; break;
            case ControlType::Image: left = &static_cast<Image &>(*c).left, width = &static_cast<Image &>(*c).width; break;
            case ControlType::Rectangle: left = &static_cast<Rectangle &>(*c).left, width = &static_cast<Rectangle &>(*c).width; break;
            case ControlType::Barcode: left = &static_cast<Barcode &>(*c).left, width = &static_cast<Barcode &>(*c).width; break;
            case ControlType::Line: break;
            }
            if (left && width) {
                *left = lo;
                *width = hi - lo;
            }
        }
        kept.push_back(std::move(c));
    }
    controls = std::move(kept);
}

TableMap partTable(const std::vector<const std::vector<std::unique_ptr<Control>> *> &bands, const ColumnPart &part,
                   float printWidth, bool printed)
{
    const int n = int(part.edges.size()) - 1;
    if (n < 1)
        return findTable(bands, printWidth, printed);
    QVector<float> edges;
    for (int k = 0; k <= n; ++k)
        edges << part.map(part.edges[k]);
    const float left = edges.first(), right = edges.last();
    // The rows that stand on the part's edges, and what their texts need.
    const TableMap first = mapOver(left, right, edges, printWidth);
    QVector<ColumnNeed> needs;
    for (const auto *controls : bands) {
        const std::vector<Range> rows = tableRows(*controls, first, printWidth);
        if (!rows.empty())
            addNeeds(*controls, rows, needs, printed);
    }
    TableMap t = mapOver(left, right, edges, printWidth, needs);
    const float width = right - left;
    if (width > printWidth || width <= 0)
        return t;
    // Narrower than the paper: the columns share their own width by their
    // needs, or take the print width when that is not enough.
    QVector<float> placed = placeColumns(t.edges, needs, width);
    if (!placed.isEmpty()) {
        for (float &x : placed)
            x += t.to;
        t.placed = placed;
        return t;
    }
    bool crowded = false;
    placeColumns(t.edges, needs, width, &crowded);
    if (!crowded)
        return t;
    t.from = left;
    t.to = 0;
    t.scale = printWidth / width;
    t.placed = placeColumns(t.edges, needs, printWidth);
    return t;
}

} // namespace report
