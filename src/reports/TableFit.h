#pragma once
// A table laid out from x = 0 across a print width: centred when it fits,
// scaled down to the print width when it is wider, so nothing is cut off at
// the paper's edges.
#include "reports/Report.h"

#include <initializer_list>

namespace report {

// Places the labels and lines of the sections that make up a table of width
// tableWidth: a table that fits moves right by half the room left over; a
// wider one has every position, width and font size multiplied by
// printWidth / tableWidth. Run it after the font pass of the report's text
// styles, which would set the fonts back. Returns the factor (1 when it fits).
float FitTable(std::initializer_list<Section *> sections, float tableWidth, float printWidth);

} // namespace report
