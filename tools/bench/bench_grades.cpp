// The grade engine on the generated institution: the standing review of every
// class of one major and course year (about 200 students) over its first 8
// terms in order, and the cumulative averages of a whole course year, each
// beside a plain read of those students' records as the engine reads them.
// Figures only.
#include "BenchKit.h"

#include "grades/StudentRecord.h"

#include "grades/modDiem.h"
#include "shared/db/CodeList.h"

namespace {

struct CourseYear {
    QStringList classes;
    QStringList students;
    QStringList terms; // the first eight terms with enrolments
};

// The course year of one major whose size comes nearest to the wanted number;
// all of a level's course years when wholeYear (the classes of one intake year).
// Only intakes that have grades: a new intake's figures are all empty.
CourseYear courseYear(db::Connection &c, int wanted, bool wholeYear)
{
    const int width = wholeYear ? 3 : 6;
    const QString prefix =
        c.scalar(QStringLiteral("SELECT substr(MaL, 1, %1) FROM Sinhvien WHERE MaL LIKE 'C%' AND substr(MaL, 1, 3) IN "
                                "(SELECT DISTINCT substr(MaSV, 1, 3) FROM SinhvienLopHP WHERE DHP IS NOT NULL) GROUP BY substr(MaL, 1, %1) "
                                "ORDER BY abs(count(*) - ?), substr(MaL, 1, %1) LIMIT 1")
                     .arg(width),
                 {wanted})
            .toString();
    CourseYear y;
    c.forEach(QStringLiteral("SELECT DISTINCT MaL FROM Sinhvien WHERE MaL LIKE ? ORDER BY MaL"), {prefix + QLatin1Char('%')},
              [&](const QSqlQuery &q) { y.classes << q.value(0).toString(); });
    c.forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL LIKE ? ORDER BY MaSV"), {prefix + QLatin1Char('%')},
              [&](const QSqlQuery &q) { y.students << q.value(0).toString(); });
    db::Params p;
    const QString in = db::codelist::in(c, QStringLiteral("A.MaSV"), y.students, p);
    c.forEach(QStringLiteral("SELECT DISTINCT B.MaHK FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 "
                             "ORDER BY B.MaHK")
                  .arg(in),
              p, [&](const QSqlQuery &q) {
                  if (y.terms.size() < 8)
                      y.terms << q.value(0).toString();
              });
    return y;
}

// The term figures a review stores, with their types.
const QVector<db::RowUpdate::Column> kStandingColumns{
    {QStringLiteral("DTB"), db::ColumnType::Real},      {QStringLiteral("DTBTL"), db::ColumnType::Real},
    {QStringLiteral("DTBBon"), db::ColumnType::Real},   {QStringLiteral("DTBTLBon"), db::ColumnType::Real},
    {QStringLiteral("SotinchiTL"), db::ColumnType::Real}, {QStringLiteral("XHnam"), db::ColumnType::Int},
    {QStringLiteral("XHhoc"), db::ColumnType::Int},     {QStringLiteral("SttHK"), db::ColumnType::Int},
    {QStringLiteral("KQxetHV"), db::ColumnType::Text},  {QStringLiteral("GhichuKQxetHV"), db::ColumnType::Text}};
const QVector<db::RowUpdate::Column> kAverageColumns{{QStringLiteral("DTBTLBon"), db::ColumnType::Real},
                                                     {QStringLiteral("SotinchiTL"), db::ColumnType::Real}};

QStringList names(const QVector<db::RowUpdate::Column> &columns)
{
    QStringList out;
    for (const auto &col : columns)
        out << col.name;
    return out;
}

// The term rows of the course year's students in the terms, as a condition on TongketHK.
QString termRows(db::Connection &c, const CourseYear &y, const QStringList &terms, db::Params &p)
{
    const QString students = db::codelist::in(c, QStringLiteral("MaL"), y.classes, p);
    return QStringLiteral("MaSV IN (SELECT MaSV FROM Sinhvien WHERE %1) AND %2").arg(students, db::codelist::in(c, QStringLiteral("MaHK"), terms, p));
}

// The students' term rows kept, and the figures the job stores made stale
// before every run, as grades changed since the last review leave them: every
// run writes them, as the user's first review after a change does.
void keepFigures(benchkit::Keep &keep, db::Connection &c, const CourseYear &y, const QStringList &terms,
                 const QVector<db::RowUpdate::Column> &columns)
{
    db::Params p;
    const QString students = db::codelist::in(c, QStringLiteral("MaL"), y.classes, p);
    keep.add(QStringLiteral("TongketHK"), QStringLiteral("MaSV IN (SELECT MaSV FROM Sinhvien WHERE %1)").arg(students), p);
    db::Params q;
    const QString rows = termRows(c, y, terms, q);
    keep.stale(QStringLiteral("TongketHK"), names(columns), rows, q);
    keep.take();
}

// The rows a run of job writes (the stale rows it fills), in key order.
QVector<QVariantList> writtenBy(db::Connection &c, benchkit::Keep &keep, const CourseYear &y, const QStringList &terms,
                                const QVector<db::RowUpdate::Column> &columns, const std::function<void()> &job)
{
    db::Params p;
    const QString rows = termRows(c, y, terms, p);
    return benchkit::writtenBy(keep, c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, names(columns), rows, p,
                               job);
}

// The latest of the course year's terms whose figures are stored: the term
// a user brings the averages up to after its grades changed.
QString lastStoredTerm(db::Connection &c, const CourseYear &y)
{
    db::Params p;
    const QString terms = db::codelist::in(c, QStringLiteral("MaHK"), y.terms, p);
    const QString students = db::codelist::in(c, QStringLiteral("MaL"), y.classes, p);
    return c.scalar(QStringLiteral("SELECT MAX(MaHK) FROM TongketHK WHERE %1 AND MaSV IN (SELECT MaSV FROM Sinhvien WHERE %2)").arg(terms, students), p)
        .toString();
}

// The floor: the students' records read once, the parts the job reads, the
// averages computed on them plainly (for a review, every term's, and a
// warning where the 4-point figures fall short), and the rows the job writes
// written in one committed transaction.
void readRecords(benchmark::State &st, db::Connection &c, const CourseYear &y, unsigned parts, const QStringList &terms,
                 const QVector<db::RowUpdate::Column> &columns, const std::function<void()> &job)
{
    benchkit::Keep keep(c);
    keepFigures(keep, c, y, terms, columns);
    const QVector<QVariantList> written = writtenBy(c, keep, y, terms, columns, job);
    const bool review = columns.size() > kAverageColumns.size();
    benchkit::noteFloor(review ? "computes every term's term and cumulative averages plainly, and a warning where they fall short"
                               : "computes the cumulative averages plainly");
    benchkit::noteFloor("the rows the job writes, in one committed multi-row update");
    qint64 rows = 0;
    int warned = 0;
    for (auto _ : st) {
        benchkit::PlainAverages averages(terms);
        rows = benchkit::readRecords(c, y.classes, parts, averages.row());
        warned = 0;
        for (const auto &student : averages.compute())
            for (const auto &f : student)
                warned += review && ((f.cumulativeBon >= 0 && f.cumulativeBon < 1.2f) || (f.termBon >= 0 && f.termBon < 0.8f));
        db::Transaction tx(c);
        benchkit::updateRows(c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, columns, written);
        tx.commit();
        keep.putBack(st);
    }
    keep.putBack();
    st.counters["rows"] = double(rows);
    st.counters["written"] = double(written.size());
    st.counters["students"] = double(y.students.size());
    if (review)
        st.counters["warned"] = warned;
}

const bool registered = [] {
    benchkit::figure(
        "Standing review of a major's course year over 8 terms",
        [](benchmark::State &st, db::Connection &c) {
            const CourseYear y = courseYear(c, 200, false);
            benchkit::Keep keep(c);
            keepFigures(keep, c, y, y.terms, kStandingColumns);
            for (auto _ : st) {
                modDiem::reviewStanding(y.classes, y.terms);
                keep.putBack(st);
            }
            keep.putBack();
            st.counters["students"] = double(y.students.size());
            st.counters["terms"] = double(y.terms.size());
        },
        [](benchmark::State &st, db::Connection &c) {
            const CourseYear y = courseYear(c, 200, false);
            readRecords(st, c, y, grades::Curriculum | grades::Enrolments | grades::Results | grades::Disciplines | grades::Terms, y.terms,
                        kStandingColumns, [&] { modDiem::reviewStanding(y.classes, y.terms); });
        });
    benchkit::figure(
        "Cumulative averages of a course year",
        [](benchmark::State &st, db::Connection &c) {
            const CourseYear y = courseYear(c, 2000, true);
            const QString last = lastStoredTerm(c, y);
            benchkit::Keep keep(c);
            keepFigures(keep, c, y, {last}, kAverageColumns);
            for (auto _ : st) {
                modDiem::cumulativeAveragesOfClasses(y.classes, last, QStringLiteral("DHPBon"));
                keep.putBack(st);
            }
            keep.putBack();
            st.counters["students"] = double(y.students.size());
        },
        [](benchmark::State &st, db::Connection &c) {
            const CourseYear y = courseYear(c, 2000, true);
            const QString last = lastStoredTerm(c, y);
            readRecords(st, c, y, grades::Curriculum | grades::Enrolments | grades::Results | grades::Terms, {last}, kAverageColumns,
                        [&] { modDiem::cumulativeAveragesOfClasses(y.classes, last, QStringLiteral("DHPBon")); });
        });
    return true;
}();

} // namespace

BENCHKIT_MAIN()
