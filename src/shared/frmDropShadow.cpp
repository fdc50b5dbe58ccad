/*
 * Paints translucent black strips beside a window and fades out copies of a screen area. setShadow
 * puts an event filter on the owner, whose moves and resizes then reach drawFor; that rebuilds the
 * picture if asked and places the strip for paintEvent. The strip's setters only store values, so
 * size, type and offsets belong before setShadow. FadeRect takes its copy, shows it and starts the
 * timer, and tick lowers m_alpha until the widget closes. Both widgets delete themselves on close.
 */
#include "shared/frmDropShadow.h"

#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <stdexcept>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#include <cstdlib>
#endif

namespace {
constexpr Qt::WindowFlags kOverlayFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                          | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint;

// Halves to even, as the strip sizes are taken.
int roundEven(double v)
{
    // Relies on the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v));
}
} // namespace

namespace effects {

bool Composited()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true; // Wayland, and the platforms without a screen, compose every window
#if QT_CONFIG(xcb)
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    // The manager of the program's screen owns the selection _NET_WM_CM_S<screen>.
    char *host = nullptr;
    int display = 0, screen = 0;
    // A null name makes xcb read DISPLAY; when that cannot be parsed, screen 0 is assumed.
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    // A failed request gives a null reply, which counts as no manager.
    const bool held = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return held;
#else
    return false;
#endif
}

} // namespace effects

frmDropShadow::frmDropShadow(QWidget *parent) : QWidget(parent, kOverlayFlags)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmDropShadow"));
}

void frmDropShadow::setShadow(QWidget *owner)
{
    if (m_owner)
        m_owner->removeEventFilter(this);
    // A null owner just ends the following: the strip keeps its last picture and place. Nothing
    // here shows the strip; the filter does so at the owner's next Show event.
    m_owner = owner;
    if (!owner)
        return;
    owner->installEventFilter(this);
    drawFor(ownerRect(), true);
}

QRect frmDropShadow::ownerRect() const
{
    return m_owner ? m_owner->frameGeometry() : QRect();
}

QImage frmDropShadow::buildPicture(int type, int w, int h)
{
    if (w <= 0 || h <= 0)
        return {};
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    if (type == 0) {
        // Right strip: fades out to the right and, in its top W lines, upwards.
        for (int r = 0; r < h; ++r) {
            // With w = 5 the top lines get d = 51, 102, 153, 204, 255; a full line then runs 255,
            // 204, 153, 102, 51.
            const int d = r < w ? ((r + 1) * 255) / w : 255;
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(r));
            for (int k = 0; k < w; ++k)
                line[k] = qRgba(0, 0, 0, ((w - k) * d) / w);
        }
    } else {
        // Bottom strip: fades out downwards and over H pixels at both ends.
        for (int k = 0; k < w; ++k) {
            // With h = 5 the columns rise 0, 51, 102, 153, 204, stay at 255 and end 204, 153, 102,
            // 51. j counts up from the bottom line, which is therefore clear.
            const int c = k < h ? (k * 255) / h : (k >= w - h ? ((w - k) * 255) / h : 255);
            for (int j = 0; j < h; ++j) {
                auto *line = reinterpret_cast<QRgb *>(img.scanLine(h - 1 - j));
                line[k] = qRgba(0, 0, 0, (c * j) / h);
            }
        }
    }
    return img;
}

void frmDropShadow::drawFor(const QRect &r, bool rebuild)
{
    const int s = m_size;
    if (rebuild) {
        int w = 0, h = 0;
        if (m_type == 0) {
            w = s;
            // For an owner 100 high, size 5 and no offset, h = 95: the strip starts 5 below the
            // owner's top, so its picture ends level with the bottom edge.
            h = roundEven(r.height() - double(m_dyTop) - s);
        } else {
            w = roundEven(r.width() - double(m_dxLeft));
            h = s;
        }
        m_picture = buildPicture(m_type, w, h);
    }
    // The bottom strip starts s further right and so runs s past the owner's right edge, filling
    // the corner.
    if (m_type == 0)
        setGeometry(r.x() + r.width(), r.y() + s + int(m_dyTop), s, std::max(r.height(), 1));
    else
        setGeometry(r.x() + s + int(m_dxLeft), r.y() + r.height(), std::max(r.width(), 1), s);
    update();
}

bool frmDropShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner) {
        switch (event->type()) {
        case QEvent::Move:
            drawFor(ownerRect(), false);
            break;
        case QEvent::Resize:
            drawFor(ownerRect(), true);
            break;
        case QEvent::Show:
            show();
            break;
        case QEvent::Hide:
            hide();
            break;
        case QEvent::Close:
            close();
            break;
        default:
            break;
        }
    }
    // The base class returns false, so the owner still gets the event. close() deletes through the
    // event loop, so the object is still alive here.
    return QWidget::eventFilter(watched, event);
}

void frmDropShadow::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(96.0 / 255.0);
    p.drawImage(0, 0, m_picture);
}

// ----- fFadeRect -----

// A tool tip is never activated: were the copy the active window, the next
// dialog would take it as its parent and go when the copy deletes itself.
fFadeRect::fFadeRect(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                          | Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fFadeRect"));
    m_transparent = QApplication::palette().color(QPalette::Button);
}

bool fFadeRect::FadeEffectsSelected()
{
    return QApplication::isEffectEnabled(Qt::UI_FadeMenu) || QApplication::isEffectEnabled(Qt::UI_FadeTooltip);
}

void fFadeRect::setFadeStepSize(int step)
{
    // A step of 0 would never bring m_alpha down, and the fade would not end.
    if (step < 1 || step > 255)
        throw std::invalid_argument("FadeStepSize must be between 1 and 255.");
    m_step = step;
}

void fFadeRect::FadeRect(int srcLeft, int srcTop, int left, int top, int width, int height, const QPixmap &source)
{
    // ForceFade overrides the desktop's setting but not the lack of composition. This close also
    // deletes the widget, so the caller cannot use it again.
    if ((!m_force && !FadeEffectsSelected()) || !effects::Composited()) {
        close();
        return;
    }
    if (!source.isNull()) {
        // The whole picture is shared, not copied.
        const bool whole = srcLeft == 0 && srcTop == 0 && QSize(width, height) == source.size();
        m_copy = whole ? source : source.copy(srcLeft, srcTop, width, height);
    } else if (QScreen *s = QGuiApplication::primaryScreen()) {
        // Taken before show(), or the widget could end up in its own picture.
        m_copy = s->grabWindow(0, srcLeft, srcTop, width, height);
    }
    // setMask detaches the shared pixmap, so the caller's picture keeps its pixels.
    if (m_transparent.isValid() && !m_copy.isNull())
        m_copy.setMask(m_copy.createMaskFromColor(m_transparent, Qt::MaskInColor));
    setGeometry(left, top, width, height);
    // A second call during a fade starts again from full opacity, while m_ticks goes on counting.
    m_alpha = 255;
    setWindowOpacity(1.0);
    show();
    raise();
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &fFadeRect::tick);
    }
    m_timer->start(25);
}

void fFadeRect::tick()
{
    ++m_ticks;
    // With the default step 15, 17 ticks bring 255 to 0 and the 18th closes, after about 450 ms. A
    // remainder below the step is dropped: step 100 goes 155, 55, closed.
    if (m_alpha < m_step) {
        if (m_timer)
            m_timer->stop();
        close();
        return;
    }
    m_alpha -= m_step;
    setWindowOpacity(m_alpha / 255.0);
    update();
}

void fFadeRect::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(m_alpha / 255.0);
    p.drawPixmap(0, 0, m_copy);
}
