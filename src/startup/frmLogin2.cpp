/*
 * Lets another account take over while the program runs. cmdLogin_Click finds the account,
 * remembers its name, replaces the signed-in globals and then has the open windows reset
 * themselves; this order matters because the windows must find the new account in place. A refused
 * login leaves the dialog open for another try, while a caught exception is shown and ends it.
 */
#include "startup/frmLogin2.h"

#include "shared/AccountChanged.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"
#include "startup/modLogin.h"

#include <QLineEdit>
#include <QPointer>

using modLogin::Account;
using modLogin::AccountKind;

frmLogin2::frmLogin2(QWidget *parent) : LoginDialog(parent ? parent : mainhost::mainWindow())
{
    setObjectName(QStringLiteral("frmLogin2"));
    setModal(true);
    txtUser->setText(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("CurrentUser"), QString()));
}

void frmLogin2::showEvent(QShowEvent *event)
{
    LoginDialog::showEvent(event);
    // Goes to the name box even when it is filled, unlike frmLogin, which then moves on to the
    // password.
    txtUser->setFocus();
}

void frmLogin2::cmdLogin_Click()
{
    // The windows' reset may close this dialog among the others.
    const QPointer<frmLogin2> self(this);
    QStringList errors;
    bool changed = false;
    try {
        QString refusal;
        const Account a = modLogin::FindAccount(txtUser->text(), txtPass->text(), gConnection, &refusal);
        if (a.kind == AccountKind::None) {
            modMessage::MsgWarning(refusal.isEmpty() ? modLogin::InvalidAccountText() : refusal);
            return;
        }
        if (const QString unsaved = modLogin::RememberUser(a.name); !unsaved.isEmpty())
            modMessage::MsgWarning(unsaved);
        modLogin::SetSignedIn(a);
        // Set as soon as the globals are replaced: if a later step throws, the dialog still ends
        // as Accepted, which matches the account now in force.
        changed = true;
        hide();
        errors = account::notifyChanged();
        // This dialog has no display name of its own in the log.
        modHethong::GhiNhatky(QString(), QString(), QString());
    } catch (const db::DbError &e) {
        errors << e.text();
    } catch (const std::exception &e) {
        errors << QString::fromUtf8(e.what());
    }
    // Several windows may report an error; just the first is shown.
    if (!errors.isEmpty())
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: ") + errors.first());
    if (self)
        done(changed ? Accepted : Rejected);
}

CAD_REGISTER_FORM(frmLogin2, {}, [](const forms::Args &) { return new frmLogin2; })
