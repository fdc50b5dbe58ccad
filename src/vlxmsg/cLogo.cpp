#include "vlxmsg/cLogo.h"

#include "vlxmsg/Colors.h"
#include "vlxmsg/PictureBox.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <stdexcept>

namespace {

void components(quint32 ole, int rgb[3])
{
    const QColor c = vlx::oleColor(ole);
    rgb[0] = c.isValid() ? c.red() : 0;
    rgb[1] = c.isValid() ? c.green() : 0;
    rgb[2] = c.isValid() ? c.blue() : 0;
}

// Windows' MulDiv: a * b / c rounded to the nearest, halves away from zero.
int mulDiv(int a, int b, int c)
{
    return int(std::lround(double(a) * b / c));
}

} // namespace

cLogo::cLogo()
{
    m_endColor = 0x8000000F; // button face, taken as it is now
    components(m_endColor, m_end);
}

void cLogo::setDrawingObject(QObject *obj)
{
    auto *box = qobject_cast<PictureBox *>(obj);
    if (!box)
        throw std::invalid_argument("Type mismatch: the drawing object must be a picture box");
    m_object = box;
}

void cLogo::setStartColor(quint32 c)
{
    if (c == m_startColor)
        return;
    m_startColor = c;
    components(c, m_start);
    if (m_object)
        Draw(0);
}

void cLogo::setEndColor(quint32 c)
{
    if (c == m_endColor)
        return;
    m_endColor = c;
    components(c, m_end);
    if (m_object)
        Draw(0);
}

bool cLogo::FontToLogFont(const QFont &font, int dpiY, LogFont &lf)
{
    const QString face = font.family();
    if (face.size() >= 32)
        return false;
    lf = LogFont();
    lf.faceName = face;
    lf.height = -mulDiv(vlx::roundEven(font.pointSizeF()), dpiY, 72);
    lf.weight = font.bold() ? 700 : 400;
    lf.italic = font.italic();
    lf.underline = font.underline();
    lf.strikeOut = font.strikeOut();
    lf.escapement = 900;
    return true;
}

void cLogo::Draw(double xHeight)
{
    PictureBox *box = m_object;
    if (!box)
        return;
    const int h = xHeight > 0 ? vlx::roundEven(xHeight + 5) : box->height();
    const int w = box->width();
    if (h <= 0)
        return;
    const int s = h / 255 == 0 ? 1 : h / 255;

    QImage &img = box->surface();
    QPainter p(&img);
    // Bands from the bottom upwards; each band takes the colour computed after
    // the band below it, so the two lowest have the start colour.
    int cur[3] = {m_start[0], m_start[1], m_start[2]};
    int b = h;
    for (int d = h; d >= 0; d -= s) {
        p.fillRect(QRect(0, b - s, w, s), QColor(cur[0], cur[1], cur[2]));
        b -= s;
        for (int k = 0; k < 3; ++k)
            cur[k] = vlx::roundEven(double(h - d) * (m_end[k] - m_start[k]) / h + m_start[k]);
    }

    int y = h - 2;
    if (!m_images.isEmpty() && m_iconIndex > 0) {
        if (m_iconIndex < m_images.size())
            p.drawPixmap(QRect((w - 16) / 2, h - 18, 16, 16), m_images.at(m_iconIndex));
        y = h - 20;
    }

    LogFont lf;
    if (!FontToLogFont(box->font(), box->logicalDpiY(), lf))
        return; // a face name too long for the font record ends the drawing
    QFont f(lf.faceName);
    f.setPixelSize(std::abs(lf.height));
    f.setWeight(lf.weight == 700 ? QFont::Bold : QFont::Normal);
    f.setItalic(lf.italic);
    f.setUnderline(lf.underline);
    f.setStrikeOut(lf.strikeOut);
    // Written upwards from (0, y): the top of the letters faces the left edge.
    p.setFont(f);
    p.setPen(box->palette().color(QPalette::WindowText));
    p.translate(0, y);
    p.rotate(-lf.escapement / 10.0);
    p.drawText(0, QFontMetrics(f).ascent(), m_caption);
    p.end();
    box->Refresh();
}
