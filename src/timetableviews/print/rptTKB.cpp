/*
 * Builds the printed weekly and term timetables and the sample arguments to try them with. The
 * Make functions load the report's texts, settle the titles, create the report and call its
 * SetupReport, which reads settings and bookings, lists the blocks to print and draws the frame.
 * FetchData then draws one block per call into the detail section until the list runs out: one
 * entity's week in the weekly report, one week of a single entity in the term report. Term reports
 * made together share one loaded Data, and the global gBaocao is pointed at the report being made.
 */
#include "timetableviews/print/rptTKB.h"

#include "reports/Layout.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "timetable/PeriodGrid.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>

using modInTKB::kLuoiRong;
using modInTKB::WeekOf;

namespace {

const QString kDetail = QStringLiteral("Detail");
const QString kPageHeader = QStringLiteral("PageHeader");
const QString kTitleFont = QStringLiteral("Arial");
// The detail's name row of the weekly report.
constexpr float kNameRow = 250;

// Returns the label so that the caller can still change it; buildFrame uses this to hide an empty
// third title.
report::Label *titleLabel(report::Report &r, const char *name, float top, float height, const QString &caption, float size,
                          const char *key)
{
    report::Label *l = AddRptLabel(r, 90, top, 10290, height, caption, kTitleFont, true, false, false, size, report::AlignCenter,
                                   report::AlignMiddle, QLatin1String(key), 0, 0, 0, 0, QStringLiteral("ReportHeader"));
    l->name = QLatin1String(name);
    l->tag = QStringLiteral("tde");
    return l;
}

// The standard heading and the three title lines; returns the left of the grid,
// centred on the printable width (negative when the paper is narrower than it).
// The paper is the report's stored one.
float buildFrame(report::Report &r, const QString &maBC, const QString &tieude2, const QString &tieude3)
{
    // Emptied first, so that a second SetupReport on the same report does not stack its heading
    // and signature on the earlier ones.
    for (report::Section *s : {&r.reportHeader(), &r.pageHeader(), &r.reportFooter()})
        s->clear();
    SetupPage(r, maBC);
    // Read after SetupPage, because the printable width follows from the paper set up there.
    const float W = PrintWidthOf(r);
    float top = 0;
    BuildRptHeader(r, maBC, top, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("ReportHeader"));
    titleLabel(r, "lblTieude", 1110, 450, GetTruongBaocao(maBC, QStringLiteral("Tieude")), 14, "TDBC1");
    titleLabel(r, "lblLop", 1545, 360, tieude2, 12, "TDBC2");
    // Without a third title the grid moves up into its place.
    titleLabel(r, "lblMon", 1890, 360, tieude3, 12, "TDBC3")->visible = !tieude3.isEmpty();
    KeoTieudeRptHeader(r, W);
    // The third title ends at 1890 + 360 = 2250 and the second at 1545 + 360 = 1905, so both
    // heights leave a small gap above the grid.
    r.reportHeader().height = tieude3.isEmpty() ? 1940 : 2300;
    // A printable width of 11000 puts the grid at 75; a width of 10000 puts it at -425, and it
    // sticks out equally on both sides.
    return (W - kLuoiRong) / 2;
}

// Both SetupReport methods call this last, when the heading sections are filled and the page is
// set up.
void finishFrame(report::Report &r, const QString &maBC)
{
    float top = 135;
    BuildRptSignature(maBC, r, top, GetNgayky(maBC), QStringLiteral("ReportFooter"));
    SetupRptHeader(r, maBC, PrintWidthOf(r));
    ClearHyperlinks(r);
}

// A title row of a block: bold, left-aligned, framed by thick lines on its
// sides and on its top (term report) or bottom (weekly report).
void titleRow(report::Report &r, float x, float y, float height, const QString &text, float size, bool lineOnTop)
{
    AddRptLabel(r, x, y, kLuoiRong, height, text, kTitleFont, true, false, false, size, report::AlignLeft, report::AlignMiddle,
                QString(), 0, 0, 0, 0, kDetail);
    AddRptLine(r, x, y, x, y + height, 2, 1, kDetail);
    AddRptLine(r, x + kLuoiRong, y, x + kLuoiRong, y + height, 2, 1, kDetail);
    // The remaining edge is drawn by the neighbour: in the term report the box of the heading row
    // closes the title from below. In the weekly report the line under the name also serves as the
    // top of the first band, which draws none itself.
    const float edge = lineOnTop ? y : y + height;
    AddRptLine(r, x, edge, x + kLuoiRong, edge, 2, 1, kDetail);
}

// One quote anywhere makes the whole text count as a quoted list. Otherwise "A1, ,B2" gives A1 and
// B2: blanks are trimmed and empty pieces dropped.
QStringList codesOf(const QString &list)
{
    // A quoted list as the windows hand it over, or plain codes.
    if (list.contains(QLatin1Char('\'')))
        return db::codelist::parse(list);
    QStringList out;
    for (const QString &c : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty())
            out << c.trimmed();
    return out;
}

} // namespace

// ----- weekly -----

WeeklyTimetableReport::WeeklyTimetableReport(WeekOf of) : m_of(of)
{
    reportCode = QLatin1String(modInTKB::kindOf(of).reportCode);
}

// Needs the report's texts loaded, since GridStyle::load reads its words from them. A first day
// that cannot be read leaves no blocks and no heading row, so the report has its frame only.
void WeeklyTimetableReport::SetupReport(const QString &tuan, const QString &codes, const QString &tieude2,
                                        const QString &tieude3)
{
    m_st = modInTKB::GridStyle::load(reportCode);
    m_tuan = modTKB::DocNgay(tuan);
    // The list and the position in it start afresh, so FetchData begins at the first block after
    // each setup.
    m_blocks.clear();
    m_next = 0;
    // The callback reads m_identity at the time it is called, so it gives the name of the block
    // FetchData drew last. It holds this, so it must not outlive the report.
    detail().startsDocument = [this] { return m_identity; };
    if (m_tuan.isValid()) {
        const QVector<modInTKB::Entity> entities = modInTKB::LoadEntities(gConnection, m_of, codesOf(codes));
        QStringList found;
        for (const modInTKB::Entity &e : entities)
            found << e.code;
        // Loads the week for the codes that exist, in one go. Those with nothing dated in the week
        // get no block, and the others keep the print order of LoadEntities.
        m_data = modInTKB::Data::load(gConnection, m_of, found, m_tuan, m_tuan.addDays(6));
        for (const modInTKB::Entity &e : entities)
            if (m_data.busyIn(e.code, m_tuan))
                m_blocks << e;
    }
    // Must come before the heading row: it clears the page header and gives the left edge the grid
    // is drawn from.
    m_x = buildFrame(*this, reportCode, tieude2, tieude3);
    // The heading row of the week, again at the top of every page the blocks run on to.
    pageHeader().clear();
    if (m_tuan.isValid())
        modInTKB::VeTieudeTuan(*this, kPageHeader, m_tuan, m_st, m_x, 0);
    pageHeader().height = m_st.headHeight;
    finishFrame(*this, reportCode);
}

QStringList WeeklyTimetableReport::blockCodes() const
{
    QStringList out;
    for (const modInTKB::Entity &e : m_blocks)
        out << e.code;
    return out;
}

// Draws the next block into the emptied detail section. When the list is used up it sets eof and
// leaves the section empty.
void WeeklyTimetableReport::FetchData(bool &eof)
{
    detail().clear();
    eof = m_next >= m_blocks.size();
    if (eof)
        return;
    const modInTKB::Entity &e = m_blocks.at(m_next++);
    const float h = VeLich(e, m_x, 0);
    // VeLich returns the height of the bands alone, so the name row is added here: bands of 4 and
    // 3 rows of 300 twips make 2100, and the section is 2350 high.
    detail().height = kNameRow + h;
    // Each block is the week of one section, teacher, student or room.
    m_identity = {e.name};
}

// Stacks the bands under the name row, moving y down by the height each one returns. An entity
// whose items all lie outside the grid still gets its name row, with a height of 0 returned.
float WeeklyTimetableReport::VeLich(const modInTKB::Entity &e, float x, float y)
{
    titleRow(*this, x, y, kNameRow, e.name, m_st.headSize, false);
    y += kNameRow;
    float h = 0;
    const modInTKB::Week week = modInTKB::BuildWeek(m_data, e.code, m_tuan);
    for (const modInTKB::Band &band : week.bands) {
        const float bh = modInTKB::VeBuoi(*this, kDetail, band, m_st, x, y);
        y += bh;
        h += bh;
    }
    // The bands end in thin lines; this thick one goes over the last of them and closes the
    // block's frame.
    AddRptLine(*this, x, y, x + kLuoiRong, y, 2, 1, kDetail);
    return h;
}

// ----- term -----

TermTimetableReport::TermTimetableReport(WeekOf of) : m_of(of)
{
    reportCode = QLatin1String(modInTKB::kindOf(of).reportCode);
}

// Both dates are first days of weeks, so the run covers dentuan's whole week. The data is taken
// from loaded when that fits, and queried for this one code otherwise.
void TermTimetableReport::SetupReport(const QString &code, const QString &tutuan, const QString &dentuan,
                                      const QString &tieude2, const QString &tieude3,
                                      std::shared_ptr<const modInTKB::Data> loaded)
{
    m_st = modInTKB::GridStyle::load(reportCode);
    m_weekWord = GetNoidungBC(QStringLiteral("tuan"));
    m_code = code;
    // The run of weeks is one entity's timetable.
    documentIdentity = QStringList{tieude3}.filter(QRegularExpression(QStringLiteral("\\S")));
    m_blocks.clear();
    m_next = 0;
    const QDate first = modTKB::DocNgay(tutuan), last = modTKB::DocNgay(dentuan);
    if (first.isValid() && last.isValid() && !code.isEmpty()) {
        // The last week begins on last, so its items reach six days further.
        const QDate to = last.addDays(6);
        // Kind and dates are compared but the code is not: whoever passes loaded must have
        // included this code in it, or the report finds no busy week and has no blocks.
        if (loaded && loaded->of == m_of && loaded->from <= first && to <= loaded->to)
            m_data = std::move(loaded);
        else
            m_data = std::make_shared<const modInTKB::Data>(modInTKB::Data::load(gConnection, m_of, {code}, first, to));
        // Weeks are numbered in the run, the skipped ones too.
        int n = 1;
        // Since d never passes last, each week tested ends by to and lies inside the loaded range.
        // If the second of three weeks is empty, the blocks carry the numbers 1 and 3.
        for (QDate d = first; d <= last; d = d.addDays(7), ++n)
            if (m_data->busyIn(code, d))
                m_blocks << Block{d, n};
    }
    m_x = buildFrame(*this, reportCode, tieude2, tieude3);
    finishFrame(*this, reportCode);
}

QVector<int> TermTimetableReport::blockWeeks() const
{
    QVector<int> out;
    for (const Block &b : m_blocks)
        out << b.number;
    return out;
}

// Same walk through the list as in the weekly report, but the height returned by VeTuan already
// includes the title and heading rows, so it is used as it is.
void TermTimetableReport::FetchData(bool &eof)
{
    detail().clear();
    eof = m_next >= m_blocks.size();
    if (eof)
        return;
    const Block &b = m_blocks.at(m_next++);
    const float h = VeTuan(b.first, b.number, m_x, 0);
    detail().height = h;
    // A week cut by the page end goes on under its title and heading rows.
    detail().repeatHeading(0, modInTKB::kindOf(m_of).weekTitleHeight + m_st.headHeight, h);
    // A week that fits a page prints on one; the first may start under the titles.
    if (m_next > 1)
        detail().keepTogether(0, h);
}

// Draws title, heading row and bands from y downwards and returns the height of all of them. With
// a title of 250, a heading of 300 and one band of 4 rows of 300, that is 250 + 300 + 1200 = 1750.
float TermTimetableReport::VeTuan(const QDate &first, int number, float x, float y)
{
    const float T = modInTKB::kindOf(m_of).weekTitleHeight;
    titleRow(*this, x, y, T, m_weekWord + QLatin1Char(' ') + QString::number(number), m_st.headSize, true);
    y += T;
    modInTKB::VeTieudeTuan(*this, kDetail, first, m_st, x, y);
    y += m_st.headHeight;
    float h = T + m_st.headHeight;
    // m_data may be shared with other reports of the same run; it is const, and the week built
    // from it belongs to this call.
    const modInTKB::Week week = modInTKB::BuildWeek(*m_data, m_code, first);
    for (const modInTKB::Band &band : week.bands) {
        const float bh = modInTKB::VeBuoi(*this, kDetail, band, m_st, x, y);
        y += bh;
        h += bh;
    }
    AddRptLine(*this, x, y, x + kLuoiRong, y, 2, 1, kDetail);
    return h;
}

// ----- titles and show-routines -----

namespace modInTKB {

QString TieudeHocky(const QString &maHKTuan)
{
    // Three characters are taken as a term code and turned into the word for term with its short
    // name; a value of any other length is returned unchanged.
    if (maHKTuan.size() == 3)
        return GetNoidungBC(QStringLiteral("hocky")) + QLatin1Char(' ') + modGlobal::TenHockyNgan(maHKTuan, false);
    return maHKTuan;
}

QString TieudeTuan(const QDate &first)
{
    // The words come from the loaded texts, so LoadNoidungBC has to run before this. The end date
    // is the seventh day, first + 6.
    return GetNoidungBC(QStringLiteral("tungay")) + QLatin1Char(' ') + modTKB::NgayText(first) + QLatin1Char(' ') +
           GetNoidungBC(QStringLiteral("denngay")) + QLatin1Char(' ') + modTKB::NgayText(first.addDays(6));
}

namespace {

// The designer of a kind among the four of one report (section, teacher, student, room).
template <typename Base, typename Section, typename Teacher, typename Student, typename Room>
std::shared_ptr<Base> designer(WeekOf of)
{
    // The four classes are told apart by their position in the template list alone. As they share
    // a base, two swapped arguments would still compile and give the wrong kind of report.
    switch (of) {
    case WeekOf::Section:
        return std::make_shared<Section>();
    case WeekOf::Student:
        return std::make_shared<Student>();
    case WeekOf::Room:
        return std::make_shared<Room>();
    case WeekOf::Teacher:
        break;
    }
    return std::make_shared<Teacher>();
}

std::shared_ptr<WeeklyTimetableReport> newWeekly(WeekOf of)
{
    return designer<WeeklyTimetableReport, rptTKBTuan, rptTKBTuanGV, rptTKBTuanSV, rptTKBTuanPH>(of);
}

std::shared_ptr<TermTimetableReport> newTerm(WeekOf of)
{
    return designer<TermTimetableReport, rptTKBHocky, rptTKBHockyGV, rptTKBHockySV, rptTKBHockyPH>(of);
}

// The second title as given, else built from the term or year chosen.
QString secondTitle(const report::ReportArgs &args)
{
    // A title passed as an empty text counts as given and stays empty; the term title steps in
    // only when the argument is missing.
    if (args.contains(QStringLiteral("Tieude2")))
        return args.value(QStringLiteral("Tieude2"));
    return TieudeHocky(args.value(QStringLiteral("MaHKTuan"), gMaHKTuan));
}

} // namespace

report::PreparedReport MakeWeeklyReport(WeekOf of, const report::ReportArgs &args)
{
    const Kind &k = kindOf(of);
    // The report's texts in its language, for callers that did not load them.
    LoadNoidungBC(QLatin1String(k.reportCode));
    // Without the argument the week in gTuantu is used. A text that is no date gives an empty
    // default for the third title, and SetupReport then lists no blocks.
    const QString tuan = args.value(QStringLiteral("Tuan"), gTuantu);
    const QDate first = modTKB::DocNgay(tuan);
    const QString tieude3 = args.contains(QStringLiteral("Tieude3")) ? args.value(QStringLiteral("Tieude3"))
                                                                      : (first.isValid() ? TieudeTuan(first) : QString());
    auto r = newWeekly(of);
    gBaocao = r;
    r->SetupReport(tuan, args.value(QLatin1String(k.listArg)), secondTitle(args), tieude3);
    return {r, QString::fromUtf8(k.weeklyCaption)};
}

namespace {

// The third title is Tieude3, else Ten, else the name looked up by the caller, and it also ends
// the preview caption. The report's texts must be loaded already; both callers do that once before
// coming here.
report::PreparedReport termReport(WeekOf of, const report::ReportArgs &args, const QString &name,
                                  std::shared_ptr<const Data> loaded)
{
    const Kind &k = kindOf(of);
    const QString code = args.value(QLatin1String(k.codeArg));
    const QString tieude3 = args.value(QStringLiteral("Tieude3"), args.value(QStringLiteral("Ten"), name));
    auto r = newTerm(of);
    gBaocao = r;
    r->SetupReport(code, args.value(QStringLiteral("Tuantu"), gTuantu), args.value(QStringLiteral("Tuanden"), gTuanden),
                   secondTitle(args), tieude3, std::move(loaded));
    return {r, QStringLiteral("TKB ") + tieude3};
}

// The entity's name as the callers pass it: a teacher's, student's or room's
// name, a section's Tenlop.
QString captionOf(WeekOf of, const QString &code)
{
    // A code that matches no row gives an empty caption, and the third title line is then hidden.
    const QVector<Entity> e = LoadEntities(gConnection, of, {code});
    return e.isEmpty() ? QString() : e.first().caption;
}

} // namespace

report::PreparedReport MakeTermReport(WeekOf of, const report::ReportArgs &args)
{
    const Kind &k = kindOf(of);
    LoadNoidungBC(QLatin1String(k.reportCode));
    // The query for the name is spared when the arguments bring a title of their own.
    const bool named = args.contains(QStringLiteral("Tieude3")) || args.contains(QStringLiteral("Ten"));
    return termReport(of, args, named ? QString() : captionOf(of, args.value(QLatin1String(k.codeArg))), nullptr);
}

// Makes the reports one after another, handing each to the callback before starting the next, so
// they need not all be held at once. They share the texts, the bookings and the names, which are
// read before the first report.
void MakeTermReports(WeekOf of, const QVector<report::ReportArgs> &runs, const std::function<bool(report::PreparedReport)> &each)
{
    if (runs.isEmpty())
        return;
    const Kind &k = kindOf(of);
    LoadNoidungBC(QLatin1String(k.reportCode));
    // One load covering every run's weeks, and every name in one query.
    QStringList codes;
    QDate from, to;
    for (const report::ReportArgs &a : runs) {
        codes << a.value(QLatin1String(k.codeArg));
        const QDate f = modTKB::DocNgay(a.value(QStringLiteral("Tuantu"), gTuantu));
        const QDate l = modTKB::DocNgay(a.value(QStringLiteral("Tuanden"), gTuanden));
        // Dates that cannot be read do not widen the range. The run is still made below, as a
        // report without weeks.
        if (!f.isValid() || !l.isValid())
            continue;
        if (!from.isValid() || f < from)
            from = f;
        // The range spans all the runs: one over weeks starting on the 1st to the 15th and one
        // from the 8th to the 22nd are loaded together from the 1st to the 28th. Each report then
        // finds its own dates inside it and needs no query for bookings.
        if (!to.isValid() || l.addDays(6) > to)
            to = l.addDays(6);
    }
    codes.removeDuplicates();
    const auto data = std::make_shared<const Data>(Data::load(gConnection, of, codes, from, to));
    QHash<QString, QString> names;
    // Keyed in upper case, as the lookup below is, so a code written in another case in the
    // arguments still finds its name.
    for (const Entity &e : LoadEntities(gConnection, of, codes))
        names.insert(e.code.toUpper(), e.caption);
    // Every report of the run reads the same settings of its report code
    // (paper, heading, fonts, signature): once for all, not once per report.
    db::Connection::ReadsKept keep(gConnection);
    for (const report::ReportArgs &a : runs) {
        const QString code = a.value(QLatin1String(k.codeArg));
        // A false result from the callback stops the run; the remaining reports are not made.
        if (!each(termReport(of, a, names.value(code.toUpper()), data)))
            return;
    }
}

namespace {

// Per kind: the owner column of a class slot, the join that reaches it, and
// the entity table with its code and name columns (a fixed list).
struct SampleSql {
    // These texts are pasted into the SQL, because table and column names cannot be bound as
    // parameters. Keep them literals; values such as codes and terms are bound.
    const char *owner, *join, *table, *code, *name;
};

SampleSql sampleSql(WeekOf of)
{
    switch (of) {
    case WeekOf::Section:
        return {"A.MaLHP", "", "LopHP", "MaLHP", "Tenlop"};
    case WeekOf::Teacher:
        return {"B.MaGV", "", "Giaovien", "MaGV", "Hoten"};
    case WeekOf::Student:
        // The join gives one row per slot and enrolled student, so the counts in Samples are of
        // student slots here and of plain slots for the other kinds.
        return {"C.MaSV", " JOIN SinhvienLopHP C ON C.MaLHP = A.MaLHP", "Sinhvien", "MaSV", "Holot || ' ' || Ten"};
    case WeekOf::Room:
        return {"A.MaPH", "", "Phonghoc", "MaPH", "Tenphong"};
    }
    return {"B.MaGV", "", "Giaovien", "MaGV", "Hoten"};
}

} // namespace

// Picks its examples from the stored data, with a fixed rule for ties in each choice so that the
// same data gives the same samples.
QVector<Sample> Samples(WeekOf of, bool term)
{
    db::Connection &c = gConnection;
    const SampleSql q = sampleSql(of);
    const QString from = QStringLiteral("TKB A JOIN LopHP B ON B.MaLHP = A.MaLHP") + QLatin1String(q.join);
    // The term with the most rows wins, and of equal ones the higher code. Inside it, the entity
    // with the most rows is chosen, and of equal ones the lower code.
    const QString maHK = c.scalar(QStringLiteral("SELECT B.MaHK FROM %1 GROUP BY B.MaHK ORDER BY COUNT(*) DESC, B.MaHK DESC LIMIT 1")
                                      .arg(from))
                             .toString();
    const QDate start = db::Value(c.scalar(QStringLiteral("SELECT Ngaybatdau FROM Hocky WHERE MaHK = ?"), {maHK})).toDate();
    const QString code = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE B.MaHK = ? AND %1 IS NOT NULL GROUP BY %1 "
                                                 "ORDER BY COUNT(*) DESC, %1 LIMIT 1")
                                      .arg(QLatin1String(q.owner), from),
                                  {maHK})
                             .toString();
    // Without a timetable row that has an owner, or without a start date for the term, there is
    // nothing to build a sample from.
    if (code.isEmpty() || !start.isValid())
        return {};
    if (term) {
        // A term of 15 weeks is cut to 10, and a missing or zero count becomes 1. Tuanden is the
        // first day of the last week: for 10 weeks it is start + 63 days.
        const int weeks = std::clamp(c.scalar(QStringLiteral("SELECT Sotuan FROM Hocky WHERE MaHK = ?"), {maHK}).toInt(), 1, 10);
        return {{QStringLiteral("busiest, %1 weeks").arg(weeks),
                 {{QLatin1String(kindOf(of).codeArg), code},
                  {QStringLiteral("Tuantu"), modTKB::NgayText(start)},
                  {QStringLiteral("Tuanden"), modTKB::NgayText(start.addDays(7 * (weeks - 1)))},
                  {QStringLiteral("MaHKTuan"), maHK}}}};
    }
    // The entity's busiest week of the term.
    QHash<int, int> periods;
    // Counts timetable rows per week of the term, whatever their number of periods. A row dated 16
    // days after the start falls in week 16 / 7 = 2, counted from 0.
    c.forEach(QStringLiteral("SELECT A.Ngay FROM %1 WHERE B.MaHK = ? AND %2 = ?").arg(from, QLatin1String(q.owner)), {maHK, code},
              [&](const QSqlQuery &r) { ++periods[int(start.daysTo(db::Value(r.value(0)).toDate()) / 7)]; });
    int week = 0;
    // The order of a QHash is not fixed, so ties must be settled here: of weeks with equal counts
    // the earlier wins. With 5 rows in weeks 1 and 3 and 2 rows in week 0, the result is 1 in
    // whatever order they are met.
    for (auto it = periods.cbegin(); it != periods.cend(); ++it)
        if (it.value() > periods.value(week) || (it.value() == periods.value(week) && it.key() < week))
            week = it.key();
    const QDate first = start.addDays(7 * week);
    const QString longest = c.scalar(QStringLiteral("SELECT %1 FROM %2 ORDER BY length(%3) DESC, %1 LIMIT 1")
                                         .arg(QLatin1String(q.code), QLatin1String(q.table), QLatin1String(q.name)))
                                .toString();
    QVector<Sample> out{{QStringLiteral("busiest week, longest name"),
                         {{QStringLiteral("Tuan"), modTKB::NgayText(first)},
                          {QLatin1String(kindOf(of).listArg), db::codelist::make(QStringList{code, longest})},
                          {QStringLiteral("MaHKTuan"), maHK}}}};
    // A week holding a block of one period, the shortest cell a timetable draws.
    const db::Recordset one = c.query(QStringLiteral("SELECT %1, A.Ngay, B.MaHK FROM %2 WHERE A.Sotiet = 1 AND %1 IS NOT NULL "
                                                     "ORDER BY A.Ngay DESC, %1 LIMIT 1")
                                          .arg(QLatin1String(q.owner), from));
    // This sample is added only when such a row exists. Its week is counted from the start of its
    // own term, which may differ from the term used above.
    if (!one.isEmpty()) {
        const QDate day = db::Value(one.at(0, 1)).toDate();
        const QString term = one.at(0, 2).toString();
        const QDate termStart = db::Value(c.scalar(QStringLiteral("SELECT Ngaybatdau FROM Hocky WHERE MaHK = ?"), {term})).toDate();
        // Goes back to the first day of the week that holds the row: 16 days into the term gives 7
        // * (16 / 7) = 14, so the week starts at termStart + 14.
        if (day.isValid() && termStart.isValid())
            out << Sample{QStringLiteral("a one-period block"),
                          {{QStringLiteral("Tuan"), modTKB::NgayText(termStart.addDays(7 * (termStart.daysTo(day) / 7)))},
                           {QLatin1String(kindOf(of).listArg), db::codelist::make(QStringList{one.at(0, 0).toString()})},
                           {QStringLiteral("MaHKTuan"), term}}};
    }
    return out;
}

} // namespace modInTKB
