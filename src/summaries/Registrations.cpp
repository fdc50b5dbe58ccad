// What the summaries area registers with the report engine: the show-routines
// of the three summary sheets, by the names the options dialogs and the tools call.
#include "reports/ReportSamples.h"
#include "reports/ReportText.h"
#include "reports/ShowReport.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/modGlobal.h"
#include "summaries/modTongket.h"
#include "summaries/rptTongket.h"

namespace {

// Arguments: sMaLs (gDSLop when absent), Period (sMaHK / sMaNH, or gMaHK / gMaNH),
// sLanthi, sThang, bThangchu (1 for letters), sMaSVs (gDSSV; when both are
// empty, the listed students of the classes).
report::ShowRoutine makeSheet(modTongket::Kind kind)
{
    return [kind](const report::ReportArgs &a) {
        const modTongket::Spec &sp = modTongket::spec(kind);
        const QString code = QLatin1String(sp.reportCode);
        modGlobal::LoadDorongcot(code);
        // The options dialog loads the same texts; the tools reach the sheet without it.
        LoadNoidungBC(code);
        const QString classes = a.value(QStringLiteral("sMaLs"), gDSLop);
        QString period = a.value(QStringLiteral("Period"));
        if (period.isEmpty())
            period = a.value(sp.yearly ? QStringLiteral("sMaNH") : QStringLiteral("sMaHK"), sp.yearly ? gMaNH : gMaHK);
        QString students = a.value(QStringLiteral("sMaSVs"), gDSSV);
        if (db::codelist::parse(students).isEmpty() && !a.contains(QStringLiteral("sMaSVs")))
            students = db::codelist::make(modTongket::studentsOfClasses(db::codelist::parse(classes)));
        auto r = std::make_shared<rptTongket>(kind);
        gBaocao = r;
        r->SetupReport(classes, period, a.value(QStringLiteral("sLanthi")), a.value(QStringLiteral("sThang")),
                       a.value(QStringLiteral("bThangchu")) == QLatin1String("1"), students);
        return report::PreparedReport{r, QString::fromUtf8(sp.sheetName)};
    };
}

[[maybe_unused]] const bool kSummarySheets = [] {
    for (modTongket::Kind k : {modTongket::Kind::Term, modTongket::Kind::Year, modTongket::Kind::Cumulative}) {
        const modTongket::Spec &sp = modTongket::spec(k);
        report::registerShowRoutine(QLatin1String(sp.routine), QStringLiteral("BC_") + QLatin1String(sp.reportCode), makeSheet(k), [k] {
            using namespace report::samples;
            // The class of the student with the longest name, in the term its students took the most sections.
            const QString maSV = longestNamedStudents(1, QStringLiteral("C")).value(0);
            const QString maL = pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaSV = ?"), {maSV});
            const QString term = busiestTermOf(maSV);
            const report::ReportSample longNames = sample(
                QStringLiteral("long names"), {{QStringLiteral("sMaLs"), quoted({maL})},
                                               {QStringLiteral("Period"), k == modTongket::Kind::Year ? term.left(2) : term}});
            return QVector<report::ReportSample>{longNames, lowHeadings(longNames)};
        });
    }
    return true;
}();

} // namespace
