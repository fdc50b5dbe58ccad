// The layout's fitting, for every report alike: tables scaled to the print
// width, wrapping labels that grow their rows, labels fixed to one line that
// shrink and then end with "…", tall bands cut between rows with their
// headings repeated and kept spans whole, and the audit of what still does
// not fit.
#include "Cells.h"
#include "reports/Layout.h"
#include "reports/LayoutAudit.h"
#include "reports/Render.h"
#include "reports/BandFit.h"
#include "reports/TextFit.h"
#include "shared/Globals.h"

#include "testkit/Tools.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace fit_test {

constexpr float kMargin = 1000;
constexpr float kPrint = 11906 - 2 * kMargin; // print width of these reports
const QString kLong = QStringLiteral("Giáo dục quốc phòng - an ninh - DH24OTO01, DH24TCNH01");

using reporttest::cell;

class Sheet : public Report {
public:
    explicit Sheet(int rows) : m_rows(rows)
    {
        pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
    }
    void FetchData(bool &eof) override
    {
        eof = m_next >= m_rows;
        if (!eof && rowText)
            rowText(++m_next);
        else if (!eof)
            ++m_next;
    }
    std::function<void(int)> rowText;

private:
    int m_rows;
    int m_next = 0;
};

const Label *labelOf(const Page &p, const QString &caption)
{
    const auto found = findLabels(p, caption);
    return found.isEmpty() ? nullptr : static_cast<const Label *>(found.first().control);
}

QRectF placedRect(const Page &p, const QString &caption)
{
    const auto found = findLabels(p, caption);
    return found.isEmpty() ? QRectF() : found.first().rect;
}

TEST(Fit, AWideTableIsScaledToThePrintWidthAndItsTitleIsLeftAlone)
{
    // A turned page: eight columns of 2200 twips from the left edge, 17,600 on 14,838.
    constexpr float kWide = 16838 - 2 * kMargin, column = 2200;
    Sheet r(3);
    r.pageSettings.orientation = PageSettings::Landscape;
    Label *title = r.reportHeader().addLabel();
    title->caption = QStringLiteral("DANH SÁCH");
    title->width = kWide;
    title->height = 400;
    title->alignment = AlignCenter;
    const float table = 8 * column, left = 0;
    QVector<Label *> cells;
    for (int c = 0; c < 8; ++c) {
        cell(r.pageHeader(), left + c * column, 0, column, 400, QStringLiteral("Cột %1").arg(c + 1))->fontSize = 10;
        cells << cell(r.detail(), left + c * column, 0, column, 300);
    }
    // The totals row spans the first six columns only, inside the print width
    // but standing on the table's edges.
    cell(r.reportFooter(), left, 0, 6 * column, 300, QStringLiteral("Tổng cộng"));
    r.rowText = [&](int n) { cells[0]->caption = QString::number(n); };
    const QVector<Page> pages = Layout(r).run();
    ASSERT_EQ(pages.size(), 1);
    const Page &p = pages.first();
    const float factor = kWide / table;
    for (int c = 0; c < 8; ++c) {
        const QRectF h = placedRect(p, QStringLiteral("Cột %1").arg(c + 1));
        EXPECT_NEAR(h.left(), kMargin + c * column * factor, 0.5) << c;
        EXPECT_NEAR(h.width(), column * factor, 0.5) << c;
        EXPECT_NEAR(labelOf(p, QStringLiteral("Cột %1").arg(c + 1))->fontSize, 10 * factor, 0.01);
    }
    // Detail rows and the narrower totals row take the same columns.
    EXPECT_NEAR(placedRect(p, QStringLiteral("3")).left(), kMargin, 0.5);
    EXPECT_NEAR(placedRect(p, QStringLiteral("Tổng cộng")).width(), 6 * column * factor, 0.5);
    // The title keeps its place and size.
    EXPECT_NEAR(placedRect(p, QStringLiteral("DANH SÁCH")).width(), kWide, 0.5);
    EXPECT_FLOAT_EQ(labelOf(p, QStringLiteral("DANH SÁCH"))->fontSize, 10);
    EXPECT_TRUE(r.layoutFaults().empty()) << describeFaults(r.layoutFaults(), QStringLiteral("T")).join('\n').toStdString();

    // Scaled far down, fonts stop at the smallest readable size.
    Sheet narrow(1);
    narrow.pageSettings.rightMargin = 11906 - kMargin - 3000;
    for (int c = 0; c < 8; ++c)
        cell(narrow.detail(), c * 1600, 0, 1600, 300, QStringLiteral("%1").arg(c + 1));
    const QVector<Page> small = Layout(narrow).run();
    EXPECT_FLOAT_EQ(labelOf(small.first(), QStringLiteral("1"))->fontSize, kMinFontSize);
}

TEST(Fit, AnUprightPageTurnsOnlyForATableItCannotPrintWholeAndWhatWasCentredStaysCentred)
{
    // Eight columns of 1500 twips centred on the upright page: 12,000 on
    // 9,906. Short codes print whole scaled to 83 %: the stored paper holds.
    // Codes of one line that need more than 9,906 twips at 6.5 pt turn it,
    // the audit saying why; the turned page holds the columns at their size.
    QString longCode = QStringLiteral("DH24KTPM");
    while (fontFor(QStringLiteral("Arial"), 10, false, false, false).advance(longCode) < 2000)
        longCode += QString::number(longCode.size() % 10);
    for (const bool longCodes : {false, true}) {
        SCOPED_TRACE(longCodes);
        Sheet r(2);
        Label *title = r.reportHeader().addLabel();
        title->caption = QStringLiteral("DANH SÁCH");
        title->width = kPrint;
        title->height = 400;
        title->alignment = AlignCenter;
        const float left = (kPrint - 8 * 1500) / 2;
        QVector<Label *> cells;
        for (int c = 0; c < 8; ++c) {
            cell(r.pageHeader(), left + c * 1500, 0, 1500, 400, QStringLiteral("Cột %1").arg(c + 1));
            cells << cell(r.detail(), left + c * 1500, 0, 1500, 300);
            cells.last()->wordWrap = false;
        }
        r.rowText = [&](int n) {
            for (Label *l : std::as_const(cells))
                l->caption = longCodes ? longCode : QStringLiteral("KT%1").arg(n);
        };
        const QVector<Page> pages = Layout(r).run();
        ASSERT_EQ(pages.size(), 1);
        const Page &p = pages.first();
        EXPECT_EQ(p.width > p.height, longCodes);
        EXPECT_EQ(r.turnedBecause.isEmpty(), !longCodes) << r.turnedBecause.toStdString();
        const float wide = p.width - 2 * kMargin;
        const QRectF first = placedRect(p, QStringLiteral("Cột 1")), last = placedRect(p, QStringLiteral("Cột 8"));
        EXPECT_NEAR(first.width(), longCodes ? 1500 : 1500 * kPrint / 12000, 0.5);
        EXPECT_NEAR(first.left() - kMargin, wide - (last.right() - kMargin), 0.5) << "centred";
        EXPECT_NEAR(placedRect(p, QStringLiteral("DANH SÁCH")).center().x(), kMargin + wide / 2, 0.5);
        EXPECT_TRUE(r.layoutFaults().empty()) << describeFaults(r.layoutFaults(), QStringLiteral("T")).join('\n').toStdString();
    }
}

// Turned paper holds fewer rows a page than the upright it stands for: a
// table that turns its page takes back every sheet its rows' spacing gives,
// not only a last page of a stray row or two, its text as it prints anyway.
TEST(Fit, ATableThatTurnsItsPageTakesBackEverySheetItsRowSpacingGives)
{
    // Eight codes that an upright page cannot print whole, at 6.5 pt in rows
    // of 500 twips: 19 rows a turned page as designed, three sheets for 45
    // (seven rows on the last), one when the rows lose their blank room.
    QString longCode = QStringLiteral("DH24KTPM");
    while (fontFor(QStringLiteral("Arial"), 10, false, false, false).advance(longCode) < 2000)
        longCode += QString::number(longCode.size() % 10);
    constexpr int kRows = 45;
    Sheet r(kRows);
    r.documentIdentity = {QStringLiteral("Lớp DH24KTPM01")};
    QVector<Label *> cells;
    for (int c = 0; c < 8; ++c) {
        cell(r.pageHeader(), c * 1500, 0, 1500, 400, QStringLiteral("Cột %1").arg(c + 1));
        cells << cell(r.detail(), c * 1500, 0, 1500, 500);
        cells.last()->wordWrap = false;
    }
    const auto rowCode = [&](int n) { return longCode + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    r.rowText = [&](int n) {
        for (Label *l : std::as_const(cells))
            l->caption = l == cells.first() ? rowCode(n) : longCode;
    };
    const QVector<Page> pages = Layout(r).run();
    EXPECT_FALSE(r.turnedBecause.isEmpty());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_GT(pages.first().width, pages.first().height);
    for (int n = 1; n <= kRows; ++n) {
        const auto found = findLabels(pages.first(), rowCode(n));
        ASSERT_EQ(found.size(), 1) << n;
        EXPECT_FLOAT_EQ(static_cast<const Label &>(*found.first().control).fontSize, kMinFontSize);
    }
    EXPECT_TRUE(r.layoutFaults().empty()) << describeFaults(r.layoutFaults(), QStringLiteral("T")).join('\n').toStdString();
}

TEST(Fit, EveryCodeOfAColumnPrintsAtTheTablesSizeAndAnEmptyColumnGivesWay)
{
    // 12,400 twips on 9,906: the table's size is 10 pt x 0.8. The class
    // codes, long and short in one column of 1100, need a little more than
    // their scaled 880 at that size: the column takes it from the others
    // (the empty mark columns) rather than shrink the long codes alone.
    Sheet r(6);
    const float widths[] = {500, 1100, 1300, 3500};
    QVector<Label *> cells;
    float x = 0;
    for (float w : widths) {
        cell(r.pageHeader(), x, 0, w, 400, QStringLiteral("H%1").arg(cells.size() + 1));
        cells << cell(r.detail(), x, 0, w, 300);
        cells.last()->wordWrap = false;
        x += w;
    }
    for (int m = 0; m < 10; ++m, x += 600) {
        cell(r.pageHeader(), x, 0, 600, 400, QStringLiteral("M%1").arg(m + 1));
        cell(r.detail(), x, 0, 600, 300);
    }
    r.rowText = [&](int n) {
        cells[0]->caption = QString::number(n);
        cells[1]->caption = n % 2 ? QStringLiteral("DH24KTPM0%1").arg(n) : QStringLiteral("CD24A");
        cells[2]->caption = QStringLiteral("24010%1").arg(n, 5, 10, QLatin1Char('0'));
        cells[3]->caption = QStringLiteral("Nguyễn Văn %1").arg(n);
    };
    const QVector<Page> pages = Layout(r).run();
    ASSERT_EQ(pages.size(), 1);
    const float size = 10 * kPrint / 12400;
    for (int n = 1; n <= 6; ++n) {
        const QString code = n % 2 ? QStringLiteral("DH24KTPM0%1").arg(n) : QStringLiteral("CD24A");
        const Label *l = labelOf(pages.first(), code);
        ASSERT_NE(l, nullptr) << n;
        EXPECT_NEAR(l->fontSize, size, 0.01) << code.toStdString();
    }
    // The mark columns stay even among themselves.
    EXPECT_NEAR(placedRect(pages.first(), QStringLiteral("M1")).width(), placedRect(pages.first(), QStringLiteral("M9")).width(), 0.5);
    EXPECT_TRUE(r.layoutFaults().empty()) << describeFaults(r.layoutFaults(), QStringLiteral("T")).join('\n').toStdString();
}

TEST(Fit, AScaledTableLeavesAnEmptyCellRoomForTheValuesItWillPrint)
{
    // A turned page: a name column of 6000 and forty mark columns of 300
    // under turned (unmeasured) headings, 18,000 on 14,838. Scaled evenly a
    // mark column would hold 247 twips, too few for "10.0" at the smallest
    // print. Told its values or not, the rows are measured before they print.
    constexpr float kWide = 16838 - 2 * kMargin;
    constexpr int kMarks = 40;
    for (const bool told : {true, false}) {
        SCOPED_TRACE(told);
        Sheet r(3);
        r.pageSettings.orientation = PageSettings::Landscape;
        cell(r.pageHeader(), 0, 0, 6000, 1200, QStringLiteral("Họ và tên"));
        Label *name = cell(r.detail(), 0, 0, 6000, 300);
        QVector<Label *> marks;
        for (int c = 0; c < kMarks; ++c) {
            cell(r.pageHeader(), 6000 + c * 300, 0, 300, 1200, QStringLiteral("Môn %1").arg(c + 1))->angle = 900;
            marks << cell(r.detail(), 6000 + c * 300, 0, 300, 300);
            if (told)
                marks.last()->values = QStringLiteral("7.5\n10.0\n8");
        }
        r.rowText = [&](int n) {
            name->caption = QStringLiteral("Nguyễn Thị %1").arg(n);
            for (Label *m : std::as_const(marks))
                m->caption = QStringLiteral("10.0");
        };
        const QVector<Page> pages = Layout(r).run();
        ASSERT_EQ(pages.size(), 1);
        const QRectF first = placedRect(pages.first(), QStringLiteral("Môn 1"));
        const FontEntry &fe = fontFor(QStringLiteral("Arial"), kMinFontSize, false, false, false);
        EXPECT_GE(first.width(), fe.metrics.horizontalAdvance(QStringLiteral("10.0")) + 2 * kMinPad);
        EXPECT_LE(placedRect(pages.first(), QStringLiteral("Môn %1").arg(kMarks)).right(), kMargin + kWide + 1);
        EXPECT_TRUE(r.layoutFaults().empty()) << describeFaults(r.layoutFaults(), QStringLiteral("T")).join('\n').toStdString();
    }
}

TEST(Fit, AWrappingLabelGrowsItsRowAndMovesWhatIsUnder)
{
    Sheet r(2);
    Label *name = cell(r.detail(), 0, 0, 2000, 300);
    Label *code = cell(r.detail(), 2000, 0, 1500, 300);
    Line *rule = r.detail().addLine(); // a rule under the row
    rule->x1 = 0;
    rule->x2 = 3500;
    rule->y1 = rule->y2 = 300;
    Label *under = r.detail().addLabel(); // a note under the row
    under->top = 320;
    under->width = 3500;
    under->height = 250;
    under->caption = QStringLiteral("ghi chú");
    r.detail().height = 570;
    r.rowText = [&](int n) {
        name->caption = n == 1 ? kLong : QStringLiteral("An");
        code->caption = QStringLiteral("C%1").arg(n);
    };
    const QVector<Page> pages = Layout(r).run();
    ASSERT_EQ(pages.size(), 1);
    QVector<const PlacedBand *> rows;
    for (const PlacedBand &b : pages.first().bands)
        rows << &b;
    ASSERT_EQ(rows.size(), 2);
    const BandContent &grown = *rows.at(0)->content;
    const auto &l0 = static_cast<const Label &>(*grown.controls.at(0));
    const auto &l1 = static_cast<const Label &>(*grown.controls.at(1));
    const auto &line = static_cast<const Line &>(*grown.controls.at(2));
    const auto &note = static_cast<const Label &>(*grown.controls.at(3));
    EXPECT_GT(l0.height, 600) << "the long name takes three lines or more";
    EXPECT_FLOAT_EQ(l1.height, l0.height) << "the row grows as one";
    EXPECT_LE(captionHeight(l0) + 40, l0.height) << "its text clear of the rules above and below";
    EXPECT_FLOAT_EQ(line.y1, l0.height);
    EXPECT_FLOAT_EQ(note.top, 320 + l0.height - 300);
    EXPECT_FLOAT_EQ(grown.height, note.top + note.height);
    EXPECT_FLOAT_EQ(rows.at(1)->y, rows.at(0)->y + grown.height) << "the next row comes under the grown one";
    EXPECT_FLOAT_EQ(rows.at(1)->content->height, 570) << "a short row keeps its height";
    EXPECT_TRUE(r.layoutFaults().empty());
}

// A long strip (many students' transcripts in one band): every growing row
// pushes down all under it. Each row must start where the grown row above it
// ends, the frame and the table's rules stretch by the whole growth, a cell
// across two rows grows with the first and then makes the second grow for
// what it still lacks, and the kept spans, page start and heading move with
// the rows they mark.
TEST(Fit, ManyGrowingRowsOfOneLongBandStackAsIfGrownOneByOne)
{
    constexpr int kRows = 40;
    constexpr float kRow = 300;
    constexpr int kMerged = 20; // a cell over rows 20 and 21
    BandContent b;
    const auto label = [&](float left, float top, float width, float height, const QString &caption) {
        auto l = std::make_unique<Label>();
        l->left = left;
        l->top = top;
        l->width = width;
        l->height = height;
        l->caption = caption;
        Label *raw = l.get();
        b.controls.push_back(std::move(l));
        return raw;
    };
    const auto line = [&](float x1, float y1, float x2, float y2) {
        auto l = std::make_unique<Line>();
        l->x1 = x1;
        l->y1 = y1;
        l->x2 = x2;
        l->y2 = y2;
        Line *raw = l.get();
        b.controls.push_back(std::move(l));
        return raw;
    };
    auto frame = std::make_unique<Rectangle>();
    frame->width = 6000;
    frame->height = kRows * kRow;
    Rectangle *box = frame.get();
    b.controls.push_back(std::move(frame));
    Line *column = line(1500, 0, 1500, kRows * kRow);
    std::vector<Label *> names, codes;
    std::vector<Line *> rules;
    for (int r = 0; r < kRows; ++r) {
        // Every third name wraps, to two, three or four lines.
        const QString name = r % 3 == 0 ? kLong.left(12 + 14 * (r % 4)) : QStringLiteral("An %1").arg(r);
        names.push_back(r == kMerged || r == kMerged + 1 ? nullptr : label(0, r * kRow, 1500, kRow, name));
        codes.push_back(label(1500, r * kRow, 900, kRow, QStringLiteral("C%1").arg(r)));
        rules.push_back(line(0, (r + 1) * kRow, 6000, (r + 1) * kRow));
    }
    Label *merged = label(0, kMerged * kRow, 1500, 2 * kRow, kLong + QLatin1Char(' ') + kLong);
    for (int g = 0; g < kRows / 5; ++g)
        b.marks.keeps.push_back({g * 5 * kRow, (g * 5 + 5) * kRow});
    b.marks.breaks.push_back(15 * kRow);
    b.marks.headings.push_back({0, kRow, kRows * kRow});
    b.height = kRows * kRow;

    fitText(b);

    // The heights the rows take, grown one after the other from the top.
    const auto need = [](const Label &l) { return captionHeight(l); };
    // A growing label keeps 20 twips above and below its text.
    const auto growth = [](float needed, float height) { return needed > height + 1 ? std::ceil(needed + 40 - height) : 0.0f; };
    std::vector<float> top(kRows + 1, 0);
    float mergedHeight = 2 * kRow;
    for (int r = 0; r < kRows; ++r) {
        float by = growth(need(*codes[r]), kRow);
        if (names[r])
            by = std::max(by, growth(need(*names[r]), kRow));
        if (r == kMerged) // the cell across this row's foot grows with it
            mergedHeight += by;
        if (r == kMerged + 1)
            by = std::max(by, growth(need(*merged), mergedHeight));
        top[r + 1] = top[r] + kRow + by;
    }
    ASSERT_GT(top[kRows], kRows * kRow + 10 * kRow) << "many rows grew";
    for (int r = 0; r < kRows; ++r) {
        SCOPED_TRACE(r);
        EXPECT_FLOAT_EQ(codes[r]->top, top[r]);
        EXPECT_FLOAT_EQ(codes[r]->bottom(), top[r + 1]);
        if (names[r]) {
            EXPECT_FLOAT_EQ(names[r]->bottom(), top[r + 1]);
        }
        EXPECT_FLOAT_EQ(rules[r]->y1, top[r + 1]);
        EXPECT_FLOAT_EQ(rules[r]->y2, top[r + 1]);
    }
    EXPECT_FLOAT_EQ(merged->top, top[kMerged]);
    EXPECT_FLOAT_EQ(merged->bottom(), top[kMerged + 2]);
    EXPECT_LE(need(*merged), merged->height);
    EXPECT_FLOAT_EQ(box->top, 0);
    EXPECT_FLOAT_EQ(box->height, top[kRows]);
    EXPECT_FLOAT_EQ(column->y1, 0);
    EXPECT_FLOAT_EQ(column->y2, top[kRows]);
    EXPECT_FLOAT_EQ(b.height, top[kRows]);
    for (int g = 0; g < kRows / 5; ++g) {
        EXPECT_FLOAT_EQ(b.marks.keeps[size_t(g)].top, top[g * 5]);
        EXPECT_FLOAT_EQ(b.marks.keeps[size_t(g)].bottom, top[g * 5 + 5]);
    }
    EXPECT_FLOAT_EQ(b.marks.breaks[0], top[15]);
    EXPECT_FLOAT_EQ(b.marks.headings[0].top, 0);
    EXPECT_FLOAT_EQ(b.marks.headings[0].bottom, top[1]);
    EXPECT_FLOAT_EQ(b.marks.headings[0].tableBottom, top[kRows]);
}

TEST(Fit, ALabelFixedToOneLineShrinksThenEndsWithAnEllipsis)
{
    struct Case {
        float width;
        bool shrinks, cut;
    };
    const Case cases[] = {{8000, false, false}, {3000, true, false}, {600, true, true}};
    for (const Case &c : cases) {
        Sheet r(1);
        Label *l = r.detail().addLabel();
        l->width = c.width;
        l->height = 300;
        l->fontSize = 10;
        l->wordWrap = false;
        l->caption = QStringLiteral("Nguyễn Thị Phương Thảo - DH24OTO01");
        const QVector<Page> pages = Layout(r).run();
        ASSERT_EQ(pages.size(), 1);
        const auto &drawn = static_cast<const Label &>(*pages.first().bands.first().content->controls.at(0));
        SCOPED_TRACE(c.width);
        EXPECT_EQ(drawn.fontSize < 10, c.shrinks);
        EXPECT_GE(drawn.fontSize, kMinFontSize);
        EXPECT_FLOAT_EQ(drawn.height, 300) << "one line: the row keeps its height";
        EXPECT_EQ(drawn.caption.endsWith(QChar(0x2026)), c.cut);
        EXPECT_LE(fontFor(drawn.fontName, drawn.fontSize, false, false, false).metrics.horizontalAdvance(drawn.caption),
                  drawn.width - 2 * drawn.padding);
        // A caption cut short is counted.
        EXPECT_EQ(r.layoutFaults().size(), c.cut ? 1u : 0u);
    }
}

TEST(Fit, ATurnedHeadingGrowsAlongItsText)
{
    Sheet r(1);
    cell(r.detail(), 0, 0, 2300, 300, QStringLiteral("1"));
    Label *turned = cell(r.pageHeader(), 0, 0, 300, 600, QStringLiteral("Giáo dục quốc phòng - an ninh"));
    turned->angle = 900;
    cell(r.pageHeader(), 300, 0, 2000, 600, QStringLiteral("Họ và tên"));
    const QVector<Page> pages = Layout(r).run();
    const BandContent &h = *pages.first().bands.first().content;
    const auto &t = static_cast<const Label &>(*h.controls.at(0));
    EXPECT_GT(t.height, 600);
    EXPECT_FLOAT_EQ(static_cast<const Label &>(*h.controls.at(1)).height, t.height);
    EXPECT_FLOAT_EQ(t.fontSize, 10);
    EXPECT_TRUE(r.layoutFaults().empty());
}

TEST(Fit, ATurnedHeadingsTextKeepsClearOfTheThickRulesAtItsEnds)
{
    // A course heading under a thick top rule, as a summary prints it: the
    // ends of the text keep the clearance from the rule's inner edge.
    for (const int border : {int(BorderThin), int(BorderThick)}) {
        SCOPED_TRACE(border);
        Sheet r(1);
        cell(r.detail(), 0, 0, 2300, 300, QStringLiteral("1"));
        Label *turned = cell(r.pageHeader(), 0, 0, 300, 600, QStringLiteral("Tư tưởng Hồ Chí Minh"), border);
        turned->angle = 900;
        turned->alignment = AlignCenter;
        cell(r.pageHeader(), 300, 0, 2000, 600, QStringLiteral("Họ và tên"));
        const QVector<Page> pages = Layout(r).run();
        const auto &t = static_cast<const Label &>(*pages.first().bands.first().content->controls.at(0));
        const qreal length = fontFor(t.fontName, drawnFontSize(t), t.bold, t.italic, t.underline).advance(t.caption);
        const qreal clear = (t.height - length) / 2 - borderWidth(border) / 2;
        EXPECT_GE(clear, kRuleClear - 0.5) << "text " << length << " in " << t.height;
        EXPECT_TRUE(r.layoutFaults().empty());
    }
}

// A long document in one band: three parts, each a heading row and rows.
class Document : public Report {
public:
    Document(int parts, int rows)
    {
        pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
        Section &d = detail();
        float y = 0;
        for (int p = 1; p <= parts; ++p) {
            if (p > 1)
                d.newPageAt(y);
            d.startDocument(y, {QStringLiteral("Phần %1").arg(p)});
            cell(d, 0, y, 5000, 400, QStringLiteral("Phần %1").arg(p))->borderTop = BorderNone;
            y += 600;
            const float head = y;
            cell(d, 0, y, 5000, 500, QStringLiteral("Tiêu đề %1").arg(p));
            y += 500;
            for (int i = 1; i <= rows; ++i) {
                // Every fifth row wraps to three lines.
                cell(d, 0, y, 2500, 300, QStringLiteral("%1.%2").arg(p).arg(i));
                cell(d, 2500, y, 2500, 300, i % 5 == 0 ? kLong : QStringLiteral("dòng"));
                y += 300;
            }
            d.repeatHeading(head, head + 500, y);
            const float last = y - 300;
            cell(d, 0, y + 100, 5000, 1500, QStringLiteral("Chữ ký %1").arg(p));
            y += 1600;
            d.keepTogether(last, y);
        }
    }
};

TEST(Fit, ATallBandIsCutBetweenRowsWithItsHeadingRepeatedAndItsKeptSpansWhole)
{
    Document r(2, 60);
    const QVector<Page> pages = Layout(r).run();
    ASSERT_GE(pages.size(), 4);
    const float bottom = 16838 - kMargin;
    int part = 0;
    for (const Page &p : pages) {
        SCOPED_TRACE(p.number);
        // Nothing crosses the page foot: every label lies whole inside its slice.
        for (const PlacedControl &pc : placedControls(p)) {
            EXPECT_GE(pc.rect.top(), pc.clip.top() - 0.01);
            EXPECT_LE(pc.rect.bottom(), pc.clip.bottom() + 0.01);
            EXPECT_LE(pc.rect.bottom(), bottom + 0.01);
        }
        if (!findLabels(p, QStringLiteral("Phần %1").arg(part + 1)).isEmpty()) {
            ++part;
            const QVector<PlacedControl> all = placedControls(p);
            EXPECT_EQ(static_cast<const Label *>(all.first().control)->caption, QStringLiteral("Phần %1").arg(part))
                << "a part starts a page";
            continue;
        }
        // A page that goes on with a part's rows starts with its name, then its heading.
        const QVector<PlacedControl> all = placedControls(p);
        ASSERT_GE(all.size(), 2);
        EXPECT_EQ(static_cast<const Label *>(all.at(0).control)->caption, QStringLiteral("Phần %1").arg(part));
        EXPECT_FLOAT_EQ(float(all.at(0).rect.top()), kMargin);
        EXPECT_EQ(static_cast<const Label *>(all.at(1).control)->caption, QStringLiteral("Tiêu đề %1").arg(part));
    }
    EXPECT_EQ(part, 2);
    // The last row and the signature stand on one page.
    for (int p = 1; p <= 2; ++p) {
        int last = -1, signature = -1;
        for (const Page &page : pages) {
            if (!findLabels(page, QStringLiteral("%1.60").arg(p)).isEmpty())
                last = page.number;
            if (!findLabels(page, QStringLiteral("Chữ ký %1").arg(p)).isEmpty())
                signature = page.number;
        }
        EXPECT_EQ(last, signature) << p;
    }
    EXPECT_TRUE(r.layoutFaults().empty()) << describeFaults(r.layoutFaults(), QStringLiteral("T")).join('\n').toStdString();
}

TEST(Fit, APageHeaderWithoutRoomUnderTheReportHeaderStartsTheNextPage)
{
    // A cover that fills the first page, then a table under its heading.
    Sheet r(3);
    r.reportHeader().height = 16838 - 2 * kMargin - 100;
    cell(r.reportHeader(), 0, 0, 5000, 400, QStringLiteral("Bìa"));
    cell(r.pageHeader(), 0, 0, 5000, 500, QStringLiteral("Tiêu đề"));
    Label *row = cell(r.detail(), 0, 0, 5000, 300);
    r.rowText = [&](int n) { row->caption = QString::number(n); };
    const QVector<Page> pages = Layout(r).run();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(findLabels(pages.at(0), QStringLiteral("Tiêu đề")).isEmpty());
    EXPECT_EQ(findLabels(pages.at(1), QStringLiteral("Tiêu đề")).size(), 1);
    EXPECT_EQ(findLabels(pages.at(1), QStringLiteral("1")).size(), 1);
}

TEST(Fit, TheAuditCountsInkOutsideThePrintableAreaAndTextsOverEachOther)
{
    Sheet r(1);
    Label *a = r.detail().addLabel();
    a->width = 3000;
    a->height = 300;
    a->caption = QStringLiteral("Trần Văn An");
    Label *b = r.detail().addLabel(); // drawn over the first
    b->left = 200;
    b->width = 3000;
    b->height = 300;
    b->caption = QStringLiteral("Lê Thị Bình");
    b->name = QStringLiteral("lblTen");
    Label *above = r.detail().addLabel(); // a note placed above its band, in the top margin
    above->top = -600;
    above->width = 3000;
    above->height = 300;
    above->caption = QStringLiteral("Ghi chú");
    above->name = QStringLiteral("lblTren");
    Layout(r).run();
    int outside = 0, over = 0;
    for (const LayoutFault &f : r.layoutFaults()) {
        EXPECT_EQ(f.band, QStringLiteral("Detail"));
        EXPECT_EQ(f.page, 1);
        outside += f.kind == LayoutFault::OutsidePrintable && f.control == QStringLiteral("lblTren");
        over += f.kind == LayoutFault::Overlap;
    }
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(r.layoutFaults().size(), 2u);
    const QString lines = describeFaults(r.layoutFaults(), r.reportCode).join('|');
    EXPECT_TRUE(lines.contains(QStringLiteral("lblTen")) && lines.contains(QStringLiteral("Trần Văn An"))) << lines.toStdString();
}

TEST(Fit, AWrappingLabelShrinksForItsLongestWordAndNeverBreaksIt)
{
    struct Case {
        float width;
        bool shrinks, cut;
    };
    // Roomy: as it is; a little narrow: smaller print, the number whole on one
    // line; far too narrow: the smallest print, and the number ends with "…",
    // which is counted.
    const Case cases[] = {{3000, false, false}, {1000, true, false}, {400, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        Sheet r(1);
        Label *l = cell(r.detail(), 0, 0, c.width, 300, QStringLiteral("20CNTT0116"));
        l->fontSize = 10;
        const QVector<Page> pages = Layout(r).run();
        ASSERT_EQ(pages.size(), 1);
        const auto &drawn = static_cast<const Label &>(*pages.first().bands.first().content->controls.at(0));
        EXPECT_EQ(drawn.fontSize < 10, c.shrinks);
        EXPECT_GE(drawn.fontSize, kMinFontSize);
        const QStringList lines = captionLines(drawn);
        ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
        EXPECT_EQ(lines.first().endsWith(QChar(0x2026)), c.cut);
        EXPECT_FLOAT_EQ(drawn.height, 300) << "the row keeps its height";
        EXPECT_EQ(r.layoutFaults().size(), c.cut ? 1u : 0u);
    }
}

TEST(Fit, WordsCodesAndDatesAreNeverBrokenAcrossLines)
{
    Label l;
    l.width = 1500;
    l.fontSize = 10;
    l.caption = QStringLiteral("16/12/2004 DH24OTO01,DH24TCNH01");
    QStringList lines = captionLines(l);
    // The long code stays one word: it ends with "…" on its own line.
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("16/12/2004"));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("DH24OTO01,")) && lines.last().endsWith(QChar(0x2026)))
        << lines.last().toStdString();
    const QFontMetricsF m = fontOf(l).metrics;
    for (const QString &line : lines)
        EXPECT_LE(m.horizontalAdvance(line), l.width - 2 * l.padding) << line.toStdString();
    // A date in words is one value too; plain words wrap between them.
    l.width = 1200;
    l.caption = QStringLiteral("14 September, 2006");
    EXPECT_EQ(captionLines(l).size(), 1) << captionLines(l).join('|').toStdString();
    l.caption = QStringLiteral("Giáo dục quốc phòng");
    for (const QString &line : captionLines(l))
        for (const QString &word : line.split(QLatin1Char(' ')))
            EXPECT_TRUE(l.caption.split(QLatin1Char(' ')).contains(word)) << word.toStdString();
}

TEST(Fit, AHeadingBreaksOnlyALongWordOfLettersWithAHyphen)
{
    // English headings: their words break where the patterns allow.
    const bool was = gTiengViet;
    gTiengViet = false;
    // 500 twips hold about five letters at 8 pt.
    const struct {
        QString caption;
        bool breaks;
    } cases[] = {
        {QStringLiteral("Classification"), true},
        {QStringLiteral("Accumulated GPA"), true},
        {QStringLiteral("credits"), true},
        {QStringLiteral("DH24OTO01"), false},  // a code
        {QStringLiteral("12/05/2004"), false}, // a date
        {QStringLiteral("thưởng"), false},     // a syllable
        {QStringLiteral("nghiêng"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        Label l;
        l.width = 500;
        l.fontSize = 8;
        l.breakWords = true;
        l.caption = c.caption;
        const QStringList lines = captionLines(l);
        const QFontMetricsF m = fontOf(l).metrics;
        QString joined;
        for (const QString &line : lines) {
            EXPECT_LE(m.horizontalAdvance(line), lineRoom(l)) << line.toStdString();
            joined += line.endsWith(QLatin1Char('-')) ? line.chopped(1) : line + QLatin1Char(' ');
        }
        if (c.breaks) {
            EXPECT_EQ(joined.trimmed(), c.caption) << lines.join('|').toStdString();
            EXPECT_LE(m.horizontalAdvance(QStringLiteral("ion")), lineRoom(l));
        } else {
            EXPECT_FALSE(lines.join(QString()).contains(QLatin1Char('-'))) << lines.join('|').toStdString();
        }
    }
    gTiengViet = was;
}

// Sixty columns of dates under a title, a row's number, code and name before
// them; a signer's block of `closing` twips after the rows when not 0.
class Dates : public Sheet {
public:
    static constexpr int kCols = 60;
    static QString value(int row, int col)
    {
        return QStringLiteral("%1/%2/2024").arg(row, 2, 10, QLatin1Char('0')).arg(col, 2, 10, QLatin1Char('0'));
    }
    static QString code(int row) { return QStringLiteral("24KTPM%1").arg(row, 4, 10, QLatin1Char('0')); }

    explicit Dates(int rows, float closing = 0) : Sheet(rows)
    {
        documentIdentity = {QStringLiteral("Lớp DH24KTPM01")};
        Label *title = reportHeader().addLabel();
        title->caption = QStringLiteral("BẢNG NGÀY");
        title->width = kPrint;
        title->height = 400;
        const float fixed[] = {500, 1400, 2600};
        const char *heads[] = {"Stt", "Mã số", "Họ và tên"};
        float x = 0;
        for (int k = 0; k < 3; ++k) {
            cell(pageHeader(), x, 0, fixed[k], 800, QString::fromUtf8(heads[k]));
            m_keys << cell(detail(), x, 0, fixed[k], 300);
            x += fixed[k];
        }
        m_keys[1]->wordWrap = false;
        m_keys[1]->values = code(rows);
        cell(pageHeader(), x, 0, kCols * 500, 400, QStringLiteral("Ngày kiểm tra"));
        for (int c = 1; c <= kCols; ++c) {
            const float at = x + float(c - 1) * 500;
            cell(pageHeader(), at, 400, 500, 400, QStringLiteral("N%1").arg(c));
            m_dates << cell(detail(), at, 0, 500, 300);
            m_dates.last()->wordWrap = false;
            m_dates.last()->values = value(rows, c);
        }
        rowText = [this](int n) {
            m_keys[0]->caption = QString::number(n);
            m_keys[1]->caption = code(n);
            m_keys[2]->caption = QStringLiteral("Nguyễn Văn %1").arg(n);
            for (int c = 1; c <= kCols; ++c)
                m_dates[c - 1]->caption = value(n, c);
        };
        if (closing > 0) {
            cell(reportFooter(), 2000, 200, 3000, closing - 200, QStringLiteral("Người lập"), BorderNone);
            reportFooter().height = closing;
        }
    }

private:
    QVector<Label *> m_keys, m_dates;
};

namespace {

// A column of a test table: its heading in the page header, its cell in the
// detail band at x, which moves past it.
Label *headedColumn(Sheet &r, float &x, float w, const QString &heading, float rowHeight)
{
    cell(r.pageHeader(), x, 0, w, 600, heading);
    Label *l = cell(r.detail(), x, 0, w, rowHeight);
    x += w;
    return l;
}

} // namespace

// A scaled table's spare room goes to the column whose words would wrap: the
// English classification ("Fairly good") keeps its rows one line high as the
// Vietnamese ("Khá") does, on as many sheets, and the columns that give it
// still print their values whole at the table's one size.
TEST(Fit, AColumnWhoseWordsWouldWrapTakesTheRoomOthersSpareSoEnglishRowsKeepTheirHeight)
{
    // 13,600 twips on 9,906: the classification's 900 scale to 655, too few
    // for "Fairly good" on one line at the table's 7.3 pt; the twelve mark
    // columns hold "7.5" with room to spare.
    constexpr int kRows = 90, kMarks = 12;
    const QStringList vi{QStringLiteral("Khá"), QStringLiteral("Giỏi"), QStringLiteral("Yếu")},
        en{QStringLiteral("Good"), QStringLiteral("Fairly good"), QStringLiteral("Very good")};
    QHash<bool, int> sheets;
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english);
        Sheet r(kRows);
        r.documentIdentity = {QStringLiteral("Lớp DH24KTPM01")};
        float x = 0;
        const auto column = [&](float w, const QString &heading) { return headedColumn(r, x, w, heading, 300); };
        Label *number = column(500, QStringLiteral("Stt"));
        Label *name = column(2600, QStringLiteral("Họ và tên"));
        QVector<Label *> marks;
        for (int m = 0; m < kMarks; ++m)
            marks << column(700, QStringLiteral("M%1").arg(m + 1));
        Label *grade = column(900, QStringLiteral("Xếp loại"));
        column(1200, QStringLiteral("Ghi chú"));
        const QStringList &words = english ? en : vi;
        r.rowText = [&](int n) {
            number->caption = QString::number(n);
            name->caption = QStringLiteral("Nguyễn Thị %1").arg(n);
            for (Label *m : std::as_const(marks))
                m->caption = QStringLiteral("7.5");
            grade->caption = words.at(n % 3);
        };
        const QVector<Page> pages = Layout(r).run();
        sheets[english] = int(pages.size());
        for (const Page &p : pages) {
            EXPECT_LT(p.width, p.height) << "the stored paper";
            for (const QString &word : words)
                for (const PlacedControl &f : findLabels(p, word)) {
                    const auto &l = static_cast<const Label &>(*f.control);
                    EXPECT_EQ(captionLines(l).size(), 1) << word.toStdString();
                    EXPECT_NEAR(f.rect.height(), 300, 0.5) << word.toStdString();
                }
            for (const PlacedControl &f : findLabels(p, QStringLiteral("7.5")))
                EXPECT_NEAR(static_cast<const Label &>(*f.control).fontSize, 10 * kPrint / 13600, 0.01);
        }
        EXPECT_TRUE(r.layoutFaults().empty()) << describeFaults(r.layoutFaults(), QStringLiteral("T")).join('\n').toStdString();
    }
    EXPECT_EQ(sheets.value(true), sheets.value(false));
}

// A printed table whose names wrap shares its width by what its rows'
// heights cost: the notes column, empty in every row, gives its room beyond
// its heading to the names, so they print on one line and the table takes
// two sheets where sharing by one-line widths left them on two lines, on
// three.
TEST(Fit, APrintedTableSharesItsWidthByItsRowsHeightsAndSavesASheet)
{
    constexpr int kRows = 80, kMarks = 24;
    Sheet r(kRows);
    r.documentIdentity = {QStringLiteral("Lớp DH24KTPM01")};
    float x = 0;
    const auto column = [&](float w, const QString &heading) { return headedColumn(r, x, w, heading, 220); };
    Label *number = column(500, QStringLiteral("Stt"));
    Label *name = column(900, QStringLiteral("Họ và tên"));
    QVector<Label *> marks;
    for (int m = 0; m < kMarks; ++m)
        marks << column(450, QStringLiteral("M%1").arg(m + 1));
    column(1500, QStringLiteral("Ghi chú"));
    const auto nameOf = [](int n) { return QStringLiteral("Nguyễn Thị Phương %1").arg(n); };
    r.rowText = [&](int n) {
        number->caption = QString::number(n);
        name->caption = nameOf(n);
        for (Label *m : std::as_const(marks))
            m->caption = QStringLiteral("7.5");
    };
    const QVector<Page> pages = Layout(r).run();
    EXPECT_EQ(pages.size(), 2);
    int found = 0;
    for (const Page &p : pages)
        for (int n = 1; n <= kRows; ++n)
            for (const PlacedControl &f : findLabels(p, nameOf(n))) {
                ++found;
                EXPECT_EQ(captionLines(static_cast<const Label &>(*f.control)).size(), 1) << nameOf(n).toStdString();
            }
    EXPECT_EQ(found, kRows);
    EXPECT_TRUE(r.layoutFaults().empty()) << describeFaults(r.layoutFaults(), QStringLiteral("T")).join('\n').toStdString();
}

// Sixty columns of dates cannot print whole even on turned paper: the rows
// print again for each group of columns, number, code and name on every part,
// and every value is read whole from the PDF; a heading over all the dates
// heads each part's columns.
TEST(Fit, ATableTooWideForTurnedPaperPrintsItsRowsAgainPerGroupOfColumns)
{
    constexpr int kRows = 12, kCols = Dates::kCols;
    const auto value = &Dates::value;
    const auto code = &Dates::code;
    Dates r(kRows);
    const QVector<Page> pages = Layout(r).run();
    EXPECT_TRUE(r.layoutFaults().empty()) << describeFaults(r.layoutFaults(), QStringLiteral("T")).join('\n').toStdString();
    ASSERT_GE(pages.size(), 3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("split.pdf"));
    exportPdf(pages, file);
    const QStringList texts = testkit::pdfText(file).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(texts.size(), pages.size());
    const QString all = texts.join(QLatin1Char('\n'));
    for (int p = 0; p < texts.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString page = texts.at(p).simplified();
        EXPECT_EQ(page.contains(QStringLiteral("Lớp DH24KTPM01")), p > 0) << "the identity heads the parts after the first";
        // A narrowed key column may wrap its text: its words come in order, the row's other cells between.
        const auto wrapped = [&](const QString &text) {
            QStringList words = text.split(QLatin1Char(' '));
            for (QString &w : words)
                w = QRegularExpression::escape(w);
            return page.contains(QRegularExpression(words.join(QStringLiteral(" (?:\\S+ ){0,20}?")) + QStringLiteral("(?!\\d)")));
        };
        EXPECT_TRUE(page.contains(QStringLiteral("Mã số")) && wrapped(QStringLiteral("Họ và tên")));
        EXPECT_TRUE(page.contains(QStringLiteral("Ngày kiểm tra")));
        for (int n = 1; n <= kRows; ++n) {
            EXPECT_TRUE(page.contains(code(n))) << code(n).toStdString();
            EXPECT_TRUE(wrapped(QStringLiteral("Nguyễn Văn %1").arg(n))) << page.toStdString();
        }
    }
    // Every date whole, once; each part under the title, every page saying which part it is.
    for (int n = 1; n <= kRows; ++n)
        for (int c = 1; c <= kCols; ++c)
            EXPECT_EQ(all.count(value(n, c)), 1) << value(n, c).toStdString();
    // "Phần k/n" in a Vietnamese report, "Part k of n" in an English one.
    static const QRegularExpression partOf(QStringLiteral("(?:Phần|Part) (\\d+)(?:/| of )(\\d+)"));
    int parts = 0, part = 0;
    for (int p = 0; p < texts.size(); ++p) {
        const QRegularExpressionMatch m = partOf.match(texts.at(p));
        ASSERT_TRUE(m.hasMatch()) << "page " << p + 1;
        parts = m.captured(2).toInt();
        EXPECT_GE(m.captured(1).toInt(), part);
        if (m.captured(1).toInt() > part) {
            EXPECT_TRUE(texts.at(p).contains(QStringLiteral("BẢNG NGÀY"))) << "part " << m.captured(1).toStdString();
        }
        part = m.captured(1).toInt();
    }
    EXPECT_EQ(part, parts);
    EXPECT_GT(parts, 1);
    EXPECT_EQ(all.count(QStringLiteral("BẢNG NGÀY")), parts);
    // The parts follow the columns in order, each column heading on one page.
    int lastPage = 0;
    for (int c = 1; c <= kCols; ++c) {
        int at = -1;
        for (int p = 0; p < texts.size() && at < 0; ++p)
            if (texts.at(p).contains(QRegularExpression(QStringLiteral("\\bN%1\\b").arg(c))))
                at = p;
        ASSERT_GE(at, lastPage) << "N" << c;
        lastPage = at;
    }
}

// Each part of a table printed in parts is a run of pages of its own: laid
// again to keep its last rows off a page of their own, it keeps its marker,
// its title on its first page and its own columns' headings over its own
// values, whatever the row count.
TEST(Fit, APartLaidAgainKeepsItsOwnHeadingsMarkerAndTitle)
{
    static const QRegularExpression partOf(QStringLiteral("^(?:Phần|Part) (\\d+)(?:/| of )(\\d+)$")), heading(QStringLiteral("^N(\\d+)$")),
        date(QStringLiteral("^\\d\\d/(\\d\\d)/2024$"));
    for (int rows = 20; rows <= 60; rows += 4) {
        SCOPED_TRACE(rows);
        Dates r(rows, 2500);
        const QVector<Page> pages = Layout(r).run();
        EXPECT_TRUE(r.layoutFaults().empty()) << describeFaults(r.layoutFaults(), QStringLiteral("T")).join('\n').toStdString();
        QHash<int, QSet<int>> columnsOf; // a part's date columns, as its first page heads them
        int part = 0, values = 0;
        for (const Page &p : pages) {
            SCOPED_TRACE(p.number);
            int k = 0;
            float titleAt = -1, headingAt = 1e9f;
            QSet<int> headed, shown;
            for (const PlacedControl &pc : placedControls(p)) {
                if (pc.control->type() != ControlType::Label)
                    continue;
                const QString &text = static_cast<const Label *>(pc.control)->caption;
                if (const auto m = partOf.match(text); m.hasMatch())
                    k = m.captured(1).toInt();
                else if (const auto h = heading.match(text); h.hasMatch()) {
                    headed << h.captured(1).toInt();
                    headingAt = std::min(headingAt, float(pc.rect.top()));
                } else if (const auto d = date.match(text); d.hasMatch()) {
                    shown << d.captured(1).toInt();
                    ++values;
                } else if (text == QStringLiteral("BẢNG NGÀY"))
                    titleAt = float(pc.rect.top());
            }
            ASSERT_GE(k, part);
            ASSERT_LE(k, part + 1);
            // A part's first page opens with its title over its headings; no other page has the title.
            EXPECT_EQ(titleAt >= 0, k > part);
            if (titleAt >= 0) {
                EXPECT_LT(titleAt, headingAt);
            }
            if (k > part)
                columnsOf[k] = headed;
            else
                EXPECT_EQ(headed, columnsOf.value(k));
            EXPECT_TRUE(headed.contains(shown)) << "values under another part's headings";
            part = k;
        }
        EXPECT_EQ(values, rows * Dates::kCols);
    }
}

} // namespace fit_test
