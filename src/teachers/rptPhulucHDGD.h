#pragma once
// The teaching-contract annex: for each teacher of a list, his sections of a
// term with their timetable facts and pay, the total, the income tax, the
// total after tax in words and the signers. The annexes lie one under the
// other in one detail strip, each starting a page; the layout repeats the
// table's heading on the pages it continues on and keeps the totals and the
// signers together.
#include "reports/Report.h"
#include "reports/ShowReport.h"

#include <QString>

class rptPhulucHDGD : public report::Report {
public:
    rptPhulucHDGD();
    void SetupReport(const QString &sMaGVs, const QString &sMaHK);
    void ReportStart() override;

    // Tax of a total (10 %, halves to even) and the total after it.
    static qint64 thue(qint64 total);
    static qint64 sauThue(qint64 total) { return total - thue(total); }

private:
    float TaoPhuluc(const QString &maGV, float y);
    void VeTieudeBang(float y);
    float TongDorong(int first, int last) const;
    float width(int column) const;

    QString m_maHK;
    int m_ngonngu = 0;
    float m_w = 0, m_rh = 0, m_hh = 0, m_left = 0, m_table = 0;
};

namespace contractannex {
report::PreparedReport MakeRptPhulucHDGD(const report::ReportArgs &args);
}
