#pragma once
#include "startup/LoginDialog.h"

// The sign-in window of the start-up road, shown once the shared connection is
// open. Load() prepares the workstation and the database; the dialog is
// accepted when an account has signed in (the signed-in state, the log row and
// CurrentUser are written by then) and rejected by Exit or an error, which
// end the start.
class frmLogin : public LoginDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);

    // The load: fills the name box with the last account of this workstation,
    // then checks and upgrades the schema, opens the local scratch database and
    // runs the repairs of every start. False when the start must end: the
    // database is newer than the program (the updater has been started) or
    // the work failed (a message was shown, the details logged).
    bool Load();

protected:
    void showEvent(QShowEvent *event) override;
    void cmdLogin_Click() override;
};
