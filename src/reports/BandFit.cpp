#include "reports/BandFit.h"

#include "reports/Hyphenation.h"
#include "reports/TableFit.h"
#include "reports/TextFit.h"
#include "shared/Globals.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace report {

namespace {

// Twips of text taller than its box that are let pass (float noise).
constexpr float kGrowSlack = 1;
// A label that grows for its text keeps this much above and below it, clear
// of the rules of its row.
constexpr float kGrowClear = 20;
static_assert(kRuleClear == kGrowClear - 2, "a grown text keeps clear of its rules");
// A control starting this little above a growing row's foot (boxes drawn
// overlapping by a line's width) lies under the row and moves with what follows.
constexpr float kOverlap = 45;

// Space put in at y, by high: controls under y move down, those across it or
// ending on it grow, lines stretch. A long band (a transcript of many
// students is one strip) has many growing rows; each row's space is kept in
// a list and every control takes the whole list in one pass, skipping at
// once the rows above it, rather than every row moving every control.
struct Insertions {
    std::vector<float> y, by; // y as the band stands when the space goes in
    std::vector<double> before{0}; // space put in before each: before[k] = by[0] + … + by[k-1]
    std::vector<double> origin;    // y less the space before it: rises by more than kOnLine each time

    size_t size() const { return y.size(); }
    void add(float at, float height)
    {
        y.push_back(at);
        by.push_back(height);
        origin.push_back(double(at) - before.back());
        before.push_back(before.back() + double(height));
    }
    // The first space from `from` on that no longer moves a value v (as it
    // stood after space `from`), a value moving when it is at or under the
    // space's y less tol.
    size_t firstNotMoving(float v, float tol, size_t from) const
    {
        const double base = double(v) - before[from];
        return size_t(std::partition_point(origin.begin() + qsizetype(from), origin.end(),
                                           [&](double o) { return base >= o - double(tol); })
                      - origin.begin());
    }
    // A mark or a line's end: moves with every space at or above it.
    void moveValue(float &v, float tol, size_t from) const
    {
        const size_t k = firstNotMoving(v, tol, from);
        if (k > from)
            v = float(double(v) + (before[k] - before[from]));
    }
    // A box: moves with the spaces above it, then grows with those across it.
    void moveBox(float &top, float &height, bool stretch, size_t from) const
    {
        size_t k = firstNotMoving(top, kOnLine, from);
        if (k > from)
            top = float(double(top) + (before[k] - before[from]));
        for (; k < size(); ++k) {
            const float at = y[k];
            if (top >= at - kOnLine || (top >= at - kOverlap && top + height > at + kOnLine))
                top += by[k];
            else if (stretch && top + height >= at - kOnLine)
                height += by[k];
            else
                break; // the spaces after it lie lower still
        }
    }
    // Spaces from `from` on put into one control.
    void apply(Control &c, size_t from) const
    {
        switch (c.type()) {
        case ControlType::Label: {
            auto &l = static_cast<Label &>(c);
            moveBox(l.top, l.height, true, from);
            break;
        }
        case ControlType::Rectangle: {
            auto &r = static_cast<Rectangle &>(c);
            moveBox(r.top, r.height, true, from);
            break;
        }
        case ControlType::Image: {
            auto &i = static_cast<Image &>(c);
            moveBox(i.top, i.height, false, from);
            break;
        }
        case ControlType::Barcode: {
            auto &bc = static_cast<Barcode &>(c);
            moveBox(bc.top, bc.height, false, from);
            break;
        }
        case ControlType::Line: {
            auto &l = static_cast<Line &>(c);
            moveValue(l.y1, kOnLine, from);
            moveValue(l.y2, kOnLine, from);
            break;
        }
        }
    }
    void apply(BandMarks &m) const
    {
        constexpr float eps = 0.5f;
        for (BandMarks::Span &sp : m.keeps) {
            moveValue(sp.top, eps, 0);
            moveValue(sp.bottom, eps, 0);
        }
        for (float &b : m.breaks)
            moveValue(b, eps, 0);
        for (BandMarks::Heading &h : m.headings) {
            moveValue(h.top, eps, 0);
            moveValue(h.bottom, eps, 0);
            moveValue(h.tableBottom, eps, 0);
        }
        for (BandMarks::Document &d : m.documents)
            moveValue(d.top, eps, 0);
        for (BandMarks::Blocks &b : m.blocks) {
            moveValue(b.headingTop, eps, 0);
            moveValue(b.top, eps, 0);
            moveValue(b.bottom, eps, 0);
        }
    }
};

QString excerpt(const QString &text)
{
    QString t = text.simplified();
    return t.size() > 40 ? t.left(39) + QChar(0x2026) : t;
}

// True when the lines of a wrapped caption split one of its words: every
// line must hold whole words of the caption, in order.
// A heading's word broken with hyphens (hyphens) where its patterns allow
// reads as the word its pieces make.
bool brokenWord(const QString &caption, const QStringList &lines, bool hyphens)
{
    QStringList words;
    for (const QString &p : caption.split(QLatin1Char('\n')))
        words << wordsOf(p);
    qsizetype k = 0;
    QString pending;
    for (const QString &line : lines)
        for (const QString &piece : wordsOf(line)) {
            if (k >= words.size())
                return true;
            const QString w = pending + piece;
            pending.clear();
            const QString &whole = words.at(k);
            if (hyphens && w.endsWith(QLatin1Char('-')) && w != whole && whole.startsWith(w.chopped(1))
                && hyphenAllowed(whole, int(w.size() - 1), !gTiengViet)) {
                pending = w.chopped(1);
                continue;
            }
            ++k;
            // A word cut at its end with "…" is whole up to its cut.
            if (w != whole && !(w.endsWith(QChar(0x2026)) && whole.startsWith(w.chopped(1))))
                return true;
        }
    return !pending.isEmpty();
}

} // namespace

QString controlName(const Control &c, int index)
{
    if (!c.name.isEmpty())
        return c.name;
    QString n = QStringLiteral("#%1").arg(index + 1);
    if (c.type() == ControlType::Label) {
        const QString caption = static_cast<const Label &>(c).caption;
        if (!caption.trimmed().isEmpty())
            n += QStringLiteral(" \"%1\"").arg(excerpt(caption));
    }
    return n;
}

QRectF textRect(const Label &l)
{
    const QRectF box(l.left, l.top, l.width, l.height);
    if (l.caption.isEmpty() || l.width <= 0 || l.height <= 0)
        return {};
    const FontEntry &fe = fontOf(l);
    const QStringList lines = captionLines(l, fe, lineRoom(l));
    const qreal w = widestLine(fe, lines);
    const qreal h = linesHeight(fe.metrics, int(lines.size()));
    if (l.angle != 0) {
        if (!quarterTurned(l))
            return box;
        return QRectF(box.center().x() - h / 2, box.center().y() - w / 2, h, w) & box;
    }
    qreal x = l.left + l.padding;
    if (l.alignment == AlignRight)
        x = l.left + l.width - l.padding - w;
    else if (l.alignment == AlignCenter)
        x = l.left + (l.width - w) / 2;
    qreal y = l.top + l.margin;
    if (l.verticalAlignment == AlignMiddle)
        y = l.top + (l.height - h) / 2;
    else if (l.verticalAlignment == AlignBottom)
        y = l.top + l.height - l.margin - h;
    // What does not fit is cut at the box when it is drawn.
    return QRectF(x, y, w, h) & box;
}

std::vector<RuleAcross> rulesAcross(const BandContent &b)
{
    std::vector<RuleAcross> across;
    for (const auto &c : b.controls) {
        if (!c->visible)
            continue;
        if (c->type() == ControlType::Label) {
            const auto &l = static_cast<const Label &>(*c);
            if (l.borderTop != BorderNone)
                across.push_back({l.top, l.left, l.left + l.width});
            if (l.borderBottom != BorderNone)
                across.push_back({l.top + l.height, l.left, l.left + l.width});
        } else if (c->type() == ControlType::Line) {
            const auto &l = static_cast<const Line &>(*c);
            if (std::abs(l.y1 - l.y2) < 1)
                across.push_back({l.y1, std::min(l.x1, l.x2), std::max(l.x1, l.x2)});
        } else if (c->type() == ControlType::Rectangle) {
            const auto &r = static_cast<const Rectangle &>(*c);
            if (r.lineStyle != 0) {
                across.push_back({r.top, r.left, r.left + r.width});
                across.push_back({r.top + r.height, r.left, r.left + r.width});
            }
        }
    }
    return across;
}

RulesNear::RulesNear(std::vector<RuleAcross> rules) : m_rules(std::move(rules))
{
    std::stable_sort(m_rules.begin(), m_rules.end(), [](const RuleAcross &a, const RuleAcross &b) { return a.at < b.at; });
}

RuleClearance RulesNear::around(qreal left, qreal right, float top, float bottom) const
{
    RuleClearance out;
    // The nearest of the rules from at >= low on while at <= high holds:
    // distance(r) is how far outside the box r stands, negative inside it.
    const auto nearest = [&](float low, float high, auto distance) {
        float found = -1;
        auto it = std::lower_bound(m_rules.begin(), m_rules.end(), low, [](const RuleAcross &r, float v) { return r.at < v; });
        for (; it != m_rules.end() && it->at <= high; ++it) {
            if (it->from >= right || it->to <= left)
                continue;
            const float d = distance(*it);
            if (found < 0 || d < found)
                found = std::max(0.0f, d);
        }
        return found;
    };
    out.above = nearest(top - kRuleClear, top + kOnLine, [&](const RuleAcross &r) { return top - r.at; });
    out.below = nearest(bottom - kOnLine, bottom + kRuleClear, [&](const RuleAcross &r) { return r.at - bottom; });
    return out;
}

// A text that does not fit its box at the smallest size takes from its
// margins, down to kMinPad, before it is cut: a word stays whole and still
// clear of the rules. Returns the room left for the text.
static float narrowMargins(Label &l, qreal need)
{
    const float room = lineRoom(l);
    if (need <= room || l.fontSize > kMinFontSize || l.padding <= kMinPad || l.angle != 0)
        return room;
    l.padding = std::max(kMinPad, std::min(l.padding, float(l.width - need) / 2));
    return lineRoom(l);
}

// A label without rules of its own whose box reaches over a frame's side
// (a line or a box drawn down beside its text) keeps its text inside: its
// box stops at that side, and its margin keeps the text clear of it.
static void keepInsideFrames(BandContent &b)
{
    struct Side {
        float x, top, bottom;
    };
    std::vector<Side> sides;
    for (const auto &c : b.controls) {
        if (!c->visible)
            continue;
        if (c->type() == ControlType::Line) {
            const auto &l = static_cast<const Line &>(*c);
            if (std::abs(l.x1 - l.x2) < 1)
                sides.push_back({l.x1, std::min(l.y1, l.y2), std::max(l.y1, l.y2)});
        } else if (c->type() == ControlType::Rectangle) {
            const auto &r = static_cast<const Rectangle &>(*c);
            if (r.lineStyle != 0) {
                sides.push_back({r.left, r.top, r.top + r.height});
                sides.push_back({r.left + r.width, r.top, r.top + r.height});
            }
        }
    }
    // A long strip's table rules stand between cells, not over them: not worth going through.
    if (sides.empty() || sides.size() > 512)
        return;
    for (const auto &c : b.controls) {
        if (!c->visible || c->type() != ControlType::Label)
            continue;
        auto &l = static_cast<Label &>(*c);
        if (l.caption.trimmed().isEmpty() || l.angle != 0 || framed(l) || l.width <= 0)
            continue;
        const float mid = l.top + l.height / 2, edge = l.width / 4;
        for (const Side &sd : sides) {
            if (sd.top > mid || sd.bottom < mid)
                continue;
            const float right = l.left + l.width;
            if (sd.x > l.left + 1 && sd.x < l.left + edge) {
                l.width = right - sd.x;
                l.left = sd.x;
            } else if (sd.x < right - 1 && sd.x > right - edge) {
                l.width = sd.x - l.left;
            }
        }
    }
}

namespace {

// True for a word that is a code (a class or section code: capitals and
// digits, five or more, both kinds, a comma or semicolon after it at most).
bool isCode(QStringView word)
{
    if (word.endsWith(QLatin1Char(',')) || word.endsWith(QLatin1Char(';')))
        word.chop(1);
    if (word.size() < 5)
        return false;
    bool letter = false, digit = false;
    for (const QChar ch : word) {
        const char16_t u = ch.unicode();
        if (u >= u'A' && u <= u'Z')
            letter = true;
        else if (u >= u'0' && u <= u'9')
            digit = true;
        else
            return false;
    }
    return letter && digit;
}

// True for a text with a code among its words. Read by hand: every label of
// every band is asked, and a pattern per call costs more than the layout.
bool holdsCode(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        while (i < n && text.at(i).isSpace())
            ++i;
        qsizetype end = i;
        while (end < n && !text.at(end).isSpace())
            ++end;
        if (end > i && isCode(QStringView(text).mid(i, end - i)))
            return true;
        i = end;
    }
    return false;
}

// The cells of one column of a grid that hold codes (a timetable's day, its
// sessions one under the other) print at one size: the size the smallest of
// them fits at, so no code stands larger than another of its column.
void oneSizeForCodes(BandContent &b)
{
    struct Column {
        float size = 0;
        std::vector<Label *> cells;
    };
    std::map<std::tuple<int, int, QString, bool, int>, Column> columns;
    for (const auto &c : b.controls) {
        if (!c->visible || c->type() != ControlType::Label)
            continue;
        auto &l = static_cast<Label &>(*c);
        if (l.angle != 0 || l.width <= 0 || l.height <= 0 || !holdsCode(l.caption))
            continue;
        const float size = l.wordWrap ? wordFittedFontSize(l) : fittedFontSize(l);
        Column &col = columns[{int(std::lround(l.left)), int(std::lround(l.width)), l.fontName, l.bold, int(std::lround(l.fontSize * 100))}];
        col.size = col.cells.empty() ? size : std::min(col.size, size);
        col.cells.push_back(&l);
    }
    for (auto &[key, col] : columns)
        if (col.cells.size() > 1)
            for (Label *l : col.cells)
                l->fontSize = std::min(l->fontSize, col.size);
}

} // namespace

void fitText(BandContent &b)
{
    keepInsideFrames(b);
    oneSizeForCodes(b);
    const auto note = [&](int i, const QString &what, LayoutFault::Kind kind = LayoutFault::TextCut) {
        b.notes.push_back({i, what, kind});
    };
    struct Need {
        int index;
        float height; // the height its text needs
    };
    std::vector<Need> needs;
    const auto label = [&](int i) -> Label & { return static_cast<Label &>(*b.controls[size_t(i)]); };
    const RulesNear rules(rulesAcross(b));
    // A text that comes closer than kRuleClear to a rule on or just outside
    // its box's top or bottom keeps a margin inside the box, and the box
    // grows when it has no room for it.
    const auto clearOfRules = [&](int i, float h, bool grows) {
        Label &l = label(i);
        const QRectF text = textRect(l);
        if (text.isEmpty())
            return;
        const float top = l.top, bottom = l.top + l.height;
        // How far outside the box the nearest rule stands.
        auto [above, below] = rules.around(text.left(), text.right(), top, bottom);
        // A table cell at the band's top or foot meets the rule of the row above or below.
        if (l.borderLeft != BorderNone || l.borderRight != BorderNone) {
            if (std::abs(top) <= kOnLine)
                above = 0;
            if (std::abs(bottom - b.height) <= kOnLine)
                below = 0;
        }
        // The margin the text keeps inside the box, above and below alike.
        const float margin = std::max(above >= 0 ? kRuleClear - above : 0.0f, below >= 0 ? kRuleClear - below : 0.0f);
        if (margin <= 0)
            return;
        const bool tightAbove = above >= 0 && text.top() - top + above < kRuleClear;
        const bool tightBelow = below >= 0 && bottom - text.bottom() + below < kRuleClear;
        if (!grows && !tightAbove && !tightBelow)
            return;
        // A box that grows for its text takes room for the margin too.
        l.margin = margin;
        if (!grows && h + 2 * margin > l.height + kGrowSlack)
            needs.push_back({i, h + 2 * margin});
    };
    for (int i = 0; i < int(b.controls.size()); ++i) {
        if (b.controls[size_t(i)]->type() != ControlType::Label)
            continue;
        Label &l = label(i);
        if (!l.visible || l.caption.isEmpty() || l.width <= 0 || l.height <= 0)
            continue;
        // The ends of a text turned a quarter keep clear of the rules along the
        // box's top and bottom, half of whose width lies inside the box.
        if (quarterTurned(l))
            l.padding = std::max(l.padding, kRuleClear + borderWidth(std::max(l.borderTop, l.borderBottom)) / 2);
        float room = lineRoom(l);
        if (room <= 0) {
            if (!l.caption.trimmed().isEmpty())
                note(i, QStringLiteral("no room for its text"));
            continue;
        }
        if (l.wordWrap && quarterTurned(l)) {
            // Text turned a quarter runs along the box's height: the box grows to its length.
            const FontEntry &fe = fontOf(l);
            const qreal length = widestLine(fe, l.caption.split(QLatin1Char('\n')));
            if (length > room + kGrowSlack)
                needs.push_back({i, float(l.height + (length - room))});
            if (linesHeight(fe.metrics, int(l.caption.count(QLatin1Char('\n')) + 1)) > stackRoom(l) + kGrowSlack)
                note(i, QStringLiteral("turned text thicker than its box"));
            continue;
        }
        if (!l.wordWrap || l.angle != 0) {
            const float original = l.fontSize;
            l.fontSize = fittedFontSize(l);
            const FontEntry &fe = fontOf(l);
            QStringList lines = l.caption.split(QLatin1Char('\n'));
            room = narrowMargins(l, widestLine(fe, lines));
            if (widestLine(fe, lines) > room) {
                note(i, QStringLiteral("cut to fit at %1 pt: \"%2\"").arg(l.fontSize).arg(excerpt(l.caption)));
                for (QString &line : lines)
                    line = fe.metrics.elidedText(line, Qt::ElideRight, room);
                l.caption = lines.join(QLatin1Char('\n'));
            }
            const float h = float(linesHeight(fe.metrics, int(lines.size())));
            const bool grows = h > stackRoom(l) + kGrowSlack;
            if (grows && l.angle != 0)
                note(i, QStringLiteral("turned text wider than its box at %1 pt (from %2)").arg(l.fontSize).arg(original));
            else if (grows)
                needs.push_back({i, h + 2 * kGrowClear});
            if (l.angle == 0)
                clearOfRules(i, h, grows);
            continue;
        }
        l.fontSize = wordFittedFontSize(l);
        const FontEntry &fe = fontOf(l);
        {
            QStringList words;
            for (const QString &p : l.caption.split(QLatin1Char('\n')))
                words << wordsOf(p);
            room = narrowMargins(l, widestLine(fe, words));
        }
        // Most texts stand on one line of their box; only the others are broken into lines.
        qreal h = fe.metrics.height();
        if (l.caption.contains(QLatin1Char('\n')) || fe.advance(l.caption) > room) {
            const QStringList lines = captionLines(l, fe, room);
            h = linesHeight(fe.metrics, int(lines.size()));
            if (brokenWord(l.caption, lines, l.breakWords))
                note(i, QStringLiteral("a word broken across lines: \"%1\"").arg(excerpt(l.caption)), LayoutFault::BrokenToken);
            else if (l.fontSize <= kMinFontSize && widestLine(fe, lines) > room + kGrowSlack)
                note(i, QStringLiteral("cut to fit at %1 pt: \"%2\"").arg(l.fontSize).arg(excerpt(l.caption)));
            else
                for (const QString &line : lines)
                    if (line.endsWith(QChar(0x2026)) && !l.caption.contains(line)) {
                        note(i, QStringLiteral("cut to fit at %1 pt: \"%2\"").arg(l.fontSize).arg(excerpt(l.caption)));
                        break;
                    }
        }
        const bool grows = h > l.height + kGrowSlack;
        if (grows)
            needs.push_back({i, float(h) + 2 * kGrowClear});
        clearOfRules(i, float(h), grows);
    }

    // Rows grow from the top down; growing one moves everything under it by the
    // same amount, so the order of the bottoms holds. The band grows with its
    // lowest control: room the designer left under it takes the growth first.
    std::stable_sort(needs.begin(), needs.end(),
                     [&](const Need &a, const Need &c) { return label(a.index).bottom() < label(c.index).bottom(); });
    Insertions spaces;
    // How many of the spaces each control has taken so far: a growing label
    // is brought up to date before its foot and height are read.
    std::vector<size_t> taken(b.controls.size(), 0);
    const auto current = [&](int i) -> Label & {
        spaces.apply(*b.controls[size_t(i)], taken[size_t(i)]);
        taken[size_t(i)] = spaces.size();
        return label(i);
    };
    for (size_t k = 0; k < needs.size();) {
        const float y = current(needs[k].index).bottom();
        float by = 0;
        size_t j = k;
        for (; j < needs.size() && std::abs(current(needs[j].index).bottom() - y) <= kOnLine; ++j)
            by = std::max(by, needs[j].height - label(needs[j].index).height);
        if (by > 0)
            spaces.add(y, std::ceil(by));
        k = j;
    }
    if (spaces.size() > 0) {
        for (size_t i = 0; i < b.controls.size(); ++i)
            spaces.apply(*b.controls[i], taken[i]);
        spaces.apply(b.marks);
    }
    if (!needs.empty())
        for (const auto &c : b.controls)
            if (c->visible)
                b.height = std::max(b.height, c->bottom());

    b.textRects.assign(b.controls.size(), QRectF());
    for (size_t i = 0; i < b.controls.size(); ++i)
        if (b.controls[i]->type() == ControlType::Label && b.controls[i]->visible)
            b.textRects[i] = textRect(static_cast<const Label &>(*b.controls[i]));
}

void tighten(BandContent &b, float slack, float text)
{
    const auto smaller = [&](float size) { return std::max(size * text, std::min(size, kMinFontSize)); };
    // What stays as tall as it is: every text with the clearance it keeps
    // from the rules above and below it (an empty cell as a line of its
    // font), pictures and barcodes. The rest of the band is blank room.
    std::vector<std::pair<float, float>> kept;
    for (auto &c : b.controls) {
        if (!c->visible)
            continue;
        if (c->type() == ControlType::Label) {
            auto &l = static_cast<Label &>(*c);
            l.fontSize = smaller(l.fontSize);
            l.margin = 0;
            QRectF t = textRect(l);
            if (t.isEmpty() && framed(l) && l.angle == 0) {
                const float h = float(fontOf(l).metrics.height());
                t = QRectF(l.left, l.top + (l.height - h) / 2, l.width, h);
            }
            if (!t.isEmpty())
                kept.emplace_back(float(t.top()) - kGrowClear, float(t.bottom()) + kGrowClear);
        } else if (c->type() == ControlType::Image || c->type() == ControlType::Barcode) {
            if (c->type() == ControlType::Barcode) {
                auto &bc = static_cast<Barcode &>(*c);
                bc.fontSize = smaller(bc.fontSize);
            }
            const QRectF r = controlRect(*c);
            kept.emplace_back(float(r.top()), float(r.bottom()));
        }
    }
    std::sort(kept.begin(), kept.end());
    std::vector<std::pair<float, float>> spans;
    for (const auto &k : kept) {
        if (!spans.empty() && k.first <= spans.back().second)
            spans.back().second = std::max(spans.back().second, k.second);
        else
            spans.push_back(k);
    }
    // Blank room above each kept span's top, so a value maps in one search.
    std::vector<float> blankBefore;
    float blank = 0, at = 0;
    for (const auto &sp : spans) {
        blank += std::max(0.0f, sp.first - at);
        blankBefore.push_back(blank);
        at = std::max(at, sp.second);
    }
    // y less the blank room above it that goes: slack keeps that share of it.
    const auto map = [&](float y) {
        const auto it = std::upper_bound(spans.begin(), spans.end(), y, [](float v, const auto &sp) { return v < sp.first; });
        float room;
        if (it == spans.begin()) {
            room = std::max(0.0f, y);
        } else {
            const size_t k = size_t(it - spans.begin()) - 1;
            room = blankBefore[k] + std::max(0.0f, y - spans[k].second);
        }
        return y - (1 - slack) * room;
    };
    const auto box = [&](float &top, float &height) {
        const float bottom = map(top + height);
        top = map(top);
        height = bottom - top;
    };
    for (auto &c : b.controls) {
        switch (c->type()) {
        case ControlType::Label: {
            auto &l = static_cast<Label &>(*c);
            box(l.top, l.height);
            break;
        }
        case ControlType::Line: {
            auto &l = static_cast<Line &>(*c);
            l.y1 = map(l.y1);
            l.y2 = map(l.y2);
            break;
        }
        case ControlType::Image: {
            auto &i = static_cast<Image &>(*c);
            box(i.top, i.height);
            break;
        }
        case ControlType::Rectangle: {
            auto &r = static_cast<Rectangle &>(*c);
            box(r.top, r.height);
            break;
        }
        case ControlType::Barcode: {
            auto &bc = static_cast<Barcode &>(*c);
            box(bc.top, bc.height);
            break;
        }
        }
    }
    BandMarks &m = b.marks;
    for (BandMarks::Span &k : m.keeps) {
        k.top = map(k.top);
        k.bottom = map(k.bottom);
    }
    for (float &y : m.breaks)
        y = map(y);
    for (BandMarks::Heading &h : m.headings) {
        h.top = map(h.top);
        h.bottom = map(h.bottom);
        h.tableBottom = map(h.tableBottom);
    }
    for (BandMarks::Document &d : m.documents)
        d.top = map(d.top);
    for (BandMarks::Blocks &k : m.blocks) {
        k.headingTop = map(k.headingTop);
        k.top = map(k.top);
        k.bottom = map(k.bottom);
    }
    b.height = map(b.height);
    b.notes.clear();
    fitText(b);
    b.index();
}

std::vector<TableLine> tableLines(const BandContent &content, float from, float to)
{
    std::vector<QRectF> cells;
    for (int i : content.near(from, to)) {
        const Control &c = *content.controls[size_t(i)];
        if (!c.visible || c.type() != ControlType::Label || !framed(c) || static_cast<const Label &>(c).caption.trimmed().isEmpty())
            continue;
        const auto &l = static_cast<const Label &>(c);
        if (l.top < from - kOnLine || l.top >= to - kOnLine || content.inHeadingRow(l.top) || !content.underHeading(l.top))
            continue;
        cells.emplace_back(l.left, l.top, l.width, l.height);
    }
    std::sort(cells.begin(), cells.end(), [](const QRectF &a, const QRectF &b) {
        return a.top() < b.top() || (a.top() == b.top() && a.left() < b.left());
    });
    std::vector<TableLine> out;
    for (size_t i = 0; i < cells.size();) {
        size_t j = i + 1;
        float bottom = float(cells[i].bottom());
        bool row = false;
        for (; j < cells.size() && cells[j].top() <= cells[i].top() + 1; ++j) {
            bottom = std::max(bottom, float(cells[j].bottom()));
            row = row || cells[j].left() >= cells[j - 1].right() - 1;
        }
        out.push_back({float(cells[i].top()), bottom, row});
        i = j;
    }
    return out;
}

std::vector<std::pair<float, float>> resultLines(const BandContent &content, float from, float to)
{
    std::vector<std::pair<float, float>> out;
    if (content.marks.headings.empty())
        return out;
    const std::vector<TableLine> lines = tableLines(content, from, to);
    for (size_t k = 1; k < lines.size(); ++k)
        if (!lines[k].row && lines[k - 1].row && std::abs(lines[k - 1].bottom - lines[k].top) <= 1)
            out.emplace_back(lines[k - 1].top, lines[k].bottom);
    return out;
}

} // namespace report
