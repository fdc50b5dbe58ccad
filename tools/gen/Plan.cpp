// Plans the generated institution in memory. Every random choice draws from a
// stream of its own (the run's seed, a tag and the entity), so the same seed
// gives the same institution, and sizes change only what depends on them.
#include "gen/Model.h"
#include "fees/Money.h"
#include "grades/modDiem.h"
#include "shared/Terms.h"

#include <algorithm>
#include <functional>

namespace gen {

// 6.75 scales to 67.5, rises to 68 and comes back as 6.8. A missing grade passes through
// unchanged: NaN fails the comparison, takes the other branch and stays NaN.
float round1(float v)
{
    // Grades keep one decimal, halves away from zero, in single precision.
    const float scaled = v * 10.0f;
    return float(scaled >= 0 ? std::floor(scaled + 0.5f) : std::ceil(scaled - 0.5f)) / 10.0f;
}

// A missing grade fails each comparison and ends as 0, the same as a failed one. Callers that must
// tell the two apart have to ask hasGrade() first.
float gradeBon(float g)
{
    if (g >= 8.5f)
        return 4;
    if (g >= 7.0f)
        return 3;
    if (g >= 5.5f)
        return 2;
    if (g >= 4.0f)
        return 1;
    return 0;
}

// Unlike gradeBon(), this keeps a missing grade apart from a failed one: NaN is not at or above
// zero either, so it gives an empty string where 3.9 gives "F".
QString gradeLetter(float g)
{
    if (g >= 8.5f)
        return QStringLiteral("A");
    if (g >= 7.0f)
        return QStringLiteral("B");
    if (g >= 5.5f)
        return QStringLiteral("C");
    if (g >= 4.0f)
        return QStringLiteral("D");
    if (g >= 0)
        return QStringLiteral("F");
    return {};
}

QString Term::name() const
{
    return QStringLiteral("Hk%1 %2").arg(number).arg(schoolYear());
}

// The stored year is the two digits of the first calendar year, so 24 gives "2024-2025". The
// summer term belongs to the school year that is ending and uses the same pair.
QString Term::schoolYear() const
{
    return QStringLiteral("%1-%2").arg(2000 + year).arg(2001 + year);
}

// Takes the largest index, so terms beyond the calendar, marked -1, do not hide the ones before
// them. The result is -1 for a class without terms.
int Klass::lastTermIndex() const
{
    int last = -1;
    for (int t : terms)
        last = qMax(last, t);
    return last;
}

// A class whose last term lies beyond the calendar has -1 in the last place and is not finished.
// With eight terms and a current index of 9, the oldest intake ends at index 7 and is finished;
// the next one ends at 9, the current term, and is not.
bool Klass::finished(int currentTermIndex) const
{
    if (terms.isEmpty() || admission)
        return false;
    return terms.last() >= 0 && terms.last() < currentTermIndex;
}

// Each school year has two section terms, so an even index is term 1 and an odd one term 2. Index
// 8 in year 26 gives "261".
QString Calendar::currentTerm() const
{
    return QStringLiteral("%1%2").arg(currentYear, 2, 10, QLatin1Char('0')).arg(currentTermIndex % 2 + 1);
}

// With 22 as the first year, term 2 of year 24 is (24 - 22) * 2 + 2 - 1 = 5. Summer terms, earlier
// years and terms after the current one give -1, which the callers store as "not on the calendar".
int Calendar::sectionTermIndex(int yy, int number) const
{
    if (number < 1 || number > 2)
        return -1;
    const int i = (yy - firstYear) * 2 + number - 1;
    return i >= 0 && i < sectionTerms() ? i : -1;
}

Calendar calendarOf(const QDate &today)
{
    // The school year and term the program itself takes for the day: term 1
    // from August, term 2 from January, the summer after term 2.
    const QString running = terms::runningTerm(today);
    Calendar c;
    c.today = today;
    c.currentYear = running.left(2).toInt();
    c.firstYear = c.currentYear - 4;
    // Four full school years of two terms come before the current one, so its first term has index
    // 8. A running term of "252" gives current year 25, first year 21 and index 9.
    c.currentTermIndex = 8 + (running.endsWith(QLatin1Char('1')) ? 0 : 1);
    return c;
}

namespace {

// The width is a minimum and longer numbers are not cut: pad(7, 3) is "007", but pad(123, 2) is
// "123". Codes of fixed length depend on the callers keeping their numbers small enough.
QString pad(int n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

QString termCode(int yy, int number)
{
    return pad(yy, 2) + QString::number(number);
}

// A Monday is returned as it is. The date must be valid: an invalid one has no weekday and stays
// invalid when days are added, so the loop would not end.
QDate mondayOnOrAfter(QDate d)
{
    while (d.dayOfWeek() != Qt::Monday)
        d = d.addDays(1);
    return d;
}

// An FNV-style hash over the UTF-16 units, relying on unsigned wrap-around. It is written out here
// because the plan must repeat from run to run, and qHash does not promise the same values between
// Qt versions. Random streams, starting blocks, cashier desks and the first invigilator hang on
// it, so a change here gives a different institution for each seed.
std::uint64_t hashText(const QString &s)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const QChar c : s)
        h = (h ^ c.unicode()) * 1099511628211ull;
    return h;
}

float clampMark(double v)
{
    return float(qBound(0.0, v, 10.0));
}

// Exam marks are given in halves.
float halfStep(double v)
{
    // Doubling, rounding to a whole number and halving gives steps of 0.5: 7.3 becomes 15.1, then
    // 15, then 7.5, while 7.2 ends at 7.0.
    return clampMark(std::floor(qBound(0.0, v, 10.0) * 2.0 + 0.5) / 2.0);
}

// Sections of these departments may put two classes together, except in lab courses; see the pack
// size in sectionsPlan().
const QSet<QString> &generalDepartments()
{
    static const QSet<QString> s{QStringLiteral("TOA"), QStringLiteral("VLY"), QStringLiteral("TIN"),
                                 QStringLiteral("TML"), QStringLiteral("TTH"), QStringLiteral("TAC"),
                                 QStringLiteral("GDT"), QStringLiteral("PLD")};
    return s;
}

// Fills the model it is given by reference, one part after another, and keeps lookup tables of its
// own that the later steps share. The parts refer to each other by vector index, so rows are
// appended and not removed or moved once another part may point to them.
class Planner {
public:
    Planner(Model &m, int n) : m(m), n(n) {}

    // The order matters because each step reads what earlier ones stored. Majors need course
    // indexes, sections need the class sizes, teachers and rooms are counted from the sections,
    // and scheduling needs both. Studies fill the sections and give the grades that results and
    // exams read; fees and absences come from the finished enrolments.
    void run()
    {
        terms();
        courses();
        majors();
        classesAndStudents();
        sectionsPlan();
        teachers();
        rooms();
        for (int i = 0; i <= m.cal.currentTermIndex; ++i)
            schedule(i);
        studies();
        results();
        // Stops before the current term, which has no grades and so nobody marked for an exam,
        // while the scheduling loop above includes it.
        for (int i = 0; i < m.cal.currentTermIndex; ++i)
            exams(i);
        fees();
        absences();
    }

private:
    // The same tag and id start the same stream again from its beginning. A second use for one
    // entity would repeat the first one's draws, so a new kind of choice needs a tag of its own.
    Rng rng(const char *tag, std::uint64_t id = 0) const { return Rng(m.seed, tag, id); }

    void terms();
    void courses();
    void majors();
    void classesAndStudents();
    void person(Rng &r, Person &p, int gender, int birthYear, bool highlander = false);
    void student(int index, int klass, int serial);
    void sectionsPlan();
    void teachers();
    void rooms();
    void schedule(int term);
    bool active(const Student &s, int term) const;
    void studies();
    void enrol(int student, int section, bool first);
    void grade(Enrolment &e);
    void results();
    void exams(int term);
    void examAttempt(int term, int attempt);
    void fees();
    void absences();

    // Sorts indexes into the enrolments, not the enrolments themselves, so references held
    // elsewhere stay valid. Serials in the codes are padded to three digits, which makes the text
    // order follow the numbers within a class.
    void sortByStudentCode(QVector<int> &enrolments) const
    {
        std::sort(enrolments.begin(), enrolments.end(), [&](int a, int b) {
            return m.students.at(m.enrolments.at(a).student).code < m.students.at(m.enrolments.at(b).student).code;
        });
    }
    // A student's enrolments by section term.
    QMap<int, QVector<int>> enrolmentsByTerm(int student) const
    {
        // The map hands the terms out in ascending order, which results() needs for its running
        // averages and fees() for finding a student's first term. A term without enrolments has no
        // entry.
        QMap<int, QVector<int>> byTerm;
        for (int ei : enrolmentsOfStudent.at(student))
            byTerm[m.sections.at(m.enrolments.at(ei).section).term] << ei;
        return byTerm;
    }

    // A department without teachers of its own borrows those of the major's primary department.
    // teachers() counts the sections of non-teaching units there for the same reason, so the
    // borrowed teachers are planned for.
    QVector<int> poolOf(const Section &s) const
    {
        const QVector<int> own = m.teachersOfDept.value(s.dept);
        if (!own.isEmpty())
            return own;
        return m.teachersOfDept.value(QString::fromLatin1(m.majors.at(s.major).def->primary));
    }

    Model &m;
    int n;
    // Unit code to parent code, filled by courses() and read by majors() and teachers(). The
    // parent "0" marks a unit at the top.
    QHash<QString, QString> unitParent;
    QVector<QVector<int>> sectionsOfTerm; // per section term
    QHash<QPair<int, int>, QVector<int>> sectionsOfCourse; // (term, course) -> sections
    // Each mask has one bit for each weekly block; the 36 blocks fit in 64 bits.
    QVector<QVector<quint64>> classBusy;                   // per class, per term
    // Indexes into the enrolments, in the order they were made and therefore in term order.
    // results() relies on that to prefer the later of two equal grades.
    QVector<QVector<int>> enrolmentsOfStudent;
    // An entry leaves when the student is enrolled for a retake and comes back if the retake fails
    // too.
    QVector<QMap<int, int>> pending; // per student: failed course -> term of the failure
};

// Creates three terms for each of the five school years and for the one after them, 18 rows in
// all. Only those with a section term index are entered in sectionTerm, so looking up index i
// there leads to the term whose own index is i.
void Planner::terms()
{
    m.sectionTerm.fill(-1, m.cal.sectionTerms());
    for (int yy = m.cal.firstYear; yy <= m.cal.currentYear + 1; ++yy) {
        for (int number = 1; number <= 3; ++number) {
            Term t;
            t.year = yy;
            t.number = number;
            t.code = termCode(yy, number);
            if (number == 1) {
                // For year 24 the search starts on 5 September 2024, a Thursday, and gives Monday
                // 9 September. Scheduling and exams count weekdays from the start of a term, so it
                // has to be a Monday.
                t.start = mondayOnOrAfter(QDate(2000 + yy, 9, 5));
                t.weeks = 20;
            } else if (number == 2) {
                // Terms 2 and 3 fall in the second calendar year of the school year, hence 2001
                // and not 2000.
                t.start = mondayOnOrAfter(QDate(2001 + yy, 2, 10));
                t.weeks = 20;
            } else {
                t.start = mondayOnOrAfter(QDate(2001 + yy, 7, 1));
                t.weeks = 6;
            }
            // The last day is the Sunday of the last week: 20 weeks run to 139 days after the
            // first Monday.
            t.end = t.start.addDays(7 * t.weeks - 1);
            t.index = m.cal.sectionTermIndex(yy, number);
            if (t.index >= 0)
                m.sectionTerm[t.index] = int(m.terms.size());
            m.terms << t;
        }
    }
}

// Also fills unitParent, which the later steps read, so this has to run before majors().
void Planner::courses()
{
    for (const data::UnitDef &u : data::units())
        unitParent.insert(QString::fromLatin1(u.code), QString::fromLatin1(u.parent));
    QVector<data::CourseDef> defs = data::courses();
    // The thesis is appended last, so the courses of the catalogue keep their positions. Its code
    // begins with 3, which majors() takes as the mark of a master's course.
    defs.append({"3000", "SDH", "Luận văn thạc sĩ", "Master's Thesis", 10, data::Project});
    for (const data::CourseDef &d : defs) {
        Course c;
        c.code = QString::fromLatin1(d.code);
        c.name = QString::fromUtf8(d.name);
        c.nameEN = QString::fromUtf8(d.nameEN);
        c.dept = QString::fromLatin1(d.dept);
        c.credits = d.credits;
        c.flags = d.flags;
        // The stream depends on the course code alone, so adding or moving a course leaves the
        // difficulty of the others as it was. grade() subtracts this value from the student's
        // ability; 0.6 makes a course 0.6 marks harder.
        Rng r = rng("course", hashText(c.code));
        c.difficulty = float(r.normal(0, 0.6));
        m.courseIndex.insert(c.code, int(m.courses.size()));
        m.courses << c;
    }
}

// Builds the frame of each major, that is, which course belongs to which term of the programme.
// The rows are first placed by term, and the constraints come afterwards because they are written
// into rows that already exist.
void Planner::majors()
{
    // An unknown code gives -1, and the frame rows are later used as indexes without a check, so
    // the codes named below have to be in the catalogue.
    const auto course = [&](const char *code) { return m.courseIndex.value(QString::fromLatin1(code), -1); };
    // Puts each code in single quotes and the group in parentheses: 0601 alone becomes ('0601').
    const auto quoted = [](const QStringList &codes) {
        QString s = QStringLiteral("(");
        for (const QString &c : codes)
            s += QLatin1Char('\'') + c + QLatin1Char('\'');
        return s + QLatin1Char(')');
    };
    for (const data::MajorDef &d : data::majors()) {
        Major mj;
        // Only the address of the definition is kept, and later steps read its weight, terms and
        // departments. The list behind data::majors() must therefore outlive the model.
        mj.def = &d;
        mj.code = QString::fromLatin1(d.code);
        mj.level = mj.code.at(0);
        const QString primary = QString::fromLatin1(d.primary);
        // A primary unit directly under the top is a faculty itself; otherwise its parent is.
        mj.faculty = unitParent.value(primary) == QLatin1String("0") ? primary : unitParent.value(primary);
        Rng r = rng("major", hashText(mj.code));
        // Returns the row's position and not a reference, because the frame vector may move its
        // rows when it grows.
        const auto add = [&](int c, int term, const QString &group = {}) {
            FrameRow row;
            row.course = c;
            row.term = term;
            row.group = group;
            mj.frame << row;
            return int(mj.frame.size()) - 1;
        };
        // Does nothing when the course is not in the frame, which lets the calls below name
        // courses that some tracks lack. It replaces what the row held before.
        const auto constrain = [&](const char *code, const char *need, bool prerequisite) {
            for (FrameRow &row : mj.frame)
                if (row.course == course(code))
                    (prerequisite ? row.tienquyet : row.hoctruoc) = quoted({QString::fromLatin1(need)});
        };

        // Courses of the primary department: the regular ones, then the projects.
        QVector<int> regular, projects, secondary;
        // A course is looked at only when its level matches the track, master's courses being
        // those whose code begins with 3 or 4. The secondary department gives at most its first
        // four courses without projects, in catalogue order.
        for (int i = 0; i < m.courses.size(); ++i) {
            const Course &c = m.courses.at(i);
            const bool masterCourse = c.code.at(0) == QLatin1Char('3') || c.code.at(0) == QLatin1Char('4');
            if (masterCourse != (d.track == data::Track::Master))
                continue;
            if (c.dept == primary)
                (c.project() ? projects : regular) << i;
            else if (c.dept == QString::fromLatin1(d.secondary) && !c.project() && secondary.size() < 4)
                secondary << i;
        }

        if (d.track == data::Track::Master) {
            // Common courses, the programme's own with a course of each
            // specialisation and an elective group in the third term, the
            // language requirement (a conditional course), the thesis last.
            regular.removeIf([&](int c) { return m.courses.at(c).code <= QLatin1String("4004"); });
            // The common courses are placed by hand here, so the filter above took them out of the
            // regular list to keep them from appearing twice. It compares text, so codes beginning
            // with 3 went with them.
            add(course("4001"), 1);
            add(course("4002"), 1);
            add(course("4003"), 1);
            QVector<int> electives;
            // Takes electives from the end of the list while more than four regular courses
            // remain, and prepending keeps them in catalogue order. Seven regular courses leave
            // four own and three elective; five leave four and one.
            while (electives.size() < 3 && regular.size() > 4)
                electives.prepend(regular.takeLast());
            QVector<int> ownRows;
            for (int k = 0; k < regular.size(); ++k)
                ownRows << add(regular.at(k), k == 0 ? 1 : 2);
            add(course("4004"), 3);
            QVector<int> credits;
            for (int c : electives) {
                add(c, 3, QStringLiteral("TC1"));
                credits << m.courses.at(c).credits;
            }
            std::sort(credits.begin(), credits.end());
            mj.electives = electives;
            // The two smallest credit values set what the group requires: electives of 2, 3 and 3
            // credits give 5. With fewer than two electives there is nothing to choose and the
            // requirement is 0.
            mj.electiveCredits = credits.size() >= 2 ? credits.at(0) + credits.at(1) : 0;
            mj.electiveRule = QStringLiteral("=");
            // The last two of the programme's second-term courses belong each to a specialisation.
            const QString own = mj.code;
            mj.specialisations = own == QLatin1String("T001")
                                     ? QVector<QPair<QString, QString>>{{QStringLiteral("T001TCDN"), QStringLiteral("Tài chính doanh nghiệp")},
                                                                        {QStringLiteral("T001MKT"), QStringLiteral("Quản trị marketing")}}
                                     : QVector<QPair<QString, QString>>{{own + QStringLiteral("TTNT"), QStringLiteral("Trí tuệ nhân tạo")},
                                                                        {own + QStringLiteral("TGMT"), QStringLiteral("Thị giác máy tính")}};
            // With four own rows and two specialisations, rows 2 and 3 are marked. The second
            // condition stops the loop when there are too few rows, since the index would go below
            // zero with one row or none.
            for (int k = 0; k < mj.specialisations.size() && k + 1 < ownRows.size(); ++k)
                mj.frame[ownRows.at(ownRows.size() - mj.specialisations.size() + k)].specialisation = mj.specialisations.at(k).first;
            add(course("3000"), 4);
            m.majors << mj;
            continue;
        }

        // Programmes of fewer than eight terms get a shorter general block and other terms for
        // their own courses.
        const bool college = d.terms < 8;
        // General block.
        add(course("0401"), 1);
        add(course("0601"), 1);
        add(course("0801"), 1);
        add(course("0301"), 1);
        add(course("0402"), 2);
        add(course("0602"), 2);
        add(course("0802"), 2);
        add(course("0804"), 2);
        add(course("0803"), 3);
        add(course("0501"), college ? 3 : 4);
        if (!college) {
            add(course("0403"), 3);
            add(course("0603"), 3);
            add(course("0502"), 5);
        }
        if (d.track != data::Track::Law)
            add(course("0901"), 2);
        add(course("0902"), 3);
        switch (d.track) {
        case data::Track::Engineering:
            add(course("0101"), 1);
            add(course("0201"), 1);
            add(course("0102"), 2);
            add(course("0202"), 2);
            if (!college)
                add(course("0103"), 3);
            break;
        case data::Track::Economics:
            add(course("0101"), 1);
            add(course("0104"), 2);
            add(course("0103"), 3);
            break;
        default:
            break;
        }
        // These run after the track's courses have been added, since constrain() can only change
        // rows already in the frame. The last argument chooses between a prerequisite and a course
        // that must merely be taken before.
        constrain("0602", "0601", true);
        constrain("0603", "0602", true);
        constrain("0102", "0101", true);
        constrain("0104", "0101", false);
        constrain("0802", "0801", false);
        constrain("0803", "0802", false);

        // Own courses: the last four regular ones form the elective group.
        QVector<int> electives;
        // Taking from the end while prepending keeps the catalogue order; at least four regular
        // courses stay compulsory when there are that many.
        while (electives.size() < 4 && regular.size() > 4)
            electives.prepend(regular.takeLast());
        const QVector<int> own = secondary + regular;
        // How many own courses go in each term, starting with term 2; either list has 14 places.
        // Eight courses in a short programme are spread 2, 4 and 2 over terms 2 to 4, in a long
        // one 1, 2, 3 and 2 over terms 2 to 5.
        const QVector<int> perTerm = college ? QVector<int>{2, 4, 4, 4} : QVector<int>{1, 2, 3, 3, 3, 2};
        int next = 0;
        for (int t = 0; t < perTerm.size(); ++t)
            for (int k = 0; k < perTerm.at(t) && next < own.size(); ++k)
                add(own.at(next++), t + 2);
        // Courses beyond the 14 places go to the term before the last, so that the last one is
        // kept for the projects.
        while (next < own.size())
            add(own.at(next++), d.terms - 1);
        const int electiveTerm = college ? 5 : 6;
        QVector<int> credits;
        for (int c : electives) {
            add(c, electiveTerm, QStringLiteral("TC1"));
            credits << m.courses.at(c).credits;
        }
        std::sort(credits.begin(), credits.end());
        mj.electives = electives;
        mj.electiveCredits = credits.size() >= 2 ? credits.at(0) + credits.at(1) : 0;
        for (int c : projects)
            add(c, d.terms);
        // The projects were added just before, so the last row is the second project, and it names
        // the first as its parallel course. Adding rows between the two steps would put the
        // constraint on the wrong course.
        if (projects.size() == 2)
            mj.frame.last().songhanh = quoted({m.courses.at(projects.at(0)).code});

        // Constraints between own courses: prerequisites and taken-before
        // courses from earlier terms, a parallel course of the same term.
        for (int k = 0; k < mj.frame.size(); ++k) {
            FrameRow &row = mj.frame[k];
            // Skips the first two terms, courses of other departments and projects, which get no
            // drawn constraints.
            if (row.term < 3 || m.courses.at(row.course).dept != primary || m.courses.at(row.course).project())
                continue;
            // Electives are left out of both lists, because a class that did not choose one could
            // never meet a constraint that names it.
            QStringList earlier, same;
            for (const FrameRow &o : mj.frame) {
                if (m.courses.at(o.course).dept != primary && m.courses.at(o.course).dept != QString::fromLatin1(d.secondary))
                    continue;
                if (o.term < row.term && o.group.isEmpty())
                    earlier << m.courses.at(o.course).code;
                else if (o.term == row.term && o.course != row.course && o.group.isEmpty())
                    same << m.courses.at(o.course).code;
            }
            if (earlier.isEmpty())
                continue;
            // One draw decides among the cases: below 0.3 a single prerequisite, up to 0.4 a pair,
            // up to 0.55 a course taken before, otherwise nothing. With only one earlier course, a
            // draw of 0.35 skips the pair and falls into the third case.
            const double p = r.uniform();
            if (p < 0.3) {
                row.tienquyet = quoted({earlier.at(r.below(int(earlier.size())))});
            } else if (p < 0.4 && earlier.size() >= 2) {
                // One group of two courses, either of which satisfies it.
                const int a = r.below(int(earlier.size()));
                // Steps forward from a by 1 to size - 1 places and wraps round, so b differs from
                // a. With three courses and a = 2, b is 0 or 1.
                const int b = (a + 1 + r.below(int(earlier.size()) - 1)) % int(earlier.size());
                row.tienquyet = quoted({earlier.at(a), earlier.at(b)});
            } else if (p < 0.55) {
                row.hoctruoc = quoted({earlier.at(r.below(int(earlier.size())))});
            }
            if (!same.isEmpty() && r.chance(0.08))
                row.songhanh = quoted({same.at(r.below(int(same.size())))});
        }
        // These specialisations are names for the student's record only. No frame row of an
        // undergraduate major carries one, so they do not change who takes which course.
        if (mj.code == QLatin1String("C001"))
            mj.specialisations = {{QStringLiteral("C001HTTT"), QStringLiteral("Hệ thống thông tin")},
                                  {QStringLiteral("C001MMT"), QStringLiteral("Mạng máy tính và truyền thông")}};
        else if (mj.code == QLatin1String("C003"))
            mj.specialisations = {{QStringLiteral("C003QTDN"), QStringLiteral("Quản trị doanh nghiệp")},
                                  {QStringLiteral("C003MKT"), QStringLiteral("Quản trị marketing")}};
        m.majors << mj;
    }
}

// Completes a name with birth, places and papers. The gender stored is the one that came with the
// name, because a highland name brings its own, and the identity number is built from that one.
void Planner::person(Rng &r, Person &p, int gender, int birthYear, bool highlander)
{
    const names::Person who = names::person(r, gender, highlander);
    p.holot = who.holot;
    p.ten = who.ten;
    p.gender = who.gender;
    p.ethnic = who.ethnic;
    p.birth = QDate(birthYear, 1, 1).addDays(r.below(365));
    // These three codes come from the highland names only, so birthplace and name fit together.
    // Other people get a place from the whole country.
    const bool highland = p.ethnic == QLatin1String("ED") || p.ethnic == QLatin1String("GL") || p.ethnic == QLatin1String("KH");
    p.born = highland ? names::highlandPlace(r) : names::place(r);
    p.home = r.chance(0.7) ? p.born : (highland ? names::highlandPlace(r) : names::place(r));
    p.homeAddress = names::address(r, p.home);
    p.phone = names::phone(r);
    static const QVector<double> religionWeights{80, 10, 7, 1.5, 1, 0.5};
    static const QStringList religions{QStringLiteral("KH"), QStringLiteral("PG"), QStringLiteral("CG"),
                                       QStringLiteral("TL"), QStringLiteral("CD"), QStringLiteral("HH")};
    p.religion = religions.at(r.weighted(religionWeights));
    static const QVector<double> familyWeights{20, 45, 15, 12, 8};
    static const QStringList families{QStringLiteral("CN"), QStringLiteral("ND"), QStringLiteral("CC"),
                                      QStringLiteral("TT"), QStringLiteral("TD")};
    p.family = families.at(r.weighted(familyWeights));
    // Citizen identity number: province, sex and century digit, year, serial.
    p.idNumber = QStringLiteral("0") + pad(r.range(1, 96), 2) + QString::number(p.gender + (birthYear >= 2000 ? 2 : 0))
                 + pad(birthYear % 100, 2) + r.digits(6);
    // A card dated on or after the day of the run is moved to between 1 and 300 days before it,
    // but not before the fourteenth birthday. This happens, for example, to a student of 19 whose
    // draw was the twentieth birthday.
    p.idDate = p.birth.addYears(r.chance(0.5) ? 16 : 20).addDays(r.below(900));
    // A card is issued before the day of the run.
    if (p.idDate >= m.cal.today)
        p.idDate = std::max(p.birth.addYears(14), m.cal.today.addDays(-1 - r.below(300)));
    if (r.chance(0.85))
        p.youthUnion = p.birth.addYears(16).addDays(r.below(600));
}

// Splits the number of students into master's students, an admission class and undergraduates,
// then makes classes and fills them. Below 200 students there are undergraduates only. For 1000
// students the split is 20, 5 and 975.
void Planner::classesAndStudents()
{
    const int nT = n >= 200 ? qMax(5, int(std::lround(n * 0.02))) : 0;
    const int nA = n >= 200 ? qMax(3, n / 200) : 0;
    const int nC = qMax(1, n - nT - nA);

    // Undergraduate intakes of the five school years, growing a little each year.
    const QVector<double> shares{0.18, 0.19, 0.20, 0.21, 0.22};
    QVector<int> sizes;
    int given = 0;
    for (int i = 0; i < shares.size(); ++i) {
        // The last intake takes what rounding down left over, so the sizes add up exactly: 975
        // gives 175, 185, 195 and 204, and then 216.
        const int s = i + 1 == shares.size() ? nC - given : int(nC * shares.at(i));
        sizes << s;
        given += s;
    }
    // Classes go to majors by smooth weighted round robin across the intakes,
    // so small institutions still see several majors.
    QVector<int> collegeMajors, masterMajors;
    for (int k = 0; k < m.majors.size(); ++k)
        (m.majors.at(k).level == QLatin1Char('C') ? collegeMajors : masterMajors) << k;
    QVector<double> current(m.majors.size(), 0.0);
    // Has to be the sum of the weights of the candidates nextMajor() gets, since that amount is
    // taken back from each winner. This is why the function is used for undergraduate majors only.
    double total = 0;
    for (int k : collegeMajors)
        total += m.majors.at(k).def->weight;
    // Each candidate gains its weight, the highest wins, and the winner pays the total. Weights 3
    // and 1 give the order A, A, B, A and then start again from zero. The standings carry over
    // from one intake to the next, and the candidate list must not be empty.
    const auto nextMajor = [&](const QVector<int> &candidates) {
        int best = -1;
        for (int k : candidates) {
            current[k] += m.majors.at(k).def->weight;
            if (best < 0 || current[k] > current[best])
                best = k;
        }
        current[best] -= total;
        return best;
    };

    QHash<QString, int> serials; // class prefix -> last serial
    // Stores a class without students and returns its index. The intake must already be in the
    // model, as the codes are built from it.
    const auto makeClass = [&](int intake, int major, bool admission) {
        Klass k;
        k.major = major;
        k.intake = intake;
        k.admission = admission;
        const Major &mj = m.majors.at(major);
        const Intake &in = m.intakes.at(intake);
        // Level, two digits of the intake and three of the major: major C001 in intake C25 gives
        // "C25001", and its first class is "C2500101".
        const QString prefix = QString(mj.level) + in.code.mid(1, 2) + mj.code.mid(1, 3);
        const int serial = ++serials[prefix];
        const QString shortName = QString::fromLatin1(mj.def->shortName);
        const QString yy = in.code.mid(1, 2);
        if (admission) {
            k.code = prefix + QStringLiteral("TS");
            k.name = QStringLiteral("T.sinh");
            k.instCode = yy + shortName + QStringLiteral("TS");
        } else {
            k.code = prefix + pad(serial, 2);
            const QString bac = mj.level == QLatin1Char('T') ? QStringLiteral("CH")
                                                             : QString::fromLatin1(mj.def->terms < 8 ? "CD" : "DH");
            k.name = bac + yy + shortName + pad(serial, 2);
            k.instCode = yy + shortName + pad(serial, 2);
        }
        k.order = admission ? 0 : serial;
        // The programme's terms on the calendar.
        if (!admission) {
            // Term h of the programme falls in school year start + (h - 1) / 2. For a start in 23,
            // h = 4 is term 2 of year 24. Terms the calendar does not hold yet are stored as -1,
            // so the position in the list stays h - 1.
            const int startYear = in.year % 100;
            for (int h = 1; h <= mj.def->terms; ++h)
                k.terms << m.cal.sectionTermIndex(startYear + (h - 1) / 2, (h - 1) % 2 + 1);
        }
        m.intakes[intake].classes << int(m.classes.size());
        m.classes << k;
        return int(m.classes.size()) - 1;
    };
    // The student is appended empty first and then filled in by index. That index also selects the
    // student's random stream, so a person depends on the position in the whole list.
    const auto fill = [&](int klass, int count) {
        for (int s = 1; s <= count; ++s) {
            const int index = int(m.students.size());
            m.students.append(Student());
            student(index, klass, s);
        }
    };

    for (int i = 0; i < sizes.size(); ++i) {
        Intake in;
        in.year = 2000 + m.cal.firstYear + i;
        in.code = QStringLiteral("C") + pad(m.cal.firstYear + i, 2);
        in.level = QLatin1Char('C');
        m.intakes << in;
        const int intake = int(m.intakes.size()) - 1;
        // About 50 students to a class, and at least one class: 175 students make four classes,
        // three of 44 and one of 43.
        const int count = qMax(1, int(std::lround(sizes.at(i) / 50.0)));
        for (int c = 0; c < count; ++c) {
            const int size = sizes.at(i) / count + (c < sizes.at(i) % count ? 1 : 0);
            // Very small institutions leave some intakes empty. Skipping before nextMajor() is
            // called means an empty class does not use up a major's turn.
            if (size == 0)
                continue;
            fill(makeClass(intake, nextMajor(collegeMajors), false), size);
        }
        if (i + 1 == sizes.size() && nA > 0)
            fill(makeClass(intake, collegeMajors.first(), true), nA);
    }
    // Master's cohorts of the last two school years.
    if (nT > 0) {
        // The older cohort gets 45 of 100 students. A cohort of 16 or more is split between two
        // majors, so at least two master's majors are needed; a smaller one stays together, and
        // the two cohorts then take different majors.
        const int first = nT * 45 / 100;
        const QVector<int> cohorts{first, nT - first};
        for (int c = 0; c < cohorts.size(); ++c) {
            Intake in;
            in.year = 2000 + m.cal.currentYear - 1 + c;
            in.code = QStringLiteral("T") + pad(c + 1, 2);
            in.level = QLatin1Char('T');
            m.intakes << in;
            const int intake = int(m.intakes.size()) - 1;
            const int size = cohorts.at(c);
            if (size >= 16) {
                fill(makeClass(intake, masterMajors.at(0), false), size / 2);
                fill(makeClass(intake, masterMajors.at(1), false), size - size / 2);
            } else if (size > 0) {
                fill(makeClass(intake, masterMajors.at(c % masterMajors.size()), false), size);
            }
        }
    }

    // Electives of each class.
    for (int k = 0; k < m.classes.size(); ++k) {
        Klass &cl = m.classes[k];
        QVector<int> pool = m.majors.at(cl.major).electives;
        Rng r = rng("electives", hashText(cl.code));
        // takeAt() removes the course drawn, so the two electives differ. The choice belongs to
        // the class, and its students take the same ones.
        while (cl.electives.size() < 2 && !pool.isEmpty())
            cl.electives.insert(pool.takeAt(r.below(int(pool.size()))));
    }
}

// Draws the record of one student and enters it in its class. Nearly all choices come from a
// single stream in a fixed order, so a new draw in the middle changes whatever follows it; add new
// ones at the end or under a tag of their own.
void Planner::student(int index, int klass, int serial)
{
    Student &s = m.students[index];
    Klass &cl = m.classes[klass];
    const Major &mj = m.majors.at(cl.major);
    const Intake &in = m.intakes.at(cl.intake);
    Rng r = rng("student", std::uint64_t(index));
    s.klass = klass;
    s.serial = serial;
    s.code = cl.code + QLatin1Char('_') + pad(serial, 3);
    s.maso = cl.instCode + pad(serial, 2);
    const bool master = mj.level == QLatin1Char('T');
    const int birthYear = master ? in.year - r.range(23, 38) : in.year - 18 - (r.chance(0.08) ? 1 : 0);
    // Every institution of a hundred students or more has names with an apostrophe.
    person(r, s.p, r.chance(mj.def->female) ? 1 : 0, birthYear, index % 97 == 41);
    // The base of the student's marks on the scale of ten; the bounds keep out extremes before
    // difficulty and chance are applied in grade().
    s.ability = float(qBound(2.5, r.normal(6.4, 1.2), 9.6));
    static const QVector<double> regionWeights{15, 40, 25, 20};
    static const QStringList regions{QStringLiteral("KV1"), QStringLiteral("KV2NT"), QStringLiteral("KV2"),
                                     QStringLiteral("KV3")};
    s.region = regions.at(r.weighted(regionWeights));
    s.priority = r.chance(0.9) ? QStringLiteral("00") : pad(r.range(1, 7), 2);
    // About one student in 25 has a policy code. fees() turns it into a tuition waiver: CT and MC
    // pay nothing, the others half.
    if (r.chance(0.04)) {
        static const QStringList policies{QStringLiteral("CT"), QStringLiteral("HN"), QStringLiteral("DTTS"),
                                          QStringLiteral("MC"), QStringLiteral("KT")};
        s.policy = policies.at(r.below(int(policies.size())));
    }
    if (r.chance(0.003))
        s.nationality = QStringLiteral("LA");
    s.dorm = r.chance(0.15);
    s.p.address = s.dorm ? QStringLiteral("Ký túc xá Trường Đại học Cadmostel, Quận Cầu Giấy, Hà Nội")
                         : (r.chance(0.5) ? s.p.homeAddress : names::address(r, names::Place{QStringLiteral("Hà Nội"),
                                                                                           QStringLiteral("Quận Cầu Giấy"),
                                                                                           QStringLiteral("Phường Dịch Vọng")}));
    cl.students << index;

    // Admission and master's students stop here, without leave, exemptions or transferred grades.
    // For a master's student the last term may still be -1, in which case the draw means no
    // dropout at all.
    if (cl.admission || master) {
        if (master && r.chance(0.02) && !cl.terms.isEmpty())
            s.dropAt = cl.terms.last();
        // A master's student follows a specialisation from the start (a stream of its own).
        if (master && !mj.specialisations.isEmpty()) {
            Rng sr = rng("specialisation", std::uint64_t(index));
            s.specialisation = mj.specialisations.at(sr.below(int(mj.specialisations.size()))).first;
        }
        return;
    }
    // Terms this student's class has had so far.
    QVector<int> had;
    for (int t : cl.terms)
        if (t >= 0 && t <= m.cal.currentTermIndex)
            had << t;
    // The risk grows with the terms behind the student: 0.8 in 100 for each, so 6.4 in 100 after
    // eight. The term is drawn from the second one on, so someone who drops out has studied at
    // least one term. Leave is drawn only for those who did not drop out and whose class is not
    // finished.
    if (had.size() >= 2 && r.chance(0.008 * had.size()))
        s.dropAt = had.at(r.range(1, int(had.size()) - 1));
    else if (had.size() >= 2 && !cl.finished(m.cal.currentTermIndex) && r.chance(0.01))
        s.onLeave = true;
    // Exemption and transfer exclude each other. The course named is one of the first term of the
    // general block; studies() does not enrol the student in it and results() writes its row
    // instead.
    if (mj.level == QLatin1Char('C') && mj.def->track != data::Track::Languages && r.chance(0.02))
        s.exemptCourse = QStringLiteral("0601");
    else if (r.chance(0.005))
        s.transferCourse = QStringLiteral("0401");
    // A specialisation is given once the class has reached its fifth term.
    if (!mj.specialisations.isEmpty() && had.size() >= 5)
        s.specialisation = mj.specialisations.at(r.below(int(mj.specialisations.size()))).first;
    if (had.size() >= 2 && r.chance(0.003))
        s.disciplines = 1;
    if (r.chance(0.005))
        s.p.party = m.sectionTermAt(had.isEmpty() ? 0 : had.last()).start.addDays(r.below(60));
}

// Finds the courses each class has in a term, puts classes that share one together and makes the
// sections. Sections are made in term and course order, and their indexes go into the two lookup
// tables for the later steps.
void Planner::sectionsPlan()
{
    sectionsOfTerm.resize(m.cal.sectionTerms());
    for (int i = 0; i <= m.cal.currentTermIndex; ++i) {
        QMap<int, QVector<int>> groups; // course -> classes, in course order
        for (int k = 0; k < m.classes.size(); ++k) {
            const Klass &cl = m.classes.at(k);
            // Finds the programme term that falls on calendar term i. The calendar indexes of a
            // class differ from each other, so at most one h matches, and none for a class that
            // has not begun or is over.
            for (int h = 1; h <= cl.terms.size(); ++h) {
                if (cl.terms.at(h - 1) != i)
                    continue;
                for (const FrameRow &row : m.majors.at(cl.major).frame)
                    if (row.term == h && (row.group.isEmpty() || cl.electives.contains(row.course)))
                        groups[row.course] << k;
            }
        }
        const Term &term = m.sectionTermAt(i);
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            const Course &course = m.courses.at(it.key());
            const QVector<int> &cls = it.value();
            // Two classes share a section in the general departments, otherwise each class has its
            // own: five classes need three sections. The pack then grows until 99 sections are
            // enough, because the serial in the code has two digits; 199 classes go from packs of
            // two to packs of three.
            int pack = generalDepartments().contains(course.dept) && !course.lab() ? 2 : 1;
            while ((cls.size() + pack - 1) / pack > 99)
                ++pack;
            int serial = 0;
            for (int from = 0; from < cls.size(); from += pack) {
                Section s;
                s.term = i;
                s.course = it.key();
                s.dept = course.dept;
                // The first class decides for a shared section: its major selects the borrowed
                // teachers and whether the master's fee applies.
                s.major = m.classes.at(cls.at(from)).major;
                QStringList names;
                for (int k = from; k < qMin(int(cls.size()), from + pack); ++k) {
                    s.classes << cls.at(k);
                    s.planned += int(m.classes.at(cls.at(k)).students.size());
                    names << m.classes.at(cls.at(k)).name;
                }
                s.code = term.code + s.dept + course.code + pad(++serial, 2);
                s.name = course.name + QStringLiteral(" - ") + names.join(QStringLiteral(", "));
                Rng r = rng("section", hashText(s.code));
                const bool master = m.majors.at(s.major).level == QLatin1Char('T');
                // The last condition draws only when the others hold, so projects and master's
                // sections leave the stream untouched. Kind 2 is marked through a series of
                // partial marks in grade(), kind 1 by the weights of its formula.
                s.kind = !course.project() && !master && r.chance(0.1) ? 2 : 1;
                if (s.kind == 2)
                    s.formula = QStringLiteral("HS1");
                else if (course.project())
                    s.formula = QStringLiteral("CT04");
                else if (course.lab())
                    s.formula = QStringLiteral("CT03");
                else
                    s.formula = r.chance(0.6) ? QStringLiteral("CT01") : QStringLiteral("CT02");
                s.type = course.lab() ? QStringLiteral("TH") : QStringLiteral("LT");
                s.feePerCredit = master ? 300000 : (course.lab() ? 144000 : 120000);
                // Planned size plus ten, rounded up to a multiple of five: 43 gives 55. The spare
                // places are what students retaking the course are put into.
                s.capacity = ((s.planned + 10 + 4) / 5) * 5;
                // The index is taken before the section is appended, so it is the one the section
                // will have.
                sectionsOfTerm[i] << int(m.sections.size());
                sectionsOfCourse[{i, s.course}] << int(m.sections.size());
                m.sections << s;
            }
        }
    }
}

// Counts the sections first and creates the teachers from the counts, then gives out the faculty
// heads, the demonstration login and the advisers.
void Planner::teachers()
{
    // Enough teachers in each department for its busiest term, at about five
    // sections each.
    QMap<QString, QVector<int>> perTerm;
    for (const data::UnitDef &u : data::units())
        if (u.teaching)
            perTerm[QString::fromLatin1(u.code)] = QVector<int>(m.cal.sectionTerms(), 0);
    QSet<QString> parents;
    for (const data::UnitDef &u : data::units())
        parents.insert(QString::fromLatin1(u.parent));
    for (const Section &s : m.sections) {
        QString dept = s.dept;
        // Sections of units that do not teach count for the primary department of their major,
        // whose teachers take them over in poolOf().
        if (!perTerm.contains(dept))
            dept = QString::fromLatin1(m.majors.at(s.major).def->primary);
        perTerm[dept][s.term] += 1;
    }
    for (const data::UnitDef &u : data::units()) {
        const QString dept = QString::fromLatin1(u.code);
        if (!u.teaching || parents.contains(dept))
            continue; // faculties hold their departments' teachers
        const QVector<int> counts = perTerm.value(dept);
        const int busiest = counts.isEmpty() ? 0 : *std::max_element(counts.cbegin(), counts.cend());
        // One teacher for each five sections of the busiest term, and one more: 12 sections give 3
        // + 1 = 4. A department with any sections has at least two, one without has one.
        const int wanted = busiest == 0 ? 1 : qMax(2, (busiest + 4) / 5 + 1);
        for (int k = 1; k <= wanted; ++k) {
            Teacher t;
            t.code = dept + pad(k, 3);
            t.dept = dept;
            t.maso = t.code.toLower();
            Rng r = rng("teacher", hashText(t.code));
            person(r, t.p, r.chance(0.45) ? 1 : 0, r.range(1962, 1996));
            const double d = r.uniform();
            t.degree = d < 0.35 ? QStringLiteral("TS") : (d < 0.9 ? QStringLiteral("THS") : QStringLiteral("KS"));
            if (t.degree == QLatin1String("TS") && r.chance(0.25))
                t.title = r.chance(0.1) ? QStringLiteral("GS") : QStringLiteral("PGS");
            // The first teacher leads the department. The loop further down looks for this
            // position when it picks the head of a faculty, so it must be set before.
            t.position = k == 1 ? QStringLiteral("TBM") : (r.chance(0.2) ? QStringLiteral("GVC") : QStringLiteral("GV"));
            if (r.chance(0.04))
                t.visiting = QStringLiteral("Trường Đại học Bách khoa Hà Nội");
            t.busy.fill(0, m.cal.sectionTerms());
            t.load.fill(0, m.cal.sectionTerms());
            m.teachersOfDept[dept] << int(m.teachers.size());
            m.teachers << t;
        }
    }
    // The head of each faculty is the first teacher of its first department.
    QSet<QString> headed;
    // Teachers stand in unit order, so the first department head met in a faculty becomes its
    // head, and the set keeps the next ones from following. Departments directly under the top
    // have no faculty to lead.
    for (Teacher &t : m.teachers) {
        const QString faculty = unitParent.value(t.dept);
        if (faculty != QLatin1String("0") && !headed.contains(faculty) && t.position == QLatin1String("TBM")) {
            t.position = QStringLiteral("TK");
            headed.insert(faculty);
        }
    }
    // The teacher login signs in as "gv": a teacher of information systems.
    const QVector<int> hts = m.teachersOfDept.value(QStringLiteral("HTT"));
    // Without that department the first teacher of all takes the login. The account name replaces
    // the one derived from the teacher's code.
    m.teacherLogin = hts.isEmpty() ? 0 : hts.first();
    m.teachers[m.teacherLogin].maso = QStringLiteral("gv");

    // Homeroom teachers from the departments of the class's major.
    QHash<QString, int> next;
    // Advisers rotate through the department with one counter for each department: with three
    // teachers, the fourth class gets the first teacher again. Admission classes stay without one.
    for (Klass &cl : m.classes) {
        if (cl.admission)
            continue;
        const QString dept = QString::fromLatin1(m.majors.at(cl.major).def->primary);
        const QVector<int> pool = m.teachersOfDept.value(dept);
        if (!pool.isEmpty())
            cl.adviser = pool.at(next[dept]++ % pool.size());
    }
}

// Counts rooms of each kind from the busiest term and then creates them. The sorting into halls,
// labs and classrooms must follow the same rule as the wanted type in schedule(), or the counts
// would not match the demand.
void Planner::rooms()
{
    // Rooms for the busiest term at most 22 of the 24 day blocks each.
    int lt = 0, halls = 0, labs = 0;
    for (int i = 0; i <= m.cal.currentTermIndex; ++i) {
        int a = 0, b = 0, c = 0;
        for (int s : sectionsOfTerm.at(i)) {
            const Section &sec = m.sections.at(s);
            const Course &course = m.courses.at(sec.course);
            if (course.project())
                continue;
            if (sec.planned > 60)
                ++b;
            else if (course.lab())
                ++c;
            else
                ++a;
        }
        lt = qMax(lt, a);
        halls = qMax(halls, b);
        labs = qMax(labs, c);
    }
    // 100 classroom sections give (100 + 21) / 22 + 1 = 6 rooms. The extra room leaves some slack
    // for blocks in which a class or a teacher is already taken.
    lt = qMax(4, (lt + 21) / 22 + 1);
    halls = qMax(1, (halls + 21) / 22 + 1);
    labs = qMax(1, (labs + 21) / 22 + 1);

    m.roomGroups = {{QStringLiteral("001"), QStringLiteral("Cơ sở chính")},
                    {QStringLiteral("002"), QStringLiteral("Nhà A")},
                    {QStringLiteral("003"), QStringLiteral("Nhà B - Giảng đường")},
                    {QStringLiteral("004"), QStringLiteral("Nhà C - Phòng máy")},
                    {QStringLiteral("005"), QStringLiteral("Cơ sở 2")},
                    {QStringLiteral("006"), QStringLiteral("Nhà D")}};
    m.roomGroupParent = {{QStringLiteral("001"), QStringLiteral("0")}, {QStringLiteral("002"), QStringLiteral("001")},
                         {QStringLiteral("003"), QStringLiteral("001")}, {QStringLiteral("004"), QStringLiteral("001")},
                         {QStringLiteral("005"), QStringLiteral("0")},  {QStringLiteral("006"), QStringLiteral("005")}};
    QHash<QString, int> inBuilding;
    // Eight rooms to a floor: the tenth room of building A has k = 9 and is named "A202". The code
    // counts on through the buildings, while the number in the name starts again in each.
    const auto add = [&](const QString &building, const QString &group, const QString &type, int seats) {
        const int k = inBuilding[building]++;
        Room r;
        r.code = pad(int(m.rooms.size()) + 1, 3);
        r.name = building + QString::number(k / 8 + 1) + pad(k % 8 + 1, 2);
        r.type = type;
        r.group = group;
        r.seats = seats;
        r.busy.fill(0, m.cal.sectionTerms());
        m.rooms << r;
    };
    for (int k = 0; k < lt; ++k)
        add(k % 2 ? QStringLiteral("D") : QStringLiteral("A"), k % 2 ? QStringLiteral("006") : QStringLiteral("002"),
            QStringLiteral("LT"), 70);
    for (int k = 0; k < halls; ++k)
        add(QStringLiteral("B"), QStringLiteral("003"), QStringLiteral("HT"), 150);
    for (int k = 0; k < labs; ++k)
        add(QStringLiteral("C"), QStringLiteral("004"), QStringLiteral("PM"), 60);
}

// Gives each section of a term the first weekly block in which its classes, a teacher and a room
// are free together. It is greedy and does not go back on a placement, so the order of the
// sections and of the blocks decides the result.
void Planner::schedule(int i)
{
    // Set up on the first call for each class and term at once, which is possible because the
    // classes no longer change by then.
    if (classBusy.isEmpty())
        classBusy.fill(QVector<quint64>(m.cal.sectionTerms(), 0), m.classes.size());
    QVector<int> order = sectionsOfTerm.at(i);
    // Large sections go first, since few rooms can seat them. The stable sort keeps the planned
    // order among equals, so the timetable can be repeated.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return m.sections.at(a).planned > m.sections.at(b).planned;
    });
    for (int si : order) {
        Section &s = m.sections[si];
        const Course &course = m.courses.at(s.course);
        const QVector<int> pool = poolOf(s);
        // Returns the teacher with the fewest sections this term, the first in the pool on a tie,
        // or -1 if none is free. A slot of -1 skips the check for a free block, which is used for
        // sections without a timetable.
        const auto leastLoaded = [&](int slot) {
            int best = -1;
            for (int t : pool) {
                const Teacher &te = m.teachers.at(t);
                if (slot >= 0 && (te.busy.at(i) >> slot & 1))
                    continue;
                if (best < 0 || te.load.at(i) < m.teachers.at(best).load.at(i))
                    best = t;
            }
            return best;
        };
        // Projects get a supervisor but no block and no room, so only the teacher's load goes up.
        if (course.project()) {
            s.teacher = leastLoaded(-1);
            if (s.teacher >= 0)
                m.teachers[s.teacher].load[i] += 1;
            continue;
        }
        const bool master = m.majors.at(s.major).level == QLatin1Char('T');
        const QString wanted = s.planned > 60 ? QStringLiteral("HT") : (course.lab() ? QStringLiteral("PM") : QStringLiteral("LT"));
        // The hash spreads the starting blocks, so the sections do not all compete for Monday
        // morning. With base 22 the day blocks are tried as 22, 23, 0, 1 and so on.
        const int base = int(hashText(s.code) % kSlotsDay);
        QVector<int> blocks;
        // Master's sections try the 12 evening blocks first and the day blocks after them; the
        // others do it the other way round.
        if (master)
            for (int k = 0; k < kSlotsTotal - kSlotsDay; ++k)
                blocks << kSlotsDay + (base + k) % (kSlotsTotal - kSlotsDay);
        for (int k = 0; k < kSlotsDay; ++k)
            blocks << (base + k) % kSlotsDay;
        if (!master)
            for (int k = kSlotsDay; k < kSlotsTotal; ++k)
                blocks << k;
        for (int slot : blocks) {
            bool free = true;
            for (int c : s.classes)
                free = free && !(classBusy[c][i] >> slot & 1);
            if (!free)
                continue;
            const int teacher = leastLoaded(slot);
            if (teacher < 0)
                continue;
            int room = -1;
            // The first pass accepts only the wanted type of room, the second any type with enough
            // seats. The demand is capped at 150, the size of a hall, so a larger section can
            // still be placed in one.
            for (int pass = 0; pass < 2 && room < 0; ++pass)
                for (int r = 0; r < m.rooms.size(); ++r) {
                    const Room &ro = m.rooms.at(r);
                    if ((ro.busy.at(i) >> slot & 1) || ro.seats < qMin(s.planned, 150))
                        continue;
                    if (pass == 0 && ro.type != wanted)
                        continue;
                    room = r;
                    break;
                }
            if (room < 0)
                continue;
            s.slot = slot;
            s.room = room;
            s.teacher = teacher;
            // The three masks must be set together, since each is checked for the sections that
            // follow. The shifted 1 is a quint64 because evening blocks reach bit 35, past the
            // width of an int.
            for (int c : s.classes)
                classBusy[c][i] |= quint64(1) << slot;
            m.teachers[teacher].busy[i] |= quint64(1) << slot;
            m.teachers[teacher].load[i] += 1;
            m.rooms[room].busy[i] |= quint64(1) << slot;
            break;
        }
        if (s.teacher < 0) {
            // No free block this term: the section keeps no timetable.
            s.teacher = leastLoaded(-1);
            if (s.teacher >= 0)
                m.teachers[s.teacher].load[i] += 1;
        }
    }
}

// Says whether a student can be enrolled in a term. It does not ask whether the class is finished,
// so failed courses can still be retaken after the programme's last term. Leave counts for the
// current term only.
bool Planner::active(const Student &s, int term) const
{
    const Klass &cl = m.classes.at(s.klass);
    if (cl.admission || cl.terms.isEmpty() || term < cl.terms.first())
        return false;
    if (s.dropAt >= 0 && term >= s.dropAt)
        return false;
    return !(s.onLeave && term == m.cal.currentTermIndex);
}

// Adds the enrolment and keeps three things in step: the section's list, its count and the
// student's list. The count is what limits retakes, and the student's list must have been sized
// before, as studies() does.
void Planner::enrol(int student, int section, bool first)
{
    Enrolment e;
    e.student = student;
    e.section = section;
    e.first = first;
    Section &s = m.sections[section];
    Rng r = rng("registered", std::uint64_t(m.enrolments.size()));
    // Registration falls between 21 and 8 days before the term starts.
    e.registered = QDateTime(m.sectionTermAt(s.term).start.addDays(-21 + r.below(14)),
                             QTime(r.range(7, 22), r.below(60), r.below(60)), Qt::UTC);
    s.enrolments << int(m.enrolments.size());
    s.enrolled += 1;
    enrolmentsOfStudent[student] << int(m.enrolments.size());
    m.enrolments.append(std::move(e));
}

void Planner::grade(Enrolment &e)
{
    const Section &s = m.sections.at(e.section);
    const Course &course = m.courses.at(s.course);
    const Student &st = m.students.at(e.student);
    // The key joins student and section, so marks do not depend on the order in which enrolments
    // are graded. The shift gives the two hashes different parts in the key.
    Rng r = rng("grade", hashText(st.code) ^ (hashText(s.code) << 1));
    // The common level of this enrolment: ability less difficulty, some chance, and half a mark
    // more for a retake. The component and exam marks each vary around it.
    const double base = st.ability - course.difficulty + r.normal(0, 0.8) + (e.first ? 0 : 0.5);
    e.absences = r.chance(0.8) ? 0 : r.range(1, 9);
    // Weights of the components other than the exam (CT04: the exam alone).
    QVector<float> weights;
    if (s.formula == QLatin1String("CT01"))
        weights = {0.1f, 0.3f};
    else if (s.formula == QLatin1String("CT02"))
        weights = {0.2f, 0.3f};
    else if (s.formula == QLatin1String("CT03"))
        weights = {0.5f};
    // The exam gets what the components leave: 0.6 for CT01, 0.5 for CT02 and CT03, and the full
    // weight for CT04, which has no components.
    float examWeight = 1.0f;
    float coursework = 0;
    if (s.kind == 2) {
        e.c[0] = round1(clampMark(base + 0.5 + r.normal(0, 0.9)));
        e.c[1] = round1(clampMark(base + 0.5 + r.normal(0, 0.9)));
        e.c[2] = round1(clampMark(base + 0.3 + r.normal(0, 0.9)));
        // The third mark counts twice: 6, 7 and 8 give 29 / 4 = 7.25, rounded to 7.3. This average
        // then makes up half of the final grade.
        e.tbhs = round1((e.c[0] + e.c[1] + 2 * e.c[2]) / 4.0f);
        coursework = 0.5f * e.tbhs;
        examWeight = 0.5f;
    } else {
        // For CT01, marks of 8 and 7 give 0.8 + 2.1 = 2.9; an exam mark of 6.5 adds 3.9 for a
        // final 6.8.
        for (int k = 0; k < weights.size(); ++k) {
            e.c[k] = round1(clampMark(base + (k == 0 ? 1.5 : 0.5) + r.normal(0, 0.9)));
            coursework += weights.at(k) * e.c[k];
            examWeight -= weights.at(k);
        }
    }
    // Someone who misses the first exam has neither a mark nor a first grade, and is therefore
    // sent to the second.
    e.thi1 = !r.chance(0.015);
    if (e.thi1) {
        e.ct1 = halfStep(base - 0.2 + r.normal(0, 1.1));
        e.dhp1 = round1(coursework + examWeight * e.ct1);
    }
    if (!hasGrade(e.dhp1) || e.dhp1 < 4.0f) {
        // Set for everyone entitled to the second exam, even those who then do not sit it. They
        // stay on the candidate list of examAttempt(), with no second grade.
        e.thi2 = true;
        if (!r.chance(0.08)) {
            e.ct2 = halfStep(base + 0.6 + r.normal(0, 1.0));
            e.dhp2 = round1(coursework + examWeight * e.ct2);
        }
    }
    e.dhp = hasGrade(e.dhp1) ? e.dhp1 : kNoGrade;
    // The better attempt counts: 3.2 and then 5.1 give 5.1, but 3.8 and then 3.5 stay at 3.8. With
    // neither, the final grade remains missing.
    if (hasGrade(e.dhp2) && (!hasGrade(e.dhp) || e.dhp2 > e.dhp))
        e.dhp = e.dhp2;
}

// Goes through the terms in order, because the failures of one term decide the retakes of later
// ones. Within a term the classes are enrolled first, then the retakes, and only then are the
// lists numbered and graded.
void Planner::studies()
{
    // enrol() and the retake loop index both vectors by student, so they must have their full size
    // before the first enrolment.
    enrolmentsOfStudent.resize(m.students.size());
    pending.resize(m.students.size());
    m.enrolments.reserve(m.students.size() * 36);
    for (int i = 0; i <= m.cal.currentTermIndex; ++i) {
        // The classes' own sections.
        for (int si : sectionsOfTerm.at(i)) {
            const Section &s = m.sections.at(si);
            const QString code = m.courses.at(s.course).code;
            for (int c : s.classes) {
                // A specialisation's own course is taken by its students only.
                const QString part = m.majors.at(m.classes.at(c).major).specialisationOf(s.course);
                for (int st : m.classes.at(c).students) {
                    const Student &stu = m.students.at(st);
                    // Exempted and transferred courses are left out here and get their result row
                    // in results(). Capacity is not checked for the class's own students, since a
                    // section is planned for all of them and more.
                    if (active(stu, i) && stu.exemptCourse != code && stu.transferCourse != code
                        && (part.isEmpty() || part == stu.specialisation))
                        enrol(st, si, true);
                }
            }
        }
        // Failed courses retaken in a later section of the course, where there is room.
        for (int st = 0; st < m.students.size(); ++st) {
            if (pending.at(st).isEmpty() || !active(m.students.at(st), i))
                continue;
            // At most three retakes a term for each student.
            int taken = 0;
            for (auto it = pending[st].begin(); it != pending[st].end() && taken < 3;) {
                if (it.value() >= i) {
                    ++it;
                    continue;
                }
                const QVector<int> options = sectionsOfCourse.value({i, it.key()});
                int chosen = -1;
                for (int si : options)
                    if (m.sections.at(si).enrolled < m.sections.at(si).capacity) {
                        chosen = si;
                        break;
                    }
                // No section this term, or none with a free place: the failure stays on the list
                // and is tried again next term.
                if (chosen < 0) {
                    ++it;
                    continue;
                }
                enrol(st, chosen, false);
                ++taken;
                // erase() returns the entry after the removed one, which keeps the loop valid. If
                // the retake fails, the grading below enters the course again.
                it = pending[st].erase(it);
            }
        }
        // Order within each section, by student code.
        for (int si : sectionsOfTerm.at(i)) {
            Section &s = m.sections[si];
            // Done after the retakes, so that the list numbers cover them too.
            sortByStudentCode(s.enrolments);
            for (int k = 0; k < s.enrolments.size(); ++k)
                m.enrolments[s.enrolments.at(k)].tt = k + 1;
            // The current term gets its numbering but no grades, so nothing is added to the
            // failures either.
            if (i == m.cal.currentTermIndex)
                continue;
            for (int ei : s.enrolments) {
                Enrolment &e = m.enrolments[ei];
                grade(e);
                if (!hasGrade(e.dhp) || e.dhp < 4.0f)
                    pending[e.student].insert(s.course, i);
                else
                    pending[e.student].remove(s.course);
            }
        }
    }
}

// Turns the grades into result rows, term summaries, graduation and status, one student after
// another. Diplomas and the remaining statuses follow in loops of their own, because they need the
// graduates of the whole institution.
void Planner::results()
{
    // The best result per student and course, exemptions and transferred grades.
    for (int st = 0; st < m.students.size(); ++st) {
        Student &stu = m.students[st];
        const Klass &cl = m.classes.at(stu.klass);
        QMap<int, int> best; // course -> enrolment
        for (int ei : enrolmentsOfStudent.at(st)) {
            const Enrolment &e = m.enrolments.at(ei);
            if (!hasGrade(e.dhp))
                continue;
            const int course = m.sections.at(e.section).course;
            const auto it = best.constFind(course);
            // On equal grades the later enrolment wins, because a student's list is in term order.
            if (it == best.cend() || e.dhp >= m.enrolments.at(it.value()).dhp)
                best[course] = ei;
        }
        QMap<int, Result> own;
        for (auto it = best.cbegin(); it != best.cend(); ++it) {
            Result r;
            r.student = st;
            r.course = it.key();
            r.enrolment = it.value();
            r.dhp = m.enrolments.at(it.value()).dhp;
            r.termCode = m.termOf(m.sections.at(m.enrolments.at(it.value()).section)).code;
            own.insert(it.key(), r);
        }
        const int firstTerm = cl.terms.isEmpty() ? -1 : cl.terms.first();
        // Exemptions and transfers are recorded only once the class has a completed term behind
        // it.
        const bool started = firstTerm >= 0 && firstTerm < m.cal.currentTermIndex;
        if (started && !stu.exemptCourse.isEmpty()) {
            Result r;
            r.student = st;
            r.course = m.courseIndex.value(stu.exemptCourse);
            // Kind 1 has no grade. The graduation check accepts it by its kind, and it stays out
            // of the averages.
            r.kind = 1;
            r.termCode = m.sectionTermAt(firstTerm).code;
            r.note = QStringLiteral("Miễn học: chứng chỉ IELTS 6.0");
            own.insert(r.course, r);
        }
        if (started && !stu.transferCourse.isEmpty()) {
            Rng rr = rng("transfer", std::uint64_t(st));
            Result r;
            r.student = st;
            r.course = m.courseIndex.value(stu.transferCourse);
            r.kind = 2;
            r.dhp = round1(float(qBound(5.0, rr.normal(7.0, 1.0), 9.5)));
            r.termCode = m.sectionTermAt(firstTerm).code;
            r.note = QStringLiteral("Chuyển điểm từ Trường Đại học Kinh tế Quốc dân");
            own.insert(r.course, r);
        }
        for (const Result &r : own)
            m.results << r;

        // Term summaries, in term order.
        const QMap<int, QVector<int>> byTerm = enrolmentsByTerm(st);
        // The best grade of each course so far, carried from term to term. Transferred grades are
        // in it from the start, so they count in the first cumulative average.
        QMap<int, QPair<float, int>> bestSoFar; // course -> grade, credits
        for (const Result &r : own)
            if (r.kind == 2)
                bestSoFar.insert(r.course, {r.dhp, m.courses.at(r.course).credits});
        int ordinal = 0, warnings = 0;
        double conductSum = 0;
        for (auto it = byTerm.cbegin(); it != byTerm.cend(); ++it) {
            if (it.key() >= m.cal.currentTermIndex)
                continue;
            double sum = 0, sumBon = 0, credits = 0;
            for (int ei : it.value()) {
                const Enrolment &e = m.enrolments.at(ei);
                const Course &c = m.courses.at(m.sections.at(e.section).course);
                // Conditional courses enter neither the averages nor the credits of a term.
                if (c.condition())
                    continue;
                // A missing grade counts as 0 in the averages and is not left out, so not sitting
                // the exams does not help.
                const float g = hasGrade(e.dhp) ? e.dhp : 0.0f;
                sum += g * c.credits;
                sumBon += gradeBon(g) * c.credits;
                credits += c.credits;
                const int course = m.sections.at(e.section).course;
                // A retake replaces the earlier grade in the cumulative average only if it is
                // better, and the course's credits count once. The term average of the failed term
                // is not touched.
                if (!bestSoFar.contains(course) || g > bestSoFar.value(course).first)
                    bestSoFar.insert(course, {g, c.credits});
            }
            TermSummary t;
            t.student = st;
            t.term = it.key();
            t.ordinal = ++ordinal;
            if (credits > 0) {
                // Grades of 8.0 with 3 credits and 6.0 with 2 give 36 / 5 = 7.2, and on the scale
                // of four (3 * 3 + 2 * 2) / 5 = 2.6.
                t.dtb = round1(float(sum / credits));
                t.dtbBon = float(std::lround(sumBon / credits * 100)) / 100.0f;
            }
            double all = 0, allBon = 0, allCredits = 0, passed = 0;
            for (const auto &g : bestSoFar) {
                all += g.first * g.second;
                allBon += gradeBon(g.first) * g.second;
                // Failed courses weigh on the average with their credits, but only those graded
                // 4.0 or more add to the credits earned.
                allCredits += g.second;
                if (g.first >= 4.0f)
                    passed += g.second;
            }
            if (allCredits > 0) {
                t.dtbtl = round1(float(all / allCredits));
                t.dtbtlBon = float(std::lround(allBon / allCredits * 100)) / 100.0f;
            }
            t.credits = float(passed);
            // There are fewer than 32 section terms, so student and term together give a number no
            // other pair has.
            Rng r = rng("conduct", std::uint64_t(st) * 32 + std::uint64_t(it.key()));
            t.conduct = int(qBound(35.0, std::round(r.normal(79, 9)), 100.0));
            conductSum += t.conduct;
            t.classification = hasGrade(t.dtbBon) ? modDiem::classNumberBon(t.dtbBon) : 0;
            // A term average below 1.0 or a cumulative one below 1.2 brings a warning. The count
            // is never reset; the text stops at level 3 while the stored number goes on.
            if ((hasGrade(t.dtbBon) && t.dtbBon < 1.0f) || (hasGrade(t.dtbtlBon) && t.dtbtlBon < 1.2f)) {
                ++warnings;
                t.standing = QStringLiteral("Cảnh báo học vụ mức %1").arg(qMin(warnings, 3));
            }
            t.warnings = warnings;
            if (stu.serial <= 3 && !cl.admission)
                t.role = QStringList{QStringLiteral("LT"), QStringLiteral("LP"), QStringLiteral("BT")}.at(stu.serial - 1);
            m.termSummaries << t;
            // Written again for each term, so the student keeps the values of the last completed
            // term with enrolments.
            stu.dtbtl = t.dtbtl;
            stu.dtbtlBon = t.dtbtlBon;
            stu.creditsTL = t.credits;
            stu.conductTL = float(std::lround(conductSum / ordinal * 10)) / 10.0f;
            stu.lastTerm = m.sectionTermAt(it.key()).code;
        }

        // Graduation: the programme is over and every course of it is passed.
        if (!cl.finished(m.cal.currentTermIndex) || stu.dropAt >= 0)
            continue;
        bool all = true;
        // Courses the student did not have to take are skipped: electives the class did not choose
        // and those of another specialisation.
        for (const FrameRow &row : m.majors.at(cl.major).frame) {
            if ((!row.group.isEmpty() && !cl.electives.contains(row.course))
                || (!row.specialisation.isEmpty() && row.specialisation != stu.specialisation))
                continue;
            const auto it = own.constFind(row.course);
            all = all && it != own.cend() && (it->kind == 1 || (hasGrade(it->dhp) && it->dhp >= 4.0f));
        }
        // A graduate has every course and a cumulative average of 2.0 or more.
        const float a = hasGrade(stu.dtbtlBon) ? stu.dtbtlBon : 0.0f;
        if (!all || a < 2.0f)
            continue;
        stu.status = Status::Graduated;
        // With an average of 3.3 the class is 2, with 2.4 it is 4. A disciplinary record moves the
        // two best classes down by one, so 3.7 gives 2 instead of 1.
        int g = a >= 3.6f ? 1 : (a >= 3.2f ? 2 : (a >= 2.5f ? 3 : 4));
        if ((g == 1 || g == 2) && stu.disciplines > 0)
            ++g;
        stu.graduationClass = g;
    }
    // Diploma numbers in the order of the register.
    QMap<int, int> serialOfYear;
    for (Student &stu : m.students)
        if (stu.status == Status::Graduated)
            stu.diplomaSerial = ++serialOfYear[m.classes.at(stu.klass).lastTermIndex()];
    // A dropout comes before leave, and graduates keep their status. The dropout term lies within
    // the calendar, so it has been reached by the day of the run.
    for (Student &stu : m.students) {
        if (stu.status == Status::Graduated)
            continue;
        if (stu.dropAt >= 0)
            stu.status = Status::Dropped;
        else if (stu.onLeave)
            stu.status = Status::OnLeave;
    }
}

void Planner::exams(int term)
{
    examAttempt(term, 1);
    examAttempt(term, 2);
}

// Groups the candidates by course, finds each group a sitting, and then gives out rooms,
// invigilators and seats. The enrolments receive the index of their exam room and the seat, kept
// apart for the two attempts.
void Planner::examAttempt(int term, int attempt)
{
    // Candidates of each course, in student-code order.
    QMap<int, QVector<int>> candidates;
    for (int si : sectionsOfTerm.at(term))
        for (int ei : m.sections.at(si).enrolments) {
            const Enrolment &e = m.enrolments.at(ei);
            if (attempt == 1 ? e.thi1 : e.thi2)
                candidates[m.sections.at(si).course] << ei;
        }
    struct Group {
        int course;
        QVector<int> candidates;
        int size, rooms;
        QSet<int> classes;
    };
    QVector<Group> groups;
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
        Group g;
        g.course = it.key();
        g.candidates = it.value();
        sortByStudentCode(g.candidates);
        const int count = int(g.candidates.size());
        // Usually 40 candidates to a room, or 30 in the second attempt; 95 candidates fill rooms
        // of 40, 40 and 15. Very large courses get larger rooms so that 99 are enough, as the
        // serial has two digits: 5000 candidates give 51 to a room.
        g.size = qMax(attempt == 1 ? 40 : 30, (count + 98) / 99);
        g.rooms = (count + g.size - 1) / g.size;
        for (int ei : g.candidates)
            g.classes.insert(m.students.at(m.enrolments.at(ei).student).klass);
        groups << g;
    }
    // Courses that need many rooms are placed first, while the sittings are still empty; smaller
    // ones fill the gaps.
    std::stable_sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) { return a.rooms > b.rooms; });

    const Term &t = m.sectionTermAt(term);
    // Both attempts begin on a Monday, the first in week 16 of the term and the second in week 19.
    const QDate first = t.start.addDays(7 * (attempt == 1 ? 15 : 18));
    // One starting time on one day. No class may have two exams in the same sitting, and a room or
    // teacher is used once in it.
    struct Sitting {
        int roomsUsed = 0;
        QSet<int> classes;
        QSet<int> rooms, teachers;
    };
    QVector<Sitting> sittings;
    // Hour, minute and first period of the four sittings of a day.
    static const int hours[4][3] = {{7, 0, 1}, {9, 30, 4}, {13, 0, 7}, {15, 30, 10}};
    // Four sittings to a day, with Sundays skipped. As the first day is a Monday, sittings 0 to 23
    // last until Saturday and sitting 24 falls on the next Monday.
    const auto dayOf = [&](int sitting) {
        QDate d = first;
        for (int k = 0; k < sitting / 4; ++k) {
            d = d.addDays(1);
            if (d.dayOfWeek() == Qt::Sunday)
                d = d.addDays(1);
        }
        return d;
    };
    const int roomCount = int(m.rooms.size());
    int nextTeacher = int(hashText(t.code) % std::uint64_t(qMax(1, int(m.teachers.size()))));
    QHash<int, int> serials; // course -> last room serial
    for (const Group &g : groups) {
        int s = 0;
        // Takes the earliest sitting with enough rooms and no class in common. A new sitting
        // accepts any group, even one that needs more rooms than exist, so the search ends.
        for (;; ++s) {
            if (s >= sittings.size())
                sittings.resize(s + 1);
            const Sitting &si = sittings.at(s);
            if (si.roomsUsed > 0 && si.roomsUsed + g.rooms > roomCount)
                continue;
            if (si.classes.intersects(g.classes))
                continue;
            break;
        }
        Sitting &si = sittings[s];
        si.roomsUsed += g.rooms;
        si.classes.unite(g.classes);
        // The grader is the teacher of the course's first section.
        int grader = -1;
        for (int sec : sectionsOfCourse.value({term, g.course}))
            if (grader < 0)
                grader = m.sections.at(sec).teacher;
        const Course &course = m.courses.at(g.course);
        for (int k = 0; k < g.rooms; ++k) {
            ExamRoom er;
            er.attempt = attempt;
            er.term = term;
            er.course = g.course;
            // The serials start at 1 again for the second attempt, so a code can occur in both and
            // identifies a room only together with the attempt.
            er.code = t.code + course.code + pad(++serials[g.course], 2);
            er.day = dayOf(s);
            er.hour = hours[s % 4][0];
            er.minute = hours[s % 4][1];
            er.tiet = hours[s % 4][2];
            er.minutes = 90;
            er.sotiet = 2;
            er.grader = grader;
            // The smallest free room that seats the candidates, else the largest free one.
            int best = -1;
            // With 40 candidates and free rooms of 60, 70 and 150 seats, the one with 60 is taken.
            // A room that is too small is replaced by a larger one until one is big enough.
            for (int r = 0; r < roomCount; ++r) {
                if (si.rooms.contains(r))
                    continue;
                const int seats = m.rooms.at(r).seats;
                if (best < 0)
                    best = r;
                else if (seats >= g.size ? (m.rooms.at(best).seats < g.size || seats < m.rooms.at(best).seats)
                                         : (m.rooms.at(best).seats < g.size && seats > m.rooms.at(best).seats))
                    best = r;
            }
            // A group larger than the building runs out of rooms; the exam room then has only a
            // made-up name and keeps -1 as its room.
            if (best >= 0) {
                er.room = best;
                si.rooms.insert(best);
                er.name = m.rooms.at(best).name;
            } else {
                er.name = QStringLiteral("Phòng %1").arg(k + 1);
            }
            for (int inv = 0; inv < 2; ++inv) {
                int chosen = -1;
                // The turn passes through the teachers over the whole attempt, so the duties are
                // shared out. Anyone already in this sitting is passed over, and -1 remains when
                // all are busy.
                for (int tries = 0; tries < m.teachers.size() && chosen < 0; ++tries) {
                    const int tc = nextTeacher;
                    nextTeacher = (nextTeacher + 1) % int(m.teachers.size());
                    if (!si.teachers.contains(tc))
                        chosen = tc;
                }
                if (chosen >= 0)
                    si.teachers.insert(chosen);
                (inv == 0 ? er.invigilator1 : er.invigilator2) = chosen;
            }
            const int index = int(m.examRooms.size());
            m.examRooms << er;
            for (int seat = 0; seat < g.size; ++seat) {
                // Candidates are cut into runs in student-code order: with 40 to a room, the third
                // one begins at candidate 80. Seats count from 1.
                const int c = k * g.size + seat;
                if (c >= g.candidates.size())
                    break;
                Enrolment &e = m.enrolments[g.candidates.at(c)];
                (attempt == 1 ? e.room1 : e.room2) = index;
                (attempt == 1 ? e.seat1 : e.seat2) = seat + 1;
            }
        }
    }
}

// Charges each enrolment, decides how much of it was paid and writes the receipts. Tuition
// receipts are numbered within a term, the other fees over the student's whole time, and receipt
// numbers come last, when the payments are complete.
void Planner::fees()
{
    // Plans for 3.2 receipts a student and one desk for each 30000: 1000 students need one desk,
    // 10000 need two.
    const int desks = qMax(1, (n * 32 / 10 + 29999) / 30000);
    for (int k = 1; k <= desks; ++k)
        m.desks << QStringLiteral("PT%1").arg(k);
    for (int st = 0; st < m.students.size(); ++st) {
        Student &stu = m.students[st];
        // The hash ties a student to one desk, whatever the order of processing.
        const QString desk = m.desks.at(int(hashText(stu.code) % std::uint64_t(desks)));
        if (stu.policy == QLatin1String("CT") || stu.policy == QLatin1String("MC"))
            stu.waiverPercent = 100;
        else if (!stu.policy.isEmpty())
            stu.waiverPercent = 50;
        const int waiverPercent = stu.waiverPercent;
        const QMap<int, QVector<int>> byTerm = enrolmentsByTerm(st);
        QVector<Payment> other; // fees of the whole course, numbered together
        for (auto it = byTerm.cbegin(); it != byTerm.cend(); ++it) {
            const Term &t = m.sectionTermAt(it.key());
            QVector<int> list = it.value();
            // Section-code order decides which enrolments a partial payment covers first.
            std::sort(list.begin(), list.end(), [&](int a, int b) {
                return m.sections.at(m.enrolments.at(a).section).code < m.sections.at(m.enrolments.at(b).section).code;
            });
            qint64 due = 0;
            for (int ei : list) {
                Enrolment &e = m.enrolments[ei];
                const Section &s = m.sections.at(e.section);
                const double factor = s.type == QLatin1String("TH") ? 1.2 : 1.0;
                // A theory course of 3 credits at 120000 costs 360000. Lab sections are charged
                // 1.2 times their rate for a credit.
                e.fee = qint64(std::llround(double(s.feePerCredit) * m.courses.at(s.course).credits * factor));
                // As the tuition engine charges it, so a recomputation changes nothing.
                e.waiver = fees::percentOf(e.fee, waiverPercent);
                due += e.fee - e.waiver;
            }
            Rng r = rng("fee", std::uint64_t(st) * 32 + std::uint64_t(it.key()));
            qint64 paying = due;
            const double p = r.uniform();
            // In the current term 80 of 100 students have paid in full, 8 a half and 12 nothing
            // yet. In earlier terms only 1 in 100 still owes half. The half is cut to whole
            // thousands, so 542500 becomes 542000.
            if (it.key() == m.cal.currentTermIndex) {
                if (p >= 0.88)
                    paying = 0;
                else if (p >= 0.8)
                    paying = due / 2 / 1000 * 1000;
            } else if (p >= 0.99) {
                paying = due / 2 / 1000 * 1000;
            }
            // The payment is spread over the enrolments in section order.
            qint64 left = paying;
            // Each enrolment takes up to what it costs until the money runs out, so the amounts
            // add up to the payment: one may be paid in part and those after it not at all.
            for (int ei : list) {
                Enrolment &e = m.enrolments[ei];
                e.paid = qMin(left, e.fee - e.waiver);
                left -= e.paid;
            }
            if (paying > 0) {
                // The chance is drawn even when the amount is too small to split. From 2000 on
                // both parts are above zero: 60 of 100 cut to thousands gives 1000 and leaves
                // 1000.
                const bool split = r.chance(0.08) && paying >= 2000;
                const QDate day = t.start.addDays(r.range(3, 40));
                Payment pay;
                pay.student = st;
                pay.term = t.code;
                pay.item = QStringLiteral("555");
                pay.desk = desk;
                pay.transfer = r.chance(0.6);
                pay.reason = QStringLiteral("Nộp học phí học kỳ %1 năm học %2").arg(t.number).arg(t.schoolYear());
                pay.lan = 1;
                pay.amount = split ? paying * 6 / 10 / 1000 * 1000 : paying;
                pay.day = day;
                m.payments << pay;
                if (split) {
                    pay.lan = 2;
                    // Still reads the first instalment, which pay holds until this line replaces
                    // it with the rest. The two add up to the amount paid, without loss from
                    // rounding.
                    pay.amount = paying - pay.amount;
                    pay.day = day.addDays(45);
                    m.payments << pay;
                }
            }
            // Health insurance once a school year, the dormitory each term (with VAT).
            if (t.number == 1 || it == byTerm.cbegin()) {
                // Written for each term 1, and also for the first term a student has enrolments
                // in, whichever number it has.
                Payment ins;
                ins.student = st;
                ins.term = QStringLiteral("000");
                ins.item = QStringLiteral("BHYT");
                ins.desk = desk;
                ins.amount = t.year >= 23 ? 680400 : 563220;
                ins.day = t.start.addDays(r.range(1, 30));
                ins.reason = QStringLiteral("Nộp bảo hiểm y tế năm học %1").arg(t.schoolYear());
                other << ins;
            }
            if (stu.dorm) {
                Payment room;
                room.student = st;
                room.term = QStringLiteral("000");
                room.item = QStringLiteral("KTX");
                room.desk = QStringLiteral("GTGT");
                room.amount = 1500000;
                room.tax = 10;
                room.day = t.start.addDays(r.range(1, 20));
                room.reason = QStringLiteral("Nộp phí ký túc xá học kỳ %1 năm học %2").arg(t.number).arg(t.schoolYear());
                room.transfer = true;
                other << room;
            }
        }
        // Insurance and dormitory payments are mixed by date before they get their shared running
        // number. It is counted over all terms, because they carry the term "000".
        std::stable_sort(other.begin(), other.end(), [](const Payment &a, const Payment &b) { return a.day < b.day; });
        for (int k = 0; k < other.size(); ++k) {
            other[k].lan = k + 1;
            m.payments << other.at(k);
        }
    }
    // Receipt numbers run per receipt kind and calendar year, in payment order.
    QVector<int> order = indexes(m.payments.size());
    // The index settles ties, which makes the order complete and the receipt numbers repeatable.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Payment &x = m.payments.at(a), &y = m.payments.at(b);
        if (x.desk != y.desk)
            return x.desk < y.desk;
        if (x.day != y.day)
            return x.day < y.day;
        return a < b;
    });
    QHash<QString, int> numbers;
    for (int k : order) {
        Payment &p = m.payments[k];
        // Numbering starts at 1 for each desk and calendar year, such as PT1 in 2025, so payments
        // of one school year may fall in two series.
        p.number = ++numbers[p.desk + QString::number(p.day.year())];
    }
}

// Writes single days of absence for the current term only, for about one timetabled enrolment in
// twenty. They are apart from the absence count that grade() gives the finished terms.
void Planner::absences()
{
    for (int si : sectionsOfTerm.at(m.cal.currentTermIndex)) {
        const Section &s = m.sections.at(si);
        if (!s.timetabled())
            continue;
        const Slot slot = slotAt(s.slot);
        const int periods = m.courses.at(s.course).periods();
        for (int ei : s.enrolments) {
            Rng r = rng("absence", std::uint64_t(ei));
            if (!r.chance(0.05))
                continue;
            const int count = r.range(1, 3);
            QSet<int> weeks;
            // Draws until there are enough different weeks out of the first six. The count is at
            // most three, so this ends.
            while (weeks.size() < count)
                weeks.insert(r.below(6));
            QList<int> sorted = weeks.values();
            // A QSet has no fixed order, and each absence draws from the stream in the loop below;
            // without sorting, the excused ones could differ from run to run.
            std::sort(sorted.begin(), sorted.end());
            for (int w : sorted) {
                Absence a;
                a.enrolment = ei;
                // Block 13 is day 3, morning, second half. In week 2 the absence falls 7 * 2 + 3 =
                // 17 days after the Monday the term starts, a Thursday, and begins with period 4.
                a.day = m.sectionTermAt(s.term).start.addDays(7 * w + slot.day);
                a.part = slot.part;
                a.first = slot.half * 3 + 1;
                a.periods = periods;
                a.excused = r.chance(0.3);
                m.absences << a;
            }
        }
    }
}

} // namespace

// The calendar must be set before the planner runs, since its first step sizes the term tables by
// it. A count of zero or less is planned as one student.
Model plan(int students, quint64 seed, const QDate &today)
{
    Model m;
    m.seed = seed;
    m.cal = calendarOf(today);
    Planner(m, qMax(1, students)).run();
    return m;
}

} // namespace gen
