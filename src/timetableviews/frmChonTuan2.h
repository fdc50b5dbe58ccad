#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class bmTxCombo;

// Picks one week of a term (the last week of a copy). OK sets gTuanChon to
// its first date and gDongY; Thoát empties gTuanChon and clears gDongY.
// First date of the week last chosen ("" after Thoát).
inline QString gTuanChon;

class frmChonTuan2 : public QDialog {
    Q_OBJECT
public:
    frmChonTuan2(const QString &bacDT, const QString &maHK, const QString &noidung, QWidget *parent = nullptr);
    void cmdOK_Click();
    void cmdExit_Click();

    QLabel *lblNoidung = nullptr;
    bmTxCombo *cboTuan = nullptr;
    QPushButton *cmdOK = nullptr, *cmdExit = nullptr;
};
