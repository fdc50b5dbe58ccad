#pragma once
#include <QLabel>
#include <QString>

class QLineEdit;
class QPainter;
class QPushButton;

// Looks shared by the start-up windows: sizes designed in twips, the fonts
// that stand in for Arial and Tahoma, the background pictures of the splash
// and the about box, and labels that take their own clicks.
namespace look {

// 15 twips to the pixel.
constexpr int px(int twips) { return twips / 15; }

QFont arial(double pt, bool bold = false);
QFont tahoma(double pt, bool bold = false);

// Window background of the sign-in, re-login, lock and connection windows (&H00FCEBE4).
QColor dialogBackground();
// Fore colour of the product label (RGB 31, 73, 133).
QColor productColour();

void setBackground(QWidget *w, const QColor &c);
// Child controls placed by design coordinates (twips).
QLabel *label(QWidget *parent, const char *name, const QString &text, int l, int t, int w, int h);
QLineEdit *textBox(QWidget *parent, const char *name, int l, int t, int w, int h, bool password = false);
QPushButton *button(QWidget *parent, const char *name, const QString &text, int l, int t, int w, int h);

// The program title and the institution's names over the picture of the
// splash and the about box: fonts, places and texts; the title only with
// branding (not the profile's AnThuonghieu). Returns whether it is branded.
bool artworkLabels(QLabel *title, QLabel *donviCQ, QLabel *donvi);

// The splash and about box picture; without branding (the profile's
// AnThuonghieu) the alternative one, which carries no product mark.
void paintArtwork(QPainter &p, const QRect &r, bool branded);
// The lock picture of the lock window.
void paintLock(QPainter &p, const QRect &r);

} // namespace look

// A label that keeps its clicks from the window under it and reports them.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
