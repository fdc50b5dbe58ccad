#pragma once
// The diploma register: one block per graduate of the chosen classes, in the
// order of the entry number, with identity and photo, classification, the
// diploma's number, signer and date, the decision's number, signer and date,
// and a column where the graduate signs for the diploma.
#include "reports/Report.h"

#include <QHash>
#include <QString>

class rptBangTN : public report::Report {
public:
    rptBangTN();

    // key: a class-tree key (course year, major or class); classes: quoted class codes.
    void SetupReport(const QString &key, const QString &classes);
    void ReportStart() override;
    void FetchData(bool &eof) override;

    // Blocks printed so far.
    int counter() const { return m_counter; }

    report::Label *lblTieude1, *lblTieude2, *lblTieude3;
    report::Label *lblSTT, *lblThongtin, *lblHinhanh, *lblXeploai, *lblBangTN, *lblQDTN, *lblNguoinhan;
    report::Label *lblSTTDtl, *lblThongtinDtl, *lblHinhanhDtl, *lblXeploaiDtl, *lblBangTNDtl, *lblQDTNDtl, *lblNguoinhanDtl;
    report::Label *lblHoten, *lblNgaysinh, *lblNoisinh, *lblDantoc, *lblNganhhoc;
    report::Label *lblSohieu, *lblNguoik, *lblNgayk, *lblHinhthuc, *lblSoQDTN, *lblNguoikQDTN, *lblNgaykQDTN;
    report::Label *lblNgaynhan, *lblSoCMND, *lblCongan, *lblKiten;
    report::Label *lblSum;
    report::Image *imgHinhanh;

private:
    void SetupRpt();

    db::Recordset m_rows;
    bool m_started = false;
    int m_counter = 0;
    float m_headerHeight = 600;
    QHash<QString, QString> m_lookups; // names by kind and code, read once
};

namespace graduation {
// The diploma number as printed: the last seven characters of seven zeros and the number.
QString diplomaNumberText(const QString &sohieu);
} // namespace graduation
