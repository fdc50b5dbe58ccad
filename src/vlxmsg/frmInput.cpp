/*
 * Shows a modal box that asks for one or two texts and leaves the answers in static strings. The
 * constructor builds all widgets for the two-prompt form and then calls arrange(false), so a
 * caller that needs the second prompt must call arrange(true) itself. OK copies the fields into
 * lastText1 and lastText2; other ways of closing go through reject(), which empties them. The
 * strings outlive the dialog and belong to the class, so the next dialog overwrites them.
 */
#include "vlxmsg/frmInput.h"

#include "vlxmsg/Colors.h"
#include "vlxmsg/MBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>

// OK on an empty field leaves the same empty string as Cancel; only the dialog's result code tells
// the two apart.
QString frmInput::lastText1;
QString frmInput::lastText2;

namespace {

// Designed in twips; 15 twips to the pixel.
constexpr int px(int twips) { return twips / 15; }
// Title bar and frame of the designed outer heights.
constexpr int kFrameTwips = 375;

QFont serif()
{
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPointSizeF(8.25);
    return f;
}

QFont sans(double pt)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(pt);
    return f;
}

QLabel *prompt(QWidget *parent, const char *name, int l, int t, int w, int h)
{
    auto *lbl = new QLabel(parent);
    lbl->setObjectName(QLatin1String(name));
    lbl->setGeometry(px(l), px(t), px(w), px(h));
    lbl->setWordWrap(true);
    lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl->setFont(serif());
    QPalette p = lbl->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    lbl->setPalette(p);
    return lbl;
}

QLineEdit *field(QWidget *parent, const char *name, int l, int t)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(px(l), px(t), px(3555), px(300));
    e->setFont(serif());
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, int left)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // The top stays 0 here because arrange() sets it for each layout.
    b->setGeometry(px(left), 0, px(915), px(315));
    b->setFont(sans(8.25));
    return b;
}

} // namespace

frmInput::frmInput(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmInput"));
    setModal(true);
    setFont(sans(9.75));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, vlx::winColor(0xC0C0C0));
    setPalette(pal);
    setAutoFillBackground(true);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(px(120), px(180), 32, 32);
    Picture1->setPixmap(MBoxMod::pencilPixmap());

    msgText = prompt(this, "msgText", 810, 90, 3600, 315);
    Text1 = field(this, "Text1", 840, 480);
    Label2 = prompt(this, "Label2", 810, 870, 3600, 255);
    Text2 = field(this, "Text2", 840, 1200);

    Command1 = button(this, "Command1", QStringLiteral("OK"), 1320);
    Command1->setDefault(true);
    Command1->setAutoDefault(true);
    Command2 = button(this, "Command2", QStringLiteral("Cancel"), 2280);
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmInput::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmInput::reject);
    arrange(false);
}

void frmInput::arrange(bool twoPrompts)
{
    // One prompt puts the buttons at 870 / 15 = 58 px with a client height of (1655 - 375) / 15 =
    // 85 px; two prompts give 106 px and 137 px.
    const int top = twoPrompts ? 1590 : 870;
    const int outer = twoPrompts ? 2430 : 1655;
    Label2->setVisible(twoPrompts);
    Text2->setVisible(twoPrompts);
    Command1->move(Command1->x(), px(top));
    Command2->move(Command2->x(), px(top));
    // The size must be fixed before the move, since centring uses rect().
    setFixedSize(px(4545), px(outer - kFrameTwips));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmInput::Command1_Click()
{
    lastText1 = Text1->text();
    // isHidden() reads the field's own flag set by arrange(); isVisible() would also be false
    // whenever the dialog itself is not on screen.
    lastText2 = Text2->isHidden() ? QString() : Text2->text();
    accept();
}

void frmInput::reject()
{
    // Cancel, Escape and the window manager's close all answer Cancel.
    lastText1.clear();
    // Both texts are emptied before the base call, because that call emits the signals whose
    // receivers may read them.
    lastText2.clear();
    QDialog::reject();
}
