#pragma once
// What the main window lends the shared services once it is built: itself
// (owner of the waiting notice, placement of dialogs), its MDI area (child
// windows) and the two status-bar controls of the progress display. Until it
// registers, windows open as top-level windows and progress shows nowhere.
#include <QString>
#include <functional>

class QLabel;
class bmImageList;
class bmTreeView;
class QMdiArea;
class QStatusBar;
class QWidget;
class Fillbar;

namespace mainhost {

void setMainWindow(QWidget *mainWindow, QMdiArea *mdiArea = nullptr);
QWidget *mainWindow();
QMdiArea *mdiArea();

// The status-bar Fillbar (ProgressBar) and status label (BoxStatus).
void setStatusBar(Fillbar *progressBar, QLabel *boxStatus);
Fillbar *progressBar();
QLabel *boxStatus();

// Builds both controls with the main window's saved settings, adds them to
// the status bar (label stretching, bar at its right) and registers them.
void installStatusBar(QStatusBar *statusBar);

// The home-class tree of the main window and its pictures, once it has built
// them: the catalogue dialogs rebuild that tree after a save.
void setTreeLop(bmTreeView *tree, bmImageList *images);
bmTreeView *treeLop();
bmImageList *treeLopImages();

// The main window's popup menus and command keys, which list windows use for
// their right-click menu and for buttons that run a menu command. Until the
// main window installs its handlers both do nothing and RunMenuCommand
// returns false.
using MenuHandler = std::function<void(const QString &name)>;
void setPopupMenuHandler(MenuHandler handler);
void setMenuCommandHandler(MenuHandler handler);
void ShowPopupMenu(const QString &menuName);
bool RunMenuCommand(const QString &key);

} // namespace mainhost
