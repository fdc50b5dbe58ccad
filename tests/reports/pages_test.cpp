// Where pages end, on rows of numbers: a closing block takes the fewest rows
// it needs, a document's label never stands last on a page, a table cut at
// the page foot is closed; and the audit counts each of these and a document
// printed over more pages than its paper needs.
#include "Cells.h"
#include "reports/Layout.h"
#include "reports/LayoutAudit.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <algorithm>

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
        int pages, lastPageRows;
    } cases[] = {
        {40, 1, 40}, {42, 1, 42}, // fits under the rows
        {43, 2, 1},  {48, 2, 1},  // does not: the last row alone goes with it
        {49, 2, 1},  {52, 2, 4},  // rows running on anyway: nothing more moves
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        List r(c.rows, 1700);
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
        {"summary sheet, it does not: one row goes with it", 46, 300, 0, 2380, 0, 2, 1},
        {"summary sheet, blank room at the block's foot", 40, 300, 0, 2380, 1500, 1, 40},
        {"summary sheet, ruled rows left blank under the last row", 35, 300, 5, 2380, 0, 1, 35},
        {"summary sheet, the blank rows fill the page: they go with the last row", 40, 300, 5, 2380, 0, 2, 1},
        // Diploma register: records of 2640; four leave 3878 for a closing block of 3120.
        {"diploma register, the block fits under the last record", 4, 2640, 0, 3120, 0, 1, 4},
        {"diploma register, blank room at the block's foot", 4, 2640, 0, 3120, 1000, 1, 4},
        {"diploma register, five records", 5, 2640, 0, 3120, 0, 2, 1},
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
        {PageSettings::Landscape, 20, 1}, {PageSettings::Landscape, 40, 2}, {PageSettings::Landscape, 80, 3},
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
        // A grid cut at the page foot and not closed there.
        Weeks r(QVector<QVector<int>>{{12, 12, 12}});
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

} // namespace pages_test
