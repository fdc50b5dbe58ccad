/*
 * Works out whether the students of a class meet the graduation rules, and writes the graduated
 * status. loadRequirements turns the curriculum into required credits and grid columns;
 * reviewClass takes these, reads the students and collects each one's credits, retakes, averages,
 * conduct and discipline for verdictOf. An empty verdict means the rules are met, and just then a
 * classification is computed. Master's students take a shorter path through reviewMasters and
 * masterGraduates. The database is written in two places, the refresh in reviewClass and
 * setGraduatedStatus, both through db::lockedWrite with a recheck that reads the rows again first.
 */
#include "graduation/modXetTN.h"

#include "fees/modHocphi.h"
#include "grades/StudentRecord.h"
#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/RecordSave.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/RowUpdate.h"
#include "shared/db/Value.h"
#include "shared/db/LockedWrite.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

#include <QSet>
#include <optional>
#include <QSqlQuery>

namespace graduation {

namespace {

// The curriculum part that loadRequirements reads for every class in addition to the chosen
// specialisation.
const QString kCommonPart = QStringLiteral("000");

bool sameText(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QSet<QString> upperSet(const QStringList &codes)
{
    QSet<QString> out;
    for (const QString &c : codes)
        out.insert(c.toUpper());
    return out;
}

// A null becomes an empty text, so callers test isEmpty and do not tell NULL from an empty value.
QString readText(const QSqlQuery &q, int i)
{
    return q.value(i).isNull() ? QString() : q.value(i).toString();
}

} // namespace

// Takes the numbering of the first record that has one; the result is a null pointer when none
// has. A caller must still compare a record's own numbering with it before looking up by number.
std::shared_ptr<const grades::CourseCodes> sharedNumbering(const QHash<QString, grades::StudentRecord> &records)
{
    for (const grades::StudentRecord &rec : records)
        if (rec.codes)
            return rec.codes;
    return {};
}

// Does the work that is the same for every student once: the number of each curriculum line's
// course, and the line indexes of each category. of() then needs no text comparison for records
// that share the numbering.
EarnedCredits::EarnedCredits(const Requirements &req, std::shared_ptr<const grades::CourseCodes> numbering)
    : m_req(req), m_numbering(std::move(numbering)), m_earned(req.lines.size())
{
    for (const CurriculumLine &l : req.lines)
        m_lineCode << (m_numbering ? m_numbering->number(l.maHP) : -1);
    const auto linesListed = [&](const QStringList &courses) {
        const QSet<QString> listed = upperSet(courses);
        QVector<int> out;
        for (int i = 0; i < int(req.lines.size()); ++i)
            if (listed.contains(req.lines.at(i).maHP.toUpper()))
                out << i;
        // The position in m_linesOf is the meaning: 0 is the compulsory part, then one entry per
        // elective group in the order of req.groups, and the conditional part last. of() reads
        // them back by these positions, so the three steps below must keep their order.
        m_linesOf << out;
    };
    linesListed(req.compulsory);
    for (const ElectiveGroup &g : req.groups)
        linesListed(g.courses);
    linesListed(req.conditional);
}

// m_earned is a buffer of the object that each call overwrites in full, although the method is
// const. Calls on one object must therefore not run at the same time.
void EarnedCredits::of(const grades::StudentRecord &rec, float &compulsory, QVector<float> &groups, float &conditional) const
{
    // A number means the same course only within one numbering; a record with another one is
    // looked up by course code instead.
    const bool byNumber = m_numbering && rec.codes == m_numbering;
    for (int i = 0; i < int(m_req.lines.size()); ++i) {
        const int k = byNumber ? rec.courseOfCode(m_lineCode.at(i)) : rec.course(m_req.lines.at(i).maHP);
        // A result with loai 1 earns the credits whatever its grade. Otherwise the grade is
        // rounded to one decimal before the comparison: with a pass mark of 5.5, 5.46 becomes 5.5
        // and passes, while 5.44 becomes 5.4 and does not. A missing grade earns nothing.
        const grades::Result *r = rec.resultAt(k);
        // round1 is the value of the grade's one-decimal text, without the text.
        m_earned[i] = r && (r->loai == 1 || (modDiem::hasGrade(r->dhp) && modDiem::round1(r->dhp) >= m_req.passMark));
    }
    const auto sum = [&](int part) {
        float out = 0;
        for (int i : m_linesOf.at(part))
            if (m_earned.at(i))
                out += m_req.lines.at(i).credits;
        return out;
    };
    compulsory = sum(0);
    groups.clear();
    for (int g = 0; g < int(m_req.groups.size()); ++g)
        groups << sum(1 + g);
    // The conditional part is the last entry, whatever the number of groups: with two groups the
    // entries are 0 to 3 and this reads entry 3.
    conditional = sum(int(m_linesOf.size()) - 1);
}

namespace {

// The listed courses of a record in the order of their upper-case codes,
// each as one of its rows spells it.
QStringList inCodeOrder(QVector<std::pair<QString, QString>> &keyed)
{
    // The caller's vector is sorted in place, by the upper-case key alone, so the spelling
    // returned has no influence on the order.
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    out.reserve(keyed.size());
    for (const auto &k : std::as_const(keyed))
        out << k.second;
    return out;
}

} // namespace

// Courses whose first term's best enrolment has a final grade and either that
// grade or its first attempt (an empty one counting as 0) is below the pass mark.
// Each enrolled course is walked through its rows by number, not by its code.
QStringList retakesOf(const grades::StudentRecord &rec, float passMark)
{
    QVector<std::pair<QString, QString>> out; // upper-case code, the course as its last row spells it
    for (const grades::RecordCourse &c : rec.courses) {
        if (c.enrolmentCount == 0)
            continue;
        // The first pass finds the earliest term by comparing the term codes as text, and
        // remembers the last row for its spelling of the course. Rows without a term are passed
        // over here, so a course with no term at all is left out below.
        QString first;
        const grades::Enrolment *last = nullptr;
        for (int i = c.firstEnrolment; i < c.firstEnrolment + c.enrolmentCount; ++i) {
            const grades::Enrolment &e = rec.enrolments.at(rec.enrolmentRows.at(i));
            last = &e;
            if (!e.maHK.isEmpty() && (first.isEmpty() || QString::compare(e.maHK, first, Qt::CaseInsensitive) < 0))
                first = e.maHK;
        }
        if (first.isEmpty())
            continue;
        // The second pass looks just at the enrolments of that first term and keeps the better
        // one, as there may be several. Later terms have no say in whether the course is a retake.
        const grades::Enrolment *best = nullptr;
        for (int i = c.firstEnrolment; i < c.firstEnrolment + c.enrolmentCount; ++i) {
            const grades::Enrolment &e = rec.enrolments.at(rec.enrolmentRows.at(i));
            if (sameText(e.maHK, first) && (!best || grades::betterAttempt(e, *best)))
                best = &e;
        }
        // Without a final grade in the first term the course is not counted, even if a later term
        // has one.
        if (!best || !modDiem::hasGrade(best->dhp))
            continue;
        // With a pass mark of 5.5, a first attempt of 4.0 followed by a final grade of 7.0 still
        // makes a retake, because 4.0 is below the mark. With 6.0 and 7.0 the course is not
        // listed.
        const float firstValue = modDiem::hasGrade(best->dhp1) ? modDiem::round1(best->dhp1) : 0.0f;
        if (modDiem::round1(best->dhp) < passMark || firstValue < passMark)
            out.append({rec.codes->codes.at(c.code).toUpper(), last->maHP});
    }
    return inCodeOrder(out);
}

// Courses taken in more than one section that are not retakes.
QStringList improvementsOf(const grades::StudentRecord &rec, const QStringList &retakes)
{
    // The retakes have to be worked out first and passed in. Taking them out here keeps a course
    // from being counted both as a retake and as an improvement.
    const QSet<QString> retaken = upperSet(retakes);
    QVector<std::pair<QString, QString>> out; // upper-case code, the course as its first row spells it
    for (const grades::RecordCourse &c : rec.courses) {
        // Enrolments are counted, not terms, so two enrolments in one term are enough.
        if (c.enrolmentCount < 2)
            continue;
        const QString key = rec.codes->codes.at(c.code).toUpper();
        if (!retaken.contains(key))
            out.append({key, rec.enrolments.at(rec.enrolmentRows.at(c.firstEnrolment)).maHP});
    }
    return inCodeOrder(out);
}

// Credits and "short name (credits)" texts of the curriculum rows of the listed courses.
void creditsAndNames(const Requirements &req, const QStringList &courses, float &credits, QString &names)
{
    // Both results are reset before the early return, so an empty list yields 0 and an empty text
    // instead of the values of an earlier call.
    credits = 0;
    names.clear();
    if (courses.isEmpty())
        return;
    const QSet<QString> listed = upperSet(courses);
    QStringList parts;
    // The walk goes over the curriculum lines, so the names follow the curriculum's order and a
    // course outside it adds neither credits nor a name. A line of 3 credits with the short name
    // "ABC" gives "ABC (3)".
    for (const CurriculumLine &l : req.lines) {
        if (!listed.contains(l.maHP.toUpper()))
            continue;
        credits += l.credits;
        parts << l.viettat + QStringLiteral(" (") + singleText(l.credits) + QLatin1Char(')');
    }
    names = parts.join(QStringLiteral(", "));
}

// The count and the text answer different questions. The count takes in every measure marked for
// graduation, expired or not, and goes into the classification; the text lists those still in
// force and blocks the verdict. A single measure that ended yesterday gives a count of 1 and an
// empty text.
QString disciplinesInForce(const grades::StudentRecord &rec, const QDate &today, int &count)
{
    count = 0;
    QStringList active;
    for (const grades::Discipline &d : rec.discipline) {
        if (!d.graduation)
            continue;
        ++count;
        // A measure is in force through its last day.
        if (d.until.isValid() && d.until >= today)
            active << d.kind + QStringLiteral(": ") + d.reason + QStringLiteral(" (") + d.until.toString(QStringLiteral("dd/MM/yyyy"))
                          + QLatin1Char(')');
    }
    return active.join(QStringLiteral(", "));
}

namespace {

// A null that still carries the type double; the refresh uses it as the conduct value of a student
// without any score.
QVariant nullDouble()
{
    return QVariant(QMetaType(QMetaType::Double));
}

// Values are compared as float, so digits beyond single precision do not make a figure look
// changed. Null equals null but differs from 0, so a figure that appears or disappears is written.
bool sameStored(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return float(a.toDouble()) == float(b.toDouble());
}

// One student as read from the database. The figures stay QVariant so that null remains apart from
// 0, and a refresh replaces them with the values it has just written.
struct StoredRow {
    persons::Identity person;
    QString maSV, maso, holot, ten;
    QDate ngaysinh;
    QVariant dtbtl, dtbtlBon, sotinchiTL, diemRLTL, totnghiep, tinhtrang;
    QString maHKTN, ghichu;
};

} // namespace


// "A.MaSV LIKE ?" for the codes that begin with a class code, its pattern
// appended. SQLite's own LIKE (Unicode case folding) reads every student; a
// range over the code's index, which every such code lies in, comes first.
QString codesOfClass(const QString &maL, db::Params &p)
{
    QString sql = db::dialect::likeLiteral(QStringLiteral("A.MaSV"));
    p << db::dialect::likePrefix(maL);
    // An empty class code also counts as not ASCII here, so it gets the LIKE without a range.
    bool ascii = !maL.isEmpty();
    for (const QChar ch : maL)
        ascii = ascii && ch.unicode() < 128;
    // The range is right just where the database orders text by its bytes; under another collation
    // the bounds could cut off codes of the class, so the LIKE then stands alone.
    if (ascii && db::dialect::bytewiseOrder(gConnection)) {
        // The range finds the class's codes through the index; the LIKE keeps exactly them.
        sql = QStringLiteral("A.MaSV >= ? AND A.MaSV < ? AND ") + sql;
        // Both bounds go in before the pattern, which is last in the list. For the class "AB" the
        // end of the list grows from pattern to "AB", pattern and then to "AB", upper bound,
        // pattern, which is the order of the question marks in the text.
        p.insert(p.size() - 1, maL);
        // The upper bound is the class code followed by a very high character, so the codes that
        // continue the class code with ordinary characters sort below it.
        p.insert(p.size() - 1, gConnection.isSQLite() ? maL + QChar(0xFFFF) : maL + QString::fromUcs4(U"\U0010FFFF"));
    }
    return sql;
}


// Seven significant digits without trailing zeros: 3.0 gives "3" and 2.5 gives "2.5". The digits a
// float picks up when it is widened to double stay hidden.
QString singleText(float value)
{
    return QString::number(double(value), 'g', 7);
}

// Gives the first such group in code order. An empty result means that every group has its rule
// row; it cannot be a group's own code, since loadRequirements does not collect empty codes.
QString Requirements::groupWithoutRule() const
{
    for (const ElectiveGroup &g : groups)
        if (!g.hasRule)
            return g.code;
    return {};
}

// Credits are summed over lines, not over the given codes: a code without a line adds nothing, and
// one that stands on two lines adds both.
float Requirements::creditsOf(const QStringList &courses) const
{
    const QSet<QString> listed = upperSet(courses);
    float sum = 0;
    for (const CurriculumLine &l : lines)
        if (listed.contains(l.maHP.toUpper()))
            sum += l.credits;
    return sum;
}

// The steps build on each other: the lines give the categories and group codes, the groups take
// their rules and courses, the columns need the index of each group, and the totals come last.
Requirements loadRequirements(const QString &maL, const QString &maCNG)
{
    Requirements req;
    req.maL = maL;
    req.maCNG = maCNG;
    req.passMark = modGlobal::GetDiemDat(maL.left(1));
    req.passLetter = modGlobal::GetDiemChuDat(maL.left(1));
    // The left join keeps curriculum rows whose course is not in Hocphan. They stay in req.lines
    // with inCatalogue false, but on their own enter no category and get no column.
    gConnection.forEach(QStringLiteral("SELECT A.MaHP, A.MaCN, A.Sotinchi, A.Dieukien, A.MaNHPTC, B.Viettat, B.MaHP "
                                       "FROM CTDTLop A LEFT JOIN Hocphan B ON A.MaHP = B.MaHP "
                                       "WHERE A.MaL = ? AND (A.MaCN = ? OR A.MaCN = ?) ORDER BY A.MaCN, A.ID, A.MaHP"),
                        {maL, kCommonPart, maCNG}, [&](const QSqlQuery &q) {
                            CurriculumLine l;
                            l.maHP = readText(q, 0);
                            l.maCN = readText(q, 1);
                            l.credits = q.value(2).isNull() ? 0.0f : float(q.value(2).toDouble());
                            // A null becomes -1, which is neither 0 nor 1, so such a line counts
                            // neither as compulsory or elective nor as conditional.
                            l.dieukien = q.value(3).isNull() ? -1 : q.value(3).toInt();
                            l.group = readText(q, 4);
                            l.viettat = readText(q, 5);
                            l.inCatalogue = !q.value(6).isNull();
                            req.lines << l;
                        });

    QStringList groupCodes;
    for (const CurriculumLine &l : std::as_const(req.lines)) {
        // A line with dieukien 1 is conditional even when it names a group; a line with dieukien 0
        // and a group is left for the group step. The group code is collected in either case.
        if (l.inCatalogue && l.dieukien == 0 && l.group.isEmpty())
            req.compulsory << l.maHP;
        else if (l.inCatalogue && l.dieukien == 1)
            req.conditional << l.maHP;
        if (!l.group.isEmpty() && !groupCodes.contains(l.group, Qt::CaseInsensitive))
            groupCodes << l.group;
    }
    // This order fixes the index of each group, and with it the group number that verdictOf shows
    // and the order of the credits in StudentReview::groups.
    std::sort(groupCodes.begin(), groupCodes.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });

    // Rule rows are joined by group code, never by position.
    struct RuleRow {
        float toChoose = 0;
        QString rule, name;
    };
    QHash<QString, RuleRow> rules;
    gConnection.forEach(QStringLiteral("SELECT A.MaNHPTC, A.SoTCchon, A.Dieukienchon, B.NhomHPTC FROM NhomHPTCLop A "
                                       "LEFT JOIN NhomHPTC B ON A.MaNHPTC = B.MaNHPTC WHERE A.MaL = ?"),
                        {maL}, [&](const QSqlQuery &q) {
                            rules.insert(readText(q, 0).toUpper(),
                                         RuleRow{q.value(1).isNull() ? 0.0f : float(q.value(1).toDouble()),
                                                 readText(q, 2).trimmed(), readText(q, 3)});
                        });
    for (const QString &code : std::as_const(groupCodes)) {
        ElectiveGroup g;
        g.code = code;
        const auto it = rules.constFind(code.toUpper());
        // A group without a rule row is kept with a quota of 0 and an empty rule; groupWithoutRule
        // lets the caller notice it.
        g.hasRule = it != rules.constEnd();
        if (g.hasRule) {
            g.toChoose = it->toChoose;
            g.rule = it->rule;
            g.shortName = it->name;
        }
        if (g.shortName.isEmpty())
            g.shortName = code;
        for (const CurriculumLine &l : std::as_const(req.lines))
            if (l.inCatalogue && l.dieukien == 0 && sameText(l.group, code))
                g.courses << l.maHP;
        req.groups << g;
        // A group adds its quota, not the credits of all its courses: three courses of 3 credits
        // with 6 to choose add 6, not 9.
        req.groupCredits += g.toChoose;
    }

    const auto column = [&](const CurriculumLine &l, Category c, int group) {
        req.columns << CourseColumn{l.maHP, l.viettat + QStringLiteral(" (") + singleText(l.credits) + QLatin1Char(')'), c, group};
    };
    // The columns run through the compulsory courses, then the groups in order, then the
    // conditional ones; within a part the order of the curriculum lines is kept.
    for (const CurriculumLine &l : std::as_const(req.lines))
        if (l.inCatalogue && l.dieukien == 0 && l.group.isEmpty())
            column(l, Category::Compulsory, -1);
    for (int i = 0; i < int(req.groups.size()); ++i)
        for (const CurriculumLine &l : std::as_const(req.lines))
            if (l.inCatalogue && l.dieukien == 0 && sameText(l.group, req.groups.at(i).code))
                column(l, Category::Group, i);
    for (const CurriculumLine &l : std::as_const(req.lines))
        if (l.inCatalogue && l.dieukien == 1)
            column(l, Category::Conditional, -1);

    req.requiredCompulsory = req.creditsOf(req.compulsory);
    req.requiredConditional = req.creditsOf(req.conditional);
    // The credits a student needs in all, for example 100 compulsory, 12 elective and 8
    // conditional make 120. retakeShare divides by this sum.
    req.total = req.groupCredits + req.requiredCompulsory + req.requiredConditional;
    return req;
}

float retakeShare(const Requirements &req, float retakeCredits)
{
    // A class without curriculum prescribes nothing: no share rather than a division by zero.
    if (req.total == 0.0f)
        return 0.0f;
    // A percentage: 6 retaken credits out of 120 give 5.
    return retakeCredits * 100.0f / req.total;
}

// The first unmet rule ends the check, so the order of the tests decides which reason is shown
// when several apply. The review passed in must already have its credits, average, conduct and
// discipline filled in.
QString verdictOf(const Requirements &req, const StudentReview &s)
{
    if (s.compulsory < req.requiredCompulsory)
        return QStringLiteral("Số TCTL bắt buộc < ") + singleText(req.requiredCompulsory);
    for (int i = 0; i < int(req.groups.size()); ++i) {
        const ElectiveGroup &g = req.groups.at(i);
        // A group for which the review holds no credits counts as 0 credits earned.
        const float got = i < int(s.groups.size()) ? s.groups.at(i) : 0.0f;
        const QString head = QStringLiteral("Số TCTL tự chọn nhóm ") + QString::number(i + 1);
        // "=" and ">=" alike are met once the passed credits reach the quota.
        if ((g.rule == QLatin1String("=") || g.rule == QLatin1String(">=")) && got < g.toChoose)
            return head + QStringLiteral(" < ") + singleText(g.toChoose);
    }
    if (s.conditional < req.requiredConditional)
        return QStringLiteral("Số TCTL điều kiện < ") + singleText(req.requiredConditional);
    // This test uses gpaBon whatever scale is shown or used for the classification. A missing
    // average was turned into 0 by reviewClass, so it fails here.
    if (s.gpaBon < 2.0f)
        return QStringLiteral("ĐTB TL < 2.00");
    // The value -1 stands for no conduct score and skips the test; 50 itself passes.
    if (s.conduct != -1.0f && s.conduct < 50.0f)
        return QStringLiteral("Điểm RL < 50");
    if (!s.discipline.isEmpty())
        return QStringLiteral("Đang bị kỷ luật");
    return {};
}

// Without refresh this reads and computes alone; with it, the stored averages, credits and conduct
// scores are brought up to date first. Either way the rows in memory are the source of every
// review below.
QVector<StudentReview> reviewClass(const Requirements &req, const QList<int> &statuses, const ReviewOptions &o)
{
    // The students: codes that begin with the class code, in the chosen specialisation.
    db::Params p;
    // Values go into p in the order of the conditions in the SQL text: class, specialisation,
    // statuses. The locking query and the lookup of the grades below use the same list, so a new
    // condition has to be added to both texts at the same place.
    const QString ofClass = codesOfClass(req.maL, p);
    // Without a chosen specialisation the review covers the students who have none, not all
    // students of the class.
    QString cn = QStringLiteral("A.MaCNG IS NULL");
    if (!req.maCNG.isEmpty()) {
        cn = QStringLiteral("A.MaCNG = ?");
        p << req.maCNG;
    }
    QStringList marks;
    for (int s : statuses) {
        marks << QStringLiteral("?");
        p << s;
    }
    // With no status chosen the condition is false for every row, since an empty IN list would not
    // be valid SQL everywhere.
    const QString status = marks.isEmpty() ? QStringLiteral("1=0") : QStringLiteral("A.Tinhtrang IN (%1)").arg(marks.join(QLatin1Char(',')));
    QVector<StoredRow> rows;
    QStringList codes;
    QHash<QString, grades::StudentRecord> records;
    // Fills rows, codes and records together; it is called directly for a plain review and from
    // the recheck for a refresh.
    const auto read = [&] {
        gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, A.DTBTL, A.DTBTLBon, A.SotinchiTL, "
                                           "A.DiemRLTL, A.Totnghiep, A.MaHKTN, A.GhichuHV, A.Tinhtrang FROM Sinhvien A JOIN Lop B ON A.MaL = B.MaL "
                                           "WHERE %1 AND %2 AND %3 ORDER BY A.MaL, A.TT, A.MaSV")
                                .arg(ofClass, cn, status),
                            p, [&](const QSqlQuery &q) {
                                StoredRow r;
                                r.maSV = readText(q, 0);
                                r.maso = readText(q, 1);
                                r.holot = readText(q, 2);
                                r.ten = readText(q, 3);
                                r.ngaysinh = db::Value(q.value(4)).toDate();
                                r.person = persons::fromQuery(q, 1, r.maSV);
                                r.dtbtl = q.value(5);
                                r.dtbtlBon = q.value(6);
                                r.sotinchiTL = q.value(7);
                                r.diemRLTL = q.value(8);
                                r.totnghiep = q.value(9);
                                r.maHKTN = readText(q, 10);
                                r.ghichu = readText(q, 11);
                                r.tinhtrang = q.value(12);
                                rows << r;
                            });
        if (rows.isEmpty())
            return;
        for (const StoredRow &r : std::as_const(rows))
            codes << r.maSV;
        for (grades::StudentRecord &r :
             grades::loadStudents(codes, grades::Curriculum | grades::Enrolments | grades::Results | grades::Disciplines | grades::FeesDue))
            records.insert(r.maSV.toUpper(), std::move(r));
    };
    // A refresh reads and stores the students' figures while their rows and
    // the sections of their grades are held: a grade save or a review of
    // another workstation acts before or after it.
    if (!o.refresh) {
        read();
    } else {
        QHash<QString, QVariant> conduct;
        const auto recheck = [&] {
            read();
            if (rows.isEmpty())
                return;
            // The latest conduct score of each student's years.
            db::Params cp;
            const QString in = db::codelist::in(gConnection, QStringLiteral("MaSV"), codes, cp);
            // The years come in descending order and just the first row of a student is kept, so a
            // score of 80 for the latest year wins over 70 for the one before. Years without a
            // score are left out by the query and cannot hide an older score.
            gConnection.forEach(QStringLiteral("SELECT MaSV, DiemRLTL FROM TongketNH WHERE %1 AND DiemRLTL IS NOT NULL "
                                               "ORDER BY MaSV, MaNH DESC")
                                    .arg(in),
                                cp, [&](const QSqlQuery &q) {
                                    const QString key = q.value(0).toString().toUpper();
                                    if (!conduct.contains(key))
                                        conduct.insert(key, db::numberText(double(float(q.value(1).toDouble()))).toDouble());
                                });
        };
        // The same joins and conditions as in the read above, so the rows held are those that are
        // reviewed.
        const QString students = QStringLiteral("SELECT A.MaSV FROM Sinhvien A JOIN Lop B ON A.MaL = B.MaL WHERE %1 AND %2 AND %3")
                                     .arg(ofClass, cn, status);
        const db::WritePlan plan{
            QStringLiteral("graduation review figures"), {{QStringLiteral("Sinhvien"), students, p}}, {db::gradesOf(gConnection, students, p)}, {}};
        db::lockedWrite(gConnection, plan, recheck, [&] {
            // The changed figures are written together, in one statement.
            db::RowUpdate update(gConnection, QStringLiteral("Sinhvien"), {QStringLiteral("MaSV")},
                                 {{QStringLiteral("DTBTLBon"), db::ColumnType::Real},
                                  {QStringLiteral("DTBTL"), db::ColumnType::Real},
                                  {QStringLiteral("SotinchiTL"), db::ColumnType::Real},
                                  {QStringLiteral("DiemRLTL"), db::ColumnType::Real}});
            for (StoredRow &r : rows) {
                // A student without a loaded record gets an empty one through this operator, so
                // the loops need no separate case for him.
                const grades::StudentRecord &rec = records[r.maSV.toUpper()];
                const grades::Figure bon = grades::wholeCourse(rec, grades::GradeColumn::DHPBon);
                const QVariant newBon = grades::averageValue(bon.value);
                const QVariant credits = grades::creditsValue(bon.credits);
                QVariant newTen = r.dtbtl;
                // DTBTL is computed anew just when displayScale is empty; otherwise the stored
                // value is carried through and written back unchanged with the others.
                if (o.displayScale.isEmpty())
                    newTen = grades::averageValue(grades::wholeCourse(rec, grades::GradeColumn::DHP).value);
                const QVariant rl = conduct.value(r.maSV.toUpper(), nullDouble());
                // A student whose four figures all match is left out of the update, so repeating a
                // refresh does not rewrite unchanged rows.
                if (sameStored(newBon, r.dtbtlBon) && sameStored(newTen, r.dtbtl) && sameStored(credits, r.sotinchiTL)
                    && sameStored(rl, r.diemRLTL))
                    continue;
                update.add({r.maSV}, {newBon, newTen, credits, rl});
                // The row in memory takes over what was queued for writing, because the reviews
                // below read their averages, credits and conduct from it.
                r.dtbtlBon = newBon;
                r.dtbtl = newTen;
                r.sotinchiTL = credits;
                r.diemRLTL = rl;
            }
            update.flush();
        });
    }
    QVector<StudentReview> out;
    if (rows.isEmpty())
        return out;

    // What each owes: the tuition due of the enrolments just read, less what
    // he paid; an amount due with a fraction (older data) is left to the
    // fees' own sums, which round the total.
    QHash<QString, qint64> owed;
    // The first fractional due ends the loop and makes the sums gathered so far useless; the other
    // branch clears them before it fills the map again.
    bool wholeDues = true;
    for (auto it = records.cbegin(); it != records.cend() && wholeDues; ++it) {
        qint64 due = 0;
        for (const grades::Enrolment &e : it->enrolments) {
            due += e.due;
            wholeDues = wholeDues && e.dueWhole;
        }
        owed.insert(it.key(), due);
    }
    if (wholeDues) {
        const QMap<QString, qint64> paid = modHocphi::TongDanopHocphiDS(codes);
        // Dues of 5,000,000 with 3,000,000 paid leave 2,000,000. A payer without an entry starts
        // from 0, and someone who paid more than was due gets a negative amount.
        for (auto it = paid.cbegin(); it != paid.cend(); ++it)
            owed[it.key()] -= it.value();
    } else {
        owed.clear();
        const QMap<QString, qint64> sums = modHocphi::TongConthieuDS(codes);
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            owed.insert(it.key(), it.value());
    }
    const bool tenPoint = o.displayScale.isEmpty();
    // The records read together share one numbering of the courses: each
    // curriculum line and column is looked up by its code once per review,
    // then by number in every student's record.
    const std::shared_ptr<const grades::CourseCodes> numbering = sharedNumbering(records);
    const auto numberOf = [&](const QString &maHP) { return numbering ? numbering->number(maHP) : -1; };
    QVector<int> columnCode;
    for (const CourseColumn &c : req.columns)
        columnCode << numberOf(c.maHP);
    const EarnedCredits earned(req, numbering);
    for (const StoredRow &r : std::as_const(rows)) {
        const grades::StudentRecord &rec = records[r.maSV.toUpper()];
        // A record without courses has nothing to be found under any number, so it can take the
        // quick path even if its numbering differs.
        const bool byNumber = rec.codes == numbering || rec.courses.isEmpty();
        StudentReview s;
        s.maSV = r.maSV;
        s.maso = r.maso;
        s.holot = r.holot;
        s.ten = r.ten;
        s.ngaysinh = r.ngaysinh;
        s.person = r.person;
        s.grades.reserve(req.columns.size());
        s.states.reserve(req.columns.size());
        for (int j = 0; j < int(req.columns.size()); ++j) {
            const CourseColumn &c = req.columns.at(j);
            const int k = byNumber ? rec.courseOfCode(columnCode.at(j)) : rec.course(c.maHP);
            const grades::Result *res = rec.resultAt(k);
            QString g;
            if (res)
                g = res->loai == 1 ? QStringLiteral("M") : modDiem::gradeText(tenPoint ? res->dhp : res->dhpBon);
            // Standing outside the curriculum takes precedence over a failed grade, and a course
            // without a result stays plain. Failure is judged by the letter grade here, while the
            // earned credits go by the rounded ten-point grade.
            CellState st = CellState::Plain;
            if (k < 0 || rec.courses.at(k).curriculum < 0)
                st = CellState::OutsideCurriculum;
            else if (res && res->loai != 1 && !modDiem::letterPasses(res->dhpChu, req.passLetter))
                st = CellState::Failed;
            s.grades << g;
            s.states << st;
        }
        const QVariant shown = tenPoint ? r.dtbtl : r.dtbtlBon;
        s.gpaShown = shown;
        s.creditsTL = r.sotinchiTL;
        // The scale of the classification is chosen apart from the one shown, so gpaClass and
        // gpaShown can come from different columns.
        const QVariant classGpa = o.classificationScale.isEmpty() ? r.dtbtl : r.dtbtlBon;
        s.gpaClass = classGpa.isNull() ? 0.0f : float(classGpa.toDouble());
        s.gpaBon = r.dtbtlBon.isNull() ? 0.0f : float(r.dtbtlBon.toDouble());
        // The order from here on matters: the improvements need the retakes, the verdict reads the
        // fields filled before it, and the classification needs an empty verdict together with the
        // retake credits and the discipline count.
        earned.of(rec, s.compulsory, s.groups, s.conditional);
        s.retakes = retakesOf(rec, req.passMark);
        creditsAndNames(req, s.retakes, s.retakeCredits, s.retakeNames);
        s.improvements = improvementsOf(rec, s.retakes);
        creditsAndNames(req, s.improvements, s.improvementCredits, s.improvementNames);
        s.conduct = r.diemRLTL.isNull() ? -1.0f : float(r.diemRLTL.toDouble());
        s.discipline = disciplinesInForce(rec, o.today, s.disciplineCount);
        s.owed = owed.value(r.maSV.toUpper(), 0);
        s.verdict = verdictOf(req, s);
        if (s.verdict.isEmpty())
            s.classification = modDiem::XeploaiTN(s.gpaClass, o.classificationScale, retakeShare(req, s.retakeCredits),
                                                  s.disciplineCount);
        // These are the decisions already stored for the student; the verdict just computed does
        // not change them.
        s.totnghiep = r.totnghiep;
        s.tinhtrang = r.tinhtrang;
        s.maHKTN = r.maHKTN;
        s.ghichu = r.ghichu;
        out << s;
    }
    return out;
}

// Besides returning the condition it appends its values to p, so it must be called when the
// parameters of everything before it in the SQL text are already in the list.
QString statusCondition(const QList<int> &statuses, db::Params &p)
{
    QStringList marks;
    for (int s : statuses) {
        marks << QStringLiteral("?");
        p << s;
    }
    return marks.isEmpty() ? QStringLiteral("1=0") : QStringLiteral("A.Tinhtrang IN (%1)").arg(marks.join(QLatin1Char(',')));
}

namespace {

// The leading number of a cell's text, as the grid reads it; 0 when none.
float leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    int end = 0;
    while (end < t.size() && (t.at(end).isDigit() || t.at(end) == QLatin1Char('.') || (end == 0 && t.at(end) == QLatin1Char('-'))))
        ++end;
    return t.left(end).toFloat();
}

} // namespace

QVector<MasterReview> reviewMasters(const QString &maL, const QList<int> &statuses)
{
    // The thesis course goes in first because its question mark stands in the join, ahead of the
    // class and status conditions.
    db::Params p{kMaHPLuanvan};
    const QString ofClass = codesOfClass(maL, p);
    const QString status = statusCondition(statuses, p);
    QVector<MasterReview> out;
    // The course is tested in the join condition and not in WHERE, so students without a thesis
    // result stay in the list.
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, A.TenDetai, A.BaoveLV, K.Loai, K.DHP, "
                                       "K.MaSV, A.Totnghiep, A.MaHKTN, A.GhichuHV, A.Tinhtrang FROM Sinhvien A "
                                       "LEFT JOIN Ketqua K ON K.MaSV = A.MaSV AND K.MaHP = ? WHERE %1 AND %2 ORDER BY A.TT, A.MaSV")
                            .arg(ofClass, status),
                        p, [&](const QSqlQuery &q) {
                            MasterReview m;
                            m.maSV = readText(q, 0);
                            m.maso = readText(q, 1);
                            m.holot = readText(q, 2);
                            m.ten = readText(q, 3);
                            m.ngaysinh = db::Value(q.value(4)).toDate();
                            m.person = persons::fromQuery(q, 1, m.maSV);
                            m.tenDetai = readText(q, 5);
                            m.baoveLV = q.value(6);
                            // K.MaSV is null just when no result row was joined, and the grade
                            // text then stays empty. A row without a grade is a different case and
                            // goes through gradeText with kNoGrade.
                            if (!q.value(9).isNull())
                                m.thesisGrade = q.value(7).toInt() == 1 ? QStringLiteral("M")
                                                                        : modDiem::gradeText(q.value(8).isNull() ? modDiem::kNoGrade
                                                                                                                 : float(q.value(8).toDouble()));
                            m.totnghiep = q.value(10);
                            m.maHKTN = readText(q, 11);
                            m.ghichu = readText(q, 12);
                            m.tinhtrang = q.value(13);
                            out << m;
                        });
    return out;
}

// Works on cell texts, and both conditions must hold. With a bound of 5.5, "1" and "5.5" graduate,
// "1" and "5.4" do not; an empty admission reads as 0 and fails whatever the grade.
bool masterGraduates(const QString &admitted, const QString &thesisGrade, float bound)
{
    return leadingNumber(admitted) == 1.0f && leadingNumber(thesisGrade) >= bound;
}

// All or nothing: one student who differs from what the list showed raises an exception in the
// recheck, before any status is written. The recheck also sorts the students into the two lists
// that the write uses.
void setGraduatedStatus(const QVector<StatusRow> &rows, const QString &logWindow, const QString &logAction, const QString &logNote)
{
    QStringList codes;
    for (const StatusRow &r : rows)
        codes << r.maSV;
    QStringList graduated, back;
    const auto recheck = [&] {
        // The right may have been taken since the window was opened.
        modDeclares::RequireRight({QStringLiteral("QL_HS_SV_BL")});
        QHash<QString, std::pair<QVariant, QVariant>> stored;
        db::Params p;
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaSV"), codes, p);
        gConnection.forEach(QStringLiteral("SELECT MaSV, Totnghiep, Tinhtrang FROM Sinhvien WHERE %1").arg(in), p,
                            [&](const QSqlQuery &q) { stored.insert(q.value(0).toString().toUpper(), {q.value(1), q.value(2)}); });
        // A status as the list read it: Null apart from every number.
        const auto same = [](const QVariant &a, const QVariant &b) {
            const db::Value x(a), y(b);
            return x.isNull() == y.isNull() && (x.isNull() || x.toInt() == y.toInt());
        };
        // The students the list showed, not whoever holds their codes now.
        QVector<persons::Identity> shown;
        for (const StatusRow &r : rows)
            shown << r.person;
        for (int i : persons::notAsLoaded(gConnection, persons::Kind::Student, shown))
            throw recordsave::Stale(recordsave::Stale::Changed, rows.at(i).maSV, persons::columnNames());
        for (const StatusRow &r : rows) {
            const auto it = stored.constFind(r.maSV.toUpper());
            if (it == stored.constEnd())
                throw recordsave::Stale(recordsave::Stale::Deleted, r.maSV);
            const db::Value tick(it->first);
            // The tick is compared with the stored one, so a tick that is set in the list but not
            // yet saved also ends here as changed. A null tick counts as not graduating.
            if ((!tick.isNull() && tick.toInt() != 0) != r.graduates || !same(it->second, r.tinhtrang))
                throw recordsave::Stale(recordsave::Stale::Changed, r.maSV);
            // A null status becomes -1, so it differs from 3 and a graduating student without a
            // status is still updated.
            const int status = db::Value(r.tinhtrang).isNull() ? -1 : db::Value(r.tinhtrang).toInt();
            // Just the students whose status has to change are collected: a graduate with status 1
            // is set to 3, a student with status 3 who no longer graduates goes back to 0, and a
            // graduate already at 3 is left alone.
            if (r.graduates && status != 3)
                graduated << r.maSV;
            else if (!r.graduates && status == 3)
                back << r.maSV;
        }
    };
    // Every student is held and as the list showed him before anything is written.
    const db::WritePlan plan{QStringLiteral("graduated status"), {{QStringLiteral("Sinhvien"), codes}}, {}, {}};
    db::lockedWrite(gConnection, plan, recheck, [&] {
        for (const auto &[status, students] : {std::pair{3, graduated}, std::pair{0, back}}) {
            if (students.isEmpty())
                continue;
            // The new status is the first parameter, since SET comes before the codes in the
            // statement; the list of codes appends its own values after it.
            db::Params w{status};
            const QString of = db::codelist::in(gConnection, QStringLiteral("MaSV"), students, w);
            gConnection.exec(QStringLiteral("UPDATE Sinhvien SET Tinhtrang = ? WHERE %1").arg(of), w);
        }
        // A change of status is recorded like every other change of the records.
        modHethong::GhiNhatky(logWindow, logAction, logNote);
    });
}

} // namespace graduation
