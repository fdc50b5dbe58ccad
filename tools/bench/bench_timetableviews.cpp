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

// What a floor reads: the class periods and exam sittings of the owners over
// the dates, and their names.
qint64 readTeachers(db::Connection &c, const QDate &from, const QDate &to)
{
    const db::Params p{from, to.addDays(1)};
    return benchkit::readAll(c, QStringLiteral("SELECT B.MaGV, A.*, B.Tenlop, B.MaHP FROM TKB A JOIN LopHP B ON B.MaLHP = A.MaLHP "
                                               "WHERE A.Ngay >= ? AND A.Ngay < ? AND B.MaGV IS NOT NULL"),
                             p)
           + benchkit::readAll(c, QStringLiteral("SELECT * FROM Phongthi1 WHERE Ngay >= ? AND Ngay < ?"), p)
           + benchkit::readAll(c, QStringLiteral("SELECT * FROM Phongthi2 WHERE Ngay >= ? AND Ngay < ?"), p)
           + benchkit::readAll(c, QStringLiteral("SELECT MaGV, Hoten FROM Giaovien"));
}

qint64 readStudents(db::Connection &c, const QStringList &students, const QDate &from, const QDate &to)
{
    db::Params p1, p2, p3, p4;
    const QString a = db::codelist::in(c, QStringLiteral("MaSV"), students, p1);
    const QString b = db::codelist::in(c, QStringLiteral("MaSV"), students, p1);
    p1 << from << to.addDays(1);
    const QString d = db::codelist::in(c, QStringLiteral("B.MaSV"), students, p2);
    p2 << from << to.addDays(1);
    const QString e = db::codelist::in(c, QStringLiteral("B.MaSV"), students, p3);
    p3 << from << to.addDays(1);
    const QString f = db::codelist::in(c, QStringLiteral("MaSV"), students, p4);
    return benchkit::readAll(c, QStringLiteral("SELECT C.MaSV, A.*, B.Tenlop, B.MaHP FROM TKB A JOIN LopHP B ON B.MaLHP = A.MaLHP "
                                               "JOIN (SELECT MaSV, MaLHP FROM Dangkyhoc WHERE %1 UNION "
                                               "SELECT MaSV, MaLHP FROM SinhvienLopHP WHERE %2) C ON C.MaLHP = A.MaLHP "
                                               "WHERE A.Ngay >= ? AND A.Ngay < ?")
                                    .arg(a, b),
                             p1)
           + benchkit::readAll(c, QStringLiteral("SELECT B.MaSV, P.* FROM SinhvienLopHP B JOIN Phongthi1 P ON P.MaPT1 = B.MaPT1 "
                                                 "WHERE %1 AND P.Ngay >= ? AND P.Ngay < ?")
                                      .arg(d),
                               p2)
           + benchkit::readAll(c, QStringLiteral("SELECT B.MaSV, P.* FROM SinhvienLopHP B JOIN Phongthi2 P ON P.MaPT2 = B.MaPT2 "
                                                 "WHERE %1 AND P.Ngay >= ? AND P.Ngay < ?")
                                      .arg(e),
                               p3)
           + benchkit::readAll(c, QStringLiteral("SELECT * FROM Sinhvien WHERE %1").arg(f), p4);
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
    const report::PreparedReport r = modInTKB::MakeWeeklyReport(modInTKB::WeekOf::Teacher, weeklyArgs(week, allTeachers(c)));
    const benchkit::PlainPages pages(report::Layout(*r.report).run());
    benchkit::pagesFloor(st, pages, [&] { return readTeachers(c, week, week.addDays(6)); });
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
    modInTKB::MakeTermReports(modInTKB::WeekOf::Student, termArgs(c, students), [&](report::PreparedReport r) {
        each.push_back(std::make_unique<benchkit::PlainPages>());
        report::Layout(*r.report).run(*each.back());
        return true;
    });
    const QDate start = termStart(c);
    const QDate to = start.addDays(7 * termWeeks(c) - 1);
    QTemporaryDir dir;
    qint64 rows = 0;
    int pages = 0;
    for (auto _ : st) {
        rows = readStudents(c, students, start, to);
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

// The enrolled students' class slots and sittings of the week, read once.
void busyStudentsFloor(benchmark::State &st, db::Connection &c)
{
    const QDate week = busiestWeek(c);
    const QStringList students = chosenStudents(c);
    qint64 rows = 0;
    for (auto _ : st) {
        db::Params p1{week, week.addDays(7)}, p2{week, week.addDays(7)}, p3{week, week.addDays(7)};
        const QString a = db::codelist::in(c, QStringLiteral("C.MaSV"), students, p1);
        const QString b = db::codelist::in(c, QStringLiteral("B.MaSV"), students, p2);
        const QString d = db::codelist::in(c, QStringLiteral("B.MaSV"), students, p3);
        rows = benchkit::readAll(c, QStringLiteral("SELECT C.MaSV, A.Ngay, A.Tiet, A.Sotiet FROM TKB A JOIN SinhvienLopHP C ON C.MaLHP = A.MaLHP "
                                                   "WHERE A.Ngay >= ? AND A.Ngay < ? AND %1").arg(a),
                                 p1)
               + benchkit::readAll(c, QStringLiteral("SELECT B.MaSV, P.Ngay, P.Tiet, P.Sotiet FROM Phongthi1 P JOIN SinhvienLopHP B ON "
                                                     "B.MaPT1 = P.MaPT1 WHERE P.Ngay >= ? AND P.Ngay < ? AND %1").arg(b),
                                   p2)
               + benchkit::readAll(c, QStringLiteral("SELECT B.MaSV, P.Ngay, P.Tiet, P.Sotiet FROM Phongthi2 P JOIN SinhvienLopHP B ON "
                                                     "B.MaPT2 = P.MaPT2 WHERE P.Ngay >= ? AND P.Ngay < ? AND %1").arg(d),
                                   p3);
    }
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

// The rooms, their slots and sittings of the 31 days and the names they show, read once.
void roomUsageFloor(benchmark::State &st, db::Connection &c)
{
    const QDate from = termStart(c);
    const db::Params p{from, from.addDays(31)};
    qint64 rows = 0;
    for (auto _ : st)
        rows = benchkit::readAll(c, QStringLiteral("SELECT MaPH, Tenphong, Socho FROM Phonghoc"))
               + benchkit::readAll(c, QStringLiteral("SELECT A.MaPH, A.MaLHP, A.Ngay, A.Tiet, A.Sotiet, B.Tenlop, B.MaHP, B.MaGV FROM TKB A "
                                                     "LEFT JOIN LopHP B ON B.MaLHP = A.MaLHP WHERE A.Ngay >= ? AND A.Ngay < ?"),
                                   p)
               + benchkit::readAll(c, QStringLiteral("SELECT * FROM Phongthi1 WHERE Ngay >= ? AND Ngay < ?"), p)
               + benchkit::readAll(c, QStringLiteral("SELECT * FROM Phongthi2 WHERE Ngay >= ? AND Ngay < ?"), p)
               + benchkit::readAll(c, QStringLiteral("SELECT MaHP, Viettat FROM Hocphan"))
               + benchkit::readAll(c, QStringLiteral("SELECT MaGV, Viettat FROM Giaovien"));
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
