/*
 * Counts the live Filling objects of each thread, so they may nest.
 */
#include "gen/Filling.h"

namespace gen {

namespace {
thread_local int t_depth = 0;
} // namespace

bool filling()
{
    return t_depth > 0;
}

Filling::Filling()
{
    ++t_depth;
}

Filling::~Filling()
{
    --t_depth;
}

} // namespace gen
