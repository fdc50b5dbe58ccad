/*
 * Builds the common look of the start-up windows: two font makers, two fixed colours, factories
 * for placed child widgets, and pictures drawn by code. The factories convert design twips with px
 * and leave the new widget to its Qt parent, which owns it. artworkLabels reads the branding
 * switch and returns the answer, so that a caller can hand the same value to paintArtwork and keep
 * labels and picture in agreement. ClickLabel stands apart from these helpers and turns a
 * left-button release inside it into a signal.
 */
#include "startup/FormLook.h"

#include "shared/Globals.h"
#include "shared/Profile.h"

#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace look {

QFont arial(double pt, bool bold)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

QFont tahoma(double pt, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

QColor dialogBackground()
{
    return QColor(0xE4, 0xEB, 0xFC);
}

QColor productColour()
{
    return QColor(31, 73, 133);
}

void setBackground(QWidget *w, const QColor &c)
{
    // Starting from the widget's own palette keeps its other colours. A child widget paints its
    // Window colour only while autoFillBackground is on, so the two settings go together.
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

QLabel *label(QWidget *parent, const char *name, const QString &text, int l, int t, int w, int h)
{
    auto *lbl = new QLabel(text, parent);
    lbl->setObjectName(QLatin1String(name));
    // px drops the remainder of each value separately, so multiples of 15 convert exactly: 1530 by
    // 285 twips becomes 102 by 19 pixels.
    lbl->setGeometry(px(l), px(t), px(w), px(h));
    lbl->setFont(tahoma(8));
    return lbl;
}

QLineEdit *textBox(QWidget *parent, const char *name, int l, int t, int w, int h, bool password)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(px(l), px(t), px(w), px(h));
    e->setFont(tahoma(8, password));
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, int l, int t, int w, int h)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(px(l), px(t), px(w), px(h));
    b->setFont(tahoma(8));
    return b;
}

bool artworkLabels(QLabel *title, QLabel *donviCQ, QLabel *donvi)
{
    title->setFont(arial(9.75, true));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(px(120), px(2580), px(4260), px(300));
    donviCQ->setFont(tahoma(9));
    donviCQ->setAlignment(Qt::AlignCenter);
    donviCQ->setGeometry(px(120), px(720), px(4260), px(270));
    donvi->setFont(tahoma(9, true));
    donvi->setAlignment(Qt::AlignCenter);
    donvi->setWordWrap(true);
    donvi->setGeometry(px(120), px(990), px(4260), px(420));

    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, productColour());
    title->setPalette(pal);
    // Without branding: the alternative picture and no program title.
    const bool branded = !profile().AnThuonghieu();
    title->setVisible(branded);
    donvi->setText(gDonvi.toUpper());
    donviCQ->setText(gDonviCQ.toUpper());
    title->setText(gTieude);
    return branded;
}

void paintArtwork(QPainter &p, const QRect &r, bool branded)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(r, QColor(0xF7, 0xF7, 0xF7));
    // A band across the top and a thin line above the foot.
    QLinearGradient band(r.topLeft(), r.topRight());
    band.setColorAt(0, QColor(0x1F, 0x49, 0x85));
    band.setColorAt(1, QColor(0x7A, 0x9C, 0xCF));
    // QRect::bottom() is top + height - 1 and the band height is an integer division: a picture
    // 200 high has a band of 40 rows and the thin line at top + 159.
    p.fillRect(QRect(r.left(), r.top(), r.width(), r.height() / 5), band);
    p.fillRect(QRect(r.left() + 12, r.bottom() - 40, r.width() - 24, 1), QColor(0x7A, 0x9C, 0xCF));
    if (branded) {
        // The product mark: an open book under a graduation cap.
        const QPointF c(r.center().x(), r.top() + r.height() * 0.63);
        p.setPen(QPen(QColor(0x1F, 0x49, 0x85), 2));
        p.setBrush(QColor(0xDD, 0xE6, 0xF4));
        QPainterPath book;
        // The outline starts at the top of the spine, runs round the left page to the spine's foot
        // and returns by the right page. The offsets are fixed pixels from c, so the mark does not
        // scale with r.
        book.moveTo(c + QPointF(0, 6));
        book.cubicTo(c + QPointF(-14, -2), c + QPointF(-26, -2), c + QPointF(-34, 2));
        book.lineTo(c + QPointF(-34, 26));
        book.cubicTo(c + QPointF(-26, 22), c + QPointF(-14, 22), c + QPointF(0, 30));
        book.cubicTo(c + QPointF(14, 22), c + QPointF(26, 22), c + QPointF(34, 26));
        book.lineTo(c + QPointF(34, 2));
        book.cubicTo(c + QPointF(26, -2), c + QPointF(14, -2), c + QPointF(0, 6));
        p.drawPath(book);
        p.drawLine(c + QPointF(0, 6), c + QPointF(0, 30));
        QPolygonF cap;
        cap << c + QPointF(0, -30) << c + QPointF(30, -18) << c + QPointF(0, -6) << c + QPointF(-30, -18);
        p.setBrush(QColor(0x1F, 0x49, 0x85));
        p.drawPolygon(cap);
        p.drawLine(c + QPointF(22, -15), c + QPointF(22, -2));
    }
    p.restore();
}

void paintLock(QPainter &p, const QRect &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(r.left() + r.width() * 0.15, r.top() + r.height() * 0.45, r.width() * 0.7, r.height() * 0.5);
    p.setPen(QPen(QColor(0x5A, 0x5A, 0x5A), 4));
    p.setBrush(Qt::NoBrush);
    const QRectF shackle(r.left() + r.width() * 0.28, r.top() + r.height() * 0.08, r.width() * 0.44, r.height() * 0.6);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 180 *
    // 16 draws the upper half. The legs then run from the arc's middle to the body: in a square of
    // 100 pixels from y 38 to y 45.
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), body.top()));
    p.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), body.top()));
    p.setPen(QPen(QColor(0x8A, 0x6D, 0x1F), 1));
    p.setBrush(QColor(0xE8, 0xB8, 0x30));
    p.drawRoundedRect(body, 4, 4);
    p.setBrush(QColor(0x4A, 0x3A, 0x10));
    p.drawEllipse(QPointF(body.center().x(), body.center().y() - 3), 4, 4);
    p.drawRect(QRectF(body.center().x() - 1.5, body.center().y(), 3, 9));
    p.restore();
}

} // namespace look

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    // An ignored press would travel on to the parent widget; accepting it ends it here.
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A release outside the label cancels the click, and so does a button other than the left.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
