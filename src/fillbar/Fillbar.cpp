/*
 * Draws a progress bar into a kept picture and copies that picture to the screen on each paint
 * event. Putting a value goes through PaintBar, which clears the picture, draws the caption and
 * then the fill over it; the property setters store their value and announce the change. Size or
 * border changes refit the picture through syncImage without computing the bar again. PropertyBag
 * carries the saved properties, and ReadProperties and WriteProperties must agree on names and
 * defaults.
 */
#include "fillbar/Fillbar.h"

#include "shared/controls/Color.h"

#include <QApplication>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>
#include <limits>
#include <qdrawutil.h>

// ----- PropertyBag -----

QVariant PropertyBag::read(const QString &name, const QVariant &def) const
{
    const auto it = m_values.constFind(name.toLower());
    return it == m_values.constEnd() ? def : it->second;
}

void PropertyBag::write(const QString &name, const QVariant &value, const QVariant &writeDefault)
{
    // An entry equal to its default is removed, not just skipped, so an older value under that
    // name cannot survive. Without a write default the value is stored in any case.
    if (writeDefault.isValid() && value == writeDefault) {
        m_values.remove(name.toLower());
        return;
    }
    // The lower-case key makes "max" replace "Max"; the spelling of the last write is the one
    // names() returns.
    m_values.insert(name.toLower(), {name, value});
}

QStringList PropertyBag::names() const
{
    QStringList out;
    for (const auto &v : m_values)
        out << v.first;
    return out;
}

// ----- Fillbar -----

namespace {
// Takes a QColor as it is and anything else as a number; text that is no number throws, and
// ReadProperties then keeps the present colour.
QColor colorFrom(const QVariant &v)
{
    if (v.canConvert<QColor>() && v.userType() == QMetaType::QColor)
        return v.value<QColor>();
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        throw FillbarError(QStringLiteral("Giá trị màu không hợp lệ."));
    // The cast keeps the low 32 bits, so a colour saved as the signed number -2147483630 reads as
    // 0x80000012.
    return controls::oleColor(quint32(n));
}

qint32 toInt32(const QVariant &v)
{
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // Checked in 64 bits before narrowing: 3000000000 is refused instead of wrapping to a negative
    // number.
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw FillbarError(QStringLiteral("Giá trị không hợp lệ."));
    return qint32(n);
}
} // namespace

Fillbar::Fillbar(QWidget *parent) : mainhost::ProgressBar(parent)
{
    // Creation settings of the drawing area.
    m_backColor = QColor(0xC0, 0xFF, 0xC0);
    m_foreColor = controls::oleColor(0x80000012u);
    m_appearance = eApp_3D;
    m_borderStyle = eBor_None;
    QFont areaFont(QStringLiteral("Tahoma"));
    areaFont.setPointSizeF(9);
    m_areaFont = areaFont;
    resize(320, 20);
    // Made here because a hidden widget gets its resize event late. The size is at least 1 by 1,
    // as a painter cannot work on an empty image.
    m_image = QImage(innerRect().size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_image.fill(m_backColor);
}

// Callers convert before they store, so a refused value such as 40000 leaves the property
// unchanged.
qint16 Fillbar::to16(qint32 value)
{
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        throw FillbarError(QStringLiteral("Tràn số: giá trị phải nằm trong khoảng -32768 đến 32767."));
    return qint16(value);
}

void Fillbar::setAppearance(int value)
{
    // A value beyond 16 bits is refused with the overflow message, any other with the one below.
    to16(value);
    throw FillbarError(QStringLiteral("Kiểu hiển thị (Appearance) chỉ đặt được khi tạo thanh tiến trình."));
}

void Fillbar::setCaption(const QString &text)
{
    m_caption = text.trimmed();
    emit propertiesChanged();
}

// Neither m_value nor Min is adjusted. Max equal to Min is accepted here and met in PaintBar,
// which then draws only the background.
void Fillbar::setMax(qint32 value)
{
    m_max = value;
    emit propertiesChanged();
}

void Fillbar::setMin(qint32 value)
{
    m_min = value;
    emit propertiesChanged();
}

// Announces nothing itself: changeEvent does so when the state really changes, which also covers a
// parent being enabled or disabled.
void Fillbar::putEnabled(bool on)
{
    setEnabled(on);
}

void Fillbar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        emit propertiesChanged();
}

void Fillbar::setBorderStyle(int value)
{
    m_borderStyle = to16(value);
    // The widget keeps its size but its inner area changes: 320 by 20 with a 3D border leaves 316
    // by 16. The null event skips the base handler and only refits the picture.
    resizeEvent(nullptr);
    update();
    emit propertiesChanged();
}

void Fillbar::setCaptionStyle(int value)
{
    m_captionStyle = to16(value);
    emit propertiesChanged();
}

void Fillbar::setCaptionFont(const QFont &f)
{
    // Must come before copyCaptionFont, which reads the font back from the widget.
    setFont(f);
    copyCaptionFont();
    emit propertiesChanged();
}

void Fillbar::copyCaptionFont()
{
    m_areaFont = font();
}

void Fillbar::setFillColor(const QColor &c)
{
    m_fillColor = c;
    emit propertiesChanged();
}

void Fillbar::setForeColor(const QColor &c)
{
    m_foreColor = c;
    emit propertiesChanged();
}

void Fillbar::setBackColor(const QColor &c)
{
    m_backColor = c;
    emit propertiesChanged();
}

void Fillbar::setValue(qint32 value)
{
    m_value = value;
    // PaintBar limits its own copy, so m_value keeps the number as put.
    PaintBar(value);
}

void Fillbar::Refresh()
{
    // repaint() draws at once, where update() would wait for the event loop; a long loop can thus
    // show its progress.
    repaint();
}

void Fillbar::InitProperties()
{
    setMax(100);
    setMin(0);
    setBackColor(QApplication::palette().color(QPalette::Button));
    setFillColor(QColor(0, 0, 255));
    setCaptionStyle(eCap_PercentOnly);
    copyCaptionFont();
}

// The colours are assigned directly and announce nothing, while the entries that go through
// setters emit propertiesChanged.
void Fillbar::ReadProperties(const PropertyBag &bag)
{
    // Each entry is read and applied by itself; a failing one is skipped.
    const auto apply = [](const auto &fn) {
        try {
            fn();
        } catch (const std::exception &) {
        }
    };
    // setAppearance throws for every value, so this entry leaves m_appearance as the constructor
    // set it.
    apply([&] { setAppearance(toInt32(bag.read(QStringLiteral("Appearance"), m_appearance))); });
    apply([&] { m_foreColor = colorFrom(bag.read(QStringLiteral("ForeColor"), controls::toOle(m_foreColor))); });
    apply([&] { m_backColor = colorFrom(bag.read(QStringLiteral("BackColor"), controls::toOle(m_backColor))); });
    apply([&] { m_fillColor = colorFrom(bag.read(QStringLiteral("FillColor"), controls::toOle(m_fillColor))); });
    // The defaults here and below equal the write defaults in WriteProperties. A missing
    // BorderStyle means 1, because 1 is the value left out on writing.
    apply([&] { setBorderStyle(toInt32(bag.read(QStringLiteral("BorderStyle"), 1))); });
    apply([&] { setCaptionStyle(toInt32(bag.read(QStringLiteral("CaptionStyle"), 3))); });
    apply([&] { putEnabled(bag.read(QStringLiteral("Enabled"), true).toBool()); });
    apply([&] { setCaption(bag.read(QStringLiteral("Caption"), QString()).toString()); });
    apply([&] { setMax(toInt32(bag.read(QStringLiteral("Max"), 100))); });
    apply([&] { setMin(toInt32(bag.read(QStringLiteral("Min"), 0))); });
    apply([&] {
        // Without this entry the present font stays, including the separate font of the drawing
        // area.
        if (!bag.contains(QStringLiteral("CaptionFont")))
            return;
        QFont f;
        if (!f.fromString(bag.read(QStringLiteral("CaptionFont")).toString()))
            throw FillbarError(QStringLiteral("Phông chữ không hợp lệ."));
        setCaptionFont(f);
    });
}

// Entries without a write default are always stored. Changing one of the defaults means changing
// it in ReadProperties too, or a left-out entry would load as another value.
void Fillbar::WriteProperties(PropertyBag &bag) const
{
    bag.write(QStringLiteral("Appearance"), m_appearance);
    bag.write(QStringLiteral("ForeColor"), qlonglong(controls::toOle(m_foreColor)));
    bag.write(QStringLiteral("BackColor"), qlonglong(controls::toOle(m_backColor)));
    bag.write(QStringLiteral("FillColor"), qlonglong(controls::toOle(m_fillColor)));
    bag.write(QStringLiteral("BorderStyle"), m_borderStyle, 1);
    bag.write(QStringLiteral("CaptionStyle"), int(m_captionStyle), 3);
    bag.write(QStringLiteral("Enabled"), isEnabled(), true);
    bag.write(QStringLiteral("Caption"), m_caption);
    bag.write(QStringLiteral("Max"), m_max, 100);
    bag.write(QStringLiteral("Min"), m_min, 0);
    bag.write(QStringLiteral("CaptionFont"), font().toString());
}

// Must match what paintEvent draws: a shaded panel 2 pixels wide, or a line of 1 pixel.
int Fillbar::borderWidth() const
{
    if (m_borderStyle != eBor_FixedSingle)
        return 0;
    return m_appearance == eApp_3D ? 2 : 1;
}

QRect Fillbar::innerRect() const
{
    const int b = borderWidth();
    return rect().adjusted(b, b, -b, -b);
}

void Fillbar::resizeEvent(QResizeEvent *event)
{
    if (event)
        QWidget::resizeEvent(event);
    syncImage();
}

// Const because picture() calls it, hence the mutable image. The old picture is copied unscaled to
// the top left: growing from 300 to 320 pixels leaves 20 columns of background at the right until
// the next value.
void Fillbar::syncImage() const
{
    const QSize s = innerRect().size().expandedTo(QSize(1, 1));
    if (s == m_image.size())
        return;
    QImage img(s, QImage::Format_RGB32);
    img.fill(m_backColor);
    QPainter p(&img);
    p.drawImage(0, 0, m_image);
    p.end();
    m_image = img;
}

void Fillbar::PaintBar(qint32 v)
{
    if (v > m_max)
        v = m_max;
    else if (v < m_min)
        v = m_min;
    syncImage();
    // Cleared before the range is checked, so a drawing that ends early leaves plain background,
    // no text and a fill of 0.
    m_image.fill(m_backColor);
    m_drawnText.clear();
    m_drawnFill = 0;
    update();

    // The differences are 32-bit on purpose: one that overflows ends the
    // drawing, as does an empty range.
    const qint64 num = qint64(v) - m_min;
    // Worked in 64 bits so that the overflow can be seen: Min -2000000000 and Max 2000000000
    // differ by 4000000000, which does not fit.
    const qint64 den = qint64(m_max) - m_min;
    const bool fits = num >= std::numeric_limits<qint32>::min() && num <= std::numeric_limits<qint32>::max()
                      && den >= std::numeric_limits<qint32>::min() && den <= std::numeric_limits<qint32>::max();
    if (!fits || den == 0)
        return;
    // With Min 0, Max 3 and Value 2 the caption shows 67%, and a picture 320 pixels wide is filled
    // to 213.
    const double fraction = double(num) / double(den);

    QString s;
    if (m_captionStyle == eCap_CaptionOnly) {
        // A style other than 0, 1 or 2 takes the next branch and shows caption and percentage;
        // with an empty caption the percentage stands alone, without a leading space.
        s = m_caption;
    } else if (m_captionStyle != eCap_None) {
        const QString p = QString::number(qint64(std::round(fraction * 100.0))) + QLatin1Char('%');
        s = (m_caption.isEmpty() || m_captionStyle == eCap_PercentOnly) ? p : m_caption + QLatin1Char(' ') + p;
    }

    const int w = m_image.width();
    const int h = m_image.height();
    QPainter painter(&m_image);
    if (!s.isEmpty()) {
        painter.setFont(m_areaFont);
        painter.setPen(m_foreColor);
        const QFontMetrics fm(m_areaFont);
        const int x = w / 2 - fm.horizontalAdvance(s) / 2;
        const int y = (h - fm.height()) / 2;
        // drawText takes the baseline, so the ascent is added to the top edge. A text wider than
        // the bar starts left of 0 and is cut at both ends.
        painter.drawText(x, y + fm.ascent(), s);
    }
    // With Max below Min the fraction can leave 0..1; the bar then stays within its area.
    const int fill = int(std::lround(std::clamp(fraction, 0.0, 1.0) * w));
    if (fill > 0) {
        // NOT-XOR-pen: over white the fill shows its own colour, and the
        // caption changes colour where the fill covers it.
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        // Drawn after the caption because it combines with the pixels already there: a blue fill
        // turns white to blue and black text to yellow.
        painter.fillRect(QRect(0, 0, fill, h), m_fillColor);
    }
    painter.end();
    m_drawnText = s;
    m_drawnFill = fill;
}

void Fillbar::paintEvent(QPaintEvent *)
{
    // The size may have changed without a resize event yet, so the picture is fitted before it is
    // copied.
    syncImage();
    QPainter p(this);
    if (m_borderStyle == eBor_FixedSingle) {
        if (m_appearance == eApp_3D)
            qDrawShadePanel(&p, rect(), palette(), true, 2);
        else {
            p.setPen(Qt::black);
            // A one-pixel outline reaches one pixel past the rectangle's width and height, so
            // without the -1 its right and bottom sides would fall outside the widget.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    p.drawImage(innerRect().topLeft(), m_image);
}
