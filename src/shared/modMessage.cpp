#include "shared/modMessage.h"

#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/controls/MessageBox.h"
#include "shared/frmWaiting.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace modMessage {

namespace {
void restoreDefaultPointer()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

QPointer<frmWaiting> &waiting()
{
    static QPointer<frmWaiting> w;
    return w;
}

// Hides the notice once the program is back in its event loop, so work that
// shows it again at once (trees built one after another) keeps one notice up
// instead of hiding and drawing it each time.
QTimer *pendingHide()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [] {
            if (waiting())
                waiting()->hide();
        });
    }
    return timer;
}

// The box over everything: the waiting notice, which stays on top of the
// program's windows, would hide it, so it is hidden while the box is open and
// shown again once the box has closed.
int boxOnTop(const QString &text, int flags)
{
    const QPointer<frmWaiting> notice = waiting();
    const bool wasShown = notice && notice->isVisible() && !pendingHide()->isActive();
    if (notice && notice->isVisible()) {
        pendingHide()->stop();
        notice->hide();
    }
    const int answer = controls::uniMsg(text, gTieude, flags, true);
    if (wasShown && notice) {
        notice->show();
        notice->raise();
    }
    return answer;
}

} // namespace

bool MsgYesNo(const QString &text)
{
    restoreDefaultPointer();
    const int answer = boxOnTop(text, controls::MsgYesNoButtons | controls::MsgIconQuestion);
    QCoreApplication::processEvents();
    return answer == controls::AnsYes;
}

int MsgYesNoCancel(const QString &text)
{
    restoreDefaultPointer();
    const int answer = boxOnTop(text, controls::MsgYesNoCancel | controls::MsgIconQuestion);
    QCoreApplication::processEvents();
    return answer;
}

bool MsgReload(const QString &text)
{
    restoreDefaultPointer();
    const int answer = boxOnTop(text, controls::MsgReloadCancel | controls::MsgIconExclamation);
    QCoreApplication::processEvents();
    return answer == controls::AnsYes;
}

void MsgCritical(const QString &text, bool)
{
    restoreDefaultPointer();
    boxOnTop(text, controls::MsgIconStop);
}

void MsgInfo(const QString &text, bool)
{
    boxOnTop(text, controls::MsgIconInformation);
}

void MsgWarning(const QString &text, bool)
{
    boxOnTop(text, controls::MsgIconExclamation);
}

bool ShowWaiting()
{
    try {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return false;
        QWidget *owner = mainhost::mainWindow();
        const bool stillUp = pendingHide()->isActive() && waiting() && waiting()->parentWidget() == owner
                             && waiting()->isVisible();
        pendingHide()->stop();
        if (stillUp)
            return false;
        if (!waiting() || waiting()->parentWidget() != owner) {
            delete waiting();
            waiting() = new frmWaiting(owner);
        }
        waiting()->show();
        waiting()->raise();
        QCoreApplication::processEvents();
        return true;
    } catch (...) {
    }
    return false;
}

void HideWaiting()
{
    try {
        if (waiting() && waiting()->isVisible()) {
            pendingHide()->start();
            return;
        }
        QCoreApplication::processEvents();
    } catch (...) {
    }
}

bool isWaitingShown()
{
    return waiting() && waiting()->isVisible() && !pendingHide()->isActive();
}

} // namespace modMessage
