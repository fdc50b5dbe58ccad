// What the transcripts area registers with the report engine: the show-routines
// of its designers, by the names the main window and the tools call.
#include "reports/ShowReport.h"
#include "shared/Globals.h"
#include "shared/modGlobal.h"
#include "transcripts/rptTranscript.h"

namespace {

report::ShowRoutine makeTranscript(transcripts::Kind kind, const char *title)
{
    return [kind, title](const report::ReportArgs &args) {
        modGlobal::LoadDorongcot(transcripts::reportCodeOf(kind));
        auto r = std::make_shared<transcripts::rptTranscript>(kind);
        gBaocao = r;
        // The study record from the student window prints the courses chosen there.
        const QString courses = kind == transcripts::Kind::StudyRecord ? args.value(QStringLiteral("sMaHPs"), gDSHocphan) : QString();
        r->SetupReport(args.value(QStringLiteral("sMaSVs")), courses);
        return report::PreparedReport{r, QString::fromUtf8(title)};
    };
}

[[maybe_unused]] const bool kTranscriptRoutines = [] {
    using transcripts::Kind;
    report::registerShowRoutine(QStringLiteral("ShowRptBDSinhvienTL"), QStringLiteral("BC_BDSVTL"),
                                makeTranscript(Kind::Cumulative, "Bđ tích lũy"));
    report::registerShowRoutine(QStringLiteral("ShowRptBDSinhvienTN"), QStringLiteral("BC_BDSVTN"),
                                makeTranscript(Kind::Graduation, "Bđ tốt nghiệp"));
    report::registerShowRoutine(QStringLiteral("ShowRptBDSinhvienHT"), QStringLiteral("BC_BDSVHT"),
                                makeTranscript(Kind::StudyRecord, "Bđ học tập"));
    report::registerShowRoutine(QStringLiteral("ShowRptChungnhanKQHT"), QStringLiteral("BC_GCNKQHT"),
                                makeTranscript(Kind::Certificate, "Giấy CN KQHT"));
    return true;
}();

} // namespace
