#pragma once
#include "vlxmsg/Export.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>

class PictureBox;
class QFont;

// A vertical logo band painted into a picture box: a gradient from the start
// colour at the bottom to the end colour at the top, an optional small icon near
// the bottom and the caption written upwards along the left edge.
class VLXMSG_EXPORT cLogo {
public:
    // The font of the caption as the drawing builds it.
    struct LogFont {
        int height = 0; // negative: the character height in pixels
        int weight = 400;
        bool italic = false, underline = false, strikeOut = false;
        int escapement = 0; // tenths of a degree
        QString faceName;
    };

    cLogo();

    // The image list of the icon (none when empty) and the icon's index in it;
    // index 0 draws no icon.
    void sethImageList(const QList<QPixmap> &images) { m_images = images; }
    void setIconIndex(int index) { m_iconIndex = index; }
    QString Caption() const { return m_caption; }
    void setCaption(const QString &c) { m_caption = c; }
    // The picture box to draw on; any other widget throws std::invalid_argument
    // (type mismatch) and keeps the previous one.
    void setDrawingObject(QObject *obj);
    // OLE colours (0x00BBGGRR, or 0x800000nn for a system colour). Changing one
    // redraws at once when a picture box is set.
    quint32 StartColor() const { return m_startColor; }
    void setStartColor(quint32 c);
    quint32 EndColor() const { return m_endColor; }
    void setEndColor(quint32 c);
    // Paints the logo; xHeight > 0 paints as for a box xHeight + 5 pixels high.
    void Draw(double xHeight = 0);

    static bool FontToLogFont(const QFont &font, int dpiY, LogFont &lf);

private:
    QList<QPixmap> m_images;
    int m_iconIndex = 0;
    QString m_caption;
    QPointer<PictureBox> m_object;
    quint32 m_startColor = 0, m_endColor = 0;
    int m_start[3] = {0, 0, 0}, m_end[3] = {0, 0, 0};
};
