// What the printed timetables register with the report engine: the weekly and
// the term show-routine of each kind of entity, and the term routines' form
// for many entities at once (one load for all of them).
//
// Weekly: Tuan (first day), the quoted list (MaLHPs, MaGVs, MaSVs, MaPHs),
// Tieude2 (or MaHKTuan, the term or year chosen), Tieude3 (default: the week's
// first and last dates). Term: the code (MaLHP, MaGV, MaSV, MaPH), Tuantu,
// Tuanden, Tieude2 (or MaHKTuan), Tieude3 (or Ten; default: the entity's name).
#include "reports/ReportSamples.h"
#include "reports/ShowReport.h"
#include "shared/Globals.h"
#include "timetableviews/print/rptTKB.h"

namespace {

QString mondayText(const QDate &d)
{
    return d.isValid() ? d.addDays(1 - d.dayOfWeek()).toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The busiest week of the timetable, with the busiest entities of the kind in
// it (weekly) or the busiest one from that week on (term).
QVector<report::ReportSample> timetableSamples(modInTKB::WeekOf of, bool weekly)
{
    using namespace report::samples;
    const modInTKB::Kind &k = modInTKB::kindOf(of);
    // Each kind's code over the sittings, from fixed texts only.
    QString code, from;
    switch (of) {
    case modInTKB::WeekOf::Section: code = QStringLiteral("T.MaLHP"); from = QStringLiteral("TKB T"); break;
    case modInTKB::WeekOf::Room: code = QStringLiteral("T.MaPH"); from = QStringLiteral("TKB T"); break;
    case modInTKB::WeekOf::Teacher:
        code = QStringLiteral("L.MaGV");
        from = QStringLiteral("TKB T JOIN LopHP L ON L.MaLHP = T.MaLHP");
        break;
    default:
        code = QStringLiteral("S.MaSV");
        from = QStringLiteral("TKB T JOIN SinhvienLopHP S ON S.MaLHP = T.MaLHP");
        break;
    }
    const QDate busiest = gConnection.scalar(QStringLiteral("SELECT Ngay FROM TKB GROUP BY Ngay ORDER BY count(*) DESC, Ngay LIMIT 1")).toDate();
    if (!busiest.isValid())
        return {};
    const QDate monday = busiest.addDays(1 - busiest.dayOfWeek());
    if (weekly) {
        const QStringList codes = pickAll(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL AND T.Ngay >= ? AND T.Ngay < ? "
                                                         "GROUP BY %1 ORDER BY count(*) DESC, %1 LIMIT 3")
                                              .arg(code, from),
                                          {monday, monday.addDays(7)});
        return {sample(QStringLiteral("busiest week"),
                       {{QStringLiteral("Tuan"), mondayText(monday)}, {QLatin1String(k.listArg), quoted(codes)}})};
    }
    const QString one = pick(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL AND T.Ngay >= ? AND T.Ngay < ? "
                                            "GROUP BY %1 ORDER BY count(*) DESC, %1 LIMIT 1")
                                 .arg(code, from),
                             {monday, monday.addDays(7)});
    // Four weeks from the busiest: enough to run onto further pages.
    return {sample(QStringLiteral("busiest entity, four weeks"), {{QLatin1String(k.codeArg), one},
                                                                  {QStringLiteral("Tuantu"), mondayText(monday)},
                                                                  {QStringLiteral("Tuanden"), mondayText(monday.addDays(21))}})};
}

[[maybe_unused]] const bool kTimetablePrints = [] {
    for (const modInTKB::WeekOf of : modInTKB::allKinds()) {
        const modInTKB::Kind &k = modInTKB::kindOf(of);
        const QString right = QLatin1String(k.rightCode);
        report::registerShowRoutine(
            QLatin1String(k.weeklyRoutine), right, [of](const report::ReportArgs &a) { return modInTKB::MakeWeeklyReport(of, a); },
            [of] { return timetableSamples(of, true); });
        report::registerShowRoutine(
            QLatin1String(k.termRoutine), right, [of](const report::ReportArgs &a) { return modInTKB::MakeTermReport(of, a); },
            [of] { return timetableSamples(of, false); });
        report::registerBatchRoutine(QLatin1String(k.termRoutine),
                                     [of](const QVector<report::ReportArgs> &runs, const report::ReportSink &each) {
                                         modInTKB::MakeTermReports(of, runs, each);
                                     });
    }
    return true;
}();

} // namespace
