/*
 * Builds the printed register of diplomas for a list of classes, one framed row of seven columns
 * per graduate, and makes it available under a registered show routine. The constructor lays out
 * labels and a picture box, SetupReport fills the headings, sizes the columns and runs the query,
 * ReportStart fits the result to the page, and FetchData then loads one record at a time into the
 * same controls. The order matters: the widths come from the global list gDorongcot, and centring
 * needs the geometry that SetupReport leaves. The record set, its started flag, the row counter
 * and a look-up cache are shared between these calls.
 */
#include "graduation/rptBangTN.h"

#include "reports/ReportSamples.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ShowReport.h"
#include "shared/Globals.h"
#include "shared/Headings.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "shared/modFiles.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

#include <QHash>

namespace {

// One code keys everything stored for this report: the title and header height in Baocao, the
// column widths, the page setup, the header and the signatures.
const QString kMaBC = QStringLiteral("DSBTN");
// Widths of the seven columns when the installation's width list lacks them.
const float kDefaultWidths[7] = {720, 2200, 1260, 1260, 2160, 2250, 2340};

// The tag does two jobs: on most labels it is a plain marker, but on the contents of a detail cell
// it holds the name of the frame label they belong to, which SetupReport uses to place them.
report::Label *designLabel(report::Section &s, const char *name, const char *tag, const char *key, float left, float top,
                           float width, float height)
{
    report::Label *l = s.addLabel();
    l->name = QLatin1String(name);
    l->tag = QLatin1String(tag);
    l->formatKey = QLatin1String(key);
    l->left = left;
    l->top = top;
    l->width = width;
    l->height = height;
    l->fontName = QStringLiteral("Times New Roman");
    l->fontSize = 10;
    return l;
}

// A frame cell of the table: thin lines on every side.
void frame(report::Label *l)
{
    l->borderLeft = l->borderRight = l->borderTop = l->borderBottom = report::BorderThin;
}

// A column the record set lacks and a null value both come out as an empty string, so callers need
// no check of their own.
QString text(const db::Recordset &rs, const QString &field)
{
    return rs.hasField(field) ? rs.value(field).toString() : QString();
}

// A missing or null date prints as nothing. A value that does not convert to a date is printed as
// stored rather than dropped.
QString dateText(const db::Recordset &rs, const QString &field)
{
    if (!rs.hasField(field) || rs.value(field).isNull())
        return {};
    const QDate d = rs.value(field).toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : rs.value(field).toString();
}

// Only labels and images are shifted; a control of another kind added to the section would stay
// where it was and need its own branch here.
void moveRight(report::Section &s, float d)
{
    for (int i = 0; i < s.count(); ++i) {
        report::Control *c = s.at(i);
        if (auto *l = dynamic_cast<report::Label *>(c))
            l->left += d;
        else if (auto *img = dynamic_cast<report::Image *>(c))
            img->left += d;
    }
}

// Look-ups by code, read once per report.
QString cached(QHash<QString, QString> &cache, const QString &code, const std::function<QString()> &read)
{
    const auto it = cache.constFind(code);
    if (it != cache.constEnd())
        return *it;
    // An empty result is stored too, so a code without a name is still looked up only once.
    const QString v = read();
    cache.insert(code, v);
    return v;
}

} // namespace

namespace graduation {

// Pads with zeros on the left to seven characters: "123" becomes "0000000123" and then "0000123".
// A longer number keeps its last seven characters, and an empty one gives seven zeros.
QString diplomaNumberText(const QString &sohieu)
{
    return (QStringLiteral("0000000") + sohieu).right(7);
}

} // namespace graduation

// Creates the controls without reading any data. Tops, fonts and the detail cells' height of 1900
// stay as set here, while the column positions and widths are provisional and replaced in
// SetupReport.
rptBangTN::rptBangTN()
{
    reportCode = kMaBC;
    pageSettings.orientation = report::PageSettings::Landscape;
    report::Section &rh = reportHeader();
    rh.height = 2450;
    lblTieude1 = designLabel(rh, "lblTieude1", "tde", "TDBC1", 2550, 1110, 10290, 360);
    lblTieude2 = designLabel(rh, "lblTieude2", "tde", "TDBC2", 2550, 1460, 10290, 300);
    lblTieude3 = designLabel(rh, "lblTieude3", "tde", "TDBC2", 2550, 1760, 10290, 300);
    lblTieude3->visible = false;
    for (report::Label *l : {lblTieude1, lblTieude2, lblTieude3}) {
        l->alignment = report::AlignCenter;
        l->bold = true;
    }

    report::Section &ph = pageHeader();
    ph.height = 800;
    // Of this row's geometry only the top of 100 and the left edge 0 of this first caption carry
    // over into SetupReport, which chains the other captions from it and sets a common height.
    lblSTT = designLabel(ph, "lblSTT", "1", "TDTAB", 0, 100, 720, 550);
    lblThongtin = designLabel(ph, "lblThongtin", "", "TDTAB", 825, 100, 1980, 550);
    lblHinhanh = designLabel(ph, "lblHinhanh", "", "TDTAB", 2865, 100, 1260, 550);
    lblXeploai = designLabel(ph, "lblXeploai", "", "TDTAB", 4230, 100, 1158, 550);
    lblBangTN = designLabel(ph, "lblBangTN", "", "TDTAB", 5445, 100, 753, 550);
    lblQDTN = designLabel(ph, "lblQDTN", "", "TDTAB", 6300, 100, 753, 550);
    lblNguoinhan = designLabel(ph, "lblNguoinhan", "", "TDTAB", 7155, 100, 2418, 550);
    for (report::Label *l : {lblSTT, lblThongtin, lblHinhanh, lblXeploai, lblBangTN, lblQDTN, lblNguoinhan}) {
        frame(l);
        l->alignment = report::AlignCenter;
        l->verticalAlignment = report::AlignMiddle;
        l->bold = true;
    }

    report::Section &d = detail();
    d.height = 2640;
    lblSTTDtl = designLabel(d, "lblSTTDtl", "NDTAB", "NDTAB", 0, 0, 720, 1900);
    lblThongtinDtl = designLabel(d, "lblThongtinDtl", "NDTAB", "", 855, 0, 2200, 1900);
    lblHinhanhDtl = designLabel(d, "lblHinhanhDtl", "NDTAB", "", 3375, 0, 1260, 1900);
    lblXeploaiDtl = designLabel(d, "lblXeploaiDtl", "NDTAB", "NDTAB", 5025, 0, 1260, 1900);
    lblBangTNDtl = designLabel(d, "lblBangTNDtl", "NDTAB", "", 6780, 0, 2160, 1900);
    lblQDTNDtl = designLabel(d, "lblQDTNDtl", "NDTAB", "", 9450, 0, 2250, 1900);
    lblNguoinhanDtl = designLabel(d, "lblNguoinhanDtl", "NDTAB", "", 11820, 0, 2340, 1900);
    for (report::Label *l : {lblSTTDtl, lblThongtinDtl, lblHinhanhDtl, lblXeploaiDtl, lblBangTNDtl, lblQDTNDtl, lblNguoinhanDtl}) {
        frame(l);
        l->alignment = report::AlignCenter;
        l->verticalAlignment = report::AlignMiddle;
    }
    // From here on the tag must match the name of a frame label above exactly; otherwise
    // SetupReport finds no cell and the control neither follows its column nor hides with it. The
    // lowest contents end at 1770 (1460 + 310 or 1130 + 640), inside the cell height of 1900.
    lblHoten = designLabel(d, "lblHoten", "lblThongtinDtl", "NDTAB", 960, 140, 2040, 280);
    lblHoten->bold = true;
    lblNgaysinh = designLabel(d, "lblNgaysinh", "lblThongtinDtl", "NDTAB", 945, 470, 2040, 280);
    lblNoisinh = designLabel(d, "lblNoisinh", "lblThongtinDtl", "NDTAB", 945, 800, 2040, 280);
    lblDantoc = designLabel(d, "lblDantoc", "lblThongtinDtl", "NDTAB", 945, 1130, 2040, 280);
    lblNganhhoc = designLabel(d, "lblNganhhoc", "lblThongtinDtl", "NDTAB", 945, 1460, 2040, 310);
    imgHinhanh = d.addImage();
    imgHinhanh->name = QStringLiteral("imgHinhanh");
    imgHinhanh->tag = QStringLiteral("lblHinhanhDtl");
    imgHinhanh->left = 3525;
    imgHinhanh->top = 90;
    imgHinhanh->width = 1020;
    imgHinhanh->height = 1290;
    lblSohieu = designLabel(d, "lblSohieu", "lblBangTNDtl", "NDTAB", 6810, 135, 2040, 285);
    lblNguoik = designLabel(d, "lblNguoik", "lblBangTNDtl", "NDTAB", 6810, 470, 2040, 280);
    lblNgayk = designLabel(d, "lblNgayk", "lblBangTNDtl", "NDTAB", 6810, 800, 2040, 280);
    lblHinhthuc = designLabel(d, "lblHinhthuc", "lblBangTNDtl", "NDTAB", 6810, 1130, 2040, 640);
    lblSoQDTN = designLabel(d, "lblSoQDTN", "lblQDTNDtl", "NDTAB", 9585, 135, 2040, 285);
    lblNguoikQDTN = designLabel(d, "lblNguoikQDTN", "lblQDTNDtl", "NDTAB", 9585, 470, 2040, 280);
    lblNgaykQDTN = designLabel(d, "lblNgaykQDTN", "lblQDTNDtl", "NDTAB", 9585, 800, 2040, 280);
    lblNgaynhan = designLabel(d, "lblNgaynhan", "lblNguoinhanDtl", "NDTAB", 11900, 140, 2040, 280);
    lblSoCMND = designLabel(d, "lblSoCMND", "lblNguoinhanDtl", "NDTAB", 11900, 470, 2040, 280);
    lblCongan = designLabel(d, "lblCongan", "lblNguoinhanDtl", "NDTAB", 11900, 800, 2040, 280);
    lblKiten = designLabel(d, "lblKiten", "lblNguoinhanDtl", "NDTAB", 11900, 1130, 2040, 640);

    pageFooter().height = 0;
    reportFooter().height = 3200;
    lblSum = designLabel(reportFooter(), "lblSum", "sum", "NDKHAC", 0, 45, 4065, 300);
}

// Must run before ReportStart, which relies on the headings and column geometry set here. The key
// selects only the second heading; the rows come from the class list alone. The language flag
// gTiengViet is global and is left set afterwards.
void rptBangTN::SetupReport(const QString &key, const QString &classes)
{
    reportCode = kMaBC;
    lblTieude1->caption = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBC, QStringLiteral("Tieude"));
    // The register prints in Vietnamese.
    gTiengViet = true;
    // The length of the key tells its level: 3, 6 or 8 characters, the last being a class code.
    // Any other length leaves the caption as it was, and that caption also goes into the log entry
    // and the document identity.
    if (key.size() == 3)
        lblTieude2->caption = GetTenKhoahoc(key);
    else if (key.size() == 6)
        lblTieude2->caption = GetTieudeNganhHienthi(key, ReportLanguage::Vietnamese);
    else if (key.size() == 8)
        lblTieude2->caption = GetTieudeLopHienthi(key, ReportLanguage::Vietnamese);

    lblSTT->caption = QStringLiteral("SỐ VÀO SỔ");
    lblThongtin->caption = QStringLiteral("THÔNG TIN SINH VIÊN\nHọ tên, Ngày sinh, Nơi sinh");
    lblHinhanh->caption = QStringLiteral("HÌNH ẢNH");
    lblXeploai->caption = QStringLiteral("LOẠI TỐT NGHIỆP");
    lblBangTN->caption = QStringLiteral("BẰNG TỐT NGHIỆP\nSố hiệu, Người ký, Ngày ký");
    lblQDTN->caption = QStringLiteral("QĐ CN TỐT NGHIỆP\nSố QĐ, Người ký, Ngày ký");
    lblNguoinhan->caption = QStringLiteral("KÝ NHẬN");

    bool ok = false;
    // A stored height counts only if it is a positive number, and never below 900: 1200 stays
    // 1200, 700 becomes 900, and a missing one falls back to 600 and so also becomes 900.
    const float h = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBC, QStringLiteral("HeaderHeight"))
                        .toFloat(&ok);
    // The captions run to three lines: a lower header row would cut them.
    m_headerHeight = std::max(ok && h > 0 ? h : 600.0f, 900.0f);

    // Column geometry: each caption follows the one before it, widths from the report's width list.
    report::Label *const captions[] = {lblSTT, lblThongtin, lblHinhanh, lblXeploai, lblBangTN, lblQDTN, lblNguoinhan};
    report::Label *const cells[] = {lblSTTDtl, lblThongtinDtl, lblHinhanhDtl, lblXeploaiDtl, lblBangTNDtl, lblQDTNDtl, lblNguoinhanDtl};
    for (int k = 0; k < 7; ++k) {
        report::Label *l = captions[k];
        // The width list counts from 1 and the arrays from 0, so column k takes entry k + 1. A
        // list of three entries sets the first three columns and leaves the other four at their
        // defaults.
        l->width = k + 1 <= gDorongcot.count() ? float(gDorongcot[k + 1]) : kDefaultWidths[k];
        // Working from left to right is required, as each position uses the finished width of its
        // neighbour. With the default widths the columns start at 0, 720, 2920, 4180, 5440, 7600
        // and 9850, and the table ends at 12190.
        if (k > 0)
            l->left = captions[k - 1]->left + captions[k - 1]->width;
        l->height = m_headerHeight;
        cells[k]->left = l->left;
        cells[k]->width = l->width;
        // A column of width 0 takes no room and prints nothing.
        cells[k]->visible = l->visible = l->width > 0;
    }
    report::Section &d = detail();
    // Moves the contents of each cell to the column's new place by looking up the frame label
    // named in the tag. The frames themselves carry NDTAB and are skipped, keeping the geometry
    // just given to them.
    for (int i = 0; i < d.count(); ++i) {
        report::Control *c = d.at(i);
        const report::Label *cell = d.label(c->tag);
        if (!cell || c->tag == QLatin1String("NDTAB"))
            continue;
        if (auto *img = dynamic_cast<report::Image *>(c)) {
            // The picture fills its cell less 20 on each side, so a cell 1260 wide and 1900 high
            // gives a box of 1220 by 1860, which stays clear of the border lines.
            img->top = 20;
            img->left = cell->left + 20;
            img->width = cell->width - 40;
            img->height = cell->height - 40;
        } else if (auto *l = dynamic_cast<report::Label *>(c)) {
            // Only the horizontal place changes; the tops from the constructor keep the lines of
            // text apart. A cell 2200 wide leaves 2100 for the text.
            l->left = cell->left + 50;
            l->width = cell->width - 100;
        }
        // Contents must hide with their column: at width 0 the subtraction above gives them a
        // negative width.
        c->visible = cell->visible;
    }
    lblNgaynhan->caption = QStringLiteral("Ngày nhận:");
    lblSoCMND->caption = QStringLiteral("Số CMND:");
    lblCongan->caption = QStringLiteral("Công an:");
    lblKiten->caption = QStringLiteral("Ký và ghi rõ họ tên:");

    db::Params p;
    // This call also appends the class codes to p, so it has to come before the query that binds
    // them.
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), classes, p);
    modHethong::GhiNhatky(QStringLiteral("In DS cấp bằng"), QString(),
                          lblTieude2->caption + QStringLiteral(" - ") + QString::number(db::codelist::parse(classes).size())
                              + QStringLiteral(" lớp"));
    // Every graduate of the classes, whatever statuses the workstation lists;
    // blocks without an entry number come first.
    m_rows = gConnection.query(QStringLiteral("SELECT * FROM Sinhvien WHERE %1 AND Totnghiep = 1 "
                                              "ORDER BY CASE WHEN Sovaoso IS NULL THEN 0 ELSE 1 END, Sovaoso, MaSV")
                                   .arg(in),
                               p);
    // Both are reset with the new record set, so that reading begins at its first row and the
    // total counts this run only.
    m_started = false;
    m_counter = 0;
}

void rptBangTN::ReportStart()
{
    SetupPage(*this, kMaBC);
    SetupRpt();
    documentIdentity = {lblTieude2->caption};
}

// Fits the report to the printable width, using the column geometry already set.
void rptBangTN::SetupRpt()
{
    const float W = PrintWidthOf(*this);
    float top = 0;
    BuildRptHeader(*this, kMaBC, top, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    KeoTieudeRptHeader(*this, W);
    // Half of the space left over, so both margins come out equal: a table from 0 to 12190 on a
    // width of 15000 moves by 1405. The heading row and the detail move by the same amount to keep
    // their borders in line. A table already centred gives 0.
    const float D = (W - (lblNguoinhan->left + lblNguoinhan->width) - lblSTT->left) / 2;
    moveRight(pageHeader(), D);
    moveRight(detail(), D);
    // The sections are cut to the bottom edge of their cells so that the frames of successive rows
    // meet. The detail shrinks from 2640 to 1900; the difference would otherwise show as a gap
    // under each student.
    pageHeader().height = lblSTT->top + lblSTT->height;
    detail().height = lblSTTDtl->top + lblSTTDtl->height;
    lblSum->left = 0;
    lblSum->width = W;
    // Signatures start below the total line, which ends at 45 + 300 = 345.
    float signTop = 400;
    BuildRptSignature(kMaBC, *this, signTop, GetNgayky(kMaBC), QStringLiteral("ReportFooter"));
    SetupRptHeader(*this, kMaBC, W);
    ClearHyperlinks(*this);
}

// Loads the next graduate into the detail controls and clears eof, or sets eof when the rows run
// out. Since the controls are reused, each caption has to be assigned for every row, even when
// empty, or the previous student's text would remain.
void rptBangTN::FetchData(bool &eof)
{
    if (!report::nextRow(m_rows, m_started)) {
        // The total is written only here, once the last row has been counted.
        lblSum->caption = QString(9, QLatin1Char(' ')) + QStringLiteral("Số lượng trong danh sách : ") + QString::number(m_counter)
                          + QLatin1Char('.');
        eof = true;
        return;
    }
    const db::Recordset &rs = m_rows;
    lblHoten->caption = (text(rs, QStringLiteral("Holot")) + QLatin1Char(' ') + text(rs, QStringLiteral("Ten"))).toUpper();
    // A null gender converts to 0 and so prints as "Nam".
    const QString gender = rs.value(QStringLiteral("Gioitinh")).toInt() != 0 ? QStringLiteral("Nữ") : QStringLiteral("Nam");
    // The setting picks between two fixed column names, ignoring case; whatever else it holds
    // falls back to Ngaysinh.
    const QString birthField = gNgaysinhField.compare(QLatin1String("Ngaysinh2"), Qt::CaseInsensitive) == 0
                                   ? QStringLiteral("Ngaysinh2")
                                   : QStringLiteral("Ngaysinh");
    // Trimming drops the separating spaces when there is no birth date to follow them.
    lblNgaysinh->caption = (gender + QStringLiteral("   ") + dateText(rs, birthField)).trimmed();
    lblNoisinh->caption = text(rs, QStringLiteral("Noisinh"));
    const QString maDT = text(rs, QStringLiteral("MaDT")), maQT = text(rs, QStringLiteral("MaQT"));
    // An empty code skips the look-up. The prefix keeps the kinds of code apart in the one cache:
    // a code "01" used in both tables is held as "DT:01" and "QT:01".
    const QString dantoc = maDT.isEmpty() ? QString()
                                          : cached(m_lookups, QStringLiteral("DT:") + maDT, [&] {
                                                return modGlobal::GetFieldValue(QStringLiteral("Dantoc"), QStringLiteral("MaDT"), maDT,
                                                                                QStringLiteral("Dantoc"));
                                            });
    const QString quoctich = maQT.isEmpty() ? QString()
                                            : cached(m_lookups, QStringLiteral("QT:") + maQT, [&] {
                                                  return modGlobal::GetFieldValue(QStringLiteral("Quoctich"), QStringLiteral("MaQT"),
                                                                                  maQT, QStringLiteral("Quoctich"));
                                              });
    lblDantoc->caption = (dantoc + QStringLiteral("   ") + quoctich).trimmed();
    lblSTTDtl->caption = text(rs, QStringLiteral("Sovaoso"));
    lblSohieu->caption = graduation::diplomaNumberText(text(rs, QStringLiteral("Sohieu")));
    lblNgayk->caption = dateText(rs, QStringLiteral("Ngayky"));
    lblNguoik->caption = text(rs, QStringLiteral("Nguoiky"));
    lblSoQDTN->caption = text(rs, QStringLiteral("QD"));
    lblNgaykQDTN->caption = dateText(rs, QStringLiteral("NgaykyQD"));
    lblNguoikQDTN->caption = text(rs, QStringLiteral("NguoikyQD"));
    lblXeploaiDtl->caption = text(rs, QStringLiteral("Hangtotnghiep"));
    // The first eight characters of a student code are the class code, so the two class texts
    // below are read once per class and not once per student.
    const QString maL = text(rs, QStringLiteral("MaSV")).left(8);
    lblNganhhoc->caption = cached(m_lookups, QStringLiteral("NG:") + maL, [&] { return GetTenNganhLop(maL); });
    lblHinhthuc->caption = cached(m_lookups, QStringLiteral("HT:") + maL, [&] { return GetHedaotaoLop(maL); });
    // Clearing the picture on failure matters because the box still holds the previous student's
    // image. Only database errors are caught; other exceptions pass through.
    try {
        imgHinhanh->picture = modSaveBitmap::LoadPictureField(rs, QStringLiteral("Hinh_anh"));
    } catch (const db::DbError &) {
        // A stored file that is no picture leaves the box empty rather than stopping the register.
        imgHinhanh->picture = QImage();
    }
    ++m_counter;
    eof = false;
}

namespace {

// The variable exists for its initialiser, which registers the routine during static
// initialisation, before anyone can ask for the report by name.
[[maybe_unused]] const bool kRegisterRoutines = [] {
    report::registerShowRoutine(QStringLiteral("ShowRptBangTN"), QStringLiteral("BC_DSBTN"), [](const report::ReportArgs &a) {
        // The widths must be loaded before SetupReport copies them into the columns.
        modGlobal::LoadDorongcot(kMaBC);
        auto r = std::make_shared<rptBangTN>();
        gBaocao = r;
        // Arguments that are not given fall back to the current global selection of key and
        // classes.
        r->SetupReport(a.value(QStringLiteral("Ma"), gKeyLSH), a.value(QStringLiteral("MaLs"), gDSLop));
        return report::PreparedReport{r, QStringLiteral("Sổ cấp bằng")};
    }, [] {
        using namespace report::samples;
        // The class of the graduate with the longest name.
        const QString maL = pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE Hangtotnghiep IS NOT NULL AND substr(MaL, 1, 1) = 'C' "
                                                "ORDER BY length(Holot) + length(Ten) DESC, MaSV LIMIT 1"));
        // The same class is passed twice in different forms: the bare code for the heading and a
        // quoted list for the query.
        return QVector<report::ReportSample>{
            sample(QStringLiteral("long names"), {{QStringLiteral("Ma"), maL}, {QStringLiteral("MaLs"), quoted({maL})}})};
    });
    return true;
}();

} // namespace
