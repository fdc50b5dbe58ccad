#pragma once
// The graduation certificate of master's graduates: one certificate a page,
// each with the standard heading, the title, the certifying officer, the
// student's identity, a body filled from the report's template and the
// signature block, on one strip cut into pages as the transcripts are.
#include "reports/Report.h"

#include <QString>

class rptChungnhanTNThS : public report::Report {
public:
    // students: quoted student codes (the caller lists graduates only).
    void SetupReport(const QString &students);
    void ReportStart() override;

    // The body template with the student's cohort, major, defence date and thesis title.
    QString TaoNoidung(const QString &maSV, const QString &tmpl) const;

    int certificates() const { return m_count; }

private:
    float certificate(float top, const db::Recordset &rs);

    float m_rowHeight = 350, m_bodyHeight = 1500;
    QString m_template, m_title, m_officer, m_certifies;
    int m_count = 0;
};
