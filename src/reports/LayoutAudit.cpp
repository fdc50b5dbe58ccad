#include "reports/LayoutAudit.h"

#include "reports/BandFit.h"
#include "reports/TextFit.h"

#include <QHash>
#include <QScopeGuard>
#include <cmath>
#include <algorithm>

namespace report {

namespace {

// Twips of float noise let pass at the printable area's edges.
constexpr qreal kEdge = 2;
// Texts overlapping by less than this each way only touch (ascenders and descenders of next rows).
constexpr qreal kTouch = 20;

struct Ink {
    QRectF rect;
    const PlacedBand *band;
    const Control *control;
    int index;
};

QString kindText(LayoutFault::Kind k)
{
    switch (k) {
    case LayoutFault::TextCut: return QStringLiteral("text does not fit");
    case LayoutFault::OutsidePrintable: return QStringLiteral("outside the printable area");
    case LayoutFault::Overlap: return QStringLiteral("over another text");
    case LayoutFault::NoIdentity: return QStringLiteral("continued page without its document's identity");
    case LayoutFault::NoHeading: return QStringLiteral("table continued without its heading row");
    case LayoutFault::NoData: return QStringLiteral("page without a data row of its document");
    case LayoutFault::HalfEmpty: return QStringLiteral("page less than half full before its document goes on");
    case LayoutFault::BrokenToken: return QStringLiteral("broken word");
    case LayoutFault::OpenTable: return QStringLiteral("table row without its bottom rule");
    case LayoutFault::TouchesRule: return QStringLiteral("text on a rule");
    case LayoutFault::RuleThrough: return QStringLiteral("a rule through a cell");
    case LayoutFault::Blank: return QStringLiteral("blank report");
    case LayoutFault::LoneClosing: return QStringLiteral("closing block alone on a page");
    case LayoutFault::LoneLabel: return QStringLiteral("label last on a page, its rows on the next");
    case LayoutFault::SpreadOut: return QStringLiteral("document over more pages than its paper needs");
    case LayoutFault::LoneResult: return QStringLiteral("a group's result line on a page without its group");
    case LayoutFault::StrayName: return QStringLiteral("a name line above a document that names its owner");
    case LayoutFault::Squeezable: return QStringLiteral("last rows alone on a page that tightening would have kept");
    case LayoutFault::MixedSizes: return QStringLiteral("codes of one column at two sizes");
    case LayoutFault::NarrowWriteIn: return QStringLiteral("a cell for writing by hand narrower than its width");
    }
    return {};
}

// The lines and fills a control draws (band twips); a label draws them only on its bordered sides.
QRectF strokes(const Control &c)
{
    if (c.type() != ControlType::Label)
        return controlRect(c);
    const auto &l = static_cast<const Label &>(c);
    if (l.opaque)
        return controlRect(c);
    qreal x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool any = false;
    const auto add = [&](qreal ax, qreal ay, qreal bx, qreal by) {
        x0 = any ? std::min(x0, std::min(ax, bx)) : std::min(ax, bx);
        x1 = any ? std::max(x1, std::max(ax, bx)) : std::max(ax, bx);
        y0 = any ? std::min(y0, std::min(ay, by)) : std::min(ay, by);
        y1 = any ? std::max(y1, std::max(ay, by)) : std::max(ay, by);
        any = true;
    };
    const qreal r = l.left + l.width, b = l.top + l.height;
    if (l.borderTop != BorderNone)
        add(l.left, l.top, r, l.top);
    if (l.borderBottom != BorderNone)
        add(l.left, b, r, b);
    if (l.borderLeft != BorderNone)
        add(l.left, l.top, l.left, b);
    if (l.borderRight != BorderNone)
        add(r, l.top, r, b);
    return any ? QRectF(QPointF(x0, y0), QPointF(x1, y1)) : QRectF();
}

// A code, a date or a number: one word of three characters or more with a digit in it.
bool isCode(const QString &caption)
{
    const QString t = caption.trimmed();
    return t.size() >= 3 && std::none_of(t.cbegin(), t.cend(), [](QChar c) { return c.isSpace(); })
           && std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); });
}

bool inside(const QRectF &r, const QRectF &area)
{
    return r.left() >= area.left() - kEdge && r.right() <= area.right() + kEdge && r.top() >= area.top() - kEdge
           && r.bottom() <= area.bottom() + kEdge;
}

// A straight rule of a page: horizontal (at y from a to b) or vertical (at x).
struct Rule {
    qreal at, from, to;
    const PlacedBand *band;
};

// Twips a rule may stand off an edge and still close it.
constexpr qreal kOnEdge = 2;
// Text keeps this far from a rule inside its line box (the line box holds
// the accents' and descenders' room).
constexpr qreal kClear = 8;
// Text keeps at least this far from a rule beside it (a little under the
// narrowest margin a fitted label keeps, for float noise).
constexpr qreal kSideClear = kMinPad - 2;
// Text keeps at least this far from a rule above or below its line box (a
// little under what a fitted label keeps, for float noise).
constexpr qreal kLineClear = 16;

bool showsOnPage(const PlacedBand &b, const Control &c)
{
    const bool cut = b.sliceTop > 0 || b.height < b.content->height;
    return !cut || showsIn(c, b);
}

// The visible labels drawing a side of a table cell that a placed band shows.
template <class Visit>
void sideRuledCells(const PlacedBand &b, Visit visit)
{
    for (int i : b.content->near(b.sliceTop, b.sliceTop + b.height)) {
        const Control &c = *b.content->controls[size_t(i)];
        if (c.type() != ControlType::Label || !c.visible || !showsOnPage(b, c))
            continue;
        const auto &l = static_cast<const Label &>(c);
        if (l.borderLeft != BorderNone || l.borderRight != BorderNone)
            visit(l, i);
    }
}

// Every rule a page draws, horizontal and vertical, in page twips.
void rulesOf(const Page &page, std::vector<Rule> &across, std::vector<Rule> &down)
{
    for (const PlacedBand &b : page.bands) {
        const qreal dx = b.x, dy = b.y - b.sliceTop;
        const qreal top = b.y - 1, bottom = b.y + b.height + 1;
        const auto horizontal = [&](qreal y, qreal x0, qreal x1) {
            y += dy;
            if (y >= top && y <= bottom)
                across.push_back({y, std::min(x0, x1) + dx, std::max(x0, x1) + dx, &b});
        };
        const auto vertical = [&](qreal x, qreal y0, qreal y1) {
            const qreal a = std::max(std::min(y0, y1) + dy, top), z = std::min(std::max(y0, y1) + dy, bottom);
            if (z > a)
                down.push_back({x + dx, a, z, &b});
        };
        for (int i : b.content->near(b.sliceTop, b.sliceTop + b.height)) {
            const Control &c = *b.content->controls[size_t(i)];
            if (!c.visible || !showsOnPage(b, c))
                continue;
            if (c.type() == ControlType::Label) {
                const auto &l = static_cast<const Label &>(c);
                const qreal r = l.left + l.width, z = l.top + l.height;
                if (l.borderTop != BorderNone)
                    horizontal(l.top, l.left, r);
                if (l.borderBottom != BorderNone)
                    horizontal(z, l.left, r);
                if (l.borderLeft != BorderNone)
                    vertical(l.left, l.top, z);
                if (l.borderRight != BorderNone)
                    vertical(r, l.top, z);
            } else if (c.type() == ControlType::Line) {
                const auto &l = static_cast<const Line &>(c);
                if (std::abs(l.y1 - l.y2) < 1)
                    horizontal(l.y1, l.x1, l.x2);
                else if (std::abs(l.x1 - l.x2) < 1)
                    vertical(l.x1, l.y1, l.y2);
            } else if (c.type() == ControlType::Rectangle) {
                const auto &r = static_cast<const Rectangle &>(c);
                if (r.lineStyle == 0)
                    continue;
                horizontal(r.top, r.left, r.left + r.width);
                horizontal(r.top + r.height, r.left, r.left + r.width);
                vertical(r.left, r.top, r.top + r.height);
                vertical(r.left + r.width, r.top, r.top + r.height);
            }
        }
    }
    const auto byAt = [](const Rule &a, const Rule &b) { return a.at < b.at; };
    std::sort(across.begin(), across.end(), byAt);
    std::sort(down.begin(), down.end(), byAt);
}

// The parts of [from, to] at `at` that no rule of the sorted list covers.
QVector<QPair<qreal, qreal>> uncovered(const std::vector<Rule> &rules, qreal at, qreal from, qreal to)
{
    std::vector<std::pair<qreal, qreal>> cover;
    auto it = std::lower_bound(rules.begin(), rules.end(), at - kOnEdge, [](const Rule &r, qreal v) { return r.at < v; });
    for (; it != rules.end() && it->at <= at + kOnEdge; ++it)
        cover.emplace_back(it->from, it->to);
    std::sort(cover.begin(), cover.end());
    QVector<QPair<qreal, qreal>> gaps;
    qreal x = from;
    for (const auto &[a, b] : cover) {
        if (a > x + kOnEdge)
            gaps.append({x, std::min(a, to)});
        x = std::max(x, b);
        if (x >= to)
            break;
    }
    if (x < to - kOnEdge)
        gaps.append({x, to});
    QVector<QPair<qreal, qreal>> out;
    for (const auto &g : gaps)
        if (g.second - g.first > 20)
            out.append(g);
    return out;
}

// The vertical rules of a band cut at the page foot that run down to the cut
// or past it (band twips): the table goes on, and the page closes it.
QPair<qreal, qreal> rulesToFoot(const PlacedBand &b)
{
    const qreal foot = b.sliceTop + b.height;
    qreal from = 1e9, to = -1e9;
    const auto reach = [&](qreal x, qreal y0, qreal y1) {
        if (std::min(y0, y1) < foot - kOnEdge && std::max(y0, y1) >= foot - kOnEdge) {
            from = std::min(from, x);
            to = std::max(to, x);
        }
    };
    for (int i : b.content->near(b.sliceTop, foot)) {
        const Control &c = *b.content->controls[size_t(i)];
        if (!c.visible)
            continue;
        if (c.type() == ControlType::Line) {
            const auto &l = static_cast<const Line &>(c);
            if (std::abs(l.x1 - l.x2) < 1)
                reach(l.x1, l.y1, l.y2);
        } else if (c.type() == ControlType::Label) {
            const auto &l = static_cast<const Label &>(c);
            if (l.borderLeft != BorderNone)
                reach(l.left, l.top, l.top + l.height);
            if (l.borderRight != BorderNone)
                reach(l.left + l.width, l.top, l.top + l.height);
        } else if (c.type() == ControlType::Rectangle) {
            const auto &r = static_cast<const Rectangle &>(c);
            if (r.lineStyle != 0) {
                reach(r.left, r.top, r.top + r.height);
                reach(r.left + r.width, r.top, r.top + r.height);
            }
        }
    }
    return {from, to};
}

QVector<QLineF> openRulesOf(const Page &page, const std::vector<Rule> &across, QVector<const PlacedBand *> *bands)
{
    QVector<QLineF> out;
    // A table drawn with lines, cut at the page foot: its rules stop there, so
    // the page draws the foot from its first rule to its last.
    const auto gridFoot = [&](const PlacedBand &b) {
        // A whole band closes its own table; a slice, the band's last too, is closed at its foot.
        if (b.sliceTop <= 0 && b.sliceTop + b.height >= b.content->height - kOnEdge)
            return;
        const auto [from, to] = rulesToFoot(b);
        if (to - from <= 20)
            return;
        const qreal y = b.y + b.height;
        // What the cells' own foot found is not closed twice.
        std::vector<Rule> closed(across);
        for (const QLineF &l : std::as_const(out))
            closed.push_back({l.y1(), l.x1(), l.x2(), &b});
        std::sort(closed.begin(), closed.end(), [](const Rule &a, const Rule &c) { return a.at < c.at; });
        for (const auto &g : uncovered(closed, y, from + b.x, to + b.x)) {
            out.append(QLineF(g.first, y, g.second, y));
            if (bands)
                bands->append(&b);
        }
    };
    for (const PlacedBand &b : page.bands) {
        if (b.kind == SectionKind::PageHeader || b.kind == SectionKind::PageFooter || b.repeat)
            continue;
        // The last row of the slice drawn with the sides of table cells.
        const qreal dx = b.x, dy = b.y - b.sliceTop;
        qreal last = -1e9;
        std::vector<const Label *> cells;
        sideRuledCells(b, [&](const Label &l, int) { last = std::max(last, qreal(l.top + l.height)); });
        bool row = false;
        for (int i : b.content->near(b.sliceTop, b.sliceTop + b.height)) {
            const Control &c = *b.content->controls[size_t(i)];
            if (c.type() != ControlType::Label || !c.visible || !showsOnPage(b, c))
                continue;
            const auto &l = static_cast<const Label &>(c);
            const bool ruled = l.borderLeft || l.borderRight || l.borderTop || l.borderBottom;
            if (!ruled || std::abs(l.top + l.height - last) > 1)
                continue;
            cells.push_back(&l);
            row = row || l.borderTop != BorderNone || l.borderBottom != BorderNone;
        }
        if (!row) {
            gridFoot(b);
            continue;
        }
        const auto foot = qScopeGuard([&] { gridFoot(b); });
        std::sort(cells.begin(), cells.end(), [](const Label *a, const Label *c) { return a->left < c->left; });
        for (const Label *l : cells) {
            const qreal y = l->top + l->height + dy;
            for (const auto &g : uncovered(across, y, l->left + dx, l->left + l->width + dx)) {
                // Gaps of cells side by side make one rule.
                if (!out.isEmpty() && bands && bands->last() == &b && std::abs(out.last().y1() - y) < 1
                    && g.first <= out.last().x2() + kOnEdge) {
                    out.last().setP2(QPointF(std::max(out.last().x2(), g.second), y));
                    continue;
                }
                out.append(QLineF(g.first, y, g.second, y));
                if (bands)
                    bands->append(&b);
            }
        }
    }
    return out;
}

} // namespace

QVector<QLineF> openRules(const Page &page)
{
    std::vector<Rule> across, down;
    rulesOf(page, across, down);
    QVector<const PlacedBand *> bands;
    return openRulesOf(page, across, &bands);
}

void auditPage(const Page &page, const QRectF &printable, std::vector<LayoutFault> &faults)
{
    const auto fault = [&](LayoutFault::Kind kind, const PlacedBand &b, const QString &control, const QString &detail) {
        LayoutFault f;
        f.kind = kind;
        f.page = page.number;
        f.band = b.section;
        f.control = control;
        f.detail = detail;
        faults.push_back(std::move(f));
    };
    QVector<Ink> texts;
    for (const PlacedBand &b : page.bands) {
        const BandContent &content = *b.content;
        const QPointF at(b.x, b.y - b.sliceTop);
        // A whole band draws every control, wherever it lies; a cut one only
        // what its slice shows (the renderer clips it there).
        const bool cut = b.sliceTop > 0 || b.height < content.height;
        const qreal sliceTop = cut ? b.sliceTop : -1e9, sliceBottom = cut ? b.sliceTop + b.height : 1e9;
        std::vector<int> shownHere;
        if (cut)
            shownHere = content.near(sliceTop, sliceBottom);
        const size_t count = cut ? shownHere.size() : content.controls.size();
        for (size_t k = 0; k < count; ++k) {
            const size_t i = cut ? size_t(shownHere[k]) : k;
            const Control &c = *content.controls[i];
            if (cut && !showsIn(c, b))
                continue;
            const QRectF text = i < content.textRects.size() ? content.textRects[i] : QRectF();
            const QString name = controlName(c, int(i));
            QRectF shown;
            if (!text.isNull()) {
                // Text half on this page and half on the next is cut; it is counted on the page it starts on.
                if (cut && text.top() < sliceBottom - kEdge && text.bottom() > sliceBottom + kEdge)
                    fault(LayoutFault::TextCut, b, name, QStringLiteral("cut by the page end"));
                const QRectF part = text & QRectF(text.left(), sliceTop, text.width(), sliceBottom - sliceTop);
                if (!part.isEmpty()) {
                    shown = part.translated(at);
                    texts.append({shown, &b, &c, int(i)});
                }
            }
            QRectF ink = strokes(c);
            if (!ink.isNull())
                ink = ink & QRectF(ink.left() - 1, sliceTop, ink.width() + 2, sliceBottom - sliceTop);
            ink = ink.isNull() ? QRectF() : ink.translated(at);
            const QRectF all = shown.isNull() ? ink : ink.isNull() ? shown : (shown | ink);
            if (!all.isNull() && !inside(all, printable))
                fault(LayoutFault::OutsidePrintable, b, name,
                      QStringLiteral("reaches %1, %2 – %3, %4 (twips; printable %5, %6 – %7, %8)")
                          .arg(all.left(), 0, 'f', 0).arg(all.top(), 0, 'f', 0)
                          .arg(all.right(), 0, 'f', 0).arg(all.bottom(), 0, 'f', 0)
                          .arg(printable.left(), 0, 'f', 0).arg(printable.top(), 0, 'f', 0)
                          .arg(printable.right(), 0, 'f', 0).arg(printable.bottom(), 0, 'f', 0));
        }
    }
    // Tables closed and texts clear of the rules.
    std::vector<Rule> across, down;
    rulesOf(page, across, down);
    QVector<const PlacedBand *> open;
    const QVector<QLineF> missing = openRulesOf(page, across, &open);
    for (int i = 0; i < missing.size(); ++i)
        fault(LayoutFault::OpenTable, *open.at(i), QString(),
              QStringLiteral("no rule at %1 from %2 to %3 (twips)").arg(missing.at(i).y1(), 0, 'f', 0).arg(missing.at(i).x1(), 0, 'f', 0).arg(missing.at(i).x2(), 0, 'f', 0));
    // A value starting in a column whose cells run on without rules (a
    // span, as a term over its courses) closes the span above it where the
    // rest of its row is ruled.
    {
        struct Cell {
            QRectF rect;
            const PlacedBand *band;
            const Label *label;
            int index;
        };
        QHash<qint64, std::vector<Cell>> byColumn;
        for (const PlacedBand &b : page.bands)
            sideRuledCells(b, [&](const Label &l, int i) {
                const QRectF r = QRectF(l.left, l.top, l.width, l.height).translated(b.x, b.y - b.sliceTop);
                // A cell cut by the page has the page's rules.
                if (r.top() >= b.y - kOnEdge && r.bottom() <= b.y + b.height + kOnEdge)
                    byColumn[(qint64(std::lround(r.left())) << 32) | qint64(std::lround(r.right()))].push_back({r, &b, &l, i});
            });
        for (auto &column : byColumn) {
            std::sort(column.begin(), column.end(), [](const Cell &a, const Cell &b) { return a.rect.top() < b.rect.top(); });
            for (size_t k = 1; k < column.size(); ++k) {
                const Cell &above = column[k - 1], &cell = column[k];
                const qreal y = cell.rect.top();
                if (std::abs(above.rect.bottom() - y) > kOnEdge || cell.label->caption.trimmed().isEmpty())
                    continue;
                if (uncovered(across, y, cell.rect.left() + kOnEdge, cell.rect.right() - kOnEdge).isEmpty())
                    continue;
                // Ruled beside it: the row has its rule, this column lacks it.
                auto it = std::lower_bound(across.begin(), across.end(), y - kOnEdge, [](const Rule &r, qreal v) { return r.at < v; });
                bool ruledRow = false;
                for (; it != across.end() && it->at <= y + kOnEdge && !ruledRow; ++it)
                    ruledRow = std::abs(it->from - cell.rect.right()) <= kOnEdge || std::abs(it->to - cell.rect.left()) <= kOnEdge;
                if (ruledRow)
                    fault(LayoutFault::OpenTable, *cell.band, controlName(*cell.label, cell.index),
                          QStringLiteral("a span left open over the next value at %1 (twips)").arg(y, 0, 'f', 0));
            }
        }
    }
    for (const Ink &t : std::as_const(texts)) {
        const QRectF inner = t.rect.adjusted(kClear, kClear, -kClear, -kClear);
        if (inner.isEmpty())
            continue;
        const auto crosses = [&](const std::vector<Rule> &rules, qreal lo, qreal hi, qreal from, qreal to) {
            auto it = std::upper_bound(rules.begin(), rules.end(), lo, [](qreal v, const Rule &r) { return v < r.at; });
            for (; it != rules.end() && it->at < hi; ++it)
                if (it->from < to && it->to > from)
                    return true;
            return false;
        };
        if (crosses(across, inner.top(), inner.bottom(), inner.left(), inner.right())
            || crosses(down, inner.left(), inner.right(), inner.top(), inner.bottom())) {
            fault(LayoutFault::TouchesRule, *t.band, controlName(*t.control, t.index), QStringLiteral("a rule runs through its text"));
            continue;
        }
        if (crosses(down, t.rect.left() - kSideClear, t.rect.right() + kSideClear, inner.top(), inner.bottom())) {
            fault(LayoutFault::TouchesRule, *t.band, controlName(*t.control, t.index), QStringLiteral("its text within the margin of a rule"));
            continue;
        }
        // Above and below: a rule at the edge of the line box touches the accents or the descenders.
        {
            qreal gap = kLineClear;
            auto it = std::upper_bound(across.begin(), across.end(), t.rect.top() - kLineClear,
                                       [](qreal v, const Rule &r) { return v < r.at; });
            for (; it != across.end() && it->at < t.rect.bottom() + kLineClear; ++it)
                if (it->from < inner.right() && it->to > inner.left())
                    gap = std::min(gap, std::max(t.rect.top() - it->at, it->at - t.rect.bottom()));
            if (gap < kLineClear) {
                fault(LayoutFault::TouchesRule, *t.band, controlName(*t.control, t.index),
                      QStringLiteral("its text %1 twips from a rule above or below").arg(std::max(gap, qreal(0)), 0, 'f', 0));
                continue;
            }
        }
        // A cell (a bordered label with text) that a rule crosses from side to
        // side: a span drawn over by the rules of the cells it covers.
        if (t.control->type() != ControlType::Label)
            continue;
        const auto &l = static_cast<const Label &>(*t.control);
        if (l.borderLeft == BorderNone && l.borderRight == BorderNone && l.borderTop == BorderNone && l.borderBottom == BorderNone)
            continue;
        const PlacedBand &b = *t.band;
        QRectF cell = QRectF(l.left, l.top, l.width, l.height).translated(b.x, b.y - b.sliceTop);
        cell &= QRectF(cell.left(), b.y, cell.width(), b.height);
        if (cell.width() <= 2 * kOnEdge || cell.height() <= 2 * kOnEdge)
            continue;
        const auto through = [&](const std::vector<Rule> &rules, qreal lo, qreal hi, qreal from, qreal to) {
            auto it = std::upper_bound(rules.begin(), rules.end(), lo + kOnEdge, [](qreal v, const Rule &r) { return v < r.at; });
            for (; it != rules.end() && it->at < hi - kOnEdge; ++it)
                if (it->from <= from + kOnEdge && it->to >= to - kOnEdge)
                    return true;
            return false;
        };
        if (through(down, cell.left(), cell.right(), cell.top(), cell.bottom())
            || through(across, cell.top(), cell.bottom(), cell.left(), cell.right()))
            fault(LayoutFault::RuleThrough, b, controlName(l, t.index), QStringLiteral("a rule crosses its cell"));
    }
    // A group's result line opening the page, its rows on the page before;
    // a group's total on a page without any of its rows.
    {
        bool first = true, rows = false;
        for (const PlacedBand &b : page.bands) {
            if (b.repeat || b.kind == SectionKind::PageHeader || b.kind == SectionKind::PageFooter)
                continue;
            if (first && b.sliceTop > kEdge) {
                const std::vector<TableLine> lines = tableLines(*b.content, std::max(0.0f, b.sliceTop - 4000), b.sliceTop + 1);
                if (lines.size() >= 2 && std::abs(lines.back().top - b.sliceTop) <= 1 && !lines.back().row
                    && lines[lines.size() - 2].row && std::abs(lines[lines.size() - 2].bottom - b.sliceTop) <= 1)
                    fault(LayoutFault::LoneResult, b, QString(), QStringLiteral("the page opens with a result line, its rows on the page before"));
            }
            first = false;
            bool text = false;
            for (int i : b.content->near(b.sliceTop, b.sliceTop + b.height)) {
                const Control &c = *b.content->controls[size_t(i)];
                text = text || (c.visible && c.type() == ControlType::Label && !static_cast<const Label &>(c).caption.trimmed().isEmpty()
                                && showsIn(c, b));
            }
            if (b.kind == SectionKind::GroupHeader)
                rows = false;
            else if (b.kind == SectionKind::Detail && text)
                rows = true;
            else if (b.kind == SectionKind::GroupFooter && text && !rows)
                fault(LayoutFault::LoneResult, b, QString(), QStringLiteral("a group's total on a page without its rows"));
        }
    }
    // A name line standing over a document that starts under it and names its owner itself.
    for (int i = 0; i + 1 < page.bands.size(); ++i) {
        if (!page.bands.at(i).repeat || page.bands.at(i).section != QLatin1String("Document"))
            continue;
        int j = i + 1;
        while (j < page.bands.size() && page.bands.at(j).repeat)
            ++j;
        if (j >= page.bands.size())
            continue;
        const PlacedBand &b = page.bands.at(j);
        for (const BandMarks::Document &d : b.content->marks.documents) {
            if (std::abs(d.top - b.sliceTop) > kEdge || d.identity.isEmpty())
                continue;
            bool named = false;
            for (const PlacedControl &pc : placedControls(page))
                if (pc.band->section != QLatin1String("Document") && pc.control->type() == ControlType::Label)
                    for (const QString &part : d.identity)
                        named = named || static_cast<const Label *>(pc.control)->caption.contains(part, Qt::CaseInsensitive);
            if (named)
                fault(LayoutFault::StrayName, b, QString(),
                      QStringLiteral("\"%1\" over a document that names its owner").arg(d.identity.join(QStringLiteral(" - "))));
        }
    }
    // Codes of one column print at one size, and a cell left for writing by
    // hand keeps the width the hand needs.
    {
        struct Sizes {
            float least, most;
            QString small, large;
            const PlacedBand *band;
        };
        QHash<QString, Sizes> columns;
        for (const PlacedControl &pc : placedControls(page)) {
            if (pc.control->type() != ControlType::Label)
                continue;
            const auto &l = static_cast<const Label &>(*pc.control);
            if (l.writeIn > 0 && l.width < l.writeIn - kOnEdge)
                fault(LayoutFault::NarrowWriteIn, *pc.band, controlName(l, 0),
                      QStringLiteral("%1 twips wide, the hand needs %2").arg(l.width, 0, 'f', 0).arg(l.writeIn, 0, 'f', 0));
            if (l.angle != 0 || (l.borderLeft == BorderNone && l.borderRight == BorderNone) || !isCode(l.caption))
                continue;
            const QString key = QStringLiteral("%1|%2|%3").arg(std::lround(pc.rect.left())).arg(std::lround(pc.rect.right())).arg(int(l.bold));
            const auto it = columns.find(key);
            if (it == columns.end()) {
                columns.insert(key, {l.fontSize, l.fontSize, l.caption, l.caption, pc.band});
                continue;
            }
            if (l.fontSize < it->least) {
                it->least = l.fontSize;
                it->small = l.caption;
            }
            if (l.fontSize > it->most) {
                it->most = l.fontSize;
                it->large = l.caption;
            }
        }
        for (const Sizes &c : std::as_const(columns))
            if (c.most - c.least > 0.05f)
                fault(LayoutFault::MixedSizes, *c.band, QString(),
                      QStringLiteral("\"%1\" at %2 pt beside \"%3\" at %4 pt").arg(c.small).arg(c.least).arg(c.large).arg(c.most));
    }
    // Texts over each other: swept from the top, each against those that start above its foot.
    std::sort(texts.begin(), texts.end(), [](const Ink &a, const Ink &b) { return a.rect.top() < b.rect.top(); });
    for (int i = 0; i < texts.size(); ++i)
        for (int j = i + 1; j < texts.size() && texts.at(j).rect.top() < texts.at(i).rect.bottom() - kTouch; ++j) {
            const QRectF both = texts.at(i).rect & texts.at(j).rect;
            if (both.width() > kTouch && both.height() > kTouch)
                fault(LayoutFault::Overlap, *texts.at(i).band, controlName(*texts.at(i).control, texts.at(i).index),
                      QStringLiteral("over %1 (%2)").arg(controlName(*texts.at(j).control, texts.at(j).index),
                                                         texts.at(j).band->section));
        }
}

QStringList describeFaults(const std::vector<LayoutFault> &faults, const QString &reportCode)
{
    struct Line {
        const LayoutFault *first;
        int count;
        int lastPage;
    };
    QVector<Line> lines;
    QHash<QString, int> at;
    for (const LayoutFault &f : faults) {
        // A detail row repeats its fault on every row: one line, counted.
        QString control = f.control;
        const qsizetype quote = control.indexOf(QLatin1Char('"'));
        if (quote > 0)
            control = control.left(quote).trimmed();
        const QString key = QStringLiteral("%1|%2|%3").arg(int(f.kind)).arg(f.band, control);
        const auto it = at.constFind(key);
        if (it == at.constEnd()) {
            at.insert(key, int(lines.size()));
            lines.append({&f, 1, f.page});
        } else {
            Line &l = lines[it.value()];
            ++l.count;
            l.lastPage = f.page;
        }
    }
    QStringList out;
    for (const Line &l : std::as_const(lines)) {
        const LayoutFault &f = *l.first;
        QString text = QStringLiteral("%1 page %2, %3, %4: %5").arg(reportCode).arg(f.page).arg(f.band, f.control, kindText(f.kind));
        if (!f.detail.isEmpty())
            text += QStringLiteral(" (%1)").arg(f.detail);
        if (l.count > 1)
            text += QStringLiteral(" ×%1, to page %2").arg(l.count).arg(l.lastPage);
        out << text;
    }
    return out;
}

} // namespace report
