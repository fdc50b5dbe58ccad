// A document that would leave its last rows or its closing block on a page
// of their own is laid again from its start, tightened, so it ends a page
// sooner: row spacing first, then its text down to the smallest print. Its
// pages are kept back until it ends; it is laid again only when what it
// prints could fit a page less at the tightest print, a few times at most,
// so a report's layout stays linear.
#include "reports/BandFit.h"
#include "reports/Layout.h"

#include <QScopeGuard>
#include <algorithm>

namespace report {

namespace {

constexpr float kNoise = 0.01f;

// How a document is tightened, from the least: the blank room between and
// around its rows first, then its text.
struct Tightness {
    float slack, text;
};
constexpr Tightness kTightness[] = {{0.75f, 1}, {0.5f, 1}, {0.25f, 1}, {0, 1}, {0, 0.92f},
                                    {0, 0.85f}, {0, 0.78f}, {0, 0.7f}, {0, 0.65f}};
constexpr int kLevels = int(std::size(kTightness));
// The levels that leave the text as it is.
constexpr int kSpacingLevels = 4;

bool inBody(SectionKind k)
{
    return k != SectionKind::PageHeader && k != SectionKind::PageFooter;
}

} // namespace

// What a document printed of one band, to be laid again.
struct Layout::Piece {
    std::shared_ptr<const BandContent> content;
    float from, to;
    QString name;
    SectionKind kind;
    BandInfo info;
};

struct Layout::Saved {
    Page page;
    QVector<BandInfo> info;
    double y = 0, bodyTop = 0, bodyBottom = 0;
    int pageCount = 0;
    QVector<int> waiting;
    Continuation next;
    BandInfo bandInfo;
    int document = 0;
    std::vector<std::pair<std::shared_ptr<const BandContent>, QString>> groupHeadings;
    int openGroups = 0;
    std::vector<Held> kept;
};

Layout::Saved Layout::save() const
{
    return Saved{m_page, m_info, m_y, m_bodyTop, m_bodyBottom, m_pageCount, m_waiting, m_next, m_bandInfo, m_document,
                 m_groupHeadings, m_openGroups, m_kept};
}

void Layout::restore(const Saved &s)
{
    m_page = s.page;
    m_info = s.info;
    m_y = s.y;
    m_bodyTop = s.bodyTop;
    m_bodyBottom = s.bodyBottom;
    m_pageCount = s.pageCount;
    m_report.setPageNumber(m_pageCount);
    m_waiting = s.waiting;
    m_next = s.next;
    m_bandInfo = s.bandInfo;
    m_document = s.document;
    m_groupHeadings = s.groupHeadings;
    m_openGroups = s.openGroups;
    m_kept = s.kept;
}

std::shared_ptr<BandContent> Layout::tightenedToFit(const BandContent &content, float room, float *text) const
{
    if (content.height * kTightestShare > room || content.poured || !content.marks.blocks.empty())
        return nullptr;
    const auto at = [&](int level) {
        std::shared_ptr<BandContent> copy = bandRange(content, 0, content.height);
        tighten(*copy, kTightness[level].slack, kTightness[level].text);
        copy->documentBefore = content.documentBefore;
        return copy;
    };
    std::shared_ptr<BandContent> best = at(kLevels - 1);
    if (best->height > room + kNoise)
        return nullptr;
    int lo = 0, hi = kLevels - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        auto copy = at(mid);
        if (copy->height <= room + kNoise) {
            best = std::move(copy);
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    if (text)
        *text = kTightness[hi].text;
    return best;
}

void Layout::endDocument(int document, bool pageEnds)
{
    if (m_trial)
        return;
    const auto done = qScopeGuard([&] { flushKept(); });
    if (!pageEnds || document < 0 || document >= int(m_documents.size()))
        return;
    // A table printed in parts is laid again a part at a time, each under its own headings.
    const int first = std::max(m_documents[size_t(document)].firstPage, m_parts.size() > 1 ? m_partFirstPage : 0);
    if (first <= 0 || first >= m_pageCount || m_kept.empty() || m_kept.back().page.number != m_pageCount - 1)
        return;
    const auto firstKept = std::find_if(m_kept.begin(), m_kept.end(), [&](const Held &h) { return h.page.number == first; });
    if (firstKept == m_kept.end())
        return;
    const size_t k0 = size_t(firstKept - m_kept.begin());

    const auto onlyThis = [&](const BandInfo &info) {
        return !info.documents.empty()
               && std::all_of(info.documents.begin(), info.documents.end(), [&](const Shown &s) { return s.document == document; });
    };
    // Its last page shows it alone, and little of it: no more than two of
    // its rows, and its closing block; or, for a document of two sheets that
    // a tighter print may put on one, its last rows. On paper turned for its
    // table, which holds fewer rows a page than the upright it stands for,
    // any last page: the turn costs no sheet its rows' spacing can give.
    bool any = false;
    int rows = 0;
    for (int i = 0; i < m_page.bands.size(); ++i) {
        if (m_info.at(i).repeated || !inBody(m_page.bands.at(i).kind))
            continue;
        if (!onlyThis(m_info.at(i)))
            return;
        any = true;
        rows += m_info.at(i).documents.front().rows;
    }
    const bool stranded = rows <= 2 || k0 + 1 == m_kept.size();
    // On its stored paper a last page of its own with more rows is given
    // back too when a light tightening takes it away (below): a document
    // whose values wrap onto more lines in one language takes no more
    // sheets for it.
    const bool turned = !m_report.turnedBecause.isEmpty();
    if (!any)
        return;

    // Where it starts on its first page. Begun under another document, it
    // is tightened in its row spacing only: that page keeps one size of text.
    const Held &start = m_kept[k0];
    int i0 = -1;
    bool under = false;
    // The report's titles stay where they are, over every document of their page.
    for (int i = 0; i < start.bands && i0 < 0; ++i) {
        const BandInfo &info = start.info.at(i);
        if (info.repeated || !inBody(start.page.bands.at(i).kind) || start.page.bands.at(i).kind == SectionKind::ReportHeader)
            continue;
        if (std::any_of(info.documents.begin(), info.documents.end(), [&](const Shown &s) { return s.document == document; }))
            i0 = i;
        else
            under = true;
    }
    if (i0 < 0 || !onlyThis(start.info.at(i0)))
        return;
    int tightest = under ? kSpacingLevels - 1 : kLevels - 1;

    // What it prints, in order: slices of one band that follow each other make one piece.
    std::vector<Piece> pieces;
    float height = 0, capacity = 0;
    const auto add = [&](const PlacedBand &b, const BandInfo &info, float from) {
        height += b.sliceTop + b.height - from;
        if (!pieces.empty() && pieces.back().content == b.content && from >= pieces.back().to - kNoise) {
            pieces.back().to = b.sliceTop + b.height;
            return;
        }
        pieces.push_back({b.content, from, b.sliceTop + b.height, b.section, b.kind, info});
    };
    const PlacedBand startBand = start.page.bands.at(i0);
    const double top = startBand.y;
    for (size_t k = k0; k < m_kept.size(); ++k) {
        const Held &h = m_kept[k];
        capacity += float(h.bodyBottom - (k == k0 ? top : h.bodyTop));
        for (int i = k == k0 ? i0 : 0; i < h.bands; ++i) {
            const PlacedBand &b = h.page.bands.at(i);
            if (h.info.at(i).repeated || !inBody(b.kind))
                continue;
            if (!onlyThis(h.info.at(i)))
                return;
            add(b, h.info.at(i), b.sliceTop);
        }
    }
    for (int i = 0; i < m_page.bands.size(); ++i)
        if (!m_info.at(i).repeated && inBody(m_page.bands.at(i).kind))
            add(m_page.bands.at(i), m_info.at(i), m_page.bands.at(i).sliceTop);
    // Judged here: a table poured into blocks, a document without rows (a
    // letter, a band of text) and what a tighter print cannot keep on fewer
    // pages stay as they are.
    m_documents[size_t(document)].tightenTried = true;
    for (const Piece &p : pieces)
        if (p.content->poured || !p.content->marks.blocks.empty())
            return;
    bool tableRows = false;
    for (size_t k = k0; k < m_kept.size() && !tableRows; ++k)
        for (const BandInfo &info : m_kept[k].info)
            tableRows = tableRows || (!info.repeated && !info.documents.empty() && info.documents.front().rows > 0);
    if (!tableRows)
        return;
    // A tighter print may take the page away only when what the document
    // prints could fit the pages before it so.
    const bool tightens = height * (under ? 0.9f : kTightestShare) <= capacity + kNoise;
    std::vector<LayoutFault> &faults = m_report.layoutFaults();
    const size_t faultsFrom = std::min(start.info.at(i0).faults, faults.size());
    const std::vector<LayoutFault> faultTail(faults.begin() + qsizetype(faultsFrom), faults.end());
    const size_t recordsFrom = size_t(std::find_if(m_records.begin(), m_records.end(), [&](const PageRecord &r) { return r.number >= first; })
                                      - m_records.begin());
    const std::vector<PageRecord> recordTail(m_records.begin() + qsizetype(recordsFrom), m_records.end());
    const Saved before = save();
    const BandInfo placing = m_bandInfo;
    const int lastPage = m_pageCount;

    const auto back = [&] {
        restore(before);
        faults.resize(faultsFrom);
        m_records.resize(recordsFrom);
        for (const PageRecord &r : recordTail)
            for (int d : r.started)
                m_documents[size_t(d)].firstPage = 0;
    };
    // Lays the document again from where it starts, tightened to `level`
    // (none when negative) and with page `holdPage` ending `hold` higher;
    // only as far as it shows whether it ends by page `pages`.
    const auto relay = [&](int level, float hold, int holdPage, int pages) {
        back();
        // Its first page, open again where it starts.
        const Held &h = m_kept[k0];
        m_page = h.page;
        m_info = h.info;
        m_page.bands.resize(i0);
        m_info.resize(i0);
        m_y = startBand.y;
        m_bodyTop = h.bodyTop;
        m_bodyBottom = h.bodyBottom;
        m_pageCount = h.page.number;
        m_report.setPageNumber(m_pageCount);
        m_waiting.clear();
        m_next = Continuation();
        m_kept.resize(k0);
        m_trial = true;
        m_holdPage = hold > 0 ? holdPage : 0;
        m_hold = hold;
        if (m_pageCount == m_holdPage)
            m_bodyBottom -= hold;
        m_openGroups = pieces.front().info.openGroups;
        for (const Piece &p : pieces) {
            std::shared_ptr<BandContent> copy = bandRange(*p.content, p.from, p.to);
            if (level >= 0)
                tighten(*copy, kTightness[level].slack, kTightness[level].text);
            copy->documentBefore = document;
            m_bandInfo = p.info;
            m_bandInfo.documents.clear();
            const Section section(p.name, p.kind, copy->height);
            placeBand(copy, section);
            if (p.info.group >= 0) {
                m_groupHeadings[size_t(p.info.group)] = {copy, p.name};
                m_openGroups = p.info.group + 1;
            }
            if (p.info.footer >= 0)
                m_openGroups = p.info.footer;
            if (m_pageCount > pages)
                break;
        }
        m_trial = false;
        m_holdPage = 0;
        m_hold = 0;
    };
    // The page it must end by.
    int end = lastPage - 1;
    const auto attempt = [&](int level) {
        relay(level, 0, 0, end);
        return m_pageCount <= end;
    };
    const auto settle = [&] {
        m_bandInfo = placing;
        m_waiting.clear();
    };
    constexpr int kLastRows = 3;
    const auto lastRows = [&] {
        int n = 0;
        for (int i = 0; i < m_page.bands.size(); ++i)
            if (!m_info.at(i).repeated && inBody(m_page.bands.at(i).kind))
                for (const Shown &s : m_info.at(i).documents)
                    n += s.document == document ? s.rows : 0;
        return n;
    };
    // The page before gives its last rows to the last page, so that one
    // carries three rows with its closing block, the pages before keeping
    // rows of their own, the print as it is laid at `level`. The rows' tops
    // on that page (page twips) say how much higher it must end.
    const auto share = [&](int level) {
        const int now = lastRows(), pages = m_pageCount;
        if (now >= kLastRows || m_kept.size() <= k0)
            return false;
        const Held &beforeLast = m_kept.back();
        const float bottom = float(beforeLast.bodyBottom);
        std::vector<float> tops;
        for (int i = 0; i < beforeLast.bands; ++i) {
            const PlacedBand &b = beforeLast.page.bands.at(i);
            if (beforeLast.info.at(i).repeated || !inBody(b.kind) || !onlyThis(beforeLast.info.at(i)))
                continue;
            for (float t : rowTops(*b.content, b.kind, b.sliceTop, b.sliceTop + b.height))
                tops.push_back(b.y + t - b.sliceTop);
        }
        const int wanted = kLastRows - now;
        const int keep = k0 + 1 == m_kept.size() ? 1 : kLastRows;
        for (int moved = wanted; moved <= wanted + 2 && int(tops.size()) - moved >= keep; ++moved) {
            relay(level, bottom - tops[tops.size() - size_t(moved)] - kNoise, pages - 1, pages);
            if (m_pageCount != pages)
                break;
            if (lastRows() >= kLastRows)
                return true;
        }
        return false;
    };
    // Turned, every page its rows' spacing gives, its text as it is.
    bool spaced = false;
    if (turned) {
        relay(kSpacingLevels - 1, 0, 0, lastPage);
        spaced = m_pageCount < lastPage;
        if (spaced) {
            end = m_pageCount;
            tightest = kSpacingLevels - 1;
        }
    }
    // The tightest first: when even it does not take the page away, the
    // rows are shared out instead.
    // A last page of more rows is taken away only by a light tightening:
    // row spacing, then the text a step smaller.
    if (!stranded && !turned)
        tightest = std::min(tightest, kSpacingLevels);
    if (spaced || ((stranded || !turned) && tightens && attempt(tightest))) {
        // Then the least that does, its last page sharing rows if it strands some.
        int lo = 0, hi = tightest;
        bool atHi = true;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            atHi = attempt(mid);
            if (atHi)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (!atHi)
            attempt(hi);
        if (lastRows() < kLastRows && !share(hi))
            attempt(hi);
        settle();
        return;
    }
    // As printed: from the pages as they were.
    back();
    if (share(-1)) {
        settle();
        return;
    }
    // Nothing better: the document stays as it was.
    back();
    faults.insert(faults.end(), faultTail.begin(), faultTail.end());
    m_records.insert(m_records.end(), recordTail.begin(), recordTail.end());
    for (const PageRecord &r : recordTail)
        for (int d : r.started)
            m_documents[size_t(d)].firstPage = r.number;
}

} // namespace report
