// The graduation review of the generated undergraduate class nearest 80
// students, every status listed, beside a plain read of the rows the review
// reads. Figures only.
#include "BenchKit.h"

#include "graduation/modXetTN.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"

namespace {

QString pickClass(db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaL LIKE 'C%' GROUP BY MaL ORDER BY abs(count(*) - 80), MaL LIMIT 1"))
        .toString();
}

void review(benchmark::State &st, db::Connection &c)
{
    const QString maL = pickClass(c);
    int rows = 0;
    for (auto _ : st) {
        const graduation::Requirements req = graduation::loadRequirements(maL, {});
        rows = int(graduation::reviewClass(req, {0, 1, 2, 3}, graduation::ReviewOptions{}).size());
    }
    st.counters["rows"] = rows;
}

// The review's reads: the class's curriculum (its common part) with the
// courses' short names, its elective groups, and its students' stored
// figures, found by their codes as the review finds them.
void readRows(benchmark::State &st, db::Connection &c)
{
    const QString maL = pickClass(c);
    db::Params students;
    const QString codes = graduation::codesOfClass(maL, students);
    students << 0 << 1 << 2 << 3;
    const QString sql = QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, A.DTBTL, A.DTBTLBon, A.SotinchiTL, A.DiemRLTL, "
                                       "A.Totnghiep, A.MaHKTN, A.GhichuHV FROM Sinhvien A JOIN Lop B ON A.MaL = B.MaL WHERE %1 "
                                       "AND A.MaCNG IS NULL AND A.Tinhtrang IN (?, ?, ?, ?) ORDER BY A.MaL, A.TT, A.MaSV")
                            .arg(codes);
    qint64 rows = 0;
    for (auto _ : st)
        rows = benchkit::readAll(c, QStringLiteral("SELECT A.MaHP, A.MaCN, A.Sotinchi, A.Dieukien, A.MaNHPTC, B.Viettat, B.MaHP "
                                                   "FROM CTDTLop A LEFT JOIN Hocphan B ON A.MaHP = B.MaHP "
                                                   "WHERE A.MaL = ? AND (A.MaCN = ? OR A.MaCN = ?) ORDER BY A.MaCN, A.ID, A.MaHP"),
                                 {maL, QStringLiteral("000"), QString()})
               + benchkit::readAll(c, QStringLiteral("SELECT A.MaNHPTC, A.SoTCchon, A.Dieukienchon, B.NhomHPTC FROM NhomHPTCLop A "
                                                     "LEFT JOIN NhomHPTC B ON A.MaNHPTC = B.MaNHPTC WHERE A.MaL = ?"),
                                   {maL})
               + benchkit::readAll(c, sql, students);
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Graduation review of a class of 80", review, readRows);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
