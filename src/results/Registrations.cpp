// What the results area registers: the show-routines of the grade sheets and
// mark lists, and their column widths for a new database.
#include "reports/ShowReport.h"
#include "results/rptBDMon.h"
#include "startup/seed/SeedHooks.h"

namespace {

[[maybe_unused]] const bool kGradeSheetRoutines = [] {
    using namespace gradesheet;
    report::registerShowRoutine(QStringLiteral("ShowRptBangdiem1"), QStringLiteral("BC_BDLHP"),
                                [](const report::ReportArgs &a) { return MakeRptBangdiem(1, a); });
    report::registerShowRoutine(QStringLiteral("ShowRptBangdiem2"), QStringLiteral("BC_BDLHP"),
                                [](const report::ReportArgs &a) { return MakeRptBangdiem(2, a); });
    report::registerShowRoutine(QStringLiteral("ShowRptDSGhidiem1"), QStringLiteral("BC_DSGDLHP"),
                                [](const report::ReportArgs &a) { return MakeRptDSGhidiem(1, a); });
    report::registerShowRoutine(QStringLiteral("ShowRptDSGhidiem2"), QStringLiteral("BC_DSGDLHP"),
                                [](const report::ReportArgs &a) { return MakeRptDSGhidiem(2, a); });
    seed::addBaseRows(&SeedColumns);
    return true;
}();

} // namespace
