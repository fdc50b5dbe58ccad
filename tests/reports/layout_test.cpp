// Pagination on rows of numbers: where each printing of a section lands.
#include "reports/Layout.h"
#include "reports/PaperSizes.h"

#include <gtest/gtest.h>
#include <random>

using namespace report;

namespace {

// A table report: n rows of a given height, each row a label with its number.
class RowsReport : public Report {
public:
    // The single cell label is as high as the row, so the detail band neither grows nor leaves a
    // gap, and positions can be worked out by multiplying the row height.
    RowsReport(int rows, float rowHeight) : m_rows(rows)
    {
        pageSettings.leftMargin = pageSettings.rightMargin = 1000;
        pageSettings.topMargin = pageSettings.bottomMargin = 1000;
        detail().height = rowHeight;
        m_cell = detail().addLabel();
        m_cell->width = 2000;
        m_cell->height = rowHeight;
    }
    // Row numbers start at 1 because the counter is raised before it is written. At the end the
    // caption is left alone, so it still shows the last row while the closing footers are
    // formatted.
    void FetchData(bool &eof) override
    {
        eof = m_next >= m_rows;
        if (!eof)
            m_cell->caption = QString::number(++m_next);
    }
    // The section and its label get the same height, so the heading takes exactly that much room.
    // The label is returned for tests that then move or resize it; the page header still owns it.
    Label *heading(float height)
    {
        pageHeader().height = height;
        Label *l = pageHeader().addLabel();
        l->caption = QStringLiteral("Heading");
        l->width = 3000;
        l->height = height;
        return l;
    }

private:
    int m_rows;
    // Nothing sets this back, so one RowsReport delivers its rows for a single layout run. Tests
    // build a new one for each case.
    int m_next = 0;
    Label *m_cell;
};

// The result points into the page's own band list, in the order of placing, so the page must
// outlive it and stay unchanged.
QVector<const PlacedBand *> bandsOf(const Page &p, SectionKind kind)
{
    QVector<const PlacedBand *> out;
    for (const PlacedBand &b : p.bands)
        if (b.kind == kind)
            out << &b;
    return out;
}

// The report has one cell label that is rewritten for every row, so this works only because each
// placed band holds its own copy of the controls. The cast relies on the first control being that
// label.
QStringList rowCaptions(const Page &p)
{
    QStringList out;
    for (const PlacedBand *b : bandsOf(p, SectionKind::Detail))
        out << static_cast<const Label &>(*b->content->controls.at(0)).caption;
    return out;
}

TEST(Layout, RowsPerPageWithRepeatedHeadings)
{
    RowsReport r(100, 300);
    r.reportHeader().height = 2000;
    r.heading(500);
    r.pageFooter().height = 400;
    const QVector<Page> pages = Layout(r).run();
    // Page 1: report header 1000..3000, heading to 3500, rows to 16838 - 1000 - 400.
    // Later pages: heading 1000..1500, rows below it.
    const int first = int((16838 - 1000 - 400 - 3500) / 300);
    // Only whole rows count, so the division is cut down: 11938 / 300 = 39.8 gives 39 on the first
    // page, and 13938 / 300 = 46.5 gives 46 on a later one.
    const int later = int((16838 - 1000 - 400 - 1500) / 300);
    ASSERT_EQ(first, 39);
    ASSERT_EQ(later, 46);
    ASSERT_EQ(pages.size(), 3);
    // The third page takes what is left: 100 - 39 - 46 = 15 rows.
    const int expected[] = {first, later, 100 - first - later};
    // The number runs on across the pages, so a row lost or printed twice at a page break would
    // show.
    int row = 0;
    for (int i = 0; i < pages.size(); ++i) {
        const Page &p = pages.at(i);
        EXPECT_EQ(p.number, i + 1);
        EXPECT_FLOAT_EQ(p.width, 11906);
        EXPECT_FLOAT_EQ(p.height, 16838);
        const auto headings = bandsOf(p, SectionKind::PageHeader);
        ASSERT_EQ(headings.size(), 1) << "page " << i + 1;
        EXPECT_FLOAT_EQ(headings.at(0)->y, i == 0 ? 3000 : 1000);
        const auto footers = bandsOf(p, SectionKind::PageFooter);
        ASSERT_EQ(footers.size(), 1);
        // The footer is fixed to the bottom margin and does not follow the rows: on page 3 the
        // rows end at 6000, but it still starts at 15438.
        EXPECT_FLOAT_EQ(footers.at(0)->y, 16838 - 1000 - 400);
        EXPECT_EQ(bandsOf(p, SectionKind::ReportHeader).size(), i == 0 ? 1 : 0);
        const QStringList rows = rowCaptions(p);
        ASSERT_EQ(rows.size(), expected[i]) << "page " << i + 1;
        for (const QString &caption : rows)
            EXPECT_EQ(caption, QString::number(++row));
        // Rows follow the heading without gaps, and the last one ends above the footer.
        const auto details = bandsOf(p, SectionKind::Detail);
        EXPECT_FLOAT_EQ(details.first()->y, headings.at(0)->y + 500);
        EXPECT_LE(details.last()->y + 300, footers.at(0)->y + 0.01f);
        EXPECT_EQ(findLabels(p, QStringLiteral("Heading")).size(), 1);
    }
}

TEST(Layout, TallBandIsCutAtThePrintableHeight)
{
    // A document built in one detail band, three pages long, with a label just past each cut.
    Report r;
    r.pageSettings.topMargin = r.pageSettings.bottomMargin = 1000;
    const float printable = 16838 - 2000;
    // With 14838 printable twips per page, 40000 makes two full slices and a rest of 10324, hence
    // three pages.
    r.detail().height = 40000;
    for (int i = 0; i < 3; ++i) {
        Label *l = r.detail().addLabel();
        l->caption = QStringLiteral("Part %1").arg(i + 1);
        // The labels lie at 100, 14938 and 29776 in the band, each 100 below the start of its
        // slice.
        l->top = i * printable + 100;
        l->width = 3000;
        l->height = 300;
    }
    const QVector<Page> pages = Layout(r).run();
    ASSERT_EQ(pages.size(), 3);
    const float slices[][2] = {{0, printable}, {printable, printable}, {2 * printable, 40000 - 2 * printable}};
    for (int i = 0; i < 3; ++i) {
        const auto d = bandsOf(pages.at(i), SectionKind::Detail);
        ASSERT_EQ(d.size(), 1);
        EXPECT_FLOAT_EQ(d.at(0)->y, 1000);
        EXPECT_FLOAT_EQ(d.at(0)->sliceTop, slices[i][0]);
        EXPECT_FLOAT_EQ(d.at(0)->height, slices[i][1]);
        const auto part = findLabels(pages.at(i), QStringLiteral("Part %1").arg(i + 1));
        ASSERT_EQ(part.size(), 1) << "page " << i + 1;
        // The slice's start is taken off and the top margin added, for example 14938 - 14838 +
        // 1000 = 1100, so each part appears at the same height on its page.
        EXPECT_FLOAT_EQ(float(part.at(0).rect.top()), 1100);
        // The other parts lie outside this page's slice.
        EXPECT_EQ(placedControls(pages.at(i)).size(), 1);
    }
}

TEST(Layout, SectionsGrowToTheirContent)
{
    RowsReport r(2, 300);
    Label *h = r.heading(100);
    h->top = 100; // the heading cells reach below the height the designer gave
    h->height = 300;
    Label *hidden = r.pageHeader().addLabel();
    hidden->top = 5000;
    hidden->height = 300;
    hidden->visible = false; // hidden controls do not stretch a section
    const QVector<Page> pages = Layout(r).run();
    ASSERT_EQ(pages.size(), 1);
    const auto details = bandsOf(pages.at(0), SectionKind::Detail);
    ASSERT_EQ(details.size(), 2);
    // The label reaches 100 + 300 = 400, so the page header grows from 100 to 400 and the rows
    // start below it. Counting the hidden label would have made it 5300 high.
    EXPECT_FLOAT_EQ(details.at(0)->y, 1000 + 400);
    EXPECT_FLOAT_EQ(details.at(1)->y, 1000 + 700);
}

TEST(Layout, ReportFooterStaysTogether)
{
    struct Case {
        int rows;
        float footer;
        int pages;
        float footerY; // on the last page
    };
    // 49 rows of 300 fill page 1 to 1000 + 14700; the room left is 138 twips.
    const Case cases[] = {
        {10, 3000, 1, 1000 + 3000},            // fits under the rows
        {49, 3000, 2, 1000 + 300},             // moves to the next page with the last row
        {10, 20000, 2, 1000},                  // taller than a page: cut after the rows
    };
    for (const Case &c : cases) {
        RowsReport r(c.rows, 300);
        r.reportFooter().height = c.footer;
        const QVector<Page> pages = Layout(r).run();
        ASSERT_EQ(pages.size(), c.pages) << c.rows << " rows, footer " << c.footer;
        const auto rf = bandsOf(pages.last(), SectionKind::ReportFooter);
        ASSERT_EQ(rf.size(), 1);
        EXPECT_FLOAT_EQ(rf.at(0)->y, c.footerY);
        // Only the 20000 footer gets here. Its first part fills 4000 to 15838, which is 11838
        // twips, and the second must start at exactly that slice position so that nothing is lost
        // or repeated.
        if (c.footer > 16838) {
            const auto first = bandsOf(pages.first(), SectionKind::ReportFooter);
            ASSERT_EQ(first.size(), 1);
            EXPECT_FLOAT_EQ(first.at(0)->y, 4000);
            EXPECT_FLOAT_EQ(first.at(0)->height, 16838 - 1000 - 4000);
            EXPECT_FLOAT_EQ(rf.at(0)->sliceTop, first.at(0)->height);
        }
    }
}

TEST(Layout, GroupsBreakOnTheirKey)
{
    // Rows 1..5 grouped by "A" for 1-3 and "B" for 4-5.
    RowsReport r(5, 300);
    Section &gh = r.addGroup();
    // addGroup creates the header and footer as a pair but returns only the header, so the footer
    // is looked up by its name.
    Section &gf = *r.section(QStringLiteral("gFooter"));
    gh.height = gf.height = 200;
    // The cell is private to RowsReport and was never given a name, so it is found by looking for
    // a label with an empty one.
    Label *cell = r.detail().label(QString());
    ASSERT_NE(cell, nullptr);
    // The key is read from the live cell, so it has a meaning only after FetchData has filled in
    // the current row.
    gh.groupKey = [cell] { return QVariant(cell->caption.toInt() <= 3 ? QStringLiteral("A") : QStringLiteral("B")); };
    Label *total = gf.addLabel();
    total->width = 1000;
    total->height = 200;
    int sum = 0;
    // The sum grows each time a detail is formatted, so formatting a row twice would spoil the
    // totals. Row 4 is already fetched when the group changes, but it must not be formatted before
    // the footer of group A, or F6 would become F10.
    r.detail().onFormat = [&] { sum += cell->caption.toInt(); };
    gf.onFormat = [&] {
        total->caption = QString::number(sum);
        sum = 0;
    };
    const QVector<Page> pages = Layout(r).run();
    ASSERT_EQ(pages.size(), 1);
    QStringList order;
    for (const PlacedBand &b : pages.at(0).bands) {
        if (b.kind == SectionKind::GroupHeader)
            order << QStringLiteral("H");
        else if (b.kind == SectionKind::GroupFooter)
            order << QStringLiteral("F") + static_cast<const Label &>(*b.content->controls.at(0)).caption;
        else if (b.kind == SectionKind::Detail)
            order << static_cast<const Label &>(*b.content->controls.at(0)).caption;
    }
    // The totals are 1 + 2 + 3 = 6 and, after the reset in the footer, 4 + 5 = 9. The last footer
    // comes from the end of the data, not from a change of key.
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("H 1 2 3 F6 H 4 5 F9"));
}

TEST(Layout, PaperSizes)
{
    struct Case {
        int code;
        int orientation;
        float w, h; // custom size for code 255
        float width, height;
    };
    // Landscape swaps the two sides, for custom sizes as well. The custom size of 210 by 297 mm
    // comes out about 3 twips wider than code 9, so the two must not be treated as equal.
    const Case cases[] = {
        {9, PageSettings::Portrait, 0, 0, 11906, 16838},
        {9, PageSettings::Landscape, 0, 0, 16838, 11906},
        {8, PageSettings::Portrait, 0, 0, 16838, 23811},
        {11, PageSettings::Landscape, 0, 0, 11906, 8391},
        {1, PageSettings::Portrait, 0, 0, 12240, 15840},
        {77, PageSettings::Portrait, 0, 0, 11906, 16838}, // unknown code: A4
        {255, PageSettings::Portrait, 210 * kTwipsPerMm, 297 * kTwipsPerMm, 11909.014f, 16842.748f},
        {255, PageSettings::Landscape, 210 * kTwipsPerMm, 297 * kTwipsPerMm, 16842.748f, 11909.014f},
    };
    for (const Case &c : cases) {
        Report r;
        r.pageSettings.paperSize = c.code;
        r.pageSettings.orientation = c.orientation;
        if (c.code == PageSettings::CustomPaper) {
            r.pageSettings.paperWidth = c.w;
            r.pageSettings.paperHeight = c.h;
        }
        EXPECT_NEAR(r.paperWidth(), c.width, 0.01) << c.code;
        EXPECT_NEAR(r.paperHeight(), c.height, 0.01) << c.code;
        const QVector<Page> pages = Layout(r).run();
        // A report with no content at all still gives one page.
        ASSERT_EQ(pages.size(), 1);
        EXPECT_NEAR(pages.at(0).width, c.width, 0.01);
    }
}

// The heading and footer need 18000 twips together, but only 14838 lie between the margins. No
// page could ever take a row, so the layout throws instead of adding pages without end.
TEST(Layout, PageWithoutRoomIsRefused)
{
    RowsReport r(1, 300);
    r.heading(9000);
    r.pageFooter().height = 9000;
    EXPECT_THROW(Layout(r).run(), std::runtime_error);
}

} // namespace

namespace {

// A long band answers whether a text stands in a heading's row, or in the
// table under it, from its headings ordered once: the same answers as the
// walk over every heading, for headings in any order, nested or touching, and
// at their very edges.
TEST(Layout, HeadingRowsAndTablesAnswerAsTheWalkOverEveryHeading)
{
    // Each entry is top, bottom of the row, and bottom of the table. The cases are no headings,
    // one, three out of order that touch at 900, two nested in a larger one, and one with no
    // height at all.
    std::vector<std::vector<BandMarks::Heading>> cases = {
        {},
        {{100, 300, 900}},
        {{2000, 2200, 2600}, {100, 300, 900}, {900, 1100, 1500}},
        {{100, 500, 3000}, {200, 260, 400}, {1000, 1200, 1200}},
        {{100, 100, 100}},
    };
    // The fixed seed gives the same headings on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<BandMarks::Heading> many;
    for (int i = 0; i < 300; ++i) {
        // Quarter steps are held exactly by a float at this size, so the edges carry no rounding
        // of their own. Separate declarations also fix the order in which the random numbers are
        // drawn.
        const float top = float(random() % 200000) / 4, row = float(random() % 800) / 4, table = float(random() % 8000) / 4;
        many.push_back({top, top + row, top + row + table});
    }
    cases.push_back(many);
    for (size_t k = 0; k < cases.size(); ++k) {
        BandContent walked, ordered;
        walked.marks.headings = ordered.marks.headings = cases[k];
        // Only one copy is indexed, after its headings are set. The other is left without an index
        // and serves as the reference.
        ordered.index();
        // These lie outside the headings: even the random ones end below 50000 + 200 + 2000 =
        // 52200.
        std::vector<qreal> at = {-5, 0, 60000};
        for (const BandMarks::Heading &h : cases[k])
            for (const float edge : {h.top - 1, h.bottom - 1, h.tableBottom - 1})
                for (const qreal d : {0.0, 0.5, -0.5, 1e-4, -1e-4})
                    at.push_back(edge + d);
        for (const qreal a : at) {
            ASSERT_EQ(ordered.inHeadingRow(a), walked.inHeadingRow(a)) << "case " << k << " at " << a;
            ASSERT_EQ(ordered.underHeading(a), walked.underHeading(a)) << "case " << k << " at " << a;
        }
    }
}

} // namespace
