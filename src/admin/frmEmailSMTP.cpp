/*
 * Shows and edits the stored SMTP settings in a modal dialog. The constructor builds the boxes and
 * fills them from modEmail::ReadSettings; of a stored password it keeps just the fact that there
 * is one, in m_hasPassword. cmdSave_Click checks the boxes, collects them through boxes() and
 * hands them to modEmail::SaveSettings. The dialog closes after a successful save and stays open
 * with its contents after a refused or failed one.
 */
#include "admin/frmEmailSMTP.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/MainHost.h"
#include "shared/WindowManagement.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Without a parent, as in the registration at the end, the main window becomes the parent, so the
// modal dialog stays in front of it.
frmEmailSMTP::frmEmailSMTP(QWidget *parent) : QDialog(parent ? parent : mainhost::mainWindow())
{
    setObjectName(QStringLiteral("frmEmailSMTP"));
    setWindowTitle(QStringLiteral("Cấu hình gửi email"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    const auto box = [this](const char *name, QFormLayout *form, const QString &label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(260);
        form->addRow(label, e);
        return e;
    };

    auto *server = new QGroupBox(QStringLiteral("Cấu hình SMTP"), this);
    auto *serverForm = new QFormLayout(server);
    txtServer = box("txtServer", serverForm, QStringLiteral("Máy chủ :"));
    txtPort = box("txtPort", serverForm, QStringLiteral("Cổng :"));
    // The validator restrains typing but lets unfinished input stand, such as an empty box or 0,
    // and it does not check setText. That is why cmdSave_Click tests the range again.
    txtPort->setValidator(new QIntValidator(1, 65535, txtPort));
    txtUser = box("txtUser", serverForm, QStringLiteral("Tài khoản :"));
    txtPass = box("txtPass", serverForm, QStringLiteral("Mật khẩu :"));
    txtPass->setEchoMode(QLineEdit::Password);
    chkSSL = new QCheckBox(QStringLiteral("Sử dụng SSL"), this);
    chkSSL->setObjectName(QStringLiteral("chkSSL"));
    chkSSL->setToolTip(QStringLiteral("Không đánh dấu: kết nối thường rồi bắt buộc chuyển sang bảo mật (STARTTLS)."));
    serverForm->addRow(QString(), chkSSL);
    lblPassStore = new QLabel(this);
    lblPassStore->setObjectName(QStringLiteral("lblPassStore"));
    lblPassStore->setWordWrap(true);
    serverForm->addRow(QString(), lblPassStore);
    layout->addWidget(server);

    auto *sender = new QGroupBox(QStringLiteral("Thông tin người gửi"), this);
    auto *senderForm = new QFormLayout(sender);
    txtName = box("txtName", senderForm, QStringLiteral("Tên người gửi :"));
    txtEmail = box("txtEmail", senderForm, QStringLiteral("Email người gửi :"));
    layout->addWidget(sender);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdSave = new QPushButton(QStringLiteral("&Lưu"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    cmdExit = new QPushButton(QStringLiteral("&Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    modEmail::PassStore store = modEmail::PassStore::None;
    const modEmail::Settings s = modEmail::ReadSettings(&store);
    txtServer->setText(s.server);
    // A port of 0 or less counts as not set and leaves the box empty, so a save asks for it.
    txtPort->setText(s.port > 0 ? QString::number(s.port) : QString());
    txtUser->setText(s.user);
    chkSSL->setChecked(s.ssl);
    txtName->setText(s.name);
    txtEmail->setText(s.email);
    // Set before showPassStore runs, because that method reads it to decide on the placeholder.
    m_hasPassword = store != modEmail::PassStore::None;
    showPassStore(store);
}

// Tells the user where the password is kept, or would be kept if none is stored yet. With None the
// answer depends on whether the machine has a secret store; a password already stored is reported
// by its actual place.
void frmEmailSMTP::showPassStore(modEmail::PassStore store)
{
    if (m_hasPassword)
        txtPass->setPlaceholderText(QStringLiteral("(đã lưu; để trống để giữ nguyên)"));
    const bool secretStore = store == modEmail::PassStore::SecretStore ||
                             (store == modEmail::PassStore::None && modEmail::SecretStoreAvailable());
    lblPassStore->setText(secretStore
                              ? QStringLiteral("Mật khẩu được giữ trong kho bí mật của máy.")
                              : QStringLiteral("Máy không có kho bí mật: mật khẩu được giữ trong tệp cấu hình "
                                               "của máy, chỉ tài khoản của bạn đọc được."));
}

// Trims every text, the password included. cmdSave_Click uses it both to compare with the stored
// connection and to save, so the comparison sees the same values that would be stored.
modEmail::Settings frmEmailSMTP::boxes() const
{
    modEmail::Settings s;
    s.server = txtServer->text().trimmed();
    s.port = txtPort->text().trimmed().toInt();
    s.user = txtUser->text().trimmed();
    s.password = txtPass->text().trimmed();
    s.ssl = chkSSL->isChecked();
    s.name = txtName->text().trimmed();
    s.email = txtEmail->text().trimmed();
    return s;
}

void frmEmailSMTP::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred at the first show; a later show leaves the window where the user put it.
    if (!m_placed) {
        m_placed = true;
        modHethong::CenterForm(this, false, true);
    }
}

bool frmEmailSMTP::cmdSave_Click()
{
    // The rows follow the order of the boxes on screen, so the first warning is about the topmost
    // empty box, which then gets the focus.
    const struct {
        QLineEdit *box;
        const char16_t *warning;
    } checks[] = {
        {txtServer, u"Chưa nhập máy chủ."},
        {txtPort, u"Chưa nhập cổng."},
        {txtUser, u"Chưa nhập tài khoản."},
        {txtPass, u"Chưa nhập mật khẩu."},
        {txtName, u"Chưa nhập tên người gửi."},
        {txtEmail, u"Chưa nhập email người gửi."},
    };
    // The stored password serves only the server, port and account it was saved with.
    const bool keepsPassword = m_hasPassword && !modEmail::ConnectionChanged(boxes());
    for (const auto &c : checks) {
        // An empty password box may pass here. boxes() then carries an empty password to
        // SaveSettings, which stands for keeping the stored one.
        if (c.box == txtPass && keepsPassword)
            continue;
        if (c.box->text().trimmed().isEmpty()) {
            QString warning = QString::fromUtf16(c.warning);
            // Example: a password is stored, the port is changed from 587 to 465 and the password
            // box is empty. The plain warning alone would puzzle a user who has already saved a
            // password, so the reason is added.
            if (c.box == txtPass && m_hasPassword)
                warning += QStringLiteral("\r\nMáy chủ, cổng hoặc tài khoản đã đổi: mật khẩu đã lưu không được gửi tới "
                                          "máy chủ mới, hãy nhập lại mật khẩu.");
            modMessage::MsgWarning(warning);
            c.box->setFocus();
            return false;
        }
    }
    // Tests the untrimmed texts, so a line break at the very end is refused too, although boxes()
    // would cut it off. In line-based formats such as mail headers a line break starts a new
    // entry.
    const auto lineBreak = [](const QString &s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); };
    if (lineBreak(txtServer->text()) || lineBreak(txtUser->text()) || lineBreak(txtName->text()) ||
        lineBreak(txtEmail->text())) {
        modMessage::MsgWarning(QStringLiteral("Cấu hình gửi email không được chứa dấu xuống dòng."));
        return false;
    }
    // toInt gives 0 for text that is no number or does not fit an int, so such input fails the
    // lower bound; 70000 converts and fails the upper one.
    const int port = txtPort->text().trimmed().toInt();
    if (port < 1 || port > 65535) {
        modMessage::MsgWarning(QStringLiteral("Cổng phải là số từ 1 đến 65535."));
        txtPort->setFocus();
        return false;
    }
    const modEmail::Saved saved = modEmail::SaveSettings(boxes());
    // A failure without its own text is reported with the path of the settings file.
    if (!saved.ok) {
        modMessage::MsgCritical((saved.error.isEmpty() ? QStringLiteral("Không ghi được tệp cấu hình %1.").arg(modDeclares::iniPath())
                                                       : saved.error)
                                + QStringLiteral(" Cấu hình gửi email chưa được lưu đủ."));
        return false;
    }
    ShowSuccess(QStringLiteral("Lưu xong"));
    accept();
    return true;
}

CAD_REGISTER_FORM(frmEmailSMTP, {}, [](const forms::Args &) { return new frmEmailSMTP; })
