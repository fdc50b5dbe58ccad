// The timetable engine on the generated institution: the clash test of a
// 300-student registration list against a section that meets every week, the
// copy of a section's week into fourteen later weeks, and the weekly occupancy
// of every room over the term under way, each beside a plain read of that
// term's timetable rows (and, for the occupancy, its exam sittings). Figures
// only.
#include "BenchKit.h"

#include "gen/Generator.h"
#include "shared/Globals.h"
#include "timetable/Clash.h"
#include "timetable/WeekCopy.h"
#include "timetable/WeekQueries.h"
#include "timetable/WeekView.h"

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

void readTerm(benchmark::State &st, db::Connection &c)
{
    const QString sql = QStringLiteral("SELECT A.* FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ?");
    qint64 rows = 0;
    for (auto _ : st)
        rows = benchkit::readAll(c, sql, {kTerm});
    st.counters["rows"] = double(rows);
}

// The occupancy's floor: the periods within the term's dates with the
// section's name, course and teacher each shows, and the exam sittings of both
// attempts within those dates, which the occupancy of a room also holds.
void readTermWithExams(benchmark::State &st, db::Connection &c)
{
    const QDate start = termStart(c);
    const int weeks = c.scalar(QStringLiteral("SELECT Sotuan FROM Hocky WHERE MaHK = ?"), {kTerm}).toInt();
    const db::Params span{start, start.addDays(7 * weeks)};
    qint64 rows = 0;
    for (auto _ : st) {
        rows = benchkit::readAll(c, QStringLiteral("SELECT A.*, B.Tenlop, B.MaHP, B.MaGV FROM TKB A LEFT JOIN LopHP B "
                                                   "ON A.MaLHP = B.MaLHP WHERE A.Ngay >= ? AND A.Ngay < ?"),
                                 span);
        for (const char *table : {"Phongthi1", "Phongthi2"})
            rows += benchkit::readAll(c, QStringLiteral("SELECT * FROM %1 WHERE Ngay >= ? AND Ngay < ?").arg(QLatin1String(table)),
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

// The week views of the busiest teacher or room of the term, built for every
// week as the window builds one when a week is chosen.
void weekViews(benchmark::State &st, db::Connection &c, timetable::WeekOf kind)
{
    const QString column = kind == timetable::WeekOf::Teacher ? QStringLiteral("B.MaGV") : QStringLiteral("A.MaPH");
    const QString code = c.scalar(QStringLiteral("SELECT %1 FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ? "
                                                 "AND %1 IS NOT NULL GROUP BY %1 ORDER BY COUNT(*) DESC, %1 LIMIT 1")
                                      .arg(column),
                                  {kTerm})
                             .toString();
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

const bool registered = [] {
    benchkit::figure("Clash test of 300 students against a section", registrationList, readTerm);
    benchkit::figure("Copy of a section's week to 14 weeks", copyWeek, readTerm);
    benchkit::figure("Occupancy of every room over a term", roomsOfTerm, readTermWithExams);
    benchkit::figure("Week views of a teacher for every week of a term",
                     [](benchmark::State &st, db::Connection &c) { weekViews(st, c, timetable::WeekOf::Teacher); }, readTerm);
    benchkit::figure("Week views of a room for every week of a term",
                     [](benchmark::State &st, db::Connection &c) { weekViews(st, c, timetable::WeekOf::Room); }, readTerm);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
