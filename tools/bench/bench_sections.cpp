// Moving the pending requests of one course section into enrolments, with
// the tuition of every moved student charged and their payments spread: 300
// students of the institution ask for a new section of the current term.
// Beside it, a plain read of the requests and of the moved students'
// enrolments, which the move has to touch. Figures only; nothing stays.
#include "BenchKit.h"

#include "gen/Generator.h"
#include "sections/modDangky.h"
#include "shared/Globals.h"

namespace {

constexpr int kRequests = 300;

// A new section of the current term, copied from an existing one, and the
// pending requests of 300 students who have no enrolment in it. Runs inside
// the caller's transaction, which is rolled back afterwards.
QString prepare(db::Connection &c)
{
    const QString term = gen::currentTerm();
    const QString source = c.scalar(QStringLiteral("SELECT MaLHP FROM LopHP WHERE MaHK = ? ORDER BY MaLHP LIMIT 1"), {term}).toString();
    const QString code = source.left(10) + QStringLiteral("98");
    c.exec(QStringLiteral("INSERT INTO LopHP (MaLHP, Tenlop, MaHK, MaHP, MaGV, MaDV, Soluong, Dadangky, Tonghocphi, LockDK, LockND) "
                          "SELECT ?, Tenlop, MaHK, MaHP, MaGV, MaDV, 400, 0, Tonghocphi, 0, 0 FROM LopHP WHERE MaLHP = ?"),
           {code, source});
    c.exec(QStringLiteral("INSERT INTO Dangkyhoc (MaSV, MaLHP, Thoidiem, Capnhat, MaHK) "
                          "SELECT MaSV, ?, CURRENT_TIMESTAMP, 0, ? FROM Sinhvien ORDER BY MaSV LIMIT %1")
               .arg(kRequests),
           {code, term});
    return code;
}

// Puts the requests back to pending and drops the enrolments the move made.
void reset(db::Connection &c, const QString &code)
{
    c.exec(QStringLiteral("DELETE FROM SinhvienLopHP WHERE MaLHP = ?"), {code});
    c.exec(QStringLiteral("UPDATE Dangkyhoc SET Capnhat = 0 WHERE MaLHP = ?"), {code});
}

const bool registered = [] {
    benchkit::figure(
        "Move 300 pending requests of a section into enrolments with tuition",
        [](benchmark::State &st, db::Connection &c) {
            c.begin();
            const QString code = prepare(c);
            for (auto _ : st) {
                st.PauseTiming();
                reset(c, code);
                st.ResumeTiming();
                benchmark::DoNotOptimize(modDangky::CapnhatDangky(code, QStringLiteral("DS lớp học phần"), QStringLiteral("Cập nhật")));
            }
            c.rollback();
        },
        [](benchmark::State &st, db::Connection &c) {
            c.begin();
            const QString code = prepare(c);
            for (auto _ : st) {
                benchkit::readAll(c, QStringLiteral("SELECT * FROM Dangkyhoc WHERE MaLHP = ?"), {code});
                benchkit::readAll(c, QStringLiteral("SELECT E.* FROM SinhvienLopHP E JOIN Dangkyhoc D ON D.MaSV = E.MaSV "
                                                    "WHERE D.MaLHP = ?"),
                                  {code});
            }
            c.rollback();
        });
    return true;
}();

} // namespace

BENCHKIT_MAIN()
