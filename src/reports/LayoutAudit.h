#pragma once
// The layout audit: after the layout has fitted a page, what it still prints
// outside the printable area, cut by the page end or over another label's
// text is counted (Report::layoutFaults), so tests and tools can expect none.
#include "reports/Layout.h"

#include <QLineF>
#include <QRectF>
#include <QStringList>
#include <vector>

namespace report {

// Adds the faults of a laid-out page: ink (text, borders, lines, boxes,
// pictures) outside `printable`, a label's text cut by the end of its slice,
// two labels whose texts overlap, a rule running through a text, and a
// table's last row on the page left without its bottom rule.
void auditPage(const Page &page, const QRectF &printable, std::vector<LayoutFault> &faults);

// The bottom rules a page's tables lack (page twips): under the last row of
// bordered cells of every band or slice, wherever no border or line closes it.
QVector<QLineF> openRules(const Page &page);

// One line per fault, "<report> page N, <band>, <control>: <what>"; repeats
// of one fault of one control (a detail row printed many times) are counted
// on one line.
QStringList describeFaults(const std::vector<LayoutFault> &faults, const QString &reportCode);

} // namespace report
