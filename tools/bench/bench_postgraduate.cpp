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

// The transcripts' reads, each once for the whole course year: the
// report's settings, the students whole (as the transcripts read them) with
// their classes' names in their order, their intakes, majors and
// specialisations, their results with the courses' names, their classes'
// curricula, their latest defence and its council, and the members' names
// and titles.
qint64 readRows(db::Connection &c, const QStringList &students, const QString &report)
{
    QStringList members;
    const auto in = [&](const char *column, const QStringList &codes, db::Params &p) {
        return db::codelist::in(c, QLatin1String(column), codes, p);
    };
    const auto of = [&](const char *column, db::Params &p) { return db::codelist::inOne(c, QLatin1String(column), students, p); };
    db::Params p2, p3, p4, p5, p6, p7, p8, p9;
    // Only the latest defence and its council, as the transcripts read them.
    const QString latest = QStringLiteral(" AND %1.Lanthu = (SELECT MAX(X.Lanthu) FROM Baove X WHERE X.MaSV = %1.MaSV)");
    benchkit::TranscriptKeys keys;
    qint64 rows = benchkit::readReportSettings(c, report) + benchkit::readTranscriptStudents(c, students, keys);
    rows += benchkit::readAll(c, QStringLiteral("SELECT MaKH, TenKH FROM Khoahoc WHERE %1").arg(in("MaKH", keys.intakes, p2)), p2)
            + benchkit::readAll(c, QStringLiteral("SELECT MaNG, BacDTViettat, Chuyennganh, Thuocnganh, ThuocnganhEN, Dacdiem, DacdiemEN "
                                                  "FROM Nganhhoc WHERE %1")
                                       .arg(in("MaNG", keys.majors, p3)),
                                p3)
            + benchkit::readAll(c, QStringLiteral("SELECT MaCNG, Chuyennganh FROM Chuyennganh WHERE %1").arg(in("MaCNG", keys.specialisations, p4)), p4)
            + benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.MaHP, A.MaHK, A.MaLHP, A.DHP, A.DHPChu, A.DHPBon, A.Loai, A.Ghichu, B.Maso, "
                                                  "B.Hocphan FROM Ketqua A, Hocphan B WHERE A.MaHP = B.MaHP AND %1")
                                       .arg(of("A.MaSV", p5)),
                                p5)
            + benchkit::readAll(c, QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, Tienquyet, Hoctruoc, Songhanh "
                                                  "FROM CTDTLop WHERE %1 ORDER BY MaL, MaHP, MaCN")
                                       .arg(in("MaL", keys.homes, p6)),
                                p6)
            + benchkit::readAll(c, QStringLiteral("SELECT B.MaSV, B.Lanthu, B.QDHoidong, B.NgayQDHoidong, B.Ngaybaove, B.Giobaove, B.Diadiembaove, "
                                                  "B.Ghichu FROM Baove B WHERE %1")
                                           .arg(of("B.MaSV", p7))
                                       + latest.arg(QStringLiteral("B")),
                                p7);
    benchkit::forEach(c, QStringLiteral("SELECT H.MaSV, H.MaCTHD, H.MaGV, C.Chuctrach, C.ChuctrachEN, C.TT, G.Coquancongtac, C.Thulao FROM Hoidong H "
                                        "INNER JOIN ChuctrachHD C ON C.MaCTHD = H.MaCTHD LEFT JOIN Giaovien G ON G.MaGV = H.MaGV WHERE %1")
                                 .arg(of("H.MaSV", p8))
                             + latest.arg(QStringLiteral("H")),
                      p8, [&](const QSqlQuery &q) {
                          for (int i = 0; i < 8; ++i)
                              benchmark::DoNotOptimize(q.value(i));
                          if (!members.contains(q.value(2).toString(), Qt::CaseInsensitive))
                              members << q.value(2).toString();
                          ++rows;
                      });
    rows += benchkit::readAll(c, QStringLiteral("SELECT G.MaGV, G.Holot, G.Ten, G.MaHH, G.MaHV, H.Viettat, V.Viettat FROM Giaovien G "
                                                "LEFT JOIN Hocham H ON H.MaHH = G.MaHH LEFT JOIN Hocvi V ON V.MaHV = G.MaHV WHERE %1")
                                     .arg(in("G.MaGV", members, p9)),
                              p9);
    return rows;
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
    const benchkit::PlainPages pages = [&] {
        const benchkit::Untimed layout; // the job's own pages: laying them out is none of the floor's reads
        return benchkit::PlainPages(laidOut(students));
    }();
    const QString report = rptBDSinhvienTNThS().reportCode;
    benchkit::pagesFloor(st, pages, [&] { return readRows(c, students, report); });
}

const bool registered = [] {
    benchkit::figure("Master's graduation transcripts of a course year to one PDF", graduationYear, graduationYearFloor);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
