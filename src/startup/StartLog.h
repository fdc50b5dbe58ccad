#pragma once
#include <QString>

// Errors before anybody has signed in. The window shows a short message and
// the details (database texts, server names) go to a log file in the
// workstation folder, where the administrator finds them: the database may be
// out of reach, so the activity log cannot hold them.
namespace startlog {

// Cadmostel.log in the workstation folder.
QString file();
// Appends one line with the time, what was being done and the details;
// never throws; false when the line could not be written. Secrets are never
// passed here.
bool write(const QString &what, const QString &details);
// The second line of a message whose details went to the log.
QString seeLog();
// Writes the line; the message's last line pointing to the log ("\r\n" and
// seeLog()) when it was written, "" when it was not.
QString logged(const QString &what, const QString &details);

} // namespace startlog
