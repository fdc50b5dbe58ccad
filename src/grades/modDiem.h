#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace grades {
struct StudentRecord;
}

// The grade engine: scales and classifications, the course grade of a section,
// the official course result, term arithmetic, credits, best-grade lookups,
// averages and the academic-standing review. Grades are single precision; a
// missing mark, grade or average is kNoGrade inside a computation and Null in
// the database.
namespace modDiem {

inline constexpr float kNoGrade = -1.0f;
inline bool hasGrade(float g) { return g != kNoGrade; }

// ---- Scales and classifications ------------------------------------------

// Letter and 4-point grade of a 10-point grade on the profile's letter scale.
QString DiemChu(float grade);
float DiemBon(float grade);
// Letter of a 4-point step; "0" for a value that is no step of the scale.
QString DiemChuTuBon(float value);
// Rank of a letter on the scales (F lowest, A+ highest); -1 for any other text.
int letterRank(const QString &letter);
// True when a course letter passes the pass letter: compared by rank, so "D+"
// passes "D". An empty letter passes; a letter off the scales compares as text.
bool letterPasses(const QString &letter, const QString &passLetter);

// Class number 1-7 of an average on a scale ("Bon" or ""), 0 for no class.
int classNumber(float average, const QString &scale);
int classNumberBon(float average);
int classNumberMuoi(float average);
QString Xeploai(float average, const QString &scale);
QString XeploaiBon(float average);
QString XeploaiMuoi(float average);
QString TenXeploai(int number);
int SoXeploai(const QString &text);
// Graduation class: number 1-5 (0 none) after the lowering rule, and its text.
int graduationNumber(float average, const QString &scale, float retakeShare, int disciplineCount);
QString XeploaiTN(float average, const QString &scale, float retakeShare, int disciplineCount);
QString XeploaiTNBon(float average, float retakeShare, int disciplineCount);
QString XeploaiTNMuoi(float average, float retakeShare, int disciplineCount);
QString XeploaiTiengAnh(const QString &text);

// Counts of students per class number (index 0: no class). Callers count by
// number (classNumber), so bands 6 and 7 stay apart in English reports too.
// 64-bit: a sheet of a whole course year may hold any number in one band.
using ClassCounts = std::array<qint64, 8>;
QString ThongkeXeploai(const ClassCounts &counts, const QString &label = {});
// Conduct bands 1-7, counted the same way.
QString ThongkeRenluyen(const ClassCounts &counts, const QString &label = {});
QString ChuthichThang10();

// Suffix of the classification scale: "Bon" (4-point) unless the institution
// classifies on the 10-point scale.
QString ThangXeploai();

// ---- Section grades ------------------------------------------------------

// A grade brought to one decimal by its "0.0" text (halves away from zero);
// kNoGrade stays kNoGrade.
float round1(float value);
// "0.0" text of a grade, "" for kNoGrade.
QString gradeText(float value);

// The marks of one student in one section, as stored or typed.
struct MarkRow {
    int kind = 1;
    // Kind 1: weight and mark of each component besides the exam, in formula order.
    QVector<float> weights;
    QVector<float> marks;
    // Kind 2: marks of coefficient 1, 2 and 3 within the formula's counts.
    std::array<QVector<float>, 3> coursework;
    float exam[2] = {kNoGrade, kNoGrade};
    bool forcedFail = false;
};

struct GradeRow {
    float tbhs = kNoGrade; // kind 2: coursework mean
    float attempt[2] = {kNoGrade, kNoGrade};
    float dhp = kNoGrade;
    float dhpBon = kNoGrade;
    QString dhpChu;
};

// The one course-grade formula of the program: every window, sheet and
// recomputation takes a section grade from here. Kind 1 needs every component
// mark and the attempt's exam mark; kind 2 takes the coursework mean and the
// exam as far as they exist (attempt 2 needs its exam mark). A forced fail
// gives 0.
GradeRow TinhDiemHP(const MarkRow &row);
// The course grade of the better attempt (a forced fail without attempts is 0).
GradeRow finalGrade(float attempt1, float attempt2, bool forcedFail);

// Weights of the coursework mean and of the exam of formula kind 2.
void TrongsoDHP(float &trongsoTB, float &trongsoThi);

// Recompute one student's attempt grade, section grade and course result from
// the stored marks (one transaction).
void TinhDiemLHP(const QString &maSV, const QString &maLHP, int maKND, int lanThi);
void TinhDiemLHP1(const QString &maSV, const QString &maLHP, int lanThi);
void TinhDiemLHP2(const QString &maSV, const QString &maLHP, int lanThi);
// Coursework mean of a kind-2 row as its shortest text, "" when there is none.
QString TBThanhphanLHP2(const QString &maSV, const QString &maLHP);
// Rebuilds the student's course result from the best (or latest) section.
void CapnhatKetqua(const QString &maSV, const QString &maHP);
// The same for several students of one course: their enrolments in the
// course read at once, the results written a few hundred rows per statement.
void updateCourseResults(const QStringList &students, const QString &maHP);

// ---- Terms, credits, lookups ----------------------------------------------

// Term code of a day: term 1 in months 8-12, 2 in months 1-5, 3 in June and
// July; the year digits are those of the school year's first year.
QString HockyHientai(const QDate &today = QDate::currentDate());
QString HockyTruoc(const QString &maHK);
// Terms from the first to the last, both counted; 0 when the first is empty.
int SohockyGiua(const QString &first, const QString &last);
int SonamGiua(const QString &maHK, const QString &maNH);

void TaoTongketHK(const QString &maSV, const QString &maHK);
void TaoTongketNH(const QString &maSV, const QString &maNH);
float GetSotinchiCTDT(const QString &maSV, const QString &maHP);
float TongSotinchiHK(const QString &maSV, const QString &maHK, bool onlyNew);
float TongSotinchiNH(const QString &maSV, const QString &maNH, bool onlyNew);
float TongSotinchiCTDT(const QString &maSV);
int SohockyCTDT(const QString &maSV);
int SohockyToida(const QString &maSV);
int mostTerms(int curriculumTerms);
float SotinchiDatNhom(const QString &maSV, const QString &maNHPTC, const QString &maHK);
float SotinchiNo(const QString &maSV);
QString GetDiemKetqua(const QString &maSV, const QString &maHP, const QString &column);
QString GetDiemTLHP(const QString &maSV, const QString &maHP, const QString &maHK, const QString &column);
QString GetDiemHKHP(const QString &maSV, const QString &maHP, const QString &maHK, const QString &column);
QString GetDiemNHHP(const QString &maSV, const QString &maHP, const QString &maNH, const QString &column);
bool CoHPTrongCTDT(const QString &maSV, const QString &maHP);
bool CoDiemLHP(const QString &maSV, const QString &maLHP);
QString DSKyluatHK(const QString &maSV, const QString &maHK);
// DSKyluatHK of many students in one query, by upper-case code (absent: none).
QHash<QString, QString> DSKyluatHKCacSV(const QStringList &maSVs, const QString &maHK);
QString DSKyluatNH(const QString &maSV, const QString &maNH);
QString DSKhenthuongHK(const QString &maSV, const QString &maHK);
QString DSKhenthuongNH(const QString &maSV, const QString &maNH);

// ---- Averages --------------------------------------------------------------

void TinhTBHK(const QString &maSV, const QString &maHK, const QString &column);
void TinhTBNH(const QString &maSV, const QString &maNH, const QString &column);
void TinhTBTL(const QString &maSV, const QString &maHK, const QString &column);
void TinhTBHocbongHK(const QString &maSV, const QString &maHK);
void TinhTBHocbongNH(const QString &maSV, const QString &maNH);
void TinhTBToankhoa(const QString &maSV, const QString &column);
void CapnhatDiemRLTL(const QString &maSV);

// The same for every student of the home classes, read in a few queries and
// written in one transaction.
void termAveragesOfClasses(const QStringList &classes, const QString &maHK, const QString &column);
void cumulativeAveragesOfClasses(const QStringList &classes, const QString &maHK, const QString &column);

// ---- Academic standing -----------------------------------------------------

inline const QString kCanhcao = QStringLiteral("Cảnh cáo");
inline const QString kThoihoc = QStringLiteral("Thôi học");

void XetHocvuLop(const QString &maL, const QString &maHK);
// The review of every student of home classes over terms in order (earlier
// verdicts count for later terms): averages, verdicts and the term rows they
// need, read once and written in one transaction; a row whose figures did not
// change is not written again. The records it read, as they stand after the
// review, are handed to `loaded` when given, so a caller that lists the same
// students need not read them again.
void reviewStanding(const QStringList &classes, const QStringList &terms,
                    QVector<grades::StudentRecord> *loaded = nullptr);
void XetHocvuSV(const QString &maSV, const QString &maHK);
int NamthuSV(float sotinchiTL, float sotinchiCTDT, int sohockyCTDT);
int DemKyluatHocvu(const QString &maSV, const QString &maHK);
int DemCanhcao(const QString &maSV, const QString &maHK);

} // namespace modDiem
