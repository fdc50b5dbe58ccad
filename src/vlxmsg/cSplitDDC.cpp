/*
 * Runs a splitter drag from press to drop. SplitterMouseDown grabs the mouse for the host, records
 * the host's area in screen coordinates and shows the ghost bar at once; SplitterFormMouseMove
 * redraws the ghost at the pointer, and SplitterFormMouseUp hides it and moves the split object.
 * The move and release steps do nothing unless m_dragging is set. With attach(), an event filter
 * on host and bar makes these calls and a drop is announced by splitMoved().
 */
#include "vlxmsg/cSplitDDC.h"

#include <QCursor>
#include <QFrame>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>

#include <stdexcept>

namespace {

// The ghost bar: a shaded band drawn above the host's panes while dragging, so
// the panes are laid out only once, at the drop.
class GhostBar : public QWidget {
public:
    explicit GhostBar(QWidget *parent) : QWidget(parent)
    {
        // The ghost lies under the pointer, so mouse events have to pass through it to the widgets
        // below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 96));
        p.setPen(QColor(0, 0, 0, 160));
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
        // cut by one to keep the right and bottom edges visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

cSplitDDC::cSplitDDC(QObject *parent) : QObject(parent) {}

cSplitDDC::~cSplitDDC()
{
    // A grab left behind would keep sending all mouse input to the host after this object is gone.
    if (m_dragging && m_host)
        m_host->releaseMouse();
    // The ghost is a child of the host's top-level window, not of this object. If that window was
    // destroyed first, the QPointer is already null and the delete does nothing.
    delete m_ghost;
}

int cSplitDDC::borderIndex(ESplitBorderTypes t)
{
    if (t < espbLeft || t > espbBottom)
        throw std::out_of_range("cSplitDDC: border type must be 1 to 4");
    return t - 1;
}

void cSplitDDC::setBorder(ESplitBorderTypes eBorderType, int size)
{
    m_borders[borderIndex(eBorderType)] = size;
}

int cSplitDDC::Border(ESplitBorderTypes eBorderType) const
{
    return m_borders[borderIndex(eBorderType)];
}

void cSplitDDC::setSplitObject(QWidget *obj)
{
    m_split = obj;
    if (auto *frame = qobject_cast<QFrame *>(obj))
        frame->setFrameShape(QFrame::NoFrame);
    styleSplitObject();
}

void cSplitDDC::styleSplitObject()
{
    if (m_split)
        m_split->setCursor(m_orientation == espHorizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor);
}

void cSplitDDC::setOrientation(eOrientationConstants o)
{
    m_orientation = o;
    // Without a split object the borders keep their values. With one, each call resets all four,
    // even for an unchanged orientation, so custom borders must be set after it.
    if (!m_split)
        return;
    styleSplitObject();
    if (o == espHorizontal) {
        m_borders[espbTop - 1] = 64;
        m_borders[espbBottom - 1] = 64;
        m_borders[espbLeft - 1] = 0;
        m_borders[espbRight - 1] = 0;
    } else {
        m_borders[espbLeft - 1] = 64;
        m_borders[espbRight - 1] = 64;
        m_borders[espbTop - 1] = 0;
        m_borders[espbBottom - 1] = 0;
    }
}

void cSplitDDC::SplitterMouseDown(QWidget *hwnd, int x, int y)
{
    if (!hwnd)
        return;
    m_host = hwnd;
    // Qt lets only visible widgets grab the mouse. The grab keeps moves and the release coming to
    // the host when the pointer leaves it.
    if (hwnd->isVisible())
        hwnd->grabMouse(m_orientation == espHorizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor);

    // The client area on the screen; a main window leaves out its menu bar.
    const QPoint origin = hwnd->mapToGlobal(QPoint(0, 0));
    // A host at (100, 50) sized 800 by 600 gives left 100, top 50, right 900, bottom 650.
    m_limit = {origin.x(), origin.y(), origin.x() + hwnd->width(), origin.y() + hwnd->height()};
    if (auto *mw = qobject_cast<QMainWindow *>(hwnd)) {
        if (QWidget *menu = mw->menuWidget(); menu && menu->isVisible())
            m_limit.top += menu->height();
    }

    // Must be set before the call below, which returns at once when no drag is running.
    m_dragging = true;
    m_lastDrawn = {};
    SplitterFormMouseMove(x, y);
}

void cSplitDDC::SplitterFormMouseMove(int, int)
{
    if (!m_dragging)
        return;
    const QPoint pt = QCursor::pos();
    const int bl = m_borders[0], bt = m_borders[1], br = m_borders[2], bb = m_borders[3];
    Rect r;
    if (m_orientation == espHorizontal) {
        r.left = m_limit.left + bl;
        r.right = m_limit.right - br;
        // With top 50, bottom 650 and borders of 64, the range is 114 to 586. A pointer at 300
        // gives a ghost from 298 to 302; one at 700 is held at 586 and gives 584 to 589.
        const int mn = m_limit.top + bt, mx = m_limit.bottom - bb;
        if (pt.y() >= mn && pt.y() < mx) {
            r.top = pt.y() - 2;
            r.bottom = pt.y() + 2;
        } else {
            const int at = pt.y() < mn ? mn : mx;
            r.top = at - 2;
            r.bottom = at + 3;
        }
    } else {
        r.top = m_limit.top + bt;
        r.bottom = m_limit.bottom - bb;
        const int mn = m_limit.left + bl, mx = m_limit.right - br;
        if (pt.x() >= mn && pt.x() <= mx) {
            r.left = pt.x() - 2;
            r.right = pt.x() + 2;
        } else {
            const int at = pt.x() < mn ? mn : mx;
            r.left = at - 2;
            r.right = at + 3;
        }
    }
    drawGhost(r);
    m_lastDrawn = r;
}

void cSplitDDC::drawGhost(const Rect &r)
{
    QWidget *top = m_host ? m_host->window() : nullptr;
    // An empty rectangle hides the ghost but keeps the widget for the next drag; the drop relies
    // on this by passing {}.
    if (!top || r.right <= r.left || r.bottom <= r.top) {
        if (m_ghost)
            m_ghost->hide();
        return;
    }
    if (!m_ghost || m_ghost->parentWidget() != top) {
        delete m_ghost;
        m_ghost = new GhostBar(top);
    }
    const QPoint tl = top->mapFromGlobal(QPoint(r.left, r.top));
    m_ghost->setGeometry(tl.x(), tl.y(), r.right - r.left, r.bottom - r.top);
    m_ghost->raise();
    m_ghost->show();
}

bool cSplitDDC::SplitterFormMouseUp(int, int)
{
    if (!m_dragging)
        return false;
    m_dragging = false;
    if (m_host && QWidget::mouseGrabber() == m_host)
        m_host->releaseMouse();
    drawGhost({});
    m_lastDrawn = {};

    QPoint pt = QCursor::pos();
    // The lower limit is applied first and the upper one second, so the right or bottom limit wins
    // when the borders leave no room between them.
    pt.setX(std::min(std::max(pt.x(), m_limit.left + m_borders[0]), m_limit.right - m_borders[2]));
    pt.setY(std::min(std::max(pt.y(), m_limit.top + m_borders[1]), m_limit.bottom - m_borders[3]));
    if (m_split) {
        // The split object's own parent's coordinates: the host's when the bar lies on it.
        QWidget *parent = m_split->parentWidget() ? m_split->parentWidget() : m_host.data();
        const QPoint local = parent ? parent->mapFromGlobal(pt) : pt;
        // The bar moves along the drag axis alone. The 2 pixels taken off put its edge where the
        // ghost's edge was: a drop at 300 starts both at 298.
        if (m_orientation == espHorizontal)
            m_split->move(m_split->x(), local.y() - 2);
        else
            m_split->move(local.x() - 2, m_split->y());
    }
    return true;
}

void cSplitDDC::attach(QWidget *host, QWidget *bar)
{
    // The old pair must lose its filters first, or its events would still drive this object.
    // Passing null for both detaches.
    if (m_attachedHost)
        m_attachedHost->removeEventFilter(this);
    if (m_attachedBar)
        m_attachedBar->removeEventFilter(this);
    m_attachedHost = host;
    m_attachedBar = bar;
    setSplitObject(bar);
    if (host)
        host->installEventFilter(this);
    if (bar)
        bar->installEventFilter(this);
}

bool cSplitDDC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_attachedHost && watched != m_attachedBar)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched == m_attachedBar && !m_dragging) {
            const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
            SplitterMouseDown(m_attachedHost, p.x(), p.y());
            return true;
        }
        break;
    case QEvent::MouseMove:
        // Taken from either widget: the host receives the moves while it holds the grab, otherwise
        // Qt keeps sending them to the pressed bar.
        if (m_dragging) {
            SplitterFormMouseMove(0, 0);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            if (SplitterFormMouseUp(0, 0))
                emit splitMoved();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
