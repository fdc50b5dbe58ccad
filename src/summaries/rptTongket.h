#pragma once
// The term, year and cumulative summary sheets: one printed row per chosen
// student with the grades of every course column (headings turned upright
// over their credits), the credits, averages, classification, conduct and
// note, blank ruled rows, the classification and conduct statistics, the
// signatures and the course notes. One designer; the kind decides its columns.
#include "reports/Report.h"
#include "summaries/modTongket.h"

#include "grades/modDiem.h"

#include <QString>
#include <QVector>

// The sheet's first title as its options dialog makes it, in capitals: the
// report's title in its language, the attempt word for attempts 1 and 2 and
// the period's name; "" when period is no term (no school year for the year sheet).
QString sheetTitle(modTongket::Kind kind, const QString &period, const QString &attempt);
// The second title, in capitals and in the sheet's language: the heading of
// the class when there is one, else that of the first class's major.
QString sheetClassTitle(modTongket::Kind kind, const QStringList &classes);

class rptTongket : public report::Report {
public:
    explicit rptTongket(modTongket::Kind kind);

    // sMaLs: quoted class list; period: term code (school-year code for the
    // year sheet); sLanthi: "1", "2" or "" (final); sThang: "" or "Bon";
    // bThangchu: grades as letters; sMaSVs: quoted student list.
    void SetupReport(const QString &sMaLs, const QString &period, const QString &sLanthi, const QString &sThang,
                     bool bThangchu, const QString &sMaSVs);
    void ReportStart() override;
    void FetchData(bool &eof) override;

    modTongket::Kind kind() const { return m_kind; }
    const modTongket::Summary &summary() const { return m_summary; }
    const modDiem::ClassCounts &classCounts() const { return m_classCounts; }
    const modDiem::ClassCounts &conductCounts() const { return m_conductCounts; }

    report::Label *lblTieude1 = nullptr, *lblTieude2 = nullptr;

private:
    struct Trailing {
        int entry;
        const char *text;
        int field;
        bool bold;
    };
    const QVector<Trailing> &trailing() const;
    float width(int entry) const;
    void SetupRpt();
    void ClearDetail();
    void fillRow(const modTongket::Row &r);
    void setCourseHeadings();

    modTongket::Kind m_kind;
    QString m_maBC;
    modTongket::Options m_options;
    QStringList m_classes;
    modTongket::Summary m_summary;
    float m_rowHeight = 0, m_headerHeight = 0;
    bool m_classStats = false, m_conductStats = false;
    int m_next = 0, m_fillers = 0;
    QVector<report::Label *> m_courseNames, m_courseCredits; // the course columns' headings
    qint64 m_counter = 0;
    modDiem::ClassCounts m_classCounts{}, m_conductCounts{};

    QVector<report::Label *> m_fixed;    // row number, number, family name, given name, birth date, class
    QVector<report::Label *> m_cells;    // one per course
    QVector<report::Label *> m_trailing; // in the order of trailing()
    report::Label *m_classLine = nullptr, *m_conductLine = nullptr;
};
