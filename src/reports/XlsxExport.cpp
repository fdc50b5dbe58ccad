// Spreadsheet export: the report's labels become cells. The left edges of the
// table's cells are the column boundaries and the top edges of the labels the
// row boundaries; a label covering several columns or rows becomes a merged
// range. Numbers and dates are typed cells; other texts are always written as
// strings, never as formulas.
#include "reports/Render.h"
#include "shared/FileWrite.h"
#include "shared/ScratchWorkbook.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <xlsxwriter.h>

namespace report {

namespace {

// Edges closer than this are one boundary (rounding of twip positions).
constexpr float kEdgeTolerance = 20;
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

// Index of the last boundary before an end position.
int lastEdgeBefore(const QVector<float> &edges, float end)
{
    const auto it = std::lower_bound(edges.begin(), edges.end(), end - kEdgeTolerance);
    return std::max(0, int(it - edges.begin()) - 1);
}

struct Item {
    const Label *label;
    QRectF rect;
    bool table;   // a heading or row cell of the table, whose edges make the columns
    bool heading; // of the page header printed once
};

bool isTablePart(SectionKind k)
{
    return k == SectionKind::PageHeader || k == SectionKind::Detail || k == SectionKind::GroupHeader
           || k == SectionKind::GroupFooter;
}

} // namespace

Grid buildGrid(const QVector<Page> &pages)
{
    // A sheet has no pages: the page header prints once (the heading rows,
    // which become the print titles), the page footer once at the end, and
    // the pages follow each other without their margins.
    QVector<Item> items;
    double pageTop = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const Page &page = pages.at(p);
        double top = 0, bottom = 0;
        bool any = false;
        const int before = int(items.size());
        for (const PlacedControl &pc : placedControls(page)) {
            if (pc.control->type() != ControlType::Label)
                continue;
            const SectionKind kind = pc.band ? pc.band->kind : SectionKind::Detail;
            // What the layout printed again for a page (identity, headings) comes once.
            if (pc.band && pc.band->repeat)
                continue;
            if ((kind == SectionKind::PageHeader && p > 0) || (kind == SectionKind::PageFooter && p < pages.size() - 1))
                continue;
            const auto *l = static_cast<const Label *>(pc.control);
            const bool borders = l->borderLeft || l->borderRight || l->borderTop || l->borderBottom;
            if (l->width <= 0 || l->height <= 0 || (l->caption.isEmpty() && !borders))
                continue;
            const QRectF r = pc.rect & pc.clip;
            if (r.height() < 1 || r.width() < 1)
                continue;
            top = any ? std::min(top, r.top()) : r.top();
            bottom = any ? std::max(bottom, r.bottom()) : r.bottom();
            any = true;
            items.append({l, r, isTablePart(kind), kind == SectionKind::PageHeader});
        }
        for (int i = before; i < items.size(); ++i)
            items[i].rect.translate(0, pageTop - top);
        pageTop += bottom - top;
    }
    Grid g;
    if (items.isEmpty())
        return g;

    // Columns start at the left edges of the table's cells (of every label
    // when there is no table); other texts span the columns they cover, so
    // they add no narrow spacer columns. Rows start at top edges.
    const bool hasTable = std::any_of(items.cbegin(), items.cend(), [](const Item &i) { return i.table; });
    QVector<float> xs, ys;
    for (const Item &it : items) {
        if (it.table || !hasTable)
            xs << float(std::round(it.rect.left()));
        ys << float(std::round(it.rect.top()));
    }
    const QVector<float> cy = mergeEdges(ys);
    QVector<float> cx;
    // Places every label; a text that finds its first cell taken (two texts
    // of a heading row over one table column) gets a column of its own at its
    // left edge, and the placing starts again.
    for (int round = 0; round < 8; ++round) {
        cx = mergeEdges(xs);
        g.cells.clear();
        g.columnWidths.fill(0, cx.size());
        g.rowHeights.fill(0, cy.size());
        g.titleFirst = g.titleLast = -1;
        std::map<std::pair<int, int>, int> owner; // cell -> index in g.cells
        QVector<float> ownColumns;
        for (const Item &it : items) {
            GridCell c;
            c.label = it.label;
            c.col = edgeIndex(cx, float(it.rect.left()));
            c.lastCol = std::max(c.col, lastEdgeBefore(cx, float(it.rect.right())));
            c.row = edgeIndex(cy, float(it.rect.top()));
            c.lastRow = std::max(c.row, lastEdgeBefore(cy, float(it.rect.bottom())));
            if (c.lastCol == c.col)
                g.columnWidths[c.col] = std::max(g.columnWidths.at(c.col), float(it.rect.right()) - cx.at(c.col));
            if (c.lastRow == c.row)
                g.rowHeights[c.row] = std::max(g.rowHeights.at(c.row), float(it.rect.bottom()) - cy.at(c.row));
            if (it.heading) {
                g.titleFirst = g.titleFirst < 0 ? c.row : std::min(g.titleFirst, c.row);
                g.titleLast = std::max(g.titleLast, c.lastRow);
            }
            // A text starting inside an earlier one that began further left
            // cuts that one short.
            if (const auto o = owner.find({c.row, c.col}); o != owner.end()) {
                GridCell &e = g.cells[o->second];
                if (e.col < c.col) {
                    for (int r = e.row; r <= e.lastRow; ++r)
                        for (int k = c.col; k <= e.lastCol; ++k)
                            owner.erase({r, k});
                    e.lastCol = c.col - 1;
                }
            }
            bool free = true;
            for (int r = c.row; r <= c.lastRow && free; ++r)
                for (int k = c.col; k <= c.lastCol && free; ++k)
                    free = !owner.count({r, k});
            if (!free) {
                if (owner.count({c.row, c.col})) {
                    if (!it.table && hasTable)
                        ownColumns << float(std::round(it.rect.left()));
                    continue;
                }
                // Overlapping labels: the later one keeps only its first cell.
                c.lastRow = c.row;
                c.lastCol = c.col;
            }
            for (int r = c.row; r <= c.lastRow; ++r)
                for (int k = c.col; k <= c.lastCol; ++k)
                    owner[{r, k}] = int(g.cells.size());
            g.cells.append(c);
        }
        const int before = int(mergeEdges(xs).size());
        xs += ownColumns;
        if (ownColumns.isEmpty() || int(mergeEdges(xs).size()) == before)
            break;
    }
    // A column or row no single cell measures runs to the next edge.
    for (int i = 0; i < cx.size(); ++i) {
        if (i + 1 < cx.size())
            g.columnWidths[i] = g.columnWidths.at(i) > 0 ? std::min(g.columnWidths.at(i), cx.at(i + 1) - cx.at(i))
                                                           : cx.at(i + 1) - cx.at(i);
        if (g.columnWidths.at(i) <= 0)
            g.columnWidths[i] = kEdgeTolerance;
    }
    for (int i = 0; i < cy.size(); ++i) {
        if (i + 1 < cy.size())
            g.rowHeights[i] = g.rowHeights.at(i) > 0 ? std::min(g.rowHeights.at(i), cy.at(i + 1) - cy.at(i))
                                                       : cy.at(i + 1) - cy.at(i);
        if (g.rowHeights.at(i) <= 0)
            g.rowHeights[i] = kEdgeTolerance;
    }
    return g;
}

CellValue typedValue(const QString &text)
{
    CellValue v;
    const QString t = text.trimmed();
    // Whole numbers with optional thousands commas and decimals after a dot,
    // as the reports print them; a leading zero marks a code ("0308"), kept as text.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,2}(,[0-9]{3})+|[1-9][0-9]*)(\\.([0-9]+))?$"));
    const QRegularExpressionMatch m = number.match(t);
    if (m.hasMatch()) {
        QString digits = t;
        digits.remove(QLatin1Char(','));
        bool ok = false;
        const double d = digits.toDouble(&ok);
        const auto significant = std::count_if(digits.cbegin(), digits.cend(), [](QChar ch) { return ch.isDigit(); });
        if (ok && significant <= 15) {
            v.kind = CellValue::Number;
            v.number = d;
            v.decimals = int(m.captured(4).size());
            v.thousands = t.contains(QLatin1Char(','));
            return v;
        }
    }
    static const QRegularExpression dateText(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{4}$"));
    if (dateText.match(t).hasMatch()) {
        const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        if (d.isValid() && d.year() >= 1900) {
            v.kind = CellValue::Date;
            v.date = d;
            return v;
        }
    }
    return v;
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
    // The label's look, with a number format for a typed cell ("" for text).
    lxw_format *of(const Label &l, const QString &numberFormat = {})
    {
        const QString key = numberFormat + QStringLiteral("|%1|%2|%3%4%5|%6%7|%8|%9|%10%11%12%13|%14|%15")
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
        if (!numberFormat.isEmpty())
            format_set_num_format(f, numberFormat.toUtf8().constData());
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
    ScratchWorkbook book(path);
    lxw_workbook *wb = book.book();
    if (!wb)
        throw std::runtime_error(book.close().error.toStdString());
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
    if (g.titleFirst >= 0)
        worksheet_repeat_rows(ws, lxw_row_t(g.titleFirst), lxw_row_t(g.titleLast));
    Formats formats(wb);
    for (const GridCell &c : g.cells) {
        const QByteArray text = c.label->caption.toUtf8();
        const CellValue v = typedValue(c.label->caption);
        QString numberFormat;
        if (v.kind == CellValue::Number)
            numberFormat = (v.thousands ? QStringLiteral("#,##0") : QStringLiteral("0"))
                           + (v.decimals > 0 ? QStringLiteral(".") + QString(v.decimals, QLatin1Char('0')) : QString());
        else if (v.kind == CellValue::Date)
            numberFormat = QStringLiteral("dd/mm/yyyy");
        lxw_format *f = formats.of(*c.label, numberFormat);
        const auto row = lxw_row_t(c.row);
        const auto col = lxw_col_t(c.col);
        // A merged range takes a text; a typed value then overwrites its first cell.
        if (c.merged())
            worksheet_merge_range(ws, row, col, lxw_row_t(c.lastRow), lxw_col_t(c.lastCol),
                                  v.kind == CellValue::Text ? text.constData() : "", f);
        if (v.kind == CellValue::Number) {
            worksheet_write_number(ws, row, col, v.number, f);
        } else if (v.kind == CellValue::Date) {
            lxw_datetime dt{v.date.year(), v.date.month(), v.date.day(), 0, 0, 0};
            worksheet_write_datetime(ws, row, col, &dt, f);
        } else if (!c.merged()) {
            if (text.isEmpty())
                worksheet_write_blank(ws, row, col, f);
            else
                worksheet_write_string(ws, row, col, text.constData(), f);
        }
    }
    if (const filewrite::Written w = book.close(); !w)
        throw std::runtime_error(w.error.toStdString());
}

} // namespace report
