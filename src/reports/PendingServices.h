#pragma once
// A stand-in for a service of the examinations area that is not in yet:
// GetMaCT1Phongthi. It behaves as that will; once it is in, batch printing
// switches to it and this file goes.
#include <QString>

namespace pending {

// The one kind-1 formula among the sections of an exam room's candidates
// (attempt 1 or 2); "" when there is none or more than one.
QString GetMaCT1Phongthi(const QString &maPT, int lanthi);

} // namespace pending
