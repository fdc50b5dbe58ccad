// Transcripts on the generated institution: 500 cumulative transcripts and the
// whole-course transcripts of a class of 50, each to one PDF, beside a floor
// that reads the same rows once and writes the finished pages' texts and
// lines with a plain painter (benchkit::PlainPages). Figures only; nothing is asserted.
#include "BenchKit.h"

#include "reports/Layout.h"
#include "reports/Render.h"
#include "shared/db/CodeList.h"
#include "shared/modGlobal.h"
#include "transcripts/rptTermTranscript.h"
#include "transcripts/rptTranscript.h"

#include <QTemporaryDir>

namespace {

// The first 500 students holding results, in code order.
QStringList resultHolders(db::Connection &c, int count)
{
    QStringList codes;
    c.forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaSV IN (SELECT MaSV FROM Ketqua) ORDER BY MaSV"), {},
              [&](const QSqlQuery &q) {
                  if (codes.size() < count)
                      codes << q.value(0).toString();
              });
    return codes;
}

// The students of the class of the earliest intake whose size is nearest 50.
QStringList classOf50(db::Connection &c)
{
    QString maL;
    c.forEach(QStringLiteral("SELECT MaL, count(*) FROM Sinhvien GROUP BY MaL ORDER BY abs(count(*) - 50), MaL"), {},
              [&](const QSqlQuery &q) {
                  if (maL.isEmpty())
                      maL = q.value(0).toString();
              });
    QStringList codes;
    c.forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? ORDER BY TT"), {maL},
              [&](const QSqlQuery &q) { codes << q.value(0).toString(); });
    return codes;
}

template <typename R, typename... A>
int toPdf(const QString &path, const QString &code, const QStringList &students, A... kind)
{
    modGlobal::LoadDorongcot(code);
    R r(kind...);
    r.SetupReport(db::codelist::make(students));
    report::PdfSink sink(path);
    report::Layout(r).run(sink);
    return sink.finish();
}

template <typename R, typename... A>
QVector<report::Page> laidOut(const QString &code, const QStringList &students, A... kind)
{
    modGlobal::LoadDorongcot(code);
    R r(kind...);
    r.SetupReport(db::codelist::make(students));
    return report::Layout(r).run();
}

// What the whole-course transcripts read, each once for the class: the
// report's settings, the students whole (as the transcripts read them) with
// their classes' names in their order, their majors and specialisations,
// their enrolments with the sections and courses, their marks rows of both
// grading kinds, their results, their classes' curricula and their term rows
// whole.
qint64 readWholeCourse(db::Connection &c, const QStringList &students)
{
    benchkit::TranscriptKeys keys;
    qint64 rows = benchkit::readReportSettings(c, QStringLiteral("BDSVQT")) + benchkit::readTranscriptStudents(c, students, keys);
    const auto of = [&](const char *column, db::Params &p) { return db::codelist::inOne(c, QLatin1String(column), students, p); };
    db::Params p2, p3, p4, p5, p6, p7, p8;
    rows += benchkit::readAll(c, QStringLiteral("SELECT MaNG, BacDTViettat, Chuyennganh, Thuocnganh, ThuocnganhEN, Dacdiem, DacdiemEN, SoHK "
                                                "FROM Nganhhoc WHERE %1")
                                     .arg(db::codelist::in(c, QStringLiteral("MaNG"), keys.majors, p2)),
                              p2);
    rows += benchkit::readAll(c, QStringLiteral("SELECT MaCNG, Chuyennganh FROM Chuyennganh WHERE %1")
                                     .arg(db::codelist::in(c, QStringLiteral("MaCNG"), keys.specialisations, p3)),
                              p3);
    rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.MaLHP, A.Dangkymoi, A.Thoidiem, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, "
                                                "B.Tenlop, B.MaHP, B.MaHK, B.MaKND, C.Maso, C.Hocphan FROM SinhvienLopHP A "
                                                "JOIN LopHP B ON A.MaLHP = B.MaLHP LEFT JOIN Hocphan C ON B.MaHP = C.MaHP WHERE %1 "
                                                "ORDER BY A.MaSV, A.MaLHP")
                                     .arg(of("A.MaSV", p4)),
                              p4);
    const QString marks = QStringLiteral("SELECT K.MaSV, K.MaLHP, K.DHP1, K.DHP2, K.DHP, K.DHPChu, K.DHPBon, K.Ghichu FROM KetquaLopHP%1 K "
                                         "JOIN LopHP B ON K.MaLHP = B.MaLHP WHERE %2 AND B.MaKND = %1");
    const QString first = marks.arg(QStringLiteral("1"), of("K.MaSV", p5));
    rows += benchkit::readAll(c, first + QStringLiteral(" UNION ALL ") + marks.arg(QStringLiteral("2"), of("K.MaSV", p5)), p5);
    rows += benchkit::readAll(c, QStringLiteral("SELECT MaSV, MaHP, Loai, MaHK, DHP, DHPBon, DHPChu FROM Ketqua WHERE %1").arg(of("MaSV", p6)),
                              p6);
    rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, Tienquyet, Hoctruoc, Songhanh "
                                                "FROM CTDTLop WHERE %1 ORDER BY MaL, MaHP, MaCN")
                                     .arg(db::codelist::in(c, QStringLiteral("MaL"), keys.homes, p7)),
                              p7);
    rows += benchkit::readAll(c, QStringLiteral("SELECT * FROM TongketHK WHERE %1").arg(of("MaSV", p8)), p8);
    return rows;
}

// What the cumulative transcripts read: the report's settings, the
// students whole with their classes' names in their order, their majors and
// specialisations, their classes' curricula, and their results with the
// courses' numbers and names; each row once, the columns the report reads.
qint64 readCumulative(db::Connection &c, const QStringList &students)
{
    benchkit::TranscriptKeys keys;
    qint64 rows = benchkit::readReportSettings(c, QStringLiteral("BDSVTL")) + benchkit::readTranscriptStudents(c, students, keys);
    db::Params p1, p2, p3, p4;
    rows += benchkit::readAll(c, QStringLiteral("SELECT MaNG, BacDTViettat, Chuyennganh, Thuocnganh, ThuocnganhEN, Dacdiem, DacdiemEN, SoHK "
                                                "FROM Nganhhoc WHERE %1")
                                     .arg(db::codelist::in(c, QStringLiteral("MaNG"), keys.majors, p1)),
                              p1);
    rows += benchkit::readAll(c, QStringLiteral("SELECT MaCNG, Chuyennganh FROM Chuyennganh WHERE %1")
                                     .arg(db::codelist::in(c, QStringLiteral("MaCNG"), keys.specialisations, p2)),
                              p2);
    rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, Tienquyet, Hoctruoc, Songhanh "
                                                "FROM CTDTLop WHERE %1 ORDER BY MaL, MaHP, MaCN")
                                     .arg(db::codelist::in(c, QStringLiteral("MaL"), keys.homes, p3)),
                              p3);
    rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.MaHP, A.MaHK, A.MaLHP, A.DHP, A.DHPChu, A.DHPBon, A.Loai, A.Ghichu, B.Maso, "
                                                "B.Hocphan FROM Ketqua A, Hocphan B WHERE A.MaHP = B.MaHP AND %1")
                                     .arg(db::codelist::inOne(c, QStringLiteral("A.MaSV"), students, p4)),
                              p4);
    return rows;
}

void cumulative500(benchmark::State &st, db::Connection &c)
{
    const QStringList students = resultHolders(c, 500);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : st)
        pages = toPdf<transcripts::rptTranscript>(dir.filePath(QStringLiteral("tl.pdf")), QStringLiteral("BDSVTL"), students,
                                                  transcripts::Kind::Cumulative);
    st.counters["students"] = double(students.size());
    st.counters["pages"] = pages;
}

void cumulative500Floor(benchmark::State &st, db::Connection &c)
{
    const QStringList students = resultHolders(c, 500);
    const benchkit::PlainPages pages = [&] {
        const benchkit::Untimed layout; // the job's own pages: laying them out is none of the floor's reads
        return benchkit::PlainPages(laidOut<transcripts::rptTranscript>(QStringLiteral("BDSVTL"), students, transcripts::Kind::Cumulative));
    }();
    benchkit::pagesFloor(st, pages, [&] { return readCumulative(c, students); });
}

void wholeCourse50(benchmark::State &st, db::Connection &c)
{
    const QStringList students = classOf50(c);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : st)
        pages = toPdf<transcripts::rptTermTranscript>(dir.filePath(QStringLiteral("qt.pdf")), QStringLiteral("BDSVQT"), students,
                                                      transcripts::Period::WholeCourse);
    st.counters["students"] = double(students.size());
    st.counters["pages"] = pages;
}

void wholeCourse50Floor(benchmark::State &st, db::Connection &c)
{
    const QStringList students = classOf50(c);
    const benchkit::PlainPages pages = [&] {
        const benchkit::Untimed layout;
        return benchkit::PlainPages(laidOut<transcripts::rptTermTranscript>(QStringLiteral("BDSVQT"), students, transcripts::Period::WholeCourse));
    }();
    benchkit::pagesFloor(st, pages, [&] { return readWholeCourse(c, students); });
}

const bool registered = [] {
    benchkit::figure("500 cumulative transcripts to one PDF", cumulative500, cumulative500Floor);
    benchkit::figure("Whole-course transcripts of a class of 50 to PDF", wholeCourse50, wholeCourse50Floor);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
