// The term scholarship review of two classes of about 50 students and the
// attendance window of a busy section over its whole timetable, on the
// generated institution, each beside a plain read of the rows it reads.
// Figures only.
#include "BenchKit.h"

#include "attendance/frmDiemdanh.h"
#include "attendance/frmHocbong.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"

namespace {

struct Pick {
    QStringList classes;
    QString term;
};

// Two classes whose sizes are nearest 50 and the term in which they have the most grades.
Pick pickClasses(db::Connection &c)
{
    Pick p;
    c.forEach(QStringLiteral("SELECT MaL FROM Sinhvien GROUP BY MaL ORDER BY abs(count(*) - 50), MaL LIMIT 2"), {},
              [&p](const QSqlQuery &q) { p.classes << q.value(0).toString(); });
    db::Params params;
    const QString in = db::codelist::in(c, QStringLiteral("S.MaL"), p.classes, params);
    p.term = c.scalar(QStringLiteral("SELECT B.MaHK FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP JOIN Sinhvien S "
                                     "ON A.MaSV = S.MaSV WHERE %1 AND A.DHP1 IS NOT NULL GROUP BY B.MaHK "
                                     "ORDER BY count(*) DESC, B.MaHK LIMIT 1")
                          .arg(in),
                      params)
                 .toString();
    return p;
}

void openScholarship(benchmark::State &st, db::Connection &c)
{
    const Pick p = pickClasses(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    int rows = 0;
    for (auto _ : st) {
        frmHocbong w(frmHocbong::Period::Term, p.classes, QStringLiteral("bench"));
        w.cboHocky->setListIndex(w.cboHocky->FindItem(p.term, bmTxCombo::bmSItemText));
        w.ChonKy();
        rows = w.Grid->Rows();
    }
    st.counters["rows"] = rows;
}

void readScholarship(benchmark::State &st, db::Connection &c)
{
    const Pick p = pickClasses(c);
    db::Params p1, p2, p3;
    const QString students = QStringLiteral("SELECT * FROM Sinhvien WHERE %1").arg(db::codelist::in(c, QStringLiteral("MaL"), p.classes, p1));
    const QString enrolments = QStringLiteral("SELECT A.* FROM SinhvienLopHP A INNER JOIN Sinhvien B ON A.MaSV = B.MaSV WHERE %1")
                                   .arg(db::codelist::in(c, QStringLiteral("B.MaL"), p.classes, p2));
    const QString summaries = QStringLiteral("SELECT A.* FROM TongketHK A INNER JOIN Sinhvien B ON A.MaSV = B.MaSV WHERE %1")
                                  .arg(db::codelist::in(c, QStringLiteral("B.MaL"), p.classes, p3));
    qint64 rows = 0;
    for (auto _ : st)
        rows = benchkit::readAll(c, students, p1) + benchkit::readAll(c, enrolments, p2) + benchkit::readAll(c, summaries, p3);
    st.counters["rows"] = double(rows);
}

QString busySection(db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT MaLHP FROM Diemdanh GROUP BY MaLHP ORDER BY count(*) DESC, MaLHP LIMIT 1")).toString();
}

void openAttendance(benchmark::State &st, db::Connection &c)
{
    const QString section = busySection(c);
    int cells = 0;
    for (auto _ : st) {
        frmDiemdanh w(section, QStringLiteral("bench"));
        w.cboTuan->setListIndex(w.cboTuan->FindItem(QStringLiteral("All"), bmTxCombo::bmSItemText));
        w.ChonTuan();
        cells = w.Grid->Rows() * w.Grid->Cols();
    }
    st.counters["cells"] = cells;
}

void readAttendance(benchmark::State &st, db::Connection &c)
{
    const QString section = busySection(c);
    qint64 rows = 0;
    for (auto _ : st)
        rows = benchkit::readAll(c, QStringLiteral("SELECT * FROM TKB WHERE MaLHP = ?"), {section})
               + benchkit::readAll(c, QStringLiteral("SELECT B.*, A.Maso, A.Holot, A.Ten, A.Ngaysinh FROM SinhvienLopHP B "
                                                     "JOIN Sinhvien A ON A.MaSV = B.MaSV WHERE B.MaLHP = ?"),
                                   {section})
               + benchkit::readAll(c, QStringLiteral("SELECT * FROM Diemdanh WHERE MaLHP = ?"), {section});
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Term scholarship review of two classes of 50", openScholarship, readScholarship);
    benchkit::figure("Attendance of the busiest section, every class date", openAttendance, readAttendance);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
