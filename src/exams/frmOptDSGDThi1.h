#pragma once
// Picks the grade formula and the number of exam attempts with which an exam
// room's attendance and grade sheet is printed when its sections share no
// formula. The answers go to the workstation's INI file; gDongY says whether
// they were confirmed.
#include <QDialog>

class bmTxCombo;
class QPushButton;

class frmOptDSGDThi1 : public QDialog {
    Q_OBJECT
public:
    explicit frmOptDSGDThi1(QWidget *parent = nullptr);

    // Stores the choices and closes; false (dialog kept open) when one is missing.
    bool cmdOK_Click();
    void cmdThoat_Click();

    bmTxCombo *cboCongthuc = nullptr;
    bmTxCombo *cboLanthi = nullptr;
    QPushButton *cmdOK = nullptr, *cmdThoat = nullptr;
};
