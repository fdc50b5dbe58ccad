/*
 * Draws the committee decision page of a student and, when the latest defence attempt has members,
 * a member table starting on the next page. Prepare loads the heights, column widths and attempts
 * that VeQuyetdinh uses, so it must run first. VeQuyetdinh hands the attempt's number and date to
 * the base class's page drawing and continues below it in the same detail section. Positions there
 * are one running Y, and page breaks, repeated headings and unsplit blocks are marks set on it.
 */
#include "theses/rptQDHoidongCLV.h"

#include "reports/ReportBuilders.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "transcripts/TranscriptFlow.h"

namespace {

const QString kArialHD = QStringLiteral("Arial");
constexpr int kColumns = 5;

float memberColumnWidth(int column)
{
    return column >= 1 && column <= gDorongcot.count() ? float(gDorongcot[column]) : 0.0f;
}

} // namespace

rptQDHoidongCLV::rptQDHoidongCLV() : rptQDGiaodetaiLV(QStringLiteral("QDHDCLV")) {}

void rptQDHoidongCLV::Prepare(const QStringList &maSVs)
{
    // A height that is not a number, or is zero or negative, falls back to 700, so rows keep a
    // usable height.
    const auto height = [this](const char *column) {
        bool ok = false;
        const float h = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), m_maBC, QLatin1String(column)).toFloat(&ok);
        return ok && h > 0 ? h : 700.0f;
    };
    m_rowHeight = height("RowHeight");
    m_headerHeight = height("HeaderHeight");
    m_suffix = gTiengViet ? QString() : QStringLiteral("EN");
    modGlobal::LoadDorongcot(m_maBC);
    // GetCotCuoi reads the widths just loaded, so it has to follow LoadDorongcot.
    m_cotCuoi = GetCotCuoi();
    m_dot = modLuanvan::DotbaoveCuoi(maSVs);
}

// The code is upper-cased for the lookup. An unknown student gives a default-built attempt, whose
// empty member list makes VeQuyetdinh stop after the decision page.
modLuanvan::Dotbaove rptQDHoidongCLV::dotbaove(const QString &maSV) const
{
    return m_dot.value(maSV.toUpper());
}

// Taking an attempt, this function and GetNgayQD hide the base class's functions of the same
// names, which take a topic record.
QString rptQDHoidongCLV::GetSoQD(const modLuanvan::Dotbaove &dot)
{
    return SoQD(dot.baove.qdHoidong);
}

QString rptQDHoidongCLV::GetNgayQD(const modLuanvan::Dotbaove &dot)
{
    return modLuanvan::NgayText(dot.baove.ngayQDHoidong);
}

// Fills the number and date marks of the text. Without a decision number, a filler built from ". "
// takes its place.
QString rptQDHoidongCLV::GetBanhanhKemtheo(const modLuanvan::Dotbaove &dot)
{
    QString t = GetNoidungBC(QStringLiteral("banhanhkemtheo"));
    const QString number = dot.baove.qdHoidong.isEmpty() ? LapKytu(9, QStringLiteral(". ")) : dot.baove.qdHoidong;
    t.replace(QStringLiteral("<so>"), number);
    const QString date = GetNgayQD(dot);
    t.replace(QStringLiteral("<ngay>"), gTiengViet ? FormatNgayVN(date) : FormatNgayEN(date));
    return t;
}

int rptQDHoidongCLV::GetCotCuoi()
{
    return transcripts::TimCotCuoi(gDorongcot, kColumns, 3);
}

// Returns the Y below what was drawn: the end of the decision without members, otherwise the end
// of the closing line.
float rptQDHoidongCLV::VeQuyetdinh(const modLuanvan::Detai &sv, float top)
{
    const modLuanvan::Dotbaove dot = dotbaove(sv.maSV);
    // Without a committee the decision names no member list and none follows it.
    const bool members = !dot.thanhvien.isEmpty();
    const float decisionEnd =
        VeTrangQuyetdinh(sv, top, GetSoQD(dot), GetNgayQD(dot),
                         members ? QString(9, QLatin1Char(' ')) + GetNoidungBC(QStringLiteral("dsthanhvien")) : QString());
    if (!members)
        return decisionEnd;

    // The member list starts on the page after the decision; its heading
    // stays with the table's first row and repeats over rows on later pages.
    const float W = m_W;
    float y = decisionEnd;
    // The break and the new document are set at the same Y, before anything of the list is drawn
    // there, so the whole annex falls under them.
    detail().newPageAt(y);
    // The member list is an annex of its own, on its own pages.
    detail().startDocument(y, studentIdentity(sv));
    const float listTop = y;
    float total = 0;
    for (int c = 1; c <= kColumns; ++c)
        total += memberColumnWidth(c);
    const float left = (W - total) / 2;

    AddLabelDetail(*this, 0, y, W, 360, GetNoidungBC(QStringLiteral("dshoidong")).toUpper(), kArialHD, true, false, false, 14,
                   report::AlignCenter, report::AlignTop, QStringLiteral("TDBC1"));
    y += 450;
    AddLabelDetail(*this, 0, y, W, 650, QStringLiteral("(") + GetBanhanhKemtheo(dot) + QLatin1Char(' ') + m_coquan + QLatin1Char(')'), kArialHD,
                   false, false, false, 10, report::AlignCenter, report::AlignTop, QStringLiteral("ND"));
    y += 650 + 200;

    // Columns 1 and 2 have no right border; of 3 to 5 the last shown one has.
    const auto rightBorder = [this](int c) { return c >= 3 ? transcripts::CoCotCuoi(m_cotCuoi, c) : 0; };
    const QString headings[kColumns] = {GetNoidungBC(QStringLiteral("stt")), GetNoidungBC(QStringLiteral("hovaten")),
                                        GetNoidungBC(QStringLiteral("coquan")), GetNoidungBC(QStringLiteral("chuctrach")),
                                        GetNoidungBC(QStringLiteral("ghichu"))};
    float x = left;
    for (int c = 1; c <= kColumns; ++c) {
        // No bottom line here, since the top line of the first row closes the heading.
        AddLabelDetail(*this, x, y, memberColumnWidth(c), m_headerHeight, headings[c - 1], kArialHD, true, false, false, 10, report::AlignCenter,
                       report::AlignMiddle, QStringLiteral("TDTAB"), 1, rightBorder(c), 1, 0);
        x += memberColumnWidth(c);
    }
    const float headerTop = y;
    y += m_headerHeight;
    // y is now the foot of the heading row. With both heights at 700 the block runs 450 + 850 +
    // 700 + 700 = 2700 from listTop, so title and headings are not left alone at the foot of a
    // page.
    detail().keepTogether(listTop, y + m_rowHeight);

    const int n = int(dot.thanhvien.size());
    // Ends up as the top of the last row; the list is not empty here, so the loop sets it at least
    // once.
    float lastRow = y;
    for (int k = 1; k <= n; ++k) {
        lastRow = y;
        const modLuanvan::ThanhvienHD &m = dot.thanhvien.at(k - 1);
        const QString cells[kColumns] = {QString::number(k), modGlobal::GetTenGV(m.maGV), m.coquancongtac,
                                         nameInReportLanguage(m.chuctrach, m.chuctrachEN), QString()};
        x = left;
        for (int c = 1; c <= kColumns; ++c) {
            AddLabelDetail(*this, x, y, memberColumnWidth(c), m_rowHeight, cells[c - 1], kArialHD, false, false, false, 10,
                           c == 1 ? report::AlignCenter : report::AlignLeft, report::AlignMiddle, QStringLiteral("NDTAB"), 1,
                           rightBorder(c), 1, 1);
            x += memberColumnWidth(c);
        }
        y += m_rowHeight;
    }
    // The range ends at the foot of the last row, before the gap is added to y, so the closing
    // line lies outside it.
    detail().repeatHeading(headerTop, headerTop + m_headerHeight, y);
    y += 200;
    // The closing line starts at the table's left edge and ends at the right margin.
    AddLabelDetail(*this, left, y, W - left, 400,
                   QString(9, QLatin1Char(' ')) + GetNoidungBC(QStringLiteral("hoidonggom")) + QLatin1Char(' ') + QString::number(n)
                       + QLatin1Char(' ') + GetNoidungBC(QStringLiteral("thanhvien")) + QLatin1Char('.'),
                   kArialHD, false, false, false, 10, report::AlignLeft, report::AlignTop, QStringLiteral("ND"));
    y += 400;
    // The count closes the list: it stays with its last row.
    detail().keepTogether(lastRow, y);
    return y;
}
