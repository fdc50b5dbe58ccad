#pragma once
// The main window's two watchers, one tick each, with what they touch handed
// in so they can run without a network, a server or a screen: the connection
// watchdog (every two seconds) and the update check (every minute).
#include <QString>
#include <QUrl>
#include <functional>

namespace modWatch {

// ----- connection watchdog -----
struct WatchdogHooks {
    std::function<void()> probe;                        // throws when the connection is lost
    std::function<QString()> reopen;                    // "" or the connection error's text
    std::function<void(const QString &text)> critical;  // shows the critical message
    std::function<void()> endProgram;                   // closes every window and the connection
};
enum class WatchdogResult { Alive, Reconnected, ReconnectedAfterMessage, Ended };
// Probe; on failure reopen quietly; when that fails show the message and try
// once more after it is closed; when that fails too end the program.
WatchdogResult WatchdogTick(const WatchdogHooks &h);
// "Không thể kết nối đến máy chủ SQL Server", a line break and the error.
QString NoConnectionMessage(const QString &error);
// The probe of the shared connection: a read of the ethnic-groups table.
void ProbeConnection();

// ----- update check -----
struct UpdateHooks {
    std::function<QString()> serverVersion;             // "" when the server cannot be read
    std::function<QString()> programVersion;            // "" when unknown
    std::function<bool(const QString &question)> ask;   // Yes/No
    std::function<void()> startUpdater;
    std::function<void(const QUrl &)> openPage;
};
enum class UpdateResult {
    NoAnswer,  // the server could not be read: check again later
    NotNewer,  // nothing newer: check again later
    Declined,  // asked, No: stop checking
    Accepted,  // asked, Yes, updater started: stop checking
};
// One tick; versions compare as numbers (2.2.0.10 is newer than 2.2.0.9).
UpdateResult UpdateTick(const UpdateHooks &h, bool showWeb);
// The question for program version l and server version s.
QString UpdateQuestion(const QString &l, const QString &s, bool showWeb);
// The product's web site and the release notes of a version (digits only; an
// invalid version gives an empty address). Both come from the installation's
// update server.
QUrl WebSite();
QUrl ReleaseNotes(const QString &serverVersion);

} // namespace modWatch
