#pragma once
#include "shared/RecordSave.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class bmTxCombo;

namespace catalogues {
class AccountTicks;
}

// The room-group dialog of the room-group tree: adds a group under gKeyNP
// (gThemMoi) or renames the group gKeyNP, with the staff accounts that see
// it. After a save gDongY is true and gKeyNPLuu the group's code.
class frmNhomphong : public QDialog {
    Q_OBJECT
public:
    explicit frmNhomphong(QWidget *parent = nullptr);
    void cmdOk_Click();
    void cmdExit_Click();

    QLineEdit *txtTenNP = nullptr;
    bmTxCombo *cboUser = nullptr;
    QPushButton *cmdOk = nullptr, *cmdExit = nullptr;

private:
    void loadRecord();

    recordsave::Snapshot m_stored;
    bool m_adding = false;
    bool m_grants = false; // the account may change who sees the group
    QString m_key;
    catalogues::AccountTicks *m_ticks = nullptr;
};
