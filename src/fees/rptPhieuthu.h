#pragma once
// The three receipt layouts of a payment: the plain receipt (rptPhieuthu),
// the official fee-receipt form (rptPhieuthu153) and the VAT receipt
// (rptPhieuthuGTGT), with their print routines and show-routines.
#include "reports/Report.h"
#include "reports/ShowReport.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The plain receipt: the template layer (institution, form number, title,
// captions, signatures) and the content layer (number, date, payer, amount
// in figures and words, cashier), each printed on request, in several copies
// down the sheet (OPTION Solienphieuthu) with a dashed cut line between them.
class rptPhieuthu : public report::Report {
public:
    rptPhieuthu();
    void SetupReport(const QString &soCT, const QDate &ngay, const QString &maSV, const QString &noidungthu,
                     qint64 sotien, bool bansao, bool inmau, bool innoidung);
    void ReportStart() override;

private:
    void VePhieuthu(float x0, float y, float W);
    QString m_soCT, m_maSV, m_noidungthu, m_cashier;
    QDate m_ngay;
    qint64 m_sotien = 0;
    bool m_bansao = false, m_inmau = true, m_innoidung = true;
};

// The official fee-receipt form: one copy per row of Lienphieuthu, each with
// its name, the national motto, the form number and series of the book.
class rptPhieuthu153 : public report::Report {
public:
    rptPhieuthu153();
    void SetupReport(const QString &loaiphi, const QString &hinhthuc, const QString &soCT, const QDate &ngay,
                     const QString &maSV, const QString &lydo, qint64 sotien, bool bansao, bool inmau, bool innoidung);
    void ReportStart() override;

private:
    void VePhieuthu(float x0, float y, const QString &lien);
    QString m_loaiphi, m_hinhthuc, m_soCT, m_maSV, m_lydo, m_cashier;
    QDate m_ngay;
    qint64 m_sotien = 0;
    bool m_bansao = false, m_inmau = true, m_innoidung = true;
};

// The VAT receipt of a stored payment: a designed form printed once per row
// of LienPhieuthuGTGT. The tax is computed once and the total is the amount
// plus the tax, so the receipt adds up.
class rptPhieuthuGTGT : public report::Report {
public:
    rptPhieuthuGTGT();
    void SetupReport(const QString &maSV, const QString &maHK, qint64 lan, bool bansao);
    void ReportStart() override;
    void FetchData(bool &eof) override;

private:
    void build();
    QStringList m_copies;
    int m_next = 0;
    bool m_bansao = false;
};

namespace modHocphi {
// Show a receipt in a modal preview and return when it is closed.
void InPhieuthu(const QString &soCT, const QDate &ngay, const QString &maSV, const QString &noidungthu, qint64 sotien,
                bool bansao, bool inmau, bool innoidung);
void InPhieuthu153(const QString &loaiphi, const QString &hinhthuc, const QString &soCT, const QDate &ngay,
                   const QString &maSV, const QString &lydo, qint64 sotien, bool bansao, bool inmau, bool innoidung);
void InPhieuthuGTGT(const QString &maSV, const QString &maHK, qint64 lan, bool bansao);
} // namespace modHocphi

namespace receipts {
// Registers ShowRptPhieuthu, ShowRptPhieuthu153 and ShowRptPhieuthuGTGT.
void RegisterShowRoutines();
} // namespace receipts
