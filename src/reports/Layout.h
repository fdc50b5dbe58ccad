#pragma once
// Pagination: runs a report's life cycle and places each printing of a
// section on pages. Plain data in, positioned pages out; no painting here.
#include "reports/Report.h"
#include "reports/TableFit.h"

#include <QRectF>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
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
};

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
    void startPage();
    void finishPage();
    void newPage();
    void place(Section &section);
    // Puts a slice of a band on the page, counting the faults of the controls
    // that start in it (not for heading rows printed again).
    void putSlice(const std::shared_ptr<const BandContent> &content, const Section &section, float sliceTop,
                  float height, bool repeated = false);
    // Where a slice of a band that starts at offset ends when room is left on the page.
    float cutAt(const BandContent &content, float offset, float room) const;
    // Runs the section's format event, copies what it prints and fits it; null when it prints nothing.
    std::shared_ptr<BandContent> format(Section &section);
    // The height a section prints with as it stands, fitted, without its format event.
    float fittedHeight(const Section &section);
    float freshBodyHeight();

    Report &m_report;
    PageSink *m_sink = nullptr;
    Page m_page;
    int m_pageCount = 0;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    float m_printWidth = 0;
    // The report's table as its sections stood at the start.
    TableMap m_table;
    // Group headings put last on the page, waiting for a band under them: they
    // go with it when it moves to the next page (indexes in m_page.bands).
    QVector<int> m_waiting;
};

} // namespace report
