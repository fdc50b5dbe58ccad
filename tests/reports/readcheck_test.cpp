// The reader-side check on small printed files, one per kind of fault a
// reader finds: each printed with the fault is counted once under its kind
// and nothing else, and printed mended is counted 0.
#include "ReadCheck.h"
#include "reports/Hyphenation.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <optional>

using namespace readcheck;

namespace readcheck_test {

// A fixture drawn in points on A4 pages (upright or turned) with the
// painter, read back as the check reads any report.
class Sheet {
public:
    // The painter is borrowed, not owned, and must stay active as long as the sheet draws.
    explicit Sheet(QPainter &p) : m_p(p) {}
    void text(double x, double baseline, const QString &t, double size = 10)
    {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(size);
        m_p.setFont(f);
        m_p.drawText(QPointF(x, baseline), t);
    }
    void line(double x0, double y0, double x1, double y1)
    {
        m_p.setPen(QPen(Qt::black, 0.6));
        m_p.drawLine(QPointF(x0, y0), QPointF(x1, y1));
    }
    // A grid from (x, y): a row of cells per entry, closed by its bottom rule or not.
    double grid(double x, double y, const QVector<double> &widths, const QVector<QStringList> &rows, bool closed = true,
                double rowHeight = 18, double size = 10)
    {
        double width = 0;
        for (const double w : widths)
            width += w;
        const double bottom = y + rows.size() * rowHeight;
        // One rule more than there are rows. The last one is the closing rule, and leaving it out
        // is the whole difference of an open grid.
        for (int r = 0; r <= rows.size(); ++r)
            if (r < rows.size() || closed)
                line(x, y + r * rowHeight, x + width, y + r * rowHeight);
        double at = x;
        // The uprights run down to the bottom even when the grid is open, so its last row still
        // looks like a row of cells without a floor.
        for (int c = 0; c <= widths.size(); ++c) {
            line(at, y, at, bottom);
            if (c < widths.size()) {
                // Text starts 3 points into the cell with its baseline 13 below the row's top.
                // value() gives an empty string for a column the row lacks, so two-cell rows can
                // fill a grid of three columns.
                for (int r = 0; r < rows.size(); ++r)
                    text(at + 3, y + r * rowHeight + 13, rows[r].value(c), size);
                at += widths[c];
            }
        }
        // The foot of the last row, returned for an open grid too, so that a caller can place text
        // below it.
        return bottom;
    }
    void motto(double y)
    {
        text(300, y, QStringLiteral("CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM"), 9);
    }

private:
    QPainter &m_p;
};

using Draw = std::function<void(Sheet &, int page)>;

struct Printed {
    int pages = 1;
    bool turned = false;
    Draw draw;
};

QVector<PdfPage> print(const QString &file, const Printed &printed)
{
    {
        // Writer and painter live in a block of their own: the file is complete once both are
        // destroyed, and it is read right after. The painter is declared later and so ends first,
        // while its device still exists.
        QPdfWriter w(file);
        // At 72 dots per inch one unit of the painter is one point, so the numbers given to Sheet
        // are positions on paper.
        w.setResolution(72);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setPageOrientation(printed.turned ? QPageLayout::Landscape : QPageLayout::Portrait);
        // Without margins the origin is the corner of the sheet, and a y of 40 is 40 points from
        // the paper's edge.
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        Sheet s(p);
        for (int i = 0; i < printed.pages; ++i) {
            // The writer opens with its first page, so a break is asked for before the second and
            // later ones.
            if (i > 0)
                w.newPage();
            printed.draw(s, i);
        }
    }
    QVector<PdfPage> pages;
    const QString error = readPdf(file, pages);
    EXPECT_EQ(error, QString());
    return pages;
}

QStringList row(const QString &a, const QString &b)
{
    return {a, b};
}

// Dates and mail addresses look nothing alike, so rows printed under the other part's heading can
// be told by their values.
const QStringList kDates{QStringLiteral("01/02/2003"), QStringLiteral("05/06/2004"), QStringLiteral("07/08/2002")};
const QStringList kMails{QStringLiteral("an@dh.edu.vn"), QStringLiteral("binh@dh.edu.vn"), QStringLiteral("chi@dh.edu.vn")};

// A class list in two parts: each page's marker, heading and rows.
Draw partPage(const QString &marker, const QString &heading, const QStringList &values)
{
    // Captured by copy, because the drawing runs long after this call has returned and its
    // arguments are gone.
    return [=](Sheet &s, int) {
        // The marker stands above the motto, and the mended page must still count 0: a part's
        // marker there is no fault, unlike a class line.
        s.text(480, 30, marker);
        s.motto(60);
        QVector<QStringList> rows{row(QStringLiteral("STT"), heading)};
        for (int i = 0; i < values.size(); ++i)
            rows << row(QString::number(i + 1), values[i]);
        s.grid(60, 100, {40, 160}, rows);
    };
}

// Rows of a list: the heading, then numbered rows from `from`.
QVector<QStringList> listRows(int from, int count)
{
    QVector<QStringList> rows{row(QStringLiteral("STT"), QStringLiteral("Họ và tên"))};
    // The number picks both letters, so neighbouring rows differ: 1 gives "Ba", 26 gives "Ab" and
    // 27 gives "Bb".
    for (int i = 0; i < count; ++i)
        rows << row(QString::number(from + i), QStringLiteral("Sinh viên %1%2").arg(QChar(u'A' + (from + i) % 26)).arg(QChar(u'a' + (from + i) / 26)));
    return rows;
}

// A student's short transcript of two rows under its name.
void transcript(Sheet &s, double y, const QString &name, int from, int rows)
{
    // The numbering starts at from, so a transcript cut over two pages goes on with row 3 on the
    // second under the same name.
    s.text(60, y, name);
    s.grid(60, y + 10, {40, 200}, listRows(from, rows));
}

struct Case {
    const char *name;
    Kind kind;
    Laid laid;
    Printed faulty, mended;
    // For the English paper: the Vietnamese beside it.
    Printed vietnamese = {};
    // What the mended one was given to lay, when it differs.
    std::optional<Laid> mendedLaid = {};
};

Laid laidWith(const std::function<void(Laid &)> &set)
{
    // The common values come first and set() runs after them, so a case can replace any of them,
    // as the English ones do with the language. An A4 sheet is 842 points high, so 786 leaves the
    // same 56 at the foot as at the top.
    Laid l;
    l.report = QStringLiteral("FIX");
    l.language = QStringLiteral("vi");
    l.printTop = 56;
    l.printBottom = 786;
    set(l);
    return l;
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    // The rows are dates on both sheets. The faulty one prints them under the marker and heading
    // of part 2, whose values are mail addresses; the mended one gives them the marker and heading
    // of part 1.
    out.push_back({"a part's rows under another part's marker and headings", WrongHeading, laidWith([](Laid &l) {
                       l.parts = {{QStringLiteral("Phần 1/2"), {QStringLiteral("Ngày sinh")}, kDates},
                                  {QStringLiteral("Phần 2/2"), {QStringLiteral("Email")}, kMails}};
                   }),
                   {1, false, partPage(QStringLiteral("Phần 2/2"), QStringLiteral("Email"), kDates)},
                   {1, false, partPage(QStringLiteral("Phần 1/2"), QStringLiteral("Ngày sinh"), kDates)}});
    out.push_back({"a class line above the letterhead", AboveLetterhead, laidWith([](Laid &) {}),
                   {1, false,
                    [](Sheet &s, int) {
                        s.text(60, 40, QStringLiteral("Lớp DH23KT01"));
                        s.motto(80);
                        s.grid(60, 120, {40, 160}, listRows(1, 3));
                    }},
                   {1, false, [](Sheet &s, int) {
                        s.motto(60);
                        s.text(60, 90, QStringLiteral("Lớp DH23KT01"));
                        s.grid(60, 120, {40, 160}, listRows(1, 3));
                    }}});
    out.push_back({"a grid without its closing rule at the page foot", OpenGrid, laidWith([](Laid &) {}),
                   {1, false, [](Sheet &s, int) { s.grid(60, 100, {40, 160, 80}, listRows(1, 4), false); }},
                   {1, false, [](Sheet &s, int) { s.grid(60, 100, {40, 160, 80}, listRows(1, 4), true); }}});
    // Three rows and their heading under a name take 10 + 4 * 18 = 82 points, far less than a
    // page, so there is no need to cut. The faulty file prints two rows at the foot of page 1 and
    // the third on page 2.
    out.push_back({"a transcript that fits a page cut over two", SplitUnit, laidWith([](Laid &l) {
                       l.documents = {{QStringLiteral("Nguyễn Văn An")}, {QStringLiteral("Trần Thị Bình")}};
                   }),
                   {3, false,
                    [](Sheet &s, int page) {
                        if (page == 0)
                            transcript(s, 600, QStringLiteral("Nguyễn Văn An"), 1, 2);
                        else if (page == 1)
                            transcript(s, 70, QStringLiteral("Nguyễn Văn An"), 3, 1);
                        else
                            transcript(s, 70, QStringLiteral("Trần Thị Bình"), 1, 3);
                    }},
                   {2, false, [](Sheet &s, int page) {
                        transcript(s, 70, page == 0 ? QStringLiteral("Nguyễn Văn An") : QStringLiteral("Trần Thị Bình"), 1, 3);
                    }}});
    // A list of 46 rows: 45 fill the first page, the last one and the
    // signature stand alone on the second; mended, 30 and 16.
    const auto list = [](int first) {
        // first is the number of rows on page 1, the rest go to page 2. With 45 rows and the
        // heading the grid ends at 60 + 46 * 15.5 = 773, inside the 786 of the print area; one
        // more row would end at 788.5, past it.
        return [first](Sheet &s, int page) {
            const int rows = page == 0 ? first : 46 - first;
            const double bottom = s.grid(60, 60, {40, 200}, listRows(page == 0 ? 1 : first + 1, rows), true, 15.5);
            // The signature follows the grid on the second page, so it stands beside one row in
            // the faulty file and below sixteen in the mended one.
            if (page == 1)
                s.text(380, bottom + 30, QStringLiteral("Người lập biểu"));
        };
    };
    out.push_back({"a last page of one row and the signature", StrandedLast, laidWith([](Laid &) {}), {2, false, list(45)},
                   {2, false, list(30)}});
    // One drawing serves as the turned, the upright and the Vietnamese sheet, so that paper and
    // reason are all that differ between them.
    const Draw table = [](Sheet &s, int) { s.grid(60, 100, {40, 160}, listRows(1, 3)); };
    out.push_back({"English turned without a reason", EnglishPaper, laidWith([](Laid &l) { l.language = QStringLiteral("en"); }),
                   {1, true, table}, {1, false, table}, {1, false, table}});
    // Both files are turned, and what gets mended is the reason. A table that needs 184 mm fits
    // the 184 mm of an upright page, so the first text explains nothing; 250 mm does not fit. That
    // is why this case brings a Laid of its own for the mended file.
    out.push_back({"English turned for a reason that contradicts itself", EnglishPaper, laidWith([](Laid &l) {
                       l.language = QStringLiteral("en");
                       l.turnedBecause = QStringLiteral("paper turned: the table needs 184 mm with no text under 6.5 pt, an upright page prints 184 mm");
                   }),
                   {1, true, table}, {1, true, table}, {1, false, table}, laidWith([](Laid &l) {
                       l.language = QStringLiteral("en");
                       l.turnedBecause = QStringLiteral("paper turned: the table needs 250 mm with no text under 6.5 pt, an upright page prints 184 mm");
                   })});
    // The two-page list leaves sixteen rows on its last page, so it is not a stranded one as well,
    // and the extra sheet against the Vietnamese is the one finding.
    out.push_back({"English on a sheet more than its Vietnamese", EnglishPaper, laidWith([](Laid &l) { l.language = QStringLiteral("en"); }),
                   {2, false, list(30)}, {1, false, table}, {1, false, table}});
    // The grid writes all its cells at one size, so the code cells are left empty and filled by
    // hand where grid() would write: x is 60 + 40 + 3, the baselines are 100 + 18 + 13 and 18
    // further down. The first code stays at 8 points and the second takes the size given.
    const auto codes = [](double second) {
        return [second](Sheet &s, int) {
            s.grid(60, 100, {40, 120}, {row(QStringLiteral("STT"), QStringLiteral("Lớp")), row(QStringLiteral("1"), QString()),
                                        row(QStringLiteral("2"), QString())});
            s.text(103, 131, QStringLiteral("DH23KT01"), 8);
            s.text(103, 149, QStringLiteral("DH24QTKD01"), second);
        };
    };
    out.push_back({"codes of one column at two sizes", MixedCodes, laidWith([](Laid &) {}), {1, false, codes(10)}, {1, false, codes(8)}});
    // The heading cell is left empty and gets two lines by hand, at 112 and 122. The rows are 30
    // high, so both lines lie inside the heading row, between 100 and 130, and read as one wrapped
    // cell.
    const auto heading = [](const QString &head, const QString &rest) {
        return [=](Sheet &s, int) {
            s.grid(60, 100, {40, 60}, {row(QStringLiteral("No."), QString()), row(QStringLiteral("1"), QStringLiteral("7.5"))}, true, 30);
            s.text(103, 112, head, 8);
            s.text(103, 122, rest, 8);
        };
    };
    // Both headings end their first line with a hyphen; the place of the break alone decides,
    // since "re-sults" parts between syllables and "resu-lts" does not.
    out.push_back({"an English heading broken at any letter", BadHyphen, laidWith([](Laid &l) { l.language = QStringLiteral("en"); }),
                   {1, false, heading(QStringLiteral("resu-"), QStringLiteral("lts"))},
                   {1, false, heading(QStringLiteral("re-"), QStringLiteral("sults"))}});
    // "Nghiệp" is a single syllable and has no place for a break, so the mended heading keeps it
    // on one line and leaves the second empty. The language stays the "vi" that laidWith() sets.
    out.push_back({"a Vietnamese syllable broken", BadHyphen, laidWith([](Laid &) {}),
                   {1, false, heading(QStringLiteral("Nghi-"), QStringLiteral("ệp"))},
                   {1, false, heading(QStringLiteral("Nghiệp"), QString())}});
    return out;
}

TEST(ReadCheck, EachFaultAReaderSeesIsCountedUnderItsKindAndNotOnceMended)
{
    // Stops before the first case when hyphenation reports an error, as the cases on broken words
    // depend on knowing where a word may part.
    ASSERT_EQ(report::hyphenationError(), QString());
    QTemporaryDir dir;
    // Counts files over all cases, so that no print overwrites an earlier one; an English case
    // writes four of them.
    int n = 0;
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const auto counted = [&](const Printed &printed, const Laid &laid) {
            const QVector<PdfPage> pages = print(dir.filePath(QStringLiteral("f%1.pdf").arg(++n)), printed);
            QVector<Finding> found = checkReport(pages, laid);
            // For the English paper, findings come from the sheet by itself and from its
            // comparison with the Vietnamese. They are added up, so a fault reported by both would
            // count twice and fail.
            if (c.kind == EnglishPaper) {
                const QVector<PdfPage> vi = print(dir.filePath(QStringLiteral("f%1.pdf").arg(++n)), c.vietnamese);
                found += checkPair(vi, pages, laid);
            }
            QString details;
            for (const Finding &f : found)
                details += QStringLiteral("p%1 %2: %3\n").arg(f.page).arg(kindName(f.kind), f.detail);
            return std::make_pair(countOf(found), details);
        };
        const auto [faulty, faultyDetails] = counted(c.faulty, c.laid);
        // Every kind is compared, not just the expected one, so a fixture that sets off a second
        // check fails too, and the details name what was found.
        for (int k = 0; k < KindCount; ++k)
            EXPECT_EQ(faulty[size_t(k)], k == c.kind ? 1 : 0) << kindName(Kind(k)).toStdString() << "\n" << faultyDetails.toStdString();
        // The mended file is checked against the same Laid as the faulty one unless the case
        // brings its own.
        const auto [mended, mendedDetails] = counted(c.mended, c.mendedLaid.value_or(c.laid));
        for (int k = 0; k < KindCount; ++k)
            EXPECT_EQ(mended[size_t(k)], 0) << kindName(Kind(k)).toStdString() << "\n" << mendedDetails.toStdString();
    }
}

} // namespace readcheck_test
