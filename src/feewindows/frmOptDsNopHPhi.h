#pragma once
// Options of the fee-payment list: the fee items and majors, the period by
// date or by receipt numbers of one year, the order, one sheet or sheets of
// a number of lines, and the two titles; OK opens one preview per sheet.
#include "fees/PaymentLists.h"

#include <QDialog>
#include <optional>

class bmImageList;
class bmTreeView;
class bmTxCombo;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmOptDsNopHPhi : public QDialog {
    Q_OBJECT
public:
    explicit frmOptDsNopHPhi(QWidget *parent = nullptr);

    // The ticked fee item and major pairs, in the order of the tree.
    QVector<modHocphi::FeeMajor> TaoDieukienKhoanthu() const;
    // The filter the options describe, or nothing after a refusal (shown).
    std::optional<modHocphi::PaymentListFilter> filter();
    void CapnhatTieude();
    void cmdOK_Click();
    void cmdPageSetup_Click();

    bmTreeView *bmTree = nullptr;
    QRadioButton *optNgay = nullptr, *optPT = nullptr, *optTang = nullptr, *optGiam = nullptr, *optMot = nullptr,
                 *optNhieu = nullptr;
    QDateEdit *fromDay = nullptr, *toDay = nullptr;
    QLineEdit *fromPT = nullptr, *toPT = nullptr, *txtSohang = nullptr, *txtHdr[2] = {};
    bmTxCombo *cboNam = nullptr, *cboThutu = nullptr;
    QPushButton *cmdOK = nullptr, *cmdExit = nullptr, *cmdPageSetup = nullptr;

private:
    void LoadTreeKhoanthu();
    void ThemNutNganh(int itemNode, const QString &itemKey);
    void updateEnabled();
    bmImageList *m_images = nullptr;
    QStringList m_majorKeys;
};
