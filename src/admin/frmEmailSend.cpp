/*
 * Composes one mail and sends it from a worker thread while the window stays usable. GuiEmail
 * checks the input, copies the message and the settings and starts the thread; progress returns as
 * queued calls, and the end of the thread leads to sendDone on the window's thread. A non-null
 * m_thread is the busy flag that blocks closing, Escape and a second send. The shared m_control
 * carries a cancel request to the worker, and the destructor waits for the worker before the
 * window goes away.
 */
#include "admin/frmEmailSend.h"

#include "admin/frmEmailSMTP.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/modFiles.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

frmEmailSend::frmEmailSend(QWidget *parent) : QDialog(parent ? parent : mainhost::mainWindow())
{
    setObjectName(QStringLiteral("frmEmailSend"));
    setWindowTitle(QStringLiteral("Gửi email"));
    setModal(true);
    resize(620, 520);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const auto line = [this, form](const char *name, const QString &label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        form->addRow(label, e);
        return e;
    };
    txtTo = line("txtTo", QStringLiteral("Email cần gửi tới :"));
    txtCc = line("txtCc", QStringLiteral("Cc :"));
    txtSubject = line("txtSubject", QStringLiteral("Tiêu đề :"));
    txtMessage = new QPlainTextEdit(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    form->addRow(QStringLiteral("Nội dung :"), txtMessage);
    layout->addLayout(form, 3);

    auto *files = new QHBoxLayout;
    files->addWidget(new QLabel(QStringLiteral("File đính kèm :"), this));
    files->addStretch(1);
    const auto tool = [this, files](const char *name, const QString &tip, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setIcon(style()->standardIcon(icon));
        files->addWidget(b);
        return b;
    };
    cmdAdd = tool("cmdAdd", QStringLiteral("Thêm file"), QStyle::SP_FileDialogNewFolder);
    cmdDel = tool("cmdDel", QStringLiteral("Xóa file"), QStyle::SP_TrashIcon);
    layout->addLayout(files);
    Grid = new bmSheet(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    layout->addWidget(Grid, 2);

    prgSend = new QProgressBar(this);
    prgSend->setObjectName(QStringLiteral("prgSend"));
    prgSend->setRange(0, 100);
    prgSend->setVisible(false);
    layout->addWidget(prgSend);

    auto *buttons = new QHBoxLayout;
    cmdSetting = new QPushButton(QStringLiteral("&Cấu hình"), this);
    cmdSetting->setObjectName(QStringLiteral("cmdSetting"));
    buttons->addWidget(cmdSetting);
    buttons->addStretch(1);
    cmdSend = new QPushButton(QStringLiteral("&Gửi"), this);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    cmdCancel = new QPushButton(QStringLiteral("&Hủy gửi"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setVisible(false);
    cmdExit = new QPushButton(QStringLiteral("&Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    buttons->addWidget(cmdSend);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);

    connect(cmdAdd, &QToolButton::clicked, this, [this] {
        const QString path = modFiles::ShowOpenDialog(this, QStringLiteral("All files (*.*)|*.*"), 0, QStringLiteral("Attach file"));
        if (!path.isEmpty())
            AddFile(path);
    });
    connect(cmdDel, &QToolButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdSetting, &QPushButton::clicked, this, [this] {
        // exec() blocks until the settings window closes. GuiEmail reads the settings afresh for
        // each send, so a change made here applies to the next one.
        frmEmailSMTP w(this);
        w.exec();
    });
    connect(cmdSend, &QPushButton::clicked, this, [this] { GuiEmail(); });
    // Cancelling just raises a flag for the worker. The window stays busy until the thread has
    // ended, and the button is disabled meanwhile to show that the request was taken; SetBusy
    // enables it again for the next send.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        if (m_control)
            m_control->cancel = true;
        cmdCancel->setEnabled(false);
    });
    connect(cmdExit, &QPushButton::clicked, this, &frmEmailSend::reject);

    // The columns must exist before AddFile can write cells, so the grid is set up before the
    // window is handed to a caller.
    SetupGrid();
    txtTo->setText(gThamso);
}

frmEmailSend::~frmEmailSend()
{
    // The worker posts to this window; it must end first.
    if (m_thread) {
        // m_control is set whenever m_thread is, so it needs no test of its own. Raising the flag
        // before the wait asks the worker to stop early instead of finishing the whole send.
        m_control->cancel = true;
        m_thread->wait();
        // The finished handler is queued to this window and does not run during the wait, so the
        // thread object has to be deleted here.
        delete m_thread;
    }
}

void frmEmailSend::SetupGrid()
{
    using S = bmSheet;
    // The columns are added in the order of the enum colStt to colSize, which counts from 1. A
    // column added or moved here needs the same change there.
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Đường dẫn"), S::AlignLeft, 100, false, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tên file"), S::AlignLeft, 192, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Kích thước"), S::AlignRight, 100, true, S::KindFixedText);
}

QString frmEmailSend::SizeText(qint64 bytes)
{
    // Three decimals, a half to the even digit (the default rounding mode).
    const double mb = std::nearbyint(double(bytes) / 1024.0 / 1024.0 * 1000.0) / 1000.0;
    // Fifteen significant digits in 'g' format drop trailing zeros: 1572864 bytes give "1.5 MB"
    // and not "1.500 MB". A file of 100 bytes rounds down to "0 MB".
    return QString::number(mb, 'g', 15) + QStringLiteral(" MB");
}

void frmEmailSend::AddFile(const QString &path)
{
    // Rows count from 1, so the new row's index is also its number in the first column. Duplicates
    // are not looked for: a file picked twice gets two rows, and both paths go into the message.
    const int r = Grid->AddRow();
    Grid->setCellText(r, colStt, QString::number(r));
    Grid->setCellText(r, colPath, path);
    Grid->setCellText(r, colName, QFileInfo(path).fileName());
    Grid->setCellText(r, colSize, SizeText(modFiles::GetFileSize(path)));
}

void frmEmailSend::cmdDel_Click()
{
    const int r = Grid->Row();
    // Outside 1 to Rows() there is no current row to delete, which is also the case in an empty
    // grid.
    if (r < 1 || r > Grid->Rows()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn file cần xóa."));
        return;
    }
    Grid->RemoveRow(r);
    // Closes the gap in the numbering: after row 2 of 4 is removed, the rows numbered 1, 3, 4
    // become 1, 2, 3.
    for (int i = 1; i <= Grid->Rows(); ++i)
        Grid->setCellText(i, colStt, QString::number(i));
}

void frmEmailSend::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        modHethong::CenterForm(this, false, true);
    }
}

void frmEmailSend::closeEvent(QCloseEvent *event)
{
    if (isBusy()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject() on a visible dialog, which clears the grid again; that is
    // harmless on an empty one.
    Grid->ClearRows();
    QDialog::closeEvent(event);
    if (QWidget *main = mainhost::mainWindow())
        main->activateWindow();
}

// The exit button, Escape and QDialog::closeEvent all come through here, so the busy test covers
// each of them. The attachments are dropped; the text boxes are left as they are.
void frmEmailSend::reject()
{
    // Escape during a send does not walk away from it; Cancel stops it.
    if (isBusy())
        return;
    Grid->ClearRows();
    QDialog::reject();
}

// Calls must come in pairs, true from GuiEmail and false from sendDone, because Qt keeps override
// cursors on a stack. The text boxes stay enabled: the worker has its own copy of the message, so
// typing during a send does not alter it.
void frmEmailSend::SetBusy(bool busy)
{
    for (QWidget *w : {static_cast<QWidget *>(cmdSetting), static_cast<QWidget *>(cmdSend),
                       static_cast<QWidget *>(cmdExit), static_cast<QWidget *>(cmdAdd), static_cast<QWidget *>(cmdDel)})
        w->setEnabled(!busy);
    cmdCancel->setVisible(busy);
    cmdCancel->setEnabled(busy);
    prgSend->setVisible(busy);
    prgSend->setValue(0);
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool frmEmailSend::GuiEmail()
{
    if (isBusy())
        return false;
    txtMessage->setFocus();
    const struct {
        QWidget *box;
        QString text;
        const char16_t *warning;
    } checks[] = {
        {txtSubject, txtSubject->text(), u"Chưa nhập tiêu đề."},
        {txtTo, txtTo->text(), u"Chưa nhập email cần gửi tới."},
        {txtMessage, txtMessage->toPlainText(), u"Chưa nhập nội dung."},
    };
    for (const auto &c : checks) {
        if (c.text.trimmed().isEmpty()) {
            modMessage::MsgWarning(QString::fromUtf16(c.warning));
            c.box->setFocus();
            return false;
        }
    }
    // The message is copied out of the widgets here, on the window's thread, since widgets must
    // not be touched from the worker.
    modEmail::Message m;
    m.to = txtTo->text();
    m.cc = txtCc->text();
    m.subject = txtSubject->text();
    m.body = txtMessage->toPlainText();
    for (int r = 1; r <= Grid->Rows(); ++r)
        m.attachments << Grid->CellText(r, colPath);
    const modEmail::Settings settings = modEmail::ReadSettings();
    // Everything that can be checked here is, so nothing goes out half-made.
    if (const QString refused = modEmail::CheckBeforeSend(settings, m); !refused.isEmpty()) {
        modMessage::MsgWarning(refused);
        return false;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn gửi email không?")))
        return false;

    SetBusy(true);
    m_control = std::make_shared<modEmail::SendControl>();
    // The worker writes the result and the finished handler reads it after the thread has ended,
    // so it needs no lock. Shared ownership keeps it alive for both.
    auto result = std::make_shared<modEmail::SendResult>();
    // Starting at -1 makes the first report differ from the last one even when it is 0 percent.
    auto lastPercent = std::make_shared<int>(-1);
    // Posts a step only when the whole percentage changes, which keeps the event queue short. Of
    // 2000000 bytes, 50000 give 2; 59999 still give 2 and are dropped; 60000 give 3 and are
    // posted. The product is computed in 64 bits before the cast to int, and a total of 0 is not
    // divided by.
    m_control->progress = [this, lastPercent](qint64 sent, qint64 total) {
        const int percent = total > 0 ? int(sent * 100 / total) : 0;
        if (percent == *lastPercent)
            return;
        *lastPercent = percent;
        // The bar may only be changed on the window's thread, hence the queued call. Calls still
        // pending when the window is destroyed are discarded with it.
        QMetaObject::invokeMethod(this, [this, percent] { prgSend->setValue(percent); }, Qt::QueuedConnection);
    };
    // Everything is captured by value, so the worker reads no member of the window, and its copy
    // of the shared pointer keeps the control alive while Send uses the raw one.
    m_thread = QThread::create([settings, m, control = m_control, result] { *result = modEmail::Send(settings, m, control.get()); });
    // Connected before start() so that even a very short send is noticed. m_thread is cleared
    // before sendDone, because the message boxes there run an event loop and the window must no
    // longer count as busy. deleteLater is used since the thread object is the sender of this very
    // signal.
    connect(m_thread, &QThread::finished, this, [this, m, result] {
        m_thread->deleteLater();
        m_thread = nullptr;
        m_control.reset();
        sendDone(m, *result);
    });
    m_thread->start();
    return true;
}

void frmEmailSend::sendDone(const modEmail::Message &m, const modEmail::SendResult &r)
{
    // Ends the busy state first, so the messages below appear with the normal cursor and enabled
    // buttons.
    SetBusy(false);
    if (!r.ok) {
        // The message stays as it was for another try.
        modMessage::MsgCritical(r.error);
        emit sendFinished(false);
        return;
    }
    // The log note reads "subject → recipients", followed by "; Cc: ..." and "; 2 file đính kèm"
    // when there are copies or attachments. It is cut to 500 characters when it is written.
    QString note = m.subject.trimmed() + QStringLiteral(" → ") + modEmail::ParseAddresses(m.to).join(QStringLiteral(", "));
    if (const QStringList cc = modEmail::ParseAddresses(m.cc); !cc.isEmpty())
        note += QStringLiteral("; Cc: ") + cc.join(QStringLiteral(", "));
    if (!m.attachments.isEmpty())
        note += QStringLiteral("; %1 file đính kèm").arg(m.attachments.size());
    // The server has the message: a log that cannot be written must not make
    // the window look unsent, or the user would send it a second time.
    try {
        modHethong::GhiNhatky(windowTitle(), QStringLiteral("Gửi"), note.left(500));
        ShowSuccess(QStringLiteral("Đã gửi xong"));
    } catch (const std::exception &e) {
        modMessage::MsgInfo(QStringLiteral("Đã gửi xong, nhưng không ghi được nhật ký: %1").arg(QString::fromUtf8(e.what())));
    }
    Grid->ClearRows();
    // The dialog is accepted before the signal goes out, so a listener finds it already finished.
    accept();
    emit sendFinished(true);
}

CAD_REGISTER_FORM(frmEmailSend, {}, [](const forms::Args &) { return new frmEmailSend; })
