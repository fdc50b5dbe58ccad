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

// The transcripts' reads, each once for the whole course year: the students
// whole (as the transcripts read them) in their order, their results with
// the courses' names, their curriculum, their specialisations' names, their
// latest defence and its council with the members' names and titles.
qint64 readRows(db::Connection &c, const QStringList &students)
{
    const auto of = [&](const char *column, db::Params &p) { return db::codelist::in(c, QLatin1String(column), students, p); };
    db::Params p1, p2, p3, p4, p5, p6, p7;
    const QString latest = QStringLiteral(" AND %1.Lanthu = (SELECT MAX(X.Lanthu) FROM Baove X WHERE X.MaSV = %1.MaSV)");
    return benchkit::readAll(c, QStringLiteral("SELECT A.* FROM Sinhvien A, Lop B WHERE A.MaL = B.MaL AND %1 ORDER BY B.Tenlop, A.TT")
                                    .arg(of("A.MaSV", p1)),
                             p1)
           + benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.MaHP, A.MaHK, A.MaLHP, A.DHP, A.DHPChu, A.DHPBon, A.Loai, A.Ghichu, B.Maso, "
                                                 "B.Hocphan FROM Ketqua A, Hocphan B WHERE A.MaHP = B.MaHP AND %1")
                                      .arg(of("A.MaSV", p2)),
                                  p2)
           + benchkit::readAll(c, QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, Tienquyet, Hoctruoc, Songhanh "
                                                 "FROM CTDTLop WHERE MaL IN (SELECT substr(MaSV, 1, 8) FROM Sinhvien WHERE %1) "
                                                 "ORDER BY MaL, MaHP, MaCN")
                                      .arg(of("MaSV", p3)),
                                  p3)
           + benchkit::readAll(c, QStringLiteral("SELECT MaCNG, Chuyennganh FROM Chuyennganh WHERE MaCNG IN (SELECT MaCNG FROM Sinhvien WHERE %1)")
                                      .arg(of("MaSV", p4)),
                                  p4)
           + benchkit::readAll(c, QStringLiteral("SELECT B.MaSV, B.Lanthu, B.QDHoidong, B.NgayQDHoidong, B.Ngaybaove, B.Giobaove, B.Diadiembaove, "
                                                 "B.Ghichu FROM Baove B WHERE %1")
                                          .arg(of("B.MaSV", p5))
                                      + latest.arg(QStringLiteral("B")),
                                  p5)
           + benchkit::readAll(c, QStringLiteral("SELECT H.MaSV, H.MaCTHD, H.MaGV, C.Chuctrach, C.ChuctrachEN, C.TT, G.Coquancongtac, C.Thulao "
                                                 "FROM Hoidong H INNER JOIN ChuctrachHD C ON C.MaCTHD = H.MaCTHD LEFT JOIN Giaovien G "
                                                 "ON G.MaGV = H.MaGV WHERE %1")
                                          .arg(of("H.MaSV", p6))
                                      + latest.arg(QStringLiteral("H")),
                                  p6)
           + benchkit::readAll(c, QStringLiteral("SELECT G.MaGV, G.Holot, G.Ten, G.MaHH, G.MaHV, H.Viettat, V.Viettat FROM Giaovien G "
                                                 "LEFT JOIN Hocham H ON H.MaHH = G.MaHH LEFT JOIN Hocvi V ON V.MaHV = G.MaHV "
                                                 "WHERE G.MaGV IN (SELECT MaGV FROM Hoidong WHERE %1)")
                                      .arg(of("MaSV", p7)),
                                  p7);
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
