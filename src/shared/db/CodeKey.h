#pragma once
#include <QString>

namespace db {

// A code as the key of an in-memory map or set: codes compare without regard
// to case, as the database compares them ('t0100101_006' finds 'T0100101_006').
inline QString codeKey(const QString &code)
{
    return code.toUpper();
}

} // namespace db
