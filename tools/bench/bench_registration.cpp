// Registration of a list: every test (lock, capacity, curriculum, earlier
// registrations, timetable clash, prerequisite, taken-before and parallel
// courses) for 300 students of the term under way into its busiest section,
// beside a plain read of the rows those tests read: the students' curriculum,
// enrolments, results and registrations, and what they have on the section's
// days. And the
// opening forecast of the term for one course year, beside one plain read of
// its students' records. Figures only.
#include "BenchKit.h"

#include "grades/StudentRecord.h"

#include "gen/Generator.h"
#include "registration/modDangkyHP.h"
#include "registration/modThongkeDK.h"
#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/modGlobal.h"
#include "students/StudentList.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"

#include <QSet>
#include <numeric>

namespace {

// Set once at static initialisation and used by both jobs and both floors, so a job and its floor
// look at the same term.
const QString kTerm = benchkit::currentTerm();

// DISTINCT is needed because the join gives a student one row for each section he is registered
// in. The fixed order makes LIMIT pick the same students on each run, so the check and its floor
// work on one list, which is shorter than 300 if the term has fewer.
const QString kStudents = QStringLiteral("SELECT DISTINCT C.MaSV FROM Dangkyhoc C JOIN LopHP B ON B.MaLHP = C.MaLHP "
                                         "WHERE B.MaHK = ? ORDER BY C.MaSV LIMIT 300");

// Busiest means the most TKB rows in the term, not the most registrations; a section without TKB
// rows drops out in the join. Ties go to the lowest section code, which keeps the choice the same
// for the check and its floor.
QString busiestSection(db::Connection &c)
{
    return c
        .scalar(QStringLiteral("SELECT A.MaLHP FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ? "
                               "GROUP BY A.MaLHP ORDER BY COUNT(*) DESC, A.MaLHP LIMIT 1"),
                {kTerm})
        .toString();
}

// The section and the student list are read ahead of the loop, so the timed part is the call to
// KiemtraTatca alone.
void checkList(benchmark::State &st, db::Connection &c)
{
    const QString section = busiestSection(c);
    QStringList students;
    c.forEach(kStudents, {kTerm}, [&](const QSqlQuery &q) { students << q.value(0).toString(); });
    int refused = 0;
    for (auto _ : st) {
        const modDangkyHP::KetquaKiemtra k = modDangkyHP::KiemtraTatca(students, section, modDangkyHP::Cach::DanhSach);
        // Counts the students whose entry is not ok(). The value is overwritten on each pass, so
        // the counter shows one pass and not a sum over them.
        refused = int(std::count_if(k.students.begin(), k.students.end(), [](const modDangkyHP::Loi &l) { return !l.ok(); }));
    }
    st.counters["students"] = double(students.size());
    st.counters["refused"] = refused;
}

// The check's floor: the section and its class dates, its registrations,
// the 300 students' names and records (curriculum with its elective groups,
// enrolments, results, registrations), the course names, and what the
// students have on the section's days (classes of their registrations,
// sittings of both attempts). The students and their classes are bound as
// one list each, as the check binds them. On those rows it tests each
// student plainly, keyed by numbers: the section's course in his class's
// curriculum, its prerequisites passed, the course not passed nor asked for
// already, a place left, and no class or sitting of his on the section's
// days overlapping one of its periods.
void readRows(benchmark::State &st, db::Connection &c)
{
    // The same two selections as in checkList, also outside the loop; if either side changes
    // alone, the two figures no longer describe the same work.
    const QString section = busiestSection(c);
    QStringList students;
    c.forEach(kStudents, {kTerm}, [&](const QSqlQuery &q) { students << q.value(0).toString(); });
    QDate first, last;
    c.forEach(QStringLiteral("SELECT MIN(Ngay), MAX(Ngay) FROM TKB WHERE MaLHP = ?"), {section}, [&](const QSqlQuery &q) {
        first = db::Value(db::Connection::dateValue(q.value(0))).toDate();
        last = db::Value(db::Connection::dateValue(q.value(1))).toDate();
    });
    // Takes its parameters by value, so one prepared list such as days can start several queries
    // without being changed. The student list comes after whatever was passed in, which is why the
    // queries below put their date placeholders before the IN condition.
    const auto of = [&](const QString &column, db::Params p) {
        const QString in = db::codelist::inOne(c, column, students, p);
        return std::pair{in, p};
    };
    // A half-open range: with a last class on 20 May the upper bound is 21 May, so a value on 20
    // May that carries a time of day still falls inside.
    const db::Params days{first, last.addDays(1)};
    // Each condition is tied to the alias its queries use: svIn to the bare column (Sinhvien,
    // Ketqua), enrolIn to A, slotIn to C and sitIn to B. Renaming an alias in a query means
    // changing it here too.
    const auto [svIn, svP] = of(QStringLiteral("MaSV"), {});
    const auto [enrolIn, enrolP] = of(QStringLiteral("A.MaSV"), {});
    const auto [slotIn, slotP] = of(QStringLiteral("C.MaSV"), days);
    const auto [sitIn, sitP] = of(QStringLiteral("B.MaSV"), days);
    const QString day = db::dialect::dayValue(c, QStringLiteral("A.Ngay")), sitDay = db::dialect::dayValue(c, QStringLiteral("P.Ngay"));
    // Worked out once before the loop, in a lambda of its own so that the Untimed object lives
    // just as long as this lookup. The level comes from the four characters of the section code
    // that start at index 6.
    const float pass = [&] {
        const benchkit::Untimed setting;
        return modGlobal::GetDiemDat(GetBacDTHP(section.mid(6, 4)));
    }();
    benchkit::noteFloor("tests each student plainly: curriculum, prerequisites, passed or asked for already, places, clashes");
    // Turns a date column into a whole day number, so the section's days and the students' days
    // can be matched as integer hash keys.
    const auto dayOf = [](const QVariant &v) { return db::Value(db::Connection::dateValue(v)).toDate().toJulianDay(); };
    // Set back to zero at the start of each pass, so the reported figure is the rows of one pass.
    qint64 rows = 0;
    int refusedCount = 0;
    for (auto _ : st) {
        QHash<QString, int> studentAt;
        // Numbers the students 0, 1, 2 and so on in list order, since the size is taken before the
        // insert. The same number indexes refused and homeOf and forms the upper half of the keys
        // in passed. Codes are upper-cased here and at each lookup, so a difference in case does
        // not matter.
        for (const QString &s : std::as_const(students))
            studentAt.insert(s.toUpper(), int(studentAt.size()));
        const int n = int(students.size());
        QVector<bool> refused(n);
        QString course, term;
        int places = 0;
        rows = 0;
        benchkit::forEach(c, QStringLiteral("SELECT MaHK, MaHP, Tenlop, LockDK, Soluong FROM LopHP WHERE MaLHP = ?"), {section},
                          [&](const QSqlQuery &q) {
                              term = q.value(0).toString().toUpper();
                              course = q.value(1).toString().toUpper();
                              places = q.value(4).toInt();
                              // A LockDK of 1 refuses the whole list at the outset. The later
                              // steps only set entries to true, so nothing lifts this again.
                              refused.fill(q.value(3).toInt() == 1);
                              ++rows;
                          });
        // The section's periods by day.
        QMultiHash<qint64, QPair<int, int>> periods;
        benchkit::forEach(c, QStringLiteral("SELECT Ngay, Tiet, Sotiet FROM TKB WHERE MaLHP = ? ORDER BY Ngay, Tiet"), {section},
                          [&](const QSqlQuery &q) {
                              const int from = q.value(1).toInt();
                              // Stored as first and last period, both included: Tiet 3 with Sotiet
                              // 2 becomes {3, 4}. A day with several class rows keeps one entry
                              // for each.
                              periods.insert(dayOf(q.value(0)), {from, from + q.value(2).toInt() - 1});
                              ++rows;
                          });
        // Two closed ranges overlap when each starts no later than the other ends. Against a
        // section class in periods 3 to 5, from 5 with count 2 gives 5 <= 5 and 6 >= 3, a clash;
        // from 6 fails the first test.
        const auto clashes = [&](qint64 d, int from, int count) {
            // Entries with equal keys stand next to each other in a QMultiHash, so the walk starts
            // at the first one for the day and ends when the key changes.
            for (auto it = periods.constFind(d); it != periods.constEnd() && it.key() == d; ++it)
                if (from <= it->second && from + count - 1 >= it->first)
                    return true;
            return false;
        };
        // Starts as the registrations already stored for the section and grows by one for each
        // student accepted in the last loop, so the list itself uses up places.
        int asked = 0;
        benchkit::forEach(c, QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaLHP = ?"), {section}, [&](const QSqlQuery &q) {
            asked = q.value(0).toInt();
            ++rows;
        });
        QStringList classes;
        // Stays empty for a student without a Sinhvien row; the prerequisites lookup then finds no
        // curriculum for him and he is refused.
        QVector<QString> homeOf(n);
        benchkit::forEach(c, QStringLiteral("SELECT MaSV, MaL, MaCNG, MaHKdau, Holot, Ten FROM Sinhvien WHERE %1 ORDER BY MaL, TT, MaSV").arg(svIn),
                          svP, [&](const QSqlQuery &q) {
                              // These columns play no part in the tests, but they are fetched and
                              // kept from being optimised away so that the cost of reading them
                              // stays in the figure.
                              for (int i = 2; i < 6; ++i)
                                  benchmark::DoNotOptimize(q.value(i));
                              // The home class is the first eight characters of the student's
                              // code, not the MaL column; the curriculum is looked up by it.
                              const QString home = q.value(0).toString().left(8);
                              if (!classes.contains(home, Qt::CaseInsensitive))
                                  classes << home;
                              homeOf[studentAt.value(q.value(0).toString().toUpper())] = home.toUpper();
                              ++rows;
                          });
        db::Params cp;
        // Text and parameters serve both the curriculum and the elective group query, as both
        // tables name the column MaL.
        const QString ofClasses = db::codelist::inOne(c, QStringLiteral("MaL"), classes, cp);
        QHash<QString, QStringList> prerequisites; // home class of the section's course -> its prerequisites
        benchkit::forEach(c, QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, Tienquyet, Hoctruoc, Songhanh "
                                            "FROM CTDTLop WHERE %1 ORDER BY MaL, MaHP, MaCN")
                                 .arg(ofClasses),
                          cp, [&](const QSqlQuery &q) {
                              ++rows;
                              // Every curriculum row is counted, but only rows of the section's
                              // course are kept. A class without an entry therefore does not have
                              // the course, while an entry with an empty list has it without
                              // prerequisites. Empty parts are skipped, so "A,,B" gives A and B.
                              // If a class lists the course more than once, the last row in MaCN
                              // order replaces the earlier ones.
                              if (q.value(1).toString().compare(course, Qt::CaseInsensitive) == 0)
                                  prerequisites.insert(q.value(0).toString().toUpper(),
                                                       q.value(7).toString().toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts));
                          });
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaNHPTC, SoTCchon, Dieukienchon FROM NhomHPTCLop WHERE %1").arg(ofClasses), cp);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaHP, Hocphan, Viettat FROM Hocphan"));
        QHash<QString, int> courseAt; // upper course code -> number
        // Gives a course the next free number the first time its code is seen, starting at 0, and
        // the same number from then on. The passed courses, the section's course and the
        // prerequisites all go through it, which is what makes their numbers comparable.
        const auto courseOf = [&](const QString &code) {
            const QString key = code.toUpper();
            const auto it = courseAt.constFind(key);
            return it != courseAt.constEnd() ? *it : *courseAt.insert(key, int(courseAt.size()));
        };
        QSet<quint64> passed; // student << 32 | course
        // Relies on the student code being column 0 and the course code column 1, as in both
        // queries that call it.
        const auto markPassed = [&](const QSqlQuery &q) {
            // The student fills the upper 32 bits and the course the lower: student 2 and course 5
            // give 2 * 4294967296 + 5 = 8589934597, so no two pairs share a key.
            passed.insert(quint64(studentAt.value(q.value(0).toString().toUpper())) << 32 | quint64(courseOf(q.value(1).toString())));
        };
        benchkit::forEach(c, QStringLiteral("SELECT A.MaSV, B.MaHP, B.MaHK, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, A.Dangkymoi "
                                            "FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 ORDER BY A.MaSV, A.MaLHP")
                                 .arg(enrolIn),
                          enrolP, [&](const QSqlQuery &q) {
                              ++rows;
                              // The null test comes first because a null converts to 0 and would
                              // otherwise be compared as if it were a grade.
                              if (!q.value(6).isNull() && q.value(6).toFloat() >= pass)
                                  markPassed(q);
                          });
        benchkit::forEach(c, QStringLiteral("SELECT MaSV, MaHP, Loai, MaHK, DHP, DHPBon, DHPChu FROM Ketqua WHERE %1 ORDER BY MaSV, MaHP").arg(svIn),
                          svP, [&](const QSqlQuery &q) {
                              ++rows;
                              // A Loai of 1 marks the course as passed whatever the grade, even a
                              // null one; other rows need a grade of at least pass.
                              if (q.value(2).toInt() == 1 || (!q.value(4).isNull() && q.value(4).toFloat() >= pass))
                                  markPassed(q);
                          });
        benchkit::forEach(c, QStringLiteral("SELECT A.MaSV, A.MaLHP, B.MaHP, B.MaHK FROM Dangkyhoc A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                            "WHERE %1 ORDER BY A.MaSV, A.MaLHP")
                                 .arg(enrolIn),
                          enrolP, [&](const QSqlQuery &q) {
                              ++rows;
                              // Both course and term must match, so a registration for the same
                              // course in another term does not refuse the student here. Any
                              // section of the course counts, including the one under test.
                              if (q.value(2).toString().compare(course, Qt::CaseInsensitive) == 0
                                  && q.value(3).toString().compare(term, Qt::CaseInsensitive) == 0)
                                  refused[studentAt.value(q.value(0).toString().toUpper())] = true;
                          });
        benchkit::forEach(c, QStringLiteral("SELECT C.MaSV, A.MaLHP, %1, A.Tiet, A.Sotiet, A.MaPH, B.Tenlop, B.MaHP, B.MaGV, A.Ghichu "
                                            "FROM TKB A JOIN LopHP B ON B.MaLHP = A.MaLHP JOIN Dangkyhoc C ON C.MaLHP = A.MaLHP "
                                            "WHERE A.Ngay >= ? AND A.Ngay < ? AND %2")
                                 .arg(day, slotIn),
                          slotP, [&](const QSqlQuery &q) {
                              ++rows;
                              // The section's own classes are left out, or a student already
                              // registered in it would clash with himself; the registrations above
                              // have refused him already. The query returns everything between the
                              // first and last day, and clashes narrows that to the days on which
                              // the section really meets.
                              if (q.value(1).toString().compare(section, Qt::CaseInsensitive) != 0
                                  && clashes(dayOf(q.value(2)), q.value(3).toInt(), q.value(4).toInt()))
                                  refused[studentAt.value(q.value(0).toString().toUpper())] = true;
                          });
        // The attempt number fills each %1, turning Phongthi%1 into Phongthi1 or Phongthi2 and
        // MaPT%1 likewise; the second arg call then fills %2 and %3. The LEFT JOIN keeps a sitting
        // whose section is not found in LopHP.
        for (const int attempt : {1, 2})
            benchkit::forEach(c, QStringLiteral("SELECT B.MaSV, P.MaPT%1, P.Phongthi, %2, P.Gio, P.Phut, P.Thoigian, P.Tiet, P.Sotiet, "
                                                "P.MaPH, P.MaGV1, P.MaGV2, C.MaHP FROM Phongthi%1 P JOIN SinhvienLopHP B "
                                                "ON B.MaPT%1 = P.MaPT%1 LEFT JOIN LopHP C ON C.MaLHP = B.MaLHP "
                                                "WHERE P.Ngay >= ? AND P.Ngay < ? AND %3")
                                     .arg(attempt)
                                     .arg(sitDay, sitIn),
                              sitP, [&](const QSqlQuery &q) {
                                  ++rows;
                                  // A sitting with a null or zero Sotiet is taken as one period
                                  // long. With a count of 0, a sitting at period 3 would end at 2
                                  // and miss a class in periods 3 to 4.
                                  if (clashes(dayOf(q.value(3)), q.value(7).toInt(), qMax(1, q.value(8).toInt())))
                                      refused[studentAt.value(q.value(0).toString().toUpper())] = true;
                              });
        refusedCount = 0;
        // If nobody has passed the course it may get a fresh number here. That is harmless, since
        // no key in passed then contains it.
        const int sectionCourse = courseOf(course);
        const auto passedBy = [&](int s, int k) { return passed.contains(quint64(s) << 32 | quint64(k)); };
        // Goes in list order, and the order matters: with 50 places and 49 taken, the first
        // student who meets every condition gets the last place and the rest are refused. A places
        // value of 0 or less means no limit.
        for (int s = 0; s < n; ++s) {
            const auto need = prerequisites.constFind(homeOf.at(s));
            bool ok = !refused.at(s) && need != prerequisites.constEnd() && !passedBy(s, sectionCourse) && (places <= 0 || asked < places);
            // Testing ok first is essential: when the class has no entry, need is the end iterator
            // and must not be dereferenced, and ok is already false in that case. The loop also
            // stops at the first prerequisite not passed.
            for (int i = 0; ok && i < int(need->size()); ++i)
                ok = passedBy(s, courseOf(need->at(i).trimmed()));
            // Stands after the prerequisite loop so that a student refused there takes no place.
            asked += ok;
            refusedCount += !ok;
        }
    }
    st.counters["rows"] = double(rows);
    st.counters["refused"] = refusedCount;
}

// The course year with the most students and its classes.
QStringList courseYear(db::Connection &c)
{
    // Groups students by the first three characters of their class; if two groups are equally
    // large, the lower prefix wins.
    const QString year = c.scalar(QStringLiteral("SELECT substr(MaL, 1, 3) FROM Sinhvien GROUP BY substr(MaL, 1, 3) "
                                                 "ORDER BY count(*) DESC, 1 LIMIT 1"))
                             .toString();
    QStringList classes;
    c.forEach(QStringLiteral("SELECT DISTINCT MaL FROM Sinhvien WHERE substr(MaL, 1, 3) = ? ORDER BY MaL"), {year},
              [&](const QSqlQuery &q) { classes << q.value(0).toString(); });
    return classes;
}

// Class list and term are fixed before the loop, so each pass times one full DuBaoMolop call; the
// courses counter is the number of entries it returns.
void forecast(benchmark::State &st, db::Connection &c)
{
    const QStringList classes = courseYear(c);
    int courses = 0;
    for (auto _ : st)
        courses = int(modThongkeDK::DuBaoMolop(classes, kTerm).size());
    st.counters["classes"] = double(classes.size());
    st.counters["courses"] = courses;
}

// The forecast's floor: the names of the course year's curriculum courses
// and its rows, the students of its classes and of its home classes with
// their status, and, bound as one list, their records (curriculum and
// elective groups of their home classes, enrolments, results, registrations,
// term figures); each row once. On them it computes, keyed by numbers, what
// the forecast counts per course: each student's best grade up to the term
// before (passed, owing), and for each candidate the open courses of his
// class's curriculum in order until their credits reach his load (7 after a
// weak term). It leaves out the course rules and elective groups.
void readYear(benchmark::State &st, db::Connection &c)
{
    const QStringList classes = courseYear(c);
    db::Params p;
    const QString in = db::codelist::inOne(c, QStringLiteral("MaL"), classes, p);
    db::Params h;
    const QString homes = db::codelist::inOne(c, QStringLiteral("substr(MaSV, 1, 8)"), classes, h);
    // The %1 condition occurs twice, in the CASE and in the WHERE, so its parameters have to be
    // bound twice and before those of homes, as sp does. The CASE column tells students of the
    // year's own classes from those who are found only through the first eight characters of their
    // code.
    const QString students = QStringLiteral("SELECT MaSV, Tinhtrang, CASE WHEN %1 THEN 1 ELSE 0 END FROM Sinhvien WHERE %1 OR %2").arg(in, homes);
    const db::Params sp = p + p + h;
    QSet<int> shown;
    float pass = 0;
    const QString ref = modDiem::HockyTruoc(kTerm);
    {
        // The braces end the untimed stretch once the statuses and the pass mark are known.
        const benchkit::Untimed settings;
        for (int status : studentlist::ShownStatuses())
            shown.insert(status);
        // One pass mark serves the whole year, taken from the first character of the first class;
        // value(0) yields an empty string instead of failing when there are no classes.
        pass = modGlobal::GetDiemDat(classes.value(0).left(1));
    }
    benchkit::noteFloor("computes per course the students passed, owing and expected (curriculum order up to their load), "
                        "without the course rules");
    qint64 rows = 0;
    int expectedTotal = 0;
    for (auto _ : st) {
        QHash<QString, int> course; // upper course code -> number
        const auto courseOf = [&](const QString &code) {
            const QString key = code.toUpper();
            const auto it = course.constFind(key);
            return it != course.constEnd() ? *it : *course.insert(key, int(course.size()));
        };
        QVector<int> rowOfCourse; // course number -> forecast row
        int forecastRows = 0;
        rows = 0;
        benchkit::forEach(c, QStringLiteral("SELECT MaHP, Hocphan FROM Hocphan WHERE MaHP IN (SELECT MaHP FROM CTDTLop WHERE %1) "
                                            "ORDER BY Hocphan, MaHP")
                                 .arg(in),
                          p, [&](const QSqlQuery &q) {
                              benchmark::DoNotOptimize(q.value(1));
                              const int k = courseOf(q.value(0).toString());
                              // Course numbers without a forecast row hold -1. The curriculum read
                              // further down can hand out numbers beyond the end of this vector,
                              // so readers there use value() with a default of -1.
                              if (rowOfCourse.size() <= k)
                                  rowOfCourse.resize(k + 1, -1);
                              rowOfCourse[k] = forecastRows++;
                              ++rows;
                          });
        struct Step {
            int course;
            float credits;
        };
        QHash<QString, QVector<Step>> walk; // upper class -> its curriculum in order
        benchkit::forEach(c, QStringLiteral("SELECT MaL, MaHP, Sotinchi FROM CTDTLop WHERE %1 ORDER BY MaL, MaCN, MaHK, ID").arg(in), p,
                          [&](const QSqlQuery &q) {
                              // Rows are appended as they arrive, so the ORDER BY fixes the order
                              // in which the candidates later take up their courses. Changing it
                              // changes the expected counts.
                              walk[q.value(0).toString().toUpper()].append({courseOf(q.value(1).toString()), float(q.value(2).toDouble())});
                              ++rows;
                          });
        QStringList codes, homeClasses;
        QVector<bool> candidate;
        QHash<QString, int> studentAt;
        benchkit::forEach(c, students, sp, [&](const QSqlQuery &q) {
            // The number is the student's index in codes, taken before his code is appended;
            // candidate and quota are indexed the same way.
            studentAt.insert(q.value(0).toString().toUpper(), int(codes.size()));
            codes << q.value(0).toString();
            // A candidate belongs to one of the year's classes and has a shown status. The other
            // students still count as passed or owing, but never as open or expected.
            candidate << (q.value(2).toInt() == 1 && shown.contains(q.value(1).toInt()));
        });
        rows += codes.size();
        QSet<QString> seen;
        // Collects each home class once, regardless of case, so that the lists bound below hold no
        // repeats.
        for (const QString &code : std::as_const(codes))
            if (!seen.contains(code.left(8).toUpper())) {
                seen.insert(code.left(8).toUpper());
                homeClasses << code.left(8);
            }
        // Fills the parameter list it is given, so each query below has one of its own.
        const auto bound = [&](const QString &column, db::Params &params, const QStringList &list) {
            return db::codelist::inOne(c, column, list, params);
        };
        // Rows read in student order: the student found once per run of his rows.
        QString lastCode;
        int last = -1;
        // Only a change of code costs a hash lookup; consecutive rows of one student reuse last.
        // An unknown code gives -1, which the caller has to test.
        const auto studentOf = [&](const QSqlQuery &q) {
            const QString code = q.value(0).toString();
            if (code != lastCode) {
                lastCode = code;
                last = studentAt.value(code.toUpper(), -1);
            }
            return last;
        };
        QHash<quint64, float> best; // student << 32 | course -> best grade up to the term before
        QVector<float> quota(codes.size(), modThongkeDK::kKhoiluongDukien);
        db::Params a, b, d, e, f, g, k;
        rows += benchkit::readAll(c, QStringLiteral("SELECT S.MaSV, S.MaL, S.MaCNG, S.MaHKdau FROM Sinhvien S WHERE %1 ORDER BY S.MaL, S.TT, S.MaSV")
                                         .arg(bound(QStringLiteral("S.MaSV"), a, codes)),
                                  a);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, Tienquyet, Hoctruoc, Songhanh "
                                                    "FROM CTDTLop WHERE %1 ORDER BY MaL, MaHP, MaCN")
                                         .arg(bound(QStringLiteral("MaL"), b, homeClasses)),
                                  b);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaNHPTC, SoTCchon, Dieukienchon FROM NhomHPTCLop WHERE %1")
                                         .arg(bound(QStringLiteral("MaL"), k, homeClasses)),
                                  k);
        benchkit::forEach(c, QStringLiteral("SELECT A.MaSV, B.MaHP, B.MaHK, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, A.Dangkymoi "
                                            "FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 ORDER BY A.MaSV, A.MaLHP")
                                 .arg(bound(QStringLiteral("A.MaSV"), d, codes)),
                          d, [&](const QSqlQuery &q) {
                              ++rows;
                              const int s = studentOf(q);
                              const QString term = q.value(2).toString();
                              // The row is counted before this test, so skipped rows still show in
                              // the figure. Terms are compared as text, which makes the result
                              // depend on term codes sorting in time order.
                              if (s < 0 || term.isEmpty() || QString::compare(term, ref, Qt::CaseInsensitive) > 0 || q.value(6).isNull())
                                  return;
                              const float v = float(q.value(6).toDouble());
                              // This b is the stored grade and hides the parameter list of that
                              // name. A new key starts at 0, so a first grade above 0 replaces it
                              // and a first grade of 0 leaves the same value. Grades of 5.5 and
                              // then 4.0 keep 5.5.
                              float &b = best[quint64(s) << 32 | quint64(courseOf(q.value(1).toString()))];
                              if (!modDiem::hasGrade(b) || v > b)
                                  b = v;
                          });
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaHP, Loai, MaHK, DHP, DHPBon, DHPChu FROM Ketqua WHERE %1 ORDER BY MaSV, MaHP")
                                         .arg(bound(QStringLiteral("MaSV"), e, codes)),
                                  e);
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.MaLHP, B.MaHP, B.MaHK FROM Dangkyhoc A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                    "WHERE %1 ORDER BY A.MaSV, A.MaLHP")
                                         .arg(bound(QStringLiteral("A.MaSV"), f, codes)),
                                  f);
        benchkit::forEach(c, QStringLiteral("SELECT MaSV, MaHK, DTB, DTBTL, DTBBon, DTBTLBon, SotinchiTL, XHnam, XHhoc, SttHK, KQxetHV, "
                                            "GhichuKQxetHV FROM TongketHK WHERE %1")
                                 .arg(bound(QStringLiteral("MaSV"), g, codes)),
                          g, [&](const QSqlQuery &q) {
                              ++rows;
                              // Looks the student up directly instead of through studentOf,
                              // because this query has no ORDER BY and a student's rows need not
                              // come together.
                              const int s = studentAt.value(q.value(0).toString().toUpper(), -1);
                              if (s < 0 || QString::compare(q.value(1).toString(), ref, Qt::CaseInsensitive) != 0 || q.value(8).isNull())
                                  return;
                              const QString xh = q.value(8).toString();
                              // Only the row of the term before gets this far. An XHhoc that is
                              // empty or "1" leaves the normal load; any other text lowers it.
                              if (!xh.isEmpty() && xh != QLatin1String("1"))
                                  quota[s] = modThongkeDK::kKhoiluongYeu;
                          });
        // Per forecast row: passed, owing, open and expected.
        QVector<int> passed(forecastRows), owing(forecastRows), open(forecastRows), expected(forecastRows);
        QVector<int> mine;
        // Scratch marks shared by all students, so they must be all false again before the next
        // one starts.
        QVector<bool> taken(forecastRows);
        for (int s = 0; s < int(codes.size()); ++s) {
            const auto gradeOf = [&](int k) { return best.value(quint64(s) << 32 | quint64(k), modDiem::kNoGrade); };
            if (candidate.at(s)) {
                float sum = 0;
                mine.clear();
                for (const Step &step : walk.value(codes.at(s).left(8).toUpper())) {
                    // Any grade skips the course, a failing one included, so the expected count
                    // holds first-time takers and not repeaters.
                    if (modDiem::hasGrade(gradeOf(step.course)))
                        continue;
                    const int r = rowOfCourse.value(step.course, -1);
                    // The mark keeps a course that stands twice in the curriculum from being
                    // counted twice for one student.
                    if (r >= 0 && !taken.at(r)) {
                        taken[r] = true;
                        mine << r;
                        ++expected[r];
                    }
                    sum += step.credits;
                    // Tested after adding, so the course that reaches the load is still included:
                    // with a load of 7 and courses of 3 credits the sums are 3, 6 and 9, and the
                    // walk stops after the third.
                    if (sum >= quota.at(s))
                        break;
                }
                // Clears only the marks this student set, which is cheaper than refilling the
                // whole vector for each one.
                for (int r : std::as_const(mine))
                    taken[r] = false;
            }
            for (int kc = 0; kc < int(rowOfCourse.size()); ++kc) {
                const int r = rowOfCourse.at(kc);
                if (r < 0)
                    continue;
                const float g = gradeOf(kc);
                // Two separate tests: passed uses the fixed 4.0 and owing uses pass. With pass at
                // 5, a best grade of 4.5 counts in both columns; no grade counts in neither.
                const bool isPassed = modDiem::hasGrade(g) && g >= 4.0f, isOwing = modDiem::hasGrade(g) && g < pass;
                passed[r] += isPassed;
                owing[r] += isOwing;
                open[r] += !isPassed && !isOwing && candidate.at(s);
            }
        }
        // Only this sum is reported. The other three vectors are handed to DoNotOptimize so that
        // the compiler cannot drop the work of filling them.
        expectedTotal = std::accumulate(expected.begin(), expected.end(), 0);
        benchmark::DoNotOptimize(passed);
        benchmark::DoNotOptimize(owing);
        benchmark::DoNotOptimize(open);
    }
    st.counters["rows"] = double(rows);
    st.counters["expected"] = expectedTotal;
}

// The lambda runs during static initialisation, so both figures are registered before main starts;
// the bool exists only to have something to initialise. Each call names the job first and its
// floor second.
const bool registered = [] {
    benchkit::figure("Registration check of a 300-student list into one section", checkList, readRows);
    benchkit::figure("Opening forecast of the term for one course year", forecast, readYear);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
