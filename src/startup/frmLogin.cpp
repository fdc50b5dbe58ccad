#include "startup/frmLogin.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/WindowManagement.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"
#include "startup/StartLog.h"
#include "startup/modLogin.h"
#include "startup/modSchema.h"

#include <QLineEdit>
#include <QTimer>

using modLogin::Account;
using modLogin::AccountKind;

namespace {
// Before sign-in nobody has shown who they are: the message says what failed
// and where the details are, not the database's own text.
QString failure(const QString &what, const QString &details)
{
    return QStringLiteral("Lỗi xảy ra: ") + what + QLatin1Char('.') + startlog::logged(what, details);
}
} // namespace

frmLogin::frmLogin(QWidget *parent) : LoginDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
}

bool frmLogin::Load()
{
    txtUser->setText(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("CurrentUser"), QString()));
    QString error;
    QString what = QStringLiteral("không chuẩn bị được cơ sở dữ liệu");
    try {
        if (modLogin::PrepareStart())
            return true;
        modMessage::MsgCritical(modSchema::NewerDatabaseMessage());
        modHethong::OpenFileInAppFolder(QString::fromLatin1(modLogin::kUpdaterFile));
        return false;
    } catch (const db::DbError &e) {
        error = e.serverText();
        // A full disk or a read-only file is said as one, also when the log
        // cannot be written (the same full disk).
        if (!e.cause().isEmpty())
            what += QStringLiteral(": ") + e.cause();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    modMessage::MsgCritical(failure(what, error));
    return false;
}

void frmLogin::showEvent(QShowEvent *event)
{
    LoginDialog::showEvent(event);
    // The cursor waits in the first empty box: the name when none is remembered.
    (txtUser->text().isEmpty() ? txtUser : txtPass)->setFocus();
}

void frmLogin::cmdLogin_Click()
{
    const QString name = txtUser->text();
    const QString pass = txtPass->text();
    QString error;
    try {
        QString refusal;
        Account a = modLogin::FindAccount(name, pass, gConnection, &refusal);
        if (a.kind == AccountKind::None && modLogin::NoStaffAccount()) {
            // A new database: the first staff account is made from what was typed.
            if (name.trimmed().isEmpty() || pass.trimmed().isEmpty()) {
                modMessage::MsgWarning(QStringLiteral("Cơ sở dữ liệu chưa có tài khoản người dùng.\r\n"
                                                      "Nhập tên và mật khẩu của tài khoản quản trị cần tạo."));
                return;
            }
            // Said before the question: a name that cannot be taken is never confirmed.
            if (const QString problem = modLogin::FirstAdministratorProblem(name); !problem.isEmpty()) {
                modMessage::MsgWarning(problem);
                txtUser->setFocus();
                return;
            }
            if (!modMessage::MsgYesNo(QStringLiteral("Cơ sở dữ liệu chưa có tài khoản người dùng.\r\n"
                                                     "Tạo tài khoản quản trị \"%1\" với mật khẩu vừa nhập?")
                                          .arg(name.trimmed())))
                return;
            try {
                a = modLogin::CreateFirstAdministrator(name, pass);
            } catch (const db::DbError &e) {
                // A name a teacher signs in with, or another workstation made
                // the first account meanwhile: the window says so and stays,
                // for another name or a sign-in with the account that exists.
                if (!dynamic_cast<const modLogin::FirstAdministratorRefused *>(&e) && modLogin::NoStaffAccount())
                    throw;
                modMessage::MsgWarning(e.text());
                txtUser->setFocus();
                return;
            }
        }
        if (a.kind == AccountKind::None) {
            modMessage::MsgWarning(refusal.isEmpty() ? modLogin::InvalidAccountText() : refusal);
            txtPass->setFocus();
            return;
        }
        // Signed in all the same; the name is only not remembered for next time.
        if (const QString unsaved = modLogin::SignIn(a, modLogin::LoginTitle()); !unsaved.isEmpty())
            modMessage::MsgWarning(unsaved);
        accept();
        return;
    } catch (const db::DbError &e) {
        error = e.text();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    modMessage::MsgCritical(failure(QStringLiteral("không kiểm tra được tài khoản"), error));
    reject();
}

// Pictures of the window: it opens the workstation's database when nothing has.
CAD_REGISTER_FORM(frmLogin, {}, [](const forms::Args &) -> QWidget * {
    if (!gConnection.isOpen()) {
        const QString error = modGlobal::OpenConnection();
        if (!error.isEmpty())
            throw forms::FormError(error);
    }
    auto *w = new frmLogin;
    if (!w->Load()) {
        delete w;
        throw forms::FormError(QStringLiteral("Cửa sổ đăng nhập không nạp được."));
    }
    return w;
})
