// The master's graduation transcripts of a whole course year (every student
// of the earliest master's intake) to one PDF, beside a floor that reads the
// rows they print once and writes the finished pages' texts and lines with a
// plain painter (benchkit::PlainPages). Figures only; nothing is asserted.
#include "BenchKit.h"

#include "postgraduate/rptBDSinhvienThS.h"
#include "reports/Layout.h"
#include "reports/Render.h"
#include "shared/db/CodeList.h"
#include "shared/modGlobal.h"

#include <QTemporaryDir>

namespace {

// The students of the earliest master's intake, by class and place in class.
QStringList courseYear(db::Connection &c)
{
    const QString intake =
        c.scalar(QStringLiteral("SELECT min(substr(MaSV, 1, 3)) FROM Sinhvien WHERE MaSV LIKE 'T%'")).toString();
    QStringList codes;
    c.forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE substr(MaSV, 1, 3) = ? ORDER BY MaL, TT"), {intake},
              [&](const QSqlQuery &q) { codes << q.value(0).toString(); });
    return codes;
}

QVector<report::Page> laidOut(const QStringList &students)
{
    rptBDSinhvienTNThS r;
    modGlobal::LoadDorongcot(r.reportCode);
    r.SetupReport(db::codelist::make(students));
    return report::Layout(r).run();
}

qint64 readRows(db::Connection &c, const QStringList &students)
{
    db::Params p1, p2, p3, p4, p5;
    const QString a = db::codelist::in(c, QStringLiteral("MaSV"), students, p1);
    const QString b = db::codelist::in(c, QStringLiteral("A.MaSV"), students, p2);
    const QString d = db::codelist::in(c, QStringLiteral("S.MaSV"), students, p3);
    const QString e = db::codelist::in(c, QStringLiteral("MaSV"), students, p4);
    const QString f = db::codelist::in(c, QStringLiteral("H.MaSV"), students, p5);
    return benchkit::readAll(c, QStringLiteral("SELECT * FROM Sinhvien WHERE %1").arg(a), p1)
           + benchkit::readAll(c, QStringLiteral("SELECT A.*, B.Maso, B.Hocphan FROM Ketqua A, Hocphan B WHERE A.MaHP = B.MaHP AND %1").arg(b), p2)
           + benchkit::readAll(c, QStringLiteral("SELECT C.* FROM CTDTLop C, Sinhvien S WHERE C.MaL = S.MaL AND %1").arg(d), p3)
           + benchkit::readAll(c, QStringLiteral("SELECT * FROM Baove WHERE %1").arg(e), p4)
           + benchkit::readAll(c, QStringLiteral("SELECT H.*, C.Chuctrach, G.Holot, G.Ten FROM Hoidong H, ChuctrachHD C, Giaovien G "
                                                 "WHERE H.MaCTHD = C.MaCTHD AND H.MaGV = G.MaGV AND %1").arg(f), p5);
}

void graduationYear(benchmark::State &st, db::Connection &c)
{
    const QStringList students = courseYear(c);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : st) {
        rptBDSinhvienTNThS r;
        modGlobal::LoadDorongcot(r.reportCode);
        r.SetupReport(db::codelist::make(students));
        report::PdfSink sink(dir.filePath(QStringLiteral("tnths.pdf")));
        report::Layout(r).run(sink);
        pages = sink.finish();
    }
    st.counters["students"] = double(students.size());
    st.counters["pages"] = pages;
}

void graduationYearFloor(benchmark::State &st, db::Connection &c)
{
    const QStringList students = courseYear(c);
    const benchkit::PlainPages pages(laidOut(students));
    benchkit::pagesFloor(st, pages, [&] { return readRows(c, students); });
}

const bool registered = [] {
    benchkit::figure("Master's graduation transcripts of a course year to one PDF", graduationYear, graduationYearFloor);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
