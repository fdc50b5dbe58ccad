#pragma once
// The graduation review of a home class: the requirements of the class
// curriculum (compulsory, elective groups, conditional courses) and, for every
// student, the credits earned per category, retaken and improved courses,
// conduct, discipline, tuition owed, the verdict and the classification. The
// whole class is read in a few queries and judged in memory.
#include "shared/db/PersonIdentity.h"
#include "shared/db/Connection.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace grades {
struct CourseCodes;
struct StudentRecord;
}

namespace graduation {

enum class Category { Compulsory, Group, Conditional };

// One curriculum row of the class in the common part or the chosen specialisation.
struct CurriculumLine {
    QString maHP, maCN, viettat;
    float credits = 0;
    bool inCatalogue = false; // has a Hocphan row
    int dieukien = 0;
    QString group; // MaNHPTC, "" for none
};

struct ElectiveGroup {
    QString code, shortName;
    QStringList courses;
    float toChoose = 0;
    QString rule; // "=" or ">="
    bool hasRule = false;
};

// One course column of the review grid, in category order.
struct CourseColumn {
    QString maHP, caption;
    Category category = Category::Compulsory;
    int group = -1; // index into Requirements::groups
};

struct Requirements {
    QString maL, maCNG;
    float passMark = 0;
    QString passLetter;
    QVector<CurriculumLine> lines; // every row of the class's parts, in MaCN, ID order
    QStringList compulsory, conditional;
    QVector<ElectiveGroup> groups; // ascending group code
    QVector<CourseColumn> columns;
    float requiredCompulsory = 0, requiredConditional = 0, groupCredits = 0, total = 0;

    // The first group used by the curriculum that has no rule row ("" when all have one).
    QString groupWithoutRule() const;
    // Curriculum credits of the rows whose course is listed (a course in two parts counts twice).
    float creditsOf(const QStringList &courses) const;
};

// The requirements of a class for the common part and a specialisation ("" for none).
Requirements loadRequirements(const QString &maL, const QString &maCNG);

// Options of a review: the grade scale shown ("" ten-point, "Bon" four-point),
// the scale of the classification (modDiem::ThangXeploai) and the day whose
// disciplines are in force.
struct ReviewOptions {
    QString displayScale = QStringLiteral("Bon");
    QString classificationScale = QStringLiteral("Bon");
    QDate today = QDate::currentDate();
    // Averages and conduct score are recomputed and stored before the review.
    bool refresh = true;
};

// A course cell of a student: the grade text and how it is coloured.
enum class CellState { Plain, OutsideCurriculum, Failed };

struct StudentReview {
    QString maSV, maso, holot, ten;
    QDate ngaysinh;
    persons::Identity person; // who the student is, as read
    QStringList grades;           // one per course column
    QVector<CellState> states;    // one per course column
    QVariant gpaShown;            // DTBTL + display scale, Null when empty
    QVariant creditsTL;           // SotinchiTL, Null when empty
    float gpaClass = 0, gpaBon = 0;
    float compulsory = 0, conditional = 0;
    QVector<float> groups;
    QStringList retakes, improvements;
    float retakeCredits = 0, improvementCredits = 0;
    QString retakeNames, improvementNames;
    float conduct = -1;
    QString discipline;
    int disciplineCount = 0;
    qint64 owed = 0;
    QString verdict, classification;
    // Stored decisions, and the status the list was read with.
    QVariant totnghiep, tinhtrang;
    QString maHKTN, ghichu;
};

// Shortest text of a single-precision number (120, 127.5).
QString singleText(float value);

// The students of the class in the specialisation (those without one when
// maCNG is empty) whose status is in statuses, in class order.
QVector<StudentReview> reviewClass(const Requirements &req, const QList<int> &statuses, const ReviewOptions &o);

// The verdict from a review's figures: "" when every condition is met.
QString verdictOf(const Requirements &req, const StudentReview &s);
// The retake share in percent; 0 when the class prescribes no credits.
float retakeShare(const Requirements &req, float retakeCredits);

// ---- the pieces the reviews of a class share ---------------------------------
// (graduation and the master's admission to the thesis defence)

// "A.MaSV LIKE ?" (with a range first on SQLite) for the codes that begin with
// a class code; the bound values are appended to p.
QString codesOfClass(const QString &maL, db::Params &p);
// "A.Tinhtrang IN (?, ...)" with the statuses appended; nothing matches an empty list.
QString statusCondition(const QList<int> &statuses, db::Params &p);
// Curriculum credits the student has earned in each part of the curriculum
// (compulsory, each elective group, conditional), a line earned by an
// exemption or a ten-point result whose one-decimal text reaches the pass
// mark. The lines each part sums are found once per review; a record of the
// numbering given is looked up by course number, any other by code.
// The course numbering the records read together share (none when none has courses).
std::shared_ptr<const grades::CourseCodes> sharedNumbering(const QHash<QString, grades::StudentRecord> &records);
class EarnedCredits
{
public:
    EarnedCredits(const Requirements &req, std::shared_ptr<const grades::CourseCodes> numbering);
    void of(const grades::StudentRecord &rec, float &compulsory, QVector<float> &groups, float &conditional) const;

private:
    const Requirements &m_req;
    std::shared_ptr<const grades::CourseCodes> m_numbering;
    QVector<int> m_lineCode;
    QVector<QVector<int>> m_linesOf; // compulsory, each group, conditional
    mutable QVector<char> m_earned;
};
// Courses whose first term's best enrolment has a final grade and either that
// grade or its first attempt (empty counts 0) is below the pass mark.
QStringList retakesOf(const grades::StudentRecord &rec, float passMark);
// Courses taken in more than one section that are not retakes.
QStringList improvementsOf(const grades::StudentRecord &rec, const QStringList &retakes);
// Credits and "short name (credits)" of the curriculum rows of the listed courses.
void creditsAndNames(const Requirements &req, const QStringList &courses, float &credits, QString &names);
// The measures counted in graduation reviews that are in force on the day
// ("kind: reason (dd/MM/yyyy)", joined by ", "); count gets every such measure.
QString disciplinesInForce(const grades::StudentRecord &rec, const QDate &today, int &count);

// ---- master's classes --------------------------------------------------------

// The thesis course of the master's programmes.
inline const QString kMaHPLuanvan = QStringLiteral("3000");

struct MasterReview {
    QString maSV, maso, holot, ten, tenDetai;
    QDate ngaysinh;
    persons::Identity person; // who the student is, as read
    QVariant baoveLV;   // admitted to the defence: 1, 0 or Null
    QString thesisGrade; // "M" for an exemption, "" without a grade, else "0.0"
    QVariant totnghiep, tinhtrang;
    QString maHKTN, ghichu;
};

// The students of a master's class whose status is in statuses, in class order,
// with their thesis grade, in one query.
QVector<MasterReview> reviewMasters(const QString &maL, const QList<int> &statuses);

// A master's student graduates when admitted to the defence with a thesis grade
// of at least the bound; an exemption or no grade counts as below it.
bool masterGraduates(const QString &admitted, const QString &thesisGrade, float bound = 5.5f);

// One row of a review list when the graduated status is set: the student,
// whether the list shows him ticked a graduate (as saved), and the status
// the list was read with.
struct StatusRow {
    QString maSV;
    bool graduates = false;
    QVariant tinhtrang;
    persons::Identity person; // who the list showed under the code
};
// Sets the graduated status (3) of the ticked students and takes it back
// (0) from the others who hold it, in one transaction with the log entry:
// with the students held, each must still be stored ticked as the list shows
// him and with the status it was read with, else recordsave::Stale names
// him and nothing is written. Only statuses that change are written.
void setGraduatedStatus(const QVector<StatusRow> &rows, const QString &logWindow, const QString &logAction, const QString &logNote);

} // namespace graduation
