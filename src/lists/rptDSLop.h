#pragma once
// The class list: the students of a class, of its major in its course year
// or of its whole course year, in the columns chosen for printing, laid out
// at run time from their widths, then the blank ruled rows of the
// workstation setting and the signature block. Always in Vietnamese.
#include "lists/ClassList.h"
#include "reports/ShowReport.h"

class rptDSLop : public report::Report {
public:
    rptDSLop();
    // Texts, the log entry and the rows of the request.
    void SetupReport(const classlist::Request &request);
    void ReportStart() override;
    void FetchData(bool &eof) override;
    void ReportEnd() override;
    // Blanks the row number and every cell of the current row.
    void XoaDong();

    report::Label *lblTieude = nullptr, *lblLop = nullptr, *lblSTT = nullptr, *lblTT = nullptr;

    int studentRows() const { return int(m_rows.size()); }
    int spareRows() const { return m_spareRows; }

private:
    void TaoCot();

    classlist::Request m_request;
    float m_rowHeight = 300, m_headerHeight = 600;
    QVector<QStringList> m_rows;
    int m_spareRows = 0;
    int m_next = 0;  // students printed so far
    int m_spare = 0; // blank rows printed so far
    QVector<report::Label *> m_heads;
    QVector<report::Label *> m_cells;
};

// The class list of a request as its preview shows it, titled "Danh sách "
// and the class name.
report::PreparedReport MakeRptDSLop(const classlist::Request &request);
// The framework's routine: the class code, the scope (0, 1, 2), the stored
// columns marked for printing, no conditions, no sort criteria.
report::PreparedReport ShowRptDSLop(const report::ReportArgs &args);
