/*
 * Prints a table with one row per chosen student, built in three steps. SetupReport reads the
 * settings, texts, column widths and students; ReportStart then lays out the page and creates the
 * labels; FetchData refills the same seven detail labels for one student per call. The order
 * matters, because the layout uses the widths and heights already read, and FetchData writes
 * through label pointers stored by the layout. The count line in the footer gets its text only
 * when the students run out.
 */
#include "theses/rptQDGiaodetaiLVDS.h"

#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/modGlobal.h"
#include "theses/rptQDGiaodetaiLV.h"

namespace {

const QString kArialDS = QStringLiteral("Arial");
// Column codes (also the codes of their caption texts), in the order of the widths.
const char *const kTopicColumns[7] = {"stt", "maso", "hovaten", "lop", "tendetai", "canbohuongdan", "ghichu"};
// Entry i - 1 goes with topicWidth(i), so this array, kTopicColumns and the cells filled in
// FetchData must keep the same order.
const int kTopicAlign[7] = {report::AlignCenter, report::AlignCenter, report::AlignLeft, report::AlignCenter,
                       report::AlignLeft,   report::AlignLeft,   report::AlignLeft};

// Widths are numbered from 1; a number outside the loaded list gives 0, so a short list yields a
// column without width.
float topicWidth(int i)
{
    return i >= 1 && i <= gDorongcot.count() ? float(gDorongcot[i]) : 0.0f;
}

} // namespace

rptQDGiaodetaiLVDS::rptQDGiaodetaiLVDS()
{
    reportCode = m_maBC;
}

void rptQDGiaodetaiLVDS::SetupReport(const QString &sMaSVs)
{
    const auto number = [this](const char *column) {
        return modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), m_maBC, QLatin1String(column)).toFloat();
    };
    m_rowHeight = number("RowHeight");
    m_headerHeight = number("HeaderHeight");
    LoadNoidungBC(m_maBC);
    // The routine also runs alone (the renderer): the widths are read here too.
    modGlobal::LoadDorongcot(m_maBC);
    m_suffix = gTiengViet ? QString() : QStringLiteral("EN");
    const bool dvCT = gConnection.scalar(QStringLiteral("SELECT DvCT FROM Baocao WHERE MaBC = ?"), {m_maBC}).toInt() != 0;
    m_coquan = dvCT ? (gTiengViet ? gDonviCQ : gDonviCQEN) : (gTiengViet ? gDonviKy : gDonviKyEN);
    // Students by class name, then order in the class; codes without a row are absent.
    m_students = modLuanvan::DetaiSinhvien(db::codelist::parse(sMaSVs));
    // One lookup per class: further students of a class reuse the stored name, and FetchData reads
    // only the map.
    for (const modLuanvan::Detai &d : std::as_const(m_students))
        if (!m_tenlop.contains(d.maL))
            m_tenlop.insert(d.maL, GetTenlop(d.maL));
    m_next = 0;
    m_counter = 0;
}

void rptQDGiaodetaiLVDS::ReportStart()
{
    SetupPage(*this, m_maBC);
    SetupRpt();
}

// Works downwards with y through the report header, then builds the caption row, the detail cells
// and the footer. SetupPage must have run, since W depends on the page.
void rptQDGiaodetaiLVDS::SetupRpt()
{
    const float W = PrintWidthOf(*this);
    float y = 0;
    BuildRptHeader(*this, m_maBC, y, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    y += 400;
    documentIdentity = {GetTruongBaocao(m_maBC, QStringLiteral("Tieude")).toUpper()};
    AddLabelReportHeader(*this, 0, y, W, 360, documentIdentity.first(), kArialDS, true, false, false, 14, report::AlignCenter,
                         report::AlignTop, QStringLiteral("TDBC1"));
    y += 360 + 50;
    AddLabelReportHeader(*this, 0, y, W, 360, QStringLiteral("(") + GetNoidungBC(QStringLiteral("banhanhkemtheo")) + QLatin1Char(' ') + m_coquan
                                                  + QLatin1Char(')'),
                         kArialDS, false, false, false, 10, report::AlignCenter, report::AlignTop, QStringLiteral("ND"));
    y += 360 + 100;
    // The extra heading is optional: with an empty text neither the label nor its height of 300 is
    // added.
    const QString extra = GetNoidungBC(QStringLiteral("tieudebosung"));
    if (!extra.isEmpty()) {
        AddLabelReportHeader(*this, 0, y, W, 300, extra, kArialDS, true, false, false, 12, report::AlignCenter, report::AlignTop,
                             QStringLiteral("TDBC3"));
        y += 300;
    }
    reportHeader().height = y;

    float total = 0;
    for (int i = 1; i <= 7; ++i)
        total += topicWidth(i);
    // The table is centred: with W = 10000 and widths adding up to 9000 it starts at 500.
    const float L = (W - total) / 2;
    float x = L;
    for (int i = 1; i <= 7; ++i) {
        // Cells draw their left line and only the seventh draws a right one, so neighbours do not
        // draw a shared line twice.
        AddLabelPageHeader(*this, x, 100, topicWidth(i), m_headerHeight, GetNoidungBC(QLatin1String(kTopicColumns[i - 1])), kArialDS, true, false, false,
                           10, report::AlignCenter, report::AlignMiddle, QStringLiteral("TDTAB"), i == 1 ? report::BorderThick : report::BorderThin,
                           i == 7 ? report::BorderThick : report::BorderNone, report::BorderThick, report::BorderThick);
        x += topicWidth(i);
    }
    pageHeader().height = m_headerHeight;
    x = L;
    for (int i = 1; i <= 7; ++i) {
        // Detail cells have no top line, because the caption row or the row above already closes
        // them. The pointers are kept for FetchData.
        m_cells[size_t(i - 1)] = AddLabelDetail(*this, x, 0, topicWidth(i), m_rowHeight, QString(), kArialDS, false, false, false, 10, kTopicAlign[i - 1],
                                                report::AlignMiddle, QStringLiteral("NDTAB"), i == 1 ? report::BorderThick : report::BorderThin,
                                                i == 7 ? report::BorderThick : report::BorderNone, report::BorderNone, report::BorderThin);
        x += topicWidth(i);
    }
    detail().height = m_rowHeight;
    m_count = AddLabelReportFooter(*this, 0, 100, W, 300, QString(), kArialDS, false, false, false, 10, report::AlignLeft, report::AlignTop,
                                   QStringLiteral("ND"));
    // Top 100, height 300 and a gap of 135 put the signers at 535, below the count line.
    float top = 100 + 300 + 135;
    BuildRptSignature(m_maBC, *this, top, GetNgayky(m_maBC), QStringLiteral("ReportFooter"));
    SetupRptHeader(*this, m_maBC, W);
    ClearHyperlinks(*this);
}

void rptQDGiaodetaiLVDS::ClearDetail()
{
    for (report::Label *l : m_cells)
        if (l)
            l->caption.clear();
}

// Delivers one student or ends the data. m_next is the index of the next student; the call that
// ends the data counts nothing, so m_counter stays the number of rows.
void rptQDGiaodetaiLVDS::FetchData(bool &eof)
{
    if (m_next >= int(m_students.size())) {
        // The number is final only now, so the footer text is set here and not in SetupRpt.
        if (m_count)
            m_count->caption = QString(9, QLatin1Char(' ')) + GetNoidungBC(QStringLiteral("danhsachco")) + QLatin1Char(' ')
                               + QString::number(m_counter) + QLatin1Char(' ') + GetNoidungBC(QStringLiteral("hocvien")) + QLatin1Char('.');
        eof = true;
        return;
    }
    const modLuanvan::Detai &d = m_students.at(m_next++);
    // The seventh cell gets no text below, so the note column stays empty.
    ClearDetail();
    ++m_counter;
    m_cells[0]->caption = QString::number(m_counter);
    m_cells[1]->caption = d.maso;
    m_cells[2]->caption = d.holot + QLatin1Char(' ') + d.ten;
    m_cells[3]->caption = m_tenlop.value(d.maL);
    m_cells[4]->caption = nameInReportLanguage(d.tenDetai, d.tenDetaiEN);
    m_cells[5]->caption = rptQDGiaodetaiLV::GetCanboHD(d);
    eof = false;
}
