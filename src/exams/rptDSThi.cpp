/*
 * Prints the candidates of an exam, for a course section or for one exam room. A set-up call comes
 * first: it reads the settings and captions, writes the title lines, logs the print and loads the
 * rows into memory. ReportStart then builds the table headings and one line of cells, and each
 * call of FetchData fills that line with the next candidate or leaves it blank. makeList runs the
 * set-up for the two registered routines, and the loaders in examlist also serve the grade sheet.
 */
#include "exams/rptDSThi.h"

#include "exams/modPhongthi.h"

#include "reports/ReportSamples.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "reports/ShowReport.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "timetable/ExamTexts.h"

namespace {

const QString kMaBC = QStringLiteral("DSTHI");
// Widths used where the report has no column rows of its own.
constexpr int kDefaultWidths[rptDSThi::kCot] = {500, 1300, 2000, 800, 1200, 1300, 700, 700, 900, 1200, 900};

report::Label *titleLabel(report::Report &r, float top, float height, const char *key)
{
    report::Label *l = r.reportHeader().addLabel();
    l->tag = QStringLiteral("tde");
    l->top = top;
    l->height = height;
    l->width = r.printWidth;
    l->alignment = report::AlignCenter;
    l->bold = true;
    l->formatKey = QLatin1String(key);
    return l;
}

} // namespace

// The labels are made here, without text, because the set-up methods write their captions before
// ReportStart builds the rest.
rptDSThi::rptDSThi()
{
    reportCode = kMaBC;
    reportHeader().height = 2720;
    reportFooter().height = 2700;
    lblTieude1 = titleLabel(*this, 1110, 454, "TDBC1");
    lblTieude1->fontSize = 14;
    lblTieude2 = titleLabel(*this, 1545, 360, "TDBC2");
    lblTieude3 = titleLabel(*this, 1890, 360, "TDBC3");
    lblThoigian = titleLabel(*this, 2295, 360, "TDBC4");
    lblThoigian->bold = false;
    lblSum = reportFooter().addLabel();
    lblSum->top = 45;
    lblSum->width = 10539;
    lblSum->height = 285;
    lblSum->formatKey = QStringLiteral("NDKHAC");
}

// i counts from 1, in gDorongcot as well, while kDefaultWidths counts from 0: width(3) is
// gDorongcot[3] or kDefaultWidths[2], 2000. Stored widths count only as a full set; fewer than
// kCot entries put every column on the defaults.
float rptDSThi::width(int i) const
{
    return i <= gDorongcot.count() && gDorongcot.count() >= kCot ? float(gDorongcot[i]) : float(kDefaultWidths[i - 1]);
}

// Needs m_lan set beforehand, since the title gains the "l2" text for any attempt but 1.
void rptDSThi::LoadThongsoBC()
{
    LoadNoidungBC(kMaBC);
    const QString rh = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBC, QStringLiteral("RowHeight"));
    const QString hh = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBC, QStringLiteral("HeaderHeight"));
    // A report without its settings row prints with ordinary heights.
    m_rowHeight = rh.toInt() > 0 ? rh.toInt() : 300;
    // toInt gives 0 for empty or non-numeric text, so a missing, zero or negative height becomes
    // 600 here.
    m_headerHeight = hh.toInt() > 0 ? hh.toInt() : 600;
    QString title = GetTieudeBaocao(kMaBC, QStringLiteral("Danh sách thi"), QStringLiteral("Exam list"));
    if (m_lan != 1)
        title += QLatin1Char(' ') + GetNoidungBC(QStringLiteral("l2"));
    lblTieude1->caption = title.toUpper();
}

namespace examlist {

// where and order go into the SQL text as they are, so callers build them from column names and
// pass values through params.
QVector<CandidateRow> loadCandidates(const QString &where, const QVariantList &params, const QString &order,
                                     const QString &maSVs)
{
    db::Params p = params;
    QString keep;
    if (!maSVs.isEmpty())
        keep = QStringLiteral(" AND ") + db::codelist::in(gConnection, QStringLiteral("A.MaSV"), maSVs, p);
    QVector<CandidateRow> rows;
    // keep begins with AND, so a where that holds an OR has to bring its own brackets. The left
    // join keeps a student whose class is not in Lop, with an empty class name.
    gConnection.forEach(QStringLiteral("SELECT A.Maso, A.Holot, A.Ten, A.Ngaysinh, L.Tenlop FROM Sinhvien A JOIN SinhvienLopHP B "
                                       "ON A.MaSV = B.MaSV LEFT JOIN Lop L ON L.MaL = A.MaL WHERE %1%2 ORDER BY %3")
                            .arg(where, keep, order),
                        p, [&](const QSqlQuery &q) {
                            CandidateRow r;
                            r.maso = q.value(0).toString();
                            r.holot = q.value(1).toString();
                            r.ten = q.value(2).toString();
                            const QDate d = db::Value(q.value(3)).toDate();
                            // A missing or unreadable birth date prints as an empty cell.
                            r.ngaysinh = d.isValid() ? FormatNgayRpt(d.toString(QStringLiteral("dd/MM/yyyy")), true) : QString();
                            r.lop = db::Value(q.value(4)).toString();
                            rows.append(r);
                        });
    return rows;
}

int fillerRows()
{
    // With gRowAdds 5 and 3 students this gives 3; a negative gRowAdds gives 0.
    return std::max(0, std::min(gRowAdds, gConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM Sinhvien")).toInt()));
}

} // namespace examlist

void rptDSThi::loadRows(const QString &where, const QVariantList &params, const QString &order, const QString &maSVs)
{
    m_rows = examlist::loadCandidates(where, params, order, maSVs);
    m_fillers = examlist::fillerRows();
    m_next = 0;
    m_counter = 0;
}

// Fills the titles for a section and loads its eligible students. The section code is read by
// position: the first 3 characters give the term and the 4 from index 6 the course.
void rptDSThi::SetupReport(const QString &sMaLHP, int nLanthi, const QString &sMaSVs)
{
    m_lan = nLanthi;
    LoadThongsoBC();
    const QString tenlop = sectionNameInReportLanguage(sMaLHP);
    const QString hocphan =
        courseNameInReportLanguage(sMaLHP.mid(6, 4));
    lblTieude2->caption = (GetNoidungBC(QStringLiteral("lop")) + QStringLiteral(": ") + tenlop + QStringLiteral(", ") +
                           GetNoidungBC(QStringLiteral("hocphan")) + QStringLiteral(": ") + hocphan)
                              .toUpper();
    const QString maGV = modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), sMaLHP, QStringLiteral("MaGV"));
    lblTieude3->caption = (GetNoidungBC(QStringLiteral("hocky")) + QStringLiteral(": ") + modGlobal::TenHockyNgan(sMaLHP.left(3), false) +
                           QStringLiteral(", ") + GetNoidungBC(QStringLiteral("giaovien")) + QStringLiteral(": ") +
                           modGlobal::GetFieldValue(QStringLiteral("Giaovien"), QStringLiteral("MaGV"), maGV, QStringLiteral("Hoten")))
                              .toUpper();
    lblThoigian->caption = modTKB::LichThiLopHP(sMaLHP, nLanthi);
    // Logged before the rows are read, so a list without candidates is logged too. The caption
    // must be ready by now, as it is the text of the entry.
    modHethong::GhiNhatky(QStringLiteral("In DS thi"), QString(), lblTieude2->caption);
    // The attempt picks one of two fixed columns.
    const QString eligible = nLanthi == 2 ? QStringLiteral("B.ThiL2") : QStringLiteral("B.ThiL1");
    // The test for 1 also drops students whose verdict is still Null. Rows without a TT come
    // first; names and finally MaSV settle ties, so the order does not vary between prints.
    loadRows(QStringLiteral("B.MaLHP = ? AND %1 = 1").arg(eligible), {sMaLHP},
             QStringLiteral("B.TT NULLS FIRST, %1, %2, A.MaSV")
                 .arg(db::dialect::orderText(gConnection, QStringLiteral("A.Ten")),
                      db::dialect::orderText(gConnection, QStringLiteral("A.Holot"))),
             sMaSVs);
}

// Picks candidates by their room for the attempt, with no test of ThiL1 or ThiL2. Here the course
// code sits at index 3, not 6 as in a section code.
void rptDSThi::SetupReportPT(const QString &sMaPT, int nLanthi, const QString &sMaSVs)
{
    m_lan = nLanthi;
    LoadThongsoBC();
    exams::ExamRoom room;
    const bool found = exams::loadRoom(gConnection, sMaPT, nLanthi, room);
    const QString hocphan =
        courseNameInReportLanguage(sMaPT.mid(3, 4));
    lblTieude2->caption = (GetNoidungBC(QStringLiteral("hocphan")) + QStringLiteral(": ") + hocphan + QStringLiteral(", ") +
                           GetNoidungBC(QStringLiteral("phongthi")) + QStringLiteral(": ") + room.phongthi)
                              .toUpper();
    lblTieude3->caption =
        (GetNoidungBC(QStringLiteral("hocky")) + QStringLiteral(": ") + modGlobal::TenHockyNgan(sMaPT.left(3), false)).toUpper();
    lblThoigian->caption = found ? modTKB::LichThiPhongthi(sMaPT, nLanthi) : QString();
    modHethong::GhiNhatky(QStringLiteral("In DS phòng thi"), QString(), lblTieude2->caption + QStringLiteral(" - ") + lblTieude3->caption);
    const exams::Attempt *a = exams::attempt(nLanthi);
    // An attempt that exams::attempt does not know leaves a new report with titles but neither
    // candidates nor blank rows.
    if (!a)
        return;
    loadRows(QStringLiteral("B.%1 = ?").arg(a->key), {sMaPT},
             QStringLiteral("B.%1 NULLS FIRST, %2, %3, A.MaSV")
                 .arg(a->seat, db::dialect::orderText(gConnection, QStringLiteral("A.Ten")),
                      db::dialect::orderText(gConnection, QStringLiteral("A.Holot"))),
             sMaSVs);
}

void rptDSThi::ReportStart()
{
    // VeBang measures the print width, so the page is set up first.
    SetupPage(*this, kMaBC);
    VeBang();
    documentIdentity = {lblTieude2->caption};
}

// Builds the page header at the left edge, shifts it to the middle, then lays the detail cells
// under the shifted headings; the three steps depend on that order.
void rptDSThi::VeBang()
{
    using namespace report;
    const float W = PrintWidthOf(*this);
    float top = 0;
    BuildRptHeader(*this, kMaBC, top, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    KeoTieudeRptHeader(*this, W);
    const float HH = float(m_headerHeight), RH = float(m_rowHeight);
    const char *heads[kCot] = {"stt", "maso", "hovaten", "", "ngaysinh", "lop", "soto", "diemso", "diemchu", "kyten", "ghichu"};
    std::array<Label *, kCot> h{};
    float left = 0;
    for (int i = 1; i <= kCot; ++i) {
        // Heading 3 covers columns 3 and 4; heading 4 takes no room.
        const float w = i == 3 ? width(3) + width(4) : i == 4 ? 0.0f : width(i);
        // With a header height of 600 a normal heading runs from 100 to 700; headings 8 and 9
        // start at 400 and are 300 high, which leaves the upper half to the group heading.
        const bool lower = i == 8 || i == 9; // under the group heading
        h[i - 1] = AddLabelPageHeader(*this, left, lower ? 100 + HH / 2 : 100, w, lower ? HH / 2 : HH,
                                      heads[i - 1][0] ? GetNoidungBC(QLatin1String(heads[i - 1])) : QString(),
                                      QStringLiteral("Arial"), true, false, false, 10, 2, 1, QStringLiteral("TDTAB"), BorderThin,
                                      BorderNone, lower ? BorderThin : BorderThick, BorderThick);
        h[i - 1]->visible = i != 4;
        left += w;
    }
    h[0]->borderLeft = BorderThick;
    h[kCot - 1]->borderRight = BorderThick;
    // The group heading is not in h, but the shift below still reaches it because it walks the
    // whole page header.
    AddLabelPageHeader(*this, h[6]->left + h[6]->width, 100, width(8) + width(9) - 15, HH / 2 - 15,
                       GetNoidungBC(QStringLiteral("diemthi")), QStringLiteral("Arial"), true, false, false, 10, 2, 1,
                       QStringLiteral("TDTAB"), BorderThin, BorderNone, BorderThick, BorderNone);
    // The default widths add up to 11500: a print width of 12500 gives an offset of 500, one of
    // 10500 gives -500, an equal overhang on both sides.
    const float offset = (W - (h[kCot - 1]->left + h[kCot - 1]->width)) / 2;
    for (int i = 0; i < pageHeader().count(); ++i)
        if (auto *l = dynamic_cast<Label *>(pageHeader().at(i)))
            l->left += offset;
    float cellLeft = h[0]->left;
    for (int i = 1; i <= kCot; ++i) {
        const float w = width(i);
        // Family names and given name are two cells under one heading: both aligned alike, with no
        // rule between them.
        m_cells[i - 1] = AddLabelDetail(*this, cellLeft, 0, w, RH, QString(), QStringLiteral("Arial"), false, false, false, 10,
                                        (i == 3 || i == 4) ? 0 : 2, 1, QStringLiteral("NDTAB"), i == 4 ? BorderNone : BorderThin,
                                        BorderNone, BorderNone, BorderThin);
        cellLeft += w;
    }
    m_cells[kCot - 1]->borderRight = BorderThick;
    m_cells[0]->borderLeft = BorderThick;
    // The shift is relative to the constructor's 45, so this counts on running once per report:
    // the line moves to 145, and the signatures start at 145 + 285 + 100 = 530.
    lblSum->top += 100;
    lblSum->left = 0;
    lblSum->width = W;
    const QString dots = QStringLiteral(" : . . . .");
    lblSum->caption = QStringLiteral("(") + GetNoidungBC(QStringLiteral("socomat")) + dots + QStringLiteral(" * ") +
                      GetNoidungBC(QStringLiteral("sovangmat")) + dots + QStringLiteral(" * ") + GetNoidungBC(QStringLiteral("sobaithi")) +
                      dots + QStringLiteral(" * ") + GetNoidungBC(QStringLiteral("sotogiaythi")) + dots + QStringLiteral(" * ") +
                      GetNoidungBC(QStringLiteral("sobaidat")) + dots + QStringLiteral(" * ") +
                      GetNoidungBC(QStringLiteral("sobaikhongdat")) + dots + QLatin1Char(')');
    float sigTop = lblSum->top + lblSum->height + 100;
    BuildRptSignature(kMaBC, *this, sigTop, GetNgayky(kMaBC), QStringLiteral("ReportFooter"));
    SetupRptHeader(*this, kMaBC, W);
    ClearHyperlinks(*this);
}

// One line of cells serves every row, so it is emptied first; cells 7 to 11 stay blank for
// handwriting. With 2 candidates and 3 blank rows, calls 1 and 2 print numbers 1 and 2, calls 3 to
// 5 print blanks and call 6 sets eof.
void rptDSThi::FetchData(bool &eof)
{
    for (report::Label *c : m_cells)
        if (c)
            c->caption.clear();
    if (m_next < m_rows.size()) {
        const Row &r = m_rows.at(m_next++);
        m_cells[0]->caption = QString::number(++m_counter);
        m_cells[1]->caption = r.maso;
        m_cells[2]->caption = r.holot;
        m_cells[3]->caption = r.ten;
        m_cells[4]->caption = r.ngaysinh;
        m_cells[5]->caption = r.lop;
        eof = false;
    } else if (m_fillers > 0) {
        --m_fillers;
        eof = false;
    } else {
        eof = true;
    }
}

namespace {

report::PreparedReport makeList(const report::ReportArgs &a, bool room)
{
    // width reads the global gDorongcot only when ReportStart runs, so the widths of this report
    // must be in it by then.
    modGlobal::LoadDorongcot(kMaBC);
    auto r = std::make_shared<rptDSThi>();
    gBaocao = r;
    // The batch prints name the arguments after the set-up's parameters, the
    // windows after the fields: take either.
    const auto arg = [&a](const char *name, const char *field, const QString &fallback = {}) {
        // The parameter name wins over the field name, even when its value is empty.
        return a.value(QLatin1String(name), a.value(QLatin1String(field), fallback));
    };
    const int lan = arg("nLanthi", "Lanthi", QStringLiteral("1")).toInt();
    const QString list = arg("sMaSVs", "DSSV");
    QString title;
    if (room) {
        const QString maPT = arg("sMaPT", "MaPT");
        r->SetupReportPT(maPT, lan, list);
        exams::ExamRoom er;
        exams::loadRoom(gConnection, maPT, lan, er);
        title = QStringLiteral("Ds thi ") + er.phongthi;
    } else {
        const QString maLHP = arg("sMaLHP", "MaLHP");
        r->SetupReport(maLHP, lan, list);
        title = QStringLiteral("Ds thi ") +
                modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), maLHP, QStringLiteral("Tenlop"));
    }
    return report::PreparedReport{r, title};
}

// The constant exists for its initialiser, which registers both routines at program start. The
// sample queries sit in functions of their own and so wait until samples are asked for.
[[maybe_unused]] const bool kExamListRoutines = [] {
    using namespace report::samples;
    report::registerShowRoutine(QStringLiteral("ShowRptDSThiLHP"), QStringLiteral("BC_DSTHI"),
                                [](const report::ReportArgs &a) { return makeList(a, false); }, [] {
                                    return QVector<report::ReportSample>{
                                        sample(QStringLiteral("long names"), {{QStringLiteral("sMaLHP"), sectionOfLongestName()}})};
                                });
    report::registerShowRoutine(QStringLiteral("ShowRptDSThiPhong"), QStringLiteral("BC_DSTHI"),
                                [](const report::ReportArgs &a) { return makeList(a, true); }, [] {
                                    return QVector<report::ReportSample>{
                                        sample(QStringLiteral("long names"), {{QStringLiteral("sMaPT"), examRoomOfLongestName()}})};
                                });
    return true;
}();

} // namespace
