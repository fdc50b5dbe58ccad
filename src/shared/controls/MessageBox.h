#pragma once
#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

// The modal Unicode message box that the message routines use, with the
// classic flags and answer codes.
namespace controls {

// Buttons (flags & 7): 0 OK, 1 OK Cancel, 2 Abort Retry Ignore, 3 Yes No Cancel,
// 4 Yes No, 5 Retry Cancel, 6 "Nạp lại" (answered Yes) and Cancel. Icon: 16 stop, 32 question, 48 exclamation, 64 information.
enum MsgFlags {
    MsgOK = 0,
    MsgOKCancel = 1,
    MsgAbortRetryIgnore = 2,
    MsgYesNoCancel = 3,
    MsgYesNoButtons = 4,
    MsgRetryCancel = 5,
    MsgReloadCancel = 6,
    MsgIconStop = 16,
    MsgIconQuestion = 32,
    MsgIconExclamation = 48,
    MsgIconInformation = 64
};
// Answers: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
enum MsgAnswer { AnsOK = 1, AnsCancel = 2, AnsAbort = 3, AnsRetry = 4, AnsIgnore = 5, AnsYes = 6, AnsNo = 7 };

struct MessageRequest {
    QString text;
    QString title;
    int flags = 0;
};
using MessageHandler = std::function<int(const MessageRequest &)>;

// Answers boxes without showing them (tests, tools); an empty handler restores
// the real box. Returns the handler it replaces.
MessageHandler setMessageHandler(MessageHandler handler);

// Shows the box modally and returns the answer. On the offscreen platform
// with no handler set, nobody could answer: the text goes to the error output
// and the safe answer is returned.
int uniMsg(const QString &text, const QString &title, int flags, bool cp1258 = true);

// The answer that does nothing a user did not ask for: No, Cancel, Abort
// (OK when it is the only button).
int safeAnswer(int flags);

// The box as uniMsg shows it, not yet shown (for pictures of it).
QMessageBox *buildMessageBox(const QString &text, const QString &title, int flags, QWidget *parent = nullptr);
// Runs a box built so until it closes and returns its answer; closed without
// a button, the answer of Escape.
int execMessageBox(QMessageBox *box, int flags);

// The clipboard's Unicode text without NUL characters; "" when it holds none.
QString clipboardText();
void setClipboardText(const QString &text);

} // namespace controls
