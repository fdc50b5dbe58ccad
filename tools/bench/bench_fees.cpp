// Tuition of a whole term on the generated institution: the charge of every
// enrolment in the term's sections and the allocation of every student
// enrolled in one of them, beside a plain read of the rows it reads (the
// students' enrolments with their sections and exemptions, and their tuition
// payments). Each run commits, and the rows it changed are put back (untimed)
// so every one does the same work.
#include "BenchKit.h"

#include "grades/StudentRecord.h"

#include "fees/ClassStatement.h"
#include "fees/modHocphi.h"
#include "gen/Generator.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"

#include <QSqlQuery>

namespace {

const QString kTerm = benchkit::currentTerm();

const QStringList kFeeColumns = {QStringLiteral("Hocphi"), QStringLiteral("HocphiMiengiam"), QStringLiteral("HocphiPhainop"),
                                  QStringLiteral("HocphiDanop"), QStringLiteral("HocphiConlai")};

const QString kStudents = QStringLiteral("SELECT X.MaSV FROM SinhvienLopHP X JOIN LopHP Y ON Y.MaLHP = X.MaLHP WHERE Y.MaHK = ?");

// Exemptions for some of the term's students, so the charges change
// something each run; before keeps the term's rows as they were (put back at
// the end), charged the enrolments a run rewrites (put back after each run).
void exemptSome(db::Connection &c, benchkit::Keep &before, benchkit::Keep &charged)
{
    before.add(QStringLiteral("TongketHK"), QStringLiteral("MaHK = ?"), {kTerm});
    before.take();
    c.exec(QStringLiteral("UPDATE TongketHK SET Miengiam = 25 WHERE MaHK = ? AND substr(MaSV, 12, 1) IN ('1', '5')"), {kTerm});
    charged.add(QStringLiteral("SinhvienLopHP"), QStringLiteral("MaSV IN (%1)").arg(kStudents), {kTerm});
    charged.take();
}

const bool registered = [] {
    benchkit::figure(
        "Tuition of a term: every charge and allocation",
        [](benchmark::State &st, db::Connection &c) {
            // Each run commits as the user's update does; the enrolments it
            // rewrites are put back after it, and the exemptions at the end.
            benchkit::Keep before(c), charged(c);
            exemptSome(c, before, charged);
            for (auto _ : st) {
                modHocphi::CapnhatHocphiHK(kTerm);
                charged.putBack(st);
            }
            before.putBack();
        },
        // The floor: the term's enrolments with their sections' fees and the
        // students' exemptions, each student's payments so far, and the
        // enrolments whose charges the job changes written once, committed
        // (found by one untimed run of the job, put back after each run).
        [](benchmark::State &st, db::Connection &c) {
            benchkit::Keep before(c), charged(c);
            exemptSome(c, before, charged);
            const QVector<QVariantList> changed = benchkit::rowsChangedBy(
                c,
                QStringLiteral("SELECT B.MaSV, B.MaLHP, B.Hocphi, B.HocphiMiengiam, B.HocphiPhainop, B.HocphiDanop, B.HocphiConlai "
                               "FROM SinhvienLopHP B JOIN LopHP A ON A.MaLHP = B.MaLHP WHERE A.MaHK = ?"),
                {kTerm}, 2, [] { modHocphi::CapnhatHocphiHK(kTerm); });
            charged.putBack();
            benchkit::noteFloor("one committed multi-row update of the enrolments whose charges the job changes");
            const QString students = QStringLiteral("B.MaSV IN (SELECT DISTINCT X.MaSV FROM SinhvienLopHP X JOIN LopHP Y ON Y.MaLHP = X.MaLHP "
                                                    "WHERE Y.MaHK = ?)");
            for (auto _ : st) {
                benchkit::readAll(c,
                                  QStringLiteral("SELECT B.MaSV, B.MaLHP, A.MaHK, A.Tonghocphi, T.Miengiam, B.TTHP, B.Thoidiem, B.Hocphi, "
                                                 "B.HocphiMiengiam, B.HocphiPhainop, B.HocphiDanop, B.HocphiConlai FROM SinhvienLopHP B "
                                                 "JOIN LopHP A ON A.MaLHP = B.MaLHP LEFT JOIN TongketHK T ON T.MaSV = B.MaSV "
                                                 "AND T.MaHK = substr(B.MaLHP, 1, 3) WHERE A.MaHK = ?"),
                                  {kTerm});
                benchkit::readAll(c, QStringLiteral("SELECT B.MaSV, SUM(B.HocphiDanop) FROM SinhvienLopHP B WHERE %1 GROUP BY B.MaSV")
                                         .arg(students),
                                  {kTerm});
                benchkit::readAll(c, QStringLiteral("SELECT B.MaSV, SUM(B.Sotien) FROM Hocphi B WHERE B.MaKT = '555' AND %1 GROUP BY B.MaSV")
                                         .arg(students),
                                  {kTerm});
                db::Transaction tx(c);
                benchkit::updateRows(c, QStringLiteral("SinhvienLopHP"), {QStringLiteral("MaSV"), QStringLiteral("MaLHP")}, kFeeColumns,
                                     db::ColumnType::BigInt, changed);
                tx.commit();
                charged.putBack(st);
            }
            before.putBack();
            st.counters["changed"] = double(changed.size());
        });
    // The class tuition statement of every class of the major with the most
    // classes, beside a plain read of what the statement reads.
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
        // The floor: the classes' shown students, their records (curriculum
        // and enrolments), their fees of the term and up to it, their
        // payments by term and the enrolments still owing, each read once
        // for all the classes.
        [facultyClasses](benchmark::State &st, db::Connection &c) {
            const QStringList classes = facultyClasses(c).second;
            db::Params p;
            const QString in = db::codelist::in(c, QStringLiteral("S.MaL"), classes, p);
            const QString students = QStringLiteral("SELECT S.MaL, S.MaSV, S.Maso, S.Holot, S.Ten, S.Ngaysinh, S.Sotaikhoan FROM Sinhvien S "
                                                    "WHERE %1 AND S.Tinhtrang IN (0) ORDER BY S.TT, S.MaSV")
                                         .arg(in);
            const QString charges = QStringLiteral("SELECT B.MaSV, SUM(CASE WHEN A.MaHK = ? THEN B.Hocphi END), "
                                                   "SUM(CASE WHEN A.MaHK = ? THEN B.HocphiMiengiam END), "
                                                   "SUM(CASE WHEN A.MaHK = ? THEN B.HocphiPhainop END), SUM(B.HocphiPhainop) FROM LopHP A "
                                                   "JOIN SinhvienLopHP B ON A.MaLHP = B.MaLHP JOIN Sinhvien S ON S.MaSV = B.MaSV "
                                                   "WHERE %1 AND A.MaHK <= ? GROUP BY B.MaSV")
                                        .arg(in);
            const QString payments = QStringLiteral("SELECT H.MaSV, H.MaHK, SUM(H.Sotien) FROM Hocphi H JOIN Sinhvien S ON S.MaSV = H.MaSV "
                                                    "WHERE H.MaKT = ? AND %1 AND H.MaHK <= ? GROUP BY H.MaSV, H.MaHK")
                                         .arg(in);
            const QString owing = QStringLiteral("SELECT A.MaSV, B.Tenlop, C.Viettat, A.HocphiConlai FROM SinhvienLopHP A JOIN LopHP B "
                                                 "ON A.MaLHP = B.MaLHP JOIN Hocphan C ON B.MaHP = C.MaHP JOIN Sinhvien S ON S.MaSV = A.MaSV "
                                                 "WHERE %1 AND B.MaHK <= ? AND A.HocphiConlai > 0 ORDER BY A.MaSV, A.Thoidiem, A.MaLHP")
                                      .arg(in);
            // The records' reads: the classes' students and curriculum, and
            // the students' enrolments bound as one list, as the records load them.
            const QString recordStudents = QStringLiteral("SELECT S.MaSV, S.MaL, S.MaCNG, S.MaHKdau FROM Sinhvien S WHERE %1 "
                                                          "ORDER BY S.MaL, S.TT, S.MaSV")
                                               .arg(in);
            db::Params cp;
            const QString curriculum = QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, Tienquyet, Hoctruoc, "
                                                      "Songhanh FROM CTDTLop WHERE %1 ORDER BY MaL, MaHP, MaCN")
                                           .arg(db::codelist::in(c, QStringLiteral("MaL"), classes, cp));
            for (auto _ : st) {
                benchkit::readAll(c, students, p);
                QStringList codes;
                benchkit::forEach(c, recordStudents, p, [&](const QSqlQuery &q) {
                    for (int i = 1; i < 4; ++i)
                        benchmark::DoNotOptimize(q.value(i));
                    codes << q.value(0).toString();
                });
                benchkit::readAll(c, curriculum, cp);
                db::Params ep;
                const QString enrolled = db::codelist::inOne(c, QStringLiteral("A.MaSV"), codes, ep);
                benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, B.MaHP, B.MaHK, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, "
                                                    "A.Dangkymoi FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 "
                                                    "ORDER BY A.MaSV, A.MaLHP")
                                         .arg(enrolled),
                                  ep);
                benchkit::readAll(c, charges, db::Params{kTerm, kTerm, kTerm} + p + db::Params{kTerm});
                benchkit::readAll(c, payments, db::Params{QStringLiteral("555")} + p + db::Params{kTerm});
                benchkit::readAll(c, owing, p + db::Params{kTerm});
            }
        });
    return true;
}();

} // namespace

BENCHKIT_MAIN()
