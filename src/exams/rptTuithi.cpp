/*
 * Draws the covers while the report is being set up, as labels and boxes in one tall Detail
 * section. SetupReport works out the cover size and the column widths, gets the rooms and hands a
 * running top to TaoNhanPhongthi, which draws the shared upper part and leaves the rest to the
 * subclass's TaoPhanduoi. makeCovers serves both show routines: it loads the column widths first,
 * because SetupReport copies them, then builds the report and runs SetupReport. ReportStart uses
 * the print width found there, so it has to come later.
 */
#include "exams/rptTuithi.h"

#include "exams/modPhongthi.h"

#include "reports/ReportSamples.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "reports/ShowReport.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"

#include <QStringList>

namespace {

constexpr int kHanNop = 14; // days to hand the scripts in after the exam
const QString kArial = QStringLiteral("Arial");

// An invalid date gives an empty string and never reaches FormatNgayRpt, so an exam with no day
// set leaves its value blank on the cover.
QString ngayText(const QDate &d)
{
    return d.isValid() ? FormatNgayRpt(d.toString(QStringLiteral("dd/MM/yyyy")), false) : QString();
}

// An empty code returns at once without a query, which leaves a blank to fill in by hand.
QString tenGiaovien(const QString &maGV)
{
    return maGV.isEmpty() ? QString()
                          : modGlobal::GetFieldValue(QStringLiteral("Giaovien"), QStringLiteral("MaGV"), maGV,
                                                     QStringLiteral("Hoten"));
}

} // namespace

// Counts calendar days, weekends included, and crosses months and years: an exam on 25 December is
// due on 8 January.
QString HanNopBaithi(const QDate &ngaythi)
{
    return ngaythi.isValid() ? ngaythi.addDays(kHanNop).toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The sections start at height 0 because the covers live in Detail alone, and SetupReport sets its
// height once the rooms are laid out. columns limits how many widths may be taken from the
// settings.
rptTuithiBase::rptTuithiBase(const QString &maBC, int columns, const QString &titleVN, const QString &titleEN)
    : m_columns(columns), m_titleVN(titleVN), m_titleEN(titleEN)
{
    reportCode = maBC;
    reportHeader().height = 0;
    pageHeader().height = 0;
    pageFooter().height = 0;
    reportFooter().height = 0;
    detail().height = 0;
}

QString rptTuithiBase::caption(const char *code) const
{
    return GetNoidungBC(QLatin1String(code));
}

// borders rules all four sides. bottom counts only when borders is 0 and rules just the lower
// edge, so 1 and 0 give a box, 0 and 1 a line to write on, and 0 and 0 plain text.
report::Label *rptTuithiBase::label(float left, float top, float width, float height, const QString &text, bool bold,
                                    float size, int align, int valign, const char *key, int borders, int bottom)
{
    return AddRptLabel(*this, left, top, width, height, text, kArial, bold, false, false, size, align, valign,
                       QLatin1String(key), borders, borders, borders, borders ? borders : bottom,
                       QStringLiteral("Detail"));
}

void rptTuithiBase::SetupReport(const QString &maPTs, int lanthi)
{
    m_lan = lanthi;
    SetupPage(*this, reportCode);
    const report::PageSettings &ps = pageSettings;
    m_w = paperWidth() - ps.leftMargin - ps.rightMargin;
    // Half the paper less two sets of margins. With a height of 16838 and margins of 567 each, a
    // cover is (16838 - 2268) / 2 = 7285 high.
    m_h = (paperHeight() - 2 * (ps.topMargin + ps.bottomMargin)) / 2;
    const QString rh =
        modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), reportCode, QStringLiteral("RowHeight"));
    const QString hh = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), reportCode,
                                                QStringLiteral("HeaderHeight"));
    // A report without its settings row prints with the seeded heights.
    m_rh = rh.toFloat() > 0 ? rh.toFloat() : 360;
    m_hh = hh.toFloat() > 0 ? hh.toFloat() : 360;
    // Widths are read from index 1, as m_c is used. A width the settings do not hold keeps the
    // default given in the class.
    for (int i = 1; i <= m_columns && i <= gDorongcot.count(); ++i)
        m_c[i] = gDorongcot[i];
    LoadNoidungBC(reportCode);
    // Centres the four information columns. The default widths add up to 7500, so a print width of
    // 10500 leaves 1500 on the left; a sum of 0 starts the block at the left edge.
    m_x0 = float((m_c[1] + m_c[2] + m_c[3] + m_c[4]) > 0 ? (m_w - float(m_c[1] + m_c[2] + m_c[3] + m_c[4])) / 2 : 0);

    // A course (term and course code, 7 characters) brings all its rooms; a
    // room's own code (9 characters) brings that room.
    QStringList prefixes;
    // A code of any other length is dropped without a message, so a short one is not passed on as
    // a prefix.
    for (const QString &code : db::codelist::parse(maPTs))
        if (code.size() == 7 || code.size() == 9)
            prefixes << code;
    const QVector<exams::ExamRoom> rooms = exams::roomsOfCourses(gConnection, prefixes, lanthi);
    float y = 0;
    {
        modFillbar::Progress progress(qint32(rooms.size()), QStringLiteral(" Đang tạo báo cáo . . ."));
        for (int i = 1; i <= rooms.size(); ++i) {
            TaoNhanPhongthi(rooms.at(i - 1), y);
            y += m_h;
            // The gap follows odd covers only, which makes two covers and one gap fill the
            // printable height exactly. With the figures 7285 and 1134, covers start at 0, 8419
            // and 15704, and 15704 is 16838 less one set of margins.
            if (i % 2 == 1)
                y += ps.topMargin + ps.bottomMargin;
            progress.step();
        }
    }
    detail().height = y;
}

// top is measured from the start of Detail, not of the page, and y runs down from it as lines are
// added.
void rptTuithiBase::TaoNhanPhongthi(const exams::ExamRoom &room, float top)
{
    // Each cover is a document of its own, never split.
    detail().startDocument(top, {room.phongthi, room.maPT});
    detail().keepTogether(top, top + m_h);
    AddBoxDetail(*this, 5, top + 5, m_w - 10, top + m_h - 10, 1, 1);
    float y = top + 150;
    BuildRptHeaderDonvi(*this, reportCode, y, QStringLiteral("Detail"));
    y += 300;
    label(0, y, m_w, m_hh, GetTieudeBaocao(reportCode, m_titleVN, m_titleEN).toUpper(), true, 14, 2, 1, "TDBC1");
    y += m_hh + 300;
    // The course code is the fourth to seventh characters of the room code, after a term of three
    // characters; mid counts from 0.
    const QString hocphan = modGlobal::GetFieldValue(QStringLiteral("Hocphan"), QStringLiteral("MaHP"), room.maPT.mid(3, 4),
                                                     gTiengViet ? QStringLiteral("Hocphan") : QStringLiteral("HocphanEN"));
    label(0, y, m_w, m_hh, caption("hocphan") + QStringLiteral(" : ") + hocphan, true, 11, 2, 1, "TDBC2");
    y += m_hh;
    label(0, y, m_w, m_hh, caption("phongthi") + QStringLiteral(" : ") + room.phongthi, true, 11, 2, 1, "TDBC2");
    if (m_lecturer) {
        y += m_hh;
        // Without a lecturer code or a name, twenty pairs of dot and space make a line to write
        // the name on.
        QString gv = tenGiaovien(modPhongthi::GetMaGVPhongthi(room.maPT, m_lan));
        if (gv.isEmpty())
            gv = QStringLiteral(". ").repeated(20);
        label(0, y, m_w, m_hh, caption("giaovien") + QStringLiteral(" : ") + gv, false, 11, 2, 1, "TDBC3");
    }
    y += m_hh + 200;

    // Hour and minute must both be set, or no time is printed. They are padded to two digits, so 7
    // and 5 give 07:05.
    const QString gio = room.gioSet && room.phutSet ? modGlobal::PadZero(room.gio, 2) + QLatin1Char(':') +
                                                          modGlobal::PadZero(room.phut, 2)
                                                    : QString();
    const QString phong = room.maPH.isEmpty() ? QString()
                                              : modGlobal::GetFieldValue(QStringLiteral("Phonghoc"), QStringLiteral("MaPH"),
                                                                         room.maPH, QStringLiteral("Tenphong"));
    // The flag decides, not the number: a recorded 0 is printed, while an unset duration stays
    // blank.
    const QString thoigian =
        room.coThoigian ? QString::number(room.thoigian) + QLatin1Char(' ') + caption("phut") : QString();
    // Captions go into columns 1 and 3 and bold values into 2 and 4. Each position adds the width
    // before it, so changing one width moves the columns to its right.
    const auto infoRow = [&](float top, const char *c1, const QString &v1, const char *c3, const QString &v3) {
        float x = m_x0;
        label(x, top, float(m_c[1]), m_rh, caption(c1) + QStringLiteral(" :"), false, 10, 0, 1, "TD");
        x += float(m_c[1]);
        label(x, top, float(m_c[2]), m_rh, v1, true, 10, 0, 1, "ND");
        x += float(m_c[2]);
        label(x, top, float(m_c[3]), m_rh, caption(c3) + QStringLiteral(" :"), false, 10, 0, 1, "TD");
        x += float(m_c[3]);
        label(x, top, float(m_c[4]), m_rh, v3, true, 10, 0, 1, "ND");
    };
    y += 100;
    infoRow(y, "ngaythi", ngayText(room.ngay), "giothi", gio);
    y += m_rh;
    infoRow(y, "phong", phong, "thoigian", thoigian);
    // y is still the top of the second information row, so TaoPhanduoi must move down by at least
    // m_rh before it draws.
    TaoPhanduoi(room, y);
}

void rptTuithiBase::ReportStart()
{
    SetupRptHeader(*this, reportCode, m_w);
    ClearHyperlinks(*this);
}

rptTuidethi::rptTuidethi()
    : rptTuithiBase(QStringLiteral("TUIDETHI"), 4, QStringLiteral("Túi đựng đề thi"), QStringLiteral("Exam paper envelope"))
{
    // TaoNhanPhongthi reads the flag during SetupReport, so setting it in the constructor is early
    // enough.
    m_lecturer = true;
}

void rptTuidethi::TaoPhanduoi(const exams::ExamRoom &, float y)
{
    y += m_rh + 200;
    label(0, y, m_w, m_hh, caption("huongdan").toUpper(), false, 11, 2, 0, "TDBC3");
    y += m_hh + 100;
    // The materials table keeps fixed columns; only the last follows the width.
    const float last = m_w - 6300;
    // The headings share the positions 3600, 4800 and 6000 with the rows below, so move them
    // together. Taking 6300 off the width ends the last column 300 short of the right edge.
    label(3600, y, 900, m_rh, caption("co"), false, 10, 2, 1, "TD");
    label(4800, y, 900, m_rh, caption("khong"), false, 10, 2, 1, "TD");
    label(6000, y, last, m_rh, caption("yeucaukhac"), false, 10, 2, 1, "TD");
    for (const char *code : {"tailieu", "tudien", "tudiendienthu"}) {
        y += m_rh + 100;
        label(300, y, 3300, m_rh, QStringLiteral("* ") + caption(code) + QStringLiteral(" :"), false, 10, 0, 1, "TD");
        // Two empty boxes to tick under the headings, then a wide blank ruled at the bottom only.
        label(3600, y, 900, m_rh, {}, false, 10, 0, 1, "TD", 1);
        label(4800, y, 900, m_rh, {}, false, 10, 0, 1, "TD", 1);
        label(6000, y, last, m_rh, {}, false, 10, 0, 1, "TD", 0, 1);
    }
}

rptTuibaithi::rptTuibaithi()
    : rptTuithiBase(QStringLiteral("TUIBAITHI"), 5, QStringLiteral("Túi đựng bài thi"), QStringLiteral("Answer script envelope"))
{
}

void rptTuibaithi::TaoPhanduoi(const exams::ExamRoom &room, float y)
{
    // Steps past the last information row. The two counts reuse the information columns to line up
    // with the captions above.
    y += m_rh;
    const float c1 = float(m_c[1]), c2 = float(m_c[2]), c3 = float(m_c[3]), c5 = float(m_c[5]);
    label(m_x0, y, c1, m_rh, caption("sobaithi") + QStringLiteral(" :"), false, 10, 0, 1, "TD");
    label(m_x0 + c1, y, 1000, m_rh, {}, true, 10, 0, 1, "ND", 0, 1);
    label(m_x0 + c1 + c2, y, c3, m_rh, caption("sotogiaythi") + QStringLiteral(" :"), false, 10, 0, 1, "TD");
    label(m_x0 + c1 + c2 + c3, y, 1000, m_rh, {}, true, 10, 0, 1, "ND", 0, 1);

    // Splits what is left after two captions and 900 of spacing: 300 at each side and 300 in the
    // middle. With a width of 10500 and c5 of 2000, vw is 2800, x2 is 5400 and the right value
    // ends at 10200.
    const float vw = (m_w - 2 * c5 - 900) / 2;
    const float x2 = 300 + c5 + vw + 300;
    // The right-hand value is left to the caller because it differs by row: a ruled name, a ruled
    // blank, then the boxed deadline.
    const auto sigRow = [&](float top, const QString &cap1, const QString &val1, const QString &cap2) {
        label(300, top, c5, m_rh, cap1, false, 10, 0, 1, "TD");
        label(300 + c5, top, vw, m_rh, val1, false, 10, 0, 1, "ND", 0, 1);
        label(x2, top, c5, m_rh, cap2, false, 10, 0, 1, "TD");
    };
    const QString canbo = QStringLiteral("* ") + caption("canbocoithi");
    y += m_rh + 300;
    sigRow(y, canbo + QStringLiteral(" 1 :"), tenGiaovien(room.maGV1),
           QStringLiteral("* ") + caption("giaovienchamthi") + QStringLiteral(" :"));
    label(x2 + c5, y, vw, m_rh, tenGiaovien(room.maGVCT), false, 10, 0, 1, "ND", 0, 1);
    y += m_rh + 100;
    sigRow(y, canbo + QStringLiteral(" 2 :"), tenGiaovien(room.maGV2), {});
    label(x2 + c5, y, vw, m_rh, {}, false, 10, 0, 1, "ND", 0, 1);
    y += m_rh + 100;
    sigRow(y, QStringLiteral("* ") + caption("ghichu") + QStringLiteral(" :"), {},
           QStringLiteral("* ") + caption("thoihan") + QStringLiteral(" :"));
    const QString han = room.ngay.isValid() ? FormatNgayRpt(HanNopBaithi(room.ngay), false) : QString();
    label(x2 + c5, y, vw, m_rh, han, true, 10, 2, 1, "TDBC1", 1);
}

namespace {

template <class Designer>
report::PreparedReport makeCovers(const report::ReportArgs &a, const QString &maBC, const QString &title)
{
    modGlobal::LoadDorongcot(maBC);
    auto r = std::make_shared<Designer>();
    gBaocao = r;
    // Without arguments the rooms come from gDSPhongthi and the attempt is 1.
    r->SetupReport(a.value(QStringLiteral("MaPTs"), gDSPhongthi), a.value(QStringLiteral("Lanthi"), QStringLiteral("1")).toInt());
    return report::PreparedReport{r, title};
}

// The initialiser runs at program start and registers both routines; the bool exists only to carry
// that side effect.
[[maybe_unused]] const bool kEnvelopeRoutines = [] {
    // The rooms of the course with the longest name and room name, as the menu
    // hands them over (term and course code), and three rooms by their own codes:
    // a page of two covers and one alone.
    const report::SampleMaker rooms = [] {
        using namespace report::samples;
        const QStringList codes = pickAll(QStringLiteral("SELECT A.MaPT1 FROM Phongthi1 A JOIN Hocphan H ON H.MaHP = substr(A.MaPT1, 4, 4) "
                                                         "ORDER BY length(H.Hocphan) + length(A.Phongthi) DESC, A.MaPT1 LIMIT 3"));
        // The first seven characters of a room code select its whole course. value(0) gives an
        // empty string when the query finds no room, so the list can still be built.
        return QVector<report::ReportSample>{
            sample(QStringLiteral("course of long names"), {{QStringLiteral("MaPTs"), quoted({codes.value(0).left(7)})}}),
            sample(QStringLiteral("three rooms"), {{QStringLiteral("MaPTs"), quoted(codes)}})};
    };
    report::registerShowRoutine(QStringLiteral("ShowRptTuidethi"), QStringLiteral("BC_TUIDETHI"), [](const report::ReportArgs &a) {
        return makeCovers<rptTuidethi>(a, QStringLiteral("TUIDETHI"), QStringLiteral("Nhãn túi đề"));
    }, rooms);
    report::registerShowRoutine(QStringLiteral("ShowRptTuibaithi"), QStringLiteral("BC_TUIBAITHI"), [](const report::ReportArgs &a) {
        return makeCovers<rptTuibaithi>(a, QStringLiteral("TUIBAITHI"), QStringLiteral("Nhãn túi bài"));
    }, rooms);
    return true;
}();

} // namespace
