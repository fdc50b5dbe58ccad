#pragma once
// Pagination: runs a report's life cycle and places each printing of a
// section on pages. Plain data in, positioned pages out; no painting here.
#include "reports/Pagination.h"
#include "reports/Report.h"
#include "reports/TableFit.h"

#include <QRectF>
#include <QString>
#include <QVector>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace report {

// The controls of one printing of a section, copied and fitted when it was laid out.
struct BandContent {
    std::vector<std::unique_ptr<Control>> controls;
    float height = 0;
    BandMarks marks;
    // Where each control's text prints (band twips), null when it prints none.
    std::vector<QRectF> textRects;
    // What the fitting could not make fit: the control's index and what happened.
    struct Note {
        int control = 0;
        QString detail;
        LayoutFault::Kind kind = LayoutFault::TextCut;
    };
    std::vector<Note> notes;

    // A long band (a report laid out on one strip) is cut into many slices:
    // index() sorts its controls down the band once they are final, so each
    // slice finds what it shows without going through every control.
    void index();
    // In drawing order, the controls that may show in [top, bottom): all that
    // reach into it and maybe a few more (callers still test showsIn); every
    // control when the band is not indexed.
    std::vector<int> near(qreal top, qreal bottom) const;

    struct Reach {
        float top, bottom;
        int control;
    };
    std::vector<Reach> byTop; // by top, the controls no taller than `reach`
    std::vector<int> tall;    // the others, tested on every slice
    float reach = 0;
    bool indexed = false;
    // The lowest point any control that draws something reaches, of those
    // starting above the band's foot (when indexed): how low the rest of the
    // band draws, whatever slice it starts at, without going through it.
    float inkEnd = 0;

    // Whether a text whose top stands at `at` is in a heading's own row, and
    // in a table under a heading. index() orders the headings by their tops
    // with the lowest foot so far, so a long band (a heading per document)
    // answers without going through every heading.
    bool inHeadingRow(qreal at) const;
    bool underHeading(qreal at) const;
    struct Zones {
        std::vector<float> tops, feet; // by top; feet: the lowest foot up to here
        bool set = false;
        void make(std::vector<std::pair<float, float>> spans);
        bool holds(qreal at) const;
    };
    Zones headingRows, tablesUnder;

    // The layout's bookkeeping of the documents the band shows: the one open
    // when it came, and the number given to each of its document marks.
    mutable int documentBefore = -1;
    mutable std::vector<int> documentIds;
    // Cells a page start gave the text of the cell merged over them, as they
    // were before; and whether its tables were poured into blocks. A copy
    // laid again elsewhere starts from the band as it was formatted.
    std::vector<std::pair<int, Label>> carried;
    bool poured = false;
};

// A copy of [from, to) of a band, moved up to its top: the controls that show
// in it (a line on its foot too), its marks and the notes of its controls.
std::shared_ptr<BandContent> bandRange(const BandContent &content, float from, float to);

// One printing of a section on a page, or the slice of it that fits.
struct PlacedBand {
    QString section;
    SectionKind kind = SectionKind::Detail;
    float x = 0;         // page position of the band's left edge (the left margin)
    float y = 0;         // page position of the slice's top
    float sliceTop = 0;  // band-local y where the slice starts (0 unless cut)
    float height = 0;    // height of the slice on this page
    float width = 0;     // print width
    std::shared_ptr<const BandContent> content;
    // Printed again by the layout (a document's identity, the headings over a
    // continued table or group, a table's closing rule): exports that have no
    // pages leave it out.
    bool repeat = false;
};

struct Page {
    int number = 0; // from 1
    float width = 0, height = 0; // paper, twips
    QVector<PlacedBand> bands;
};

// A control's rectangle in its band (twips); for lines, that of its two end points.
QRectF controlRect(const Control &c);
// True when a control shows in the slice [top, bottom) of its band: a line
// that reaches into it, any other control that overlaps it (one that only
// touches its edge belongs to the slice beside).
bool showsIn(const Control &c, qreal top, qreal bottom);
// True when a control shows in a placed band's slice: as showsIn, and a line
// on the foot of the band's last slice too (a table's closing rule).
bool showsIn(const Control &c, const PlacedBand &band);

// A control as placed on a page: its rectangle in page twips (for lines, the
// rectangle of its two end points) and the part of the page it may draw in.
struct PlacedControl {
    const Control *control = nullptr;
    const PlacedBand *band = nullptr;
    QRectF rect;
    QRectF clip;
};
// Every control of a page in drawing order; with visibleOnly, those that
// show at least in part on the page.
QVector<PlacedControl> placedControls(const Page &page, bool visibleOnly = true);
// The placed labels of a page whose caption equals text (exact).
QVector<PlacedControl> findLabels(const Page &page, const QString &text);

// Receives finished pages one by one, so long reports need not be kept whole.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void pageDone(Page &&page) = 0;
};

// The printable area of a report's paper (page twips): inside the margins.
QRectF printableArea(const Report &report);

// The least share of its height a document keeps at its tightest print (row
// spacing and text at their least): a document's end that could not come back
// onto its page even so is left where it is.
constexpr float kTightestShare = 0.7f;

class Layout {
public:
    explicit Layout(Report &report) : m_report(report) {}
    // Runs the report (start, fetch, end) and hands each page to the sink;
    // the report's layoutFaults() then hold what could not be made to fit.
    // Throws std::runtime_error when the page leaves no room for the body.
    void run(PageSink &sink);
    // The same, keeping every page.
    QVector<Page> run();

private:
    // What a placed band shows of the documents: each one's number and
    // whether a data row of it is among what the band shows.
    struct Shown {
        int document;
        bool data;
        bool row = false;   // a row of a table among it: two values side by side
        float height = 0;   // the height of the slice's part that shows it
        int rows = 0;       // how many such rows
    };
    struct BandInfo {
        std::vector<Shown> documents;
        bool repeated = false; // printed again by the layout
        int openGroups = 0;    // groups open when the band came
        int group = -1;        // a group header's level
        int footer = -1;       // a group footer's level
        bool startsDocument = false;
        size_t faults = 0;     // the faults counted before the band came
    };
    struct Document {
        QStringList identity;
        int firstPage = 0;
        bool hasData = false;
        bool stated = false; // started by a section or a mark, not the report's own
        // Laid again tightened to keep its last rows off a page of their
        // own, or found unable to: no tighter print would have kept them.
        bool tightenTried = false;
    };
    // What the page about to start continues: set before newPage().
    struct Continuation {
        int document = -1;   // the document going on, -1 when a new one starts
        int groups = 0;      // group headings to print again
        float piece = 0;     // the height of what did not fit
        float room = 0;      // the room it found
        bool forced = false; // a page start the designer asked for
    };
    // Per page, for the faults counted once the run has ended.
    struct PageRecord {
        int number = 0;
        std::vector<Shown> documents;
        QString band;
        // The documents that start under another document's rows on the page.
        std::vector<int> startsLow;
        // A group's heading is the last thing the page shows of the body.
        bool labelLast = false;
        QString labelBand;
        // The documents whose first page this is.
        std::vector<int> started;
        // The body height the page had.
        float body = 0;
    };

    // The table of the recorded bands as they print: the whole table, or the part being printed.
    TableMap recordedTable(bool part) const;
    // Turns an upright page for a table it cannot print whole with no text
    // under the smallest size, and says why; else the stored paper stays and
    // the rows' table it measured is given back.
    std::optional<TableMap> choosePaper();
    void startPage();
    void finishPage();
    void newPage();
    void place(Section &section);
    // Places a formatted printing of a section (or of its copy kept for the parts of a split table).
    void placeFormatted(Section &section, const std::shared_ptr<BandContent> &content, bool startsDocument,
                        const QStringList &identity);
    // Runs the section's format event and keeps a copy of what it prints, for the parts of a split table.
    void record(Section &section);
    // Prints the recorded bands once for each part of a split table, each part from a new page.
    void printParts(std::optional<TableMap> whole);
    // Puts a slice of a band on the page, counting the faults of the controls
    // that start in it (not for bands printed again).
    void putSlice(const std::shared_ptr<const BandContent> &content, const QString &name, SectionKind kind,
                  float sliceTop, float height, BandInfo info, bool counted = true);
    void putSlice(const std::shared_ptr<const BandContent> &content, const Section &section, float sliceTop, float height)
    {
        putSlice(content, section.name(), section.kind(), sliceTop, height, m_bandInfo);
    }
    // Places a formatted band: whole, on a new page, or cut.
    void placeBand(const std::shared_ptr<BandContent> &content, const Section &section);
    // Cuts a band taller than the room between its rows, from offset on.
    void slice(const std::shared_ptr<BandContent> &content, const Section &section, float offset, bool atTop);
    // The heading rows of the tables a band continues at offset, printed again.
    void repeatHeadings(const std::shared_ptr<const BandContent> &content, const QString &name, SectionKind kind,
                        float offset);
    // Where a slice of a band that starts at offset ends when room is left on the page.
    // With listsBreak, a list a kept span holds may be cut between its rows.
    float cutAt(const BandContent &content, float offset, float room, bool listsBreak = false) const;
    // Moves the last row of the page (and the closing bands after it) to a
    // new page ahead of a closing band; false when the page could not keep a
    // data row or the three would not fit a new page.
    bool pullLastRow(const std::shared_ptr<const BandContent> &closing, const Section &section);
    // Pours the tables of a band marked to flow in blocks that start on this page.
    void pour(BandContent &content, float offset, float room);
    // Runs the section's format event, copies what it prints and fits it; null when it prints nothing.
    std::shared_ptr<BandContent> format(Section &section);
    // The height a section prints with as it stands, fitted, without its format event.
    float fittedHeight(const Section &section);
    // Copies of the section's visible controls, moved with a turned paper.
    void copyControls(const Section &section, std::vector<std::unique_ptr<Control>> &out) const;
    // The table of the report's sections as they stand.
    TableMap tableOfSections() const;
    float freshBodyHeight();
    // The documents and data rows a slice of a band shows.
    std::vector<Shown> shownIn(const BandContent &content, SectionKind kind, float top, float bottom) const;
    // The document a band shows at offset (the one before it when it marks none there).
    int documentAt(const BandContent &content, float offset) const;
    int startDocument(const QStringList &identity);
    // The identity line of a document, laid out; null when it has none.
    std::shared_ptr<BandContent> identityLine(int document);
    std::shared_ptr<BandContent> identityLine(const QStringList &identity);
    // A document of a long band that starts the page at offset and names
    // itself nowhere (an annex) gets its identity line on its first page too.
    void nameUnnamedDocument(const BandContent &content, float offset);
    // True when the labels of the bands show every part of the identity.
    static bool showsIdentity(const std::vector<const BandContent *> &bands, const QStringList &identity);
    // What the page faults need of a finished page.
    void recordPage();
    void documentFaults();
    // The room left on the page and the height of a fresh one, for pagination.
    pagination::PageState pageState(float fresh) const;
    // The body height of a new page that goes on with a document and its open groups.
    float continuedBody(const Continuation &c);
    // What a page starting at offset of a band goes on with.
    Continuation continuationAt(const BandContent &content, float offset) const;
    bool pageHasData() const;
    // True when [top, bottom) of a band shows a row of its table.
    bool rowIn(const BandContent &content, SectionKind kind, float top, float bottom) const;
    // How many rows of its table [top, bottom) of a band shows, counted up to `enough`.
    int rowsIn(const BandContent &content, SectionKind kind, float top, float bottom, int enough = 1 << 30) const;
    // The tops (band twips) of those rows, top to bottom.
    std::vector<float> rowTops(const BandContent &content, SectionKind kind, float top, float bottom, int enough = 1 << 30) const;
    // Moves the group headings waiting at the page foot to a new page, ahead
    // of a band that starts there; false when there were none to move.
    bool newPageWithWaiting(Continuation next, float under);

    Report &m_report;
    PageSink *m_sink = nullptr;
    Page m_page;
    int m_pageCount = 0;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    float m_printWidth = 0;
    // How far every control moves right when the layout turned the paper.
    float m_shift = 0;
    // The report's own document as it stood at the start.
    QStringList m_reportIdentity;
    // The report's table as its sections stood at the start (of the part being printed).
    TableMap m_table;
    // A table split in parts: the whole table, the parts and the one being
    // printed, and the bands recorded to print again for each.
    TableMap m_wholeTable;
    std::vector<ColumnPart> m_parts;
    const ColumnPart *m_part = nullptr;
    // The page about to start begins a part: the report's title comes again.
    bool m_titleAgain = false;
    // The first page of the part being printed: a document laid again,
    // tightened, starts no earlier, so each part keeps its own headings.
    int m_partFirstPage = 0;
    struct Recorded {
        Section *section;
        std::unique_ptr<Section> copy;
        bool startsDocument;
        QStringList identity;
    };
    std::vector<Recorded> m_recorded;
    // Group headings put last on the page, waiting for a band under them: they
    // go with it when it moves to the next page (indexes in m_page.bands).
    QVector<int> m_waiting;
    // Parallel to m_page.bands.
    QVector<BandInfo> m_info;
    // The band being placed.
    BandInfo m_bandInfo;
    std::vector<Document> m_documents;
    int m_document = 0;
    // The last printing of each group's heading, and how many groups are open.
    std::vector<std::pair<std::shared_ptr<const BandContent>, QString>> m_groupHeadings;
    int m_openGroups = 0;
    Continuation m_next;
    std::vector<PageRecord> m_records;
    // Pages held back until something is printed: a report that prints
    // nothing gets one page that says so.
    QVector<Page> m_held;
    bool m_printed = false;

    // The pages finished since the document being laid started, kept back
    // until it ends: a document that ends with its last rows or its closing
    // block on a page of their own is laid again, tightened, over fewer
    // pages (LayoutTighten.cpp).
    struct Held {
        Page page;
        QVector<BandInfo> info;
        int bands = 0; // the bands placed before its footer and closing rules
        double bodyTop = 0, bodyBottom = 0;
    };
    std::vector<Held> m_kept;
    // While a tightened document is tried: no page goes to the sink.
    bool m_trial = false;
    // In a trial, the page whose body ends `m_hold` higher, so its last rows
    // go on to the next page (0: none).
    int m_holdPage = 0;
    float m_hold = 0;
    // Hands the pages kept back to the sink.
    void flushKept();
    // A document has ended, and with it the page when pageEnds (what comes
    // next starts a new one): when that page holds only its last rows or
    // its closing block and the pages before hold the rest of it from their
    // top, it is laid again from its start, tightened as little as takes
    // that page away. Then the pages kept back go to the sink.
    void endDocument(int document, bool pageEnds = true);
    // What a document printed of one band, to be laid again.
    struct Piece;
    // A copy of a band tightened as little as fits it in `room`; null when
    // even the tightest print does not.
    // With text, the share of its size the text kept.
    std::shared_ptr<BandContent> tightenedToFit(const BandContent &content, float room, float *text = nullptr) const;
    // A section whose printing was tightened in its text to fit under the
    // report's titles (the first week of a term): the share its text kept,
    // which its later printings keep too, so every one prints at one size.
    std::map<QString, float> m_textKept;
    // The state of the layout a trial goes back to.
    struct Saved;
    Saved save() const;
    void restore(const Saved &saved);
};

} // namespace report
