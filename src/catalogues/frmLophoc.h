#pragma once
#include "shared/RecordSave.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class bmTxCombo;

namespace catalogues {
class AccountTicks;
}

// The class dialog of the home-class tree: adds a class under the major node
// gKeyLSH (gThemMoi) or edits the class gKeyLSH, with its homeroom teacher and
// the staff accounts that see it. A save sets gKeyLSHLuu to the class and
// rebuilds the home-class tree.
class frmLophoc : public QDialog {
    Q_OBJECT
public:
    explicit frmLophoc(QWidget *parent = nullptr);
    void cmdOk_Click();
    void chkLopTS_Click();

    QLineEdit *txtMa_L = nullptr, *txtTenlop = nullptr;
    QCheckBox *chkLopTS = nullptr;
    bmTxCombo *cboGVCN = nullptr, *cboUser = nullptr;
    QPushButton *cmdOk = nullptr, *cmdExit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadRecord();

    bool m_adding = false;
    QString m_key;
    QString m_maL;
    recordsave::Snapshot m_stored;
    persons::Loaded m_teachers; // the homeroom teachers offered, as read then
    catalogues::AccountTicks *m_ticks = nullptr;
};
