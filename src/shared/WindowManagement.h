#pragma once
#include <QString>

class QWidget;

// Opening, placing, closing and switching off windows.
namespace modHethong {

// Opens a window as a child of the main window filling its work area (a
// top-level window while there is no main window), sets its caption,
// closes the first other window named `other` (not w itself), then shows
// w in front.
void ShowMDIForm(QWidget *w, const QString &caption, const QString &other = QString());
// Shows a window modally until it closes: a dialog runs its own loop, any
// other window is made application-modal and waited for. The window is
// deleted when it closes if it asks to be (WA_DeleteOnClose).
void ShowModalWindow(QWidget *w);
// A window that may hold edits not saved yet.
class HoldsEdits {
public:
    virtual ~HoldsEdits() = default;
    // Asks about the edits and saves them when told to; false when the save
    // was refused or failed, and the window stays with its edits.
    virtual bool AskToSave() = 0;
};

// Ends the windows before the program ends: first every window that holds
// edits is asked about them, in opening order, while all stay open; then
// every loaded window but the main window (and except) is closed. False at
// the first that refuses; a refusal while asking leaves every window open.
bool CloseLoadedForms(const QWidget *except = nullptr);
// Closes the first loaded window (in opening order) whose object name is name.
void UnloadFormByName(const QString &name);
// Closes every window of that name; one that refuses to close is passed over.
void UnloadFormsByName(const QString &name);
// Windows loaded now, in the order they were opened.
QList<QWidget *> loadedForms();
// Centres a window on the screen or on the main window; with shadow, adds the drop shadow.
void CenterForm(QWidget *w, bool onScreen, bool shadow);
// Two shadow strips (right, bottom) that follow w, where the desktop composes
// them (none otherwise); attached ones are owned by the main window.
void AddDropShadow(QWidget *w, bool attach, float dx, float dy);
// Opens a file of the program folder with its program; a missing file gets
// a message. The file is shown normally.
void OpenFileInAppFolder(const QString &fileName);
// Lets events run until the report on screen has read its last record (gInXong).
void WaitPreviewClosed();
// Lets the system move a borderless window as if its caption were grabbed.
void DragForm(QWidget *w);
int Max3(int a, int b, int c);

} // namespace modHethong

namespace modGlobal {
// Enables or disables every named control of the window except those whose
// names contain "Grid" or "Frame" (and the containers that hold them).
void SetFormEnabled(QWidget *w, bool on);
} // namespace modGlobal
