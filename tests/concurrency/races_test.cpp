// Every race case of this area on both engines: several writer processes,
// each with its own connection, acting on one clock tick round after round.
// Each run prints its counts; every count must be 0.
#include "testkit/Race.h"
#include "testkit/SchemaTest.h"

namespace {

class Races : public testkit::SchemaTest {
protected:
    void expectClean(const char *name) { race::expectClean(race::run(name, settings())); }
};

TEST_P(Races, OneCourseOncePerStudent) { expectClean("registration rules"); }
TEST_P(Races, SectionNeverOverfilled) { expectClean("section capacity"); }
TEST_P(Races, MovedRequestsAreEnrolledWithTuition) { expectClean("request move"); }
TEST_P(Races, PaymentsOfTwoTermsAreAllAllocated) { expectClean("tuition allocation"); }
TEST_P(Races, FourCashiersNumberReceiptsOnce) { expectClean("receipt numbers"); }
TEST_P(Races, EditsAndDeletesReachTheShownPayment) { expectClean("payment identity"); }
// The table of every code and number maker, four writers each round.
TEST_P(Races, EveryCodeAndNumberIsMadeOnce) { expectClean("code makers"); }
// Stale windows saving one row at once: one wins, none is lost or written over.
TEST_P(Races, StaleGridSavesKeepTheWinner) { expectClean("stale grid saves"); }

CAD_DB_TEST(Races);

} // namespace
