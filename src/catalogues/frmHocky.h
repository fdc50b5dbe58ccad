#pragma once
#include <QDialog>

class QPushButton;
class bmTxCombo;

// The term picker of the report commands: on Đồng ý gDongY is true and gMaHK
// the chosen term; on Thoát gDongY is false and gMaHK unchanged.
class frmHocky : public QDialog {
    Q_OBJECT
public:
    explicit frmHocky(QWidget *parent = nullptr);
    void cmdOk_Click();
    void cmdThoat_Click();

    bmTxCombo *cboHocky = nullptr;
    QPushButton *cmdOk = nullptr, *cmdThoat = nullptr;
};

// The school-year picker: gDongY and gMaNH the same way.
class frmNamhoc : public QDialog {
    Q_OBJECT
public:
    explicit frmNamhoc(QWidget *parent = nullptr);
    void cmdOk_Click();
    void cmdThoat_Click();

    bmTxCombo *cboNamhoc = nullptr;
    QPushButton *cmdOk = nullptr, *cmdThoat = nullptr;
};
