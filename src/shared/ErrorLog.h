#pragma once
#include <QString>

// The workstation's error log: what went wrong with its details (a server's
// text, the statement), one line each, in Cadmostel.log of the workstation
// folder. Windows show the program's own message; the administrator finds
// the details here. Secrets are never passed to it.
namespace errorlog {

QString file();
// Appends one line with the time, what was being done and the details;
// never throws; false when the line could not be written.
bool write(const QString &what, const QString &details);
// Appends one line (with its newline) to path in one write: the file ends
// with a whole line whatever the disk took. False when it was not written.
bool appendLine(const QString &path, const QByteArray &line);

} // namespace errorlog
