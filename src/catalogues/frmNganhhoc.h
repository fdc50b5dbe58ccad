#pragma once
#include "shared/RecordSave.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class bmTxCombo;

// The major dialog of the home-class tree: adds a major of the level of the
// course-year node gKeyLSH (gThemMoi) or edits the major of the major node
// gKeyLSH. A save sets gKeyLSHLuu to the major's node under that course year
// and rebuilds the home-class tree.
class frmNganhhoc : public QDialog {
    Q_OBJECT
public:
    explicit frmNganhhoc(QWidget *parent = nullptr);
    void cmdOk_Click();
    void cboBacDT_Click();
    void optNganh_Click();
    void optChuyennganh_Click();

    QRadioButton *optNganh = nullptr, *optChuyennganh = nullptr;
    QLineEdit *txtMaNG = nullptr, *txtTenNG = nullptr, *txtTenNG_Full = nullptr, *txtNganh = nullptr,
              *txtBacDT_Hthi = nullptr;
    bmTxCombo *cboBacDT = nullptr, *cboSoHK = nullptr;
    QPushButton *cmdOk = nullptr, *cmdExit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadRecord();

    bool m_adding = false;
    QString m_key;
    QString m_maNG;
    recordsave::Snapshot m_stored;
};
