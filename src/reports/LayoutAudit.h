#pragma once
// The layout audit: after the layout has fitted a page, what it still prints
// outside the printable area, cut by the page end or over another label's
// text is counted (Report::layoutFaults), so tests and tools can expect none.
#include "reports/Layout.h"

#include <QRectF>
#include <QStringList>
#include <vector>

namespace report {

// Adds the faults of a laid-out page: ink (text, borders, lines, boxes,
// pictures) outside `printable`, a label's text cut by the end of its slice,
// and two labels whose texts overlap.
void auditPage(const Page &page, const QRectF &printable, std::vector<LayoutFault> &faults);

// One line per fault, "<report> page N, <band>, <control>: <what>"; repeats
// of one fault of one control (a detail row printed many times) are counted
// on one line.
QStringList describeFaults(const std::vector<LayoutFault> &faults, const QString &reportCode);

} // namespace report
