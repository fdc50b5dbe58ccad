#include "startup/UpgradeSeeds.h"
#include "startup/modSchema.h"

#include "startup/seed/StartChecks.h"

// The rows of the seeding points are in startup/seed.

namespace upgradeCalls {
void EveryStartRepairs(db::Connection &c)
{
    modSeed::runStartChecks(c);
    modSchema::EnsureIndexes(c);
}
} // namespace upgradeCalls
