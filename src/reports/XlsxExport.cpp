// Spreadsheet export: the report's labels become cells. Every distinct left
// and right edge of a label is a column boundary and every top and bottom edge
// a row boundary; a label covering several columns or rows becomes a merged
// range. Texts are always written as strings, never as formulas.
#include "reports/Render.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <xlsxwriter.h>

namespace report {

namespace {

// Edges closer than this are one boundary (rounding of twip positions).
constexpr float kEdgeTolerance = 20;
// Rows no label covers (margins, gaps) are kept low.
constexpr float kGapRowHeight = 150;
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

QVector<float> mergeEdges(QVector<float> v)
{
    std::sort(v.begin(), v.end());
    QVector<float> out;
    for (float e : v)
        if (out.isEmpty() || e - out.last() > kEdgeTolerance)
            out.append(e);
    return out;
}

// Index of the boundary a position belongs to.
int edgeIndex(const QVector<float> &edges, float v)
{
    const auto it = std::upper_bound(edges.begin(), edges.end(), v + kEdgeTolerance);
    return std::max(0, int(it - edges.begin()) - 1);
}

struct Item {
    const Label *label;
    QRectF rect;
};

} // namespace

Grid buildGrid(const QVector<Page> &pages)
{
    QVector<Item> items;
    QVector<float> xs, ys;
    double pageTop = 0;
    for (const Page &page : pages) {
        for (const PlacedControl &pc : placedControls(page)) {
            if (pc.control->type() != ControlType::Label)
                continue;
            const auto *l = static_cast<const Label *>(pc.control);
            const bool borders = l->borderLeft || l->borderRight || l->borderTop || l->borderBottom;
            if (l->width <= 0 || l->height <= 0 || (l->caption.isEmpty() && !borders))
                continue;
            QRectF r = pc.rect & pc.clip;
            if (r.height() < 1 || r.width() < 1)
                continue;
            r.translate(0, pageTop);
            items.append({l, r});
            xs << float(std::round(r.left())) << float(std::round(r.right()));
            ys << float(std::round(r.top())) << float(std::round(r.bottom()));
        }
        pageTop += page.height;
    }
    Grid g;
    if (items.isEmpty())
        return g;
    const QVector<float> cx = mergeEdges(xs);
    const QVector<float> cy = mergeEdges(ys);
    for (int i = 1; i < cx.size(); ++i)
        g.columnWidths.append(cx.at(i) - cx.at(i - 1));
    if (g.columnWidths.isEmpty())
        g.columnWidths.append(kEdgeTolerance);
    QVector<bool> covered(std::max<qsizetype>(1, cy.size() - 1), false);
    for (int i = 1; i < cy.size(); ++i)
        g.rowHeights.append(cy.at(i) - cy.at(i - 1));
    if (g.rowHeights.isEmpty())
        g.rowHeights.append(kEdgeTolerance);

    std::set<std::pair<int, int>> used;
    for (const Item &it : items) {
        GridCell c;
        c.label = it.label;
        c.col = std::min(edgeIndex(cx, float(it.rect.left())), int(g.columnWidths.size()) - 1);
        c.lastCol = std::max(c.col, edgeIndex(cx, float(it.rect.right())) - 1);
        c.row = std::min(edgeIndex(cy, float(it.rect.top())), int(g.rowHeights.size()) - 1);
        c.lastRow = std::max(c.row, edgeIndex(cy, float(it.rect.bottom())) - 1);
        bool free = true;
        for (int r = c.row; r <= c.lastRow && free; ++r)
            for (int k = c.col; k <= c.lastCol && free; ++k)
                free = !used.count({r, k});
        if (!free) {
            // Overlapping labels: the later one keeps only its corner cell, if that is free.
            if (used.count({c.row, c.col}))
                continue;
            c.lastRow = c.row;
            c.lastCol = c.col;
        }
        for (int r = c.row; r <= c.lastRow; ++r) {
            covered[r] = true;
            for (int k = c.col; k <= c.lastCol; ++k)
                used.insert({r, k});
        }
        g.cells.append(c);
    }
    for (int r = 0; r < g.rowHeights.size(); ++r)
        if (!covered.value(r))
            g.rowHeights[r] = std::min(g.rowHeights.at(r), kGapRowHeight);
    return g;
}

namespace {

uint8_t xlsxBorder(int style)
{
    switch (style) {
    case BorderNone:
        return LXW_BORDER_NONE;
    case BorderDash:
        return LXW_BORDER_DASHED;
    case BorderDot:
        return LXW_BORDER_DOTTED;
    case BorderDashDot:
        return LXW_BORDER_DASH_DOT;
    case BorderDashDotDot:
        return LXW_BORDER_DASH_DOT_DOT;
    case BorderDouble:
        return LXW_BORDER_DOUBLE;
    default:
        return style >= BorderThick ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
    }
}

lxw_color_t rgb(const QColor &c)
{
    return lxw_color_t(c.rgb() & 0xFFFFFF);
}

class Formats {
public:
    explicit Formats(lxw_workbook *wb) : m_wb(wb) {}
    lxw_format *of(const Label &l)
    {
        const QString key = QStringLiteral("%1|%2|%3%4%5|%6%7|%8|%9|%10%11%12%13|%14|%15")
                                .arg(l.fontName).arg(l.fontSize)
                                .arg(int(l.bold)).arg(int(l.italic)).arg(int(l.underline))
                                .arg(l.alignment).arg(l.verticalAlignment).arg(int(l.wordWrap)).arg(l.angle)
                                .arg(l.borderLeft).arg(l.borderRight).arg(l.borderTop).arg(l.borderBottom)
                                .arg(l.foreColor.rgb())
                                .arg(l.opaque ? qint64(l.backColor.rgb()) : -1);
        lxw_format *&f = m_cache[key];
        if (f)
            return f;
        f = workbook_add_format(m_wb);
        const QByteArray font = l.fontName.toUtf8();
        format_set_font_name(f, font.constData());
        format_set_font_size(f, l.fontSize > 0 ? l.fontSize : 10);
        if (l.bold)
            format_set_bold(f);
        if (l.italic)
            format_set_italic(f);
        if (l.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        format_set_align(f, l.alignment == AlignRight ? LXW_ALIGN_RIGHT
                            : l.alignment == AlignCenter ? LXW_ALIGN_CENTER
                                                         : LXW_ALIGN_LEFT);
        format_set_align(f, l.verticalAlignment == AlignMiddle ? LXW_ALIGN_VERTICAL_CENTER
                            : l.verticalAlignment == AlignBottom ? LXW_ALIGN_VERTICAL_BOTTOM
                                                                 : LXW_ALIGN_VERTICAL_TOP);
        if (l.wordWrap)
            format_set_text_wrap(f);
        if (l.angle == 900)
            format_set_rotation(f, 90);
        else if (l.angle == 2700)
            format_set_rotation(f, -90);
        format_set_left(f, xlsxBorder(l.borderLeft));
        format_set_right(f, xlsxBorder(l.borderRight));
        format_set_top(f, xlsxBorder(l.borderTop));
        format_set_bottom(f, xlsxBorder(l.borderBottom));
        if (l.foreColor != Qt::black)
            format_set_font_color(f, rgb(l.foreColor));
        if (l.opaque) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgb(l.backColor));
        }
        return f;
    }

private:
    lxw_workbook *m_wb;
    QHash<QString, lxw_format *> m_cache;
};

} // namespace

void exportXlsx(const QVector<Page> &pages, const QString &path)
{
    const Grid g = buildGrid(pages);
    if (g.rowHeights.size() > kMaxRows || g.columnWidths.size() > kMaxCols)
        throw std::runtime_error(QStringLiteral("Báo cáo quá lớn để xuất ra bảng tính.").toStdString());
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(name.constData());
    if (!wb)
        throw writeError(path);
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
    if (!pages.isEmpty()) {
        const Page &p = pages.first();
        if (p.width > p.height)
            worksheet_set_landscape(ws);
        const float shortSide = std::min(p.width, p.height);
        const float longSide = std::max(p.width, p.height);
        if (std::abs(shortSide - 11906) < 30 && std::abs(longSide - 16838) < 30)
            worksheet_set_paper(ws, 9);
    }
    for (int c = 0; c < g.columnWidths.size(); ++c)
        worksheet_set_column_pixels(ws, lxw_col_t(c), lxw_col_t(c), uint32_t(std::lround(g.columnWidths.at(c) / 15)),
                                    nullptr);
    for (int r = 0; r < g.rowHeights.size(); ++r)
        worksheet_set_row_pixels(ws, lxw_row_t(r), uint32_t(std::max(1L, std::lround(g.rowHeights.at(r) / 15))),
                                 nullptr);
    Formats formats(wb);
    for (const GridCell &c : g.cells) {
        const QByteArray text = c.label->caption.toUtf8();
        lxw_format *f = formats.of(*c.label);
        if (c.merged())
            worksheet_merge_range(ws, lxw_row_t(c.row), lxw_col_t(c.col), lxw_row_t(c.lastRow), lxw_col_t(c.lastCol),
                                  text.constData(), f);
        else if (text.isEmpty())
            worksheet_write_blank(ws, lxw_row_t(c.row), lxw_col_t(c.col), f);
        else
            worksheet_write_string(ws, lxw_row_t(c.row), lxw_col_t(c.col), text.constData(), f);
    }
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        throw std::runtime_error(QStringLiteral("Không ghi được tệp %1: %2")
                                     .arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(err)))
                                     .toStdString());
}

} // namespace report
