#pragma once
// Tuition payments of one student in one term: his enrolments of the term
// with what each still owes, his payments, and the entry, change and
// deletion of a payment, each stored with the allocation over his
// enrolments in one transaction; the receipt is printed after the commit.
#include "feewindows/PaymentEntry.h"
#include "shared/grid/GridSave.h"

#include <QHash>

class QToolButton;

class frmThuHocphi : public PaymentEntry {
    Q_OBJECT
public:
    explicit frmThuHocphi(QWidget *parent = nullptr);

    QString currentTerm() const { return m_maHK; }
    // Owed totals of the sections grid.
    qint64 owedTotal() const { return m_owed; }

    void cboHocky_Click();
    void LoadLHP();
    void LoadLannop();
    void HienthiLannop(int row);
    void XoaTrang() override;
    QString LydoMacdinh() const;
    void cmdSave_Click();
    void cmdDel_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdTTHP_Click();

    bmTxCombo *cboHocky = nullptr;
    bmSheet *GridLHP = nullptr;
    QToolButton *cmdPrev = nullptr, *cmdNext = nullptr, *cmdTTHP = nullptr;
    QLineEdit *txtMiengiam = nullptr, *txtCon = nullptr, *txtConluyke = nullptr;

protected:
    void studentChosen() override;
    QString iniSection() const override { return QStringLiteral("frmThuHocphi"); }
    bool checkOwn() override;

private:
    // The shared refusal of a payment changed elsewhere since it was shown.
    void showStored(const gridsave::Stale &e, int row);
    qint64 LanMoi() const;
    void HienthiMiengiam();
    QString m_maHK;
    // Each listed section's order (TTHP) as loaded, by gridsave::idOf of its code.
    QHash<QString, QString> m_orderLoaded;
    qint64 m_payable = 0, m_paid = 0, m_owed = 0;
};
