// What the teachers area registers with the report engine.
#include "reports/ShowReport.h"
#include "teachers/rptPhulucHDGD.h"

namespace {

[[maybe_unused]] const bool kTeacherRoutines = [] {
    report::registerShowRoutine(QStringLiteral("ShowRptPhulucHDGD"), QStringLiteral("BC_PLHDGD"), &contractannex::MakeRptPhulucHDGD);
    return true;
}();

} // namespace
