#pragma once
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QTimer;

namespace effects {
// Whether the desktop composes translucent windows over the others: on X
// only while a compositing manager holds its selection. Where none does, a
// shadow strip or a fading copy shows as an opaque black block, so neither
// is made.
bool Composited();
} // namespace effects

// One strip of a drop shadow along the right (type 0) or bottom (type 1)
// edge of another window. It lets the mouse through, stays above its owner,
// follows it when it moves and is redrawn when it is resized.
class frmDropShadow : public QWidget {
    Q_OBJECT
public:
    explicit frmDropShadow(QWidget *parent = nullptr);

    void setDxLeft(float dx) { m_dxLeft = dx; }
    void setDyTop(float dy) { m_dyTop = dy; }
    int ShadowSize() const { return m_size; }
    void setShadowSize(int size) { m_size = size; }
    QWidget *Shadow() const { return m_owner; }
    // The window that casts the shadow; the strip starts following it.
    void setShadow(QWidget *owner);
    int ShadowType() const { return m_type; }
    void setShadowType(int type) { m_type = type; }

    // The strip's picture: black pixels whose alpha fades out (its constant
    // opacity 96/255 is applied when it is drawn). Null when the size is not positive.
    const QImage &picture() const { return m_picture; }

    // Draws the strip for an owner rectangle (screen pixels) and places it.
    void drawFor(const QRect &owner, bool rebuild);
    static QImage buildPicture(int type, int width, int height);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect ownerRect() const;

    float m_dxLeft = 0;
    float m_dyTop = 0;
    int m_size = 5;
    int m_type = 0;
    QPointer<QWidget> m_owner;
    QImage m_picture;
};

// A copy of a rectangle of the screen that fades out and then closes itself;
// where the desktop composes no translucent window it closes at once.
class fFadeRect : public QWidget {
    Q_OBJECT
public:
    explicit fFadeRect(QWidget *parent = nullptr);

    QColor TransparentColor() const { return m_transparent; }
    // Made fully transparent in the copy; an invalid colour means none.
    void setTransparentColor(const QColor &c) { m_transparent = c; }
    bool ForceFade() const { return m_force; }
    void setForceFade(bool on) { m_force = on; }
    // Whether the desktop asks for fading effects.
    static bool FadeEffectsSelected();
    int FadeStepSize() const { return m_step; }
    // 1 to 255; anything else throws std::invalid_argument and keeps the step.
    void setFadeStepSize(int step);

    // Shows the source rectangle (of the given picture, or of the screen) at
    // (left, top) and fades it out by FadeStepSize every 25 ms.
    void FadeRect(int srcLeft, int srcTop, int left, int top, int width, int height,
                  const QPixmap &source = QPixmap());

    int alpha() const { return m_alpha; }
    int ticks() const { return m_ticks; }
    // One step of the fade (the timer's tick).
    void tick();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_transparent;
    bool m_force = false;
    int m_step = 15;
    int m_alpha = 255;
    int m_ticks = 0;
    QPixmap m_copy;
    QTimer *m_timer = nullptr;
};
