/*
 * Builds the contract annex of each chosen teacher for one term and lays all of them out in a
 * single detail band. MakeRptPhulucHDGD() loads the column widths and creates the report, and
 * SetupReport() then reads the settings and calls TaoPhuluc() once per teacher. A running y
 * position is handed from one annex to the next, and each annex after the first begins a new page.
 * Table columns are drawn from widths held in the global gDorongcot, so these must be loaded
 * before SetupReport() runs.
 */
#include "teachers/rptPhulucHDGD.h"

#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modDocso.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "timetable/ExamTexts.h"
#include "timetable/SectionCounts.h"

#include <QSqlQuery>
#include <cmath>

namespace {

const QString kCode = QStringLiteral("PLHDGD");
const QString kArial = QStringLiteral("Arial");
// The key and alignment arrays and the cells of a row all have this size and share one column
// order. They are indexed from 0, whereas width() counts columns from 1, hence the c + 1 in the
// loops.
constexpr int kColumns = 16;
// Keys of the heading texts, looked up through GetNoidungBC(); the position in the array decides
// the column a heading stands over.
const char *const kKeys[kColumns] = {"stt",     "malhp",  "tenlhp", "hocphan", "sosinhvien", "thoikhoabieu", "tuanhoc", "sobuoi",
                                     "tungay",  "denngay", "sotc",  "sotiet",  "dongia",     "heso",         "thanhtien", "ghichu"};
// Alignment of each column's cells: 0 left, 1 right, 2 centre.
constexpr int kAlign[kColumns] = {2, 2, 0, 0, 2, 0, 0, 2, 2, 2, 2, 2, 1, 2, 1, 2};

// Reads one column of this report's row in Baocao as a number. A text that is not a number gives
// 0.
float setting(const QString &column)
{
    return float(modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kCode, column).toDouble());
}

} // namespace

rptPhulucHDGD::rptPhulucHDGD()
{
    reportCode = kCode;
}

// Ten percent of the total, rounded to a whole amount. With the default rounding mode a half goes
// to the even neighbour: 15 gives 1.5 and becomes 2, while 25 gives 2.5 and also becomes 2.
qint64 rptPhulucHDGD::thue(qint64 total)
{
    return qint64(std::nearbyint(double(total) * 0.1));
}

// Takes a column number from 1. A column beyond the loaded widths counts as 0 wide, so a short
// list of widths does not cause a read past its end.
float rptPhulucHDGD::width(int column) const
{
    return column <= gDorongcot.count() ? float(gDorongcot[column]) : 0.0f;
}

// Both ends are included: TongDorong(1, 14) is the space to the left of the amount column.
float rptPhulucHDGD::TongDorong(int first, int last) const
{
    float sum = 0;
    for (int i = first; i <= last; ++i)
        sum += width(i);
    return sum;
}

// Prepares the page and draws every annex. The page, sizes and texts are read first because
// TaoPhuluc() relies on these members.
void rptPhulucHDGD::SetupReport(const QString &sMaGVs, const QString &sMaHK)
{
    m_maHK = sMaHK;
    SetupPage(*this, kCode);
    // The print width is taken after SetupPage(), so that it belongs to the page just set up.
    m_w = PrintWidthOf(*this);
    m_rh = setting(QStringLiteral("RowHeight"));
    m_hh = setting(QStringLiteral("HeaderHeight"));
    LoadNoidungBC(kCode);
    // Added to the column name Hocphan in the section query, so a report that is not in Vietnamese
    // reads the course name from HocphanEN.
    m_suffix = gTiengViet ? QString() : QStringLiteral("EN");
    m_ngonngu = int(setting(QStringLiteral("Ngonngu")));
    // Empties the band, so calling this again does not add to an earlier layout.
    detail().clear();

    QStringList teachers;
    db::Params p;
    // Turns the code list into a condition on A.MaGV and puts the values it needs into p, which is
    // then passed with the query.
    const QString in = db::codelist::in(gConnection, QStringLiteral("A.MaGV"), sMaGVs, p);
    // The annexes follow the order of unit name, TT and code, not the order of the codes given. A
    // teacher whose unit is not in Donvi drops out through the inner join.
    gConnection.forEach(QStringLiteral("SELECT A.MaGV FROM Giaovien A JOIN Donvi B ON A.MaDV = B.MaDV WHERE %1 "
                                       "ORDER BY B.Donvi, A.TT, A.MaGV")
                            .arg(in),
                        p, [&](const QSqlQuery &q) { teachers << db::Value(q.value(0)).toString(); });
    modFillbar::Progress progress(qint32(teachers.size()), QStringLiteral(" Đang tạo báo cáo . . ."));
    // One strip: the annexes one under the other, each starting a page.
    float y = 0;
    for (const QString &maGV : std::as_const(teachers)) {
        // The first annex starts at 0 and needs no break; a break there would come before any
        // content.
        if (y > 0)
            detail().newPageAt(y);
        y = TaoPhuluc(maGV, y);
        progress.step();
    }
}

void rptPhulucHDGD::ReportStart()
{
    SetupRptHeader(*this, kCode, m_w);
    ClearHyperlinks(*this);
}

// Draws one annex starting at y and returns the position below it, which the caller uses as the
// start of the next.
float rptPhulucHDGD::TaoPhuluc(const QString &maGV, float y)
{
    const QString detailBand = QStringLiteral("Detail");
    const QString hoten = modGlobal::GetFieldValue(QStringLiteral("Giaovien"), QStringLiteral("MaGV"), maGV, QStringLiteral("Hoten"));
    detail().startDocument(y, {hoten, maGV});
    BuildRptHeader(*this, kCode, y, QStringLiteral("No"), QStringLiteral("No"), detailBand);
    y += 500;
    // Captures y by reference, so each call draws at the position reached so far; the caller moves
    // y on afterwards. Titles are centred over the full print width, not over the table.
    auto title = [&](const QString &text, float h, float size, const char *key) {
        AddRptLabel(*this, 0, y, m_w, h, text, kArial, true, false, false, size, report::AlignCenter, report::AlignTop,
                    QLatin1String(key), 0, 0, 0, 0, detailBand);
    };
    title(GetTruongBaocao(kCode, QStringLiteral("Tieude")).toUpper(), 360, 14, "TDBC1");
    y += 360;
    // The contract's number and signing date are not filled in: dotted blanks of 15 and 10 repeats
    // take their place.
    title(GetNoidungBC(QStringLiteral("hopdongso")) + QStringLiteral(" :") + LapKytu(15, QStringLiteral(" .")) + QStringLiteral(" , ") +
              GetNoidungBC(QStringLiteral("hopdongkyngay")) + QStringLiteral(" :") + LapKytu(10, QStringLiteral(" .")),
          300, 13, "TDBC2");
    y += 600;
    title(GetNoidungBC(QStringLiteral("danhsachcachocphan")).toUpper(), 300, 12, "TDBC3");
    y += 300;
    title(GetNoidungBC(QStringLiteral("hocky")) + QLatin1Char(' ') + modGlobal::TenHockyNgan(m_maHK, false) + QStringLiteral(" - ") + hoten,
          300, 12, "TDBC3");
    y += 300;
    m_table = TongDorong(1, kColumns);
    // Centres the table on the page: a print width of 10000 and a table of 9000 leave 500 on each
    // side. VeTieudeBang() and the rows both start from m_left, so it must be set before either is
    // drawn.
    m_left = (m_w - m_table) / 2;
    y += 300;
    VeTieudeBang(y);
    y += m_hh;

    struct Row {
        QString cells[kColumns];
        // The amount is kept as a number beside its formatted text, because the total is added up
        // from it.
        qint64 amount = 0;
    };
    QVector<Row> rows;
    // The course is joined from the left, so a section whose course is missing is still listed and
    // paid. The course name is read twice: field 2 in the report's language for display, field 9
    // as stored for shortening the section's name.
    gConnection.forEach(
        QStringLiteral("SELECT A.MaLHP, A.Tenlop, B.Hocphan%1, A.TKB, A.Tuanhoc, A.SoTC, A.Tongsotiet, A.Dongia, "
                       "(SELECT count(*) FROM TKB T WHERE T.MaLHP = A.MaLHP), B.Hocphan FROM LopHP A LEFT JOIN Hocphan B ON B.MaHP = A.MaHP "
                       "WHERE A.MaGV = ? AND A.MaHK = ? ORDER BY A.Tenlop, A.MaLHP")
            .arg(m_suffix),
        {maGV, m_maHK}, [&](const QSqlQuery &q) {
            Row r;
            const QString maLHP = db::Value(q.value(0)).toString();
            const qint64 periods = db::Value(q.value(6)).toLongLong();
            const qint64 price = db::Value(q.value(7)).toLongLong();
            // Whole-number arithmetic: 45 periods at 60000 give exactly 2700000.
            r.amount = periods * price;
            r.cells[0] = QString::number(rows.size() + 1);
            r.cells[1] = maLHP;
            r.cells[3] = db::Value(q.value(2)).toString();
            // The section's name starts with its course's name as stored, whatever the report's language.
            r.cells[2] = SectionClasses(db::Value(q.value(1)).toString(), db::Value(q.value(9)).toString());
            // The students the section teaches: its enrolments, not the requests.
            r.cells[4] = QString::number(modTKB::DemSVLopHP(maLHP, false));
            r.cells[5] = db::Value(q.value(3)).toString();
            r.cells[6] = db::Value(q.value(4)).toString();
            // The number of sessions is the count of the section's rows in TKB.
            r.cells[7] = QString::number(db::Value(q.value(8)).toInt());
            r.cells[8] = modTKB::NgayDauLopHP(maLHP);
            r.cells[9] = modTKB::NgayCuoiLopHP(maLHP);
            r.cells[10] = db::Value(q.value(5)).toString();
            r.cells[11] = QString::number(periods);
            r.cells[12] = FormatSo(price);
            // The coefficient is a fixed text and takes no part in the amount. The last cell, the
            // note, is left empty.
            r.cells[13] = QStringLiteral("1");
            r.cells[14] = FormatSo(r.amount);
            rows << r;
        });

    // Every row closes its own cells; the layout repeats the heading over rows
    // that run onto the next page.
    const float headingTop = y - m_hh;
    // A width of 0 for the amount column leaves out the whole block of totals, tax and amount in
    // words.
    const bool totals = width(15) != 0;
    qint64 total = 0;
    // Keeps the top of the last row for keepTogether() below. With no sections it stays just under
    // the heading.
    float lastRow = y;
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows.at(i);
        float x = m_left;
        lastRow = y;
        for (int c = 0; c < kColumns; ++c) {
            AddRptLabel(*this, x, y, width(c + 1), m_rh, r.cells[c], kArial, false, false, false, 10, kAlign[c], report::AlignMiddle,
                        QStringLiteral("NDTAB"), 1, c + 1 == kColumns ? 1 : 0, 1, 1, detailBand);
            x += width(c + 1);
        }
        total += r.amount;
        y += m_rh;
    }

    if (totals) {
        // The captions of the totals span columns 1 to 14, so that the figures stand exactly under
        // the amounts in column 15.
        const float a = TongDorong(1, 14);
        const qint64 tax = thue(total);
        // Net is found by subtraction and not rounded separately, so the three lines always agree:
        // 2700000 less 270000 gives 2430000.
        const qint64 net = total - tax;
        const struct {
            const char *key;
            qint64 value;
        } lines[] = {{"tongcong", total}, {"thuetncn", tax}, {"tongcongsauthue", net}};
        for (const auto &l : lines) {
            AddRptLabel(*this, m_left, y, a, m_rh, GetNoidungBC(QLatin1String(l.key)) + QStringLiteral(" :"), kArial, true, false, false,
                        10, report::AlignCenter, report::AlignMiddle, QStringLiteral("NDTAB"), 1, 0, 1, 0, detailBand);
            AddRptLabel(*this, m_left + a, y, width(15), m_rh, FormatSo(l.value), kArial, true, false, false, 10, report::AlignRight,
                        report::AlignMiddle, QStringLiteral("NDTAB"), 1, 0, 1, 0, detailBand);
            AddRptLabel(*this, m_left + a + width(15), y, width(16), m_rh, QString(), kArial, false, false, false, 10,
                        report::AlignCenter, report::AlignMiddle, QStringLiteral("NDTAB"), 1, 1, 1, 0, detailBand);
            y += m_rh;
        }
        const QString digits = QString::number(net);
        // The net amount is spelled out across the full table width. Both wordings are made, and
        // ChonNgonngu() picks by the report's language setting.
        AddRptLabel(*this, m_left, y, m_table, m_rh,
                    GetNoidungBC(QStringLiteral("vietbangchu")) + QStringLiteral(" : ") +
                        ChonNgonngu(m_ngonngu, DocsoVN(net), modDocsoEN::DocsoEN(digits)),
                    kArial, true, false, false, 10, report::AlignCenter, report::AlignMiddle, QStringLiteral("NDTAB"), 1, 1, 1, 1,
                    detailBand);
        y += m_rh;
    }
    // Called after the totals have moved y, so the range under the repeated heading runs to the
    // end of the table and not just to the last section.
    detail().repeatHeading(headingTop, headingTop + m_hh, y);
    y += 200;
    BuildRptSignature(kCode, *this, y, QStringLiteral("No"), detailBand);
    // The last row, the totals, the amount in words and the signers stay on one page.
    detail().keepTogether(lastRow, y);
    return y;
}

// Draws the heading cells with the same start and the same widths as the rows, so the borders
// meet. It does not move y; the caller adds the heading height.
void rptPhulucHDGD::VeTieudeBang(float y)
{
    float x = m_left;
    for (int c = 0; c < kColumns; ++c) {
        AddRptLabel(*this, x, y, width(c + 1), m_hh, GetNoidungBC(QLatin1String(kKeys[c])), kArial, true, false, false, 10,
                    report::AlignCenter, report::AlignMiddle, QStringLiteral("TDTAB"), 1, c + 1 == kColumns ? 1 : 0, 1, 0,
                    QStringLiteral("Detail"));
        x += width(c + 1);
    }
}

namespace contractannex {

report::PreparedReport MakeRptPhulucHDGD(const report::ReportArgs &args)
{
    // Must come before SetupReport(): width() reads these values while drawing, and the table
    // would otherwise be laid out with whatever widths were loaded before.
    modGlobal::LoadDorongcot(kCode);
    auto r = std::make_shared<rptPhulucHDGD>();
    // The global shares ownership of the report with the returned object, so the report lives on
    // while either still holds it.
    gBaocao = r;
    // Teachers and term fall back on the current selection in the globals. All annexes are laid
    // out by the time this returns.
    r->SetupReport(args.value(QStringLiteral("sMaGVs"), gDSGV), args.value(QStringLiteral("sMaHK"), gMaHK));
    return {r, QStringLiteral("Phụ lục hợp đồng")};
}

} // namespace contractannex
