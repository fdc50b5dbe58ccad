/*
 * Prints a grid as a report: the local table Config gives the columns, Data the rows, DataAdd the
 * extra rows beneath. SetupReport must run first, since it fills the titles, row heights, record
 * set and row count that the later steps use. ReportStart then lays out all labels through
 * TaoCotBC, and FetchData refills the same row of cells for each record. ReportEnd drops the
 * records and the label lists. Headings, cells and Config rows share one index, and hidden columns
 * keep their place in it with width 0.
 */
#include "reports/rptPrint.h"

#include "reports/GridPrint.h"
#include "reports/Render.h"
#include "shared/modHethong.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "shared/Globals.h"
#include "shared/modGlobal.h"
#include "vlxmsg/clsMsg.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kMaBC = QStringLiteral("DSGRID");

report::Label *titleLabel(report::Section &s, const char *name, float top, float height, const char *key, float size)
{
    report::Label *l = s.addLabel();
    l->name = QLatin1String(name);
    l->tag = QStringLiteral("tde");
    l->formatKey = QLatin1String(key);
    l->top = top;
    l->height = height;
    l->width = 9000;
    l->fontName = QStringLiteral("Times New Roman");
    l->fontSize = size;
    l->bold = true;
    l->alignment = report::AlignCenter;
    l->verticalAlignment = report::AlignMiddle;
    return l;
}

// Reads one height from the Baocao row of this report; a fraction is cut off by the conversion to
// int.
int heightOf(const char *column)
{
    return int(vlx::Val(modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBC,
                                                 QLatin1String(column))));
}

// Row cells align by the grid's codes: 0 left, 1 centre, anything else right.
int reportAlignment(int gridAlign)
{
    return gridAlign == 0 ? report::AlignLeft : gridAlign == 1 ? report::AlignCenter : report::AlignRight;
}

} // namespace

// The title labels are made here because SetupReport writes to them before ReportStart runs. The
// heights are starting values: SetupReport recomputes the report header, and TaoCotBC sets the
// page header and detail from the stored heights.
rptPrint::rptPrint()
{
    reportCode = kMaBC;
    reportHeader().height = 2300;
    pageHeader().height = 500;
    detail().height = 360;
    pageFooter().height = 360;
    reportFooter().height = 3000;
    lblTieude1 = titleLabel(reportHeader(), "lblTieude1", 1170, 400, "TDBC1", 14);
    lblTieude2 = titleLabel(reportHeader(), "lblTieude2", 1560, 300, "TDBC2", 12);
    lblTieude3 = titleLabel(reportHeader(), "lblTieude3", 1860, 300, "TDBC3", 12);
}

void rptPrint::SetupReport()
{
    reportCode = kMaBC;
    lblTieude1->caption = gTieude1;
    lblTieude2->caption = gTieude2;
    if (gTieude2.isEmpty())
        lblTieude2->height = 0;
    lblTieude3->caption = gTieude3;
    if (gTieude3.isEmpty())
        lblTieude3->height = 0;
    // An empty second or third title was given height 0 above, so the header shrinks with it. All
    // three titles give 1170 + 400 + 300 + 300 + 100 = 2270; the first alone gives 1670.
    reportHeader().height = lblTieude1->top + lblTieude1->height + lblTieude2->height + lblTieude3->height + 100;
    m_rowHeight = heightOf("RowHeight");
    m_headerHeight = heightOf("HeaderHeight");
    gTiengViet = true;
    m_rows = modGridPrint::localTables().query(QStringLiteral("SELECT * FROM Data ORDER BY TT"));
    // ThongkeCot divides by this count, so it has to be known before ReportStart builds the count
    // lines.
    m_rowCount = m_rows.RecordCount();
    // The log entry is written at set-up, whether or not any page is produced afterwards.
    modHethong::GhiNhatky(QStringLiteral("In DS từ Grid"), QString(),
                       QStringList{lblTieude1->caption, lblTieude2->caption, lblTieude3->caption}.join(QStringLiteral(" - ")));
}

void rptPrint::ReportStart()
{
    SetupPage(*this, kMaBC);
    TaoCotBC();
    // A list is named by its titles on every page it runs on.
    for (const report::Label *l : {lblTieude1, lblTieude2})
        if (!l->caption.trimmed().isEmpty())
            documentIdentity << l->caption;
}

// Builds the whole layout in one pass: heading, column heads, detail cells, extra rows, count
// lines, signature. The order matters, because cells copy their place from the heads, and the
// footer parts stack below one another by the number of extra rows.
void rptPrint::TaoCotBC()
{
    db::Connection &local = modGridPrint::localTables();
    const float W = PrintWidthOf(*this);
    float top = 0;
    BuildRptHeader(*this, kMaBC, top, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    KeoTieudeRptHeader(*this, W);

    struct ConfigRow {
        QString fld;
        float width;
        int align;
        int huong;
        bool thongke;
        bool shown;
        int tt;
    };
    // Kept in memory because the heads, cell alignments and count lines each walk it. Detail cells
    // read Fld1, Fld2 and so on by position in this list, while ThongkeCot and DorongNhomCot go by
    // TT, so TT has to run 1, 2, 3 without gaps for them to agree.
    QVector<ConfigRow> config;
    local.forEach(QStringLiteral("SELECT TT, Fld, Width, Align, Huong, Thongke, Hienthi FROM Config ORDER BY TT"), {},
                  [&](const QSqlQuery &q) {
                      config.append({db::Value(q.value(1)).toString(), float(q.value(2).toDouble()), q.value(3).toInt(),
                                     q.value(4).toInt(), q.value(5).toInt() == 1, q.value(6).toInt() == 1,
                                     q.value(0).toInt()});
                  });
    const int n = int(config.size());
    int surname = -1, givenName = -1, lastShown = -1, counted = 0;
    const QString hoLot = QStringLiteral("Họ lót");
    const QString ten = QStringLiteral("Tên");

    // Heading row: one cell per column, hidden columns 0 wide, cells side by side.
    float left = 0;
    for (int c = 0; c < n; ++c) {
        const ConfigRow &cfg = config.at(c);
        // Only shown columns can take part in the joined name heading. If a heading occurs twice,
        // the last one counts.
        if (cfg.shown) {
            if (cfg.fld == hoLot)
                surname = c;
            if (cfg.fld == ten)
                givenName = c;
        }
        report::Label *h = pageHeader().addLabel();
        h->caption = cfg.fld;
        // The stored width is in pixels and is cut to whole pixels before conversion to twips, so
        // 80.7 counts as 80.
        h->width = cfg.shown ? std::trunc(cfg.width) * modGridPrint::kTwipsPerPixel : 0;
        if (h->width != 0) {
            lastShown = c;
            h->borderTop = report::BorderThick;
            h->borderLeft = report::BorderThin;
            h->borderRight = report::BorderThin;
        }
        h->height = float(m_headerHeight);
        h->top = 0;
        h->angle = cfg.huong == 6 ? 900 : 0;
        if (c == 0)
            h->borderLeft = report::BorderThick;
        h->borderBottom = report::BorderThick;
        h->opaque = true;
        h->alignment = report::AlignCenter;
        h->verticalAlignment = report::AlignMiddle;
        h->left = left;
        left += h->width;
        h->bold = true;
        h->formatKey = QStringLiteral("TDTAB");
        h->visible = h->width != 0 && h->height != 0;
        if (cfg.thongke)
            ++counted;
        // Hidden columns are added too, so that index c means the same column in config, m_heads
        // and m_cells.
        m_heads << h;
    }
    // A table wider than the print width: the layout scales it down to it.
    if (lastShown >= 0)
        m_heads.at(lastShown)->borderRight = report::BorderThick;
    // The two name columns share a heading only when the given name directly follows the surname,
    // for example at indexes 2 and 3. A missing given name stays at -1 and can never match.
    const bool fullName = surname >= 0 && givenName == surname + 1;
    if (fullName) {
        m_heads.at(surname)->width += m_heads.at(givenName)->width;
        m_heads.at(surname)->caption = QStringLiteral("Họ và tên").toUpper();
        // The given name's head is only made invisible. Its width and position are still needed
        // for the cells below and for the table's total width.
        m_heads.at(givenName)->visible = false;
    }
    pageHeader().height = float(m_headerHeight);

    // One row of cells under the headings.
    for (int c = 0; c < n; ++c) {
        report::Label *d = detail().addLabel();
        const report::Label *h = m_heads.at(c);
        d->verticalAlignment = report::AlignMiddle;
        // The surname head now spans both columns, so the given name's width is taken off again:
        // heads of 1500 and 750 become 2250 and 750, and the surname cell gets 2250 - 750 = 1500.
        d->width = fullName && c == surname ? h->width - m_heads.at(givenName)->width : h->width;
        d->left = h->left;
        d->top = 0;
        d->height = float(m_rowHeight);
        if (d->width != 0) {
            d->borderBottom = report::BorderThin;
            d->borderLeft = report::BorderThin;
        }
        if (c == 0)
            d->borderLeft = report::BorderThick;
        d->alignment = reportAlignment(config.at(c).align);
        d->formatKey = QStringLiteral("NDTAB");
        d->visible = d->width != 0 && d->height != 0;
        m_cells << d;
    }
    if (lastShown >= 0)
        m_cells.at(lastShown)->borderRight = report::BorderThick;
    // Without a line between them, surname and given name read as one cell under the joined
    // heading.
    if (fullName)
        m_cells.at(givenName)->borderLeft = report::BorderNone;
    detail().height = float(m_rowHeight);

    // The table stands centred on the print width.
    const float x0 = n == 0 ? 0 : (W - (m_heads.last()->left + m_heads.last()->width)) / 2;
    // The offset is half the space left over: a table of 8000 on a width of 10000 moves right by
    // 1000, and a wider table gets a negative offset. The last head's right edge is the table
    // width even when that column is hidden.
    for (report::Label *l : std::as_const(m_heads))
        l->left += x0;
    for (report::Label *l : std::as_const(m_cells))
        l->left += x0;

    // Extra rows: cells spanning runs of columns, lined up with the table.
    const float rowH = float(m_rowHeight);
    // Counts the rows placed so far; it sets the top of each extra row and later of the count
    // lines and the signature.
    int extraRows = 0;
    db::Recordset extra = local.query(QStringLiteral("SELECT * FROM DataAdd ORDER BY TT"));
    for (; !extra.Eof(); extra.MoveNext(), ++extraRows) {
        const int cells = extra.value(QStringLiteral("CntCol")).toInt();
        float x = x0;
        int s = 1;
        report::Label *first = nullptr, *last = nullptr;
        for (int k = 1; k <= cells; ++k) {
            const int span = extra.value(QStringLiteral("Col%1").arg(k)).toInt();
            report::Label *l = reportFooter().addLabel();
            l->height = rowH;
            l->bold = true;
            l->formatKey = QStringLiteral("NDKHAC");
            l->verticalAlignment = report::AlignMiddle;
            l->borderBottom = report::BorderThin;
            l->borderLeft = report::BorderThin;
            // s is the 1-based number of the cell's first column. With Col1 = 3 and Col2 = 2 the
            // cells cover columns 1 to 3 and 4 to 5.
            l->width = float(DorongNhomCot(s, span));
            l->top = rowH * float(extraRows);
            l->left = x;
            l->caption = extra.value(QStringLiteral("Fld%1").arg(k)).toString();
            // The stored number is used directly as the report's alignment, not translated by
            // reportAlignment as for the detail cells.
            l->alignment = extra.value(QStringLiteral("Align%1").arg(k)).toInt();
            l->visible = l->width != 0 && l->height != 0;
            s += span;
            x += l->width;
            if (!first)
                first = l;
            last = l;
        }
        // Both pointers stay null when CntCol is 0; such a row draws nothing but still takes up
        // its height.
        if (first)
            first->borderLeft = report::BorderThick;
        if (last)
            last->borderRight = report::BorderThick;
    }

    // Count lines under the extra rows.
    float lineTop = rowH * float(extraRows) + 100;
    for (const ConfigRow &cfg : std::as_const(config)) {
        if (!cfg.thongke)
            continue;
        report::Label *l = reportFooter().addLabel();
        l->width = W;
        l->left = 0;
        l->height = 300;
        l->top = lineTop;
        l->formatKey = QStringLiteral("NDKHAC");
        l->alignment = report::AlignCenter;
        l->bold = true;
        l->caption = ThongkeCot(cfg.fld, cfg.tt);
        lineTop += l->height;
        m_countLines << l;
    }

    // Leaves 100 below the last count line. Two extra rows of 360 and three count lines start the
    // lines at 820 and end them at 1720, and the signature starts at 1820. The 300 has to equal
    // the line height set above.
    float signTop = 300 * float(counted) + rowH * float(extraRows) + 200;
    BuildRptSignature(kMaBC, *this, signTop, GetNgayky(kMaBC), QStringLiteral("ReportFooter"));
    SetupRptHeader(*this, kMaBC, W);
    ClearHyperlinks(*this);
}

// Each call loads one record into the detail cells. When the records run out it empties DataAdd,
// whose content TaoCotBC has already copied into footer labels, and reports the end.
void rptPrint::FetchData(bool &eof)
{
    if (report::nextRow(m_rows, m_started)) {
        // A cell whose text wraps onto more lines than the row holds makes the
        // whole row taller, so nothing is cut or drawn over a border.
        float rowH = float(m_rowHeight);
        // The height starts from the stored one for every record, so a tall row does not stretch
        // the next. The caption is set before measuring, as the measured height depends on it.
        for (int i = 0; i < m_cells.size(); ++i) {
            report::Label *cell = m_cells.at(i);
            const QString field = QStringLiteral("Fld%1").arg(i + 1);
            cell->caption = m_rows.hasField(field) ? m_rows.value(field).toString() : QString();
            if (cell->visible && cell->wordWrap && cell->angle == 0)
                rowH = std::max(rowH, std::ceil(report::captionHeight(*cell)));
        }
        // All cells take the tallest height so their borders meet; cells of height 0 stay that
        // way.
        for (report::Label *cell : std::as_const(m_cells))
            if (cell->height != 0)
                cell->height = rowH;
        detail().height = rowH;
        eof = false;
        return;
    }
    // Extra rows belong to one print only.
    modGridPrint::localTables().exec(QStringLiteral("DELETE FROM DataAdd"));
    eof = true;
}

// Clearing the lists drops only the pointers; the labels themselves are not deleted here.
void rptPrint::ReportEnd()
{
    m_rows = db::Recordset();
    m_heads.clear();
    m_cells.clear();
    m_countLines.clear();
}

// Groups Data by the column's value. With 40 rows, 10 of them holding "X", the line gains "X 10
// (25.00%)". Blank values are not listed but still count in the total, so the shares can add up to
// less than 100.
QString rptPrint::ThongkeCot(const QString &heading, int column) const
{
    const QString field = QStringLiteral("Fld%1").arg(column);
    db::Connection &local = modGridPrint::localTables();
    QString out = heading + QStringLiteral(" : ");
    // A column without a field in Data would make the query fail; only the heading is returned
    // then.
    if (!local.columns(QStringLiteral("Data")).contains(field, Qt::CaseInsensitive))
        return out;
    local.forEach(QStringLiteral("SELECT %1, COUNT(%1) FROM Data GROUP BY %1 ORDER BY %1").arg(field), {},
                  [&](const QSqlQuery &q) {
                      const QString value = db::Value(q.value(0)).toString();
                      if (value.trimmed().isEmpty())
                          return;
                      const int count = q.value(1).toInt();
                      const double share = m_rowCount == 0 ? 0 : double(count) / m_rowCount * 100;
                      out += QStringLiteral("   %1 %2 (%3%)").arg(value).arg(count).arg(share, 0, 'f', 2);
                  });
    return out;
}

int rptPrint::TongCotThem() const
{
    return modGridPrint::localTables().scalar(QStringLiteral("SELECT SUM(CntCol) FROM DataAdd")).toInt();
}

int rptPrint::DorongNhomCot(int first, int count) const
{
    // Hienthi is 0 or 1, so the product drops hidden columns. first 4 and count 2 take TT 4 to 5;
    // a count of 0 matches no row and gives width 0.
    const db::Value sum = modGridPrint::localTables().scalar(
        QStringLiteral("SELECT SUM(Width * Hienthi) FROM Config WHERE TT >= ? AND TT <= ?"), {first, first + count - 1});
    return int(std::trunc(sum.toDouble())) * modGridPrint::kTwipsPerPixel;
}
