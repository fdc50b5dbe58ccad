// What the theses area registers with the report engine.
#include "reports/ShowReport.h"
#include "shared/Globals.h"
#include "theses/rptQDHoidongCLV.h"

namespace {

// The students come as DSSV (the chosen list the menu command hands over).
template <class Designer>
report::PreparedReport prepare(const report::ReportArgs &a, const QString &title)
{
    auto r = std::make_shared<Designer>();
    gBaocao = r;
    r->SetupReport(a.value(QStringLiteral("DSSV"), gDSSV));
    return report::PreparedReport{r, title};
}

[[maybe_unused]] const bool kThesisRoutines = [] {
    report::registerShowRoutine(QStringLiteral("ShowRptQDGiaodetaiLV"), QStringLiteral("BC_QDGDTLV"), [](const report::ReportArgs &a) {
        return prepare<rptQDGiaodetaiLV>(a, QStringLiteral("QĐ giao đề tài"));
    });
    report::registerShowRoutine(QStringLiteral("ShowRptQDHoidongCLV"), QStringLiteral("BC_QDHDCLV"), [](const report::ReportArgs &a) {
        return prepare<rptQDHoidongCLV>(a, QStringLiteral("QĐ hội đồng"));
    });
    return true;
}();

} // namespace
