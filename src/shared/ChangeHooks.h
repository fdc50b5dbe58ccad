#pragma once
// Work that areas above the data kit do when shared code changes their data:
// each area registers its hook at start (a static registration in the area),
// and the shared code runs every hook inside its own transaction.
#include <QString>
#include <functional>

namespace changehooks {

using StudentHook = std::function<void(const QString &maSV)>;

// A student's enrolments changed (one was removed): the fees engine
// re-allocates the student's payments.
void onEnrolmentsChanged(StudentHook hook);
void enrolmentsChanged(const QString &maSV);

} // namespace changehooks
