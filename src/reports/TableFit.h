#pragma once
// Tables that reach past the printable width, fitted by the layout for every
// report: a designer lays its columns out from x = 0 (or centred on the print
// width) at their stated widths, and the layout scales a table wider than the
// print width down to it, fonts with it, and moves one that only sticks out
// back inside. Only the rows of a band that hold the table move; titles and
// signatures around a table printed in the same band keep their places.
#include "reports/Report.h"

#include <QVector>
#include <memory>
#include <vector>

namespace report {

// The least width the text of one column needs (twips, designed x range).
struct ColumnNeed {
    float lo, hi, need;
    // The same with the text's margins at their narrowest; 0 for a width
    // kept for a value still to come (not measured).
    float least = 0;
    // The text's width at its own size and its margin, so a scaled table
    // can first give the column what the text needs scaled with it: every
    // value of a column then prints at one size. 0 when not measured.
    float text = 0, pad = 0;
    // Its values are codes, dates or numbers (one word each): the column's
    // values print at one size before any other text keeps its own.
    bool code = false;
    // The size the text was measured at.
    float size = 0;
    // The least width of a heading whose long words break with a hyphen
    // (margins narrowest); 0 for other labels.
    float broken = 0;
    // Its text's width so broken at its own size; 0 for other labels.
    float brokenText = 0;
    // The widest of its lines unbroken, at its own size: what it needs to
    // print without wrapping; 0 when not measured.
    float line = 0;
    // A text turned a quarter: the thickness of its lines at its own size.
    float across = 0;
    // A heading (its long words may break): it wraps in its heading row
    // without making the table's rows taller.
    bool heading = false;
    // In a table printed with its values: the cell itself (its text and
    // font) and its row, so the columns can share the width by what the
    // rows' heights cost; no cell for a table of values still to come.
    std::shared_ptr<const Label> cell;
    int row = -1;
};

// Where the table goes: x' = (x - from) * scale + to, over [left, right] as
// designed; or, when some columns need more than an even scaling leaves them,
// column by column (placed: where each edge goes).
struct TableMap {
    bool active = false;
    float left = 0, right = 0;
    float from = 0, scale = 1, to = 0;
    // Edges of the table's columns as designed: a band whose framed controls
    // all stand on them (a totals row narrower than the table) belongs to it.
    QVector<float> edges;
    QVector<float> placed;
    QVector<ColumnNeed> needs;
    // Of the needs of codes, per column and margin the one that prints
    // smallest: all codeSize needs, where a long table has a need per cell.
    QVector<ColumnNeed> codes;
    // The columns' needs alone are wider than the print width: the table
    // cannot print all its values whole on this paper.
    bool crowded = false;
    // What the measured columns need at the least (twips), when crowded.
    float needed = 0;
    // A table inside the print width whose columns share its width by what
    // their values need (a code wider than its column): the bands keep it.
    bool inside = false;
    float map(float x) const;
    // The size at which the widest code of a column as designed from x0 to x1
    // prints whole in it as placed; 0 when it has no codes or they print at
    // their own size. The column's codes print no larger, so all at one size.
    float codeSize(float x0, float x1) const;
};

// True for a control that draws lines or fills: a label with a border or a
// fill, a line, a box, a picture or a barcode.
bool framed(const Control &c);

// The table of a report's sections as they stand: the union of the framed
// controls of the bands that reach outside [0, printWidth]; inactive when none does.
// With printed, the bands hold what they print: an empty cell is empty, its
// column takes no more than its heading needs; and a scaled table's room
// beyond what its texts need on one line goes to the columns whose values
// would wrap, so its rows take no more lines than their values must.
TableMap findTable(const std::vector<const std::vector<std::unique_ptr<Control>> *> &bands, float printWidth,
                   bool printed = false);
TableMap findTable(const std::vector<Section *> &sections, float printWidth);

// Moves and scales the rows of a band's controls that hold the table (a row
// with a framed control reaching outside the print width or standing on the
// table's edges); font sizes scale too, never below kMinFontSize. A column
// gives up width only down to what its text needs at that size (its longest
// word; the whole value of a label fixed to one line, or the column's own
// width for such a label still empty: a code, a date), the others give the
// more. A band that reaches further than the table known so far widens it
// for itself and the bands after it. Then
// labels without borders whose boxes run past the print width are cut back to
// it, so their text stays on the paper. Returns the scale used (1 for none).
float FitTable(std::vector<std::unique_ptr<Control>> &controls, TableMap &table, float printWidth);

// A table whose columns cannot print their values whole on the paper even at
// the smallest print is printed in parts: every row again for each group of
// its columns, the key columns (a row's number, code and name) first on each.
struct ColumnPart {
    QVector<float> edges; // the whole table's column edges, as designed
    int keys = 0;         // the leading columns printed on every part
    int from = 0, to = 0; // the part's own columns [from, to)
    // Where a designed x goes on this part: its columns side by side after
    // the keys; a column left out shrinks to nothing.
    float map(float x) const;
};

// The parts of a crowded table: `keys` leading columns on each (a negative
// count picks them: up to the widest of the first four columns, and the
// columns a heading over them also covers), the others in groups that fit
// printWidth beside them at the smallest print. One part holding every
// column for a table that is not crowded.
std::vector<ColumnPart> splitColumns(const TableMap &table, float printWidth, int keys = -1);

// Of a band's table rows (by the whole table), keeps the controls that stand
// in the part's columns, moved beside the keys; the others go. Controls
// outside the table rows stay as they are.
void keepPart(std::vector<std::unique_ptr<Control>> &controls, const TableMap &table, const ColumnPart &part,
              float printWidth);

// The fit of one part, the same for all its bands: a part wider than the
// print width is scaled to it, one whose values need more than its own width
// takes up to the print width; each column keeps what its values need.
TableMap partTable(const std::vector<const std::vector<std::unique_ptr<Control>> *> &bands, const ColumnPart &part,
                   float printWidth, bool printed = false);

} // namespace report
