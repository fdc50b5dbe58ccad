#pragma once
// The list that goes with the decision recognising master's graduates: one
// table row per chosen graduate, laid out at report start from the report's
// widths, texts and language.
#include "reports/Report.h"

#include <QString>
#include <QVector>

class rptQDTotnghiepDS : public report::Report {
public:
    static constexpr int kColumns = 16;

    // students: quoted student codes.
    void SetupReport(const QString &students);
    void ReportStart() override;
    void FetchData(bool &eof) override;

    int rowCount() const { return m_rows; }

private:
    void SetupRpt();
    float width(int entry) const;
    // The supervisor's name with title and degree, and the workplace when there is one.
    QString GetGVHuongdan(const QString &maSV) const;

    db::Recordset m_data;
    bool m_started = false;
    int m_rows = 0;
    float m_rowHeight = 600, m_headerHeight = 600;
    QString m_suffix, m_issuer;
    QVector<report::Label *> m_cells;
    report::Label *m_count = nullptr;
};
