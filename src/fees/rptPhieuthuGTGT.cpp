/*
 * Prints the tax receipt of one payment as a fixed form, once for each row of the LienPhieuthuGTGT
 * table. The constructor lays the form out in the detail section: labels from a table, then boxes,
 * lines, logo and frame. SetupReport() must run before printing, as it finds the labels by name,
 * fills them from the settings, the student and the payment, and loads the copy names.
 * ReportStart() sets up the page, and FetchData() then yields one detail per copy, changing only
 * the copy's name.
 */
#include "fees/rptPhieuthu.h"

#include "fees/Money.h"
#include "fees/Payments.h"
#include "fees/ReceiptKit.h"
#include "reports/ReportHeader.h"
#include "shared/Globals.h"
#include "shared/Headings.h"
#include "shared/RecordText.h"
#include "shared/modDocso.h"
#include "shared/modHethong.h"

#include <QImage>

using namespace receipts;

namespace {

// The tax department that registered the invoice series.
const QString kCucthue = QStringLiteral("Cục Thuế TP. Hồ Chí Minh");
constexpr float kMargin = 700; // the designer's own margins, every side

// One row of the label table, initialised by position, so a changed field order must be carried
// through all of kLabels. The name is what ties a label to its data: setText() finds it by that
// string at run time, so renaming a label means changing the callers too.
struct Designed {
    const char *name;
    float left, top, width, height;
    const char *text;
    const char *tag;
    const char *formatKey;
    const char *font; // empty: the base style, Arial 10
    float size;
    bool bold, italic;
    int align;
};

constexpr int AL = report::AlignLeft, AC = report::AlignCenter, AR = report::AlignRight;

// The designed labels, as they show when the set-up fills nothing in.
const Designed kLabels[] = {
    {"lblCucthue", 120, 90, 2610, 300, "Cuc thue:...", "", "NDKHAC", "", 10, true, false, AC},
    {"lblTieude", 1995, 90, 5500, 300, "HOA DON GTGT", "lblTieude_U", "TDBC1", "Arial", 13, true, false, AC},
    {"lblPhieuthu", 1995, 390, 5500, 300, "Phieu thu tien", "lblPhieuthu_U", "TDBC2", "Arial", 10, true, false, AC},
    {"lblLien", 1995, 690, 5500, 300, "Lien ", "", "NDKHAC", "Arial", 10, true, false, AC},
    {"lblNgay", 1995, 990, 5500, 300, "Ngay    thang    nam 20...", "", "NGAKY", "Times New Roman", 11.5f, false, true, AC},
    {"lblMauso", 7710, 90, 2610, 300, "Mau so :", "lblMauso_L", "NDKHAC", "", 10, false, false, AL},
    {"lblKyhieu", 7710, 390, 2610, 300, "Ky hieu", "", "NDKHAC", "", 10, false, false, AL},
    {"lblSo", 7710, 690, 2610, 300, "So :", "", "NDKHAC", "", 10, true, false, AL},
    {"lblNguoithu", 120, 1320, 2400, 300, "Don vi thu tien :", "lblNguoithu_L", "TD", "", 10, false, false, AL},
    {"fldNguoithu", 2580, 1320, 7770, 300, "Don vi thu tien :", "", "ND", "", 10, true, false, AL},
    {"lblDCthu", 120, 1620, 2400, 300, "Dia chi :", "lblDCthu_L", "TD", "", 10, false, false, AL},
    {"fldDCthu", 2580, 1620, 7770, 300, "Dia chi :", "", "ND", "", 10, false, false, AL},
    {"lblTKthu", 120, 1920, 2400, 300, "So tai khoan :", "lblTKthu_L", "TD", "", 10, false, false, AL},
    {"fldTKthu", 2580, 1920, 7770, 300, "Dia chi :", "", "ND", "", 10, false, false, AL},
    {"lblDTthu", 120, 2220, 2400, 300, "Dien thoai :", "lblDTthu_L", "TD", "", 10, false, false, AL},
    {"fldDTthu", 2580, 2220, 2670, 300, "Dien thoai :", "", "ND", "", 10, false, false, AL},
    {"lblMSTthu", 5400, 2220, 1500, 300, "MST:", "lblMSTthu_L", "TD", "", 10, false, false, AL},
    {"fldMSTthu", 6945, 2220, 3510, 300, "", "", "", "", 10, true, false, AL},
    {"lblNguoinop", 120, 2610, 2400, 300, "Don vi thu tien :", "lblNguoinop_L", "TD", "", 10, false, false, AL},
    {"fldNguoinop", 2580, 2610, 7770, 300, "Don vi thu tien :", "", "ND", "", 10, true, false, AL},
    {"lblDCnop", 120, 2910, 2400, 300, "Dia chi :", "lblDCnop_L", "TD", "", 10, false, false, AL},
    {"fldDCnop", 2580, 2910, 7770, 300, "Dia chi :", "", "ND", "", 10, false, false, AL},
    {"lblLop", 120, 3210, 10230, 300, "Lop:", "", "NDKHAC", "", 10, false, false, AL},
    {"lblHinhthuc", 120, 3510, 5130, 300, "Hinh thuc thanh toan:", "lblHinhthuc_L", "NDKHAC", "", 10, false, false, AL},
    {"lblMSTnop", 5400, 3510, 1500, 300, "MST:", "lblMSTthu_L", "TD", "", 10, false, false, AL},
    {"fldMSTnop", 6945, 3510, 3510, 300, "", "", "", "", 10, true, false, AC},
    {"lblSTT", 60, 3810, 540, 300, "x", "lblSTT_U", "TDTAB", "", 10, true, false, AC},
    {"lblNoidung", 690, 3810, 4560, 300, "x", "lblNoidung_L", "TDTAB", "", 10, true, false, AC},
    {"lblDVT", 5350, 3810, 1005, 300, "x", "lblDVT_U", "TDTAB", "", 10, true, false, AC},
    {"lblSoluong", 6465, 3810, 1000, 300, "x", "lblSoluong_L", "TDTAB", "", 10, true, false, AC},
    {"lblDongia", 7590, 3810, 1200, 300, "x", "lblDongia_L", "TDTAB", "", 10, true, false, AC},
    {"lblThanhtien", 8940, 3810, 1400, 300, "x", "lblThanhtien_L", "TDTAB", "", 10, true, false, AC},
    {"lblCongtien", 120, 4710, 2400, 300, "Cong tien thu :", "lblCongtien_L", "TD", "", 10, false, false, AL},
    {"fldCongtien", 8940, 4710, 1400, 300, "", "", "ND", "", 10, false, false, AR},
    {"lblThue", 120, 5010, 2400, 300, "Thue :", "lblThue_L", "TD", "", 10, false, false, AL},
    {"fldThue", 2580, 5010, 435, 300, "5 %", "", "", "", 10, false, false, AC},
    {"lblThuetien", 3690, 5010, 4745, 300, "Thue :", "lblThuetien_L", "ND", "", 10, false, false, AL},
    {"fldThuetien", 8940, 5010, 1400, 300, "", "", "ND", "", 10, false, false, AR},
    {"lblTongcong", 120, 5310, 2400, 300, "Tong cong :", "lblTongcong_L", "TD", "", 10, true, false, AL},
    {"fldTongcong", 8940, 5310, 1400, 300, "", "", "ND", "", 10, true, false, AR},
    {"fldBangchu", 120, 5610, 10200, 300, "Bang chu", "", "NDKHAC", "Times New Roman", 11.5f, false, true, AL},
    {"lblHotennop", 735, 5940, 3300, 300, "Nguoi nop tien", "lblHotennop_L", "CVNKY", "", 10, true, false, AC},
    {"Label1", 735, 6240, 3300, 300, "Dia chi :", "lblKynop_L", "NDKHAC", "Times New Roman", 11.5f, false, true, AC},
    {"lblHotenthu", 6330, 5940, 3300, 300, "Nguoi thu tien", "lblHotenthu_L", "CVNKY", "", 10, true, false, AC},
    {"Label2", 6330, 6240, 3300, 300, "Ghi ro ho ten", "lblKythu_L", "NDKHAC", "Times New Roman", 11.5f, false, true, AC},
    {"lblLuuy", 120, 7300, 10200, 280, "Dia chi :", "lblLuuy_L", "NDKHAC", "Times New Roman", 10, false, true, AC},
    // Under the frame, clear of its bottom rule.
    {"lblIntai", 120, 7720, 10200, 280, "In tai ...", "", "NDKHAC", "Times New Roman", 10, false, true, AC},
};

void addLabel(report::Report &r, const Designed &d)
{
    report::Label *l = ThemNhan(r, d.left, d.top, d.width, d.height, QString::fromUtf8(d.text), QString::fromUtf8(d.tag),
                                QString::fromUtf8(d.formatKey), *d.font ? QString::fromUtf8(d.font) : QStringLiteral("Arial"),
                                d.bold, d.italic, d.size, d.align);
    l->name = QString::fromUtf8(d.name);
}

// Searches the detail section only. A name that matches nothing is passed over without a message,
// so a misspelt one shows up as a label still holding its earlier text.
void setText(report::Report &r, const QString &name, const QString &text)
{
    if (report::Label *l = r.detail().label(name))
        l->caption = text;
}

} // namespace

rptPhieuthuGTGT::rptPhieuthuGTGT()
{
    reportCode = QStringLiteral("B_LAI");
    // The whole form lives in the detail section, so the other four are flattened to take no room
    // from it.
    for (report::Section *s : {&reportHeader(), &pageHeader(), &pageFooter(), &reportFooter()})
        s->height = 0;
    build();
}

void rptPhieuthuGTGT::build()
{
    auto &r = *this;
    // Two details of 12000 do not fit into the 15438 left between the top and bottom margins
    // (16838 - 2 * 700), while the lowest label ends at 7720 + 280 = 8000.
    detail().height = 12000;
    for (const Designed &d : kLabels)
        addLabel(r, d);
    // The two tax-code boxes and the goods table.
    for (int i = 1; i <= 10; ++i) {
        // Ten boxes of 351 fill the 3510 that start at 6945: box 10 begins at 6945 + 351 * 9 =
        // 10104 and ends at 10455, just inside the frame's 10470. The number in the name lets
        // SetupReport() put one character into each.
        const float x = 6945 + 351 * float(i - 1);
        report::Label *l = ThemNhan(r, x, 2220, 351, 300, {}, {}, {}, QStringLiteral("Arial"), true, false, 10, AC);
        l->name = QStringLiteral("fldMSTthu%1").arg(i);
    }
    // Lefts and widths repeat those of the heading labels lblSTT to lblThanhtien, so moving a
    // column means changing both places and the upright lines below. colNames is read with the
    // same index.
    const struct {
        float left, width;
        int align;
    } cols[] = {{60, 540, AC}, {690, 4560, AL}, {5350, 1005, AC}, {6465, 1000, AC}, {7590, 1200, AR}, {8940, 1400, AR}};
    const char *colNames[] = {"fldSTT", "fldNoidung", "fldDVT", "fldSoluong", "fldDongia", "fldThanhtien"};
    for (int row = 1; row <= 2; ++row)
        for (int c = 0; c < 6; ++c) {
            report::Label *l = ThemNhan(r, cols[c].left, 4110 + 300 * float(row - 1), cols[c].width, 300, {}, {},
                                        QStringLiteral("NDTAB"), QStringLiteral("Arial"), false, false, 10, cols[c].align);
            l->name = QStringLiteral("%1%2").arg(QLatin1String(colNames[c])).arg(row);
        }
    report::Image *logo = detail().addImage();
    logo->name = QStringLiteral("imgLogo");
    logo->left = 1015;
    logo->top = 420;
    logo->width = 800;
    logo->height = 800;
    report::Rectangle *frame = detail().addRectangle();
    frame->name = QStringLiteral("Shape1");
    frame->width = 10470;
    frame->height = 7665;
    for (float y : {1270.f, 2520.f, 3810.f, 4110.f, 4410.f, 4710.f, 5010.f, 5310.f, 5610.f, 5910.f})
        ThemDuong(r, 15, y, 10445, y, 1, 1);
    // Each upright stands in the gap between two columns: 630 lies between the end of the first,
    // 60 + 540 = 600, and the start of the second, 690. They run from 3810 to 4710, past the
    // heading and both goods rows.
    for (float x : {630.f, 5295.f, 6415.f, 7530.f, 8865.f})
        ThemDuong(r, x, 3810, x, 4710, 1, 1);
    // Nine dividers make ten boxes, the first at 6945 + 351 = 7296. The same strokes are drawn in
    // the payer's row at 3510, where fldMSTnop is one wide label instead of ten.
    for (int j = 1; j <= 9; ++j) {
        const float x = 7296 + 351 * float(j - 1);
        ThemDuong(r, x, 2220, x, 2520, 1, 1);
        ThemDuong(r, x, 3510, x, 3810, 1, 1);
    }
}

// Fills the form for the payment found by maSV, maHK and lan. When the student or the payment is
// not found, the labels filled from them keep their captions, but the log entry is still written
// and the copies are still loaded.
void rptPhieuthuGTGT::SetupReport(const QString &maSV, const QString &maHK, qint64 lan, bool bansao)
{
    auto &r = *this;
    m_bansao = bansao;
    const QString diachi = iniText(QStringLiteral("DONVI"), QStringLiteral("Diachi"), QStringLiteral("Số 1 đường Cadmostel"));
    const QString dienthoai = iniText(QStringLiteral("DONVI"), QStringLiteral("Dienthoai"), QStringLiteral("(028) 3800 0000"));
    const QString mst = iniText(QStringLiteral("DONVI"), QStringLiteral("MST"), QStringLiteral("0300000000"));
    const QString taikhoan = iniText(QStringLiteral("DONVI"), QStringLiteral("Taikhoan"),
                                     QStringLiteral("Tài khoản số 0000000000 tại ngân hàng chi nhánh Cadmostel"));
    // Has to come before the setText() calls, which overwrite whatever caption the same label got
    // here.
    applyCaptions(r, QStringLiteral("PHIEUTHUGTGT"));
    setText(r, QStringLiteral("lblCucthue"), kCucthue.toUpper());
    setText(r, QStringLiteral("lblIntai"),
            iniText(QStringLiteral("PHIEUTHU153"), QStringLiteral("Intai"), QStringLiteral("In tại Công ty in ... Mã số thuế ...")));

    const db::Recordset sv =
        gConnection.query(QStringLiteral("SELECT Holot, Ten, Diachi FROM Sinhvien WHERE MaSV = ?"), {maSV});
    const std::optional<modHocphi::Payment> p = modHocphi::readPayment(maSV, maHK, lan);
    if (!sv.isEmpty() && p) {
        const QString date = p->ngaynop.toString(QStringLiteral("dd/MM/yyyy"));
        // The last two digits of the payment year go into the series: 05/09/2023 gives QC/23T.
        setText(r, QStringLiteral("lblKyhieu"), QStringLiteral("Ký hiệu: QC/") + date.right(2) + QLatin1Char('T'));
        setText(r, QStringLiteral("lblNgay"), ngayText(p->ngaynop));
        setText(r, QStringLiteral("lblSo"), QStringLiteral("Số: ") + receiptNumber(QString::number(p->soCT), 7));
        setText(r, QStringLiteral("fldNguoithu"), gDonviKy);
        setText(r, QStringLiteral("fldDCthu"), diachi);
        setText(r, QStringLiteral("fldDTthu"), dienthoai);
        setText(r, QStringLiteral("fldTKthu"), taikhoan);
        // One character goes into each box. mid() past the end gives an empty string, so a shorter
        // code leaves the last boxes blank.
        for (int i = 1; i <= 10; ++i)
            setText(r, QStringLiteral("fldMSTthu%1").arg(i), mst.mid(i - 1, 1));
        setText(r, QStringLiteral("fldNguoinop"), sv.at(0, 0).toString() + QLatin1Char(' ') + sv.at(0, 1).toString());
        setText(r, QStringLiteral("fldDCnop"), sv.at(0, 2).toString());
        // The class is looked up by the first eight characters of the student code. The intake
        // year is 20 followed by the second and third characters: a code beginning with 321 prints
        // 2021.
        setText(r, QStringLiteral("lblLop"),
                QStringLiteral("Lớp: ") + GetTenlop(maSV.left(8)) + QStringLiteral("       Ngành học: ") + GetTennganh(maSV) +
                    QStringLiteral("       Bậc học : ") + GetTruongNganhLop(maSV, QStringLiteral("BacDT")) +
                    QStringLiteral("       Khoá : 20") + maSV.mid(1, 2));
        // One line of goods; the tax once, and the total that adds up.
        const qint64 amount = p->sotien;
        // Figures and words both start from amount + tax: 2000000 with a tax of 100000 puts
        // 2100000 into fldTongcong and into fldBangchu. Only row 1 of the goods table is written,
        // and its unit, quantity and price cells stay empty.
        const qint64 tax = p->tax();
        setText(r, QStringLiteral("fldSTT1"), QStringLiteral("1"));
        setText(r, QStringLiteral("fldNoidung1"), p->lydo);
        setText(r, QStringLiteral("fldThanhtien1"), FormatSo(amount));
        setText(r, QStringLiteral("fldCongtien"), FormatSo(amount));
        setText(r, QStringLiteral("fldThue"), QStringLiteral("%1 %").arg(p->thue));
        setText(r, QStringLiteral("fldThuetien"), FormatSo(tax));
        setText(r, QStringLiteral("fldTongcong"), FormatSo(amount + tax));
        setText(r, QStringLiteral("fldBangchu"), QStringLiteral("Số tiền viết bằng chữ: ") + DocsoVN(amount + tax));
    }
    // build() made both labels, so the pointers are used without a test; dropping either name from
    // kLabels would crash here. Read after the filling, they log the payer and class as printed.
    const report::Label *payer = detail().label(QStringLiteral("fldNguoinop"));
    const report::Label *klass = detail().label(QStringLiteral("lblLop"));
    modHethong::GhiNhatky(QStringLiteral("In phiếu thu GTGT"), QString(), payer->caption + QStringLiteral(" - ") + klass->caption);

    // Emptied first, as a second call on the same report would otherwise add the copy names again.
    m_copies.clear();
    gConnection.forEach(QStringLiteral("SELECT Lien FROM LienPhieuthuGTGT"), {},
                        [&](const QSqlQuery &q) { m_copies << q.value(0).toString(); });
    m_next = 0;
}

void rptPhieuthuGTGT::ReportStart()
{
    const QString logo = logoPath();
    if (auto *img = static_cast<report::Image *>(detail().find(QStringLiteral("imgLogo"))))
        img->picture = logo.isEmpty() ? QImage() : QImage(logo);
    pageSettings.orientation = report::PageSettings::Portrait;
    pageSettings.paperSize = 9;
    pageSettings.paperWidth = 11906;
    pageSettings.paperHeight = 16838;
    pageSettings.leftMargin = pageSettings.rightMargin = pageSettings.topMargin = pageSettings.bottomMargin = kMargin;
    // The width between the side margins. With a paperWidth() of 11906 it is 11906 - 1400 = 10506,
    // which leaves room for the frame's 10470.
    printWidth = paperWidth() - 2 * kMargin;
    SetupRptHeader(*this, reportCode, printWidth);
    ClearHyperlinks(*this);
    // Each copy is a receipt of its own, named by its number and payer.
    detail().startsDocument = [this] {
        // Runs when the callback is called, not here, and reads the captions as they are then. A
        // blank label adds nothing, so the list may hold two entries, one or none.
        QStringList identity;
        for (const char *name : {"lblSo", "fldNguoinop"})
            if (const report::Label *l = detail().label(QLatin1String(name)); l && !l->caption.trimmed().isEmpty())
                identity << l->caption;
        return identity;
    };
}

// Hands out one copy per call by rewriting lblLien; the other labels keep what SetupReport() gave
// them. With three copy names the first three calls leave eof false and the fourth sets it; with
// none the first call already ends the report.
void rptPhieuthuGTGT::FetchData(bool &eof)
{
    if (m_next >= m_copies.size()) {
        eof = true;
        return;
    }
    setText(*this, QStringLiteral("lblLien"), m_copies.at(m_next) + (m_bansao ? QStringLiteral(" (bản sao)") : QString()));
    ++m_next;
    eof = false;
}
