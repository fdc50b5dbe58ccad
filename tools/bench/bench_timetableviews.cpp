// Printed timetables on the generated institution: the weekly timetable of
// every teacher in the busiest week of the term under way, to one PDF, and the
// term timetables of every student of the class most enrolled that term, one
// PDF each from one load of their weeks. Each beside a floor that reads the
// same timetable and exam rows once and writes the finished pages' texts and
// lines with a plain painter (benchkit::PlainPages). Figures only; nothing is
// asserted.
#include "BenchKit.h"

#include "gen/Generator.h"
#include "reports/Layout.h"
#include "reports/Render.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "timetable/PeriodGrid.h"
#include "timetableviews/modTKBThongke.h"
#include "timetableviews/print/rptTKB.h"

#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace {

// The term under way in the generated institution, laid around today.
const QString &currentTerm()
{
    static const QString term = benchkit::currentTerm();
    return term;
}

QDate termStart(db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT Ngaybatdau FROM Hocky WHERE MaHK = ?"), {currentTerm()}).toDate();
}

int termWeeks(db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT Sotuan FROM Hocky WHERE MaHK = ?"), {currentTerm()}).toInt();
}

// The first day of the week of the term with the most class periods.
QDate busiestWeek(db::Connection &c)
{
    const QDate start = termStart(c);
    QHash<int, int> periods;
    c.forEach(QStringLiteral("SELECT A.Ngay FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ?"), {currentTerm()},
              [&](const QSqlQuery &q) { ++periods[int(start.daysTo(q.value(0).toDate()) / 7)]; });
    int best = 0;
    for (auto it = periods.cbegin(); it != periods.cend(); ++it)
        if (it.value() > periods.value(best) || (it.value() == periods.value(best) && it.key() < best))
            best = it.key();
    return start.addDays(7 * best);
}

QStringList allTeachers(db::Connection &c)
{
    QStringList codes;
    c.forEach(QStringLiteral("SELECT MaGV FROM Giaovien ORDER BY MaGV"), {}, [&](const QSqlQuery &q) { codes << q.value(0).toString(); });
    return codes;
}

// The students of the class with the most enrolments in the term's sections.
QStringList busiestClass(db::Connection &c)
{
    const QString maL = c.scalar(QStringLiteral("SELECT S.MaL FROM SinhvienLopHP A JOIN Sinhvien S ON S.MaSV = A.MaSV "
                                                "JOIN LopHP B ON B.MaLHP = A.MaLHP WHERE B.MaHK = ? "
                                                "GROUP BY S.MaL ORDER BY COUNT(*) DESC, S.MaL LIMIT 1"),
                                 {currentTerm()})
                              .toString();
    QStringList codes;
    c.forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? ORDER BY MaSV"), {maL},
              [&](const QSqlQuery &q) { codes << q.value(0).toString(); });
    return codes;
}

report::ReportArgs weeklyArgs(const QDate &week, const QStringList &teachers)
{
    return {{QStringLiteral("Tuan"), modTKB::NgayText(week)},
            {QStringLiteral("MaGVs"), db::codelist::make(teachers)},
            {QStringLiteral("MaHKTuan"), currentTerm()}};
}

QVector<report::ReportArgs> termArgs(db::Connection &c, const QStringList &students)
{
    const QDate start = termStart(c);
    const QDate last = start.addDays(7 * (termWeeks(c) - 1));
    QVector<report::ReportArgs> runs;
    for (const QString &s : students)
        runs << report::ReportArgs{{QStringLiteral("MaSV"), s},
                                   {QStringLiteral("Tuantu"), modTKB::NgayText(start)},
                                   {QStringLiteral("Tuanden"), modTKB::NgayText(last)},
                                   {QStringLiteral("MaHKTuan"), currentTerm()}};
    return runs;
}

// What a floor reads, the columns and rows its job reads, each row once.
struct Codes {
    QSet<QString> rooms, courses, teachers;
    void keep(QSet<QString> &set, const QVariant &v)
    {
        const QString s = v.toString();
        if (!s.isEmpty())
            set.insert(s);
    }
    // A slot read with benchkit::slotColumns from column first on.
    void slot(const QSqlQuery &q, int first)
    {
        for (int i = first; i < first + 9; ++i)
            benchmark::DoNotOptimize(q.value(i));
        keep(rooms, q.value(first + 4));
        keep(courses, q.value(first + 6));
        keep(teachers, q.value(first + 7));
    }
    // A sitting read with benchkit::sittingColumns from column first on:
    // its course is in its code.
    void sitting(const QSqlQuery &q, int first)
    {
        for (int i = first; i < first + 11; ++i)
            benchmark::DoNotOptimize(q.value(i));
        keep(rooms, q.value(first + 8));
        keep(courses, q.value(first).toString().mid(3, 4));
    }
};

// The teachers' class periods and the sittings they invigilate over the
// dates (the teachers bound as one list), their names in name order, and the
// names of the rooms, courses and teachers shown.
qint64 readTeachers(db::Connection &c, const QStringList &teachers, const QDate &from, const QDate &to)
{
    const db::Params days{from, to.addDays(1)};
    db::Params t, s = days;
    qint64 rows = benchkit::readAll(c, QStringLiteral("SELECT MaGV, Hoten FROM Giaovien WHERE %1 ORDER BY %2, %3, MaGV")
                                           .arg(db::codelist::inOne(c, QStringLiteral("MaGV"), teachers, t),
                                                db::dialect::orderText(c, QStringLiteral("Ten")), db::dialect::orderText(c, QStringLiteral("Holot"))),
                                    t);
    Codes codes;
    benchkit::forEach(c, QStringLiteral("SELECT B.MaGV, %1 FROM TKB A JOIN LopHP B ON B.MaLHP = A.MaLHP WHERE A.Ngay >= ? AND A.Ngay < ? AND %2")
                             .arg(benchkit::slotColumns(c), db::codelist::inOne(c, QStringLiteral("B.MaGV"), teachers, s)),
                      s, [&](const QSqlQuery &q) {
                          codes.slot(q, 1);
                          ++rows;
                      });
    for (const int attempt : {1, 2}) {
        db::Params p = days;
        const QString gv1 = db::codelist::inOne(c, QStringLiteral("P.MaGV1"), teachers, p);
        const QString gv2 = db::codelist::inOne(c, QStringLiteral("P.MaGV2"), teachers, p);
        benchkit::forEach(c, QStringLiteral("SELECT %1 FROM Phongthi%2 P WHERE P.Ngay >= ? AND P.Ngay < ? AND (%3 OR %4)")
                                 .arg(benchkit::sittingColumns(c, attempt))
                                 .arg(attempt)
                                 .arg(gv1, gv2),
                          p, [&](const QSqlQuery &q) {
                              codes.sitting(q, 0);
                              ++rows;
                          });
    }
    return rows + benchkit::readTimetableNames(c, codes.rooms, codes.courses, codes.teachers);
}

// The students' classes over the dates (their requests and enrolments, each
// section once, of the sections meeting then), those sections' periods and
// the students' sittings, the students bound as one list; with names, the
// rooms', courses' and teachers' names shown.
qint64 readStudents(db::Connection &c, const QStringList &students, const QDate &from, const QDate &to, bool names)
{
    const db::Params days{from, to.addDays(1)};
    db::Params p;
    const auto pairsOf = [&](const char *table) {
        const QString who = db::codelist::inOne(c, QStringLiteral("C.MaSV"), students, p);
        p += days;
        return QStringLiteral("SELECT C.MaSV, C.MaLHP FROM %1 C WHERE %2 AND EXISTS (SELECT 1 FROM TKB T WHERE T.MaLHP = C.MaLHP "
                              "AND T.Ngay >= ? AND T.Ngay < ?)")
            .arg(QLatin1String(table), who);
    };
    const QString pairs = pairsOf("Dangkyhoc") + QStringLiteral(" UNION ") + pairsOf("SinhvienLopHP");
    QSet<QString> seen;
    QStringList sections;
    qint64 rows = 0;
    benchkit::forEach(c, pairs, p, [&](const QSqlQuery &q) {
        const QString section = q.value(1).toString();
        if (!seen.contains(section.toUpper())) {
            seen.insert(section.toUpper());
            sections << section;
        }
        ++rows;
    });
    Codes codes;
    db::Params s = days;
    benchkit::forEach(c, QStringLiteral("SELECT %1 FROM TKB A JOIN LopHP B ON B.MaLHP = A.MaLHP WHERE A.Ngay >= ? AND A.Ngay < ? AND %2")
                             .arg(benchkit::slotColumns(c), db::codelist::inOne(c, QStringLiteral("A.MaLHP"), sections, s)),
                      s, [&](const QSqlQuery &q) {
                          codes.slot(q, 0);
                          ++rows;
                      });
    for (const int attempt : {1, 2}) {
        db::Params e = days;
        const QString who = db::codelist::inOne(c, QStringLiteral("B.MaSV"), students, e);
        benchkit::forEach(c, QStringLiteral("SELECT B.MaSV, %1, C.MaHP FROM Phongthi%2 P JOIN SinhvienLopHP B ON B.MaPT%2 = P.MaPT%2 "
                                            "LEFT JOIN LopHP C ON C.MaLHP = B.MaLHP WHERE P.Ngay >= ? AND P.Ngay < ? AND %3")
                                 .arg(benchkit::sittingColumns(c, attempt))
                                 .arg(attempt)
                                 .arg(who),
                          e, [&](const QSqlQuery &q) {
                              codes.sitting(q, 1);
                              ++rows;
                          });
    }
    if (names)
        rows += benchkit::readTimetableNames(c, codes.rooms, codes.courses, codes.teachers);
    return rows;
}

void weeklyTeachers(benchmark::State &st, db::Connection &c)
{
    const QDate week = busiestWeek(c);
    const report::ReportArgs args = weeklyArgs(week, allTeachers(c));
    QTemporaryDir dir;
    int pages = 0, blocks = 0;
    for (auto _ : st) {
        const report::PreparedReport r = modInTKB::MakeWeeklyReport(modInTKB::WeekOf::Teacher, args);
        blocks = int(static_cast<const WeeklyTimetableReport &>(*r.report).blockCodes().size());
        report::PdfSink sink(dir.filePath(QStringLiteral("tkbgv.pdf")));
        report::Layout(*r.report).run(sink);
        pages = sink.finish();
    }
    st.counters["teachers"] = blocks;
    st.counters["pages"] = pages;
}

void weeklyTeachersFloor(benchmark::State &st, db::Connection &c)
{
    const QDate week = busiestWeek(c);
    const QStringList teachers = allTeachers(c);
    const benchkit::PlainPages pages = [&] {
        const benchkit::Untimed layout; // the job's own pages: laying them out is none of the floor's reads
        const report::PreparedReport r = modInTKB::MakeWeeklyReport(modInTKB::WeekOf::Teacher, weeklyArgs(week, teachers));
        return benchkit::PlainPages(report::Layout(*r.report).run());
    }();
    benchkit::pagesFloor(st, pages, [&] { return readTeachers(c, teachers, week, week.addDays(6)); });
}

void termStudents(benchmark::State &st, db::Connection &c)
{
    const QVector<report::ReportArgs> runs = termArgs(c, busiestClass(c));
    QTemporaryDir dir;
    int pages = 0, reports = 0;
    for (auto _ : st) {
        pages = reports = 0;
        modInTKB::MakeTermReports(modInTKB::WeekOf::Student, runs, [&](report::PreparedReport r) {
            report::PdfSink sink(dir.filePath(QStringLiteral("tkbsv%1.pdf").arg(reports++)));
            report::Layout(*r.report).run(sink);
            pages += sink.finish();
            return true;
        });
    }
    st.counters["students"] = reports;
    st.counters["pages"] = pages;
}

void termStudentsFloor(benchmark::State &st, db::Connection &c)
{
    const QStringList students = busiestClass(c);
    // A file per student, as the figure writes them.
    std::vector<std::unique_ptr<benchkit::PlainPages>> each;
    {
        const benchkit::Untimed layout; // the job's own pages: laying them out is none of the floor's reads
        modInTKB::MakeTermReports(modInTKB::WeekOf::Student, termArgs(c, students), [&](report::PreparedReport r) {
            each.push_back(std::make_unique<benchkit::PlainPages>());
            report::Layout(*r.report).run(*each.back());
            return true;
        });
    }
    const QDate start = termStart(c);
    const QDate to = start.addDays(7 * termWeeks(c) - 1);
    // The students' names, in the order the reports come.
    db::Params np;
    const QString named = QStringLiteral("SELECT MaSV, Holot, Ten, Maso, Ngaysinh FROM Sinhvien WHERE %1 ORDER BY %2, %3, MaSV")
                              .arg(db::codelist::inOne(c, QStringLiteral("MaSV"), students, np),
                                   db::dialect::orderText(c, QStringLiteral("Ten")), db::dialect::orderText(c, QStringLiteral("Holot")));
    QTemporaryDir dir;
    qint64 rows = 0;
    int pages = 0;
    for (auto _ : st) {
        rows = benchkit::readAll(c, named, np) + readStudents(c, students, start, to, true);
        pages = 0;
        for (std::size_t i = 0; i < each.size(); ++i)
            pages += each[i]->write(dir.filePath(QStringLiteral("floor%1.pdf").arg(i)));
    }
    st.counters["rows"] = double(rows);
    st.counters["pages"] = pages;
}

// 2,000 students, those enrolled in the term's sections first.
QStringList chosenStudents(db::Connection &c)
{
    QStringList codes;
    c.forEach(QStringLiteral("SELECT S.MaSV FROM Sinhvien S ORDER BY CASE WHEN EXISTS (SELECT 1 FROM SinhvienLopHP A "
                             "JOIN LopHP B ON B.MaLHP = A.MaLHP WHERE A.MaSV = S.MaSV AND B.MaHK = ?) THEN 0 ELSE 1 END, S.MaSV"),
              {currentTerm()}, [&](const QSqlQuery &q) {
                  if (codes.size() < 2000)
                      codes << q.value(0).toString();
              });
    return codes;
}

void busyStudents(benchmark::State &st, db::Connection &c)
{
    const QDate week = busiestWeek(c);
    const QStringList students = chosenStudents(c);
    int busy = 0;
    for (auto _ : st) {
        const modTKBThongke::SoBan s = modTKBThongke::DemBan(c, modTKBThongke::Ai::SinhVien, students, week, week.addDays(6));
        busy = 0;
        for (const QStringList &cell : s.ai)
            busy += int(cell.size());
    }
    st.counters["students"] = double(students.size());
    st.counters["busy"] = busy;
}

// The students' classes (requests and enrolments) and sittings of the week, read once.
void busyStudentsFloor(benchmark::State &st, db::Connection &c)
{
    const QDate week = busiestWeek(c);
    const QStringList students = chosenStudents(c);
    qint64 rows = 0;
    for (auto _ : st)
        rows = readStudents(c, students, week, week.addDays(6), false);
    st.counters["rows"] = double(rows);
}

QStringList allRooms(db::Connection &c)
{
    QStringList codes;
    c.forEach(QStringLiteral("SELECT MaPH FROM Phonghoc ORDER BY MaPH"), {}, [&](const QSqlQuery &q) { codes << q.value(0).toString(); });
    return codes;
}

void roomUsage(benchmark::State &st, db::Connection &c)
{
    const QDate from = termStart(c);
    const QStringList rooms = allRooms(c);
    int blocks = 0;
    for (auto _ : st) {
        const QVector<modTKBThongke::Phong> v = modTKBThongke::SudungPhong(c, rooms, from, from.addDays(30));
        blocks = 0;
        for (const modTKBThongke::Phong &ph : v)
            blocks += int(ph.khoi.size());
    }
    st.counters["rooms"] = double(rooms.size());
    st.counters["blocks"] = blocks;
}

// The rooms in name order, their periods and sittings of the 31 days (the
// rooms bound as one list) and the names they show, read once.
void roomUsageFloor(benchmark::State &st, db::Connection &c)
{
    const QDate from = termStart(c);
    const QStringList rooms = allRooms(c);
    const db::Params days{from, from.addDays(31)};
    qint64 rows = 0;
    for (auto _ : st) {
        db::Params r, s = days;
        rows = benchkit::readAll(c, QStringLiteral("SELECT MaPH, Tenphong, Socho FROM Phonghoc WHERE %1 ORDER BY %2, MaPH")
                                        .arg(db::codelist::inOne(c, QStringLiteral("MaPH"), rooms, r), db::dialect::orderText(c, QStringLiteral("Tenphong"))),
                                 r);
        Codes codes;
        benchkit::forEach(c, QStringLiteral("SELECT A.MaPH, %1 FROM TKB A LEFT JOIN LopHP B ON B.MaLHP = A.MaLHP WHERE A.Ngay >= ? AND A.Ngay < ? AND %2")
                                 .arg(benchkit::slotColumns(c), db::codelist::inOne(c, QStringLiteral("A.MaPH"), rooms, s)),
                          s, [&](const QSqlQuery &q) {
                              codes.slot(q, 1);
                              ++rows;
                          });
        for (const int attempt : {1, 2}) {
            db::Params e = days;
            benchkit::forEach(c, QStringLiteral("SELECT %1 FROM Phongthi%2 P WHERE P.Ngay >= ? AND P.Ngay < ? AND %3")
                                     .arg(benchkit::sittingColumns(c, attempt))
                                     .arg(attempt)
                                     .arg(db::codelist::inOne(c, QStringLiteral("P.MaPH"), rooms, e)),
                              e, [&](const QSqlQuery &q) {
                                  codes.sitting(q, 0);
                                  ++rows;
                              });
        }
        rows += benchkit::readTimetableNames(c, codes.rooms, codes.courses, codes.teachers);
    }
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Weekly timetables of every teacher to one PDF", weeklyTeachers, weeklyTeachersFloor);
    benchkit::figure("Term timetables of a class's students, a PDF each", termStudents, termStudentsFloor);
    benchkit::figure("Busy counts of 2,000 chosen students over a week", busyStudents, busyStudentsFloor);
    benchkit::figure("Room usage of every room over 31 days", roomUsage, roomUsageFloor);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
