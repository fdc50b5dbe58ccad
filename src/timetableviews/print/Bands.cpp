/*
 * Draws the printed week grid as labels and lines added to a named section of a report.
 * GridStyle::load gathers the row heights, text sizes and words for a report code; the drawing
 * functions take that style, a corner and the data, and keep no state between calls. VeTieudeTuan
 * draws the heading row, while VeBuoi draws one band and hands its seven day columns to VeNgay.
 * VeBuoi returns the height it used, so that the caller can place the next band below.
 */
#include "timetableviews/print/Bands.h"

#include "reports/ReportBuilders.h"
#include "shared/Bilingual.h"
#include "shared/modGlobal.h"
#include "timetable/PeriodGrid.h"
#include "timetable/SectionCounts.h"

namespace modInTKB {

namespace {

const QString kGridFont = QStringLiteral("Arial");

float baocaoNumber(const QString &maBC, const QString &column)
{
    return float(modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), maBC, column).toDouble());
}

// A label of the grid: centred both ways, no border, no style key.
report::Label *gridLabel(report::Report &r, const QString &section, float x, float y, float w, float h, const QString &text,
                         float size, bool bold)
{
    // Cell lines are joined with a bare LF, so a CR LF inside a given text is brought to the same
    // form before the label is made.
    QString caption = text;
    caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return AddRptLabel(r, x, y, w, h, caption, kGridFont, bold, false, false, size, report::AlignCenter, report::AlignMiddle,
                       QString(), 0, 0, 0, 0, section);
}

// Weight 1 is the thin line and 2 the thick one; style 1 is solid and 2 dashed.
void gridLine(report::Report &r, const QString &section, float x1, float y1, float x2, float y2, int weight, int style = 1)
{
    AddRptLine(r, x1, y1, x2, y2, weight, style, section);
}

} // namespace

GridStyle GridStyle::load(const QString &maBC)
{
    GridStyle st;
    st.rowHeight = baocaoNumber(maBC, QStringLiteral("RowHeight"));
    st.headHeight = baocaoNumber(maBC, QStringLiteral("HeaderHeight"));
    st.cellSize = float(modTKB::GetCoChu(maBC, QStringLiteral("NDTAB")));
    st.headSize = float(modTKB::GetCoChu(maBC, QStringLiteral("TDTAB")));
    // GetNoidungBC is given no report code: these words depend on the texts loaded beforehand,
    // while the sizes above are looked up by maBC.
    st.buoi = GetNoidungBC(QStringLiteral("buoi"));
    st.tiet = GetNoidungBC(QStringLiteral("tiet"));
    st.sang = GetNoidungBC(QStringLiteral("sang"));
    st.chieu = GetNoidungBC(QStringLiteral("chieu"));
    st.toi = GetNoidungBC(QStringLiteral("toi"));
    return st;
}

// Any value other than 0 and 1 gets the evening word, so a part of -1 has to be kept out before a
// band is made.
QString GridStyle::partName(int buoi) const
{
    return buoi == 0 ? sang : buoi == 1 ? chieu : toi;
}

// With rows of 300 twips a band of 4 rows is 1200 high; its day columns start 1050 to the right of
// x and end at x + 10850.
float VeBuoi(report::Report &r, const QString &section, const Band &band, const GridStyle &st, float x, float y)
{
    const float R = st.rowHeight;
    const float h = float(band.rows) * R;
    gridLine(r, section, x, y, x, y + h, 2);
    gridLine(r, section, x, y + h, x + kBuoiRong, y + h, 1);
    gridLabel(r, section, x, y, kBuoiRong, h, st.partName(band.buoi), st.headSize, false);
    float cx = x + kBuoiRong;
    gridLine(r, section, cx, y, cx, y + h, 1);
    for (int k = 1; k <= band.rows; ++k) {
        gridLabel(r, section, cx, y + float(k - 1) * R, kTietRong, R, QString::number(k), st.cellSize, false);
        gridLine(r, section, cx, y + float(k) * R, cx + kTietRong, y + float(k) * R, 1);
    }
    cx += kTietRong;
    gridLine(r, section, cx, y, cx, y + h, 1);
    for (int day = 0; day < 7; ++day) {
        VeNgay(r, section, band, day, st, cx, y);
        cx += kNgayRong;
        gridLine(r, section, cx, y, cx, y + h, day == 6 ? 2 : 1);
    }
    return h;
}

// Goes down the rows with an iterator that does not turn back, so the cells of a day must be in
// row order without overlapping. In a band of 5 rows with one cell on rows 1 and 2, the line under
// row 0 is solid because a class starts next, under row 2 solid, under row 3 dashed and under row
// 4 solid.
void VeNgay(report::Report &r, const QString &section, const Band &band, int day, const GridStyle &st, float x, float y)
{
    const float R = st.rowHeight;
    int row = 0;
    // The iterator is taken by value: looking ahead leaves the loop's own position alone.
    const auto startsAt = [&](auto it, int at) {
        while (it != band.cells.end() && (it->day != day || it->row < at))
            ++it;
        return it != band.cells.end() && it->row == at;
    };
    for (auto it = band.cells.begin(); row < band.rows;) {
        while (it != band.cells.end() && (it->day != day || it->row < row))
            ++it;
        bool session = false;
        if (it != band.cells.end() && it->row == row) {
            const float h = float(it->rows) * R;
            gridLabel(r, section, x, y, kNgayRong, h, it->lines.join(QLatin1Char('\n')), st.cellSize, false);
            y += h;
            row += it->rows;
            session = true;
        } else {
            y += R;
            ++row;
        }
        // Dashed between empty rows; solid around a class, so two classes that
        // touch are told apart, and under the band's last row.
        const bool solid = row >= band.rows || session || startsAt(it, row);
        gridLine(r, section, x, y, x + kNgayRong, y, 1, solid ? 1 : 2);
    }
}

void VeTieudeTuan(report::Report &r, const QString &section, const QDate &first, const GridStyle &st, float x, float y)
{
    const float H = st.headHeight;
    float cx = x;
    // Moves cx on by the width just drawn, so the order of the calls below is the order of the
    // columns.
    const auto heading = [&](const QString &text, float w) {
        gridLabel(r, section, cx, y, w, H, text, st.headSize, true);
        cx += w;
        gridLine(r, section, cx, y, cx, y + H, 1);
    };
    heading(st.buoi, kBuoiRong);
    heading(st.tiet, kTietRong);
    for (int k = 0; k < 7; ++k)
        heading(modTKB::TieudeNgay(first.addDays(k)), kNgayRong);
    const float x2 = x + kLuoiRong, y2 = y + H;
    gridLine(r, section, x, y, x2, y, 2);
    gridLine(r, section, x2, y, x2, y2, 2);
    gridLine(r, section, x2, y2, x, y2, 2);
    gridLine(r, section, x, y2, x, y, 2);
}

} // namespace modInTKB
