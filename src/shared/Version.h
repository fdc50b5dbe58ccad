#pragma once
#include "shared/BuildVersion.h"

#include <QString>

namespace version {

// Version of this build of the program, in dotted form.
inline constexpr const char *kProgram = CADMOSTEL_VERSION;
// Schema version this build expects; a constant of its own so that program
// versions such as 2.10 never change it by accident.
inline constexpr int kSchema = 22;

// The program's file carries "CadmostelFileVersion=" + kProgram + NUL, so
// the updater reads the installed version from the file without starting it.
inline constexpr const char *kFileVersionTag = "CadmostelFileVersion=";

// Compares dotted versions part by part as numbers (2.10 is newer than 2.9);
// missing parts count as 0. Returns <0, 0 or >0.
int compare(const QString &a, const QString &b);
// True for one to four dot-separated groups of digits, such as 2.2.0.10.
bool isWellFormed(const QString &v);

} // namespace version

namespace modNetRenew {
// The program's version in dotted form.
QString GetExeVersion();
// First two digits of the version without its dots: 2.2.0.4 gives 22.
int GetExeVersionShort();
} // namespace modNetRenew
