// The timetable engine on the generated institution: the clash test of a
// 300-student registration list against a section that meets every week, the
// copy of a section's week into fourteen later weeks, and the weekly occupancy
// of every room over the term under way, each beside a plain read of that
// term's timetable rows (and, for the occupancy, its exam sittings). Figures
// only.
#include "BenchKit.h"

#include "gen/Generator.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/Globals.h"
#include "timetable/Clash.h"
#include "timetable/WeekCopy.h"
#include "timetable/WeekQueries.h"
#include "timetable/WeekView.h"

#include <QSet>
#include <algorithm>
#include <tuple>

namespace {

const QString kTerm = benchkit::currentTerm();

// The section of the term with the most weeks of slots, and its first slot date.
QString busiestSection(db::Connection &c)
{
    return c
        .scalar(QStringLiteral("SELECT A.MaLHP FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ? "
                               "GROUP BY A.MaLHP ORDER BY COUNT(*) DESC, A.MaLHP LIMIT 1"),
                {kTerm})
        .toString();
}

QDate termStart(db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT Ngaybatdau FROM Hocky WHERE MaHK = ?"), {kTerm}).toDate();
}

// The occupancy's floor: every room's periods within the term's dates with
// the section's name, course and teacher each shows, and the exam sittings
// of both attempts within those dates, which the occupancy of a room also
// holds; each read once.
void readTermWithExams(benchmark::State &st, db::Connection &c)
{
    const QDate start = termStart(c);
    const int weeks = c.scalar(QStringLiteral("SELECT Sotuan FROM Hocky WHERE MaHK = ?"), {kTerm}).toInt();
    const db::Params span{start, start.addDays(7 * weeks)};
    qint64 rows = 0;
    for (auto _ : st) {
        rows = benchkit::readAll(c, QStringLiteral("SELECT A.MaPH, %1 FROM TKB A LEFT JOIN LopHP B ON B.MaLHP = A.MaLHP "
                                                   "WHERE A.Ngay >= ? AND A.Ngay < ?")
                                        .arg(benchkit::slotColumns(c)),
                                 span);
        for (const int attempt : {1, 2})
            rows += benchkit::readAll(c, QStringLiteral("SELECT %1 FROM Phongthi%2 P WHERE P.Ngay >= ? AND P.Ngay < ?")
                                             .arg(benchkit::sittingColumns(c, attempt))
                                             .arg(attempt),
                                      span);
    }
    st.counters["rows"] = double(rows);
}

void registrationList(benchmark::State &st, db::Connection &c)
{
    const QString section = busiestSection(c);
    QStringList students;
    c.forEach(QStringLiteral("SELECT DISTINCT C.MaSV FROM Dangkyhoc C JOIN LopHP B ON B.MaLHP = C.MaLHP WHERE B.MaHK = ? "
                             "ORDER BY C.MaSV LIMIT 300"),
              {kTerm}, [&](const QSqlQuery &q) { students << q.value(0).toString(); });
    int clashing = 0;
    for (auto _ : st) {
        const QStringList answers = modTKB::KiemtraTrungLopHPDS(students, section);
        clashing = int(std::count_if(answers.begin(), answers.end(), [](const QString &a) { return !a.isEmpty(); }));
    }
    st.counters["students"] = double(students.size());
    st.counters["clashing"] = clashing;
}

// The clash test's floor: the section's meetings, and over their dates each
// student's requested sections' slots with their names and course short
// names and his exam sittings, each read once; then every meeting tested
// against the student's items of its date (numbered students and days, the
// items of a student in date order) and a line written for each clash.
void clashFloor(benchmark::State &st, db::Connection &c)
{
    const QString section = busiestSection(c);
    QStringList students;
    c.forEach(QStringLiteral("SELECT DISTINCT C.MaSV FROM Dangkyhoc C JOIN LopHP B ON B.MaLHP = C.MaLHP WHERE B.MaHK = ? "
                             "ORDER BY C.MaSV LIMIT 300"),
              {kTerm}, [&](const QSqlQuery &q) { students << q.value(0).toString(); });
    QHash<QString, int> number;
    for (const QString &sv : std::as_const(students))
        number.insert(sv.toUpper(), int(number.size()));
    struct Item {
        qint64 day;
        int first, last;
        QString name;
    };
    int clashing = 0;
    for (auto _ : st) {
        struct Meeting {
            qint64 day;
            int first, last;
        };
        QVector<Meeting> meetings;
        benchkit::forEach(c, QStringLiteral("SELECT Ngay, Tiet, Sotiet FROM TKB WHERE MaLHP = ? ORDER BY Ngay, Tiet"), {section}, [&](const QSqlQuery &q) {
            const int tiet = q.value(1).toInt();
            meetings.append({db::Value(q.value(0)).toDate().toJulianDay(), tiet, tiet + q.value(2).toInt() - 1});
        });
        if (meetings.isEmpty())
            break;
        const db::Params span{QDate::fromJulianDay(meetings.first().day), QDate::fromJulianDay(meetings.last().day + 1)};
        QVector<QVector<Item>> items(students.size());
        // The students' requested sections, then those sections' slots over
        // the dates, each handed to the students who asked for it.
        db::Params p1, p2 = span, p3 = span;
        const QString a = db::codelist::in(c, QStringLiteral("C.MaSV"), students, p1);
        const QString b = db::codelist::in(c, QStringLiteral("B.MaSV"), students, p2);
        const QString d = db::codelist::in(c, QStringLiteral("B.MaSV"), students, p3);
        QHash<QString, QVector<int>> askedBy;
        benchkit::forEach(c, QStringLiteral("SELECT C.MaSV, C.MaLHP FROM Dangkyhoc C WHERE %1").arg(a), p1, [&](const QSqlQuery &q) {
            askedBy[q.value(1).toString().toUpper()].append(number.value(q.value(0).toString().toUpper()));
        });
        db::Params p4 = span;
        // The sections bound as one value, as the test binds them.
        const QString sections = db::codelist::inOne(c, QStringLiteral("A.MaLHP"), askedBy.keys(), p4);
        benchkit::forEach(c, QStringLiteral("SELECT %1, H.Viettat FROM TKB A JOIN LopHP B ON B.MaLHP = A.MaLHP "
                                            "LEFT JOIN Hocphan H ON H.MaHP = B.MaHP WHERE A.Ngay >= ? AND A.Ngay < ? AND %2")
                              .arg(benchkit::slotColumns(c), sections),
                          p4, [&](const QSqlQuery &q) {
                              const int tiet = q.value(2).toInt();
                              const Item item{db::Value(q.value(1)).toDate().toJulianDay(), tiet, tiet + q.value(3).toInt() - 1,
                                              q.value(5).toString() + QLatin1Char(' ') + q.value(9).toString()};
                              for (int n : askedBy.value(q.value(0).toString().toUpper()))
                                  items[n].append(item);
                          });
        for (const auto &[attempt, params, in] : {std::tuple{1, p2, b}, std::tuple{2, p3, d}})
            benchkit::forEach(c, QStringLiteral("SELECT B.MaSV, %3, P.Tiet, P.Sotiet, P.Phongthi, H.Viettat, P.MaPT%1, P.Gio, P.Phut, "
                                                "P.Thoigian, P.MaPH, P.MaGV1, P.MaGV2 FROM Phongthi%1 P JOIN SinhvienLopHP B "
                                                "ON B.MaPT%1 = P.MaPT%1 LEFT JOIN LopHP L ON L.MaLHP = B.MaLHP LEFT JOIN Hocphan H ON H.MaHP = L.MaHP "
                                                "WHERE P.Ngay >= ? AND P.Ngay < ? AND %2")
                                  .arg(attempt)
                                  .arg(in, db::dialect::dayValue(c, QStringLiteral("P.Ngay"))),
                              params, [&](const QSqlQuery &q) {
                                  const int tiet = q.value(2).toInt();
                                  items[number.value(q.value(0).toString().toUpper())].append(
                                      {db::Value(q.value(1)).toDate().toJulianDay(), tiet, tiet + std::max(1, q.value(3).toInt()) - 1,
                                       q.value(4).toString() + QLatin1Char(' ') + q.value(5).toString()});
                              });
        clashing = 0;
        for (QVector<Item> &mine : items) {
            std::sort(mine.begin(), mine.end(), [](const Item &x, const Item &y) { return x.day < y.day; });
            QString text;
            auto it = mine.cbegin();
            for (const Meeting &m : std::as_const(meetings)) {
                while (it != mine.cend() && it->day < m.day)
                    ++it;
                for (auto j = it; j != mine.cend() && j->day == m.day; ++j)
                    if (j->first <= m.last && m.first <= j->last)
                        text += QStringLiteral("\r\n") + j->name;
            }
            clashing += text.isEmpty() ? 0 : 1;
        }
    }
    st.counters["students"] = double(students.size());
    st.counters["clashing"] = clashing;
}

void copyWeek(benchmark::State &st, db::Connection &c)
{
    const QString section = busiestSection(c);
    const QDate start = termStart(c);
    QVector<QDate> targets;
    for (int w = 1; w <= 14; ++w)
        targets << start.addDays(7 * w);
    int written = 0, refused = 0;
    benchkit::Keep keep(c);
    keep.add(QStringLiteral("TKB"), QStringLiteral("MaLHP = ?"), {section});
    keep.take();
    for (auto _ : st) {
        // The section's later weeks are emptied first (untimed); the copy
        // commits as the user's does, and the section's slots are put back.
        st.PauseTiming();
        c.exec(QStringLiteral("DELETE FROM TKB WHERE MaLHP = ? AND Ngay >= ?"), {section, targets.first()});
        st.ResumeTiming();
        const timetable::CopyResult r = timetable::copyWeeks(c, section, start, targets, 1000, 1000);
        keep.putBack(st);
        written = r.written;
        refused = int(r.warnings.size());
    }
    st.counters["periods"] = written;
    st.counters["refused"] = refused;
}

// The copy's floor: what the copy reads (the source week's slots, the
// section, the holidays, its students, and what its teacher, rooms, students
// and group hold over the target weeks, classes and exam sittings) and the
// slots it writes (learned from one untimed copy) inserted in one statement,
// committed; the section's later weeks emptied and put back untimed as for
// the copy.
void copyWeekFloor(benchmark::State &st, db::Connection &c)
{
    const QString section = busiestSection(c);
    const QDate start = termStart(c);
    QVector<QDate> targets;
    for (int w = 1; w <= 14; ++w)
        targets << start.addDays(7 * w);
    benchkit::Keep keep(c);
    keep.add(QStringLiteral("TKB"), QStringLiteral("MaLHP = ?"), {section});
    keep.take();
    const QString written = QStringLiteral("SELECT MaLHP, Ngay, Tiet, MaPH, Sotiet FROM TKB WHERE MaLHP = ? AND Ngay >= ? ORDER BY Ngay, Tiet");
    QVector<QVariantList> rows;
    {
        const benchkit::Untimed untimed;
        c.exec(QStringLiteral("DELETE FROM TKB WHERE MaLHP = ? AND Ngay >= ?"), {section, targets.first()});
        timetable::copyWeeks(c, section, start, targets, 1000, 1000);
        c.forEach(written, {section, targets.first()}, [&](const QSqlQuery &q) {
            rows.append({q.value(0), db::Value(q.value(1)).toDate(), q.value(2), q.value(3), q.value(4)});
        });
        keep.putBack();
    }
    benchkit::noteFloor("the slots the copy writes inserted in one statement, committed");
    QStringList marks;
    db::Params inserted;
    for (const QVariantList &r : std::as_const(rows)) {
        marks << QStringLiteral("(?, ?, ?, ?, ?)");
        inserted += r;
    }
    const QString insert = QStringLiteral("INSERT INTO TKB (MaLHP, Ngay, Tiet, MaPH, Sotiet) VALUES %1").arg(marks.join(QStringLiteral(", ")));
    const QDate from = targets.first(), to = targets.last().addDays(7);
    const QString sourceWeek = QStringLiteral("SELECT MaPH FROM TKB WHERE MaLHP = ? AND Ngay >= ? AND Ngay < ?");
    const QString students = QStringLiteral("SELECT MaSV FROM SinhvienLopHP WHERE MaLHP = ?");
    qint64 read = 0;
    for (auto _ : st) {
        st.PauseTiming();
        c.exec(QStringLiteral("DELETE FROM TKB WHERE MaLHP = ? AND Ngay >= ?"), {section, from});
        st.ResumeTiming();
        read = benchkit::readAll(c, QStringLiteral("SELECT Ngay, Tiet, Sotiet, MaPH FROM TKB WHERE MaLHP = ? AND Ngay >= ? AND Ngay < ? "
                                                   "ORDER BY Ngay, Tiet"),
                                 {section, start, start.addDays(7)})
               + benchkit::readAll(c, QStringLiteral("SELECT MaGV, MaNLHP, Tenlop, MaHP FROM LopHP WHERE MaLHP = ?"), {section})
               + benchkit::readAll(c, QStringLiteral("SELECT Ngaynghile FROM Ngaynghile WHERE Ngaynghile >= ? AND Ngaynghile < ?"), {from, to})
               + benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.Holot, A.Ten FROM Sinhvien A JOIN SinhvienLopHP B ON A.MaSV = B.MaSV "
                                                     "WHERE B.MaLHP = ? ORDER BY B.TT, A.MaSV"),
                                   {section})
               + benchkit::readAll(c, QStringLiteral("SELECT A.MaLHP, A.Ngay, A.Tiet, A.Sotiet, A.MaPH, B.Tenlop, B.MaHP, B.MaGV, A.Ghichu "
                                                     "FROM TKB A JOIN LopHP B ON B.MaLHP = A.MaLHP WHERE A.Ngay >= ? AND A.Ngay < ? "
                                                     "AND (B.MaGV = (SELECT MaGV FROM LopHP WHERE MaLHP = ?) OR A.MaPH IN (%1) "
                                                     "OR B.MaNLHP = (SELECT MaNLHP FROM LopHP WHERE MaLHP = ?) "
                                                     "OR A.MaLHP IN (SELECT C.MaLHP FROM SinhvienLopHP C WHERE C.MaSV IN (%2)))")
                                       .arg(sourceWeek, students),
                                   {from, to, section, section, start, start.addDays(7), section, section});
        for (const int attempt : {1, 2})
            read += benchkit::readAll(c, QStringLiteral("SELECT P.MaPT%1, P.Phongthi, P.Ngay, P.Gio, P.Phut, P.Thoigian, P.Tiet, P.Sotiet, "
                                                        "P.MaPH, P.MaGV1, P.MaGV2 FROM Phongthi%1 P WHERE P.Ngay >= ? AND P.Ngay < ? "
                                                        "AND (P.MaGV1 = (SELECT MaGV FROM LopHP WHERE MaLHP = ?) "
                                                        "OR P.MaGV2 = (SELECT MaGV FROM LopHP WHERE MaLHP = ?) OR P.MaPH IN (%2) "
                                                        "OR P.MaPT%1 IN (SELECT MaPT%1 FROM SinhvienLopHP WHERE MaSV IN (%3)))")
                                          .arg(attempt)
                                          .arg(sourceWeek, students),
                                      {from, to, section, section, section, start, start.addDays(7), section});
        db::Transaction tx(c);
        if (!rows.isEmpty())
            c.exec(insert, inserted);
        tx.commit();
        keep.putBack(st);
    }
    st.counters["rows"] = double(read);
    st.counters["periods"] = double(rows.size());
}

void roomsOfTerm(benchmark::State &st, db::Connection &c)
{
    const QDate start = termStart(c);
    const int weeks = c.scalar(QStringLiteral("SELECT Sotuan FROM Hocky WHERE MaHK = ?"), {kTerm}).toInt();
    int rooms = 0, busyWeeks = 0;
    for (auto _ : st) {
        timetable::Request r;
        r.owner = timetable::Owner::Room;
        r.everyone = true;
        r.from = start;
        r.to = start.addDays(7 * weeks - 1);
        const timetable::Occupancy o = timetable::Occupancy::load(c, r);
        const QStringList owners = o.owners();
        rooms = int(owners.size());
        busyWeeks = 0;
        for (const QString &room : owners)
            for (int w = 0; w < weeks; ++w)
                busyWeeks += timetable::answerWeek(o, room, start.addDays(7 * w)).coLich;
    }
    st.counters["rooms"] = rooms;
    st.counters["busy weeks"] = busyWeeks;
}

// The busiest teacher or room of the term.
QString busiestOwner(db::Connection &c, timetable::WeekOf kind)
{
    const QString column = kind == timetable::WeekOf::Teacher ? QStringLiteral("B.MaGV") : QStringLiteral("A.MaPH");
    return c.scalar(QStringLiteral("SELECT %1 FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ? "
                                   "AND %1 IS NOT NULL GROUP BY %1 ORDER BY COUNT(*) DESC, %1 LIMIT 1")
                        .arg(column),
                    {kTerm})
        .toString();
}

// The week views of the busiest teacher or room of the term, built for every
// week as the window builds one when a week is chosen.
void weekViews(benchmark::State &st, db::Connection &c, timetable::WeekOf kind)
{
    const QString code = busiestOwner(c, kind);
    const QDate start = termStart(c);
    const int weeks = c.scalar(QStringLiteral("SELECT Sotuan FROM Hocky WHERE MaHK = ?"), {kTerm}).toInt();
    int blocks = 0;
    for (auto _ : st) {
        blocks = 0;
        for (int w = 0; w < weeks; ++w)
            blocks += int(timetable::buildWeek(c, kind, code, start.addDays(7 * w)).blocks.size());
    }
    st.counters["weeks"] = weeks;
    st.counters["blocks"] = blocks;
}

// The week views' floor: for each week, as a view of one week is asked for,
// the owner's periods and exam sittings of the week and the names of the
// rooms, courses and teachers they show, each read once; the owner tested as
// the view tests it.
void weekViewsFloor(benchmark::State &st, db::Connection &c, timetable::WeekOf kind)
{
    const bool teacher = kind == timetable::WeekOf::Teacher;
    const QString code = busiestOwner(c, kind);
    const QDate start = termStart(c);
    const int weeks = c.scalar(QStringLiteral("SELECT Sotuan FROM Hocky WHERE MaHK = ?"), {kTerm}).toInt();
    const QString slotsSql = QStringLiteral("SELECT %1 FROM TKB A %2 JOIN LopHP B ON B.MaLHP = A.MaLHP WHERE A.Ngay >= ? AND A.Ngay < ? AND %3 IN (?)")
                              .arg(benchkit::slotColumns(c), teacher ? QString() : QStringLiteral("LEFT"),
                                   teacher ? QStringLiteral("B.MaGV") : QStringLiteral("A.MaPH"));
    QString sittings[2];
    for (const int attempt : {1, 2})
        sittings[attempt - 1] = QStringLiteral("SELECT %1 FROM Phongthi%2 P WHERE P.Ngay >= ? AND P.Ngay < ? AND %3")
                                    .arg(benchkit::sittingColumns(c, attempt))
                                    .arg(attempt)
                                    .arg(teacher ? QStringLiteral("(P.MaGV1 IN (?) OR P.MaGV2 IN (?))") : QStringLiteral("P.MaPH IN (?)"));
    const auto keep = [](QSet<QString> &set, const QVariant &v) {
        const QString s = v.toString();
        if (!s.isEmpty())
            set.insert(s);
    };
    // One week's view: its rows, the codes they name, then those names.
    const auto readWeek = [&](const QDate &first) {
        const db::Params span{first, first.addDays(7)};
        QSet<QString> rooms, courses, teachers;
        qint64 rows = 0;
        benchkit::forEach(c, slotsSql, span + db::Params{code}, [&](const QSqlQuery &q) {
            for (int i = 0; i < 9; ++i)
                benchmark::DoNotOptimize(q.value(i));
            keep(rooms, q.value(4));
            keep(courses, q.value(6));
            keep(teachers, q.value(7));
            ++rows;
        });
        const db::Params owner = teacher ? span + db::Params{code, code} : span + db::Params{code};
        for (const QString &sql : sittings)
            benchkit::forEach(c, sql, owner, [&](const QSqlQuery &q) {
                for (int i = 0; i < 11; ++i)
                    benchmark::DoNotOptimize(q.value(i));
                keep(rooms, q.value(8));
                keep(courses, q.value(0).toString().mid(3, 4));
                ++rows;
            });
        return rows + benchkit::readTimetableNames(c, rooms, courses, teachers);
    };
    qint64 rows = 0;
    for (auto _ : st) {
        rows = 0;
        for (int w = 0; w < weeks; ++w)
            rows += readWeek(start.addDays(7 * w));
    }
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Clash test of 300 students against a section", registrationList, clashFloor);
    benchkit::figure("Copy of a section's week to 14 weeks", copyWeek, copyWeekFloor);
    benchkit::figure("Occupancy of every room over a term", roomsOfTerm, readTermWithExams);
    benchkit::figure("Week views of a teacher for every week of a term",
                     [](benchmark::State &st, db::Connection &c) { weekViews(st, c, timetable::WeekOf::Teacher); },
                     [](benchmark::State &st, db::Connection &c) { weekViewsFloor(st, c, timetable::WeekOf::Teacher); });
    benchkit::figure("Week views of a room for every week of a term",
                     [](benchmark::State &st, db::Connection &c) { weekViews(st, c, timetable::WeekOf::Room); },
                     [](benchmark::State &st, db::Connection &c) { weekViewsFloor(st, c, timetable::WeekOf::Room); });
    return true;
}();

} // namespace

BENCHKIT_MAIN()
