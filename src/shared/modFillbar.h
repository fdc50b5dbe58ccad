#pragma once
#include <QString>

// The progress display: the main window's status-bar Fillbar, its status
// label, its hourglass pointer and the waiting notice. Counts are 32-bit.
namespace modFillbar {

// A count of 0 does nothing at all; otherwise the bar shows 0 of count,
// the status text shows and the waiting notice comes up.
void ShowProgress(qint32 count, const QString &status);
// Adds step to the bar's value (the sum stops at the 32-bit limit) and lets
// waiting events run.
void StepProgress(qint32 step = 1);
// Hides the bar, clears its value and the status text, restores the pointer
// and hides the waiting notice.
void HideProgress();
// True between a ShowProgress with a count and HideProgress.
bool isShowing();

// ShowProgress on construction and HideProgress when it goes out of scope,
// so a failing loop never leaves the display up.
class Progress {
public:
    Progress(qint32 count, const QString &status);
    ~Progress();
    void step(qint32 n = 1) { StepProgress(n); }
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;
};

} // namespace modFillbar
