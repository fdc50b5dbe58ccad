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

// The rectangle a label's text prints in, as fitted (its box's coordinates).
QRectF textRect(const Label &l);

// A name for a control in messages: its name, else "#n" and the start of its text.
QString controlName(const Control &c, int index);

} // namespace report
