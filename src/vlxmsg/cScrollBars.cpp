/*
 * Gives a widget its own pair of scroll bars and keeps their range, page and position in m_info as
 * the model. Create() builds and connects the bars; an action on one goes through onAction() into
 * WindowProc(), which changes the model, and setInfo() writes the result back to the bar. notify()
 * then emits Scroll or Change if the value differs from the last one told. The arrays are indexed
 * by bar, and eBar & 1 keeps that index at 0 or 1.
 */
#include "vlxmsg/cScrollBars.h"

#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace {

// Flat and Encarta-style looks of a scroll bar: a dithered groove and flat
// buttons; flat ones carry a thin border, Encarta ones show a raised border only
// under the mouse.
class FlatScrollStyle : public QProxyStyle {
public:
    EFSStyleConstants look = efsFlat;

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex *opt, QPainter *p,
                            const QWidget *w) const override
    {
        const auto *sb = qstyleoption_cast<const QStyleOptionSlider *>(opt);
        if (cc != CC_ScrollBar || !sb || look == efsRegular) {
            QProxyStyle::drawComplexControl(cc, opt, p, w);
            return;
        }
        const QPalette &pal = opt->palette;
        p->save();
        p->fillRect(opt->rect, pal.color(QPalette::Light));
        // The pattern brush leaves gaps through which the light fill shows, and that makes the
        // dither, so the order of the two fills matters.
        p->fillRect(opt->rect, QBrush(pal.color(QPalette::Button), Qt::Dense4Pattern));
        const bool horizontal = sb->orientation == Qt::Horizontal;
        const SubControl parts[] = {SC_ScrollBarSubLine, SC_ScrollBarAddLine, SC_ScrollBarSlider};
        for (SubControl part : parts) {
            const QRect r = subControlRect(cc, sb, part, w);
            if (!r.isValid())
                continue;
            const bool active = sb->activeSubControls & part;
            const bool hot = active && (opt->state & State_MouseOver);
            const bool pressed = active && (opt->state & State_Sunken);
            QColor face = pal.color(QPalette::Button);
            if (look == efsFlat && hot && !pressed)
                face = pal.color(QPalette::Midlight);
            if (pressed && part != SC_ScrollBarSlider)
                face = pal.color(QPalette::Mid);
            p->fillRect(r, face);
            const QRect e = r.adjusted(0, 0, -1, -1);
            if (look == efsFlat) {
                p->setPen(pal.color(QPalette::Dark));
                // A 1 pixel pen makes drawRect() cover one pixel more than the rectangle's width
                // and height, so e is one smaller than r: a 16 by 16 button gives 15 by 15, and
                // the border ends on its last pixel.
                p->drawRect(e);
            } else if (hot || pressed || part == SC_ScrollBarSlider) {
                // Encarta: a thin 3-D edge, sunk while pressed.
                const bool sunk = pressed && part != SC_ScrollBarSlider;
                p->setPen(pal.color(sunk ? QPalette::Dark : QPalette::Light));
                p->drawLine(e.topLeft(), e.topRight());
                p->drawLine(e.topLeft(), e.bottomLeft());
                p->setPen(pal.color(sunk ? QPalette::Light : QPalette::Dark));
                p->drawLine(e.bottomLeft(), e.bottomRight());
                p->drawLine(e.topRight(), e.bottomRight());
            }
            if (part == SC_ScrollBarSlider)
                continue;
            QStyleOption arrow;
            arrow.QStyleOption::operator=(*opt);
            // A 16 by 16 button leaves 10 by 10 for the arrow. Of the state only the enabled flag
            // is kept, so hover and press do not alter it.
            arrow.rect = r.adjusted(3, 3, -3, -3);
            arrow.state = opt->state & State_Enabled;
            const PrimitiveElement pe = part == SC_ScrollBarSubLine
                                            ? (horizontal ? PE_IndicatorArrowLeft : PE_IndicatorArrowUp)
                                            : (horizontal ? PE_IndicatorArrowRight : PE_IndicatorArrowDown);
            proxy()->drawPrimitive(pe, &arrow, p, w);
        }
        p->restore();
    }
};

int clampPos(int pos, int min, int max, int page)
{
    // The highest position Windows allows is max - (page - 1).
    const int top = std::max(min, max - std::max(page - 1, 0));
    // With min 0, max 109 and page 10 the top is 100, so 105 becomes 100. A range smaller than its
    // page gives a top equal to min, which pins the position there.
    return std::min(std::max(pos, min), top);
}

} // namespace

cScrollBars::cScrollBars(QObject *parent) : QObject(parent) {}

cScrollBars::~cScrollBars()
{
    release();
}

void cScrollBars::release()
{
    if (m_window) {
        m_window->removeEventFilter(this);
        m_window->setContentsMargins(m_savedMargins);
    }
    // The window may live on without this object, so the bars are not left to it. This also keeps
    // a bar from outliving its style in m_flatStyle, which QWidget::setStyle() does not take over.
    for (auto &bar : m_bars)
        delete bar.data();
    m_window = nullptr;
}

void cScrollBars::Create(QWidget *hWndA)
{
    release();
    m_window = hWndA;
    if (!hWndA) {
        m_noFlatApi = true;
        return;
    }
    // layoutBars() starts from these margins each time, so its repeated calls do not add up.
    m_savedMargins = hWndA->contentsMargins();
    for (int bar = 0; bar < 2; ++bar) {
        auto *sb = new QScrollBar(bar == efsHorizontal ? Qt::Horizontal : Qt::Vertical, hWndA);
        sb->setObjectName(bar == efsHorizontal ? QStringLiteral("hScroll") : QStringLiteral("vScroll"));
        sb->setAttribute(Qt::WA_Hover);
        m_bars[bar] = sb;
        connect(sb, &QAbstractSlider::actionTriggered, this, [this, bar](int action) { onAction(bar, action); });
        connect(sb, &QAbstractSlider::sliderReleased, this, [this, bar] {
            WindowProc(EFSScrollBarConstants(bar), 4);
            WindowProc(EFSScrollBarConstants(bar), 8);
        });
        setInfo(bar, m_info[bar]);
        sb->show();
    }
    hWndA->installEventFilter(this);
    layoutBars();
    if (m_style != efsRegular) {
        // A look chosen before the bars existed is applied now; m_style is put back first, so it
        // stays regular if setStyle() refuses.
        const EFSStyleConstants s = m_style;
        m_style = efsRegular;
        setStyle(s);
    }
}

void cScrollBars::layoutBars()
{
    if (!m_window)
        return;
    QScrollBar *h = m_bars[efsHorizontal], *v = m_bars[efsVertical];
    const bool hv = h && !h->isHidden(), vv = v && !v->isHidden();
    const int ext = m_window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_window);
    const int w = m_window->width(), ht = m_window->height();
    // In a 200 by 100 window with 16 pixel bars, both shown, the horizontal one is 184 wide at y
    // 84 and the vertical one 84 high at x 184; the corner between them stays free.
    if (h)
        h->setGeometry(0, ht - ext, w - (vv ? ext : 0), ext);
    if (v)
        v->setGeometry(w - ext, 0, ext, ht - (hv ? ext : 0));
    // The bars take their band out of the widget's client area.
    m_window->setContentsMargins(m_savedMargins + QMargins(0, 0, vv ? ext : 0, hv ? ext : 0));
}

bool cScrollBars::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        layoutBars();
    return false;
}

void cScrollBars::showBar(int bar, bool show)
{
    if (m_bars[bar]) {
        m_bars[bar]->setVisible(show);
        layoutBars();
    }
}

bool cScrollBars::Visible(EFSScrollBarConstants eBar) const
{
    return m_visible[eBar & 1];
}

void cScrollBars::setVisible(EFSScrollBarConstants eBar, bool v)
{
    m_visible[eBar & 1] = v;
    showBar(eBar & 1, v);
}

void cScrollBars::setOrientation(EFSOrientationConstants o)
{
    m_orientation = o;
    showBar(efsHorizontal, o == efsoHorizontal || o == efsoBoth);
    showBar(efsVertical, o == efsoVertical || o == efsoBoth);
}

void cScrollBars::setStyle(EFSStyleConstants s)
{
    if (s != efsRegular && m_noFlatApi)
        return;
    // Only bars in the current orientation get the look, so one added later by setOrientation()
    // keeps its old style until this runs again.
    for (int bar = 0; bar < 2; ++bar) {
        const bool styled = bar == efsHorizontal ? (m_orientation == efsoHorizontal || m_orientation == efsoBoth)
                                                 : (m_orientation == efsoVertical || m_orientation == efsoBoth);
        if (!styled || !m_bars[bar])
            continue;
        if (!m_flatStyle[bar])
            m_flatStyle[bar] = std::make_unique<FlatScrollStyle>();
        static_cast<FlatScrollStyle *>(m_flatStyle[bar].get())->look = s;
        m_bars[bar]->setStyle(m_flatStyle[bar].get());
        m_bars[bar]->update();
    }
    m_style = s;
}

int cScrollBars::SmallChange(EFSScrollBarConstants eBar) const
{
    return m_smallChange[eBar & 1];
}

void cScrollBars::setSmallChange(EFSScrollBarConstants eBar, int v)
{
    m_smallChange[eBar & 1] = v;
    if (m_bars[eBar & 1])
        m_bars[eBar & 1]->setSingleStep(std::max(v, 1));
}

bool cScrollBars::Enabled(EFSScrollBarConstants eBar) const
{
    return m_enabled[eBar & 1];
}

void cScrollBars::setEnabled(EFSScrollBarConstants eBar, bool v)
{
    m_enabled[eBar & 1] = v;
    if (m_bars[eBar & 1])
        m_bars[eBar & 1]->setEnabled(v);
}

int cScrollBars::Min(EFSScrollBarConstants eBar) const
{
    return m_info[eBar & 1].min;
}

int cScrollBars::Max(EFSScrollBarConstants eBar) const
{
    // The stored max includes the page: Max 100 with page 10 is held as 110.
    return m_info[eBar & 1].max - m_info[eBar & 1].page;
}

int cScrollBars::Value(EFSScrollBarConstants eBar) const
{
    return m_info[eBar & 1].pos;
}

int cScrollBars::LargeChange(EFSScrollBarConstants eBar) const
{
    return m_info[eBar & 1].page;
}

// Brings the info into range, stores it and copies it to the bar if there is one. It emits
// nothing, so a caller whose change should be announced calls notify() afterwards.
void cScrollBars::setInfo(int bar, Info info)
{
    // As the window's scroll information: the position stays inside the range.
    info.page = std::max(info.page, 0);
    info.pos = clampPos(info.pos, info.min, info.max, info.page);
    m_info[bar] = info;
    if (QScrollBar *sb = m_bars[bar]) {
        const QSignalBlocker block(sb);
        sb->setRange(info.min, std::max(info.min, info.max - std::max(info.page - 1, 0)));
        sb->setPageStep(std::max(info.page, 1));
        sb->setSingleStep(std::max(m_smallChange[bar], 1));
        // Comes after setRange(), because the bar would cut the value to its old range.
        sb->setValue(info.pos);
    }
}

void cScrollBars::setMin(EFSScrollBarConstants eBar, int v)
{
    const int bar = eBar & 1;
    Info i = m_info[bar];
    // The sum is the max already stored, so only min changes; a position below the new min is
    // moved up without a signal.
    i.max = Max(eBar) + LargeChange(eBar);
    i.min = v;
    setInfo(bar, i);
}

void cScrollBars::setMax(EFSScrollBarConstants eBar, int v)
{
    const int bar = eBar & 1;
    Info i = m_info[bar];
    i.max = v + LargeChange(eBar);
    setInfo(bar, i);
    notify(bar, false);
}

void cScrollBars::setValue(EFSScrollBarConstants eBar, int v)
{
    const int bar = eBar & 1;
    if (v == Value(eBar))
        return;
    Info i = m_info[bar];
    i.pos = v;
    setInfo(bar, i);
    notify(bar, false);
}

void cScrollBars::setLargeChange(EFSScrollBarConstants eBar, int v)
{
    const int bar = eBar & 1;
    Info i = m_info[bar];
    // From max 110 and page 10, a page of 20 stores 120, and Max() still gives 100.
    i.max = i.max - i.page + v; // Max keeps its value
    i.page = v;
    setInfo(bar, i);
}

void cScrollBars::notify(int bar, bool scrolling)
{
    const EFSScrollBarConstants b = EFSScrollBarConstants(bar);
    // The test is against the last value told, not the one before the call, so a position that
    // setInfo() clamped silently is announced by the next notify().
    if (Value(b) == m_lastValue[bar])
        return;
    if (scrolling)
        emit Scroll(b);
    else
        emit Change(b);
    // Read again after the signal, since a handler may have set another value, which its own
    // notify() has already told.
    m_lastValue[bar] = Value(b);
}

void cScrollBars::WindowProc(EFSScrollBarConstants eBar, int request, int trackPos)
{
    const int bar = eBar & 1;
    switch (request) {
    case 0:
        setValue(eBar, std::max(Value(eBar) - m_smallChange[bar], Min(eBar)));
        // setValue() has already told a change; this call emits only when the value stood still
        // and an earlier silent clamp is still untold.
        notify(bar, false);
        break;
    case 1:
        setValue(eBar, std::min(Value(eBar) + m_smallChange[bar], Max(eBar)));
        notify(bar, false);
        break;
    case 2:
        // No limit is needed here, as setInfo() clamps the position.
        setValue(eBar, Value(eBar) - LargeChange(eBar));
        notify(bar, false);
        break;
    case 3:
        setValue(eBar, Value(eBar) + LargeChange(eBar));
        notify(bar, false);
        break;
    case 5: {
        Info i = m_info[bar];
        i.pos = trackPos;
        setInfo(bar, i);
        // Dragging emits Scroll and updates m_lastValue, so request 8 after the release emits
        // Change only if the value has moved since.
        notify(bar, true);
        break;
    }
    case 6:
        setValue(eBar, Min(eBar));
        notify(bar, false);
        break;
    case 7:
        setValue(eBar, Max(eBar));
        notify(bar, false);
        break;
    case 8:
        notify(bar, false);
        break;
    default: // 4, thumb released, and anything else
        break;
    }
}

// actionTriggered comes after the bar has moved its slider position but before it takes that as
// its value, so the last line here can still replace it with the model's.
void cScrollBars::onAction(int bar, int action)
{
    QScrollBar *sb = m_bars[bar];
    if (!sb)
        return;
    const EFSScrollBarConstants b = EFSScrollBarConstants(bar);
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: WindowProc(b, 0); break;
    case QAbstractSlider::SliderSingleStepAdd: WindowProc(b, 1); break;
    case QAbstractSlider::SliderPageStepSub: WindowProc(b, 2); break;
    case QAbstractSlider::SliderPageStepAdd: WindowProc(b, 3); break;
    case QAbstractSlider::SliderMove: WindowProc(b, 5, sb->sliderPosition()); break;
    case QAbstractSlider::SliderToMinimum: WindowProc(b, 6); break;
    case QAbstractSlider::SliderToMaximum: WindowProc(b, 7); break;
    default: break;
    }
    // The model decides where the thumb goes, not the bar's own step.
    const QSignalBlocker block(sb);
    sb->setSliderPosition(Value(b));
}
