/*
 * Drives the main window's progress bar, status label, pointer and waiting notice as one display.
 * ShowProgress sets them up, StepProgress moves the bar and now and then lets events run, and
 * HideProgress resets them. The flag and timer are shared by the whole program, and shows are not
 * counted, so one HideProgress ends the display however many shows came before.
 */
#include "shared/modFillbar.h"

#include "shared/MainHost.h"
#include "shared/modMessage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <limits>

namespace modFillbar {

namespace {
bool &showing()
{
    static bool s = false;
    return s;
}

// The bar is drawn and the window kept answering a few dozen times a second:
// handling the events at every step of a long job costs more than the step.
QElapsedTimer &sinceEvents()
{
    static QElapsedTimer t;
    return t;
}
constexpr qint64 kEventsEveryMs = 40;
} // namespace

void ShowProgress(qint32 count, const QString &status)
{
    if (count == 0)
        return;
    if (QWidget *main = mainhost::mainWindow())
        main->setCursor(Qt::WaitCursor);
    if (mainhost::ProgressBar *bar = mainhost::progressBar()) {
        bar->setVisible(true);
        bar->setMax(count);
        bar->setMin(0);
        bar->setValue(0);
    }
    if (QLabel *label = mainhost::boxStatus())
        label->setText(status);
    showing() = true;
    modMessage::ShowWaiting();
    sinceEvents().start();
}

void StepProgress(qint32 step)
{
    if (mainhost::ProgressBar *bar = mainhost::progressBar()) {
        // Added in 64 bits, so a sum past the 32-bit range is clamped instead of overflowing.
        const qint64 sum = qint64(bar->Value()) + step;
        bar->setValue(qint32(std::clamp<qint64>(sum, std::numeric_limits<qint32>::min(),
                                                std::numeric_limits<qint32>::max())));
    }
    QElapsedTimer &t = sinceEvents();
    // An unstarted timer counts as due. Handlers may run inside processEvents, so callers must
    // expect re-entry; restarting afterwards leaves their time out of the 40 ms.
    if (!t.isValid() || t.elapsed() >= kEventsEveryMs) {
        QCoreApplication::processEvents();
        t.start();
    }
}

void HideProgress()
{
    if (mainhost::ProgressBar *bar = mainhost::progressBar()) {
        bar->setVisible(false);
        bar->setMin(0);
        bar->setValue(0);
    }
    if (QLabel *label = mainhost::boxStatus())
        label->clear();
    if (QWidget *main = mainhost::mainWindow())
        main->unsetCursor();
    showing() = false;
    modMessage::HideWaiting();
}

bool isShowing()
{
    return showing();
}

Progress::Progress(qint32 count, const QString &status)
{
    ShowProgress(count, status);
}

Progress::~Progress()
{
    HideProgress();
}

} // namespace modFillbar
