/*
 * Prints the list of graduates that accompanies a graduation decision, one table row per student.
 * SetupReport reads the heights and the issuing body and opens the recordset sorted by class;
 * ReportStart lays out the title, captions, one row of detail labels and the footer; FetchData
 * refills that row for each student and puts the total in the footer when the data ends. The
 * layout depends on the widths in gDorongcot, which the show routine loads before anything else.
 */
#include "graduation/rptQDTotnghiepDS.h"

#include "grades/modDiem.h"
#include "graduation/modXetTN.h"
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

namespace {

const QString kMaBCQD = QStringLiteral("QDCNTNDS");
const QString kArialQD = QStringLiteral("Arial");
// Text codes of the captions by width entry. This array, kAlignQD and the texts in FetchData are
// matched by position alone, so a column has to be added or moved in all three, and in the stored
// widths too.
const char *const kCodesQD[rptQDTotnghiepDS::kColumns] = {
    "stt",      "maso",          "hovaten",     "gioitinh",  "ngaysinh", "noisinh",     "lop",         "qdtrungtuyen",
    "qdhoidong", "tendetai",     "canbohuongdan", "chuyennganh", "ngaybaove", "diemtbc", "diemluanvan", "ghichu"};
const int kAlignQD[rptQDTotnghiepDS::kColumns] = {2, 2, 0, 2, 2, 2, 2, 0, 0, 0, 0, 0, 2, 2, 2, 0};

// A field absent from the recordset gives an empty text, like a null one. Formatting as a date
// depends on the type of the value: a date held as text is returned just as it is stored.
QString fieldOf(const db::Recordset &rs, const QString &field)
{
    if (!rs.hasField(field))
        return {};
    const db::Value v = rs.value(field);
    if (v.isNull())
        return {};
    if (v.variant().metaType().id() == QMetaType::QDate || v.variant().metaType().id() == QMetaType::QDateTime)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

} // namespace

float rptQDTotnghiepDS::width(int entry) const
{
    // Entries count from 1, and one without a loaded width gets 0, which collapses the column.
    return entry >= 1 && entry <= gDorongcot.count() ? float(gDorongcot[entry]) : 0.0f;
}

void rptQDTotnghiepDS::SetupReport(const QString &students)
{
    reportCode = kMaBCQD;
    bool ok = false;
    const float rh = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBCQD, QStringLiteral("RowHeight")).toFloat(&ok);
    // Zero, negative or unreadable settings give 600, here and for the header height.
    m_rowHeight = ok && rh > 0 ? rh : 600;
    const float hh = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBCQD, QStringLiteral("HeaderHeight")).toFloat(&ok);
    m_headerHeight = ok && hh > 0 ? hh : 600;
    LoadNoidungBC(kMaBCQD);
    m_suffix = gTiengViet ? QString() : QStringLiteral("EN");
    const QString dv = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBCQD, QStringLiteral("DvCT"));
    // Accepts a nonzero number or the word true in any case; the word alone would convert to 0.
    // The flag selects which of two unit names is printed in the line under the title, each in the
    // report language.
    const bool dvCT = dv.toInt() != 0 || dv.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    m_issuer = dvCT ? (gTiengViet ? gDonviCQ : gDonviCQEN) : (gTiengViet ? gDonviKy : gDonviKyEN);
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("A.MaSV"), students, p);
    // The join supplies the class name, which leads the sort order. Within a class the students
    // follow TT, and MaSV settles ties.
    m_data = gConnection.query(QStringLiteral("SELECT A.*, B.Tenlop FROM Sinhvien A, Lop B WHERE A.MaL = B.MaL AND %1 "
                                              "ORDER BY B.Tenlop, A.TT, A.MaSV")
                                   .arg(in),
                               p);
    // Resetting both makes a repeated setup start at the first record and number its rows from 1
    // again.
    m_started = false;
    m_rows = 0;
}

void rptQDTotnghiepDS::ReportStart()
{
    SetupPage(*this, kMaBCQD);
    SetupRpt();
}

void rptQDTotnghiepDS::SetupRpt()
{
    const float W = PrintWidthOf(*this);
    float y = 0;
    BuildRptHeader(*this, kMaBCQD, y, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    y += 400;
    documentIdentity = {GetTruongBaocao(kMaBCQD, QStringLiteral("Tieude")).toUpper()};
    AddLabelReportHeader(*this, 0, y, W, 360, documentIdentity.first(), kArialQD, true, false, false, 14, 2, 0, QStringLiteral("TDBC1"));
    y += 360 + 50;
    AddLabelReportHeader(*this, 0, y, W, 360,
                         QStringLiteral("(") + GetNoidungBC(QStringLiteral("banhanhkemtheo")) + QLatin1Char(' ') + m_issuer + QLatin1Char(')'),
                         kArialQD, false, false, false, 10, 2, 0, QStringLiteral("ND"));
    y += 360 + 100;
    // The supplementary title is optional. Without it y stays where it is, and the report header,
    // whose height is taken from y afterwards, ends 300 higher.
    const QString subtitle = GetNoidungBC(QStringLiteral("tieudebosung"));
    if (!subtitle.isEmpty()) {
        AddLabelReportHeader(*this, 0, y, W, 300, subtitle, kArialQD, true, false, false, 12, 2, 0, QStringLiteral("TDBC3"));
        y += 300;
    }
    reportHeader().height = y;

    float total = 0;
    for (int i = 1; i <= kColumns; ++i)
        total += width(i);
    // Splits the leftover width evenly: a total of 15000 on a print width of 16000 starts the
    // table at 500. A total wider than the page gives a negative start, so the table extends past
    // both edges equally.
    const float x0 = (W - total) / 2;
    float x = x0;
    // Every entry has its own caption here, since the full name is a single column. Captions and
    // cells therefore step through the same widths from the same x0.
    for (int i = 1; i <= kColumns; ++i) {
        AddLabelPageHeader(*this, x, 100, width(i), m_headerHeight, GetNoidungBC(QLatin1String(kCodesQD[i - 1])), kArialQD, true, false,
                           false, 10, 2, 1, QStringLiteral("TDTAB"), i == 1 ? 7 : 1, i == kColumns ? 7 : 0, 7, 7);
        x += width(i);
    }
    pageHeader().height = m_headerHeight;
    x = x0;
    // FetchData writes by index, so the list must hold only the labels of the current layout.
    m_cells.clear();
    for (int i = 1; i <= kColumns; ++i) {
        m_cells << AddLabelDetail(*this, x, 0, width(i), m_rowHeight, QString(), kArialQD, false, false, false, 10, kAlignQD[i - 1],
                                  i == 10 ? 0 : 1, QStringLiteral("NDTAB"), i == 1 ? 7 : 1, i == kColumns ? 7 : 0, 0, 1);
        x += width(i);
    }
    detail().height = m_rowHeight;
    // Stays empty until FetchData reaches the end, as the number of rows is not known earlier.
    m_count = AddLabelReportFooter(*this, 0, 100, W, 300, QString(), kArialQD, false, false, false, 10, 0, 0, QStringLiteral("ND"));
    float signTop = 100 + 300 + 135;
    BuildRptSignature(kMaBCQD, *this, signTop, GetNgayky(kMaBCQD), QStringLiteral("ReportFooter"));
    SetupRptHeader(*this, kMaBCQD, W);
    ClearHyperlinks(*this);
}

QString rptQDTotnghiepDS::GetGVHuongdan(const QString &maSV) const
{
    // Goes from the student to the supervisor's code, and from there to the name and workplace.
    // Without a code the cell is blank; without a workplace the comma is left out too, so the cell
    // holds the name alone.
    const QString maGV = modGlobal::GetFieldValue(QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), maSV, QStringLiteral("MaGVHD"));
    if (maGV.isEmpty())
        return {};
    QString text = modGlobal::GetTenGV(maGV);
    const QString place = modGlobal::GetFieldValue(QStringLiteral("Giaovien"), QStringLiteral("MaGV"), maGV, QStringLiteral("Coquancongtac"));
    if (!place.isEmpty())
        text += QStringLiteral(", ") + place;
    return text;
}

void rptQDTotnghiepDS::FetchData(bool &eof)
{
    if (!report::nextRow(m_data, m_started)) {
        // The pointer is null until SetupRpt has created the footer label. By now m_rows has
        // counted every delivered row, so it can be printed as the total.
        if (m_count)
            m_count->caption = QString(9, QLatin1Char(' ')) + GetNoidungBC(QStringLiteral("danhsachco")) + QLatin1Char(' ')
                               + QString::number(m_rows) + QLatin1Char(' ') + GetNoidungBC(QStringLiteral("hocvien")) + QLatin1Char('.');
        eof = true;
        return;
    }
    ++m_rows;
    const db::Recordset &rs = m_data;
    const QString maSV = fieldOf(rs, QStringLiteral("MaSV"));
    const db::Value sex = rs.value(QStringLiteral("Gioitinh"));
    // Kept as a value so that null can be told from zero: a missing average prints nothing, while
    // 0 prints 0.00 and 7.456 prints 7.46.
    const db::Value dtbtl = rs.value(QStringLiteral("DTBTL"));
    // Fifteen columns are filled from the record and from lookups by student code; the last one,
    // for remarks, stays blank. The council column joins decision and date with a comma, and the
    // thesis grade comes from the result stored under the course code kMaHPLuanvan.
    const QString texts[kColumns] = {
        QString::number(m_rows),
        fieldOf(rs, QStringLiteral("Maso")),
        fieldOf(rs, QStringLiteral("Holot")) + QLatin1Char(' ') + fieldOf(rs, QStringLiteral("Ten")),
        sex.isNull() ? QString() : GetGioitinh(sex.toInt() != 0 ? 1 : 0),
        rs.value(QStringLiteral("Ngaysinh")).isNull() ? QString() : rs.value(QStringLiteral("Ngaysinh")).toDate().toString(QStringLiteral("dd/MM/yyyy")),
        fieldOf(rs, QStringLiteral("Noisinh")),
        fieldOf(rs, QStringLiteral("Tenlop")),
        fieldOf(rs, QStringLiteral("QDTrungtuyen")),
        modGlobal::GetBaove(maSV, QStringLiteral("QDHoidong")) + QStringLiteral(", ") + modGlobal::GetBaove(maSV, QStringLiteral("NgayQDHoidong")),
        nameInReportLanguage(fieldOf(rs, QStringLiteral("TenDetai")), fieldOf(rs, QStringLiteral("TenDetaiEN"))),
        GetGVHuongdan(maSV),
        GetNganhSVText(maSV),
        modGlobal::GetBaove(maSV, QStringLiteral("Ngaybaove")),
        dtbtl.isNull() ? QString() : QString::number(dtbtl.toDouble(), 'f', 2),
        modDiem::GetDiemKetqua(maSV, graduation::kMaHPLuanvan, QStringLiteral("DHP")),
        QString(),
    };
    // Bounded by both sizes, so nothing is written if the labels have not been laid out yet.
    for (int i = 0; i < kColumns && i < int(m_cells.size()); ++i)
        m_cells[i]->caption = texts[i];
    eof = false;
}

namespace {

// Registration happens as a side effect of initializing this constant at program load.
[[maybe_unused]] const bool kRegisterQD = [] {
    report::registerShowRoutine(QStringLiteral("ShowRptQDTotnghiepDS"), QStringLiteral("BC_QDCNTNDS"), [](const report::ReportArgs &a) {
        // SetupRpt reads these widths later through the global, so they must be those of this
        // report when the layout starts. If no DSSV argument is given, the students in gDSSV are
        // listed.
        modGlobal::LoadDorongcot(kMaBCQD);
        auto r = std::make_shared<rptQDTotnghiepDS>();
        gBaocao = r;
        r->SetupReport(a.value(QStringLiteral("DSSV"), gDSSV));
        return report::PreparedReport{r, QStringLiteral("DS tốt nghiệp")};
    }, [] {
        using namespace report::samples;
        // The master's graduates, as the list is printed after the graduation review.
        return QVector<report::ReportSample>{sample(
            QStringLiteral("master's graduates"),
            {{QStringLiteral("DSSV"), quoted(pickAll(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE substr(MaSV, 1, 1) = 'T' "
                                                                    "AND Totnghiep = 1 ORDER BY MaSV")))}})};
    });
    return true;
}();

} // namespace
