// What the student area registers with the layers below it: the card
// report's show-routine and the default card layout of a new database.
#include "startup/seed/SeedHooks.h"
#include "students/rptInThe.h"

namespace {
[[maybe_unused]] const bool kStudentRegistrations = [] {
    studentcards::RegisterShowRoutines();
    seed::addBaseRows(&studentcards::SeedDefaultLayout);
    return true;
}();
} // namespace
