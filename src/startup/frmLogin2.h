#pragma once
#include "startup/LoginDialog.h"

// The re-login dialog of the running program: another account signs in
// without a restart. The account checks are the sign-in window's; on a match
// the signed-in state is replaced and every open window that registered with
// account::onChanged resets itself for the new account (the main window
// applies the new menu rights). Exit leaves the current account signed in.
class frmLogin2 : public LoginDialog {
    Q_OBJECT
public:
    explicit frmLogin2(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void cmdLogin_Click() override;
};
