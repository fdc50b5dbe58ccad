// Moving the pending requests of one course section into enrolments, with
// the tuition of every moved student charged and their payments spread: 300
// students of the institution ask for a new section of the current term.
// Each move commits and the section's list of requests is reloaded; beside it, the requests read and made enrolments and
// the fee rows the move changes written, in one committed transaction. What either changed is put back
// after each run (untimed). Figures only; nothing stays.
#include "BenchKit.h"

#include <QCheckBox>
#include <QCoreApplication>

#include "gen/Generator.h"
#include "sections/frmDSLHP.h"
#include "sections/modDangky.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"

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
    keep.addLog();
    keep.take();
}

const bool registered = [] {
    benchkit::figure(
        "Move 300 pending requests of a section into enrolments with tuition",
        [](benchmark::State &st, db::Connection &c) {
            benchkit::quietPlatform();
            const QString code = prepare(c);
            benchkit::Keep keep(c);
            keepMove(keep, code);
            // The section's list of pending requests, open before the click.
            const QString before = gKeyLHP;
            gKeyLHP = code;
            frmDSLHP w;
            w.chkDangky->setChecked(true);
            benchkit::showAsUser(w); // as the floor's grid
            w.LoadData();
            QCoreApplication::processEvents();
            // Each move commits, as the user's does, and the list is reloaded
            // after it and painted.
            for (auto _ : st) {
                benchmark::DoNotOptimize(modDangky::CapnhatDangky(code));
                w.LoadData();
                QCoreApplication::processEvents();
                keep.putBack(st);
            }
            gKeyLHP = before;
            drop(c, code);
        },
        // The floor: the section, the students and their enrolments'
        // sections locked, the requests read, made enrolments and marked,
        // the students' fee inputs and payments read, the fee rows the move
        // changes (found by one untimed move) written, and the section's
        // count set, in one committed transaction.
        [](benchmark::State &st, db::Connection &c) {
            benchkit::quietPlatform();
            const QString code = prepare(c);
            benchkit::Keep keep(c);
            keepMove(keep, code);
            // The requesting students, bound as the move binds them (each run moves the same requests).
            QStringList codes;
            c.forEach(QStringLiteral("SELECT MaSV FROM Dangkyhoc WHERE MaLHP = ? AND Capnhat = 0 ORDER BY Thoidiem, MaSV"), {code},
                      [&](const QSqlQuery &q) { codes << q.value(0).toString(); });
            db::Params bound;
            const QString students = db::codelist::in(c, QStringLiteral("B.MaSV"), codes, bound);
            const QVector<QVariantList> changed = benchkit::rowsChangedBy(
                c,
                QStringLiteral("SELECT B.MaSV, B.MaLHP, B.Hocphi, B.HocphiMiengiam, B.HocphiPhainop, B.HocphiDanop, B.HocphiConlai "
                               "FROM SinhvienLopHP B WHERE ")
                    + students,
                bound, 2, [&] { modDangky::CapnhatDangky(code); });
            keep.putBack();
            // Each student's payments and allocations through his index, as the move reads them.
            QStringList values;
            db::Params totalParams;
            for (const QString &sv : std::as_const(codes)) {
                values << QLatin1Char('(') + db::dialect::codeParameter(c) + QLatin1Char(')');
                totalParams << sv;
            }
            totalParams << QStringLiteral("555");
            const QString totals = QStringLiteral("WITH V (c) AS (VALUES %1) SELECT V.c, (SELECT SUM(B.HocphiDanop) FROM SinhvienLopHP B "
                                                  "WHERE B.MaSV = V.c), (SELECT SUM(P.Sotien) FROM Hocphi P WHERE P.MaSV = V.c AND P.MaKT = ?) FROM V")
                                       .arg(values.join(QStringLiteral(", ")));
            // The moved students' enrolments in the section, as the charge reads them.
            db::Params movedParams{code};
            const QString moved = QStringLiteral("SELECT B.MaSV, B.MaLHP, A.MaHK, A.Tonghocphi, T.Miengiam, B.TTHP, B.Thoidiem, B.Hocphi, "
                                                 "B.HocphiMiengiam, B.HocphiPhainop, B.HocphiDanop, B.HocphiConlai, A.MaLHP FROM SinhvienLopHP B "
                                                 "LEFT JOIN LopHP A ON A.MaLHP = B.MaLHP LEFT JOIN TongketHK T ON T.MaSV = B.MaSV "
                                                 "AND T.MaHK = substr(B.MaLHP, 1, 3) WHERE B.MaLHP = ? AND ")
                                  + db::codelist::in(c, QStringLiteral("B.MaSV"), codes, movedParams);
            benchkit::noteFloor("the section, the students and their enrolments' sections locked, the requests made enrolments (with the move's new-course mark) and marked, the fee rows the move "
                                "changes and the section's count written, committed (the move writes no log line)");
            // The list open before the click, shown as the window is.
            benchkit::PlainGrid grid;
            grid.showWindow();
            benchkit::PlainNotices notices;
            for (auto _ : st) {
                db::Transaction tx(c);
                // The locks the move must hold: the section, then the sections
                // of the students' enrolments (whose fee columns it may write)
                // and the students (the owners of their payments).
                db::dialect::lockRows(c, QStringLiteral("LopHP"), QStringLiteral("MaLHP"), {code});
                benchkit::readAll(c, QStringLiteral("SELECT MaSV FROM Dangkyhoc WHERE MaLHP = ? AND Capnhat = 0 ORDER BY Thoidiem, MaSV"), {code});
                db::dialect::lockRowsIn(c, QStringLiteral("LopHP"), QStringLiteral("MaLHP"),
                                        QStringLiteral("SELECT B.MaLHP FROM SinhvienLopHP B WHERE ") + students, bound);
                db::dialect::lockRows(c, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), codes);
                // A course taken in an earlier term makes the enrolment no new one.
                c.exec(QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, Thoidiem, ThiL1, Dangkymoi) SELECT D.MaSV, D.MaLHP, D.Thoidiem, 1, "
                                      "CASE WHEN D.MaSV IN (SELECT E.MaSV FROM SinhvienLopHP E JOIN LopHP F ON F.MaLHP = E.MaLHP "
                                      "JOIN LopHP L ON F.MaHP = L.MaHP AND F.MaHK < L.MaHK WHERE L.MaLHP = ?) THEN 0 ELSE 1 END "
                                      "FROM Dangkyhoc D WHERE D.MaLHP = ? AND D.Capnhat = 0"),
                       {code, code});
                benchkit::readAll(c, moved, movedParams);
                benchkit::readAll(c, totals, totalParams);
                benchkit::updateRows(c, QStringLiteral("SinhvienLopHP"), {QStringLiteral("MaSV"), QStringLiteral("MaLHP")},
                                     {QStringLiteral("Hocphi"), QStringLiteral("HocphiMiengiam"), QStringLiteral("HocphiPhainop"),
                                      QStringLiteral("HocphiDanop"), QStringLiteral("HocphiConlai")},
                                     db::ColumnType::BigInt, changed);
                c.exec(QStringLiteral("UPDATE Dangkyhoc SET Capnhat = 1 WHERE MaLHP = ? AND Capnhat = 0"), {code});
                c.exec(QStringLiteral("UPDATE LopHP SET Dadangky = (SELECT count(*) FROM Dangkyhoc WHERE Dangkyhoc.MaLHP = LopHP.MaLHP) "
                                      "WHERE MaLHP = ?"),
                       {code});
                tx.commit();
                // The list reloaded: the requests still pending, in a plain
                // grid, the window's waiting notice up meanwhile.
                notices.waiting();
                benchkit::readAll(c, QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaLHP = ? AND Capnhat = 0"), {code});
                grid.fill(c, QStringLiteral("SELECT S.MaSV, S.Maso, S.Holot, S.Ten, S.Ngaysinh, L.Tenlop FROM Sinhvien S JOIN Dangkyhoc E "
                                            "ON E.MaSV = S.MaSV LEFT JOIN Lop L ON L.MaL = S.MaL WHERE E.MaLHP = ? AND E.Capnhat = 0 "
                                            "ORDER BY E.Thoidiem, S.MaSV"),
                          {code});
                notices.ready();
                QCoreApplication::processEvents();
                keep.putBack(st);
            }
            st.counters["changed"] = double(changed.size());
            drop(c, code);
        });
    return true;
}();

} // namespace

BENCHKIT_MAIN()
