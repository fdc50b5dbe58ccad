/*
 * Asks for the old password and the new one twice, and hands all three to modPass::Change, which
 * decides whether the change is made. Its answer steers the dialog: a non-empty text is shown as a
 * warning and the dialog stays open, while an empty one reports success and closes it. The form
 * registry creates the dialog without a parent, so the constructor falls back to the main window.
 */
#include "admin/frmPass.h"

#include "admin/modPass.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/MainHost.h"
#include "shared/WindowManagement.h"
#include "shared/modMessage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmPass::frmPass(QWidget *parent) : QDialog(parent ? parent : mainhost::mainWindow())
{
    setObjectName(QStringLiteral("frmPass"));
    setWindowTitle(QStringLiteral("Đổi mật khẩu"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const auto box = [this, form](const char *name, const QString &label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(200);
        form->addRow(label, e);
        return e;
    };
    txtPassOld = box("txtPassOld", QStringLiteral("Mật khẩu cũ :"));
    txtPass = box("txtPass", QStringLiteral("Mật khẩu mới :"));
    txtPassRe = box("txtPassRe", QStringLiteral("Gõ lại mật khẩu mới :"));
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdLogin = new QPushButton(QStringLiteral("&Lưu"), this);
    cmdLogin->setObjectName(QStringLiteral("cmdLogin"));
    // As the default button, it lets Enter in a password box save.
    cmdLogin->setDefault(true);
    cmdExit = new QPushButton(QStringLiteral("&Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    buttons->addWidget(cmdLogin);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);
    connect(cmdLogin, &QPushButton::clicked, this, [this] { cmdLogin_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPass::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the first show only, so a later show keeps the place the user gave it; the focus
    // goes to the old password every time.
    if (!m_placed) {
        m_placed = true;
        modHethong::CenterForm(this, false, true);
    }
    txtPassOld->setFocus();
}

void frmPass::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    if (QWidget *main = mainhost::mainWindow())
        main->activateWindow();
}

// Returns true only when the password was changed. After a refusal the three boxes keep their
// text.
bool frmPass::cmdLogin_Click()
{
    const QString refused = modPass::Change(txtPassOld->text(), txtPass->text(), txtPassRe->text());
    if (!refused.isEmpty()) {
        modMessage::MsgWarning(refused);
        return false;
    }
    ShowSuccess(QStringLiteral("Đổi thành công"));
    accept();
    // accept() hides the dialog without a close event, so closeEvent does not run and the main
    // window is activated here.
    if (QWidget *main = mainhost::mainWindow())
        main->activateWindow();
    return true;
}

CAD_REGISTER_FORM(frmPass, {}, [](const forms::Args &) { return new frmPass; })
