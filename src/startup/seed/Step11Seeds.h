#pragma once
// The rows that the upgrade to schema version 11 writes at its seeding points,
// one function per point, called in the upgrade's order. Each adds only what is
// missing; the report functions do nothing when the report's settings row
// exists.
namespace modSeed::step11 {

// KQDKH, BDSVTN, BDSVHT and BDSVHK (first column layouts, rights; no texts yet).
void firstReports();
// Student grid: nation, religion, area, policy, family, usual name, exam number.
void studentColumns();
// Rights of the column definitions.
void columnRights();
// Teacher grid: 19 fields.
void teacherColumns();
// Student grid: e-mail (once Sinhvien has the column).
void emailColumn();
// KQDKH's column of teaching weeks.
void weeksColumn();
// Student portal: tuition entries.
void studentPortalFees();
// Right of attendance.
void attendanceRight();
// Rights of exam rooms and grade entry by room.
void examRoomRights();
// Rights of timetable statistics.
void timetableStatRights();
// Rights of registration load and teaching/registration statistics.
void loadStatRights();
// Right of year scholarships.
void yearScholarshipRight();
// Certificate GCN (its texts come with the report texts below).
void reportGCN();
// Default texts of thirteen reports.
void reportTexts();
void reportDSTHIGD1();
void reportGCN2();
void reportGCNTNTT();
void reportGCNKQHT();
// New column layouts of BDSVHT, BDSVTN and BDSVHK with their header texts.
void transcriptLayouts();
void reportTUIDETHI();
void reportTUIBAITHI();
// Rights of exam-mark entry by room.
void roomExamEntryRights();
void reportBTKHK();
void reportBTKTL();
// Right of teachers' grade-entry deadlines.
void gradeDeadlineRight();
// Rights of test and exam mark entry, unless the tree has QL_KQHT_NDL1_HS.
void gradeEntryRights();
// These two return true when they added the report (the upgrade then changes
// the schema that goes with it).
bool reportBTKNH();
bool reportPLHDGD();
// The contract annex's two number texts replace the old one.
void contractTexts();
// Teacher portal: grade entry.
void teacherPortalGrades();
// Texts "chuyennganh" of three transcripts.
void specialisationTexts();
// Rights of specialisations.
void specialisationRights();
// Texts "ketquarenluyen" of three transcripts and GCNKQHT.
void conductTexts();
void reportBDSVNH();
// Admin and student portal: specialisation registration.
void specialisationMenus();
// BK_HPN's column of the student number, at place 2.
void feeListCodeColumn();

} // namespace modSeed::step11
