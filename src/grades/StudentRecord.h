#pragma once
#include "grades/modDiem.h"
#include "shared/grid/GridSave.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <utility>

// A student's record as the results side reads it (curriculum rows, enrolments,
// course results, disciplinary records, stored term verdicts), loaded for one
// student or a whole set of students in a few queries, and the rules of the
// results side computed on it in memory.
namespace grades {

using modDiem::kNoGrade;

enum class GradeColumn { DHP, DHP1, DHP2, DHPBon, DHPChu };
// The column a caller names ("DHP", "dhpbon", ...); throws db::DbError for any other.
GradeColumn gradeColumn(const QString &name);

struct CurriculumRow {
    QString maHP;
    int code = -1; // the number of maHP among the records' course codes
    float credits = 0;
    bool creditsNull = true;
    int term = 0;
    QString group;
    bool notAveraged = false;
    QString part; // MaCN: "000" the common part, else the specialisation
    // Stored constraint texts: prerequisite, taken-before, parallel (Null reads "").
    QString tienquyet, hoctruoc, songhanh;
};

// A registration request (pending or moved) with its section's course and term.
struct Registration {
    QString maLHP, maHP, maHK;
    int course = -1; // index in the record's courses
};

struct Enrolment {
    QString maHP, maHK, maLHP;
    float dhp1 = kNoGrade, dhp2 = kNoGrade, dhp = kNoGrade, dhpBon = kNoGrade;
    QString dhpChu;
    bool isNew = false;
    int course = -1; // index in the record's courses
    // The tuition due (HocphiPhainop) in whole dong, read with FeesDue; 0
    // when Null; dueWhole false for an amount that is not a whole number.
    qint64 due = 0;
    bool dueWhole = true;
};

struct Result {
    QString maHP, maHK;
    bool hasTerm = false; // MaHK present (a Null term matches no term test)
    int loai = 0;
    float dhp = kNoGrade, dhpBon = kNoGrade;
    QString dhpChu;
    int course = -1; // index in the record's courses
};

struct Discipline {
    QString maHK;
    bool hasTerm = false;
    bool counts = false;     // the measure counts for academic standing
    bool graduation = false; // the measure counts in the graduation reviews
    QDate until;             // Denngay: in force up to and including that day
    QString kind, reason;    // HinhthucKL and Lydo; "" when Null
};

// The figures of a term summary row that the reviews write, in this order.
inline constexpr const char *kTermFigures = "DTB, DTBTL, DTBBon, DTBTLBon, SotinchiTL, XHnam, XHhoc, SttHK, KQxetHV, GhichuKQxetHV";
inline constexpr int kTermFigureCount = 10;
enum TermFigure { fDTB, fDTBTL, fDTBBon, fDTBTLBon, fSotinchiTL, fXHnam, fXHhoc, fSttHK, fKQxetHV, fGhichuKQxetHV };

struct StoredTerm {
    QString maHK;
    QString verdict;
    QVariantList figures; // as stored, in the order of kTermFigures
};
// True when two lists of term figures store the same values.
bool sameFigures(const QVariantList &a, const QVariantList &b);

// Course codes numbered once for the records read together, in code order
// (case aside), so that loops over many courses of many students index
// arrays instead of hashing texts.
struct CourseCodes {
    QStringList codes;           // as first read
    QHash<QString, int> byUpper; // upper-case code -> number
    int number(const QString &code) const { return byUpper.value(code.toUpper(), -1); }
    int size() const { return int(codes.size()); }
};

// A course a record's rows name (curriculum, enrolments, results, requests).
struct RecordCourse {
    int code = -1;          // its number in the record's CourseCodes
    int curriculum = -1;    // its first curriculum row, -1 outside the curriculum
    float credits = 0;      // of that row; 0 outside the curriculum
    bool notAveraged = false;
    int firstEnrolment = 0, enrolmentCount = 0; // its rows in enrolmentRows, in row order
    int firstResult = 0, resultCount = 0;       // its rows in resultRows, in row order
};

struct StudentRecord {
    QString maSV, maL, maCNG, maHKdau;
    QVector<CurriculumRow> curriculum; // the common part and the student's specialisation
    QVector<Enrolment> enrolments;
    QVector<Result> results;
    QVector<Discipline> discipline;
    QVector<StoredTerm> terms;
    QVector<Registration> registrations;

    QHash<QString, int> curriculumByCourse; // the first row of a course
    QSet<QString> notAveragedCourses;
    // The same by number: every course of the record in code order, each
    // row's course set. Records read together share their numbering.
    std::shared_ptr<const CourseCodes> codes;
    QVector<RecordCourse> courses;
    QVector<int> enrolmentRows, resultRows;
    // Builds both for a record put together by hand (its own numbering).
    void buildIndex();
    // The index in courses of a course code or number, -1 when none.
    int course(const QString &maHP) const;
    int courseOfCode(int code) const;

    QString level() const { return maSV.left(1); }
    const CurriculumRow *curriculumRow(const QString &maHP) const;
    bool notAveraged(const QString &maHP) const;
    const Result *result(const QString &maHP) const;
    // The first result row of the course at index k (of courses); none for -1.
    const Result *resultAt(int k) const;
    // The enrolment rows of a course in row order, and the upper-case codes
    // of the courses enrolled in (in no set order).
    QVector<int> enrolmentsOf(const QString &maHP) const;
    QStringList enrolledCourses() const;
    StoredTerm *termRow(const QString &maHK);
};

// What to read besides the student rows.
enum Part : unsigned {
    Curriculum = 1,
    Enrolments = 2,
    Results = 4,
    Disciplines = 8,
    Terms = 16,
    // Everything the results side reads; registrations are asked for on their own.
    Everything = 31,
    Registrations = 32,
    // Each enrolment's tuition due, with the enrolments.
    FeesDue = 64,
};

// Students of home classes (Sinhvien.MaL) in list order, or one student.
QVector<StudentRecord> loadClasses(const QStringList &classes, unsigned parts);
StudentRecord loadStudent(const QString &maSV, unsigned parts, const QString &onlyCourse = {});
// The students of a list of codes that have a student row, in no set order.
QVector<StudentRecord> loadStudents(const QStringList &codes, unsigned parts);

// ---- rules on a record -------------------------------------------------------

float credits(const StudentRecord &s, const QString &maHP);
float creditsOfTerm(const StudentRecord &s, const QString &maHK, bool onlyNew);
float curriculumCredits(const StudentRecord &s);
int curriculumTerms(const StudentRecord &s);
float failedCredits(const StudentRecord &s);
float passedInGroup(const StudentRecord &s, const QString &group, const QString &maHK);

// The numbered courses of records read together: builds each record's
// courses from its rows (the loader does it; a record put together by hand
// takes buildIndex).
void indexCourses(QVector<StudentRecord> &records, const std::shared_ptr<const CourseCodes> &codes);

// Best attempt of a course: the enrolment with the highest DHP (an empty DHP
// last; ties go to the later section) among those the filter accepts.
const Enrolment *bestEnrolment(const StudentRecord &s, const QString &maHP, const std::function<bool(const Enrolment &)> &take);
// The same for a course of the record by its index in courses (-1: none).
const Enrolment *bestEnrolment(const StudentRecord &s, int course, const std::function<bool(const Enrolment &)> &take);
QString enrolmentValue(const Enrolment &e, GradeColumn c);
QString resultValue(const Result &r, GradeColumn c);
QString bestUpTo(const StudentRecord &s, const QString &maHP, const QString &maHK, GradeColumn c);
// The same for a course of the record by its index in courses (-1: none).
QString bestUpTo(const StudentRecord &s, int course, const QString &maHK, GradeColumn c);
// True when the enrolment is the better pick of a course (higher DHP, an
// empty DHP last, the later section on a tie).
bool betterAttempt(const Enrolment &a, const Enrolment &b);

// An average and whether the summary row must exist for it. kNoGrade: Null.
struct Figure {
    float value = kNoGrade;
    float credits = kNoGrade; // accumulated credits of the cumulative figures
    bool createsRow = false;
};
// Weighted mean of the enrolments the filter accepts.
Figure weightedMean(const StudentRecord &s, const std::function<bool(const Enrolment &)> &take, GradeColumn c);
Figure termAverage(const StudentRecord &s, const QString &maHK, GradeColumn c);
Figure yearAverage(const StudentRecord &s, const QString &maNH, GradeColumn c);
Figure scholarshipTerm(const StudentRecord &s, const QString &maHK);
Figure scholarshipYear(const StudentRecord &s, const QString &maNH);
Figure cumulative(const StudentRecord &s, const QString &maHK, GradeColumn c);

// The cumulative figures of one record asked term after term: each course's
// best attempt up to the term is carried from the term asked before and the
// rows of the terms between added to it (an earlier term starts again). What
// it answers is cumulative()'s, which is one such walk.
class CumulativeWalk {
public:
    explicit CumulativeWalk(const StudentRecord &s);
    Figure at(const QString &maHK, GradeColumn c);
    // The figures of two columns (DHP, DHPBon) of a term in one pass, each what at() answers.
    std::pair<Figure, Figure> atBoth(const QString &maHK, GradeColumn first = GradeColumn::DHP,
                                     GradeColumn second = GradeColumn::DHPBon);

private:
    void moveTo(const QString &maHK);
    // The figures of n columns (at most two) of a term.
    void figures(const QString &maHK, const GradeColumn *columns, Figure *out, int n);
    const StudentRecord &m_s;
    QString m_passLetter;
    QString m_bound;        // the term the state holds, "" before the first
    QVector<int> m_byTerm;  // enrolment rows by term
    QVector<int> m_resultsByTerm; // rows of results with a term, by term
    int m_nextEnrolment = 0, m_nextResult = 0;
    QVector<int> m_best;    // per course: best enrolment so far, -1
    QVector<int> m_result;  // per course: first result row (in row order) so far, -1
    QVector<bool> m_seen;   // per course: a row up to the term names it
};
Figure wholeCourse(const StudentRecord &s, GradeColumn c);

// The standing verdict of a term from the term's stored figures.
struct Verdict {
    QVariant year, rating, ordinal; // Null when missing
    QString verdict, reason;
};
Verdict standing(const StudentRecord &s, const QString &maHK, float dtbBon, float dtbtlBon, float sotinchiTL);
int disciplineCount(const StudentRecord &s, const QString &maHK);
int warningCount(const StudentRecord &s, const QString &maHK);

// ---- writing -----------------------------------------------------------------

// A two-decimal average or Null, an accumulated credit count or Null.
QVariant averageValue(float value);
QVariant creditsValue(float value);
void createTermRow(const QString &maSV, const QString &maHK);
void createYearRow(const QString &maSV, const QString &maNH);
// The save of columns of the students' summary rows of a term (a 3-character
// code: TongketHK) or a school year (2 characters: TongketNH) that a grid
// edits, keyed by MaSV; a student without the row gets it for his first
// value. staleText names the rows changed elsewhere (%1).
gridsave::Table summaryTable(const QString &period, const QVector<gridsave::Column> &columns, const QString &staleText);

} // namespace grades

// Rows of a record are moved, not copied, when their lists grow.
Q_DECLARE_TYPEINFO(grades::Enrolment, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(grades::Result, Q_RELOCATABLE_TYPE);
