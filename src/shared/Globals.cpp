/*
 * Creates the scratch connection on first use and returns that same object afterwards.
 */
#include "shared/Globals.h"

namespace db {

Connection &local()
{
    static Connection c;
    return c;
}

} // namespace db
