#pragma once
// Pagination: runs a report's life cycle and places each printing of a
// section on pages. Plain data in, positioned pages out; no painting here.
#include "reports/Report.h"

#include <QRectF>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace report {

// The controls of one printing of a section, copied when it was laid out.
struct BandContent {
    std::vector<std::unique_ptr<Control>> controls;
    float height = 0;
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

class Layout {
public:
    explicit Layout(Report &report) : m_report(report) {}
    // Runs the report (start, fetch, end) and hands each page to the sink.
    // Throws std::runtime_error when the page leaves no room for the body.
    void run(PageSink &sink);
    // The same, keeping every page.
    QVector<Page> run();

private:
    void startPage();
    void finishPage();
    void newPage();
    void place(Section &section);
    void putSlice(const std::shared_ptr<const BandContent> &content, const Section &section, float sliceTop,
                  float height);
    // Runs the section's format event and copies what it prints; null when it prints nothing.
    std::shared_ptr<BandContent> format(Section &section) const;
    float freshBodyHeight() const;

    Report &m_report;
    PageSink *m_sink = nullptr;
    Page m_page;
    int m_pageCount = 0;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
};

} // namespace report
