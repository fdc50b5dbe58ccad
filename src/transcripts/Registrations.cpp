// What the transcripts area registers with the report engine: the show-routines
// of its designers, by the names the main window and the tools call.
#include "reports/ReportSamples.h"
#include "reports/ShowReport.h"
#include "shared/Globals.h"
#include "shared/modGlobal.h"
#include "transcripts/rptCertificate.h"
#include "transcripts/rptTermTranscript.h"
#include "transcripts/rptTranscript.h"

namespace {

// The returned lambda captures only the kind and the title pointer, so no settings are loaded and
// no report is built until the routine is called. The pointer is kept as it is, so title must
// outlive the routine; the string literals passed below do.
report::ShowRoutine makeTranscript(transcripts::Kind kind, const char *title)
{
    return [kind, title](const report::ReportArgs &args) {
        modGlobal::LoadDorongcot(transcripts::reportCodeOf(kind));
        auto r = std::make_shared<transcripts::rptTranscript>(kind);
        // Set before SetupReport, so that code reading gBaocao during set-up finds this report and
        // not the one shown before.
        gBaocao = r;
        // The study record from the student window prints the courses chosen there.
        const QString courses = kind == transcripts::Kind::StudyRecord ? args.value(QStringLiteral("sMaHPs"), gDSHocphan) : QString();
        // Without sMaSVs the list is an empty string, as it has no global to fall back on. For
        // kinds other than StudyRecord courses is empty too, even if the caller passes sMaHPs.
        r->SetupReport(args.value(QStringLiteral("sMaSVs")), courses);
        return report::PreparedReport{r, QString::fromUtf8(title)};
    };
}

// The period comes from the routine's argument or, from the menus, from the picker's hand-over.
report::ShowRoutine makeTermTranscript(transcripts::Period period, const char *title)
{
    // gMaHK and gMaNH are read when the routine runs, not when it is registered. An argument that
    // is present wins over them, even as an empty string. For Period::WholeCourse neither branch
    // sets code, so it reaches set-up empty.
    return [period, title](const report::ReportArgs &args) {
        modGlobal::LoadDorongcot(transcripts::reportCodeOf(period));
        auto r = std::make_shared<transcripts::rptTermTranscript>(period);
        gBaocao = r;
        QString code;
        if (period == transcripts::Period::Term)
            code = args.value(QStringLiteral("MaHK"), gMaHK);
        else if (period == transcripts::Period::Year)
            code = args.value(QStringLiteral("MaNH"), gMaNH);
        r->SetupReport(args.value(QStringLiteral("sMaSVs")), code);
        return report::PreparedReport{r, QString::fromUtf8(title)};
    };
}

// One certificate designer for the whole list.
report::ShowRoutine makeCertificate(transcripts::CertificateLayout layout, const char *title)
{
    return [layout, title](const report::ReportArgs &args) {
        modGlobal::LoadDorongcot(transcripts::reportCodeOf(layout));
        auto r = std::make_shared<transcripts::rptCertificate>(layout);
        gBaocao = r;
        // The certificates take their students under DSSV, not sMaSVs, and use gDSSV when the
        // argument is missing.
        r->SetupReport(args.value(QStringLiteral("DSSV"), gDSSV));
        return report::PreparedReport{r, QString::fromUtf8(title)};
    };
}

// The three college students with the longest names, in one and in two course
// blocks and under heading rows of 200 twips; the one of the longest specialisation, in the period of his own
// busiest term; and the largest class at once.
QVector<report::ReportSample> transcriptSamples(const QString &listKey, bool blocks, const QString &periodKey = {})
{
    using namespace report::samples;
    // The period comes from the first student alone, so a whole class is shown in that one
    // student's busiest term. For a year only the first two characters of the term code are kept:
    // 231 gives 23. value(0) yields an empty string on an empty list, where first() would be
    // invalid.
    const auto argsFor = [&](const QStringList &students) {
        report::ReportArgs args{{listKey, quoted(students)}};
        if (periodKey == QLatin1String("MaHK"))
            args.insert(periodKey, busiestTermOf(students.value(0)));
        else if (periodKey == QLatin1String("MaNH"))
            args.insert(periodKey, busiestTermOf(students.value(0)).left(2));
        return args;
    };
    // This sample is added unconditionally and has to stay first: twoBlocks and lowHeadings both
    // start from out.first(), which needs a non-empty list.
    QVector<report::ReportSample> out{sample(QStringLiteral("long names"), argsFor(longestNamedStudents(3, QStringLiteral("C"))))};
    if (blocks)
        out << twoBlocks(out.first());
    const QString specialised = longestSpecialisedStudent(QStringLiteral("C"));
    if (!specialised.isEmpty())
        out << sample(QStringLiteral("long specialisation"), argsFor({specialised}));
    const QStringList wholeClass = largestClass(50, QStringLiteral("C"));
    if (!wholeClass.isEmpty())
        out << sample(QStringLiteral("a whole class"), argsFor(wholeClass));
    // Built from the first sample, not the last one added, so the low heading rows are tried on
    // the long names in a single block.
    out << lowHeadings(out.first());
    return out;
}

// The initialiser runs during static initialisation, and the constant exists only to trigger it.
// The sample lambdas merely wrap the call to transcriptSamples, so its student look-ups wait until
// samples are asked for.
[[maybe_unused]] const bool kTranscriptRoutines = [] {
    using transcripts::Kind;
    report::registerShowRoutine(QStringLiteral("ShowRptBDSinhvienTL"), QStringLiteral("BC_BDSVTL"),
                                makeTranscript(Kind::Cumulative, "Bđ tích lũy"),
                                [] { return transcriptSamples(QStringLiteral("sMaSVs"), true); });
    report::registerShowRoutine(QStringLiteral("ShowRptBDSinhvienTN"), QStringLiteral("BC_BDSVTN"),
                                makeTranscript(Kind::Graduation, "Bđ tốt nghiệp"),
                                [] { return transcriptSamples(QStringLiteral("sMaSVs"), true); });
    report::registerShowRoutine(QStringLiteral("ShowRptBDSinhvienHT"), QStringLiteral("BC_BDSVHT"),
                                makeTranscript(Kind::StudyRecord, "Bđ học tập"),
                                [] { return transcriptSamples(QStringLiteral("sMaSVs"), true); });
    // A certificate by title, but drawn by the transcript designer with Kind::Certificate, so its
    // list goes under sMaSVs and not DSSV.
    report::registerShowRoutine(QStringLiteral("ShowRptChungnhanKQHT"), QStringLiteral("BC_GCNKQHT"),
                                makeTranscript(Kind::Certificate, "Giấy CN KQHT"),
                                [] { return transcriptSamples(QStringLiteral("sMaSVs"), true); });
    using transcripts::Period;
    // The period key given to the samples must be the one makeTermTranscript reads for this
    // period; under another key the routine would use gMaHK instead of the student's busiest term.
    report::registerShowRoutine(QStringLiteral("ShowRptBDSinhvienHK"), QStringLiteral("BC_BDSVHK"),
                                makeTermTranscript(Period::Term, "Bđ học kỳ"),
                                [] { return transcriptSamples(QStringLiteral("sMaSVs"), false, QStringLiteral("MaHK")); });
    report::registerShowRoutine(QStringLiteral("ShowRptBDSinhvienNH"), QStringLiteral("BC_BDSVNH"),
                                makeTermTranscript(Period::Year, "Bđ năm học "),
                                [] { return transcriptSamples(QStringLiteral("sMaSVs"), false, QStringLiteral("MaNH")); });
    report::registerShowRoutine(QStringLiteral("ShowRptBDSinhvienQT"), QStringLiteral("BC_BDSVQT"),
                                makeTermTranscript(Period::WholeCourse, "Bđ quá trình "),
                                [] { return transcriptSamples(QStringLiteral("sMaSVs"), false); });
    using transcripts::CertificateLayout;
    // The samples' list key has to be DSSV here, or the routine would print the students in gDSSV.
    report::registerShowRoutine(QStringLiteral("ShowRptChungnhan"), QStringLiteral("BC_GCN"),
                                makeCertificate(CertificateLayout::Certificate, "Giấy chứng nhận"),
                                [] { return transcriptSamples(QStringLiteral("DSSV"), false); });
    report::registerShowRoutine(QStringLiteral("ShowRptChungnhan2"), QStringLiteral("BC_GCN2"),
                                makeCertificate(CertificateLayout::Certificate2, "Giấy chứng nhận"),
                                [] { return transcriptSamples(QStringLiteral("DSSV"), false); });
    report::registerShowRoutine(QStringLiteral("ShowRptChungnhanTNTT"), QStringLiteral("BC_GCNTNTT"),
                                makeCertificate(CertificateLayout::ProvisionalGraduation, "Giấy CN TNTT"),
                                [] { return transcriptSamples(QStringLiteral("DSSV"), false); });
    return true;
}();

} // namespace
