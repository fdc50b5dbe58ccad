// Writes the planned institution: parents before the rows that point to them,
// every table through a Bulk inserter or one set-based statement.
#include "gen/Bulk.h"
#include "gen/Model.h"

#include "fees/Money.h"
#include "lists/Conditions.h"
#include "lists/RecordList.h"
#include "lists/UserColumns.h"
#include "shared/Rounding.h"
#include "shared/Terms.h"
#include "shared/db/Connection.h"
#include "shared/db/SchemaOps.h"
#include "shared/modHethong.h"
#include "timetable/PeriodGrid.h"

#include <QBuffer>
#include <QHash>
#include <QMap>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>

namespace gen {

namespace {

// Turns a blank optional text into a NULL cell, so a missing note, phone or decision number is
// stored as absent and not as an empty string. QString's isEmpty() is true for a null string as
// well, so a default-constructed QString and an empty one end up the same.
QVariant opt(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// A default-constructed QDate is invalid, and that is how the model and the Residence struct mark
// a day that is not known. Here it becomes NULL, so callers can pass such dates straight through
// without testing them first.
QVariant opt(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// For optional references kept as list indexes, where a negative index means none. The lookup runs
// only for an index of zero or more, so callbacks built on at(), such as teacherCode(), are not
// reached with -1.
QVariant opt(int index, const std::function<QString(int)> &code)
{
    return index >= 0 ? QVariant(code(index)) : QVariant();
}

// A grade or average as the decimal it stands for (7.1, not 7.0999999).
QVariant num(float g, int decimals = 1)
{
    // An absent grade must leave as NULL. The marker value that stands for no grade is itself a
    // float, and without this test it would be scaled and stored as if the student had earned it.
    if (!hasGrade(g))
        return {};
    // Two decimals are used for the averages on the four-point scale. An argument other than 2
    // falls back to one decimal, so asking for 3 would not give three.
    const double scale = decimals == 2 ? 100.0 : 10.0;
    // The rounding is done in double on purpose. The float 7.1 widens to about 7.0999999, times 10
    // is 70.999999, rounds to 71 and divides to the double nearest 7.1. Rounding in float and
    // widening afterwards would bring the stray digits back into the database.
    return std::round(double(g) * scale) / scale;
}

// Left-fills with zeros up to the width and does not cut longer numbers: pad(3, 2) gives "03",
// pad(123, 2) gives "123". Priority categories, school years and registration numbers use it so
// that their text codes sort in numeric order.
QString pad(int n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// Admission priority points of a region (KV1 to KV3) and a priority category
// (0 for none, 1 to 7).
double priorityPoints(const QString &region, int category)
{
    // A region that matches none of the three codes, KV3 among them, earns nothing. The comparison
    // is exact, so the codes must be spelled as they are in the model.
    const double regionPoints = region == QLatin1String("KV1")     ? 0.75
                                : region == QLatin1String("KV2NT") ? 0.5
                                : region == QLatin1String("KV2")   ? 0.25
                                                                   : 0.0;
    // Categories 1 to 4 add two points, higher ones add one, and 0 adds none. A student from KV2NT
    // in category 5 gets 0.5 + 1.0 = 1.5. Both the catalogue of points and the student rows come
    // from this function, which keeps the two tables in agreement.
    return regionPoints + (category == 0 ? 0.0 : (category <= 4 ? 2.0 : 1.0));
}

// Day-first text for the columns that hold a date as words beside the real date column, and for
// dates quoted inside a decision's text.
QString dmy(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Short name of a course: the name itself when short, else the initials of its words.
QString shortName(const QString &name)
{
    if (name.size() <= 20)
        return name;
    QString s;
    // Skipping empty parts matters: a double space would otherwise give an empty word, and at(0)
    // on it is out of range. Words that open with a bracket or dash add nothing, while a leading
    // digit is kept, so a course numbered "2" stays distinct from its neighbour "1".
    for (const QString &w : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (w.at(0).isLetterOrNumber())
            s += w.at(0).toUpper();
    return s;
}

// English short name of a course: the name itself when short, else its words
// shortened as English readers do ("Prob. & Stat."); initials mean nothing there.
QString shortNameEN(const QString &name)
{
    if (name.size() <= 20)
        return name;
    // Looked up before the length rule, so short words can have a fixed form too: "System" has six
    // letters but still becomes "Sys.". Keys match by exact case, and a lower-case "computing"
    // falls through to the length rule instead.
    static const QHash<QString, QString> usual{
        {QStringLiteral("Accounting"), QStringLiteral("Acc.")},   {QStringLiteral("Advanced"), QStringLiteral("Adv.")},
        {QStringLiteral("Application"), QStringLiteral("App.")},  {QStringLiteral("Applications"), QStringLiteral("Apps")},
        {QStringLiteral("Communist"), QStringLiteral("Comm.")},   {QStringLiteral("Computing"), QStringLiteral("Comp.")},
        {QStringLiteral("Computer"), QStringLiteral("Comp.")},    {QStringLiteral("Development"), QStringLiteral("Dev.")},
        {QStringLiteral("Economics"), QStringLiteral("Econ.")},   {QStringLiteral("Economy"), QStringLiteral("Econ.")},
        {QStringLiteral("Education"), QStringLiteral("Educ.")},   {QStringLiteral("Engineering"), QStringLiteral("Eng.")},
        {QStringLiteral("Financial"), QStringLiteral("Fin.")},    {QStringLiteral("Graduation"), QStringLiteral("Grad.")},
        {QStringLiteral("Information"), QStringLiteral("Info.")}, {QStringLiteral("International"), QStringLiteral("Int.")},
        {QStringLiteral("Introduction"), QStringLiteral("Intro.")}, {QStringLiteral("Management"), QStringLiteral("Mgmt.")},
        {QStringLiteral("Marketing"), QStringLiteral("Mkt.")},    {QStringLiteral("Mathematics"), QStringLiteral("Math.")},
        {QStringLiteral("Principles"), QStringLiteral("Princ.")}, {QStringLiteral("Probability"), QStringLiteral("Prob.")},
        {QStringLiteral("Programming"), QStringLiteral("Prog.")}, {QStringLiteral("Resource"), QStringLiteral("Res.")},
        {QStringLiteral("Software"), QStringLiteral("Softw.")},   {QStringLiteral("Statistics"), QStringLiteral("Stat.")},
        {QStringLiteral("System"), QStringLiteral("Sys.")},       {QStringLiteral("Systems"), QStringLiteral("Sys.")},
        {QStringLiteral("Technology"), QStringLiteral("Tech.")},  {QStringLiteral("Vietnam"), QStringLiteral("VN")},
    };
    // Link words dropped from the short name. They are stored in lower case because the loop
    // lowers each word before looking it up here.
    static const QStringList small{QStringLiteral("of"), QStringLiteral("the"), QStringLiteral("to"), QStringLiteral("for"),
                                   QStringLiteral("in"), QStringLiteral("with"), QStringLiteral("on")};
    // Shortens one word or one half of a hyphenated word: a table entry if there is one, else five
    // letters and a dot when it is longer than seven. "Chemistry" becomes "Chemi.", and "Physics",
    // with exactly seven letters, stays whole.
    const auto shorten = [](const QString &w) {
        if (usual.contains(w))
            return usual.value(w);
        return w.size() > 7 ? w.left(5) + QLatin1Char('.') : w;
    };
    QStringList out;
    for (const QString &w : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (small.contains(w.toLower()))
            continue;
        if (w.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0) {
            out << QStringLiteral("&");
            continue;
        }
        QStringList parts;
        // The halves of a hyphenated word are shortened apart and joined again. "Object-Oriented
        // Programming" becomes "Object-Orien. Prog."; taken as one word, the first part would have
        // been cut to "Objec." and lost its second half.
        for (const QString &p : w.split(QLatin1Char('-')))
            parts << shorten(p);
        out << parts.join(QLatin1Char('-'));
    }
    return out.join(QLatin1Char(' '));
}

// Maps the generator's own major code to the code stored in the Manganh column of Nganhhoc. The
// match is exact, and a new major needs its own entry here to get a code.
QString nationalCode(const QString &major)
{
    static const QHash<QString, QString> codes{
        {QStringLiteral("C001"), QStringLiteral("7480201")}, {QStringLiteral("C002"), QStringLiteral("7480103")},
        {QStringLiteral("C003"), QStringLiteral("7340101")}, {QStringLiteral("C004"), QStringLiteral("7340301")},
        {QStringLiteral("C005"), QStringLiteral("7340201")}, {QStringLiteral("C006"), QStringLiteral("7220201")},
        {QStringLiteral("C007"), QStringLiteral("7580201")}, {QStringLiteral("C008"), QStringLiteral("7520103")},
        {QStringLiteral("C009"), QStringLiteral("7520201")}, {QStringLiteral("C010"), QStringLiteral("7520320")},
        {QStringLiteral("C011"), QStringLiteral("7380107")}, {QStringLiteral("C012"), QStringLiteral("7510205")},
        {QStringLiteral("C013"), QStringLiteral("6510303")}, {QStringLiteral("T001"), QStringLiteral("8340101")},
        {QStringLiteral("T002"), QStringLiteral("8480101")}};
    // value() returns a default-constructed string for a major that is not in the table, so an
    // unlisted major does not stop the run.
    return codes.value(major);
}

// The father and mother of a student, drawn from the student's own stream.
struct Family {
    QString father, fatherJob, mother, motherJob;
    int fatherYear = 0, motherYear = 0;
};

// One stay of a student outside home. The kind is the short code that QTTamtru stores, "KTX" for
// the dormitory or "NT" for a rented room, and students() turns it into words for the student row.
// Phone and landlord stay empty for a dormitory.
struct Residence {
    QDate day;
    QString kind, address, phone, landlord;
};

// Holds the whole write as one pass over a read-only model. run() fixes the row orders and then
// calls one method per group of tables; each method opens its Bulk inserters, fills them and
// reports the counts through done(). Facts missing from the model are drawn from tagged streams,
// so they can be drawn again wherever needed instead of being stored. The connection and the model
// are held by reference and must outlive the writer.
class Writer {
public:
    Writer(db::Connection &c, const Model &m) : c(c), m(m) {}

    // The call order is part of the contract. The four order and rank vectors come first because
    // nearly all later loops walk or compare by them. accounts() copies rights from classes,
    // sections, units and room groups that must already be stored, theses() updates student rows,
    // and userColumns() fills new columns in tables that must already have their rows.
    void run(const QString &adminPassword)
    {
        // Rows go in key order (codes compared as the schema does, without
        // case), so every primary key grows at its right edge.
        studentOrder = order(int(m.students.size()), [&](int i) { return m.students.at(i).code; });
        sectionOrder = order(int(m.sections.size()), [&](int i) { return m.sections.at(i).code; });
        // An order lists model indexes by code, and a rank is its inverse: the place of a given
        // index in that list. Loops walk the orders; comparators that start from a row holding a
        // student or section index use the ranks, which avoids comparing code strings again.
        studentRank = ranks(studentOrder);
        sectionRank = ranks(sectionOrder);
        catalogues();
        structure();
        curricula();
        roomsAndTeachers();
        classes();
        students();
        records();
        masterRecords();
        sections();
        studies();
        fees();
        accounts(adminPassword);
        theses();
        conditionSets();
        classListColumns();
        userColumns();
    }

    // A log of table label and row count, in the order written. Labels are not merged: Users and
    // Rights appear twice because two accounts are added in separate steps, and the second pass
    // over master's students uses labels of its own.
    QVector<QPair<QString, qint64>> rows;

private:
    // A stream depends only on the run's seed, the tag and the number. Asking again with the same
    // tag and number restarts it from the first draw, which is what lets family() and residences()
    // be called from several methods and give the same answer. Reusing a tag for another purpose
    // would make the two sets of facts move together.
    Rng rng(const char *tag, std::uint64_t id) const { return Rng(m.seed, tag, id); }
    void done(const QString &table, Bulk &b)
    {
        // Pending rows must go out before the count is taken and before the next table is begun,
        // since later tables may point to these rows.
        b.flush();
        done(table, b.count());
    }
    void done(const QString &table, qint64 n) { rows << qMakePair(table, n); }

    // Returns the indexes 0 to n-1 sorted by key without regard to case. The keys are lowered once
    // up front, so the comparator does not build two strings at each step. Codes "c", "A", "b" at
    // 0, 1, 2 give {1, 2, 0}. The sort is not stable, so the outcome is fixed only when the codes
    // differ.
    static QVector<int> order(int n, const std::function<QString(int)> &key)
    {
        QVector<QString> keys(n);
        for (int i = 0; i < n; ++i)
            keys[i] = key(i).toLower();
        QVector<int> idx = indexes(n);
        std::sort(idx.begin(), idx.end(), [&](int a, int b) { return keys.at(a) < keys.at(b); });
        return idx;
    }
    // Inverts a permutation: the order {1, 2, 0} gives the ranks {2, 0, 1}, meaning index 0 comes
    // last. It needs an input in which each index from 0 to its size less one stands once; an
    // index left out would keep the rank 0.
    static QVector<int> ranks(const QVector<int> &order)
    {
        QVector<int> r(order.size());
        for (int k = 0; k < order.size(); ++k)
            r[order.at(k)] = k;
        return r;
    }
    QVector<int> studentOrder, sectionOrder, studentRank, sectionRank;
    // The term summaries by student code and then by term. Both users depend on this: records()
    // numbers a student's awards in the order met, and studies() writes its term rows in key
    // order. The sort works on a copy, as the model is const.
    QVector<TermSummary> summariesInOrder() const
    {
        QVector<TermSummary> v = m.termSummaries;
        std::stable_sort(v.begin(), v.end(), [&](const TermSummary &a, const TermSummary &b) {
            if (a.student != b.student)
                return studentRank.at(a.student) < studentRank.at(b.student);
            return a.term < b.term;
        });
        return v;
    }

    QString teacherCode(int t) const { return m.teachers.at(t).code; }
    QString termCode(int sectionTerm) const { return m.sectionTermAt(sectionTerm).code; }
    QDate opening(const Intake &in) const
    {
        // Term years are kept as two digits and intake years as four, hence the 2000. Only a first
        // term counts as the opening of a school year.
        for (const Term &t : m.terms)
            if (t.number == 1 && 2000 + t.year == in.year)
                return t.start;
        // For an intake whose first year has no term in the model, for instance one older than the
        // planned calendar. A fixed day early in September then stands in, so the dates reckoned
        // from the opening still exist.
        return QDate(in.year, 9, 5);
    }
    Family family(int st) const;
    void curriculum(Bulk &frame, Bulk &groups, const QString &owner, const Major &mj, int firstYear);
    QVector<Residence> residences(int st) const;

    void catalogues();
    void structure();
    void curricula();
    void roomsAndTeachers();
    void classes();
    void students();
    void records();
    void masterRecords();
    void sections();
    void studies();
    void fees();
    void accounts(const QString &adminPassword);
    void theses();
    void conditionSets();
    void classListColumns();
    void userColumns();

    db::Connection &c;
    const Model &m;
};

// Rebuilds a student's parents from the "family" stream. students() writes them into the student
// row, and records() or masterRecords() into the relatives table; the two agree because the draws
// restart at each call. Adding or moving a draw here changes the parents of the whole run, but not
// other facts about the student.
Family Writer::family(int st) const
{
    const Student &s = m.students.at(st);
    Rng r = rng("family", std::uint64_t(st));
    Family f;
    // The family name is the first word of holot, the part that stands before ten. A father
    // usually shares it.
    const QString surname = s.p.holot.section(QLatin1Char(' '), 0, 0);
    // For three ethnic codes the father does not take the student's first word. He gets "Y'", the
    // last word of a drawn name, and then the student's own ten. Either way one call to
    // middleAndGiven() is made, so the same number of calls precedes the mother's name.
    f.father = (s.p.ethnic == QLatin1String("ED") || s.p.ethnic == QLatin1String("GL") || s.p.ethnic == QLatin1String("KH"))
                   ? QStringLiteral("Y'") + names::middleAndGiven(r, 0).section(QLatin1Char(' '), -1) + QLatin1Char(' ') + s.p.ten
                   : surname + QLatin1Char(' ') + names::middleAndGiven(r, 0);
    f.mother = names::familyName(r) + QLatin1Char(' ') + names::middleAndGiven(r, 1);
    // The ages at the child's birth are reckoned in whole years, 24 to 34 for the father and 21 to
    // 31 for the mother. A student born in 2004 has a father born between 1970 and 1980.
    f.fatherYear = s.p.birth.year() - r.range(24, 34);
    f.motherYear = s.p.birth.year() - r.range(21, 31);
    f.fatherJob = names::occupation(r);
    f.motherJob = names::occupation(r);
    return f;
}

// Gives the stays of one student, oldest first. students() takes the last as the current address
// and records() writes them all, so the order carries meaning. An empty list means that the
// student lives at home or sits in an admission class.
QVector<Residence> Writer::residences(int st) const
{
    const Student &s = m.students.at(st);
    const Klass &cl = m.classes.at(s.klass);
    QVector<Residence> out;
    if (cl.admission)
        return out;
    Rng r = rng("residence", std::uint64_t(st));
    const QDate start = opening(m.intakes.at(cl.intake));
    // A dormitory resident has exactly one stay, begun within ten days of the opening. The block
    // is a letter from A to D and the room lies between 101 and 520.
    if (s.dorm) {
        out << Residence{start.addDays(r.below(10)), QStringLiteral("KTX"),
                         QStringLiteral("Phòng %1%2, Ký túc xá Trường Đại học Cadmostel").arg(QChar(u'A' + r.below(4))).arg(r.range(101, 520)),
                         QString(), QString()};
        return out;
    }
    // About a third of the others rent a room. Of those, three in ten have moved once, so they get
    // two stays.
    if (!r.chance(0.35))
        return out;
    const int count = r.chance(0.3) ? 2 : 1;
    for (int k = 0; k < count; ++k) {
        const names::Place p{QStringLiteral("Hà Nội"), QStringLiteral("Quận Cầu Giấy"), QStringLiteral("Phường Dịch Vọng Hậu")};
        const names::Person landlord = names::person(r, r.below(2));
        // The day is k * 365 plus 0 to 29, so the first stay starts within a month of the opening
        // and the second between 365 and 394 days after it; the two cannot change places. Values
        // in braces are evaluated from left to right, which fixes the order of the draws for day,
        // address and phone.
        out << Residence{start.addDays(k * 365 + r.below(30)), QStringLiteral("NT"), names::address(r, p), names::phone(r),
                         landlord.holot + QLatin1Char(' ') + landlord.ten};
    }
    return out;
}

// The curriculum of a major for its owner (the major or one of its classes) in
// term order, numbered within each term, and its elective group. A frame term
// is the year digits counted from firstYear, then the term digit.
void Writer::curriculum(Bulk &frame, Bulk &groups, const QString &owner, const Major &mj, int firstYear)
{
    QVector<int> idx = indexes(mj.frame.size());
    // Stable, so courses of the same term keep the sequence of the major's plan, and the numbering
    // below follows that sequence.
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return mj.frame.at(a).term < mj.frame.at(b).term; });
    int id = 0, lastTerm = 0;
    for (int k : idx) {
        const FrameRow &row = mj.frame.at(k);
        const Course &co = m.courses.at(row.course);
        // The number restarts when the term changes: terms 1, 1, 2 give 1, 2, 1. This works only
        // because the rows have just been sorted by term.
        id = row.term == lastTerm ? id + 1 : 1;
        lastTerm = row.term;
        // A lab course splits its credits, one for practice and the rest for theory: 3 credits
        // become 2 and 1. "000" stands for no specialisation. With firstYear 10, term 3 gives "11"
        // and "1", so "111", and term 8 gives "132". The last flag is set for condition courses
        // and for the thesis course 3000.
        frame.add({owner, co.code, row.specialisation.isEmpty() ? QStringLiteral("000") : row.specialisation, row.term, co.credits,
                   co.lab() ? co.credits - 1 : co.credits, co.lab() ? 1 : 0,
                   co.condition() ? 1 : 0, opt(row.group), opt(row.tienquyet), opt(row.hoctruoc), opt(row.songhanh), id,
                   QStringLiteral("%1%2").arg(firstYear + (row.term - 1) / 2, 2, 10, QLatin1Char('0')).arg((row.term - 1) % 2 + 1),
                   (co.condition() || co.code == QLatin1String("3000")) ? 1 : 0});
    }
    // A major has at most one elective group, "TC1", and the row exists only when there are
    // electives to choose from.
    if (!mj.electives.isEmpty())
        groups.add({owner, QStringLiteral("TC1"), mj.electiveRule, mj.electiveCredits, 1});
}

void Writer::catalogues()
{
    // Catalogue rows may already be seeded by the upgrade: add only the missing ones.
    qint64 n = 0;
    // Each catalogue brings its own table and column list, so one loop serves tables of different
    // widths. It handles two to four columns: code and name are bound for each row, a third and a
    // fourth value only when the list names them.
    for (const data::Catalogue &cat : data::catalogues()) {
        // The list is split on a comma followed by a space. A list written without the space would
        // come out as a single column and give one placeholder where two values are bound.
        const QStringList cols = QString::fromLatin1(cat.columns).split(QStringLiteral(", "));
        QString marks;
        for (int k = 0; k < cols.size(); ++k)
            marks += k ? QStringLiteral(", ?") : QStringLiteral("?");
        // Table and column names cannot be bound as parameters, so they are placed in the text;
        // the row values go through placeholders.
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT DO NOTHING")
                                .arg(QString::fromLatin1(cat.table), QString::fromLatin1(cat.columns), marks);
        for (const data::Row &row : cat.rows) {
            QVariantList values{QString::fromUtf8(row.code), QString::fromUtf8(row.name)};
            // A null pointer in the data means that the row has no such value and becomes NULL.
            // The test comes before fromUtf8() so that this is not confused with an empty text.
            if (cols.size() > 2)
                values << (row.a ? QVariant(QString::fromUtf8(row.a)) : QVariant());
            if (cols.size() > 3)
                values << (row.b ? QVariant(QString::fromUtf8(row.b)) : QVariant());
            n += c.exec(sql, values);
        }
    }
    // Receipt kinds: one per cashier desk and the VAT invoice.
    for (int k = 0; k < m.desks.size(); ++k)
        n += c.exec(QStringLiteral("INSERT INTO Loaiphieuthu (MaLPT, Loaiphieuthu) VALUES (?, ?) ON CONFLICT DO NOTHING"),
                    {m.desks.at(k), QStringLiteral("Phiếu thu quầy %1").arg(k + 1)});
    // The invoice kind is stored beside the desk kinds in the same table, under its own fixed
    // code.
    n += c.exec(QStringLiteral("INSERT INTO Loaiphieuthu (MaLPT, Loaiphieuthu) VALUES (?, ?) ON CONFLICT DO NOTHING"),
                {QStringLiteral("GTGT"), QStringLiteral("Hóa đơn giá trị gia tăng")});
    // Admission priority points of each region and category.
    for (const QString &region : {QStringLiteral("KV1"), QStringLiteral("KV2NT"), QStringLiteral("KV2"), QStringLiteral("KV3")})
        for (int k = 0; k <= 7; ++k)
            n += c.exec(QStringLiteral("INSERT INTO DiemUT (MaKV, MaDTCS, DiemUT) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                        {region, pad(k, 2), priorityPoints(region, k)});
    // Grade components and formulas.
    // Code, name, abbreviation, required, order, English abbreviation.
    const QVector<QStringList> components{
        {QStringLiteral("001"), QStringLiteral("Thi kết thúc học phần"), QStringLiteral("Thi"), QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("Exam")},
        {QStringLiteral("002"), QStringLiteral("Chuyên cần"), QStringLiteral("CC"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("Att.")},
        {QStringLiteral("003"), QStringLiteral("Kiểm tra giữa kỳ"), QStringLiteral("GK"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("Mid-term")},
        {QStringLiteral("004"), QStringLiteral("Bài tập lớn"), QStringLiteral("BTL"), QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("Project")},
        {QStringLiteral("005"), QStringLiteral("Thực hành"), QStringLiteral("TH"), QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("Practice")}};
    // The fields are held as text so that one list type can carry them. Required and order are
    // turned into numbers here, since their columns take integers.
    for (const QStringList &ld : components)
        n += c.exec(QStringLiteral("INSERT INTO Loaidiem (MaLD, Loaidiem, Viettat, Batbuoc, TT, ViettatEN) VALUES (?, ?, ?, ?, ?, ?) "
                                   "ON CONFLICT DO NOTHING"),
                    {ld.at(0), ld.at(1), ld.at(2), ld.at(3).toInt(), ld.at(4).toInt(), ld.at(5)});
    const QVector<QPair<QString, QString>> formulas{
        {QStringLiteral("CT01"), QStringLiteral("Chuyên cần 10%, giữa kỳ 30%, thi 60%")},
        {QStringLiteral("CT02"), QStringLiteral("Chuyên cần 20%, giữa kỳ 30%, thi 50%")},
        {QStringLiteral("CT03"), QStringLiteral("Thực hành 50%, thi 50%")},
        {QStringLiteral("CT04"), QStringLiteral("Bảo vệ 100%")}};
    for (const auto &f : formulas)
        n += c.exec(QStringLiteral("INSERT INTO Congthuc1 (MaCT1, Congthuc) VALUES (?, ?) ON CONFLICT DO NOTHING"), {f.first, f.second});
    // Links each formula to its grade components with their shares. The shares of a formula add up
    // to one: CT01 has 0.1 + 0.3 + 0.6, CT03 has 0.5 + 0.5. A changed share needs its partner
    // changed too, and the wording in the formulas list above.
    const QVector<QVariantList> weights{{QStringLiteral("CT01"), QStringLiteral("002"), 0.1}, {QStringLiteral("CT01"), QStringLiteral("003"), 0.3},
                                        {QStringLiteral("CT01"), QStringLiteral("001"), 0.6}, {QStringLiteral("CT02"), QStringLiteral("002"), 0.2},
                                        {QStringLiteral("CT02"), QStringLiteral("003"), 0.3}, {QStringLiteral("CT02"), QStringLiteral("001"), 0.5},
                                        {QStringLiteral("CT03"), QStringLiteral("005"), 0.5}, {QStringLiteral("CT03"), QStringLiteral("001"), 0.5},
                                        {QStringLiteral("CT04"), QStringLiteral("001"), 1.0}};
    for (const QVariantList &w : weights)
        n += c.exec(QStringLiteral("INSERT INTO Congthuc1CT (MaCT1, MaLD, Trongso) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"), w);
    n += c.exec(QStringLiteral("INSERT INTO Congthuc2 (MaCT2, Congthuc) VALUES (?, ?) ON CONFLICT DO NOTHING"),
                {QStringLiteral("HS1"), QStringLiteral("Hai điểm hệ số 1, một điểm hệ số 2")});
    // The three numbers say how many marks carry weight 1, 2 and 3: two, one and none. This
    // matches the columns C11, C12 and C21 of the second mark table in studies(), so another split
    // would need other columns there.
    n += c.exec(QStringLiteral("INSERT INTO Congthuc2CT (MaCT2, Hs1, Hs2, Hs3) VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                {QStringLiteral("HS1"), 2, 1, 0});
    const QStringList copies{QStringLiteral("Liên 1: Lưu tại cuống"), QStringLiteral("Liên 2: Giao cho người nộp tiền"),
                             QStringLiteral("Liên 3: Lưu tại phòng Kế hoạch - Tài chính")};
    for (const QString &copy : copies)
        n += c.exec(QStringLiteral("INSERT INTO Lienphieuthu (Lienphieuthu) VALUES (?)"), {copy});
    for (const QString &copy : {QStringLiteral("Liên 1: Lưu"), QStringLiteral("Liên 2: Giao cho người mua"),
                                QStringLiteral("Liên 3: Nội bộ")})
        n += c.exec(QStringLiteral("INSERT INTO LienPhieuthuGTGT (Lien) VALUES (?)"), {copy});
    // The counts of all these small tables are reported as one figure under a common label.
    done(QStringLiteral("catalogues"), n);
}

void Writer::structure()
{
    Bulk units(c, QStringLiteral("Donvi"), {"MaDV", "Donvi", "Daotao", "Diachi", "Dienthoai", "MaDVcha", "MaDVgoc"});
    int k = 0;
    for (const data::UnitDef &u : data::units()) {
        const QString code = QString::fromLatin1(u.code);
        const QString parent = QString::fromLatin1(u.parent);
        // A unit whose parent is "0" stands at the top and is its own root; another takes its
        // parent as root. The counter k steps the phone number by 17 for each unit, so no two
        // units share one.
        units.add({code, QString::fromUtf8(u.name), u.teaching, QStringLiteral("Nhà hành chính, Trường Đại học Cadmostel"),
                   QStringLiteral("02437%1").arg(500100 + 17 * ++k), parent, parent == QLatin1String("0") ? code : parent});
    }
    done(QStringLiteral("Donvi"), units);

    Bulk intakes(c, QStringLiteral("Khoahoc"), {"MaKH", "Khoahoc", "TenKH", "NgayKG", "Soluong", "HeDT", "Nam"});
    for (const Intake &in : m.intakes) {
        // The intake stores its number of students, which is not kept in the model as such; it is
        // summed over the intake's classes.
        int size = 0;
        for (int k2 : in.classes)
            size += int(m.classes.at(k2).students.size());
        // Level 'T' marks a master's intake. Its label is numbered from the digits after the first
        // letter of the code, so a code such as "T05" would give 5, while other intakes are named
        // by their year.
        const bool master = in.level == QLatin1Char('T');
        const QString label = master ? QStringLiteral("Cao học khóa %1").arg(in.code.mid(1).toInt())
                                     : QStringLiteral("Khóa %1").arg(in.year);
        intakes.add({in.code, master ? QStringLiteral("Cao học khóa %1 (%2)").arg(in.code.mid(1).toInt()).arg(in.year) : label,
                     label, opening(in), size, QString(in.level), master ? QVariant(in.year) : QVariant()});
    }
    done(QStringLiteral("Khoahoc"), intakes);

    Bulk majors(c, QStringLiteral("Nganhhoc"),
                {"MaNG", "Tennganh", "Dacdiem", "Chuyennganh", "BacDT", "BacDTHienthi", "BacDTViettat", "HeDT", "SoHK",
                 "DacdiemEN", "Manganh"});
    for (const Major &mj : m.majors) {
        const bool master = mj.level == QLatin1Char('T');
        // The level of a major that is not a master's is told by its length: fewer than 8 terms
        // makes it a college course, 8 or more a university one. The three names and abbreviations
        // of the level below depend on this test.
        const bool college = !master && mj.def->terms < 8;
        const QString level = master ? QStringLiteral("Thạc sĩ") : (college ? QStringLiteral("Cao đẳng") : QStringLiteral("Đại học"));
        majors.add({mj.code, QString::fromUtf8(mj.def->name), QString::fromUtf8(mj.def->name), 0, level, level,
                    master ? QStringLiteral("THS") : (college ? QStringLiteral("CD") : QStringLiteral("DH")), QString(mj.level),
                    mj.def->terms, QString::fromUtf8(mj.def->nameEN), nationalCode(mj.code)});
    }
    done(QStringLiteral("Nganhhoc"), majors);

    Bulk specs(c, QStringLiteral("Chuyennganh"), {"MaCNG", "Chuyennganh", "ChuyennganhEN", "MaNG"});
    for (const Major &mj : m.majors)
        for (const auto &sp : mj.specialisations)
            specs.add({sp.first, sp.second, QVariant(), mj.code});
    done(QStringLiteral("Chuyennganh"), specs);

    Bulk pairs(c, QStringLiteral("KhoaNganh"), {"MaKH", "MaNG"});
    QSet<QString> seen;
    for (const Klass &cl : m.classes) {
        // Several classes of one intake can study the same major, but the pair may be stored only
        // once. The joined codes serve as the key, and the first class met writes the row.
        const QString key = m.intakes.at(cl.intake).code + m.majors.at(cl.major).code;
        if (!seen.contains(key)) {
            seen.insert(key);
            pairs.add({m.intakes.at(cl.intake).code, m.majors.at(cl.major).code});
        }
    }
    done(QStringLiteral("KhoaNganh"), pairs);

    Bulk terms(c, QStringLiteral("Hocky"),
               {"MaHK", "Hocky", "Ngaybatdau", "Ngayketthuc", "Sotuan", "NgaybatdauT", "NgayketthucT", "SotuanT"});
    // The second set of dates and weeks repeats the first, so both kinds of teaching run over the
    // same span of the term.
    for (const Term &t : m.terms)
        terms.add({t.code, t.name(), t.start, t.end, t.weeks, t.start, t.end, t.weeks});
    done(QStringLiteral("Hocky"), terms);
}

void Writer::curricula()
{
    // The thesis course may already be there from the upgrade.
    Bulk courses(c, QStringLiteral("Hocphan"),
                 {"MaHP", "Hocphan", "Viettat", "Maso", "HocphanEN", "ViettatEN", "HocphanVN", "ViettatVN"});
    // Counts what the single insert below adds, 0 or 1. It is kept apart because that row does not
    // pass through the Bulk and would be missing from its count.
    qint64 extra = 0;
    for (const Course &co : m.courses) {
        const QVariantList row{co.code, co.name, shortName(co.name), co.code, co.nameEN, shortNameEN(co.nameEN), co.name,
                               shortName(co.name)};
        // The thesis course goes in through its own statement, which lets an existing row stand.
        // The other courses are taken to be new and go through the faster Bulk path.
        if (co.code == QLatin1String("3000"))
            extra += c.exec(QStringLiteral("INSERT INTO Hocphan (MaHP, Hocphan, Viettat, Maso, HocphanEN, ViettatEN, HocphanVN, "
                                           "ViettatVN) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                            row);
        else
            courses.add(row);
    }
    // Flushed by hand because the reported figure is the Bulk's count plus the extra row, so
    // done() is given a number. The curriculum rows that follow refer to these courses and need
    // them stored.
    courses.flush();
    done(QStringLiteral("Hocphan"), courses.count() + extra);

    Bulk frame(c, QStringLiteral("CTDT"),
               {"MaNG", "MaHP", "MaCN", "Hocky", "Sotinchi", "SotinchiLT", "SotinchiTH", "Dieukien", "MaNHPTC", "Tienquyet", "Hoctruoc",
                "Songhanh", "ID", "MaHK", "Khongtinhdiem"});
    Bulk groups(c, QStringLiteral("NhomHPTCNganh"), {"MaNG", "MaNHPTC", "Dieukienchon", "SoTCchon", "TT"});
    // A major's frame terms count the years from 10.
    for (const Major &mj : m.majors)
        curriculum(frame, groups, mj.code, mj, 10);
    // Both inserters were filled side by side by curriculum(), one call per major. classes() uses
    // the same method for the curricula of the classes, which is why the two pairs of tables have
    // the same column order apart from the owner.
    done(QStringLiteral("CTDT"), frame);
    done(QStringLiteral("NhomHPTCNganh"), groups);
}

void Writer::roomsAndTeachers()
{
    Bulk groups(c, QStringLiteral("Nhomphong"), {"MaNP", "Nhomphong", "MaNPcha", "MaNPgoc"});
    for (const auto &g : m.roomGroups) {
        const QString parent = m.roomGroupParent.value(g.first);
        // As with units, a group directly under "0" is its own root, and another takes its parent
        // as root.
        groups.add({g.first, g.second, parent, parent == QLatin1String("0") ? g.first : parent});
    }
    // Sent before the rooms are begun, because each room names its group.
    done(QStringLiteral("Nhomphong"), groups);
    Bulk rooms(c, QStringLiteral("Phonghoc"), {"MaPH", "Tenphong", "Socho", "MaLP", "Ghichu", "MaNP"});
    for (const Room &r : m.rooms)
        rooms.add({r.code, r.name, r.seats, r.type, QVariant(), r.group});
    done(QStringLiteral("Phonghoc"), rooms);

    Bulk teachers(c, QStringLiteral("Giaovien"),
                  {"MaGV", "MaDV", "TT", "Maso", "Holot", "Ten", "Hoten", "Viettat", "Gioitinh", "Ngaysinh", "Ngaysinh2",
                   "Noisinh", "Nguyenquan", "Hokhau", "Diachi", "Dienthoai", "Email", "Chuyennganh", "MaQT", "MaDT", "MaTG",
                   "MaHH", "MaHV", "MaCV", "MaTPGD", "DoanTN", "DangCS", "SoCMND", "NgaycapCMND", "NoicapCMND", "Sotaikhoan",
                   "Het", "Coquancongtac"});
    Bulk work(c, QStringLiteral("QTCongtacGV"), {"MaGV", "Tunam", "Dennam", "Lamgi", "Odau", "Chucvu", "TT"});
    Bulk kin(c, QStringLiteral("QuanheGDGV"), {"MaGV", "MaQH", "Hoten", "Namsinh", "Nghenghiep", "Hokhau", "TT"});
    // A running number inside each department. A key met for the first time starts at 0, so the ++
    // in front gives the first teacher of a department the number 1.
    QHash<QString, int> order;
    QHash<QString, QString> unitNames;
    for (const data::UnitDef &u : data::units())
        unitNames.insert(QString::fromLatin1(u.code), QString::fromUtf8(u.name));
    for (int t = 0; t < m.teachers.size(); ++t) {
        const Teacher &te = m.teachers.at(t);
        Rng r = rng("teacher-record", std::uint64_t(t));
        const QString full = te.p.holot + QLatin1Char(' ') + te.p.ten;
        // The address is built from the unaccented name, and the last three characters of the code
        // are added so that teachers with the same name get different addresses when those
        // characters differ.
        const QString email = names::ascii(te.p.ten) + QLatin1Char('.') + names::ascii(te.p.holot.section(QLatin1Char(' '), 0, 0))
                              + te.code.right(3) + QStringLiteral("@cadmostel.edu.vn");
        // The teacher's field is the department's name without the words for "department" in
        // front. "Bộ môn Toán" gives "Toán"; a name without that prefix comes back whole, because
        // section() then has only one piece to return.
        const QString field = unitNames.value(te.dept).section(QStringLiteral("Bộ môn "), -1);
        // The values stand in the order of the column list above, and nothing but position ties
        // them together, so a new column must be added at the same place in both. Some draws
        // happen only when a chance succeeds; this shifts later draws for the same teacher but
        // does not reach another teacher, who has a separate stream.
        teachers.add({te.code, te.dept, ++order[te.dept], te.maso, te.p.holot, te.p.ten, full, te.p.ten, te.p.gender, te.p.birth,
                      dmy(te.p.birth), names::provinceName(te.p.born), te.p.home.province, te.p.homeAddress,
                      names::address(r, names::Place{QStringLiteral("Hà Nội"), QStringLiteral("Quận Cầu Giấy"), QStringLiteral("Phường Nghĩa Đô")}),
                      te.p.phone, email, field, QStringLiteral("VN"), te.p.ethnic, te.p.religion, opt(te.title), te.degree,
                      te.position, te.p.family, opt(te.p.youthUnion), r.chance(0.4) ? QVariant(te.p.birth.addYears(r.range(24, 35))) : QVariant(),
                      te.p.idNumber, te.p.idDate, QStringLiteral("Cục Cảnh sát quản lý hành chính về trật tự xã hội"),
                      QStringLiteral("1") + r.digits(12), 0, opt(te.visiting)});
        // The career is reckoned from the birth year: study starts at 22 to 25 and lasts two to
        // six years. The second entry has no end year, which marks it as the present post.
        const int start = te.p.birth.year() + r.range(22, 25);
        work.add({te.code, start, start + r.range(2, 6), QStringLiteral("Học cao học"), QStringLiteral("Trường Đại học Bách khoa Hà Nội"),
                  QVariant(), 1});
        work.add({te.code, start + r.range(3, 7), QVariant(), QStringLiteral("Giảng dạy"), QStringLiteral("Trường Đại học Cadmostel"),
                  QStringLiteral("Giảng viên"), 2});
        if (r.chance(0.7)) {
            // Gender is 0 or 1, with 1 for a woman, so one minus it gives the spouse's. The same
            // value then chooses between the codes for wife and husband.
            const int spouse = 1 - te.p.gender;
            const names::Person p = names::person(r, spouse);
            // The spouse is born within four years of the teacher on either side and shares the
            // home address.
            kin.add({te.code, spouse ? QStringLiteral("VO") : QStringLiteral("CHONG"), p.holot + QLatin1Char(' ') + p.ten,
                     QString::number(te.p.birth.year() + r.range(-4, 4)), names::occupation(r), te.p.homeAddress, 1});
        }
    }
    done(QStringLiteral("Giaovien"), teachers);
    done(QStringLiteral("QTCongtacGV"), work);
    done(QStringLiteral("QuanheGDGV"), kin);
}

void Writer::classes()
{
    Bulk lop(c, QStringLiteral("Lop"), {"MaL", "Tenlop", "Soluong", "Ma_L", "MaGV", "GVCN", "MaNG", "Tuyensinh", "TT", "DangkyCN"});
    for (const Klass &cl : m.classes) {
        // A class without an adviser has a negative index. Both the code and the name must test
        // for it before the teacher is looked up.
        const QVariant adviser = cl.adviser >= 0 ? QVariant(m.teachers.at(cl.adviser).code) : QVariant();
        const QString name = cl.adviser >= 0 ? m.teachers.at(cl.adviser).p.holot + QLatin1Char(' ') + m.teachers.at(cl.adviser).p.ten
                                             : QString(QLatin1String(""));
        // The class editor stores 50 as the class size on every save.
        lop.add({cl.code, cl.name, 50, cl.instCode, adviser, name, m.majors.at(cl.major).code, cl.admission ? 1 : 0,
                 cl.admission ? QVariant() : QVariant(cl.order), 0});
    }
    done(QStringLiteral("Lop"), lop);

    Bulk frame(c, QStringLiteral("CTDTLop"),
               {"MaL", "MaHP", "MaCN", "Hocky", "Sotinchi", "SotinchiLT", "SotinchiTH", "Dieukien", "MaNHPTC", "Tienquyet", "Hoctruoc",
                "Songhanh", "ID", "MaHK", "Khongtinhdiem"});
    Bulk groups(c, QStringLiteral("NhomHPTCLop"), {"MaL", "MaNHPTC", "Dieukienchon", "SoTCchon", "TT"});
    for (const Klass &cl : m.classes) {
        // Admission classes only hold students until they are placed, so they have no curriculum
        // of their own.
        if (cl.admission)
            continue;
        const Major &mj = m.majors.at(cl.major);
        // A class counts its years from its intake's, a master's class from the cohort's first year.
        const int base = mj.level == QLatin1Char('T') ? m.intakes.at(cl.intake).year % 100 : cl.code.mid(1, 2).toInt();
        // Each class gets its own copy of its major's plan with the terms counted from its own
        // start. With a base of 22, the plan's term 3 becomes "231", where the major's own plan
        // has "111".
        curriculum(frame, groups, cl.code, mj, base);
    }
    done(QStringLiteral("CTDTLop"), frame);
    done(QStringLiteral("NhomHPTCLop"), groups);
}

void Writer::students()
{
    // One row carries the student's whole record, from entrance marks to diploma. The list must
    // stay in step with the values built in the loop below: the two are matched by position, so a
    // column put in at one place alone would shift all the values behind it.
    Bulk sv(c, QStringLiteral("Sinhvien"),
            {"MaSV", "MaL", "TT", "MaHKdau", "Maso", "Holot", "Ten", "Gioitinh", "Ngaysinh", "Ngaysinh2", "Noisinh",
             "Nguyenquan", "Hokhau", "Diachi", "Dienthoai", "MaDT", "MaTG", "MaKV", "MaDTCS", "MaDCS", "MaTPGD",
             "TrinhdoVH", "NgayDoanTN", "NgayDangCS", "SoCMND", "NgaycapCMND", "NoicapCMND", "Sotaikhoan", "Tuoidoi",
             "Tuoidang", "Tuoidoan", "SBDThiDH", "Mon1", "Mon2", "Mon3", "DiemUT", "Thuong", "Tong", "HotenBo",
             "NghenghiepBo", "HotenMe", "NghenghiepMe", "Ngaytamtru", "Hinhthuctamtru", "Diachitamtru",
             "Dienthoaitamtru", "Chunhatamtru", "DTBTL", "DTBTLBon", "SotinchiTL", "DiemRLTL", "Totnghiep",
             "Hangtotnghiep", "QD", "NgaykyQD", "NguoikyQD", "Sohieu", "Ngayky", "Nguoiky", "Sovaoso", "Email",
             "Tinhtrang", "MaCNG", "TrinhdoNN", "Coquancongtac", "Chucvucongtac", "TruongdaotaoDH", "NganhdaotaoDH",
             "HedaotaoDH", "NamtotnghiepDH", "XeploaitotnghiepDH", "QDTrungtuyen", "MaQT", "MaHKTN"});
    // Indexed by the graduation class, 1 for the best. Place 0 holds a null string, which opt()
    // turns into NULL, and value() gives the same for a number outside the list.
    static const QStringList grades{QString(), QStringLiteral("Xuất sắc"), QStringLiteral("Giỏi"), QStringLiteral("Khá"),
                                    QStringLiteral("T.bình khá"), QStringLiteral("Trung bình")};
    static const QStringList employers{QStringLiteral("Công ty Cổ phần FPT"), QStringLiteral("Ngân hàng TMCP Ngoại thương Việt Nam"),
                                       QStringLiteral("Tập đoàn Viettel"), QStringLiteral("Sở Kế hoạch và Đầu tư Hà Nội"),
                                       QStringLiteral("Trường THPT Chu Văn An"), QStringLiteral("Công ty TNHH Samsung Electronics Việt Nam"),
                                       QStringLiteral("Tổng công ty Điện lực miền Bắc"), QStringLiteral("Công ty Cổ phần Vinamilk")};
    // Last year's graduates were decided at the start of the school year.
    const int year = 2000 + m.cal.currentYear;
    // The day of the graduation decision, at the start of the current school year. records() gives
    // the graduation event the same day, and the two have to be changed together.
    const QDate decision(year, 8, 20);
    for (int st : studentOrder) {
        const Student &s = m.students.at(st);
        const Klass &cl = m.classes.at(s.klass);
        const Intake &in = m.intakes.at(cl.intake);
        const bool master = in.level == QLatin1Char('T');
        Rng r = rng("student-record", std::uint64_t(st));
        const Family f = family(st);
        const QVector<Residence> res = residences(st);
        // The last stay is the current one, since residences() lists them by time. With no stay an
        // empty Residence is used, and its fields turn into NULL below.
        const Residence latest = res.isEmpty() ? Residence() : res.last();
        // Entrance examination: three subjects in quarter points and the priority points.
        double mon[3];
        // The mark is drawn around the student's ability, held between 1 and 10, then rounded to
        // quarters: 7.37 times 4 is 29.48, rounds to 29 and gives 7.25. Both bounds are themselves
        // quarter points, so rounding cannot leave the range. Master's students draw too, though
        // their marks are stored as NULL.
        for (double &x : mon)
            x = std::round(qBound(1.0, r.normal(s.ability + 0.6, 1.0), 10.0) * 4.0) / 4.0;
        // The category is kept as text with leading zeros and read as a number here, so "05"
        // counts as category 5.
        const double priority = priorityPoints(s.region, s.priority.toInt());
        const bool graduated = s.status == Status::Graduated;
        const QString yyStart = in.code.mid(1, 2);
        // Follows the column list. Entrance marks, priority and total belong to undergraduates and
        // are NULL for master's students, whose earlier degree and employer fill the later columns
        // instead. The total is the sum of the three marks and the priority: 7.25 + 6.5 + 8 + 0.75
        // = 22.5. Graduation columns are filled only for graduates, and the credits only when
        // there is a cumulative average. Age and years of membership are plain differences of
        // years.
        QVariantList row{s.code, cl.code, s.serial,
                         (master ? QString::number(in.year % 100) : yyStart) + QStringLiteral("1"), s.maso, s.p.holot, s.p.ten,
                         s.p.gender, s.p.birth, dmy(s.p.birth), names::provinceName(s.p.born), s.p.home.province,
                         s.p.homeAddress, s.p.address, s.p.phone, s.p.ethnic, s.p.religion, s.region, s.priority, opt(s.policy),
                         s.p.family, QStringLiteral("12/12"), opt(s.p.youthUnion), opt(s.p.party), s.p.idNumber, s.p.idDate,
                         QStringLiteral("Cục Cảnh sát quản lý hành chính về trật tự xã hội"),
                         r.chance(0.4) ? QVariant(QStringLiteral("1") + r.digits(12)) : QVariant(),
                         m.cal.referenceYear() - s.p.birth.year(),
                         s.p.party.isValid() ? QVariant(m.cal.referenceYear() - s.p.party.year()) : QVariant(),
                         s.p.youthUnion.isValid() ? QVariant(m.cal.referenceYear() - s.p.youthUnion.year()) : QVariant(),
                         master ? QVariant() : QVariant(pad(r.range(1, 64), 2) + r.digits(6)),
                         master ? QVariant() : QVariant(mon[0]), master ? QVariant() : QVariant(mon[1]),
                         master ? QVariant() : QVariant(mon[2]), master ? QVariant() : QVariant(priority),
                         master ? QVariant() : QVariant(0), master ? QVariant() : QVariant(mon[0] + mon[1] + mon[2] + priority),
                         f.father, f.fatherJob, f.mother, f.motherJob, opt(latest.day),
                         latest.kind.isEmpty() ? QVariant()
                                               : QVariant(latest.kind == QLatin1String("KTX") ? QStringLiteral("Ký túc xá")
                                                                                              : QStringLiteral("Nhà trọ")),
                         opt(latest.address), opt(latest.phone), opt(latest.landlord), num(s.dtbtl), num(s.dtbtlBon, 2),
                         hasGrade(s.dtbtl) ? QVariant(double(s.creditsTL)) : QVariant(), num(s.conductTL), graduated ? 1 : 0,
                         graduated ? opt(grades.value(s.graduationClass)) : QVariant(),
                         graduated ? QVariant(QStringLiteral("%1/QĐ-CDM").arg(1500 + s.klass)) : QVariant(),
                         graduated ? QVariant(decision) : QVariant(),
                         graduated ? QVariant(QStringLiteral("PGS.TS. Nguyễn Văn Hùng")) : QVariant(),
                         graduated ? QVariant(QString::number(s.diplomaSerial)) : QVariant(),
                         graduated ? QVariant(decision.addDays(10)) : QVariant(),
                         graduated ? QVariant(QStringLiteral("PGS.TS. Nguyễn Văn Hùng")) : QVariant(),
                         graduated ? QVariant(QStringLiteral("%1/%2").arg(year).arg(s.diplomaSerial, 5, 10, QLatin1Char('0'))) : QVariant(),
                         s.maso.toLower() + QStringLiteral("@sv.cadmostel.edu.vn"), int(s.status), opt(s.specialisation),
                         master ? QVariant(r.chance(0.6) ? QStringLiteral("B1") : QStringLiteral("B2")) : QVariant(),
                         master ? QVariant(employers.at(r.below(int(employers.size())))) : QVariant(),
                         master ? QVariant(r.chance(0.7) ? QStringLiteral("Chuyên viên") : QStringLiteral("Trưởng phòng")) : QVariant(),
                         master ? QVariant(r.chance(0.5) ? QStringLiteral("Trường Đại học Cadmostel") : QStringLiteral("Trường Đại học Kinh tế Quốc dân"))
                                : QVariant(),
                         master ? QVariant(QString::fromUtf8(m.majors.at(cl.major).def->name)) : QVariant(),
                         master ? QVariant(QStringLiteral("Chính quy")) : QVariant(),
                         master ? QVariant(QString::number(in.year - r.range(1, 8))) : QVariant(),
                         master ? QVariant(r.chance(0.6) ? QStringLiteral("Khá") : QStringLiteral("Giỏi")) : QVariant(),
                         master ? QVariant(QStringLiteral("%1/QĐ-CDM ngày %2").arg(800 + in.year % 100).arg(dmy(opening(in).addDays(-20))))
                                : QVariant(),
                         s.nationality, graduated ? QVariant(s.lastTerm) : QVariant()};
        sv.add(row);
    }
    done(QStringLiteral("Sinhvien"), sv);
}

// Writes the history around each student: events, relatives, work, stays, awards and disciplines.
// It runs after students(), as the rows point to the student codes. Master's students receive only
// part of it here; masterRecords() adds the rest.
void Writer::records()
{
    Bulk history(c, QStringLiteral("QTHoctap"),
                 {"MaSV", "Thoigian", "Noidung", "Lop", "Ghichu", "Quyetdinh", "Ngaybatdau", "Ngayketthuc", "Lydo", "MaHKbatdau"});
    Bulk kin(c, QStringLiteral("QuanheGD"), {"MaSV", "MaQH", "Hoten", "Namsinh", "Nghenghiep", "Hokhau", "TT"});
    Bulk work(c, QStringLiteral("QTCongtac"), {"MaSV", "Tunam", "Dennam", "Lamgi", "Odau", "Chucvu", "TT"});
    Bulk stay(c, QStringLiteral("QTTamtru"), {"MaSV", "Ngay", "MaHTTT", "Diachi", "Dienthoai", "Chunha", "TT"});
    Bulk awards(c, QStringLiteral("QTKhenthuong"), {"MaSV", "MaHK", "MaHTKT", "Lydo", "Quyetdinh", "Ngay", "TT"});
    Bulk punish(c, QStringLiteral("QTKyluat"), {"MaSV", "MaHK", "MaHTKL", "Lydo", "Quyetdinh", "Tungay", "Denngay", "TT"});
    // Puts one event into the history with its optional parts turned to NULL, so the callers below
    // can give {} for whatever does not apply to them.
    const auto event = [&](const Student &s, const QDateTime &when, const QString &what, const QString &decision,
                           const QDate &from, const QDate &to, const QString &reason, const QString &term) {
        history.add({s.code, when, what, QString(QLatin1String("")), m.classes.at(s.klass).name, opt(decision), opt(from), opt(to),
                     opt(reason), opt(term)});
    };
    for (int st : studentOrder) {
        const Student &s = m.students.at(st);
        const Klass &cl = m.classes.at(s.klass);
        const QDate start = opening(m.intakes.at(cl.intake));
        // Every student starts with an enrolment event ten days before the opening. The time is
        // given in UTC, so the stored value does not depend on the time zone of the machine that
        // runs the generator.
        event(s, QDateTime(start.addDays(-10), QTime(8, 0), Qt::UTC), QStringLiteral("Nhập mới"), {}, {}, {}, {}, {});
        if (s.status == Status::Dropped) {
            const Term &t = m.sectionTermAt(s.dropAt);
            // The decision number comes from the student's index and stays between 300 and 699:
            // index 450 gives 350. Leave and discipline decisions use the same method with other
            // bases.
            event(s, QDateTime(t.start.addDays(-7), QTime(9, 0), Qt::UTC), QStringLiteral("Thôi học"),
                  QStringLiteral("%1/QĐ-CDM").arg(300 + st % 400), t.start, {}, QStringLiteral("Hoàn cảnh gia đình khó khăn"), t.code);
        } else if (s.status == Status::OnLeave) {
            // Leave is dated to the current term. It begins with the term and lasts a full year,
            // ending on the day before its anniversary.
            const Term &t = m.sectionTermAt(m.cal.currentTermIndex);
            event(s, QDateTime(t.start.addDays(-7), QTime(9, 0), Qt::UTC), QStringLiteral("Tạm nghỉ học"),
                  QStringLiteral("%1/QĐ-CDM").arg(700 + st % 200), t.start, t.start.addYears(1).addDays(-1),
                  QStringLiteral("Nghỉ ốm dài ngày"), t.code);
        } else if (s.status == Status::Graduated) {
            // The number is built from the class, so classmates graduate under one decision, and
            // it equals the number that students() wrote into the student row.
            event(s, QDateTime(QDate(2000 + m.cal.currentYear, 8, 20), QTime(10, 0), Qt::UTC), QStringLiteral("Tốt nghiệp"),
                  QStringLiteral("%1/QĐ-CDM").arg(1500 + s.klass), {}, {}, {}, {});
        }
        if (m.majors.at(cl.major).level == QLatin1Char('T')) {
            Rng r = rng("work", std::uint64_t(st));
            const int from = m.intakes.at(cl.intake).year - r.range(3, 10);
            work.add({s.code, from, QVariant(), QStringLiteral("Chuyên viên"), QStringLiteral("Công ty Cổ phần FPT"),
                      QStringLiteral("Nhân viên"), 1});
        } else if (!cl.admission) {
            // The same stream as in students(), so the names, jobs and years here match the
            // parents in the student row. Master's students take the branch above and get their
            // parents in masterRecords(); writing them here as well would double them.
            const Family f = family(st);
            kin.add({s.code, QStringLiteral("BO"), f.father, QString::number(f.fatherYear), f.fatherJob, s.p.homeAddress, 1});
            kin.add({s.code, QStringLiteral("ME"), f.mother, QString::number(f.motherYear), f.motherJob, s.p.homeAddress, 2});
        }
        int tt = 0;
        // Stays are numbered from 1 in time order. A master's student who has stays gets them here
        // too, and masterRecords() steps in only when this list is empty.
        for (const Residence &re : residences(st))
            stay.add({s.code, re.day, re.kind, re.address, opt(re.phone), opt(re.landlord), ++tt});
        // The discipline is dated to the second term of the class, so a class with a single term
        // has nowhere to put it. The size test protects the at(1) below.
        if (s.disciplines > 0 && cl.terms.size() >= 2) {
            const Term &t = m.sectionTermAt(cl.terms.at(1));
            punish.add({s.code, t.code, QStringLiteral("KT"), QStringLiteral("Vi phạm quy chế thi"),
                        QStringLiteral("%1/QĐ-CDM").arg(400 + st % 300), t.end.addDays(-20), t.end.addDays(160), 1});
        }
    }
    // Scholarships of the best students of each term.
    QHash<int, int> awardCount;
    for (const TermSummary &ts : summariesInOrder()) {
        // The test for a grade comes first because an absent one is held as a marker value and
        // means nothing in a comparison. The student then needs an average of at least 8.5 and a
        // conduct mark of at least 80.
        if (!hasGrade(ts.dtb) || ts.dtb < 8.5f || ts.conduct < 80)
            continue;
        const Term &t = m.sectionTermAt(ts.term);
        // The number counts this student's awards so far. Summaries come by student and then by
        // term, so it rises with time. The decision number hangs on the term, which puts a term's
        // scholarships under one decision.
        awards.add({m.students.at(ts.student).code, t.code, QStringLiteral("HB"),
                    QStringLiteral("Đạt học bổng khuyến khích học tập học kỳ %1 năm học %2").arg(t.number).arg(t.schoolYear()),
                    QStringLiteral("%1/QĐ-CDM").arg(200 + ts.term), t.end.addDays(30), ++awardCount[ts.student]});
    }
    done(QStringLiteral("QTHoctap"), history);
    done(QStringLiteral("QuanheGD"), kin);
    done(QStringLiteral("QTCongtac"), work);
    done(QStringLiteral("QTTamtru"), stay);
    done(QStringLiteral("QTKhenthuong"), awards);
    done(QStringLiteral("QTKyluat"), punish);
}

// A small portrait in a background of one of a few colours: the same bytes
// for the same variant.
static QByteArray portrait(int variant)
{
    static const QColor backgrounds[] = {QColor(0x9f, 0xc5, 0xe8), QColor(0xd9, 0xea, 0xd3), QColor(0xf4, 0xcc, 0xcc),
                                         QColor(0xff, 0xf2, 0xcc), QColor(0xd9, 0xd2, 0xe9), QColor(0xe6, 0xe6, 0xe6)};
    // The background is the variant modulo six and the tie colour depends on the variant divided
    // by six, so there are twelve different pictures. Variant 7 has the second background and the
    // red tie. The variant must not be negative, or the array index would be too.
    const int n = int(std::size(backgrounds));
    QImage img(90, 120, QImage::Format_RGB32);
    img.fill(backgrounds[variant % n]);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0x4a, 0x5c));
    p.drawEllipse(QRect(26, 18, 38, 44));                          // head
    // Angles of QPainter are in sixteenths of a degree, so 180 * 16 is a half turn. Starting at 0
    // it gives the upper half of the ellipse, closed by a straight line below.
    p.drawChord(QRect(8, 70, 74, 90), 0, 180 * 16);                 // shoulders
    p.setBrush(variant / n % 2 ? QColor(0xb0, 0x30, 0x30) : QColor(0x20, 0x40, 0x80));
    p.drawPolygon(QPolygon({QPoint(45, 80), QPoint(40, 120), QPoint(50, 120)})); // tie
    // The painter has to finish before the image is saved, as drawing on a QImage ends with end().
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 85);
    return bytes;
}

// Master's students get a full record: their parents, a residence, and for
// the first of each class an award and a discipline; every one a photo.
void Writer::masterRecords()
{
    // These are the tables records() has already written to. The rows below are chosen so that
    // they do not repeat what is there, and the reports use longer labels to keep the two passes
    // apart.
    Bulk kin(c, QStringLiteral("QuanheGD"), {"MaSV", "MaQH", "Hoten", "Namsinh", "Nghenghiep", "Hokhau", "TT"});
    Bulk stay(c, QStringLiteral("QTTamtru"), {"MaSV", "Ngay", "MaHTTT", "Diachi", "Dienthoai", "Chunha", "TT"});
    Bulk awards(c, QStringLiteral("QTKhenthuong"), {"MaSV", "MaHK", "MaHTKT", "Lydo", "Quyetdinh", "Ngay", "TT"});
    Bulk punish(c, QStringLiteral("QTKyluat"), {"MaSV", "MaHK", "MaHTKL", "Lydo", "Quyetdinh", "Tungay", "Denngay", "TT"});
    QStringList masters;
    QSet<int> firstOfClass;
    for (int st : studentOrder) {
        const Student &s = m.students.at(st);
        const Klass &cl = m.classes.at(s.klass);
        if (m.majors.at(cl.major).level != QLatin1Char('T'))
            continue;
        masters << s.code;
        const Family f = family(st);
        kin.add({s.code, QStringLiteral("BO"), f.father, QString::number(f.fatherYear), f.fatherJob, s.p.homeAddress, 1});
        kin.add({s.code, QStringLiteral("ME"), f.mother, QString::number(f.motherYear), f.motherJob, s.p.homeAddress, 2});
        const QDate start = opening(m.intakes.at(cl.intake));
        // residences() is asked again and gives the answer records() had. Only when it was empty
        // is a stay added, so the number 1 is still free for this student. It uses the student's
        // own address and phone and names no landlord.
        if (residences(st).isEmpty())
            stay.add({s.code, start.addDays(3), QStringLiteral("NT"), s.p.address, s.p.phone, QVariant(), 1});
        // Students come in code order, so the one chosen is the first of the class by code. A
        // class without terms is passed over, because the award and the discipline need a term to
        // be dated to.
        if (firstOfClass.contains(s.klass) || cl.terms.isEmpty())
            continue;
        firstOfClass.insert(s.klass);
        const Term &t = m.sectionTermAt(cl.terms.at(0));
        // The number 9 keeps this row away from those of records(), which counts a student's
        // awards from 1. The discipline below does the same.
        awards.add({s.code, t.code, QStringLiteral("GK"), QStringLiteral("Hoàn thành xuất sắc học kỳ %1").arg(t.number),
                    QStringLiteral("%1/QĐ-CDM").arg(600 + s.klass), t.end.addDays(20), 9});
        punish.add({s.code, t.code, QStringLiteral("KT"), QStringLiteral("Nộp tiểu luận muộn"),
                    QStringLiteral("%1/QĐ-CDM").arg(650 + s.klass), t.start.addDays(40), t.start.addDays(70), 9});
    }
    done(QStringLiteral("QuanheGD master's"), kin);
    done(QStringLiteral("QTTamtru master's"), stay);
    done(QStringLiteral("QTKhenthuong master's"), awards);
    done(QStringLiteral("QTKyluat master's"), punish);
    QHash<int, QByteArray> pictures;
    for (int k = 0; k < masters.size(); ++k) {
        // The seed 0 is given so that the hash of a code, and with it the picture, is the same on
        // each run; Qt may otherwise be given a seed that changes from one process to the next.
        // The result lies between 0 and 11, which fits the twelve pictures.
        const int variant = int(qHash(masters.at(k), 0) % 12);
        // A picture is drawn the first time its variant comes up and reused after that, so at most
        // twelve images are painted and compressed however many students there are.
        if (!pictures.contains(variant))
            pictures.insert(variant, portrait(variant));
        c.exec(QStringLiteral("UPDATE Sinhvien SET Hinh_anh = ? WHERE MaSV = ?"), {pictures.value(variant), masters.at(k)});
    }
    done(QStringLiteral("Sinhvien photos"), masters.size());
}

void Writer::sections()
{
    Bulk lhp(c, QStringLiteral("LopHP"),
             {"MaLHP", "Tenlop", "MaHK", "MaHP", "MaGV", "MaDV", "MaKND", "MaCT1", "MaCT2", "MaLLHP", "Hocphi",
              "Soluong", "Dadangky", "LockDK", "LockND", "NhapdiemThiL1", "NhapdiemThiL2", "SoTC", "Tongsotiet",
              "Sotiettuan", "MaLP", "Tuanhoc", "NhapdiemKiemtraL1", "NhapdiemKiemtraL2", "Nhapdiemtungay",
              "Nhapdiemdenngay", "Dongia", "Tonghocphi", "TKB"});
    for (int si : sectionOrder) {
        const Section &s = m.sections.at(si);
        const Course &co = m.courses.at(s.course);
        const Term &t = m.termOf(s);
        // A section of an earlier term is finished. This one flag closes registration and content
        // and marks the grades of both attempts as entered, so the four columns and the two for
        // tests cannot disagree.
        const bool graded = s.term < m.cal.currentTermIndex;
        const int periods = co.periods();
        const int weeks = co.weeks();
        // Practice sections cost a fifth more. With 400000 a credit and 3 credits the total is
        // 1200000, or 1440000 for type "TH". The factor applies to the total only; the fee per
        // credit is stored as it stands.
        const double factor = s.type == QLatin1String("TH") ? 1.2 : 1.0;
        // Grades may be entered from 15 weeks after the start of the term and for 35 days from
        // then. The entry time that studies() writes, 17 weeks and two days after the start, falls
        // inside this window.
        const QDate entryFrom = t.start.addDays(7 * 15);
        // The timetable text the program keeps: the first week's meeting, "T3(7-9)B2.101".
        QVariant tkb;
        if (s.timetabled()) {
            const Slot slot = slotAt(s.slot);
            // The day has parts of six periods, and each part has two halves of three. Part 1,
            // half 0 starts at 1 * 6 + 0 * 3 + 1 = 7, and three periods give "7-9". studies() uses
            // the same sum for the timetable rows, so the text and the rows must change together.
            const int tiet = slot.part * 6 + slot.half * 3 + 1;
            tkb = modTKB::TenThuNgan(t.start.addDays(slot.day)) + QStringLiteral("(%1-%2)").arg(tiet).arg(tiet + periods - 1) +
                  m.rooms.at(s.room).name;
        }
        // The kind decides which of the two formula columns is filled; the other stays NULL.
        // Periods, weeks and the meeting text are NULL for a section that is not in the timetable,
        // and the room type for one without a room.
        lhp.add({s.code, s.name, t.code, co.code, opt(s.teacher, [&](int i) { return teacherCode(i); }), s.dept, s.kind,
                 s.kind == 1 ? QVariant(s.formula) : QVariant(), s.kind == 2 ? QVariant(s.formula) : QVariant(), s.type,
                 s.feePerCredit, s.capacity, s.enrolled, graded ? 1 : 0, graded ? 1 : 0, graded ? 1 : 0, graded ? 1 : 0,
                 co.credits, co.credits * 15, s.timetabled() ? QVariant(periods) : QVariant(),
                 s.room >= 0 ? QVariant(m.rooms.at(s.room).type) : QVariant(),
                 s.timetabled() ? QVariant(QStringLiteral("1-%1").arg(weeks)) : QVariant(), graded ? 1 : 0, graded ? 1 : 0,
                 entryFrom, entryFrom.addDays(35), 80000, qint64(std::llround(s.feePerCredit * co.credits * factor)), tkb});
    }
    done(QStringLiteral("LopHP"), lhp);

    // Exam rooms of the first and second attempt live in two tables of the same shape, whose names
    // and first column end in the attempt's number. Each pass walks the full list and takes its
    // own rooms.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const QString n = QString::number(attempt);
        Bulk rooms(c, QStringLiteral("Phongthi") + n,
                   {QStringLiteral("MaPT") + n, "Phongthi", "Ngay", "Gio", "Phut", "Thoigian", "Tiet", "Sotiet", "MaGV1", "MaGV2",
                    "MaPH", "Ghichu", "MaGVCT"});
        const auto code = [&](int i) { return teacherCode(i); };
        const QVector<int> examOrder = order(int(m.examRooms.size()), [&](int i) { return m.examRooms.at(i).code; });
        for (int ri : examOrder) {
            const ExamRoom &er = m.examRooms.at(ri);
            if (er.attempt != attempt)
                continue;
            // Invigilators, grader and room are all optional. The teachers go through opt() with a
            // lookup that is not called for a negative index, and the room is tested in place.
            rooms.add({er.code, er.name, er.day, er.hour, er.minute, er.minutes, er.tiet, er.sotiet, opt(er.invigilator1, code),
                       opt(er.invigilator2, code), er.room >= 0 ? QVariant(m.rooms.at(er.room).code) : QVariant(), QVariant(),
                       opt(er.grader, code)});
        }
        done(QStringLiteral("Phongthi") + n, rooms);
    }
}

// Writes the study results: requests, enrolments, marks, results, summaries, absences and the
// timetable. Students and sections must be stored already. Each block sorts its own rows by the
// leading columns of its table through the rank vectors, because the model does not keep them in
// that order.
void Writer::studies()
{
    // The four-point grade and the letter are worked out from the ten-point grade as the row is
    // written, so they cannot drift from it. Without a grade both are NULL.
    const auto bon = [](float g) { return hasGrade(g) ? QVariant(double(gradeBon(g))) : QVariant(); };
    const auto letter = [](float g) { return hasGrade(g) ? QVariant(gradeLetter(g)) : QVariant(); };
    const auto roomCode = [&](int i) { return m.examRooms.at(i).code; };

    // Enrolments by student, then section.
    QVector<int> byStudent = indexes(m.enrolments.size());
    std::sort(byStudent.begin(), byStudent.end(), [&](int a, int b) {
        const Enrolment &x = m.enrolments.at(a), &y = m.enrolments.at(b);
        if (x.student != y.student)
            return studentRank.at(x.student) < studentRank.at(y.student);
        return sectionRank.at(x.section) < sectionRank.at(y.section);
    });

    // Registrations of the current term: those moved into their sections and a
    // few still waiting.
    struct Request {
        int student, section;
        QDateTime when;
        // 1 when the request has become an enrolment, 0 while it waits. It goes into the Capnhat
        // column as it is.
        int moved;
    };
    QVector<Request> wanted;
    // The student and section pairs that are already enrolled. The waiting requests below are
    // checked against it, since a second request for the same pair would repeat the student and
    // section of a row already planned.
    QSet<QPair<int, int>> taken;
    for (const Enrolment &e : m.enrolments)
        if (m.sections.at(e.section).term == m.cal.currentTermIndex) {
            wanted << Request{e.student, e.section, e.registered, 1};
            taken.insert({e.student, e.section});
        }
    // The current sections of each department in code order. A fixed order matters, because a
    // waiting student picks by position in this list.
    QHash<QString, QVector<int>> currentOfDept;
    for (int si : sectionOrder)
        if (m.sections.at(si).term == m.cal.currentTermIndex)
            currentOfDept[m.sections.at(si).dept] << si;
    for (int st = 0; st < m.students.size(); ++st) {
        Rng r = rng("waiting", std::uint64_t(st));
        // One student in a hundred is drawn, before the tests on status and class, so fewer than
        // that end up waiting. A student has at most one waiting request, as the loop makes a
        // single pick.
        if (!r.chance(0.01))
            continue;
        const Student &stu = m.students.at(st);
        if (stu.status != Status::Studying || m.classes.at(stu.klass).admission)
            continue;
        // The student chooses among the sections of the main department of the major. A department
        // with none this term leaves nothing to draw from, and below() must not be called with 0.
        const QVector<int> options = currentOfDept.value(QString::fromLatin1(m.majors.at(m.classes.at(stu.klass).major).def->primary));
        if (options.isEmpty())
            continue;
        const int si = options.at(r.below(int(options.size())));
        if (taken.contains({st, si}))
            continue;
        wanted << Request{st, si, QDateTime(m.termOf(m.sections.at(si)).start.addDays(3), QTime(r.range(8, 20), r.below(60)), Qt::UTC), 0};
    }
    // The waiting requests were added behind the enrolled ones, so the whole list is sorted once
    // more before it is written.
    std::sort(wanted.begin(), wanted.end(), [&](const Request &x, const Request &y) {
        if (x.student != y.student)
            return studentRank.at(x.student) < studentRank.at(y.student);
        return sectionRank.at(x.section) < sectionRank.at(y.section);
    });
    Bulk requests(c, QStringLiteral("Dangkyhoc"), {"MaSV", "MaLHP", "Thoidiem", "Capnhat", "MaHK"});
    for (const Request &rq : wanted) {
        const Section &s = m.sections.at(rq.section);
        requests.add({m.students.at(rq.student).code, s.code, rq.when, rq.moved, m.termOf(s).code});
    }
    done(QStringLiteral("Dangkyhoc"), requests);

    Bulk enrol(c, QStringLiteral("SinhvienLopHP"),
               {"MaSV", "MaLHP", "Thoidiem", "Dangkymoi", "TT", "MaCVSV", "CT1", "CT2", "DHP1", "DHP2", "DHP", "DHPBon", "DHPChu",
                "HocphiPhainop", "HocphiMiengiam", "HocphiDanop", "HocphiConlai", "Hocphi", "Sotietnghi", "ThiL1", "ThiL2",
                "MaPT1", "MaPT2", "TTPT1", "TTPT2", "DaThiL1", "DaThiL2"});
    for (int ei : byStudent) {
        const Enrolment &e = m.enrolments.at(ei);
        const Section &s = m.sections.at(e.section);
        const bool current = s.term == m.cal.currentTermIndex;
        // The fee is split so that the parts add up: with a fee of 1200000, a waiver of 300000 and
        // 500000 paid, 900000 is due and 400000 is left. Absences are NULL in the running term,
        // where they are not final. Seats are stored only with a room, and the last two flags tell
        // whether there is a grade of each attempt.
        enrol.add({m.students.at(e.student).code, s.code, e.registered, e.first ? 1 : 0, e.tt,
                   e.tt == 1 ? QVariant(QStringLiteral("LT")) : QVariant(), num(e.ct1), num(e.ct2), num(e.dhp1), num(e.dhp2),
                   num(e.dhp), bon(e.dhp), letter(e.dhp), e.fee - e.waiver, e.waiver, e.paid, e.fee - e.waiver - e.paid, e.fee,
                   current ? QVariant() : QVariant(e.absences), e.thi1 ? 1 : 0, e.thi2 ? 1 : 0, opt(e.room1, roomCode),
                   opt(e.room2, roomCode), e.room1 >= 0 ? QVariant(e.seat1) : QVariant(),
                   e.room2 >= 0 ? QVariant(e.seat2) : QVariant(), hasGrade(e.ct1) ? 1 : 0, hasGrade(e.ct2) ? 1 : 0});
    }
    done(QStringLiteral("SinhvienLopHP"), enrol);

    // Marks by section, then student.
    for (int kind = 1; kind <= 2; ++kind) {
        const QString table = QStringLiteral("KetquaLopHP%1").arg(kind);
        // The two kinds of section keep different marks. Kind 1 has two component marks, kind 2
        // has three and their weighted average. The value lists below must follow the column list
        // of their kind.
        Bulk marks(c, table,
                   kind == 1 ? QStringList{"MaLHP", "MaSV", "C01", "C02", "CT1", "CT2", "DHP1", "DHP2", "DHP", "DHPBon", "DHPChu"}
                             : QStringList{"MaLHP", "MaSV", "C11", "C12", "C21", "TBHS", "CT1", "CT2", "DHP1", "DHP2", "DHP",
                                           "DHPBon", "DHPChu"});
        for (int si : sectionOrder) {
            const Section &s = m.sections.at(si);
            // A section belongs to the table of its kind, and the current term has no marks yet.
            if (s.kind != kind || s.term == m.cal.currentTermIndex)
                continue;
            // A copy, since the section in the model cannot be sorted in place. Each entry is an
            // index into the enrolments, not a student, so the comparison goes through the
            // enrolment to the student's rank.
            QVector<int> list = s.enrolments;
            std::sort(list.begin(), list.end(), [&](int a, int b) {
                return studentRank.at(m.enrolments.at(a).student) < studentRank.at(m.enrolments.at(b).student);
            });
            for (int ei : list) {
                const Enrolment &e = m.enrolments.at(ei);
                const QString sv = m.students.at(e.student).code;
                if (kind == 2)
                    marks.add({s.code, sv, num(e.c[0]), num(e.c[1]), num(e.c[2]), num(e.tbhs), num(e.ct1), num(e.ct2),
                               num(e.dhp1), num(e.dhp2), num(e.dhp), bon(e.dhp), letter(e.dhp)});
                else
                    marks.add({s.code, sv, num(e.c[0]), num(e.c[1]), num(e.ct1), num(e.ct2), num(e.dhp1), num(e.dhp2), num(e.dhp),
                               bon(e.dhp), letter(e.dhp)});
            }
        }
        done(table, marks);
    }

    Bulk entered(c, QStringLiteral("Nhapdiem"), {"MaLHP", "MaUser", "Thoigian"});
    for (int si : sectionOrder) {
        const Section &s = m.sections.at(si);
        // Only a finished section with students has had its grades entered. An empty one gets no
        // entry, as there was nothing to type in.
        if (s.term < m.cal.currentTermIndex && !s.enrolments.isEmpty())
            entered.add({s.code, QStringLiteral("admin"), QDateTime(m.termOf(s).start.addDays(7 * 17 + 2), QTime(16, 30), Qt::UTC)});
    }
    done(QStringLiteral("Nhapdiem"), entered);

    Bulk results(c, QStringLiteral("Ketqua"), {"MaSV", "MaHP", "DHP", "DHPBon", "DHPChu", "MaLHP", "Loai", "Ghichu", "MaHK"});
    QVector<int> resultOrder = indexes(m.results.size());
    std::sort(resultOrder.begin(), resultOrder.end(), [&](int a, int b) {
        const Result &x = m.results.at(a), &y = m.results.at(b);
        if (x.student != y.student)
            return studentRank.at(x.student) < studentRank.at(y.student);
        return m.courses.at(x.course).code < m.courses.at(y.course).code;
    });
    for (int ri : resultOrder) {
        const Result &res = m.results.at(ri);
        const bool exempt = res.kind == 1;
        // An exempt course shows the letter "M" and has no four-point grade. For the others the
        // grade is converted without a test, so such a result must carry one. The section code is
        // reached from the result through its enrolment and is NULL when the result did not come
        // from a section.
        results.add({m.students.at(res.student).code, m.courses.at(res.course).code, num(res.dhp),
                     exempt ? QVariant() : QVariant(double(gradeBon(res.dhp))),
                     exempt ? QStringLiteral("M") : gradeLetter(res.dhp),
                     res.enrolment >= 0 ? QVariant(m.sections.at(m.enrolments.at(res.enrolment).section).code) : QVariant(),
                     res.kind, opt(res.note), res.termCode});
    }
    done(QStringLiteral("Ketqua"), results);

    Bulk terms(c, QStringLiteral("TongketHK"),
               {"MaSV", "MaHK", "DTB", "DTBBon", "DTBTL", "DTBTLBon", "SotinchiTL", "DTBHB", "DiemRL", "KQxetHV", "SttHK",
                "XHhoc", "MaCVSV", "SolanCC", "SotinchiMin", "SotinchiMax", "Miengiam"});
    Bulk years(c, QStringLiteral("TongketNH"),
               {"MaSV", "MaNH", "DTBHB", "DiemRL", "DiemRLTL", "DTB1", "DTB2", "DTB", "DTBBon"});
    // Gathers the two main terms of a school year. Averages start at the marker for no grade;
    // conduct starts at 0, which is read further down as not given.
    struct Year {
        float dtb[2] = {kNoGrade, kNoGrade};
        float bon[2] = {kNoGrade, kNoGrade};
        int conduct[2] = {0, 0};
    };
    // A QMap walks its keys in order, here by student rank and then by year. The rows therefore
    // leave in key order, and the running conduct average below meets a student's years from first
    // to last.
    QMap<QPair<int, int>, Year> byYear; // (student rank, year)
    const auto exemption = [&](int st) {
        const int percent = m.students.at(st).waiverPercent;
        return percent ? QVariant(percent) : QVariant();
    };
    for (const TermSummary &ts : summariesInOrder()) {
        const Term &t = m.sectionTermAt(ts.term);
        terms.add({m.students.at(ts.student).code, t.code, num(ts.dtb), num(ts.dtbBon, 2), num(ts.dtbtl), num(ts.dtbtlBon, 2),
                   double(ts.credits), num(ts.dtb), ts.conduct, opt(ts.standing), ts.ordinal,
                   ts.classification ? QVariant(ts.classification) : QVariant(), opt(ts.role), ts.warnings, 14, 25,
                   exemption(ts.student)});
        Year &y = byYear[{studentRank.at(ts.student), t.year}];
        // The term's number picks the slot, so a summary must belong to term 1 or 2; the arrays
        // have no third place.
        y.dtb[t.number - 1] = ts.dtb;
        y.bon[t.number - 1] = ts.dtbBon;
        y.conduct[t.number - 1] = ts.conduct;
    }
    // For each student, the sum of the yearly conduct averages and the number of years in it. It
    // gives the cumulative mark up to the year being written.
    QHash<int, QPair<double, int>> conductSoFar;
    for (auto it = byYear.cbegin(); it != byYear.cend(); ++it) {
        const Year &y = it.value();
        double sum = 0, bon = 0, conduct = 0;
        int n = 0, cn = 0;
        for (int k = 0; k < 2; ++k) {
            // The year is averaged over the terms that have a grade: 7.0 and 8.0 give 7.5, while a
            // single term of 7.0 gives 7.0 and not 3.5.
            if (hasGrade(y.dtb[k])) {
                sum += y.dtb[k];
                bon += hasGrade(y.bon[k]) ? y.bon[k] : 0;
                ++n;
            }
            if (y.conduct[k]) {
                conduct += y.conduct[k];
                ++cn;
            }
        }
        // A year with neither grades nor conduct would be a row of NULLs, so it is left out.
        if (n == 0 && cn == 0)
            continue;
        const float dtb = n ? round1(float(sum / n)) : kNoGrade;
        const float rl = cn ? round1(float(conduct / cn)) : kNoGrade;
        auto &soFar = conductSoFar[it.key().first];
        if (cn) {
            // The unrounded average is added, so rounding errors do not pile up over the years.
            // Years of 80 and 85 give 82.5 in the second year's row. A year without conduct is not
            // counted, so it does not pull the mark down.
            soFar.first += conduct / cn;
            soFar.second += 1;
        }
        years.add({m.students.at(studentOrder.at(it.key().first)).code, pad(it.key().second, 2), num(dtb), num(rl),
                   soFar.second ? num(round1(float(soFar.first / soFar.second))) : QVariant(), num(y.dtb[0]), num(y.dtb[1]),
                   num(dtb), n ? num(float(bon / n), 2) : QVariant()});
    }
    // The current term has no summaries yet; its exemptions are entered ahead.
    QSet<int> enrolledNow;
    for (const Enrolment &e : m.enrolments)
        if (m.sections.at(e.section).term == m.cal.currentTermIndex)
            enrolledNow.insert(e.student);
    const QString current = m.cal.currentTerm();
    // Only students with a waiver who are enrolled now get such a row. It holds the exemption, no
    // warnings and the two credit limits, with the averages and standing left NULL. It goes into
    // the same inserter as the finished terms, which is why that one is closed only after this
    // loop.
    for (int st : studentOrder)
        if (m.students.at(st).waiverPercent != 0 && enrolledNow.contains(st))
            terms.add({m.students.at(st).code, current, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                       QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 0, 14, 25, exemption(st)});
    done(QStringLiteral("TongketHK"), terms);
    done(QStringLiteral("TongketNH"), years);

    Bulk absent(c, QStringLiteral("Diemdanh"),
                {"MaSV", "MaLHP", "Ngay", "Buoi", "Tiet1", "Tiet2", "Tiet3", "Tiet4", "Tiet5", "Tiet6", "Phep", "Sotietvang", "Lydo"});
    QVector<Absence> absences = m.absences;
    // By student, then section, then day, through the enrolment each absence points to.
    std::sort(absences.begin(), absences.end(), [&](const Absence &x, const Absence &y) {
        const Enrolment &ex = m.enrolments.at(x.enrolment), &ey = m.enrolments.at(y.enrolment);
        if (ex.student != ey.student)
            return studentRank.at(ex.student) < studentRank.at(ey.student);
        if (ex.section != ey.section)
            return sectionRank.at(ex.section) < sectionRank.at(ey.section);
        return x.day < y.day;
    });
    for (const Absence &a : absences) {
        const Enrolment &e = m.enrolments.at(a.enrolment);
        QVariantList v{m.students.at(e.student).code, m.sections.at(e.section).code, a.day, a.part};
        // One flag for each of the six periods of a half-day, set from the first missed period on.
        // An absence that starts at period 2 and lasts 3 gives 0, 1, 1, 1, 0, 0. A start and
        // length reaching past six would be cut here, while the stored total would keep the full
        // length.
        for (int p = 1; p <= 6; ++p)
            v << ((p >= a.first && p < a.first + a.periods) ? 1 : 0);
        v << (a.excused ? 1 : 0) << a.periods << (a.excused ? QVariant(QStringLiteral("Ốm, có giấy của trạm y tế")) : QVariant());
        absent.add(v);
    }
    done(QStringLiteral("Diemdanh"), absent);

    Bulk timetable(c, QStringLiteral("TKB"), {"MaLHP", "Ngay", "Tiet", "MaPH", "Sotiet"});
    for (int si : sectionOrder) {
        const Section &s = m.sections.at(si);
        if (!s.timetabled())
            continue;
        const Course &co = m.courses.at(s.course);
        const Slot slot = slotAt(s.slot);
        const QDate start = m.termOf(s).start;
        // The last week holds what is left of the course's periods (one of a one-credit course's fifteen).
        const int total = co.credits * 15;
        for (int w = 0; w < co.weeks(); ++w) {
            // A meeting takes its usual number of periods or what is left of the total. Fifteen
            // periods at two a week give seven full weeks, and in the eighth 15 - 14 = 1.
            const int block = std::min(co.periods(), total - w * co.periods());
            // Ends the course once its periods are used up, so no meeting with zero or fewer
            // periods is stored.
            if (block <= 0)
                break;
            timetable.add({s.code, start.addDays(7 * w + slot.day), slot.part * 6 + slot.half * 3 + 1, m.rooms.at(s.room).code, block});
        }
    }
    done(QStringLiteral("TKB"), timetable);
}

void Writer::fees()
{
    Bulk pay(c, QStringLiteral("Hocphi"),
             {"MaSV", "MaHK", "MaKT", "Lan", "Lydo", "Ghichu", "SoCT", "Sotien", "thue", "Sotienthu", "MaLPT", "Ngaynop",
              "MaUser", "Hinhthucthanhtoan"});
    QVector<int> payOrder = indexes(m.payments.size());
    // Sorted by student, term, item and instalment. Being stable, it keeps payments that agree in
    // all four in the order of the model.
    std::stable_sort(payOrder.begin(), payOrder.end(), [&](int a, int b) {
        const Payment &x = m.payments.at(a), &y = m.payments.at(b);
        if (x.student != y.student)
            return studentRank.at(x.student) < studentRank.at(y.student);
        if (x.term != y.term)
            return x.term < y.term;
        if (x.item != y.item)
            return x.item < y.item;
        return x.lan < y.lan;
    });
    for (int pi : payOrder) {
        const Payment &p = m.payments.at(pi);
        // The tax is the amount times the rate over a hundred, halves to even.
        const qint64 tax = rounding::halfEven(double(p.amount) * p.tax / 100.0);
        // The amount received is the amount plus its tax: 1000000 at a rate of 8 is stored as
        // 1080000, beside the amount and the rate it came from.
        pay.add({m.students.at(p.student).code, p.term, p.item, p.lan, p.reason, QString(QLatin1String("")), p.number, p.amount,
                 p.tax, p.amount + tax, p.desk, p.day, QStringLiteral("admin"),
                 p.transfer ? QStringLiteral("Chuyển khoản") : QStringLiteral("Tiền mặt")});
    }
    done(QStringLiteral("Hocphi"), pay);

    // A health-insurance collection list of the newest intake.
    Bulk lists(c, QStringLiteral("Bangkethu"), {"MaBKT", "Bangkethu"});
    Bulk lines(c, QStringLiteral("Danhsachthu"), {"MaBKT", "MaSV", "MaKT", "MaHK", "TT", "Trangthai"});
    // The calendar year after the one in which the school year starts: a current year of 24 gives
    // 2025.
    const int insuranceYear = 2001 + m.cal.currentYear;
    const QString list = QStringLiteral("BHYT%1").arg(insuranceYear);
    lists.add({list, QStringLiteral("Thu bảo hiểm y tế năm %1").arg(insuranceYear)});
    // The list's own row must be stored before its lines, which refer to it. Both inserters are
    // open at once, so this cannot be left to the end.
    lists.flush();
    int tt = 0;
    // Finds the last intake of level 'C' by going through the whole list, so the model must hold
    // intakes from oldest to newest. The result is -1 when there is none, and then the list is
    // stored without lines.
    const int newest = m.intakes.isEmpty() ? -1 : [&] {
        int k = -1;
        for (int i = 0; i < m.intakes.size(); ++i)
            if (m.intakes.at(i).level == QLatin1Char('C'))
                k = i;
        return k;
    }();
    // Students are numbered straight through the classes, without a restart at each class. Those
    // not studying get state 2, the others no state. The admission test stands inside the inner
    // loop but gives the same answer for all the students of a class.
    if (newest >= 0)
        for (int k : m.intakes.at(newest).classes)
            for (int st : m.classes.at(k).students)
                if (!m.classes.at(k).admission)
                    lines.add({list, m.students.at(st).code, QStringLiteral("BHYT"), QStringLiteral("000"), ++tt,
                               m.students.at(st).status == Status::Studying ? QVariant() : QVariant(2)});
    done(QStringLiteral("Bangkethu"), lists);
    done(QStringLiteral("Danhsachthu"), lines);
}

void Writer::accounts(const QString &adminPassword)
{
    // One slow hash serves both test accounts, which share the password.
    const QString hash = modHethong::HashPassword(adminPassword);
    c.exec(QStringLiteral("INSERT INTO Users (MaUser, pass, Name, Quantri, Doichung) VALUES (?, ?, ?, 1, 0)"),
           {QStringLiteral("admin"), hash, QStringLiteral("Quản trị hệ thống")});
    // A teacher's password lies in the teacher's own row, not in Users. The step is left out when
    // the model names no teacher to log in.
    if (m.teacherLogin >= 0)
        c.exec(QStringLiteral("UPDATE Giaovien SET Matkhau = ? WHERE MaGV = ?"), {hash, m.teachers.at(m.teacherLogin).code});
    done(QStringLiteral("Users"), 1);
    // The administrator holds every right and sees every class, section, unit and room group.
    const QString admin = QStringLiteral("admin");
    // A single statement copies one right from each row present in Noidung, so the rights follow
    // that table without a list here. Rows added to it afterwards would not be covered.
    done(QStringLiteral("Rights"), c.exec(QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) SELECT ?, MaND, 1 FROM Noidung"), {admin}));
    // Each entry names a rights table, its key column and the table the keys are taken from. The
    // key column has the same name on both sides, so one placeholder serves for both.
    const QVector<QPair<QString, QPair<QString, QString>>> scopes{
        {QStringLiteral("RightsLop"), {QStringLiteral("MaL"), QStringLiteral("Lop")}},
        {QStringLiteral("RightsLopHP"), {QStringLiteral("MaLHP"), QStringLiteral("LopHP")}},
        {QStringLiteral("RightsDonvi"), {QStringLiteral("MaDV"), QStringLiteral("Donvi")}},
        {QStringLiteral("RightsNhomphong"), {QStringLiteral("MaNP"), QStringLiteral("Nhomphong")}}};
    // The statement reads what is stored at this moment, which is why accounts() comes after
    // units, rooms, classes and sections. A unit or class added later would be missing from the
    // administrator's view.
    for (const auto &s : scopes)
        done(s.first, c.exec(QStringLiteral("INSERT INTO %1 (MaUser, %2, Ok, Nochild, Expand) SELECT ?, %2, 1, 1, 1 FROM %3")
                                 .arg(s.first, s.second.first, s.second.second),
                             {admin}));

    // A training-office account that is no administrator: a few rights, the
    // college classes and every unit; and a month of activity log.
    const QString office = QStringLiteral("daotao");
    c.exec(QStringLiteral("INSERT INTO Users (MaUser, pass, Name, Quantri, Doichung) VALUES (?, ?, ?, 0, 0)"),
           {office, hash, QStringLiteral("Phòng Đào tạo")});
    done(QStringLiteral("Users"), 1);
    // The second account gets four rights by name. A code that is missing from Noidung simply
    // selects no row, so the reported count shows whether all four were found.
    done(QStringLiteral("Rights"), c.exec(QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) SELECT ?, MaND, 1 FROM Noidung "
                                                         "WHERE MaND IN ('HT_NHATKY', 'QL_DKHP', 'QL_HS_SV_EDT', 'QL_KQHT')"),
                                          {office}));
    // Restricted to class codes that begin with C, so this account sees fewer classes than the
    // administrator.
    done(QStringLiteral("RightsLop"), c.exec(QStringLiteral("INSERT INTO RightsLop (MaUser, MaL, Ok, Nochild, Expand) "
                                                            "SELECT ?, MaL, 1, 1, 1 FROM Lop WHERE MaL LIKE 'C%'"),
                                             {office}));
    done(QStringLiteral("RightsDonvi"), c.exec(QStringLiteral("INSERT INTO RightsDonvi (MaUser, MaDV, Ok, Nochild, Expand) "
                                                              "SELECT ?, MaDV, 1, 1, 1 FROM Donvi"),
                                               {office}));
    static const char *const work[][2] = {{"Đăng nhập", ""},      {"Hồ sơ sinh viên", "Sửa"}, {"Nhập điểm", "Lưu"},
                                          {"Thu học phí", "Lưu"}, {"Đơn vị", "Thêm đơn vị"},   {"Đăng xuất", ""}};
    // The third user of the log is the teacher who can log in, under the maso and not the code.
    // Without one the administrator takes the place, so the log names no user that does not exist.
    const QString login = m.teacherLogin >= 0 ? m.teachers.at(m.teacherLogin).maso : admin;
    const QString users[] = {admin, office, login};
    Bulk log(c, QStringLiteral("Nhatky"), {"Thoigian", "MaUser", "Cuaso", "Congviec", "Ghichu"});
    // Thirty days of eight entries make 240 rows. Everything is worked out from the day and the
    // entry number without a random draw, so the log does not depend on the seed, apart from the
    // codes it quotes.
    for (int day = 0; day < 30; ++day)
        for (int k = 0; k < 8; ++k) {
            const char *const *w = work[(day + k) % 6];
            // Minutes since midnight: the first entry is at 7:30 and each next one 65 minutes
            // later, so the eighth is at 450 + 7 * 65 = 905, or 15:05. The day cannot overflow.
            const int minute = 7 * 60 + 30 + k * 65;
            // Actions repeat every six and users every three, so a given action falls to the same
            // user throughout. Odd entries name a student, taken in turn from the list; the test
            // for an empty list comes first because the remainder by its size would divide by
            // zero.
            log.add({dateTimeText(QDate(2025, 6, 1).addDays(day), minute / 60, minute % 60, (day * 7 + k) % 60),
                     users[(day + k) % 3], QString::fromUtf8(w[0]), QString::fromUtf8(w[1]),
                     k % 2 && !m.students.isEmpty() ? QVariant(m.students.at(int((day * 8 + k) % m.students.size())).code) : QVariant()});
        }
    done(QStringLiteral("Nhatky"), log);
}

void Writer::conditionSets()
{
    // The saved selections the training office runs over its classes.
    using conditions::Condition;
    // Captioned as the condition editor offers the column.
    const auto cond = [](int group, const char *column, int op, const char *value, int kind) {
        // The condition is built first and its caption replaced afterwards, since the caption is
        // looked up from the column name the condition holds.
        conditions::Condition k = conditions::OnColumn(group, QLatin1String(column), op, QString::fromUtf8(value), kind);
        k.caption = recordlist::InstalledCaption(k.column);
        return k;
    };
    // Ethnic group is stored as a code in the student row, so this condition goes through the
    // lookup table and compares the name. It picks everyone whose group is not the majority one.
    const Condition minority = conditions::OnLookup(1, QStringLiteral("Dân tộc"), QStringLiteral("Dantoc"), QStringLiteral("Dantoc"),
                                                    QStringLiteral("MaDT"), conditions::OpNotEqual, QStringLiteral("Kinh"));
    const struct {
        const char *thongtin;
        QVector<Condition> conds;
    } sets[] = {
        {"Sinh viên nữ", {cond(1, "Gioitinh", conditions::OpEqual, "1", conditions::KindNumber)}},
        {"Sinh viên dân tộc thiểu số", {minority}},
        {"Tên bắt đầu bởi \"N\", sinh trước năm 2004",
         {cond(1, "Ten", conditions::OpBegins, "N", conditions::KindText),
          cond(2, "Ngaysinh", conditions::OpLess, "01/01/2004", conditions::KindDate)}},
        {"Số điện thoại có 098", {cond(1, "Dienthoai", conditions::OpContains, "098", conditions::KindText)}},
    };
    int n = 0, lines = 0;
    for (const auto &set : sets) {
        // The identifier is the running number in three digits, "001" for the first. The same
        // number also gives the order of display.
        const QString id = QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0'));
        // The selection's row goes in before its conditions, which refer to it. The readable query
        // is made from the same conditions that are stored below, so the text and the rows
        // describe the same selection.
        c.exec(QStringLiteral("INSERT INTO Thongtin (IDTT, Thongtin, TT, sSQL) VALUES (?, ?, ?, ?)"),
               {id, QString::fromUtf8(set.thongtin), n, conditions::DisplaySql(set.conds)});
        // Conditions are numbered inside their group, not through the set. The selection with two
        // groups of one condition each has number 1 in both.
        QHash<int, int> tt;
        for (const Condition &k : set.conds) {
            c.exec(QStringLiteral("INSERT INTO Dieukien (IDTT, Nhom, TT, Tieudecot, Tencot, Pheptoan, Giatri, KieuDL, Tenbang, TencotLK) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, k.group, ++tt[k.group], k.caption, k.column, k.op, k.value, k.kind, k.table,
                    k.link.isEmpty() ? QVariant() : QVariant(k.link)});
            ++lines;
        }
    }
    done(QStringLiteral("Thongtin"), n);
    done(QStringLiteral("Dieukien"), lines);
}

void Writer::classListColumns()
{
    // The class list prints the number, the names, birth, sex, ethnic group,
    // birthplace and the father's name, with a column to sign in.
    const struct {
        const char *fld;
        int wdth, algn;
    } printed[] = {{"Maso", 75, 2}, {"Holot", 130, 0}, {"Ten", 55, 0}, {"Gioitinh", 35, 2}, {"Ngaysinh", 75, 2},
                   {"MaDT", 60, 0}, {"Noisinh", 110, 0}};
    qint64 n = 0;
    // Changes the settings of columns that are already registered, so the count shows how many
    // were found. Width and alignment come from the table above, one entry for each printed
    // column.
    for (const auto &p : printed)
        n += c.exec(QStringLiteral("UPDATE TabCfg SET InDS = 1, Wdth = ?, Algn = ? WHERE FldName = ? AND TblName = 'SinhVien'"),
                    {p.wdth, p.algn, QLatin1String(p.fld)});
    // The father's name is not a column of the student table, so it has no entry to update and
    // gets a new one. It is printed but not shown on the screen.
    n += c.exec(QStringLiteral("INSERT INTO TabCfg (FldName, TblName, Tengoi, TenCot, Width, Wdth, Show, InDS, Align, Algn, Type, STT) "
                               "VALUES ('Hotencha', 'QuanheGD', ?, ?, 0, 120, 0, 1, 0, 0, 0, 90)"),
                {QStringLiteral("Họ tên cha"), QStringLiteral("Họ tên cha")});
    done(QStringLiteral("TabCfg"), n);
}

void Writer::userColumns()
{
    // Columns the institution added to its students and teachers, as the
    // column editor adds them, each filled in for every row.
    const struct {
        // The registry table that lists the added column, the table that receives it, the column's
        // name and its caption. Students and teachers have separate registries.
        const char *reg, *table, *fld, *caption;
        int type, width;
        const char *value;
    } added[] = {{"TabCfg2", "Sinhvien", "Fld01", "Sở thích", 0, 120, "Đọc sách"},
                 {"TabCfg2", "Sinhvien", "Fld02", "Số áo", 1, 60, "7"},
                 {"TabCfgGV2", "Giaovien", "Fld01", "Chức danh", 0, 100, "Giảng viên"}};
    // Counts by registry, because two of the three columns go to the same one and should be
    // reported as a single figure.
    QMap<QString, qint64> rowsOf;
    int tt = 0;
    for (const auto &a : added) {
        const usercolumns::TypeItem &type = usercolumns::Types().at(a.type);
        // A copy, because the type's definition is shared and only the name belongs to this
        // column.
        db::ColumnDef def = type.def;
        def.name = QLatin1String(a.fld);
        // The column has to exist before the UPDATE below can fill it. The registry row goes in
        // between, so the program finds the column under the same name.
        db::schema::addColumn(c, QLatin1String(a.table), def);
        rowsOf[QLatin1String(a.reg)] += c.exec(QStringLiteral("INSERT INTO %1 (FldName, Tencot, Width, Align, Show, Kieu, TT) VALUES (?, ?, ?, 0, 1, ?, ?)")
                        .arg(QLatin1String(a.reg)),
                    {QLatin1String(a.fld), QString::fromUtf8(a.caption), a.width, type.kieu, ++tt});
        // Without a WHERE clause the value goes into all rows, so this must run after the students
        // and teachers are stored. Type 1 is a number and is bound as one; the others are bound as
        // text.
        c.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(QLatin1String(a.table), QLatin1String(a.fld)),
               {a.type == 1 ? QVariant(QString::fromUtf8(a.value).toInt()) : QVariant(QString::fromUtf8(a.value))});
    }
    for (auto it = rowsOf.cbegin(); it != rowsOf.cend(); ++it)
        done(it.key(), it.value());
}

void Writer::theses()
{
    // The institution's own wording of the thesis decisions in place of the
    // placeholders the program seeds: the bases, and articles that name the
    // student (<hoten>, <lop>, <khoahoc>). A text without a height prints nothing.
    struct DecisionText {
        // The report and the paragraph code find the row to change; the two texts are the
        // Vietnamese and English wording.
        const char *report, *code, *vn, *en;
        int height;
    };
    static const DecisionText decisionTexts[] = {
        {"QDGDTLV", "quyetdinh1", "Giao đề tài luận văn thạc sĩ cho học viên <hoten>, lớp <lop>, khóa <khoahoc>, như sau:",
         "To assign a master's thesis topic to <hoten>, class <lop>, intake <khoahoc>, as follows:", 600},
        {"QDGDTLV", "quyetdinh2", "Cán bộ hướng dẫn và học viên thực hiện theo Quy chế đào tạo trình độ thạc sĩ hiện hành.",
         "The supervisor and the student work under the regulations on master's training in force.", 600},
        {"QDHDCLV", "quyetdinh1",
         "Thành lập Hội đồng chấm luận văn thạc sĩ cho học viên <hoten>, lớp <lop>, khóa <khoahoc>, với đề tài dưới đây:",
         "To set up the committee to examine the master's thesis of <hoten>, class <lop>, intake <khoahoc>, on the topic below:", 600},
        {"QDHDCLV", "quyetdinh2",
         "Hội đồng làm việc theo Quy chế đào tạo trình độ thạc sĩ hiện hành và tự giải thể sau khi hoàn thành nhiệm vụ.",
         "The committee works under the regulations on master's training in force and is dissolved once its task is done.", 600},
    };
    for (const char *report : {"QDGDTLV", "QDHDCLV"}) {
        // Sets one paragraph of the current report in both languages with the same height. It is
        // an UPDATE, so the paragraph must already be there.
        const auto set = [&](const QString &code, const QString &vn, const QString &en, int height) {
            c.exec(QStringLiteral("UPDATE NoidungBC SET NoidungVN = ?, NoidungEN = ?, ChieucaoVN = ?, ChieucaoEN = ? "
                                  "WHERE MaBC = ? AND MaNDBC = ?"),
                   {vn, en, height, height, QLatin1String(report), code});
        };
        set(QStringLiteral("cancu1"),
            QStringLiteral("Căn cứ Quy chế đào tạo trình độ thạc sĩ ban hành kèm theo Thông tư số 23/2021/TT-BGDĐT ngày 30/8/2021 "
                           "của Bộ trưởng Bộ Giáo dục và Đào tạo;"),
            QStringLiteral("Under the Regulations on master's training issued with Circular No. 23/2021/TT-BGDDT of 30 August 2021 "
                           "by the Minister of Education and Training;"),
            600);
        set(QStringLiteral("cancu2"), QStringLiteral("Căn cứ Quy chế tổ chức và hoạt động của Trường;"),
            QStringLiteral("Under the University's rules of organisation and operation;"), 400);
        set(QStringLiteral("cancu3"), QStringLiteral("Xét đề nghị của Trưởng khoa Sau đại học,"),
            QStringLiteral("At the proposal of the Dean of the Graduate School,"), 400);
        // Clears the remaining bases. Text and height go together: a height left behind would keep
        // room for a paragraph that has no words.
        for (int k = 4; k <= 7; ++k)
            set(QStringLiteral("cancu%1").arg(k), QString(), QString(), 0);
        set(QStringLiteral("quyetdinh3"),
            QStringLiteral("Trưởng phòng Đào tạo, Trưởng khoa Sau đại học, các đơn vị liên quan và học viên có tên trên chịu trách "
                           "nhiệm thi hành Quyết định này."),
            QStringLiteral("The heads of Academic Affairs and of the Graduate School, the units concerned and the student named above "
                           "are responsible for carrying out this decision."),
            600);
        for (int k = 4; k <= 5; ++k)
            set(QStringLiteral("quyetdinh%1").arg(k), QString(), QString(), 0);
    }
    // The articles that differ between the two reports. They are set apart from the loop above,
    // which holds the wording that both share.
    for (const DecisionText &t : decisionTexts)
        c.exec(QStringLiteral("UPDATE NoidungBC SET NoidungVN = ?, NoidungEN = ?, ChieucaoVN = ?, ChieucaoEN = ? "
                              "WHERE MaBC = ? AND MaNDBC = ?"),
               {QString::fromUtf8(t.vn), QString::fromUtf8(t.en), t.height, t.height, QLatin1String(t.report), QLatin1String(t.code)});

    // Thesis topics of the older master's cohort and their defence committees.
    static const QStringList topics{
        QStringLiteral("Nâng cao hiệu quả quản trị nguồn nhân lực tại %1"),
        QStringLiteral("Giải pháp phát triển dịch vụ khách hàng của %1"),
        QStringLiteral("Ứng dụng học sâu trong phân tích dữ liệu của %1"),
        QStringLiteral("Xây dựng hệ thống khuyến nghị cho %1"),
    };
    // Entry for entry the translation of the list above. One number picks from both, so they must
    // keep the same order and length.
    static const QStringList topicsEN{
        QStringLiteral("Improving human resource management at %1"),
        QStringLiteral("Developing customer services at %1"),
        QStringLiteral("Deep learning for data analysis at %1"),
        QStringLiteral("A recommender system for %1"),
    };
    static const QStringList places{QStringLiteral("Công ty Cổ phần FPT"), QStringLiteral("Tập đoàn Viettel"),
                                    QStringLiteral("Ngân hàng TMCP Ngoại thương Việt Nam"), QStringLiteral("Công ty Cổ phần Vinamilk")};
    // The topics are updates: they run before the committee rows stream in.
    QVector<QVariantList> committeeRows, defenceRows;
    QVector<QPair<QString, double>> theses; // student, thesis grade
    QVector<int> thesisStudents;            // the same students by index
    qint64 assigned = 0;
    // The first two theses defended once, their committees made larger below.
    struct Large {
        QString student;
        int supervisor;
        QVector<int> members;
    };
    // At most two entries. They are remembered now and enlarged after the loop, when the ordinary
    // committees are already set.
    QVector<Large> large;
    // Defences lie before the day of the run: the first attempts in late June
    // of the school year, or earlier when that day comes first, with room for
    // a second attempt about three months later; topics are given four months
    // before the committees sit.
    const QDate lastDay = m.cal.today.addDays(-1);
    // The margin of 105 days is what a second attempt needs. It takes place 97 to 101 days after
    // this day, so even when the limit applies it lies at least four days before the last day
    // allowed.
    const QDate defenceDay = qMin(QDate(2001 + m.cal.currentYear, 6, 20), lastDay.addDays(-105));
    // At least 150 days before the defences, also when these were moved forward, so a topic cannot
    // be dated after the defence it leads to.
    const QDate topicDay = qMin(QDate(2000 + m.cal.currentYear, 10, 15), defenceDay.addDays(-150));
    // The grade belongs to the main term of the defence (June and July close term 2).
    QString defenceTerm = terms::runningTerm(defenceDay);
    // The third character of a term code is the term's digit. A code for the summer term such as
    // "243" becomes "242".
    if (defenceTerm.endsWith(QLatin1Char('3')))
        defenceTerm.replace(2, 1, QLatin1Char('2'));
    for (int st = 0; st < m.students.size(); ++st) {
        const Student &s = m.students.at(st);
        const Klass &cl = m.classes.at(s.klass);
        const Major &mj = m.majors.at(cl.major);
        // The older master's cohort writes its theses this year.
        if (mj.level != QLatin1Char('T') || m.intakes.at(cl.intake).year != 1999 + m.cal.currentYear
            || s.status == Status::Dropped)
            continue;
        Rng r = rng("thesis", std::uint64_t(st));
        // The supervisor comes from the major's main department. Without teachers there the
        // student gets no thesis, and first() below would have nothing to return.
        const QVector<int> pool = m.teachersOfDept.value(QString::fromLatin1(mj.def->primary));
        if (pool.isEmpty())
            continue;
        // Major T002 draws topic 2 or 3, the others 0 or 1, so the subject suits the major.
        const int kind = (mj.code == QLatin1String("T002") ? 2 : 0) + r.below(2);
        const QString place = places.at(r.below(int(places.size())));
        // Starts with the first teacher of the department, so there is a supervisor even if nobody
        // holds the degree "TS". The loop then moves to each holder in turn and stops with an even
        // chance; if it does not stop, the last holder stays chosen.
        int supervisor = pool.first();
        for (int t : pool)
            if (m.teachers.at(t).degree == QLatin1String("TS")) {
                supervisor = t;
                if (r.chance(0.5))
                    break;
            }
        assigned += c.exec(QStringLiteral("UPDATE Sinhvien SET QDDetai = ?, TenDetai = ?, TenDetaiEN = ?, MaGVHD = ?, NgayQDDetai = ? "
                                          "WHERE MaSV = ?"),
                           {QStringLiteral("%1/QĐ-CDM").arg(950 + st % 50), topics.at(kind).arg(place), topicsEN.at(kind).arg(place),
                            m.teachers.at(supervisor).code, topicDay, s.code});
        // A committee of five distinct teachers, the supervisor not among them.
        QVector<int> members;
        // Walks around the whole staff in steps of seven with a shift of 0 to 2, starting after
        // the supervisor. Someone already chosen is passed over. The number of tries is limited by
        // the staff size, so the loop ends even when five cannot be found, and the committee is
        // then smaller.
        for (int k = 0; members.size() < 5 && k < m.teachers.size(); ++k) {
            const int t = (supervisor + 1 + k * 7 + r.below(3)) % int(m.teachers.size());
            if (t != supervisor && !members.contains(t))
                members << t;
        }
        const QStringList roles{QStringLiteral("CT"), QStringLiteral("PB1"), QStringLiteral("PB2"), QStringLiteral("TK"),
                                QStringLiteral("UV")};
        // The roles go out by position, chair first. A smaller committee leaves the later roles
        // unfilled.
        for (int k = 0; k < members.size(); ++k)
            committeeRows << QVariantList{s.code, 1, roles.at(k), m.teachers.at(members.at(k)).code};
        // The hour and room of the defence, and for one thesis in ten a second
        // attempt before the same members in other roles (a stream of its own,
        // so the draws above stay as they were).
        Rng more = rng("defence", std::uint64_t(st));
        static const QStringList hours{QStringLiteral("8g00"), QStringLiteral("9g30"), QStringLiteral("14g00"), QStringLiteral("15g30")};
        // The defence lies 0 to 9 days after the common day, and the committee was decided 36 days
        // before that day. The day comes from the older stream; hour and room come from the
        // separate one.
        defenceRows << QVariantList{s.code, 1, QStringLiteral("%1/QĐ-CDM").arg(1100 + st % 50), defenceDay.addDays(r.below(10)),
                                    defenceDay.addDays(-36), hours.at(more.below(int(hours.size()))),
                                    QStringLiteral("Phòng họp A.%1").arg(201 + more.below(4))};
        // A second attempt needs a full committee, because the roles are passed around among
        // exactly five members. The size is tested first, so a smaller committee makes no draw.
        const bool again = members.size() == roles.size() && more.chance(0.1);
        if (!again && large.size() < 2)
            large.push_back({s.code, supervisor, members});
        if (again) {
            // The members move up one place: with k = 0 the chair goes to the member who was PB1,
            // and the former chair becomes UV. The remainder brings the last role back to the
            // first member.
            for (int k = 0; k < members.size(); ++k)
                committeeRows << QVariantList{s.code, 2, roles.at(k), m.teachers.at(members.at((k + 1) % members.size())).code};
            defenceRows << QVariantList{s.code, 2, QStringLiteral("%1/QĐ-CDM").arg(1300 + st % 50), defenceDay.addDays(97 + more.below(5)),
                                        defenceDay.addDays(77), hours.at(more.below(int(hours.size()))), QStringLiteral("Hội trường B")};
        }
        // Defended theses are graded from 5.0 to 9.4, so some fall short of the 5.5 that graduates.
        theses << qMakePair(s.code, 5.0 + r.below(45) / 10.0);
        // Kept in step with the list of grades: the same position in both means the same student.
        // The graduation loop relies on it.
        thesisStudents << st;
    }
    // Two committees of 15 and 27 members (more members, "Ủy viên 2" on),
    // so the decisions and invitations print long member lists too.
    const int sizes[] = {15, 27};
    int extraRoles = 0;
    for (int i = 0; i < int(large.size()); ++i) {
        Large &l = large[i];
        // Goes through the staff from the start and adds whoever is neither the supervisor nor
        // already a member. A staff too small for the wanted size gives a smaller committee
        // without an endless search.
        for (int t = 0; t < int(m.teachers.size()) && l.members.size() < sizes[i]; ++t) {
            if (t == l.supervisor || l.members.contains(t))
                continue;
            l.members << t;
            // The sixth member gives 6 - 4 = 2, so "UV2". A committee of 15 ends with "UV11" and
            // one of 27 with "UV23".
            const int n = int(l.members.size()) - 4; // "UV" is the first member, "UV2" the second
            committeeRows << QVariantList{l.student, 1, QStringLiteral("UV%1").arg(n), m.teachers.at(t).code};
            extraRoles = std::max(extraRoles, n);
        }
    }
    // The extra roles are created before the committee rows are sent, since those refer to them.
    // The highest number used decides how many there are, so none is created when no committee was
    // enlarged. Their place in the order is 4 + n, which puts "UV2" at 6, behind the first five.
    for (int n = 2; n <= extraRoles; ++n)
        c.exec(QStringLiteral("INSERT INTO ChuctrachHD (MaCTHD, Chuctrach, ChuctrachEN, TT) VALUES (?, ?, ?, ?)"),
               {QStringLiteral("UV%1").arg(n), QStringLiteral("Ủy viên %1").arg(n), QStringLiteral("Member %1").arg(n), 4 + n});
    // The fee of each role, paid to its member at every defence.
    for (const auto &[role, fee] : {std::pair{"CT", 1200000}, std::pair{"PB1", 1000000}, std::pair{"PB2", 1000000}})
        c.exec(QStringLiteral("UPDATE ChuctrachHD SET Thulao = ? WHERE MaCTHD = ?"), {fee, QLatin1String(role)});
    // Fills in the ordinary fee wherever none is set. It has to follow both the inserts of the
    // extra roles and the three updates above: run earlier, it would miss the new roles.
    c.exec(QStringLiteral("UPDATE ChuctrachHD SET Thulao = 832000 WHERE Thulao IS NULL"));
    Bulk committee(c, QStringLiteral("Hoidong"), {"MaSV", "Lanthu", "MaCTHD", "MaGV"});
    // The rows were collected in memory while the student updates ran, and are streamed only now
    // that the roles exist.
    for (const QVariantList &row : committeeRows)
        committee.add(row);
    Bulk defence(c, QStringLiteral("Baove"), {"MaSV", "Lanthu", "QDHoidong", "Ngaybaove", "NgayQDHoidong", "Giobaove", "Diadiembaove"});
    for (const QVariantList &row : defenceRows)
        defence.add(row);
    done(QStringLiteral("Sinhvien theses"), assigned);
    done(QStringLiteral("Hoidong"), committee);
    done(QStringLiteral("Baove"), defence);
    qint64 graded = 0;
    for (const auto &[code, grade] : std::as_const(theses)) {
        // Marks the defence in the student's row and then stores the grade as a result of course
        // 3000. A result already there is left as it is and not counted.
        c.exec(QStringLiteral("UPDATE Sinhvien SET BaoveLV = 1 WHERE MaSV = ?"), {code});
        graded += c.exec(QStringLiteral("INSERT INTO Ketqua (MaSV, MaHP, Loai, DHP, MaHK) VALUES (?, '3000', 0, ?, ?) "
                                        "ON CONFLICT DO NOTHING"),
                         {code, grade, defenceTerm});
    }
    done(QStringLiteral("Ketqua theses"), graded);

    // Those whose thesis passed are recognised as masters a month after the
    // defences (before the day of the run) and get their diplomas, so the
    // master's graduate lists and diploma register have rows to print.
    const QDate decided = qMin(defenceDay.addDays(40), lastDay);
    // Counts the graduates and serves as the running number of the diploma and of the register, so
    // the numbers have no gaps for those passed over.
    qint64 masters = 0;
    for (int k = 0; k < int(theses.size()); ++k) {
        // The position k is needed as well as the pair, because the student is found through the
        // parallel list of indexes.
        const auto &[code, grade] = theses.at(k);
        // Every other one is left awaiting the decision, so the working
        // windows of theses and graduation still have students to show.
        if (grade < 5.5 || k % 2 == 1)
            continue;
        const Student &s = m.students.at(thesisStudents.at(k));
        // A student without a cumulative average is treated as 0 and so gets the lowest rank. The
        // comparison below then does not see the marker for no grade.
        const float average = hasGrade(s.dtbtl) ? s.dtbtl : 0.0f;
        const QString rank = average >= 9.0f   ? QStringLiteral("Xuất sắc")
                             : average >= 8.0f ? QStringLiteral("Giỏi")
                             : average >= 7.0f ? QStringLiteral("Khá")
                                               : QStringLiteral("Trung bình");
        ++masters;
        // Completes the student row that students() wrote without graduation data. Only the
        // database changes: the model still holds the old status. Both dates are kept before the
        // day of the run, and the term is that of the defence.
        c.exec(QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1, Tinhtrang = ?, Hangtotnghiep = ?, QD = ?, NgaykyQD = ?, "
                              "NguoikyQD = ?, Sohieu = ?, Ngayky = ?, Nguoiky = ?, Sovaoso = ?, MaHKTN = ? WHERE MaSV = ?"),
               {int(Status::Graduated), rank, QStringLiteral("%1/QĐ-CDM").arg(1400 + m.cal.currentYear), decided,
                QStringLiteral("PGS.TS. Nguyễn Văn Hùng"), QStringLiteral("ThS%1").arg(masters, 5, 10, QLatin1Char('0')),
                qMin(decided.addDays(10), lastDay), QStringLiteral("PGS.TS. Nguyễn Văn Hùng"),
                QStringLiteral("%1/ThS-%2").arg(decided.year()).arg(masters, 4, 10, QLatin1Char('0')), defenceTerm, code});
    }
    done(QStringLiteral("Sinhvien master's graduates"), masters);
}

} // namespace

// The only way into this code from outside: it writes the whole model through one connection and
// returns the counts in the order of writing. The Writer lives only for the call, so the
// references it holds need to stay valid no longer than that.
QVector<QPair<QString, qint64>> write(db::Connection &c, const Model &m, const QString &adminPassword)
{
    Writer w(c, m);
    w.run(adminPassword);
    return w.rows;
}

} // namespace gen
