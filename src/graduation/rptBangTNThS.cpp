/*
 * Prints the register in three stages that share member state. SetupReport collects the graduates'
 * codes, reads the row and header heights and opens the sorted recordset; ReportStart then lays
 * out the cover, the captions, one set of detail labels and the footer; FetchData refills those
 * same labels for each graduate and writes the total into the footer at the end. Column widths
 * come from the global gDorongcot, which must be loaded for this report before SetupReport runs,
 * as the show routine at the bottom does.
 */
#include "graduation/rptBangTNThS.h"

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
#include "transcripts/TranscriptFlow.h"

#include <QSqlQuery>

namespace {

// Key of this report everywhere: its row in Baocao, its texts, its column widths, its page setup
// and its signature block.
const QString kMaBCThS = QStringLiteral("DSBTNTHS");
const QString kArial = QStringLiteral("Arial");

// Header captions by width entry; the full-name caption spans entries 4 and 5.
const char *const kCaptions[rptBangTNThS::kColumns] = {"stt",      "sovaoso",  "sohieu",    "hovaten",   "",
                                                       "ngaysinh", "noisinh",  "gioitinh",  "dantoc",    "quoctich",
                                                       "qdhoidong", "ngaybaove", "ngaynhan", "kynhan", "ghichu"};
const int kAlign[rptBangTNThS::kColumns] = {2, 2, 2, 0, 0, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0};

// Placeholders of the cover paragraphs and the columns they stand for.
const struct {
    const char *placeholder, *column;
} kPlaceholders[] = {{"<soqdtn>", "QD"},
                     {"<nguoikyqdtn>", "NguoikyQD"},
                     {"<ngaykyqdtn>", "NgaykyQD"},
                     {"<nguoikybang>", "Nguoiky"},
                     {"<ngaykybang>", "Ngayky"}};

// Null gives an empty text. With date set, a value that does not convert to a valid date falls
// through to its stored text, so an incomplete birth date is still printed as it was entered.
QString cellText(const db::Recordset &rs, const QString &field, bool date = false)
{
    const db::Value v = rs.value(field);
    if (v.isNull())
        return {};
    if (date && v.toDate().isValid())
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

} // namespace

float rptBangTNThS::width(int entry) const
{
    // Entries count from 1. An entry beyond the loaded widths counts as 0, so a short list gives
    // columns of no width instead of an out-of-range read.
    return entry >= 1 && entry <= gDorongcot.count() ? float(gDorongcot[entry]) : 0.0f;
}

int rptBangTNThS::GetCotCuoi() const
{
    return transcripts::TimCotCuoi(gDorongcot, kColumns, 10);
}

int rptBangTNThS::rightBorder(int entry) const
{
    // Closes the table on the right at the last optional column in use. Entries 1 to 9 never get
    // this border, and when m_lastColumn is 0 no column does.
    return entry >= 10 && entry == m_lastColumn ? report::BorderThick : report::BorderNone;
}

QString rptBangTNThS::GetGiatriChung(const QString &column) const
{
    // The column name is pasted into the SQL text, since a name cannot be bound as a parameter.
    // Only the five names in kPlaceholders get that far; other names return "" before a query is
    // built.
    bool known = false;
    for (const auto &p : kPlaceholders)
        known = known || column == QLatin1String(p.column);
    if (!known || m_graduates.isEmpty())
        return {};
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaSV"), m_graduates, p);
    QVector<QVariant> values;
    // Grouping returns one row per distinct value, and null forms a group of its own. Twenty
    // graduates with the same decision and one without give two rows, so the value does not count
    // as shared.
    gConnection.forEach(QStringLiteral("SELECT %1 FROM Sinhvien WHERE %2 GROUP BY %1").arg(column, in), p,
                        [&](const QSqlQuery &q) { values << q.value(0); });
    if (values.size() != 1 || values.first().isNull())
        return {};
    const db::Value v(values.first());
    // The prefix matches both date columns, Ngayky and NgaykyQD. The signer columns start with
    // Nguoiky and keep their plain text.
    if (column.startsWith(QLatin1String("Ngayky")) && v.toDate().isValid())
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

QString rptBangTNThS::GetDoanNoidung(int k) const
{
    QString text = GetNoidungBC(QStringLiteral("noidung") + QString::number(k));
    // A shared value is queried only when its placeholder occurs in the paragraph. The first one
    // without a value empties the whole paragraph, and SetupRpt then skips it without using up
    // height.
    for (const auto &p : kPlaceholders) {
        const QString ph = QLatin1String(p.placeholder);
        if (!text.contains(ph))
            continue;
        // A paragraph that would state an unknown decision or signing is left out.
        const QString value = GetGiatriChung(QLatin1String(p.column));
        if (value.trimmed().isEmpty())
            return {};
        text.replace(ph, value);
    }
    return text;
}

void rptBangTNThS::SetupReport(const QString &classes)
{
    reportCode = kMaBCThS;
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), classes, p);
    // GetGiatriChung works on this list, so it has to be filled before ReportStart composes the
    // cover paragraphs. Clearing it first keeps a second setup from mixing in the graduates of
    // earlier classes.
    m_graduates.clear();
    gConnection.forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE %1 AND Totnghiep = 1").arg(in), p,
                        [&](const QSqlQuery &q) { m_graduates << q.value(0).toString(); });
    bool ok = false;
    // A missing, non-numeric, zero or negative height falls back to 600. The same test applies to
    // the header height below.
    const float rh = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBCThS, QStringLiteral("RowHeight")).toFloat(&ok);
    m_rowHeight = ok && rh > 0 ? rh : 600;
    const float hh = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBCThS, QStringLiteral("HeaderHeight")).toFloat(&ok);
    m_headerHeight = ok && hh > 0 ? hh : 600;
    LoadNoidungBC(kMaBCThS);
    // Must follow the loading of the widths and precede SetupRpt, where rightBorder compares each
    // entry with it.
    m_lastColumn = GetCotCuoi();
    db::Params p2;
    const QString in2 = db::codelist::in(gConnection, QStringLiteral("A.MaL"), classes, p2);
    // The CASE puts graduates without a register number first, whatever the database's own null
    // ordering is. MaSV breaks ties, so the order stays the same from one run to the next.
    m_data = gConnection.query(QStringLiteral("SELECT A.* FROM Sinhvien A, Lop B WHERE A.MaL = B.MaL AND %1 AND A.Totnghiep = 1 "
                                              "ORDER BY CASE WHEN A.Sovaoso IS NULL THEN 0 ELSE 1 END, A.Sovaoso, A.MaSV")
                                   .arg(in2),
                               p2);
    m_started = false;
    m_rows = 0;
}

void rptBangTNThS::ReportStart()
{
    SetupPage(*this, kMaBCThS);
    SetupRpt();
}

void rptBangTNThS::SetupRpt()
{
    const float W = PrintWidthOf(*this);
    float y = 400;
    BuildRptHeader(*this, kMaBCThS, y, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    y += 800;
    documentIdentity = {GetTruongBaocao(kMaBCThS, QStringLiteral("Tieude")).toUpper()};
    AddLabelReportHeader(*this, 0, y, W, 360, documentIdentity.first(), kArial, true, false, false, 14, 2, 0, QStringLiteral("TDBC1"));
    y += 360;
    const QString subtitle = GetNoidungBC(QStringLiteral("tieudebosung"));
    if (!subtitle.isEmpty()) {
        AddLabelReportHeader(*this, 0, y, W, 300, subtitle, kArial, true, false, false, 12, 2, 0, QStringLiteral("TDBC2"));
        y += 300;
    }
    y += 800;
    // A skipped paragraph does not advance y, so the next one moves up and the cover shows no gap.
    for (int k = 1; k <= 3; ++k) {
        const QString paragraph = GetDoanNoidung(k);
        if (paragraph.trimmed().isEmpty())
            continue;
        AddLabelReportHeader(*this, 0, y, W, 400, QString(9, QLatin1Char(' ')) + paragraph, kArial, false, false, false, 10, 0, 0,
                             QStringLiteral("ND"));
        y += 400;
    }
    // The table starts under the cover's lines, not on a page of its own.
    reportHeader().height = y + 200;

    float total = 0;
    for (int i = 1; i <= kColumns; ++i)
        total += width(i);
    // Centres the table on the print width: with W 15000 and a total of 14000 it starts at 500.
    // Captions and detail cells both start from x0, which keeps them aligned.
    const float x0 = (W - total) / 2;
    float x = x0;
    for (int i = 1; i <= kColumns; ++i) {
        // Entry 4 has already advanced x by the widths of 4 and 5 together, so skipping 5 leaves
        // caption 6 exactly above detail column 6.
        if (i == 5)
            continue; // under the full-name caption
        const float w = i == 4 ? width(4) + width(5) : width(i);
        AddLabelPageHeader(*this, x, 100, w, m_headerHeight, GetNoidungBC(QLatin1String(kCaptions[i - 1])), kArial, true, false, false, 10,
                           2, 1, QStringLiteral("TDTAB"), i == 1 ? 7 : 1, rightBorder(i), 7, 7);
        x += w;
    }
    pageHeader().height = m_headerHeight;

    x = x0;
    // FetchData finds the labels by position, entry i at index i - 1. Without the clear, a second
    // layout would append after the old labels and the new ones would stay empty.
    m_cells.clear();
    for (int i = 1; i <= kColumns; ++i) {
        // Entry 5 has no left border, so the family and given names read as one column under their
        // shared caption.
        const int left = i == 1 ? 7 : i == 5 ? 0 : 1;
        m_cells << AddLabelDetail(*this, x, 0, width(i), m_rowHeight, QString(), kArial, false, false, false, 10, kAlign[i - 1], 1,
                                  QStringLiteral("NDTAB"), left, rightBorder(i), 0, 1);
        x += width(i);
    }
    detail().height = m_rowHeight;

    // Created without a caption because the number of rows is known only when FetchData runs out
    // of data.
    m_count = AddLabelReportFooter(*this, 0, 100, W, 300, QString(), kArial, false, false, false, 10, 0, 0, QStringLiteral("ND"));
    float signTop = 100 + 300 + 135;
    BuildRptSignature(kMaBCThS, *this, signTop, GetNgayky(kMaBCThS), QStringLiteral("ReportFooter"));
    SetupRptHeader(*this, kMaBCThS, W);
    ClearHyperlinks(*this);
}

void rptBangTNThS::FetchData(bool &eof)
{
    if (!report::nextRow(m_data, m_started)) {
        // At this point m_rows is the number of graduates delivered, 0 for an empty selection. The
        // label exists only once SetupRpt has run.
        if (m_count)
            m_count->caption = QString(9, QLatin1Char(' ')) + GetNoidungBC(QStringLiteral("danhsachco")) + QLatin1Char(' ')
                               + QString::number(m_rows) + QLatin1Char(' ') + GetNoidungBC(QStringLiteral("hocvien")) + QLatin1Char('.');
        eof = true;
        return;
    }
    for (report::Label *l : std::as_const(m_cells))
        l->caption.clear();
    // Raised before the texts are built: it is both the printed serial number, starting at 1, and
    // the final total.
    ++m_rows;
    const db::Recordset &rs = m_data;
    const QString maSV = cellText(rs, QStringLiteral("MaSV"));
    // The order must match kCaptions, kAlign and the width entries. Indexes 8 and 9 stay empty
    // here and are filled below from the code lookups; the last three stay blank on the printed
    // row. A null sex prints nothing, and a nonzero one counts as 1.
    const QString texts[kColumns] = {
        QString::number(m_rows),
        cellText(rs, QStringLiteral("Sovaoso")),
        cellText(rs, QStringLiteral("Sohieu")),
        cellText(rs, QStringLiteral("Holot")),
        cellText(rs, QStringLiteral("Ten")),
        cellText(rs, QStringLiteral("Ngaysinh"), true),
        cellText(rs, QStringLiteral("Noisinh")),
        rs.value(QStringLiteral("Gioitinh")).isNull() ? QString() : GetGioitinh(rs.value(QStringLiteral("Gioitinh")).toInt() != 0 ? 1 : 0),
        QString(),
        QString(),
        modGlobal::GetBaove(maSV, QStringLiteral("QDHoidong")) + QStringLiteral(", ") + modGlobal::GetBaove(maSV, QStringLiteral("NgayQDHoidong")),
        modGlobal::GetBaove(maSV, QStringLiteral("Ngaybaove")),
        QString(),
        QString(),
        QString(),
    };
    for (int i = 0; i < kColumns && i < int(m_cells.size()); ++i)
        m_cells[i]->caption = texts[i];
    // Names are read once per code and kept in m_lookups. The DT: and QT: prefixes keep equal
    // codes of the two tables apart. Testing with contains means that a code whose name came back
    // empty is not queried again for every row.
    const QString maDT = cellText(rs, QStringLiteral("MaDT")), maQT = cellText(rs, QStringLiteral("MaQT"));
    if (!maDT.isEmpty() && m_cells.size() > 8) {
        if (!m_lookups.contains(QStringLiteral("DT:") + maDT))
            m_lookups.insert(QStringLiteral("DT:") + maDT,
                             modGlobal::GetFieldValue(QStringLiteral("Dantoc"), QStringLiteral("MaDT"), maDT, QStringLiteral("Dantoc")));
        m_cells[8]->caption = m_lookups.value(QStringLiteral("DT:") + maDT);
    }
    if (!maQT.isEmpty() && m_cells.size() > 9) {
        if (!m_lookups.contains(QStringLiteral("QT:") + maQT))
            m_lookups.insert(QStringLiteral("QT:") + maQT,
                             modGlobal::GetFieldValue(QStringLiteral("Quoctich"), QStringLiteral("MaQT"), maQT, QStringLiteral("Quoctich")));
        m_cells[9]->caption = m_lookups.value(QStringLiteral("QT:") + maQT);
    }
    eof = false;
}

namespace {

// The initializer runs when the program loads and registers the show routine as a side effect; the
// returned true only gives the constant a value.
[[maybe_unused]] const bool kRegisterThS = [] {
    report::registerShowRoutine(QStringLiteral("ShowRptBangTNThS"), QStringLiteral("BC_DSBTNTHS"), [](const report::ReportArgs &a) {
        // Has to come before SetupReport, which already searches the widths for the last column in
        // use. If the arguments hold no MaLs, the classes in gDSLop are printed.
        modGlobal::LoadDorongcot(kMaBCThS);
        auto r = std::make_shared<rptBangTNThS>();
        gBaocao = r;
        r->SetupReport(a.value(QStringLiteral("MaLs"), gDSLop));
        return report::PreparedReport{r, QStringLiteral("Sổ cấp bằng")};
    }, [] {
        using namespace report::samples;
        return QVector<report::ReportSample>{sample(
            QStringLiteral("master's classes"),
            {{QStringLiteral("MaLs"), quoted(pickAll(QStringLiteral("SELECT MaL FROM Lop WHERE substr(MaL, 1, 1) = 'T' ORDER BY MaL")))}})};
    });
    return true;
}();

} // namespace
