// The roll-call sheets of two sections as one PDF, read back with pdftotext:
// each sheet numbers its students from 1 in enrolment order, prints the
// section's titles and headings and the spare blank rows; both engines.
#include "attendance/rptDSDDanh.h"

#include "reports/Layout.h"
#include "reports/Render.h"
#include "reports/ShowReport.h"
#include "shared/Globals.h"
#include "testkit/Guard.h"
#include "testkit/ServicesDb.h"
#include "testkit/Tools.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace sheet_test {

// The fixture seeds two sections of one course, with three and two students, and offers the whole
// way from section code to readable text: print builds and exports the sheets, and numbered
// reduces the text to its table rows.
class RollCall : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        testkit::ServicesDb::SetUp();
        if (HasFatalFailure())
            return;
        // The option for spare rows is a global that the tests change, so its value is kept here
        // and put back in TearDown.
        m_rowAdds = gRowAdds;
        row("Lop", {{"MaL", QStringLiteral("C12AAA01")}, {"Tenlop", QStringLiteral("Kế toán 12")}});
        row("Hocphan", {{"MaHP", QStringLiteral("1001")}, {"Hocphan", QStringLiteral("Kinh tế vi mô")}});
        row("Giaovien", {{"MaGV", QStringLiteral("KT_001")}, {"Hoten", QStringLiteral("Phạm Thu Hà")}});
        row("LopHP", {{"MaLHP", QStringLiteral("121KT_100101")}, {"MaHK", QStringLiteral("121")}, {"MaHP", QStringLiteral("1001")},
                      {"MaGV", QStringLiteral("KT_001")}, {"Tenlop", QStringLiteral("KTVM 01")}});
        row("LopHP", {{"MaLHP", QStringLiteral("121KT_100102")}, {"MaHK", QStringLiteral("121")}, {"MaHP", QStringLiteral("1001")},
                      {"Tenlop", QStringLiteral("KTVM 02")}});
        // The order in the section (tt) differs from the order of the codes: Bình is first
        // although An has the lower code. A sheet sorted by student code would fail. Cúc has no
        // Maso, to test an empty number cell.
        const struct {
            const char *sv, *maso, *ten, *section;
            int tt;
        } students[] = {{"C12AAA01_001", "SV101", "An", "121KT_100101", 2}, {"C12AAA01_002", "SV102", "Bình", "121KT_100101", 1},
                        {"C12AAA01_003", nullptr, "Cúc", "121KT_100101", 3}, {"C12AAA01_004", "SV104", "Dũng", "121KT_100102", 1},
                        {"C12AAA01_005", "SV105", "Em", "121KT_100102", 2}};
        for (const auto &s : students) {
            row("Sinhvien", {{"MaSV", QLatin1String(s.sv)}, {"MaL", QStringLiteral("C12AAA01")},
                             {"Maso", s.maso ? QVariant(QLatin1String(s.maso)) : QVariant()}, {"Holot", QStringLiteral("Lê")},
                             {"Ten", QString::fromUtf8(s.ten)}, {"Ngaysinh", QDateTime(QDate(1994, 3, 5), QTime())}});
            row("SinhvienLopHP", {{"MaSV", QLatin1String(s.sv)}, {"MaLHP", QLatin1String(s.section)}, {"TT", s.tt}});
        }
    }
    void TearDown() override
    {
        // googletest calls TearDown even when SetUp failed. If SetUp left before saving the
        // option, the initial value of m_rowAdds is what gets written back.
        gRowAdds = m_rowAdds;
        testkit::ServicesDb::TearDown();
    }
    // The sheets of the sections, in this order, as one PDF's text.
    QString print(const QStringList &sections, int *sheetRows = nullptr)
    {
        // The report is looked up by its routine name instead of being constructed directly, so
        // the registration and its right code are tested along the way.
        const report::ShowRoutineEntry *e = report::findShowRoutine(QStringLiteral("ShowRptDSDDanh"));
        EXPECT_NE(e, nullptr);
        // A fatal assertion cannot be used in a function that returns a value, so the missing
        // entry is reported above and the function leaves here before using the pointer.
        if (!e)
            return {};
        EXPECT_EQ(e->rightCode, QStringLiteral("BC_DSDDA"));
        QVector<report::Page> pages;
        // Each section gets its own report and layout run, and the pages are appended in the order
        // asked for. This is why row numbers must start again at 1 within a single PDF.
        for (const QString &s : sections) {
            report::PreparedReport p = e->make({{QStringLiteral("MaLHP"), s}});
            pages += report::Layout(*p.report).run();
            if (sheetRows)
                *sheetRows = p.report->detail().count();
        }
        const QString file = m_dir.filePath(QStringLiteral("dsdda.pdf"));
        report::exportPdf(pages, file);
        // The layout option makes pdftotext keep the cells of a table row on one text line, which
        // numbered relies on.
        return testkit::pdfText(file, {QStringLiteral("-layout")});
    }
    // The text lines that begin with a row number.
    static QStringList numbered(const QString &text)
    {
        QStringList out;
        // A line counts when it starts with digits followed by a space, with or without
        // indentation. Runs of blanks between columns are then reduced to one, so "  1   SV102
        // Lê" becomes "1 SV102 Lê". Other text starting with a number would match too, so callers
        // check a minimum size and the start of each line.
        static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+(.*)$"));
        for (const QString &l : text.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = line.match(l);
            if (m.hasMatch())
                out << m.captured(1) + QLatin1Char(' ') + m.captured(2).simplified();
        }
        return out;
    }

    // The initial value matters only when SetUp stops early, because TearDown writes it back
    // regardless.
    int m_rowAdds = 2;
    // The directory belongs to the fixture object, which googletest creates anew for each test, so
    // the fixed file name cannot clash between tests. It is removed with the fixture.
    QTemporaryDir m_dir;
};

TEST_P(RollCall, TwoSectionsEachNumberedFromOne)
{
    gRowAdds = 2;
    const QString text = print({QStringLiteral("121KT_100101"), QStringLiteral("121KT_100102")});
    EXPECT_TRUE(text.contains(QStringLiteral("DANH SÁCH ĐIỂM DANH"))) << text.toStdString();
    // Titles are printed in capitals although the names are stored in mixed case.
    EXPECT_TRUE(text.contains(QStringLiteral("LỚP: KTVM 01, HỌC PHẦN: KINH TẾ VI MÔ")));
    EXPECT_TRUE(text.contains(QStringLiteral("HỌC KỲ: 1 (2012-2013), GIÁO VIÊN: PHẠM THU HÀ")));
    EXPECT_TRUE(text.contains(QStringLiteral("LỚP: KTVM 02, HỌC PHẦN: KINH TẾ VI MÔ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Các lần điểm danh")));
    EXPECT_TRUE(text.contains(QStringLiteral("_/_")));
    EXPECT_TRUE(text.contains(QStringLiteral("VM")));
    const QStringList rows = numbered(text);
    // Enrolment order; the student without a number keeps his row number.
    ASSERT_GE(rows.size(), 5) << text.toStdString();
    // Index 0 to 2 belong to the first section and 3 to 4 to the second. This holds only because
    // the two spare rows after Cúc carry no number; otherwise they would come before Dũng.
    EXPECT_TRUE(rows.at(0).startsWith(QStringLiteral("1 SV102 Lê Bình 05/03/1994 Kế toán 12"))) << rows.at(0).toStdString();
    EXPECT_TRUE(rows.at(1).startsWith(QStringLiteral("2 SV101 Lê An"))) << rows.at(1).toStdString();
    // With no Maso the name follows the row number directly once the blanks are reduced.
    EXPECT_TRUE(rows.at(2).startsWith(QStringLiteral("3 Lê Cúc"))) << rows.at(2).toStdString();
    EXPECT_TRUE(rows.at(3).startsWith(QStringLiteral("1 SV104 Lê Dũng"))) << rows.at(3).toStdString();
    EXPECT_TRUE(rows.at(4).startsWith(QStringLiteral("2 SV105 Lê Em"))) << rows.at(4).toStdString();
    // The log entry carries the title of the sheet, and printing the second section must leave
    // exactly one.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Ghichu = ?"),
                    {QStringLiteral("LỚP: KTVM 02, HỌC PHẦN: KINH TẾ VI MÔ")}),
              1);
}

TEST_P(RollCall, SpareRowsFollowTheStudentsUpToTheOptionAndTheTableFitsThePaper)
{
    // Five students in the whole table: never more spare rows than that.
    const struct {
        int rowAdds;
        int detailRows; // students of the section + spare rows
    } cases[] = {{0, 3}, {2, 5}, {9, 8}};
    // The section has three students, so the rows expected are 3 + 0, 3 + 2 and 3 + 5. In the last
    // case nine spare rows are asked for but the five students of both sections are the limit;
    // limiting by the section's own three would give 6.
    for (const auto &c : cases) {
        gRowAdds = c.rowAdds;
        rptDSDDanh r;
        // The option is set before the report is set up, and each case uses a new report object,
        // so no rows carry over from the previous case.
        r.SetupReport(QStringLiteral("121KT_100101"));
        const QVector<report::Page> pages = report::Layout(r).run();
        int printed = 0;
        // Each printed row, whether student or spare, is one detail band, so they are added up
        // over all pages.
        for (const report::Page &p : pages)
            for (const report::PlacedBand &b : p.bands)
                printed += b.kind == report::SectionKind::Detail ? 1 : 0;
        EXPECT_EQ(printed, c.detailRows) << c.rowAdds;
        // Every heading and cell lies within the paper's print width.
        for (int i = 0; i < r.pageHeader().count(); ++i) {
            // Each item of the page header has to be a Label, since its left edge and width are
            // measured. The half unit on either side allows for rounding in the float positions.
            const auto *l = dynamic_cast<const report::Label *>(r.pageHeader().at(i));
            ASSERT_NE(l, nullptr);
            EXPECT_GE(l->left, -0.5f);
            EXPECT_LE(l->left + l->width, r.printWidth + 0.5f);
        }
    }
}

TEST_P(RollCall, EnglishHeadingsAndDates)
{
    gRowAdds = 0;
    // The language is a setting stored with the report in the database, so it has to be changed
    // before print builds the sheet.
    testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 1 WHERE MaBC = 'DSDDA'"));
    const QString text = print({QStringLiteral("121KT_100102")});
    // This global also outlives the test. It is reset before the checks because a failed ASSERT
    // below would leave the function early.
    gTiengViet = true;
    for (const char *heading : {"No", "ID", "Full name", "DOB", "Class", "Times roll", "Total", "Note", "Abs", "Pres", "_/_"})
        EXPECT_TRUE(text.contains(QLatin1String(heading))) << heading;
    // Only the fixed wording changes language; the names of section and course are printed as
    // stored.
    EXPECT_TRUE(text.contains(QStringLiteral("CLASS: KTVM 02, SUBJECT: KINH TẾ VI MÔ"))) << text.toStdString();
    const QStringList rows = numbered(text);
    ASSERT_GE(rows.size(), 2) << text.toStdString();
    // The English sheet also changes the date format: 05/03/1994 on the Vietnamese one is 5 Mar,
    // 1994 here.
    EXPECT_TRUE(rows.at(0).startsWith(QStringLiteral("1 SV104 Lê Dũng 5 Mar, 1994"))) << rows.at(0).toStdString();
    EXPECT_TRUE(rows.at(1).startsWith(QStringLiteral("2 SV105 Lê Em 5 Mar, 1994"))) << rows.at(1).toStdString();
}

CAD_DB_TEST(RollCall);

} // namespace sheet_test
