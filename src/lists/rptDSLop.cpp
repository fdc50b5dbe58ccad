/*
 * Prints a list of students in a table whose columns are only known at run time. SetupReport must
 * come first: it fills the titles, loads all rows and resets the counters. ReportStart then builds
 * the headings and one set of detail cells, and FetchData refills those same cells for each
 * printed line, students first and blank rows after them. The requested columns, the heading
 * labels, the cells and the texts of a row are matched by index, so their order must stay the
 * same. MakeRptDSLop runs the setup for a ready request; ShowRptDSLop first makes the request from
 * named arguments.
 */
#include "lists/rptDSLop.h"

#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportSamples.h"
#include "shared/Globals.h"
#include "shared/Headings.h"
#include "shared/RecordText.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

#include <algorithm>

namespace {

const QString kMaBC = QStringLiteral("DSLOP");
// Column widths are kept in screen pixels of 15 twips.
constexpr float kTwipsPerPixel = 15;
const QString kCellFont = QStringLiteral("Arial");

// Reads a height from the report's row in Baocao. Text that is missing, not a number, zero or
// negative gives the fallback, so a stored "0" for RowHeight still prints rows of 300.
float heightSetting(const char *column, float fallback)
{
    bool ok = false;
    const float v = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBC, QLatin1String(column)).toFloat(&ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace

rptDSLop::rptDSLop()
{
    reportCode = kMaBC;
    reportHeader().height = 2000;
    pageHeader().height = 700;
    detail().height = 500;
    pageFooter().height = 0;
    reportFooter().height = 2760;
    using namespace report;
    const QString font = QStringLiteral("Times New Roman");
    lblTieude = AddLabelReportHeader(*this, 69, 1110, 10291, 454, {}, font, true, false, false, 14, AlignCenter, AlignMiddle,
                                     QStringLiteral("TDBC1"));
    lblLop = AddLabelReportHeader(*this, 75, 1545, 10290, 360, {}, font, true, false, false, 12, AlignCenter, AlignMiddle,
                                  QStringLiteral("TDBC2"));
    lblTieude->name = QStringLiteral("lblTieude");
    lblLop->name = QStringLiteral("lblLop");
    lblTieude->tag = lblLop->tag = QStringLiteral("tde");

    // The number column is the only one made in advance. Its width of 450 is where the first
    // requested column starts in TaoCot.
    lblSTT = AddLabelPageHeader(*this, 0, 0, 450, 600, QStringLiteral("Stt"), kCellFont, true, false, false, 10, AlignCenter, AlignMiddle,
                                QStringLiteral("TDTAB"), BorderThick, BorderNone, BorderThick, BorderThick);
    lblSTT->name = QStringLiteral("lblSTT");
    lblSTT->opaque = true;

    lblTT = AddLabelDetail(*this, 0, 0, 450, 300, {}, kCellFont, false, false, false, 10, AlignCenter, AlignMiddle, QStringLiteral("NDTAB"),
                           BorderThick, BorderNone, BorderThin, BorderNone);
    lblTT->name = QStringLiteral("lblTT");
}

void rptDSLop::SetupReport(const classlist::Request &request)
{
    reportCode = kMaBC;
    m_request = request;
    m_rowHeight = heightSetting("RowHeight", 300);
    m_headerHeight = heightSetting("HeaderHeight", 600);
    // The class list is printed with Vietnamese headings whatever the report's language.
    gTiengViet = true;
    lblTieude->caption = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBC, QStringLiteral("Tieude")).toUpper();
    // Scope 1 titles the list by major and scope 2 by course year, taken from the first three
    // characters of the class code; any other value is treated as a single class.
    switch (request.scope) {
    case 1:
        lblLop->caption = GetTieudeNganhHienthi(request.maL, ReportLanguage::Vietnamese);
        break;
    case 2:
        lblLop->caption = GetTenKhoahoc(request.maL.left(3));
        break;
    default:
        lblLop->caption = GetTieudeLopHienthi(request.maL, ReportLanguage::Vietnamese);
        break;
    }
    // The log entry quotes both captions, so it has to follow the code that sets them.
    modHethong::GhiNhatky(QStringLiteral("In DS lớp"), QString(), lblTieude->caption + QStringLiteral(" - ") + lblLop->caption);
    // Loaded here and not while printing, because TaoCot needs the texts of all rows to fit the
    // columns.
    m_rows = classlist::LoadRows(request);
    // A negative setting counts as 0, and the number of students in the database is the ceiling: a
    // setting of 5 with 1000 students gives 5 blank rows, with an empty table none.
    m_spareRows = std::min(std::max(gRowAdds, 0), gConnection.scalar(QStringLiteral("SELECT count(*) FROM Sinhvien")).toInt());
    m_next = m_spare = 0;
}

void rptDSLop::ReportStart()
{
    // The page is set up first because TaoCot takes the printable width from it.
    SetupPage(*this, kMaBC);
    TaoCot();
    documentIdentity = {lblLop->caption};
}

// Lays out the table in a fixed order: headings from left to right, then the shift to the centre,
// then the detail cells, which copy position, width and left border from the finished headings.
void rptDSLop::TaoCot()
{
    const float W = PrintWidthOf(*this);
    const float H = m_headerHeight, R = m_rowHeight;
    float top = 0;
    BuildRptHeader(*this, kMaBC, top, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    KeoTieudeRptHeader(*this, W);

    lblSTT->left = 0;
    lblSTT->height = H;
    // The column titles repeat at the top of every page; the given name
    // stands beside the family name without a line between them.
    m_heads.clear();
    // Running left edge of the next column. After the number column it is 450; a column of 100
    // pixels adds 100 * 15 = 1500, so the next starts at 1950. A negative width counts as 0.
    float left = lblSTT->width;
    for (const classlist::SetRow &c : std::as_const(m_request.columns)) {
        const bool givenName = c.fldName.compare(QLatin1String("Ten"), Qt::CaseInsensitive) == 0;
        report::Label *h = AddLabelPageHeader(*this, left, 0, float(std::max(c.wdth, 0)) * kTwipsPerPixel, H, c.tencot, kCellFont, true, false,
                                              false, 10, report::AlignCenter, report::AlignMiddle, QStringLiteral("TDTAB"),
                                              givenName ? report::BorderNone : report::BorderThin, report::BorderNone,
                                              report::BorderThick, report::BorderThick);
        h->opaque = true;
        h->backColor = Qt::white;
        left += h->width;
        m_heads << h;
    }
    pageHeader().height = 2 * R;
    (m_heads.isEmpty() ? lblSTT : m_heads.last())->borderRight = report::BorderThick;
    // A list too wide for the paper prints in parts, each with the number and
    // the columns up to the given name (code and name) first.
    keyColumns = -1;
    // Counts the visible columns up to the given name, starting at 1 for the number column. With
    // code, family name and given name all visible the result is 4; if the family name has width 0
    // it is 3. Only the first five columns are searched, and keyColumns stays -1 when the given
    // name is not among them.
    int shown = 1;
    for (int k = 0; k < m_heads.size() && k < 5; ++k) {
        shown += m_heads.at(k)->width > 0 ? 1 : 0;
        if (m_request.columns.at(k).fldName.compare(QLatin1String("Ten"), Qt::CaseInsensitive) == 0)
            keyColumns = shown;
    }
    // The table stands centred on the printable width.
    const float offset = (W - left) / 2;
    // With a printable width of 11000 and a table of 9000 each heading moves right by 1000. The
    // number heading moves too, which is why lblTT takes its position only after this loop.
    for (int i = 0; i < pageHeader().count(); ++i)
        if (auto *l = dynamic_cast<report::Label *>(pageHeader().at(i)))
            l->left += offset;

    lblTT->left = lblSTT->left;
    lblTT->width = lblSTT->width;
    lblTT->height = R;
    m_cells.clear();
    for (int k = 0; k < m_heads.size(); ++k) {
        const classlist::SetRow &c = m_request.columns.at(k);
        const report::Label *h = m_heads.at(k);
        // Alignment codes of the column set: 0 is left, 1 is right, anything else is centred.
        const int align = c.algn == 0 ? report::AlignLeft : c.algn == 1 ? report::AlignRight : report::AlignCenter;
        report::Label *d = AddLabelDetail(*this, h->left, 0, h->width, R, {}, kCellFont, false, false, false, 10, align, report::AlignMiddle,
                                          QStringLiteral("NDTAB"), h->borderLeft, report::BorderNone, report::BorderThin);
        // A cell keeps its value on one line: it shrinks, then ends with "…".
        d->wordWrap = false;
        // The column is fitted to what it prints (a table too wide for the paper prints in parts).
        QStringList values;
        // A row with fewer texts than columns yields an empty string here. Repeats are then
        // removed, so the texts A, B, A leave two lines to measure.
        for (const QStringList &row : std::as_const(m_rows))
            values << row.value(k);
        values.removeDuplicates();
        d->values = values.join(QLatin1Char('\n'));
        m_cells << d;
    }
    (m_cells.isEmpty() ? lblTT : m_cells.last())->borderRight = report::BorderThick;
    // The band is as high as its cells, so the rows join without a gap.
    detail().height = R;

    float signTop = 135;
    BuildRptSignature(kMaBC, *this, signTop, GetNgayky(kMaBC), QStringLiteral("ReportFooter"));
    SetupRptHeader(*this, kMaBC, W);
    ClearHyperlinks(*this);
}

// The labels are reused from line to line; without this a blank row would repeat the last student.
void rptDSLop::XoaDong()
{
    lblTT->caption.clear();
    for (report::Label *l : std::as_const(m_cells))
        l->caption.clear();
}

void rptDSLop::FetchData(bool &eof)
{
    // m_next is raised before it is printed, so numbering starts at 1 and m_next also equals the
    // students done. eof false tells the caller that the labels hold a line to print.
    if (m_next < m_rows.size()) {
        const QStringList &texts = m_rows.at(m_next);
        ++m_next;
        lblTT->caption = QString::number(m_next);
        for (int k = 0; k < m_cells.size(); ++k)
            m_cells[k]->caption = texts.value(k);
        eof = false;
        return;
    }
    // Reached only once the students are used up. With 30 students and 5 blank rows, calls 31 to
    // 35 give blank lines and call 36 ends the report.
    if (m_spare < m_spareRows) {
        XoaDong();
        ++m_spare;
        eof = false;
        return;
    }
    eof = true;
}

void rptDSLop::ReportEnd()
{
    // The texts are released after printing, so studentRows() tells the number of students only
    // between SetupReport and this point.
    m_rows.clear();
}

report::PreparedReport MakeRptDSLop(const classlist::Request &request)
{
    auto r = std::make_shared<rptDSLop>();
    gBaocao = r;
    r->SetupReport(request);
    return {r, QStringLiteral("Danh sách ") + GetTenlop(request.maL)};
}

report::PreparedReport ShowRptDSLop(const report::ReportArgs &args)
{
    classlist::Request request;
    // Without a class argument the class in gKeyLSH is printed.
    request.maL = args.value(QStringLiteral("MaL"), gKeyLSH).trimmed();
    // A missing or non-numeric scope becomes 0, the single class; values outside the range are
    // pulled to its ends, so 7 becomes 2.
    request.scope = std::clamp(args.value(QStringLiteral("Intheo")).toInt(), 0, 2);
    // Tatca=1: every column of the set, as the renderer's widest sample prints it.
    request.columns = args.value(QStringLiteral("Tatca")) == QLatin1String("1") ? classlist::LoadSet() : classlist::PrintedColumns();
    return MakeRptDSLop(request);
}

namespace {

// The largest class, in each of the three scopes (the class, its major in its
// course year, its whole course year), and with every column of the set.
QVector<report::ReportSample> classListSamples()
{
    using namespace report::samples;
    // Classes of equal size are ordered by code, so the same data gives the same sample. Without
    // students that have a class there are no samples at all.
    const QString maL = pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaL IS NOT NULL GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    if (maL.isEmpty())
        return {};
    QVector<report::ReportSample> out;
    for (const char *scope : {"0", "1", "2"})
        out << sample(QStringLiteral("largest class, scope ") + QLatin1String(scope),
                      {{QStringLiteral("MaL"), maL}, {QStringLiteral("Intheo"), QLatin1String(scope)}});
    out << sample(QStringLiteral("largest class, every column"), {{QStringLiteral("MaL"), maL}, {QStringLiteral("Tatca"), QStringLiteral("1")}});
    return out;
}

// The initialiser runs at program start for its side effect of registering the routine; the
// constant itself carries no information.
[[maybe_unused]] const bool kClassListRegistered = [] {
    report::registerShowRoutine(QStringLiteral("ShowRptDSLop"), QStringLiteral("BC_DSLOP"), ShowRptDSLop, classListSamples);
    return true;
}();

} // namespace
