#pragma once
// Rows that areas above the start-up want in a new database (a report's
// default layout): the area registers its routine at start (a static
// registration), and BaseRows runs every one after its own rows, inside the
// base schema's transaction.
#include "shared/db/Connection.h"

namespace seed {

using RowsRoutine = void (*)(db::Connection &c);
void addBaseRows(RowsRoutine routine);
void runAddedBaseRows(db::Connection &c);

} // namespace seed
