/*
 * Watches the events of one control and paints a border over it that shows its focus, hover and
 * list state. Attach() lets go of the previous control, installs the event filter and creates the
 * overlay; from then on eventFilter() picks a look and draw() hands it to the overlay. Hovering
 * starts a timer, and checkMouse() polls the cursor until it has left. release() serves both a new
 * Attach() and the destructor.
 */
#include "vlxmsg/cFlatControl.h"

#include "vlxmsg/Colors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QTimer>

namespace vlx {
Error::Error(quint32 number, const QString &source, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_source(source),
      m_description(description)
{
}
} // namespace vlx

namespace {

constexpr quint32 kButtonFace = 0x8000000F, kHighlight = 0x80000014, kShadow = 0x80000010,
                  kWindow = 0x80000005;

// Windows rectangle: right and bottom exclusive.
struct R {
    int l, t, r, b;
    void inflate(int d) { l -= d; t -= d; r += d; b += d; }
};

// Left and top in the first colour, from the bottom-left corner up and across;
// right and bottom in the second, back round to the start (when l and r differ).
void frameLine(QPainter &p, const R &rc, const QColor &c1, const QColor &c2)
{
    // With {0, 0, 10, 6} the left edge takes x 0, y 1 to 5; the top y 0, x 0 to 8; the right x 9,
    // y 0 to 4; the bottom y 5, x 1 to 9. Each border pixel is filled once, 28 in all.
    if (rc.b - 1 - rc.t > 0)
        p.fillRect(rc.l, rc.t + 1, 1, rc.b - 1 - rc.t, c1);
    if (rc.r - 1 - rc.l > 0)
        p.fillRect(rc.l, rc.t, rc.r - 1 - rc.l, 1, c1);
    if (rc.l == rc.r)
        return;
    if (rc.b - 1 - rc.t > 0)
        p.fillRect(rc.r - 1, rc.t, 1, rc.b - 1 - rc.t, c2);
    if (rc.r - 1 - rc.l > 0)
        p.fillRect(rc.l + 1, rc.b - 1, rc.r - 1 - rc.l, 1, c2);
}

// The border, drawn above the control: inside a combo box, or around any other
// control from its parent.
class FlatBorder : public QWidget {
public:
    FlatBorder(QWidget *control, bool combo)
        : QWidget(combo ? control : control->parentWidget()), m_control(control), m_combo(combo)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // Beside a control it is not a child of the control: it goes with it.
        connect(control, &QObject::destroyed, this, &QObject::deleteLater);
        follow();
    }

    int state = 1;

    void follow()
    {
        if (!m_control)
            return;
        // For a control that is not a combo this covers the place it had before Attach() shrank
        // it: 100 by 20 at (10, 10) became 96 by 16 at (12, 12), and two pixels on each side give
        // the old rectangle back.
        setGeometry(m_combo ? m_control->rect() : m_control->geometry().adjusted(-2, -2, 2, 2));
        setVisible(!m_control->isHidden());
        raise();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_control)
            return;
        QPainter p(this);
        const QColor face = vlx::oleColor(kButtonFace), light = vlx::oleColor(kHighlight),
                     shadow = vlx::oleColor(kShadow), window = vlx::oleColor(kWindow);
        const bool raisedLook = state == 2 || state == 4;
        const QColor o1 = raisedLook ? shadow : face, o2 = raisedLook ? light : face;
        const bool enabled = m_control->isEnabled();
        R rc{0, 0, width(), height()};
        frameLine(p, rc, o1, o2);
        rc.inflate(-1);
        frameLine(p, rc, enabled ? face : light, enabled ? face : light);
        if (!m_combo) {
            if (enabled && raisedLook) {
                // These three rings lie on the control itself, since the two outer ones already
                // fill the band around it.
                for (int i = 0; i < 3; ++i) {
                    rc.inflate(-1);
                    frameLine(p, rc, light, light);
                }
            }
            return;
        }
        rc.inflate(-1);
        // Traced for a box 100 by 22 with a 17 pixel button: the first frame is {81, 2, 98, 20},
        // the second {82, 3, 97, 19}. The looks below start from the second.
        rc.l = rc.r - thumbWidth();
        frameLine(p, rc, face, face);
        rc.inflate(-1);
        frameLine(p, rc, face, face);
        if (!enabled)
            return;
        if (state == 1) {
            rc.t -= 1;
            rc.b += 1;
            frameLine(p, rc, light, light);
            // l equals r here, so frameLine() fills one column at l and returns before the second
            // colour, which would land a pixel further left.
            const R sep{rc.l - 1, rc.t, rc.l - 1, rc.b};
            frameLine(p, sep, window, window);
        } else if (state == 2) {
            rc.t -= 1;
            rc.b += 1;
            rc.r += 1;
            frameLine(p, rc, light, shadow);
        } else {
            // The shifts add up to the rectangle of the hot look, {82, 2, 98, 20} in the example;
            // only the two colours change places, so the button looks sunk.
            rc.l -= 1;
            rc.t -= 2;
            rc.l += 1; rc.r += 1; rc.t += 1; rc.b += 1;
            frameLine(p, rc, shadow, light);
        }
    }

private:
    int thumbWidth() const
    {
        // The width of the combo's own drop-down button in the current style.
        auto *combo = qobject_cast<QComboBox *>(m_control.data());
        if (!combo)
            return style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        return combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo).width();
    }

    QPointer<QWidget> m_control;
    bool m_combo;
};

} // namespace

cFlatControl::cFlatControl(QObject *parent) : QObject(parent)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &cFlatControl::checkMouse);
}

cFlatControl::~cFlatControl()
{
    release();
}

void cFlatControl::release()
{
    if (m_subclassed) {
        for (QObject *o : {static_cast<QObject *>(m_control.data()), static_cast<QObject *>(m_edit.data()),
                           static_cast<QObject *>(m_popup.data())}) {
            if (o)
                o->removeEventFilter(this);
        }
        m_subclassed = false;
    }
    stopHover();
    // The overlay is a child of the control or of its parent, not of this object, so it is deleted
    // here; if it went with them, the pointer is already null.
    delete m_overlay.data();
    m_control = nullptr;
    m_edit = nullptr;
    m_popup = nullptr;
    m_combo = false;
    m_look = 0;
}

void cFlatControl::Attach(QObject *objthis)
{
    // Runs before the type check, so a call that throws leaves nothing attached.
    release();
    auto *w = qobject_cast<QWidget *>(objthis);
    if (!w) {
        throw vlx::Error(0x80040419, QStringLiteral("vlxMsg.cFlatControl"),
                         QStringLiteral("Incorrect control type passed to 'Attach' parameter - must be a "
                                        "control with a hWnd property."));
    }
    m_control = w;
    auto *combo = qobject_cast<QComboBox *>(w);
    m_combo = combo != nullptr;
    if (!m_combo) {
        // Free the band the border takes.
        w->setGeometry(w->x() + 2, w->y() + 2, w->width() - 4, w->height() - 4);
        // The border needs a parent to live in; without one nothing is watched and look() stays 0.
        if (!w->parentWidget()) {
            m_control = nullptr;
            return;
        }
    }
    w->installEventFilter(this);
    w->setMouseTracking(true);
    if (combo) {
        m_edit = combo->lineEdit();
        if (m_edit) {
            m_edit->installEventFilter(this);
            m_edit->setMouseTracking(true);
        }
        m_popup = combo->view()->window();
        // The list normally has a window of its own. If it shares the combo's window, a filter
        // there would take the form's own Show and Hide for the list opening and closing.
        if (m_popup && m_popup != combo->window())
            m_popup->installEventFilter(this);
        else
            m_popup = nullptr;
    }
    m_subclassed = true;
    m_overlay = new FlatBorder(w, m_combo);
    draw(hasFocus() ? Hot : Normal);
}

bool cFlatControl::DroppedDown() const
{
    auto *combo = qobject_cast<QComboBox *>(m_control.data());
    return m_combo && combo && combo->view()->isVisible();
}

bool cFlatControl::hasFocus() const
{
    return (m_control && m_control->hasFocus()) || (m_edit && m_edit->hasFocus());
}

void cFlatControl::draw(int state)
{
    auto *border = static_cast<FlatBorder *>(m_overlay.data());
    if (!m_control || !border)
        return;
    m_look = state;
    // The Paint case of eventFilter() comes through here too, so an update without a change could
    // cause the next paint and go on without end.
    if (border->state != state) {
        border->state = state;
        border->update();
    }
}

void cFlatControl::stopHover()
{
    if (m_timer)
        m_timer->stop();
    m_mouseOver = false;
}

// Called every 10 ms while hovering. Inside the control nothing changes; once the cursor is out,
// the timer stops and the look turns normal unless focus or an open list holds it.
void cFlatControl::checkMouse()
{
    if (!m_control || !m_control->rect().contains(m_control->mapFromGlobal(QCursor::pos())))
        stopHover();
    if (!m_mouseOver && !hasFocus() && !DroppedDown())
        draw(Normal);
}

bool cFlatControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup) {
        if (event->type() == QEvent::Show) {
            draw(Dropped);
            stopHover();
        } else if (event->type() == QEvent::Hide) {
            // The list closed up.
            draw(hasFocus() ? Hot : Normal);
            stopHover();
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        draw(Hot);
        stopHover();
        break;
    case QEvent::FocusOut:
        // Focus that only moves between the combo and its line edit keeps the hot look.
        if (!hasFocus())
            draw(Normal);
        break;
    case QEvent::Paint: {
        const bool dropped = DroppedDown();
        const bool active = hasFocus() || dropped;
        draw(dropped ? Dropped : active ? Hot : (m_mouseOver ? Hot : Normal));
        if (active)
            stopHover();
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        if (watched == m_control && m_overlay)
            static_cast<FlatBorder *>(m_overlay.data())->follow();
        break;
    case QEvent::EnabledChange:
        // The look stays the same, so draw() would skip the repaint, but paintEvent() picks its
        // colours by isEnabled().
        if (m_overlay)
            m_overlay->update();
        break;
    case QEvent::Enter:
    case QEvent::MouseMove:
        // With focus or an open list the look does not depend on the mouse, so no polling is
        // started.
        if (!m_mouseOver && !hasFocus() && !DroppedDown()) {
            draw(Hot);
            m_mouseOver = true;
            m_timer->start();
        }
        break;
    default:
        break;
    }
    return false;
}
