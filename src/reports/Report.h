#pragma once
// The banded report engine: a report is a set of sections (report header,
// page header, group headers, detail, group footers, page footer, report
// footer) holding controls placed in twips from the section's top left corner.
// A designer derives from Report, builds or fills its sections in its set-up
// and in the start / fetch / end events, and Layout turns it into pages.
//
// A designer states content and widths only; the layout makes them fit, for
// every report alike:
// - a table (bordered labels, lines, boxes) wider than the printable width, or
//   reaching past it, is scaled to it, fonts with it (TableFit.h);
// - a wrapping label (wordWrap, the default) whose text needs more lines than
//   its box holds grows, with the labels of its row, and everything under it
//   moves down; it breaks only between words, and a word (a code, a date, a
//   number) too long for its line shrinks the label's text, never below
//   6.5 pt, then ends with "…"; a label fixed to one line (wordWrap = false)
//   shrinks likewise and never wraps (TextFit.h);
// - a band that does not fit the rest of the page moves whole to the next one,
//   under the page header, or is cut between its rows when moving it would
//   leave the page without a data row or less than half full while its
//   document goes on; a band taller than a page is cut between its rows,
//   never through a label, and the marks of a tall band (Section::keepTogether,
//   newPageAt, repeatHeading) say what else stays together, where pages start
//   and which heading rows repeat over a table continued on the next page;
// - a table whose values cannot print whole even on turned paper prints its
//   rows again for each group of columns, its key columns on every part;
// - the last table row on every page gets its bottom rule;
// - whatever still does not fit is counted (Report::layoutFaults).
// So a designer does no page arithmetic, measures no text and scales nothing:
// it places its rows one under the other from its own widths and heights.
//
// Documents. A report is read as documents (a student's transcript, a
// section's list, a room's timetable, a group of a grouped list), and the
// designer says where each starts and what identifies it (its name and code):
// - a report that is one document sets Report::documentIdentity;
// - a section each printing of which starts one (a group header, a detail
//   band that draws a whole timetable) sets Section::startsDocument, which
//   returns the identity once the section is formatted;
// - a long band holding many documents marks each start with
//   Section::startDocument(y, identity).
// The layout then prints the identity line at the top of every page a
// document continues on (unless the page header or a repeated group heading
// already shows it), repeats the page header, the heading rows of a table and
// the headings of the groups still open, keeps a closing band (group and
// report footers: totals, counts, signatures) with the last row before it,
// starts a long band's document on a fresh page when it fits one page but not
// the rest of this one, and pours a table marked with Section::pourInBlocks
// into side-by-side blocks, the left filled before the right on every page.
// Data rows are the detail bands and the rows of a long band's tables (under
// a repeatHeading heading); a page shows at least one of its document's data
// rows or none of that document. A report that prints nothing says so on its
// one page (Report::nothingToPrint).
#include "shared/db/Recordset.h"

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace report {

struct Page;

// Border line styles of a label side (the values designers pass).
enum BorderStyle { BorderNone = 0, BorderThin = 1, BorderDash = 2, BorderDot = 3, BorderDashDot = 4,
                   BorderDashDotDot = 5, BorderDouble = 6, BorderThick = 7 };
// Horizontal alignment of a label.
enum Alignment { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };
// Vertical alignment of a label.
enum VerticalAlignment { AlignTop = 0, AlignMiddle = 1, AlignBottom = 2 };

enum class ControlType { Label, Line, Image, Rectangle, Barcode };

class Control {
public:
    virtual ~Control() = default;
    virtual ControlType type() const = 0;
    virtual std::unique_ptr<Control> clone() const = 0;
    // Lowest point the control reaches in its section (twips); sections grow to it.
    virtual float bottom() const = 0;

    QString name;
    QString tag;
    // Style key while the report is built (the Dinhdang row whose font the
    // control takes); cleared before output and never rendered.
    QString formatKey;
    bool visible = true;
};

class Label : public Control {
public:
    ControlType type() const override { return ControlType::Label; }
    std::unique_ptr<Control> clone() const override { return std::make_unique<Label>(*this); }
    float bottom() const override { return top + height; }

    float left = 0, top = 0, width = 0, height = 0;
    QString caption;
    QString fontName = QStringLiteral("Arial");
    float fontSize = 10; // points
    bool bold = false, italic = false, underline = false;
    int alignment = AlignLeft;
    int verticalAlignment = AlignTop;
    bool wordWrap = true;
    // A table's heading: a word longer than its line at the smallest print
    // breaks with a hyphen rather than widen its column (set by the layout).
    bool breakWords = false;
    // Twips of the box kept free left and right of the text.
    float padding = 30;
    // Twips of the box kept free above and below the text: set by the layout
    // where a rule runs along the box's top or bottom.
    float margin = 0;
    int angle = 0; // tenths of a degree, counter-clockwise (900 reads bottom to top)
    bool opaque = false;
    QColor backColor = Qt::white;
    QColor foreColor = Qt::black;
    int borderLeft = BorderNone, borderRight = BorderNone, borderTop = BorderNone, borderBottom = BorderNone;
    // Bound reports: the field of the data source that fills the caption.
    QString dataField;
    // A cell left empty for writing in by hand: the width (twips) the hand
    // needs, which the layout keeps whatever else gives way; 0 for others.
    float writeIn = 0;
    // The values a table cell will print, one a line (or just the widest),
    // known before its rows come: the layout leaves its column room for the
    // widest of them at the smallest print while the caption is still empty.
    QString values;
};

class Line : public Control {
public:
    ControlType type() const override { return ControlType::Line; }
    std::unique_ptr<Control> clone() const override { return std::make_unique<Line>(*this); }
    float bottom() const override { return std::max(y1, y2); }

    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int thickness = 1; // in units of a thin line
    int lineStyle = 1; // 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot
    QColor color = Qt::black;
};

class Image : public Control {
public:
    ControlType type() const override { return ControlType::Image; }
    std::unique_ptr<Control> clone() const override { return std::make_unique<Image>(*this); }
    float bottom() const override { return top + height; }

    float left = 0, top = 0, width = 0, height = 0;
    // Drawn inside the box, keeping its proportions, centred; a null picture draws nothing.
    QImage picture;
};

class Rectangle : public Control {
public:
    ControlType type() const override { return ControlType::Rectangle; }
    std::unique_ptr<Control> clone() const override { return std::make_unique<Rectangle>(*this); }
    float bottom() const override { return top + height; }

    float left = 0, top = 0, width = 0, height = 0;
    int thickness = 1;
    int lineStyle = 1; // 0 no outline
    float cornerRadius = 0; // twips; 0 for square corners
    bool opaque = false;
    QColor backColor = Qt::white;
    QColor color = Qt::black;
};

// A Code 128 barcode of its caption, with the caption printed under the bars.
class Barcode : public Control {
public:
    ControlType type() const override { return ControlType::Barcode; }
    std::unique_ptr<Control> clone() const override { return std::make_unique<Barcode>(*this); }
    float bottom() const override { return top + height; }

    float left = 0, top = 0, width = 0, height = 0;
    QString caption;
    bool showCaption = true;
    QString fontName = QStringLiteral("Arial");
    float fontSize = 8;
};

enum class SectionKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

// Marks of a band laid out as a long document (band twips): spans not to cut,
// forced page starts, heading rows printed again over the rest of their
// table when it continues on a new page, where documents start and tables
// poured into blocks.
struct BandMarks {
    struct Span {
        float top, bottom;
    };
    struct Heading {
        float top, bottom, tableBottom;
    };
    struct Document {
        float top;
        QStringList identity;
    };
    struct Blocks {
        float headingTop, top, bottom;
        int blocks;
        float step;
    };
    std::vector<Span> keeps;
    std::vector<float> breaks;
    std::vector<Heading> headings;
    std::vector<Document> documents;
    std::vector<Blocks> blocks;

    bool empty() const
    {
        return keeps.empty() && breaks.empty() && headings.empty() && documents.empty() && blocks.empty();
    }
    void clear()
    {
        keeps.clear();
        breaks.clear();
        headings.clear();
        documents.clear();
        blocks.clear();
    }
};

// What the layout found it could not make fit or read as a document (the layout audit).
struct LayoutFault {
    enum Kind {
        TextCut,
        OutsidePrintable,
        Overlap,
        NoIdentity,  // a page a document continues on without its identity
        NoHeading,   // a table continued on a page without its heading row
        NoData,      // a page showing a document without any of its data rows
        HalfEmpty,   // a page less than half full while its document goes on
        BrokenToken, // a word, code, date or number broken across lines
        OpenTable,   // a table's last row on a page without its bottom rule
        TouchesRule, // text running onto a rule
        RuleThrough, // a rule drawn right through a cell (a span over several columns or rows)
        Blank,       // a report that prints nothing
        LoneClosing, // a document's closing block on a page without any of its rows
        LoneLabel,   // a group's or document's label last on a page, its rows on the next
        SpreadOut,   // a document printed over more pages than its paper needs
        LoneResult,  // a group's result or total line on a page without its group's heading or rows
        StrayName,   // a name line above the letterhead or title of a document that names its owner
        Squeezable,  // a last page holding no more than two rows and the closing block, which tightening would have kept
        MixedSizes,  // codes of one column at two sizes
        NarrowWriteIn, // a cell left for writing by hand narrower than its width
    };
    Kind kind = TextCut;
    int page = 0;
    QString band;    // section name
    QString control; // control name, or "#n" (its place in the section) and the start of its text
    QString detail;
};

class Section {
public:
    Section(QString name, SectionKind kind, float sectionHeight)
        : height(sectionHeight), m_name(std::move(name)), m_kind(kind)
    {
    }
    Section(const Section &) = delete;
    Section &operator=(const Section &) = delete;

    const QString &name() const { return m_name; }
    SectionKind kind() const { return m_kind; }

    // Adds a control of a class and returns it; the section owns it.
    template <typename T>
    T *add()
    {
        auto c = std::make_unique<T>();
        T *raw = c.get();
        m_controls.push_back(std::move(c));
        return raw;
    }
    // Adds a control built elsewhere (a copy of another section's control).
    Control *add(std::unique_ptr<Control> control)
    {
        Control *raw = control.get();
        m_controls.push_back(std::move(control));
        return raw;
    }
    Label *addLabel() { return add<Label>(); }
    Line *addLine() { return add<Line>(); }
    Image *addImage() { return add<Image>(); }
    Rectangle *addRectangle() { return add<Rectangle>(); }
    Barcode *addBarcode() { return add<Barcode>(); }

    int count() const { return int(m_controls.size()); }
    Control *at(int i) const { return m_controls.at(size_t(i)).get(); }
    // The first control of that name (exact), or nullptr.
    Control *find(const QString &controlName) const;
    Label *label(const QString &controlName) const;
    // Removes every control and mark.
    void clear()
    {
        m_controls.clear();
        marks.clear();
    }

    // A long document in one band: the layout keeps [top, bottom) on one
    // page, starts a new page at y, and prints the heading rows [top, bottom)
    // again at the top of a new page when the table under them (down to
    // tableBottom) is cut by the page end.
    void keepTogether(float top, float bottom) { marks.keeps.push_back({top, bottom}); }
    void newPageAt(float y) { marks.breaks.push_back(y); }
    void repeatHeading(float top, float bottom, float tableBottom) { marks.headings.push_back({top, bottom, tableBottom}); }
    // A document of a long band starts at y: the identity (name and code)
    // heads every page it continues on.
    void startDocument(float y, const QStringList &identity) { marks.documents.push_back({y, identity}); }
    // A table laid out in one column, its heading rows [headingTop, top) over
    // its rows [top, bottom): the layout pours the rows into `blocks` blocks
    // side by side, `step` twips apart, each under a copy of the heading,
    // filling the left block before the right one on every page and evening
    // them on the last; what lies under the table follows it.
    void pourInBlocks(float headingTop, float top, float bottom, int blocks, float step)
    {
        marks.blocks.push_back({headingTop, top, bottom, blocks, step});
    }
    BandMarks marks;

    // The height the section prints with: its own height, grown to the lowest
    // visible control.
    float contentHeight() const;

    float height = 0; // twips
    bool visible = true;
    // Format event: runs before each printing of the section.
    std::function<void()> onFormat;
    // Group headers: a new group starts when this value changes between rows.
    std::function<QVariant()> groupKey;
    // Group headers of bound reports: the field whose change starts a group.
    QString dataField;
    // Set when each printing of the section starts a document: returns its
    // identity, read after the format event.
    std::function<QStringList()> startsDocument;

private:
    QString m_name;
    SectionKind m_kind;
    std::vector<std::unique_ptr<Control>> m_controls;
};

// Paper and margins. Sizes in twips; a custom paper (code 255) takes
// paperWidth x paperHeight, every other code its own size.
struct PageSettings {
    static constexpr int Portrait = 1;
    static constexpr int Landscape = 2;
    static constexpr int CustomPaper = 255;

    int orientation = Portrait;
    int paperSize = 9; // A4
    float paperWidth = 11906;
    float paperHeight = 16838;
    float leftMargin = 1440, rightMargin = 1440, topMargin = 1440, bottomMargin = 1440;
};

// A designer's fetch over rows of its own: the first call moves to the first
// row, later ones to the next; false once the rows have run out.
bool nextRow(db::Recordset &rows, bool &started);

class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // Report code (MaBC) of the designer: key of its settings rows.
    QString reportCode;
    PageSettings pageSettings;
    // Width of the printable area the sections use (set by SetupPage).
    float printWidth = 11906 - 2880;

    // Paper size in the report's orientation: landscape turns the paper.
    QSizeF paperSize() const;
    float paperWidth() const;
    float paperHeight() const;

    Section &reportHeader() { return *m_reportHeader; }
    Section &pageHeader() { return *m_pageHeader; }
    Section &detail() { return *m_detail; }
    Section &pageFooter() { return *m_pageFooter; }
    Section &reportFooter() { return *m_reportFooter; }
    const Section &reportHeader() const { return *m_reportHeader; }
    const Section &pageHeader() const { return *m_pageHeader; }
    const Section &detail() const { return *m_detail; }
    const Section &pageFooter() const { return *m_pageFooter; }
    const Section &reportFooter() const { return *m_reportFooter; }
    // A section by its name (exact): ReportHeader, PageHeader, Detail,
    // PageFooter, ReportFooter and the group sections; nullptr when none.
    Section *section(const QString &name) const;
    // Adds a group, nested inside the groups added before; returns its header
    // (the footer is section(footerName)).
    Section &addGroup(const QString &headerName = QStringLiteral("gHeader"),
                      const QString &footerName = QStringLiteral("gFooter"));
    // Sections in printing order.
    std::vector<Section *> sections() const;
    int groupCount() const { return int(m_groupHeaders.size()); }
    Section &groupHeader(int i) const { return *m_groupHeaders.at(size_t(i)); }
    Section &groupFooter(int i) const { return *m_groupFooters.at(size_t(i)); }

    // Bound reports: the rows to print; labels with a dataField take the
    // current row's values and group headers may break on a field.
    void setDataSource(db::Recordset rows);
    bool hasDataSource() const { return m_bound; }
    db::Recordset &dataSource() { return m_rows; }

    // Life cycle, run by Layout: start, then fetch until the end of the data,
    // then end. A report without its own fetch and without a data source prints
    // its detail once (a document built in one band).
    virtual void ReportStart() {}
    virtual void FetchData(bool &eof);
    virtual void ReportEnd() {}

    // The page being laid out (from 1), for page footers.
    int pageNumber() const { return m_pageNumber; }
    void setPageNumber(int n) { m_pageNumber = n; }

    // Runs the report once and keeps its pages; later calls return them.
    const QVector<Page> &run();
    bool hasRun() const { return m_ran; }

    // What the last layout of the report could not make fit.
    const std::vector<LayoutFault> &layoutFaults() const { return m_faults; }
    std::vector<LayoutFault> &layoutFaults() { return m_faults; }

    // A report that is one document: its identity (name and code). Sections
    // and marks that start documents take over from it.
    QStringList documentIdentity;
    // A table too wide to print its values whole even on turned paper prints
    // its rows again for each group of its columns, these leading columns
    // (number, code, name) on every part; negative: the layout picks them.
    int keyColumns = -1;
    // The font and height of the identity line on continued pages.
    Label identityStyle = defaultIdentityStyle();
    static Label defaultIdentityStyle();
    // True when the last layout printed nothing but its message page.
    bool nothingToPrint() const { return m_nothing; }
    void setNothingToPrint(bool nothing) { m_nothing = nothing; }
    // Why the last layout printed on the paper turned against the stored
    // orientation; empty when it printed on the stored one.
    QString turnedBecause;
    // What the last layout was given to lay, for a check that reads the
    // printed file back: its documents in order, by their identities, and a
    // table printed in parts, each part's marker with the texts that only its
    // own columns print (headings, and the values of its rows).
    struct LaidPart {
        QString marker;
        QStringList headings, values;
    };
    struct Laid {
        std::vector<QStringList> documents;
        std::vector<LaidPart> parts;
    };
    Laid laid;

private:
    Section *makeSection(const QString &name, SectionKind kind, float height);

    std::vector<std::unique_ptr<Section>> m_owned;
    Section *m_reportHeader, *m_pageHeader, *m_detail, *m_pageFooter, *m_reportFooter;
    std::vector<Section *> m_groupHeaders, m_groupFooters;
    db::Recordset m_rows;
    bool m_bound = false;
    bool m_boundStarted = false;
    int m_defaultFetches = 0;
    int m_pageNumber = 0;
    bool m_ran = false;
    std::unique_ptr<QVector<Page>> m_pages;
    std::vector<LayoutFault> m_faults;
    bool m_nothing = false;
};

} // namespace report
