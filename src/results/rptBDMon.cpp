/*
 * Lays out the mark sheets of a course section in two kinds, either filled with stored marks or
 * left open for writing in by hand. A setup method resets the state through storeArgs, loads
 * headings and formula, then students and, for filled sheets, marks. ReportStart later builds the
 * header and the detail cells, and FetchData fills those same cells for one row per call. Header
 * and detail are built separately but must agree column by column, so both take their shape from
 * width(), nSolanthi, TenLD and m_counts. The column widths sit in the global gDorongcot, which
 * the gradesheet functions load before the setup.
 */
#include "results/rptBDMon.h"

#include "grades/modDiem.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/Headings.h"
#include "shared/Profile.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "startup/SchemaTables.h"
#include "startup/modSchema.h"
#include "startup/seed/modSeed.h"
#include "timetable/ExamTexts.h"

#include <QSqlQuery>
#include <cmath>

namespace {

const QString kArial = QStringLiteral("Arial");
constexpr int kLeft = report::AlignLeft, kCentre = report::AlignCenter;
constexpr int kMiddle = report::AlignMiddle;
constexpr int kNone = report::BorderNone, kThin = report::BorderThin, kThick = report::BorderThick;

// Widths a sheet uses when its report has fewer column rows than positions
// (a database made before the rows were seeded).
constexpr int kWidths1[] = {500, 1100, 1900, 800, 1200, 1200, 800, 700, 700, 1100};
constexpr int kWidths2[] = {450, 1000, 1700, 700, 1100, 1000, 420, 550, 500, 500, 900};

// The widths come from kWidths1, so seeded rows and the fallback in width() give the same sheet.
// The last number is the column position, which the layout code uses directly.
const modSeed::ColumnSeed kColumns1[] = {
    {"stt", "Stt", kWidths1[0], 1},       {"maso", "Mã số", kWidths1[1], 2},    {"holot", "Họ lót", kWidths1[2], 3},
    {"ten", "Tên", kWidths1[3], 4},       {"ngaysinh", "Ngày sinh", kWidths1[4], 5}, {"lop", "Lớp", kWidths1[5], 6},
    {"diem", "Điểm thành phần", kWidths1[6], 7}, {"thi", "Điểm thi", kWidths1[7], 8}, {"dhp", "Điểm học phần", kWidths1[8], 9},
    {"ghichu", "Ghi chú", kWidths1[9], 10},
};
// Kind 2 has a mean column at position 8, which moves exam, grade and note to 9, 10 and 11.
// headerKind2 and detailCells rely on these positions.
const modSeed::ColumnSeed kColumns2[] = {
    {"stt", "Stt", kWidths2[0], 1},        {"maso", "Mã số", kWidths2[1], 2},     {"holot", "Họ lót", kWidths2[2], 3},
    {"ten", "Tên", kWidths2[3], 4},        {"ngaysinh", "Ngày sinh", kWidths2[4], 5}, {"lop", "Lớp", kWidths2[5], 6},
    {"diem", "Điểm kiểm tra", kWidths2[6], 7}, {"dtb", "Điểm trung bình", kWidths2[7], 8}, {"thi", "Điểm thi", kWidths2[8], 9},
    {"dhp", "Điểm học phần", kWidths2[9], 10}, {"ghichu", "Ghi chú", kWidths2[10], 11},
};

// A whole number of twips from a stored height; halves go to the even number.
float twips(const QString &text)
{
    // 412.5 gives 412 and 413.5 gives 414. Empty or non-numeric text gives 0.
    return float(std::nearbyint(text.trimmed().toDouble()));
}

QString cellText(const db::Value &v)
{
    return v.isNull() ? QString() : v.toString();
}

// True when the section's row has the flag column and it is set.
bool sectionFlag(const QString &maLHP, const QString &column)
{
    // The column is looked for first, because a query naming a column the table lacks would fail.
    // The name goes straight into the SQL text, so callers pass a fixed name and not user input.
    if (!modGlobal::KiemtraCot(QStringLiteral("LopHP"), column))
        return false;
    const db::Recordset rs =
        gConnection.query(QStringLiteral("SELECT %1 FROM LopHP WHERE MaLHP = ?").arg(column), {maLHP});
    return !rs.isEmpty() && rs.at(0, 0).toBool();
}

bool hasSecondAttempt(const QString &maLHP)
{
    // Second-attempt marks may sit in the result table or in the enrolment table, so both are
    // searched. One hit is enough, and a null scalar means there was none. The section code is
    // bound twice, once for each half of the union.
    return !gConnection
                .scalar(QStringLiteral("SELECT 1 FROM KetquaLopHP1 WHERE MaLHP = ? AND (CT2 IS NOT NULL OR DHP2 IS NOT NULL) "
                                       "UNION ALL SELECT 1 FROM SinhvienLopHP WHERE MaLHP = ? AND CT2 IS NOT NULL LIMIT 1"),
                        {maLHP, maLHP})
                .isNull();
}

} // namespace

// Only the heading labels are made here, once for the life of the report. Page header and detail
// cells depend on the formula and the number of attempts, so they wait for SetupRpt.
rptBDMon::rptBDMon(int kind) : m_kind(kind), m_code(kind == 1 ? QStringLiteral("BDLHP1") : QStringLiteral("BDLHP2"))
{
    reportCode = m_code;
    reportHeader().height = 2720;
    pageFooter().height = 0;
    reportFooter().height = kind == 1 ? 2600 : 2900;
    lblTieude1 = titleLabel("lblTieude1", "TDBC1", 1110, 450, 14.5f, true);
    lblTieude2 = titleLabel("lblTieude2", "TDBC2", 1545, 360, 12, true);
    lblTieude3 = titleLabel("lblTieude3", "TDBC3", 1890, 360, 10, false);
    lblThoigian = titleLabel("lblThoigian", "TDBC4", 2295, 360, 10, false);
}

report::Label *rptBDMon::titleLabel(const char *name, const char *key, float top, float height, float size, bool bold)
{
    report::Label *l = reportHeader().addLabel();
    l->name = QLatin1String(name);
    l->tag = QStringLiteral("tde");
    l->formatKey = QLatin1String(key);
    l->left = 0;
    l->top = top;
    // The title lines share one width and are centred in it; they differ in position, height and
    // font.
    l->width = 9000;
    l->height = height;
    l->fontName = QStringLiteral("Times New Roman");
    l->fontSize = size;
    l->bold = bold;
    l->alignment = kCentre;
    return l;
}

// Has to run first in every setup method: LoadThongtinBD reads the section, formula and attempt
// stored here, and the counters and lists must be empty before students are added. Clearing them
// also lets the same object be set up again.
void rptBDMon::storeArgs(const QString &maLHP, const QString &maCT, int attempts, int lan, bool withMarks)
{
    sMaLHP = maLHP;
    m_maCT = maCT;
    // Held to 0 through 3 attempts, so a request for 5 gives 3. The header and detail loops use
    // the limited value.
    nSolanthi = qBound(0, attempts, 3);
    nLan = lan;
    bCoDiem = withMarks;
    nSTT = 0;
    m_next = 0;
    m_blanksDone = 0;
    m_blankRows = 0;
    m_students.clear();
    m_marks = db::Recordset();
    m_markRow.clear();
}

void rptBDMon::SetupReportBD(const QString &maLHP, int lan)
{
    // Each kind keeps its formula code in its own column of the section. If it is empty,
    // LoadThongtinBD finds no components and the sheet is laid out without them.
    const QString formulaColumn = m_kind == 1 ? QStringLiteral("MaCT1") : QStringLiteral("MaCT2");
    const QString formula = modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), maLHP, formulaColumn);
    // Kind 2 always shows two attempts; kind 1 the second one on its own
    // sheet and whenever the section holds second-attempt marks, so no stored
    // mark is left off and no sheet carries an empty column.
    int attempts = m_kind == 1 ? 1 : 2;
    if (m_kind == 1 && (lan == 2 || hasSecondAttempt(maLHP)))
        attempts = 2;
    // Checked last so that a flagged section gets three attempts whatever was chosen above, for
    // either kind.
    if (sectionFlag(maLHP, QStringLiteral("L3")))
        attempts = 3;
    storeArgs(maLHP, formula, attempts, lan, true);
    LoadThongtinBD();
    // Logged after LoadThongtinBD, which fills m_tieude2.
    modHethong::GhiNhatky(QStringLiteral("In bảng điểm"), QString(), m_tieude2);
    // Any attempt other than the first lists only students whose enrolment holds a CT2 mark; the
    // first lists the whole section.
    loadStudents(lan != 1 ? QStringLiteral(" AND B.CT2 IS NOT NULL") : QString(), {maLHP}, QStringLiteral("SinhvienLopHP"));
    loadMarks();
}

// Prepares a list for writing marks in by hand. Attempt 0 keeps the second-attempt wording out of
// the title, and the false flag keeps fillMarks from being called.
void rptBDMon::SetupReportDS(const QString &maLHP, const QString &maCT, int attempts, bool bDstrong, int nSohang)
{
    storeArgs(maLHP, maCT, attempts, 0, false);
    LoadThongtinBD();
    // Either a sheet of nSohang empty rows with no names, or the section's students followed by
    // gRowAdds empty rows. Negative numbers count as 0.
    if (bDstrong) {
        m_blankRows = qMax(0, nSohang);
    } else {
        loadStudents(QString(), {maLHP}, QStringLiteral("SinhvienLopHP"));
        m_blankRows = qMax(0, gRowAdds);
    }
    modHethong::GhiNhatky(m_kind == 1 ? QStringLiteral("In Ds ghi điểm") : QStringLiteral("In DS ghi điểm"), QString(),
                          m_tieude2);
}

// Lists the students gathered in the Danhsach table in place of the section's enrolments. No
// formula is given, so there are no component columns, and two attempts are always shown.
void rptBDMon::SetupReportDS_Chon(const QString &maLHP)
{
    storeArgs(maLHP, QString(), 2, 0, false);
    LoadThongtinBD();
    // The parameter is the scope value here and not the section code, because loadStudents picks
    // its WHERE column by the table name.
    loadStudents(QString(), {modSchema::DanhsachScope()}, QStringLiteral("Danhsach"));
    m_blankRows = qMax(0, gRowAdds);
}

void rptBDMon::LoadThongtinBD()
{
    m_headerHeight = twips(modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), m_code,
                                                    QStringLiteral("HeaderHeight")));
    m_rowHeight = twips(modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), m_code,
                                                 QStringLiteral("RowHeight")));
    // The report's texts are loaded before GetNoidungBC is first asked for one, both here and in
    // the header methods.
    LoadNoidungBC(m_code);
    QString title = GetTruongBaocao(m_code, QStringLiteral("Tieude"));
    // Only the sheet of the second attempt carries the attempt in its title.
    if (nLan == 2)
        title += QLatin1Char(' ') + GetNoidungBC(QStringLiteral("l2"));
    lblTieude1->caption = title.toUpper();
    m_tieude2 = modGlobal::GetTieudeLHP(sMaLHP).toUpper();
    lblTieude2->caption = m_tieude2;
    lblTieude3->caption = modGlobal::GetTieudeLHPGV(sMaLHP).toUpper();
    lblThoigian->caption = modTKB::ThongtinBDLopHP(sMaLHP);

    TenLD.clear();
    // Cleared before the early return, so a section without a formula does not inherit the
    // components of a previous setup.
    m_counts = {0, 0, 0};
    if (m_maCT.isEmpty())
        return;
    if (m_kind == 1) {
        // The components in the order the grade engine reads their columns, the exam last.
        QString exam;
        bool hasExam = false;
        // The order matters beyond appearance: fillMarks pairs the first component with column
        // C01, the second with C02 and so on. Each caption is the short name with its weight in
        // brackets.
        gConnection.forEach(QStringLiteral("SELECT B.MaLD, B.Viettat, A.Trongso, B.ViettatEN FROM Congthuc1CT A "
                                           "JOIN Loaidiem B ON A.MaLD = B.MaLD WHERE A.MaCT1 = ? ORDER BY B.TT, B.MaLD"),
                            {m_maCT}, [&](const QSqlQuery &q) {
                                const QString caption = nameInReportLanguage(db::Value(q.value(1)).toString(),
                                                                             db::Value(q.value(3)).toString()) +
                                                        QStringLiteral(" (") +
                                                        db::Value(q.value(2)).toString() + QLatin1Char(')');
                                // The exam is held back wherever the sort puts it, so that it can
                                // be appended after the other components.
                                if (db::Value(q.value(0)).toString() == QLatin1String("001")) {
                                    exam = caption;
                                    hasExam = true;
                                } else {
                                    TenLD << caption;
                                }
                            });
        // The last entry of TenLD is the exam by rule, and the layout counts components as size
        // minus one. Two components without an exam therefore still get an empty third caption;
        // without it the second component would be treated as the exam. No components at all
        // leaves the list empty.
        if (hasExam || !TenLD.isEmpty())
            TenLD << exam;
    } else {
        const db::Recordset f =
            gConnection.query(QStringLiteral("SELECT Hs1, Hs2, Hs3 FROM Congthuc2CT WHERE MaCT2 = ?"), {m_maCT});
        if (!f.isEmpty())
            for (int k = 0; k < 3; ++k)
                m_counts[size_t(k)] = qBound(0, f.at(0, k).toInt(), 9);
    }
}

// The filter is appended to the WHERE clause as SQL text and holds no placeholder, so params
// carries exactly one value: the section code, or the scope when the table is Danhsach.
void rptBDMon::loadStudents(const QString &filter, const QVariantList &params, const QString &joinTable)
{
    const QString where = joinTable == QLatin1String("Danhsach")
                              ? QStringLiteral("B.%1 = ?").arg(QLatin1String(schemaTables::kDanhsachScope))
                              : QStringLiteral("B.MaLHP = ?");
    // The left join keeps students whose class has no row in Lop; their class cell is blank. Rows
    // follow the order number of the joined table, with the student code settling ties.
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, L.Tenlop FROM Sinhvien A "
                                       "JOIN %1 B ON A.MaSV = B.MaSV LEFT JOIN Lop L ON L.MaL = A.MaL "
                                       "WHERE %2%3 ORDER BY B.TT, A.MaSV")
                            .arg(joinTable, where, filter),
                        params, [&](const QSqlQuery &q) {
                            Student s;
                            s.maSV = db::Value(q.value(0)).toString();
                            s.maso = db::Value(q.value(1)).toString();
                            s.holot = db::Value(q.value(2)).toString();
                            s.ten = db::Value(q.value(3)).toString();
                            const db::Value born(q.value(4));
                            // A missing birth date leaves the text empty.
                            if (!born.isNull())
                                s.ngaysinh = FormatNgayRpt(born.toDate().toString(QStringLiteral("dd/MM/yyyy")), true);
                            s.lop = db::Value(q.value(5)).toString();
                            m_students << s;
                        });
}

void rptBDMon::loadMarks()
{
    // All columns are taken because fillMarks asks for them by name and checks that each exists,
    // so one query serves tables with different mark columns.
    m_marks = gConnection.query(
        QStringLiteral("SELECT * FROM %1 WHERE MaLHP = ?").arg(m_kind == 1 ? QStringLiteral("KetquaLopHP1") : QStringLiteral("KetquaLopHP2")),
        {sMaLHP});
    // Maps each student code to its row, so FetchData needs no search or query per student.
    for (int r = 0; r < m_marks.rowCount(); ++r)
        m_markRow.insert(m_marks.at(r, QStringLiteral("MaSV")).toString(), r);
}

// Positions count from 1, in gDorongcot as in the seeds, while the fallback arrays count from 0.
// With six loaded rows on kind 1, position 7 takes kWidths1[6], which is 800.
float rptBDMon::width(int position) const
{
    if (position <= gDorongcot.count())
        return float(gDorongcot[position]);
    return float(m_kind == 1 ? kWidths1[position - 1] : kWidths2[position - 1]);
}

void rptBDMon::ReportStart()
{
    // The page is set up before SetupRpt, which takes the print width from it.
    SetupPage(*this, m_code);
    SetupRpt();
    documentIdentity = {lblTieude2->caption};
}

void rptBDMon::SetupRpt()
{
    const float W = PrintWidthOf(*this);
    float top = 0;
    BuildRptHeader(*this, m_code, top, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    KeoTieudeRptHeader(*this, W);

    // Emptied before building, so laying out the report again does not stack a second set of cells
    // on the first.
    pageHeader().clear();
    // The header is built from x = 0 and returns its full width, which is known only afterwards;
    // the labels are then moved by the offset. The 100 is the gap above the header, which the
    // section height adds again.
    const float x = m_kind == 1 ? headerKind1(100) : headerKind2(100);
    // Centred; the layout scales a table wider than the paper to the print width.
    const float offset = (W - x) / 2;
    for (int i = 0; i < pageHeader().count(); ++i)
        if (auto *l = dynamic_cast<report::Label *>(pageHeader().at(i)))
            l->left += offset;
    // The section grows to the lowest header row.
    pageHeader().height = 100 + (m_kind == 1 ? 3 : 2) * m_headerHeight;

    detail().clear();
    // The same offset starts the detail cells, so the columns stand under their headings.
    detailCells(offset);
    detail().height = m_rowHeight;

    float sign = 135;
    BuildRptSignature(m_code, *this, sign, GetNgayky(m_code), QStringLiteral("ReportFooter"));
    SetupRptHeader(*this, m_code, W);
    ClearHyperlinks(*this);
}

// Builds a header three rows high and returns its width. Plain columns span all three rows; the
// marks have a banner in the first row, with component, exam and attempt cells below it.
float rptBDMon::headerKind1(float top)
{
    const float H = m_headerHeight;
    const int S = nSolanthi;
    // A formula without components still heads its exam columns, under an empty caption.
    const QStringList names = TenLD.isEmpty() ? QStringList{QString()} : TenLD;
    const int N = int(names.size());
    // A cell usually draws its left line and leaves the right one to its neighbour, so lines are
    // not doubled. The outer edges are thick: the first cell's left and the last cell's right.
    auto cell = [&](float left, float t, float w, float h, const QString &caption, int l, int r, int tp, int b) {
        AddLabelPageHeader(*this, left, t, w, h, caption, kArial, true, false, false, 10, kCentre, kMiddle,
                           QStringLiteral("TDTAB"), l, r, tp, b);
    };
    float x = 0;
    cell(x, top, width(1), 3 * H, GetNoidungBC(QStringLiteral("stt")), kThick, kNone, kThick, kThick);
    x += width(1);
    cell(x, top, width(2), 3 * H, GetNoidungBC(QStringLiteral("maso")), kThin, kNone, kThick, kThick);
    x += width(2);
    cell(x, top, width(3) + width(4), 3 * H, GetNoidungBC(QStringLiteral("hovaten")), kThin, kNone, kThick, kThick);
    x += width(3) + width(4);
    cell(x, top, width(5), 3 * H, GetNoidungBC(QStringLiteral("ngaysinh")), kThin, kNone, kThick, kThick);
    x += width(5);
    cell(x, top, width(6), 3 * H, GetNoidungBC(QStringLiteral("lop")), kThin, kNone, kThick, kThick);
    x += width(6);
    // The banner does not advance x; the cells beneath it do. With three names and two attempts at
    // the fallback widths it spans 2 × 800 + 2 × 700 = 3000, the sum of those cells.
    cell(x, top, (N - 1) * width(7) + S * width(8), H, GetNoidungBC(QStringLiteral("diemdgbp")), kThin, kNone, kThick, kNone);
    for (int i = 0; i < N - 1; ++i) {
        cell(x, top + H, width(7), 2 * H, names.at(i), kThin, kNone, kThin, kThick);
        x += width(7);
    }
    // With one attempt the exam is a single cell two rows high. With more, its caption takes the
    // middle row and the attempts the bottom one. With none, no exam cell is drawn.
    if (S == 1) {
        cell(x, top + H, width(8), 2 * H, names.at(N - 1), kThin, kNone, kThin, kThick);
        x += width(8);
    } else if (S > 1) {
        cell(x, top + H, S * width(8), H, names.at(N - 1), kThin, kNone, kThin, kNone);
        for (int a = 1; a <= S; ++a) {
            cell(x, top + 2 * H, width(8), H, GetNoidungBC(QStringLiteral("l%1").arg(a)), kThin, kNone, kThin, kThick);
            x += width(8);
        }
    }
    // The final grade follows the exam's pattern, but its attempt cells are two rows high because
    // there is no caption row between banner and attempts.
    if (S == 1) {
        cell(x, top, width(9), 3 * H, GetNoidungBC(QStringLiteral("dhp")), kThin, kNone, kThick, kThick);
        x += width(9);
    } else if (S > 1) {
        cell(x, top, S * width(9), H, GetNoidungBC(QStringLiteral("dhp")), kThin, kNone, kThick, kNone);
        for (int a = 1; a <= S; ++a) {
            cell(x, top + H, width(9), 2 * H, GetNoidungBC(QStringLiteral("l%1").arg(a)), kThin, kNone, kThin, kThick);
            x += width(9);
        }
    }
    cell(x, top, width(10), 3 * H, GetNoidungBC(QStringLiteral("ghichu")), kThin, kThick, kThick, kThick);
    x += width(10);
    return x;
}

// Builds the header of kind 2 in two rows: banners for tests, exam and grade above, and their
// single columns below.
float rptBDMon::headerKind2(float top)
{
    const float H = m_headerHeight;
    const int S = nSolanthi;
    const int N = m_counts[0] + m_counts[1] + m_counts[2];
    // The mean column exists only when the formula has at least one test mark.
    const int M = N != 0 ? 1 : 0;
    auto cell = [&](float left, float t, float w, float h, const QString &caption, int l, int r, int tp, int b) {
        AddLabelPageHeader(*this, left, t, w, h, caption, kArial, true, false, false, 10, kCentre, kMiddle,
                           QStringLiteral("TDTAB"), l, r, tp, b);
    };
    // The profile setting chooses between two pairs of captions for the first two groups; the
    // third has one caption in either case.
    const bool heso = profile().TieudeHeso;
    const QString groups[3] = {GetNoidungBC(heso ? QStringLiteral("hs1") : QStringLiteral("tx")),
                               GetNoidungBC(heso ? QStringLiteral("hs2") : QStringLiteral("dk")),
                               GetNoidungBC(QStringLiteral("gk"))};
    float x = 0;
    cell(x, top, width(1), 2 * H, GetNoidungBC(QStringLiteral("stt")), kThick, kNone, kThick, kThick);
    x += width(1);
    cell(x, top, width(2), 2 * H, GetNoidungBC(QStringLiteral("maso")), kThin, kNone, kThick, kThick);
    x += width(2);
    cell(x, top, width(3) + width(4), 2 * H, GetNoidungBC(QStringLiteral("hovaten")), kThin, kNone, kThick, kThick);
    x += width(3) + width(4);
    cell(x, top, width(5), 2 * H, GetNoidungBC(QStringLiteral("ngaysinh")), kThin, kNone, kThick, kThick);
    x += width(5);
    cell(x, top, width(6), 2 * H, GetNoidungBC(QStringLiteral("lop")), kThin, kNone, kThick, kThick);
    x += width(6);
    // The three banners are placed from an x that does not move yet. For counts 2, 1, 0 and two
    // attempts at the fallback widths, the tests take 3 × 420 + 550 = 1810, then exam and grade
    // take 1000 each. The loops below cover the same span.
    const float coursework = N * width(7) + M * width(8);
    cell(x, top, coursework, H, GetNoidungBC(QStringLiteral("kiemtra")), kThin, kNone, kThick, kNone);
    cell(x + coursework, top, S * width(9), H, GetNoidungBC(QStringLiteral("thi")), kThin, kNone, kThick, kNone);
    cell(x + coursework + S * width(9), top, S * width(10), H, GetNoidungBC(QStringLiteral("dhp")), kThin, kNone, kThick, kNone);
    for (int k = 0; k < 3; ++k) {
        // A group with a count of 0 gives a cell of zero width and leaves x where it was.
        cell(x, top + H, m_counts[size_t(k)] * width(7), H, groups[k], kThin, kNone, kThin, kThick);
        x += m_counts[size_t(k)] * width(7);
    }
    cell(x, top + H, M * width(8), H, GetNoidungBC(QStringLiteral("dtb")), kThin, kNone, kThin, kThick);
    x += M * width(8);
    for (int a = 1; a <= S; ++a) {
        cell(x, top + H, width(9), H, GetNoidungBC(QStringLiteral("l%1").arg(a)), kThin, kNone, kThin, kThick);
        x += width(9);
    }
    for (int a = 1; a <= S; ++a) {
        cell(x, top + H, width(10), H, GetNoidungBC(QStringLiteral("l%1").arg(a)), kThin, kNone, kThin, kThick);
        x += width(10);
    }
    cell(x, top, width(11), 2 * H, GetNoidungBC(QStringLiteral("ghichu")), kThin, kThick, kThick, kThick);
    x += width(11);
    return x;
}

// Builds one row of cells in the same column order as the header. x is the method's own copy of
// the offset, and each call of the lambda moves it past the cell just made.
void rptBDMon::detailCells(float x)
{
    const float R = m_rowHeight;
    auto cell = [&](float w, int across, int leftLine, int rightLine) {
        report::Label *l = AddLabelDetail(*this, x, 0, w, R, QString(), kArial, false, false, false, 10, across, kMiddle,
                                          QStringLiteral("NDTAB"), leftLine, rightLine, kNone, kThin);
        x += w;
        return l;
    };
    // SetupRpt has just emptied the detail section, so the label lists start again and lblDTB is
    // reset; kind 1 leaves it null.
    lblDiem.clear();
    lblThi.clear();
    lblDHP.clear();
    lblDTB = nullptr;
    lblSTT = cell(width(1), kCentre, kThick, kNone);
    lblMaso = cell(width(2), kCentre, kThin, kNone);
    lblHolot = cell(width(3), kLeft, kThin, kNone);
    // No line on the left: family and given name share one heading cell, so they read as one
    // column.
    lblTen = cell(width(4), kLeft, kNone, kNone);
    lblNgaysinh = cell(width(5), kCentre, kThin, kNone);
    lblLop = cell(width(6), kCentre, kThin, kNone);
    // p is the position just before the exam column. It stays 7 for kind 1, giving exam 8, grade 9
    // and note 10; the mean column makes it 8 for kind 2, giving 9, 10 and 11.
    int p = 7;
    if (m_kind == 1) {
        // An empty TenLD gives a bound of -1 and so no component cells, in step with the header,
        // which then shows just the exam under an empty caption.
        for (int i = 0; i < int(TenLD.size()) - 1; ++i)
            lblDiem << cell(width(7), kCentre, kThin, kNone);
    } else {
        for (int k = 0; k < 3; ++k)
            for (int n = 0; n < m_counts[size_t(k)]; ++n)
                lblDiem << cell(width(7), kCentre, kThin, kNone);
        const int N = m_counts[0] + m_counts[1] + m_counts[2];
        // Made even without test marks, then with zero width, so kind 2 has the label in either
        // case and the following columns do not move.
        lblDTB = cell(N != 0 ? width(8) : 0, kCentre, kThin, kNone);
        p = 8;
    }
    for (int a = 0; a < nSolanthi; ++a)
        lblThi << cell(width(p + 1), kCentre, kThin, kNone);
    for (int a = 0; a < nSolanthi; ++a)
        lblDHP << cell(width(p + 2), kCentre, kThin, kNone);
    lblGhichu = cell(width(p + 3), kCentre, kThin, kThick);
    // The mark list's marks are written in by hand: their boxes keep their widths.
    if (!bCoDiem) {
        for (const QVector<report::Label *> *cells : {&lblDiem, &lblThi, &lblDHP})
            for (report::Label *l : *cells)
                l->writeIn = l->width;
        if (lblDTB)
            lblDTB->writeIn = lblDTB->width;
    }
}

// The same labels are reused for every row. Without this, a blank row or a student without marks
// would repeat the text of the row before.
void rptBDMon::ClearDetail()
{
    for (report::Label *l : {lblSTT, lblMaso, lblHolot, lblTen, lblNgaysinh, lblLop, lblGhichu, lblDTB})
        if (l)
            l->caption.clear();
    for (const QVector<report::Label *> *cells : {&lblDiem, &lblThi, &lblDHP})
        for (report::Label *l : *cells)
            l->caption.clear();
}

// Delivers the students first, then the blank rows, then the end. With 28 students and 5 blank
// rows, calls 29 to 33 leave the cells empty and call 34 sets eof.
void rptBDMon::FetchData(bool &eof)
{
    eof = false;
    ClearDetail();
    if (m_next >= int(m_students.size())) {
        if (m_blanksDone >= m_blankRows) {
            eof = true;
            // Set only once the last row has been handed out.
            gInXong = true;
            return;
        }
        ++m_blanksDone;
        return;
    }
    const Student &s = m_students.at(m_next++);
    // Counts students only, so blank rows carry no number.
    lblSTT->caption = QString::number(++nSTT);
    lblMaso->caption = s.maso;
    lblHolot->caption = s.holot;
    lblTen->caption = s.ten;
    lblNgaysinh->caption = s.ngaysinh;
    lblLop->caption = s.lop;
    if (bCoDiem)
        fillMarks(s);
}

void rptBDMon::fillMarks(const Student &s)
{
    const auto found = m_markRow.constFind(s.maSV);
    // A student without a stored result row keeps empty mark cells but is still listed.
    if (found == m_markRow.cend())
        return;
    const int r = found.value();
    // A column the table does not have is treated as a null mark and prints as blank, so a sheet
    // can show more attempts than the table stores.
    auto value = [&](const QString &column) {
        return m_marks.hasField(column) ? m_marks.at(r, column) : db::Value();
    };
    if (m_kind == 1) {
        // The number is padded to two digits: the first component reads C01, the tenth C10.
        for (int i = 0; i < lblDiem.size(); ++i)
            lblDiem[i]->caption = cellText(value(QStringLiteral("C%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
        for (int a = 0; a < nSolanthi; ++a) {
            lblThi[a]->caption = cellText(value(QStringLiteral("CT%1").arg(a + 1)));
            // On this kind the grade is formatted by gradeText, whereas component and exam marks
            // print as stored.
            const db::Value g = value(QStringLiteral("DHP%1").arg(a + 1));
            lblDHP[a]->caption = g.isNull() ? QString() : modDiem::gradeText(g.toFloat());
        }
        return;
    }
    // The test marks are collected a second time as numbers while they are printed, because the
    // mean is computed here and not read from the table.
    modDiem::MarkRow marks;
    marks.kind = 2;
    int cellIndex = 0;
    for (int k = 0; k < 3; ++k)
        for (int n = 1; n <= m_counts[size_t(k)]; ++n) {
            // Group and running number form the column name: the third mark of the second group is
            // C23. cellIndex runs on across the groups, in the order detailCells made the labels.
            const db::Value v = value(QStringLiteral("C%1%2").arg(k + 1).arg(n));
            lblDiem[cellIndex++]->caption = cellText(v);
            // An empty mark is passed as kNoGrade, which keeps it distinct from a mark of 0.
            marks.coursework[size_t(k)] << (v.isNull() ? modDiem::kNoGrade : v.toFloat());
        }
    // The mean the grade is computed from, with its one decimal.
    if (lblDTB)
        lblDTB->caption = modDiem::gradeText(modDiem::TinhDiemHP(marks).tbhs);
    for (int a = 0; a < nSolanthi; ++a) {
        lblThi[a]->caption = cellText(value(QStringLiteral("CT%1").arg(a + 1)));
        lblDHP[a]->caption = cellText(value(QStringLiteral("DHP%1").arg(a + 1)));
    }
}

namespace gradesheet {

void SeedColumns(db::Connection &c)
{
    for (const char *code : {"BDLHP1", "BDLHP2"}) {
        // A report that already has column rows is left alone, so stored widths are not
        // overwritten and the function can run repeatedly.
        if (c.scalar(QStringLiteral("SELECT count(*) FROM Dorongcot WHERE MaBC = ?"), {QLatin1String(code)}).toInt() > 0)
            continue;
        // The two column arrays differ in length and so in type, which is why each is passed in a
        // call of its own.
        if (qstrcmp(code, "BDLHP1") == 0)
            modSeed::ThemDorongcot(c, code, kColumns1);
        else
            modSeed::ThemDorongcot(c, code, kColumns2);
    }
}

namespace {

std::shared_ptr<rptBDMon> makeSheet(int kind)
{
    if (kind == 1)
        return std::make_shared<rptBDMon1>();
    return std::make_shared<rptBDMon2>();
}

QString sheetTitle(const QString &prefix, const QString &maLHP)
{
    return prefix + modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), maLHP, QStringLiteral("Tenlop"));
}

} // namespace

report::PreparedReport MakeRptBangdiem(int kind, const report::ReportArgs &args)
{
    const QString code = kind == 1 ? QStringLiteral("BDLHP1") : QStringLiteral("BDLHP2");
    // Loaded for this report's code ahead of the layout, because width() takes the column widths
    // from the global list.
    modGlobal::LoadDorongcot(code);
    auto r = makeSheet(kind);
    gBaocao = r;
    const QString maLHP = args.value(QStringLiteral("sMaLHP"));
    // Anything but 2, including text that is not a number, counts as the first attempt.
    const int lan = args.value(QStringLiteral("nLan"), QStringLiteral("1")).toInt() == 2 ? 2 : 1;
    r->SetupReportBD(maLHP, lan);
    return {r, sheetTitle(QStringLiteral("Bảng điểm "), maLHP)};
}

report::PreparedReport MakeRptDSGhidiem(int kind, const report::ReportArgs &args)
{
    const QString code = kind == 1 ? QStringLiteral("BDLHP1") : QStringLiteral("BDLHP2");
    modGlobal::LoadDorongcot(code);
    auto r = makeSheet(kind);
    gBaocao = r;
    const QString maLHP = args.value(QStringLiteral("sMaLHP"));
    // The formula comes from the caller here, whereas the filled sheet looks it up in the section.
    // If it is absent, no components are shown.
    const QString formula = args.value(kind == 1 ? QStringLiteral("sMaCT1") : QStringLiteral("sMaCT2"));
    // Two attempts unless the caller says otherwise; text that is not a number gives 0, and with
    // it a sheet without exam and grade columns.
    const int attempts = args.value(QStringLiteral("nSolanthi"), QStringLiteral("2")).toInt();
    // Only the exact text "1" asks for an unnamed sheet, and nSohang matters only in that case.
    const bool blankOnly = args.value(QStringLiteral("bDstrong")) == QLatin1String("1");
    const int rows = args.value(QStringLiteral("nSohang"), QStringLiteral("0")).toInt();
    r->SetupReportDS(maLHP, formula, attempts, blankOnly, rows);
    return {r, sheetTitle(QStringLiteral("Ds ghi điểm "), maLHP)};
}

} // namespace gradesheet
