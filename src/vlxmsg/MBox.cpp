/*
 * Paints, shows and reads one modal message box that is kept between calls. Each ShowMBox call
 * repaints the kept window from the theme and caption tables, places one to three buttons and
 * blocks in exec(). Mouse clicks arrive through eventFilter and keys through keyPressEvent; both
 * end in choose(), which stores the answer and closes the dialog, and ShowMBox then returns that
 * answer. The buttons are picture boxes with painted edges, and showEvent reads the edge colours
 * back from the first one, so the painting must be finished before exec().
 */
#include "vlxmsg/MBox.h"

#include "vlxmsg/Colors.h"
#include "vlxmsg/PictureBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {

constexpr int kWidth = 267, kHeight = 146; // 4005 x 2190 twips
// The buttons end at 117 + 18 = 135, which leaves 11 px to the lower edge of the window.
constexpr int kButtonW = 76, kButtonH = 18, kButtonTop = 117;

// The single numbers are 0x00BBGGRR values for winColor, while the gradient arrays run red, green,
// blue. Captions of 0xFFFF00 therefore mean red 0, green 255, blue 255, which is cyan.
struct Theme {
    quint32 window;
    int top[3], bottom[3]; // gradient, R G B
    quint32 captions, message, light, dark;
};

// The row number is the Style passed to ShowMBox, whose range check of 0 to 9 must follow the
// length of this table.
const Theme kThemes[10] = {
    {0xC0C0C0, {128, 128, 128}, {128, 128, 128}, 0xFFFFFF, 0x000000, 0xE0E0E0, 0x606060}, // mbFlat
    {0xA0C0C0, {160, 160, 128}, {96, 96, 64}, 0xC0F0F0, 0x3F0F0F, 0xB0D0D0, 0x608080},     // mbAutumn
    {0x80C0A0, {128, 160, 96}, {32, 64, 0}, 0x80F0C0, 0x601040, 0x90D0B0, 0x406060},       // mbSpring
    {0x2060E0, {208, 96, 64}, {64, 0, 0}, 0x40A0F0, 0x103020, 0x7090D0, 0x102040},         // mbsummer
    {0xE0A0A0, {240, 240, 240}, {96, 96, 128}, 0x804040, 0x403000, 0xF08080, 0x802040},    // mbWinter
    {0xA090A0, {160, 144, 160}, {64, 0, 64}, 0xC0C0C0, 0x604010, 0x908090, 0x402040},      // mbPurple
    {0xC0C0F0, {208, 160, 160}, {128, 112, 112}, 0x202080, 0x000040, 0xC0C0F0, 0x8080A0},  // mbPink
    {0xD05060, {48, 0, 32}, {112, 112, 240}, 0xFFFF00, 0xC0C080, 0xD05050, 0x802020},      // mbBlue
    {0x60E0E0, {240, 240, 128}, {160, 160, 32}, 0x206000, 0x106040, 0x80FFFF, 0x208080},   // mbYellow
    {0x1060A0, {240, 160, 96}, {128, 48, 32}, 0x20F0A0, 0x10E040, 0x2080F0, 0x104080},     // mbBrown
};

// The row is the button set and the column is the index returned: in row 5, "Cancel" answers 2. A
// blank second or third column keeps that button hidden. The check for 0 to 13 in ShowMBox must
// follow the number of rows.
const char *const kCaptions[14][3] = {
    {"OK", "", ""},
    {"Agree !", "", ""},
    {"OK", "No way !", ""},
    {"OK", "Cancel", ""},
    {"Yes", "No", ""},
    {"Yes", "No", "Cancel"},
    {"Exit", "No way !", ""},
    {"Exit", "No way !", "Cancel"},
    {"Save", "Don't Save", ""},
    {"Load", "Don't Load", ""},
    {"Print", "Don't Print", ""},
    {"Enter", "Leave", ""},
    {"Enter", "Leave", "Cancel"},
    {"Agree !", "Don't Agree !", ""},
};

QFont labelFont()
{
    // Stands in for the bitmap serif of the original look.
    QFont f(QStringLiteral("Liberation Serif"));
    // 8.25 points are 11 px at 96 dpi (8.25 x 96 / 72).
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}

// Mouse events pass through the label to the picture box beneath it, where MBox::eventFilter waits
// for clicks and drags.
QLabel *transparentLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(labelFont());
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

void setTextColor(QLabel *l, const QColor &c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// QPointer turns null when the window is deleted, so ShowMBox can test it and create a new one.
QPointer<MBox> gBox; // one window for the program, as the library's module state

} // namespace

MBox::MBox(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MBox"));
    setModal(true);
    setFixedSize(kWidth, kHeight);

    Form = new PictureBox(this);
    Form->setObjectName(QStringLiteral("Form"));
    Form->setGeometry(0, 0, kWidth, kHeight);
    Form->setBackColor(vlx::winColor(0xA0C0C0));

    Pic1 = new PictureBox(Form);
    Pic1->setObjectName(QStringLiteral("Pic1"));
    Pic1->installEventFilter(this);
    Label3 = transparentLabel(Pic1, "Label3");
    Label3->setGeometry(2, 2, 258, 13);
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    for (int i = 0; i < 3; ++i) {
        But1[i] = new PictureBox(Form);
        But1[i]->setObjectName(QStringLiteral("But1_%1").arg(i));
        But1[i]->setGeometry(0, kButtonTop, kButtonW, kButtonH);
        But1[i]->installEventFilter(this);
        Label1[i] = transparentLabel(But1[i], "");
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setGeometry(0, 2, kButtonW, 19);
        Label1[i]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }

    Image1 = new QLabel(Form);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 34, 32, 32);
    Image1->setAttribute(Qt::WA_TranslucentBackground);

    Label2 = transparentLabel(Form, "Label2");
    Label2->setGeometry(52, 34, 207, 13);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Centred on the screen when first shown; afterwards it stays where it was left.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

// Paints only the one-pixel border, so the gradient drawn earlier stays visible inside it.
// Swapping the two colours gives the pressed look.
void MBox::drawRaised(int index, const QColor &light, const QColor &dark)
{
    QImage &img = But1[index]->surface();
    const int w = img.width(), h = img.height();
    QPainter p(&img);
    p.setPen(light);
    // drawRect with a one-pixel pen covers one pixel more than the size given, hence w - 1 and h -
    // 1. The dark lines come second and take over the lower and right sides.
    p.drawRect(0, 0, w - 1, h - 1);
    p.setPen(dark);
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.end();
    But1[index]->Refresh();
}

// The index also becomes the dialog's result code, where 0 equals QDialog::Rejected. The first
// button would thus look like a rejection, so callers read answer instead.
void MBox::choose(short index)
{
    answer = index;
    done(index);
}

void MBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The pressed look swaps the colours the buttons were drawn with.
    const QImage &img = But1[0]->surface();
    // drawRaised leaves the light colour in the top left corner and the dark one in the bottom
    // right. The first button can speak for the other two because ShowMBox draws all three alike.
    rememberedLight = img.pixelColor(0, 0);
    rememberedDark = img.pixelColor(img.width() - 1, img.height() - 1);
    raise();
    activateWindow();
}

bool MBox::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < 3; ++i) {
        if (watched != But1[i])
            continue;
        PictureBox *b = But1[i];
        if (event->type() == QEvent::MouseButtonPress) {
            drawRaised(i, rememberedDark, rememberedLight); // pressed: the raised look's colours swapped
            // The row's height is fixed but x depends on how many buttons are shown, so x is
            // shifted by one here and shifted back on release.
            b->move(b->x() + 1, kButtonTop + 1);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            drawRaised(i, rememberedLight, rememberedDark);
            b->move(b->x() - 1, kButtonTop);
            // Comes last because it ends the modal loop; the button has its raised look and its
            // place back by then.
            choose(short(i));
            return true;
        }
        return false;
    }
    if (watched == Pic1) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress) {
            m_manualDrag = false;
            // Where the window was gripped: pointer at (500, 300) and window at (480, 290) give
            // (20, 10). A pointer at (510, 305) then puts the window at (490, 295).
            m_dragOffset = me->globalPosition().toPoint() - pos();
        } else if (event->type() == QEvent::MouseMove && me->buttons() == Qt::LeftButton) {
            // Let the window system move the window; move it by hand where it can't.
            if (!m_manualDrag && windowHandle() && windowHandle()->startSystemMove())
                return true;
            // Stays set until the next press, so the rest of this drag does not ask the window
            // system again.
            m_manualDrag = true;
            move(me->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
    }
    return false;
}

// Enter takes the first button whichever set is shown. Other keys are accepted and dropped without
// reaching QDialog's own handling.
void MBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(0);
        break;
    case Qt::Key_Escape:
        reject();
        break;
    default:
        event->accept();
        break;
    }
}

// QDialog also calls this when the window is closed by the window system, so that gives the same
// answer as Escape. isHidden() reflects the hide() and show() calls made in ShowMBox.
void MBox::reject()
{
    // Escape answers the right-most button shown.
    choose(!But1[2]->isHidden() ? 2 : !But1[1]->isHidden() ? 1 : 0);
}

namespace MBoxMod {

short ShowMBox(const QString &mess, int Style, int button, int Icon, const QString &caption)
{
    // 1. The window, created on first use.
    if (!gBox) {
        gBox = new MBox;
        // The window has no parent to delete it, and a widget must not outlive the application
        // object. Deleting through the QPointer does nothing if the window is already gone.
        qAddPostRoutine([] { delete gBox.data(); });
    }
    MBox *box = gBox;
    const int cw = box->width(), ch = box->height();

    // 2.
    box->Label3->move(box->Label3->x(), 2);
    box->Pic1->setGeometry(3, 3, cw - 6, 18);
    box->Label2->clear();

    // 3. and 4. Theme; a value outside the table keeps the window colour and draws black.
    Theme t{};
    bool known = Style >= 0 && Style <= 9;
    if (known) {
        t = kThemes[Style];
        box->Form->setBackColor(vlx::winColor(t.window));
    }
    const QColor captions = vlx::winColor(t.captions), message = vlx::winColor(t.message);
    const QColor light = vlx::winColor(t.light), dark = vlx::winColor(t.dark);
    setTextColor(box->Label3, captions);
    for (QLabel *l : box->Label1)
        setTextColor(l, captions);
    setTextColor(box->Label2, message);

    // 5. Gradient across the strip and the buttons, line by line.
    const int h = box->Pic1->height();
    {
        // The buttons are as high as the strip, 18 px, so one loop fills all four surfaces. The
        // block ends the painters before Refresh() is called.
        QPainter strip(&box->Pic1->surface());
        QPainter b0(&box->But1[0]->surface()), b1(&box->But1[1]->surface()), b2(&box->But1[2]->surface());
        for (int i = 0; i < h; ++i) {
            int c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = vlx::roundEven(t.top[k] - double(i) * (t.top[k] - t.bottom[k]) / (h - 1));
            const QColor col(c[0], c[1], c[2]);
            for (QPainter *p : {&strip, &b0, &b1, &b2}) {
                p->setPen(col);
                p->drawLine(0, i, p->device()->width() - 1, i);
            }
        }
    }
    box->Pic1->Refresh();

    // 6. Window frame.
    {
        // The light frame lies on the outermost pixels and the dark one directly inside it, ending
        // at cw - 2 and ch - 2.
        QPainter p(&box->Form->surface());
        p.setPen(light);
        p.drawRect(0, 0, cw - 1, ch - 1);
        p.setPen(dark);
        p.drawRect(1, 1, cw - 3, ch - 3);
    }
    box->Form->Refresh();

    // 7. and 8. Raised buttons with empty captions.
    for (int i = 0; i < 3; ++i) {
        // Must follow the gradient, which would otherwise paint over the borders.
        box->drawRaised(i, light, dark);
        box->Label1[i]->clear();
        box->Label1[i]->move(0, 2);
    }

    // 9. Captions of the button set.
    if (button >= 0 && button <= 13) {
        // A set number outside the table leaves the captions empty, and the box then shows one
        // blank button.
        for (int i = 0; i < 3; ++i)
            box->Label1[i]->setText(QString::fromLatin1(kCaptions[button][i]));
    }

    // 10. One, two or three buttons, 12 px apart, the group centred.
    box->But1[1]->hide();
    box->But1[2]->hide();
    const double W = kButtonW, half = cw / 2.0;
    auto place = [&](int i, double left) {
        box->But1[i]->move(int(std::floor(left)), kButtonTop);
    };
    const bool has1 = !box->Label1[1]->text().isEmpty(), has2 = !box->Label1[2]->text().isEmpty();
    if (!has1 && !has2) {
        // Half the width is 133.5, so a single button starts at 133.5 - 38 = 95.5, rounded down to
        // 95.
        place(0, half - W / 2);
    } else if (has1 && !has2) {
        // Lefts of 51.5 and 139.5 become 51 and 139; the first button ends at 127, which leaves
        // the gap of 12.
        place(0, half - W - 6);
        place(1, half + 6);
        box->But1[1]->show();
    } else if (has2) {
        // Three buttons stand closer, 6 px apart, with their left edges at 13, 95 and 177.
        place(1, half - W / 2);
        place(0, half - W / 2 - W - 6);
        place(2, half + W / 2 + 6);
        box->But1[1]->show();
        box->But1[2]->show();
    }

    // 11. Icon; a box without one shows none.
    box->Image1->setPixmap(iconPixmap(Icon));

    // 12. Message, wrapped, at most 78 px high, centred 5 px above the middle.
    box->Label2->setText(mess);
    const int lw = std::min(box->Label2->width(), 249);
    const int lh = std::min(box->Label2->heightForWidth(lw), 78);
    // A text 26 px high starts at 73 - 13 - 5 = 55. At the limit of 78 it runs from 29 to 107,
    // clear of the strip above and the buttons below. A negative height counts as 0.
    box->Label2->setGeometry(52, int(std::floor(ch / 2.0 - lh / 2.0 - 5)), lw, std::max(lh, 0));

    // 13. and 14.
    QApplication::beep();
    box->Label3->setText(caption);

    // 15.
    box->exec();
    return box->answer;
}

} // namespace MBoxMod
