#pragma once
#include <QString>
#include <memory>

class QWidget;

// Steps of the start-up road that the program's main() runs:
// splash → connection → sign-in → main window.
namespace startup {

// Before anything is loaded: a swap of the updater that never ended (its
// journal or backup folder in the program folder) is put back through the
// updater's own recovery, so the program never runs on new and old files
// mixed. Whole: nothing was left (whatever lock a program that ended left
// behind); Restored: files were put back (the user is told, and the program
// must start again on them); Refused: they could not be (the user is told
// why: the journal, a file, or a lock this program may not remove), or the
// updater is swapping files in right now (the user is told to wait, not made
// to): the program must end.
enum class UpdateLeft { Whole, Restored, Refused };
UpdateLeft RecoverUnfinishedUpdate(const QString &programFolder);

// What writes a kill cut short left in the workstation folder (a settings
// file never put in place, a set of files half replaced) and the program's
// scratch folders of the temporary folder are finished or removed.
void ClearLeftovers();

// A window that is never shown but carries the program's title "Cadmostel"
// for the whole run, as the application window the updater looks for.
std::unique_ptr<QWidget> makeApplicationWindow();

// The connection: straight from the settings when the workstation asks for
// it (OPTION/ShowNext), else, or when that fails (with a warning), through the
// connection dialog. False when Exit was chosen in the dialog.
bool Connect();

// The sign-in window: its load, then the sign-in. False when the start ends
// (Exit, an error, a database newer than the program).
bool SignIn();

// Shows a failure of the road itself with a short message; the details go to
// the start-up log.
void ReportFailure(const QString &details);

} // namespace startup
