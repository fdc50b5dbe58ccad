// Reports read as documents: every page a document goes on names it and
// repeats its headings, closing lines keep their last row, tables poured in
// blocks read in order, every page's last table row is closed, a report with
// nothing to print says so; and the audit counts what breaks these rules.
#include "Cells.h"
#include "reports/Layout.h"
#include "reports/LayoutAudit.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace report;
using reporttest::cell;

namespace documents_test {

constexpr float kMargin = 1000;

// The captions of a page's labels, in drawing order.
QStringList captionsOf(const Page &p)
{
    QStringList out;
    for (const PlacedControl &pc : placedControls(p))
        if (pc.control->type() == ControlType::Label)
            out << static_cast<const Label *>(pc.control)->caption;
    return out;
}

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

// Students' transcripts on one long band: a title, the particulars, a table
// of `rows` courses and the closing lines kept with the last row.
class Transcripts : public Report {
public:
    Transcripts(const QVector<int> &rows, bool stated = true, int blocks = 1)
    {
        pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
        Section &d = detail();
        float y = 0;
        for (int s = 0; s < rows.size(); ++s) {
            const QString name = QStringLiteral("SINH VIÊN %1").arg(s + 1), code = QStringLiteral("24CT%1").arg(s + 1, 4, 10, QLatin1Char('0'));
            if (s > 0)
                d.newPageAt(y);
            if (stated)
                d.startDocument(y, {name, code});
            cell(d, 0, y, 9000, 500, QStringLiteral("BẢNG ĐIỂM"), BorderNone);
            y += 600;
            cell(d, 0, y, 6000, 300, name, BorderNone);
            cell(d, 6000, y, 3000, 300, code, BorderNone);
            y += 500;
            const float head = y;
            cell(d, 0, y, 1000, 500, QStringLiteral("Stt"));
            cell(d, 1000, y, 3000, 500, QStringLiteral("Học phần"));
            y += 500;
            float last = y;
            for (int i = 1; i <= rows.at(s); ++i) {
                last = y;
                cell(d, 0, y, 1000, 300, QString::number(i));
                cell(d, 1000, y, 3000, 300, QStringLiteral("Môn %1.%2").arg(s + 1).arg(i));
                y += 300;
            }
            if (blocks > 1)
                d.pourInBlocks(head, head + 500, y, blocks, 4500);
            else
                d.repeatHeading(head, head + 500, y);
            cell(d, 0, y + 100, 9000, 300, QStringLiteral("Tổng số tín chỉ"), BorderNone);
            cell(d, 4000, y + 500, 5000, 1500, QStringLiteral("Người lập"), BorderNone);
            y += 2000;
            d.keepTogether(last, y);
        }
    }
};

TEST(Documents, EveryPageADocumentGoesOnNamesItAndRepeatsItsHeading)
{
    // 60 rows take two pages, 10 fit one: each student starts a page.
    Transcripts r({60, 10, 60});
    const QVector<Page> pages = Layout(r).run();
    ASSERT_EQ(pages.size(), 5) << described(r).toStdString();
    const char *owner[] = {"SINH VIÊN 1", "SINH VIÊN 1", "SINH VIÊN 2", "SINH VIÊN 3", "SINH VIÊN 3"};
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const QStringList captions = captionsOf(pages.at(i));
        const QString student = QString::fromUtf8(owner[i]);
        EXPECT_TRUE(captions.filter(student).size() >= 1);
        EXPECT_TRUE(captions.contains(QStringLiteral("Học phần")));
        const int n = student.section(QLatin1Char(' '), 2).toInt();
        EXPECT_TRUE(captions.filter(QStringLiteral("24CT%1").arg(n, 4, 10, QLatin1Char('0'))).size() >= 1);
        // No other student's rows on the page.
        for (const QString &c : captions) {
            if (c.startsWith(QStringLiteral("Môn "))) {
                EXPECT_TRUE(c.startsWith(QStringLiteral("Môn %1.").arg(n))) << c.toStdString();
            }
        }
    }
    // The continued page starts with the identity line, then the heading.
    const QStringList second = captionsOf(pages.at(1));
    EXPECT_EQ(second.value(0), QStringLiteral("SINH VIÊN 1 - 24CT0001"));
    EXPECT_EQ(second.value(1), QStringLiteral("Stt"));
    EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
}

TEST(Documents, TheAuditCountsContinuedPagesWithoutAnIdentity)
{
    Transcripts r({60, 60}, false);
    Layout(r).run();
    // Neither student was named: every page after the first goes on without one.
    EXPECT_EQ(faultsOf(r, LayoutFault::NoIdentity), 3) << described(r).toStdString();
}

TEST(Documents, AClosingBlockKeepsTheLastRowAndADocumentThatFitsAPageIsNotBroken)
{
    // Row counts around the end of the first page: the closing lines never
    // stand alone, and the page they leave holds rows of the same student.
    for (int rows = 40; rows <= 50; ++rows) {
        SCOPED_TRACE(rows);
        Transcripts r({rows});
        const QVector<Page> pages = Layout(r).run();
        const Page &last = pages.last();
        const QStringList captions = captionsOf(last);
        EXPECT_TRUE(captions.contains(QStringLiteral("Người lập")));
        EXPECT_TRUE(captions.contains(QStringLiteral("Môn 1.%1").arg(rows))) << "the last row stands with the closing lines";
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

TEST(Documents, ATableInTwoBlocksFillsItsLeftBlockFirstOnEveryPage)
{
    Transcripts r({90}, true, 2);
    const QVector<Page> pages = Layout(r).run();
    ASSERT_GE(pages.size(), 2);
    int next = 1;
    for (const Page &p : pages) {
        SCOPED_TRACE(p.number);
        // The rows of the page by block (left of 4500 or right), top to bottom.
        QVector<QPair<float, int>> left, right;
        for (const PlacedControl &pc : placedControls(p)) {
            if (pc.control->type() != ControlType::Label)
                continue;
            const QString c = static_cast<const Label *>(pc.control)->caption;
            if (!c.startsWith(QStringLiteral("Môn 1.")))
                continue;
            (pc.rect.left() < kMargin + 4500 ? left : right).append({float(pc.rect.top()), c.mid(6).toInt()});
        }
        std::sort(left.begin(), left.end());
        std::sort(right.begin(), right.end());
        for (const auto &row : left + right) {
            EXPECT_EQ(row.second, next++) << "rows read down the left block, then the right";
        }
        if (!right.isEmpty()) {
            EXPECT_GE(left.size(), right.size());
        }
        // Each block under its own heading.
        EXPECT_EQ(captionsOf(p).count(QStringLiteral("Học phần")), right.isEmpty() ? 1 : 2);
    }
    EXPECT_EQ(next, 91);
    EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
}

// A grouped list: the group heading holds the label and the table's heading row.
class GroupedList : public Report {
public:
    GroupedList(int groups, int rows) : m_groups(groups), m_rows(rows)
    {
        pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
        Section &gh = addGroup();
        Section &gf = *section(QStringLiteral("gFooter"));
        m_label = cell(gh, 0, 0, 6000, 400, {}, BorderNone);
        cell(gh, 0, 400, 2000, 400, QStringLiteral("Mã số"));
        cell(gh, 2000, 400, 4000, 400, QStringLiteral("Số tiền"));
        gh.groupKey = [this] { return QVariant(m_group); };
        gh.onFormat = [this] { m_label->caption = QStringLiteral("Lớp : L%1").arg(m_group); };
        gh.startsDocument = [this] { return QStringList{m_label->caption}; };
        m_code = cell(detail(), 0, 0, 2000, 300);
        m_amount = cell(detail(), 2000, 0, 4000, 300);
        m_total = cell(gf, 0, 0, 6000, 600, {}, BorderNone);
        m_total->verticalAlignment = AlignMiddle; // clear of the rule closing the rows above
        // A group's total is printed once the next group's first row has come.
        gf.onFormat = [this] { m_total->caption = QStringLiteral("Tổng cộng L%1").arg(m_closing); };
        cell(reportFooter(), 3000, 100, 3000, 2500, QStringLiteral("Người lập"), BorderNone);
    }
    void FetchData(bool &eof) override
    {
        m_closing = m_group;
        eof = m_next >= m_groups * m_rows;
        if (eof)
            return;
        m_group = m_next / m_rows + 1;
        m_code->caption = QStringLiteral("SV%1").arg(++m_next);
        m_amount->caption = QStringLiteral("1,000");
    }

private:
    int m_groups, m_rows, m_next = 0, m_group = 0, m_closing = 0;
    Label *m_label, *m_code, *m_amount, *m_total;
};

TEST(Documents, AGroupGoingOnRepeatsItsLabelAndHeadingAndItsTotalKeepsARow)
{
    for (int rows : {30, 47, 48, 49, 60}) {
        SCOPED_TRACE(rows);
        GroupedList r(3, rows);
        const QVector<Page> pages = Layout(r).run();
        for (const Page &p : pages) {
            SCOPED_TRACE(p.number);
            const QStringList captions = captionsOf(p);
            // Every page with rows names their group above them, with the heading.
            const QStringList codes = captions.filter(QRegularExpression(QStringLiteral("^SV\\d+$")));
            ASSERT_FALSE(codes.isEmpty()) << captions.join('|').toStdString();
            const int group = (codes.first().mid(2).toInt() - 1) / rows + 1;
            const int label = captions.indexOf(QStringLiteral("Lớp : L%1").arg(group));
            ASSERT_GE(label, 0);
            EXPECT_LT(label, captions.indexOf(codes.first()));
            EXPECT_LT(captions.indexOf(QStringLiteral("Mã số")), captions.indexOf(codes.first()));
            // A total never starts a page: a row of its group stands above it.
            for (int g = 1; g <= 3; ++g) {
                const int total = captions.indexOf(QStringLiteral("Tổng cộng L%1").arg(g));
                if (total < 0)
                    continue;
                bool row = false;
                for (int k = 0; k < total; ++k)
                    row = row || (captions.at(k).startsWith(QStringLiteral("SV"))
                                  && (captions.at(k).mid(2).toInt() - 1) / rows + 1 == g);
                EXPECT_TRUE(row) << g << ": " << captions.join('|').toStdString();
            }
        }
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

// A class list whose rows draw only their top rule, and `fillers` empty rows
// after them for names written in by hand.
class ClassList : public Report {
public:
    explicit ClassList(int rows, int fillers = 0) : m_rows(rows), m_fillers(fillers)
    {
        pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
        documentIdentity = {QStringLiteral("LỚP CĐ24")};
        cell(reportHeader(), 0, 0, 6000, 500, documentIdentity.first(), BorderNone);
        cell(pageHeader(), 0, 0, 2000, 400, QStringLiteral("Stt"));
        cell(pageHeader(), 2000, 0, 4000, 400, QStringLiteral("Họ tên"));
        m_no = cell(detail(), 0, 0, 2000, 300);
        m_name = cell(detail(), 2000, 0, 4000, 300);
        for (Label *l : {m_no, m_name})
            l->borderBottom = BorderNone;
        cell(reportFooter(), 3000, 200, 3000, 1500, QStringLiteral("Người lập"), BorderNone);
    }
    void FetchData(bool &eof) override
    {
        eof = m_next >= m_rows + m_fillers;
        if (!eof && m_next++ < m_rows) {
            m_no->caption = QString::number(m_next);
            m_name->caption = QStringLiteral("Tên %1").arg(m_next);
        } else if (!eof) {
            m_no->caption.clear();
            m_name->caption.clear();
        }
    }

private:
    int m_rows, m_fillers, m_next = 0;
    Label *m_no, *m_name;
};

TEST(Documents, ARowAskingForAPageAtItsTopStartsOneUnlessThePageHasNoDataYet)
{
    // Rows 1 and 6 ask for a new page: the first finds its page still
    // without data and stays on it; the second starts a document (a page
    // left short before a document goes on would count).
    struct Passes : ClassList {
        Passes() : ClassList(10) {}
        void FetchData(bool &eof) override
        {
            ClassList::FetchData(eof);
            detail().marks.breaks.clear();
            detail().startsDocument = nullptr;
            if (!eof && (++m_row == 1 || m_row == 6))
                detail().newPageAt(0);
            if (m_row == 6)
                detail().startsDocument = [] { return QStringList{QStringLiteral("LỚP CĐ24")}; };
        }
        int m_row = 0;
    } r;
    const QVector<Page> pages = Layout(r).run();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(captionsOf(pages.at(0)).contains(QStringLiteral("Tên 5")));
    EXPECT_FALSE(captionsOf(pages.at(0)).contains(QStringLiteral("Tên 6")));
    EXPECT_TRUE(captionsOf(pages.at(1)).contains(QStringLiteral("Tên 6")));
    EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
}

TEST(Documents, EveryPagesLastTableRowIsClosed)
{
    ClassList r(120);
    const QVector<Page> pages = Layout(r).run();
    ASSERT_GE(pages.size(), 3);
    for (const Page &p : pages) {
        SCOPED_TRACE(p.number);
        // The lowest row of the page has a rule along its foot.
        float foot = 0;
        for (const PlacedControl &pc : placedControls(p))
            if (pc.band->kind == SectionKind::Detail)
                foot = std::max(foot, float(pc.rect.bottom()));
        bool closed = false;
        for (const PlacedControl &pc : placedControls(p))
            if (pc.control->type() == ControlType::Line && std::abs(pc.rect.top() - foot) < 1 && pc.rect.width() >= 6000 - 1)
                closed = true;
        EXPECT_TRUE(closed);
        // Every page names the class above its rows.
        EXPECT_TRUE(captionsOf(p).contains(QStringLiteral("LỚP CĐ24")));
    }
    EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
}

TEST(Documents, EmptyRowsForWritingInFillAPageButNeverMakeOne)
{
    // Around the rows a first page holds, so the empty rows meet its foot.
    for (int rows = 38; rows <= 48; ++rows) {
        SCOPED_TRACE(rows);
        ClassList r(rows, 5);
        const QVector<Page> pages = Layout(r).run();
        for (const Page &p : pages) {
            SCOPED_TRACE(p.number);
            bool row = false;
            for (const QString &c : captionsOf(p))
                row = row || c.startsWith(QStringLiteral("Tên "));
            EXPECT_TRUE(row) << captionsOf(p).join('|').toStdString();
        }
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

TEST(Documents, AReportWithNothingToPrintSaysSo)
{
    ClassList empty(0);
    empty.reportHeader().clear();
    empty.reportFooter().clear();
    const QVector<Page> pages = Layout(empty).run();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(empty.nothingToPrint());
    const QStringList captions = captionsOf(pages.first());
    ASSERT_EQ(captions.size(), 1);
    EXPECT_FALSE(captions.first().isEmpty());
    EXPECT_EQ(faultsOf(empty, LayoutFault::Blank), 1);
    EXPECT_EQ(empty.layoutFaults().size(), 1u);

    ClassList some(3);
    Layout(some).run();
    EXPECT_FALSE(some.nothingToPrint());
}

TEST(Documents, TheAuditCountsOpenTablesRulesThroughTextAndBrokenWords)
{
    struct Sheet : Report {
        Sheet()
        {
            pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
        }
    };
    {
        // A line drawn through a cell's text.
        Sheet r;
        cell(r.detail(), 0, 0, 3000, 900, QStringLiteral("Lập trình"))->verticalAlignment = AlignMiddle;
        Line *l = r.detail().addLine();
        l->x1 = 0;
        l->x2 = 3000;
        l->y1 = l->y2 = 450;
        Layout(r).run();
        EXPECT_EQ(faultsOf(r, LayoutFault::TouchesRule), 1) << described(r).toStdString();
    }
    {
        // A cell spanning two columns, the rule between them drawn down through
        // it clear of its text; the columns' own cells stand on it and pass.
        Sheet r;
        cell(r.detail(), 0, 0, 3000, 300, QStringLiteral("Thứ 2"));
        cell(r.detail(), 3000, 0, 3000, 300, QStringLiteral("Thứ 3"));
        cell(r.detail(), 0, 300, 6000, 600, QStringLiteral("Toán"));
        Line *l = r.detail().addLine();
        l->x1 = l->x2 = 3000;
        l->y1 = 0;
        l->y2 = 900;
        Layout(r).run();
        EXPECT_EQ(faultsOf(r, LayoutFault::RuleThrough), 1) << described(r).toStdString();
        EXPECT_EQ(faultsOf(r, LayoutFault::TouchesRule), 0) << described(r).toStdString();
    }
    {
        // A term column running down its courses without rules: a new term
        // closes the one above where the rest of the row is ruled; a table
        // without any row rules has no spans to close.
        const struct {
            bool rowRules, termRule;
            int open;
        } cases[] = {{true, true, 0}, {true, false, 1}, {false, false, 0}};
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.rowRules << c.termRule);
            Sheet r;
            const char *terms[] = {"HK1", "", "", "HK2", ""};
            for (int i = 0; i < 5; ++i) {
                Label *term = cell(r.detail(), 0, float(i) * 300, 1000, 300, QString::fromUtf8(terms[i]));
                term->borderTop = i == 0 || (c.termRule && *terms[i]) ? BorderThin : BorderNone;
                term->borderBottom = i == 4 ? BorderThin : BorderNone;
                Label *course = cell(r.detail(), 1000, float(i) * 300, 3000, 300, QStringLiteral("Môn %1").arg(i + 1));
                if (!c.rowRules)
                    course->borderTop = course->borderBottom = i == 0 ? BorderThin : BorderNone;
                if (!c.rowRules && i == 4)
                    course->borderBottom = BorderThin;
            }
            Layout(r).run();
            EXPECT_EQ(faultsOf(r, LayoutFault::OpenTable), c.open) << described(r).toStdString();
        }
    }
    {
        // A table drawn on a page by hand, its last row without its foot.
        Page page;
        page.number = 1;
        page.width = 11906;
        page.height = 16838;
        auto content = std::make_shared<BandContent>();
        for (int i = 0; i < 2; ++i) {
            auto l = std::make_unique<Label>();
            l->top = float(i) * 300;
            l->width = 3000;
            l->height = 300;
            l->caption = QString::number(i + 1);
            l->borderLeft = l->borderRight = l->borderTop = BorderThin;
            content->controls.push_back(std::move(l));
        }
        content->height = 600;
        content->textRects.assign(2, QRectF());
        PlacedBand b;
        b.section = QStringLiteral("Detail");
        b.x = b.y = kMargin;
        b.height = 600;
        b.content = content;
        page.bands.append(b);
        std::vector<LayoutFault> faults;
        auditPage(page, QRectF(kMargin, kMargin, 9906, 14838), faults);
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults.front().kind, LayoutFault::OpenTable);
        ASSERT_EQ(openRules(page).size(), 1);
        EXPECT_EQ(openRules(page).first(), QLineF(kMargin, kMargin + 600, kMargin + 3000, kMargin + 600));
    }
}

// A master's graduation transcript on one band: `courses` rows under a
// heading, their term cell merged down over the term's `perTerm` rows (its
// text in the first row, no rules between them), then the closing lines, the
// defence committee's `members` under their caption, and the signer, kept
// with the last row.
class Graduation : public Report {
public:
    Graduation(int courses, int perTerm, int members)
    {
        pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
        Section &d = detail();
        d.startDocument(0, {QStringLiteral("HỌC VIÊN A"), QStringLiteral("T24CH0001")});
        cell(d, 0, 0, 6000, 300, QStringLiteral("HỌC VIÊN A"), BorderNone);
        cell(d, 6000, 0, 3000, 300, QStringLiteral("T24CH0001"), BorderNone);
        float y = 600;
        const float head = y;
        cell(d, 0, y, 1000, 500, QStringLiteral("Stt"));
        cell(d, 1000, y, 1500, 500, QStringLiteral("Học kỳ"));
        cell(d, 2500, y, 4000, 500, QStringLiteral("Học phần"));
        y += 500;
        float last = y;
        for (int i = 1; i <= courses; ++i) {
            last = y;
            const bool first = (i - 1) % perTerm == 0, end = i % perTerm == 0 || i == courses;
            cell(d, 0, y, 1000, 300, QString::number(i));
            Label *term = cell(d, 1000, y, 1500, 300, first ? QStringLiteral("HK%1").arg((i - 1) / perTerm + 1) : QString());
            term->borderTop = first ? BorderThin : BorderNone;
            term->borderBottom = end ? BorderThin : BorderNone;
            cell(d, 2500, y, 4000, 300, QStringLiteral("Môn %1").arg(i));
            y += 300;
        }
        d.repeatHeading(head, head + 500, y);
        y += 200;
        cell(d, 0, y, 9000, 300, QStringLiteral("Điểm trung bình : 8.0"), BorderNone);
        y += 300;
        cell(d, 0, y, 9000, 600, QStringLiteral("Đề tài : Một đề tài"), BorderNone);
        y += 600;
        const float committee = y;
        cell(d, 0, y, 9000, 300, QStringLiteral("Bảo vệ tại hội đồng :"), BorderNone);
        y += 300;
        for (int k = 1; k <= members; ++k) {
            cell(d, 0, y, 800, 300, QStringLiteral("%1.").arg(k), BorderNone);
            cell(d, 800, y, 2500, 300, QStringLiteral("Ủy viên"), BorderNone);
            cell(d, 3300, y, 4000, 300, QStringLiteral("Thành viên %1").arg(k), BorderNone);
            y += 300;
        }
        d.repeatHeading(committee, committee + 300, y);
        y += 200;
        cell(d, 4000, y, 5000, 1500, QStringLiteral("Người lập"), BorderNone);
        y += 1500;
        d.keepTogether(last, y);
    }
};

int rowOf(const QString &caption, const QString &prefix)
{
    return caption.startsWith(prefix) ? caption.mid(prefix.size()).toInt() : 0;
}

TEST(Documents, ALongCommitteeGoesOnUnderItsCaptionRatherThanLeaveAPageLessThanHalfFull)
{
    // The last row, closing lines, 60 members and the signer (21,400 twips)
    // do not fit under 12 rows (4,700 of 14,838), nor does the whole at the
    // tightest print: moved whole they would leave the first page at 30 %.
    // With 6 members all of it fits one page.
    for (const int members : {60, 6}) {
        SCOPED_TRACE(members);
        Graduation r(12, 5, members);
        const QVector<Page> pages = Layout(r).run();
        ASSERT_EQ(pages.size(), members == 60 ? 2 : 1) << described(r).toStdString();
        const QStringList first = captionsOf(pages.first()), last = captionsOf(pages.last());
        EXPECT_TRUE(first.contains(QStringLiteral("Môn 12")));
        EXPECT_TRUE(first.contains(QStringLiteral("Điểm trung bình : 8.0")));
        EXPECT_TRUE(first.contains(QStringLiteral("Thành viên 1")));
        EXPECT_TRUE(last.contains(QStringLiteral("Thành viên %1").arg(members)));
        EXPECT_TRUE(last.contains(QStringLiteral("Người lập")));
        // The committee's caption heads its continuation, under the student's name.
        EXPECT_TRUE(last.contains(QStringLiteral("Bảo vệ tại hội đồng :")));
        EXPECT_TRUE(last.filter(QStringLiteral("HỌC VIÊN A")).size() >= 1);
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

TEST(Documents, ARowCarriedToTheNextPageCarriesTheTextOfTheCellMergedOverIt)
{
    // Terms of 7 courses: wherever the page ends inside a term, the next
    // page's first row names that term.
    for (const int courses : {80, 90, 100}) {
        SCOPED_TRACE(courses);
        Graduation r(courses, 7, 3);
        const QVector<Page> pages = Layout(r).run();
        ASSERT_GE(pages.size(), 2);
        for (int p = 1; p < pages.size(); ++p) {
            int firstRow = 0;
            for (const QString &c : captionsOf(pages.at(p)))
                if (const int n = rowOf(c, QStringLiteral("Môn ")); n > 0 && (firstRow == 0 || n < firstRow))
                    firstRow = n;
            if (firstRow == 0)
                continue;
            EXPECT_TRUE(captionsOf(pages.at(p)).contains(QStringLiteral("HK%1").arg((firstRow - 1) / 7 + 1))) << "page " << p + 1;
        }
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

TEST(Documents, ARowPulledToTheNextPageByAClosingBlockCarriesItsMergedCell)
{
    // One student's rows on one band, terms of 5 rows with their term cell
    // merged down, then a signature block of 9000: 42 to 45 rows fill the
    // page too far for it, and no tighter print keeps it there, so the last
    // row goes with it to the next page.
    for (const int rows : {42, 44, 45}) {
        SCOPED_TRACE(rows);
        struct Terms : Report {
            Terms()
            {
                pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
                documentIdentity = {QStringLiteral("HỌC VIÊN A")};
            }
        } r;
        Section &d = r.detail();
        cell(d, 0, 0, 1000, 500, QStringLiteral("Stt"));
        cell(d, 1000, 0, 1500, 500, QStringLiteral("Học kỳ"));
        cell(d, 2500, 0, 4000, 500, QStringLiteral("Học phần"));
        float y = 500;
        for (int i = 1; i <= rows; ++i) {
            const bool first = (i - 1) % 5 == 0, end = i % 5 == 0 || i == rows;
            cell(d, 0, y, 1000, 300, QString::number(i));
            Label *term = cell(d, 1000, y, 1500, 300, first ? QStringLiteral("HK%1").arg((i - 1) / 5 + 1) : QString());
            term->borderTop = first ? BorderThin : BorderNone;
            term->borderBottom = end ? BorderThin : BorderNone;
            cell(d, 2500, y, 4000, 300, QStringLiteral("Môn %1").arg(i));
            y += 300;
        }
        d.repeatHeading(0, 500, y);
        d.height = y;
        cell(r.reportFooter(), 3000, 200, 4000, 8800, QStringLiteral("Người lập"), BorderNone);
        r.reportFooter().height = 9000;
        const QVector<Page> pages = Layout(r).run();
        ASSERT_EQ(pages.size(), 2) << described(r).toStdString();
        EXPECT_TRUE(captionsOf(pages.last()).contains(QStringLiteral("Môn %1").arg(rows)));
        EXPECT_FALSE(captionsOf(pages.last()).contains(QStringLiteral("Môn %1").arg(rows - 1)));
        // The term cell starts again on the new page, with its text and its top rule.
        const QString term = QStringLiteral("HK%1").arg((rows - 1) / 5 + 1);
        bool carried = false;
        for (const PlacedControl &pc : placedControls(pages.last()))
            if (pc.control->type() == ControlType::Label) {
                const auto &l = *static_cast<const Label *>(pc.control);
                carried = carried || (l.caption == term && l.borderTop != BorderNone);
            }
        EXPECT_TRUE(carried);
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

TEST(Documents, AnAnnexThatNamesNoOneIsNamedOnItsFirstPageToo)
{
    // A decision naming its student, then on the next page its annex (a
    // member list of `rows`) that is a document of its own and prints no name.
    for (const int rows : {10, 70}) {
        SCOPED_TRACE(rows);
        struct Decision : Report {
            Decision() { pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin; }
        } r;
        Section &d = r.detail();
        const QStringList identity{QStringLiteral("HỌC VIÊN B"), QStringLiteral("T24CH0002")};
        d.startDocument(0, identity);
        cell(d, 0, 0, 9000, 500, QStringLiteral("QUYẾT ĐỊNH"), BorderNone);
        cell(d, 0, 600, 9000, 300, QStringLiteral("Học viên HỌC VIÊN B, mã T24CH0002"), BorderNone);
        float y = 1200;
        d.newPageAt(y);
        d.startDocument(y, identity);
        cell(d, 0, y, 9000, 400, QStringLiteral("DANH SÁCH HỘI ĐỒNG"), BorderNone);
        y += 600;
        const float head = y;
        cell(d, 0, y, 1000, 400, QStringLiteral("Stt"));
        cell(d, 1000, y, 5000, 400, QStringLiteral("Họ và tên"));
        y += 400;
        for (int i = 1; i <= rows; ++i) {
            cell(d, 0, y, 1000, 300, QString::number(i));
            cell(d, 1000, y, 5000, 300, QStringLiteral("Thành viên %1").arg(i));
            y += 300;
        }
        d.repeatHeading(head, head + 400, y);
        d.height = y;
        const QVector<Page> pages = Layout(r).run();
        ASSERT_EQ(pages.size(), rows > 50 ? 3 : 2);
        for (const Page &p : pages) {
            SCOPED_TRACE(p.number);
            const QStringList captions = captionsOf(p);
            EXPECT_TRUE(captions.filter(QStringLiteral("HỌC VIÊN B")).size() >= 1 && captions.filter(QStringLiteral("T24CH0002")).size() >= 1);
        }
        EXPECT_TRUE(r.layoutFaults().empty()) << described(r).toStdString();
    }
}

} // namespace documents_test
