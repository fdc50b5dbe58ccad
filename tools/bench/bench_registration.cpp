// Registration of a list: every test (lock, capacity, curriculum, earlier
// registrations, timetable clash, prerequisite, taken-before and parallel
// courses) for 300 students of the term under way into its busiest section,
// beside a plain read of the rows those tests read: the students' curriculum,
// enrolments, results and registrations, and the term's timetable. And the
// opening forecast of the term for one course year, beside one plain read of
// its students' records. Figures only.
#include "BenchKit.h"

#include "gen/Generator.h"
#include "registration/modDangkyHP.h"
#include "registration/modThongkeDK.h"
#include "shared/Globals.h"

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

void readRows(benchmark::State &st, db::Connection &c)
{
    const QString in = QStringLiteral(" IN (") + kStudents + QLatin1Char(')');
    qint64 rows = 0;
    for (auto _ : st) {
        rows = benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaL, MaCNG, MaHKdau FROM Sinhvien WHERE MaSV") + in, {kTerm});
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, Tienquyet, Hoctruoc, Songhanh FROM CTDTLop "
                                                    "WHERE MaL IN (SELECT substr(MaSV, 1, 8) FROM Sinhvien "
                                                    "WHERE MaSV") + in + QLatin1Char(')'),
                                  {kTerm});
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, A.Dangkymoi, B.MaHP, B.MaHK "
                                                    "FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                    "WHERE A.MaSV") + in, {kTerm});
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaHP, Loai, MaHK, DHP, DHPBon, DHPChu FROM Ketqua WHERE MaSV") + in, {kTerm});
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.MaLHP, B.MaHP, B.MaHK FROM Dangkyhoc A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                    "WHERE A.MaSV") + in, {kTerm});
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.* FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ?"),
                                  {kTerm});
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

void readYear(benchmark::State &st, db::Connection &c)
{
    const QStringList classes = courseYear(c);
    const QString year = classes.isEmpty() ? QString() : classes.first().left(3);
    const QString of = QStringLiteral(" IN (SELECT MaSV FROM Sinhvien WHERE substr(MaL, 1, 3) = ?)");
    qint64 rows = 0;
    for (auto _ : st) {
        rows = benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaL, MaCNG, MaHKdau, Tinhtrang FROM Sinhvien WHERE MaSV") + of, {year});
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, Tienquyet, Hoctruoc, Songhanh "
                                                    "FROM CTDTLop WHERE substr(MaL, 1, 3) = ?"), {year});
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, A.Dangkymoi, B.MaHP, B.MaHK "
                                                    "FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                    "WHERE A.MaSV") + of, {year});
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaHP, Loai, MaHK, DHP, DHPBon, DHPChu FROM Ketqua WHERE MaSV") + of, {year});
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.MaLHP, B.MaHP, B.MaHK FROM Dangkyhoc A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                    "WHERE A.MaSV") + of, {year});
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaHK, XHhoc FROM TongketHK WHERE MaSV") + of, {year});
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
