#pragma once
#include <QDialog>
#include <QPixmap>

class PictureBox;
class QLabel;

// The library's message box window: borderless, always on top, drawn in one of
// the themes with a caption strip, an icon, the message and up to three buttons.
// It is created once, then only hidden and shown again, so it reappears where
// the user last dragged it.
class MBox : public QDialog {
    Q_OBJECT
public:
    explicit MBox(QWidget *parent = nullptr);

    PictureBox *Form = nullptr; // the window's own drawing surface
    PictureBox *Pic1 = nullptr;
    QLabel *Label3 = nullptr;
    PictureBox *But1[3] = {};
    QLabel *Label1[3] = {};
    QLabel *Image1 = nullptr;
    QLabel *Label2 = nullptr;

    short answer = 0;
    QColor rememberedLight, rememberedDark;

    void drawRaised(int index, const QColor &light, const QColor &dark);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void choose(short index);
    QPoint m_dragOffset;
    bool m_manualDrag = false;
};

namespace MBoxMod {
// Shows the box modally and returns the index of the button chosen (0, 1 or 2).
short ShowMBox(const QString &mess, int Style, int button, int Icon, const QString &caption);
// The nine 32 x 32 icons, 1 to 9 in the order of IconValue; a null pixmap otherwise.
QPixmap iconPixmap(int index);
// The 32 x 32 pencil of the input box.
QPixmap pencilPixmap();
} // namespace MBoxMod
