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

// The unit dialog of the units tree: adds a unit under gKeyDV (gThemMoi) or
// edits the unit gKeyDV, with the staff accounts that see it. After a save
// gDongY is true and gKeyDVLuu the unit's code; Thoát sets gDongY false.
class frmDonvi : public QDialog {
    Q_OBJECT
public:
    explicit frmDonvi(QWidget *parent = nullptr);
    void cmdOk_Click();
    void cmdExit_Click();

    QLineEdit *txtMaDV = nullptr, *txtTenDV = nullptr, *txtDiachi = nullptr, *txtDienthoai = nullptr;
    QCheckBox *chkDaotao = nullptr;
    bmTxCombo *cboUser = nullptr;
    QPushButton *cmdOk = nullptr, *cmdExit = nullptr;

private:
    void loadRecord();

    bool m_adding = false;
    QString m_key;
    recordsave::Snapshot m_stored;
    catalogues::AccountTicks *m_ticks = nullptr;
};
