#include "reports/Layout.h"

#include "reports/BandFit.h"
#include "reports/LayoutAudit.h"

#include <algorithm>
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

bool showsIn(const Control &c, qreal top, qreal bottom)
{
    const QRectF r = controlRect(c);
    if (c.type() == ControlType::Line)
        return r.bottom() >= top && r.top() < bottom;
    return r.bottom() > top + kEps && r.top() < bottom - kEps;
}

void BandContent::index()
{
    // Few controls are quicker gone through than sorted.
    constexpr size_t kWorth = 64;
    // Controls taller than this (frames, tall pictures) are not in the sorted
    // run, so a slice looks back no further than this above its top.
    constexpr float kTall = 2880;
    byTop.clear();
    tall.clear();
    reach = 0;
    indexed = controls.size() >= kWorth;
    if (!indexed)
        return;
    byTop.reserve(controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
        const QRectF r = controlRect(*controls[i]);
        if (r.height() > kTall) {
            tall.push_back(int(i));
            continue;
        }
        byTop.push_back({float(r.top()), float(r.bottom()), int(i)});
        reach = std::max(reach, float(r.height()));
    }
    std::sort(byTop.begin(), byTop.end(), [](const Reach &a, const Reach &b) { return a.top < b.top; });
}

std::vector<int> BandContent::near(qreal top, qreal bottom) const
{
    std::vector<int> out;
    if (!indexed) {
        out.resize(controls.size());
        for (size_t i = 0; i < controls.size(); ++i)
            out[i] = int(i);
        return out;
    }
    // A twip either side covers the float noise of the tests made afterwards.
    const float from = float(top) - reach - 1, lo = float(top) - 1, hi = float(bottom) + 1;
    auto it = std::lower_bound(byTop.begin(), byTop.end(), from, [](const Reach &r, float v) { return r.top < v; });
    for (; it != byTop.end() && it->top < hi; ++it)
        if (it->bottom >= lo)
            out.push_back(it->control);
    for (int i : tall) {
        const QRectF r = controlRect(*controls[size_t(i)]);
        if (r.top() < hi && r.bottom() >= lo)
            out.push_back(i);
    }
    std::sort(out.begin(), out.end());
    return out;
}

QVector<PlacedControl> placedControls(const Page &page, bool visibleOnly)
{
    QVector<PlacedControl> out;
    for (const PlacedBand &b : page.bands) {
        const QRectF clip(0, b.y, page.width, b.height);
        const auto visit = [&](const Control *c) {
            if (visibleOnly && !showsIn(*c, b.sliceTop, b.sliceTop + b.height))
                return;
            out.append({c, &b, controlRect(*c).translated(b.x, b.y - b.sliceTop), clip});
        };
        if (visibleOnly)
            for (int i : b.content->near(b.sliceTop, b.sliceTop + b.height))
                visit(b.content->controls[size_t(i)].get());
        else
            for (const auto &c : b.content->controls)
                visit(c.get());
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

QRectF printableArea(const Report &r)
{
    const PageSettings &ps = r.pageSettings;
    return QRectF(ps.leftMargin, ps.topMargin, r.paperWidth() - ps.leftMargin - ps.rightMargin,
                  r.paperHeight() - ps.topMargin - ps.bottomMargin);
}

void Layout::run(PageSink &sink)
{
    m_sink = &sink;
    m_pageCount = 0;
    Report &r = m_report;
    r.layoutFaults().clear();
    r.ReportStart();
    m_printWidth = float(printableArea(r).width());
    m_table = findTable(r.sections(), m_printWidth);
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

float Layout::fittedHeight(const Section &section)
{
    if (!section.visible || section.contentHeight() <= 0)
        return 0;
    BandContent content;
    content.height = section.contentHeight();
    for (int i = 0; i < section.count(); ++i)
        if (section.at(i)->visible)
            content.controls.push_back(section.at(i)->clone());
    FitTable(content.controls, m_table, m_printWidth);
    fitText(content);
    return content.height;
}

float Layout::freshBodyHeight()
{
    const PageSettings &ps = m_report.pageSettings;
    return m_report.paperHeight() - ps.bottomMargin - fittedHeight(m_report.pageFooter()) - ps.topMargin
           - fittedHeight(m_report.pageHeader());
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
    m_waiting.clear();
    m_y = ps.topMargin;
    m_bodyTop = m_y;
    m_bodyBottom = r.paperHeight() - ps.bottomMargin - fittedHeight(r.pageFooter());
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
        // Under a report header that leaves no room for it, the page header starts the next page.
        if (m_y > m_bodyTop + kEps && m_y + content->height > m_bodyBottom + kEps) {
            newPage();
            return;
        }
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
    auditPage(m_page, printableArea(m_report), m_report.layoutFaults());
    m_sink->pageDone(std::move(m_page));
    m_page = Page();
}

void Layout::newPage()
{
    finishPage();
    startPage();
}

std::shared_ptr<BandContent> Layout::format(Section &section)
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
    content->marks = section.marks;
    content->controls.reserve(size_t(section.count()));
    for (int i = 0; i < section.count(); ++i) {
        const Control *c = section.at(i);
        if (c->visible)
            content->controls.push_back(c->clone());
    }
    FitTable(content->controls, m_table, m_printWidth);
    fitText(*content);
    content->index();
    return content;
}

void Layout::putSlice(const std::shared_ptr<const BandContent> &content, const Section &section, float sliceTop,
                      float height, bool repeated)
{
    for (const BandContent::Note &n : content->notes) {
        const Control &c = *content->controls[size_t(n.control)];
        const float top = float(controlRect(c).top());
        if (repeated || top < sliceTop - kEps || (top >= sliceTop + height - kEps && sliceTop + height < content->height - kEps))
            continue;
        LayoutFault f;
        f.kind = LayoutFault::TextCut;
        f.page = m_pageCount;
        f.band = section.name();
        f.control = controlName(c, n.control);
        f.detail = n.detail;
        m_report.layoutFaults().push_back(std::move(f));
    }
    PlacedBand b;
    b.section = section.name();
    b.kind = section.kind();
    b.x = m_report.pageSettings.leftMargin;
    b.y = float(m_y);
    b.sliceTop = sliceTop;
    b.height = height;
    b.width = m_printWidth;
    b.content = content;
    const bool heading = section.kind() == SectionKind::GroupHeader || section.kind() == SectionKind::PageHeader;
    if (heading && sliceTop == 0 && height >= content->height)
        m_waiting << int(m_page.bands.size());
    else
        m_waiting.clear();
    m_page.bands.append(std::move(b));
}

float Layout::cutAt(const BandContent &content, float offset, float room) const
{
    const float limit = offset + room;
    // A new page asked for before the room ends.
    for (float b : content.marks.breaks)
        if (b > offset + kEps && b <= limit + kEps && b < content.height - kEps)
            return b;
    if (limit >= content.height - kEps)
        return content.height;
    // Never through a label, a box, a picture or a span kept together; spans
    // taller than a page could not be kept anyway.
    const float page = float(m_bodyBottom - m_bodyTop);
    std::vector<std::pair<float, float>> spans;
    for (int i : content.near(offset, limit)) {
        const Control *c = content.controls[size_t(i)].get();
        if (c->type() == ControlType::Line)
            continue;
        const QRectF r = controlRect(*c);
        if (r.bottom() > offset + kEps && r.top() < limit - kEps && r.height() <= page)
            spans.emplace_back(float(r.top()), float(r.bottom()));
    }
    for (const BandMarks::Span &k : content.marks.keeps)
        if (k.bottom > offset + kEps && k.top < limit - kEps && k.bottom - k.top <= page)
            spans.emplace_back(k.top, k.bottom);
    float cut = limit;
    // Moving the cut up to a span's top may land inside another span: repeat until clear.
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto &s : spans)
            if (s.first < cut - kEps && s.second > cut + kEps) {
                cut = s.first;
                moved = true;
            }
    }
    // A heading row does not stay alone at the page foot.
    for (const BandMarks::Heading &h : content.marks.headings)
        if (h.top < cut - kEps && cut <= h.bottom + kEps && h.tableBottom > h.bottom + kEps)
            cut = h.top;
    return cut;
}

void Layout::place(Section &section)
{
    const std::shared_ptr<const BandContent> content = format(section);
    if (!content)
        return;
    const float h = content->height;
    bool hasBreak = false;
    for (float b : content->marks.breaks)
        hasBreak = hasBreak || (b > kEps && b < h - kEps);

    if (!hasBreak && h <= m_bodyBottom - m_y + kEps) {
        putSlice(content, section, 0, h);
        m_y += h;
        return;
    }
    // Kept together on a new page when it fits there and the page gives more
    // room than this one, with the headings waiting for it at this one's foot.
    const float fresh = freshBodyHeight();
    const bool moreRoom = fresh > m_bodyBottom - m_y + kEps;
    if (!hasBreak && h <= fresh + kEps && moreRoom) {
        QVector<PlacedBand> moved;
        if (!m_waiting.isEmpty()) {
            const int first = m_waiting.first();
            bool under = false;
            for (int i = 0; i < first; ++i)
                under = under || m_page.bands.at(i).kind != SectionKind::PageHeader;
            float groupHeadings = 0;
            for (int i = first; i < m_page.bands.size(); ++i)
                if (m_page.bands.at(i).kind == SectionKind::GroupHeader)
                    groupHeadings += m_page.bands.at(i).height;
            if (under && h + groupHeadings <= fresh + kEps) {
                for (int i = first; i < m_page.bands.size(); ++i)
                    if (m_page.bands.at(i).kind == SectionKind::GroupHeader)
                        moved << m_page.bands.at(i);
                m_page.bands.resize(first);
            }
        }
        newPage();
        for (PlacedBand b : std::as_const(moved)) {
            b.y = float(m_y);
            m_y += b.height;
            m_page.bands.append(std::move(b));
        }
        putSlice(content, section, 0, h);
        m_y += h;
        return;
    }
    // Taller than the room: cut between its rows, each slice on a page of its own.
    float offset = 0;
    bool atTop = !moreRoom;
    while (offset < h - kEps) {
        const float room = float(m_bodyBottom - m_y);
        float cut = room > kEps ? cutAt(*content, offset, room) : offset;
        if (cut <= offset + kEps) {
            if (!atTop) {
                newPage();
                atTop = true;
                continue;
            }
            // Nothing whole fits a fresh page: cut where the page ends.
            cut = offset + std::max(room, 1.0f);
        }
        putSlice(content, section, offset, cut - offset);
        m_y += cut - offset;
        offset = cut;
        if (offset >= h - kEps)
            break;
        newPage();
        atTop = true;
        // The heading rows of a table cut by the page end come again over its rest.
        for (const BandMarks::Heading &hd : content->marks.headings)
            if (hd.bottom <= offset + kEps && offset < hd.tableBottom - kEps && hd.bottom > hd.top) {
                putSlice(content, section, hd.top, hd.bottom - hd.top, true);
                m_y += hd.bottom - hd.top;
            }
    }
}

} // namespace report
