// Page set-up from the report settings and the section builders.
#include "ReportFixture.h"

#include "reports/PaperSizes.h"
#include "reports/ReportBuilders.h"

#include <QTemporaryDir>

using namespace reporttest;

namespace {

// Checks how a stored settings row becomes a report's page, and how the builder functions put
// labels, lines, boxes and pictures into its sections. The set-up tests write a row under a code
// with addBaocao and then call SetupPage with that code, so the row must exist first unless its
// absence is the point. The later tests need no row: they fill a Report by hand, run the title
// stretching or the builders on it, and read back the control positions, section counts and
// returned pointers.
class PageSetup : public ReportDbTest {};

TEST_P(PageSetup, PaperOrientationAndMargins)
{
    struct Case {
        const char *code;
        QVariantMap values;
        int orientation, paper;
        float width, height, left, right, top, bottom;
    };
    // Sizes and margins are expected in twips. Margins a case leaves out come out as 10 mm,
    // 567.0959. Landscape swaps the sides of the same paper 9, and a null Horizontal counts as
    // portrait. Paper 255 takes its size from Width and Height through the mm factor: 210 *
    // 56.709591 = 11909.014, not the fixed 11906 of paper 9.
    const Case cases[] = {
        // Margins in mm become twips by 1440 / 25.39253, not 1440 / 25.4.
        {"M1", {{"Letrai", 10}, {"Lephai", 20}, {"Letren", 25.4}, {"Leduoi", 0}},
         1, 9, 11906, 16838, 567.0959f, 1134.1918f, 1440.4236f, 0},
        {"L1", {{"Horizontal", 1}}, 2, 9, 16838, 11906, 567.0959f, 567.0959f, 567.0959f, 567.0959f},
        {"C1", {{"MaKG", 255}, {"Width", 210}, {"Height", 297}},
         1, 255, 11909.014f, 16842.748f, 567.0959f, 567.0959f, 567.0959f, 567.0959f},
        {"H1", {{"Horizontal", QVariant()}, {"MaKG", 8}}, 1, 8, 16838, 23811, 567.0959f, 567.0959f, 567.0959f, 567.0959f},
    };
    for (const Case &c : cases) {
        addBaocao(conn(), QLatin1String(c.code), c.values);
        report::Report r;
        SetupPage(r, QLatin1String(c.code));
        const report::PageSettings &ps = r.pageSettings;
        EXPECT_EQ(ps.orientation, c.orientation) << c.code;
        EXPECT_EQ(ps.paperSize, c.paper) << c.code;
        // At 16842 neighbouring floats lie about 0.002 apart, so the paper sizes need a wider
        // tolerance than the margins.
        EXPECT_NEAR(r.paperWidth(), c.width, 0.01) << c.code;
        EXPECT_NEAR(r.paperHeight(), c.height, 0.01) << c.code;
        EXPECT_NEAR(ps.leftMargin, c.left, 0.001) << c.code;
        EXPECT_NEAR(ps.rightMargin, c.right, 0.001) << c.code;
        EXPECT_NEAR(ps.topMargin, c.top, 0.001) << c.code;
        EXPECT_NEAR(ps.bottomMargin, c.bottom, 0.001) << c.code;
        // Print width is what the side margins leave: for M1, 11906 - 567.0959 - 1134.1918 =
        // 10204.7123.
        EXPECT_NEAR(r.printWidth, c.width - c.left - c.right, 0.01) << c.code;
    }
    EXPECT_FLOAT_EQ(report::kTwipsPerMm, 56.709591f);
}

TEST_P(PageSetup, MissingRowOrValue)
{
    // No row: portrait A4 with the designer's margins.
    report::Report r;
    // Start from values other than the expected 1 and 9, so the checks show that SetupPage
    // overwrites them while it keeps the margins.
    r.pageSettings.orientation = 2;
    r.pageSettings.paperSize = 8;
    r.pageSettings.leftMargin = 700;
    r.pageSettings.rightMargin = 500;
    SetupPage(r, QStringLiteral("NONE"));
    EXPECT_EQ(r.pageSettings.orientation, 1);
    EXPECT_EQ(r.pageSettings.paperSize, 9);
    EXPECT_FLOAT_EQ(r.pageSettings.leftMargin, 700);
    // The print width is still worked out without a row, from the margins kept: 700 + 500 = 1200.
    EXPECT_FLOAT_EQ(r.printWidth, 11906 - 1200);
    // A row without a margin cannot be laid out: a clear error, not a zero margin.
    addBaocao(conn(), QStringLiteral("NOMARGIN"), {{QStringLiteral("Letrai"), QVariant()}});
    try {
        SetupPage(r, QStringLiteral("NOMARGIN"));
        FAIL() << "no error";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Letrai"))) << e.text().toStdString();
    }
}

TEST_P(PageSetup, TitleLabelsSpanThePage)
{
    report::Report r;
    r.pageSettings.paperSize = report::PageSettings::CustomPaper;
    r.pageSettings.paperWidth = 11909;
    r.pageSettings.leftMargin = 1000;
    r.pageSettings.rightMargin = 800;
    const auto label = [&](const char *tag, float left) {
        report::Label *l = AddRptLabel(r, left, 0, 500, 300, QStringLiteral("t"), QStringLiteral("Arial"), false, false,
                                       false, 10, 0, 0, QString(), 0, 0, 0, 0, QStringLiteral("Detail"));
        l->tag = QLatin1String(tag);
        return l;
    };
    report::Label *title = label("tde", 300), *hs = label("hs", 700), *other = label("", 900);
    // Positions count from the left margin, so -1000 puts the title at the paper's edge; its width
    // is the paper's 11909 plus 200.
    KeoTieudeRpt(r);
    EXPECT_EQ(title->left, -1000);
    EXPECT_EQ(title->width, 12109);
    EXPECT_EQ(hs->left, 700); // paper of 11909 twips: no shift
    EXPECT_EQ(other->left, 900);
    // The paper grows by 1000 twips and the "hs" label moves by half of that, 700 + 500 = 1200.
    r.pageSettings.paperWidth = 12909;
    KeoTieudeRpt(r);
    EXPECT_EQ(hs->left, 1200);
    EXPECT_EQ(title->width, 13109);
}

TEST_P(PageSetup, Builders)
{
    report::Report r;
    r.addGroup();
    // Labels: only the four sections, names compared exactly; a zero size stays hidden.
    EXPECT_NE(AddRptLabel(r, 0, 0, 100, 100, QStringLiteral("a"), QStringLiteral("Arial"), false, false, false, 10, 0,
                          0, QString(), 0, 0, 0, 0, QStringLiteral("Detail")),
              nullptr);
    EXPECT_EQ(AddRptLabel(r, 0, 0, 100, 100, QStringLiteral("a"), QStringLiteral("Arial"), false, false, false, 10, 0,
                          0, QString(), 0, 0, 0, 0, QStringLiteral("detail")),
              nullptr);
    EXPECT_EQ(AddRptLabel(r, 0, 0, 100, 100, QStringLiteral("a"), QStringLiteral("Arial"), false, false, false, 10, 0,
                          0, QString(), 0, 0, 0, 0, QStringLiteral("PageFooter")),
              nullptr);
    report::Label *hidden = AddLabelReportFooter(r, 10, 20, 0, 300, QStringLiteral("x"), QStringLiteral("Times New Roman"),
                                                 true, true, true, 12, 2, 1, QStringLiteral("NDKHAC"), 1, 7, 0, 1);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->visible);
    EXPECT_TRUE(hidden->wordWrap);
    EXPECT_EQ(hidden->formatKey, QStringLiteral("NDKHAC"));
    EXPECT_EQ(hidden->borderRight, 7);
    // The refused labels left nothing behind: only the first one is in the section.
    EXPECT_EQ(r.detail().count(), 1);
    EXPECT_EQ(r.reportFooter().count(), 1);

    // Lines reach the group sections too.
    EXPECT_NE(AddLineGHeader(r, 0, 0, 10, 0), nullptr);
    EXPECT_NE(AddLineGFooter(r, 0, 0, 10, 0), nullptr);
    EXPECT_EQ(AddRptLine(r, 0, 0, 10, 0, 1, 1, QStringLiteral("PageFooter")), nullptr);

    // A box is four lines: top, right, bottom, left.
    report::Report box;
    // The arguments are two opposite corners, not a corner and a size. A separate report keeps the
    // count free of the controls added above.
    AddBoxDetail(box, 100, 200, 1100, 700, 1, 1);
    ASSERT_EQ(box.detail().count(), 4);
    const float expected[4][4] = {{100, 200, 1100, 200}, {1100, 200, 1100, 700}, {1100, 700, 100, 700}, {100, 700, 100, 200}};
    for (int i = 0; i < 4; ++i) {
        const auto *l = static_cast<const report::Line *>(box.detail().at(i));
        EXPECT_EQ(QVector<float>({l->x1, l->y1, l->x2, l->y2}),
                  QVector<float>({expected[i][0], expected[i][1], expected[i][2], expected[i][3]}));
    }

    // Pictures: a path of blanks is trimmed and leaves the box blank; a file loads.
    QString blanks = QStringLiteral("   ");
    // The path is trimmed in the caller's own string, so it has to be a named variable and is
    // empty afterwards.
    report::Image *blank = AddImageDetail(r, 0, 0, 700, 700, blanks);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blanks, QString());
    EXPECT_TRUE(blank->picture.isNull());
    QTemporaryDir dir;
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QString path = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(path));
    // Blanks at both ends would spoil the file name, so loading proves the trimming too.
    path = QStringLiteral(" ") + path + QStringLiteral(" ");
    report::Image *img = AddImageReportHeader(r, 0, 0, 700, 700, path);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->picture.size(), QSize(20, 10));
    QString missing = dir.filePath(QStringLiteral("none.png"));
    // A file that does not exist still gives an image; only an unsupported section returns null.
    EXPECT_NE(AddRptImage(r, 0, 0, 700, 700, missing, QStringLiteral("gHeader")), nullptr);
    EXPECT_EQ(AddRptImage(r, 0, 0, 700, 700, missing, QStringLiteral("PageHeader")), nullptr);
}

CAD_DB_TEST(PageSetup);

} // namespace
