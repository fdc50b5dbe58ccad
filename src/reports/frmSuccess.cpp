#include "reports/frmSuccess.h"

#include "shared/Globals.h"
#include "shared/frmDropShadow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

frmSuccess::frmSuccess(QWidget *parent)
    // A tip's kind of window: on top, and never the active one on any
    // platform, so keys typed while it shows go to the window typed in.
    : QDialog(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmSuccess"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setModal(false);
    // 2175 x 525 twips on the 96 dpi screen the notice was drawn for.
    setFixedSize(145, 35);
    // Its fill from the palette and its border painted (paintEvent): a style
    // sheet would restyle the label too, a cost paid at every save.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xCD, 0xE0, 0xF9));
    setPalette(colours);
    setAutoFillBackground(true);
    lblSuccess = new QLabel(gThamso, this);
    lblSuccess->setObjectName(QStringLiteral("lblSuccess"));
    lblSuccess->setFont(QFont(QStringLiteral("Arial"), 9));
    lblSuccess->setAlignment(Qt::AlignCenter);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(lblSuccess);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // A picture of the notice (keepOpen) holds it on screen.
    m_close = new QTimer(this);
    m_close->setSingleShot(true);
    m_close->setInterval(700);
    connect(m_close, &QTimer::timeout, this, [this] {
        if (!property("keepOpen").toBool())
            accept();
    });
}

frmSuccess::~frmSuccess()
{
    // A fade under way ends by itself, after the notice.
    if (m_fade && m_fade->isVisible())
        m_fade->setAttribute(Qt::WA_DeleteOnClose, true);
    else
        delete m_fade;
}

void frmSuccess::showNotice()
{
    // Shown anew even when still up: its 700 ms count again from now.
    if (isVisible())
        hide();
    show();
}

void frmSuccess::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shown again: its 700 ms count from now.
    m_close->start();
}

void frmSuccess::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(0x7A, 0x96, 0xBE));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void frmSuccess::done(int r)
{
    // A copy of the notice fades out after it has gone, even where the
    // desktop's fading effects are off.
    try {
        if (isVisible()) {
            // One fade per notice, shown again at each closing.
            if (!m_fade) {
                m_fade = new fFadeRect;
                m_fade->setAttribute(Qt::WA_DeleteOnClose, false);
                m_fade->setTransparentColor(QColor());
                m_fade->setForceFade(true);
                m_fade->setFadeStepSize(10);
            }
            fFadeRect *fade = m_fade;
            const QPoint at = mapToGlobal(QPoint(0, 0));
            if (m_picture.isNull() || m_pictureText != lblSuccess->text() || m_picture.deviceIndependentSize() != QSizeF(size())) {
                m_picture = grab();
                m_pictureText = lblSuccess->text();
            }
            fade->FadeRect(0, 0, at.x(), at.y(), width(), height(), m_picture);
        }
    } catch (...) {
    }
    QDialog::done(r);
}
