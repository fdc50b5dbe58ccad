/*
 * Draws all certificates into the detail section during SetupReport instead of fetching rows one
 * at a time. SetupReport reads the shared texts and heights, then passes each student's record to
 * certificate(), which draws downward from a given top and returns its bottom, the top of the next
 * certificate. TaoNoidung fills the body text for one student, and ReportStart only adds the
 * running header and handles hyperlinks. The four identity columns take their widths from
 * gDorongcot, so those must be loaded before SetupReport.
 */
#include "graduation/rptChungnhanTNThS.h"

#include "reports/ReportSamples.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "reports/ShowReport.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

namespace {

const QString kMaBCCN = QStringLiteral("GCNTNTHS");
const QString kArialCN = QStringLiteral("Arial");

float columnWidth(int entry)
{
    // Entries count from 1; an entry with no loaded width counts as 0.
    return entry >= 1 && entry <= gDorongcot.count() ? float(gDorongcot[entry]) : 0.0f;
}

} // namespace

QString rptChungnhanTNThS::TaoNoidung(const QString &maSV, const QString &tmpl) const
{
    // Each lookup runs only if the template holds its placeholder, so a short template costs few
    // queries. All occurrences of a placeholder are replaced, and an empty value simply leaves
    // nothing in its place. The thesis title is taken from the column of the report language.
    QString text = tmpl;
    if (text.contains(QLatin1String("<khoahoc>")))
        text.replace(QStringLiteral("<khoahoc>"), modGlobal::GetKhoahocSV(maSV));
    if (text.contains(QLatin1String("<nganhhoc>")))
        text.replace(QStringLiteral("<nganhhoc>"), GetNganhSVText(maSV));
    if (text.contains(QLatin1String("<ngaybaove>")))
        text.replace(QStringLiteral("<ngaybaove>"), modGlobal::GetBaove(maSV, QStringLiteral("Ngaybaove")));
    if (text.contains(QLatin1String("<tendetai>")))
        text.replace(QStringLiteral("<tendetai>"),
                     modGlobal::GetFieldValue(QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), maSV,
                                              gTiengViet ? QStringLiteral("TenDetai") : QStringLiteral("TenDetaiEN")));
    return text;
}

void rptChungnhanTNThS::SetupReport(const QString &students)
{
    reportCode = kMaBCCN;
    bool ok = false;
    const float rh = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBCCN, QStringLiteral("RowHeight")).toFloat(&ok);
    // A missing, non-numeric, zero or negative setting falls back to 350.
    m_rowHeight = ok && rh > 0 ? rh : 350;
    const QString dv = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBCCN, QStringLiteral("DvCT"));
    // The flag may be stored as a number or as a word. The text "true" converts to 0, so it needs
    // the comparison of its own.
    const bool dvCT = dv.toInt() != 0 || dv.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    LoadNoidungBC(kMaBCCN);
    m_template = GetNoidungBC(QStringLiteral("noidung"));
    // One height serves all certificates, whatever the length of a student's text; without a
    // positive setting it is 1500.
    const float bh = GetChieucaoND(kMaBCCN, QStringLiteral("noidung"));
    m_bodyHeight = bh > 0 ? bh : 1500;
    m_title = GetTruongBaocao(kMaBCCN, QStringLiteral("Tieude")).toUpper();
    const QString body = dvCT ? (gTiengViet ? gDonviCQ : gDonviCQEN) : (gTiengViet ? gDonviKy : gDonviKyEN);
    m_officer = (GetNoidungBC(QStringLiteral("hieutruong")) + QLatin1Char(' ') + body).toUpper();
    m_certifies = GetNoidungBC(QStringLiteral("chungnhan")).toUpper();

    // Set up here and not in ReportStart, because certificate() asks for the print width while
    // drawing in the loop below.
    SetupPage(*this, kMaBCCN);
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaSV"), students, p);
    db::Recordset rs = gConnection.query(QStringLiteral("SELECT * FROM Sinhvien WHERE %1 ORDER BY Ten, Holot, MaSV").arg(in), p);
    float y = 0;
    m_count = 0;
    // Certificates are added to the section one after another, so labels from an earlier setup
    // must go first.
    detail().clear();
    bool started = false;
    while (report::nextRow(rs, started)) {
        // Each certificate starts on a page of its own.
        if (m_count > 0)
            detail().newPageAt(y);
        y = certificate(y, rs);
        ++m_count;
    }
    // With no student found nothing is drawn, and the zero height keeps the section from taking up
    // space.
    if (m_count == 0)
        detail().height = 0;
}

float rptChungnhanTNThS::certificate(float top, const db::Recordset &rs)
{
    const float P = PrintWidthOf(*this);
    float y = top;
    BuildRptHeader(*this, kMaBCCN, y, GetNoidungBC(QStringLiteral("so")), GetNgayky(kMaBCCN), QStringLiteral("Detail"));
    const auto titleLabel = [&](float t, float h, const QString &caption, const QString &key) {
        // The label reaches 1000 beyond the print width on both sides. Its middle stays at P / 2,
        // so a long title gets more room and is still centred.
        report::Label *l = AddLabelDetail(*this, -1000, top + t, P + 2000, h, caption, kArialCN, true, false, false, 12, 2, 0, key);
        l->tag = QStringLiteral("tde");
    };
    titleLabel(1620, 405, m_title, QStringLiteral("TDBC1"));
    titleLabel(2400, 360, m_officer, QStringLiteral("TDBC3"));
    titleLabel(2760, 360, m_certifies, QStringLiteral("TDBC3"));

    float W = 0;
    for (int i = 1; i <= 4; ++i)
        W += columnWidth(i);
    const float x0 = (P - W) / 2;
    const QString maSV = rs.value(QStringLiteral("MaSV")).toString();
    const QString maso = rs.value(QStringLiteral("Maso")).toString();
    // Names the document that starts at this top by the student's full name and number; MaSV
    // stands in when Maso is empty.
    detail().startDocument(top, {(rs.value(QStringLiteral("Holot")).toString() + QLatin1Char(' ') + rs.value(QStringLiteral("Ten")).toString()).toUpper(),
                                 maso.isEmpty() ? maSV : maso});
    const QString birthField = gNgaysinhField.compare(QLatin1String("Ngaysinh2"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Ngaysinh2")
                                                                                                             : QStringLiteral("Ngaysinh");
    const db::Value birth = rs.value(birthField);
    QString birthText;
    if (!birth.isNull()) {
        const QDate d = birth.toDate();
        // A birth date that does not convert is passed on as its stored text, and a null one
        // leaves the cell empty.
        birthText = FormatNgayRpt(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : birth.toString(), false);
    }
    const QString rows[2][4] = {
        {GetNoidungBC(QStringLiteral("sinhvien")) + QStringLiteral(" :"),
         (rs.value(QStringLiteral("Holot")).toString() + QLatin1Char(' ') + rs.value(QStringLiteral("Ten")).toString()).toUpper(),
         GetNoidungBC(QStringLiteral("maso")) + QStringLiteral(" :"), rs.value(QStringLiteral("Maso")).toString()},
        {GetNoidungBC(QStringLiteral("ngaysinh")) + QStringLiteral(" :"), birthText, GetNoidungBC(QStringLiteral("noisinh")) + QStringLiteral(" :"),
         rs.value(QStringLiteral("Noisinh")).toString()},
    };
    // Offsets run from the certificate's top. With top 0 and the default heights, the identity
    // rows lie at 3500 and 3850, the body at 4300 and the signature at 5900.
    float rowTop = top + 3500;
    for (const auto &row : rows) {
        float x = x0;
        for (int i = 0; i < 4; ++i) {
            // Captions and values alternate, so odd indexes are values. Only the student's name in
            // the first row gets the emphasis flag; the address comparison that finds this row
            // works because the loop binds row by reference.
            const bool value = i % 2 == 1;
            AddLabelDetail(*this, x, rowTop, columnWidth(i + 1), m_rowHeight, row[i], kArialCN, value && &row == &rows[0] && i == 1, false,
                           false, 10, 0, 0, value ? QStringLiteral("ND") : QStringLiteral("TD"));
            x += columnWidth(i + 1);
        }
        rowTop += m_rowHeight;
    }
    rowTop += 100;
    AddLabelDetail(*this, x0, rowTop, W, m_bodyHeight, TaoNoidung(maSV, m_template), kArialCN, false, false, false, 10, 0, 0,
                   QStringLiteral("ND"));
    rowTop += m_bodyHeight + 100;
    BuildRptSignature(kMaBCCN, *this, rowTop, QStringLiteral("No"), QStringLiteral("Detail"));
    // Marks the whole span from heading to signature as one unit. The same bottom is returned as
    // the starting point of the next certificate.
    detail().keepTogether(top, rowTop);
    // Called once per student while the certificate is laid out, so preparing the report is enough
    // to trigger it.
    modHethong::GhiNhatky(QStringLiteral("Giấy chứng nhận tốt nghiệp - Thạc sĩ"), QString(), GetSVHienthi(maSV));
    return rowTop;
}

void rptChungnhanTNThS::ReportStart()
{
    SetupRptHeader(*this, kMaBCCN, PrintWidthOf(*this));
    ClearHyperlinks(*this);
}

namespace {

[[maybe_unused]] const bool kRegisterCN = [] {
    report::registerShowRoutine(QStringLiteral("ShowRptChungnhanTNThS"), QStringLiteral("BC_GCNTNTHS"), [](const report::ReportArgs &a) {
        // The widths must be in place before SetupReport, since that call already draws the
        // certificates.
        modGlobal::LoadDorongcot(kMaBCCN);
        auto r = std::make_shared<rptChungnhanTNThS>();
        gBaocao = r;
        r->SetupReport(a.value(QStringLiteral("DSSV"), gDSSV));
        return report::PreparedReport{r, QStringLiteral("Giấy CN tốt nghiệp")};
    }, [] {
        using namespace report::samples;
        QVector<report::ReportSample> out{
            sample(QStringLiteral("long names"), {{QStringLiteral("DSSV"), quoted(longestNamedStudents(3, QStringLiteral("T")))}})};
        // The list can be empty, and the second sample is then left out so that no report is built
        // without students.
        const QStringList wholeClass = largestClass(50, QStringLiteral("T"));
        if (!wholeClass.isEmpty())
            out << sample(QStringLiteral("a whole class"), {{QStringLiteral("DSSV"), quoted(wholeClass)}});
        return out;
    });
    return true;
}();

} // namespace
