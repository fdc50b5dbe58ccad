/*
 * Gives tests a way to operate a dialog that blocks its caller: a timer callback is queued first
 * and fires inside the dialog's own event loop, where the senders can deliver keys and clicks to
 * it.
 */
#pragma once
// Answers a modal box offscreen: once the box is up, `act` runs on it.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vlxtest {

// Must be called before the blocking call; after 201 checks, 5 ms apart, it gives up silently
// without running act.
inline void whenModal(std::function<void(QWidget *)> act, int tries = 200)
{
    QTimer::singleShot(5, [act, tries] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible())
            act(w);
        else if (tries > 0)
            whenModal(act, tries - 1);
    });
}

inline void key(QWidget *w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

inline void mouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, QPoint pos = QPoint(5, 5))
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent ev(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &ev);
}

} // namespace vlxtest
