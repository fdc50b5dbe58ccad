#pragma once
// The letters inviting the members of the defence committees: one letter per
// member of each chosen student's latest defence attempt, naming the member,
// the student, the role, the time and place of the defence, with the notes
// and the signers under the standard header. A letter that ends in the upper
// half of a page is followed by the next in the lower half; otherwise the
// next starts at the top of the next page.
#include "reports/Report.h"
#include "theses/modLuanvan.h"

class rptThumoiHDThS : public report::Report {
public:
    rptThumoiHDThS();

    // sMaSVs: the chosen students as a quoted code list.
    void SetupReport(const QString &sMaSVs);
    void ReportStart() override;

    // Where the letter after one ending at e starts, on pages of height H.
    static float NextLetterTop(float e, float H);
    // The top of every letter laid out, in order.
    const QVector<float> &letterTops() const { return m_tops; }
    float printableHeight() const { return m_H; }

private:
    void TaoThumoiSV(const modLuanvan::Detai &sv, float &y);
    float TaoThumoi(const modLuanvan::Detai &sv, const modLuanvan::Dotbaove &dot, const modLuanvan::ThanhvienHD &m, float y);

    QString m_maBC = QStringLiteral("TMHDTHS");
    QString m_suffix, m_coquan;
    float m_W = 0, m_H = 0, m_R = 360;
    QHash<QString, modLuanvan::Dotbaove> m_dot;
    QVector<float> m_tops;
};
