#pragma once
#include <QString>

namespace paths {

// Folder of the executable: read-only program files (menu file, guide, fonts).
QString programFolder();
// Folder of this workstation's files: INI, SQLite databases, temporary files.
// CADMOSTEL_HOME names it when set; else the program folder when writable
// and not a build folder, else the user's data folder. Made when missing,
// unless only read from (make false: a missing folder holds no file).
QString workstationFolder(bool make = true);
// A file of the workstation folder.
QString workstationFile(const QString &name, bool make = true);
// A file of the program folder.
QString programFile(const QString &name);
// Overrides both folders (tools and tests that run without the program's layout).
void setProgramFolder(const QString &folder);

} // namespace paths
