/*
 * Backs the widget with an image as large as itself and paints by copying that image. Drawing,
 * clearing, painting and resizing each go through fitSurface() first, so the image has the
 * widget's size before it is used.
 */
#include "vlxmsg/PictureBox.h"

#include <QPainter>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent), m_back(palette().color(QPalette::Button))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage &PictureBox::surface()
{
    fitSurface();
    return m_surface;
}

void PictureBox::setBackColor(const QColor &c)
{
    m_back = c;
    Cls();
}

void PictureBox::Cls()
{
    fitSurface();
    m_surface.fill(m_back);
    update();
}

void PictureBox::fitSurface()
{
    // A widget with zero width or height still gets an image that can be painted on.
    const QSize sz = size().expandedTo(QSize(1, 1));
    if (m_surface.size() == sz)
        return;
    // A larger box keeps what was drawn; the new part takes the back colour.
    QImage grown(sz, QImage::Format_RGB32);
    grown.fill(m_back);
    if (!m_surface.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, m_surface);
    }
    m_surface = grown;
}

void PictureBox::paintEvent(QPaintEvent *)
{
    fitSurface();
    QPainter p(this);
    p.drawImage(0, 0, m_surface);
}

void PictureBox::resizeEvent(QResizeEvent *)
{
    fitSurface();
}
