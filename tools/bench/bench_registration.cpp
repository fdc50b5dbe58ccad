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
// sittings of both attempts).
void readRows(benchmark::State &st, db::Connection &c)
{
    const QString section = busiestSection(c);
    QDate first, last;
    c.forEach(QStringLiteral("SELECT MIN(Ngay), MAX(Ngay) FROM TKB WHERE MaLHP = ?"), {section}, [&](const QSqlQuery &q) {
        first = db::Value(db::Connection::dateValue(q.value(0))).toDate();
        last = db::Value(db::Connection::dateValue(q.value(1))).toDate();
    });
    const QString in = QStringLiteral(" IN (") + kStudents + QLatin1Char(')');
    const db::Params days{first, last.addDays(1), kTerm};
    qint64 rows = 0;
    for (auto _ : st) {
        rows = benchkit::readAll(c, QStringLiteral("SELECT MaHK, MaHP, Tenlop, LockDK, Soluong FROM LopHP WHERE MaLHP = ?"), {section});
        rows += benchkit::readAll(c, QStringLiteral("SELECT Ngay, Tiet, Sotiet FROM TKB WHERE MaLHP = ? ORDER BY Ngay, Tiet"), {section});
        rows += benchkit::readAll(c, QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaLHP = ?"), {section});
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaL, MaCNG, MaHKdau, Holot, Ten FROM Sinhvien WHERE MaSV") + in
                                         + QStringLiteral(" ORDER BY MaL, TT, MaSV"),
                                  {kTerm});
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, Tienquyet, Hoctruoc, Songhanh FROM CTDTLop "
                                                    "WHERE MaL IN (SELECT substr(MaSV, 1, 8) FROM Sinhvien WHERE MaSV") + in + QStringLiteral(") ORDER BY MaL, MaHP, MaCN"),
                                  {kTerm});
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaNHPTC, SoTCchon, Dieukienchon FROM NhomHPTCLop "
                                                    "WHERE MaL IN (SELECT substr(MaSV, 1, 8) FROM Sinhvien WHERE MaSV") + in + QLatin1Char(')'),
                                  {kTerm});
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaHP, Hocphan, Viettat FROM Hocphan"));
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, B.MaHP, B.MaHK, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, A.Dangkymoi "
                                                    "FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                    "WHERE A.MaSV") + in + QStringLiteral(" ORDER BY A.MaSV, A.MaLHP"), {kTerm});
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaHP, Loai, MaHK, DHP, DHPBon, DHPChu FROM Ketqua WHERE MaSV") + in
                                         + QStringLiteral(" ORDER BY MaSV, MaHP"),
                                  {kTerm});
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.MaLHP, B.MaHP, B.MaHK FROM Dangkyhoc A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                    "WHERE A.MaSV") + in + QStringLiteral(" ORDER BY A.MaSV, A.MaLHP"), {kTerm});
        rows += benchkit::readAll(c, QStringLiteral("SELECT C.MaSV, A.MaLHP, A.Ngay, A.Tiet, A.Sotiet, A.MaPH, B.Tenlop, B.MaHP, B.MaGV, A.Ghichu "
                                                    "FROM TKB A JOIN LopHP B ON B.MaLHP = A.MaLHP JOIN Dangkyhoc C ON C.MaLHP = A.MaLHP "
                                                    "WHERE A.Ngay >= ? AND A.Ngay < ? AND C.MaSV") + in,
                                  days);
        for (const int attempt : {1, 2})
            rows += benchkit::readAll(c, QStringLiteral("SELECT B.MaSV, P.MaPT%1, P.Phongthi, P.Ngay, P.Gio, P.Phut, P.Thoigian, P.Tiet, P.Sotiet, "
                                                        "P.MaPH, P.MaGV1, P.MaGV2, C.MaHP FROM Phongthi%1 P JOIN SinhvienLopHP B "
                                                        "ON B.MaPT%1 = P.MaPT%1 LEFT JOIN LopHP C ON C.MaLHP = B.MaLHP "
                                                        "WHERE P.Ngay >= ? AND P.Ngay < ? AND B.MaSV")
                                                 .arg(attempt)
                                             + in,
                                      days);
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

// The forecast's floor: the course year's students and those of its home
// classes with their status, their records (curriculum, enrolments,
// results, registrations, term figures), the curriculum's credits and
// elective groups, and the names of its courses.
void readYear(benchmark::State &st, db::Connection &c)
{
    const QStringList classes = courseYear(c);
    db::Params p;
    const QString in = db::codelist::in(c, QStringLiteral("MaL"), classes, p);
    db::Params h;
    const QString homes = db::codelist::in(c, QStringLiteral("substr(MaSV, 1, 8)"), classes, h) + QStringLiteral(" OR ") + in;
    h += p;
    qint64 rows = 0;
    for (auto _ : st) {
        rows = benchkit::readRecords(c, classes, grades::Curriculum | grades::Enrolments | grades::Results | grades::Registrations
                                                     | grades::Terms);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaL, Tinhtrang FROM Sinhvien WHERE ") + homes, h);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaHP, Sotinchi FROM CTDTLop WHERE %1 ORDER BY MaL, MaCN, MaHK, ID").arg(in), p);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaNHPTC, SoTCchon, Dieukienchon FROM NhomHPTCLop WHERE ") + in, p);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaHP, Hocphan FROM Hocphan WHERE MaHP IN (SELECT MaHP FROM CTDTLop WHERE %1) "
                                                    "ORDER BY Hocphan, MaHP")
                                         .arg(in),
                                  p);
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
