#include "reports/Layout.h"

#include <stdexcept>

namespace report {

namespace {
// Float noise of twip sums must not push a row that fits onto the next page.
constexpr double kEps = 0.01;

class Collector : public PageSink {
public:
    void pageDone(Page &&page) override { pages.append(std::move(page)); }
    QVector<Page> pages;
};

float visibleHeight(const Section &s)
{
    return s.visible ? s.contentHeight() : 0.0f;
}
} // namespace

QRectF controlRect(const Control &c)
{
    switch (c.type()) {
    case ControlType::Label: {
        const auto &l = static_cast<const Label &>(c);
        return {l.left, l.top, l.width, l.height};
    }
    case ControlType::Line: {
        const auto &l = static_cast<const Line &>(c);
        return QRectF(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2)).normalized();
    }
    case ControlType::Image: {
        const auto &i = static_cast<const Image &>(c);
        return {i.left, i.top, i.width, i.height};
    }
    case ControlType::Rectangle: {
        const auto &r = static_cast<const Rectangle &>(c);
        return {r.left, r.top, r.width, r.height};
    }
    case ControlType::Barcode: {
        const auto &b = static_cast<const Barcode &>(c);
        return {b.left, b.top, b.width, b.height};
    }
    }
    return {};
}

QVector<PlacedControl> placedControls(const Page &page, bool visibleOnly)
{
    QVector<PlacedControl> out;
    for (const PlacedBand &b : page.bands) {
        const QRectF clip(0, b.y, page.width, b.height);
        for (const auto &c : b.content->controls) {
            const QRectF r = controlRect(*c).translated(b.x, b.y - b.sliceTop);
            // Lines have no area: compare the vertical extents.
            if (visibleOnly && (r.bottom() < clip.top() || r.top() >= clip.bottom()))
                continue;
            out.append({c.get(), &b, r, clip});
        }
    }
    return out;
}

QVector<PlacedControl> findLabels(const Page &page, const QString &text)
{
    QVector<PlacedControl> out;
    for (const PlacedControl &pc : placedControls(page))
        if (pc.control->type() == ControlType::Label && static_cast<const Label *>(pc.control)->caption == text)
            out.append(pc);
    return out;
}

QVector<Page> Layout::run()
{
    Collector c;
    run(c);
    return std::move(c.pages);
}

void Layout::run(PageSink &sink)
{
    m_sink = &sink;
    m_pageCount = 0;
    Report &r = m_report;
    r.ReportStart();
    startPage();

    const int groups = r.groupCount();
    auto keyOf = [&](int g) {
        Section &h = r.groupHeader(g);
        if (h.groupKey)
            return h.groupKey();
        if (r.hasDataSource() && !h.dataField.isEmpty())
            return r.dataSource().value(h.dataField).variant();
        return QVariant();
    };
    QVector<QVariant> keys(groups);
    bool anyRow = false;
    for (;;) {
        bool eof = false;
        r.FetchData(eof);
        if (eof)
            break;
        QVector<QVariant> now(groups);
        for (int g = 0; g < groups; ++g)
            now[g] = keyOf(g);
        int changed = anyRow ? groups : 0;
        for (int g = 0; anyRow && g < groups; ++g)
            if (now[g] != keys[g]) {
                changed = g;
                break;
            }
        if (anyRow)
            for (int g = groups - 1; g >= changed; --g)
                place(r.groupFooter(g));
        for (int g = changed; g < groups; ++g)
            place(r.groupHeader(g));
        keys = now;
        anyRow = true;
        place(r.detail());
    }
    if (anyRow)
        for (int g = groups - 1; g >= 0; --g)
            place(r.groupFooter(g));
    place(r.reportFooter());
    finishPage();
    r.ReportEnd();
    m_sink = nullptr;
}

float Layout::freshBodyHeight() const
{
    const PageSettings &ps = m_report.pageSettings;
    return m_report.paperHeight() - ps.bottomMargin - visibleHeight(m_report.pageFooter()) - ps.topMargin
           - visibleHeight(m_report.pageHeader());
}

void Layout::startPage()
{
    Report &r = m_report;
    const PageSettings &ps = r.pageSettings;
    ++m_pageCount;
    r.setPageNumber(m_pageCount);
    m_page = Page();
    m_page.number = m_pageCount;
    m_page.width = r.paperWidth();
    m_page.height = r.paperHeight();
    m_y = ps.topMargin;
    m_bodyTop = m_y;
    m_bodyBottom = r.paperHeight() - ps.bottomMargin - visibleHeight(r.pageFooter());
    if (freshBodyHeight() <= kEps)
        throw std::runtime_error("The page header and footer leave no room on the page.");
    if (m_pageCount == 1) {
        place(r.reportHeader());
        // A report header longer than the first page has put the page header on the next one.
        if (m_pageCount != 1)
            return;
    }
    Section &ph = r.pageHeader();
    if (const auto content = format(ph)) {
        putSlice(content, ph, 0, content->height);
        m_y += content->height;
    }
    m_bodyTop = m_y;
}

void Layout::finishPage()
{
    Section &pf = m_report.pageFooter();
    if (const auto content = format(pf)) {
        m_y = m_report.paperHeight() - m_report.pageSettings.bottomMargin - content->height;
        putSlice(content, pf, 0, content->height);
    }
    m_sink->pageDone(std::move(m_page));
    m_page = Page();
}

void Layout::newPage()
{
    finishPage();
    startPage();
}

std::shared_ptr<BandContent> Layout::format(Section &section) const
{
    if (section.onFormat)
        section.onFormat();
    if (!section.visible)
        return nullptr;
    const float h = section.contentHeight();
    if (h <= 0)
        return nullptr;
    auto content = std::make_shared<BandContent>();
    content->height = h;
    content->controls.reserve(size_t(section.count()));
    for (int i = 0; i < section.count(); ++i) {
        const Control *c = section.at(i);
        if (c->visible)
            content->controls.push_back(c->clone());
    }
    return content;
}

void Layout::putSlice(const std::shared_ptr<const BandContent> &content, const Section &section, float sliceTop,
                      float height)
{
    PlacedBand b;
    b.section = section.name();
    b.kind = section.kind();
    b.x = m_report.pageSettings.leftMargin;
    b.y = float(m_y);
    b.sliceTop = sliceTop;
    b.height = height;
    b.width = m_report.printWidth;
    b.content = content;
    m_page.bands.append(std::move(b));
}

void Layout::place(Section &section)
{
    const std::shared_ptr<const BandContent> content = format(section);
    if (!content)
        return;
    const float h = content->height;

    if (h <= m_bodyBottom - m_y + kEps) {
        putSlice(content, section, 0, h);
        m_y += h;
        return;
    }
    // Kept together on a new page when it fits there.
    if (h <= freshBodyHeight() + kEps && m_y > m_bodyTop + kEps) {
        newPage();
        putSlice(content, section, 0, h);
        m_y += h;
        return;
    }
    // Taller than a page: cut exactly where each page's room ends.
    double offset = 0;
    while (offset < h - kEps) {
        const double room = m_bodyBottom - m_y;
        if (room <= kEps) {
            newPage();
            continue;
        }
        const double slice = std::min(room, h - offset);
        putSlice(content, section, float(offset), float(slice));
        m_y += slice;
        offset += slice;
        if (offset < h - kEps)
            newPage();
    }
}

} // namespace report
