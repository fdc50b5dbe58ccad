/*
 * Draws a fee list per student: a personal block, the table of committee members, the total in
 * figures and words, and the signers. SetupReport does this drawing at once in the detail section,
 * calling VeHocvien with the Y where the student before ended; ReportStart comes afterwards, as it
 * uses the width stored there. Attempts and birth places are read beforehand for all chosen
 * students and looked up by upper-case student code. Widths 1 to 4 belong to the personal block
 * and 5 to 10 to the table, whose column c has width c + 4.
 */
#include "theses/rptQDHoidongCLVDS.h"

#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/modDocso.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"

#include <QSqlQuery>

namespace {

const QString kArialFee = QStringLiteral("Arial");
constexpr int kFeeWidths = 10;

float feeW(int i)
{
    return i >= 1 && i <= gDorongcot.count() ? float(gDorongcot[i]) : 0.0f;
}

} // namespace

rptQDHoidongCLVDS::rptQDHoidongCLVDS()
{
    reportCode = m_maBC;
}

// Table columns 5 and 6 use widths 9 and 10, and a width of 0 means hidden. With width 9 at 1500
// and width 10 at 0 the result is 5; with neither at 0 it is 6.
int rptQDHoidongCLVDS::CotCuoi()
{
    if (gDorongcot.count() < kFeeWidths)
        return 0;
    if (gDorongcot[10] != 0)
        return 6;
    return gDorongcot[9] != 0 ? 5 : 0;
}

// Returns 1 or 0, ready for use as a border flag. A last of -1 means the single column first: with
// m_cotCuoi at 5, asking for 5 gives 1 and asking for 6 gives 0.
int rptQDHoidongCLVDS::LaCotCuoi(int first, int last) const
{
    if (last == -1)
        last = first;
    return m_cotCuoi >= first && m_cotCuoi <= last ? 1 : 0;
}

void rptQDHoidongCLVDS::SetupReport(const QString &sMaSVs)
{
    // The page settings come first because the drawing below needs the printable width.
    SetupPage(*this, m_maBC);
    m_W = PrintWidthOf(*this);
    const auto number = [this](const char *column) {
        return modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), m_maBC, QLatin1String(column)).toFloat();
    };
    m_rowHeight = number("RowHeight");
    m_headerHeight = number("HeaderHeight");
    LoadNoidungBC(m_maBC);
    m_suffix = gTiengViet ? QString() : QStringLiteral("EN");
    modGlobal::LoadDorongcot(m_maBC);
    // feeW would return 0 for a missing width and the column would vanish unnoticed, so an
    // incomplete set is refused, before the previous drawing is cleared.
    if (gDorongcot.count() < kFeeWidths)
        throw db::DbError(QStringLiteral("Báo cáo %1 thiếu độ rộng cột.").arg(m_maBC));
    m_cotCuoi = CotCuoi();

    const QStringList codes = db::codelist::parse(sMaSVs);
    const QVector<modLuanvan::Detai> students = modLuanvan::DetaiSinhvien(codes);
    m_dot = modLuanvan::DotbaoveCuoi(codes);
    m_noisinh.clear();
    if (!codes.isEmpty()) {
        db::Params p;
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaSV"), codes, p);
        gConnection.forEach(QStringLiteral("SELECT MaSV, Noisinh FROM Sinhvien WHERE %1").arg(in), p, [this](const QSqlQuery &q) {
            // Upper-case keys match the lookup in VeHocvien, whatever the case stored in the
            // table.
            m_noisinh.insert(q.value(0).toString().toUpper(), q.value(1).toString());
        });
    }
    // Drawing, count and totals start afresh, so a second setup does not add to the first.
    detail().clear();
    m_documents = 0;
    m_totals.clear();
    modFillbar::Progress progress(qint32(students.size()), QStringLiteral(" Đang tạo báo cáo . . ."));
    float origin = 0;
    for (const modLuanvan::Detai &sv : students) {
        // Each student's list starts a page.
        if (origin > 0)
            detail().newPageAt(origin);
        // The returned foot is the next student's top: if the first list ends at 9000, the break
        // is set at 9000 and the second list begins there. The first student, at 0, needs no
        // break.
        origin = VeHocvien(sv, origin);
        ++m_documents;
        progress.step();
    }
    // With no students the section is given no height.
    if (m_documents == 0)
        detail().height = 0;
}

void rptQDHoidongCLVDS::ReportStart()
{
    SetupRptHeader(*this, m_maBC, m_W);
    ClearHyperlinks(*this);
}

// Draws downwards from y and returns the Y below the signers. A student without an attempt still
// gets a list, with no member rows and a total of 0, because the lookup yields a default-built
// attempt.
float rptQDHoidongCLVDS::VeHocvien(const modLuanvan::Detai &sv, float y)
{
    const float P = m_W;
    const modLuanvan::Dotbaove dot = m_dot.value(sv.maSV.toUpper());
    const auto label = [this](float x, float top, float width, float h, const QString &text, bool bold, float size, int align,
                              const QString &key, int l = 0, int r = 0, int t = 0, int b = 0) {
        return AddLabelDetail(*this, x, top, width, h, text, kArialFee, bold, false, false, size, align, report::AlignMiddle, key, l, r, t, b);
    };

    detail().startDocument(y, {(sv.holot + QLatin1Char(' ') + sv.ten).toUpper(), sv.maso.isEmpty() ? sv.maSV : sv.maso});
    BuildRptHeader(*this, m_maBC, y, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("Detail"));
    y += 450;
    AddLabelDetail(*this, 0, y, P, 360, GetTruongBaocao(m_maBC, QStringLiteral("Tieude")).toUpper(), kArialFee, true, false, false, 14,
                   report::AlignCenter, report::AlignTop, QStringLiteral("TDBC1"));
    y += 700;

    // The student block: two caption-value pairs a row, centred on their columns.
    const float L = (P - feeW(1) - feeW(2) - feeW(3) - feeW(4)) / 2;
    // Stays empty for an invalid birth date; the English report reformats the day-first text.
    QString born;
    if (sv.ngaysinh.isValid()) {
        born = sv.ngaysinh.toString(QStringLiteral("dd/MM/yyyy"));
        if (!gTiengViet)
            born = FormatNgayRpt(born, false);
    }
    const QString defended = dot.baove.ngaybaove.isValid() ? dot.baove.ngaybaove.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    const struct {
        QString c1, v1, c3, v3;
        bool boldValue;
    } block[3] = {
        {GetNoidungBC(QStringLiteral("hocvien")) + QStringLiteral(" :"), (sv.holot + QLatin1Char(' ') + sv.ten).toUpper(),
         GetNoidungBC(QStringLiteral("maso")) + QStringLiteral(" :"), sv.maso, true},
        {GetNoidungBC(QStringLiteral("ngaysinh")) + QStringLiteral(" :"), born, GetNoidungBC(QStringLiteral("noisinh")) + QStringLiteral(" :"),
         m_noisinh.value(sv.maSV.toUpper()), false},
        {GetNoidungBC(QStringLiteral("ngaybaove")) + QStringLiteral(" :"), defended, QString(), QString(), false},
    };
    for (int row = 0; row < 3; ++row) {
        float x = L;
        label(x, y, feeW(1), 360, block[row].c1, false, 10, report::AlignLeft, QStringLiteral("TD"));
        x += feeW(1);
        label(x, y, feeW(2), 360, block[row].v1, block[row].boldValue, 10, report::AlignLeft, QStringLiteral("ND"));
        x += feeW(2);
        // The third row holds only the defence date, so its right-hand pair is not drawn.
        if (row < 2) {
            label(x, y, feeW(3), 360, block[row].c3, false, 10, report::AlignLeft, QStringLiteral("TD"));
            label(x + feeW(3), y, feeW(4), 360, block[row].v3, false, 10, report::AlignLeft, QStringLiteral("ND"));
        }
        y += 360;
    }
    y += 200;

    // The member table: left and top borders; the money columns close the right edge.
    const float T = (P - feeW(5) - feeW(6) - feeW(7) - feeW(8) - feeW(9) - feeW(10)) / 2;
    const float TW = feeW(5) + feeW(6) + feeW(7) + feeW(8) + feeW(9) + feeW(10);
    const QString headings[6] = {GetNoidungBC(QStringLiteral("stt")),       GetNoidungBC(QStringLiteral("hovaten")),
                                 GetNoidungBC(QStringLiteral("coquan")),    GetNoidungBC(QStringLiteral("chuctrach")),
                                 GetNoidungBC(QStringLiteral("sotien")),    GetNoidungBC(QStringLiteral("kynhan"))};
    // Columns 1 to 4 get no right line; of 5 and 6 only the last shown one does.
    const auto rightOf = [this](int c) { return c >= 5 ? LaCotCuoi(c, -1) : 0; };
    float x = T;
    for (int c = 1; c <= 6; ++c) {
        label(x, y, feeW(c + 4), m_headerHeight, headings[c - 1], true, 10, report::AlignCenter, QStringLiteral("TDTAB"), 1, rightOf(c), 1, 0);
        x += feeW(c + 4);
    }
    const float headingTop = y;
    y += m_headerHeight;
    // Summed as 64-bit whole numbers, so the figures and the words below state the same amount
    // without rounding.
    qint64 total = 0;
    int n = 0;
    float lastRow = y;
    for (const modLuanvan::ThanhvienHD &m : dot.thanhvien) {
        ++n;
        lastRow = y;
        const QString cells[6] = {QString::number(n), modGlobal::GetTenGV(m.maGV), m.coquancongtac,
                                  nameInReportLanguage(m.chuctrach, m.chuctrachEN), FormatSo(m.thulao), QString()};
        const int align[6] = {report::AlignCenter, report::AlignLeft, report::AlignLeft, report::AlignLeft, report::AlignRight, report::AlignLeft};
        x = T;
        for (int c = 1; c <= 6; ++c) {
            // Rows have no bottom line; the next row or the total row draws it as its top line.
            label(x, y, feeW(c + 4), m_rowHeight, cells[c - 1], false, 10, align[c - 1], QStringLiteral("NDTAB"), 1, rightOf(c), 1, 0);
            x += feeW(c + 4);
        }
        total += m.thulao;
        y += m_rowHeight;
    }
    // The caption spans the first four columns, which puts the total exactly under the amounts and
    // leaves an empty cell in the signature column.
    label(T, y, feeW(5) + feeW(6) + feeW(7) + feeW(8), 360, GetNoidungBC(QStringLiteral("tongcong")) + QStringLiteral(" :"), true, 10, report::AlignCenter,
          QStringLiteral("NDTAB"), 1, 0, 1, 0);
    label(T + feeW(5) + feeW(6) + feeW(7) + feeW(8), y, feeW(9), 360, FormatSo(total), true, 10, report::AlignRight, QStringLiteral("NDTAB"), 1, rightOf(5),
          1, 0);
    label(T + feeW(5) + feeW(6) + feeW(7) + feeW(8) + feeW(9), y, feeW(10), 360, QString(), true, 10, report::AlignCenter, QStringLiteral("NDTAB"), 1,
          rightOf(6), 1, 0);
    y += 360;
    const QString words = gTiengViet ? DocsoVN(total) : modDocsoEN::DocsoEN(total);
    // This row has all four lines and so closes the table at the bottom.
    label(T, y, TW, 360, GetNoidungBC(QStringLiteral("vietbangchu")) + QStringLiteral(" : ") + words, true, 10, report::AlignCenter,
          QStringLiteral("NDTAB"), 1, 1, 1, 1);
    y += 360;
    // Members running onto the next page go under the heading again; the
    // last member, the totals and the signatures stay together.
    detail().repeatHeading(headingTop, headingTop + m_headerHeight, lastRow + m_rowHeight);
    // One entry per student, a total of 0 included, keeps totals() in step with documents().
    m_totals << total;
    y += 200;
    BuildRptSignature(m_maBC, *this, y, GetNgayky(m_maBC), QStringLiteral("Detail"));
    detail().keepTogether(lastRow, y);
    return y;
}
