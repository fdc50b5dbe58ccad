#pragma once
#include "shared/db/Connection.h"

namespace gen {

// Stores the figures the grade engine keeps (term and school-year averages,
// cumulative averages and credits of the summary rows and of the students)
// as the engine computes them from the written grades, so that a summary or a
// transcript printed later finds what it would store itself. The rows a
// summary sheet would create for the students it lists, in the periods their
// class has summary rows of, are created. c must be the shared connection the
// engine reads.
void storeEngineFigures(db::Connection &c);

} // namespace gen
