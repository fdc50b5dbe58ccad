#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The layout that the sign-in window and the re-login dialog share: titled
// "Đăng nhập", a name box, a password box, "Đồng ý" and "Thoát".
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget *parent = nullptr);

    QLabel *bmLabel5 = nullptr;
    QLabel *bmLabel1 = nullptr;
    QLineEdit *txtUser = nullptr;
    QLineEdit *txtPass = nullptr;
    QPushButton *cmdLogin = nullptr;
    QPushButton *cmdExit = nullptr;

protected:
    virtual void cmdLogin_Click() = 0;
    virtual void cmdExit_Click();
};
