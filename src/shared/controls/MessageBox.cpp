/*
 * Asks the user a question in a modal box and returns a classic answer code, and moves plain text
 * to and from the clipboard. uniMsg tries the installed handler first, then the unattended path
 * that answers with safeAnswer, and last a real box that buildMessageBox makes and execMessageBox
 * runs. buttonsOf serves both to fill the box and to turn the pressed button back into a code, so
 * both calls need the same flags. The installed handler is the state the calls share.
 */
#include "shared/controls/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace controls {

namespace {
MessageHandler &handler()
{
    // Built on the first call, so a handler can be set before main without depending on the order
    // of static construction.
    static MessageHandler h;
    return h;
}

struct ButtonSet {
    QVector<QPair<QMessageBox::StandardButton, int>> buttons;
};

// The caption a set gives its button instead of the standard one.
QString ownCaption(int flags, QMessageBox::StandardButton b)
{
    // This set reuses the Yes button, so its answer is AnsYes although the caption differs.
    if ((flags & 7) == MsgReloadCancel && b == QMessageBox::Yes)
        return QStringLiteral("Nạp lại");
    return {};
}

// The order matters: buildMessageBox makes the first pair the default button.
ButtonSet buttonsOf(int flags)
{
    using SB = QMessageBox::StandardButton;
    switch (flags & 7) {
    case MsgOKCancel:
        return {{{SB::Ok, AnsOK}, {SB::Cancel, AnsCancel}}};
    case MsgAbortRetryIgnore:
        return {{{SB::Abort, AnsAbort}, {SB::Retry, AnsRetry}, {SB::Ignore, AnsIgnore}}};
    case MsgYesNoCancel:
        return {{{SB::Yes, AnsYes}, {SB::No, AnsNo}, {SB::Cancel, AnsCancel}}};
    case MsgYesNoButtons:
        return {{{SB::Yes, AnsYes}, {SB::No, AnsNo}}};
    case MsgRetryCancel:
        return {{{SB::Retry, AnsRetry}, {SB::Cancel, AnsCancel}}};
    case MsgReloadCancel:
        return {{{SB::Yes, AnsYes}, {SB::Cancel, AnsCancel}}};
    default:
        return {{{SB::Ok, AnsOK}}};
    }
}

// Vietnamese captions of the buttons.
QString captionOf(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok:
        return QStringLiteral("Đồng ý");
    case QMessageBox::Cancel:
        return QStringLiteral("Hủy bỏ");
    case QMessageBox::Yes:
        return QStringLiteral("Có");
    case QMessageBox::No:
        return QStringLiteral("Không");
    case QMessageBox::Abort:
        return QStringLiteral("Dừng");
    case QMessageBox::Retry:
        return QStringLiteral("Thử lại");
    case QMessageBox::Ignore:
        return QStringLiteral("Bỏ qua");
    default:
        return {};
    }
}

QMessageBox::Icon iconOf(int flags)
{
    // Icon and buttons share one number: 52 gives 52 & 0x70 = 48, the exclamation icon, and 52 & 7
    // = 4, Yes and No.
    switch (flags & 0x70) {
    case MsgIconStop:
        return QMessageBox::Critical;
    case MsgIconQuestion:
        return QMessageBox::Question;
    case MsgIconExclamation:
        return QMessageBox::Warning;
    case MsgIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}
} // namespace

int safeAnswer(int flags)
{
    switch (flags & 7) {
    case MsgOK:
        return AnsOK;
    case MsgAbortRetryIgnore:
        return AnsAbort;
    case MsgYesNoButtons:
        return AnsNo;
    default:
        return AnsCancel;
    }
}

MessageHandler setMessageHandler(MessageHandler h)
{
    MessageHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

QMessageBox *buildMessageBox(const QString &text, const QString &title, int flags, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setWindowTitle(title.isEmpty() ? QStringLiteral("Cadmostel") : title);
    box->setText(text);
    box->setIcon(iconOf(flags));
    const ButtonSet set = buttonsOf(flags);
    for (const auto &b : set.buttons) {
        QPushButton *btn = box->addButton(b.first);
        const QString own = ownCaption(flags, b.first);
        // Replacing the text leaves the button's standard code alone, which execMessageBox relies
        // on to find the answer.
        btn->setText(own.isEmpty() ? captionOf(b.first) : own);
    }
    box->setDefaultButton(set.buttons.first().first);
    return box;
}

int uniMsg(const QString &text, const QString &title, int flags, bool cp1258)
{
    Q_UNUSED(cp1258); // texts are Unicode throughout
    const MessageRequest req{text, title, flags};
    // Comes before any use of widgets, so a handler also works in a program without a
    // QApplication.
    if (handler())
        return handler()(req);
    if (QGuiApplication::platformName() == QLatin1String("offscreen") || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // Nobody can answer: the safe choice, never "Yes" to a delete.
        std::fprintf(stderr, "[message] %s: %s\n", qPrintable(title), qPrintable(text));
        return safeAnswer(flags);
    }
    // Null when no window of the program is active; the box then has no parent.
    QWidget *parent = QApplication::activeWindow();
    QMessageBox *box = buildMessageBox(text, title, flags, parent);
    const int answer = execMessageBox(box, flags);
    delete box;
    return answer;
}

int execMessageBox(QMessageBox *box, int flags)
{
    box->exec();
    // With no clicked button this is NoButton, which matches no pair, and the code falls through
    // to the Escape answer.
    const QMessageBox::StandardButton pressed = box->standardButton(box->clickedButton());
    for (const auto &b : buttonsOf(flags).buttons)
        if (b.first == pressed)
            return b.second;
    // Closed without a button: the answer of Escape.
    return (flags & 7) == MsgYesNoButtons ? AnsNo : (flags & 7) == MsgOK ? AnsOK : AnsCancel;
}

QString clipboardText()
{
    // The clipboard needs a GUI application; a console program gets an empty text here, and
    // setClipboardText does nothing.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    QString t = QGuiApplication::clipboard()->text();
    t.remove(QChar(0));
    return t;
}

void setClipboardText(const QString &text)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(text);
}

} // namespace controls
