#pragma once
#include <QString>

namespace paths {

// Folder of the executable: read-only program files (menu file, guide, fonts).
QString programFolder();
// Folder of this workstation's files: INI, SQLite databases, temporary files.
// CADMOSTEL_HOME names it when set; else the program folder when writable
// and not a build folder, else the user's data folder.
QString workstationFolder();
// A file of the workstation folder.
QString workstationFile(const QString &name);
// A file of the program folder.
QString programFile(const QString &name);
// Overrides both folders (tools and tests that run without the program's layout).
void setProgramFolder(const QString &folder);

} // namespace paths
