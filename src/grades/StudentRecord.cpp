/*
 * Loads student records in bulk from the database and works out averages, cumulative figures and
 * the standing verdict from them in memory. A Loader reads the students first, then the parts
 * asked for, and gives each course code a number as rows arrive. Once all rows are in, the numbers
 * are put in code order and indexCourses turns each row's number into a position in its own
 * record's course list. The figure functions rely on that index, so a record filled by hand needs
 * buildIndex before they are called. Code and term comparisons ignore case throughout.
 */
#include "grades/StudentRecord.h"

#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/Rounding.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"

#include <QSet>
#include <algorithm>

namespace grades {

namespace {

// The MaCN value of curriculum rows that hold whatever the student's specialisation; curriculum()
// takes these rows along with the student's own.
const QString kCommonPart = QStringLiteral("000");

// Two empty codes count as the same, so a caller for which blank must not match blank has to test
// for it, as passedInGroup does.
bool sameCode(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Term codes compare as text, as the database compares them; a missing term is at no place.
bool termUpTo(const QString &maHK, const QString &bound)
{
    // Empty text sorts before any bound and would pass the comparison, hence the separate test.
    // The bound itself is included: "211" is up to "211".
    return !maHK.isEmpty() && QString::compare(maHK, bound, Qt::CaseInsensitive) <= 0;
}

float readGrade(const QSqlQuery &q, int i)
{
    const QVariant v = q.value(i);
    return v.isNull() ? kNoGrade : float(v.toDouble());
}

QString readText(const QSqlQuery &q, int i)
{
    const QVariant v = q.value(i);
    return v.isNull() ? QString() : v.toString();
}

float twoDecimals(float value)
{
    return float(rounding::singleHalfAwayFromZero(value, 2));
}

// Texts of which the rows hold few values (term codes, letters): a value read
// again takes the copy already kept, so that thousands of records do not each
// hold their own copy of the same few characters. Up to a few dozen values
// are kept; any other is taken as read.
class FewValues {
public:
    // Looks at the value returned last before searching the list, since neighbouring rows often
    // repeat a term or a letter. The size test covers the first call, when nothing is kept and
    // m_last is 0.
    QString take(QString v)
    {
        if (m_last < int(m_kept.size()) && m_kept.at(m_last) == v)
            return m_kept.at(m_last);
        for (int i = 0; i < int(m_kept.size()); ++i)
            if (m_kept.at(i) == v) {
                m_last = i;
                return m_kept.at(i);
            }
        // The cap bounds the linear search above. Once 32 values are held, a new one is handed
        // back unshared and m_last stays where it was; the caller gets the same text either way.
        if (m_kept.size() < 32) {
            m_last = int(m_kept.size());
            m_kept << v;
        }
        return v;
    }

private:
    QStringList m_kept;
    int m_last = 0;
};

// Each course's first row, and the courses left out of averages, by upper-case code.
void indexCurriculum(const QVector<CurriculumRow> &rows, QHash<QString, int> &byCourse, QSet<QString> &notAveraged)
{
    byCourse.clear();
    notAveraged.clear();
    for (int i = 0; i < int(rows.size()); ++i) {
        const QString key = rows.at(i).maHP.toUpper();
        // A course may have several rows, for instance one in the common part and one in a
        // specialisation. The first row in list order stands for the course: with rows at 0 and 3
        // the hash keeps 0.
        if (!byCourse.contains(key))
            byCourse.insert(key, i);
        // One marked row is enough to leave the course out of averages, even when it is not the
        // row kept in byCourse.
        if (rows.at(i).notAveraged)
            notAveraged.insert(key);
    }
}

// The codes as first met, numbered in that order with one hash per row;
// then renumbered in code order (case aside).
class CodeNumbering {
public:
    // The same for a code as read, found by its spelling first (a code read
    // again is nearly always spelled alike): no upper-case copy per row, and
    // the row keeps the text already held instead of one of its own.
    int provisional(const QString &code, QString &kept)
    {
        const auto it = m_bySpelling.constFind(code);
        if (it != m_bySpelling.constEnd()) {
            kept = it.key();
            return it.value();
        }
        // A new spelling still goes through the upper-case look-up. If "ab1" was met first and got
        // 0, "AB1" gets 0 as well but has its own entry here, so each row keeps the spelling it
        // was read with.
        const int n = provisional(code);
        m_bySpelling.insert(code, n);
        kept = code;
        return n;
    }
    int provisional(const QString &code)
    {
        const QString key = code.toUpper();
        auto it = m_byUpper.constFind(key);
        if (it == m_byUpper.constEnd()) {
            // The next number is the count of spellings so far, which makes a provisional number
            // also the index of its code in m_spelling. finish() depends on the two staying in
            // step.
            it = m_byUpper.insert(key, int(m_spelling.size()));
            m_spelling << code;
        }
        return it.value();
    }
    // The numbering in code order; final() maps a provisional number to it.
    std::shared_ptr<CourseCodes> finish()
    {
        const int n = int(m_spelling.size());
        QVector<int> order(n);
        for (int i = 0; i < n; ++i)
            order[i] = i;
        // The upper-case tie-break settles codes that compare equal with case aside yet have
        // different upper-case keys, so the order never depends on which was met first.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = QString::compare(m_spelling.at(a), m_spelling.at(b), Qt::CaseInsensitive);
            return c != 0 ? c < 0 : m_spelling.at(a).toUpper() < m_spelling.at(b).toUpper();
        });
        m_final.resize(n);
        auto codes = std::make_shared<CourseCodes>();
        codes->codes.reserve(n);
        for (int i = 0; i < n; ++i) {
            // order lists provisional numbers by final place, and m_final is its inverse. For
            // codes met as C, A, B, order is 1, 2, 0 and m_final becomes 2, 0, 1: C, numbered 0 at
            // first, ends at place 2.
            m_final[order.at(i)] = i;
            codes->codes << m_spelling.at(order.at(i));
        }
        codes->byUpper.reserve(n);
        for (auto it = m_byUpper.cbegin(); it != m_byUpper.cend(); ++it)
            codes->byUpper.insert(it.key(), m_final.at(it.value()));
        return codes;
    }
    // Usable only after finish(), and only for numbers handed out before it; a code numbered later
    // has no entry in m_final.
    int final(int provisional) const { return m_final.at(provisional); }

    // Numbers a record's rows (curriculum rows too when given; enrolments and
    // results unless numbered as they were read), then renumbers them.
    void rows(StudentRecord &r, bool curriculum, bool readRows = true)
    {
        eachCourse(r, curriculum, [this](int &n, const QString &maHP) { n = provisional(maHP); }, readRows);
    }
    // To be run once per record after finish(). A second run would take the final numbers for
    // provisional ones and map them again.
    void renumber(StudentRecord &r, bool curriculum) const
    {
        eachCourse(r, curriculum, [this](int &n, const QString &) { n = final(n); });
    }

private:
    // Hands each row's number by reference together with its code, so the same walk serves both to
    // number and to renumber. Rows with an empty code are passed too and get a number like the
    // others, which keeps every row attached to some course of the record.
    template <class F> static void eachCourse(StudentRecord &r, bool curriculum, F f, bool readRows = true)
    {
        if (curriculum)
            for (CurriculumRow &c : r.curriculum)
                f(c.code, c.maHP);
        if (readRows) {
            for (Enrolment &e : r.enrolments)
                f(e.course, e.maHP);
            for (Result &x : r.results)
                f(x.course, x.maHP);
        }
        for (Registration &x : r.registrations)
            f(x.course, x.maHP);
    }
    QHash<QString, int> m_byUpper;
    QHash<QString, int> m_bySpelling;
    QStringList m_spelling;
    QVector<int> m_final;
};

// An amount due as whole dong, as the fees read it: a whole number as it
// is, Null as 0; anything else is marked for the fees' own rounding.
void readDue(const QVariant &v, Enrolment &e)
{
    if (v.isNull())
        return;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        e.due = v.toLongLong();
        return;
    default:
        break;
    }
    bool ok = false;
    // Anything that is not an integer type is read through its text: "1500000" gives 1500000,
    // while "1500000.5" fails to parse and leaves 0 with dueWhole false.
    e.due = v.toString().trimmed().toLongLong(&ok);
    if (!ok) {
        e.due = 0;
        e.dueWhole = false;
    }
}

// The state of one load: the caller sets where and params, optionally onlyCourse, then calls run()
// once and takes records. The numbering, the student codes and the plans pile up during the run,
// so a Loader is not meant for a second one. No student may be added to records after the first
// read, because find() and the batches hold pointers into it.
struct Loader {
    QString where; // condition on Sinhvien S
    db::Params params;
    // Narrows enrolments, results and registrations to one course; empty means no narrowing.
    // Curriculum, disciplines and terms are read in full either way.
    QString onlyCourse;
    QVector<StudentRecord> records;
    QHash<QString, int> byCode; // upper-case MaSV -> index

    // The students read, by code: each read below names them rather than
    // repeating the students' condition, which PostgreSQL answers by scanning
    // the students again for every read. They travel as one bound value: a
    // list of thousands of marks costs SQLite more to parse than the read.
    QStringList codes;
    QString students(const QString &column, db::Params &p) const { return db::codelist::inOne(gConnection, column, codes, p); }

    // A student's rows gathered as they come (ordered by student) and put
    // into his record at once, sized once, instead of growing it row by row.
    template <class Row> struct Batch {
        explicit Batch(QVector<Row> StudentRecord::*l) : list(l) {}
        QVector<Row> StudentRecord::*list;
        StudentRecord *owner = nullptr;
        QVector<Row> rows; // keeps its room from one student to the next
        void add(StudentRecord *s, Row &&row)
        {
            // A change of student is the signal to hand over the rows gathered so far. This relies
            // on the query's ORDER BY student; rows of one student scattered through the read
            // would be flushed in many small pieces.
            if (s != owner)
                flush();
            owner = s;
            rows.append(std::move(row));
        }
        void flush()
        {
            // There is no owner before the first row or just after a flush, so flushing an empty
            // batch does nothing. The last student's rows have no successor to push them out and
            // wait for the explicit flush in run().
            if (owner) {
                QVector<Row> &l = owner->*list;
                l.reserve(l.size() + rows.size());
                for (Row &r : rows)
                    l.append(std::move(r));
            }
            rows.clear();
            owner = nullptr;
        }
    };
    Batch<Enrolment> enrolmentBatch{&StudentRecord::enrolments};
    // Enrolments and results take their course's number as they are read.
    CodeNumbering numbering;
    // Separate caches, so that a term and a letter read from the same row do not displace each
    // other as the last value.
    FewValues terms, letters;
    Batch<Result> resultBatch{&StudentRecord::results};

    // The reads come ordered by student: a row of the student just found is
    // matched on its code as read, without folding and hashing it again.
    QString lastCode;
    StudentRecord *lastRecord = nullptr;
    StudentRecord *find(const QSqlQuery &q)
    {
        const QString code = q.value(0).toString();
        // lastCode starts as a null string, so a Null code would match it before any look-up was
        // made; the extra test sends such a code to the hash instead.
        if (code == lastCode && !code.isNull())
            return lastRecord;
        const auto it = byCode.constFind(code.toUpper());
        lastCode = code;
        // A code with no student is remembered as nullptr too, so its following rows are skipped
        // without another look-up. The pointer stays good because records no longer changes size
        // by this time.
        lastRecord = it == byCode.constEnd() ? nullptr : &records[it.value()];
        return lastRecord;
    }

    // Reads the students, then the parts asked for. The students must come first since the other
    // reads name them by code and find() looks them up; the curriculum must be in before number(),
    // which numbers the plans' rows along with the rest.
    void run(unsigned parts)
    {
        gConnection.forEach(QStringLiteral("SELECT S.MaSV, S.MaL, S.MaCNG, S.MaHKdau FROM Sinhvien S WHERE %1 "
                                           "ORDER BY S.MaL, S.TT, S.MaSV")
                                .arg(where),
                            params, [&](const QSqlQuery &q) {
                                StudentRecord r;
                                r.maSV = q.value(0).toString();
                                r.maL = readText(q, 1);
                                r.maCNG = readText(q, 2);
                                r.maHKdau = readText(q, 3);
                                byCode.insert(r.maSV.toUpper(), int(records.size()));
                                records << std::move(r);
                            });
        // Without students there is nothing to attach rows to, so the remaining reads are skipped
        // and the caller receives an empty list.
        if (records.isEmpty())
            return;
        for (const StudentRecord &r : std::as_const(records))
            codes << r.maSV;
        if (parts & Curriculum)
            curriculum();
        // The students' condition and the course asked for, with their values.
        const auto of = [&](const char *student, const char *courseColumn, db::Params &p) {
            // The same parameter list serves every read, so it is emptied each time. The student
            // codes go in first and the course after them, in the order of their placeholders in
            // the condition.
            p.clear();
            QString sql = students(QLatin1String(student), p);
            if (courseColumn && !onlyCourse.isEmpty()) {
                sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(courseColumn));
                p << onlyCourse;
            }
            return sql;
        };
        db::Params p;
        if (parts & Enrolments)
            gConnection.forEach(
                QStringLiteral("SELECT A.MaSV, B.MaHP, B.MaHK, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, A.Dangkymoi%2 "
                               "FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 "
                               "ORDER BY A.MaSV, A.MaLHP")
                    .arg(of("A.MaSV", "B.MaHP", p), parts & FeesDue ? QStringLiteral(", A.HocphiPhainop") : QString()),
                p, [&](const QSqlQuery &q) {
                    if (StudentRecord *s = find(q)) {
                        Enrolment e;
                        // The call fills two fields at once: the return value is the provisional
                        // course number, and e.maHP receives the shared copy of the code.
                        e.course = numbering.provisional(readText(q, 1), e.maHP);
                        e.maHK = terms.take(readText(q, 2));
                        e.maLHP = readText(q, 3);
                        e.dhp1 = readGrade(q, 4);
                        e.dhp2 = readGrade(q, 5);
                        e.dhp = readGrade(q, 6);
                        e.dhpBon = readGrade(q, 7);
                        e.dhpChu = letters.take(readText(q, 8));
                        e.isNew = q.value(9).toInt() == 1;
                        // The eleventh column is in the SELECT only when FeesDue was asked for, so
                        // it may be read only under the same condition.
                        if (parts & FeesDue)
                            readDue(q.value(10), e);
                        enrolmentBatch.add(s, std::move(e));
                    }
                });
        if (parts & Results)
            gConnection.forEach(QStringLiteral("SELECT MaSV, MaHP, Loai, MaHK, DHP, DHPBon, DHPChu FROM Ketqua "
                                               "WHERE %1 ORDER BY MaSV, MaHP")
                                    .arg(of("MaSV", "MaHP", p)),
                                p, [&](const QSqlQuery &q) {
                                    if (StudentRecord *s = find(q)) {
                                        Result r;
                                        r.course = numbering.provisional(readText(q, 1), r.maHP);
                                        r.loai = q.value(2).toInt();
                                        r.hasTerm = !q.value(3).isNull();
                                        r.maHK = terms.take(readText(q, 3));
                                        r.dhp = readGrade(q, 4);
                                        r.dhpBon = readGrade(q, 5);
                                        r.dhpChu = letters.take(readText(q, 6));
                                        resultBatch.add(s, std::move(r));
                                    }
                                });
        if (parts & Disciplines)
            gConnection.forEach(QStringLiteral("SELECT K.MaSV, K.MaHK, H.XetHV, H.XetTN, K.Denngay, H.HinhthucKL, K.Lydo "
                                               "FROM QTKyluat K LEFT JOIN HinhthucKL H "
                                               "ON K.MaHTKL = H.MaHTKL WHERE %1 ORDER BY K.MaSV, K.MaHK, K.TT")
                                    .arg(of("K.MaSV", nullptr, p)),
                                p, [&](const QSqlQuery &q) {
                                    if (StudentRecord *s = find(q))
                                        s->discipline << Discipline{readText(q, 1),
                                                                    !q.value(1).isNull(),
                                                                    q.value(2).toInt() == 1,
                                                                    q.value(3).toInt() == 1,
                                                                    db::Value(q.value(4)).toDate(),
                                                                    readText(q, 5),
                                                                    readText(q, 6)};
                                });
        if (parts & Registrations)
            gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.MaLHP, B.MaHP, B.MaHK FROM Dangkyhoc A "
                                               "JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 ORDER BY A.MaSV, A.MaLHP")
                                    .arg(of("A.MaSV", "B.MaHP", p)),
                                p, [&](const QSqlQuery &q) {
                                    if (StudentRecord *s = find(q))
                                        s->registrations << Registration{readText(q, 1), readText(q, 2), readText(q, 3)};
                                });
        // Both batches still hold the rows of their last student. They must be handed over before
        // number(), otherwise those rows would miss the final numbers and the index.
        enrolmentBatch.flush();
        resultBatch.flush();
        // Runs whatever parts were asked for, so each loaded record gets its code list and a
        // course look-up answers -1 for an unknown course rather than finding no index at all.
        number();
        if (parts & Terms)
            gConnection.forEach(
                QStringLiteral("SELECT MaSV, MaHK, %2 FROM TongketHK WHERE %1").arg(of("MaSV", nullptr, p), QLatin1String(kTermFigures)),
                p, [&](const QSqlQuery &q) {
                    if (StudentRecord *s = find(q)) {
                        // The student and the term take the first two columns, so the figure
                        // numbered f is at 2 + f. The verdict is kept as text for warningCount and
                        // also stays among the raw figures, where sameFigures compares it.
                        StoredTerm t{readText(q, 1), readText(q, 2 + fKQxetHV), {}};
                        for (int i = 0; i < kTermFigureCount; ++i)
                            t.figures << q.value(2 + i);
                        s->terms << t;
                    }
                });
    }

    // One copy of a curriculum and its look-ups for each home class and
    // specialisation, shared by its students (the containers share their
    // data until written).
    struct Plan {
        QVector<CurriculumRow> rows;
        QHash<QString, int> byCourse;
        QSet<QString> notAveraged;
    };
    QVector<Plan> plans;
    // Stays empty when the curriculum was not asked for; number() checks its size before using it.
    QVector<int> planOf; // each record's plan

    // Every course code of the records numbered once: the plans' rows once
    // per plan, each other row once.
    void number()
    {
        // Works in three steps that cannot be swapped: give every code a provisional number, fix
        // the final order with finish(), then rewrite every row to its final number. A code first
        // met after finish() would have no final number.
        CodeNumbering &n = numbering;
        for (Plan &plan : plans)
            for (CurriculumRow &c : plan.rows)
                c.code = n.provisional(c.maHP);
        // Enrolments and results took their numbers as they were read and the curriculum is
        // numbered through the plans, which leaves only the registrations for this call.
        for (StudentRecord &r : records)
            n.rows(r, false, false);
        const std::shared_ptr<const CourseCodes> codes = n.finish();
        for (Plan &plan : plans)
            for (CurriculumRow &c : plan.rows)
                c.code = n.final(c.code);
        for (int i = 0; i < int(records.size()); ++i) {
            StudentRecord &r = records[i];
            n.renumber(r, false);
            // Writing the codes into plan.rows separated them from the copies given out in
            // curriculum(), whose codes are still unset. The numbered rows are therefore given
            // again, and the students of one plan share them once more. Row positions have not
            // changed, so curriculumByCourse still fits.
            if (i < int(planOf.size()))
                r.curriculum = plans.at(planOf.at(i)).rows;
        }
        indexCourses(records, codes);
    }

    // The curriculum rows of each student's home class (first 8 characters of
    // the code) in the common part or the student's specialisation.
    void curriculum()
    {
        QStringList homes;
        QSet<QString> seen;
        for (const StudentRecord &r : std::as_const(records)) {
            // The home class comes from the student code itself, not from MaL, so a student who
            // now sits in another class keeps the curriculum of the class in his code.
            const QString home = r.maSV.left(8).toUpper();
            if (!seen.contains(home)) {
                seen.insert(home);
                homes << home;
            }
        }
        QHash<QString, QVector<QPair<QString, CurriculumRow>>> byHome; // home -> (MaCN, row)
        db::Params p;
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), homes, p);
        gConnection.forEach(QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, "
                                           "Tienquyet, Hoctruoc, Songhanh FROM CTDTLop "
                                           "WHERE %1 ORDER BY MaL, MaHP, MaCN")
                                .arg(in),
                            p, [&](const QSqlQuery &q) {
                                CurriculumRow c;
                                c.maHP = readText(q, 1);
                                // Null credits count as 0 in the sums, but the flag keeps them
                                // apart from a stored 0.
                                c.creditsNull = q.value(3).isNull();
                                c.credits = c.creditsNull ? 0.0f : float(q.value(3).toDouble());
                                c.term = q.value(4).toInt();
                                c.group = readText(q, 5);
                                c.notAveraged = q.value(6).toInt() == 1;
                                c.part = readText(q, 2);
                                c.tienquyet = readText(q, 7);
                                c.hoctruoc = readText(q, 8);
                                c.songhanh = readText(q, 9);
                                byHome[readText(q, 0).toUpper()] << qMakePair(readText(q, 2), c);
                            });
        QHash<QString, int> planIndex; // home class | specialisation, upper case
        planOf.reserve(records.size());
        for (StudentRecord &r : records) {
            const QString home = r.maSV.left(8).toUpper();
            // The separator keeps the two parts distinct when a code is shorter than 8 characters
            // and the home class with it.
            const QString key = home + QLatin1Char('|') + r.maCNG.toUpper();
            auto it = planIndex.find(key);
            if (it == planIndex.end()) {
                Plan plan;
                // A home class without curriculum rows gives an empty list here and so an empty
                // plan, which is kept like the others; its students then have no curriculum
                // credits or terms.
                const auto &rows = byHome[home];
                for (const auto &row : std::as_const(rows))
                    if (sameCode(row.first, kCommonPart) || sameCode(row.first, r.maCNG))
                        plan.rows << row.second;
                indexCurriculum(plan.rows, plan.byCourse, plan.notAveraged);
                it = planIndex.insert(key, int(plans.size()));
                plans << plan;
            }
            const Plan &plan = plans.at(it.value());
            planOf << it.value();
            r.curriculum = plan.rows;
            r.curriculumByCourse = plan.byCourse;
            r.notAveragedCourses = plan.notAveraged;
        }
    }
};

} // namespace

// Compares by DHP whatever column the caller wants to read afterwards, so the 4-point grade or the
// letter comes from the same attempt as the best DHP. With 5.0 in one section and 7.0 in another,
// the 7.0 attempt supplies them all.
bool betterAttempt(const Enrolment &a, const Enrolment &b)
{
    // Is a a better pick than b: higher DHP first, an empty DHP last, the later section on a tie.
    const bool ga = modDiem::hasGrade(a.dhp), gb = modDiem::hasGrade(b.dhp);
    if (ga != gb)
        return ga;
    if (ga && a.dhp != b.dhp)
        return a.dhp > b.dhp;
    // Reached for equal grades and also when neither attempt has one. Identical section codes give
    // false both ways, so a search keeps the attempt it already holds.
    return QString::compare(a.maLHP, b.maLHP, Qt::CaseInsensitive) > 0;
}

namespace {

float numericValue(const Enrolment &e, GradeColumn c)
{
    switch (c) {
    case GradeColumn::DHP1:
        return e.dhp1;
    case GradeColumn::DHP2:
        return e.dhp2;
    case GradeColumn::DHPBon:
        return e.dhpBon;
    case GradeColumn::DHP:
        return e.dhp;
    case GradeColumn::DHPChu:
        // The letter column has no number to average and falls through to the exception.
        // enrolmentValue deals with letters before it calls this function.
        break;
    }
    throw db::DbError(QStringLiteral("Cột điểm chữ không tính trung bình được."));
}

} // namespace

GradeColumn gradeColumn(const QString &name)
{
    static const struct {
        const char *name;
        GradeColumn column;
    } names[] = {{"DHP", GradeColumn::DHP},
                 {"DHP1", GradeColumn::DHP1},
                 {"DHP2", GradeColumn::DHP2},
                 {"DHPBon", GradeColumn::DHPBon},
                 {"DHPChu", GradeColumn::DHPChu}};
    for (const auto &n : names)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.column;
    throw db::DbError(QStringLiteral("Không có cột điểm %1.").arg(name));
}

// Rebuilds the look-ups and the course index from the record's rows alone. Each row's number is
// set afresh from its maHP, so it can be run again after rows were added or changed. The record
// moves into a one-element list and back because indexCourses works on lists.
void StudentRecord::buildIndex()
{
    indexCurriculum(curriculum, curriculumByCourse, notAveragedCourses);
    CodeNumbering n;
    n.rows(*this, true);
    const std::shared_ptr<const CourseCodes> numbering = n.finish();
    n.renumber(*this, true);
    QVector<StudentRecord> one;
    one.append(std::move(*this));
    indexCourses(one, numbering);
    *this = std::move(one.first());
}

int StudentRecord::course(const QString &maHP) const
{
    return codes ? courseOfCode(codes->number(maHP)) : -1;
}

// Binary search, possible because indexCourses leaves courses sorted by code. The numbering covers
// all records of a load, so a valid number may be missing from this one: with courses 2, 5 and 9,
// code 5 is at position 1, while 6 lands on 9 and gives -1.
int StudentRecord::courseOfCode(int code) const
{
    if (code < 0)
        return -1;
    const auto it = std::lower_bound(courses.cbegin(), courses.cend(), code,
                                     [](const RecordCourse &c, int n) { return c.code < n; });
    return it != courses.cend() && it->code == code ? int(it - courses.cbegin()) : -1;
}

// Expects final code numbers in the rows and replaces them in enrolments, results and
// registrations with positions in the record's courses; curriculum rows keep their code. A record
// whose codes are 7 and 3 gets 3 at position 0 and 7 at position 1. Running it again without
// renumbering would take those positions for codes.
void indexCourses(QVector<StudentRecord> &records, const std::shared_ptr<const CourseCodes> &codes)
{
    // Each record's courses found through one array over every code, set
    // and cleared per record.
    QVector<int> localOf(codes->size(), -1);
    QVector<int> mine, fill;
    for (StudentRecord &r : records) {
        r.codes = codes;
        mine.clear();
        const auto see = [&](int code) {
            if (code >= 0 && localOf.at(code) < 0) {
                // The 0 only marks the code as seen; its real position is known after the sort and
                // is written then.
                localOf[code] = 0;
                mine << code;
            }
        };
        for (const CurriculumRow &c : std::as_const(r.curriculum))
            see(c.code);
        for (const Enrolment &e : std::as_const(r.enrolments))
            see(e.course);
        for (const Result &x : std::as_const(r.results))
            see(x.course);
        for (const Registration &x : std::as_const(r.registrations))
            see(x.course);
        // The order by code is needed twice: courseOfCode searches by halving, and
        // CumulativeWalk::figures adds its floats in this order.
        std::sort(mine.begin(), mine.end());
        r.courses = QVector<RecordCourse>(mine.size());
        for (int i = 0; i < int(mine.size()); ++i) {
            r.courses[i].code = mine.at(i);
            localOf[mine.at(i)] = i;
        }
        for (int i = 0; i < int(r.curriculum.size()); ++i) {
            const CurriculumRow &row = r.curriculum.at(i);
            RecordCourse &c = r.courses[localOf.at(row.code)];
            // The first curriculum row supplies the course's credits, the same row curriculumRow()
            // returns, so both ways of asking agree.
            if (c.curriculum < 0) {
                c.curriculum = i;
                c.credits = row.credits;
            }
            c.notAveraged = c.notAveraged || row.notAveraged;
        }
        // Rows grouped by course, each course's in row order.
        const auto group = [&](auto &rows, QVector<int> &out, int RecordCourse::*first, int RecordCourse::*count) {
            // A counting sort: count the rows per course, turn the counts into start places, then
            // drop each row into the next free place. For rows of courses 1, 0, 1 the starts are 0
            // and 1 and the output is 1, 0, 2, so course 1 owns rows 0 and 2 in their original
            // order.
            for (auto &row : rows) {
                row.course = localOf.at(row.course);
                ++(r.courses[row.course].*count);
            }
            int at = 0;
            fill.resize(r.courses.size());
            for (int i = 0; i < int(r.courses.size()); ++i) {
                r.courses[i].*first = at;
                fill[i] = at;
                at += r.courses.at(i).*count;
            }
            out.resize(at);
            for (int i = 0; i < int(rows.size()); ++i)
                out[fill[rows.at(i).course]++] = i;
        };
        group(r.enrolments, r.enrolmentRows, &RecordCourse::firstEnrolment, &RecordCourse::enrolmentCount);
        group(r.results, r.resultRows, &RecordCourse::firstResult, &RecordCourse::resultCount);
        for (Registration &x : r.registrations)
            x.course = localOf.at(x.course);
        // Only the entries this record touched are reset, so the cost follows the record's own
        // courses and not the size of the whole numbering.
        for (int code : std::as_const(mine))
            localOf[code] = -1;
    }
}

// Gives the course's first row, or nullptr when the course is outside the curriculum. The pointer
// refers to the record's own list and must not outlive a change to it.
const CurriculumRow *StudentRecord::curriculumRow(const QString &maHP) const
{
    const auto it = curriculumByCourse.constFind(maHP.toUpper());
    return it == curriculumByCourse.constEnd() ? nullptr : &curriculum.at(it.value());
}

bool StudentRecord::notAveraged(const QString &maHP) const
{
    return notAveragedCourses.contains(maHP.toUpper());
}

const Result *StudentRecord::result(const QString &maHP) const
{
    return resultAt(course(maHP));
}

// Accepts the -1 of a failed look-up and answers nullptr, as for a course without results. With
// several result rows the first in row order is given.
const Result *StudentRecord::resultAt(int k) const
{
    return k < 0 || courses.at(k).resultCount == 0 ? nullptr : &results.at(resultRows.at(courses.at(k).firstResult));
}

// The numbers returned are positions in enrolments, in row order, not sections or codes.
QVector<int> StudentRecord::enrolmentsOf(const QString &maHP) const
{
    const int k = course(maHP);
    if (k < 0)
        return {};
    const RecordCourse &c = courses.at(k);
    return enrolmentRows.mid(c.firstEnrolment, c.enrolmentCount);
}

// Each course appears once however many enrolments it has, in code order and upper case. Courses
// known only from the curriculum, results or registrations are left out.
QStringList StudentRecord::enrolledCourses() const
{
    QStringList out;
    for (const RecordCourse &c : courses)
        if (c.enrolmentCount > 0)
            out << codes->codes.at(c.code).toUpper();
    return out;
}

// The pointer lets the caller change the stored row in place; it is good only until a row is added
// to terms.
StoredTerm *StudentRecord::termRow(const QString &maHK)
{
    for (StoredTerm &t : terms)
        if (sameCode(t.maHK, maHK))
            return &t;
    return nullptr;
}

// Compares by position, so both lists must follow the order of the stored term figures. A Null
// equals only another Null: an empty average against 0 counts as a change and leads to a write.
bool sameFigures(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < int(a.size()); ++i) {
        const QVariant &x = a.at(i), &y = b.at(i);
        if (x.isNull() || y.isNull()) {
            if (x.isNull() != y.isNull())
                return false;
        } else if (i <= fSotinchiTL) {
            // Single-precision columns: compare as the column holds them.
            if (float(x.toDouble()) != float(y.toDouble()))
                return false;
        } else if (i <= fSttHK) {
            if (x.toLongLong() != y.toLongLong())
                return false;
        } else if (x.toString() != y.toString()) {
            return false;
        }
    }
    return true;
}

// The records come back by class, then TT, then student code, whatever the order of the classes
// passed in.
QVector<StudentRecord> loadClasses(const QStringList &classes, unsigned parts)
{
    Loader l;
    l.where = db::codelist::in(gConnection, QStringLiteral("S.MaL"), classes, l.params);
    l.run(parts);
    return l.records;
}

// Codes without a student row are simply absent, and the order is by class rather than that of the
// codes, so callers should match records by maSV and not by position.
QVector<StudentRecord> loadStudents(const QStringList &codes, unsigned parts)
{
    Loader l;
    l.where = db::codelist::inOne(gConnection, QStringLiteral("S.MaSV"), codes, l.params);
    l.run(parts);
    return l.records;
}

StudentRecord loadStudent(const QString &maSV, unsigned parts, const QString &onlyCourse)
{
    Loader l;
    l.where = QStringLiteral("S.MaSV = ?");
    l.params << maSV;
    l.onlyCourse = onlyCourse;
    l.run(parts);
    if (l.records.isEmpty()) {
        // A code without a student row still has a home class and may have rows elsewhere.
        StudentRecord r;
        // No read has run for this record, so it has no rows and no code list; course look-ups
        // give -1 and its sums come out as 0.
        r.maSV = maSV;
        return r;
    }
    return l.records.first();
}

float credits(const StudentRecord &s, const QString &maHP)
{
    const CurriculumRow *c = s.curriculumRow(maHP);
    return c ? c->credits : 0.0f;
}

// Adds up enrolments, not distinct courses, and includes courses left out of averages. Courses
// outside the curriculum add 0.
float creditsOfTerm(const StudentRecord &s, const QString &maHK, bool onlyNew)
{
    float sum = 0.0f;
    for (const Enrolment &e : s.enrolments)
        if (sameCode(e.maHK, maHK) && (!onlyNew || e.isNew))
            sum += credits(s, e.maHP);
    return sum;
}

float curriculumCredits(const StudentRecord &s)
{
    double sum = 0.0;
    for (const CurriculumRow &c : s.curriculum)
        sum += double(c.credits);
    return float(sum);
}

// The highest term number found in the curriculum, 0 when there is none; NamthuSV then gives year
// 0.
int curriculumTerms(const StudentRecord &s)
{
    int most = 0;
    for (const CurriculumRow &c : s.curriculum)
        most = std::max(most, c.term);
    return most;
}

float failedCredits(const StudentRecord &s)
{
    // A failed course is one below the level's pass mark (4 where the level has none).
    float bound = modGlobal::GetDiemDat(s.level());
    if (bound <= 0.0f)
        bound = 4.0f;
    float sum = 0.0f;
    // Judges DHP on the stored results only, with no term limit. With a bound of 4, a 3.9 counts
    // as failed, a 4.0 does not, and a row without a grade is left out.
    for (const Result &r : s.results)
        if (modDiem::hasGrade(r.dhp) && r.dhp < bound)
            sum += s.courses.at(r.course).credits;
    return sum;
}

float passedInGroup(const StudentRecord &s, const QString &group, const QString &maHK)
{
    const float pass = modGlobal::GetDiemDat(s.level());
    float sum = 0.0f;
    for (const CurriculumRow &c : s.curriculum) {
        // Curriculum rows without a group would match an empty group name, so they are ruled out
        // explicitly.
        if (!sameCode(c.group, group) || c.group.isEmpty())
            continue;
        const QString g = bestUpTo(s, s.courseOfCode(c.code), maHK, GradeColumn::DHP);
        // "M" is what bestUpTo returns for an exempted course; it has no number to compare and
        // counts as passed.
        if (!g.isEmpty() && (g == QLatin1String("M") || g.toFloat() >= pass))
            sum += c.credits;
    }
    return sum;
}

const Enrolment *bestEnrolment(const StudentRecord &s, const QString &maHP,
                               const std::function<bool(const Enrolment &)> &take)
{
    return bestEnrolment(s, s.course(maHP), take);
}

// Returns a pointer into the record's enrolments, or nullptr when take accepts none or the course
// is unknown. An ungraded attempt can be returned if nothing better was accepted.
const Enrolment *bestEnrolment(const StudentRecord &s, int course, const std::function<bool(const Enrolment &)> &take)
{
    if (course < 0)
        return nullptr;
    const Enrolment *best = nullptr;
    const RecordCourse &k = s.courses.at(course);
    for (int i = k.firstEnrolment; i < k.firstEnrolment + k.enrolmentCount; ++i) {
        const Enrolment &e = s.enrolments.at(s.enrolmentRows.at(i));
        if (take(e) && (!best || betterAttempt(e, *best)))
            best = &e;
    }
    return best;
}

QString enrolmentValue(const Enrolment &e, GradeColumn c)
{
    if (c == GradeColumn::DHPChu)
        return e.dhpChu;
    return modDiem::gradeText(numericValue(e, c));
}

QString resultValue(const Result &r, GradeColumn c)
{
    switch (c) {
    case GradeColumn::DHPChu:
        return r.dhpChu;
    case GradeColumn::DHP:
        return modDiem::gradeText(r.dhp);
    case GradeColumn::DHPBon:
        return modDiem::gradeText(r.dhpBon);
    case GradeColumn::DHP1:
    case GradeColumn::DHP2:
        break;
    }
    throw db::DbError(QStringLiteral("Bảng Ketqua không có cột điểm của lần thi."));
}

namespace {

// The best attempt of a record's course among its enrolments up to a term.
const Enrolment *bestAttemptUpTo(const StudentRecord &s, const RecordCourse &k, const QString &maHK)
{
    const Enrolment *best = nullptr;
    for (int i = k.firstEnrolment; i < k.firstEnrolment + k.enrolmentCount; ++i) {
        const Enrolment &e = s.enrolments.at(s.enrolmentRows.at(i));
        if (termUpTo(e.maHK, maHK) && (!best || betterAttempt(e, *best)))
            best = &e;
    }
    return best;
}

} // namespace

// The best attempt up to the term answers first. If its value is empty, the course's results are
// tried: rows with loai 0, without a term or of a later term are passed over, and the first one
// left decides, as "M" for loai 1 or with its own value, even an empty one.
QString bestUpTo(const StudentRecord &s, int course, const QString &maHK, GradeColumn c)
{
    if (course < 0)
        return {};
    const RecordCourse &k = s.courses.at(course);
    if (const Enrolment *e = bestAttemptUpTo(s, k, maHK)) {
        const QString v = enrolmentValue(*e, c);
        if (!v.isEmpty())
            return v;
    }
    for (int i = k.firstResult; i < k.firstResult + k.resultCount; ++i) {
        const Result &r = s.results.at(s.resultRows.at(i));
        if (r.loai == 0 || !r.hasTerm || !termUpTo(r.maHK, maHK))
            continue;
        if (r.loai == 1)
            return QStringLiteral("M");
        return resultValue(r, c);
    }
    return {};
}

QString bestUpTo(const StudentRecord &s, const QString &maHP, const QString &maHK, GradeColumn c)
{
    return bestUpTo(s, s.course(maHP), maHK, c);
}

// The credit-weighted mean over the enrolments that take accepts. Each accepted enrolment weighs
// in by itself, with no choice of a best attempt: 3 credits at 7.0 and 2 at 8.0 give 37 / 5 =
// 7.40. An enrolment without a grade adds neither credits nor points.
Figure weightedMean(const StudentRecord &s, const std::function<bool(const Enrolment &)> &take, GradeColumn c)
{
    float creditSum = 0.0f, sum = 0.0f;
    for (const Enrolment &e : s.enrolments) {
        const RecordCourse &k = s.courses.at(e.course);
        if (!take(e) || k.notAveraged)
            continue;
        const float g = numericValue(e, c);
        if (!modDiem::hasGrade(g))
            continue;
        creditSum += k.credits;
        sum += k.credits * g;
    }
    Figure f;
    // With nothing graded, or only courses of 0 credits, there is no division and the default
    // Figure is returned, which asks for no summary row.
    if (creditSum != 0.0f) {
        f.createsRow = true;
        f.value = twoDecimals(sum / creditSum);
    }
    return f;
}

Figure termAverage(const StudentRecord &s, const QString &maHK, GradeColumn c)
{
    return weightedMean(s, [&](const Enrolment &e) { return sameCode(e.maHK, maHK); }, c);
}

Figure yearAverage(const StudentRecord &s, const QString &maNH, GradeColumn c)
{
    // Term codes begin with the code of their year, so a prefix test gathers the year's terms:
    // "21" takes in "211" and "212".
    return weightedMean(s, [&](const Enrolment &e) { return e.maHK.startsWith(maNH, Qt::CaseInsensitive); }, c);
}

Figure scholarshipTerm(const StudentRecord &s, const QString &maHK)
{
    // Counts only enrolments marked as new and averages their DHP1, not the DHP that termAverage
    // is usually asked for.
    return weightedMean(s, [&](const Enrolment &e) { return e.isNew && sameCode(e.maHK, maHK); }, GradeColumn::DHP1);
}

Figure scholarshipYear(const StudentRecord &s, const QString &maNH)
{
    return weightedMean(s, [&](const Enrolment &e) { return e.isNew && e.maHK.startsWith(maNH, Qt::CaseInsensitive); },
                        GradeColumn::DHP1);
}

Figure cumulative(const StudentRecord &s, const QString &maHK, GradeColumn c)
{
    // Builds and sorts a walk for a single answer. A caller that needs several terms of one
    // student should keep one CumulativeWalk and ask it in term order.
    return CumulativeWalk(s).at(maHK, c);
}

// m_best and m_result hold, per course, a position in enrolments or results, with -1 for none.
// Their size is fixed from the course list here, so the record must already be indexed and its
// courses must not change while the walk is in use.
CumulativeWalk::CumulativeWalk(const StudentRecord &s)
    : m_s(s), m_passLetter(modGlobal::GetDiemChuDat(s.level())), m_best(s.courses.size(), -1), m_result(s.courses.size(), -1),
      m_seen(s.courses.size(), false)
{
    // Rows with a term in term order, as the walk takes them in.
    const auto byTerm = [](QVector<int> &rows, const auto &list, const auto &hasTerm) {
        for (int i = 0; i < int(list.size()); ++i)
            if (hasTerm(list.at(i)))
                rows << i;
        // The stable sort keeps rows of the same term in row order.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            return QString::compare(list.at(a).maHK, list.at(b).maHK, Qt::CaseInsensitive) < 0;
        });
    };
    byTerm(m_byTerm, s.enrolments, [](const Enrolment &e) { return !e.maHK.isEmpty(); });
    byTerm(m_resultsByTerm, s.results, [](const Result &r) { return r.hasTerm && !r.maHK.isEmpty(); });
}

// Takes in only the rows between the last term asked for and this one. After "211", a request for
// "212" adds just the rows of "212"; going back to "211" clears everything and starts over, which
// is correct but slower.
void CumulativeWalk::moveTo(const QString &maHK)
{
    if (!m_bound.isNull() && QString::compare(maHK, m_bound, Qt::CaseInsensitive) < 0) {
        // An earlier term: start again.
        m_best.fill(-1);
        m_result.fill(-1);
        m_seen.fill(false);
        m_nextEnrolment = m_nextResult = 0;
    }
    m_bound = maHK;
    for (; m_nextEnrolment < int(m_byTerm.size()); ++m_nextEnrolment) {
        const int i = m_byTerm.at(m_nextEnrolment);
        const Enrolment &e = m_s.enrolments.at(i);
        // The rows are in term order, so the first one past the bound ends the loop. The index
        // stays on it and the next, later term goes on from there.
        if (!termUpTo(e.maHK, maHK))
            break;
        int &best = m_best[e.course];
        if (best < 0 || betterAttempt(e, m_s.enrolments.at(best)))
            best = i;
        m_seen[e.course] = true;
    }
    for (; m_nextResult < int(m_resultsByTerm.size()); ++m_nextResult) {
        const int i = m_resultsByTerm.at(m_nextResult);
        const Result &r = m_s.results.at(i);
        if (!termUpTo(r.maHK, maHK))
            break;
        m_seen[r.course] = true;
        // The first counting result in row order.
        int &first = m_result[r.course];
        // Rows arrive by term, but the lowest row position must win, as in bestUpTo. If row 5 came
        // with an earlier term and row 2 comes with a later one, row 2 replaces it. A row with
        // loai 0 marks the course as seen without counting as a result.
        if (r.loai != 0 && (first < 0 || i < first))
            first = i;
    }
}

Figure CumulativeWalk::at(const QString &maHK, GradeColumn c)
{
    Figure f;
    figures(maHK, &c, &f, 1);
    return f;
}

// Both columns come from a single pass over the courses, and each gives the same figure it would
// give if asked for alone.
std::pair<Figure, Figure> CumulativeWalk::atBoth(const QString &maHK, GradeColumn first, GradeColumn second)
{
    const GradeColumn columns[2] = {first, second};
    Figure f[2];
    figures(maHK, columns, f, 2);
    return {f[0], f[1]};
}

void CumulativeWalk::figures(const QString &maHK, const GradeColumn *columns, Figure *out, int n)
{
    // Checked before the walk moves, so a refused column leaves its state as it was. The sums
    // below have room for two columns, which is the most that at() and atBoth() pass.
    for (int j = 0; j < n; ++j)
        if (columns[j] != GradeColumn::DHP && columns[j] != GradeColumn::DHPBon)
            throw db::DbError(QStringLiteral("Điểm tích lũy chỉ tính theo cột DHP hoặc DHPBon."));
    if (m_bound.isNull() || QString::compare(maHK, m_bound, Qt::CaseInsensitive) != 0)
        moveTo(maHK);
    // Every course taken up to the term, in code order: the sums run in
    // the same order whatever term was asked before. Each column's sums are
    // its own; only the pass test of a course's letter is shared.
    float total[2] = {0.0f, 0.0f}, graded[2] = {0.0f, 0.0f}, sum[2] = {0.0f, 0.0f};
    const CourseCodes *codes = m_s.codes.get();
    for (int k = 0; k < int(m_s.courses.size()); ++k) {
        const RecordCourse &course = m_s.courses.at(k);
        if (!m_seen.at(k) || course.notAveraged || codes->codes.at(course.code).isEmpty())
            continue;
        const Enrolment *e = m_best.at(k) < 0 ? nullptr : &m_s.enrolments.at(m_best.at(k));
        const Result *r = m_result.at(k) < 0 ? nullptr : &m_s.results.at(m_result.at(k));
        int passes = -1; // the letter's pass test, made once when a column needs it
        for (int j = 0; j < n; ++j) {
            const GradeColumn c = columns[j];
            float grade = modDiem::kNoGrade;
            bool exempt = false, found = false;
            // The choice is made per column: the best attempt's grade if it has one here,
            // otherwise the result row, where loai 1 means exempted. One column may thus use the
            // enrolment while the other falls back on the result.
            if (e && modDiem::hasGrade(numericValue(*e, c))) {
                grade = modDiem::round1(numericValue(*e, c));
                found = true;
            } else if (r && r->loai == 1) {
                exempt = true;
            } else if (r) {
                const float g = c == GradeColumn::DHP ? r->dhp : r->dhpBon;
                found = modDiem::hasGrade(g);
                grade = modDiem::round1(g);
            }
            if (!exempt && !found)
                continue;
            if (!exempt) {
                if (passes < 0) {
                    // The attempt's letter comes first and the result's letter only fills in when
                    // it is missing, independently of which row supplied the grade.
                    const QString letter = e && !e->dhpChu.isEmpty() ? e->dhpChu
                                           : r                      ? (r->loai == 1 ? QStringLiteral("M") : r->dhpChu)
                                                                    : QString();
                    passes = modDiem::letterPasses(letter, m_passLetter) ? 1 : 0;
                }
                // A course whose letter does not pass adds neither credits nor points, so the
                // cumulative average covers passed courses only.
                if (passes == 0)
                    continue;
            }
            total[j] += course.credits;
            if (!exempt) {
                graded[j] += course.credits;
                sum[j] += course.credits * grade;
            }
        }
    }
    for (int j = 0; j < n; ++j) {
        Figure f;
        // When exempted courses are all there is, nothing is graded and the default Figure is
        // returned, without their credits.
        if (graded[j] != 0.0f) {
            f.createsRow = true;
            f.value = twoDecimals(sum[j] / graded[j]);
            f.credits = total[j];
        }
        out[j] = f;
    }
}

// Works from the stored results alone, with no term limit, and only for averaged courses of the
// curriculum. A row is passed when its DHP reaches the level's mark or it has loai 1; DHP decides
// this even when the 4-point column is averaged. Exempted rows add credits but no points.
Figure wholeCourse(const StudentRecord &s, GradeColumn c)
{
    if (c != GradeColumn::DHP && c != GradeColumn::DHPBon)
        throw db::DbError(QStringLiteral("Điểm toàn khóa chỉ tính theo cột DHP hoặc DHPBon."));
    const float pass = modGlobal::GetDiemDat(s.level());
    float total = 0.0f, graded = 0.0f, sum = 0.0f;
    for (const Result &r : s.results) {
        if (!s.curriculumRow(r.maHP) || s.notAveraged(r.maHP))
            continue;
        if (!((modDiem::hasGrade(r.dhp) && r.dhp >= pass) || r.loai == 1))
            continue;
        const float cr = credits(s, r.maHP);
        total += cr;
        if (r.loai == 1)
            continue;
        // A passed row without a value in the averaged column keeps its credits but weighs nothing.
        const float g = c == GradeColumn::DHP ? r.dhp : r.dhpBon;
        if (modDiem::hasGrade(g)) {
            graded += cr;
            sum += cr * g;
        }
    }
    Figure f;
    if (graded != 0.0f) {
        f.value = twoDecimals(sum / graded);
        f.credits = total;
    }
    return f;
}

// Counts the disciplines marked for the standing review up to and including the term; those
// without a term are not counted.
int disciplineCount(const StudentRecord &s, const QString &maHK)
{
    int n = 0;
    for (const Discipline &d : s.discipline)
        if (d.counts && d.hasTerm && termUpTo(d.maHK, maHK))
            ++n;
    return n;
}

// Reads the stored verdicts, the given term included, and counts only those equal to kCanhcao, so
// a kThoihoc verdict adds nothing. reviewStanding updates them in memory as it goes from term to
// term.
int warningCount(const StudentRecord &s, const QString &maHK)
{
    int n = 0;
    for (const StoredTerm &t : s.terms)
        if (sameCode(t.verdict, modDiem::kCanhcao) && termUpTo(t.maHK, maHK))
            ++n;
    return n;
}

// Judges one term in stages: the average rules may give a warning, the failed-credit rule may
// replace its reason, and the last block may raise the result to kThoihoc. With k = 3, an average
// of 0.95 gives a warning; if two earlier terms already carry one, verdict and reason are both
// replaced.
Verdict standing(const StudentRecord &s, const QString &maHK, float dtbBon, float dtbtlBon, float sotinchiTL)
{
    using modDiem::hasGrade;
    const float totalCredits = curriculumCredits(s);
    const int terms = curriculumTerms(s);
    const int most = modDiem::mostTerms(terms);
    const int k = modDiem::SohockyGiua(s.maHKdau, maHK);

    Verdict v;
    int year = 0;
    // Without cumulative credits the year stays 0, which switches off all the year rules below,
    // and year and rating are stored as typed Nulls.
    if (hasGrade(sotinchiTL)) {
        year = modDiem::NamthuSV(sotinchiTL, totalCredits, terms);
        v.year = year;
        v.rating = dtbtlBon >= 2.00f ? 1 : 0;
    } else {
        v.year = QVariant(QMetaType(QMetaType::Int));
        v.rating = QVariant(QMetaType(QMetaType::Int));
    }
    v.ordinal = k > 0 ? QVariant(k) : QVariant(QMetaType(QMetaType::Int));
    const int d = disciplineCount(s, maHK);
    // Counted up to the term before, so that a verdict already stored for the term under review
    // does not count against itself when the review is repeated.
    const int w = warningCount(s, modDiem::HockyTruoc(maHK));

    // A term without a term average (nothing graded in it) is not judged by the term rules.
    if (k == 1 && hasGrade(dtbBon) && dtbBon < 0.80f) {
        v.reason = QStringLiteral("ĐTB hk1 < 0.80");
    } else if (k >= 2 && hasGrade(dtbBon) && dtbBon < 1.00f) {
        // The rules form one chain and the first that applies gives the reason. A student who
        // misses both the term and the cumulative mark gets the term reason. The marks are strict:
        // exactly 1.00 passes here.
        v.reason = QStringLiteral("ĐTB hk%1 < 1.00").arg(k);
    } else if (year == 1 && dtbtlBon < 1.20f) {
        v.reason = QStringLiteral("ĐTBTL năm nhất < 1.20");
    } else if (year == 2 && dtbtlBon < 1.40f) {
        v.reason = QStringLiteral("ĐTBTL năm hai < 1.40");
    } else if (year == 3 && dtbtlBon < 1.60f) {
        v.reason = QStringLiteral("ĐTBTL năm ba < 1.6");
    } else if (year >= 4 && dtbtlBon < 1.80f) {
        v.reason = QStringLiteral("ĐTBTL năm < 1.8");
    }
    if (!v.reason.isEmpty())
        v.verdict = modDiem::kCanhcao;
    // Depends on a profile setting and overrides a reason found above. Exactly 24 failed credits
    // do not trigger it.
    if (profile().CanhcaoNoTinchi && failedCredits(s) > 24.0f) {
        v.verdict = modDiem::kCanhcao;
        v.reason = QStringLiteral("Số tc thiếu điểm > 24");
    }
    // Two earlier warnings matter only if this term earns one as well. The other two rules apply
    // even to a student with no warning. When several hold, the order of the tests decides which
    // reason is stored.
    if (v.verdict == modDiem::kCanhcao && w >= 2) {
        v.verdict = modDiem::kThoihoc;
        v.reason = QStringLiteral("Số lần cảnh cáo >=2");
    } else if (k > 0 && k > most) {
        v.verdict = modDiem::kThoihoc;
        v.reason = QStringLiteral("Số hk học > %1").arg(most);
    } else if (d >= 2) {
        v.verdict = modDiem::kThoihoc;
        v.reason = QStringLiteral("Số lần bị kỷ luật >=2");
    }
    return v;
}

QVariant averageValue(float value)
{
    if (!modDiem::hasGrade(value))
        return QVariant(QMetaType(QMetaType::Double));
    // Going through two-decimal text gives the double nearest to the decimal figure: a float 7.1,
    // really about 7.0999999, becomes "7.10" and then 7.1, without the float's tail.
    return QString::number(rounding::singleHalfAwayFromZero(value, 2), 'f', 2).toDouble();
}

QVariant creditsValue(float value)
{
    if (!modDiem::hasGrade(value))
        return QVariant(QMetaType(QMetaType::Double));
    return db::numberText(double(value)).toDouble();
}

// An existing row is left as it is, so calling this again for the same student and term is
// harmless.
void createTermRow(const QString &maSV, const QString &maHK)
{
    gConnection.exec(QStringLiteral("INSERT INTO TongketHK (MaSV, MaHK) VALUES (?, ?) ON CONFLICT DO NOTHING"), {maSV, maHK});
}

void createYearRow(const QString &maSV, const QString &maNH)
{
    gConnection.exec(QStringLiteral("INSERT INTO TongketNH (MaSV, MaNH) VALUES (?, ?) ON CONFLICT DO NOTHING"), {maSV, maNH});
}

gridsave::Table summaryTable(const QString &period, const QVector<gridsave::Column> &columns, const QString &staleText)
{
    // The length of the code tells the two kinds apart: two characters mean a year and the
    // TongketNH table, anything else a term and TongketHK.
    const bool year = period.size() == 2;
    gridsave::Columns c;
    c.table = year ? QStringLiteral("TongketNH") : QStringLiteral("TongketHK");
    c.keys = QStringList{QStringLiteral("MaSV")};
    c.fixed = {{year ? QStringLiteral("MaNH") : QStringLiteral("MaHK"), period}};
    c.columns = columns;
    c.owner = QStringLiteral("Sinhvien");
    // Captures year and period by value because it is called later, once this function has
    // returned. MaSV is the only key, so key.value(0) is the student's code.
    c.create = [year, period](const gridsave::Row &r) {
        if (year)
            createYearRow(r.key.value(0), period);
        else
            createTermRow(r.key.value(0), period);
    };
    return gridsave::columnsTable(c, staleText);
}

} // namespace grades
