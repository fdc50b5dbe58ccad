/*
 * Displays the start-up artwork for a minimum time and lets the starting code wait for that time
 * to pass. Timer1 runs from the constructor on and finishes by setting m_timeUp and then emitting
 * timeUp. The signal comes once, so waitTimeUp() looks at the flag first; a loop entered after the
 * signal would not be ended by it.
 */
#include "startup/frmSplash.h"

#include "shared/FormRegistry.h"
#include "shared/frmDropShadow.h"
#include "startup/FormLook.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

using look::px;

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(px(4500), px(3180));
    look::setBackground(this, QColor(0xF7, 0xF7, 0xF7));

    bmCadmostel = new QLabel(this);
    bmCadmostel->setObjectName(QStringLiteral("bmCadmostel"));
    lblDonviCQ = new QLabel(this);
    lblDonviCQ->setObjectName(QStringLiteral("lblDonviCQ"));
    lblDonvi = new QLabel(this);
    lblDonvi->setObjectName(QStringLiteral("lblDonvi"));
    m_branded = look::artworkLabels(bmCadmostel, lblDonviCQ, lblDonvi);
    // Presses on the labels must reach the window itself, or it could not be dragged by them.
    for (QLabel *l : {bmCadmostel, lblDonviCQ, lblDonvi})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ticks = 0;

    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        // The screen's own origin is added because a primary screen need not start at 0. With a
        // screen 1920 wide at x = 0 and a window 300 wide, x becomes 810.
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    Timer1.setInterval(10);
    connect(&Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer1.start();
}

void frmSplash::Timer1_Timer()
{
    // Ticks that find 0 to 60 only count, which takes m_ticks to 61; the next one stops the timer.
    if (m_ticks <= 60) {
        ++m_ticks;
        return;
    }
    Timer1.stop();
    m_timeUp = true;
    emit timeUp();
}

void frmSplash::waitTimeUp()
{
    if (m_timeUp)
        return;
    QEventLoop loop;
    connect(this, &frmSplash::timeUp, &loop, &QEventLoop::quit);
    loop.exec();
}

void frmSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    look::paintArtwork(p, rect(), m_branded);
}

void frmSplash::mousePressEvent(QMouseEvent *event)
{
    // Keeps the pointer's offset inside the frame. Pressed at (510, 420) with the frame at (500,
    // 400), it is (10, 20); a move to (600, 500) then puts the window at (590, 480).
    m_dragFrom = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void frmSplash::mouseMoveEvent(QMouseEvent *event)
{
    // The only way to move it: there is no caption bar.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragFrom);
}

void frmSplash::closeEvent(QCloseEvent *event)
{
    Timer1.stop();
    // The fade is decoration: an exception in it is dropped so that the close still goes through.
    try {
        if (isVisible()) {
            auto *fade = new fFadeRect;
            fade->setTransparentColor(QColor());
            fade->setForceFade(true);
            fade->setFadeStepSize(3);
            const QPoint at = mapToGlobal(QPoint(0, 0));
            fade->FadeRect(0, 0, at.x(), at.y(), width(), height(), grab());
        }
    } catch (...) {
    }
    QWidget::closeEvent(event);
}

CAD_REGISTER_FORM(frmSplash, {}, [](const forms::Args &) { return new frmSplash; })
