/*
 * Draws one invitation letter for each committee member of a student's latest defence attempt,
 * placed by half pages. SetupReport draws them into the detail section: TaoThumoiSV goes through a
 * student's members, TaoThumoi draws a letter and returns its foot, and NextLetterTop turns that
 * into the top of the next one. One running Y is passed by reference through the students, so a
 * new student can begin on the lower half of a page. ReportStart comes afterwards, as it uses the
 * width SetupReport stored.
 */
#include "theses/rptThumoiHDThS.h"

#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"

#include <cmath>

namespace {

const QString kArialTM = QStringLiteral("Arial");

float letterWidth(int i)
{
    return i >= 1 && i <= gDorongcot.count() ? float(gDorongcot[i]) : 0.0f;
}

} // namespace

rptThumoiHDThS::rptThumoiHDThS()
{
    reportCode = m_maBC;
}

// Finds the half page where the next letter starts, with H as the printable height. With H =
// 15000, a letter ending at 6000 lies in the upper half, so the next starts at 7500 + 200 = 7700;
// one ending at 13500 sends the next to 15000, the top of the second page. An end at 21000 gives q
// = 1 and a rest of 6000, hence 22700.
float rptThumoiHDThS::NextLetterTop(float e, float H)
{
    const qint64 E = qint64(std::llround(e)), P = qint64(std::llround(H));
    // Guards the division below; without a positive height the letters simply follow each other.
    if (P <= 0)
        return e;
    const qint64 q = E / P;
    if (float(E - q * P) < H / 2)
        return H * float(q) + H / 2 + 200;
    return H * float(q) + H;
}

void rptThumoiHDThS::SetupReport(const QString &sMaSVs)
{
    SetupPage(*this, m_maBC);
    m_W = PrintWidthOf(*this);
    m_H = paperHeight() - pageSettings.topMargin - pageSettings.bottomMargin;
    bool ok = false;
    m_R = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), m_maBC, QStringLiteral("RowHeight")).toFloat(&ok);
    // The letter steps down by m_R, so a height that is not a number stops the report before the
    // previous letters are cleared.
    if (!ok)
        throw db::DbError(QStringLiteral("Báo cáo %1 chưa có chiều cao dòng.").arg(m_maBC));
    LoadNoidungBC(m_maBC);
    m_suffix = gTiengViet ? QString() : QStringLiteral("EN");
    const bool dvCT = gConnection.scalar(QStringLiteral("SELECT DvCT FROM Baocao WHERE MaBC = ?"), {m_maBC}).toInt() != 0;
    m_coquan = dvCT ? (gTiengViet ? gDonviCQ : gDonviCQEN) : (gTiengViet ? gDonviKy : gDonviKyEN);
    modGlobal::LoadDorongcot(m_maBC);

    const QStringList codes = db::codelist::parse(sMaSVs);
    const QVector<modLuanvan::Detai> students = modLuanvan::DetaiSinhvien(codes);
    m_dot = modLuanvan::DotbaoveCuoi(codes);
    detail().clear();
    m_tops.clear();
    modFillbar::Progress progress(qint32(students.size()), QStringLiteral(" Đang tạo báo cáo . . ."));
    float y = 0;
    for (const modLuanvan::Detai &sv : students) {
        TaoThumoiSV(sv, y);
        progress.step();
    }
    // No letter was drawn, for lack of students or of members, so the section gets no height.
    if (m_tops.isEmpty())
        detail().height = 0;
}

void rptThumoiHDThS::ReportStart()
{
    SetupRptHeader(*this, m_maBC, m_W);
    ClearHyperlinks(*this);
}

void rptThumoiHDThS::TaoThumoiSV(const modLuanvan::Detai &sv, float &y)
{
    // The iterator avoids copying the attempt and tells a missing one apart; a student without one
    // gets no letter and leaves y where it is.
    const auto it = m_dot.constFind(sv.maSV.toUpper());
    if (it == m_dot.constEnd())
        return;
    for (const modLuanvan::ThanhvienHD &m : it->thanhvien) {
        m_tops << y;
        // Each letter is a document of its own, never split.
        detail().startDocument(y, {modGlobal::GetTenGV(m.maGV), sv.maso.isEmpty() ? sv.maSV : sv.maso});
        const float end = TaoThumoi(sv, *it, m, y);
        detail().keepTogether(y, end);
        y = NextLetterTop(end, m_H);
    }
}

// y is a copy here: the caller still holds the letter's top for keepTogether and receives the foot
// as the result.
float rptThumoiHDThS::TaoThumoi(const modLuanvan::Detai &sv, const modLuanvan::Dotbaove &dot, const modLuanvan::ThanhvienHD &m, float y)
{
    const float W = m_W, R = m_R, c1 = letterWidth(1), c2 = letterWidth(2);
    const auto line = [this](float x, float top, float w, float h, const QString &text, bool bold, bool underline, float size, int align,
                             int valign, const QString &key) {
        return AddLabelDetail(*this, x, top, w, h, text, kArialTM, bold, false, underline, size, align, valign, key);
    };
    // The date from GetNgayky goes to the header here, and the signature block at the end is
    // passed "No" in its place.
    BuildRptHeader(*this, m_maBC, y, QStringLiteral("No"), GetNgayky(m_maBC), QStringLiteral("Detail"));
    y += 200;
    line(0, y, W, 360, GetTruongBaocao(m_maBC, QStringLiteral("Tieude")).toUpper(), true, false, 14, report::AlignCenter, report::AlignTop,
         QStringLiteral("TDBC1"));
    y += 400;
    line(0, y, W, 360,
         GetNoidungBC(QStringLiteral("hieutruong")) + QLatin1Char(' ') + m_coquan + QLatin1Char(' ') + GetNoidungBC(QStringLiteral("kinhmoi"))
             + QLatin1Char(':'),
         true, false, 12, report::AlignCenter, report::AlignTop, QStringLiteral("TDBC3"));
    y += 360;
    line(0, y, W, 360, modGlobal::GetTenGV(m.maGV), true, false, 12, report::AlignCenter, report::AlignTop, QStringLiteral("TDBC3"));
    y += 360;
    line(0, y, W, 360, GetNoidungBC(QStringLiteral("thamgia")) + QStringLiteral(": ") + sv.holot + QLatin1Char(' ') + sv.ten, false, false, 10,
         report::AlignCenter, report::AlignTop, QStringLiteral("ND"));
    y += 360 + 100;

    const QString role = nameInReportLanguage(m.chuctrach, m.chuctrachEN);
    const QDate day = dot.baove.ngaybaove;
    const QString date = gTiengViet ? (day.isValid() ? FormatNgayVN(day) : FormatNgayVN(QString()))
                                    : (day.isValid() ? FormatNgayEN(day) : FormatNgayEN(QString()));
    // Trimming drops the leading space when the attempt has no hour.
    const QString when = (dot.baove.giobaove + QLatin1Char(' ') + date).trimmed();
    const struct {
        QString caption, value;
        float captionWidth;
    } rows[3] = {{QStringLiteral("- ") + GetNoidungBC(QStringLiteral("trachnhiem")) + QStringLiteral(": "), role, c1 + 1700},
                 {QStringLiteral("- ") + GetNoidungBC(QStringLiteral("thoigian")) + QStringLiteral(": "), when, c1},
                 {QStringLiteral("- ") + GetNoidungBC(QStringLiteral("diadiem")) + QStringLiteral(": "), dot.baove.diadiembaove, c1}};
    for (const auto &r : rows) {
        // The value starts where its caption ends: with c1 = 1300 that is 500 + 1300 = 1800 for
        // time and place, and 500 + 3000 = 3500 for the role.
        line(500, y, r.captionWidth, R, r.caption, false, false, 10, report::AlignLeft, report::AlignTop, QStringLiteral("TD"));
        line(500 + r.captionWidth, y, c2, R, r.value, true, false, 10, report::AlignLeft, report::AlignTop, QStringLiteral("ND"));
        y += R;
    }
    line(500, y, W, R, GetNoidungBC(QStringLiteral("hanhanh")), false, false, 10, report::AlignLeft, report::AlignTop, QStringLiteral("ND"));
    y += R;
    line(500, y, W - 500, 300, GetNoidungBC(QStringLiteral("ghichu")), false, true, 10, report::AlignLeft, report::AlignTop, QStringLiteral("ND"));
    y += 300;
    for (int i = 1; i <= 3; ++i) {
        const QString code = QStringLiteral("ghichu%1").arg(i);
        // The height is looked up per note, so y moves on by h and not by a fixed step.
        const float h = GetChieucaoND(m_maBC, code);
        line(500, y, W - 500, h, GetNoidungBC(code), false, false, 10, report::AlignLeft, report::AlignMiddle, QStringLiteral("ND"));
        y += h;
    }
    y += 100;
    BuildRptSignature(m_maBC, *this, y, QStringLiteral("No"), QStringLiteral("Detail"));
    return y;
}
