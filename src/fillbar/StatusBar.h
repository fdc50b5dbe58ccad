#pragma once
class QStatusBar;

namespace fillbar {

// Builds the status label (BoxStatus) and the Fillbar (ProgressBar) with the
// main window's saved settings, adds them to the status bar (label
// stretching, bar at its right) and lends them to the progress display.
void installStatusBar(QStatusBar *statusBar);

} // namespace fillbar
