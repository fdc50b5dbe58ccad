/*
 * Keeps one process-wide record of the main window's widgets and two menu callbacks: the setters
 * store them, and the getters and menu calls read them back. It creates no widget and owns none; a
 * getter gives null until its setter has run.
 */
#include "shared/MainHost.h"

#include "shared/controls/bmTreeView.h"

#include <QMdiArea>
#include <QPointer>

namespace mainhost {

namespace {
struct Host {
    // A QPointer turns null once its object is destroyed, so a getter called while the main window
    // is being torn down returns null instead of a dangling pointer.
    QPointer<QWidget> main;
    QPointer<QMdiArea> mdi;
    QPointer<ProgressBar> bar;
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

void setStatusBar(ProgressBar *progressBar, QLabel *boxStatus)
{
    host().bar = progressBar;
    host().status = boxStatus;
}

ProgressBar *progressBar()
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
    // True says only that a handler was called, not that it knew the key.
    if (!host().command)
        return false;
    host().command(key);
    return true;
}

} // namespace mainhost
