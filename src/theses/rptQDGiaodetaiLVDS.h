#pragma once
// The list that goes with the decision assigning thesis topics and
// supervisors: one table row per chosen student (number, student number,
// name, class, topic, supervisor, an empty note), the caption row repeated on
// every page, then the count of students and the signers. Wording, widths,
// page and signers come from the settings of the report code.
#include "reports/Report.h"
#include "theses/modLuanvan.h"

#include <array>

class rptQDGiaodetaiLVDS : public report::Report {
public:
    rptQDGiaodetaiLVDS();

    // sMaSVs: the chosen students as a quoted code list.
    void SetupReport(const QString &sMaSVs);
    void ReportStart() override;
    void FetchData(bool &eof) override;

    // The rows printed so far (the number of the count line once the data ended).
    int rows() const { return m_counter; }

private:
    void SetupRpt();
    void ClearDetail();

    QString m_maBC = QStringLiteral("QDGDTLVDS");
    float m_rowHeight = 0, m_headerHeight = 0;
    QString m_suffix, m_coquan;
    QVector<modLuanvan::Detai> m_students;
    QHash<QString, QString> m_tenlop;
    int m_next = 0, m_counter = 0;
    std::array<report::Label *, 7> m_cells{};
    report::Label *m_count = nullptr;
};
