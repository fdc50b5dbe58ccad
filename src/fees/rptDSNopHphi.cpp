// The two fee-payment lists as reports: one sheet of the plain list and the
// grouped list, with their show-routines.
#include "fees/PaymentLists.h"

#include "fees/modHocphi.h"

#include "reports/ReportBuilders.h"
#include "reports/ReportSamples.h"
#include "reports/ReportHeader.h"
#include "shared/Globals.h"
#include "shared/modDeclares.h"
#include "shared/db/Value.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Settings key of the plain list. The grouped list also reads its header and its row and heading
// heights under this key, so a change to those settings shows in both reports.
const QString kBK_HP = QStringLiteral("BK_HP");
const QString kBK_HPN = QStringLiteral("BK_HPN");

// RowHeight or HeaderHeight of a report's settings row as a whole number; 0 when missing.
int heightOf(const QString &maBC, const char *column)
{
    // The column name is put into the SQL text because an identifier cannot be a bound parameter.
    // It must stay a literal from the code, as both callers' arguments are; only the report code
    // is bound.
    const db::Value v = gConnection.scalar(QStringLiteral("SELECT %1 FROM Baocao WHERE MaBC = ?").arg(QLatin1String(column)), {maBC});
    return v.isNull() ? 0 : int(std::lround(v.toDouble()));
}

// The amount in the money format of the workstation; 0 prints "0".
QString moneyText(qint64 amount)
{
    // Zero is answered before the pattern is read, so its text does not depend on the
    // workstation's setting.
    if (amount == 0)
        return QStringLiteral("0");
    return FormatPattern(double(amount), modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("TienFormat"),
                                                              QStringLiteral("###,###,###,###")));
}

// Makes a centred bold heading line in the section. Left and width are not set here; the caller
// keeps the returned pointer to fill in the caption later.
report::Label *titleLabel(report::Section &s, const char *name, float top, float height, const char *key, float size)
{
    report::Label *l = s.addLabel();
    l->name = QLatin1String(name);
    l->top = top;
    l->height = height;
    l->tag = QStringLiteral("tde");
    l->formatKey = QLatin1String(key);
    l->alignment = report::AlignCenter;
    l->bold = true;
    l->fontSize = size;
    l->fontName = QStringLiteral("Times New Roman");
    return l;
}

// The common base of table cells and footer texts: only name, font and vertical placing are set,
// so each caller must still give position, size and borders.
report::Label *cellLabel(report::Section &s, const QString &name)
{
    report::Label *l = s.addLabel();
    l->name = name;
    l->verticalAlignment = report::AlignMiddle;
    l->fontName = QStringLiteral("Times New Roman");
    l->fontSize = 10;
    return l;
}

// Text of one column for one payment, with the key compared without regard to case. The known flag
// tells an unknown column from a cell that is merely blank. SetupReport calls it with a
// default-constructed row just to test a key, so each branch must cope with an empty row.
QString cellText(const modHocphi::PaymentListRow &r, const QString &key, bool &known)
{
    known = true;
    const QString k = key.toLower();
    if (k == QLatin1String("masv"))
        return r.maSV;
    if (k == QLatin1String("maso"))
        return r.maso;
    if (k == QLatin1String("holot"))
        return r.holot;
    if (k == QLatin1String("ten"))
        return r.ten;
    if (k == QLatin1String("ngaysinh"))
        return r.ngaysinh;
    if (k == QLatin1String("noisinh"))
        return r.noisinh;
    if (k == QLatin1String("soct"))
        return QString::number(r.soCT);
    if (k == QLatin1String("ngaynop"))
        return r.ngaynop.toString(QStringLiteral("dd/MM/yyyy"));
    if (k == QLatin1String("lydo"))
        return r.lydo;
    if (k == QLatin1String("ghichu"))
        return r.ghichu;
    if (k == QLatin1String("tenlop"))
        return r.tenlop;
    if (k == QLatin1String("tenkh"))
        return r.tenKH;
    // A Null amount prints blank, while an amount of 0 goes through moneyText and prints "0".
    if (k == QLatin1String("sotienthu"))
        return r.sotienthu.isNull() ? QString() : moneyText(r.sotienthu.toLongLong());
    // A known column with no text of its own: the line number depends on the position in the
    // sheet, so FetchData supplies it.
    if (k == QLatin1String("stt"))
        return {};
    known = false;
    return {};
}

} // namespace

// ---------------------------------------------------------------- plain list

rptDSNopHphi::rptDSNopHphi()
{
    reportCode = kBK_HP;
    reportHeader().height = 1905;
    pageHeader().height = 0;
    // The band heights stay 0 until ReportStart sets them from the values SetupReport has read.
    detail().height = 0;
    reportFooter().height = 3000;
    lblTieude = titleLabel(reportHeader(), "lblTieude", 1110, 454, "TDBC1", 14);
    lblLop = titleLabel(reportHeader(), "lblLop", 1545, 360, "TDBC2", 12);
    // The total labels are made here without left or width, since those follow from the amount
    // column, whose place is known only in ReportStart.
    const auto footLabel = [this](const char *name, int align) {
        report::Label *l = cellLabel(reportFooter(), QLatin1String(name));
        l->height = 300;
        l->alignment = align;
        l->formatKey = QStringLiteral("NDKHAC");
        l->bold = true;
        return l;
    };
    lblTongcong = footLabel("lblTongcong", report::AlignCenter);
    lblSum = footLabel("lblSum", report::AlignRight);
    lblRight = footLabel("lblRight", report::AlignLeft);
    lblBangchu = footLabel("lblBangchu", report::AlignCenter);
    lblBangchu->bold = false;
    lblBangchu->italic = true;
}

// Must run before ReportStart and FetchData: it copies the rows, resets the cursor and the total,
// and loads the columns and heights the layout is built from.
void rptDSNopHphi::SetupReport(int sheet, const QString &tieude1, const QString &tieude2,
                               const QVector<modHocphi::PaymentListRow> &rows, bool byDate)
{
    reportCode = kBK_HP;
    m_rows = rows;
    m_next = 0;
    m_total = 0;
    m_rowHeight = heightOf(kBK_HP, "RowHeight");
    m_headerHeight = heightOf(kBK_HP, "HeaderHeight");
    gTiengViet = true;
    // Gives the value for the "from" and "to" marks: the date or the receipt number of the first
    // or last row as listed, not the smallest or largest. Receipts listed as 168, 150, 120 give
    // 168 and 120. An empty sheet gives empty text.
    const auto lineValue = [&](bool first) -> QString {
        if (rows.isEmpty())
            return {};
        const modHocphi::PaymentListRow &r = first ? rows.first() : rows.last();
        return byDate ? r.ngaynop.toString(QStringLiteral("dd/MM/yyyy")) : QString::number(r.soCT);
    };
    QString second = tieude2;
    // The marks are replaced in the second heading only; a heading without them passes through
    // unchanged.
    second.replace(QStringLiteral("<stt>"), QString::number(sheet));
    second.replace(QStringLiteral("<tu>"), lineValue(true));
    second.replace(QStringLiteral("<den>"), lineValue(false));
    lblTieude->caption = tieude1;
    lblLop->caption = second;

    // The list is emptied first, so a repeated setup does not append the columns twice. MaCot
    // breaks ties in TT and keeps the column order stable.
    m_columns.clear();
    gConnection.forEach(QStringLiteral("SELECT MaCot, Tenhienthi, Tencot, Dorong, Align FROM Dorongcot "
                                       "WHERE MaBC = ? AND Show = 1 ORDER BY TT, MaCot"),
                        {kBK_HP}, [this](const QSqlQuery &q) {
                            // The heading is the display name, or the column's own name when the
                            // display name is empty or Null.
                            const QString heading = q.value(1).toString().isEmpty() ? q.value(2).toString() : q.value(1).toString();
                            m_columns.append({q.value(0).toString(), heading, float(q.value(3).toDouble()), q.value(4).toInt()});
                        });
    // Checks each configured column before anything is laid out. An unknown key stops the report
    // with an error naming the column, where FetchData would otherwise print blank cells without
    // notice.
    for (const Column &c : std::as_const(m_columns)) {
        bool known = false;
        cellText({}, c.key, known);
        if (!known)
            throw db::DbError(QStringLiteral("Cột %1 của báo cáo %2 không có trong dữ liệu.").arg(c.key, kBK_HP));
    }
    // Logged after the column check and the heading replacement, so a refused report leaves no
    // entry and the entry shows the final headings.
    modHethong::GhiNhatky(QStringLiteral("In bảng kê học phí"), QString(), lblTieude->caption + QStringLiteral(" - ") + lblLop->caption);
}

// Builds the table from the columns SetupReport loaded: first the cells from left 0, then the
// shift to the centre, then the totals under the amount column. The totals copy cell positions, so
// they must come after the shift.
void rptDSNopHphi::ReportStart()
{
    SetupPage(*this, kBK_HP);
    const float W = PrintWidthOf(*this);
    float top = 0;
    BuildRptHeader(*this, kBK_HP, top, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    KeoTieudeRptHeader(*this, W);

    // May be 0 when no column is shown; the border and centring steps below are then skipped, as
    // there is no first or last cell. Negative widths are raised to 0 so that they cannot pull
    // later columns to the left.
    const int n = int(m_columns.size());
    // The layout scales a table wider than the print width to it.
    for (Column &c : m_columns)
        c.width = std::max(c.width, 0.0f);
    QVector<report::Label *> heads;
    float left = 0;
    for (int i = 0; i < n; ++i) {
        const Column &c = m_columns.at(i);
        // The given-name column has no left border, so it reads as one cell with the column before
        // it, normally the surname.
        const bool ten = c.key.compare(QLatin1String("Ten"), Qt::CaseInsensitive) == 0;
        report::Label *h = cellLabel(pageHeader(), QStringLiteral("hd%1").arg(i + 1));
        h->caption = c.heading;
        h->bold = true;
        h->opaque = true;
        h->alignment = report::AlignCenter;
        h->width = c.width;
        h->height = float(m_headerHeight);
        h->left = left;
        h->formatKey = QStringLiteral("TDTAB");
        h->borderTop = h->borderBottom = report::BorderThick;
        h->borderLeft = ten ? report::BorderNone : report::BorderThin;
        // Columns are placed side by side: widths 500, 1300 and 1700 start at 0, 500 and 1800.
        left += c.width;
        heads << h;

        // The detail cell takes the heading's left and width. Cells are appended in column order,
        // so m_cells[i] belongs to m_columns[i], which FetchData relies on.
        report::Label *d = cellLabel(detail(), QStringLiteral("fld%1").arg(i + 1));
        d->width = c.width;
        d->left = h->left;
        d->height = float(m_rowHeight);
        // Alignment codes of the width table: 1 is left, 2 is right, and other values are centred.
        d->alignment = c.align == 1 ? report::AlignLeft : c.align == 2 ? report::AlignRight : report::AlignCenter;
        d->formatKey = QStringLiteral("NDTAB");
        d->borderBottom = report::BorderThin;
        d->borderLeft = ten ? report::BorderNone : report::BorderThin;
        m_cells << d;
    }
    if (n > 0) {
        // The outer frame is set after the loop so that it replaces the thin or missing borders
        // given there, also when the given name is the first column.
        heads.last()->borderRight = report::BorderThick;
        heads.first()->borderLeft = report::BorderThick;
        m_cells.last()->borderRight = report::BorderThick;
        m_cells.first()->borderLeft = report::BorderThick;
        // The table stands centred on the print width.
        const float shift = (W - (heads.last()->left + heads.last()->width)) / 2;
        // Heading and cell move by the same amount and stay in line. With a print width of 10000
        // and a table of 9000 both move 500 to the right; a table of 11000 gives -500.
        for (int i = 0; i < n; ++i) {
            heads[i]->left += shift;
            m_cells[i]->left += shift;
        }
    }
    pageHeader().height = n > 0 ? float(m_headerHeight) : 0;
    detail().height = float(m_rowHeight);

    // Index of the amount column, or -1 when it is not shown; the totals have no place without it.
    int amount = -1;
    for (int i = 0; i < n; ++i)
        if (m_columns.at(i).key.compare(QLatin1String("Sotienthu"), Qt::CaseInsensitive) == 0) {
            amount = i;
            break;
        }
    if (amount >= 0) {
        // The total row is cut into three parts around the amount cell. With the table from 500 to
        // 9500 and the amount cell from 6000 to 7300, the caption takes 500 to 6000, the sum 6000
        // to 7300 and the empty right part 7300 to 9500.
        const report::Label *S = m_cells.at(amount), *F = m_cells.first(), *L = m_cells.last();
        lblSum->left = S->left;
        lblSum->width = S->width;
        lblSum->borderLeft = report::BorderThin;
        lblTongcong->left = F->left;
        lblTongcong->width = S->left - F->left;
        lblTongcong->borderLeft = report::BorderThick;
        lblRight->left = S->left + S->width;
        lblRight->width = (L->left + L->width) - lblRight->left;
        lblRight->borderLeft = report::BorderThin;
        lblRight->borderRight = report::BorderThick;
        // The amount in words stands directly under the total row, across the whole table, and
        // closes the frame at the bottom.
        lblBangchu->top = lblSum->height;
        lblBangchu->left = F->left;
        lblBangchu->width = (L->left + L->width) - F->left;
        lblBangchu->borderTop = report::BorderThin;
        lblBangchu->borderLeft = lblBangchu->borderRight = lblBangchu->borderBottom = report::BorderThick;
    } else {
        // Without an amount column the four labels get no height, so the signature moves up into
        // their place.
        for (report::Label *l : {lblSum, lblTongcong, lblRight, lblBangchu})
            l->height = 0;
        lblBangchu->top = 0;
    }
    // The signature starts below both footer rows: 300 + 135 + 300 = 735 with totals, 135 without.
    float signTop = lblSum->height + 135 + lblBangchu->height;
    BuildRptSignature(kBK_HP, *this, signTop, GetNgayky(kBK_HP), QStringLiteral("ReportFooter"));
    SetupRptHeader(*this, kBK_HP, W);
    ClearHyperlinks(*this);
    // The document is named by the second heading, or by the first when the second is empty.
    documentIdentity = {lblLop->caption.isEmpty() ? lblTieude->caption : lblLop->caption};
}

// Supplies one row per call by filling the detail cells in place, and adds its amount to the
// running total. m_next is advanced before the cells are filled, so it already equals the line
// number: 1 for the first row.
void rptDSNopHphi::FetchData(bool &eof)
{
    if (m_next < m_rows.size()) {
        const modHocphi::PaymentListRow &r = m_rows.at(m_next++);
        for (int i = 0; i < m_columns.size(); ++i) {
            bool known = false;
            const QString &key = m_columns.at(i).key;
            // Every sheet numbers its lines from 1.
            m_cells[i]->caption = key.compare(QLatin1String("STT"), Qt::CaseInsensitive) == 0 ? QString::number(m_next)
                                                                                             : cellText(r, key, known);
        }
        // A Null amount adds nothing to the total.
        if (!r.sotienthu.isNull())
            m_total += r.sotienthu.toLongLong();
        eof = false;
        return;
    }
    // The total is complete only when the rows run out, so the footer texts are filled here. An
    // empty sheet arrives here on the first call and prints "0".
    lblTongcong->caption = QStringLiteral("Tổng cộng :");
    lblSum->caption = moneyText(m_total);
    lblBangchu->caption = QStringLiteral("(Viết bằng chữ : ") + DocsoVN(m_total) + QStringLiteral(")");
    eof = true;
}

// -------------------------------------------------------------- grouped list

namespace {

// Default widths of the grouped list's eleven places, for places the width list lacks.
const int kGroupedWidths[11] = {500, 1300, 1700, 700, 1200, 900, 1100, 1300, 2200, 1500, 1200};

} // namespace

rptDSNopHphiNhom::rptDSNopHphiNhom()
{
    reportCode = kBK_HPN;
    reportHeader().height = 2450;
    pageHeader().height = 0;
    reportFooter().height = 3200;
    lblTieude = titleLabel(reportHeader(), "lblTieude", 1110, 450, "TDBC1", 14.5f);
    lblLop = titleLabel(reportHeader(), "lblLop", 1545, 360, "TDBC2", 12);
}

// Unlike the plain list, this one fetches its own rows from the options. It must run before
// ReportStart, whose captions depend on the options.
void rptDSNopHphiNhom::SetupReport(const modHocphi::GroupedListOptions &o)
{
    reportCode = kBK_HPN;
    m_options = o;
    lblTieude->caption = o.tieude1;
    lblLop->caption = o.tieude2;
    m_rows = modHocphi::DanhsachNopHphiNhom(o);
    m_next = m_running = 0;
    m_groupTotal = m_allTotal = 0;
    // The grand total is summed up front from all rows, so it does not depend on how far FetchData
    // has come.
    for (const modHocphi::GroupedListRow &r : std::as_const(m_rows))
        m_allTotal += r.sotienthu;
    modHethong::GhiNhatky(QStringLiteral("In bảng kê học phí (nhóm)"), QString(), o.tieude1 + QStringLiteral(" - ") + o.tieude2);
}

void rptDSNopHphiNhom::ReportStart()
{
    SetupPage(*this, kBK_HPN);
    const float PW = PrintWidthOf(*this);
    // Row and heading heights come from the plain list's settings, while page setup, column widths
    // and signature use the grouped list's own code.
    const float RH = float(heightOf(kBK_HP, "RowHeight"));
    const float HH = float(heightOf(kBK_HP, "HeaderHeight"));
    gTiengViet = true;
    float top = 0;
    BuildRptHeader(*this, kBK_HP, top, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    KeoTieudeRptHeader(*this, PW);

    // Fills the global width list gDorongcot, which the loop below reads at once.
    modGlobal::LoadDorongcot(kBK_HPN);
    // The layout scales a table wider than the print width to it.
    float w[12] = {};
    // Places count from 1 and w[0] stays unused. With nine widths loaded, places 10 and 11 take
    // the defaults 1500 and 1200. A loaded negative width becomes 0, and a loaded 0 is kept rather
    // than replaced by the default.
    for (int i = 1; i <= 11; ++i)
        w[i] = float(i <= gDorongcot.count() ? std::max(gDorongcot[i], 0) : kGroupedWidths[i - 1]);

    report::Section &gh = addGroup(QStringLiteral("ghNhom"), QStringLiteral("gfNhom"));
    // The group footer is looked up by the name given to addGroup, so the two names must match.
    report::Section &gf = *section(QStringLiteral("gfNhom"));
    // The group is that of the row fetched last, at m_next - 1, so the key can be asked for only
    // after FetchData has supplied a row.
    gh.groupKey = [this] { return QVariant(groupOf(m_rows.at(m_next - 1))); };

    const float offsetBase = 0;
    const QString headings[] = {QStringLiteral("Stt"),     QStringLiteral("Mã số"),   QStringLiteral("Họ và tên"),
                                QStringLiteral("Ngày sinh"), QStringLiteral("Số CT"), QStringLiteral("Ngày nộp"),
                                QStringLiteral("Số tiền"), QStringLiteral("Lý do"),   QStringLiteral("Người thu"),
                                QStringLiteral("Ghi chú")};
    // Ten headings stand over eleven cells: the third spans surname and given name, by the default
    // widths 1700 + 700 = 2400. From the fourth heading on, the heading's place is one less than
    // the cell's.
    const float headWidths[] = {w[1], w[2], w[3] + w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11]};
    float right = offsetBase;
    for (float hw : headWidths)
        right += hw;
    const float offset = (PW - right) / 2;

    report::Label *fldClass = cellLabel(gh, QStringLiteral("fldClass"));
    // The caption starts a little left of the table, never off the page.
    fldClass->caption = m_options.phannhom == 1 ? QStringLiteral("Lớp :") : QStringLiteral("Người thu :");
    fldClass->top = 100;
    fldClass->height = 350;
    fldClass->fontSize = 11.5f;
    fldClass->bold = true;
    // With the table starting at 700 the caption starts at 625; with the table at 50 it starts at
    // 0.
    fldClass->left = std::max(offset - 75, 0.0f);
    fldClass->width = 1620;
    m_groupName = cellLabel(gh, QStringLiteral("fldLop"));
    m_groupName->top = 100;
    m_groupName->height = 350;
    m_groupName->fontSize = 11.5f;
    m_groupName->bold = true;
    m_groupName->left = fldClass->left + fldClass->width;
    m_groupName->width = 4320;
    float x = offset;
    const float headTop = 500;
    // The column headings belong to the group header, not the page header, whose height is 0, so
    // each group carries its own.
    for (int i = 0; i < 10; ++i) {
        report::Label *h = cellLabel(gh, QStringLiteral("hd%1").arg(i + 1));
        h->caption = headings[i];
        h->bold = true;
        h->alignment = report::AlignCenter;
        h->wordWrap = true;
        h->left = x;
        h->width = headWidths[i];
        h->top = headTop;
        h->height = HH;
        h->borderTop = h->borderBottom = report::BorderThick;
        h->borderLeft = i == 0 ? report::BorderThick : report::BorderThin;
        if (i == 9)
            h->borderRight = report::BorderThick;
        x += headWidths[i];
    }
    // Equals headTop + HH, the lower edge of the headings; change it together with headTop so that
    // the detail rows join them without a gap.
    gh.height = 450 + HH + 50;
    report::Line *line = gh.addLine();
    line->name = QStringLiteral("Line");
    line->x1 = fldClass->left;
    // After the heading loop x is the right edge of the table. It is set back to the left edge for
    // the detail cells below.
    line->x2 = x;

    // Detail: eleven cells; surname and given name share the frame of "Họ và tên".
    const int aligns[] = {report::AlignCenter, report::AlignCenter, report::AlignLeft,   report::AlignLeft,
                          report::AlignCenter, report::AlignCenter, report::AlignCenter, report::AlignRight,
                          report::AlignCenter, report::AlignCenter, report::AlignLeft};
    x = offset;
    for (int i = 1; i <= 11; ++i) {
        report::Label *c = cellLabel(detail(), QStringLiteral("cell%1").arg(i));
        c->left = x;
        c->width = w[i];
        c->height = RH;
        c->alignment = aligns[i - 1];
        c->formatKey = QStringLiteral("NDTAB");
        c->borderBottom = report::BorderThin;
        // The fourth cell, the given name, has no left border, so it shares the surname's frame
        // under their common heading.
        c->borderLeft = i == 1 ? report::BorderThick : i == 4 ? report::BorderNone : report::BorderThin;
        if (i == 11)
            c->borderRight = report::BorderThick;
        x += w[i];
        m_cells << c;
    }
    detail().height = RH;

    // m_cells counts from 0 while the places count from 1, so index 7 is place 8, the amount. The
    // words run up to this column and the sums stand under it.
    const float sumLeft = m_cells.at(7)->left;
    m_groupWords = cellLabel(gf, QStringLiteral("lblSum"));
    m_groupWords->left = fldClass->left;
    m_groupWords->width = sumLeft - fldClass->left;
    m_groupWords->height = 300;
    m_groupWords->fontSize = 11.5f;
    m_groupWords->bold = true;
    m_groupSum = cellLabel(gf, QStringLiteral("fldSum"));
    m_groupSum->left = sumLeft;
    m_groupSum->width = m_cells.at(7)->width;
    m_groupSum->height = 300;
    m_groupSum->alignment = report::AlignRight;
    m_groupSum->bold = true;
    gf.height = 500;

    report::Line *line1 = reportFooter().addLine();
    line1->name = QStringLiteral("Line1");
    line1->x1 = fldClass->left;
    // The detail loop has added up the same widths again, so x is once more the right edge of the
    // table.
    line1->x2 = x;
    m_allWords = cellLabel(reportFooter(), QStringLiteral("lblAllSum"));
    m_allWords->top = 90;
    m_allWords->left = m_groupWords->left;
    m_allWords->width = m_groupWords->width;
    m_allWords->height = 300;
    m_allWords->bold = true;
    m_allSum = cellLabel(reportFooter(), QStringLiteral("fldAllSum"));
    m_allSum->top = 90;
    m_allSum->left = m_groupSum->left;
    m_allSum->width = m_groupSum->width;
    m_allSum->height = 300;
    m_allSum->alignment = report::AlignRight;
    m_allSum->bold = true;

    // Each group is a document of its own, named by its class or cashier.
    gh.startsDocument = [this] { return QStringList{m_groupName->caption}; };
    // Runs with the cursor just past the group's first row and prepares the name, title and total
    // that the footer prints. The handlers capture only this and use members, because the locals
    // of ReportStart are gone when they run.
    gh.onFormat = [this] {
        const int first = m_next - 1;
        const modHocphi::GroupedListRow &r = m_rows.at(first);
        m_groupName->caption = m_options.phannhom == 1 ? r.tenLop : r.name;
        m_groupTitle = (m_options.phannhom == 1 ? QStringLiteral("lớp ") : QString()) + m_groupName->caption;
        // The group's total: its rows follow each other from this one.
        m_groupTotal = 0;
        // Reads ahead without moving the cursor and stops at the first row of another group. For
        // groups A A B B B starting at index 2 it adds rows 2, 3 and 4. Rows of one group must
        // therefore stand together in m_rows.
        for (int i = first; i < m_rows.size() && groupOf(m_rows.at(i)) == groupOf(r); ++i)
            m_groupTotal += m_rows.at(i).sotienthu;
    };
    // Uses only what the group header stored, so it does not matter where the cursor stands by
    // now.
    gf.onFormat = [this] {
        // A group adding up to 0 prints "0" and the words of 0. The group's
        // line names its group, so it never reads like the grand total.
        m_groupWords->caption = QStringLiteral("Cộng ") + m_groupTitle + QStringLiteral(": ") + DocsoVN(m_groupTotal);
        m_groupSum->caption = moneyText(m_groupTotal);
    };
    reportFooter().onFormat = [this] {
        m_allWords->caption = QStringLiteral("Tổng cộng: ") + DocsoVN(m_allTotal);
        m_allSum->caption = moneyText(m_allTotal);
    };

    // Leaves a gap under the grand total, which ends at 90 + 300 = 390.
    float signTop = 492;
    BuildRptSignature(kBK_HPN, *this, signTop, GetNgayky(kBK_HPN), QStringLiteral("ReportFooter"));
    SetupRptHeader(*this, kBK_HPN, PW);
    ClearHyperlinks(*this);
}

// Supplies one row per call. It touches only the detail cells and the running number; the totals
// are worked out elsewhere from m_rows.
void rptDSNopHphiNhom::FetchData(bool &eof)
{
    if (m_next >= m_rows.size()) {
        eof = true;
        return;
    }
    const modHocphi::GroupedListRow &r = m_rows.at(m_next++);
    // The order must match the eleven cells and their widths. The first text is empty because the
    // running number is filled in afterwards.
    const QString texts[] = {QString(),
                             r.maso,
                             r.holot,
                             r.ten,
                             r.ngaysinh,
                             QString::number(r.soCT),
                             r.ngaynop.toString(QStringLiteral("dd/MM/yyyy")),
                             moneyText(r.sotienthu),
                             r.lydo,
                             r.name,
                             r.ghichu};
    for (int i = 0; i < 11; ++i)
        m_cells[i]->caption = texts[i];
    // The running number starts again with every group.
    const bool newGroup = m_next == 1 || groupOf(m_rows.at(m_next - 2)) != groupOf(r);
    // The row is compared with the one before it, at m_next - 2 as the cursor has already moved
    // on; the first row has none and starts a group. Groups A A B are numbered 1, 2, 1.
    m_running = newGroup ? 1 : m_running + 1;
    m_cells[0]->caption = QString::number(m_running);
    eof = false;
}

// ------------------------------------------------------------ show-routines

namespace modHocphi {

// Prepares the report without laying it out: ReportStart and FetchData do the rest later. gBaocao
// is set first, so it already points to this report while SetupReport runs, also if that throws.
report::PreparedReport makeDSNopHphi(int sheet, const QString &tieude1, const QString &tieude2,
                                     const QVector<PaymentListRow> &rows, bool byDate)
{
    auto r = std::make_shared<rptDSNopHphi>();
    gBaocao = r;
    r->SetupReport(sheet, tieude1, tieude2, rows, byDate);
    return {r, QStringLiteral("Bảng kê học phí")};
}

report::PreparedReport makeDSNopHphiNhom(const GroupedListOptions &o)
{
    auto r = std::make_shared<rptDSNopHphiNhom>();
    gBaocao = r;
    r->SetupReport(o);
    return {r, QStringLiteral("Bảng kê học phí")};
}

namespace {

// An empty argument means today. Text that is not a date in the form dd/MM/yyyy gives an invalid
// QDate, not today.
QDate argDay(const report::ReportArgs &a, const QString &key)
{
    const QString t = a.value(key);
    return t.isEmpty() ? QDate::currentDate() : QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Registers each list under its name with two functions, one that builds the report from text
// arguments and one that gives sample arguments. The queries sit inside these functions, so
// registering reads nothing from the database.
void RegisterListRoutines()
{
    using report::ReportArgs;
    // Items: fee-item codes, each with every major that has a class
    // ("555,HPHK"); From, To (dd/MM/yyyy) or Year, FromSoCT, ToSoCT;
    // Order 1 receipt number, 2 date, 3 name; Desc=1; Rows: lines per sheet;
    // Sheet: the sheet printed (1 by default); Tieude1, Tieude2.
    report::registerShowRoutine(QStringLiteral("ShowRptDSNopHphi"), QStringLiteral("BC_BKHP"), [](const ReportArgs &a) {
        PaymentListFilter f;
        const QStringList majors = [] {
            QStringList out;
            // A major is the first character of the class code joined with characters 4 to 6:
            // "D21KTO1" gives "DKTO". DISTINCT keeps one entry for the many classes of a major.
            gConnection.forEach(QStringLiteral("SELECT DISTINCT substr(MaL, 1, 1) || substr(MaL, 4, 3) FROM Lop"), {},
                                [&out](const QSqlQuery &q) { out << q.value(0).toString(); });
            return out;
        }();
        // Pairs each item with each major: two items and three majors give six pairs. Empty parts,
        // as in "555,,HPHK", are skipped.
        for (const QString &kt : a.value(QStringLiteral("Items"), MaKTHocphi).split(QLatin1Char(','), Qt::SkipEmptyParts))
            for (const QString &m : majors)
                f.items.append({kt.trimmed(), m});
        // The presence of Year decides, not its value. From and To are filled either way, with
        // today when they are not given.
        f.byDate = !a.contains(QStringLiteral("Year"));
        f.from = argDay(a, QStringLiteral("From"));
        f.to = argDay(a, QStringLiteral("To"));
        f.year = a.value(QStringLiteral("Year")).toInt();
        f.fromSoCT = a.value(QStringLiteral("FromSoCT")).toLongLong();
        f.toSoCT = a.value(QStringLiteral("ToSoCT")).toLongLong();
        const int order = a.value(QStringLiteral("Order"), QStringLiteral("1")).toInt();
        // Orders other than 2 and 3, including text that is not a number, fall back to the receipt
        // number.
        f.order = order == 2 ? ListOrder::Ngaynop : order == 3 ? ListOrder::Hoten : ListOrder::SoCT;
        f.descending = a.value(QStringLiteral("Desc")) == QLatin1String("1");
        // The whole list is fetched and sorted before it is cut, so the sheet number always counts
        // from the start of the full list.
        const QVector<PaymentListRow> rows = DanhsachNopHphi(f);
        const int lines = a.value(QStringLiteral("Rows"), QStringLiteral("9999")).toInt();
        const int sheet = std::max(1, a.value(QStringLiteral("Sheet"), QStringLiteral("1")).toInt());
        const QVector<QPair<int, int>> sheets = SheetsOf(int(rows.size()), lines);
        QVector<PaymentListRow> part;
        // The sheet bounds are 1-based and inclusive, while mid takes a 0-based start and a count:
        // bounds 51 and 100 become mid(50, 50). A sheet past the last one leaves the part empty
        // and prints a total of 0.
        if (sheet <= sheets.size())
            part = rows.mid(sheets.at(sheet - 1).first - 1, sheets.at(sheet - 1).second - sheets.at(sheet - 1).first + 1);
        return makeDSNopHphi(sheet, a.value(QStringLiteral("Tieude1"), QStringLiteral("BẢNG KÊ DANH SÁCH NỘP HỌC PHÍ")),
                             a.value(QStringLiteral("Tieude2")), part, f.byDate);
    }, [] {
        using namespace report::samples;
        // The last day tuition was paid on.
        const QDate day = db::Value(gConnection.scalar(QStringLiteral("SELECT max(Ngaynop) FROM Hocphi WHERE MaKT = ?"), {MaKTHocphi})).toDate();
        // Used for both From and To, so the sample covers a single day; an empty text would be
        // read by argDay as today.
        const QString d = day.toString(QStringLiteral("dd/MM/yyyy"));
        return QVector<report::ReportSample>{sample(QStringLiteral("one day"), {{QStringLiteral("From"), d}, {QStringLiteral("To"), d}})};
    });
    // From, To (dd/MM/yyyy) or MaHK; MaL, MaUser ("ALL" by default);
    // Phannhom 1 by class, 2 by cashier; Tieude1, Tieude2.
    report::registerShowRoutine(QStringLiteral("ShowRptDSNopHphiNhom"), QStringLiteral("BC_BKHPN"), [](const ReportArgs &a) {
        GroupedListOptions o;
        // The presence of MaHK selects the list by term; the dates are still filled in, with today
        // by default.
        o.byTerm = a.contains(QStringLiteral("MaHK"));
        o.maHK = a.value(QStringLiteral("MaHK"));
        o.from = argDay(a, QStringLiteral("From"));
        o.to = argDay(a, QStringLiteral("To"));
        o.maL = a.value(QStringLiteral("MaL"), QStringLiteral("ALL"));
        o.maUser = a.value(QStringLiteral("MaUser"), QStringLiteral("ALL"));
        // Everything but 2 becomes 1, so the report's tests for 1 leave the cashier grouping as
        // the only other case.
        o.phannhom = a.value(QStringLiteral("Phannhom"), QStringLiteral("1")).toInt() == 2 ? 2 : 1;
        o.tieude1 = a.value(QStringLiteral("Tieude1"), QStringLiteral("BẢNG KÊ DANH SÁCH NỘP HỌC PHÍ"));
        o.tieude2 = a.value(QStringLiteral("Tieude2"));
        return makeDSNopHphiNhom(o);
    }, [] {
        using namespace report::samples;
        // The longest list: every class of the term with the most payments.
        const QString maHK = pick(QStringLiteral("SELECT MaHK FROM Hocphi WHERE MaHK <> '000' GROUP BY MaHK ORDER BY count(*) DESC, MaHK DESC LIMIT 1"));
        return QVector<report::ReportSample>{
            sample(QStringLiteral("by class"), {{QStringLiteral("MaHK"), maHK}}),
            sample(QStringLiteral("by cashier"), {{QStringLiteral("MaHK"), maHK}, {QStringLiteral("Phannhom"), QStringLiteral("2")}})};
    });
}

} // namespace modHocphi
