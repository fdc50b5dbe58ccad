/*
 * Holds a modal window over the program until modLogin::CheckSignedInPassword accepts the typed
 * password. The usual ways of dismissing a dialog are blocked: reject() does nothing, and
 * closeEvent() ignores the request while m_unlocked is false. Only cmdLogin_Click sets that flag,
 * just before it accepts the dialog and brings the main window back to the front.
 */
#include "startup/frmLock.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/WindowManagement.h"
#include "shared/modMessage.h"
#include "startup/FormLook.h"
#include "startup/modLogin.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

using look::px;

frmLock::frmLock(QWidget *parent)
    : QDialog(parent ? parent : mainhost::mainWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmLock"));
    setWindowTitle(QStringLiteral("Khóa hệ thống"));
    setModal(true);
    setFixedSize(px(4095), px(2160) - px(375));
    look::setBackground(this, look::dialogBackground());

    QPixmap lock(px(720), px(720));
    lock.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // label takes it.
        QPainter p(&lock);
        look::paintLock(p, lock.rect());
    }
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(lock);
    Image1->setGeometry(px(180), px(150), px(720), px(720));
    lblNote = look::label(this, "lblNote", QString(), 1080, 300, 2835, 330);
    lblNote->setFont(look::tahoma(9, true));
    bmLabel5 = look::label(this, "bmLabel5", QStringLiteral("Tên người dùng :"), 120, 990, 1380, 285);
    bmLabel1 = look::label(this, "bmLabel1", QStringLiteral("Mật khẩu :"), 120, 1365, 1380, 285);
    txtUser = look::textBox(this, "txtUser", 1530, 960, 1410, 330);
    txtPass = look::textBox(this, "txtPass", 1530, 1335, 1410, 330, true);
    cmdLogin = look::button(this, "cmdLogin", QStringLiteral("&Mở khóa"), 3000, 1335, 915, 330);
    cmdLogin->setDefault(true);
    connect(cmdLogin, &QPushButton::clicked, this, &frmLock::cmdLogin_Click);

    // For display only: the password check works from the signed-in globals and does not read this
    // box, which is why it can stay disabled.
    txtUser->setText(gMaUser);
    txtUser->setEnabled(false);
    lblNote->setText(QStringLiteral("Hệ thống đang khóa"));
}

void frmLock::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred at the first show only; a later show keeps the place the user has moved it to.
    if (!m_placed) {
        m_placed = true;
        modHethong::CenterForm(this, false, true);
    }
    txtPass->setFocus();
}

void frmLock::reject()
{
    // Escape does not unlock.
}

void frmLock::closeEvent(QCloseEvent *event)
{
    if (m_unlocked)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void frmLock::cmdLogin_Click()
{
    // An error (a lost connection) ends the click; the window stays locked.
    if (modLogin::CheckSignedInPassword(txtPass->text())) {
        // Must come before accept(), so that a close event from here on passes closeEvent().
        m_unlocked = true;
        accept();
        if (QWidget *main = mainhost::mainWindow())
            main->activateWindow();
        return;
    }
    modMessage::MsgWarning(modLogin::InvalidAccountText());
    txtPass->selectAll();
    // The message box has taken the activation, so the lock window claims it back for the next
    // try.
    raise();
    activateWindow();
}

CAD_REGISTER_FORM(frmLock, {}, [](const forms::Args &) { return new frmLock; })
