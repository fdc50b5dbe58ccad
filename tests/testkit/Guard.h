#pragma once
// The write guard is on in every test: a write outside the shared saves (or
// to a table its save does not name) fails the test that made it, with the
// statement and the table. A test's own data, written straight into its
// database, says so:
//
//   { testkit::Seeding seed("two sections and their students"); conn().exec(...); }
//
// The generated institution (gen::fill, gen::generate) counts as seeding.
// CADMOSTEL_GUARD_LOG=file appends every report to the file instead of
// failing (one line each: test, reason, table, statement), to collect a
// whole run's reports at once.
#include "shared/db/Connection.h"
#include "shared/db/WriteGuard.h"

#include <functional>

namespace testkit {

class Seeding {
public:
    explicit Seeding(const char *what);
    ~Seeding();
    Seeding(const Seeding &) = delete;
    Seeding &operator=(const Seeding &) = delete;
    // True while one lives on this thread, or the generator fills.
    static bool active();
};

// One statement of a test's own data, written straight in (as Seeding says);
// the rows it changed.
int seeded(db::Connection &c, const QString &sql, const db::Params &params = {});

// Runs a routine that the shared saves call for their writes (a delete's
// cascade, a grid delete's body) as they call it: in one transaction that is
// the save's for these tables.
void insideSave(db::Connection &c, const QStringList &tables, const std::function<void()> &run);

// Runs a routine of the grade engine (a section's grades, a course's result)
// as the grade save runs it: under the sections' and the courses' locks, in a
// scope of the mark, enrolment and result tables.
void asGradeSave(const QStringList &sections, const QStringList &courses, const std::function<void()> &run);

// What the guard tells a test: fails it (or logs, see above).
void reportWrite(const db::writeguard::Write &w);
// True when reports go to the log file instead of failing.
bool guardLogging();
// True when the run checks its writes: always, unless CADMOSTEL_GUARD=0
// (a run that looks at something else).
bool guardWanted();
// Puts the kit's guard back as the run has it (on with the kit's report); a
// test that replaced the report with its own gives it back with this.
void guardOn();
// For the test main: the guard on around every test.
void installGuard();

} // namespace testkit
