#pragma once
// The blank roll-call sheet of one course section: the enrolled students with
// ten empty roll-call columns headed "_/_", the absence and presence totals
// and a note column to fill in by hand, then a few spare blank rows. The
// table's nine column widths are those of report "DSDDA".
#include "reports/Report.h"

#include <QVector>

namespace db {
class Connection;
}

class rptDSDDanh : public report::Report {
public:
    static constexpr int kLanDiemdanh = 10; // roll-call columns

    rptDSDDanh();
    // Titles, headings, the log entry and the rows of the section.
    void SetupReport(const QString &maLHP);
    void ReportStart() override;
    void FetchData(bool &eof) override;
    void ReportEnd() override;
    void ClearDetail();

    report::Label *lblTieude1 = nullptr, *lblTieude2 = nullptr, *lblTieude3 = nullptr;
    report::Label *lblSTT = nullptr, *lblMaSV = nullptr, *lblHoten = nullptr, *lblNgaysinh = nullptr, *lblLop = nullptr,
                  *lblCaclan = nullptr, *lblTongket = nullptr, *lblGhichu = nullptr;

    // The nine widths of the table, the defaults filling any the settings lack.
    static QVector<float> columnWidths();
    static void SeedColumns(db::Connection &c);

private:
    void SetupRpt();

    QString m_maLHP;
    float m_rowHeight = 300, m_headerHeight = 300;
    db::Recordset m_students;
    int m_spareRows = 0;
    int m_row = 0;       // students printed so far
    int m_spare = 0;     // blank rows printed so far
    bool m_started = false;
    QVector<report::Label *> m_subHeads;
    QVector<report::Label *> m_cells;
};
