// The cumulative summary of a whole course year on the generated institution:
// the window loaded for the year's latest graded term, and its sheet laid out
// and written to PDF, each beside a plain read of the rows it reads (and for
// the sheet, its pages written by a plain painter). Figures only.
#include "BenchKit.h"

#include "grades/StudentRecord.h"

#include "reports/Layout.h"
#include "reports/Render.h"
#include "reports/ReportText.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/modGlobal.h"
#include "summaries/frmTongket.h"
#include "summaries/rptTongket.h"

#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

struct Pick {
    QStringList classes;
    QString term;
    qint64 students = 0;
};

// The course year (level C) with the most students among those already graded,
// its classes and its latest graded term. The newest intake has no grade yet:
// its summary is empty and would time nothing.
Pick pickYear(db::Connection &c)
{
    Pick p;
    QString year;
    c.forEach(QStringLiteral("SELECT substr(MaL, 1, 3), count(*) FROM Sinhvien WHERE MaL LIKE 'C%' AND MaL NOT LIKE '%TS' "
                             "AND substr(MaL, 1, 3) IN (SELECT DISTINCT substr(MaSV, 1, 3) FROM SinhvienLopHP WHERE DHP IS NOT NULL) "
                             "GROUP BY substr(MaL, 1, 3) ORDER BY count(*) DESC, substr(MaL, 1, 3) LIMIT 1"),
              {}, [&](const QSqlQuery &q) {
                  year = q.value(0).toString();
                  p.students = q.value(1).toLongLong();
              });
    c.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE MaL LIKE ? AND MaL NOT LIKE '%TS' ORDER BY Tenlop, MaL"), {year + QLatin1Char('%')},
              [&](const QSqlQuery &q) { p.classes << q.value(0).toString(); });
    p.term = c.scalar(QStringLiteral("SELECT MAX(B.MaHK) FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                     "WHERE A.DHP IS NOT NULL AND A.MaSV LIKE ?"),
                      {year + QLatin1Char('%')})
                 .toString();
    return p;
}

// What the summary reads, once for all its classes: the look-ups the
// window opens with (not the sheet), the students with their names and classes, their
// records (curriculum, enrolments, results), the short names of the
// curriculum's courses, and the stored term and year figures it shows.
qint64 readRows(db::Connection &c, const Pick &p, bool window)
{
    db::Params classes;
    const QString in = db::codelist::in(c, QStringLiteral("S.MaL"), p.classes, classes);
    const auto with = [&](db::Params extra) { return extra + classes; };
    QList<QPair<QString, db::Params>> reads;
    if (window)
        reads = {
            {QStringLiteral("SELECT MIN(MaHK) FROM Hocky"), {}},
            {QStringLiteral("SELECT MIN(MaLHP) FROM LopHP"), {}},
            {QStringLiteral("SELECT MIN(Nam) FROM Khoahoc WHERE Nam >= 2000"), {}},
            {QStringLiteral("SELECT Ok FROM Rights WHERE MaUser = ? AND MaND = ?"), {gMaUser, QStringLiteral("TK_TL")}},
        };
    reads += {
        {QStringLiteral("SELECT S.MaSV, S.Maso, S.Holot, S.Ten, S.Ngaysinh, S.MaL, L.Tenlop, S.Tinhtrang FROM Sinhvien S "
                        "LEFT JOIN Lop L ON S.MaL = L.MaL WHERE %1 ORDER BY S.TT, S.MaSV")
             .arg(in),
         classes},
        {QStringLiteral("SELECT MaHP, Viettat, ViettatEN FROM Hocphan WHERE MaHP IN (SELECT S.MaHP FROM CTDTLop S WHERE %1)").arg(in),
         classes},
        {QStringLiteral("SELECT T.MaSV, T.DTB, T.DTB1, T.DTB2, T.DTBBon, T.DTBTL, T.DTBTLBon, T.SotinchiTL, T.DiemRL, T.Ghichu, "
                        "T.GhichuTL FROM TongketHK T JOIN Sinhvien S ON T.MaSV = S.MaSV WHERE T.MaHK = ? AND %1")
             .arg(in),
         with({p.term})},
        {QStringLiteral("SELECT T.MaSV, T.DTB, T.DTB1, T.DTB2, T.DTBBon, T.DiemRL, T.DiemRLTL, T.Ghichu FROM TongketNH T "
                        "JOIN Sinhvien S ON T.MaSV = S.MaSV WHERE T.MaNH = ? AND %1")
             .arg(in),
         with({p.term.left(2)})},
    };
    qint64 rows = benchkit::readRecords(c, p.classes, grades::Curriculum | grades::Enrolments | grades::Results);
    for (const auto &r : reads)
        rows += benchkit::readAll(c, r.first, r.second);
    return rows;
}

void openWindow(benchmark::State &st, db::Connection &c)
{
    benchkit::quietPlatform();
    const Pick p = pickYear(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    int rows = 0;
    for (auto _ : st) {
        frmTongket w(modTongket::Kind::Cumulative, p.classes, QStringLiteral("bench"));
        w.cboPeriod->setListIndex(w.cboPeriod->FindItem(p.term, bmTxCombo::bmSItemText));
        w.Reload();
        rows = w.Grid->Rows();
    }
    st.counters["rows"] = rows;
    st.counters["classes"] = double(p.classes.size());
}

QVector<report::Page> sheetPages(const Pick &p, const QString &students, benchkit::Shares *shares = nullptr)
{
    modGlobal::LoadDorongcot(QStringLiteral("BTKTL"));
    LoadNoidungBC(QStringLiteral("BTKTL"));
    rptTongket r(modTongket::Kind::Cumulative);
    r.SetupReport(db::codelist::make(p.classes), p.term, {}, {}, false, students);
    if (shares)
        shares->lap("query");
    QVector<report::Page> out = report::Layout(r).run();
    if (shares)
        shares->lap("layout");
    return out;
}

void printSheet(benchmark::State &st, db::Connection &c)
{
    const Pick p = pickYear(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    const QString students = db::codelist::make(modTongket::studentsOfClasses(p.classes));
    QTemporaryDir dir;
    int pages = 0;
    benchkit::Shares shares;
    for (auto _ : st) {
        shares.start();
        const QVector<report::Page> out = sheetPages(p, students, &shares);
        report::exportPdf(out, dir.filePath(QStringLiteral("BTKTL.pdf")));
        shares.lap("pdf");
        pages = int(out.size());
    }
    st.counters["pages"] = pages;
    shares.report(st);
}

// The sheet's floor: its rows read once, and its pages and texts written by a plain painter.
void sheetFloor(benchmark::State &st, db::Connection &c)
{
    const Pick p = pickYear(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    const benchkit::PlainPages pages = [&] {
        const benchkit::Untimed layout; // the job's own pages: laying them out is none of the floor's reads
        return benchkit::PlainPages(sheetPages(p, db::codelist::make(modTongket::studentsOfClasses(p.classes))));
    }();
    benchkit::pagesFloor(st, pages, [&] { return readRows(c, p, false); });
}

void readFloor(benchmark::State &st, db::Connection &c)
{
    const Pick p = pickYear(c);
    qint64 rows = 0;
    for (auto _ : st)
        rows = readRows(c, p, true);
    st.counters["rows"] = double(rows);
    st.counters["students"] = double(p.students);
}

const bool registered = [] {
    benchkit::figure("Cumulative summary window of a course year", openWindow, readFloor);
    benchkit::figure("Cumulative summary sheet of a course year to PDF", printSheet, sheetFloor);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
