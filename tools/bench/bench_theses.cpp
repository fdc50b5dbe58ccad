// The admission review to the thesis defence of a master's course year (every
// class of the earliest master's intake, common part only), beside a floor
// that reads once the rows the review judges. Figures only; nothing is asserted.
#include "BenchKit.h"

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

void admissionYearFloor(benchmark::State &st, db::Connection &c)
{
    const QStringList classes = courseYear(c);
    for (auto _ : st) {
        qint64 rows = 0;
        for (const QString &maL : classes) {
            const db::Params p{maL};
            rows += benchkit::readAll(c, QStringLiteral("SELECT * FROM Sinhvien WHERE MaL = ?"), p)
                    + benchkit::readAll(c, QStringLiteral("SELECT A.*, B.Viettat FROM CTDTLop A LEFT JOIN Hocphan B ON A.MaHP = B.MaHP WHERE A.MaL = ?"), p)
                    + benchkit::readAll(c, QStringLiteral("SELECT K.* FROM Ketqua K JOIN Sinhvien S ON K.MaSV = S.MaSV WHERE S.MaL = ?"), p)
                    + benchkit::readAll(c, QStringLiteral("SELECT A.*, B.MaHP, B.MaHK FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                                          "JOIN Sinhvien S ON A.MaSV = S.MaSV WHERE S.MaL = ?"),
                                        p)
                    + benchkit::readAll(c, QStringLiteral("SELECT K.* FROM QTKyluat K JOIN Sinhvien S ON K.MaSV = S.MaSV WHERE S.MaL = ?"), p)
                    + benchkit::readAll(c, QStringLiteral("SELECT H.* FROM Hocphi H JOIN Sinhvien S ON H.MaSV = S.MaSV WHERE S.MaL = ?"), p);
        }
        benchmark::DoNotOptimize(rows);
    }
}

const bool registered = [] {
    benchkit::figure("Admission to the thesis defence of a master's course year", admissionYear, admissionYearFloor);
    return true;
}();

} // namespace
BENCHKIT_MAIN()
