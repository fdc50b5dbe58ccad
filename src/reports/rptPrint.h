#pragma once
// The generic grid report: prints the columns of the local table Config over
// the rows of Data (both written by the print options window), the extra rows
// of DataAdd and a count per value of the chosen columns, under the standard
// heading and three title lines, with the signature block of report DSGRID.
#include "reports/Report.h"

#include <QVector>

class rptPrint : public report::Report {
public:
    rptPrint();
    // Titles from gTieude1..3, heights from Baocao, rows from Data; writes the log entry.
    void SetupReport();
    void ReportStart() override;
    void FetchData(bool &eof) override;
    void ReportEnd() override;

    // One count line: the heading, " : " and per value its count and share of the rows.
    QString ThongkeCot(const QString &heading, int column) const;
    // Sum of CntCol over the extra rows; 0 when there are none.
    int TongCotThem() const;
    // Printed width (twips) of the columns first .. first + count - 1; hidden ones add nothing.
    int DorongNhomCot(int first, int count) const;

    report::Label *lblTieude1 = nullptr;
    report::Label *lblTieude2 = nullptr;
    report::Label *lblTieude3 = nullptr;

private:
    void TaoCotBC();

    int m_rowHeight = 0;
    int m_headerHeight = 0;
    db::Recordset m_rows;
    int m_rowCount = 0;
    bool m_started = false;
    QVector<report::Label *> m_heads;
    QVector<report::Label *> m_cells;
    QVector<report::Label *> m_countLines;
};
