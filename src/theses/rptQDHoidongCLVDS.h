#pragma once
// The fee list of the defence committee of each chosen master's student, at
// the student's latest defence attempt, each student from the top of a page:
// the header, the title, the student's name, number, birth date and place
// and defence date, the table of members (name with titles, workplace, role,
// the role's fee, a cell to sign on receipt), the total, the total in words
// and the signers.
#include "reports/Report.h"
#include "theses/modLuanvan.h"

class rptQDHoidongCLVDS : public report::Report {
public:
    rptQDHoidongCLVDS();

    // sMaSVs: the chosen students as a quoted code list.
    void SetupReport(const QString &sMaSVs);
    void ReportStart() override;

    // The last shown of the two money columns of the table (6 the signature,
    // 5 the amount), 0 when neither is shown or the widths are not all there.
    static int CotCuoi();
    int documents() const { return m_documents; }
    // The total of each student's list in whole dong, in print order.
    const QVector<qint64> &totals() const { return m_totals; }

private:
    float VeHocvien(const modLuanvan::Detai &sv, float y);
    int LaCotCuoi(int first, int last) const;

    QString m_maBC = QStringLiteral("QDHDCLVDS");
    QString m_suffix;
    float m_W = 0, m_rowHeight = 700, m_headerHeight = 700;
    int m_cotCuoi = 0, m_documents = 0;
    QHash<QString, modLuanvan::Dotbaove> m_dot;
    QHash<QString, QString> m_noisinh;
    QVector<qint64> m_totals;
};
