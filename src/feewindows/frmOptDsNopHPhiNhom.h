#pragma once
// Options of the grouped fee-payment list: the period (dates or one term),
// one cashier or all, one class or all, the grouping by class or by cashier
// and the two titles; OK starts the report in a preview.
#include "fees/PaymentLists.h"

#include <QDialog>
#include <optional>

class bmTxCombo;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class frmOptDsNopHPhiNhom : public QDialog {
    Q_OBJECT
public:
    explicit frmOptDsNopHPhiNhom(QWidget *parent = nullptr);

    void TaoTieude2();
    // The options as chosen, or nothing after a refusal (shown).
    std::optional<modHocphi::GroupedListOptions> options();
    void cmdOK_Click();
    void cmdBrow_Click();
    QString chosenTerm() const { return m_maHKChon; }

    QLineEdit *txtHdr[2] = {};
    QRadioButton *optTG = nullptr, *optHK = nullptr, *optLop = nullptr, *optNguoithu = nullptr;
    QDateEdit *fromDay = nullptr, *toDay = nullptr;
    bmTxCombo *cboHocky = nullptr, *cboNguoithu = nullptr, *cboLop = nullptr;
    QToolButton *cmdBrow = nullptr;
    QPushButton *cmdPageSetup = nullptr, *cmdOK = nullptr, *cmdExit = nullptr;

private:
    QString m_maHKChon;
};
