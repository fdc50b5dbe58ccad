/*
 * Prints a sheet for signing and marking an exam, whose columns follow from a grade formula and a
 * number of attempts. A set-up method stores both, turns the formula's components into captions,
 * writes the titles and loads the candidates through examlist, as the plain exam list does.
 * ReportStart then draws headings and cells from those captions, and FetchData fills only the
 * first six cells of a row and leaves the rest for the pen. The set-up and the loading of the
 * column widths must therefore come before ReportStart.
 */
#include "exams/rptDSThiGD1.h"

#include "exams/modPhongthi.h"

#include "reports/ReportSamples.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "reports/ShowReport.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/Headings.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "timetable/ExamTexts.h"

namespace {

const QString kMaBCGD1 = QStringLiteral("DSTHIGD1");
// Twelve kinds of column, not twelve printed columns: 9 is used for each component but the last,
// 10 for each attempt at the last, 11 for the course grade of each attempt.
constexpr int kWidthsGD1[rptDSThiGD1::kCot] = {400, 1000, 2100, 900, 1200, 900, 600, 1000, 600, 600, 600, 700};

report::Label *titleGD1(report::Report &r, float top, float height, const char *key)
{
    report::Label *l = r.reportHeader().addLabel();
    l->tag = QStringLiteral("tde");
    l->left = 90;
    l->top = top;
    l->height = height;
    l->width = 10290;
    l->alignment = report::AlignCenter;
    l->bold = true;
    l->formatKey = QLatin1String(key);
    return l;
}

} // namespace

// Makes just the labels the set-up writes to; the cells have to wait for VeBang, because their
// number depends on the formula and the attempts.
rptDSThiGD1::rptDSThiGD1()
{
    reportCode = kMaBCGD1;
    reportHeader().height = 2720;
    reportFooter().height = 2700;
    lblTieude1 = titleGD1(*this, 1110, 454, "TDBC1");
    lblTieude1->fontSize = 14;
    lblTieude2 = titleGD1(*this, 1545, 360, "TDBC2");
    lblTieude3 = titleGD1(*this, 1890, 360, "TDBC3");
    lblTieude3->bold = false;
    lblThoigian = titleGD1(*this, 2250, 360, "TDBC4");
    lblThoigian->bold = false;
    lblSum = reportFooter().addLabel();
    lblSum->top = 45;
    lblSum->width = 10539;
    lblSum->height = 285;
    lblSum->formatKey = QStringLiteral("NDKHAC");
}

// i counts from 1. A stored set shorter than kCot is ignored as a whole, so stored and default
// widths never mix.
float rptDSThiGD1::width(int i) const
{
    return gDorongcot.count() >= kCot ? float(gDorongcot[i]) : float(kWidthsGD1[i - 1]);
}

// Expects m_maCT1 and m_lan to be set already: the first picks the components, the second affects
// the title.
void rptDSThiGD1::LoadThongsoBC()
{
    LoadNoidungBC(kMaBCGD1);
    const QString rh = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBCGD1, QStringLiteral("RowHeight"));
    const QString hh =
        modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kMaBCGD1, QStringLiteral("HeaderHeight"));
    // A report without its settings row prints with the seeded heights.
    m_rowHeight = rh.toInt() > 0 ? rh.toInt() : 300;
    // This is the height of one heading level, and VeBang stacks three: 300 gives levels at 100,
    // 400 and 700, ending at 1000.
    m_headerHeight = hh.toInt() > 0 ? hh.toInt() : 300;
    m_captions.clear();
    const QString abbr = gTiengViet ? QStringLiteral("B.Viettat") : QStringLiteral("B.ViettatEN");
    // The order matters beyond looks: VeBang takes the last caption as the component that is
    // marked once per attempt. A formula without rows leaves m_captions empty, and the sheet then
    // has no component columns.
    gConnection.forEach(QStringLiteral("SELECT %1, A.Trongso FROM Congthuc1CT A JOIN Loaidiem B ON A.MaLD = B.MaLD "
                                       "WHERE A.MaCT1 = ? ORDER BY B.TT, B.MaLD")
                            .arg(abbr),
                        {m_maCT1}, [&](const QSqlQuery &q) {
                            // One caption holds the short name and the weight: "X" with 0.3 gives
                            // "X (0.3)", and a weight of 1 shows as "(1)".
                            m_captions << q.value(0).toString() + QStringLiteral(" (") +
                                              QString::number(q.value(1).toDouble()) + QLatin1Char(')');
                        });
    QString title = GetTieudeBaocao(kMaBCGD1, QStringLiteral("Danh sách thi, ghi điểm"),
                                    QStringLiteral("Exam attendance and grade sheet"));
    if (m_lan != 1)
        title += QLatin1Char(' ') + GetNoidungBC(QStringLiteral("l2"));
    lblTieude1->caption = title.toUpper();
}

void rptDSThiGD1::loadRows(const QString &where, const QVariantList &params, const QString &order, const QString &maSVs)
{
    m_rows = examlist::loadCandidates(where, params, order, maSVs);
    m_fillers = examlist::fillerRows();
    m_next = 0;
    m_counter = 0;
}

// The formula, the number of attempts and the attempt are stored before anything is read, since
// LoadThongsoBC and VeBang take them from the members.
void rptDSThiGD1::SetupReport(const QString &sMaLHP, const QString &sMaCT1, int nSolanthi, int nLanthi, const QString &sMaSVs)
{
    m_maCT1 = sMaCT1;
    m_solanthi = nSolanthi;
    m_lan = nLanthi;
    LoadThongsoBC();
    lblTieude2->caption = modGlobal::GetTieudeLHP(sMaLHP).toUpper();
    lblTieude3->caption = GetNoidungBC(QStringLiteral("hocky")) + QStringLiteral(": ") + modGlobal::TenHockyNgan(sMaLHP.left(3), false) +
                          QStringLiteral(" * ") + GetNoidungBC(QStringLiteral("tungay")) + QStringLiteral(": ") +
                          modTKB::NgayDauLopHP(sMaLHP) + QStringLiteral(" * ") + GetNoidungBC(QStringLiteral("denngay")) +
                          QStringLiteral(": ") + modTKB::NgayCuoiLopHP(sMaLHP);
    lblThoigian->caption = modTKB::LichThiLopHP(sMaLHP, nLanthi);
    modHethong::GhiNhatky(QStringLiteral("In DS thi ghi điểm"), QString(), lblTieude2->caption);
    // Every student of the section, eligible or not.
    loadRows(QStringLiteral("B.MaLHP = ?"), {sMaLHP},
             QStringLiteral("B.TT NULLS FIRST, %1, %2, A.MaSV")
                 .arg(db::dialect::orderText(gConnection, QStringLiteral("A.Ten")),
                      db::dialect::orderText(gConnection, QStringLiteral("A.Holot"))),
             sMaSVs);
}

// The room version differs in its titles and its rows: the attempt's column that holds the room
// code picks the candidates, and its seat column orders them.
void rptDSThiGD1::SetupReportPT(const QString &sMaPT, const QString &sMaCT1, int nSolanthi, int nLanthi, const QString &sMaSVs)
{
    m_maCT1 = sMaCT1;
    m_solanthi = nSolanthi;
    m_lan = nLanthi;
    LoadThongsoBC();
    exams::ExamRoom room;
    const bool found = exams::loadRoom(gConnection, sMaPT, nLanthi, room);
    // The course code is the 4 characters from index 3 of the room code; the term below is its
    // first 3.
    const QString hocphan =
        courseNameInReportLanguage(sMaPT.mid(3, 4));
    lblTieude2->caption = (GetNoidungBC(QStringLiteral("hocphan")) + QStringLiteral(": ") + hocphan + QStringLiteral(", ") +
                           GetNoidungBC(QStringLiteral("phongthi")) + QStringLiteral(": ") + room.phongthi)
                              .toUpper();
    lblTieude3->caption = GetNoidungBC(QStringLiteral("hocky")) + QStringLiteral(": ") + modGlobal::TenHockyNgan(sMaPT.left(3), false) +
                          QStringLiteral(" * ") + GetNoidungBC(QStringLiteral("tungay")) + QStringLiteral(": ") +
                          modTKB::NgayDauPhongthi(sMaPT, nLanthi) + QStringLiteral(" * ") +
                          GetNoidungBC(QStringLiteral("denngay")) + QStringLiteral(": ") + modTKB::NgayCuoiPhongthi(sMaPT, nLanthi);
    // A room that cannot be loaded keeps its titles but gets an empty schedule line.
    lblThoigian->caption = found ? modTKB::LichThiPhongthi(sMaPT, nLanthi) : QString();
    modHethong::GhiNhatky(QStringLiteral("In DS phòng thi, ghi điểm"), QString(), lblTieude2->caption);
    const exams::Attempt *a = exams::attempt(nLanthi);
    if (!a)
        return;
    loadRows(QStringLiteral("B.%1 = ?").arg(a->key), {sMaPT},
             QStringLiteral("B.%1 NULLS FIRST, %2, %3, A.MaSV")
                 .arg(a->seat, db::dialect::orderText(gConnection, QStringLiteral("A.Ten")),
                      db::dialect::orderText(gConnection, QStringLiteral("A.Holot"))),
             sMaSVs);
}

void rptDSThiGD1::ReportStart()
{
    SetupPage(*this, kMaBCGD1);
    VeBang();
    documentIdentity = {lblTieude2->caption};
}

// Draws the headings from left to right, centres them, then repeats the same sequence of columns
// as cells. A column added to one half must be added to the other with the same width and at the
// same place, or marks end up under the wrong heading.
void rptDSThiGD1::VeBang()
{
    using namespace report;
    const float W = PrintWidthOf(*this);
    float top = 0;
    BuildRptHeader(*this, kMaBCGD1, top, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    KeoTieudeRptHeader(*this, W);
    const float HH = float(m_headerHeight), RH = float(m_rowHeight);
    // n components and S attempts: with n = 3 and S = 2 a row has 8 fixed cells, 2 for the first
    // two components, 2 for the third, 2 for the course grade and 1 for the note, 15 in all.
    const int n = int(m_captions.size()), S = m_solanthi;
    float x = 0;
    QVector<Label *> heads;
    // x is the left edge of the next heading. A group heading passes advances as false, so that
    // the headings below it start at the same edge and move x themselves.
    const auto head = [&](float t, float h, float w, const QString &text, int borderTop, int borderBottom, bool advances) {
        Label *l = AddLabelPageHeader(*this, x, t, w, h, text, QStringLiteral("Arial"), true, false, false, 10, 2, 1,
                                      QStringLiteral("TDTAB"), BorderThin, BorderNone, borderTop, borderBottom);
        l->wordWrap = true;
        heads << l;
        if (advances)
            x += w;
        return l;
    };
    const auto text = [](const char *code) { return GetNoidungBC(QLatin1String(code)); };
    const auto attemptText = [](int k) { return GetNoidungBC(QStringLiteral("l%1").arg(k)); };
    const float full = 3 * HH;
    Label *first = head(100, full, width(1), text("stt"), BorderThick, BorderThick, true);
    first->borderLeft = BorderThick;
    head(100, full, width(2), text("maso"), BorderThick, BorderThick, true);
    head(100, full, width(3) + width(4), text("hovaten"), BorderThick, BorderThick, true);
    head(100, full, width(5), text("ngaysinh"), BorderThick, BorderThick, true);
    head(100, full, width(6), text("lop"), BorderThick, BorderThick, true);
    head(100, full, width(7), text("soto"), BorderThick, BorderThick, true);
    head(100, full, width(8), text("kyten"), BorderThick, BorderThick, true);
    // The group spans n - 1 single columns and S for the last component: n = 3, S = 2 and the
    // default widths give 2 * 600 + 2 * 600 = 2400.
    if (n >= 1)
        head(100, HH, float(n - 1) * width(9) + float(S) * width(10), text("diem"), BorderThick, BorderNone, false);
    for (int k = 1; k <= n - 1; ++k)
        head(100 + HH, 2 * HH, width(9), m_captions.at(k - 1), BorderThin, BorderThick, true);
    if (n >= 1) {
        // A single attempt needs no number, so the component takes both lower levels; otherwise it
        // keeps the middle one and the attempts stand under it.
        if (S == 1) {
            head(100 + HH, 2 * HH, width(10), m_captions.at(n - 1), BorderThin, BorderThick, true);
        } else {
            head(100 + HH, HH, float(S) * width(10), m_captions.at(n - 1), BorderThin, BorderNone, false);
            for (int k = 1; k <= S; ++k)
                head(100 + 2 * HH, HH, width(10), attemptText(k), BorderThin, BorderThick, true);
        }
    }
    // The course grade has no component level, so its attempts fill the two lower levels.
    if (S == 1) {
        head(100, full, width(11), text("dhp"), BorderThick, BorderThick, true);
    } else {
        head(100, HH, float(S) * width(11), text("dhp"), BorderThick, BorderNone, false);
        for (int k = 1; k <= S; ++k)
            head(100 + HH, 2 * HH, width(11), attemptText(k), BorderThin, BorderThick, true);
    }
    Label *note = head(100, full, width(12), text("ghichu"), BorderThick, BorderThick, true);
    note->borderRight = BorderThick;
    pageHeader().height = 100 + full;

    // Centred; the layout scales a table wider than the page to the print width.
    const float offset = (W - x) / 2;
    for (Label *l : std::as_const(heads))
        l->left += offset;

    m_cells.clear();
    // The cells start at the offset of the first heading, which keeps the rules of both in line.
    float cellLeft = offset;
    // The order of calls fixes the index of a cell, and FetchData relies on indexes 0 to 5 being
    // number, code, family names, given name, birth date and class.
    const auto cell = [&](float w, int align, int borderLeft) {
        Label *c = AddLabelDetail(*this, cellLeft, 0, w, RH, QString(), QStringLiteral("Arial"), false, false, false, 10, align, 1,
                                  QStringLiteral("NDTAB"), borderLeft, BorderNone, BorderNone, BorderThin);
        m_cells << c;
        cellLeft += w;
        return c;
    };
    cell(width(1), 2, BorderThick);
    cell(width(2), 2, BorderThin);
    cell(width(3), 0, BorderThin);
    cell(width(4), 0, BorderNone);
    for (int i = 5; i <= 8; ++i)
        cell(width(i), 2, BorderThin);
    // Without this test a formula with no components would still get S cells here, with no heading
    // above them.
    if (n >= 1) {
        for (int k = 1; k <= n - 1; ++k)
            cell(width(9), 2, BorderThin);
        for (int k = 1; k <= S; ++k)
            cell(width(10), 2, BorderThin);
    }
    for (int k = 1; k <= S; ++k)
        cell(width(11), 2, BorderThin);
    cell(width(12), 2, BorderThin)->borderRight = BorderThick;
    detail().height = RH;

    // Added to the constructor's 45, so it holds for one run per report; the signatures then start
    // at 145 + 285 + 100 = 530.
    lblSum->top += 100;
    lblSum->left = 0;
    lblSum->width = W;
    const QString dots = QStringLiteral(": . . . .");
    lblSum->caption = text("sobaithi") + dots + QStringLiteral(" * ") + text("sotogiaythi") + dots + QStringLiteral(" * ") +
                      text("sosvcodiemqt") + dots;
    float sigTop = lblSum->top + lblSum->height + 100;
    BuildRptSignature(kMaBCGD1, *this, sigTop, GetNgayky(kMaBCGD1), QStringLiteral("ReportFooter"));
    SetupRptHeader(*this, kMaBCGD1, W);
    ClearHyperlinks(*this);
}

void rptDSThiGD1::ClearDetail()
{
    for (report::Label *c : std::as_const(m_cells))
        c->caption.clear();
}

void rptDSThiGD1::FetchData(bool &eof)
{
    ClearDetail();
    // Candidates go out only once the 8 fixed cells exist. Blank rows print no number, as
    // m_counter moves with candidates alone.
    if (m_next < m_rows.size() && m_cells.size() >= 8) {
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
        // gInXong is raised only when candidates and blank rows are used up.
        gInXong = true;
        eof = true;
    }
}

namespace {

// The batch routines name the arguments after the designer's parameters, the
// list windows after the fields; both are taken.
QString argOf(const report::ReportArgs &a, const char *name, const QString &fallback = {})
{
    // The field name is the parameter name without its first letter: "sMaLHP" is tried first, then
    // "MaLHP".
    const QString key = QLatin1String(name);
    if (a.contains(key))
        return a.value(key);
    return a.value(key.mid(1), fallback);
}

report::PreparedReport makeSheet(const report::ReportArgs &a, bool room)
{
    modGlobal::LoadDorongcot(kMaBCGD1);
    auto r = std::make_shared<rptDSThiGD1>();
    gBaocao = r;
    const int lan = argOf(a, "nLanthi", QStringLiteral("1")).toInt();
    // Without an argument the number of attempts comes from the settings file, and is 2 when the
    // file has none.
    const QString defaultS =
        QString::number(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("Solanthi"), QStringLiteral("2")).toInt());
    const int s = argOf(a, "nSolanthi", defaultS).toInt();
    const QString maCT1 = argOf(a, "sMaCT1");
    // DSSV is not sMaSVs less its first letter, so argOf would not find it.
    QString list = a.value(QStringLiteral("sMaSVs"), a.value(QStringLiteral("DSSV")));
    QString title;
    if (room) {
        const QString maPT = argOf(a, "sMaPT");
        r->SetupReportPT(maPT, maCT1, s, lan, list);
        exams::ExamRoom er;
        exams::loadRoom(gConnection, maPT, lan, er);
        title = QStringLiteral("Ds thi ") + er.phongthi;
    } else {
        const QString maLHP = argOf(a, "sMaLHP");
        r->SetupReport(maLHP, maCT1, s, lan, list);
        title = QStringLiteral("Ds thi ") +
                modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), maLHP, QStringLiteral("Tenlop"));
    }
    return report::PreparedReport{r, title};
}

[[maybe_unused]] const bool kGradeSheetRoutines = [] {
    // The widest sheet: the formula with the most components and three attempts.
    const auto widest = [](const char *key, const QString &code) {
        using namespace report::samples;
        // Most rows in Congthuc1CT means most component columns; MaCT1 breaks ties so the sample
        // does not change between runs.
        const QString formula = pick(QStringLiteral("SELECT MaCT1 FROM Congthuc1CT GROUP BY MaCT1 ORDER BY count(*) DESC, MaCT1 LIMIT 1"));
        return QVector<report::ReportSample>{
            sample(QStringLiteral("long names"), {{QLatin1String(key), code}, {QStringLiteral("sMaCT1"), formula}}),
            sample(QStringLiteral("long names, widest formula, three attempts"),
                   {{QLatin1String(key), code}, {QStringLiteral("sMaCT1"), formula}, {QStringLiteral("nSolanthi"), QStringLiteral("3")}})};
    };
    // widest is copied into the sample functions, because they run after this initialiser has
    // ended and its locals are gone.
    report::registerShowRoutine(QStringLiteral("ShowRptDSThiGD1LHP"), QStringLiteral("BC_DSTHIGD1"),
                                [](const report::ReportArgs &a) { return makeSheet(a, false); },
                                [widest] { return widest("sMaLHP", report::samples::sectionOfLongestName()); });
    report::registerShowRoutine(QStringLiteral("ShowRptDSThiGD1Phong"), QStringLiteral("BC_DSTHIGD1"),
                                [](const report::ReportArgs &a) { return makeSheet(a, true); },
                                [widest] { return widest("sMaPT", report::samples::examRoomOfLongestName()); });
    return true;
}();

} // namespace
