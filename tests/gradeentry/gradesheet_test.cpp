// The grade sheets and mark lists of both formula kinds, printed to PDF and
// read back: headers built from the formula, marks and grades as stored, the
// second-attempt list, blank rows, hidden columns, English, and the log entry.
#include "results/rptBDMon.h"

#include "reports/Layout.h"
#include "reports/Render.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/SchemaTest.h"
#include "testkit/Tools.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace gradesheet_test {

// Runs the grade sheet and mark list reports against a small seeded database and compares what
// comes out of the finished PDF with the stored rows. The fixture enrols two students in one
// section of each formula kind, and gives marks to the first student alone. A test loads the
// column widths, sets up a report object, then has print() lay it out, export it and return the
// text, optionally with a count of detail rows. Profile and blank-row settings are process-wide,
// so the fixture saves and restores them around a test.
const QString kOne = QStringLiteral("C12ABC01_001");
const QString kTwo = QStringLiteral("C12ABC01_002");
const QString kKind1 = QStringLiteral("121CDM100101");
const QString kKind2 = QStringLiteral("121CDM100102");

class GradeSheet : public testkit::SchemaTest {
protected:
    void SetUp() override
    {
        testkit::SchemaTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // tested here before the connection is used.
        if (HasFatalFailure())
            return;
        // Tests overwrite both globals (TieudeHeso in one, gRowAdds in another); TearDown puts
        // these copies back so that the next test starts from the same settings.
        m_saved = profile();
        m_rowAdds = gRowAdds;
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Lop (MaL, Tenlop) VALUES ('C12ABC01', 'ABC-K12')"));
        // The printed student number is "M" plus the last three characters of the key:
        // C12ABC01_001 gives M001, which the expected rows look for.
        for (const QString &sv : {kOne, kTwo})
            testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, Maso, Holot, Ten, Ngaysinh) VALUES (?, 'C12ABC01', ?, "
                                                   "'Nguyễn Văn', ?, ?)"),
                                    {sv, QStringLiteral("M") + sv.right(3), sv == kOne ? QStringLiteral("An") : QStringLiteral("Bình"),
                                     QDate(2004, 3, 5)});
        // Clears existing mark types so that the three inserted next cannot clash with them and
        // are the whole set a formula can refer to.
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Loaidiem"));
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Loaidiem (MaLD, Loaidiem, Viettat, ViettatEN, TT) VALUES "
                                               "('001', 'Thi', 'Thi', 'Exam', 9), ('X1', 'A', 'CC', 'AT', 1), ('X2', 'B', 'GK', 'MT', 2)"));
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Congthuc1CT (MaCT1, MaLD, Trongso) VALUES ('F1', 'X1', 0.2), ('F1', 'X2', 0.3), "
                                               "('F1', '001', 0.5)"));
        // F2 asks for two marks of coefficient 1, none of coefficient 2 and one of coefficient 3.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Congthuc2CT (MaCT2, Hs1, Hs2, Hs3) VALUES ('F2', 2, 0, 1)"));
        testkit::seeded(conn(), QStringLiteral("INSERT INTO LopHP (MaLHP, MaHK, MaHP, MaKND, MaCT1, MaCT2, Tenlop) VALUES "
                                               "(?, '121', '1001', 1, 'F1', NULL, 'Lớp một'), (?, '121', '1001', 2, NULL, 'F2', 'Lớp hai')"),
                                {kKind1, kKind2});
        // The counter runs on across sections: the kind 1 section gets TT 1 and 2, the kind 2
        // section 3 and 4.
        int tt = 1;
        for (const QString &section : {kKind1, kKind2})
            for (const QString &sv : {kOne, kTwo})
                testkit::seeded(conn(), QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, TT) VALUES (?, ?, ?)"), {sv, section, tt++});
        // The first student sat a second attempt in both sections.
        testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET CT2 = 5 WHERE MaSV = ?"), {kOne});
        // The stored grade differs on purpose from the weighted sum: 7.5 x 0.2 + 8 x 0.3 + 6 x 0.5
        // = 6.9, but DHP1 is 7. A sheet showing 7.0 therefore printed the stored grade and did not
        // recompute it.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01, C02, CT1, DHP1) VALUES (?, ?, 7.5, 8, 6, 7)"),
                                {kKind1, kOne});
        // C12 is left null, so one of the two coefficient 1 marks is empty.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP2 (MaLHP, MaSV, C11, C31, CT1, CT2, DHP1, DHP2) VALUES "
                                               "(?, ?, 7, 8, 3, 9, 4.5, 8.4)"),
                                {kKind2, kOne});
    }
    void TearDown() override
    {
        profile() = m_saved;
        gRowAdds = m_rowAdds;
        testkit::SchemaTest::TearDown();
    }

    // The sheet's lines as pdftotext lays them out, blanks squeezed.
    QString print(rptBDMon &r, int *detailRows = nullptr)
    {
        const QVector<report::Page> pages = report::Layout(r).run();
        if (detailRows) {
            *detailRows = 0;
            // Counts over all pages, so a page break within the list does not change the result.
            for (const report::Page &p : pages)
                for (const report::PlacedBand &b : p.bands)
                    *detailRows += b.kind == report::SectionKind::Detail ? 1 : 0;
        }
        const QString file = m_dir.filePath(QStringLiteral("sheet.pdf"));
        report::exportPdf(pages, file);
        // -layout keeps the cells of a table row on one text line. Squeezing spaces and tabs but
        // not line breaks lets a test match a whole row with single spaces; an empty cell leaves
        // no trace in it.
        return testkit::pdfText(file, {QStringLiteral("-layout")}).replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    }
    // Builds a kind 1 sheet for attempt lan and hands it to run. The widths are loaded before
    // setup, so a test's changes to Dorongcot must be made before this call. The report lives only
    // during the call, hence the text is returned by value.
    static QString sheet1(int lan, const std::function<QString(rptBDMon &)> &run)
    {
        modGlobal::LoadDorongcot(QStringLiteral("BDLHP1"));
        rptBDMon1 r;
        r.SetupReportBD(kKind1, lan);
        return run(r);
    }

    InstitutionProfile m_saved;
    int m_rowAdds = 2;
    QTemporaryDir m_dir;
};

TEST_P(GradeSheet, KindOneShowsComponentsExamAndGrades)
{
    const int logBefore = conn().scalar(QStringLiteral("SELECT count(*) FROM Nhatky")).toInt();
    modGlobal::LoadDorongcot(QStringLiteral("BDLHP1"));
    rptBDMon1 r;
    r.SetupReportBD(kKind1, 1);
    int rows = 0;
    const QString text = print(r, &rows);
    // The second student has no row in KetquaLopHP1 but must still be listed, with nothing after
    // the class name.
    EXPECT_EQ(rows, 2);
    for (const char *expected : {"BẢNG ĐIỂM HỌC PHẦN", "LỚP: LỚP MỘT", "Điểm ĐGBP", "CC", "(0.2)", "GK", "(0.3)", "Thi", "(0.5)", "Đhp",
                                 "1 M001 Nguyễn Văn An 05/03/2004 ABC-K12 7.5 8 6 7.0", "2 M002 Nguyễn Văn Bình 05/03/2004 ABC-K12"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // One log entry naming the section.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Nhatky")).toInt(), logBefore + 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Ghichu FROM Nhatky WHERE Cuaso = 'In bảng điểm'")).toString(),
              r.sectionTitle().trimmed());

    // The second attempt lists only who sat it, numbered from 1, under its own title.
    modGlobal::LoadDorongcot(QStringLiteral("BDLHP1"));
    rptBDMon1 second;
    second.SetupReportBD(kKind1, 2);
    const QString two = print(second, &rows);
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(two.contains(QStringLiteral("BẢNG ĐIỂM HỌC PHẦN L2"))) << two.toStdString();
    EXPECT_TRUE(two.contains(QStringLiteral("1 M001 Nguyễn Văn An"))) << two.toStdString();
    EXPECT_FALSE(two.contains(QStringLiteral("Bình")));
}

TEST_P(GradeSheet, KindOneSecondAttemptShowsItsExamAndGrade)
{
    // The second attempt's stored marks: exam 4.0, grade 4.4 beside the first's 6 and 7.0.
    testkit::seeded(conn(), QStringLiteral("UPDATE KetquaLopHP1 SET CT2 = 4, DHP2 = 4.4 WHERE MaSV = ? AND MaLHP = ?"), {kOne, kKind1});
    for (const int lan : {2, 1}) {
        const QString text = sheet1(lan, [this](rptBDMon &r) { return print(r); });
        EXPECT_TRUE(text.contains(QStringLiteral("1 M001 Nguyễn Văn An 05/03/2004 ABC-K12 7.5 8 6 4 7.0 4.4"))) << lan << "\n"
                                                                                                               << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("L1")) && text.contains(QStringLiteral("L2"))) << lan;
    }
    // A section nobody sat a second attempt of keeps one attempt column on its first-attempt sheet.
    testkit::seeded(conn(), QStringLiteral("UPDATE KetquaLopHP1 SET CT2 = NULL, DHP2 = NULL"));
    // The attempt is recorded in both tables: SetUp put CT2 = 5 in the enrolment, so clearing the
    // mark rows alone would leave a trace of it.
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET CT2 = NULL"));
    const QString first = sheet1(1, [this](rptBDMon &r) { return print(r); });
    EXPECT_TRUE(first.contains(QStringLiteral("ABC-K12 7.5 8 6 7.0"))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("L2"))) << first.toStdString();
}

TEST_P(GradeSheet, KindTwoGroupsMarksByCoefficientWithTheirMean)
{
    for (bool heso : {false, true}) {
        profile().TieudeHeso = heso;
        modGlobal::LoadDorongcot(QStringLiteral("BDLHP2"));
        rptBDMon2 r;
        r.SetupReportBD(kKind2, 1);
        const QString text = print(r);
        // Coefficient 1: 7 and an empty mark, none of 2, 8 of 3: (7 + 3 x 8) / 4 = 7.75 shows 7.8; grades as stored.
        EXPECT_TRUE(text.contains(QStringLiteral("1 M001 Nguyễn Văn An 05/03/2004 ABC-K12 7 8 7.8 3 9 4.5 8.4"))) << text.toStdString();
        for (const char *expected : {"Kiểm tra", "Thi", "Đhp", "Đtb", "GK", "L1", "L2"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
        EXPECT_EQ(text.contains(QStringLiteral("TX")), !heso);
        EXPECT_EQ(text.contains(QStringLiteral("Hs1")), heso);
        // F2 has Hs2 = 0, and this heading must be missing under either heading style.
        EXPECT_FALSE(text.contains(QStringLiteral("ĐK")));
    }
}

TEST_P(GradeSheet, MarkListsLeaveMarksEmptyAndAddBlankRows)
{
    gRowAdds = 3;
    struct Case {
        int kind;
        bool blankOnly;
        // A list with names has 2 students + 3 added rows = 5; a blank one has the 7 rows asked
        // for in the last argument of SetupReportDS, without gRowAdds on top.
        int rows;
    } cases[] = {{1, false, 5}, {2, false, 5}, {1, true, 7}, {2, true, 7}};
    for (const Case &c : cases) {
        modGlobal::LoadDorongcot(c.kind == 1 ? QStringLiteral("BDLHP1") : QStringLiteral("BDLHP2"));
        std::unique_ptr<rptBDMon> r;
        if (c.kind == 1)
            r = std::make_unique<rptBDMon1>();
        else
            r = std::make_unique<rptBDMon2>();
        r->SetupReportDS(c.kind == 1 ? kKind1 : kKind2, c.kind == 1 ? QStringLiteral("F1") : QStringLiteral("F2"), 2,
                         c.blankOnly, 7);
        int rows = 0;
        const QString text = print(*r, &rows);
        EXPECT_EQ(rows, c.rows) << c.kind << c.blankOnly;
        EXPECT_EQ(text.contains(QStringLiteral("Nguyễn Văn An")), !c.blankOnly);
        // 7.5 is stored for the kind 1 section and 8.4 for the kind 2 one, so finding either would
        // mean a stored mark reached the list.
        EXPECT_FALSE(text.contains(QStringLiteral("7.5")));
        EXPECT_FALSE(text.contains(QStringLiteral("8.4")));
    }
}

TEST_P(GradeSheet, HiddenColumnEnglishAndMissingSettings)
{
    // A zero width hides the student number; English words and dates.
    testkit::seeded(conn(), QStringLiteral("UPDATE Dorongcot SET Dorong = 0 WHERE MaBC = 'BDLHP1' AND TT = 2"));
    testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 1 WHERE MaBC = 'BDLHP1'"));
    const QString english = sheet1(1, [this](rptBDMon &r) { return print(r); });
    EXPECT_FALSE(english.contains(QStringLiteral("M001")));
    for (const char *expected : {"Full name", "DOB", "Score", "AT", "(0.2)", "Exam", "Result", "5 Mar, 2004"})
        EXPECT_TRUE(english.contains(QLatin1String(expected))) << expected << "\n" << english.toStdString();

    // A database without the sheet's column widths prints with the default ones.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Dorongcot WHERE MaBC = 'BDLHP1'"));
    int rows = 0;
    const QString defaults = sheet1(1, [&](rptBDMon &r) { return print(r, &rows); });
    EXPECT_EQ(rows, 2);
    // The number was hidden by a zero width above; its return shows that the earlier setting does
    // not linger once the rows are gone.
    EXPECT_TRUE(defaults.contains(QStringLiteral("M001"))) << defaults.toStdString();
    // Without its settings row the sheet has no row height: it builds, showing no cell.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Baocao WHERE MaBC = 'BDLHP1'"));
    // The callback prints as well, so layout and PDF export are covered, not just setup; the text
    // and row count are ignored.
    EXPECT_NO_THROW(sheet1(1, [&](rptBDMon &r) { return print(r, &rows); }));
}

CAD_DB_TEST(GradeSheet);

} // namespace gradesheet_test
