// What the report engine registers with the shared layer.
#include "reports/GridPrint.h"
#include "shared/ListWindow.h"

namespace {
[[maybe_unused]] const bool kReportHooks = [] {
    listwin::setGridPrinter(&modGridPrint::PrintGrid);
    return true;
}();
} // namespace
