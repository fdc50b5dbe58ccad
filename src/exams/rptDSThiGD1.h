#pragma once
// The exam attendance and grade sheet: one numbered row per student with the
// cells for the answer sheets and the signature, then mark columns laid out
// from the grade formula (a column per coursework component, the exam and the
// course grade per attempt shown), a note column, the tally line and the
// signatures. Every mark cell prints empty: the marks are written by hand.
#include "exams/rptDSThi.h"
#include "reports/Report.h"

#include <QString>
#include <QVector>

class rptDSThiGD1 : public report::Report {
public:
    rptDSThiGD1();

    // sMaSVs: a quoted list of student codes to keep, or "" for everyone.
    void SetupReport(const QString &sMaLHP, const QString &sMaCT1, int nSolanthi, int nLanthi, const QString &sMaSVs);
    void SetupReportPT(const QString &sMaPT, const QString &sMaCT1, int nSolanthi, int nLanthi, const QString &sMaSVs);

    void ReportStart() override;
    void FetchData(bool &eof) override;

    static constexpr int kCot = 12;

private:
    using Row = examlist::CandidateRow;
    void LoadThongsoBC();
    void VeBang();
    void ClearDetail();
    void loadRows(const QString &where, const QVariantList &params, const QString &order, const QString &maSVs);
    float width(int i) const;

    QString m_maCT1;
    int m_solanthi = 2, m_lan = 1;
    int m_rowHeight = 300, m_headerHeight = 300;
    QStringList m_captions; // one per formula row; the last heads the exam columns
    QVector<Row> m_rows;
    int m_next = 0, m_fillers = 0, m_counter = 0;
    report::Label *lblTieude1 = nullptr, *lblTieude2 = nullptr, *lblTieude3 = nullptr, *lblThoigian = nullptr, *lblSum = nullptr;
    QVector<report::Label *> m_cells; // number .. signature, components, exams, course grades, note
};
