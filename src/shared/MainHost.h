#pragma once
// What the main window lends the shared services once it is built: itself
// (owner of the waiting notice, placement of dialogs), its MDI area (child
// windows) and the two status-bar controls of the progress display. Until it
// registers, windows open as top-level windows and progress shows nowhere.
class QLabel;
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

} // namespace mainhost
