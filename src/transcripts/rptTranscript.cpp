/*
 * Builds a student's transcript in its kinds (cumulative, graduation, study record, certificate)
 * for two levels, as one continuous strip of labels. SetupReport reads the page settings, loads
 * the whole group through loadGroup, then calls TaoBangdiem for each student; each call takes the
 * y where it starts and returns the y where it stops. Inside it the heading, details, course
 * table, closing lines and signature follow in that order. Horizontal positions derive from mRong
 * and the entries of gDorongcot, so those must be settled before anything is drawn. The columns of
 * the table come from tableOf, which the heading, the rows and the width sums share, so the three
 * stay aligned.
 */
#include "transcripts/rptTranscript.h"

#include "grades/modDiem.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "results/modRenluyen.h"
#include "shared/Bilingual.h"
#include "shared/Profile.h"
#include "shared/RecordText.h"
#include "shared/db/CodeKey.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "transcripts/TranscriptFlow.h"
#include "transcripts/TranscriptFrame.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace transcripts {
namespace {

// One table column. `entry` is its position in gDorongcot, `key` serves both as the heading's text
// key and as the name under which courseTable stores the row's value, and `align` goes to the
// row's label unchanged.
struct Column {
    int entry;
    const char *key;
    int align;
};

// The columns of one course block and where its grade columns and last-column search lie.
struct TableSpec {
    // Entries must run on without gaps, because TaoTieudeBang finds a grade column by subtracting
    // the first entry from the wanted one.
    QVector<Column> columns;
    // First and last entry of the grade columns, both included; `gradeKey` is the heading they
    // share.
    int gradeFirst, gradeLast;
    const char *gradeKey;
    // The search for the last column is given the table's last entry first and its first entry
    // second, 13 to 5 or 15 to 8.
    int scanFrom, scanTo;
};

// Picks the column layout. The level is tested before the kind, so every master's report gets the
// master table. The specs are static, so the returned reference stays valid after the call.
const TableSpec &tableOf(Kind kind, Level level)
{
    static const TableSpec transcript{{{5, "stt", 2}, {6, "nam", 2}, {7, "mahp", 2}, {8, "hocphan", 0}, {9, "sotc", 2},
                                       {10, "diem10", 2}, {11, "diemchu", 2}, {12, "diem4", 2}, {13, "ghichu", 0}},
                                      10, 12, "thangdiem", 13, 5};
    // The master's table heads its second column with the term.
    static const TableSpec master{{{5, "stt", 2}, {6, "hocky", 2}, {7, "mahp", 2}, {8, "hocphan", 0}, {9, "sotc", 2},
                                   {10, "diem10", 2}, {11, "diemchu", 2}, {12, "diem4", 2}, {13, "ghichu", 0}},
                                  10, 12, "thangdiem", 13, 5};
    if (level == Level::Master)
        return master;
    // certificateInfo takes entries 1 to 7 for its details, so this table starts at 8; the other
    // details area uses 1 to 4 and its tables start at 5. There is no course code column here.
    static const TableSpec certificate{{{8, "stt", 2}, {9, "nam", 2}, {10, "hocphan", 0}, {11, "sotc", 2},
                                        {12, "diem10", 2}, {13, "diemchu", 2}, {14, "diem4", 2}, {15, "ghichu", 0}},
                                       12, 14, "diem", 15, 8};
    return kind == Kind::Certificate ? certificate : transcript;
}

const QString kArial = QStringLiteral("Arial");

// The cumulative conduct band, from the score the group load already read.
QString conductBand(const StudentData &s)
{
    return modRenluyen::XeploaiRL(text(s.field(QStringLiteral("DiemRLTL"))));
}

// Null term codes sort first, as the server this layout was made for sorts
// them; the course code settles the rest, so both engines print one order.
bool termOrder(const CourseLine &a, const CourseLine &b)
{
    // An empty term compares below any other, which puts lines without a term at the head of the
    // table.
    if (a.maHK != b.maHK)
        return a.maHK < b.maHK;
    // maLHP decides before maHP within a term. Lines equal in all three fields count as equal, and
    // the stable sort in chooseCourses leaves them in the order they were read.
    if (a.maLHP != b.maLHP)
        return a.maLHP < b.maLHP;
    return a.maHP < b.maHP;
}

// Reads one height from the report's settings row. Text that is empty, not a number, zero or
// negative gives the fallback, so the layout always has a positive row height to add to y.
float heightSetting(const QString &maBC, const QString &column, float fallback)
{
    bool ok = false;
    const float v = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), maBC, column).toFloat(&ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace

// The code is both the report's identity and the key of its settings, so a master's report has
// settings of its own: Graduation gives "BDSVTN" for one level and "BDSVTNTHS" for Master.
QString reportCodeOf(Kind kind, Level level)
{
    const QString suffix = level == Level::Master ? QStringLiteral("THS") : QString();
    switch (kind) {
    case Kind::Cumulative: return QStringLiteral("BDSVTL") + suffix;
    case Kind::Graduation: return QStringLiteral("BDSVTN") + suffix;
    case Kind::StudyRecord: return QStringLiteral("BDSVHT") + suffix;
    case Kind::Certificate: return QStringLiteral("GCNKQHT") + suffix;
    }
    return {};
}

// Filters a student's results down to the lines to print and sorts them. Lines are not merged, so
// a course with two qualifying results appears twice. An empty curriculum with no chosen list
// leaves nothing.
QVector<CourseLine> chooseCourses(Kind kind, const QVector<CourseLine> &results, const QStringList &curriculum,
                                  float passMark, const QStringList &courseList, const QString &leftOut)
{
    QVector<CourseLine> out;
    // The caller's course list counts only for the study record. When it is empty, and for every
    // other kind, the student's curriculum decides what is listed.
    const bool chosen = kind == Kind::StudyRecord && !courseList.isEmpty();
    const QStringList &listed = chosen ? courseList : curriculum;
    for (const CourseLine &c : results) {
        // An empty `leftOut` must switch the exclusion off, otherwise lines with an empty code
        // would match it. Both tests ignore case.
        if (!listed.contains(c.maHP, Qt::CaseInsensitive) || (!leftOut.isEmpty() && c.maHP.compare(leftOut, Qt::CaseInsensitive) == 0))
            continue;
        // Outside the study record a line needs loai 1 or a grade that reaches the pass mark. With
        // a mark of 4, a 3.9 is dropped, a 4.0 stays, and a line with loai 1 stays even without a
        // grade. The study record shows failed and ungraded courses too.
        if (kind != Kind::StudyRecord && !(c.loai == 1 || (c.hasDhp && c.dhp >= passMark)))
            continue;
        out.append(c);
    }
    std::stable_sort(out.begin(), out.end(), termOrder);
    return out;
}

// Gives one text per course, in the same order, so courseTable can index it by row. The year is
// printed only where it changes: terms starting "20", "20", "21" give a number, a blank and a
// number. The input must already be sorted by term, or a year would be printed again each time it
// returns.
QStringList studyYears(const QVector<CourseLine> &courses, const QString &firstTerm)
{
    QStringList out;
    QString previous;
    bool first = true;
    for (const CourseLine &c : courses) {
        const QString year = c.maHK.left(2);
        // The first row is given a number even when its term is empty. Later rows without a term
        // stay blank and leave `previous` alone, so they do not make the year print again.
        if (first || (!c.maHK.isEmpty() && year != previous)) {
            out << QString::number(modDiem::SonamGiua(firstTerm, year));
            previous = year;
        } else {
            out << QString();
        }
        first = false;
    }
    return out;
}

// The master's counterpart of studyYears, also one text per course. Here a first row without a
// term stays blank, since there is no term to name.
QStringList termTexts(const QVector<CourseLine> &courses)
{
    QStringList out;
    QString previous;
    for (const CourseLine &c : courses) {
        if (!c.maHK.isEmpty() && c.maHK != previous) {
            previous = c.maHK;
            out << modGlobal::TenHockyNgan(c.maHK, true);
        } else {
            out << QString();
        }
    }
    return out;
}

rptTranscript::rptTranscript(Kind kind, Level level) : m_kind(kind), m_level(level)
{
    reportCode = reportCodeOf(kind, level);
}

// Entries count from 1. One outside the list has width 0, so a column that is not configured takes
// no room and callers can add widths without checking.
float rptTranscript::width(int entry) const
{
    return entry >= 1 && entry <= gDorongcot.count() ? float(gDorongcot[entry]) : 0.0f;
}

float rptTranscript::blockWidth() const
{
    float b = 0;
    for (const Column &c : tableOf(m_kind, m_level).columns)
        b += width(c.entry);
    return b;
}

// Left edge that centres the details, entries 1 to 4, on the print width: with 10000 to print on
// and 9000 of columns it is 500.
float rptTranscript::detailsX() const
{
    return (mRong - (width(1) + width(2) + width(3) + width(4))) / 2;
}

// Left edge of a block counted from 1, with the blocks and the gaps of 100 between them centred as
// a whole. For mRong 11000, two blocks of 5000 leave 900, so block 1 starts at 450 and block 2 at
// 5550.
float rptTranscript::blockX(int block) const
{
    const float b = blockWidth();
    const float x1 = (mRong - float(mSocot) * b - float(mSocot - 1) * 100) / 2;
    return x1 + float(block - 1) * (b + 100);
}

// Prepares and lays out the whole report. The order matters: the settings come first, then the
// widths and block count that depend on them, then the data, and only then the drawing.
void rptTranscript::SetupReport(const QString &sMaSVs, const QString &sMaHPs)
{
    // Settings and names repeat from student to student: each is read once.
    db::Connection::ReadsKept keep(gConnection);
    mMaBC = reportCodeOf(m_kind, m_level);
    // The cache is a member, so a second call on the same report would otherwise start with what
    // the last group looked up.
    m_lookups.clear();
    mDSMaSV = sMaSVs;
    const QStringList codes = db::codelist::parse(sMaSVs);
    // One pass mark serves the whole group, looked up by the first character of the first student
    // code. The study record skips this because chooseCourses does not test its grades. The check
    // for an empty list protects first(), which needs an element.
    if (m_kind != Kind::StudyRecord && !codes.isEmpty())
        mDiemDat = modGlobal::GetDiemDat(codes.first().left(1));
    mSocot = clampBlocks(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("SocotBD"), QStringLiteral("1")).toInt());
    SetupPage(*this, mMaBC);
    mRong = PrintWidthOf(*this);
    mChieucaoDong = heightSetting(mMaBC, QStringLiteral("RowHeight"), 350);
    mChieucaoTieude = heightSetting(mMaBC, QStringLiteral("HeaderHeight"), 650);
    LoadNoidungBC(mMaBC);
    // Also the suffix of the course name column in loadGroup: "EN" for a report that is not in
    // Vietnamese, "VN" for a Vietnamese one under a profile taught in English, and nothing
    // otherwise.
    mNgonngu = !gTiengViet ? QStringLiteral("EN") : (profile().DaotaoTiengAnh ? QStringLiteral("VN") : QString());
    if (m_kind == Kind::Certificate) {
        const QString dv = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), mMaBC, QStringLiteral("DvCT"));
        // The setting arrives as text, so a number other than 0 and the word "true" in any case
        // both switch it on.
        mDvCT = dv.toInt() != 0 || dv.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        mDonviKy = mDvCT ? (gTiengViet ? gDonviCQ : gDonviCQEN) : (gTiengViet ? gDonviKy : gDonviKyEN);
    }
    const TableSpec &spec = tableOf(m_kind, m_level);
    // Worked out once, because the heading and every row ask CoCotCuoi about it to decide a cell's
    // right-hand rule.
    mCotCuoi = TimCotCuoi(gDorongcot, spec.scanFrom, spec.scanTo);
    // Two blocks that would have to shrink to stand side by side make one.
    if (mSocot > 1 && float(mSocot) * blockWidth() + float(mSocot - 1) * 100 > mRong)
        mSocot = 1;
    mShowRenluyen = modRenluyen::GetShowRenluyen();

    const QVector<StudentData> students = loadGroup(codes, db::codelist::parse(sMaHPs));
    modFillbar::Progress progress(qint32(students.size()), QStringLiteral(" Đang tạo báo cáo . . ."));
    // One strip, each student starting a page.
    float y = 0;
    // y runs on through the whole group. The first student starts at 0 and needs no page break;
    // each later one breaks where the one before ended, notes included.
    for (const StudentData &s : students) {
        if (y > 0)
            detail().newPageAt(y);
        y = TaoBangdiem(s, y);
        if (profile().DaotaoTiengAnh && m_level == Level::College)
            y = layoutNotes(*this, y, mRong);
        progress.step();
    }
}

// SetupReport must have run before this, since mMaBC and mRong are set there.
void rptTranscript::ReportStart()
{
    SetupRptHeader(*this, mMaBC, mRong);
    ClearHyperlinks(*this);
}

// Loads the group in a fixed number of steps instead of querying results per student: the student
// rows, their grade records, then all results in one query. Students come out by class name and
// then A.TT, not in the order of `codes`. A code without a student row or a matching class is left
// out.
QVector<StudentData> rptTranscript::loadGroup(const QStringList &codes, const QStringList &courseList)
{
    QVector<StudentData> out;
    QHash<QString, int> at;
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("A.MaSV"), codes, params);
    gConnection.forEach(QStringLiteral("SELECT A.* FROM Sinhvien A, Lop B WHERE A.MaL = B.MaL AND %1 ORDER BY B.Tenlop, A.TT").arg(in),
                        params, [&](const QSqlQuery &q) {
                            StudentData s;
                            const QSqlRecord rec = q.record();
                            // Column names are stored in lower case, so the spelling a database
                            // engine returns does not matter for the key.
                            for (int i = 0; i < rec.count(); ++i)
                                s.row.insert(rec.fieldName(i).toLower(), q.value(i));
                            s.maSV = text(s.field(QStringLiteral("MaSV")));
                            s.hasRow = true;
                            // Holds positions rather than pointers, because `out` may move its
                            // elements while it grows.
                            at.insert(db::codeKey(s.maSV), int(out.size()));
                            out.append(s);
                        });
    // With nobody found, the later queries would run on an empty code list; loadMore is skipped as
    // well.
    if (out.isEmpty())
        return out;
    QStringList found;
    for (const StudentData &s : out)
        found << s.maSV;
    for (grades::StudentRecord &r : grades::loadStudents(found, grades::Curriculum)) {
        StudentData &s = out[at.value(db::codeKey(r.maSV))];
        // The course codes are copied out first, because the record is moved away right after and
        // `r` must not be read again.
        for (const grades::CurriculumRow &c : std::as_const(r.curriculum))
            s.curriculum << c.maHP;
        s.record = std::move(r);
    }

    // Course names in the report's language; a database without the column keeps the Vietnamese one.
    QString nameColumn = QStringLiteral("Hocphan") + mNgonngu;
    if (!mNgonngu.isEmpty() && !modGlobal::KiemtraCot(QStringLiteral("Hocphan"), nameColumn))
        nameColumn = QStringLiteral("Hocphan");
    // The second query needs its own parameters, as `params` still holds the values bound for the
    // first.
    db::Params p2;
    const QString in2 = db::codelist::in(gConnection, QStringLiteral("A.MaSV"), found, p2);
    QHash<QString, QVector<CourseLine>> results;
    gConnection.forEach(
        QStringLiteral("SELECT A.MaSV, A.MaHP, A.MaHK, A.MaLHP, A.DHP, A.DHPChu, A.DHPBon, A.Loai, A.Ghichu, B.Maso, B.%1 "
                       "FROM Ketqua A, Hocphan B WHERE A.MaHP = B.MaHP AND %2")
            .arg(nameColumn, in2),
        p2, [&](const QSqlQuery &q) {
            CourseLine c;
            c.maHP = text(q.value(1));
            c.maHK = text(q.value(2));
            c.maLHP = text(q.value(3));
            // A missing grade is kept apart from a real 0: null gives hasDhp false and -1, which
            // prints as blank, while 0 prints as a grade.
            c.hasDhp = !q.value(4).isNull();
            c.dhp = c.hasDhp ? db::Value(q.value(4)).toFloat() : -1.0f;
            c.dhpChu = text(q.value(5));
            c.dhpBon = q.value(6);
            c.loai = db::Value(q.value(7)).toInt();
            c.note = text(q.value(8));
            c.maso = text(q.value(9));
            c.name = text(q.value(10));
            // Lines are gathered per student under the same codeKey form that the lookup below
            // uses. A student without results simply gets an empty list.
            results[db::codeKey(text(q.value(0)))].append(c);
        });
    // Master's tables leave out the course coded kMaHPLuanvan. For the other level the text stays
    // empty, which chooseCourses takes as nothing to exclude.
    const QString leftOut = m_level == Level::Master ? QString::fromLatin1(kMaHPLuanvan) : QString();
    for (StudentData &s : out) {
        s.results = results.value(db::codeKey(s.maSV));
        s.courses = chooseCourses(m_kind, s.results, s.curriculum, mDiemDat, courseList, leftOut);
    }
    // Runs last, when each student already has the record, the results and the chosen courses.
    loadMore(out);
    return out;
}

// Draws the table's heading row at `top`. A positive `blocks` sets how many blocks get one;
// otherwise mSocot does.
void rptTranscript::TaoTieudeBang(float top, int blocks)
{
    const TableSpec &spec = tableOf(m_kind, m_level);
    // Counts the grade columns that have a width, since the shape of their heading depends on how
    // many will show.
    int visibleGrades = 0;
    float gradeWidth = 0;
    for (int e = spec.gradeFirst; e <= spec.gradeLast; ++e) {
        gradeWidth += width(e);
        visibleGrades += width(e) != 0 ? 1 : 0;
    }
    auto cell = [&](float x, float y, float w, float h, const QString &key, int right) {
        AddRptLabel(*this, x, y, w, h, GetNoidungBC(key), kArial, true, false, false, 10, 2, 1, QStringLiteral("TDTAB"),
                    1, right, 1, 0, QStringLiteral("Detail"));
    };
    for (int b = 1; b <= (blocks > 0 ? blocks : mSocot); ++b) {
        float x = blockX(b);
        for (const Column &c : spec.columns) {
            const float w = width(c.entry);
            // The first grade column draws the heading for the whole group. The others draw
            // nothing on their own turn, but x still moves past them.
            if (c.entry == spec.gradeFirst) {
                const QString key = QLatin1String(spec.gradeKey);
                const int right = CoCotCuoi(mCotCuoi, spec.gradeFirst, spec.gradeLast);
                // With a single visible grade column the group's caption fills the full height.
                // Otherwise the caption lies above a second row with one heading per grade column.
                if (visibleGrades == 1) {
                    cell(x, top, gradeWidth, mChieucaoTieude, key, right);
                } else {
                    // A low heading row still splits in two: the layout grows both halves to their text.
                    const float split = std::min(300.0f, mChieucaoTieude / 2);
                    // At a heading height of 650 the upper part is 300 and the lower 350; at 500
                    // both are 250.
                    cell(x, top, gradeWidth, split, key, right);
                    float gx = x;
                    for (int e = spec.gradeFirst; e <= spec.gradeLast; ++e) {
                        // Turns an entry into an index: in a table starting at 5, entry 11 is
                        // column 6, "diemchu".
                        const Column &gc = spec.columns[e - spec.columns.first().entry];
                        cell(gx, top + split, width(e), mChieucaoTieude - split, QLatin1String(gc.key), CoCotCuoi(mCotCuoi, e));
                        gx += width(e);
                    }
                }
            } else if (c.entry < spec.gradeFirst || c.entry > spec.gradeLast) {
                cell(x, top, w, mChieucaoTieude, QLatin1String(c.key), CoCotCuoi(mCotCuoi, c.entry));
            }
            x += w;
        }
    }
}

// Draws the heading and the course rows and returns the y below the last one. Credits are added to
// `creditSum` without resetting it, so the caller starts it at zero; a null pointer skips the sum.
float rptTranscript::courseTable(const StudentData &s, float top, float *creditSum)
{
    const TableSpec &spec = tableOf(m_kind, m_level);
    const QString firstTerm = text(s.field(QStringLiteral("MaHKdau")));
    // The second column: the study year, or the term on master's transcripts.
    const QString periodKey = QLatin1String(spec.columns[1].key);
    const QStringList periods = m_level == Level::Master ? termTexts(s.courses) : studyYears(s.courses, firstTerm);
    // One column of rows; with two blocks the layout pours them side by
    // side, the left block filled first on every page, a heading over each.
    const Flow flow = planFlow(int(s.courses.size()), 1, top, mChieucaoDong, mChieucaoTieude);
    // Only one heading is drawn, even for two blocks, because the flow set up next repeats it over
    // each block and page.
    TaoTieudeBang(top, 1);
    if (mSocot > 1)
        detail().pourInBlocks(top, top + mChieucaoTieude, flow.end, mSocot, blockWidth() + 100);
    else
        detail().repeatHeading(top, top + mChieucaoTieude, flow.end);
    for (const RowSlot &r : flow.rows) {
        QHash<QString, QString> t;
        // A filler row leaves the map empty, so all its captions are blank but its cells and rules
        // are still drawn. For real rows r.index counts from 1, hence the subtraction when
        // indexing.
        if (!r.filler) {
            const CourseLine &c = s.courses[r.index - 1];
            // Credits come from the student's grade record, not from the result line, and the same
            // figure is both printed and summed.
            const float credits = grades::credits(s.record, c.maHP);
            if (creditSum)
                *creditSum += credits;
            t.insert(QStringLiteral("stt"), QString::number(r.index));
            t.insert(periodKey, periods[r.index - 1]);
            t.insert(QStringLiteral("mahp"), c.maso);
            t.insert(QStringLiteral("hocphan"), c.name);
            t.insert(QStringLiteral("sotc"), plainNumber(credits));
            t.insert(QStringLiteral("diem10"), c.hasDhp ? modDiem::gradeText(c.dhp) : QString());
            t.insert(QStringLiteral("diemchu"), c.dhpChu);
            t.insert(QStringLiteral("diem4"), text(c.dhpBon));
            t.insert(QStringLiteral("ghichu"), c.note);
        }
        float x = blockX(r.block);
        for (const Column &col : spec.columns) {
            const QString key = QLatin1String(col.key);
            const QString caption = t.value(key);
            // The year (or term) column runs down its rows without rules between
            // them; every other cell closes itself, so a page end leaves no row open.
            const bool period = key == periodKey;
            // For years "1", blank, "2" the top rules are 1, 0, 1, so a rule appears where a new
            // year starts. The first row of a block gets one even when its caption is blank, which
            // closes the column at the top.
            const int topLine = !period || !caption.isEmpty() || r.firstOfBlock ? 1 : 0;
            const int bottomLine = !period || r.bottomLine ? 1 : 0;
            // A long name wraps; the layout makes the whole row taller.
            AddRptLabel(*this, x, r.y, width(col.entry), mChieucaoDong, caption, kArial, false, false, false, 10, col.align, 1,
                        QStringLiteral("NDTAB"), 1, CoCotCuoi(mCotCuoi, col.entry), topLine, bottomLine, QStringLiteral("Detail"));
            x += width(col.entry);
        }
    }
    return flow.end;
}

// Hands the shared particulars layout the widths of entries 1 to 4 and the row height. The cache
// goes in by address, so lookups made for one student can serve the next.
float rptTranscript::infoArea(const StudentData &s, float y, float x0)
{
    Particulars p;
    p.x0 = x0;
    p.w1 = width(1);
    p.w2 = width(2);
    p.w3 = width(3);
    p.w4 = width(4);
    p.rowHeight = mChieucaoDong;
    if (m_level == Level::Master)
        p.numberKey = QStringLiteral("maso");
    p.cache = &m_lookups;
    return layoutParticulars(*this, p, s.row, s.maSV, y);
}

// Draws the certificate's details in label and value pairs. The helpers capture y by reference, so
// each step of y moves all cells drawn after it. The y returned is the top of the last row, not
// the space below it; TaoBangdiem adds that row's height.
float rptTranscript::certificateInfo(const StudentData &s, float y, float x0)
{
    const float rh = mChieucaoDong;
    auto label = [&](float x, float w, const QString &caption) {
        AddRptLabel(*this, x, y, w, rh, caption, kArial, false, false, false, 10, 0, 1, QStringLiteral("TD"), 0, 0, 0, 0,
                    QStringLiteral("Detail"));
    };
    auto value = [&](float x, float w, const QString &caption, bool bold) {
        AddRptLabel(*this, x, y, w, rh, caption, kArial, bold, false, false, 10, 0, 1, QStringLiteral("ND"), 0, 0, 0, 0,
                    QStringLiteral("Detail"));
    };
    auto key = [](const char *k) { return GetNoidungBC(QLatin1String(k)) + QStringLiteral(" :"); };
    const float d1 = width(1), d2 = width(2), d3 = width(3), d4 = width(4), d5 = width(5), d6 = width(6), d7 = width(7);
    const QString maSV = s.maSV;
    label(x0, d1, key("sinhvien"));
    value(x0 + d1, d2, (text(s.field(QStringLiteral("Holot"))) + QLatin1Char(' ') + text(s.field(QStringLiteral("Ten")))).toUpper(), true);
    label(x0 + d1 + d2, d3, key("masv"));
    value(x0 + d1 + d2 + d3, d4, text(s.field(QStringLiteral("Maso"))), false);
    y += rh;
    const QVariant born = s.field(QStringLiteral("Ngaysinh"));
    label(x0, d1, key("ngaysinh"));
    // A null birth date must be caught before conversion, so that the value stays blank beside its
    // label.
    value(x0 + d1, d2, born.isNull() ? QString() : FormatNgayRpt(db::Value(born).toDate().toString(QStringLiteral("dd/MM/yyyy")), false), false);
    label(x0 + d1 + d2, d3, key("noisinh"));
    value(x0 + d1 + d2 + d3, d4, text(s.field(QStringLiteral("Noisinh"))), false);
    y += rh;
    label(x0, d1, key("lop"));
    value(x0 + d1, d2, GetTenlop(text(s.field(QStringLiteral("MaL")))), false);
    label(x0 + d1 + d2, d3, key("khoahoc"));
    value(x0 + d1 + d2 + d3, d4, modGlobal::GetKhoahocSV(maSV), false);
    y += rh;
    QString nganh, chuyennganh;
    GetNganhSV(maSV, nganh, chuyennganh);
    label(x0, d1, key("nganhhoc"));
    value(x0 + d1, d2, nganh, false);
    // Without a specialisation the right half stays empty, label included, but the row still takes
    // its height.
    if (!chuyennganh.isEmpty()) {
        label(x0 + d1 + d2, d3, key("chuyennganh"));
        value(x0 + d1 + d2 + d3, d4, chuyennganh, false);
    }
    y += rh;
    label(x0, d1 + d2 + d3 + d4, GetNoidungBC(QStringLiteral("datotnghiep")));
    y += rh;
    const QVariant dtb = s.field(QStringLiteral("DTBTL"));
    const QVariant hang = s.field(QStringLiteral("Hangtotnghiep"));
    label(x0, d5, key("dtbtn"));
    // Averages print with two decimals, so 7.5 shows as "7.50"; a null one leaves the value blank.
    value(x0 + d5, 2000, dtb.isNull() ? QString() : QString::number(db::Value(dtb).toDouble(), 'f', 2), true);
    label(x0 + d1 + d2, d6, key("xeploaitn"));
    value(x0 + d1 + d2 + d6, 2000, hang.isNull() ? QString() : modDiem::XeploaiTiengAnh(text(hang)), true);
    y += rh;
    if (mShowRenluyen) {
        label(x0, d5, GetNoidungBC(QStringLiteral("ketquarenluyen")) + QStringLiteral(" : "));
        value(x0 + d5, 2000, conductBand(s), false);
        y += rh;
    }
    label(x0, d7, key("quyetdinhtn"));
    // The decision text gets all the width left to the right edge of the print area.
    value(x0 + d7, mRong - x0 - d7, GetQDSV(maSV), false);
    return y;
}

// Writes what follows the table for each kind and returns the y below it. `credits` is the sum
// courseTable made of the printed rows; the other figures come from the student's row. As in
// certificateInfo, `line` sees the current y.
float rptTranscript::closingLines(const StudentData &s, float y, float credits)
{
    const float w1 = width(1), w2 = width(2), w3 = width(3), w4 = width(4);
    const float x0 = detailsX();
    const bool english = profile().DaotaoTiengAnh;
    const QString detail = QStringLiteral("Detail");
    auto line = [&](float x, float w, const QString &caption, const QString &key) {
        AddRptLabel(*this, x, y, w, mChieucaoDong, caption, kArial, false, false, false, 10, 0, 1, key, 0, 0, 0, 0, detail);
    };
    const QString statement = gTiengViet ? QStringLiteral("Khóa học này được giảng dạy hoàn toàn bằng tiếng Anh.")
                                         : QStringLiteral("This course is delivered entirely in English language.");
    switch (m_kind) {
    // The language statement takes the place of the credit total, so both cases use the same
    // height: 750 with rows of 350.
    case Kind::Cumulative:
        y += 200;
        if (english)
            line(x0, w1 + w2 + w3 + w4, statement, QStringLiteral("NDKHAC"));
        else
            line(x0, w3 + w4, GetNoidungBC(QStringLiteral("sotctichluy")) + QStringLiteral(" : ") + plainNumber(credits),
                 QStringLiteral("NDKHAC"));
        y += mChieucaoDong + 200;
        break;
    case Kind::Graduation: {
        y += 200;
        // Without a student row the four figures are left out and only one row's height is kept;
        // with it they take two rows.
        if (s.hasRow) {
            auto avg = [&](const char *f) {
                const QVariant v = s.field(QLatin1String(f));
                return v.isNull() ? QString() : QString::number(db::Value(v).toDouble(), 'f', 2);
            };
            const QString td = QStringLiteral("TD");
            line(x0, w1 + w2, GetNoidungBC(QStringLiteral("dtbc10")) + QStringLiteral(" : ") + avg("DTBTL"), td);
            line(x0 + w1 + w2, w3 + w4, GetNoidungBC(QStringLiteral("sotctichluy")) + QStringLiteral(" : ") + text(s.field(QStringLiteral("SotinchiTL"))), td);
            y += mChieucaoDong;
            line(x0, w1 + w2, GetNoidungBC(QStringLiteral("dtbc4")) + QStringLiteral(" : ") + avg("DTBTLBon"), td);
            line(x0 + w1 + w2, w3 + w4, GetNoidungBC(QStringLiteral("xeploaitn")) + QStringLiteral(" : ") + modDiem::XeploaiTiengAnh(text(s.field(QStringLiteral("Hangtotnghiep")))), td);
        }
        y += mChieucaoDong;
        if (mShowRenluyen) {
            line(x0, w1 + w2, GetNoidungBC(QStringLiteral("ketquarenluyen")) + QStringLiteral(" : ") + conductBand(s),
                 QStringLiteral("TD"));
            y += mChieucaoDong;
        }
        y += 200;
        break;
    }
    case Kind::StudyRecord:
        y += 200;
        if (!english) {
            // The two totals have different sources: the first is the sum of the rows printed
            // above, the second the stored SotinchiTL.
            line(x0, w1 + w2, GetNoidungBC(QStringLiteral("sotcdahoc")) + QStringLiteral(" : ") + plainNumber(credits), QStringLiteral("NDKHAC"));
            line(x0 + w1 + w2, w3 + w4, GetNoidungBC(QStringLiteral("sotctichluy")) + QStringLiteral(" : ") + text(s.field(QStringLiteral("SotinchiTL"))),
                 QStringLiteral("NDKHAC"));
            y += mChieucaoDong;
        }
        if (mShowRenluyen) {
            line(x0, w1 + w2, GetNoidungBC(QStringLiteral("ketquarenluyen")) + QStringLiteral(" : ") + conductBand(s),
                 QStringLiteral("TD"));
            y += mChieucaoDong;
        }
        if (english) {
            line(x0, w1 + w2 + w3 + w4, statement, QStringLiteral("NDKHAC"));
            y += mChieucaoDong;
        }
        y += 200;
        break;
    // Only spacing, because the certificate states its results above the table.
    case Kind::Certificate:
        y += 200;
        break;
    }
    return y;
}

// Draws one student's complete transcript from `top` and returns where it ends, which is where the
// notes or the next student begin.
float rptTranscript::TaoBangdiem(const StudentData &s, float top)
{
    float y = top;
    const float x0 = detailsX();
    const QString detail = QStringLiteral("Detail");
    // The local text `detail` hides the method of the same name, so the section has to be reached
    // through its qualified name here and below.
    report::Report::detail().startDocument(top, studentIdentity(s.row, s.maSV));
    BuildRptHeader(*this, mMaBC, y, GetNoidungBC(QStringLiteral("so")), GetNgayky(mMaBC), detail);
    y += 400;
    AddRptLabel(*this, 0, y, mRong, 360, GetTruongBaocao(mMaBC, QStringLiteral("Tieude")).toUpper(), kArial, true, false, false,
                14, 2, 0, QStringLiteral("TDBC1"), 0, 0, 0, 0, detail);
    if (m_kind == Kind::Certificate) {
        y += 400;
        AddRptLabel(*this, 0, y, mRong, 360,
                    (GetNoidungBC(QStringLiteral("hieutruong")) + QLatin1Char(' ') + mDonviKy + QLatin1Char(' ') +
                     GetNoidungBC(QStringLiteral("chungnhan"))).toUpper(),
                    kArial, true, false, false, 13, 2, 0, QStringLiteral("TDBC3"), 0, 0, 0, 0, detail);
    }
    y += 360 + 300;
    // Without a student row the details are skipped, but the spacing below is still added and the
    // table follows.
    if (s.hasRow)
        y = m_kind == Kind::Certificate ? certificateInfo(s, y, x0) : infoArea(s, y, x0);
    y += mChieucaoDong + 200;
    float credits = 0;
    y = courseTable(s, y, &credits);
    // The last row, the closing lines and the signatures stay on one page.
    const float lastRow = y - mChieucaoDong;

    // lastRow was taken before this call moves y, so the kept range still reaches back to the
    // table: one ending at 9000 with rows of 350 is held from 8650.
    y = closingLines(s, y, credits);
    BuildRptSignature(mMaBC, *this, y, QStringLiteral("No"), detail);
    report::Report::detail().keepTogether(lastRow, y);
    return y;
}

} // namespace transcripts
