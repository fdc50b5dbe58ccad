// The admission review to the thesis defence of a master's course year (every
// class of the earliest master's intake, common part only), beside a floor
// that reads once the rows the review judges. Figures only; nothing is asserted.
#include "BenchKit.h"

#include "fees/modHocphi.h"
#include "shared/db/CodeList.h"
#include "theses/modXetBaove.h"

namespace {

// The classes of the earliest master's intake.
QStringList courseYear(db::Connection &c)
{
    const QString intake = c.scalar(QStringLiteral("SELECT min(substr(MaSV, 1, 3)) FROM Sinhvien WHERE MaSV LIKE 'T%'")).toString();
    QStringList classes;
    c.forEach(QStringLiteral("SELECT MaL FROM Sinhvien WHERE substr(MaSV, 1, 3) = ? GROUP BY MaL ORDER BY MaL"), {intake},
              [&](const QSqlQuery &q) { classes << q.value(0).toString(); });
    return classes;
}

void admissionYear(benchmark::State &st, db::Connection &c)
{
    const QStringList classes = courseYear(c);
    int students = 0;
    for (auto _ : st) {
        students = 0;
        for (const QString &maL : classes) {
            const xetbaove::Curriculum c = xetbaove::loadCurriculum(maL, {});
            students += int(xetbaove::review(c, {0, 1, 2, 3}, QString(), benchkit::today()).size());
        }
    }
    st.counters["classes"] = double(classes.size());
    st.counters["students"] = students;
}

// The review's floor: for the classes at once, the curriculum with its
// course names and elective groups, the students of the reviewed statuses,
// and, bound as one list, their enrolments, results, discipline and tuition
// due and paid; the columns the review reads, each row once.
void admissionYearFloor(benchmark::State &st, db::Connection &c)
{
    const QStringList classes = courseYear(c);
    db::Params p;
    const QString ofClasses = db::codelist::inOne(c, QStringLiteral("A.MaL"), classes, p);
    qint64 rows = 0;
    for (auto _ : st) {
        rows = benchkit::readAll(c, QStringLiteral("SELECT A.MaL, A.MaHP, A.MaCN, A.Sotinchi, A.Dieukien, A.MaNHPTC, A.Hocky, A.Khongtinhdiem, "
                                                   "A.Tienquyet, A.Hoctruoc, A.Songhanh, B.Viettat FROM CTDTLop A LEFT JOIN Hocphan B "
                                                   "ON A.MaHP = B.MaHP WHERE %1 ORDER BY A.MaL, A.MaCN, A.ID, A.MaHP")
                                        .arg(ofClasses),
                                 p);
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaL, A.MaNHPTC, A.SoTCchon, A.Dieukienchon, B.NhomHPTC FROM NhomHPTCLop A "
                                                    "LEFT JOIN NhomHPTC B ON A.MaNHPTC = B.MaNHPTC WHERE %1")
                                         .arg(ofClasses),
                                  p);
        QStringList students;
        benchkit::forEach(c, QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, A.DTBTL, A.BaoveLV, A.GhichuBaoveLV, A.MaL, "
                                            "A.MaCNG, A.MaHKdau FROM Sinhvien A JOIN Lop B ON A.MaL = B.MaL WHERE %1 "
                                            "AND A.Tinhtrang IN (0, 1, 2, 3) ORDER BY A.MaL, A.TT, A.MaSV")
                              .arg(ofClasses),
                          p, [&](const QSqlQuery &q) {
                              for (int i = 1; i < 11; ++i)
                                  benchmark::DoNotOptimize(q.value(i));
                              students << q.value(0).toString();
                          });
        rows += students.size();
        const auto of = [&](const QString &column, db::Params &bound) { return db::codelist::inOne(c, column, students, bound); };
        db::Params a, b, d, e, f;
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, B.MaHP, B.MaHK, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, "
                                                    "A.Dangkymoi FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 "
                                                    "ORDER BY A.MaSV, A.MaLHP")
                                         .arg(of(QStringLiteral("A.MaSV"), a)),
                                  a);
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaHP, Loai, MaHK, DHP, DHPBon, DHPChu FROM Ketqua WHERE %1 ORDER BY MaSV, MaHP")
                                         .arg(of(QStringLiteral("MaSV"), b)),
                                  b);
        rows += benchkit::readAll(c, QStringLiteral("SELECT K.MaSV, K.MaHK, H.XetHV, H.XetTN, K.Denngay, H.HinhthucKL, K.Lydo FROM QTKyluat K "
                                                    "LEFT JOIN HinhthucKL H ON K.MaHTKL = H.MaHTKL WHERE %1 ORDER BY K.MaSV, K.MaHK, K.TT")
                                         .arg(of(QStringLiteral("K.MaSV"), d)),
                                  d);
        rows += benchkit::readAll(c, QStringLiteral("SELECT B.MaSV, SUM(B.HocphiPhainop) FROM LopHP A JOIN SinhvienLopHP B ON A.MaLHP = B.MaLHP "
                                                    "WHERE %1 GROUP BY B.MaSV")
                                         .arg(of(QStringLiteral("B.MaSV"), e)),
                                  e);
        const QString paid = of(QStringLiteral("MaSV"), f);
        f << modHocphi::MaKTHocphi;
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaSV, SUM(Sotien) FROM Hocphi WHERE %1 AND MaKT = ? GROUP BY MaSV").arg(paid), f);
    }
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Admission to the thesis defence of a master's course year", admissionYear, admissionYearFloor);
    return true;
}();

} // namespace
BENCHKIT_MAIN()
