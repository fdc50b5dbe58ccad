/*
 * Shows the stored connection settings in a dialog, lets the user change them and writes them
 * back. Control depends on the global gKetnoiKhoidong, which both button handlers read at the
 * moment of the click, so its value must be set before the user can press anything. When it is
 * true, cmdOK_Click tries the typed values first and returns before SaveSetting if the connection
 * fails, so the stored settings keep their old values. SetButtonsEnabled brackets this work with
 * disabled buttons and a wait cursor.
 */
#include "startup/frmConnectDB.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"
#include "startup/FormLook.h"
#include "startup/StartLog.h"
#include "startup/modLogin.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using look::px;
using modDeclares::ReadIni;

namespace {
const QString kOption = QStringLiteral("OPTION");
}

// CustomizeWindowHint with only the title hint gives a caption bar without a close button, so the
// dialog is normally left through its two buttons. The controls are created first because the
// settings are loaded straight into them further down.
frmConnectDB::frmConnectDB(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmConnectDB"));
    // The updater recognises a running program by this title.
    setWindowTitle(modLogin::ConnectTitle());
    setFixedSize(px(4020), px(2805) - px(375));
    look::setBackground(this, look::dialogBackground());

    bmLabel5 = look::label(this, "bmLabel5", QStringLiteral("Máy chủ SQL Server :"), 120, 240, 1860, 285);
    bmLabel1 = look::label(this, "bmLabel1", QStringLiteral("Tên User :"), 120, 615, 1860, 285);
    bmLabel2 = look::label(this, "bmLabel2", QStringLiteral("Mật khẩu truy cập :"), 120, 990, 1860, 285);
    bmLabel3 = look::label(this, "bmLabel3", QStringLiteral("Tên cơ sở dữ liệu :"), 120, 1365, 1860, 285);
    txtServer = look::textBox(this, "txtServer", 2040, 210, 1800, 330);
    txtUser = look::textBox(this, "txtUser", 2040, 585, 1800, 330);
    txtPass = look::textBox(this, "txtPass", 2040, 960, 1800, 330, true);
    txtDBName = look::textBox(this, "txtDBName", 2040, 1335, 1800, 330);
    chkDisplay = new QCheckBox(QStringLiteral("Tự động kết nối các lần sau"), this);
    chkDisplay->setObjectName(QStringLiteral("chkDisplay"));
    chkDisplay->setGeometry(px(120), px(1725), px(3660), px(285));
    chkDisplay->setFont(look::tahoma(8));
    cmdOK = look::button(this, "cmdOK", QStringLiteral("&Kết nối"), 1005, 2040, 1140, 345);
    cmdExit = look::button(this, "cmdExit", QStringLiteral("&Thoát"), 2235, 2040, 1140, 345);
    // Enter in one of the text boxes presses this button. cmdExit has autoDefault switched off, so
    // it does not take over as the default when the focus moves to it.
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdExit->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmConnectDB::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmConnectDB::cmdExit_Click);

    m_exit = false;
    txtServer->setText(ReadIni(kOption, QStringLiteral("ServerName"), QString()));
    txtUser->setText(ReadIni(kOption, QStringLiteral("UserName"), QString()));
    // The same ScrambleText call is applied here after reading and in SaveSetting before writing.
    // The two uses belong together: changing one alone would make stored passwords unreadable to
    // the dialog.
    QString pass = modHethong::ScrambleText(ReadIni(kOption, QStringLiteral("Password"), QString()));
    // A result of exactly "@" counts as no password, so the box starts empty.
    if (pass == QLatin1String("@"))
        pass.clear();
    txtPass->setText(pass);
    txtDBName->setText(ReadIni(kOption, QStringLiteral("DatabaseName"), QString()));
    // A missing key is read as "0", and text that is no number leaves ok false; both leave the box
    // clear. " 1 " is trimmed and ticks it.
    bool ok = false;
    const int next = ReadIni(kOption, QStringLiteral("ShowNext"), QStringLiteral("0")).trimmed().toInt(&ok);
    chkDisplay->setChecked(ok && next == 1);
}

void frmConnectDB::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtServer->setFocus();
}

bool frmConnectDB::SaveSetting()
{
    // One write of the file: a failure leaves every key as it was, never a
    // new server beside the old account and database.
    return modDeclares::WriteIniOrWarn(
        {{kOption, QStringLiteral("ServerName"), txtServer->text()},
         {kOption, QStringLiteral("UserName"), txtUser->text()},
         {kOption, QStringLiteral("Password"), modHethong::ScrambleText(txtPass->text())},
         {kOption, QStringLiteral("DatabaseName"), txtDBName->text()},
         {kOption, QStringLiteral("ShowNext"), chkDisplay->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}},
        QStringLiteral("Thông tin kết nối chưa được lưu cho các lần sau."));
}

// Keeps the wait cursor and both buttons in step. Qt stacks override cursors, one for each set
// call, so enabling restores until none is left, including those set by other code.
void frmConnectDB::SetButtonsEnabled(bool enabled)
{
    if (enabled) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    cmdOK->setEnabled(enabled);
    cmdExit->setEnabled(enabled);
    // The work that follows in cmdOK_Click blocks the event loop, so the greyed buttons and the
    // cursor are given their chance to be painted here.
    QCoreApplication::processEvents();
}

void frmConnectDB::cmdOK_Click()
{
    SetButtonsEnabled(false);
    if (gKetnoiKhoidong) {
        // An empty text means the connection is open; otherwise it holds the error.
        const QString error = modGlobal::OpenConnectionWith(txtServer->text(), txtUser->text(), txtPass->text(),
                                                            txtDBName->text());
        if (!error.isEmpty()) {
            // The user gets the cause worked out by ConnectionProblem, while the raw error goes to
            // startlog::logged. With a server set, ConnectionProblem may block for up to three
            // seconds, so it runs before the buttons come back.
            const QString problem = modLogin::ConnectionProblem(gConnection.settings(), gConnection.openProblem());
            const QString note = startlog::logged(QStringLiteral("Kết nối cơ sở dữ liệu"), problem + QStringLiteral(" | ") + error);
            // Comes before the message box, which would otherwise be shown under the wait cursor.
            SetButtonsEnabled(true);
            modMessage::MsgWarning(problem + note);
            return;
        }
    }
    const bool saved = SaveSetting();
    SetButtonsEnabled(true);
    // At start the connection made is used this time all the same; otherwise
    // the dialog stays with what was typed, to try again or leave.
    if (saved || gKetnoiKhoidong)
        accept();
}

void frmConnectDB::cmdExit_Click()
{
    // Set before reject(), so code that reacts to the rejection already finds exitChosen() true.
    // In menu use the flag stays false.
    if (gKetnoiKhoidong)
        m_exit = true;
    reject();
}

CAD_REGISTER_FORM(frmConnectDB, {}, [](const forms::Args &) { return new frmConnectDB; })
