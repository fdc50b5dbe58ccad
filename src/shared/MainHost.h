#pragma once
// What the main window lends the shared services once it is built: itself
// (owner of the waiting notice, placement of dialogs), its MDI area (child
// windows) and the two status-bar controls of the progress display. Until it
// registers, windows open as top-level windows and progress shows nowhere.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class bmImageList;
class bmTreeView;
class QMdiArea;

namespace mainhost {

// What the progress display needs of the status-bar bar; the main window's
// Fillbar provides it.
class ProgressBar : public QWidget {
public:
    using QWidget::QWidget;
    virtual void setMax(qint32 value) = 0;
    virtual void setMin(qint32 value) = 0;
    virtual qint32 Value() const = 0;
    // Putting the value redraws the bar.
    virtual void setValue(qint32 value) = 0;
};

void setMainWindow(QWidget *mainWindow, QMdiArea *mdiArea = nullptr);
QWidget *mainWindow();
QMdiArea *mdiArea();

// The status-bar Fillbar (ProgressBar) and status label (BoxStatus), which
// the main window builds (fillbar::installStatusBar).
void setStatusBar(ProgressBar *progressBar, QLabel *boxStatus);
ProgressBar *progressBar();
QLabel *boxStatus();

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
