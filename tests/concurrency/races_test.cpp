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
// Student numbers typed alike or made for one class: each held once.
TEST_P(Races, ATypedStudentNumberIsStoredOnce) { expectClean("typed student numbers"); }
TEST_P(Races, MadeStudentNumbersAreEachStoredOnce) { expectClean("made student numbers"); }
// A grade saved while its student is taken out of the section.
TEST_P(Races, AGradeSaveAndTheRemovalOfItsStudentNeverBothPass) { expectClean("grade save and removal"); }
// A teacher deleted while topics naming him are saved: none is left naming him.
TEST_P(Races, ATeacherDeleteAndTopicSavesNamingHimNeverBothPass) { expectClean("teacher delete and topic saves"); }
// A term deleted while sections are saved in it: none is left in a term that is gone.
TEST_P(Races, ATermDeleteAndSectionSavesInItNeverBothPass) { expectClean("term delete and section saves"); }
// A class deleted while students are added to it: no deadlock, none left in a class that is gone.
TEST_P(Races, AClassDeleteAndStudentAddsToItNeverBothPassNorDeadlock) { expectClean("class delete and student adds"); }
// An intake and a major deleted while classes are added under both: none left under one that is gone, no deadlock.
TEST_P(Races, IntakeAndMajorDeletesAndClassAddsNeverBothPassNorDeadlock) { expectClean("intake and major deletes and class adds"); }
// Four sections placed in one room at one time: the room is held once.
TEST_P(Races, OneRoomAtATimeForClassMeetings) { expectClean("timetable slots"); }
// Four exam sittings in one room, or on one candidate, at one time: each held once.
TEST_P(Races, OneSittingAtATimeForARoomAndACandidate) { expectClean("exam sittings"); }
// One exam room deleted, renamed and placed into by four lists that showed it:
// one change of it is done, nobody is placed twice or into a room that is gone.
TEST_P(Races, OneChangeOfAnExamRoomShownAlikeIsDone) { expectClean("exam placement"); }
// A room's seat order saved by two lists while two placements fill the room:
// each seat held once, nobody lost.
TEST_P(Races, ASeatOrderAndAPlacementOfOneRoomHoldEachSeatOnce) { expectClean("exam seats"); }
// An eligibility review loaded before a grade save never passes after it.
TEST_P(Races, AReviewLoadedBeforeTheGradesNeverPassesAfterThem) { expectClean("eligibility and grades"); }
// Term summaries opened while a grade changes: the average stored follows the new grade.
TEST_P(Races, ASummaryNeverStoresAnAverageOfOlderGrades) { expectClean("summary figures"); }
// Stored figures (summaries, reviews, averages, the conduct mark) held between their reads and
// their commit against a held save of what they read, and the other way round.
TEST_P(Races, StoredFiguresWaitForAGradeSaveAndKeepItWaiting) { expectClean("figures held against a grade save"); }
// A grade save beside eight workstations opening summaries without pause
// waits only for the openings under way (its longest wait printed).
TEST_P(Races, AGradeSaveIsNeverStarvedByOpeningsOfSummaries) { expectClean("grade save beside openings"); }
// Postponements expired while stale lists extend them: no extension reported saved is lost.
TEST_P(Races, AnExtensionSavedIsNeverExpired) { expectClean("postponement expiry"); }

CAD_DB_TEST(Races);

} // namespace
