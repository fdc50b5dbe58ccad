// What the results area registers: the show-routines of the grade sheets and
// mark lists, and their column widths for a new database.
#include "reports/ReportSamples.h"
#include "reports/ShowReport.h"
#include "results/rptBDMon.h"
#include "startup/seed/SeedHooks.h"

namespace {

// Registers four show-routines at program start: the static initialiser runs the lambda once, and
// the constant exists just to trigger it. The routines pair up under two report codes, one routine
// per grading kind, and each passes its kind to a shared builder together with a sample supplier.
// The suppliers are closures, so their queries run when samples are asked for and not during
// start-up. The column widths are handed over last as a seed callback.
[[maybe_unused]] const bool kGradeSheetRoutines = [] {
    using namespace gradesheet;
    // The section of each grading kind holding the longest name, with the formula of the most components.
    const auto samplesOf = [](int kind, bool list) {
        // Captured by value, because the returned closure outlives this call.
        return [kind, list] {
            using namespace report::samples;
            const QString column = kind == 1 ? QStringLiteral("MaCT1") : QStringLiteral("MaCT2");
            // The IS NOT NULL test keeps to sections that have a formula of this kind. Equal name
            // lengths fall back to the lowest MaLHP, so the pick is repeatable.
            const QString maLHP = pick(QStringLiteral("SELECT B.MaLHP FROM SinhvienLopHP B JOIN Sinhvien A ON A.MaSV = B.MaSV "
                                                      "JOIN LopHP L ON L.MaLHP = B.MaLHP WHERE L.%1 IS NOT NULL "
                                                      "ORDER BY length(A.Holot) + length(A.Ten) DESC, B.MaLHP LIMIT 1")
                                           .arg(column));
            if (!list)
                return QVector<report::ReportSample>{sample(QStringLiteral("long names"), {{QStringLiteral("sMaLHP"), maLHP}}),
                                                     sample(QStringLiteral("long names, second attempt"),
                                                            {{QStringLiteral("sMaLHP"), maLHP}, {QStringLiteral("nLan"), QStringLiteral("2")}})};
            // Kind 1 counts component rows, while kind 2 adds up its three counts with null as 0:
            // 3, 2 and null rank as 5.
            const QString formula = kind == 1 ? pick(QStringLiteral("SELECT MaCT1 FROM Congthuc1CT GROUP BY MaCT1 ORDER BY count(*) DESC, MaCT1 LIMIT 1"))
                                              : pick(QStringLiteral("SELECT MaCT2 FROM Congthuc2CT ORDER BY COALESCE(Hs1, 0) + COALESCE(Hs2, 0) + COALESCE(Hs3, 0) DESC, MaCT2 LIMIT 1"));
            // The formula goes in as sMaCT1 or sMaCT2 and need not be the section's own.
            return QVector<report::ReportSample>{
                sample(QStringLiteral("long names, widest formula, three attempts"),
                       {{QStringLiteral("sMaLHP"), maLHP}, {QStringLiteral("s") + column, formula}, {QStringLiteral("nSolanthi"), QStringLiteral("3")}})};
        };
    };
    report::registerShowRoutine(QStringLiteral("ShowRptBangdiem1"), QStringLiteral("BC_BDLHP"),
                                [](const report::ReportArgs &a) { return MakeRptBangdiem(1, a); }, samplesOf(1, false));
    report::registerShowRoutine(QStringLiteral("ShowRptBangdiem2"), QStringLiteral("BC_BDLHP"),
                                [](const report::ReportArgs &a) { return MakeRptBangdiem(2, a); }, samplesOf(2, false));
    report::registerShowRoutine(QStringLiteral("ShowRptDSGhidiem1"), QStringLiteral("BC_DSGDLHP"),
                                [](const report::ReportArgs &a) { return MakeRptDSGhidiem(1, a); }, samplesOf(1, true));
    report::registerShowRoutine(QStringLiteral("ShowRptDSGhidiem2"), QStringLiteral("BC_DSGDLHP"),
                                [](const report::ReportArgs &a) { return MakeRptDSGhidiem(2, a); }, samplesOf(2, true));
    seed::addBaseRows(&SeedColumns);
    return true;
}();

} // namespace
