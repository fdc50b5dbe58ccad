// The schema upgrade fills the teaching weeks of every section when it adds
// LopHP.Tuanhoc. It declares this routine itself (startup/UpgradeSeeds.h) and
// does not include the timetable; the linker joins the two.
#include "timetable/SectionCounts.h"

namespace upgradeCalls {

void CapnhatTuanhocTatca(db::Connection &c);

void CapnhatTuanhocTatca(db::Connection &c)
{
    modTKB::CapnhatTuanhocTatca(c);
}

} // namespace upgradeCalls
