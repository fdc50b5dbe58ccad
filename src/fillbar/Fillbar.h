#pragma once
#include "shared/MainHost.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMap>
#include <QVariant>
#include <QWidget>
#include <stdexcept>

// Named saved properties of a control (names match without regard to case).
// An entry equal to its write default is not stored.
class PropertyBag {
public:
    QVariant read(const QString &name, const QVariant &def = QVariant()) const;
    void write(const QString &name, const QVariant &value, const QVariant &writeDefault = QVariant());
    bool contains(const QString &name) const { return m_values.contains(name.toLower()); }
    void remove(const QString &name) { m_values.remove(name.toLower()); }
    QStringList names() const;
    int count() const { return int(m_values.size()); }

private:
    QMap<QString, QPair<QString, QVariant>> m_values; // lower-case name -> (name, value)
};

// A property put that the control refuses (overflow of a 16-bit value, a
// refused Appearance).
class FillbarError : public std::runtime_error {
public:
    explicit FillbarError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// Progress bar that fills from the left in proportion to Value between Min
// and Max, with a centred caption: none, a fixed text, the percentage, or
// both. It repaints only when Value is put; other puts show at the next Value.
// Colours are plain QColors (controls::oleColor reads the saved 0x00BBGGRR form).
class Fillbar : public mainhost::ProgressBar {
    Q_OBJECT
public:
    enum eAppearance { eApp_Flat = 0, eApp_3D = 1 };
    enum eBorderStyle { eBor_None = 0, eBor_FixedSingle = 1 };
    enum eCaptionStyle { eCap_None = 0, eCap_CaptionOnly = 1, eCap_PercentOnly = 2, eCap_CaptionPercent = 3 };

    // A new control has the creation settings; the host then calls
    // InitProperties (a new instance) or ReadProperties (a saved one).
    explicit Fillbar(QWidget *parent = nullptr);

    int Appearance() const { return m_appearance; }
    // The drawing area takes its appearance only when it is created: refused.
    void setAppearance(int value);
    QString caption() const { return m_caption; }
    void setCaption(const QString &text);
    qint32 Max() const { return m_max; }
    void setMax(qint32 value) override;
    qint32 Min() const { return m_min; }
    void setMin(qint32 value) override;
    bool Enabled() const { return isEnabled(); }
    void putEnabled(bool on);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int value);
    int CaptionStyle() const { return m_captionStyle; }
    void setCaptionStyle(int value);
    QFont CaptionFont() const { return font(); }
    void setCaptionFont(const QFont &f);
    QColor FillColor() const { return m_fillColor; }
    void setFillColor(const QColor &c);
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor &c);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor &c);
    // The last value put, never clamped; putting it redraws the bar.
    qint32 Value() const override { return m_value; }
    void setValue(qint32 value) override;
    // Repaints from the kept picture; nothing is recomputed.
    void Refresh();

    void InitProperties();
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

    // The kept picture of the drawing area (inside the border).
    const QImage &picture() const
    {
        syncImage();
        return m_image;
    }
    // The text the last drawing centred on the bar.
    QString drawnText() const { return m_drawnText; }
    // Width in pixels of the last drawn fill.
    int drawnFill() const { return m_drawnFill; }

    QSize sizeHint() const override { return {320, 20}; }

signals:
    // The saved state changed (a designing host marks its document modified).
    void propertiesChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static qint16 to16(qint32 value);
    void PaintBar(qint32 v);
    // The drawing area takes the control's font.
    void copyCaptionFont();
    QRect innerRect() const;
    // The drawing area follows the control's size (a hidden control gets its
    // resize events late); what it showed stays.
    void syncImage() const;
    int borderWidth() const;

    qint32 m_max = 0;
    qint32 m_min = 0;
    qint32 m_value = 0;
    QString m_caption;
    qint16 m_captionStyle = 0;
    QColor m_fillColor = QColor(0, 0, 0);
    int m_appearance = eApp_3D;
    int m_borderStyle = eBor_None;
    QColor m_foreColor;
    QColor m_backColor;
    QFont m_areaFont;
    mutable QImage m_image;
    QString m_drawnText;
    int m_drawnFill = 0;
};
