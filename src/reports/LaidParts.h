#pragma once
// A table printed in parts, described for a check that reads the printed
// file back: each part's marker and the texts only its own columns print.
#include "reports/Report.h"
#include "reports/TableFit.h"

#include <vector>

namespace report {

// The line that heads every page of part k of n.
QString partMarker(int k, int n);

// The parts of the table the page header's headings and the recorded rows
// print, as keepPart leaves each: the captions no other part prints.
std::vector<Report::LaidPart> describeParts(const Section &headings, const std::vector<const Section *> &rows,
                                            const TableMap &whole, const std::vector<ColumnPart> &parts, float printWidth);

} // namespace report
