#pragma once
#include "gen/Data.h"
#include "gen/Names.h"
#include "gen/Rng.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>
#include <cmath>
#include <limits>
#include <numeric>

namespace db {
class Connection;
}

// The generated institution in memory: planned first (Plan.cpp), then written
// in one transaction (Write.cpp). Indexes into the vectors link the parts.
namespace gen {

inline constexpr float kNoGrade = std::numeric_limits<float>::quiet_NaN();
inline bool hasGrade(float g) { return !std::isnan(g); }

// 0 to n-1: the positions of n rows, for sorting into an order.
inline QVector<int> indexes(qsizetype n)
{
    QVector<int> v(n);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

// The institution's calendar: main terms 1 and 2 of five school years carry
// sections, the last school year being the one that holds the day of the
// run. The term holding that day (term 2 through the summer) is under way,
// without grades; no term after it has sections.
struct Calendar {
    QDate today;              // the day of the run: nothing happened after it
    int firstYear = 0;        // two digits of the first school year's first year: 22 for 2022-2023
    int currentYear = 0;      // the same of the school year holding the day
    int currentTermIndex = 0; // among the section terms, which are numbered from 0
    int sectionTerms() const { return currentTermIndex + 1; }
    // The year the derived ages are counted in.
    int referenceYear() const { return 2001 + currentYear; }
    QString currentTerm() const; // "261"
    // Index of term 1 or 2 of a school year among the section terms, -1 outside them.
    int sectionTermIndex(int yy, int number) const;
};
// The calendar of a run on the given day (years 2004 to 2098).
Calendar calendarOf(const QDate &today);

// A section's weekly block: six days x morning and afternoon x two blocks of
// three periods, then the evening blocks.
inline constexpr int kSlotsDay = 24;
inline constexpr int kSlotsTotal = 36;

struct Slot {
    int day, part, half; // part 0 morning, 1 afternoon, 2 evening; half: the first or last three periods
};

inline Slot slotAt(int s)
{
    if (s < kSlotsDay)
        return {s / 4, (s % 4) / 2, s % 2};
    const int e = s - kSlotsDay;
    return {e / 2, 2, e % 2};
}

struct Term {
    QString code; // "242"
    int year = 0; // 24
    int number = 0;
    QDate start;
    QDate end;
    int weeks = 0;
    int index = -1; // among the section terms, -1 for a summer term or a future one
    QString name() const; // "Hk2 2024-2025"
    QString schoolYear() const; // "2024-2025"
};

struct Course {
    QString code, name, nameEN, dept;
    int credits = 0;
    int flags = 0;
    float difficulty = 0;
    bool condition() const { return flags & data::Condition; }
    bool project() const { return flags & data::Project; }
    bool lab() const { return flags & data::Lab; }
    // Periods a week of its sections, and the weeks they take (fifteen periods a credit).
    int periods() const { return credits >= 3 ? 3 : 2; }
    int weeks() const { return qMin(15, (credits * 15 + periods() - 1) / periods()); }
};

struct FrameRow {
    int course = -1;
    int term = 0; // term of the programme, 1..SoHK
    QString group; // elective group, empty for a compulsory course
    QString specialisation; // MaCN of a specialisation's own course, empty for the common part
    QString tienquyet, hoctruoc, songhanh;
};

struct Major {
    const data::MajorDef *def = nullptr;
    QString code;
    QChar level;
    QString faculty;
    QVector<FrameRow> frame;
    QVector<int> electives; // courses of the elective group
    int electiveCredits = 0;
    QString electiveRule = QStringLiteral(">="); // Dieukienchon of the group
    QVector<QPair<QString, QString>> specialisations; // code, name
    // The specialisation a course of the frame belongs to, "" for the common part.
    QString specialisationOf(int course) const
    {
        for (const FrameRow &row : frame)
            if (row.course == course)
                return row.specialisation;
        return {};
    }
};

struct Intake {
    QString code; // C21, T01
    int year = 0; // 2021
    QChar level;
    QVector<int> classes;
};

struct Klass {
    QString code, name, instCode;
    int major = -1, intake = -1;
    bool admission = false;
    int adviser = -1;
    int order = 0; // TT among the classes of its major and intake
    QVector<int> students;
    QSet<int> electives; // chosen elective courses
    // Section term index of each term of the programme (index h-1), -1 beyond the calendar.
    QVector<int> terms;
    int lastTermIndex() const;
    bool finished(int currentTermIndex) const; // the programme ended before the current term
};

struct Person {
    QString holot, ten;
    int gender = 0;
    QDate birth;
    names::Place born, home;
    QString ethnic, religion, family;
    QString homeAddress, address, phone;
    QString idNumber;
    QDate idDate;
    QDate youthUnion, party;
};

enum class Status { Studying = 0, OnLeave = 1, Dropped = 2, Graduated = 3 };

struct Student {
    QString code, maso;
    int klass = -1;
    int serial = 0;
    Person p;
    QString region, priority, policy, nationality = QStringLiteral("VN");
    QString exemptCourse, transferCourse;
    float ability = 0;
    Status status = Status::Studying;
    int dropAt = -1;    // section term index from which the student no longer studies
    bool onLeave = false;
    QString specialisation;
    bool dorm = false;
    int waiverPercent = 0; // tuition exemption of every term (TongketHK.Miengiam)
    // Results kept on the record.
    float dtbtl = kNoGrade, dtbtlBon = kNoGrade, creditsTL = 0, conductTL = kNoGrade;
    int graduationClass = 0; // 1..5, 0 none
    QString lastTerm;
    int diplomaSerial = 0;
    int disciplines = 0;
};

struct Teacher {
    QString code, dept, maso;
    Person p;
    QString title, degree, position;
    QVector<quint64> busy; // per section term: slot mask
    QVector<int> load;     // per section term: sections
    QString visiting;      // Coquancongtac of a visiting lecturer
};

struct Room {
    QString code, name, type, group;
    int seats = 0;
    QVector<quint64> busy; // per section term
};

struct Section {
    QString code, name, dept;
    int term = -1, course = -1, teacher = -1, major = -1;
    QVector<int> classes;
    int kind = 1; // formula kind
    QString formula, type;
    int planned = 0, capacity = 0, enrolled = 0;
    int feePerCredit = 0;
    int slot = -1, room = -1;
    bool timetabled() const { return slot >= 0; }
    QVector<int> enrolments;
};

struct Enrolment {
    int student = -1, section = -1;
    bool first = true;
    float c[3] = {kNoGrade, kNoGrade, kNoGrade};
    float tbhs = kNoGrade;
    float ct1 = kNoGrade, ct2 = kNoGrade, dhp1 = kNoGrade, dhp2 = kNoGrade, dhp = kNoGrade;
    bool thi1 = false, thi2 = false;
    int absences = 0;
    int tt = 0;
    int room1 = -1, seat1 = 0, room2 = -1, seat2 = 0; // exam rooms (index into Model::examRooms)
    qint64 fee = 0, waiver = 0, paid = 0;
    QDateTime registered;
    QString role;
};

struct ExamRoom {
    QString code, name;
    int attempt = 1;
    int term = -1, course = -1;
    QDate day;
    int hour = 0, minute = 0, minutes = 90, tiet = 0, sotiet = 2;
    int invigilator1 = -1, invigilator2 = -1, grader = -1, room = -1;
};

struct TermSummary {
    int student = -1, term = -1, ordinal = 0;
    float dtb = kNoGrade, dtbBon = kNoGrade, dtbtl = kNoGrade, dtbtlBon = kNoGrade;
    float credits = 0;
    int conduct = 0;
    int classification = 0;
    QString standing, role;
    int warnings = 0;
};

struct Result {
    int student = -1, course = -1, enrolment = -1;
    int kind = 0; // Ketqua.Loai
    float dhp = kNoGrade;
    QString termCode, note;
};

struct Payment {
    int student = -1;
    QString term; // MaHK, "000" for other fees
    QString item;
    int lan = 0;
    qint64 amount = 0;
    int tax = 0;
    QDate day;
    QString desk;
    int number = 0;
    QString reason;
    bool transfer = false;
};

struct Absence {
    int enrolment = -1;
    QDate day;
    int part = 0, first = 0, periods = 0;
    bool excused = false;
};

struct Model {
    quint64 seed = 1;
    Calendar cal;
    QVector<Term> terms;      // every Hocky row
    QVector<int> sectionTerm; // section term index -> index into terms
    QVector<Course> courses;
    QHash<QString, int> courseIndex;
    QVector<Major> majors;
    QVector<Intake> intakes;
    QVector<Klass> classes;
    QVector<Student> students;
    QVector<Teacher> teachers;
    QMap<QString, QVector<int>> teachersOfDept;
    QVector<Room> rooms;
    QVector<QPair<QString, QString>> roomGroups; // code, name (parent in roomGroupParent)
    QHash<QString, QString> roomGroupParent;
    QVector<Section> sections;
    QVector<Enrolment> enrolments;
    QVector<ExamRoom> examRooms;
    QVector<TermSummary> termSummaries;
    QVector<Result> results;
    QVector<Payment> payments;
    QVector<Absence> absences;
    QStringList desks; // receipt kinds of the cashier desks
    int teacherLogin = -1;

    const Term &termOf(const Section &s) const { return terms.at(sectionTerm.at(s.term)); }
    const Term &sectionTermAt(int i) const { return terms.at(sectionTerm.at(i)); }
};

// Plans the whole institution for n students (deterministic for a seed and a day).
Model plan(int students, quint64 seed, const QDate &today);

// Writes the model into a database that holds the current schema, inside the
// caller's transaction; returns the rows written per table, in writing order.
QVector<QPair<QString, qint64>> write(db::Connection &c, const Model &m, const QString &adminPassword);

// Grade helpers of the standard letter scale.
float round1(float v);
float gradeBon(float g);
QString gradeLetter(float g);

} // namespace gen
