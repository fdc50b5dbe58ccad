#pragma once
// What every start repeats before anybody signs in, after the schema has been
// brought to the program's version: columns added when missing, three report
// templates seeded when missing, the curriculum keys widened by the curriculum
// part, a few values refreshed, the grade-entry lock of every section
// recomputed, and the name of the student birth-date column chosen.
#include "shared/Globals.h"

namespace modSeed {

// Runs the whole list in one schema transaction (and then renames the birth
// date in the local file's column set when that is open); a failure changes
// nothing. Sets gNgaysinhField.
void runStartChecks(db::Connection &c = gConnection);
// The column sets of the two fee-payment lists, when an installation has none
// (the grouped list holds only the number column its upgrade step added).
void seedFeeListColumns(db::Connection &c);
// The unique index of the student numbers where one is given
// (UX_Sinhvien_Maso), when missing. Numbers stored twice before it keep it
// from being made: they are named in the error log, the start goes on, and a
// later start makes it once they are mended. True when the index exists.
bool uniqueStudentNumbers(db::Connection &c);
// The index of the teachers' numbers where one is given (IX_Giaovien_Maso),
// which the check of a teacher's number reads, when missing.
void teacherNumberIndex(db::Connection &c);
// English report texts that were seeded as Vietnamese without its accents
// become English, where still as seeded; the whole-course transcript's
// averages name their scale.
void renewEnglishTexts(db::Connection &c);

} // namespace modSeed
