/*
 * Builds the official fee receipt once per row of the table Lienphieuthu. SetupReport keeps its
 * arguments in members, collects the copy names, draws each copy with VePhieuthu at the height
 * tracked by CopyStack, and applies the captions last. VePhieuthu opens a new document for each
 * copy and draws the template and content layers as m_inmau and m_innoidung ask. Positions are
 * fixed offsets from x0 and y, so labels of different layers line up only while their numbers
 * agree.
 */
#include "fees/rptPhieuthu.h"

#include "fees/ReceiptKit.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/RecordText.h"
#include "shared/db/DbError.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "shared/modSysDate.h"

using namespace receipts;

namespace {

const QString kCode153 = QStringLiteral("B_LAI");
const QString kSection153 = QStringLiteral("PHIEUTHU153");
const QString kArial153 = QStringLiteral("Arial");
const QString kTimes153 = QStringLiteral("Times New Roman");

// Name, then the configured birth-date column in brackets.
QString payerLine153(const QString &maSV)
{
    // The birth-date column is a setting: only a column of Sinhvien is used.
    const QString field = !gNgaysinhField.isEmpty() && modGlobal::KiemtraCot(QStringLiteral("Sinhvien"), gNgaysinhField)
                              ? gNgaysinhField
                              : QStringLiteral("Ngaysinh");
    // A column name cannot be bound as a parameter, so it is put into the query text after the
    // KiemtraCot check; the student code stays bound.
    const db::Recordset rs =
        gConnection.query(QStringLiteral("SELECT Holot, Ten, %1 FROM Sinhvien WHERE MaSV = ?").arg(field), {maSV});
    if (rs.isEmpty())
        return {};
    QString line = rs.at(0, 0).toString() + QLatin1Char(' ') + rs.at(0, 1).toString();
    const db::Value born = rs.at(0, 2);
    if (!born.isNull())
        line += QStringLiteral(" (") +
                (born.toDate().isValid() ? born.toDate().toString(QStringLiteral("dd/MM/yyyy")) : born.toString()) +
                QLatin1Char(')');
    return line;
}

} // namespace

rptPhieuthu153::rptPhieuthu153()
{
    reportCode = kCode153;
    // SetupReport measures the room for copies as the paper height less the margins, so these
    // bands must not take up height of their own.
    for (report::Section *s : {&reportHeader(), &pageHeader(), &pageFooter(), &reportFooter()})
        s->height = 0;
    detail().height = 0;
}

void rptPhieuthu153::ReportStart()
{
    SetupPage(*this, kCode153);
    SetupRptHeader(*this, kCode153, printWidth);
    ClearHyperlinks(*this);
}

void rptPhieuthu153::SetupReport(const QString &loaiphi, const QString &hinhthuc, const QString &soCT, const QDate &ngay,
                                 const QString &maSV, const QString &lydo, qint64 sotien, bool bansao, bool inmau,
                                 bool innoidung)
{
    m_loaiphi = loaiphi;
    m_hinhthuc = hinhthuc;
    m_soCT = soCT;
    m_ngay = ngay;
    m_maSV = maSV;
    m_lydo = lydo;
    m_sotien = sotien;
    m_bansao = bansao;
    m_inmau = inmau;
    m_innoidung = innoidung;

    SetupPage(*this, kCode153);
    const report::PageSettings &ps = pageSettings;
    const float W = paperWidth() - ps.leftMargin - ps.rightMargin;
    const float H = paperHeight() - ps.topMargin - ps.bottomMargin;
    const bool cutLine = iniNumber(QStringLiteral("OPTION"), QStringLiteral("Duongkengang"), 1) == 1;
    const float x0 = (W - 10329) / 2;
    const float y0 = (inmau || !innoidung) ? 0 : float(iniNumber(kSection153, QStringLiteral("Vitribatdau_y"), 0));

    // Kept as variants so that a null name can be told from an empty one; toString() would turn
    // both into empty text.
    QVector<QVariant> copies;
    // There is no ORDER BY, so copies follow the order in which the database returns the rows.
    // Rows are gathered first, so the queries VePhieuthu makes run after this one has ended. An
    // empty table gives a report with no copies.
    gConnection.forEach(QStringLiteral("SELECT Lienphieuthu FROM Lienphieuthu"), {},
                        [&](const QSqlQuery &q) { copies << q.value(0); });
    CopyStack stack(H, ps.topMargin, ps.bottomMargin, y0);
    for (const QVariant &name : std::as_const(copies)) {
        // Ends the whole build: copies before this row are already drawn but no captions are
        // applied yet, so the report is incomplete after the exception. An empty, non-null name
        // passes and prints as "()".
        if (name.isNull())
            throw db::DbError(QStringLiteral("Bảng liên phiếu thu có một dòng không có tên liên."));
        m_cashier = cashierName();
        VePhieuthu(x0, stack.top(), name.toString());
        float cut = 0;
        if (stack.next(cut) && inmau && cutLine)
            ThemDuong(*this, 0, cut, W, cut, 1, 2);
    }
    applyCaptions(*this, kSection153);
}

void rptPhieuthu153::VePhieuthu(float x0, float y, const QString &lien)
{
    auto &r = *this;
    // Each copy is a receipt of its own.
    detail().startDocument(y, {receiptNumber(m_soCT, 7), payerLine153(m_maSV).toUpper()});
    constexpr int L = report::AlignLeft;
    constexpr int C = report::AlignCenter;
    const QString nd = QStringLiteral("NDKHAC");
    if (m_inmau) {
        ThemAnh(r, x0 + 244, y + 87, 700, 700, logoPath());
        // The text block keeps this place and width whether or not a logo is configured; the
        // profile width used by the plain receipt plays no part.
        ThemNhan(r, x0 + 917, y + 102, 4000, 300, gDonviCQ.toUpper(), {}, QStringLiteral("DV_CQ"), kArial153, false, false, 10, C);
        ThemNhan(r, x0 + 917, y + 402, 4000, 300, gDonvi.toUpper(), {}, QStringLiteral("DONVI"), kArial153, true, false, 10, C);
        ThemNhan(r, x0 + 917, y + 702, 4000, 300, QStringLiteral("Mã số thuế: ") + iniText(QStringLiteral("DONVI"), QStringLiteral("MST")),
                 {}, nd, kArial153, false, false, 10, C);
        ThemDuong(r, x0 + 1818, y + 1002, x0 + 4011, y + 1002, 1, 1);
        ThemNhan(r, x0 + 5320, y + 102, 5000, 300, QStringLiteral("CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM"), {}, QStringLiteral("QHIEU"),
                 kArial153, true, false, 10, C);
        ThemNhan(r, x0 + 5320, y + 402, 5000, 300, QStringLiteral("Độc lập - Tự do - Hạnh phúc"), {}, QStringLiteral("CHEDO"),
                 kArial153, true, false, 10, C);
        ThemDuong(r, x0 + 6705, y + 702, x0 + 8898, y + 702, 1, 1);
        ThemNhan(r, x0 + 8285, y + 900, 2000, 300,
                 QStringLiteral("Mẫu số: ") + iniText(kSection153, QStringLiteral("Mauso"), QStringLiteral("01BLP2-001")), {}, nd,
                 kArial153, false, false, 10, L);
        ThemNhan(r, x0 + 8285, y + 1200, 2000, 300,
                 QStringLiteral("Ký hiệu: ") + iniText(kSection153, QStringLiteral("Kyhieu"), QStringLiteral("AA-13T")), {}, nd,
                 kArial153, false, false, 10, L);
        ThemNhan(r, x0 + 2150, y + 1630, 6120, 360, {}, QStringLiteral("lblTieude_U"), QStringLiteral("TDBC1"), kArial153, true,
                 false, 14, C);
    }
    if (m_innoidung) {
        ThemNhan(r, x0 + 2150, y + 2050, 6120, 300, QStringLiteral("Tên loại phí, lệ phí: ") + m_loaiphi, {},
                 QStringLiteral("TDBC2"), kArial153, true, false, 11, C);
        // The copy name is content, so a print of the template alone still makes one form per row
        // but does not name them.
        ThemNhan(r, x0 + 2150, y + 2350, 6120, 300, QStringLiteral("(") + lien + QLatin1Char(')'), {}, nd, kArial153, false,
                 false, 10, C);
        if (m_bansao)
            ThemNhan(r, x0 + 915, y + 1200, 4000, 300, QStringLiteral("(Bản sao)"), {}, nd, kArial153, false, false, 10, C);
        // Built by the same call as the number passed to startDocument; change both together or
        // the printed number and the document's will differ.
        ThemNhan(r, x0 + 8285, y + 1550, 2000, 300, QStringLiteral("Số : ") + receiptNumber(m_soCT, 7), {}, nd, kArial153, true,
                 false, 11, L);
        // Tops are offsets from y, and the value column begins where the captions end: 840 + 3000
        // = 3840. The last row reaches 4860 and the date line starts at 4855, so a further row
        // means moving the lower labels down.
        const struct {
            float top;
            const char *tag;
            QString value;
            bool bold;
        } lines[] = {
            {2820, "lblNguoinop_L", payerLine153(m_maSV).toUpper(), true},
            {3165, "lbDiachi_L", QStringLiteral("Lớp ") + GetTenlop(m_maSV.left(8)), false},
            {3525, "lblLydo_L", m_lydo, false},
            {3870, "lblSotien_L", FormatSo(m_sotien), true},
            {4215, "lblBangchu_L", DocsoVN(m_sotien), true},
            {4560, "lblHinhthuc_L", m_hinhthuc, false},
        };
        for (const auto &l : lines) {
            ThemNhan(r, x0 + 840, y + l.top, 3000, 300, {}, QLatin1String(l.tag), QStringLiteral("TD"), kArial153, false, false,
                     10, L);
            ThemNhan(r, x0 + 3840, y + l.top, 6815, 300, l.value, {}, QStringLiteral("ND"), kArial153, l.bold, false, 10, L);
        }
        // Date, collector captions and cashier name share one box across both layers, 5000 wide
        // from x0 + 5320. The last caption ends at 5805 and the name starts at 6650, which leaves
        // 845 units for the signature.
        ThemNhan(r, x0 + 5320, y + 4855, 5000, 300, ngayText(m_ngay), {}, QStringLiteral("NGAKY"), kTimes153, false, true, 12, C);
        ThemNhan(r, x0 + 5320, y + 6650, 5000, 300, m_cashier, {}, QStringLiteral("HTNKY"), kArial153, true, false, 10, C);
        // The print time depends on a profile setting here, whereas the plain receipt prints it
        // whenever the content layer is on.
        if (profile().InNgaygioPhieuthu)
            ThemNhan(r, x0 + 2150, y + 6650, 6120, 300, modSysDate::GetServerNow(QString()), {}, nd, kArial153, false, false, 9, C);
    }
    if (m_inmau) {
        ThemNhan(r, x0 + 5320, y + 5205, 5000, 300, {}, QStringLiteral("lblNguoithu_L"), QStringLiteral("CVNKY"), kArial153, true,
                 false, 10, C);
        ThemNhan(r, x0 + 5320, y + 5505, 5000, 300, {}, QStringLiteral("lblKythu_L"), nd, kTimes153, false, true, 12, C);
        // The lowest label of the form, ending at y + 7290, so two copies stacked from 0 need at
        // least 14580 units of height. Its text comes from the Intai setting.
        ThemNhan(r, x0 + 129, y + 6990, 10200, 300,
                 iniText(kSection153, QStringLiteral("Intai"), QStringLiteral("In tại Công ty in ... Mã số thuế ...")), {}, nd,
                 kTimes153, false, true, 11, C);
    }
}
