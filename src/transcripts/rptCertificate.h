#pragma once
// The certificates printed one page per student from a list of rows: the
// layout of one certificate is built when the report starts and its value
// labels are filled from each student's row; one log entry per printed
// student. One designer with the layout as a parameter.
#include "reports/Report.h"
#include "transcripts/TranscriptFrame.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace transcripts {

enum class CertificateLayout { Certificate, Certificate2, ProvisionalGraduation };

// Report code of a layout ("GCN", "GCN2", "GCNTNTT").
QString reportCodeOf(CertificateLayout layout);

class rptCertificate : public report::Report {
public:
    explicit rptCertificate(CertificateLayout layout);

    // Reads the settings and the students of the quoted list, ordered by
    // given name, then family and middle names.
    void SetupReport(const QString &sMaSVs);
    void ReportStart() override;
    void FetchData(bool &eof) override;
    void ReportEnd() override;

    QString mMaBC, mDSMaSV, mMaSVDau, mMauNoidung, mMauNoidung2, mTieude, mNguoiCN, mChungnhan;
    float mChieucaoDong = 0;
    int studentCount() const { return int(m_rows.size()); }

private:
    void TaoGiayCN();
    report::Label *value(float x, float y, float w, const QString &name, bool bold, float h = -1);
    void caption(float x, float y, float w, const QString &text, float h = -1);
    void setValue(const QString &name, const QString &text);
    QString logWindow() const;

    CertificateLayout m_layout;
    QVector<Row> m_rows;
    int m_next = 0;
    QStringList m_notes;
    // The student the detail prints now: the document it starts.
    QStringList m_identity;
};

} // namespace transcripts
