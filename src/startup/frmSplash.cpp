#include "startup/frmSplash.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/frmDropShadow.h"
#include "startup/FormLook.h"
#include "startup/modLogin.h"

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
    bmCadmostel->setFont(look::arial(9.75, true));
    bmCadmostel->setAlignment(Qt::AlignCenter);
    bmCadmostel->setGeometry(px(120), px(2580), px(4260), px(300));
    lblDonviCQ = new QLabel(this);
    lblDonviCQ->setObjectName(QStringLiteral("lblDonviCQ"));
    lblDonviCQ->setFont(look::tahoma(9));
    lblDonviCQ->setAlignment(Qt::AlignCenter);
    lblDonviCQ->setGeometry(px(120), px(720), px(4260), px(270));
    lblDonvi = new QLabel(this);
    lblDonvi->setObjectName(QStringLiteral("lblDonvi"));
    lblDonvi->setFont(look::tahoma(9, true));
    lblDonvi->setAlignment(Qt::AlignCenter);
    lblDonvi->setWordWrap(true);
    lblDonvi->setGeometry(px(120), px(990), px(4260), px(420));
    for (QLabel *l : {bmCadmostel, lblDonviCQ, lblDonvi})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);

    QPalette pal = bmCadmostel->palette();
    pal.setColor(QPalette::WindowText, look::productColour());
    bmCadmostel->setPalette(pal);
    // Without branding: the alternative picture and no product label.
    m_branded = !profile().AnThuonghieu();
    bmCadmostel->setVisible(m_branded);
    m_ticks = 0;
    lblDonvi->setText(gDonvi.toUpper());
    lblDonviCQ->setText(gDonviCQ.toUpper());
    bmCadmostel->setText(gTieude);

    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    Timer1.setInterval(10);
    connect(&Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer1.start();
}

void frmSplash::Timer1_Timer()
{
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
