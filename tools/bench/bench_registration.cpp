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
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"

#include <QSet>

namespace {

const QString kTerm = benchkit::currentTerm();

const QString kStudents = QStringLiteral("SELECT DISTINCT C.MaSV FROM Dangkyhoc C JOIN LopHP B ON B.MaLHP = C.MaLHP "
                                         "WHERE B.MaHK = ? ORDER BY C.MaSV LIMIT 300");

QString busiestSection(db::Connection &c)
{
    return c
        .scalar(QStringLiteral("SELECT A.MaLHP FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ? "
                               "GROUP BY A.MaLHP ORDER BY COUNT(*) DESC, A.MaLHP LIMIT 1"),
                {kTerm})
        .toString();
}

void checkList(benchmark::State &st, db::Connection &c)
{
    const QString section = busiestSection(c);
    QStringList students;
    c.forEach(kStudents, {kTerm}, [&](const QSqlQuery &q) { students << q.value(0).toString(); });
    int refused = 0;
    for (auto _ : st) {
        const modDangkyHP::KetquaKiemtra k = modDangkyHP::KiemtraTatca(students, section, modDangkyHP::Cach::DanhSach);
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
// one list each, as the check binds them.
void readRows(benchmark::State &st, db::Connection &c)
{
    const QString section = busiestSection(c);
    QStringList students;
    c.forEach(kStudents, {kTerm}, [&](const QSqlQuery &q) { students << q.value(0).toString(); });
    QDate first, last;
    c.forEach(QStringLiteral("SELECT MIN(Ngay), MAX(Ngay) FROM TKB WHERE MaLHP = ?"), {section}, [&](const QSqlQuery &q) {
        first = db::Value(db::Connection::dateValue(q.value(0))).toDate();
        last = db::Value(db::Connection::dateValue(q.value(1))).toDate();
    });
    const auto of = [&](const QString &column, db::Params p) {
        const QString in = db::codelist::inOne(c, column, students, p);
        return std::pair{in, p};
    };
    const db::Params days{first, last.addDays(1)};
    const auto [svIn, svP] = of(QStringLiteral("MaSV"), {});
    const auto [enrolIn, enrolP] = of(QStringLiteral("A.MaSV"), {});
    const auto [slotIn, slotP] = of(QStringLiteral("C.MaSV"), days);
    const auto [sitIn, sitP] = of(QStringLiteral("B.MaSV"), days);
    const QString day = db::dialect::dayValue(c, QStringLiteral("A.Ngay")), sitDay = db::dialect::dayValue(c, QStringLiteral("P.Ngay"));
    qint64 rows = 0;
    for (auto _ : st) {
        rows = benchkit::readAll(c, QStringLiteral("SELECT MaHK, MaHP, Tenlop, LockDK, Soluong FROM LopHP WHERE MaLHP = ?"), {section});
        rows += benchkit::readAll(c, QStringLiteral("SELECT Ngay, Tiet, Sotiet FROM TKB WHERE MaLHP = ? ORDER BY Ngay, Tiet"), {section});
        rows += benchkit::readAll(c, QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaLHP = ?"), {section});
        QStringList classes;
        benchkit::forEach(c, QStringLiteral("SELECT MaSV, MaL, MaCNG, MaHKdau, Holot, Ten FROM Sinhvien WHERE %1 ORDER BY MaL, TT, MaSV").arg(svIn),
                          svP, [&](const QSqlQuery &q) {
                              for (int i = 0; i < 6; ++i)
                                  benchmark::DoNotOptimize(q.value(i));
                              const QString home = q.value(0).toString().left(8);
                              if (!classes.contains(home, Qt::CaseInsensitive))
                                  classes << home;
                              ++rows;
                          });
        db::Params cp;
        const QString ofClasses = db::codelist::inOne(c, QStringLiteral("MaL"), classes, cp);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, Tienquyet, Hoctruoc, Songhanh "
                                                    "FROM CTDTLop WHERE %1 ORDER BY MaL, MaHP, MaCN")
                                         .arg(ofClasses),
                                  cp);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaNHPTC, SoTCchon, Dieukienchon FROM NhomHPTCLop WHERE %1").arg(ofClasses), cp);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaHP, Hocphan, Viettat FROM Hocphan"));
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, B.MaHP, B.MaHK, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, A.Dangkymoi "
                                                    "FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 ORDER BY A.MaSV, A.MaLHP")
                                         .arg(enrolIn),
                                  enrolP);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaHP, Loai, MaHK, DHP, DHPBon, DHPChu FROM Ketqua WHERE %1 ORDER BY MaSV, MaHP").arg(svIn),
                                  svP);
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.MaLHP, B.MaHP, B.MaHK FROM Dangkyhoc A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                    "WHERE %1 ORDER BY A.MaSV, A.MaLHP")
                                         .arg(enrolIn),
                                  enrolP);
        rows += benchkit::readAll(c, QStringLiteral("SELECT C.MaSV, A.MaLHP, %1, A.Tiet, A.Sotiet, A.MaPH, B.Tenlop, B.MaHP, B.MaGV, A.Ghichu "
                                                    "FROM TKB A JOIN LopHP B ON B.MaLHP = A.MaLHP JOIN Dangkyhoc C ON C.MaLHP = A.MaLHP "
                                                    "WHERE A.Ngay >= ? AND A.Ngay < ? AND %2")
                                         .arg(day, slotIn),
                                  slotP);
        for (const int attempt : {1, 2})
            rows += benchkit::readAll(c, QStringLiteral("SELECT B.MaSV, P.MaPT%1, P.Phongthi, %2, P.Gio, P.Phut, P.Thoigian, P.Tiet, P.Sotiet, "
                                                        "P.MaPH, P.MaGV1, P.MaGV2, C.MaHP FROM Phongthi%1 P JOIN SinhvienLopHP B "
                                                        "ON B.MaPT%1 = P.MaPT%1 LEFT JOIN LopHP C ON C.MaLHP = B.MaLHP "
                                                        "WHERE P.Ngay >= ? AND P.Ngay < ? AND %3")
                                             .arg(attempt)
                                             .arg(sitDay, sitIn),
                                      sitP);
    }
    st.counters["rows"] = double(rows);
}

// The course year with the most students and its classes.
QStringList courseYear(db::Connection &c)
{
    const QString year = c.scalar(QStringLiteral("SELECT substr(MaL, 1, 3) FROM Sinhvien GROUP BY substr(MaL, 1, 3) "
                                                 "ORDER BY count(*) DESC, 1 LIMIT 1"))
                             .toString();
    QStringList classes;
    c.forEach(QStringLiteral("SELECT DISTINCT MaL FROM Sinhvien WHERE substr(MaL, 1, 3) = ? ORDER BY MaL"), {year},
              [&](const QSqlQuery &q) { classes << q.value(0).toString(); });
    return classes;
}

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
// term figures); each row once.
void readYear(benchmark::State &st, db::Connection &c)
{
    const QStringList classes = courseYear(c);
    db::Params p;
    const QString in = db::codelist::inOne(c, QStringLiteral("MaL"), classes, p);
    db::Params h;
    const QString homes = db::codelist::inOne(c, QStringLiteral("substr(MaSV, 1, 8)"), classes, h);
    const QString students = QStringLiteral("SELECT MaSV, Tinhtrang, CASE WHEN %1 THEN 1 ELSE 0 END FROM Sinhvien WHERE %1 OR %2").arg(in, homes);
    const db::Params sp = p + p + h;
    qint64 rows = 0;
    for (auto _ : st) {
        rows = benchkit::readAll(c, QStringLiteral("SELECT MaHP, Hocphan FROM Hocphan WHERE MaHP IN (SELECT MaHP FROM CTDTLop WHERE %1) "
                                                   "ORDER BY Hocphan, MaHP")
                                        .arg(in),
                                 p);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaHP, Sotinchi FROM CTDTLop WHERE %1 ORDER BY MaL, MaCN, MaHK, ID").arg(in), p);
        QStringList codes, homeClasses;
        benchkit::forEach(c, students, sp, [&](const QSqlQuery &q) {
            benchmark::DoNotOptimize(q.value(1));
            benchmark::DoNotOptimize(q.value(2));
            codes << q.value(0).toString();
        });
        rows += codes.size();
        QSet<QString> seen;
        for (const QString &code : std::as_const(codes))
            if (!seen.contains(code.left(8).toUpper())) {
                seen.insert(code.left(8).toUpper());
                homeClasses << code.left(8);
            }
        const auto bound = [&](const QString &column, db::Params &params, const QStringList &list) {
            return db::codelist::inOne(c, column, list, params);
        };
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
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, B.MaHP, B.MaHK, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, A.Dangkymoi "
                                                    "FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 ORDER BY A.MaSV, A.MaLHP")
                                         .arg(bound(QStringLiteral("A.MaSV"), d, codes)),
                                  d);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaHP, Loai, MaHK, DHP, DHPBon, DHPChu FROM Ketqua WHERE %1 ORDER BY MaSV, MaHP")
                                         .arg(bound(QStringLiteral("MaSV"), e, codes)),
                                  e);
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.MaLHP, B.MaHP, B.MaHK FROM Dangkyhoc A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                    "WHERE %1 ORDER BY A.MaSV, A.MaLHP")
                                         .arg(bound(QStringLiteral("A.MaSV"), f, codes)),
                                  f);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaHK, DTB, DTBTL, DTBBon, DTBTLBon, SotinchiTL, XHnam, XHhoc, SttHK, KQxetHV, "
                                                    "GhichuKQxetHV FROM TongketHK WHERE %1")
                                         .arg(bound(QStringLiteral("MaSV"), g, codes)),
                                  g);
    }
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Registration check of a 300-student list into one section", checkList, readRows);
    benchkit::figure("Opening forecast of the term for one course year", forecast, readYear);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
