#pragma once
// The register of master's diplomas: a cover page whose paragraphs carry the
// decision and signing shared by the graduates, then one table row per
// graduate in register-number order, laid out at report start from the
// report's widths and texts.
#include "reports/Report.h"

#include <QHash>
#include <QString>
#include <QVector>

class rptBangTNThS : public report::Report {
public:
    static constexpr int kColumns = 15;

    // classes: quoted class codes.
    void SetupReport(const QString &classes);
    void ReportStart() override;
    void FetchData(bool &eof) override;

    // A cover paragraph (1 to 3) with its placeholders filled; "" when one of
    // them has no value shared by the graduates.
    QString GetDoanNoidung(int k) const;
    // The value of a column that all graduates share; "" when they differ, all
    // lack it or there is no graduate.
    QString GetGiatriChung(const QString &column) const;
    // The last optional column (10 to 15) with a width; 0 when none.
    int GetCotCuoi() const;

    int rowCount() const { return m_rows; }

private:
    void SetupRpt();
    float width(int entry) const;
    int rightBorder(int entry) const;

    QStringList m_graduates;
    db::Recordset m_data;
    bool m_started = false;
    int m_rows = 0;
    int m_lastColumn = 0;
    float m_rowHeight = 600, m_headerHeight = 600;
    QVector<report::Label *> m_cells; // 15 detail labels
    report::Label *m_count = nullptr;
    QHash<QString, QString> m_lookups;
};
