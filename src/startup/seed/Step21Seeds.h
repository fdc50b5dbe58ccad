#pragma once
// The rows that the upgrade to schema version 21 writes at its seeding points,
// one function per point, called in the upgrade's order. Each adds only what is
// missing; report functions do nothing when the report's settings row exists,
// catalogue and portal functions test for their row first.
#include <QString>

namespace modSeed::step21 {

// Column set of the master's-student grid (34 rows, MaSV shown with width 0).
void masterColumns();
// Texts "hs1", "hs2" of the grade sheet BDLHP2.
void gradeSheetTexts();
// Committee roles in the catalogue list, with their rights.
void committeeRoles();
// Right of thesis topics.
void thesisTopicRight();
// Right of thesis committees.
void committeeRight();
// Text "hocvien" of the certificates GCN2, GCN and GCNTNTT.
void certificateStudentTexts();
// Right of exemptions and grade transfers.
void exemptionRight();
// Note column and text of BDSVHT, BDSVTN and GCNKQHT.
void transcriptNotes();
// Student portal: cumulative results.
void studentPortalResults();
// The exam group loses QL_TCNT, gets its new name, takes in the exam
// eligibility right (renamed from TK_XETHP together with every account's
// grant) and gains the postponement right.
void examGroupRework();
// Master's graduation transcript; when added, four transcripts get new names.
void reportBDSVTNTHS();
// The thesis course "3000".
void thesisCourse();
// Course-code column and text of BDSVTN, BDSVHT, BDSVNH and BDSVHK.
void transcriptCourseCodes();
void reportBDSVHTTHS();
// Admin portal: slider.
void sliderMenu();
// The certificate texts that older versions kept in IniString.
void certificateTexts();
void reportQDHDCLV();
// Teacher grid: workplace.
void teacherWorkplaceColumn();
void reportGCNTNTHS();
// Number text "so" of GCN, GCN2 and GCNTNTT.
void certificateNumbers();
void reportQDGDTLV();
// Also writes its last two texts when the report existed already.
void reportQDGDTLVDS();
// Public holidays in the catalogue list, with their rights.
void holidays();
// Right of the thesis-defence review.
void defenceReviewRight();
void reportQDCNTNDS();
// Nationality in the student and master's-student grids.
void nationalityColumns();
// Nationalities in the catalogue list, with their rights.
void nationalities();
// New name of the diploma register DSBTN.
void diplomaRegisterName();
void reportDSBTNTHS();
void reportQDHDCLVDS();

// The number at the start of a setting's text, to the nearest integer (halves
// to even); none gives 0, a value outside -32768..32767 gives the default.
int heightSetting(const QString &text, int def);

} // namespace modSeed::step21
