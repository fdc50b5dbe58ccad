// Tuition of a whole term on the generated institution: the charge of every
// enrolment in the term's sections and the allocation of every student
// enrolled in one of them, beside a plain read of the rows it reads (the
// students' enrolments with their sections and exemptions, and their tuition
// payments). Each run commits, and the rows it changed are put back (untimed)
// so every one does the same work.
#include "BenchKit.h"

#include "fees/ClassStatement.h"
#include "fees/modHocphi.h"
#include "gen/Generator.h"
#include "shared/Globals.h"

#include <QSqlQuery>

namespace {

const QString kTerm = benchkit::currentTerm();

const QString kStudents = QStringLiteral("SELECT X.MaSV FROM SinhvienLopHP X JOIN LopHP Y ON Y.MaLHP = X.MaLHP WHERE Y.MaHK = ?");

const bool registered = [] {
    benchkit::figure(
        "Tuition of a term: every charge and allocation",
        [](benchmark::State &st, db::Connection &c) {
            // Each run commits as the user's update does; the enrolments it
            // rewrites are put back after it, and the exemptions at the end.
            const QString enrolments = QStringLiteral("MaSV IN (%1)").arg(kStudents);
            benchkit::Keep before(c), charged(c);
            before.add(QStringLiteral("TongketHK"), QStringLiteral("MaHK = ?"), {kTerm});
            before.take();
            // Exemptions for some, so the charges change something each run.
            c.exec(QStringLiteral("UPDATE TongketHK SET Miengiam = 25 WHERE MaHK = ? AND substr(MaSV, 12, 1) IN ('1', '5')"),
                   {kTerm});
            charged.add(QStringLiteral("SinhvienLopHP"), enrolments, {kTerm});
            charged.take();
            for (auto _ : st) {
                modHocphi::CapnhatHocphiHK(kTerm);
                charged.putBack(st);
            }
            before.putBack();
        },
        [](benchmark::State &st, db::Connection &c) {
            for (auto _ : st) {
                benchkit::readAll(c,
                                  QStringLiteral("SELECT B.*, A.MaHK, A.Tonghocphi, T.Miengiam FROM SinhvienLopHP B "
                                                 "LEFT JOIN LopHP A ON A.MaLHP = B.MaLHP LEFT JOIN TongketHK T ON T.MaSV = B.MaSV "
                                                 "AND T.MaHK = substr(B.MaLHP, 1, 3) WHERE B.MaSV IN (%1)")
                                      .arg(kStudents),
                                  {kTerm});
                benchkit::readAll(c, QStringLiteral("SELECT MaSV, Sotien FROM Hocphi WHERE MaKT = '555' AND MaSV IN (%1)").arg(kStudents),
                                  {kTerm});
            }
        });
    // The class tuition statement of every class of the major with the most
    // classes, beside a plain read of the students, enrolments and tuition
    // payments of those classes.
    const auto facultyClasses = [](db::Connection &c) {
        const QString major = c.scalar(QStringLiteral("SELECT substr(MaL, 4, 3) FROM Lop GROUP BY substr(MaL, 4, 3) "
                                                      "ORDER BY count(*) DESC, substr(MaL, 4, 3) LIMIT 1"))
                                  .toString();
        QStringList out;
        c.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE substr(MaL, 4, 3) = ? ORDER BY MaL"), {major},
                  [&out](const QSqlQuery &q) { out << q.value(0).toString(); });
        return std::make_pair(major, out);
    };
    benchkit::figure(
        "Class tuition statement of every class of a faculty",
        [facultyClasses](benchmark::State &st, db::Connection &c) {
            const QStringList classes = facultyClasses(c).second;
            // Read at once, as the statement window reads a faculty's classes.
            for (auto _ : st)
                benchmark::DoNotOptimize(modHocphi::ThongkeHocphiHK(classes, kTerm));
        },
        [facultyClasses](benchmark::State &st, db::Connection &c) {
            const QString major = facultyClasses(c).first;
            for (auto _ : st) {
                // The columns the statement shows and sums, not whole rows.
                benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaL, Maso, Holot, Ten, Ngaysinh, Sotaikhoan, TT, Tinhtrang FROM Sinhvien "
                                                    "WHERE substr(MaL, 4, 3) = ?"),
                                  {major});
                benchkit::readAll(c, QStringLiteral("SELECT B.MaSV, B.MaLHP, B.Hocphi, B.HocphiMiengiam, B.HocphiPhainop, B.HocphiConlai, "
                                                    "B.Thoidiem, A.MaHK, A.MaHP, A.Tenlop, A.SoTC FROM SinhvienLopHP B JOIN LopHP A "
                                                    "ON A.MaLHP = B.MaLHP JOIN Sinhvien S ON S.MaSV = B.MaSV WHERE substr(S.MaL, 4, 3) = ?"),
                                  {major});
                benchkit::readAll(c, QStringLiteral("SELECT H.MaSV, H.MaHK, H.Sotien FROM Hocphi H JOIN Sinhvien S ON S.MaSV = H.MaSV "
                                                    "WHERE substr(S.MaL, 4, 3) = ? AND H.MaKT = '555'"),
                                  {major});
            }
        });
    return true;
}();

} // namespace

BENCHKIT_MAIN()
