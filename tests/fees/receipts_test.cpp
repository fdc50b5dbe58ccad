// The three receipt layouts written to PDF and read back with pdftotext, and
// the placement of their copies on the pages.
#include "FeesDb.h"

#include "fees/Payments.h"
#include "fees/rptPhieuthu.h"
#include "reports/Layout.h"
#include "reports/Render.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "testkit/Tools.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

using namespace feestest;

namespace {

const QString kReceiptSV = QStringLiteral("C23CNT01_007");

// Section and key pass through QLatin1String, so they must stay plain ASCII. The value is a
// QString and may hold Vietnamese letters.
void ini(const char *section, const char *key, const QString &value)
{
    testkit::setIni(QLatin1String(section), QLatin1String(key), value);
}

// Tops (page twips) of the labels whose caption starts with the text, page by page.
QVector<QVector<float>> topsOf(const QVector<report::Page> &pages, const QString &start)
{
    // The result has one entry for each page, empty when no label matched, so its index is the
    // page index.
    QVector<QVector<float>> out;
    for (const report::Page &p : pages) {
        QVector<float> tops;
        // The type test must come before the static_cast, because && keeps a control that is not a
        // label from being read as one.
        for (const report::PlacedControl &pc : report::placedControls(p))
            if (pc.control->type() == report::ControlType::Label
                && static_cast<const report::Label *>(pc.control)->caption.startsWith(start))
                tops << float(pc.rect.top());
        // Sorting puts the upper copy's label at index 0 and the lower one's at index 1, whatever
        // order the controls come in.
        std::sort(tops.begin(), tops.end());
        out << tops;
    }
    return out;
}

// Counts the lines with lineStyle 2 on one page, which the tests take to be the cut lines between
// copies. Solid rules of the layout are left out.
int dashedLines(const report::Page &p)
{
    int n = 0;
    for (const report::PlacedControl &pc : report::placedControls(p))
        if (pc.control->type() == report::ControlType::Line && static_cast<const report::Line *>(pc.control)->lineStyle == 2)
            ++n;
    return n;
}

// Fixture for the receipt tests: a student to print for and a set of known captions and options in
// the settings. Tests change a setting after SetUp and before they call SetupReport, so the report
// under test is set up with the new value.
class Receipts : public FeesDb {
protected:
    void SetUp() override
    {
        FeesDb::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone, so it has
        // to be checked here before rows are written to the database.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(m_dir.isValid());
        student(kReceiptSV, QStringLiteral("Trần Thị"), QStringLiteral("Bình"));
        // Two copies is the starting point for the tests. The counts of 2 in the plain receipt's
        // tests follow from this value.
        ini("OPTION", "Solienphieuthu", QStringLiteral("2"));
        ini("OPTION", "Duongkengang", QStringLiteral("1"));
        ini("PHIEUTHU", "Vitribatdau_y", QStringLiteral("0"));
        // The tests look for this title in capitals, PHIEU THU TIEN, so finding it shows both that
        // the caption was taken from the settings and that it was upper-cased.
        ini("PHIEUTHU", "lblTieude", QStringLiteral("Phieu thu tien"));
        ini("PHIEUTHU", "lblSotien", QStringLiteral("So tien:"));
        ini("PHIEUTHU", "lblNguoinop", QStringLiteral("Nguoi nop tien"));
        ini("PHIEUTHU153", "lblTieude", QStringLiteral("Bien lai thu phi"));
        ini("PHIEUTHUGTGT", "lblTongcong", QStringLiteral("Tong cong:"));
    }

    // Lays the report out, writes it to PDF and returns pdftotext's text.
    QString pdf(report::Report &r, const QString &name, QVector<report::Page> &pages)
    {
        // The caller's pages are replaced on every call, so a test that prints two reports with
        // one variable afterwards looks at the second one's pages.
        pages = report::Layout(r).run();
        const QString file = m_dir.filePath(name);
        report::exportPdf(pages, file);
        return testkit::pdfText(file);
    }

    QTemporaryDir m_dir;
};

TEST_P(Receipts, FullReceiptTwoCopiesWithAmountInWordsAndCutLine)
{
    rptPhieuthu r;
    // The last two flags switch the template and the content, which the next test turns on one at
    // a time. Here both are on, and the first flag goes with the "(Bản sao)" mark expected below.
    r.SetupReport(QStringLiteral("42"), QDate(2023, 9, 5), kReceiptSV, QStringLiteral("Học phí Hk1 2023-2024"), 1234567, true, true,
                  true);
    QVector<report::Page> pages;
    const QString text = pdf(r, QStringLiteral("full.pdf"), pages);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(text.count(QStringLiteral("1,234,567")), 2) << text.toStdString();
    // The words come from DocsoVN itself, so this checks that the amount in words reaches the
    // paper in both copies, not how the number is worded.
    EXPECT_EQ(text.count(DocsoVN(1234567)), 2);
    // The number is padded with zeros to six characters: 42 becomes 000042.
    EXPECT_EQ(text.count(QStringLiteral("Số : 000042")), 2);
    // Surname and given name are joined with a blank and upper-cased, accented letters included.
    EXPECT_EQ(text.count(QStringLiteral("TRẦN THỊ BÌNH")), 2);
    EXPECT_EQ(text.count(QStringLiteral("(Bản sao)")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("PHIEU THU TIEN")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ngày 5 tháng 9 năm 2023")));
    EXPECT_TRUE(text.contains(QStringLiteral("Lê Thị Thu")));
    EXPECT_TRUE(text.contains(QStringLiteral("CNTT 2023 A")));
    // Each copy carries the server's date and time of printing.
    static const QRegularExpression printedAt(QStringLiteral("\\b\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}\\b"));
    EXPECT_EQ(text.count(printedAt), 2) << text.toStdString();
    // The cut line follows each copy after which another would fit: the first.
    EXPECT_EQ(dashedLines(pages.at(0)), 1);
}

TEST_P(Receipts, TemplateAloneAndContentAloneWithOffset)
{
    rptPhieuthu blank;
    // With the content switched off the number, student, reason and amount can stay empty. The
    // template needs none of them.
    blank.SetupReport({}, QDate(2023, 9, 5), {}, {}, 0, false, true, false);
    QVector<report::Page> pages;
    QString text = pdf(blank, QStringLiteral("template.pdf"), pages);
    // Header, title and signature captions; the field captions belong to the content.
    EXPECT_EQ(text.count(QStringLiteral("PHIEU THU TIEN")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Nguoi nop tien")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("So tien:")));
    EXPECT_FALSE(text.contains(QStringLiteral("Số : ")));
    // The cut line belongs to the template: it is drawn here, and the content printed alone below
    // has none.
    EXPECT_EQ(dashedLines(pages.at(0)), 1);

    // The offset is changed after the blank form has been printed, so it applies to the second
    // report alone.
    ini("PHIEUTHU", "Vitribatdau_y", QStringLiteral("500"));
    rptPhieuthu content;
    content.SetupReport(QStringLiteral("1234567"), QDate(2023, 9, 5), kReceiptSV, QStringLiteral("Phí ký túc xá"), 1500000, false,
                        false, true);
    text = pdf(content, QStringLiteral("content.pdf"), pages);
    EXPECT_EQ(text.count(QStringLiteral("1,500,000")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Số : 234567")), 2); // the last six characters
    EXPECT_EQ(text.count(QStringLiteral("So tien:")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("Nguoi nop tien")));
    EXPECT_FALSE(text.contains(QStringLiteral("PHIEU THU TIEN")));
    EXPECT_EQ(dashedLines(pages.at(0)), 0);
    // The first copy begins at the offset below the top margin.
    const float top = content.pageSettings.topMargin;
    // Guards the at(0).at(0) on the next line, which would run past the end of an empty list if
    // the label were absent.
    ASSERT_FALSE(topsOf(pages, QStringLiteral("Số : ")).at(0).isEmpty());
    // 500 is the offset just set and 1590 is how far the number label lies below the top of its
    // copy. The tolerance of one twip takes up float rounding.
    EXPECT_NEAR(topsOf(pages, QStringLiteral("Số : ")).at(0).at(0), top + 500 + 1590, 1);
}

TEST_P(Receipts, FourCopiesOnA4NeverOverlap)
{
    // Replaces the fixture's two copies, and has to be set before SetupReport is called.
    ini("OPTION", "Solienphieuthu", QStringLiteral("4"));
    rptPhieuthu r;
    r.SetupReport(QStringLiteral("7"), QDate(2024, 1, 15), kReceiptSV, QStringLiteral("Học phí"), 5000000, false, true, true);
    QVector<report::Page> pages;
    const QString text = pdf(r, QStringLiteral("four.pdf"), pages);
    EXPECT_EQ(text.count(QStringLiteral("5,000,000")), 4);
    EXPECT_EQ(text.count(QStringLiteral("Số : 000007")), 4);
    // The loop below indexes both pages, so a wrong page count must end the test here. Four copies
    // go two to a page.
    ASSERT_EQ(pages.size(), 2);
    const auto tops = topsOf(pages, QStringLiteral("Số : "));
    const float bottom = r.paperHeight() - r.pageSettings.bottomMargin;
    for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(tops.at(p).size(), 2) << "page " << p + 1;
        // A copy is 7290 twips high. Number labels sit at the same place in their copies, so
        // labels at least that far apart mean copies that do not overlap.
        EXPECT_GE(tops.at(p).at(1) - tops.at(p).at(0), 7290);
        // The whole of the second copy is on its page.
        EXPECT_LE(tops.at(p).at(1) - 1590 + 7290, bottom + 1);
    }
    // The second page starts like the first.
    EXPECT_NEAR(tops.at(1).at(0), tops.at(0).at(0), 1);
}

TEST_P(Receipts, OfficialReceiptOneCopyPerNamedRow)
{
    // This layout takes its copies from the table's rows, not from Solienphieuthu: three rows give
    // three copies although the fixture's setting is 2.
    for (const char *name : {"Liên 1: Lưu", "Liên 2: Giao người nộp", "Liên 3: Nội bộ"})
        row("Lienphieuthu", {{"Lienphieuthu", QString::fromUtf8(name)}});
    rptPhieuthu153 r;
    r.SetupReport(QStringLiteral("Học phí"), QStringLiteral("Tiền mặt"), QStringLiteral("42"), QDate(2023, 9, 5), kReceiptSV,
                  QStringLiteral("Học phí Hk1 2023-2024"), 3210000, false, true, true);
    QVector<report::Page> pages;
    const QString text = pdf(r, QStringLiteral("official.pdf"), pages);
    EXPECT_EQ(pages.size(), 2);
    // The names are stored without brackets and printed inside them.
    for (const char *name : {"(Liên 1: Lưu)", "(Liên 2: Giao người nộp)", "(Liên 3: Nội bộ)"})
        EXPECT_EQ(text.count(QString::fromUtf8(name)), 1) << name;
    EXPECT_EQ(text.count(QStringLiteral("3,210,000")), 3);
    EXPECT_EQ(text.count(DocsoVN(3210000)), 3);
    // The number is padded to seven characters on this layout, one more than on the plain receipt:
    // 42 becomes 0000042.
    EXPECT_EQ(text.count(QStringLiteral("Số : 0000042")), 3);
    // A copy cut by no page: the next page shows none of the last one's text.
    EXPECT_EQ(text.count(QStringLiteral("CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM")), 3) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("BIEN LAI THU PHI")), 3);
    EXPECT_TRUE(text.contains(QStringLiteral("Mẫu số: 01BLP2-001")));

    // A copy row without a name stops the print with a message.
    row("Lienphieuthu", {{"Lienphieuthu", QVariant()}});
    rptPhieuthu153 bad;
    // The error comes out of SetupReport, before anything is laid out or written.
    EXPECT_THROW(bad.SetupReport({}, {}, {}, QDate(2023, 9, 5), kReceiptSV, {}, 1, false, true, true), db::DbError);
}

TEST_P(Receipts, VatReceiptAddsUp)
{
    for (const char *name : {"Liên 1", "Liên 2"})
        row("LienPhieuthuGTGT", {{"Lien", QString::fromUtf8(name)}});
    // Twelve digits, more than the ten boxes hold: box 1 gets the first digit, 1, box 10 gets the
    // tenth, 0, and the last two digits, 12, are not placed in a box.
    ini("DONVI", "MST", QStringLiteral("123456789012"));
    modHocphi::Payment p;
    p.maSV = kReceiptSV;
    p.person = shownStudent(kReceiptSV);
    p.maHK = QStringLiteral("000");
    p.maKT = QStringLiteral("KTX");
    // Chosen so that 10 % falls on a half: 123,456.5. Rounding halves up would give 123,457 and a
    // total of 1,358,022, which the checks below would catch.
    p.sotien = 1234565;
    p.thue = 10;
    p.maLPT = QStringLiteral("GT");
    p.ngaynop = QDate(2023, 10, 2);
    p.lydo = QStringLiteral("Phí ký túc xá");
    // The payment must be stored first, because the report is given a key and not the amounts. The
    // returned copy supplies p.lan, the last part of that key.
    p = modHocphi::addPayment(p, {QStringLiteral("Thu khoản khác"), QStringLiteral("Thu mới"), {}});
    // Counted after the payment is added, so whatever that step logs is not mistaken for the entry
    // made by the print.
    const int logged = count(QStringLiteral("SELECT count(*) FROM Nhatky"));

    rptPhieuthuGTGT r;
    r.SetupReport(kReceiptSV, QStringLiteral("000"), p.lan, true);
    QVector<report::Page> pages;
    const QString text = pdf(r, QStringLiteral("vat.pdf"), pages);
    ASSERT_EQ(pages.size(), 2);
    // 1,234,565 + 123,456 (123,456.5 to even) = 1,358,021 in figures and in words.
    EXPECT_EQ(text.count(QStringLiteral("1,234,565")), 4) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("123,456")), 2);
    EXPECT_EQ(text.count(QStringLiteral("1,358,021")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Số tiền viết bằng chữ: ") + DocsoVN(1358021)), 2);
    EXPECT_EQ(text.count(QStringLiteral("Số: 0000001")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Ký hiệu: QC/23T")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Liên 1 (bản sao)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Liên 2 (bản sao)")));
    // Either letter case of the caption is accepted, since this check is about the caption coming
    // from the settings.
    EXPECT_TRUE(text.contains(QStringLiteral("TONG CONG:")) || text.contains(QStringLiteral("Tong cong:")));
    // One print makes one log entry, although two copies come out.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), logged + 1);
    // The first ten characters of the tax code go one to a box.
    EXPECT_EQ(r.detail().label(QStringLiteral("fldMSTthu10"))->caption, QStringLiteral("0"));
    EXPECT_EQ(r.detail().label(QStringLiteral("fldMSTthu1"))->caption, QStringLiteral("1"));
}

TEST_P(Receipts, RendererPrintsAReceiptByName)
{
    ASSERT_TRUE(QFile::exists(testkit::toolPath(QStringLiteral("cadmostel-render")))) << "build cadmostel-render first";
    QTemporaryDir home;
    // The renderer is a separate process, so it has to find its settings in files under this home
    // directory.
    testkit::writeWorkstation(home.path(), settings());
    row("Rights", {{"MaUser", QStringLiteral("thuquy")}, {"MaND", QStringLiteral("BC_BLAI")}, {"Ok", 1}});
    const QString out = home.filePath(QStringLiteral("r.pdf"));
    // Arguments travel as text. The day comes first in the date, and the amount keeps its
    // thousands commas, so the tool must turn 2,500,000 back into a number before it can print it
    // in words.
    const testkit::ToolRun run = testkit::runTool(
        QStringLiteral("cadmostel-render"),
        {QStringLiteral("--home"), home.path(), QStringLiteral("--user"), QStringLiteral("thuquy"), QStringLiteral("--show"),
         QStringLiteral("ShowRptPhieuthu"), QStringLiteral("--arg"), QStringLiteral("SoCT=315"), QStringLiteral("--arg"),
         QStringLiteral("Ngay=05/09/2023"), QStringLiteral("--arg"), QStringLiteral("MaSV=") + kReceiptSV, QStringLiteral("--arg"),
         QStringLiteral("Sotien=2,500,000"), QStringLiteral("--out"), out});
    // The exit code is checked before the PDF is opened, so a failed run shows the tool's own
    // output instead of a missing file.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    const QString text = testkit::pdfText(out);
    EXPECT_EQ(text.count(QStringLiteral("2,500,000")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Số : 000315")), 2);
    EXPECT_EQ(text.count(DocsoVN(2500000)), 2);
}

CAD_DB_TEST(Receipts);

} // namespace
