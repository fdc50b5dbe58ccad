#pragma once
// The exam list of a sitting: one numbered row per candidate with blank cells
// filled in by hand (sheets, mark in figures and words, signature, note),
// blank ruled rows after the last, the tally line and the signatures. Of the
// eligible students of a section for an attempt, or of the candidates of one
// exam room in seat order.
#include "reports/Report.h"

#include <QString>
#include <QVector>
#include <array>

namespace examlist {

// One candidate row of the exam lists: number, names, birth date as printed, class name.
struct CandidateRow {
    QString maso, holot, ten, ngaysinh, lop;
};
// The candidates of the enrolments the condition picks (over Sinhvien A and
// SinhvienLopHP B), kept to the quoted students when given, in the order given.
QVector<CandidateRow> loadCandidates(const QString &where, const QVariantList &params, const QString &order,
                                     const QString &maSVs);
// The blank rows that follow the candidates: RowAdds, at most one per student of the database.
int fillerRows();

} // namespace examlist

class rptDSThi : public report::Report {
public:
    rptDSThi();

    // sMaSVs: a quoted list of student codes to keep, or "" for everyone.
    void SetupReport(const QString &sMaLHP, int nLanthi, const QString &sMaSVs);
    void SetupReportPT(const QString &sMaPT, int nLanthi, const QString &sMaSVs);

    void ReportStart() override;
    void FetchData(bool &eof) override;

    static constexpr int kCot = 11;

private:
    using Row = examlist::CandidateRow;
    void LoadThongsoBC();
    void VeBang();
    void loadRows(const QString &where, const QVariantList &params, const QString &order, const QString &maSVs);
    float width(int i) const;

    int m_lan = 1;
    int m_rowHeight = 300, m_headerHeight = 600;
    QVector<Row> m_rows;
    int m_next = 0, m_fillers = 0, m_counter = 0;
    report::Label *lblTieude1 = nullptr, *lblTieude2 = nullptr, *lblTieude3 = nullptr, *lblThoigian = nullptr, *lblSum = nullptr;
    std::array<report::Label *, kCot> m_cells{};
};
