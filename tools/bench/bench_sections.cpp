// Moving the pending requests of one course section into enrolments, with
// the tuition of every moved student charged and their payments spread: 300
// students of the institution ask for a new section of the current term.
// Each move commits; beside it, the requests read and their enrolments
// written in one committed transaction. What either changed is put back
// after each run (untimed). Figures only; nothing stays.
#include "BenchKit.h"

#include "gen/Generator.h"
#include "sections/modDangky.h"
#include "shared/Globals.h"

namespace {

constexpr int kRequests = 300;

// A new section of the current term, copied from an existing one, and the
// pending requests of 300 students who have no enrolment in it, committed;
// drop() takes them away again.
QString prepare(db::Connection &c)
{
    const QString term = benchkit::currentTerm();
    const QString source = c.scalar(QStringLiteral("SELECT MaLHP FROM LopHP WHERE MaHK = ? ORDER BY MaLHP LIMIT 1"), {term}).toString();
    const QString code = source.left(10) + QStringLiteral("98");
    db::Transaction tx(c);
    c.exec(QStringLiteral("INSERT INTO LopHP (MaLHP, Tenlop, MaHK, MaHP, MaGV, MaDV, Soluong, Dadangky, Tonghocphi, LockDK, LockND) "
                          "SELECT ?, Tenlop, MaHK, MaHP, MaGV, MaDV, 400, 0, Tonghocphi, 0, 0 FROM LopHP WHERE MaLHP = ?"),
           {code, source});
    c.exec(QStringLiteral("INSERT INTO Dangkyhoc (MaSV, MaLHP, Thoidiem, Capnhat, MaHK) "
                          "SELECT MaSV, ?, CURRENT_TIMESTAMP, 0, ? FROM Sinhvien ORDER BY MaSV LIMIT %1")
               .arg(kRequests),
           {code, term});
    tx.commit();
    return code;
}

void drop(db::Connection &c, const QString &code)
{
    db::Transaction tx(c);
    for (const char *table : {"SinhvienLopHP", "Dangkyhoc", "LopHP"})
        c.exec(QStringLiteral("DELETE FROM %1 WHERE MaLHP = ?").arg(QLatin1String(table)), {code});
    tx.commit();
}

// What a move changes: the section, the students' enrolments (the new ones
// and the tuition spread over the others) and the requests; put back after
// each run so that every run moves the same 300 pending requests.
void keepMove(benchkit::Keep &keep, const QString &code)
{
    keep.add(QStringLiteral("LopHP"), QStringLiteral("MaLHP = ?"), {code});
    keep.add(QStringLiteral("SinhvienLopHP"), QStringLiteral("MaSV IN (SELECT MaSV FROM Dangkyhoc WHERE MaLHP = ?)"), {code});
    keep.add(QStringLiteral("Dangkyhoc"), QStringLiteral("MaLHP = ?"), {code});
    keep.take();
}

const bool registered = [] {
    benchkit::figure(
        "Move 300 pending requests of a section into enrolments with tuition",
        [](benchmark::State &st, db::Connection &c) {
            const QString code = prepare(c);
            benchkit::Keep keep(c);
            keepMove(keep, code);
            // Each move commits, as the user's does.
            for (auto _ : st) {
                benchmark::DoNotOptimize(modDangky::CapnhatDangky(code, QStringLiteral("DS lớp học phần"), QStringLiteral("Cập nhật")));
                keep.putBack(st);
            }
            drop(c, code);
        },
        // The floor: the requests read, their enrolments written with the
        // section's fee and the requests marked, in one committed transaction.
        [](benchmark::State &st, db::Connection &c) {
            const QString code = prepare(c);
            benchkit::Keep keep(c);
            keepMove(keep, code);
            benchkit::noteFloor("the enrolments inserted from the requests and the requests marked, committed");
            for (auto _ : st) {
                db::Transaction tx(c);
                benchkit::readAll(c, QStringLiteral("SELECT MaSV, Thoidiem, Capnhat FROM Dangkyhoc WHERE MaLHP = ?"), {code});
                c.exec(QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, Thoidiem, Hocphi, HocphiPhainop, HocphiConlai) "
                                      "SELECT D.MaSV, D.MaLHP, D.Thoidiem, L.Tonghocphi, L.Tonghocphi, L.Tonghocphi FROM Dangkyhoc D "
                                      "JOIN LopHP L ON L.MaLHP = D.MaLHP WHERE D.MaLHP = ? AND D.Capnhat = 0"),
                       {code});
                c.exec(QStringLiteral("UPDATE Dangkyhoc SET Capnhat = 1 WHERE MaLHP = ? AND Capnhat = 0"), {code});
                tx.commit();
                keep.putBack(st);
            }
            drop(c, code);
        });
    return true;
}();

} // namespace

BENCHKIT_MAIN()
