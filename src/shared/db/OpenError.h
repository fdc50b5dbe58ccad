#pragma once
#include "shared/db/Connection.h"

namespace db {

// The failure of a connection's open() (the error it returned) to throw:
// openProblem() for the window when the data layer worded one, the error
// for the log, openCause() as its cause.
inline DbError openError(const Connection &c, const QString &error)
{
    if (c.openProblem().isEmpty())
        return DbError(error);
    return DbError(c.openProblem(), error, c.openCause());
}

} // namespace db
