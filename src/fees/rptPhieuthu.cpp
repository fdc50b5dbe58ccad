/*
 * Builds a receipt by placing labels, rules and a picture at computed coordinates. SetupReport
 * stores its arguments in members, works out the printable area and calls VePhieuthu once per
 * copy, at the height CopyStack reports. VePhieuthu draws two independent layers, the template
 * when m_inmau is set and the content when m_innoidung is set, so either can be printed alone.
 * Captions are applied last, once the labels of all copies exist.
 */
#include "fees/rptPhieuthu.h"

#include "fees/ReceiptKit.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/RecordText.h"
#include "shared/db/Value.h"
#include "shared/modDocso.h"
#include "shared/modSysDate.h"

using namespace receipts;

namespace {

const QString kCode = QStringLiteral("B_LAI");
const QString kArial = QStringLiteral("Arial");
const QString kTimes = QStringLiteral("Times New Roman");
constexpr int L = report::AlignLeft;
constexpr int C = report::AlignCenter;

// Name, then birth date and place in brackets; empty for an unknown code.
QString payerLine(const QString &maSV)
{
    const db::Recordset rs =
        gConnection.query(QStringLiteral("SELECT Holot, Ten, Ngaysinh, Noisinh FROM Sinhvien WHERE MaSV = ?"), {maSV});
    if (rs.isEmpty())
        return {};
    QString birth;
    const db::Value born = rs.at(0, 2);
    if (!born.isNull())
        birth = born.toDate().isValid() ? born.toDate().toString(QStringLiteral("dd/MM/yyyy")) : born.toString();
    // The comma goes in only when a birth text precedes it: 01/02/2000 with Huế gives "01/02/2000,
    // Huế", a null date gives just "Huế", and two nulls leave out the brackets.
    if (!rs.at(0, 3).isNull())
        birth += (birth.isEmpty() ? QString() : QStringLiteral(", ")) + rs.at(0, 3).toString();
    QString line = rs.at(0, 0).toString() + QLatin1Char(' ') + rs.at(0, 1).toString();
    if (!birth.isEmpty())
        line += QStringLiteral(" (") + birth + QLatin1Char(')');
    return line;
}

} // namespace

rptPhieuthu::rptPhieuthu()
{
    reportCode = kCode;
    for (report::Section *s : {&reportHeader(), &pageHeader(), &pageFooter(), &reportFooter()})
        s->height = 0;
    detail().height = 0;
}

void rptPhieuthu::ReportStart()
{
    SetupPage(*this, kCode);
    SetupRptHeader(*this, kCode, printWidth);
    ClearHyperlinks(*this);
}

void rptPhieuthu::SetupReport(const QString &soCT, const QDate &ngay, const QString &maSV, const QString &noidungthu,
                              qint64 sotien, bool bansao, bool inmau, bool innoidung)
{
    m_soCT = soCT;
    m_ngay = ngay;
    m_maSV = maSV;
    m_noidungthu = noidungthu;
    m_sotien = sotien;
    m_bansao = bansao;
    m_inmau = inmau;
    m_innoidung = innoidung;

    // Has to come before W and H, which are measured from the page settings and paper size.
    SetupPage(*this, kCode);
    const report::PageSettings &ps = pageSettings;
    const float W = paperWidth() - ps.leftMargin - ps.rightMargin;
    const float H = paperHeight() - ps.topMargin - ps.bottomMargin;
    const qint64 copies = iniNumber(QStringLiteral("OPTION"), QStringLiteral("Solienphieuthu"), 2);
    const bool cutLine = iniNumber(QStringLiteral("OPTION"), QStringLiteral("Duongkengang"), 1) == 1;
    // Centres a form 10329 units wide, the right edge of the note label (129 + 10200): W = 11329
    // gives x0 = 500, and a W below 10329 makes x0 negative.
    const float x0 = (W - 10329) / 2;
    // The configured vertical start counts only when content is printed without the template;
    // otherwise the stack starts at 0.
    const float y0 = (inmau || !innoidung) ? 0 : float(iniNumber(QStringLiteral("PHIEUTHU"), QStringLiteral("Vitribatdau_y"), 0));
    CopyStack stack(H, ps.topMargin, ps.bottomMargin, y0);
    for (qint64 i = 1; i <= copies; ++i) {
        m_cashier = cashierName();
        VePhieuthu(x0, stack.top(), W);
        float cut = 0;
        // next() must stay first in the condition: it moves the stack to the following copy and
        // fills cut. Tested after the two flags, it would be skipped whenever one is off, and the
        // copies would land on top of each other.
        if (stack.next(cut) && inmau && cutLine)
            ThemDuong(*this, 0, cut, W, cut, 1, 2);
    }
    applyCaptions(*this, QStringLiteral("PHIEUTHU"));
}

void rptPhieuthu::VePhieuthu(float x0, float y, float W)
{
    auto &r = *this;
    if (m_inmau) {
        const float B = float(profile().DorongDonviPhieuthu);
        const QString logo = logoPath();
        const float Cw = logo.isEmpty() ? 0 : 700;
        // Centres the institution block of width B in the left half and takes the logo column out
        // of it. With W = 11000, B = 5000 and a logo, Xh = 250, Xi = 950 and Wi = 4300; without
        // one, Xi = 250 and Wi = 5000.
        const float Xh = (W / 2 - B) / 2, Xi = Xh + Cw, Wi = B - Cw;
        const float Xr = (W / 2 - 5000) / 2 + W / 2;
        if (!logo.isEmpty())
            ThemAnh(r, Xh, y + 87, 700, 700, logo);
        ThemNhan(r, Xi, y + 102, Wi, 300, gDonviCQ.toUpper(), {}, QStringLiteral("DV_CQ"), kArial, false, false, 10, C);
        ThemNhan(r, Xi, y + 402, Wi, 300, gDonvi.toUpper(), {}, QStringLiteral("DONVI"), kArial, true, false, 10, C);
        ThemNhan(r, Xi, y + 702, Wi, 300, QStringLiteral("Địa chỉ: ") + iniText(QStringLiteral("DONVI"), QStringLiteral("Diachi")),
                 {}, QStringLiteral("NDKHAC"), kArial, false, false, 10, C);
        const QString qhns = iniText(QStringLiteral("DONVI"), QStringLiteral("QHNS")).trimmed();
        // A QHNS setting of exactly one character works as a switch: this line then shows the
        // telephone number and the right-hand block uses lblBanhanh_L. An empty or longer setting
        // prints the QHNS line and uses lblBanhanh2_L.
        const bool phone = qhns.size() == 1;
        ThemNhan(r, Xi, y + 1002, Wi, 300,
                 phone ? QStringLiteral("Điện thoại: ") + iniText(QStringLiteral("DONVI"), QStringLiteral("Dienthoai"))
                       : QStringLiteral("Mã đơn vị có QHNS: ") + qhns,
                 {}, QStringLiteral("NDKHAC"), kArial, false, false, 10, C);
        ThemDuong(r, Xi + (Wi - 1500) / 2, y + 1302, Xi + Wi - (Wi - 1500) / 2, y + 1302, 1, 1);
        ThemNhan(r, Xr, y + 102, 5000, 300, {}, QStringLiteral("lblMauso_L"), QStringLiteral("NDKHAC"), kArial, true, false, 10, C);
        ThemNhan(r, Xr, y + 402, 5000, 930, {}, phone ? QStringLiteral("lblBanhanh_L") : QStringLiteral("lblBanhanh2_L"),
                 QStringLiteral("NDKHAC"), kArial, false, false, 10, C);
        ThemNhan(r, 0, y + 1980, W, 360, {}, QStringLiteral("lblTieude_U"), QStringLiteral("TDBC1"), kArial, true, false, 14, C);
    }
    if (m_innoidung) {
        const QString logo = logoPath();
        const float B = float(profile().DorongDonviPhieuthu);
        const float Cw = logo.isEmpty() ? 0 : 700;
        // Same arithmetic as in the template layer, repeated because that layer may be off; the
        // copy mark lines up with the institution block only while both agree.
        const float Xi = (W / 2 - B) / 2 + Cw, Wi = B - Cw;
        if (m_bansao)
            ThemNhan(r, Xi, y + 1590, Wi, 300, QStringLiteral("(Bản sao)"), {}, QStringLiteral("NDKHAC"), kArial, true, false, 10, C);
        ThemNhan(r, x0 + 8285, y + 1250, 2000, 300, QStringLiteral("Quyển số:.........."), {}, QStringLiteral("NDKHAC"), kTimes,
                 false, true, 12, L);
        ThemNhan(r, x0 + 8285, y + 1590, 2000, 300, QStringLiteral("Số : ") + receiptNumber(m_soCT, 6), {},
                 QStringLiteral("NDKHAC"), kArial, true, false, 11, L);
        ThemNhan(r, x0 + 2550, y + 2350, 5310, 300, ngayText(m_ngay), {}, QStringLiteral("NGAKY"), kTimes, false, true, 12, C);
        // The class is looked up by the first 8 characters of the student code. An unknown code
        // leaves the name row blank while the other rows are still drawn.
        const struct {
            float top;
            const char *tag;
            QString value;
            bool bold;
        } lines[] = {
            {2910, "lblHoten_L", payerLine(m_maSV).toUpper(), true},
            {3255, "lbDiachi_L", QStringLiteral("Lớp ") + GetTenlop(m_maSV.left(8)), false},
            {3615, "lblNoidungthu_L", m_noidungthu, false},
            {3960, "lblSotien_L", FormatSo(m_sotien), true},
            {4305, "lblBangchu_L", DocsoVN(m_sotien), true},
        };
        for (const auto &l : lines) {
            // Row captions belong to the content layer, so a print of the template alone has none
            // of them.
            ThemNhan(r, x0 + 840, y + l.top, 2205, 300, {}, QLatin1String(l.tag), QStringLiteral("TD"), kArial, false, false, 10, L);
            ThemNhan(r, x0 + 3045, y + l.top, 7515, 300, l.value, {}, QStringLiteral("ND"), kArial, l.bold, false, 10, L);
        }
        // Shares its left edge and width with the two collector labels of the template layer,
        // which keeps the name centred under them; move all three together.
        ThemNhan(r, x0 + 6330, y + 6600, 3300, 300, m_cashier, {}, QStringLiteral("HTNKY"), kArial, true, false, 10, C);
        ThemNhan(r, x0 + 2150, y + 6600, 6120, 300, modSysDate::GetServerNow(QString()), {}, QStringLiteral("NDKHAC"), kArial,
                 false, false, 9, C);
    }
    if (m_inmau) {
        ThemNhan(r, x0 + 735, y + 4950, 3300, 300, {}, QStringLiteral("lblNguoinop_L"), QStringLiteral("CVNKY"), kArial, true, false, 10, C);
        ThemNhan(r, x0 + 735, y + 5250, 3300, 300, {}, QStringLiteral("lblKynop_L"), QStringLiteral("NDKHAC"), kTimes, false, true, 12, C);
        ThemNhan(r, x0 + 6330, y + 4950, 3300, 300, {}, QStringLiteral("lblNguoithu_L"), QStringLiteral("CVNKY"), kArial, true, false, 10, C);
        ThemNhan(r, x0 + 6330, y + 5250, 3300, 300, {}, QStringLiteral("lblKythu_L"), QStringLiteral("NDKHAC"), kTimes, false, true, 12, C);
        ThemNhan(r, x0 + 129, y + 6990, 10200, 300, {}, QStringLiteral("lblLuuy_L"), QStringLiteral("NDKHAC"), kTimes, false, true, 11, C);
    }
}
