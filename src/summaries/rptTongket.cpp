/*
 * Lays out and fills a printed grade summary sheet whose columns depend on the kind given to the
 * constructor. SetupReport must run first: it stores the options, decides the titles and loads
 * m_summary. ReportStart then builds headings, detail labels and footer from that summary, and
 * FetchData pours one row into the same detail labels on each call while the statistics are
 * counted. Widths come from gDorongcot by entry number, so headings, cells and statistics depend
 * on the same entries: 1 to 6 for the fixed columns, 7 for each course and 8 onwards from
 * trailing().
 */
#include "summaries/rptTongket.h"

#include "reports/ReportBuilders.h"
#include "reports/ReportExtras.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "reports/TextFit.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/Headings.h"
#include "shared/TermNames.h"
#include "shared/db/CodeList.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

#include <algorithm>

using modTongket::Kind;

namespace {

// These values are what Trailing::field holds. fieldOf turns one back into a row's text, so a new
// value needs a case there or its column prints empty.
enum Field { fCreditsAll, fCreditsNew, fAverage, fClassification, fCumulative, fCumulativeCredits, fConduct, fAwards,
             fDiscipline, fNote };

// SetupRpt fits the trailing columns and fillRow prints them through this one function, so a
// column is measured on the same text it shows. Classification and conduct pass through
// XeploaiTiengAnh; the other fields are returned as the row holds them.
QString fieldOf(const modTongket::Row &r, int f)
{
    switch (f) {
    case fCreditsAll: return r.creditsAll;
    case fCreditsNew: return r.creditsNew;
    case fAverage: return r.average;
    case fClassification: return modDiem::XeploaiTiengAnh(r.classification);
    case fCumulative: return r.cumulative;
    case fCumulativeCredits: return r.cumulativeCredits;
    case fConduct: return modDiem::XeploaiTiengAnh(r.conduct);
    case fAwards: return r.awards;
    case fDiscipline: return r.discipline;
    case fNote: return r.note;
    }
    return {};
}

const QString kArial = QStringLiteral("Arial");
constexpr float kCreditsRow = 300; // the credits under each course name
const QString kDetail = QStringLiteral("Detail");

// Text that is no whole number reads as 0; for the heading, SetupRpt raises that to the height the
// course names need.
int heightSetting(const QString &maBC, const char *column)
{
    return modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), maBC, QLatin1String(column)).toInt();
}

} // namespace

// The length of period must fit the kind: two characters for a yearly sheet, three for the others;
// any other length gives an empty title. The attempt's wording is looked up under "lan" plus its
// value, so attempt "1" reads the entry "lan1", and an empty attempt adds nothing. An odd Ngonngu
// selects the English name of the period.
QString sheetTitle(Kind kind, const QString &period, const QString &attempt)
{
    const modTongket::Spec &sp = modTongket::spec(kind);
    if (period.size() != (sp.yearly ? 2 : 3))
        return {};
    QString t = GetTruongBaocao(QLatin1String(sp.reportCode), QStringLiteral("Tieude"));
    if (!attempt.isEmpty())
        t += QLatin1Char(' ') + GetNoidungBC(QStringLiteral("lan") + attempt);
    // The period in the report's own language, as its title above.
    const bool english = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), QLatin1String(sp.reportCode),
                                                  QStringLiteral("Ngonngu"))
                             .toInt()
                         % 2
                         != 0;
    t += QLatin1Char(' ') + (sp.yearly ? modGlobal::TenNamhocNN(period, false, english) : modGlobal::TenHockyNN(period, false, english));
    return t.toUpper();
}

// Joining without a separator lets one length test tell the cases apart. A single eight-character
// class gives exactly 8 and gets the class heading; two such classes give 16, so the first six
// characters of the first one are used for the major's heading.
QString sheetClassTitle(const QStringList &classes)
{
    const QString joined = classes.join(QString());
    return (joined.size() == 8 ? GetTieudeLopHienthi(joined) : GetTieudeNganhHienthi(joined.left(6))).toUpper();
}

// The title labels are made here and not in SetupRpt because SetupReport writes their captions
// before the layout is built. SetupRpt later gives them their place and full width.
rptTongket::rptTongket(Kind kind) : m_kind(kind)
{
    m_maBC = QLatin1String(modTongket::spec(kind).reportCode);
    reportCode = m_maBC;
    // The titles name the sheet, its period and its class on every page.
    lblTieude1 = pageHeader().addLabel();
    lblTieude2 = pageHeader().addLabel();
    const struct {
        report::Label *l;
        const char *name, *key;
        float size;
    } titles[] = {{lblTieude1, "lblTieude1", "TDBC1", 14}, {lblTieude2, "lblTieude2", "TDBC2", 12}};
    for (const auto &t : titles) {
        t.l->name = QLatin1String(t.name);
        t.l->tag = QStringLiteral("tde");
        t.l->formatKey = QLatin1String(t.key);
        t.l->fontName = QStringLiteral("Times New Roman");
        t.l->fontSize = t.size;
        t.l->bold = true;
        t.l->alignment = report::AlignCenter;
        t.l->verticalAlignment = report::AlignMiddle;
        // Size 14 gives a height of 420 and size 12 gives 360. SetupRpt stacks the second title
        // and the column headings by these heights.
        t.l->height = t.size * 30;
        t.l->width = 9000;
    }
}

// Each item ties a width entry to a heading key, a row field and a bold flag, in printing order.
// The same entry number means different columns in the two lists: 11 is the classification on the
// period sheets but the conduct on the cumulative one. SetupReport tests these numbers directly
// for the statistics, so renumbering here must be followed there.
const QVector<rptTongket::Trailing> &rptTongket::trailing() const
{
    static const QVector<Trailing> periods{
        {8, "sotcdangky", fCreditsAll, false}, {9, "sotcmoi", fCreditsNew, false}, {10, "dtb", fAverage, true},
        {11, "xeploai", fClassification, true}, {12, "dtbtichluy", fCumulative, true}, {13, "kqrenluyen", fConduct, false},
        {14, "khenthuong", fAwards, false},     {15, "kyluat", fDiscipline, false},  {16, "ghichu", fNote, false}};
    static const QVector<Trailing> cumulative{{8, "dtbtichluy", fCumulative, true},
                                              {9, "xeploai", fClassification, true},
                                              {10, "sotctichluy", fCumulativeCredits, false},
                                              {11, "kqrenluyen", fConduct, false},
                                              {12, "ghichu", fNote, false}};
    return m_kind == Kind::Cumulative ? cumulative : periods;
}

// Entries count from 1. A number outside the configured range gives 0, which SetupReport reads as
// a column left out and so drops the statistics that belong to it.
float rptTongket::width(int entry) const
{
    return entry >= 1 && entry <= gDorongcot.count() ? float(gDorongcot[entry]) : 0.0f;
}

// Prepares what the layout and the rows depend on, so it must come before ReportStart. The options
// and the class list are complete before the titles are made and the summary is loaded from them,
// and the log entry is written once the second title has its caption. Row positions and totals go
// back to zero at the end, so each setup starts counting from nothing.
void rptTongket::SetupReport(const QString &sMaLs, const QString &period, const QString &sLanthi, const QString &sThang,
                             bool bThangchu, const QString &sMaSVs)
{
    m_options.kind = m_kind;
    m_options.period = period;
    // The cumulative sheet has no attempt: sLanthi is dropped there, so neither the title nor the
    // load sees it.
    m_options.attempt = m_kind == Kind::Cumulative ? QString() : sLanthi;
    m_options.scale = sThang;
    m_options.letter = bThangchu;
    m_classes = db::codelist::parse(sMaLs);
    m_rowHeight = float(heightSetting(m_maBC, "RowHeight"));
    m_headerHeight = float(heightSetting(m_maBC, "HeaderHeight"));
    const bool cumulative = m_kind == Kind::Cumulative;
    // These are the classification and conduct entries in the two lists of trailing(). A width of
    // 0 leaves out both the footer line and the counting in fillRow.
    m_classStats = width(cumulative ? 9 : 11) != 0;
    m_conductStats = width(cumulative ? 11 : 13) != 0;
    // Titles handed over by the options dialog win; without them the sheet
    // makes its own from its arguments.
    lblTieude1->caption = gTieude1.trimmed().isEmpty() ? sheetTitle(m_kind, period, m_options.attempt) : gTieude1;
    lblTieude2->caption = gTieude2.trimmed().isEmpty() ? sheetClassTitle(m_classes) : gTieude2;
    // Every printed student's figures are recomputed and stored before the sheet reads them.
    m_summary = modTongket::load(m_options, m_classes, modTongket::studentsOfList(db::codelist::parse(sMaSVs), m_classes));
    modHethong::GhiNhatky(QString::fromUtf8(modTongket::spec(m_kind).sheetName), QString(), lblTieude2->caption);
    m_counter = 0;
    m_next = 0;
    m_fillers = 0;
    m_classCounts = {};
    m_conductCounts = {};
}

void rptTongket::ReportStart()
{
    SetupPage(*this, m_maBC);
    SetupRpt();
    documentIdentity = {lblTieude2->caption};
}

// Heading i belongs to course i of the summary, so one index walks both lists and the shorter one
// ends the loop. A null label is passed over without shifting the others.
void rptTongket::setCourseHeadings()
{
    for (int i = 0; i < int(m_courseNames.size()) && i < int(m_summary.courses.size()); ++i) {
        const modTongket::Course &c = m_summary.courses.at(i);
        if (report::Label *l = m_courseNames.at(i))
            l->caption = nameInReportLanguage(c.viettat, c.viettatEN);
        if (report::Label *l = m_courseCredits.value(i))
            l->caption = c.credits;
    }
}

// Builds the sheet from top to bottom: report header, titles, column headings, detail cells,
// footer. x is moved on by each heading and later by each cell, so both must be added in the same
// order with the same widths or the columns no longer line up. The summary must be loaded already,
// since the number of course columns and the least heading height come from it.
void rptTongket::SetupRpt()
{
    const float W = PrintWidthOf(*this);
    // The course names run up their column above the credits row; a heading
    // set lower than that row plus the longest word of a name would leave the
    // names no room and lay the credits over the table's top rule.
    const report::FontEntry &heading = report::fontFor(kArial, 10, true, false, false);
    float longestWord = 0;
    for (const modTongket::Course &c : std::as_const(m_summary.courses))
        for (const QString &word : report::wordsOf(nameInReportLanguage(c.viettat, c.viettatEN)))
            longestWord = std::max(longestWord, float(heading.advance(word)));
    // With a HeaderHeight of 1000 and a longest word of 900, the heading needs 300 + 900 = 1200
    // plus the two pads, so the setting gives way. A setting larger than the needed height stands.
    const float H = std::max(m_headerHeight, kCreditsRow + longestWord + 2 * report::kTextPad), R = m_rowHeight;
    float top = 0;
    BuildRptHeader(*this, m_maBC, top, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    reportHeader().height = top + 100;
    for (report::Label *l : {lblTieude1, lblTieude2}) {
        l->left = 0;
        l->width = W;
    }
    lblTieude1->top = 100;
    lblTieude2->top = lblTieude1->top + lblTieude1->height;
    const float T = lblTieude2->top + lblTieude2->height + 100; // the column titles' top

    // Column titles: thick frame, thin rules between the columns.
    struct Title {
        QString text;
        float width;
    };
    // Family and given name share one heading over two detail cells: widths of 2000 and 800 make
    // it 2800 wide. The given-name cell below has no left border, so the two read as one column.
    QVector<Title> before{{GetNoidungBC(QStringLiteral("stt")), width(1)},
                          {GetNoidungBC(QStringLiteral("maso")), width(2)},
                          {GetNoidungBC(QStringLiteral("hovaten")), width(3) + width(4)},
                          {GetNoidungBC(QStringLiteral("ngaysinh")), width(5)},
                          {GetNoidungBC(QStringLiteral("lop")), width(6)}};
    float x = 0;
    bool first = true;
    // Each title draws its left rule and only the last one draws a right rule, so neighbours do
    // not both draw the line between them. The first flag makes the table's left edge thick.
    const auto title = [&](const QString &text, float w, bool last) {
        AddLabelPageHeader(*this, x, T, w, H, text, kArial, true, false, false, 10, report::AlignCenter, report::AlignMiddle,
                           QStringLiteral("TDTAB"), first ? report::BorderThick : report::BorderThin,
                           last ? report::BorderThick : report::BorderNone, report::BorderThick, report::BorderThick);
        first = false;
        x += w;
    };
    for (const Title &t : before)
        title(t.text, t.width, false);
    const float w7 = width(7);
    QStringList courseCodes;
    for (const modTongket::Course &c : std::as_const(m_summary.courses))
        courseCodes << c.maHP;
    const int courseSlots = int(m_summary.courses.size());
    m_courseNames.clear();
    m_courseCredits.clear();
    // A course column is two stacked labels. With H at 1500 the name is 1200 high and the credits
    // start at T + 1200 and take the last 300. The captions stay empty until setCourseHeadings
    // runs, after all the pairs are in their lists.
    for (int i = 0; i < courseSlots; ++i) {
        report::Label *name = AddLabelPageHeader(*this, x, T, w7, H - kCreditsRow, QString(), kArial, true, false,
                                                 false, 10, report::AlignCenter, report::AlignMiddle, QStringLiteral("TDTAB"),
                                                 report::BorderThin, report::BorderNone, report::BorderThick, report::BorderNone);
        if (name)
            name->angle = 900;
        report::Label *credits = AddLabelPageHeader(*this, x, T + H - kCreditsRow, w7, kCreditsRow, QString(), kArial, true, false, false, 10,
                                                    report::AlignCenter, report::AlignMiddle, QStringLiteral("TDTAB"), report::BorderThin,
                                                    report::BorderNone, report::BorderThin, report::BorderThick);
        // Both labels are added even when null, so position i in either list remains course i.
        m_courseNames << name;
        m_courseCredits << credits;
        x += w7;
    }
    setCourseHeadings();
    const QVector<Trailing> &tail = trailing();
    for (int i = 0; i < int(tail.size()); ++i)
        title(GetNoidungBC(QLatin1String(tail.at(i).text)), width(tail.at(i).entry), i == int(tail.size()) - 1);
    pageHeader().height = T + H;

    // Detail labels, left to right from the table's left edge.
    x = 0;
    // The headings have already cleared this flag; without setting it again the row-number cell
    // would lose its thick left edge.
    first = true;
    const auto cell = [&](float w, int align, bool bold, bool last, int left) {
        report::Label *l = AddRptLabel(*this, x, 0, w, R, QString(), kArial, bold, false, false, 10, align, report::AlignMiddle,
                                       QStringLiteral("NDTAB"), first ? report::BorderThick : left,
                                       last ? report::BorderThick : report::BorderNone, report::BorderNone, report::BorderThin,
                                       kDetail);
        first = false;
        x += w;
        return l;
    };
    // fillRow and the fitting below find these labels by position, so a cell inserted here means
    // renumbering in both places.
    m_fixed.clear();
    m_cells.clear();
    m_trailing.clear();
    m_fixed << cell(width(1), report::AlignCenter, false, false, report::BorderThin)
            << cell(width(2), report::AlignCenter, false, false, report::BorderThin)
            << cell(width(3), report::AlignLeft, false, false, report::BorderThin)
            << cell(width(4), report::AlignLeft, false, false, report::BorderNone)
            << cell(width(5), report::AlignCenter, false, false, report::BorderThin)
            << cell(width(6), report::AlignCenter, false, false, report::BorderThin);
    // Codes, dates and classes print on one line: their columns keep their width.
    for (int i : {1, 4, 5})
        m_fixed[i]->wordWrap = false;
    for (int i = 0; i < courseSlots; ++i)
        m_cells << cell(w7, report::AlignCenter, false, false, report::BorderThin);
    for (int i = 0; i < int(tail.size()); ++i)
        m_trailing << cell(width(tail.at(i).entry), report::AlignCenter, tail.at(i).bold, i == int(tail.size()) - 1,
                           report::BorderThin);
    detail().height = R;
    // The cells' values are known now: each column is fitted to what it prints.
    const auto values = [&](report::Label *l, const auto &of) {
        if (!l)
            return;
        // Each distinct text is kept once: a column where forty students share three classes lists
        // three lines to fit, not forty.
        QStringList v;
        for (const modTongket::Row &r : std::as_const(m_summary.rows))
            v << of(r);
        v.removeDuplicates();
        l->values = v.join(QLatin1Char('\n'));
    };
    // Every row offers the row count, which is the highest number the column will print. For 120
    // students the repeats collapse and the column is fitted to "120" alone.
    values(m_fixed[0], [&](const modTongket::Row &) { return QString::number(m_summary.rows.size()); });
    values(m_fixed[1], [](const modTongket::Row &r) { return r.maso; });
    values(m_fixed[2], [](const modTongket::Row &r) { return r.holot; });
    values(m_fixed[3], [](const modTongket::Row &r) { return r.ten; });
    values(m_fixed[4], [](const modTongket::Row &r) { return r.ngaysinh.isEmpty() ? QString() : FormatNgayRpt(r.ngaysinh, true); });
    values(m_fixed[5], [](const modTongket::Row &r) { return r.tenLop; });
    for (int i = 0; i < int(m_cells.size()); ++i)
        values(m_cells[i], [i](const modTongket::Row &r) { return i < int(r.cells.size()) ? r.cells.at(i).text : QString(); });
    for (int i = 0; i < int(tail.size()); ++i)
        values(m_trailing[i], [&, i](const modTongket::Row &r) { return fieldOf(r, tail.at(i).field); });

    // Statistics lines, signatures, styles, then the course notes; the layout fits a table wider than the paper.
    // A little room under the table's closing rule.
    float y = 60;
    m_classLine = m_conductLine = nullptr;
    // One line each: a long line prints smaller rather than running into the next.
    if (m_classStats) {
        // The line starts 500 left of the table and is 1000 wider, so it reaches 500 past both
        // sides and stays centred. It has no text yet because the counts are complete only when
        // FetchData has passed the last student.
        m_classLine = AddLabelReportFooter(*this, -500, y, W + 1000, R, QString(), kArial, false, false, false, 10,
                                           report::AlignCenter, report::AlignTop, QStringLiteral("TKXLHT"));
        if (m_classLine)
            m_classLine->wordWrap = false;
        y += R;
    }
    if (m_conductStats) {
        m_conductLine = AddLabelReportFooter(*this, -500, y, W + 1000, R, QString(), kArial, false, false, false, 10,
                                             report::AlignCenter, report::AlignTop, QStringLiteral("TKXLHT"));
        if (m_conductLine)
            m_conductLine->wordWrap = false;
        y += R;
    }
    // With a row height of 300 and both lines present, y goes from 60 through 360 to 660 and the
    // signatures are given 795. With neither line they are given 195.
    y += 135;
    BuildRptSignature(m_maBC, *this, y, GetNgayky(m_maBC), QStringLiteral("ReportFooter"));
    SetupRptHeader(*this, m_maBC, W);
    AddGhichuBangdiem(*this, m_maBC, db::codelist::make(courseCodes), y + 200);
    ClearHyperlinks(*this);
}

// The same labels serve every row, so what the last student left must go first. Otherwise a blank
// ruled row would repeat him, and a student with fewer cells than there are courses would show the
// previous grades in the rest. Shade and underline are reset for the course cells alone, since
// fillRow changes them nowhere else.
void rptTongket::ClearDetail()
{
    for (QVector<report::Label *> *group : {&m_fixed, &m_cells, &m_trailing})
        for (report::Label *l : std::as_const(*group))
            if (l)
                l->caption.clear();
    for (report::Label *l : std::as_const(m_cells)) {
        if (!l)
            continue;
        l->opaque = false;
        l->backColor = Qt::white;
        l->underline = false;
    }
}

// Writes one student into the detail labels and adds him to the statistics, so it must run once
// per student or the totals go wrong. m_counter has to be raised beforehand because its value is
// printed. Cells pair with course columns by index, and a short row leaves the remaining columns
// as ClearDetail set them.
void rptTongket::fillRow(const modTongket::Row &r)
{
    const auto set = [](report::Label *l, const QString &text) {
        if (l)
            l->caption = text;
    };
    set(m_fixed.value(0), QString::number(m_counter));
    set(m_fixed.value(1), r.maso);
    set(m_fixed.value(2), r.holot);
    set(m_fixed.value(3), r.ten);
    set(m_fixed.value(4), r.ngaysinh.isEmpty() ? QString() : FormatNgayRpt(r.ngaysinh, true));
    set(m_fixed.value(5), r.tenLop);
    for (int i = 0; i < int(m_cells.size()) && i < int(r.cells.size()); ++i) {
        report::Label *l = m_cells.at(i);
        if (!l)
            continue;
        const modTongket::Cell &c = r.cells.at(i);
        const modTongket::Shade s = modTongket::sheetShade(m_kind, c);
        l->opaque = s != modTongket::Shade::Clear;
        l->backColor = modTongket::shadeColor(s);
        l->underline = modTongket::sheetUnderline(m_kind, c);
        l->caption = c.text;
    }
    const QVector<Trailing> &tail = trailing();
    for (int i = 0; i < int(tail.size()); ++i)
        set(m_trailing.value(i), fieldOf(r, tail.at(i).field));
    // Counted by number, so the bands stay apart in English too; a student
    // without an average counts as not classified, so the line adds up to the
    // sheet.
    if (m_classStats)
        ++m_classCounts[r.classified ? size_t(std::clamp(r.classNumber, 0, 7)) : 0];
    // The clamp keeps the index within 0 to 7: a band of 9 counts under 7 and one of -1 under 0. A
    // student without conduct is not counted, so this line may add up to fewer students than the
    // sheet prints.
    if (m_conductStats && r.hasConduct)
        ++m_conductCounts[size_t(std::clamp(r.conductBand, 0, 7))];
}

// Goes through three stages: students, blank rows, end. With 40 students and gRowAdds at 5, calls
// 1 to 40 fill a row, calls 41 to 45 report a row whose labels stay cleared, and call 46 sets eof.
// Blank rows do not raise m_counter and are not counted in the statistics.
void rptTongket::FetchData(bool &eof)
{
    ClearDetail();
    if (m_next < int(m_summary.rows.size())) {
        ++m_counter;
        fillRow(m_summary.rows.at(m_next++));
        eof = false;
        return;
    }
    if (m_fillers < gRowAdds) {
        ++m_fillers;
        eof = false;
        return;
    }
    eof = true;
    gInXong = true;
    // Every student has been counted by now, so the footer lines can get their text. The pointer
    // is null when SetupRpt left the line out.
    if (m_classLine)
        m_classLine->caption = modDiem::ThongkeXeploai(m_classCounts);
    if (m_conductLine)
        m_conductLine->caption = modDiem::ThongkeRenluyen(m_conductCounts);
}
