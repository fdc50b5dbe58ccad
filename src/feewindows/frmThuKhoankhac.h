#pragma once
// Payments of the fee items other than term tuition: they belong to no term
// (MaHK "000") and share one numbering of Lan over every item; the window
// remembers the reason and the amount last saved for each item.
#include "feewindows/PaymentEntry.h"
#include "shared/grid/GridSave.h"

class frmThuKhoankhac : public PaymentEntry {
    Q_OBJECT
public:
    explicit frmThuKhoankhac(QWidget *parent = nullptr);

    QString chosenItem() const { return m_maKT; }
    void LoadLannop();
    void HienthiLannop(int row);
    void XoaTrang() override;
    void cboKhoanthu_Click();
    void cmdSave_Click();
    void cmdDel_Click();

    bmTxCombo *cboKhoanthu = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void studentChosen() override;
    QString iniSection() const override { return QStringLiteral("frmThuKhoankhac"); }
    bool checkOwn() override;

private:
    // The shared refusal of a payment changed elsewhere since it was shown.
    void showStored(const gridsave::Stale &e, int row);
    void LoadKhoanthu();
    void proposeForItem();
    QString m_maKT;       // the item chosen in the combo
    QString m_shownMaKT;  // the item of the payment shown
};
