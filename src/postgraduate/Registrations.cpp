// What the postgraduate area registers with the report engine: the master's
// transcripts, by the names the main window and the student dossier call.
#include "postgraduate/rptBDSinhvienThS.h"
#include "reports/ReportSamples.h"
#include "reports/ShowReport.h"
#include "shared/Globals.h"
#include "shared/modGlobal.h"

namespace {

// The students come as sMaSVs (one group of the show-routine's batches).
template <class Designer>
report::ShowRoutine transcript(const char *title)
{
    return [title](const report::ReportArgs &args) {
        auto r = std::make_shared<Designer>();
        modGlobal::LoadDorongcot(r->reportCode);
        gBaocao = r;
        // The study record prints the courses the dossier ticked; with none,
        // each student's own curriculum. The hand-over is read, never filled.
        const QString courses = r->kind() == transcripts::Kind::StudyRecord ? args.value(QStringLiteral("sMaHPs"), gDSHocphan) : QString();
        r->SetupReport(args.value(QStringLiteral("sMaSVs")), courses);
        return report::PreparedReport{r, QString::fromUtf8(title)};
    };
}

// The master's students with the longest names and, when there is one, the
// student of the longest defended thesis title, in one and in two course
// blocks and under low heading rows; and the largest class in two blocks.
QVector<report::ReportSample> masterSamples()
{
    using namespace report::samples;
    QStringList students = longestNamedStudents(2, QStringLiteral("T"));
    const QString thesis =
        pick(QStringLiteral("SELECT S.MaSV FROM Sinhvien S, Baove B WHERE S.MaSV = B.MaSV ORDER BY length(S.TenDetai) DESC, S.MaSV"));
    if (!thesis.isEmpty() && !students.contains(thesis))
        students << thesis;
    QVector<report::ReportSample> out{sample(QStringLiteral("long names and thesis"), {{QStringLiteral("sMaSVs"), quoted(students)}})};
    out << twoBlocks(out.first()) << lowHeadings(out.first());
    const QStringList wholeClass = largestClass(50, QStringLiteral("T"));
    if (!wholeClass.isEmpty())
        out << twoBlocks(sample(QStringLiteral("a whole class"), {{QStringLiteral("sMaSVs"), quoted(wholeClass)}}));
    return out;
}

[[maybe_unused]] const bool kMasterTranscripts = [] {
    report::registerShowRoutine(QStringLiteral("ShowRptBDSinhvienTNThS"), QStringLiteral("BC_BDSVTNTHS"),
                                transcript<rptBDSinhvienTNThS>("Bđ tốt nghiệp"), masterSamples);
    report::registerShowRoutine(QStringLiteral("ShowRptBDSinhvienHTThS"), QStringLiteral("BC_BDSVHTTHS"),
                                transcript<rptBDSinhvienHTThS>("Bđ học tập"), masterSamples);
    report::registerShowRoutine(QStringLiteral("ShowRptBDSinhvienTLThS"), QStringLiteral("BC_BDSVTLTHS"),
                                transcript<rptBDSinhvienTLThS>("Bđ tích lũy"), masterSamples);
    return true;
}();

} // namespace
