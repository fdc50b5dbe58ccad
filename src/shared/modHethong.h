#pragma once
#include <QString>

namespace modHethong {

// Reversible scrambling of the database password kept in the workstation file:
// each character combined with one mask by exclusive or; applying it twice
// gives the text back.
QString ScrambleText(const QString &text);

} // namespace modHethong
