// What the theses area registers with the report engine.
#include "reports/ReportSamples.h"
#include "reports/ShowReport.h"
#include "shared/Globals.h"
#include "theses/rptQDGiaodetaiLVDS.h"
#include "theses/rptQDHoidongCLV.h"
#include "theses/rptQDHoidongCLVDS.h"
#include "theses/rptThumoiHDThS.h"

namespace {

// The students come as DSSV (the chosen list the menu command hands over).
template <class Designer>
report::PreparedReport prepare(const report::ReportArgs &a, const QString &title)
{
    auto r = std::make_shared<Designer>();
    // gBaocao is overwritten on every call, so it refers to the designer prepared last, and it is
    // set before SetupReport() runs.
    gBaocao = r;
    // An argument list without DSSV falls back on the global gDSSV; the samples below pass their
    // own list.
    r->SetupReport(a.value(QStringLiteral("DSSV"), gDSSV));
    return report::PreparedReport{r, title};
}

// The master's students of the longest topics, names and largest committees; a whole class.
QVector<report::ReportSample> decisionSamples()
{
    using namespace report::samples;
    // COALESCE gives a student without a title the length 0, which sorts him last; MaSV settles
    // equal lengths, so the same data gives the same two students.
    QStringList students = pickAll(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE substr(MaL, 1, 1) = 'T' "
                                                  "ORDER BY length(COALESCE(TenDetai, '')) DESC, MaSV LIMIT 2"));
    students << pickAll(QStringLiteral("SELECT MaSV FROM Hoidong GROUP BY MaSV ORDER BY count(*) DESC, MaSV LIMIT 1"));
    students << longestNamedStudents(1, QStringLiteral("T"));
    // One student may win several of the queries, say the longest topic and the longest name, and
    // must stand in DSSV once.
    students.removeDuplicates();
    QVector<report::ReportSample> out{sample(QStringLiteral("long topics and names"), {{QStringLiteral("DSSV"), quoted(students)}})};
    // The class of the most committees, whole.
    const QString maL = pick(QStringLiteral("SELECT A.MaL FROM Sinhvien A JOIN Hoidong H ON H.MaSV = A.MaSV "
                                            "GROUP BY A.MaL ORDER BY count(DISTINCT A.MaSV) DESC, A.MaL LIMIT 1"));
    // The cap bounds the sample: a class of 60 gives its first 50 by TT.
    const QStringList wholeClass = pickAll(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? ORDER BY TT, MaSV LIMIT 50"), {maL});
    // With no class found the list is empty and this sample is left out.
    if (!wholeClass.isEmpty())
        out << sample(QStringLiteral("a whole class"), {{QStringLiteral("DSSV"), quoted(wholeClass)}});
    return out;
}

// The lambda is called to initialise the constant, so the registrations happen during static
// initialisation without a call from elsewhere; nothing reads the value itself.
[[maybe_unused]] const bool kThesisRoutines = [] {
    // decisionSamples is handed over as a function, so registering runs none of its queries.
    report::registerShowRoutine(
        QStringLiteral("ShowRptQDGiaodetaiLV"), QStringLiteral("BC_QDGDTLV"),
        [](const report::ReportArgs &a) { return prepare<rptQDGiaodetaiLV>(a, QStringLiteral("QĐ giao đề tài")); }, decisionSamples);
    report::registerShowRoutine(
        QStringLiteral("ShowRptQDHoidongCLV"), QStringLiteral("BC_QDHDCLV"),
        [](const report::ReportArgs &a) { return prepare<rptQDHoidongCLV>(a, QStringLiteral("QĐ hội đồng")); }, decisionSamples);
    report::registerShowRoutine(
        QStringLiteral("ShowRptQDGiaodetaiLVDS"), QStringLiteral("BC_QDGDTLVDS"),
        [](const report::ReportArgs &a) { return prepare<rptQDGiaodetaiLVDS>(a, QStringLiteral("DS giao đề tài")); }, decisionSamples);
    report::registerShowRoutine(
        QStringLiteral("ShowRptQDHoidongCLVDS"), QStringLiteral("BC_QDHDCLVDS"),
        [](const report::ReportArgs &a) { return prepare<rptQDHoidongCLVDS>(a, QStringLiteral("DS thù lao")); }, decisionSamples);
    report::registerShowRoutine(
        QStringLiteral("ShowRptThumoiHDThS"), QStringLiteral("BC_TMHDTHS"),
        [](const report::ReportArgs &a) { return prepare<rptThumoiHDThS>(a, QStringLiteral("Thư mời HĐ")); }, decisionSamples);
    return true;
}();

} // namespace
