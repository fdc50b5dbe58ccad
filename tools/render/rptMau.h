#pragma once
// The sample designer of the renderer: the list of report codes and names of
// the report settings. It shows the contract every table designer follows:
// set-up (texts, heights, titles, data), start (page, heading, table cells,
// signature, fonts), fetch (rows, then blank rows), and its show-routine.
#include "reports/Report.h"
#include "reports/ShowReport.h"

#include <QVector>

class rptMau : public report::Report {
public:
    void SetupReport(const QString &tieude2);
    void ReportStart() override;
    void FetchData(bool &eof) override;

private:
    float m_rowHeight = 0;
    float m_headerHeight = 0;
    db::Recordset m_rows;
    bool m_started = false;
    int m_stt = 0;
    int m_blankRows = 0;
    report::Label *lblTieude1 = nullptr;
    report::Label *lblTieude2 = nullptr;
    QVector<report::Label *> m_cells;
};

// Makes and sets up the sample; arguments: Tieude2 (the second title line).
report::PreparedReport MakeRptMau(const report::ReportArgs &args);
// ShowRptMau in the show-routine registry (right code "BC_MAU"), and the
// samples of the grid print over the fixture list.
void registerRptMau();
