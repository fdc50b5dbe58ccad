#pragma once
// The layout's fitting of one printing of a band, after its table is placed
// (TableFit.h): every label's text is made to fit its box.
#include "reports/Layout.h"

#include <QString>
#include <vector>

namespace report {

// Wrapping labels whose text needs more lines than their box holds grow, and
// with them every control ending on the same line (the row); what lies under
// moves down and the band grows; a wrapping label turned a quarter grows
// along its text. Labels fixed to one line shrink their text, never below
// kMinFontSize, and then end with "…". Sets the content's textRects and notes
// what still does not fit.
void fitText(BandContent &content);

// Tightens a fitted band, for a document that would otherwise leave its last
// rows on a page of their own: its texts take `text` of their size (never
// below kMinFontSize, nor above their size), then its blank room (between
// rows, above and below the texts of its cells, beyond the clearance they
// keep from their rules) keeps `slack` of its height; texts, pictures and
// an empty cell's line keep theirs. Its texts are then fitted again.
void tighten(BandContent &content, float slack, float text);

// The lines of a band's tables in [from, to), under their heading rows: each
// one's top and foot, and whether it holds values side by side (a row) or one
// text across the table (a group's heading or its result line).
struct TableLine {
    float top, bottom;
    bool row;
};
std::vector<TableLine> tableLines(const BandContent &content, float from, float to);
// The spans [top of a row, foot of the line under it) that keep a group's
// result line (a line across the table right under a row of values) with
// its last row, for lines starting in [from, to).
std::vector<std::pair<float, float>> resultLines(const BandContent &content, float from, float to);

// What a text keeps at least from a rule above or below it, and how close
// to a line a control counts as on it (twips).
constexpr float kRuleClear = 18;
constexpr float kOnLine = 0.5f;

// A rule across a band: a label's top or bottom side, a level line, a box's
// top or bottom side, at height at from x from to x to.
struct RuleAcross {
    float at, from, to;
};
// The rules across a band's visible controls.
std::vector<RuleAcross> rulesAcross(const BandContent &content);

// How far outside a text's box the nearest rule above it and below it stand
// (0 for one on the box's side or just inside it); -1 when none is near.
struct RuleClearance {
    float above = -1, below = -1;
};

// The rules of a band sorted down the band once, so that each label looks
// only at those at its top and its bottom: a band of a long table holds
// hundreds of bordered cells.
class RulesNear {
public:
    explicit RulesNear(std::vector<RuleAcross> rules);
    // The rules reaching over the text's width (left, right) that stand on
    // the box's top or at most kRuleClear above it, and on its bottom or at
    // most kRuleClear under it.
    RuleClearance around(qreal left, qreal right, float top, float bottom) const;

private:
    std::vector<RuleAcross> m_rules; // by at
};

// The rectangle a label's text prints in, as fitted (its box's coordinates).
QRectF textRect(const Label &l);

// A name for a control in messages: its name, else "#n" and the start of its text.
QString controlName(const Control &c, int index);

} // namespace report
