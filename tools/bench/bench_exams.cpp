// Exams on the generated institution: the eligibility review of every
// enrolment of the course with the most enrolments, and the placement of all
// of them into 40 exam rooms with sittings (clash tests included), each beside
// a plain read of the course's enrolment and attendance rows (and, beside the
// placement, a plain update of every enrolment's seat). Figures only.
// The rooms sit at one time on the term's last day but one.
#include "BenchKit.h"

#include "exams/Placement.h"
#include "exams/modXetThi.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"

namespace {

struct Course {
    QString maHK, maHP;
    QStringList sections;
};

Course biggestCourse(db::Connection &c)
{
    Course k;
    c.forEach(QStringLiteral("SELECT B.MaHK, B.MaHP FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                             "GROUP BY B.MaHK, B.MaHP ORDER BY COUNT(*) DESC, B.MaHK, B.MaHP LIMIT 1"),
              {}, [&](const QSqlQuery &q) {
                  k.maHK = q.value(0).toString();
                  k.maHP = q.value(1).toString();
              });
    c.forEach(QStringLiteral("SELECT MaLHP FROM LopHP WHERE MaHK = ? AND MaHP = ? ORDER BY MaLHP"), {k.maHK, k.maHP},
              [&](const QSqlQuery &q) { k.sections << q.value(0).toString(); });
    return k;
}

// The course's enrolments and attendance rows, read once.
qint64 readCourseRows(db::Connection &c, const Course &k)
{
    qint64 rows = 0;
    for (const char *table : {"SinhvienLopHP", "Diemdanh"}) {
        db::Params p;
        const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), k.sections, p);
        rows += benchkit::readAll(c, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(QLatin1String(table), in), p);
    }
    return rows;
}

// The rows a placement changes, put back after each run (untimed): the
// course's exam rooms and its enrolments.
void keepCourse(benchkit::Keep &keep, db::Connection &c, const Course &k)
{
    db::Params p;
    const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), k.sections, p);
    keep.add(QStringLiteral("Phongthi1"), QStringLiteral("MaPT1 LIKE ?"), {k.maHK + k.maHP + QLatin1Char('%')});
    keep.add(QStringLiteral("SinhvienLopHP"), in, p);
    keep.take();
}

void readCourse(benchmark::State &st, db::Connection &c)
{
    const Course k = biggestCourse(c);
    qint64 rows = 0;
    for (auto _ : st)
        rows = readCourseRows(c, k);
    st.counters["rows"] = double(rows);
}

// The placement's floor: the same read, and the one write the placement cannot
// do without, a plain multi-row update of every enrolment's room and seat,
// committed (and put back, untimed).
void placeFloor(benchmark::State &st, db::Connection &c)
{
    const Course k = biggestCourse(c);
    QVector<QPair<QString, QString>> keys;
    {
        db::Params p;
        const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), k.sections, p);
        c.forEach(QStringLiteral("SELECT MaSV, MaLHP FROM SinhvienLopHP WHERE %1").arg(in), p,
                  [&](const QSqlQuery &q) { keys.append({q.value(0).toString(), q.value(1).toString()}); });
    }
    const QString code = c.isSQLite() ? QStringLiteral("?") : QStringLiteral("CAST(? AS citext)");
    const QString row = QStringLiteral("(%1, %1, CAST(? AS INTEGER))").arg(code);
    benchkit::Keep keep(c);
    keepCourse(keep, c, k);
    qint64 rows = 0;
    for (auto _ : st) {
        rows = readCourseRows(c, k);
        c.begin();
        for (int from = 0; from < keys.size(); from += 6000) {
            QStringList values;
            db::Params w;
            for (int i = from; i < std::min<qsizetype>(from + 6000, keys.size()); ++i) {
                values << row;
                w << keys.at(i).first << keys.at(i).second << i + 1;
            }
            c.exec(QStringLiteral("UPDATE SinhvienLopHP SET TTPT1 = v.column3 FROM (VALUES %1) AS v "
                                  "WHERE SinhvienLopHP.MaSV = v.column1 AND SinhvienLopHP.MaLHP = v.column2")
                       .arg(values.join(QStringLiteral(", "))),
                   w);
        }
        c.commit();
        keep.putBack(st);
    }
    st.counters["rows"] = double(rows);
}

void eligibility(benchmark::State &st, db::Connection &c)
{
    const Course k = biggestCourse(c);
    int students = 0, eligible = 0;
    for (auto _ : st) {
        const QVector<exams::Verdict> v = exams::reviewSections(c, k.sections);
        students = int(v.size());
        eligible = int(std::count_if(v.begin(), v.end(), [](const exams::Verdict &x) { return x.thiL1; }));
    }
    st.counters["students"] = students;
    st.counters["eligible"] = eligible;
}

void placement(benchmark::State &st, db::Connection &c)
{
    const Course k = biggestCourse(c);
    const QDate day = c.scalar(QStringLiteral("SELECT Ngayketthuc FROM Hocky WHERE MaHK = ?"), {k.maHK}).toDate().addDays(-1);
    int placed = 0, skipped = 0, candidates = 0;
    benchkit::Keep keep(c);
    keepCourse(keep, c, k);
    for (auto _ : st) {
        // Everyone of the course waits for a room of attempt 1, committed; the
        // placement commits as the user's does and all is put back. The reset
        // is not timed: the candidate list and the placement are.
        st.PauseTiming();
        c.begin();
        db::Params p;
        const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), k.sections, p);
        c.exec(QStringLiteral("UPDATE SinhvienLopHP SET MaPT1 = NULL, ThiL1 = 1, Hoanthi = 0 WHERE %1").arg(in), p);
        c.exec(QStringLiteral("DELETE FROM Phongthi1 WHERE MaPT1 LIKE ?"), {k.maHK + k.maHP + QLatin1Char('%')});
        QVector<exams::RoomPlan> rooms;
        for (int r = 0; r < 40; ++r) {
            const QString code = k.maHK + k.maHP + QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0'));
            // The course sits in all its rooms at once, as exams are held.
            c.exec(QStringLiteral("INSERT INTO Phongthi1 (MaPT1, Phongthi, Ngay, Gio, Phut, Thoigian) VALUES (?, ?, ?, 7, 30, 90)"),
                   {code, QStringLiteral("P%1").arg(r + 1), day});
            rooms.append({code, QStringLiteral("P%1").arg(r + 1), 0});
        }
        c.commit();
        st.ResumeTiming();
        const QVector<exams::Waiting> waiting = exams::waitingCandidates(c, 1, k.sections, k.maHP);
        const QVector<int> shares = exams::phanboDeu(int(waiting.size()), 40);
        for (int r = 0; r < 40; ++r)
            rooms[r].quota = shares.at(r);
        QVector<exams::PlacementCandidate> list;
        for (const exams::Waiting &w : waiting)
            list.append({w.maSV, w.maLHP, w.postponed});
        const exams::PlacementResult res = exams::place(c, 1, k.maHK, k.maHP, rooms, list, QStringLiteral("bench"),
                                                         QStringLiteral("Lưu"), QString());
        keep.putBack(st);
        candidates = int(list.size());
        placed = res.placed;
        skipped = int(res.warnings.size());
    }
    st.counters["candidates"] = candidates;
    st.counters["placed"] = placed;
    st.counters["clashes"] = skipped;
}

const bool registered = [] {
    benchkit::figure("Exam eligibility of the largest course", eligibility, readCourse);
    benchkit::figure("Placement of the largest course in 40 exam rooms", placement, placeFloor);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
