#pragma once
// A student as a window shows him when it loads him: his identity as stored
// now, or his code alone when no one holds it.
#include "shared/Globals.h"
#include "shared/db/PersonIdentity.h"

namespace testkit {

inline persons::Identity shownStudent(const QString &maSV)
{
    persons::Identity p = persons::find(persons::read(gConnection, persons::Kind::Student, {maSV}), maSV);
    if (!p.known())
        p.code = maSV;
    return p;
}

} // namespace testkit
