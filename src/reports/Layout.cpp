#include "reports/Layout.h"

#include "reports/BandFit.h"
#include "reports/LaidParts.h"
#include "reports/LayoutAudit.h"
#include "reports/PaperSizes.h"
#include "reports/TextFit.h"
#include "shared/Globals.h"

#include <algorithm>
#include <cmath>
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

// A table poured into blocks reaches as far as its last block: a line standing
// where that block's heading will stand makes the table fitting see it. Adds
// one per blocks mark, at the end of the controls.
void addBlockReach(std::vector<std::unique_ptr<Control>> &controls, const BandMarks &marks)
{
    for (const BandMarks::Blocks &b : marks.blocks) {
        float left = 1e9f, right = -1e9f;
        for (const auto &c : controls) {
            if (!c->visible || !framed(*c))
                continue;
            const QRectF r = controlRect(*c);
            if (r.top() >= b.headingTop - 1 && r.top() < b.bottom - 1) {
                left = std::min(left, float(r.left()));
                right = std::max(right, float(r.right()));
            }
        }
        auto reach = std::make_unique<Line>();
        const float shift = float(std::max(b.blocks - 1, 0)) * b.step;
        reach->x1 = (right > left ? left : 0) + shift;
        reach->x2 = (right > left ? right : 0) + shift;
        reach->y1 = reach->y2 = b.headingTop;
        controls.push_back(std::move(reach));
    }
}

bool isBody(SectionKind k)
{
    return k != SectionKind::PageHeader && k != SectionKind::PageFooter;
}

// True when a text holds nothing but blanks (as trimmed() would leave it
// empty), without making the trimmed copy.
bool blank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isSpace(); });
}

bool hasText(const Control &c)
{
    return c.visible && c.type() == ControlType::Label && !blank(static_cast<const Label &>(c).caption);
}

// True when a control draws something: a label with text, an opaque box or a side.
bool inked(const Control &c)
{
    if (!c.visible)
        return false;
    if (c.type() != ControlType::Label)
        return true;
    const auto &l = static_cast<const Label &>(c);
    return !blank(l.caption) || l.opaque || l.borderLeft != BorderNone || l.borderRight != BorderNone || l.borderTop != BorderNone
           || l.borderBottom != BorderNone;
}

// A label drawing a side of a table cell.
bool sideRuled(const Control &c)
{
    if (c.type() != ControlType::Label || !c.visible)
        return false;
    const auto &l = static_cast<const Label &>(c);
    return l.borderLeft != BorderNone || l.borderRight != BorderNone;
}

// The lowest point a band draws anything in [from, to): a closing block's
// blank room under its signature may run past the page foot, its ink may not.
float inkBottom(const BandContent &content, float from, float to)
{
    // Down to the foot of a long band (a strip of many documents): its lowest
    // ink, kept once the band is indexed, rather than every control under from.
    if (content.indexed && to == content.height)
        return std::max(from, content.inkEnd);
    float ink = from;
    for (int i : content.near(from, to)) {
        const Control &c = *content.controls[size_t(i)];
        if (!inked(c))
            continue;
        const QRectF r = controlRect(c);
        if (r.bottom() > from && r.top() < to)
            ink = std::max(ink, float(r.bottom()));
    }
    return ink;
}

void translate(Control &c, float dx, float dy)
{
    switch (c.type()) {
    case ControlType::Label: {
        auto &l = static_cast<Label &>(c);
        l.left += dx;
        l.top += dy;
        break;
    }
    case ControlType::Line: {
        auto &l = static_cast<Line &>(c);
        l.x1 += dx;
        l.x2 += dx;
        l.y1 += dy;
        l.y2 += dy;
        break;
    }
    case ControlType::Image: {
        auto &i = static_cast<Image &>(c);
        i.left += dx;
        i.top += dy;
        break;
    }
    case ControlType::Rectangle: {
        auto &r = static_cast<Rectangle &>(c);
        r.left += dx;
        r.top += dy;
        break;
    }
    case ControlType::Barcode: {
        auto &b = static_cast<Barcode &>(c);
        b.left += dx;
        b.top += dy;
        break;
    }
    }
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

bool showsIn(const Control &c, qreal top, qreal bottom)
{
    const QRectF r = controlRect(c);
    if (c.type() == ControlType::Line)
        return r.bottom() >= top && r.top() < bottom;
    return r.bottom() > top + kEps && r.top() < bottom - kEps;
}

bool showsIn(const Control &c, const PlacedBand &band)
{
    const qreal top = band.sliceTop, bottom = top + band.height;
    if (showsIn(c, top, bottom))
        return true;
    if (c.type() != ControlType::Line || bottom < band.content->height - kEps)
        return false;
    const QRectF r = controlRect(c);
    return r.bottom() >= top && r.top() <= bottom + kEps;
}

void BandContent::Zones::make(std::vector<std::pair<float, float>> spans)
{
    std::sort(spans.begin(), spans.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    tops.clear();
    feet.clear();
    for (const auto &[top, foot] : spans) {
        tops.push_back(top);
        feet.push_back(feet.empty() ? foot : std::max(feet.back(), foot));
    }
    set = true;
}

// Some [top, foot) holds at: of those starting at or above it, the lowest foot passes it.
bool BandContent::Zones::holds(qreal at) const
{
    const auto end = std::partition_point(tops.begin(), tops.end(), [&](float top) { return top <= at; });
    return end != tops.begin() && at < feet[size_t(end - tops.begin()) - 1];
}

bool BandContent::inHeadingRow(qreal at) const
{
    if (headingRows.set)
        return headingRows.holds(at);
    return std::any_of(marks.headings.begin(), marks.headings.end(),
                       [&](const BandMarks::Heading &h) { return at >= h.top - 1 && at < h.bottom - 1; });
}

bool BandContent::underHeading(qreal at) const
{
    if (tablesUnder.set)
        return tablesUnder.holds(at);
    return std::any_of(marks.headings.begin(), marks.headings.end(),
                       [&](const BandMarks::Heading &h) { return at >= h.bottom - 1 && at < h.tableBottom - 1; });
}

void BandContent::index()
{
    std::vector<std::pair<float, float>> rows, tables;
    for (const BandMarks::Heading &h : marks.headings) {
        rows.emplace_back(h.top - 1, h.bottom - 1);
        tables.emplace_back(h.bottom - 1, h.tableBottom - 1);
    }
    headingRows.make(std::move(rows));
    tablesUnder.make(std::move(tables));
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
    inkEnd = 0;
    for (size_t i = 0; i < controls.size(); ++i) {
        const QRectF r = controlRect(*controls[i]);
        if (r.top() < height && inked(*controls[i]))
            inkEnd = std::max(inkEnd, float(r.bottom()));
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

std::shared_ptr<BandContent> bandRange(const BandContent &content, float from, float to)
{
    auto out = std::make_shared<BandContent>();
    const bool whole = from <= kEps && to >= content.height - kEps;
    std::vector<int> index(content.controls.size(), -1);
    const auto formatted = [&](int i) -> const Control & {
        for (const auto &[at, label] : content.carried)
            if (at == i)
                return label;
        return *content.controls[size_t(i)];
    };
    const auto take = [&](int i) {
        index[size_t(i)] = int(out->controls.size());
        std::unique_ptr<Control> copy = formatted(i).clone();
        if (from != 0)
            translate(*copy, 0, -from);
        out->controls.push_back(std::move(copy));
    };
    if (whole) {
        for (int i = 0; i < int(content.controls.size()); ++i)
            take(i);
    } else {
        for (int i : content.near(from, to)) {
            const Control &c = *content.controls[size_t(i)];
            const QRectF r = controlRect(c);
            const bool foot = c.type() == ControlType::Line && to >= content.height - kEps && r.top() <= to + kEps && r.bottom() >= from;
            if (showsIn(c, from, to) || foot)
                take(i);
        }
    }
    for (const BandContent::Note &n : content.notes)
        if (index[size_t(n.control)] >= 0)
            out->notes.push_back({index[size_t(n.control)], n.detail, n.kind});
    out->textRects.assign(out->controls.size(), QRectF());
    for (size_t i = 0; i < index.size(); ++i)
        if (index[i] >= 0 && i < content.textRects.size() && !content.textRects[i].isNull())
            out->textRects[size_t(index[i])] = content.textRects[i].translated(0, -from);
    const float h = to - from;
    out->height = h;
    const BandMarks &m = content.marks;
    for (const BandMarks::Span &k : m.keeps) {
        const float top = std::max(k.top - from, 0.0f), bottom = std::min(k.bottom, to) - from;
        if (bottom > top + kEps)
            out->marks.keeps.push_back({top, bottom});
    }
    // A page asked for at the range's top too: laid again, it still starts one.
    for (float b : m.breaks)
        if (b > from - kEps && b < to - kEps)
            out->marks.breaks.push_back(std::max(b - from, 0.0f));
    // A table begun above the range goes on under a heading of no height:
    // what stands under it is still its rows, and it prints no heading again.
    for (const BandMarks::Heading &hd : m.headings)
        if (hd.tableBottom > from + kEps && hd.top < to - kEps)
            out->marks.headings.push_back({std::max(hd.top - from, 0.0f), std::max(hd.bottom - from, 0.0f), hd.tableBottom - from});
    for (size_t k = 0; k < m.documents.size(); ++k)
        if (m.documents[k].top >= from - kEps && m.documents[k].top < to - kEps) {
            out->marks.documents.push_back({std::max(m.documents[k].top - from, 0.0f), m.documents[k].identity});
            out->documentIds.push_back(k < content.documentIds.size() ? content.documentIds[k] : -1);
        }
    out->index();
    return out;
}

QVector<PlacedControl> placedControls(const Page &page, bool visibleOnly)
{
    QVector<PlacedControl> out;
    for (const PlacedBand &b : page.bands) {
        const QRectF clip(0, b.y, page.width, b.height);
        const auto visit = [&](const Control *c) {
            if (visibleOnly && !showsIn(*c, b))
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
    r.setNothingToPrint(false);
    r.laid = {};
    m_records.clear();
    m_held.clear();
    m_kept.clear();
    m_trial = false;
    m_printed = false;
    m_openGroups = 0;
    m_next = Continuation();
    m_bandInfo = BandInfo();
    r.ReportStart();
    // A designer may name its document once its titles are set, in its start.
    m_reportIdentity = r.documentIdentity;
    m_documents.assign(1, Document{m_reportIdentity, 0, false});
    m_document = 0;
    m_groupHeadings.assign(size_t(r.groupCount()), {});
    m_printWidth = float(printableArea(r).width());
    m_shift = 0;
    m_table = tableOfSections();
    r.turnedBecause.clear();
    // The stored paper holds: only a table that an upright page cannot print
    // whole with no text under the smallest size turns it. Whether it can is
    // known once the rows are in, so a table wider than an upright page keeps
    // its bands and the paper is chosen before they are laid out (once). A
    // table that cannot print its values whole even so is printed in parts.
    const bool mayTurn = m_table.active && r.pageSettings.orientation == PageSettings::Portrait && r.paperHeight() > r.paperWidth();
    // Rows of a table fetched one by one are measured whole first too, so
    // the values of a column print at one size.
    const Section &rows = r.detail();
    bool cells = false;
    for (int i = 0; i < rows.count() && !cells; ++i) {
        const Control *c = rows.at(i);
        cells = c->visible && c->type() == ControlType::Label
                && (static_cast<const Label *>(c)->borderLeft != BorderNone || static_cast<const Label *>(c)->borderRight != BorderNone);
    }
    const bool kept = mayTurn || (m_table.active && m_table.crowded) || (cells && rows.visible);
    m_part = nullptr;
    m_titleAgain = false;
    m_partFirstPage = 0;
    m_parts.clear();
    m_recorded.clear();
    if (!kept)
        startPage();
    const auto put = [&](Section &s) { kept ? record(s) : place(s); };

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
                put(r.groupFooter(g));
        for (int g = changed; g < groups; ++g)
            put(r.groupHeader(g));
        keys = now;
        anyRow = true;
        put(r.detail());
    }
    if (anyRow)
        for (int g = groups - 1; g >= 0; --g)
            put(r.groupFooter(g));
    if (kept) {
        // The rows' table, measured once when the paper stays as it is.
        std::optional<TableMap> whole;
        if (mayTurn)
            whole = choosePaper();
        printParts(std::move(whole));
    }
    place(r.reportFooter());
    endDocument(m_document);
    finishPage();
    flushKept();
    r.ReportEnd();
    if (m_printed)
        documentFaults();
    for (const Document &d : m_documents)
        r.laid.documents.push_back(d.identity);
    if (!m_printed) {
        // Nothing but empty pages: one page says so instead.
        m_held.clear();
        r.layoutFaults().clear();
        r.setNothingToPrint(true);
        LayoutFault f;
        f.kind = LayoutFault::Blank;
        f.page = 1;
        f.band = QStringLiteral("Detail");
        f.detail = QStringLiteral("nothing to print");
        r.layoutFaults().push_back(f);
        Page page;
        page.number = 1;
        page.width = r.paperWidth();
        page.height = r.paperHeight();
        auto content = std::make_shared<BandContent>();
        auto l = std::make_unique<Label>(r.identityStyle);
        l->name = QStringLiteral("lblNothing");
        l->width = m_printWidth;
        l->caption = gTiengViet ? QStringLiteral("Không có dữ liệu để in.") : QStringLiteral("There is nothing to print.");
        content->controls.push_back(std::move(l));
        content->height = r.identityStyle.height;
        fitText(*content);
        PlacedBand b;
        b.section = QStringLiteral("Detail");
        b.x = r.pageSettings.leftMargin;
        b.y = r.pageSettings.topMargin;
        b.height = content->height;
        b.width = m_printWidth;
        b.content = content;
        page.bands.append(b);
        m_sink->pageDone(std::move(page));
    }
    m_sink = nullptr;
}

TableMap Layout::tableOfSections() const
{
    std::vector<std::vector<std::unique_ptr<Control>>> copies;
    for (const Section *section : m_report.sections()) {
        if (!section->visible)
            continue;
        copies.emplace_back();
        copyControls(*section, copies.back());
        addBlockReach(copies.back(), section->marks);
    }
    std::vector<const std::vector<std::unique_ptr<Control>> *> bands;
    for (const auto &c : copies)
        bands.push_back(&c);
    return findTable(bands, m_printWidth);
}

void Layout::copyControls(const Section &section, std::vector<std::unique_ptr<Control>> &out) const
{
    std::vector<std::unique_ptr<Control>> copies;
    copies.reserve(size_t(section.count()));
    // A table's headings: the framed labels of the page and group headers and
    // of a band's heading rows. Their long words break rather than widen the
    // table, in every language.
    const bool headers = section.kind() == SectionKind::PageHeader || section.kind() == SectionKind::GroupHeader;
    BandContent::Zones rows;
    if (!section.marks.headings.empty()) {
        std::vector<std::pair<float, float>> spans;
        for (const BandMarks::Heading &h : section.marks.headings)
            spans.emplace_back(h.top - 1, h.bottom - 1);
        rows.make(std::move(spans));
    }
    for (int i = 0; i < section.count(); ++i)
        if (section.at(i)->visible) {
            copies.push_back(section.at(i)->clone());
            if (m_shift != 0)
                translate(*copies.back(), m_shift, 0);
            if (copies.back()->type() != ControlType::Label || !framed(*copies.back()))
                continue;
            auto &l = static_cast<Label &>(*copies.back());
            l.breakWords = l.breakWords || (l.wordWrap && l.angle == 0 && (headers || (rows.set && rows.holds(l.top))));
        }
    if (m_part)
        keepPart(copies, m_wholeTable, *m_part, m_printWidth);
    out.reserve(out.size() + copies.size());
    for (auto &c : copies)
        out.push_back(std::move(c));
}

void Layout::record(Section &section)
{
    if (section.onFormat)
        section.onFormat();
    if (!section.visible || section.contentHeight() <= 0)
        return;
    Recorded rec;
    rec.section = &section;
    rec.copy = std::make_unique<Section>(section.name(), section.kind(), section.height);
    for (int i = 0; i < section.count(); ++i)
        if (section.at(i)->visible)
            rec.copy->add(section.at(i)->clone());
    rec.copy->marks = section.marks;
    rec.startsDocument = bool(section.startsDocument);
    if (rec.startsDocument)
        rec.identity = section.startsDocument();
    m_recorded.push_back(std::move(rec));
}

TableMap Layout::recordedTable(bool part) const
{
    // The sections the table stands in: the headings, every band recorded and the closing rows.
    std::vector<const Section *> sections;
    for (const Section *s : m_report.sections())
        if (s->visible && s->kind() == SectionKind::PageHeader)
            sections.push_back(s);
    for (const Recorded &rec : m_recorded)
        sections.push_back(rec.copy.get());
    // The report's closing rows (a totals row under the table) print with the
    // same columns: their values are known already and count too.
    if (m_report.reportFooter().visible)
        sections.push_back(&m_report.reportFooter());
    std::vector<std::vector<std::unique_ptr<Control>>> copies(sections.size());
    std::vector<const std::vector<std::unique_ptr<Control>> *> bands;
    for (size_t i = 0; i < sections.size(); ++i) {
        copyControls(*sections[i], copies[i]);
        addBlockReach(copies[i], sections[i]->marks);
        bands.push_back(&copies[i]);
    }
    // The recorded rows hold what they print: an empty column needs only its heading's room.
    return part ? partTable(bands, *m_part, m_printWidth, true) : findTable(bands, m_printWidth, true);
}

std::optional<TableMap> Layout::choosePaper()
{
    Report &r = m_report;
    TableMap rows = recordedTable(false);
    if (!m_table.crowded && !(rows.active && rows.crowded))
        return rows;
    const float needed = std::max(m_table.crowded ? m_table.needed : 0.0f, rows.active && rows.crowded ? rows.needed : 0.0f);
    // To a tenth of a millimetre, the need rounded up and the page down: the
    // two never read as one figure.
    const auto mm = [](float twips, bool up) {
        const double tenths = double(twips) / kTwipsPerMm * 10;
        return QString::number((up ? std::ceil(tenths - 1e-6) : std::floor(tenths + 1e-6)) / 10, 'f', 1);
    };
    r.turnedBecause = QStringLiteral("paper turned: the table needs %1 mm with no text under %2 pt, an upright page prints %3 mm")
                          .arg(mm(needed, true))
                          .arg(double(kMinFontSize))
                          .arg(mm(m_printWidth, false));
    // What the designer centred on the upright page stays centred on the turned one.
    r.pageSettings.orientation = PageSettings::Landscape;
    const float wide = float(printableArea(r).width());
    m_shift = (wide - m_printWidth) / 2;
    m_printWidth = wide;
    r.printWidth = wide;
    m_table = tableOfSections();
    return std::nullopt;
}

void Layout::printParts(std::optional<TableMap> whole)
{
    Report &r = m_report;
    // The parts, from what the rows print.
    m_wholeTable = whole ? std::move(*whole) : recordedTable(false);
    if (!m_wholeTable.active)
        m_wholeTable = m_table;
    m_parts = splitColumns(m_wholeTable, m_printWidth, r.keyColumns);
    const bool parts = m_parts.size() > 1;
    if (parts) {
        std::vector<const Section *> rows;
        for (const Recorded &rec : m_recorded)
            rows.push_back(rec.copy.get());
        r.laid.parts = describeParts(r.pageHeader(), rows, m_wholeTable, m_parts, m_printWidth);
    }
    // One part: the table as its rows print it, their values measured.
    if (!parts && m_wholeTable.active)
        m_table = m_wholeTable;
    for (size_t p = 0; p < m_parts.size(); ++p) {
        // The part before ends its document's pages, laid under its own
        // headings: its last page may yet take less.
        if (p > 0)
            endDocument(m_document);
        m_part = parts ? &m_parts[p] : nullptr;
        if (parts)
            m_table = recordedTable(true);
        if (p == 0) {
            startPage();
        } else {
            // Each part from a new page, its groups opened again by their own bands.
            m_openGroups = 0;
            m_groupHeadings.assign(size_t(r.groupCount()), {});
            Continuation next;
            next.document = m_documents.size() == 1 ? 0 : -1;
            m_next = next;
            m_titleAgain = true;
            newPage();
        }
        m_partFirstPage = m_pageCount;
        for (Recorded &rec : m_recorded)
            if (const auto content = format(*rec.copy))
                placeFormatted(*rec.section, content, rec.startsDocument, rec.identity);
    }
}

float Layout::fittedHeight(const Section &section)
{
    if (!section.visible || section.contentHeight() <= 0)
        return 0;
    BandContent content;
    content.height = section.contentHeight();
    copyControls(section, content.controls);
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

int Layout::startDocument(const QStringList &identity)
{
    // The report's own document, without an identity of its own and no data
    // yet (its headings), is the first document stated.
    Document &first = m_documents.front();
    if (m_documents.size() == 1 && m_report.documentIdentity.isEmpty() && !first.hasData && !first.stated) {
        first.identity = identity;
        first.stated = true;
        m_document = 0;
        return 0;
    }
    m_documents.push_back(Document{identity, 0, false, true});
    m_document = int(m_documents.size()) - 1;
    return m_document;
}

std::shared_ptr<BandContent> Layout::identityLine(int document)
{
    if (document < 0 || document >= int(m_documents.size()))
        return nullptr;
    return identityLine(m_documents[size_t(document)].identity);
}

std::shared_ptr<BandContent> Layout::identityLine(const QStringList &identity)
{
    if (identity.isEmpty())
        return nullptr;
    auto content = std::make_shared<BandContent>();
    auto l = std::make_unique<Label>(m_report.identityStyle);
    l->left = 0;
    l->top = 0;
    l->width = m_printWidth;
    l->caption = identity.join(QStringLiteral(" - "));
    content->controls.push_back(std::move(l));
    content->height = m_report.identityStyle.height;
    fitText(*content);
    // A little room under the line, before the page header or the table.
    content->height += 60;
    return content;
}

bool Layout::showsIdentity(const std::vector<const BandContent *> &bands, const QStringList &identity)
{
    for (const QString &part : identity) {
        bool found = false;
        for (const BandContent *b : bands)
            for (const auto &c : b->controls)
                if (!found && hasText(*c) && static_cast<const Label &>(*c).caption.contains(part, Qt::CaseInsensitive))
                    found = true;
        if (!found)
            return false;
    }
    return true;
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
    m_info.clear();
    m_y = ps.topMargin;
    m_bodyTop = m_y;
    m_bodyBottom = r.paperHeight() - ps.bottomMargin - fittedHeight(r.pageFooter());
    if (freshBodyHeight() <= kEps)
        throw std::runtime_error("The page header and footer leave no room on the page.");
    if (m_trial && m_pageCount == m_holdPage)
        m_bodyBottom -= m_hold;
    const Continuation next = m_next;
    m_next = Continuation();
    // Each part of a table printed in parts says which it is, on every page.
    if (m_part && m_parts.size() > 1) {
        const int k = int(m_part - m_parts.data()) + 1, n = int(m_parts.size());
        auto line = std::make_shared<BandContent>();
        auto l = std::make_unique<Label>(r.identityStyle);
        l->name = QStringLiteral("lblPart");
        l->width = m_printWidth;
        l->alignment = AlignRight;
        l->caption = partMarker(k, n);
        line->controls.push_back(std::move(l));
        line->height = r.identityStyle.height;
        fitText(*line);
        BandInfo info;
        info.repeated = true;
        putSlice(line, QStringLiteral("Part"), SectionKind::PageHeader, 0, line->height, info);
        m_y += line->height;
    }
    // The report's title on its first page, and again over each part of a table printed in parts.
    if (m_pageCount == 1 || m_titleAgain) {
        m_titleAgain = false;
        const int at = m_pageCount;
        place(r.reportHeader());
        // A report header longer than the first page has put the page header on the next one.
        if (m_pageCount != at)
            return;
    }
    Section &ph = r.pageHeader();
    const auto content = format(ph);
    // Under a report header that leaves no room for it, the page header starts the next page.
    if (content && m_pageCount == 1 && m_y > m_bodyTop + kEps && m_y + content->height > m_bodyBottom + kEps) {
        newPage();
        return;
    }
    // On a page a document goes on: its identity first, unless the page
    // header or the headings of its groups show it.
    std::vector<const BandContent *> shown;
    if (content)
        shown.push_back(content.get());
    const int groups = std::min(next.groups, int(m_groupHeadings.size()));
    for (int g = 0; g < groups; ++g)
        if (m_groupHeadings[size_t(g)].first)
            shown.push_back(m_groupHeadings[size_t(g)].first.get());
    if (next.document >= 0 && m_pageCount > 1 && !m_documents[size_t(next.document)].identity.isEmpty()
        && !showsIdentity(shown, m_documents[size_t(next.document)].identity))
        if (const auto line = identityLine(next.document)) {
            BandInfo info;
            info.repeated = true;
            putSlice(line, QStringLiteral("Document"), SectionKind::PageHeader, 0, line->height, info);
            m_y += line->height;
        }
    if (content) {
        putSlice(content, ph.name(), ph.kind(), 0, content->height, BandInfo());
        m_y += content->height;
    }
    for (int g = 0; g < groups; ++g)
        if (const auto &heading = m_groupHeadings[size_t(g)]; heading.first) {
            BandInfo info;
            info.repeated = true;
            info.group = g;
            putSlice(heading.first, heading.second, SectionKind::GroupHeader, 0, heading.first->height, info);
            m_y += heading.first->height;
        }
    m_bodyTop = m_y;
}

void Layout::finishPage()
{
    const int bodyBands = int(m_page.bands.size());
    const double bodyTop = m_bodyTop, bodyBottom = m_bodyBottom;
    Section &pf = m_report.pageFooter();
    const pagination::PageState state = pageState(0);
    if (const auto content = format(pf)) {
        m_y = m_report.paperHeight() - m_report.pageSettings.bottomMargin - content->height;
        putSlice(content, pf.name(), pf.kind(), 0, content->height, BandInfo());
    }
    // The last row of a table on the page gets its bottom rule.
    const QVector<QLineF> rules = openRules(m_page);
    if (!rules.isEmpty()) {
        auto content = std::make_shared<BandContent>();
        for (const QLineF &l : rules) {
            auto line = std::make_unique<Line>();
            line->x1 = float(l.x1());
            line->x2 = float(l.x2());
            line->y1 = line->y2 = float(l.y1());
            content->controls.push_back(std::move(line));
        }
        content->height = m_page.height;
        content->textRects.assign(content->controls.size(), QRectF());
        PlacedBand b;
        b.section = QStringLiteral("TableRule");
        b.kind = SectionKind::PageFooter;
        b.height = m_page.height;
        b.width = m_page.width;
        b.content = content;
        b.repeat = true;
        m_page.bands.append(b);
        BandInfo info;
        info.repeated = true;
        m_info.append(info);
    }
    // A page left less than half full by a page start the designer asked for
    // while its document goes on.
    if (m_next.document >= 0 && m_next.forced && pagination::lessThanHalf(state)) {
        LayoutFault f;
        f.kind = LayoutFault::HalfEmpty;
        f.page = m_pageCount;
        f.band = m_page.bands.isEmpty() ? QString() : m_page.bands.last().section;
        f.detail = QStringLiteral("a new page asked for at %1 % of the page").arg(
            int(100 * (state.at - state.top) / std::max(1.0f, state.bottom - state.top)));
        m_report.layoutFaults().push_back(f);
    }
    recordPage();
    auditPage(m_page, printableArea(m_report), m_report.layoutFaults());
    if (m_printed) {
        for (Page &p : m_held)
            m_sink->pageDone(std::move(p));
        m_held.clear();
        // The page waits for its document's end, which may yet lay it again.
        m_kept.push_back({std::move(m_page), m_info, bodyBands, bodyTop, bodyBottom});
    } else {
        m_held.append(std::move(m_page));
    }
    m_page = Page();
}

void Layout::flushKept()
{
    if (m_trial)
        return;
    for (Held &h : m_kept)
        m_sink->pageDone(std::move(h.page));
    m_kept.clear();
}

void Layout::newPage()
{
    finishPage();
    startPage();
}

pagination::PageState Layout::pageState(float fresh) const
{
    pagination::PageState s;
    s.top = m_report.pageSettings.topMargin;
    s.at = float(m_y);
    s.bottom = float(m_bodyBottom);
    s.fresh = fresh;
    s.hasData = pageHasData();
    return s;
}

bool Layout::pageHasData() const
{
    for (const BandInfo &i : m_info)
        for (const Shown &s : i.documents)
            if (s.data)
                return true;
    return false;
}

float Layout::continuedBody(const Continuation &c)
{
    float h = freshBodyHeight();
    if (c.document >= 0)
        if (const auto line = identityLine(c.document))
            h -= line->height;
    for (int g = 0; g < std::min(c.groups, int(m_groupHeadings.size())); ++g)
        if (m_groupHeadings[size_t(g)].first)
            h -= m_groupHeadings[size_t(g)].first->height;
    return h;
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
    std::sort(content->marks.documents.begin(), content->marks.documents.end(),
              [](const BandMarks::Document &a, const BandMarks::Document &b) { return a.top < b.top; });
    content->documentIds.assign(content->marks.documents.size(), -1);
    copyControls(section, content->controls);
    const size_t own = content->controls.size();
    addBlockReach(content->controls, content->marks);
    // Where each poured table's first block starts, as designed.
    std::vector<float> blockLeft;
    for (size_t k = own; k < content->controls.size(); ++k) {
        const auto &reach = static_cast<const Line &>(*content->controls[k]);
        const BandMarks::Blocks &b = content->marks.blocks[k - own];
        blockLeft.push_back(reach.x1 - float(std::max(b.blocks - 1, 0)) * b.step);
    }
    const float scale = FitTable(content->controls, m_table, m_printWidth);
    // The blocks stand as far apart as the table was fitted.
    content->controls.resize(own);
    for (size_t k = 0; k < content->marks.blocks.size(); ++k) {
        BandMarks::Blocks &b = content->marks.blocks[k];
        b.step = m_table.active ? m_table.map(blockLeft[k] + b.step) - m_table.map(blockLeft[k]) : b.step * scale;
    }
    fitText(*content);
    content->index();
    return content;
}

int Layout::documentAt(const BandContent &content, float offset) const
{
    int doc = content.documentBefore;
    for (size_t k = 0; k < content.marks.documents.size(); ++k)
        if (content.marks.documents[k].top <= offset + kEps && content.documentIds[k] >= 0)
            doc = content.documentIds[k];
    return doc;
}

std::vector<Layout::Shown> Layout::shownIn(const BandContent &content, SectionKind kind, float top, float bottom) const
{
    std::vector<Shown> out;
    const auto &marks = content.marks;
    const bool tables = !marks.headings.empty();
    const auto data = [&](float a, float b) {
        if (!tables && kind != SectionKind::Detail)
            return false;
        for (int i : content.near(a, b)) {
            const Control &c = *content.controls[size_t(i)];
            if (!hasText(c) || !showsIn(c, a, b))
                continue;
            if (!tables)
                return true;
            if (content.underHeading(static_cast<const Label &>(c).top))
                return true;
        }
        return false;
    };
    // A document's closing block kept with its last row (a span from that
    // row to the document's end) may hold lines of two values, a committee's
    // list: its rows are not the table's, so they are not counted, only seen.
    std::vector<std::pair<float, float>> closings;
    for (const BandMarks::Span &k : marks.keeps) {
        if (k.bottom <= top + kEps || k.top >= bottom - kEps)
            continue;
        const auto next = std::upper_bound(marks.documents.begin(), marks.documents.end(), k.top + kEps,
                                           [](float at, const BandMarks::Document &d) { return at < d.top; });
        const float start = next == marks.documents.begin() ? 0 : std::prev(next)->top;
        const float end = next == marks.documents.end() ? content.height : next->top;
        if (k.top > start + kEps && k.bottom >= end - 1)
            closings.emplace_back(k.top + 1, k.bottom);
    }
    const auto rowsOf = [&](float a, float b) {
        const std::vector<float> tops = rowTops(content, kind, a, b);
        int n = 0;
        for (float t : tops)
            n += std::none_of(closings.begin(), closings.end(), [&](const auto &c) { return t > c.first && t < c.second; });
        return std::pair<bool, int>(!tops.empty(), n);
    };
    float from = top;
    int doc = documentAt(content, top);
    for (size_t k = 0; k < marks.documents.size(); ++k) {
        const float at = marks.documents[k].top;
        if (at <= top + kEps || at >= bottom - kEps)
            continue;
        const auto [row, rows] = rowsOf(from, at);
        out.push_back({doc, data(from, at), row, at - from, rows});
        from = at;
        doc = content.documentIds[k];
    }
    const auto [row, rows] = rowsOf(from, bottom);
    out.push_back({doc, data(from, bottom), row, bottom - from, rows});
    return out;
}

bool Layout::rowIn(const BandContent &content, SectionKind kind, float top, float bottom) const
{
    return rowsIn(content, kind, top, bottom, 1) > 0;
}

int Layout::rowsIn(const BandContent &content, SectionKind kind, float top, float bottom, int enough) const
{
    return int(rowTops(content, kind, top, bottom, enough).size());
}

std::vector<float> Layout::rowTops(const BandContent &content, SectionKind kind, float top, float bottom, int enough) const
{
    std::vector<float> out;
    const auto &headings = content.marks.headings;
    if (headings.empty() && kind != SectionKind::Detail)
        return out;
    // A record of several lines framed as one row (a register's entry: its
    // cells' lines one under the other) is one row: each text counts from
    // the top of the highest frame around it, a frame no taller than a
    // quarter of the page's body.
    const double record = (m_bodyBottom - m_bodyTop) / 4;
    std::vector<QRectF> frames;
    std::vector<std::pair<double, QRectF>> texts;
    for (int i : content.near(top, bottom)) {
        const Control &c = *content.controls[size_t(i)];
        const QRectF r = controlRect(c);
        if (c.visible && c.type() == ControlType::Label && framed(c) && r.height() <= record)
            frames.push_back(r);
        if (!hasText(c))
            continue;
        if (r.top() < top - kEps || r.top() >= bottom - kEps)
            continue;
        // Heading rows are not rows of the table; with headings, only what stands under one is.
        const bool under = headings.empty() || (!content.inHeadingRow(r.top()) && content.underHeading(r.top()));
        if (under)
            texts.push_back({r.top(), r});
    }
    for (auto &[at, r] : texts)
        for (const QRectF &f : frames)
            if (f.top() < at && f.top() >= top - kEps && f.bottom() > r.top() + kEps && f.left() <= r.left() + 1 && f.right() >= r.right() - 1)
                at = f.top();
    // A row: two values side by side on one line. A title, a term's heading or
    // its summary line spans the table alone.
    std::sort(texts.begin(), texts.end(), [](const auto &a, const auto &b) {
        return a.first < b.first || (a.first == b.first && a.second.left() < b.second.left());
    });
    for (size_t i = 0; i < texts.size();) {
        size_t next = i + 1;
        while (next < texts.size() && texts[next].first <= texts[i].first + 1)
            ++next;
        bool row = false;
        for (size_t a = i; a < next && !row; ++a)
            for (size_t b = a + 1; b < next && !row; ++b)
                row = texts[b].second.left() >= texts[a].second.right() - 1 || texts[a].second.left() >= texts[b].second.right() - 1;
        if (row) {
            out.push_back(float(texts[i].first));
            if (int(out.size()) >= enough)
                return out;
        }
        i = next;
    }
    return out;
}

void Layout::putSlice(const std::shared_ptr<const BandContent> &content, const QString &name, SectionKind kind,
                      float sliceTop, float height, BandInfo info, bool counted)
{
    info.faults = m_report.layoutFaults().size();
    if (counted && !info.repeated)
        for (const BandContent::Note &n : content->notes) {
            const Control &c = *content->controls[size_t(n.control)];
            const float top = float(controlRect(c).top());
            if (top < sliceTop - kEps || (top >= sliceTop + height - kEps && sliceTop + height < content->height - kEps))
                continue;
            LayoutFault f;
            f.kind = n.kind;
            f.page = m_pageCount;
            f.band = name;
            f.control = controlName(c, n.control);
            f.detail = n.detail;
            m_report.layoutFaults().push_back(std::move(f));
        }
    if (!info.repeated && isBody(kind)) {
        // The documents the slice starts.
        auto &marks = content->marks.documents;
        for (size_t k = 0; k < marks.size(); ++k)
            if (content->documentIds[k] < 0 && marks[k].top >= sliceTop - kEps && marks[k].top < sliceTop + height - kEps)
                content->documentIds[k] = startDocument(marks[k].identity);
        info.documents = shownIn(*content, kind, sliceTop, sliceTop + height);
        for (const Shown &s : info.documents)
            if (s.data)
                m_documents[size_t(s.document)].hasData = true;
        if (!m_printed)
            for (int i : content->near(sliceTop, sliceTop + height))
                if (hasText(*content->controls[size_t(i)]) && showsIn(*content->controls[size_t(i)], sliceTop, sliceTop + height)) {
                    m_printed = true;
                    break;
                }
    }
    PlacedBand b;
    b.section = name;
    b.kind = kind;
    b.x = m_report.pageSettings.leftMargin;
    b.y = float(m_y);
    b.sliceTop = sliceTop;
    b.height = height;
    b.width = m_printWidth;
    b.content = content;
    b.repeat = info.repeated;
    const bool heading = kind == SectionKind::GroupHeader || kind == SectionKind::PageHeader;
    if (heading && !info.repeated && sliceTop == 0 && height >= content->height)
        m_waiting << int(m_page.bands.size());
    else if (!info.repeated)
        m_waiting.clear();
    m_page.bands.append(std::move(b));
    m_info.append(std::move(info));
}

float Layout::cutAt(const BandContent &content, float offset, float room, bool listsBreak) const
{
    const float limit = offset + room;
    // A new page asked for before the room ends.
    for (float b : content.marks.breaks)
        if (b > offset + kEps && b <= limit + kEps && b < content.height - kEps)
            return b;
    if (limit >= content.height - kEps)
        return content.height;
    // The rest fits but for blank room at its foot (a band that draws nothing keeps its height).
    if (const float ink = inkBottom(content, offset, content.height); ink > offset + kEps && ink <= limit + kEps)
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
    for (const BandMarks::Span &k : content.marks.keeps) {
        if (k.bottom <= offset + kEps || k.top >= limit - kEps || k.bottom - k.top > page)
            continue;
        const float end = std::min(k.bottom, std::max(k.top, inkBottom(content, k.top, k.bottom)));
        // A list the span holds (a committee under its caption) may go on over
        // the page end: what comes before it stays with its caption and first
        // row, what comes after it with its last row.
        const BandMarks::Heading *list = nullptr;
        if (listsBreak)
            for (const BandMarks::Heading &h : content.marks.headings)
                if (h.top >= k.top - kEps && h.tableBottom <= k.bottom + kEps && h.tableBottom > h.bottom + kEps)
                    list = &h;
        if (!list) {
            spans.emplace_back(k.top, end);
            continue;
        }
        float firstRow = list->tableBottom, lastRow = list->bottom;
        for (int i : content.near(list->bottom, list->tableBottom)) {
            const Control &c = *content.controls[size_t(i)];
            if (!hasText(c))
                continue;
            const QRectF r = controlRect(c);
            if (r.top() >= list->bottom - 1 && r.top() < list->tableBottom - 1) {
                if (r.top() <= list->bottom + 1)
                    firstRow = std::min(firstRow, float(r.bottom()));
                lastRow = std::max(lastRow, float(r.top()));
            }
        }
        spans.emplace_back(k.top, std::max(firstRow, list->bottom));
        spans.emplace_back(std::min(lastRow, end), end);
    }
    // A group's result line stays with its last row.
    for (const auto &span : resultLines(content, std::max(0.0f, offset - 1), limit))
        spans.push_back(span);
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

void Layout::repeatHeadings(const std::shared_ptr<const BandContent> &content, const QString &name, SectionKind kind,
                            float offset)
{
    for (const BandMarks::Heading &hd : content->marks.headings)
        if (hd.bottom <= offset + kEps && offset < hd.tableBottom - kEps && hd.bottom > hd.top) {
            BandInfo info;
            info.repeated = true;
            putSlice(content, name, kind, hd.top, hd.bottom - hd.top, info);
            m_y += hd.bottom - hd.top;
        }
}

Layout::Continuation Layout::continuationAt(const BandContent &content, float offset) const
{
    Continuation c;
    c.groups = m_bandInfo.openGroups;
    c.document = documentAt(content, offset);
    for (const BandMarks::Document &d : content.marks.documents)
        if (std::abs(d.top - offset) <= kEps)
            c.document = -1; // a document starts the page
    for (float b : content.marks.breaks)
        if (std::abs(b - offset) <= kEps)
            c.forced = true;
    return c;
}

void Layout::place(Section &section)
{
    const std::shared_ptr<BandContent> content = format(section);
    if (!content)
        return;
    const bool starts = bool(section.startsDocument);
    placeFormatted(section, content, starts, starts ? section.startsDocument() : QStringList());
}

void Layout::placeFormatted(Section &section, const std::shared_ptr<BandContent> &content, bool startsDocument,
                            const QStringList &identity)
{
    Report &r = m_report;
    m_bandInfo = BandInfo();
    m_bandInfo.openGroups = m_openGroups;
    int footer = -1;
    for (int g = 0; g < r.groupCount(); ++g) {
        if (&r.groupHeader(g) == &section)
            m_bandInfo.group = g;
        if (&r.groupFooter(g) == &section)
            footer = g;
    }
    if (m_bandInfo.group >= 0)
        m_bandInfo.openGroups = m_bandInfo.group;
    m_bandInfo.footer = footer;
    if (startsDocument) {
        // The document before ends here: when this one starts a new page, its last page may yet take less.
        endDocument(m_document, std::any_of(content->marks.breaks.begin(), content->marks.breaks.end(), [](float b) { return b <= kEps; }));
        m_bandInfo.startsDocument = true;
        startDocument(identity);
    }
    content->documentBefore = m_document;
    // Its later printings keep the text size the first was tightened to.
    if (const auto kept = m_textKept.find(section.name()); kept != m_textKept.end() && section.kind() == SectionKind::Detail)
        tighten(*content, 1, kept->second);
    placeBand(content, section);
    if (m_bandInfo.group >= 0) {
        m_groupHeadings[size_t(m_bandInfo.group)] = {content, section.name()};
        m_openGroups = m_bandInfo.group + 1;
    }
    if (footer >= 0)
        m_openGroups = footer;
}

void Layout::placeBand(const std::shared_ptr<BandContent> &content, const Section &section)
{
    const float h = content->height;
    bool hasBreak = false, atTop = false;
    for (float b : content->marks.breaks) {
        hasBreak = hasBreak || (b > kEps && b < h - kEps);
        atTop = atTop || b <= kEps;
    }
    // A band asking for a page at its top starts one, unless this page holds no data yet.
    if (atTop && pageHasData()) {
        Continuation next;
        next.groups = m_bandInfo.openGroups;
        next.document = m_bandInfo.startsDocument ? -1 : m_document;
        next.forced = true;
        m_next = next;
        newPage();
    }
    const bool pours = !content->marks.blocks.empty();
    const float room = float(m_bodyBottom - m_y);
    if (!hasBreak && !pours && h <= room + kEps) {
        putSlice(content, section, 0, h);
        m_y += h;
        return;
    }
    // What the band prints fits; only blank room at its foot would not.
    if (const float ink = inkBottom(*content, 0, h); !hasBreak && !pours && room > kEps && ink > kEps && ink <= room + kEps) {
        putSlice(content, section, 0, room);
        m_y += room;
        return;
    }
    // An empty row left for writing in fills the room a page has; carried
    // alone to a new page it would make a page without data.
    if (section.kind() == SectionKind::Detail && !hasBreak && !pours && pageHasData()
        && std::none_of(content->controls.begin(), content->controls.end(), [](const auto &c) { return hasText(*c); }))
        return;
    Continuation next;
    next.groups = m_bandInfo.openGroups;
    next.document = m_bandInfo.startsDocument ? -1 : m_document;
    next.piece = h;
    next.room = room;
    const float fresh = continuedBody(next);
    const bool moreRoom = freshBodyHeight() > room + kEps;
    if (!hasBreak && !pours && moreRoom) {
        pagination::Band band;
        band.height = h;
        band.startsDocument = m_bandInfo.startsDocument;
        band.closing = section.kind() == SectionKind::GroupFooter || section.kind() == SectionKind::ReportFooter;
        if (!band.closing && room > kEps)
            band.firstPiece = cutAt(*content, 0, room);
        // A document's first piece without a row of it would leave its label last on the page.
        if (band.firstPiece > kEps && band.startsDocument && band.firstPiece < h - kEps
            && !rowIn(*content, section.kind(), 0, band.firstPiece) && rowIn(*content, section.kind(), band.firstPiece, h))
            band.firstPiece = 0;
        band.canPullLastRow = band.closing;
        const pagination::Move move = pagination::whereTo(pageState(fresh), band);
        if (move == pagination::Move::PullLastRow && pullLastRow(content, section))
            return;
        if (move != pagination::Move::Cut) {
            // Kept together on a new page, with the headings waiting for it at this page's foot.
            newPageWithWaiting(next, h);
            putSlice(content, section, 0, h);
            m_y += h;
            return;
        }
        // Rather than cut in two a band that fits a page (a week under the
        // report's titles), it is tightened to fit the rest of this one.
        float text = 1;
        if (h <= freshBodyHeight() + kEps)
            if (const auto tight = tightenedToFit(*content, room, &text)) {
                if (!m_trial && text < 1 && section.kind() == SectionKind::Detail)
                    m_textKept[section.name()] = text;
                putSlice(tight, section, 0, tight->height);
                m_y += tight->height;
                return;
            }
    }
    slice(content, section, 0, !moreRoom);
}

bool Layout::newPageWithWaiting(Continuation next, float under)
{
    QVector<PlacedBand> moved;
    QVector<BandInfo> movedInfo;
    if (!m_waiting.isEmpty()) {
        const int first = m_waiting.first();
        bool below = false;
        for (int i = 0; i < first; ++i)
            below = below || (m_page.bands.at(i).kind != SectionKind::PageHeader && !m_info.at(i).repeated);
        float groupHeadings = 0;
        for (int i = first; i < m_page.bands.size(); ++i)
            if (m_page.bands.at(i).kind == SectionKind::GroupHeader)
                groupHeadings += m_page.bands.at(i).height;
        if (below && under + groupHeadings <= continuedBody(next) + kEps) {
            for (int i = first; i < m_page.bands.size(); ++i)
                if (m_page.bands.at(i).kind == SectionKind::GroupHeader) {
                    moved << m_page.bands.at(i);
                    movedInfo << m_info.at(i);
                }
            m_page.bands.resize(first);
            m_info.resize(first);
        }
    }
    if (!movedInfo.isEmpty()) {
        next.groups = std::max(movedInfo.first().group, 0);
        for (const BandInfo &i : std::as_const(movedInfo))
            if (i.startsDocument)
                next.document = -1;
    }
    m_next = next;
    newPage();
    for (int i = 0; i < moved.size(); ++i) {
        PlacedBand b = moved.at(i);
        b.y = float(m_y);
        m_y += b.height;
        m_page.bands.append(std::move(b));
        m_info.append(movedInfo.at(i));
    }
    return !moved.isEmpty();
}

// Blank space up to a forced page start makes no page of its own: where the
// next slice starts.
static float skipBlank(const BandContent &content, float offset)
{
    float next = content.height;
    for (float b : content.marks.breaks)
        if (b > offset + kEps)
            next = std::min(next, b);
    if (next >= content.height - kEps)
        return offset;
    for (int i : content.near(offset, next)) {
        const Control &c = *content.controls[size_t(i)];
        if (!c.visible)
            continue;
        if (c.type() == ControlType::Label) {
            const auto &l = static_cast<const Label &>(c);
            if (!hasText(l) && l.borderLeft == BorderNone && l.borderRight == BorderNone && l.borderTop == BorderNone
                && l.borderBottom == BorderNone && !l.opaque)
                continue; // an empty box draws nothing
        }
        const QRectF r = controlRect(c);
        if (c.type() == ControlType::Line ? r.top() > offset + kEps && r.top() < next - kEps : showsIn(c, offset, next))
            return offset;
    }
    return next;
}

// A cell merged down over several rows prints its text in its first row
// only, the rows under it left open and empty. Where a page starts inside
// such a cell, the first row on the page takes its text again.
static void carryMergedCells(BandContent &content, float offset)
{
    const auto open = [](const Label &l, bool above) {
        return (l.borderLeft != BorderNone || l.borderRight != BorderNone) && (above ? l.borderBottom : l.borderTop) == BorderNone;
    };
    const auto labelAt = [&](int i) -> Label * {
        Control &c = *content.controls[size_t(i)];
        return c.visible && c.type() == ControlType::Label ? static_cast<Label *>(&c) : nullptr;
    };
    for (int i : content.near(offset, offset + 1)) {
        Label *cell = labelAt(i);
        if (!cell || std::abs(cell->top - offset) > 1 || !cell->caption.trimmed().isEmpty() || !open(*cell, false))
            continue;
        // Up the column, through empty cells open to each other, to the one that holds the text.
        const Label *run = cell;
        const Label *head = nullptr;
        while (!head) {
            const Label *up = nullptr;
            for (int k : content.near(run->top - 1, run->top)) {
                const Label *l = labelAt(k);
                if (l && l != run && std::abs(l->left - run->left) <= 1 && std::abs(l->width - run->width) <= 1
                    && std::abs(l->bottom() - run->top) <= 1) {
                    up = l;
                    break;
                }
            }
            if (!up || !open(*up, true))
                break;
            if (!up->caption.trimmed().isEmpty())
                head = up;
            else if (!open(*up, false))
                break;
            run = up;
        }
        if (!head)
            continue;
        if (std::none_of(content.carried.begin(), content.carried.end(), [&](const auto &c) { return c.first == i; }))
            content.carried.emplace_back(i, *cell);
        // The cell starts again on this page: its text, and its top rule.
        cell->caption = head->caption;
        cell->borderTop = head->borderTop;
        cell->fontName = head->fontName;
        cell->fontSize = head->fontSize;
        cell->bold = head->bold;
        cell->italic = head->italic;
        cell->alignment = head->alignment;
        cell->verticalAlignment = head->verticalAlignment;
        cell->padding = head->padding;
        cell->margin = head->margin;
        if (size_t(i) < content.textRects.size())
            content.textRects[size_t(i)] = textRect(*cell);
    }
}

void Layout::nameUnnamedDocument(const BandContent &content, float offset)
{
    const auto &docs = content.marks.documents;
    for (size_t k = 0; k < docs.size(); ++k) {
        if (std::abs(docs[k].top - offset) > kEps || docs[k].identity.isEmpty())
            continue;
        // Its texts on this page, down to the next document.
        const float end = std::min(k + 1 < docs.size() ? docs[k + 1].top : content.height, offset + float(m_bodyBottom - m_y));
        QStringList texts;
        for (int i : content.near(offset, end))
            if (const Control &c = *content.controls[size_t(i)]; hasText(c) && showsIn(c, offset, end))
                texts << static_cast<const Label &>(c).caption;
        // A page that names its owner at all (a decision names the student,
        // not his code) takes no line above its letterhead.
        const bool named = std::any_of(docs[k].identity.cbegin(), docs[k].identity.cend(), [&](const QString &part) {
            return std::any_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.contains(part, Qt::CaseInsensitive); });
        });
        if (named)
            return;
        if (const auto line = identityLine(docs[k].identity)) {
            BandInfo info;
            info.repeated = true;
            putSlice(line, QStringLiteral("Document"), SectionKind::PageHeader, 0, line->height, info);
            m_y += line->height;
        }
        return;
    }
}

void Layout::slice(const std::shared_ptr<BandContent> &content, const Section &section, float offset, bool atTop)
{
    // Cut between its rows, each slice on a page of its own.
    while (offset < content->height - kEps) {
        float room = float(m_bodyBottom - m_y);
        if (!content->marks.blocks.empty())
            pour(*content, offset, room);
        float cut = room > kEps ? cutAt(*content, offset, room) : offset;
        // Rather than leave the page less than half full, a list held with
        // its closing block goes on over the page end under its caption.
        if (room > kEps && cut < content->height - kEps) {
            pagination::PageState filled = pageState(0);
            filled.at = float(m_y) + (cut - offset);
            if (pagination::lessThanHalf(filled))
                cut = std::max(cut, cutAt(*content, offset, room, true));
        }
        // A document that fits a page but not the rest of this one starts the next.
        const auto &docs = content->marks.documents;
        for (size_t k = 0; k < docs.size(); ++k) {
            const float top = docs[k].top;
            if (top <= offset + kEps || top >= cut - kEps)
                continue;
            const float end = k + 1 < docs.size() ? docs[k + 1].top : content->height;
            if (end > cut + kEps && end - top <= freshBodyHeight() + kEps) {
                cut = top;
                break;
            }
        }
        // A document's label (its name, its titles) does not stay last on the
        // page, its rows on the next.
        if (cut > offset + kEps && cut < content->height - kEps) {
            float label = offset <= kEps && m_bandInfo.startsDocument ? 0 : -1, end = content->height;
            for (const BandMarks::Document &d : docs) {
                if (d.top >= offset - kEps && d.top < cut - kEps)
                    label = d.top;
                else if (d.top >= cut - kEps) {
                    end = d.top;
                    break;
                }
            }
            if (label >= 0 && (label > offset + kEps || !atTop) && !rowIn(*content, section.kind(), label, cut)
                && rowIn(*content, section.kind(), cut, end))
                cut = label;
        }
        if (cut <= offset + kEps) {
            if (!atTop) {
                if (offset <= kEps)
                    newPageWithWaiting(continuationAt(*content, offset), 0);
                else {
                    m_next = continuationAt(*content, offset);
                    newPage();
                }
                atTop = true;
                repeatHeadings(content, section.name(), section.kind(), offset);
                carryMergedCells(*content, offset);
                continue;
            }
            // Nothing whole fits a fresh page: cut where the page ends.
            cut = offset + std::max(room, 1.0f);
        }
        // The blank foot of the band's rest stays off the page.
        const float shown = cut >= content->height - kEps && room > kEps ? std::min(cut - offset, std::max(room, 0.0f)) : cut - offset;
        putSlice(content, section, offset, shown);
        m_y += shown;
        offset = skipBlank(*content, cut);
        if (offset >= content->height - kEps)
            break;
        m_next = continuationAt(*content, offset);
        if (m_next.document < 0) {
            // The page ends a document of the band: its last page may yet take less.
            const Continuation next = m_next;
            endDocument(m_document);
            m_next = next;
        }
        newPage();
        atTop = true;
        nameUnnamedDocument(*content, offset);
        // The heading rows of a table cut by the page end come again over its rest.
        repeatHeadings(content, section.name(), section.kind(), offset);
        carryMergedCells(*content, offset);
    }
}

bool Layout::pullLastRow(const std::shared_ptr<const BandContent> &closing, const Section &section)
{
    int i = int(m_page.bands.size()) - 1;
    while (i >= 0 && m_page.bands.at(i).kind == SectionKind::GroupFooter && !m_info.at(i).repeated)
        --i;
    if (i < 0 || m_info.at(i).repeated || m_page.bands.at(i).kind != SectionKind::Detail)
        return false;
    // Empty rows (lines left to fill in by hand) go along with the last row that holds data.
    const auto holdsData = [&](int k) {
        return std::any_of(m_info.at(k).documents.begin(), m_info.at(k).documents.end(), [](const Shown &s) { return s.data; });
    };
    while (i > 0 && !holdsData(i) && m_page.bands.at(i - 1).kind == SectionKind::Detail && !m_info.at(i - 1).repeated
           && m_page.bands.at(i).sliceTop == 0 && m_page.bands.at(i).height >= m_page.bands.at(i).content->height - kEps)
        --i;
    const PlacedBand last = m_page.bands.at(i);
    const BandContent &content = *last.content;
    const float end = last.sliceTop + last.height;
    if (end < content.height - kEps)
        return false;
    // The band's last row goes; a band of one row goes whole, and so does
    // one whose rows would all go, its label (a name row) left behind.
    float cut = last.height > 1 ? cutAt(content, last.sliceTop, last.height - 1) : last.sliceTop;
    bool kept = false;
    for (int j = 0; j < i; ++j)
        for (const Shown &s : m_info.at(j).documents)
            kept = kept || s.data;
    // A document begun on the page that fits one (a teacher's week) is not
    // cut for the closing block: it goes whole with it, when the page keeps
    // rows of another.
    float docTop = m_info.at(i).startsDocument && last.sliceTop <= kEps ? 0 : -1, docEnd = content.height;
    for (const BandMarks::Document &d : content.marks.documents) {
        if (d.top > cut + kEps) {
            docEnd = d.top;
            break;
        }
        docTop = d.top;
    }
    if (docTop >= last.sliceTop - kEps && docTop < cut - kEps && docEnd - docTop <= freshBodyHeight() + kEps
        && (kept || (docTop > last.sliceTop + kEps && rowIn(content, last.kind, last.sliceTop, docTop))))
        cut = std::max(docTop, last.sliceTop);
    const bool whole = cut <= last.sliceTop + kEps || !rowIn(content, last.kind, last.sliceTop, cut);
    std::vector<Shown> staying;
    if (!whole) {
        staying = shownIn(content, last.kind, last.sliceTop, cut);
        for (const Shown &s : staying)
            kept = kept || s.data;
    }
    if (!kept)
        return false;
    const BandInfo info = m_info.at(i);
    Continuation next;
    next.groups = info.openGroups;
    next.document = whole ? (info.documents.empty() ? m_document : info.documents.front().document) : documentAt(content, cut);
    // A document carried whole starts the new page: it names itself there.
    if (whole && info.startsDocument && last.sliceTop <= kEps)
        next.document = -1;
    for (const BandMarks::Document &d : content.marks.documents)
        if (!whole && std::abs(d.top - cut) <= kEps)
            next.document = -1;
    float carried = whole ? last.height : end - cut;
    if (!whole)
        for (const BandMarks::Heading &hd : content.marks.headings)
            if (hd.bottom <= cut + kEps && cut < hd.tableBottom - kEps)
                carried += hd.bottom - hd.top;
    for (int j = i + 1; j < m_page.bands.size(); ++j)
        carried += m_page.bands.at(j).height;
    if (carried + closing->height > continuedBody(next) + kEps)
        return false;

    const QVector<PlacedBand> after = m_page.bands.mid(i + 1);
    const QVector<BandInfo> afterInfo = m_info.mid(i + 1);
    m_page.bands.resize(whole ? i : i + 1);
    m_info.resize(whole ? i : i + 1);
    if (!whole) {
        m_page.bands[i].height = cut - last.sliceTop;
        m_info[i].documents = staying;
    }
    m_waiting.clear();
    m_y = m_page.bands.isEmpty() ? m_bodyTop : m_page.bands.last().y + m_page.bands.last().height;
    m_next = next;
    newPage();
    if (whole) {
        PlacedBand b = last;
        b.y = float(m_y);
        m_page.bands.append(b);
        m_info.append(info);
        m_y += last.height;
    } else {
        repeatHeadings(last.content, last.section, last.kind, cut);
        // This layout made the band; the row it changes prints only from here on.
        carryMergedCells(*std::const_pointer_cast<BandContent>(last.content), cut);
        BandInfo rest;
        rest.openGroups = info.openGroups;
        // Its faults were counted where it first stood.
        putSlice(last.content, last.section, last.kind, cut, end - cut, rest, false);
        m_y += end - cut;
    }
    for (int j = 0; j < after.size(); ++j) {
        PlacedBand b = after.at(j);
        b.y = float(m_y);
        m_y += b.height;
        m_page.bands.append(b);
        m_info.append(afterInfo.at(j));
    }
    putSlice(closing, section, 0, closing->height);
    m_y += closing->height;
    return true;
}

void Layout::recordPage()
{
    PageRecord rec;
    rec.number = m_pageCount;
    bool anyContinued = false;
    std::vector<int> withRows;
    for (int i = 0; i < m_info.size(); ++i) {
        if (m_info.at(i).repeated)
            continue;
        if (rec.band.isEmpty() && isBody(m_page.bands.at(i).kind))
            rec.band = m_page.bands.at(i).section;
        if (isBody(m_page.bands.at(i).kind)) {
            rec.labelLast = m_page.bands.at(i).kind == SectionKind::GroupHeader;
            rec.labelBand = m_page.bands.at(i).section;
        }
        for (const Shown &s : m_info.at(i).documents) {
            auto it = std::find_if(rec.documents.begin(), rec.documents.end(), [&](const Shown &o) { return o.document == s.document; });
            if (it == rec.documents.end()) {
                if (std::any_of(withRows.begin(), withRows.end(), [&](int d) { return d != s.document; }))
                    rec.startsLow.push_back(s.document);
                rec.documents.push_back(s);
            } else {
                it->data = it->data || s.data;
                it->row = it->row || s.row;
                it->height += s.height;
                it->rows += s.rows;
            }
            if (s.row)
                withRows.push_back(s.document);
        }
    }
    for (const Shown &s : rec.documents) {
        const int first = m_documents[size_t(s.document)].firstPage;
        anyContinued = anyContinued || (first != 0 && first < m_pageCount);
    }
    if (anyContinued) {
        // A page a document goes on names it.
        std::vector<const BandContent *> shown;
        QStringList texts;
        for (const PlacedControl &pc : placedControls(m_page))
            if (hasText(*pc.control))
                texts << static_cast<const Label *>(pc.control)->caption;
        for (const Shown &s : rec.documents) {
            const Document &d = m_documents[size_t(s.document)];
            if (d.firstPage == 0 || d.firstPage >= m_pageCount)
                continue;
            QStringList missing;
            for (const QString &part : d.identity)
                if (std::none_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.contains(part, Qt::CaseInsensitive); }))
                    missing << part;
            if (d.identity.isEmpty() || !missing.isEmpty()) {
                LayoutFault f;
                f.kind = LayoutFault::NoIdentity;
                f.page = m_pageCount;
                f.band = rec.band;
                f.detail = d.identity.isEmpty() ? QStringLiteral("the document states no identity")
                                                : QStringLiteral("missing: %1").arg(missing.join(QStringLiteral(", ")));
                m_report.layoutFaults().push_back(f);
            }
        }
    }
    for (const Shown &s : rec.documents)
        if (m_documents[size_t(s.document)].firstPage == 0) {
            m_documents[size_t(s.document)].firstPage = m_pageCount;
            rec.started.push_back(s.document);
        }
    rec.body = float(m_bodyBottom - m_bodyTop);
    // A page that goes on with a table starts under its heading row.
    if (m_pageCount > 1) {
        bool heading = false;
        for (int i = 0; i < m_page.bands.size(); ++i) {
            const PlacedBand &b = m_page.bands.at(i);
            if (b.kind == SectionKind::PageFooter)
                continue;
            if (m_info.at(i).repeated || b.kind == SectionKind::PageHeader) {
                // A heading row printed again over a list without rules is its heading too.
                const bool headingRow = m_info.at(i).repeated && m_info.at(i).group < 0 && b.section != QLatin1String("Document")
                                        && b.kind != SectionKind::PageHeader;
                for (int k : b.content->near(b.sliceTop, b.sliceTop + b.height)) {
                    const Control &c = *b.content->controls[size_t(k)];
                    heading = heading || ((framed(c) || (headingRow && hasText(c))) && showsIn(c, b.sliceTop, b.sliceTop + b.height));
                }
                continue;
            }
            // A detail row of cells, or a long band cut inside a table under its heading.
            bool tableRow = false;
            if (b.kind == SectionKind::Detail && b.sliceTop == 0 && b.content->marks.headings.empty())
                for (int k : b.content->near(b.sliceTop, b.sliceTop + 1)) {
                    const Control &c = *b.content->controls[size_t(k)];
                    tableRow = tableRow || (sideRuled(c) && std::abs(controlRect(c).top() - b.sliceTop) <= 1);
                }
            for (const BandMarks::Heading &hd : b.content->marks.headings)
                tableRow = tableRow || (b.sliceTop > 0 && hd.bottom <= b.sliceTop + kEps && b.sliceTop < hd.tableBottom - kEps);
            if (tableRow && !heading) {
                LayoutFault f;
                f.kind = LayoutFault::NoHeading;
                f.page = m_pageCount;
                f.band = b.section;
                f.detail = QStringLiteral("the page goes on with a table without its heading row");
                m_report.layoutFaults().push_back(f);
            }
            break;
        }
    }
    m_records.push_back(std::move(rec));
}

void Layout::documentFaults()
{
    const auto add = [&](LayoutFault::Kind kind, const PageRecord &rec, const QString &band, int document, const QString &detail) {
        LayoutFault f;
        f.kind = kind;
        f.page = rec.number;
        f.band = band;
        f.detail = detail;
        if (document >= 0 && !m_documents[size_t(document)].identity.isEmpty())
            f.control = m_documents[size_t(document)].identity.join(QStringLiteral(" - "));
        m_report.layoutFaults().push_back(f);
    };
    // Each document's pages, in order, and what each shows of it.
    struct Span {
        std::vector<std::pair<const PageRecord *, Shown>> pages;
        bool rows = false;
        float height = 0;
        bool low = false;
    };
    std::vector<Span> spans(m_documents.size());
    for (const PageRecord &rec : m_records)
        for (const Shown &s : rec.documents) {
            Span &sp = spans[size_t(s.document)];
            if (sp.pages.empty())
                sp.low = std::find(rec.startsLow.begin(), rec.startsLow.end(), s.document) != rec.startsLow.end();
            sp.pages.emplace_back(&rec, s);
            sp.rows = sp.rows || s.row;
            sp.height += s.height;
        }
    // One page's body: the stored paper holds, so a document is measured against it.
    const float body = freshBodyHeight();
    for (size_t d = 0; d < spans.size(); ++d) {
        const Span &sp = spans[d];
        if (sp.pages.size() < 2)
            continue;
        const auto &[first, shownFirst] = sp.pages.front();
        const auto &[last, shownLast] = sp.pages.back();
        if (sp.rows && !shownLast.row)
            add(LayoutFault::LoneClosing, *last, last->band, int(d), QStringLiteral("none of its rows on the page"));
        if (sp.rows && !shownFirst.row && m_documents[d].stated)
            add(LayoutFault::LoneLabel, *first, first->band, int(d), QStringLiteral("its rows start on the next page"));
        // Its last rows and closing block on a page of their own, where a
        // tighter print would have kept them on the page before.
        if (sp.rows && shownLast.rows <= 2 && !m_documents[d].tightenTried && last->documents.back().document == int(d)) {
            const auto &[before, shownBefore] = sp.pages[sp.pages.size() - 2];
            if ((shownBefore.height + shownLast.height) * kTightestShare <= before->body + 1)
                add(LayoutFault::Squeezable, *last, last->band, int(d),
                    QStringLiteral("%1 rows on page %2 of %3").arg(shownLast.rows).arg(sp.pages.size()).arg(sp.pages.size()));
        }
        // A document that starts a page and fits one is printed on one.
        if (!sp.low && sp.height <= body - 1)
            add(LayoutFault::SpreadOut, *first, first->band, int(d),
                QStringLiteral("%1 pages for %2 % of one").arg(sp.pages.size()).arg(int(100 * sp.height / std::max(body, 1.0f))));
    }
    for (size_t i = 0; i + 1 < m_records.size(); ++i)
        if (m_records[i].labelLast)
            add(LayoutFault::LoneLabel, m_records[i], m_records[i].labelBand, -1, QStringLiteral("a group's heading at the page foot"));
    for (const PageRecord &rec : m_records)
        for (const Shown &s : rec.documents)
            if (!s.data && m_documents[size_t(s.document)].hasData) {
                LayoutFault f;
                f.kind = LayoutFault::NoData;
                f.page = rec.number;
                f.band = rec.band;
                f.detail = QStringLiteral("none of its document's data rows");
                const QStringList &id = m_documents[size_t(s.document)].identity;
                if (!id.isEmpty())
                    f.control = id.join(QStringLiteral(" - "));
                m_report.layoutFaults().push_back(f);
            }
}

void Layout::pour(BandContent &content, float offset, float room)
{
    auto &all = content.marks.blocks;
    for (size_t m = 0; m < all.size();) {
        const BandMarks::Blocks f = all[m];
        if (f.headingTop >= offset + room - kEps || f.headingTop < offset - kEps) {
            ++m;
            continue;
        }
        all.erase(all.begin() + qsizetype(m));
        content.poured = true;
        // The rows: the tops of the controls under the heading, each row down to the next.
        std::vector<float> starts;
        for (const auto &c : content.controls) {
            if (c->type() == ControlType::Line)
                continue;
            const QRectF r = controlRect(*c);
            if (r.top() >= f.top - kEps && r.top() < f.bottom - kEps)
                starts.push_back(float(r.top()));
        }
        std::sort(starts.begin(), starts.end());
        std::vector<float> rowTop, rowHeight;
        for (float t : starts) {
            if (!rowTop.empty() && t < rowTop.back() + rowHeight.back() - kEps)
                continue;
            float bottom = t;
            for (const auto &c : content.controls)
                if (c->type() != ControlType::Line && std::abs(controlRect(*c).top() - t) <= kEps)
                    bottom = std::max(bottom, float(controlRect(*c).bottom()));
            rowTop.push_back(t);
            rowHeight.push_back(bottom - t);
        }
        for (size_t k = 0; k + 1 < rowTop.size(); ++k)
            rowHeight[k] = rowTop[k + 1] - rowTop[k];
        if (!rowTop.empty())
            rowHeight.back() = std::max(rowHeight.back(), f.bottom - rowTop.back());
        if (rowTop.empty())
            continue;
        const float heading = f.top - f.headingTop;
        float tail = 0;
        for (const BandMarks::Span &k : content.marks.keeps)
            if (k.top >= f.top - kEps && k.top < f.bottom - kEps && k.bottom > f.bottom)
                tail = std::max(tail, k.bottom - f.bottom);
        Continuation later;
        later.document = documentAt(content, f.headingTop);
        const float fresh = continuedBody(later);
        const bool pageTop = f.headingTop <= offset + kEps;
        const float first = pageTop ? std::max(offset + room - f.headingTop, fresh) : offset + room - f.headingTop;
        const std::vector<pagination::BlockPart> parts = pagination::pourRows(rowHeight, heading, f.blocks, first, fresh, tail);

        // Where each row and each copy of the heading goes.
        struct Slot {
            float dx, dy;
        };
        std::vector<Slot> rowSlot(rowTop.size(), Slot{0, 0});
        std::vector<Slot> headingSlots;
        std::vector<std::pair<float, float>> closes; // block rules: (y, dx)
        std::vector<float> breaks;
        std::vector<BandMarks::Heading> tables;
        float y = f.headingTop;
        for (size_t p = 0; p < parts.size(); ++p) {
            const pagination::BlockPart &part = parts[p];
            if (!part.empty()) {
                for (size_t b = 0; b < part.blocks.size(); ++b) {
                    const float dx = float(b) * f.step;
                    headingSlots.push_back({dx, y - f.headingTop});
                    float ry = y + heading;
                    closes.emplace_back(ry, dx);
                    for (int j = part.blocks[b].first; j < part.blocks[b].second; ++j) {
                        rowSlot[size_t(j)] = {dx, ry - rowTop[size_t(j)]};
                        ry += rowHeight[size_t(j)];
                    }
                    closes.emplace_back(ry, dx);
                }
                tables.push_back({y, y + heading, y + part.height});
            }
            y += part.height;
            if (p + 1 < parts.size())
                breaks.push_back(y);
        }
        const float delta = y - f.bottom;
        const auto rowOf = [&](float at) {
            const auto it = std::upper_bound(rowTop.begin(), rowTop.end(), at + kEps);
            return it == rowTop.begin() ? -1 : int(it - rowTop.begin()) - 1;
        };
        const auto moveValue = [&](float &v) {
            if (v >= f.bottom - kEps)
                v += delta;
            else if (v >= f.top - kEps) {
                const int j = rowOf(v);
                if (j >= 0)
                    v += rowSlot[size_t(j)].dy;
            }
        };
        // The controls in their new places, the heading copied over every block.
        std::vector<std::unique_ptr<Control>> controls;
        std::vector<QRectF> rects;
        std::vector<int> newIndex(content.controls.size(), -1);
        float left = 1e9f, right = -1e9f;
        for (size_t i = 0; i < content.controls.size(); ++i) {
            std::unique_ptr<Control> &c = content.controls[i];
            const QRectF r = controlRect(*c);
            const float mid = float(r.top() + r.bottom()) / 2;
            const float top = c->type() == ControlType::Line ? mid : float(r.top());
            const QRectF text = i < content.textRects.size() ? content.textRects[i] : QRectF();
            const auto keep = [&](std::unique_ptr<Control> moved, float dx, float dy) {
                translate(*moved, dx, dy);
                if (newIndex[i] < 0)
                    newIndex[i] = int(controls.size());
                controls.push_back(std::move(moved));
                rects.push_back(text.isNull() ? text : text.translated(dx, dy));
            };
            if (top >= f.headingTop - kEps && top < f.top - kEps) {
                for (const Slot &s : headingSlots)
                    keep(c->clone(), s.dx, s.dy);
            } else if (top >= f.top - kEps && top < f.bottom + kEps && (top < f.bottom - kEps || c->type() == ControlType::Line)) {
                const int j = rowOf(std::min(top, f.bottom - 1));
                if (framed(*c)) {
                    left = std::min(left, float(r.left()));
                    right = std::max(right, float(r.right()));
                }
                const Slot s = j >= 0 ? rowSlot[size_t(j)] : Slot{0, 0};
                keep(std::move(c), s.dx, s.dy);
            } else if (top >= f.bottom - kEps) {
                keep(std::move(c), 0, delta);
            } else {
                keep(std::move(c), 0, 0);
            }
        }
        if (right > left)
            for (const auto &[ry, dx] : closes) {
                auto line = std::make_unique<Line>();
                line->x1 = left + dx;
                line->x2 = right + dx;
                line->y1 = line->y2 = ry;
                controls.push_back(std::move(line));
                rects.emplace_back();
            }
        content.controls = std::move(controls);
        content.textRects = std::move(rects);
        for (BandContent::Note &n : content.notes)
            n.control = std::max(0, newIndex[size_t(n.control)]);
        BandMarks &marks = content.marks;
        for (BandMarks::Span &k : marks.keeps) {
            moveValue(k.top);
            moveValue(k.bottom);
        }
        for (float &b : marks.breaks)
            moveValue(b);
        for (BandMarks::Heading &h : marks.headings) {
            moveValue(h.top);
            moveValue(h.bottom);
            moveValue(h.tableBottom);
        }
        for (BandMarks::Document &d : marks.documents)
            if (d.top >= f.bottom - kEps)
                d.top += delta;
        for (BandMarks::Blocks &b : all) {
            if (b.headingTop >= f.bottom - kEps) {
                b.headingTop += delta;
                b.top += delta;
                b.bottom += delta;
            }
        }
        marks.breaks.insert(marks.breaks.end(), breaks.begin(), breaks.end());
        std::sort(marks.breaks.begin(), marks.breaks.end());
        marks.headings.insert(marks.headings.end(), tables.begin(), tables.end());
        content.height += delta;
        content.index();
    }
}

} // namespace report
