#pragma once
#include <QDialog>

class QCheckBox;
class QPushButton;
class bmTxCombo;

// The weeks a timetable print covers: a run of weeks of one term, or of one
// calendar year. The caller passes the level whose term dates are used and
// the term (3 characters) or year (4 digits) to preselect; OK hands back
// gTuantu, gTuanden (first dates of the first and last week) and gMaHKTuan,
// Thoát empties gTuantu and gTuanden so the caller cancels.
class frmChonTuan : public QDialog {
    Q_OBJECT
public:
    frmChonTuan(const QString &bacDT, const QString &maHKNam, QWidget *parent = nullptr);

    void chkHocky_Click();
    void cboHocky_Click();
    void cboNam_Click();
    void cmdOK_Click();
    void cmdExit_Click();

    QCheckBox *chkHocky = nullptr;
    bmTxCombo *cboHocky = nullptr, *cboTuantu = nullptr, *cboTuanden = nullptr;
    bmTxCombo *cboNam = nullptr, *cboTuantunam = nullptr, *cboTuandennam = nullptr;
    QPushButton *cmdOK = nullptr, *cmdExit = nullptr;

private:
    bool termMode() const;
    QString m_bacDT;
};
