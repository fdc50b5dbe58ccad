// What the printed timetables register with the report engine: the weekly and
// the term show-routine of each kind of entity, and the term routines' form
// for many entities at once (one load for all of them).
//
// Weekly: Tuan (first day), the quoted list (MaLHPs, MaGVs, MaSVs, MaPHs),
// Tieude2 (or MaHKTuan, the term or year chosen), Tieude3 (default: the week's
// first and last dates). Term: the code (MaLHP, MaGV, MaSV, MaPH), Tuantu,
// Tuanden, Tieude2 (or MaHKTuan), Tieude3 (or Ten; default: the entity's name).
#include "reports/ShowReport.h"
#include "timetableviews/print/rptTKB.h"

namespace {

// The samples cadmostel-render --all prints them with: the busiest entity
// of each kind in its busiest week beside the one of the longest name, and
// over the term's first weeks.
QVector<report::ReportSample> samplesOf(modInTKB::WeekOf of, bool term)
{
    QVector<report::ReportSample> out;
    for (const modInTKB::Sample &s : modInTKB::Samples(of, term))
        out << report::ReportSample{s.label, s.args, {}};
    return out;
}

[[maybe_unused]] const bool kTimetablePrints = [] {
    for (const modInTKB::WeekOf of : modInTKB::allKinds()) {
        const modInTKB::Kind &k = modInTKB::kindOf(of);
        const QString right = QLatin1String(k.rightCode);
        report::registerShowRoutine(
            QLatin1String(k.weeklyRoutine), right, [of](const report::ReportArgs &a) { return modInTKB::MakeWeeklyReport(of, a); },
            [of] { return samplesOf(of, false); });
        report::registerShowRoutine(
            QLatin1String(k.termRoutine), right, [of](const report::ReportArgs &a) { return modInTKB::MakeTermReport(of, a); },
            [of] { return samplesOf(of, true); });
        report::registerBatchRoutine(QLatin1String(k.termRoutine),
                                     [of](const QVector<report::ReportArgs> &runs, const report::ReportSink &each) {
                                         modInTKB::MakeTermReports(of, runs, each);
                                     });
    }
    return true;
}();

} // namespace
