// Exams on the generated institution: the eligibility review of every
// enrolment of the course with the most enrolments, and the placement of all
// of them into 40 exam rooms with sittings (clash tests included), each beside
// a plain read of the columns and rows it reads (and, beside the placement, a
// plain update of every enrolment's room and seat). Figures only.
// The rooms sit at one time on the term's last day but one.
#include "BenchKit.h"

#include "exams/Placement.h"
#include "exams/modXetThi.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/modGlobal.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/RowUpdate.h"

#include <cmath>

namespace {

// The pass mark of the course's level, read once (a setting).
float s_passMark = 0;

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

// The eligibility's reads, once: the course's enrolments with what the
// review weighs, its sections' teaching hours and each student's unexcused
// absences counted per section; and, on them, each enrolment's verdict
// computed plainly (absence rate against the limit, tuition owed, the first
// attempt's grade against the pass mark). Returns the rows; eligible counts
// those who may sit.
qint64 readEligibility(db::Connection &c, const Course &k, int &eligible)
{
    const auto in = [&](const char *column, db::Params &p) { return db::codelist::in(c, QLatin1String(column), k.sections, p); };
    db::Params p1, p2, p3, p4;
    QStringList ticks;
    for (int i = 1; i <= 6; ++i)
        ticks << QStringLiteral("CASE WHEN COALESCE(D.Tiet%1, 0) <> 0 THEN 1 ELSE 0 END").arg(i);
    // Sections by number, the students' absences by section and code.
    QHash<QString, int> sectionAt;
    for (const QString &s : k.sections)
        sectionAt.insert(s.toUpper(), int(sectionAt.size()));
    QVector<int> total(k.sections.size());
    QVector<bool> handEntered(k.sections.size());
    QVector<QHash<QString, int>> absent(k.sections.size());
    qint64 rows = 0;
    benchkit::forEach(c, QStringLiteral("SELECT MaLHP, Tongsotiet FROM LopHP WHERE %1").arg(in("MaLHP", p2)), p2, [&](const QSqlQuery &q) {
        total[sectionAt.value(q.value(0).toString().toUpper())] = int(q.value(1).toDouble());
        ++rows;
    });
    benchkit::forEach(c, QStringLiteral("SELECT DISTINCT MaLHP FROM SinhvienLopHP WHERE %1 AND Sotietnghi IS NOT NULL").arg(in("MaLHP", p4)), p4,
                      [&](const QSqlQuery &q) {
                          handEntered[sectionAt.value(q.value(0).toString().toUpper())] = true;
                          ++rows;
                      });
    benchkit::forEach(c, QStringLiteral("SELECT D.MaSV, D.MaLHP, SUM(%1) FROM Diemdanh D WHERE %2 AND D.Phep = 0 GROUP BY D.MaSV, D.MaLHP")
                             .arg(ticks.join(QStringLiteral(" + ")), in("D.MaLHP", p3)),
                      p3, [&](const QSqlQuery &q) {
                          absent[sectionAt.value(q.value(1).toString().toUpper())].insert(q.value(0).toString().toUpper(), q.value(2).toInt());
                          ++rows;
                      });
    const float pass = s_passMark;
    eligible = 0;
    int second = 0;
    benchkit::forEach(c, QStringLiteral("SELECT MaSV, MaLHP, HocphiConlai, Sotietnghi, DHP1 FROM SinhvienLopHP WHERE %1 ORDER BY MaLHP, MaSV")
                             .arg(in("MaLHP", p1)),
                      p1, [&](const QSqlQuery &q) {
                          ++rows;
                          const int s = sectionAt.value(q.value(1).toString().toUpper());
                          const int count = std::min(handEntered.at(s) ? q.value(3).toInt() : absent.at(s).value(q.value(0).toString().toUpper()),
                                                     total.at(s));
                          const int rate = total.at(s) > 0 ? int(std::lround(100.0 * count / total.at(s))) : 0;
                          const bool sits = q.value(2).toDouble() <= 0 && rate <= exams::kGioihanNghi;
                          eligible += sits;
                          second += !sits || (!q.value(4).isNull() && q.value(4).toFloat() < pass);
                      });
    benchmark::DoNotOptimize(second);
    return rows;
}

// The placement's reads, once: the waiting candidates of the course's
// sections with the names the list shows (and those postponed from
// another section of the course), the rooms, and what else the candidates
// have on the exam day (classes and sittings of both attempts).
qint64 readPlacement(db::Connection &c, const Course &k, const QDate &day, const QVector<exams::RoomPlan> &rooms)
{
    const auto in = [&](const char *column, db::Params &p) { return db::codelist::in(c, QLatin1String(column), k.sections, p); };
    const QString order = db::dialect::orderText(c, QStringLiteral("B.Ten")) + QStringLiteral(", ")
                          + db::dialect::orderText(c, QStringLiteral("B.Holot")) + QStringLiteral(", B.MaSV, A.MaLHP");
    const QString candidates = QStringLiteral("SELECT B.MaSV, B.Maso, B.Holot, B.Ten, B.Ngaysinh, A.MaLHP, C.Tenlop, B.MaL, A.MaPT1 "
                                              "FROM SinhvienLopHP A JOIN Sinhvien B ON A.MaSV = B.MaSV JOIN LopHP C ON A.MaLHP = C.MaLHP "
                                              "WHERE %1 ORDER BY ")
                               + order;
    db::Params p1, p2{k.maHP}, p3, p4{day, day.addDays(1)}, p5{day, day.addDays(1)}, p6{day, day.addDays(1)};
    qint64 rows = benchkit::readAll(c, candidates.arg(in("A.MaLHP", p1) + QStringLiteral(" AND A.ThiL1 = 1 AND COALESCE(A.Hoanthi, 0) = 0")), p1);
    rows += benchkit::readAll(c,
                              candidates.arg(QStringLiteral("A.MaLHP IN (SELECT MaLHP FROM LopHP WHERE MaHP = ?) AND A.ThiL1 = 1 "
                                                            "AND A.Hoanthi = 1 AND A.Dangkythi = 1 AND COALESCE(A.QuahanHoanthi, 0) = 0 "
                                                            "AND COALESCE(A.DaThiL1, 0) = 0")),
                              p2);
    // The rooms and their greatest seats by the rooms' codes, as the placement
    // reads them (a LIKE on the code walks every enrolment on PostgreSQL).
    QStringList codes;
    for (const exams::RoomPlan &r : rooms)
        codes << r.maPT;
    db::Params r1, r2;
    rows += benchkit::readAll(c, QStringLiteral("SELECT MaPT1, Ngay, Gio, Phut, Thoigian, Phongthi FROM Phongthi1 WHERE %1")
                                     .arg(db::codelist::in(c, QStringLiteral("MaPT1"), codes, r1)),
                              r1);
    rows += benchkit::readAll(c, QStringLiteral("SELECT MaPT1, MAX(TTPT1) FROM SinhvienLopHP WHERE %1 GROUP BY MaPT1")
                                     .arg(db::codelist::in(c, QStringLiteral("MaPT1"), codes, r2)),
                              r2);
    const QString ofCandidates = QStringLiteral("EXISTS (SELECT 1 FROM SinhvienLopHP K WHERE K.MaSV = %1.MaSV AND %2)");
    rows += benchkit::readAll(c, QStringLiteral("SELECT C.MaSV, A.MaLHP, A.Ngay, A.Tiet, A.Sotiet, A.MaPH, B.Tenlop, B.MaHP, B.MaGV, "
                                                "A.Ghichu FROM TKB A JOIN LopHP B ON B.MaLHP = A.MaLHP CROSS JOIN SinhvienLopHP C "
                                                "WHERE C.MaLHP = A.MaLHP AND A.Ngay >= ? AND A.Ngay < ? AND ")
                                  + ofCandidates.arg(QStringLiteral("C"), in("K.MaLHP", p4)),
                              p4);
    for (const auto &[attempt, params] : {std::make_pair(1, &p5), std::make_pair(2, &p6)})
        rows += benchkit::readAll(c, QStringLiteral("SELECT B.MaSV, P.MaPT%1, P.Phongthi, P.Ngay, P.Gio, P.Phut, P.Thoigian, P.Tiet, "
                                                    "P.Sotiet, P.MaPH, P.MaGV1, P.MaGV2, C.MaHP FROM Phongthi%1 P CROSS JOIN SinhvienLopHP B "
                                                    "LEFT JOIN LopHP C ON C.MaLHP = B.MaLHP "
                                                    "WHERE P.Ngay >= ? AND P.Ngay < ? AND B.MaPT%1 = P.MaPT%1 AND ")
                                          .arg(attempt)
                                      + ofCandidates.arg(QStringLiteral("B"), in("K.MaLHP", *params)),
                                  *params);
    return rows;
}

// The rows a placement changes, put back after each run (untimed): the
// course's exam rooms, its enrolments and the placement's log row.
void keepCourse(benchkit::Keep &keep, db::Connection &c, const Course &k)
{
    db::Params p;
    const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), k.sections, p);
    keep.add(QStringLiteral("Phongthi1"), QStringLiteral("MaPT1 LIKE ?"), {k.maHK + k.maHP + QLatin1Char('%')});
    keep.add(QStringLiteral("SinhvienLopHP"), in, p);
    keep.addLog();
    keep.take();
}

void eligibilityFloor(benchmark::State &st, db::Connection &c)
{
    const Course k = biggestCourse(c);
    {
        const benchkit::Untimed setting;
        s_passMark = modGlobal::GetDiemDat(GetBacDTHP(k.sections.value(0).mid(6, 4)));
    }
    benchkit::noteFloor("computes each enrolment's verdict from its absence rate, tuition owed and first grade");
    qint64 rows = 0;
    int eligible = 0;
    for (auto _ : st)
        rows = readEligibility(c, k, eligible);
    st.counters["rows"] = double(rows);
    st.counters["eligible"] = eligible;
}

// The day the course sits, the term's last but one.
QDate examDay(db::Connection &c, const Course &k)
{
    return c.scalar(QStringLiteral("SELECT Ngayketthuc FROM Hocky WHERE MaHK = ?"), {k.maHK}).toDate().addDays(-1);
}

// Everyone of the course waits for a room of attempt 1, and the course has
// 40 empty rooms that sit at once on the day, committed; the rooms.
QVector<exams::RoomPlan> resetCourse(db::Connection &c, const Course &k, const QDate &day)
{
    db::Transaction tx(c);
    db::Params p;
    const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), k.sections, p);
    c.exec(QStringLiteral("UPDATE SinhvienLopHP SET MaPT1 = NULL, ThiL1 = 1, Hoanthi = 0 WHERE %1").arg(in), p);
    c.exec(QStringLiteral("DELETE FROM Phongthi1 WHERE MaPT1 LIKE ?"), {k.maHK + k.maHP + QLatin1Char('%')});
    QVector<exams::RoomPlan> rooms;
    for (int r = 0; r < 40; ++r) {
        const QString code = k.maHK + k.maHP + QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0'));
        c.exec(QStringLiteral("INSERT INTO Phongthi1 (MaPT1, Phongthi, Ngay, Gio, Phut, Thoigian) VALUES (?, ?, ?, 7, 30, 90)"),
               {code, QStringLiteral("P%1").arg(r + 1), day});
        rooms.append({code, QStringLiteral("P%1").arg(r + 1), 0, QStringLiteral("P%1").arg(r + 1)});
    }
    tx.commit();
    return rooms;
}

// The figure's user action: the waiting list of the course shared evenly
// over the rooms, placed and committed.
exams::PlacementResult placeCourse(db::Connection &c, const Course &k, QVector<exams::RoomPlan> rooms, int &candidates)
{
    const QVector<exams::Waiting> waiting = exams::waitingCandidates(c, 1, k.sections, k.maHP);
    const QVector<int> shares = exams::phanboDeu(int(waiting.size()), int(rooms.size()));
    for (int r = 0; r < rooms.size(); ++r)
        rooms[r].quota = shares.at(r);
    QVector<exams::PlacementCandidate> list;
    for (const exams::Waiting &w : waiting)
        list.append({w.maSV, w.maLHP, w.postponed});
    candidates = int(list.size());
    return exams::place(c, 1, k.maHK, k.maHP, rooms, list, QStringLiteral("bench"), QStringLiteral("Lưu"), QString());
}

// The placement's floor: its reads, and the write the placement cannot do
// without, the rooms and seats it gives (learnt from one untimed run of it),
// in its order, in one committed multi-row update (and put back, untimed).
// The rooms and the waiting list are laid out as the figure lays them, untimed.
void placeFloor(benchmark::State &st, db::Connection &c)
{
    const Course k = biggestCourse(c);
    const QDate day = examDay(c, k);
    benchkit::Keep keep(c);
    keepCourse(keep, c, k);
    QVector<QVariantList> placed;
    {
        const QVector<exams::RoomPlan> rooms = resetCourse(c, k, day);
        db::Params p;
        const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), k.sections, p);
        int candidates = 0;
        placed = benchkit::rowsChangedBy(c,
                                         QStringLiteral("SELECT MaSV, MaLHP, MaPT1, TTPT1 FROM SinhvienLopHP WHERE %1 "
                                                        "ORDER BY MaPT1, TTPT1")
                                             .arg(in),
                                         p, 2, [&] { placeCourse(c, k, rooms, candidates); });
        keep.putBack();
    }
    benchkit::noteFloor("one committed multi-row update of the rooms and seats the placement gives");
    qint64 rows = 0;
    for (auto _ : st) {
        st.PauseTiming();
        const QVector<exams::RoomPlan> rooms = resetCourse(c, k, day);
        st.ResumeTiming();
        rows = readPlacement(c, k, day, rooms);
        db::Transaction tx(c);
        db::RowUpdate update(c, QStringLiteral("SinhvienLopHP"), {QStringLiteral("MaSV"), QStringLiteral("MaLHP")},
                             {{QStringLiteral("MaPT1"), db::ColumnType::Text}, {QStringLiteral("TTPT1"), db::ColumnType::Int}});
        for (const QVariantList &r : std::as_const(placed))
            update.add(r.mid(0, 2), r.mid(2));
        update.flush();
        tx.commit();
        keep.putBack(st);
    }
    st.counters["rows"] = double(rows);
    st.counters["placed"] = double(placed.size());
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
    const QDate day = examDay(c, k);
    int placed = 0, skipped = 0, candidates = 0;
    benchkit::Keep keep(c);
    keepCourse(keep, c, k);
    for (auto _ : st) {
        // The reset is not timed: the candidate list and the placement are,
        // and the placement commits as the user's does; all is put back.
        st.PauseTiming();
        const QVector<exams::RoomPlan> rooms = resetCourse(c, k, day);
        st.ResumeTiming();
        const exams::PlacementResult res = placeCourse(c, k, rooms, candidates);
        keep.putBack(st);
        placed = res.placed;
        skipped = int(res.warnings.size());
    }
    st.counters["candidates"] = candidates;
    st.counters["placed"] = placed;
    st.counters["clashes"] = skipped;
}

const bool registered = [] {
    benchkit::figure("Exam eligibility of the largest course", eligibility, eligibilityFloor);
    benchkit::figure("Placement of the largest course in 40 exam rooms", placement, placeFloor);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
