// Where pages end, on rows of numbers: a closing block takes the fewest rows
// it needs, a document's label never stands last on a page, a table cut at
// the page foot is closed; and the audit counts each of these and a document
// printed over more pages than its paper needs.
#include "Cells.h"
#include "reports/BandFit.h"
#include "reports/Layout.h"
#include "reports/LayoutAudit.h"
#include "reports/TextFit.h"
#include "shared/Globals.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

using namespace report;
using reporttest::cell;

namespace pages_test {

constexpr float kMargin = 1000;

int faultsOf(const Report &r, LayoutFault::Kind kind)
{
    int n = 0;
    for (const LayoutFault &f : r.layoutFaults())
        n += f.kind == kind;
    return n;
}

QString described(const Report &r)
{
    return describeFaults(r.layoutFaults(), QStringLiteral("T")).join(QLatin1Char('\n'));
}

QStringList captionsOf(const Page &p)
{
    QStringList out;
    for (const PlacedControl &pc : placedControls(p))
        if (pc.control->type() == ControlType::Label && !static_cast<const Label *>(pc.control)->caption.isEmpty())
            out << static_cast<const Label *>(pc.control)->caption;
    return out;
}

// A list of `rows` rows of `rowHeight` twips under a heading row of 400 on
// every page, then `blank` empty ruled rows left to fill in by hand, closed
// by a signature block of `closing` twips and `foot` more of blank room; the
// table `width` twips wide.
class List : public Report {
public:
    List(int rows, float closing, float rowHeight = 300, int blank = 0, float foot = 0, float width = 6000)
        : m_rows(rows), m_blank(blank)
    {
        pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
        documentIdentity = {QStringLiteral("LỚP CĐ24")};
        cell(pageHeader(), 0, 0, 2000, 400, QStringLiteral("Stt"));
        cell(pageHeader(), 2000, 0, width - 2000, 400, QStringLiteral("Họ tên"));
        m_no = cell(detail(), 0, 0, 2000, rowHeight);
        m_name = cell(detail(), 2000, 0, width - 2000, rowHeight);
        cell(reportFooter(), 3000, 200, 3000, closing - 200, QStringLiteral("Người lập"), BorderNone);
        reportFooter().height = closing + foot;
    }
    void FetchData(bool &eof) override
    {
        eof = m_next >= m_rows + m_blank;
        if (eof)
            return;
        ++m_next;
        m_no->caption = m_next <= m_rows ? QString::number(m_next) : QString();
        m_name->caption = m_next <= m_rows ? QStringLiteral("Tên %1").arg(m_next) : QString();
    }

private:
    int m_rows, m_blank, m_next = 0;
    Label *m_no, *m_name;
};

int rowsOn(const Page &p)
{
    return int(captionsOf(p).filter(QRegularExpression(QStringLiteral("^Tên \\d+$"))).size());
}

TEST(Pages, AClosingBlockMovesOnlyWhenItDoesNotFitAndTakesOneRow)
{
    // A page holds 48 rows under its heading (14838 - 400 twips); 42 leave
    // room for a closing block of 1700.
    const struct {
        int rows;
        float closing;
        int pages, lastPageRows;
    } cases[] = {
        {40, 1700, 1, 40}, {42, 1700, 1, 42}, // fits under the rows
        {43, 1700, 1, 43}, {49, 1700, 1, 49}, // does not: the list is tightened to keep it
        {52, 1700, 1, 52},                    // two sheets a tighter print puts on one
        {65, 1700, 2, 17},                    // rows running on anyway: nothing more moves
        {45, 8000, 2, 3},                     // too tall to be kept: three rows go with it, not one
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        List r(c.rows, c.closing);
        const QVector<Page> pages = Layout(r).run();
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_EQ(rowsOn(pages.last()), c.lastPageRows);
        EXPECT_TRUE(captionsOf(pages.last()).contains(QStringLiteral("Người lập")));
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

TEST(Pages, AClosingBlockStaysWhereItsPageHasRoomForIt)
{
    // A page holds 14438 twips under its heading.
    const struct {
        const char *what;
        int rows;
        float rowHeight;
        int blank;
        float closing, foot;
        int pages, lastPageRows;
    } cases[] = {
        // Summary sheet: 45 rows leave 938 twips, the 46th row and a closing
        // block of 2380 do not fit; 40 rows leave 2438, enough for it.
        {"summary sheet, the block fits under the last row", 40, 300, 0, 2380, 0, 1, 40},
        {"summary sheet, it does not: the sheet is tightened to keep it", 46, 300, 0, 2380, 0, 1, 46},
        {"summary sheet, blank room at the block's foot", 40, 300, 0, 2380, 1500, 1, 40},
        {"summary sheet, ruled rows left blank under the last row", 35, 300, 5, 2380, 0, 1, 35},
        {"summary sheet, the blank rows fill the page: the sheet is tightened to keep its last row", 40, 300, 5, 2380, 0, 1, 40},
        // Diploma register: records of 2640; four leave 3878 for a closing block of 3120.
        {"diploma register, the block fits under the last record", 4, 2640, 0, 3120, 0, 1, 4},
        {"diploma register, blank room at the block's foot", 4, 2640, 0, 3120, 1000, 1, 4},
        {"diploma register, five records: tightened to keep the block", 5, 2640, 0, 3120, 0, 1, 5},
        {"diploma register, eight records: three run on", 8, 2640, 0, 3120, 0, 2, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        List r(c.rows, c.closing, c.rowHeight, c.blank, c.foot);
        const QVector<Page> pages = Layout(r).run();
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_EQ(rowsOn(pages.last()), c.lastPageRows);
        EXPECT_TRUE(captionsOf(pages.last()).contains(QStringLiteral("Người lập")));
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

TEST(Pages, AReportPrintsOnItsStoredPaperWhateverItsPageCount)
{
    // 11500 twips wide: an upright page (9906) prints it whole at 0.86, a
    // turned one holds 31 rows, an upright one 48 and the closing block.
    const struct {
        int orientation;
        int rows;
        int pages;
    } cases[] = {
        {PageSettings::Portrait, 20, 1},  {PageSettings::Portrait, 40, 1},  {PageSettings::Portrait, 80, 2},
        {PageSettings::Landscape, 20, 1}, {PageSettings::Landscape, 45, 2}, {PageSettings::Landscape, 80, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 rows, orientation %2").arg(c.rows).arg(c.orientation).toStdString());
        List r(c.rows, 1200, 300, 0, 0, 11500);
        r.pageSettings.orientation = c.orientation;
        const QVector<Page> pages = Layout(r).run();
        ASSERT_EQ(pages.size(), c.pages);
        for (const Page &p : pages)
            EXPECT_EQ(p.width > p.height, c.orientation == PageSettings::Landscape);
        EXPECT_EQ(r.pageSettings.orientation, c.orientation);
        EXPECT_TRUE(r.turnedBecause.isEmpty());
        int rows = 0;
        for (const Page &p : pages)
            rows += rowsOn(p);
        EXPECT_EQ(rows, c.rows);
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

// Weekly timetables: per entity a name row over parts of the day, each a
// label spanning its period rows beside the period numbers, drawn with lines.
class Weeks : public Report {
public:
    // parts: per entity, its parts' row counts.
    // closing: the height of a signer's block after the last week, none when 0.
    explicit Weeks(QVector<QVector<int>> parts, float rowHeight = 500, float closing = 0) : m_parts(std::move(parts)), m_row(rowHeight)
    {
        pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
        detail().startsDocument = [this] { return QStringList{name(m_next)}; };
        if (closing > 0) {
            cell(reportFooter(), 3000, 200, 3000, closing - 200, QStringLiteral("Người lập"), BorderNone);
            reportFooter().height = closing;
        }
    }
    static QString name(int n) { return QStringLiteral("Giảng viên %1").arg(n); }
    void FetchData(bool &eof) override
    {
        detail().clear();
        eof = m_next >= m_parts.size();
        if (eof)
            return;
        ++m_next;
        Section &d = detail();
        Label *n = cell(d, 0, 0, 6000, 250, name(m_next), BorderNone);
        n->bold = true;
        n->borderTop = BorderThin;
        line(0, 250, 6000, 250);
        float y = 250;
        for (int rows : m_parts.at(m_next - 1)) {
            const float h = float(rows) * m_row;
            cell(d, 0, y, 1000, h, QStringLiteral("Sáng"), BorderNone);
            for (int k = 0; k < rows; ++k) {
                cell(d, 1000, y + float(k) * m_row, 800, m_row, QString::number(k + 1), BorderNone);
                cell(d, 1800, y + float(k) * m_row, 4200, m_row, k % 2 ? QString() : QStringLiteral("Toán %1").arg(k), BorderNone);
                line(1000, y + float(k + 1) * m_row, 6000, y + float(k + 1) * m_row);
            }
            for (float x : {0.0f, 1000.0f, 1800.0f, 6000.0f})
                line(x, y, x, y + h);
            line(0, y + h, 1000, y + h);
            y += h;
        }
        d.height = y;
    }
    void line(float x1, float y1, float x2, float y2)
    {
        Line *l = detail().addLine();
        l->x1 = x1;
        l->y1 = y1;
        l->x2 = x2;
        l->y2 = y2;
    }

private:
    QVector<QVector<int>> m_parts;
    float m_row;
    int m_next = 0;
};

// The last label with text a page's body shows, by its top.
QString lastText(const Page &p)
{
    QString last;
    qreal at = -1;
    for (const PlacedControl &pc : placedControls(p))
        if (pc.control->type() == ControlType::Label && pc.band->kind != SectionKind::PageFooter
            && !static_cast<const Label *>(pc.control)->caption.isEmpty() && pc.rect.top() >= at) {
            at = pc.rect.top();
            last = static_cast<const Label *>(pc.control)->caption;
        }
    return last;
}

TEST(Pages, ADocumentsLabelNeverStandsLastAndItsGridIsClosedAtThePageFoot)
{
    // The first week leaves room for the second's name row and not for its
    // first part; weeks taller than a page are cut between parts.
    const struct {
        const char *what;
        QVector<QVector<int>> parts;
        float closing = 0;
    } cases[] = {
        {"the second week fits a page", {{13, 13}, {5, 5, 4}}},
        {"the second week is taller than a page", {{13, 13}, {12, 12, 6}}},
        {"both taller than a page", {{12, 12, 12}, {12, 12, 12}}},
        // The last week fits under the first, the signer's block does not:
        // the week goes with it whole, not its rows without its name.
        {"the signer after a short last week", {{13, 13}, {2}}, 1500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Weeks r(c.parts, 500, c.closing);
        const QVector<Page> pages = Layout(r).run();
        ASSERT_GE(pages.size(), 2);
        for (const Page &p : pages) {
            SCOPED_TRACE(p.number);
            EXPECT_FALSE(lastText(p).startsWith(QStringLiteral("Giảng viên"))) << captionsOf(p).join('|').toStdString();
            // Every rule the grid draws down to the page foot meets one across it.
            EXPECT_TRUE(openRules(p).isEmpty());
        }
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

TEST(Pages, TheAuditCountsWhatTheLayoutKeepsFromHappening)
{
    {
        // A closing block asked onto a page of its own.
        struct Alone : List {
            Alone() : List(10, 1700) { reportFooter().newPageAt(0); }
        } r;
        Layout(r).run();
        EXPECT_EQ(faultsOf(r, LayoutFault::LoneClosing), 1) << described(r).toStdString();
    }
    {
        // A name row asked to end its page.
        struct Cut : Weeks {
            Cut() : Weeks(QVector<QVector<int>>{{5}, {5}}) {}
            void FetchData(bool &eof) override
            {
                Weeks::FetchData(eof);
                if (!eof)
                    detail().newPageAt(250);
            }
        } r;
        Layout(r).run();
        EXPECT_EQ(faultsOf(r, LayoutFault::LoneLabel), 2) << described(r).toStdString();
    }
    {
        // A grid cut at the page foot and not closed there: a week no
        // tighter print fits on one page.
        Weeks r(QVector<QVector<int>>{{15, 15, 15}});
        const QVector<Page> pages = Layout(r).run();
        ASSERT_GE(pages.size(), 2);
        Page open = pages.first();
        open.bands.erase(std::remove_if(open.bands.begin(), open.bands.end(),
                                        [](const PlacedBand &b) { return b.section == QLatin1String("TableRule"); }),
                         open.bands.end());
        std::vector<LayoutFault> faults;
        auditPage(open, printableArea(r), faults);
        ASSERT_EQ(faults.size(), 1u) << describeFaults(faults, QStringLiteral("T")).join('\n').toStdString();
        EXPECT_EQ(faults.front().kind, LayoutFault::OpenTable);
    }
    {
        // A cell's text on its top rule, 10 twips under it, and 20 under it
        // (the lists above print top-aligned cells and count none: the layout
        // keeps their text clear).
        for (const auto &[gap, faults] : {std::pair{0.0f, 1}, std::pair{10.0f, 1}, std::pair{20.0f, 0}}) {
            auto content = std::make_shared<BandContent>();
            Section s(QStringLiteral("Detail"), SectionKind::Detail, 400);
            Label *l = cell(s, 0, 0, 3000, 400, QStringLiteral("Tổng cộng"));
            content->controls.push_back(l->clone());
            content->height = 400;
            content->textRects = {QRectF(30, gap, 1000, 223)};
            Page p;
            p.number = 1;
            p.width = 11906;
            p.height = 16838;
            PlacedBand b;
            b.section = QStringLiteral("Detail");
            b.x = b.y = kMargin;
            b.height = 400;
            b.width = 9906;
            b.content = content;
            p.bands.append(b);
            std::vector<LayoutFault> found;
            auditPage(p, QRectF(kMargin, kMargin, 9906, 14838), found);
            EXPECT_EQ(int(std::count_if(found.begin(), found.end(), [](const LayoutFault &f) { return f.kind == LayoutFault::TouchesRule; })),
                      faults)
                << gap << ": " << describeFaults(found, QStringLiteral("T")).join('\n').toStdString();
        }
    }
    {
        // A list narrow enough for an upright page, on stored turned paper:
        // two pages are what that paper needs, no fault; upright, one.
        for (const int orientation : {PageSettings::Landscape, PageSettings::Portrait}) {
            List r(40, 1700);
            r.pageSettings.orientation = orientation;
            const QVector<Page> pages = Layout(r).run();
            EXPECT_EQ(pages.size(), orientation == PageSettings::Landscape ? 2 : 1);
            EXPECT_EQ(faultsOf(r, LayoutFault::SpreadOut), 0) << described(r).toStdString();
        }
    }
}


namespace pages_test {

// A band built from a section's controls, fitted as the layout fits it.
std::shared_ptr<BandContent> contentOf(const Section &s, float height)
{
    auto content = std::make_shared<BandContent>();
    for (int i = 0; i < s.count(); ++i)
        content->controls.push_back(s.at(i)->clone());
    content->marks = s.marks;
    content->height = height;
    fitText(*content);
    content->index();
    return content;
}

// A page of bands one under the other from the top margin; each band
// [sliceTop, sliceTop + height) of its content.
struct Slice {
    std::shared_ptr<BandContent> content;
    SectionKind kind = SectionKind::Detail;
    float sliceTop = 0, height = -1;
    QString section = QStringLiteral("Detail");
    bool repeat = false;
};
Page pageOf(const std::vector<Slice> &slices)
{
    Page p;
    p.number = 1;
    p.width = 11906;
    p.height = 16838;
    float y = kMargin;
    for (const Slice &s : slices) {
        PlacedBand b;
        b.section = s.section;
        b.kind = s.kind;
        b.x = kMargin;
        b.y = y;
        b.sliceTop = s.sliceTop;
        b.height = s.height < 0 ? s.content->height - s.sliceTop : s.height;
        b.width = 9906;
        b.content = s.content;
        b.repeat = s.repeat;
        p.bands.append(b);
        y += b.height;
    }
    return p;
}

int audited(const Page &p, LayoutFault::Kind kind, QString *described = nullptr)
{
    std::vector<LayoutFault> found;
    auditPage(p, QRectF(kMargin, kMargin, 9906, 14838), found);
    if (described)
        *described = describeFaults(found, QStringLiteral("T")).join(QLatin1Char('\n'));
    return int(std::count_if(found.begin(), found.end(), [&](const LayoutFault &f) { return f.kind == kind; }));
}

Line *lineIn(Section &s, float x1, float y1, float x2, float y2)
{
    Line *l = s.addLine();
    l->x1 = x1;
    l->y1 = y1;
    l->x2 = x2;
    l->y2 = y2;
    return l;
}

// Students on one long band, each a document of terms: a heading row, then
// per term its heading across the table, its rows of values and its result
// line across the table. A student starts a new page unless he flows on
// under the one before.
class Terms : public Report {
public:
    Terms(const QVector<QVector<int>> &students, const QVector<bool> &flowsOn = {}, float rowHeight = 300)
    {
        pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
        Section &d = detail();
        float y = 0;
        for (int s = 0; s < students.size(); ++s) {
            if (s > 0 && !flowsOn.value(s))
                d.newPageAt(y);
            d.startDocument(y, {name(s), code(s)});
            cell(d, 0, y, 9000, 500, QStringLiteral("BẢNG ĐIỂM TOÀN KHÓA"), BorderNone);
            y += 600;
            cell(d, 0, y, 6000, 300, name(s), BorderNone);
            cell(d, 6000, y, 3000, 300, code(s), BorderNone);
            y += 500;
            const float head = y;
            cell(d, 0, y, 1000, 400, QStringLiteral("Stt"));
            cell(d, 1000, y, 8000, 400, QStringLiteral("Học phần"));
            y += 400;
            for (int t = 0; t < students.at(s).size(); ++t) {
                cell(d, 0, y, 9000, rowHeight, QStringLiteral("Học kỳ %1").arg(t + 1));
                d.keepTogether(y, y + 2 * rowHeight);
                y += rowHeight;
                for (int i = 1; i <= students.at(s).at(t); ++i) {
                    cell(d, 0, y, 1000, rowHeight, QString::number(i));
                    cell(d, 1000, y, 8000, rowHeight, QStringLiteral("Môn %1.%2").arg(t + 1).arg(i));
                    y += rowHeight;
                }
                cell(d, 0, y, 9000, rowHeight, QStringLiteral("Kết quả học kỳ %1: 2.45").arg(t + 1));
                y += rowHeight;
            }
            d.repeatHeading(head, head + 400, y);
            cell(d, 4000, y + 200, 5000, 1300, QStringLiteral("Người lập"), BorderNone);
            d.keepTogether(y - rowHeight, y + 1500);
            y += 1500;
        }
        d.height = y;
    }
    static QString name(int s) { return QStringLiteral("NGUYỄN VĂN %1").arg(QChar(u'A' + s)); }
    static QString code(int s) { return QStringLiteral("01QTKD%1").arg(s + 1, 4, 10, QLatin1Char('0')); }
};

TEST(Pages, TheAuditCountsWhatAReaderSees)
{
    // Each case builds the page or the report twice: showing the fault, and sound.
    const struct {
        const char *what;
        LayoutFault::Kind kind;
        std::function<int(bool faulty, QString &)> count;
    } cases[] = {
        {"a grid drawn with lines, its last slice on a page without its closing rule", LayoutFault::OpenTable,
         [](bool faulty, QString &d) {
             Section s(QStringLiteral("Detail"), SectionKind::Detail, 1500);
             for (float y : {0.0f, 500.0f, 1000.0f})
                 lineIn(s, 0, y, 6000, y);
             if (!faulty)
                 lineIn(s, 0, 1500, 6000, 1500);
             for (float x : {0.0f, 3000.0f, 6000.0f})
                 lineIn(s, x, 0, x, 1500);
             return audited(pageOf({{contentOf(s, 1500), SectionKind::Detail, 500}}), LayoutFault::OpenTable, &d);
         }},
        {"a term's result line opening the page, its rows on the page before", LayoutFault::LoneResult,
         [](bool faulty, QString &d) {
             Section s(QStringLiteral("Detail"), SectionKind::Detail, 900);
             cell(s, 0, 0, 1000, 300, QStringLiteral("Stt"));
             cell(s, 1000, 0, 8000, 300, QStringLiteral("Học phần"));
             cell(s, 0, 300, 1000, 300, QStringLiteral("1"));
             cell(s, 1000, 300, 8000, 300, QStringLiteral("Triết học"));
             cell(s, 0, 600, 9000, 300, QStringLiteral("Kết quả: Điểm trung bình học kỳ 2.45"));
             s.repeatHeading(0, 300, 900);
             return audited(pageOf({{contentOf(s, 900), SectionKind::Detail, faulty ? 600.0f : 300.0f}}), LayoutFault::LoneResult, &d);
         }},
        {"a group's total on a page without any of its rows", LayoutFault::LoneResult,
         [](bool faulty, QString &d) {
             Section row(QStringLiteral("Detail"), SectionKind::Detail, 300), total(QStringLiteral("gFooter"), SectionKind::GroupFooter, 300);
             cell(row, 0, 0, 1000, 300, QStringLiteral("1"));
             cell(row, 1000, 0, 8000, 300, QStringLiteral("Nguyễn Văn An"));
             cell(total, 0, 0, 9000, 300, QStringLiteral("Cộng lớp: 1.200.000"), BorderNone);
             std::vector<Slice> bands;
             if (!faulty)
                 bands.push_back({contentOf(row, 300)});
             bands.push_back({contentOf(total, 300), SectionKind::GroupFooter, 0, -1, QStringLiteral("gFooter")});
             return audited(pageOf(bands), LayoutFault::LoneResult, &d);
         }},
        {"a name line above the letterhead of a decision that names its student", LayoutFault::StrayName,
         [](bool faulty, QString &d) {
             Section line(QStringLiteral("Document"), SectionKind::PageHeader, 300), decision(QStringLiteral("Detail"), SectionKind::Detail, 1200);
             cell(line, 0, 0, 9000, 300, QStringLiteral("Trần Hữu Sơn - 01QTKD0102"), BorderNone);
             cell(decision, 0, 0, 9000, 400, QStringLiteral("TRƯỜNG ĐẠI HỌC CADMOSTEL"), BorderNone);
             cell(decision, 0, 600, 9000, 400, faulty ? QStringLiteral("Giao cho học viên Trần Hữu Sơn") : QStringLiteral("Phụ lục"), BorderNone);
             decision.startDocument(0, {QStringLiteral("Trần Hữu Sơn"), QStringLiteral("01QTKD0102")});
             return audited(pageOf({{contentOf(line, 300), SectionKind::PageHeader, 0, -1, QStringLiteral("Document"), true},
                                    {contentOf(decision, 1200)}}),
                            LayoutFault::StrayName, &d);
         }},
        {"codes of one column at two sizes", LayoutFault::MixedSizes,
         [](bool faulty, QString &d) {
             std::vector<Slice> rows;
             for (const auto &[code, size] : {std::pair{"25KTXD0101", faulty ? 8.8f : 10.0f}, std::pair{"25LKT0101", 10.0f}}) {
                 Section s(QStringLiteral("Detail"), SectionKind::Detail, 300);
                 cell(s, 0, 0, 1500, 300, QLatin1String(code))->fontSize = size;
                 cell(s, 1500, 0, 4000, 300, QStringLiteral("Nguyễn Văn An"));
                 rows.push_back({contentOf(s, 300)});
             }
             return audited(pageOf(rows), LayoutFault::MixedSizes, &d);
         }},
        {"a mark box left for writing by hand narrower than its width", LayoutFault::NarrowWriteIn,
         [](bool faulty, QString &d) {
             Section s(QStringLiteral("Detail"), SectionKind::Detail, 300);
             cell(s, 0, 0, 2000, 300, QStringLiteral("25LKT0101"));
             cell(s, 2000, 0, faulty ? 335 : 420, 300)->writeIn = 420;
             return audited(pageOf({{contentOf(s, 300)}}), LayoutFault::NarrowWriteIn, &d);
         }},
        {"a student's last term and signature on a page of their own", LayoutFault::Squeezable,
         [](bool faulty, QString &d) {
             // Flowing on under the student before, the second is not laid
             // again; starting his own page, he is, onto it.
             Terms r({{2}, {71, 1}, {3}}, {false, faulty, false});
             Layout(r).run();
             d = described(r);
             return faultsOf(r, LayoutFault::Squeezable);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString found;
        EXPECT_EQ(c.count(true, found), 1) << found.toStdString();
        EXPECT_EQ(c.count(false, found), 0) << found.toStdString();
    }
}

} // namespace pages_test

namespace pages_test {

// The heights of the rows of a list's pages and the smallest text they print.
struct Rows {
    int count = 0;
    std::vector<float> heights;
    float smallest = 100;
};
Rows rowsOf(const QVector<Page> &pages)
{
    Rows out;
    for (const Page &p : pages)
        for (const PlacedControl &pc : placedControls(p)) {
            if (pc.control->type() != ControlType::Label)
                continue;
            const auto *l = static_cast<const Label *>(pc.control);
            if (QRegularExpression(QStringLiteral("^Tên \\d+$")).match(l->caption).hasMatch()) {
                ++out.count;
                out.heights.push_back(l->height);
            }
            if (!l->caption.isEmpty())
                out.smallest = std::min(out.smallest, l->fontSize);
        }
    return out;
}

TEST(Pages, ADocumentsLastRowsComeBackOntoItsPagesTightened)
{
    // An upright page holds 48 rows of 300 under the heading, a turned one 31.
    const struct {
        const char *what;
        int rows;
        float closing;
        int orientation;
        int pages;
        bool tightened;
    } cases[] = {
        {"one row and the closing block over a page", 43, 1700, PageSettings::Portrait, 1, true},
        {"a list of two pages and one row", 95, 1700, PageSettings::Portrait, 2, true},
        {"a third of a page over: too much to come back", 70, 1700, PageSettings::Portrait, 2, false},
        {"three pages, ten rows on the last: a tighter print takes it away", 106, 1700, PageSettings::Portrait, 2, true},
        {"one row over a turned page", 32, 1200, PageSettings::Landscape, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        List r(c.rows, c.closing);
        r.pageSettings.orientation = c.orientation;
        const QVector<Page> pages = Layout(r).run();
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_TRUE(captionsOf(pages.last()).contains(QStringLiteral("Người lập")));
        const Rows rows = rowsOf(pages);
        EXPECT_EQ(rows.count, c.rows);
        EXPECT_GE(rows.smallest, kMinFontSize);
        // The document is tightened whole, every row alike, or not at all.
        const auto [least, most] = std::minmax_element(rows.heights.begin(), rows.heights.end());
        EXPECT_FLOAT_EQ(*least, *most);
        EXPECT_EQ(*most < 300, c.tightened) << *most;
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

TEST(Pages, AWeekThatFitsAPageIsTightenedUnderTheTitlesAndAWeekCutIsClosedOnEveryPage)
{
    const struct {
        const char *what;
        QVector<int> parts;
        int pages;
    } cases[] = {
        {"a week a little taller than the room under the titles", {13, 13}, 1},
        {"a week taller than a page", {12, 12, 12}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Weeks r({c.parts});
        cell(r.reportHeader(), 0, 0, 6000, 2500, QStringLiteral("THỜI KHÓA BIỂU"), BorderNone);
        r.reportHeader().height = 3000;
        const QVector<Page> pages = Layout(r).run();
        ASSERT_EQ(pages.size(), c.pages);
        for (const Page &p : pages) {
            SCOPED_TRACE(p.number);
            // The grid's own rule at the foot of what the page shows of the week.
            bool closed = false;
            float foot = 0;
            for (const PlacedBand &b : p.bands)
                if (b.section == QLatin1String("Detail"))
                    foot = b.y + b.height;
            for (const PlacedControl &pc : placedControls(p))
                closed = closed || (pc.control->type() == ControlType::Line && std::abs(pc.rect.top() - foot) < 1 && pc.rect.width() >= 5000);
            EXPECT_TRUE(closed);
        }
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

TEST(Pages, ATeachersWeekThatFitsAPageGoesWholeWithTheSignerRatherThanBeCut)
{
    // Both weeks fit a page (6,750 and 7,750 of 14,838), the signer (6,800)
    // not under them, nor does a tighter print bring it back: the second
    // week goes whole to the next page with the signer rather than leave its
    // evening there, and names itself there only once.
    Weeks r({{13}, {5, 5, 5}}, 500, 6800);
    const QVector<Page> pages = Layout(r).run();
    ASSERT_EQ(pages.size(), 2);
    const QStringList first = captionsOf(pages.at(0)), second = captionsOf(pages.at(1));
    EXPECT_TRUE(first.contains(Weeks::name(1)));
    EXPECT_FALSE(first.contains(Weeks::name(2)));
    EXPECT_EQ(second.count(Weeks::name(2)), 1);
    EXPECT_TRUE(second.contains(QStringLiteral("Người lập")));
    EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
}

// The texts of a page's body that stand in a table, top to bottom.
QStringList tableTexts(const Page &p)
{
    QVector<QPair<qreal, QString>> texts;
    for (const PlacedControl &pc : placedControls(p))
        if (pc.control->type() == ControlType::Label && !pc.band->repeat && framed(*pc.control)
            && !static_cast<const Label *>(pc.control)->caption.isEmpty())
            texts.append({pc.rect.top(), static_cast<const Label *>(pc.control)->caption});
    std::stable_sort(texts.begin(), texts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &t : texts)
        out << t.second;
    return out;
}

TEST(Pages, AGroupsResultLineStaysWithItsLastRow)
{
    // The first term's heading and 43 rows end where the page does: its
    // result line would open the next page alone.
    Terms r({{43, 20}});
    const QVector<Page> pages = Layout(r).run();
    ASSERT_GE(pages.size(), 2);
    const QStringList next = tableTexts(pages.at(1));
    ASSERT_FALSE(next.isEmpty());
    EXPECT_FALSE(next.first().startsWith(QStringLiteral("Kết quả"))) << next.join('|').toStdString();
    const qsizetype result = next.indexOf(QStringLiteral("Kết quả học kỳ 1: 2.45"));
    ASSERT_GT(result, 0);
    EXPECT_EQ(next.at(result - 1), QStringLiteral("Môn 1.43"));
    EXPECT_EQ(faultsOf(r, LayoutFault::LoneResult), 0) << described(r).toStdString();
}

TEST(Pages, ANameLineHeadsOnlyAPageThatNamesNoOne)
{
    // Three documents on one band, each from a new page: a decision naming
    // its student, a decision naming him by his code alone, an annex naming
    // no one.
    struct Decisions : Report {
        Decisions()
        {
            pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
            const QString texts[] = {QStringLiteral("Giao đề tài cho học viên Trần Hữu Sơn"), QStringLiteral("Học viên mã số 01QTKD0103"),
                                     QStringLiteral("Phụ lục kèm theo quyết định")};
            Section &d = detail();
            float y = 0;
            for (int k = 0; k < 3; ++k) {
                if (k > 0)
                    d.newPageAt(y);
                d.startDocument(y, {k == 0 ? QStringLiteral("Trần Hữu Sơn") : QStringLiteral("Lê Văn Tám"),
                                    QStringLiteral("01QTKD010%1").arg(k + 2)});
                cell(d, 0, y, 9000, 400, QStringLiteral("TRƯỜNG ĐẠI HỌC CADMOSTEL"), BorderNone);
                cell(d, 0, y + 600, 9000, 400, texts[k], BorderNone);
                y += 1200;
            }
            d.height = y;
        }
    } r;
    const QVector<Page> pages = Layout(r).run();
    ASSERT_EQ(pages.size(), 3);
    for (int k = 0; k < 3; ++k) {
        bool line = false;
        for (const PlacedBand &b : pages.at(k).bands)
            line = line || b.section == QLatin1String("Document");
        EXPECT_EQ(line, k == 2) << k;
    }
    EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
}

// A list of codes and names: the code column designed too narrow for the
// longest code, marks left empty for writing by hand; `wide` makes the
// table wider than the paper.
class Codes : public Report {
public:
    Codes(bool wide, QStringList codes) : m_codes(std::move(codes))
    {
        pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
        const float name = wide ? 8000 : 4000;
        cell(pageHeader(), 0, 0, 1100, 400, QStringLiteral("Mã số"));
        cell(pageHeader(), 1100, 0, name, 400, QStringLiteral("Họ và tên"));
        for (int k = 0; k < 3; ++k)
            cell(pageHeader(), 1100 + name + float(k) * 420, 0, 420, 400, QStringLiteral("L%1").arg(k + 1));
        m_code = cell(detail(), 0, 0, 1100, 300);
        m_code->wordWrap = false;
        m_code->values = m_codes.join(QLatin1Char('\n'));
        cell(detail(), 1100, 0, name, 300);
        for (int k = 0; k < 3; ++k)
            cell(detail(), 1100 + name + float(k) * 420, 0, 420, 300)->writeIn = 420;
    }
    void FetchData(bool &eof) override
    {
        eof = m_next >= m_codes.size();
        if (!eof)
            m_code->caption = m_codes.at(m_next++);
    }

private:
    const QStringList m_codes;
    Label *m_code;
    int m_next = 0;
};

TEST(Pages, ACodeColumnPrintsAtOneSizeAndCellsForWritingKeepTheirWidth)
{
    // A student's classes joined by ", " are codes too: the lone code prints
    // at the size of the longest list, every list whole inside its rules.
    const QStringList lists{QStringLiteral("DH23KT01"), QStringLiteral("DH23KT01, DH24QTKD01"),
                            QStringLiteral("DH23KT01, DH24QTKD01, DH24KTPM02")};
    const QStringList single{QStringLiteral("25LKT0101"), QStringLiteral("25KTXD0101"), QStringLiteral("25KT0102")};
    const struct {
        bool wide, joined;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto &[wide, joined] : cases) {
        SCOPED_TRACE(wide ? "wider than the paper" : "fits the paper as designed");
        SCOPED_TRACE(joined ? "codes joined in a cell" : "one code a cell");
        Codes r(wide, joined ? lists : single);
        const QVector<Page> pages = Layout(r).run();
        ASSERT_EQ(pages.size(), 1);
        QVector<float> sizes;
        for (const PlacedControl &pc : placedControls(pages.first())) {
            if (pc.control->type() != ControlType::Label)
                continue;
            const auto *l = static_cast<const Label *>(pc.control);
            if (l->caption.startsWith(QStringLiteral("25")) || l->caption.startsWith(QStringLiteral("DH"))) {
                sizes << l->fontSize;
                // Clear of its rules: the text inside the cell's margins.
                const QRectF text = textRect(*l);
                EXPECT_GE(text.left(), l->left + 1) << l->caption.toStdString();
                EXPECT_LE(text.right(), l->left + l->width - 1) << l->caption.toStdString();
            }
            if (l->writeIn > 0) {
                EXPECT_GE(l->width, l->writeIn - 1);
            }
        }
        ASSERT_EQ(sizes.size(), 3);
        EXPECT_EQ(sizes.count(sizes.first()), 3) << sizes.first() << " " << sizes.last();
        // As designed, the column takes from the names what its longest code needs.
        if (!wide && !joined) {
            EXPECT_FLOAT_EQ(sizes.first(), 10);
        }
        EXPECT_GE(sizes.first(), kMinFontSize);
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

// A year's summary sheet: a student's code, name, birth date and class, a
// column a course (its name turned up the heading), then the year's figures
// under headings in Vietnamese or English, 18 students and a signature.
class Summary : public Report {
public:
    explicit Summary(bool english) : m_english(english)
    {
        pageSettings.leftMargin = pageSettings.rightMargin = 737;
        pageSettings.topMargin = pageSettings.bottomMargin = 510;
        const QStringList fixed = english ? QStringList{"No", "ID", "Full name", "DOB", "Class"}
                                          : QStringList{"Stt", "Mã số", "Họ và tên", "Ngày sinh", "Lớp"};
        const QStringList figures = english ? QStringList{"Register credit", "New credit", "Aver", "Classification",
                                                          "Cum. average", "Training results", "Bonus", "Discipline", "Note"}
                                            : QStringList{"Số TC đăng ký", "Số TC mới", "ĐTB", "Xếp loại", "ĐTB tích lũy",
                                                          "Kết quả rèn luyện", "Khen thưởng", "Kỷ luật", "Ghi chú"};
        const float fixedWidths[] = {500, 1000, 3000, 1200, 1000};
        const float figureWidths[] = {700, 700, 700, 1200, 700, 1200, 1500, 1500, 1000};
        float x = 0;
        const auto column = [&](const QString &heading, float w, bool turned) {
            Label *h = cell(pageHeader(), x, 0, w, 2400, heading);
            h->bold = true;
            h->alignment = AlignCenter;
            if (turned)
                h->angle = 900;
            m_cells << cell(detail(), x, 0, w, 300);
            x += w;
        };
        for (int k = 0; k < 5; ++k)
            column(fixed[k], fixedWidths[k], false);
        for (int k = 0; k < 13; ++k)
            column(english ? QStringLiteral("General Physics %1").arg(k) : QStringLiteral("Vật lý đại cương %1").arg(k), 700, true);
        for (int k = 0; k < 9; ++k)
            column(figures[k], figureWidths[k], false);
        for (int k : {1, 3, 4})
            m_cells[k]->wordWrap = false;
        cell(reportFooter(), 6000, 300, 3000, 1200, english ? QStringLiteral("Prepared by") : QStringLiteral("Người lập"), BorderNone);
        reportFooter().height = 1500;
    }
    void FetchData(bool &eof) override
    {
        eof = m_next >= 18;
        if (eof)
            return;
        ++m_next;
        QStringList row{QString::number(m_next), QStringLiteral("22CNTT01%1").arg(m_next, 2, 10, QLatin1Char('0')),
                        QStringLiteral("Nguyễn Thị Thanh Hương"),
                        m_english ? QStringLiteral("23 Oct, 2004") : QStringLiteral("23/10/2004"), QStringLiteral("DH22CNTT01")};
        for (int k = 0; k < 13; ++k)
            row << QStringLiteral("6.%1").arg(k % 10);
        row << QStringLiteral("36") << QStringLiteral("36") << QStringLiteral("5.67")
            << (m_english ? QStringLiteral("Fairly good") : QStringLiteral("Trung bình khá")) << QStringLiteral("5.67")
            << (m_english ? QStringLiteral("Very good") : QStringLiteral("Tốt")) << QString() << QString() << QString();
        for (int k = 0; k < int(m_cells.size()); ++k)
            m_cells[k]->caption = row.value(k);
    }

private:
    bool m_english;
    QVector<Label *> m_cells;
    int m_next = 0;
};

TEST(Pages, EnglishHeadingsWrapSoASheetPrintsOnThePaperAndSheetsOfItsVietnamese)
{
    // The table is 25,000 twips on an upright page of 10,432: at the
    // smallest print, "Classification", "Discipline" and "Training" whole
    // would need more than the page and turn it. They break instead, as
    // the Vietnamese headings wrap between their words.
    QVector<int> sheets;
    const bool was = gTiengViet;
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Vietnamese");
        // The report's language, as a report sets it when it loads its texts.
        gTiengViet = !english;
        Summary r(english);
        const QVector<Page> pages = Layout(r).run();
        sheets << int(pages.size());
        EXPECT_TRUE(r.turnedBecause.isEmpty()) << r.turnedBecause.toStdString();
        for (const Page &p : pages)
            EXPECT_LT(p.width, p.height);
        int rows = 0;
        for (const Page &p : pages)
            rows += int(captionsOf(p).filter(QRegularExpression(QStringLiteral("^22CNTT01"))).size());
        EXPECT_EQ(rows, 18);
        if (english) {
            // The long words print whole across their lines, each piece but the last ending with a hyphen.
            for (const PlacedControl &pc : placedControls(pages.first())) {
                const auto *l = static_cast<const Label *>(pc.control);
                if (pc.control->type() != ControlType::Label || l->caption != QStringLiteral("Classification"))
                    continue;
                const QStringList lines = captionLines(*l);
                EXPECT_GT(lines.size(), 1);
                QString word;
                for (const QString &line : lines)
                    word += line.endsWith(QLatin1Char('-')) ? line.chopped(1) : line;
                EXPECT_EQ(word, l->caption) << lines.join(QLatin1Char('|')).toStdString();
            }
        }
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
    gTiengViet = was;
    EXPECT_EQ(sheets.first(), 1);
    EXPECT_EQ(sheets.last(), sheets.first());
}

// A course's grade sheet a little wider than the upright page: number, code,
// family and given name, birth date, class, three marks under their
// headings, four attempts and a note, closed by the signer.
class GradeSheet : public Report {
public:
    explicit GradeSheet(bool english) : m_english(english)
    {
        pageSettings.leftMargin = pageSettings.rightMargin = 500;
        pageSettings.topMargin = pageSettings.bottomMargin = 510;
        const QStringList headings = english ? QStringList{"No", "ID", "Full name", "", "DOB", "Class", "Regular", "Periodic", "Average",
                                                           "1st", "2nd", "1st", "2nd", "Note"}
                                             : QStringList{"Stt", "Mã số", "Họ và tên", "", "Ngày sinh", "Lớp", "TX", "ĐK", "Đtb",
                                                           "L1", "L2", "L1", "L2", "Ghi chú"};
        const float widths[] = {450, 1000, 2000, 700, 1100, 1000, 420, 420, 420, 550, 500, 500, 500, 900};
        float x = 0;
        for (int k = 0; k < 14; ++k) {
            Label *h = cell(pageHeader(), x, 0, widths[k], 600, headings[k]);
            h->bold = true;
            h->alignment = AlignCenter;
            m_cells << cell(detail(), x, 0, widths[k], 300);
            x += widths[k];
        }
        for (int k : {1, 4, 5})
            m_cells[k]->wordWrap = false;
        cell(reportFooter(), 6000, 300, 3000, 1200, english ? QStringLiteral("Prepared by") : QStringLiteral("Người lập"), BorderNone);
        reportFooter().height = 1500;
    }
    void FetchData(bool &eof) override
    {
        eof = m_next >= 60;
        if (eof)
            return;
        ++m_next;
        const QStringList row{QString::number(m_next), QStringLiteral("22CNTT01%1").arg(m_next, 2, 10, QLatin1Char('0')),
                              QStringLiteral("Nguyễn Văn Đức"), QStringLiteral("Khang"),
                              m_english ? QStringLiteral("19 Dec, 2004") : QStringLiteral("19/12/2004"), QStringLiteral("DH22CNTT01"),
                              QStringLiteral("7.1"), QStringLiteral("4.9"), QStringLiteral("5.5"), QStringLiteral("5.8"), QString(),
                              QStringLiteral("5"), QString(), QString()};
        for (int k = 0; k < 14; ++k)
            m_cells[k]->caption = row[k];
    }

private:
    bool m_english;
    int m_next = 0;
    QVector<Label *> m_cells;
};

TEST(Pages, EnglishHeadingsBreakRatherThanTheRowsNamesWrapOntoMoreSheetsThanTheVietnamese)
{
    // "Regular", "Periodic" and "Average" whole would widen their narrow
    // columns and the English dates take more than the Vietnamese ones: the
    // names' column would narrow and every name wrap onto a second line.
    QVector<int> sheets;
    const bool was = gTiengViet;
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Vietnamese");
        gTiengViet = !english;
        GradeSheet r(english);
        const QVector<Page> pages = Layout(r).run();
        sheets << int(pages.size());
        int names = 0;
        for (const Page &p : pages)
            for (const PlacedControl &pc : placedControls(p)) {
                const auto *l = static_cast<const Label *>(pc.control);
                if (pc.control->type() != ControlType::Label || l->caption != QStringLiteral("Nguyễn Văn Đức"))
                    continue;
                ++names;
                EXPECT_EQ(captionLines(*l).size(), 1) << captionLines(*l).join(QLatin1Char('|')).toStdString();
            }
        EXPECT_EQ(names, 60);
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
    gTiengViet = was;
    EXPECT_EQ(sheets.last(), sheets.first());
}

TEST(Pages, WeeksAfterOneTightenedUnderTheTitlesPrintAtItsSize)
{
    // The first week fits under the titles only with its text smaller; the
    // weeks after it, each on a page of its own, print at that size too.
    Weeks r({{19, 19}, {19, 19}, {19, 19}}, 320);
    cell(r.reportHeader(), 0, 0, 6000, 2500, QStringLiteral("THỜI KHÓA BIỂU"), BorderNone);
    r.reportHeader().height = 5500;
    const QVector<Page> pages = Layout(r).run();
    ASSERT_EQ(pages.size(), 3);
    std::vector<float> sizes;
    for (const Page &p : pages)
        for (const PlacedControl &pc : placedControls(p))
            if (pc.control->type() == ControlType::Label && static_cast<const Label *>(pc.control)->caption == QStringLiteral("Toán 0"))
                sizes.push_back(static_cast<const Label *>(pc.control)->fontSize);
    ASSERT_EQ(sizes.size(), 6u);
    EXPECT_LT(sizes.front(), 10);
    for (const float size : sizes)
        EXPECT_FLOAT_EQ(size, sizes.front());
    EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
}

TEST(Pages, CodesInTheCellsOfATimetablesDayPrintAtOneSize)
{
    // A day's column of a timetable, its sessions one under the other in
    // cells without frames between rules: the longer code would print
    // smaller than the shorter one if each cell fitted its own.
    struct Day : Report {
        Day()
        {
            pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
            const QStringList sessions{QStringLiteral("Kinh tế vĩ mô -\nDH25KT01\n(3t)\nThiện"),
                                       QStringLiteral("Khí cụ điện -\nCD25CNKTD01\n(2t)\nYến")};
            float y = 0;
            for (const QString &text : sessions) {
                cell(detail(), 0, y, 1100, 1500, text, BorderNone)->alignment = AlignCenter;
                for (const float x : {0.0f, 1100.0f})
                    line(x, y, x, y + 1500);
                line(0, y, 1100, y);
                y += 1500;
            }
            line(0, y, 1100, y);
            detail().height = y;
        }
        void line(float x1, float y1, float x2, float y2)
        {
            Line *l = detail().addLine();
            l->x1 = x1;
            l->y1 = y1;
            l->x2 = x2;
            l->y2 = y2;
        }
        void FetchData(bool &eof) override { eof = m_done++ > 0; }
        int m_done = 0;
    } r;
    const QVector<Page> pages = Layout(r).run();
    ASSERT_EQ(pages.size(), 1);
    std::vector<float> sizes;
    for (const PlacedControl &pc : placedControls(pages.first()))
        if (pc.control->type() == ControlType::Label)
            sizes.push_back(static_cast<const Label *>(pc.control)->fontSize);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_FLOAT_EQ(sizes.front(), sizes.back());
}

// Transcripts on one band, each student from a new page: a letterhead block
// (`fixed` twips of it a picture no tighter print makes smaller), a table of
// `rows` courses under its heading row, then the closing block kept with the
// last row: the average, a committee of `members` (number, role and name on
// each line) and the signer.
class Transcripts : public Report {
public:
    Transcripts(QVector<int> rows, int members, float fixed)
    {
        pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
        Section &d = detail();
        float y = 0;
        for (int s = 0; s < rows.size(); ++s) {
            if (s > 0)
                d.newPageAt(y);
            d.startDocument(y, {QStringLiteral("Học viên %1").arg(s + 1)});
            cell(d, 0, y, 9000, 400, QStringLiteral("BẢNG ĐIỂM - Học viên %1").arg(s + 1), BorderNone);
            for (int k = 0; k < 8; ++k)
                cell(d, 0, y + 400 + float(k) * 400, 9000, 400, QStringLiteral("Thông tin %1").arg(k + 1), BorderNone);
            y += 3600;
            if (fixed > 0) {
                Image *picture = d.addImage();
                picture->top = y;
                picture->width = 9000;
                picture->height = fixed;
                y += fixed;
            }
            const float heading = y;
            cell(d, 0, y, 1000, 400, QStringLiteral("Stt"));
            cell(d, 1000, y, 8000, 400, QStringLiteral("Tên học phần"));
            y += 400;
            for (int k = 1; k <= rows.at(s); ++k) {
                cell(d, 0, y, 1000, 400, QString::number(k));
                cell(d, 1000, y, 8000, 400, QStringLiteral("Môn %1").arg(k));
                y += 400;
            }
            d.repeatHeading(heading, heading + 400, y);
            const float lastRow = y - 400;
            y += 200;
            cell(d, 0, y, 4500, 300, QStringLiteral("Điểm trung bình : 7.71"), BorderNone);
            cell(d, 4500, y, 4500, 300, QStringLiteral("Số tín chỉ : 15"), BorderNone);
            y += 300;
            const float committee = y;
            cell(d, 0, y, 9000, 300, QStringLiteral("Hội đồng :"), BorderNone);
            y += 300;
            for (int m = 1; m <= members; ++m) {
                cell(d, 0, y, 1000, 300, QStringLiteral("%1.").arg(m), BorderNone);
                cell(d, 1000, y, 3000, 300, QStringLiteral("Ủy viên"), BorderNone);
                cell(d, 4000, y, 5000, 300, QStringLiteral("TS. Người %1").arg(m), BorderNone);
                y += 300;
            }
            d.repeatHeading(committee, committee + 300, y);
            cell(d, 5000, y + 200, 4000, 1000, QStringLiteral("Người lập"), BorderNone);
            y += 1400;
            d.keepTogether(lastRow, y);
        }
        d.height = y;
    }
    void FetchData(bool &eof) override { eof = m_done++ > 0; }

private:
    int m_done = 0;
};

TEST(Pages, ADocumentsLastPageCarriesMoreThanTwoRowsWithItsClosingBlock)
{
    // An upright page's body is 14,838 twips: the letterhead, the picture,
    // the heading and the rows before the last fill part of it, the last row
    // with the closing block (its committee's lines two values wide) does not
    // fit the rest.
    const struct {
        const char *what;
        QVector<int> rows;
        int members;
        float fixed;
    } cases[] = {
        {"six rows, the sixth alone: tightened back", {6, 3}, 15, 2400},
        {"six rows under a picture no print makes smaller: rows shared", {6}, 25, 6000},
        {"twenty rows over a page and a half: rows shared", {20, 6}, 15, 2400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Transcripts r(c.rows, c.members, c.fixed);
        const QVector<Page> pages = Layout(r).run();
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
        // Per student, the rows on each of his pages.
        QVector<QVector<int>> rowsOf(c.rows.size());
        int student = -1, total = 0;
        for (const Page &p : pages) {
            const QStringList texts = captionsOf(p);
            for (int s = 0; s < c.rows.size(); ++s)
                if (texts.contains(QStringLiteral("BẢNG ĐIỂM - Học viên %1").arg(s + 1)))
                    student = s;
            ASSERT_GE(student, 0);
            const int n = int(texts.filter(QRegularExpression(QStringLiteral("^Môn \\d+$"))).size());
            rowsOf[student] << n;
            total += n;
        }
        int all = 0;
        for (int s = 0; s < c.rows.size(); ++s) {
            SCOPED_TRACE(s + 1);
            all += c.rows.at(s);
            ASSERT_FALSE(rowsOf.at(s).isEmpty());
            if (rowsOf.at(s).size() > 1) {
                EXPECT_GE(rowsOf.at(s).last(), 3) << "rows per page: " << rowsOf.at(s).size();
                EXPECT_GE(rowsOf.at(s).first(), 1);
            }
        }
        EXPECT_EQ(total, all);
    }
}

} // namespace pages_test

// A register: an entry per detail band, framed cells whose lines stand one
// under the other (a name, a birth date, a place; a number, a signer, a
// date), under a heading row on every page, closed by a signature block.
class Register : public Report {
public:
    explicit Register(int entries) : m_entries(entries)
    {
        pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
        documentIdentity = {QStringLiteral("LỚP DH22QTKD01")};
        cell(pageHeader(), 0, 0, 1500, 400, QStringLiteral("Số vào sổ"));
        cell(pageHeader(), 1500, 0, 4000, 400, QStringLiteral("Thông tin sinh viên"));
        cell(pageHeader(), 5500, 0, 3500, 400, QStringLiteral("Bằng tốt nghiệp"));
        m_no = cell(detail(), 0, 0, 1500, 1900);
        cell(detail(), 1500, 0, 4000, 1900);
        cell(detail(), 5500, 0, 3500, 1900);
        for (int k = 0; k < 4; ++k) {
            m_lines[k] = cell(detail(), 1600, 100 + float(k) * 420, 3800, 300, {}, BorderNone);
            m_lines[4 + k] = cell(detail(), 5600, 100 + float(k) * 420, 3300, 300, {}, BorderNone);
        }
        detail().height = 1900;
        cell(reportFooter(), 5000, 200, 4000, 1500, QStringLiteral("Người lập"), BorderNone);
        reportFooter().height = 1700;
    }
    void FetchData(bool &eof) override
    {
        eof = m_next >= m_entries;
        if (eof)
            return;
        ++m_next;
        m_no->caption = QStringLiteral("2026/%1").arg(m_next, 5, 10, QLatin1Char('0'));
        for (int k = 0; k < 8; ++k)
            m_lines[k]->caption = k == 0 ? QStringLiteral("Sinh viên %1").arg(m_next) : QStringLiteral("Dòng %1").arg(k + 1);
    }

private:
    int m_entries, m_next = 0;
    Label *m_no, *m_lines[8];
};

TEST(Pages, ARegistersLastPageCarriesMoreThanTwoEntriesOfSeveralLinesWithItsClosingBlock)
{
    // A page holds 7 entries under the heading; the signature does not fit under the seventh.
    for (const int entries : {8, 9, 16}) {
        SCOPED_TRACE(entries);
        Register r(entries);
        const QVector<Page> pages = Layout(r).run();
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_TRUE(captionsOf(pages.last()).contains(QStringLiteral("Người lập")));
        int total = 0;
        QVector<int> per;
        for (const Page &p : pages) {
            per << int(captionsOf(p).filter(QRegularExpression(QStringLiteral("^Sinh viên \\d+$"))).size());
            total += per.last();
        }
        EXPECT_EQ(total, entries);
        if (pages.size() > 1) {
            EXPECT_GE(per.last(), 3) << "entries on the last of " << pages.size() << " pages";
        }
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

} // namespace pages_test
