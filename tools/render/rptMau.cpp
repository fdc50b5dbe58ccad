/*
 * Prints the rows of Baocao as a numbered three-column table, a small report for the render tool
 * to run. MakeRptMau loads the column widths and calls SetupReport, which makes the title labels
 * and opens the query. ReportStart then places the titles and builds the heading and detail cells,
 * and FetchData refills those same cells for each printed row. The order matters, as each step
 * uses what the one before left in the members and in gDorongcot.
 */
#include "rptMau.h"

#include "reports/ReportBuilders.h"
#include "reports/ReportSamples.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "shared/Globals.h"
#include "shared/modGlobal.h"

namespace {
const QString kMaBC = QStringLiteral("MAU");

// Reads a height from this report's own Baocao row. A value that is missing or no number gives 0.
float heightOf(const char *column)
{
    return modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBC, QLatin1String(column))
        .toFloat();
}

// Column texts and default widths; the widths of a workstation come from gDorongcot.
struct Column {
    // The key under which GetNoidungBC finds the heading, not the heading itself.
    const char *text;
    int alignment;
};
// The order is shared with the widths in gDorongcot and with the cell indexes 0 to 2 in FetchData,
// so a column added or moved here must change there too.
constexpr Column kColumns[] = {{"stt", report::AlignCenter}, {"mabc", report::AlignLeft}, {"tenbc", report::AlignLeft}};
} // namespace

void rptMau::SetupReport(const QString &tieude2)
{
    reportCode = kMaBC;
    // Comes before the GetNoidungBC calls here and in ReportStart, which name a text but no
    // report.
    LoadNoidungBC(kMaBC);
    m_rowHeight = heightOf("RowHeight");
    m_headerHeight = heightOf("HeaderHeight");

    // A provisional height; ReportStart sets the final one once the titles are placed.
    reportHeader().height = 2000;
    lblTieude1 = reportHeader().addLabel();
    lblTieude1->name = QStringLiteral("lblTieude1");
    lblTieude2 = reportHeader().addLabel();
    lblTieude2->name = QStringLiteral("lblTieude2");
    for (report::Label *l : {lblTieude1, lblTieude2}) {
        l->tag = QStringLiteral("tde");
        l->alignment = report::AlignCenter;
        l->verticalAlignment = report::AlignMiddle;
        l->bold = true;
    }
    lblTieude1->formatKey = QStringLiteral("TDBC1");
    lblTieude1->fontSize = 14;
    lblTieude1->caption = GetNoidungBC(QStringLiteral("tieude"));
    lblTieude2->formatKey = QStringLiteral("TDBC2");
    lblTieude2->caption = tieude2;

    // Stays open in m_rows for FetchData, which reads the two columns by position.
    m_rows = gConnection.query(QStringLiteral("SELECT MaBC, TenBC FROM Baocao ORDER BY MaBC"));
}

void rptMau::ReportStart()
{
    SetupPage(*this, kMaBC);
    const float W = PrintWidthOf(*this);
    float top = 0;
    BuildRptHeader(*this, kMaBC, top, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    // The titles hang below the point held in top after the header is built. With top at 1000 the
    // first is at 1250, the second at 1700 and the header ends at 2150, or at 1850 when the second
    // title is empty and takes no height.
    lblTieude1->top = top + 250;
    lblTieude1->height = 450;
    lblTieude2->top = lblTieude1->top + 450;
    lblTieude2->height = lblTieude2->caption.isEmpty() ? 0 : 300;
    reportHeader().height = lblTieude2->top + lblTieude2->height + 150;
    KeoTieudeRptHeader(*this, W);

    // Heading row in the page header (repeated on every page) and one row of cells in the detail.
    QVector<float> widths;
    float total = 0;
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        // gDorongcot counts from 1, the columns here from 0. A column without a stored width gets
        // 0.
        const float w = i < gDorongcot.count() ? float(gDorongcot[i + 1]) : 0;
        widths << w;
        total += w;
    }
    // Centres the table: a print width of 10000 and columns of 9000 in total start at 500.
    float x = (W - total) / 2;
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        const float w = widths.at(i);
        const bool first = i == 0;
        const bool last = i == int(std::size(kColumns)) - 1;
        AddLabelPageHeader(*this, x, 0, w, m_headerHeight, GetNoidungBC(QLatin1String(kColumns[i].text)),
                           QStringLiteral("Arial"), true, false, false, 10, report::AlignCenter, report::AlignMiddle,
                           QStringLiteral("TDTAB"), first ? 7 : 1, last ? 7 : 1, 7, 7);
        // Uses the same x and w as the heading above, so the columns line up. The label is kept
        // because FetchData writes its captions into it.
        m_cells << AddLabelDetail(*this, x, 0, w, m_rowHeight, QString(), QStringLiteral("Arial"), false, false,
                                  false, 10, kColumns[i].alignment, report::AlignMiddle, QStringLiteral("NDTAB"),
                                  first ? 7 : 1, last ? 7 : 1, 0, 1);
        x += w;
    }
    pageHeader().height = m_headerHeight;
    detail().height = m_rowHeight;

    float footerTop = 200;
    BuildRptSignature(kMaBC, *this, footerTop, GetNgayky(kMaBC), QStringLiteral("ReportFooter"));
    SetupRptHeader(*this, kMaBC, W);
    ClearHyperlinks(*this);
}

// Each call fills the cells for one row, or sets eof when none is left. With 10 reports and
// gRowAdds at 3, calls 1 to 10 give data, 11 to 13 blank rows and the 14th ends the report.
void rptMau::FetchData(bool &eof)
{
    if (report::nextRow(m_rows, m_started)) {
        ++m_stt;
        m_cells.at(0)->caption = QString::number(m_stt);
        m_cells.at(1)->caption = m_rows.value(0).toString();
        m_cells.at(2)->caption = m_rows.value(1).toString();
        eof = false;
        return;
    }
    // The data has run out: the blank rows to fill in by hand follow.
    if (m_blankRows < gRowAdds) {
        ++m_blankRows;
        // The cells still hold the last data row, so all are cleared, the number too.
        for (report::Label *c : std::as_const(m_cells))
            c->caption.clear();
        eof = false;
        return;
    }
    eof = true;
}

report::PreparedReport MakeRptMau(const report::ReportArgs &args)
{
    // The widths must be in gDorongcot before ReportStart reads them.
    modGlobal::LoadDorongcot(kMaBC);
    auto r = std::make_shared<rptMau>();
    // The global shares ownership with the returned report, which therefore lives on until gBaocao
    // is set to something else.
    gBaocao = r;
    // Without a Tieude2 argument the second title is empty and ReportStart gives it no height.
    r->SetupReport(args.value(QStringLiteral("Tieude2")));
    return {r, QStringLiteral("Danh sách báo cáo")};
}

void registerRptMau()
{
    using report::samples::sample;
    // The sample function runs when samples are asked for, not at registration, so this can be
    // called before the database is open. An empty list makes the run say there is nothing to
    // sample, without an error.
    report::registerShowRoutine(QStringLiteral("ShowRptMau"), QStringLiteral("BC_MAU"), MakeRptMau, [] {
        // Only a database that holds the sample's settings row and right prints it.
        if (report::samples::pick(QStringLiteral("SELECT MaBC FROM Baocao WHERE MaBC = ?"), {kMaBC}).isEmpty())
            return QVector<report::ReportSample>();
        return QVector<report::ReportSample>{sample(QStringLiteral("long title"),
                                                    {{QStringLiteral("Tieude2"), QStringLiteral("Các báo cáo của phòng đào tạo, "
                                                                                                "khảo thí và bảo đảm chất lượng giáo dục")}})};
    });
    // The grid print over the fixture list, two pages long.
    report::registerReportSamples(QStringLiteral("ShowRptPrint"), [] {
        // The run sets gTieude1 as a global before the report is made and passes all three
        // arguments to the routine.
        return QVector<report::ReportSample>{
            sample(QStringLiteral("fixture list"), {{QStringLiteral("form"), QStringLiteral("demoDanhsach")},
                                                    {QStringLiteral("rows"), QStringLiteral("60")},
                                                    {QStringLiteral("gTieude1"), QStringLiteral("DANH SÁCH SINH VIÊN")}})};
    });
}
