#pragma once
#include "vlxmsg/Export.h"

#include <QImage>
#include <QWidget>

// A picture box with a persistent drawing surface: what is drawn on surface()
// stays until it is drawn over or cleared, and Refresh() shows it. The logo and
// the message box draw on it the way they would on a window's device context.
class VLXMSG_EXPORT PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    // The surface, one pixel per widget pixel, as large as the widget.
    QImage &surface();
    QColor backColor() const { return m_back; }
    // Sets the back colour and clears the surface to it.
    void setBackColor(const QColor &c);
    void Cls();
    void Refresh() { update(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void fitSurface();
    QImage m_surface;
    QColor m_back;
};
