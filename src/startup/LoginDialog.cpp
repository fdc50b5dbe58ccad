/*
 * Builds the fixed-size sign-in layout once in the constructor and routes both buttons through
 * virtual handlers, so a derived window supplies the sign-in and may replace the exit.
 */
#include "startup/LoginDialog.h"

#include "startup/FormLook.h"
#include "startup/modLogin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using look::px;

LoginDialog::LoginDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // The updater recognises a running program by this title.
    setWindowTitle(modLogin::LoginTitle());
    // 222 by 93 pixels: 1770 / 15 = 118, less 375 / 15 = 25.
    setFixedSize(px(3330), px(1770) - px(375));
    look::setBackground(this, look::dialogBackground());
    bmLabel5 = look::label(this, "bmLabel5", QStringLiteral("Tên người dùng :"), 90, 150, 1530, 285);
    bmLabel1 = look::label(this, "bmLabel1", QStringLiteral("Mật khẩu :"), 90, 525, 1530, 285);
    txtUser = look::textBox(this, "txtUser", 1650, 120, 1545, 330);
    txtPass = look::textBox(this, "txtPass", 1650, 495, 1545, 330, true);
    cmdLogin = look::button(this, "cmdLogin", QStringLiteral("Đồng ý"), 1650, 945, 750, 345);
    cmdExit = look::button(this, "cmdExit", QStringLiteral("Thoát"), 2445, 945, 750, 345);
    cmdLogin->setDefault(true);
    cmdLogin->setAutoDefault(true);
    // Otherwise the exit button would become the default on gaining focus and Enter would press
    // it.
    cmdExit->setAutoDefault(false);
    connect(cmdLogin, &QPushButton::clicked, this, [this] { cmdLogin_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
}

void LoginDialog::cmdExit_Click()
{
    reject();
}
