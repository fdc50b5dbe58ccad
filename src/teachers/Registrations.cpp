// What the teachers area registers with the report engine.
#include "reports/ReportSamples.h"
#include "reports/ShowReport.h"
#include "shared/Globals.h"
#include "teachers/rptPhulucHDGD.h"

namespace {

[[maybe_unused]] const bool kTeacherRoutines = [] {
    // The teacher with the most sections in one term, and the one with the longest section names.
    report::registerShowRoutine(QStringLiteral("ShowRptPhulucHDGD"), QStringLiteral("BC_PLHDGD"), &contractannex::MakeRptPhulucHDGD, [] {
        using namespace report::samples;
        QVector<report::ReportSample> out;
        const auto add = [&](const QString &label, const QString &order) {
            const db::Recordset rs = gConnection.query(
                QStringLiteral("SELECT MaGV, MaHK FROM LopHP WHERE MaGV IS NOT NULL GROUP BY MaGV, MaHK ORDER BY %1, MaGV, MaHK LIMIT 1").arg(order));
            if (!rs.isEmpty())
                out << sample(label, {{QStringLiteral("sMaGVs"), quoted({rs.at(0, 0).toString()})}, {QStringLiteral("sMaHK"), rs.at(0, 1).toString()}});
        };
        add(QStringLiteral("most sections"), QStringLiteral("count(*) DESC"));
        add(QStringLiteral("long names"), QStringLiteral("max(length(Tenlop)) DESC"));
        return out;
    });
    return true;
}();

} // namespace
