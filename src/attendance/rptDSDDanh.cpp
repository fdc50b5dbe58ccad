/*
 * Lays out and fills a printable roll-call table for one course section. The constructor creates
 * the fixed titles and headings, SetupReport gives them their texts and opens the student query,
 * and ReportStart sets positions and adds the sub-headings and detail cells. FetchData then
 * refills that single set of cells for each printed row. SetupReport has to run before
 * ReportStart, which uses the heights and the title it leaves behind. A static initializer at the
 * end registers the report and its default column widths.
 */
#include "attendance/rptDSDDanh.h"

#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportSamples.h"
#include "reports/ReportText.h"
#include "reports/ShowReport.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/Headings.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "startup/seed/SeedHooks.h"
#include "startup/seed/modSeed.h"

#include <algorithm>

namespace {

// The key under which this sheet's settings, texts, column widths and signature date are looked
// up.
const QString kMaBC = QStringLiteral("DSDDA");

// Widths of a new installation (twips): the table fits landscape A4.
const modSeed::ColumnSeed kColumns[] = {
    {"stt", "Số thứ tự", 500, 1},       {"maso", "Mã số", 1300, 2},       {"holot", "Họ lót", 2000, 3},
    {"ten", "Tên", 900, 4},             {"ngaysinh", "Ngày sinh", 1200, 5}, {"lop", "Lớp", 1200, 6},
    {"diemdanh", "Lần điểm danh", 600, 7}, {"tong", "Tổng", 600, 8},       {"ghichu", "Ghi chú", 1000, 9},
};

// Returns the label without a caption, which SetupReport fills in later. The section keeps the
// label; the returned pointer only refers to it.
report::Label *titleLine(report::Section &s, const char *name, float top, float height, const char *key)
{
    report::Label *l = s.addLabel();
    l->name = QLatin1String(name);
    l->tag = QStringLiteral("tde");
    l->formatKey = QLatin1String(key);
    l->top = top;
    l->height = height;
    l->fontName = QStringLiteral("Times New Roman");
    l->fontSize = 12;
    l->bold = true;
    l->alignment = report::AlignCenter;
    l->verticalAlignment = report::AlignMiddle;
    return l;
}

// The borders are given side by side because neighbouring headings share a line: each draws its
// left edge, and only the last one also draws its right.
report::Label *heading(report::Section &s, const char *name, int left, int right, int top, int bottom)
{
    report::Label *l = s.addLabel();
    l->name = QLatin1String(name);
    l->formatKey = QStringLiteral("TDTAB");
    l->bold = true;
    l->fontSize = 9;
    l->opaque = true;
    l->alignment = report::AlignCenter;
    l->verticalAlignment = report::AlignMiddle;
    l->borderLeft = left;
    l->borderRight = right;
    l->borderTop = top;
    l->borderBottom = bottom;
    return l;
}

// Empty or non-numeric text, zero and negative values all give the fallback, so a row can't
// collapse to no height. A stored "360" gives 360, a stored "0" gives 300 with the fallback used
// here.
float heightSetting(const char *column, float fallback)
{
    bool ok = false;
    const float v = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBC, QLatin1String(column))
                        .toFloat(&ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace

rptDSDDanh::rptDSDDanh()
{
    reportCode = kMaBC;
    reportHeader().height = 2350;
    // The page header and detail heights are only starting values. SetupRpt replaces them with two
    // heading heights and one row height, 600 and 300 when nothing is configured.
    pageHeader().height = 1050;
    detail().height = 0;
    pageFooter().height = 0;
    reportFooter().height = 2600;
    lblTieude1 = titleLine(reportHeader(), "lblTieude1", 1110, 450, "TDBC1");
    lblTieude1->fontSize = 14;
    lblTieude2 = titleLine(reportHeader(), "lblTieude2", 1545, 360, "TDBC2");
    lblTieude3 = titleLine(reportHeader(), "lblTieude3", 1890, 360, "TDBC3");
    report::Section &ph = pageHeader();
    using report::BorderNone;
    using report::BorderThick;
    using report::BorderThin;
    // Thick lines form the outer frame and thin ones part the columns. lblCaclan and lblTongket
    // have no bottom line because the sub-headings under them draw that edge as their top border.
    lblSTT = heading(ph, "lblSTT", BorderThick, BorderNone, BorderThick, BorderThick);
    lblMaSV = heading(ph, "lblMaSV", BorderThin, BorderNone, BorderThick, BorderThick);
    lblHoten = heading(ph, "lblHoten", BorderThin, BorderNone, BorderThick, BorderThick);
    lblNgaysinh = heading(ph, "lblNgaysinh", BorderThin, BorderNone, BorderThick, BorderThick);
    lblLop = heading(ph, "lblLop", BorderThin, BorderNone, BorderThick, BorderThick);
    lblCaclan = heading(ph, "lblCaclan", BorderThin, BorderNone, BorderThick, BorderNone);
    lblTongket = heading(ph, "lblTongket", BorderThin, BorderNone, BorderThick, BorderNone);
    lblGhichu = heading(ph, "lblGhichu", BorderThin, BorderThick, BorderThick, BorderThick);
}

// Reads the global gDorongcot at the moment of the call, so this report's widths must be loaded by
// then. The global is counted from 1 and kColumns from 0: with seven widths loaded, columns 8 and
// 9 fall back to 600 and 1000.
QVector<float> rptDSDDanh::columnWidths()
{
    QVector<float> w;
    for (int i = 1; i <= 9; ++i)
        w << (i <= gDorongcot.count() ? float(gDorongcot[i]) : float(kColumns[i - 1].dorong));
    return w;
}

void rptDSDDanh::SeedColumns(db::Connection &c)
{
    modSeed::ThemDorongcot(c, "DSDDA", kColumns);
}

void rptDSDDanh::SetupReport(const QString &maLHP)
{
    reportCode = kMaBC;
    m_maLHP = maLHP;
    m_rowHeight = heightSetting("RowHeight", 300);
    m_headerHeight = heightSetting("HeaderHeight", 300);
    // The report's texts are loaded before the GetNoidungBC calls below and in SetupRpt ask for
    // them.
    LoadNoidungBC(kMaBC);
    lblTieude1->caption = GetTruongBaocao(kMaBC, QStringLiteral("Tieude")).toUpper();
    lblTieude2->caption = modGlobal::GetTieudeLHP(maLHP).toUpper();
    // A section without a teacher prints no teacher rather than failing.
    const bool hasTeacher = !modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), maLHP,
                                                      QStringLiteral("MaGV"))
                                 .isEmpty();
    lblTieude3->caption = hasTeacher ? modGlobal::GetTieudeLHPGV(maLHP).toUpper() : QString();
    // Keys and labels are paired by position, so a new heading needs an entry at the same place in
    // both lists and a higher loop limit.
    const QStringList keys{QStringLiteral("stt"), QStringLiteral("maso"), QStringLiteral("hovaten"), QStringLiteral("ngaysinh"),
                           QStringLiteral("lop"), QStringLiteral("caclandiemdanh"), QStringLiteral("tong"),
                           QStringLiteral("ghichu")};
    report::Label *const heads[] = {lblSTT, lblMaSV, lblHoten, lblNgaysinh, lblLop, lblCaclan, lblTongket, lblGhichu};
    for (int i = 0; i < 8; ++i)
        heads[i]->caption = GetNoidungBC(keys.at(i));
    // The log entry uses the section title, so it must come after that caption is set. It is
    // written once per SetupReport call, not per page.
    modHethong::GhiNhatky(QStringLiteral("In DS điểm danh"), QString(), lblTieude2->caption);
    // FetchData reads these columns by number, so their order must not change on one side alone.
    // The left join keeps students without a home class, whose class cell stays empty.
    m_students = gConnection.query(
        QStringLiteral("SELECT A.Maso, A.Holot, A.Ten, A.Ngaysinh, L.Tenlop FROM Sinhvien A JOIN SinhvienLopHP B ON A.MaSV = B.MaSV "
                       "LEFT JOIN Lop L ON A.MaL = L.MaL WHERE B.MaLHP = ? ORDER BY B.TT NULLS FIRST, A.MaSV"),
        {maLHP});
    // A negative setting counts as 0, and the number of blank rows never exceeds the number of
    // stored students: a setting of 5 with 3 students in the table gives 3.
    m_spareRows = std::min(std::max(gRowAdds, 0), gConnection.scalar(QStringLiteral("SELECT count(*) FROM Sinhvien")).toInt());
    // The counters and the started flag go back to their first state together with the new query,
    // so that FetchData begins at the first student.
    m_row = m_spare = 0;
    m_started = false;
}

void rptDSDDanh::ReportStart()
{
    // The page is set up first because SetupRpt takes the print width from the report and centres
    // the table on it.
    SetupPage(*this, kMaBC);
    SetupRpt();
    documentIdentity = {lblTieude2->caption};
}

// Works from left to right in the header, shifts the header to the centre, then builds the detail
// cells from the shifted position. Each call adds labels to the sections, so a report object
// should be laid out once.
void rptDSDDanh::SetupRpt()
{
    const float P = PrintWidthOf(*this);
    const float H = m_headerHeight, R = m_rowHeight;
    const int n = kLanDiemdanh;
    float top = 0;
    BuildRptHeader(*this, kMaBC, top, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    KeoTieudeRptHeader(*this, P);

    // The layout scales a table wider than the paper to the print width.
    const QVector<float> w = columnWidths();

    struct Place {
        report::Label *label;
        float width;
        float height;
    };
    // Headings without sub-headings are two lines high; the two group headings take one line and
    // leave the second free. The name heading covers two columns. With the default widths the
    // table measures 15300, of which the ten roll-call columns take 6000.
    const Place first[] = {{lblSTT, w[0], 2 * H},         {lblMaSV, w[1], 2 * H},       {lblHoten, w[2] + w[3], 2 * H},
                           {lblNgaysinh, w[4], 2 * H},    {lblLop, w[5], 2 * H},        {lblCaclan, float(n) * w[6], H},
                           {lblTongket, 2 * w[7], H},     {lblGhichu, w[8], 2 * H}};
    float left = 0;
    for (const Place &p : first) {
        p.label->left = left;
        p.label->top = 0;
        p.label->width = p.width;
        p.label->height = p.height;
        left += p.width;
    }

    m_subHeads.clear();
    // The second line starts under lblCaclan, at 7100 with the default widths. Ten columns of 600
    // and two of 600 end at 14300, exactly where lblGhichu begins.
    float x = lblCaclan->left;
    for (int i = 1; i <= n + 2; ++i) {
        report::Label *c = pageHeader().addLabel();
        c->width = i <= n ? w[6] : w[7];
        c->height = H;
        c->left = x;
        c->top = H;
        c->bold = true;
        c->fontSize = 8;
        c->formatKey = QStringLiteral("TDTAB");
        c->caption = QStringLiteral("_/_");
        c->opaque = true;
        c->backColor = Qt::white;
        c->alignment = report::AlignCenter;
        c->verticalAlignment = report::AlignMiddle;
        c->borderTop = report::BorderThin;
        c->borderLeft = report::BorderThin;
        c->borderRight = report::BorderNone;
        c->borderBottom = report::BorderThick;
        x += c->width;
        m_subHeads << c;
    }
    // Counted from 0, entries n and n + 1 are the two total columns, so their real headings
    // replace the "_/_" set in the loop.
    m_subHeads[n]->caption = GetNoidungBC(QStringLiteral("vangmat"));
    m_subHeads[n + 1]->caption = GetNoidungBC(QStringLiteral("comat"));
    // The table stands centred on the print width.
    const float offset = (P - (lblGhichu->left + lblGhichu->width - lblSTT->left)) / 2;
    // This must run after the sub-headings are added, so that they move along with the main
    // headings. A print width of 15700 and a table of 15300 shift everything by 200; a table wider
    // than the print width gives a negative shift.
    for (int i = 0; i < pageHeader().count(); ++i)
        if (auto *l = dynamic_cast<report::Label *>(pageHeader().at(i)))
            l->left += offset;
    pageHeader().height = 2 * H;

    struct Cell {
        float width;
        int align;
        int leftBorder;
    };
    // Cells stand in print order: six for the student, ten for the roll calls, two totals and the
    // note, 19 in all. FetchData fills indexes 0 to 5. The given name has no left border, so both
    // name cells look like one column under their shared heading.
    QVector<Cell> cells{{w[0], report::AlignCenter, report::BorderThick}, {w[1], report::AlignCenter, report::BorderThin},
                        {w[2], report::AlignLeft, report::BorderThin},    {w[3], report::AlignLeft, report::BorderNone},
                        {w[4], report::AlignCenter, report::BorderThin},  {w[5], report::AlignCenter, report::BorderThin}};
    for (int i = 0; i < n; ++i)
        cells.append({w[6], report::AlignCenter, report::BorderThin});
    cells.append({w[7], report::AlignCenter, report::BorderThin});
    cells.append({w[7], report::AlignCenter, report::BorderThin});
    cells.append({w[8], report::AlignCenter, report::BorderThin});
    m_cells.clear();
    // Starting from the already shifted lblSTT keeps the detail columns in line with their
    // headings.
    x = lblSTT->left;
    for (const Cell &c : cells) {
        report::Label *l = detail().addLabel();
        l->left = x;
        l->top = 0;
        l->width = c.width;
        l->height = R;
        l->formatKey = QStringLiteral("NDTAB");
        l->fontSize = 9;
        l->alignment = c.align;
        l->verticalAlignment = report::AlignMiddle;
        l->borderLeft = c.leftBorder;
        l->borderBottom = report::BorderThin;
        x += c.width;
        m_cells << l;
    }
    // Every other cell is closed by its neighbour's left border; the last one needs its own right
    // border to finish the frame.
    m_cells.last()->borderRight = report::BorderThick;
    detail().height = R;

    float signTop = 135;
    BuildRptSignature(kMaBC, *this, signTop, GetNgayky(kMaBC), QStringLiteral("ReportFooter"));
    SetupRptHeader(*this, kMaBC, P);
    ClearHyperlinks(*this);
}

// The same labels serve every row, so without this the last student's data would be repeated in
// the blank rows, and a missing birth date would show the previous student's.
void rptDSDDanh::ClearDetail()
{
    for (report::Label *l : std::as_const(m_cells))
        l->caption.clear();
}

// Delivers the students first, then the blank rows, then sets eof. Each call that leaves eof false
// has prepared one row: 30 students and 5 spare rows give 35 rows, and the 36th call ends the
// report.
void rptDSDDanh::FetchData(bool &eof)
{
    if (report::nextRow(m_students, m_started)) {
        ClearDetail();
        ++m_row;
        m_cells[0]->caption = QString::number(m_row);
        m_cells[1]->caption = m_students.value(0).toString();
        m_cells[2]->caption = m_students.value(1).toString();
        m_cells[3]->caption = m_students.value(2).toString();
        // An invalid or null date leaves the cell empty, as ClearDetail made it.
        const QDate born = m_students.value(3).toDate();
        if (born.isValid())
            m_cells[4]->caption = gTiengViet ? born.toString(QStringLiteral("dd/MM/yyyy"))
                                             : FormatNgayRpt(born.toString(QStringLiteral("dd/MM/yyyy")), true);
        m_cells[5]->caption = m_students.value(4).toString();
        eof = false;
        return;
    }
    // Only m_spare advances here, so blank rows carry no running number.
    if (m_spare < m_spareRows) {
        ClearDetail();
        ++m_spare;
        eof = false;
        return;
    }
    eof = true;
}

void rptDSDDanh::ReportEnd()
{
    // Assigning an empty recordset drops the query result once printing ends. Printing again needs
    // a new SetupReport call.
    m_students = db::Recordset();
}

namespace {

report::PreparedReport makeRptDSDDanh(const report::ReportArgs &args)
{
    const QString maLHP = args.value(QStringLiteral("MaLHP"));
    // Each sheet reads the widths, so the routine also runs alone (the renderer).
    modGlobal::LoadDorongcot(kMaBC);
    auto r = std::make_shared<rptDSDDanh>();
    // The global shares ownership of the report, which therefore stays alive at least as long as
    // gBaocao refers to it.
    gBaocao = r;
    r->SetupReport(maLHP);
    return {r, QStringLiteral("Ds điểm danh ") + modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), maLHP,
                                                                          QStringLiteral("Tenlop"))};
}

// The variable exists only so that its initializer runs during static initialization, before the
// report is asked for by name. The sample list sits in a lambda of its own, so the search for a
// section waits until samples are wanted and does not run at registration.
[[maybe_unused]] const bool kRollCallRegistered = [] {
    report::registerShowRoutine(QStringLiteral("ShowRptDSDDanh"), QStringLiteral("BC_DSDDA"), makeRptDSDDanh, [] {
        using namespace report::samples;
        return QVector<report::ReportSample>{sample(QStringLiteral("long names"), {{QStringLiteral("MaLHP"), sectionOfLongestName()}})};
    });
    // Only the function's address is handed over here; the widths are written when the hook is
    // called with a connection.
    seed::addBaseRows(&rptDSDDanh::SeedColumns);
    return true;
}();

} // namespace
