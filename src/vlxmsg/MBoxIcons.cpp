// The pictures of the message box and the input box, drawn rather than shipped.
#include "vlxmsg/MBox.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Sized in pixels, not points, so a glyph fits the 32 px picture at any screen resolution.
QFont glyphFont(int px)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(true);
    return f;
}

// The gradient's centre lies up and left of the middle, which makes the disc look lit from there.
// The circle runs from 1.5 to 30.5, so its 1.2 px edge still fits in the picture. The painter
// keeps this brush and pen afterwards, so callers set their own before drawing on.
void disc(QPainter &p, const QColor &fill, const QColor &edge)
{
    QRadialGradient g(QPointF(12, 11), 18);
    g.setColorAt(0, fill.lighter(140));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.setPen(QPen(edge, 1.2));
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
}

// dy moves the whole 32 px box in which the text is centred: 4 puts the middle at 20 instead of
// 16.
void glyph(QPainter &p, const QString &text, const QColor &colour, int px, int dy = 0)
{
    p.setFont(glyphFont(px));
    p.setPen(colour);
    p.drawText(QRect(0, dy, 32, 32), Qt::AlignCenter, text);
}

} // namespace

namespace MBoxMod {

// Every call draws the picture afresh on a transparent ground. Shapes drawn later cover earlier
// ones, so the order within each case matters.
QPixmap iconPixmap(int index)
{
    if (index < 1 || index > 9)
        return QPixmap();
    QPixmap pm(32, 32);
    // A new QPixmap holds undefined pixels until it is filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 1: // question
        disc(p, QColor(30, 90, 200), QColor(10, 40, 120));
        glyph(p, QStringLiteral("?"), Qt::white, 22);
        break;
    case 2: // information
        disc(p, QColor(30, 90, 200), QColor(10, 40, 120));
        glyph(p, QStringLiteral("i"), Qt::white, 22);
        break;
    case 3: // no entry
        disc(p, QColor(210, 20, 20), QColor(120, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The bar spans 6 to 26 and 13 to 19, which centres it on (16, 16).
        p.drawRect(QRectF(6, 13, 20, 6));
        break;
    case 4: { // exclamation in a triangle
        QPainterPath tri;
        tri.moveTo(16, 2);
        tri.lineTo(30.5, 29);
        tri.lineTo(1.5, 29);
        tri.closeSubpath();
        p.setPen(QPen(QColor(60, 50, 0), 1.2));
        p.setBrush(QColor(250, 210, 30));
        p.drawPath(tri);
        // Moved down by 4 because the triangle is wide only in its lower part.
        glyph(p, QStringLiteral("!"), Qt::black, 18, 4);
        break;
    }
    case 5: // diskette
        p.setPen(QPen(QColor(10, 20, 60), 1));
        p.setBrush(QColor(40, 70, 150));
        // Edges at half pixels let a 1 px pen cover whole pixels, which keeps them sharp under
        // antialiasing.
        p.drawRoundedRect(QRectF(3.5, 3.5, 25, 25), 2, 2);
        p.setBrush(QColor(200, 205, 215));
        p.drawRect(QRectF(9.5, 3.5, 13, 9));
        p.setBrush(QColor(40, 70, 150));
        p.drawRect(QRectF(17.5, 5, 3, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7.5, 17.5, 17, 11));
        p.setPen(QColor(150, 150, 170));
        // Gives two lines, at 21 and 24; the next step, 27, is past the limit.
        for (int y = 21; y <= 26; y += 3)
            p.drawLine(QPointF(10, y), QPointF(22, y));
        break;
    case 6: { // open folder
        p.setPen(QPen(QColor(120, 80, 0), 1));
        p.setBrush(QColor(220, 170, 50));
        p.drawRect(QRectF(2.5, 8.5, 22, 18));
        p.drawRect(QRectF(2.5, 5.5, 9, 3));
        // The front flap is drawn over the back and leans right: its top edge runs from 7 to 30,
        // its bottom edge from 2.5 to 24.5.
        QPainterPath front;
        front.moveTo(7, 13.5);
        front.lineTo(30, 13.5);
        front.lineTo(24.5, 26.5);
        front.lineTo(2.5, 26.5);
        front.closeSubpath();
        p.setBrush(QColor(250, 215, 90));
        p.drawPath(front);
        break;
    }
    case 7: // printer
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8.5, 2.5, 15, 11));
        p.setBrush(QColor(170, 170, 175));
        // The body covers the lower end of the paper fed in above, and the printed sheet then
        // covers the body's lower edge, so both seem to pass through the printer.
        p.drawRoundedRect(QRectF(2.5, 12.5, 27, 11), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7.5, 20.5, 17, 9));
        p.setPen(QColor(120, 120, 120));
        p.drawLine(QPointF(10, 24), QPointF(22, 24));
        p.drawLine(QPointF(10, 27), QPointF(20, 27));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 180, 40));
        p.drawEllipse(QRectF(24, 15, 3, 3));
        break;
    case 8: // white cross on a red disc
        disc(p, QColor(210, 20, 20), QColor(120, 0, 0));
        // Round caps soften the ends of the 4 px strokes, which cross at (16, 16).
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(22, 22));
        p.drawLine(QPointF(22, 10), QPointF(10, 22));
        break;
    case 9: // waste bin
        p.setPen(QPen(QColor(50, 50, 50), 1));
        p.setBrush(QColor(150, 155, 160));
        p.drawRect(QRectF(5.5, 6.5, 21, 3));
        p.drawRect(QRectF(12.5, 3.5, 7, 3));
        p.setBrush(QColor(185, 190, 195));
        p.drawRect(QRectF(7.5, 9.5, 17, 20));
        // Three ribs, at 11.5, 16.5 and 21.5; the half pixel keeps each one a single sharp column.
        for (int x = 11; x <= 21; x += 5)
            p.drawLine(QPointF(x + 0.5, 12), QPointF(x + 0.5, 27));
        break;
    }
    return pm;
}

QPixmap pencilPixmap()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A sheet of paper with lines.
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 5.5, 19, 24));
    p.setPen(QColor(140, 160, 200));
    // Five ruled lines, from 10 to 26 in steps of 4.
    for (int y = 10; y <= 26; y += 4)
        p.drawLine(QPointF(6, y), QPointF(20, y));
    // The pencil writing on it.
    p.translate(24, 6);
    // After the move, the turn is about (24, 6), and the pencil can be drawn upright along its own
    // y axis. Its point at (0, 22) lands near (10, 23), on the paper. Turning first would also
    // swing the offset and put the pencil elsewhere.
    p.rotate(40);
    p.setPen(QPen(QColor(60, 40, 0), 1));
    p.setBrush(QColor(240, 190, 40));
    p.drawRect(QRectF(-2.5, 0, 5, 17));
    p.setBrush(QColor(230, 120, 120));
    // Negative y lies behind the turning point, so this end piece sits at the upper right,
    // opposite the tip.
    p.drawRect(QRectF(-2.5, -3, 5, 3));
    QPainterPath tip;
    tip.moveTo(-2.5, 17);
    tip.lineTo(2.5, 17);
    tip.lineTo(0, 22);
    tip.closeSubpath();
    p.setBrush(QColor(235, 210, 170));
    p.drawPath(tip);
    return pm;
}

} // namespace MBoxMod
