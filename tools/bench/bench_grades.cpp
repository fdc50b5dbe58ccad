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
CourseYear courseYear(db::Connection &c, int wanted, bool wholeYear)
{
    const int width = wholeYear ? 3 : 6;
    const QString prefix =
        c.scalar(QStringLiteral("SELECT substr(MaL, 1, %1) FROM Sinhvien WHERE MaL LIKE 'C%' GROUP BY substr(MaL, 1, %1) "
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

// The floor: the students' records read once, the parts the job reads.
void readRecords(benchmark::State &st, db::Connection &c, const CourseYear &y, unsigned parts)
{
    qint64 rows = 0;
    for (auto _ : st)
        rows = benchkit::readRecords(c, y.classes, parts);
    st.counters["rows"] = double(rows);
    st.counters["students"] = double(y.students.size());
}

const bool registered = [] {
    benchkit::figure(
        "Standing review of a major's course year over 8 terms",
        [](benchmark::State &st, db::Connection &c) {
            const CourseYear y = courseYear(c, 200, false);
            for (auto _ : st)
                modDiem::reviewStanding(y.classes, y.terms);
            st.counters["students"] = double(y.students.size());
            st.counters["terms"] = double(y.terms.size());
        },
        [](benchmark::State &st, db::Connection &c) {
            readRecords(st, c, courseYear(c, 200, false),
                        grades::Curriculum | grades::Enrolments | grades::Results | grades::Disciplines | grades::Terms);
        });
    benchkit::figure(
        "Cumulative averages of a course year",
        [](benchmark::State &st, db::Connection &c) {
            const CourseYear y = courseYear(c, 2000, true);
            for (auto _ : st)
                modDiem::cumulativeAveragesOfClasses(y.classes, y.terms.value(y.terms.size() - 1), QStringLiteral("DHPBon"));
            st.counters["students"] = double(y.students.size());
        },
        [](benchmark::State &st, db::Connection &c) {
            readRecords(st, c, courseYear(c, 2000, true), grades::Curriculum | grades::Enrolments | grades::Results | grades::Terms);
        });
    return true;
}();

} // namespace

BENCHKIT_MAIN()
