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

void readRows(benchmark::State &st, db::Connection &c)
{
    const QString maL = pickClass(c);
    const QString of = QStringLiteral("MaSV IN (SELECT MaSV FROM Sinhvien WHERE MaL = ?)");
    const QString queries[] = {
        QStringLiteral("SELECT * FROM CTDTLop WHERE MaL = ?"),
        QStringLiteral("SELECT * FROM Sinhvien WHERE MaL = ?"),
        QStringLiteral("SELECT A.*, B.MaHP, B.MaHK FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE A.") + of,
        QStringLiteral("SELECT * FROM Ketqua WHERE ") + of,
        QStringLiteral("SELECT * FROM QTKyluat WHERE ") + of,
        QStringLiteral("SELECT * FROM TongketNH WHERE ") + of,
        QStringLiteral("SELECT * FROM Hocphi WHERE ") + of,
    };
    qint64 rows = 0;
    for (auto _ : st) {
        rows = 0;
        for (const QString &q : queries)
            rows += benchkit::readAll(c, q, {maL});
    }
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Graduation review of a class of 80", review, readRows);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
