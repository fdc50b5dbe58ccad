// The registration result report as PDF read back with pdftotext: one student
// per page with the totals, both languages, a long list continued under its
// header row, and a table no wider than the paper.
#include "RegistrationDb.h"

#include "gen/Generator.h"
#include "registration/rptKQDangkyhoc.h"
#include "reports/Layout.h"
#include "reports/LayoutAudit.h"
#include "reports/Render.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "startup/seed/StartChecks.h"
#include "testkit/TestDb.h"
#include "testkit/Tools.h"

#include <QTemporaryDir>

namespace registrationtest {
namespace {

QString printKQDKH(const QStringList &codes, const QString &term, const QString &file, int *pages, rptKQDangkyhoc *keep = nullptr)
{
    modGlobal::LoadDorongcot(QStringLiteral("KQDKH"));
    rptKQDangkyhoc own;
    rptKQDangkyhoc &r = keep ? *keep : own;
    r.SetupReport(db::codelist::make(codes), term);
    const QVector<report::Page> out = report::Layout(r).run();
    *pages = int(out.size());
    report::exportPdf(out, file);
    return testkit::pdfText(file);
}

class RegistrationReport : public testkit::DbTest {};

TEST_P(RegistrationReport, OnePagePerStudentWithTotalsInBothLanguages)
{
    gen::Options o;
    o.students = 80;
    gen::fill(conn(), o);
    const QString term = gen::currentTerm();
    const QString maL = conn()
                            .scalar(QStringLiteral("SELECT S.MaL FROM SinhvienLopHP E JOIN Sinhvien S ON S.MaSV = E.MaSV "
                                                   "JOIN LopHP L ON L.MaLHP = E.MaLHP WHERE L.MaHK = ? GROUP BY S.MaL "
                                                   "ORDER BY count(*) DESC, S.MaL LIMIT 1"),
                                    {term})
                            .toString();
    ASSERT_EQ(maL.size(), 8);
    QStringList codes, names;
    conn().forEach(QStringLiteral("SELECT MaSV, Holot, Ten FROM Sinhvien WHERE MaL = ? ORDER BY TT, MaSV LIMIT 6"), {maL},
                   [&](const QSqlQuery &q) {
                       codes << q.value(0).toString();
                       names << (q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString()).toUpper();
                   });
    // The first student's totals as the report must print them.
    const QString first = codes.first();
    const double credits = db::Value(conn().scalar(QStringLiteral("SELECT COALESCE(sum(B.SoTC), 0) FROM SinhvienLopHP A JOIN LopHP B "
                                                                  "ON A.MaLHP = B.MaLHP WHERE A.MaSV = ? AND B.MaHK = ?"),
                                                   {first, term}))
                               .toDouble();
    const qint64 fee = db::Value(conn().scalar(QStringLiteral("SELECT COALESCE(sum(A.HocphiPhainop), 0) FROM SinhvienLopHP A JOIN LopHP B "
                                                              "ON A.MaLHP = B.MaLHP WHERE A.MaSV = ? AND B.MaHK = ?"),
                                               {first, term}))
                           .toLongLong();
    QTemporaryDir dir;
    int pages = 0;
    const QString vn = printKQDKH(codes, term, dir.filePath(QStringLiteral("vn.pdf")), &pages);
    EXPECT_EQ(pages, codes.size());
    EXPECT_EQ(vn.count(QStringLiteral("KẾT QUẢ ĐĂNG KÝ HỌC")), codes.size());
    EXPECT_EQ(vn.count(QStringLiteral("Tổng cộng :")), codes.size());
    for (const QString &name : std::as_const(names))
        EXPECT_TRUE(vn.contains(name)) << name.toStdString();
    // The first page is the first student's, with his totals.
    const QString page1 = testkit::pdfText(dir.filePath(QStringLiteral("vn.pdf")), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                                     QStringLiteral("-l"), QStringLiteral("1")});
    EXPECT_TRUE(page1.contains(names.first()));
    EXPECT_FALSE(page1.contains(names.at(1)));
    EXPECT_TRUE(page1.contains(FormatSo(fee))) << page1.toStdString();
    EXPECT_TRUE(page1.contains(QString::number(credits)));

    testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 1, TieudeEN = 'REGISTRATION RESULT' WHERE MaBC = 'KQDKH'"));
    const QString en = printKQDKH(codes, term, dir.filePath(QStringLiteral("en.pdf")), &pages);
    EXPECT_EQ(pages, codes.size());
    EXPECT_EQ(en.count(QStringLiteral("REGISTRATION RESULT")), codes.size());
    EXPECT_EQ(en.count(QStringLiteral("Total :")), codes.size());
    EXPECT_TRUE(en.contains(QStringLiteral("Student name :")));
    EXPECT_FALSE(en.contains(QStringLiteral("Tổng cộng")));
}

CAD_DB_TEST(RegistrationReport);

class LongRegistrationReport : public RegistrationDb {};

TEST_P(LongRegistrationReport, ALongListGoesOnUnderItsHeaderRowAndTheTableFitsThePaper)
{
    // Seventy sections of the term: more rows than one page holds.
    for (int i = 1; i <= 70; ++i) {
        const QString code = section(kTerm, QStringLiteral("0106"), i);
        row("SinhvienLopHP", {{"MaSV", sv(1)}, {"MaLHP", code}, {"HocphiPhainop", 100000},
                              {"Thoidiem", QDateTime(QDate(2024, 8, 1), QTime(8, 0)).addSecs(i)}});
    }
    // No section of student 2: the header row is followed by the total row.
    QTemporaryDir dir;
    int pages = 0;
    rptKQDangkyhoc r;
    const QString text = printKQDKH({sv(1), sv(2)}, kTerm, dir.filePath(QStringLiteral("long.pdf")), &pages, &r);
    EXPECT_GE(pages, 3);
    EXPECT_TRUE(r.layoutFaults().empty()) << report::describeFaults(r.layoutFaults(), r.reportCode).join('\n').toStdString();
    // Every page of student 1 repeats the header row; the list runs 1 to 70 once.
    EXPECT_EQ(text.count(QStringLiteral("Mã LHP")), pages);
    EXPECT_TRUE(text.contains(QStringLiteral("7.000.000")) || text.contains(QStringLiteral("7,000,000"))) << "tuition total";
    EXPECT_TRUE(text.contains(QStringLiteral("210")));
    // The seeded widths are wider than portrait A4: the layout narrows the table to the print width.
    float total = 0;
    for (float w : r.mDorong)
        total += w;
    EXPECT_GT(total, r.mRong);
    // The second student starts on a page of his own, after all of the first's.
    const QString last = testkit::pdfText(dir.filePath(QStringLiteral("long.pdf")),
                                          {QStringLiteral("-f"), QString::number(pages), QStringLiteral("-l"), QString::number(pages)});
    EXPECT_TRUE(last.contains(QStringLiteral("NGUYỄN VĂN BÌNH")));
    EXPECT_FALSE(last.contains(QStringLiteral("NGUYỄN VĂN AN")));
}

TEST_P(LongRegistrationReport, WidthsSeededOnSharedPlacesAreMovedAtStart)
{
    const auto place = [this](const char *column) {
        return value(QStringLiteral("SELECT TT FROM Dorongcot WHERE MaBC = 'KQDKH' AND MaCot = ?"), {QLatin1String(column)}).toInt();
    };
    EXPECT_EQ(place("tkb"), 7);
    EXPECT_EQ(place("tuanhoc"), 8);
    testkit::seeded(conn(), QStringLiteral("UPDATE Dorongcot SET TT = TT - 1 WHERE MaBC = 'KQDKH' AND MaCot IN ('tuanhoc', 'hocphi', 'ghichu')"));
    modSeed::runStartChecks(conn());
    EXPECT_EQ(place("tkb"), 7);
    EXPECT_EQ(place("tuanhoc"), 8);
    EXPECT_EQ(place("hocphi"), 9);
    EXPECT_EQ(place("ghichu"), 10);
    // A second start changes nothing.
    modSeed::runStartChecks(conn());
    EXPECT_EQ(place("ghichu"), 10);
}

CAD_DB_TEST(LongRegistrationReport);

} // namespace
} // namespace registrationtest
