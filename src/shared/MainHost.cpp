#include "shared/MainHost.h"

#include "fillbar/Fillbar.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmLabel.h"

#include <QMdiArea>
#include <QPointer>
#include <QStatusBar>

namespace mainhost {

namespace {
struct Host {
    QPointer<QWidget> main;
    QPointer<QMdiArea> mdi;
    QPointer<Fillbar> bar;
    QPointer<QLabel> status;
    QPointer<bmTreeView> treeLop;
    QPointer<bmImageList> treeLopImages;
    MenuHandler popup;
    MenuHandler command;
};

Host &host()
{
    static Host h;
    return h;
}
} // namespace

void setMainWindow(QWidget *mainWindow, QMdiArea *mdiArea)
{
    host().main = mainWindow;
    host().mdi = mdiArea;
}

QWidget *mainWindow()
{
    return host().main;
}

QMdiArea *mdiArea()
{
    return host().mdi;
}

void setStatusBar(Fillbar *progressBar, QLabel *boxStatus)
{
    host().bar = progressBar;
    host().status = boxStatus;
}

Fillbar *progressBar()
{
    return host().bar;
}

QLabel *boxStatus()
{
    return host().status;
}

void setTreeLop(bmTreeView *tree, bmImageList *images)
{
    host().treeLop = tree;
    host().treeLopImages = images;
}

bmTreeView *treeLop()
{
    return host().treeLop;
}

bmImageList *treeLopImages()
{
    return host().treeLopImages;
}

void installStatusBar(QStatusBar *statusBar)
{
    auto *label = new bmLabel(statusBar);
    label->setObjectName(QStringLiteral("BoxStatus"));
    auto *bar = new Fillbar(statusBar);
    bar->setObjectName(QStringLiteral("ProgressBar"));
    // The main window's saved settings of its ProgressBar.
    PropertyBag bag;
    bag.write(QStringLiteral("Appearance"), 1);
    bag.write(QStringLiteral("ForeColor"), qlonglong(0x80000012));
    bag.write(QStringLiteral("BackColor"), qlonglong(0x00EFC7AA));
    bag.write(QStringLiteral("FillColor"), qlonglong(0x00C67542));
    bag.write(QStringLiteral("BorderStyle"), 0);
    bag.write(QStringLiteral("CaptionStyle"), 2);
    bag.write(QStringLiteral("Caption"), QString());
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    bag.write(QStringLiteral("CaptionFont"), f.toString());
    bar->ReadProperties(bag);
    bar->setFixedWidth(240);
    statusBar->addWidget(label, 1);
    statusBar->addPermanentWidget(bar);
    setStatusBar(bar, label);
}

void setPopupMenuHandler(MenuHandler handler)
{
    host().popup = std::move(handler);
}

void setMenuCommandHandler(MenuHandler handler)
{
    host().command = std::move(handler);
}

void ShowPopupMenu(const QString &menuName)
{
    if (host().popup)
        host().popup(menuName);
}

bool RunMenuCommand(const QString &key)
{
    if (!host().command)
        return false;
    host().command(key);
    return true;
}

} // namespace mainhost
