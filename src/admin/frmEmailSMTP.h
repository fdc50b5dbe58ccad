#pragma once
#include "admin/modEmail.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The workstation's mail settings: the SMTP server with its account and the
// sender. A stored password is never put back into its box: the box stays
// empty, and saving it empty keeps the stored one while the server, port and
// account stay as they were; otherwise the window asks for it again.
class frmEmailSMTP : public QDialog {
    Q_OBJECT
public:
    explicit frmEmailSMTP(QWidget *parent = nullptr);

    QLineEdit *txtServer = nullptr;
    QLineEdit *txtPort = nullptr;
    QLineEdit *txtUser = nullptr;
    QLineEdit *txtPass = nullptr;
    QCheckBox *chkSSL = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtEmail = nullptr;
    QLabel *lblPassStore = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdExit = nullptr;

    // False when a check refused the save (the window stays open).
    bool cmdSave_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPassStore(modEmail::PassStore store);
    // The settings as the boxes hold them.
    modEmail::Settings boxes() const;

    bool m_placed = false;
    bool m_hasPassword = false;
};
