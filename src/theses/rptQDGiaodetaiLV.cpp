/*
 * Draws the decisions that assign thesis topics, one document per student, as labels laid down a
 * single long detail strip. SetupReport prepares the page, texts and issuing body, loads the
 * students and calls VeQuyetdinh for each, passing on the y where the previous document ended.
 * VeQuyetdinh gathers the number, date and supervisor line, and VeTrangQuyetdinh does the drawing
 * and returns the new bottom. ReportStart uses the print width measured in SetupReport, so
 * SetupReport has to run first.
 */
#include "theses/rptQDGiaodetaiLV.h"

#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "reports/TextFit.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/modDocso.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"

namespace {

const QString kArial = QStringLiteral("Arial");
// Body lines start after nine blanks; an article's text after twenty-two, the
// article label standing in that indentation.
const QString kIndent = QString(9, QLatin1Char(' '));
// The width of the article label column: the twenty-two blanks at 10 pt.
constexpr float kArticleIndent = 1230;

} // namespace

rptQDGiaodetaiLV::rptQDGiaodetaiLV() : rptQDGiaodetaiLV(QStringLiteral("QDGDTLV")) {}

rptQDGiaodetaiLV::rptQDGiaodetaiLV(const QString &maBC) : m_maBC(maBC)
{
    reportCode = maBC;
}

report::Label *rptQDGiaodetaiLV::dong(float x, float y, float w, float h, const QString &text, bool bold, float size, int align,
                                      int valign, const QString &key)
{
    return AddLabelDetail(*this, x, y, w, h, text, kArial, bold, false, false, size, align, valign, key);
}

void rptQDGiaodetaiLV::SetupReport(const QString &sMaSVs)
{
    SetupPage(*this, m_maBC);
    m_W = PrintWidthOf(*this);
    LoadNoidungBC(m_maBC);
    const bool dvCT = gConnection.scalar(QStringLiteral("SELECT DvCT FROM Baocao WHERE MaBC = ?"), {m_maBC}).toInt() != 0;
    // DvCT of the report row picks between two issuing bodies, and the report language picks the
    // name of either. A missing row or a Null reads as 0 and gives gDonviKy or gDonviKyEN.
    m_coquan = dvCT ? (gTiengViet ? gDonviCQ : gDonviCQEN) : (gTiengViet ? gDonviKy : gDonviKyEN);

    const QStringList codes = db::codelist::parse(sMaSVs);
    Prepare(codes);
    const QVector<modLuanvan::Detai> students = modLuanvan::DetaiSinhvien(codes);
    detail().clear();
    m_documents = 0;
    {
        modFillbar::Progress progress(int(students.size()), QStringLiteral(" Đang tạo báo cáo . . ."));
        // One strip, each document starting a page.
        float y = 0;
        for (const modLuanvan::Detai &sv : students) {
            // The break goes before every document but the first, so there is no blank page at the
            // start or the end.
            if (y > 0)
                detail().newPageAt(y);
            y = VeQuyetdinh(sv, y);
            ++m_documents;
            progress.step();
        }
    }
    // With no student found the strip is collapsed, so it takes up no space.
    if (m_documents == 0)
        detail().height = 0;
}

void rptQDGiaodetaiLV::ReportStart()
{
    SetupRptHeader(*this, m_maBC, m_W);
    ClearHyperlinks(*this);
}

QStringList rptQDGiaodetaiLV::studentIdentity(const modLuanvan::Detai &sv)
{
    // Trimming removes the joining blank when either part of the name is empty. The student code
    // stands in when there is no Maso.
    return {(sv.holot + QLatin1Char(' ') + sv.ten).trimmed(), sv.maso.isEmpty() ? sv.maSV : sv.maso};
}

QString rptQDGiaodetaiLV::SoQD(const QString &number)
{
    QString t = GetNoidungBC(QStringLiteral("so"));
    // A template without the mark is printed as it is and the number is not used. With a template
    // "No. <so>/QD", number 12 gives "No. 12/QD", while an empty number gives "No. /QD" followed
    // by the dots.
    if (!t.contains(QLatin1String("<so>")))
        return t;
    t.replace(QStringLiteral("<so>"), number);
    // Without a number the dots to fill in by hand go at the end.
    return number.isEmpty() ? t + LapKytu(9, QStringLiteral(". ")) : t;
}

QString rptQDGiaodetaiLV::GetSoQD(const modLuanvan::Detai &sv) const
{
    return SoQD(sv.qdDetai);
}

QString rptQDGiaodetaiLV::GetNgayQD(const modLuanvan::Detai &sv) const
{
    return modLuanvan::NgayText(sv.ngayQDDetai);
}

QString rptQDGiaodetaiLV::GetCanboHD(const modLuanvan::Detai &sv)
{
    // The empty result is what makes VeQuyetdinh pass no supervisor line, so the page closes up
    // instead of showing a bare caption.
    if (sv.maGVHD.isEmpty())
        return {};
    QString text = modGlobal::GetTenGV(sv.maGVHD);
    const QString workplace =
        modGlobal::GetFieldValue(QStringLiteral("Giaovien"), QStringLiteral("MaGV"), sv.maGVHD, QStringLiteral("Coquancongtac")).trimmed();
    if (!workplace.isEmpty())
        text += QStringLiteral(", ") + workplace;
    return text;
}

float rptQDGiaodetaiLV::VeQuyetdinh(const modLuanvan::Detai &sv, float top)
{
    const QString supervisors = GetCanboHD(sv);
    // The supervisor line ends with a full stop because it closes article 1; the topic and major
    // lines before it end with semicolons.
    return VeTrangQuyetdinh(sv, top, GetSoQD(sv), GetNgayQD(sv),
                            supervisors.isEmpty() ? QString()
                                                  : kIndent + GetNoidungBC(QStringLiteral("canbohuongdan")) + QStringLiteral(": ")
                                                        + supervisors + QLatin1Char('.'));
}

float rptQDGiaodetaiLV::VeTrangQuyetdinh(const modLuanvan::Detai &sv, float top, const QString &soQD, const QString &ngayQD,
                                         const QString &dongSauNganh)
{
    const float W = m_W;
    float y = top;
    // The document is opened at its top before anything is drawn, with the student's name and code
    // as its identity. From here y is the running position, and each block adds its own height to
    // it.
    detail().startDocument(top, studentIdentity(sv));
    BuildRptHeader(*this, m_maBC, y, soQD, ngayQD, QStringLiteral("Detail"));
    y += 400;
    dong(0, y, W, 360, GetTruongBaocao(m_maBC, QStringLiteral("Tieude")).toUpper(), true, 14, report::AlignCenter, report::AlignTop,
         QStringLiteral("TDBC1"));
    y += 400;
    dong(0, y, W, 360, GetNoidungBC(QStringLiteral("veviec")), true, 13, report::AlignCenter, report::AlignTop, QStringLiteral("TDBC2"));
    y += 320;
    // A centred rule 2500 wide: with a print width of 10500 it runs from 4000 to 6500.
    AddLineDetail(*this, (W - 2500) / 2, y, (W - 2500) / 2 + 2500, y, 1, 1);
    y += 360;
    dong(0, y, W, 360, (GetNoidungBC(QStringLiteral("hieutruong")) + QLatin1Char(' ') + m_coquan).toUpper(), true, 12,
         report::AlignCenter, report::AlignTop, QStringLiteral("TDBC3"));
    y += 450;
    // Legal bases; a basis without a height takes no room.
    for (int i = 1; i <= 7; ++i) {
        const QString code = QStringLiteral("cancu%1").arg(i);
        const float h = GetChieucaoND(m_maBC, code);
        dong(0, y, W, h, kIndent + GetNoidungBC(code), false, 10, report::AlignLeft, report::AlignMiddle, QStringLiteral("ND"));
        y += h;
    }
    y += 250;
    dong(0, y, W, 360, GetNoidungBC(QStringLiteral("quyetdinh")).toUpper() + QLatin1Char(':'), true, 13, report::AlignCenter,
         report::AlignTop, QStringLiteral("TDBC3"));
    y += 450;
    // An article: its label in the indentation, its text beside it; an
    // article without a height prints neither. The label and its number are
    // one word, and a label wider than the indentation ("Article") widens it.
    const auto articleLabel = [](int i) {
        return kIndent + GetNoidungBC(QStringLiteral("dieu")) + QChar(QChar::Nbsp) + QString::number(i) + QLatin1Char('.');
    };
    // The indent is measured once, with the label of article 5, so that all five articles align;
    // digits in Arial share one width, so any number would do. A label narrower than 1230 leaves
    // the indent at 1230, while one of 1400 moves the text to 1400 plus four pads.
    const float indent =
        std::max(kArticleIndent, float(report::fontFor(kArial, 10, true, false, false).advance(articleLabel(5))) + 4 * report::kTextPad);
    // The lambda holds y by reference, so each call moves the page position on for whatever is
    // drawn next.
    const auto article = [&](int i, const QString &text) {
        const float h = GetChieucaoND(m_maBC, QStringLiteral("quyetdinh%1").arg(i));
        if (h != 0)
            dong(0, y, indent, 300, articleLabel(i), true, 10, report::AlignLeft, report::AlignTop, QStringLiteral("ND"));
        // The text gives up on the right what the label takes on the left, so a wider indent still
        // ends at the print width.
        dong(indent, y, W - indent, h, text, false, 10, report::AlignLeft, report::AlignTop, QStringLiteral("ND"));
        y += h;
    };
    // Only article 1 is filled in with the student's own data. Articles 2 to 5 are printed as
    // stored, the same for every student.
    article(1, ThayTheTruongSV(sv.maSV, GetNoidungBC(QStringLiteral("quyetdinh1"))));
    // Lines of what the student does not have yet are left out, never printed empty.
    const QString topic = nameInReportLanguage(sv.tenDetai, sv.tenDetaiEN).trimmed();
    if (!topic.isEmpty()) {
        dong(0, y, W, 700, kIndent + GetNoidungBC(QStringLiteral("detai")) + QStringLiteral(": \"") + topic + QStringLiteral("\";"), false,
             10, report::AlignLeft, report::AlignTop, QStringLiteral("ND"));
        y += 700;
    }
    const QString manganh =
        modGlobal::GetFieldValue(QStringLiteral("Nganhhoc"), QStringLiteral("MaNG"), MajorOf(sv.maSV), QStringLiteral("Manganh"));
    // Unlike the topic and supervisor lines, this one is always printed, even when no major code
    // is found.
    dong(0, y, W, 400,
         kIndent + GetNoidungBC(QStringLiteral("chuyennganh")) + QStringLiteral(": ") + GetNganhSVText(sv.maSV) + QStringLiteral("; ")
             + GetNoidungBC(QStringLiteral("maso")) + QStringLiteral(": ") + manganh + QLatin1Char(';'),
         false, 10, report::AlignLeft, report::AlignTop, QStringLiteral("ND"));
    y += 400;
    if (!dongSauNganh.isEmpty()) {
        dong(0, y, W, 400, dongSauNganh, false, 10, report::AlignLeft, report::AlignTop, QStringLiteral("ND"));
        y += 400;
    }
    // These follow the topic, major and supervisor lines because those belong to article 1.
    for (int i = 2; i <= 5; ++i)
        article(i, GetNoidungBC(QStringLiteral("quyetdinh%1").arg(i)));

    // Recipients on the left half, beside the signers.
    float y2 = y + 200;
    // Called directly because dong always passes false for the flag after bold, which this caption
    // needs set.
    AddLabelDetail(*this, 0, y2, W / 2, 300, GetNoidungBC(QStringLiteral("noinhan")) + QLatin1Char(':'), kArial, true, true, false, 10,
                   report::AlignLeft, report::AlignTop, QStringLiteral("NDKHAC"));
    y2 += 300;
    dong(0, y2, W / 2, 300, GetNoidungBC(QStringLiteral("noinhan1")), false, 10, report::AlignLeft, report::AlignTop, QStringLiteral("NDKHAC"));
    y2 += 300;
    dong(0, y2, W / 2, 300, GetNoidungBC(QStringLiteral("noinhan2")), false, 10, report::AlignLeft, report::AlignTop, QStringLiteral("NDKHAC"));
    y2 += 300;
    // Brings y level with the start of the recipients, so that both columns begin at the same
    // height; y2 has meanwhile run 900 further down.
    y += 200;
    BuildRptSignature(m_maBC, *this, y, QStringLiteral("No"), QStringLiteral("Detail"));
    // The lower of the two columns ends the document. Returning only one could let the next
    // document start over the other.
    return std::max(y, y2);
}
