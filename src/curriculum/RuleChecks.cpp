/*
 * Decides whether a student may take a course in a term, and whether a registration can be
 * cancelled without breaking another course's parallel rule. Constraint texts are parsed into
 * groups: every group must be met, and one suitable course meets a group. The functions on a
 * StudentRecord explain a failure in a message, while KiemtraTheoSo reaches the same verdicts by
 * course number with cached answers and needs chon before any question. The overloads that take a
 * student code load one record and pass it on. A change to a rule has to be made both in runRule
 * and in KiemtraTheoSo::ok.
 */
#include "curriculum/RuleChecks.h"

#include "curriculum/modRangbuoc.h"
#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/modGlobal.h"

namespace {

using grades::StudentRecord;

const QString kCRLF = QStringLiteral("\r\n");

// Key of nhomHP and quota. Both parts are upper-cased, so lookups ignore case, and both filling
// and reading must go through here.
QString ruleKey(const QString &a, const QString &b)
{
    return a.toUpper() + QLatin1Char('|') + b.toUpper();
}

bool ruleSame(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// KiemtraTheoSo numbers the same kinds 0, 1 and 2 in this order, without using the enum.
enum class RuleKind { Tienquyet, Hoctruoc, Songhanh };

// The reference points into the row and is good for as long as the row lives.
const QString &ruleText(const grades::CurriculumRow &row, RuleKind kind)
{
    switch (kind) {
    case RuleKind::Tienquyet:
        return row.tienquyet;
    case RuleKind::Hoctruoc:
        return row.hoctruoc;
    case RuleKind::Songhanh:
        break;
    }
    return row.songhanh;
}

QString ruleHeading(RuleKind kind)
{
    switch (kind) {
    case RuleKind::Tienquyet:
        return QStringLiteral("Học phần tiên quyết không thỏa mãn:");
    case RuleKind::Hoctruoc:
        return QStringLiteral("Học phần học trước không thỏa mãn:");
    case RuleKind::Songhanh:
        break;
    }
    return QStringLiteral("Học phần song hành không thỏa mãn:");
}

// The best grade of a course up to a term as the grade lookup gives it: "0.0", "M" or "".
QString ruleGrade(const StudentRecord &s, const QString &maHP, const QString &bound)
{
    return grades::bestUpTo(s, maHP, bound, grades::GradeColumn::DHP);
}

// Groups are examined in order; the first group none of whose courses passes
// answers the heading and one line per course of that group.
QString runRule(const StudentRecord &s, const modCTDT::DuLieuKiemtra &d, const QString &maHP, const QString &maHK,
                RuleKind kind)
{
    // A course outside the student's curriculum has no constraint text and therefore passes.
    const grades::CurriculumRow *row = s.curriculumRow(maHP);
    if (!row)
        return {};
    const modRangbuoc::Rangbuoc groups = modRangbuoc::Doc(ruleText(*row, kind));
    if (groups.isEmpty())
        return {};
    // Grades count up to the term before maHK, so a result from the term being registered does not
    // help.
    const QString bound = modDiem::HockyTruoc(maHK);
    const float pass = modGlobal::GetDiemDat(s.level());
    for (const modRangbuoc::Nhom &group : groups) {
        // Started afresh for each group, so the answer lists the courses of the failing group
        // alone.
        QString message = ruleHeading(kind);
        bool met = false;
        for (const QString &code : group) {
            const QString g = ruleGrade(s, code, bound);
            bool ok = false;
            switch (kind) {
            case RuleKind::Tienquyet:
                // "M" carries no number and passes by itself. An empty grade converts to 0 and
                // fails against a pass mark above 0.
                ok = g == QLatin1String("M") || g.toFloat() >= pass;
                break;
            case RuleKind::Hoctruoc:
                // Having a grade is enough here, even a failing one: "0.0" meets this rule but not
                // the prerequisite.
                ok = !g.isEmpty();
                break;
            case RuleKind::Songhanh:
                // A registration in maHK itself counts, since a parallel course may be taken in
                // the same term.
                ok = !g.isEmpty() || modCTDT::DaDangkyHPDenHK(s, code, maHK);
                break;
            }
            if (ok) {
                met = true;
                continue;
            }
            message += kCRLF + d.tenHocphan(code);
            if (kind == RuleKind::Tienquyet)
                message += QStringLiteral(" (") + (g.isEmpty() ? QStringLiteral("chưa học") : g) + QLatin1Char(')');
            else if (kind == RuleKind::Hoctruoc)
                message += QStringLiteral(" (chưa học)");
        }
        if (!met)
            return message;
    }
    return {};
}

// The first eight characters of a student code are the class code, under which elective groups and
// quotas are looked up.
QString homeClass(const QString &maSV)
{
    return maSV.left(8);
}

} // namespace

namespace modCTDT {

DuLieuKiemtra DuLieuKiemtra::load(const QStringList &classes)
{
    DuLieuKiemtra d;
    gConnection.forEach(QStringLiteral("SELECT MaHP, Hocphan FROM Hocphan"), {}, [&d](const QSqlQuery &q) {
        d.tenHP.insert(q.value(0).toString().toUpper(), q.value(1).isNull() ? QString() : q.value(1).toString());
    });
    // With no classes just the course names are loaded; elective groups stay empty, and
    // KiemtraNhomTuchon then lets every course through.
    if (classes.isEmpty())
        return d;
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), classes, p);
    // A course's group is that of the class's first row of the course, whatever its part.
    gConnection.forEach(QStringLiteral("SELECT MaL, MaHP, MaNHPTC FROM CTDTLop WHERE %1 ORDER BY MaL, MaHP, MaCN").arg(in), p,
                        [&d](const QSqlQuery &q) {
                            const QString key = ruleKey(q.value(0).toString(), q.value(1).toString());
                            if (!d.nhomHP.contains(key))
                                d.nhomHP.insert(key, q.value(2).isNull() ? QString() : q.value(2).toString());
                        });
    gConnection.forEach(QStringLiteral("SELECT MaL, MaNHPTC, SoTCchon, Dieukienchon FROM NhomHPTCLop WHERE %1").arg(in), p,
                        [&d](const QSqlQuery &q) {
                            Quota quota;
                            quota.soTCchon = float(q.value(2).toDouble());
                            // Trimmed because DaDuNhomTuchon compares the condition exactly with
                            // "=" and ">=".
                            quota.dieukien = q.value(3).isNull() ? QString() : q.value(3).toString().trimmed();
                            d.quota.insert(ruleKey(q.value(0).toString(), q.value(1).toString()), quota);
                        });
    return d;
}

// An unknown code gives an empty name, which leaves a blank entry in a message.
QString DuLieuKiemtra::tenHocphan(const QString &maHP) const
{
    return tenHP.value(maHP.toUpper());
}

bool DaDangkyLHP(const StudentRecord &s, const QString &maLHP)
{
    for (const grades::Registration &r : s.registrations)
        if (ruleSame(r.maLHP, maLHP))
            return true;
    return false;
}

bool DaDangkyHPDenHK(const StudentRecord &s, const QString &maHP, const QString &maHK)
{
    // Terms are compared as text, so "131" comes before "133". A row without a term is skipped, as
    // an empty text would sort before every term and count as an early registration.
    for (const grades::Registration &r : s.registrations)
        if (ruleSame(r.maHP, maHP) && !r.maHK.isEmpty() && QString::compare(r.maHK, maHK, Qt::CaseInsensitive) <= 0)
            return true;
    return false;
}

bool DaDangkyHPTrongHK(const StudentRecord &s, const QString &maHP, const QString &maHK)
{
    for (const grades::Registration &r : s.registrations)
        if (ruleSame(r.maHP, maHP) && ruleSame(r.maHK, maHK))
            return true;
    return false;
}

bool HPThuocCTDT(const StudentRecord &s, const QString &maHP)
{
    return s.curriculumRow(maHP) != nullptr;
}

QString KiemtraTienquyet(const StudentRecord &s, const DuLieuKiemtra &d, const QString &maHP, const QString &maHK)
{
    return runRule(s, d, maHP, maHK, RuleKind::Tienquyet);
}

QString KiemtraHoctruoc(const StudentRecord &s, const DuLieuKiemtra &d, const QString &maHP, const QString &maHK)
{
    return runRule(s, d, maHP, maHK, RuleKind::Hoctruoc);
}

QString KiemtraSonghanh(const StudentRecord &s, const DuLieuKiemtra &d, const QString &maHP, const QString &maHK)
{
    return runRule(s, d, maHP, maHK, RuleKind::Songhanh);
}

bool KiemtraDieukienHP(const StudentRecord &s, const DuLieuKiemtra &d, const QString &maHP, const QString &maHK)
{
    return KiemtraTienquyet(s, d, maHP, maHK).isEmpty() && KiemtraHoctruoc(s, d, maHP, maHK).isEmpty()
           && KiemtraSonghanh(s, d, maHP, maHK).isEmpty();
}

bool KiemtraNhomTuchon(const StudentRecord &s, const DuLieuKiemtra &d, const QString &maHP, const QString &maHK)
{
    // A course missing from the class's rows and one stored without a group both give an empty
    // text here, and neither is limited.
    const QString group = d.nhomHP.value(ruleKey(homeClass(s.maSV), maHP));
    if (group.isEmpty())
        return true;
    return !DaDuNhomTuchon(s, d, group, maHK);
}

bool DaDuNhomTuchon(const StudentRecord &s, const DuLieuKiemtra &d, const QString &maNHPTC, const QString &maHK)
{
    const auto it = d.quota.constFind(ruleKey(homeClass(s.maSV), maNHPTC));
    if (it == d.quota.constEnd())
        return false;
    if (it->dieukien != QLatin1String("=") && it->dieukien != QLatin1String(">="))
        return false;
    // With a quota of 6, 5 passed credits leave the group open, while 6 or 7 fill it.
    return grades::passedInGroup(s, maNHPTC, maHK) >= it->soTCchon;
}

// Looks at the other registrations of the term whose parallel groups name maHP and asks if each
// such group still holds without the section. If B needs A or C, and neither has an earlier grade
// nor C a registration, cancelling A's section reports B.
QString KiemtraHuySonghanh(const StudentRecord &s, const DuLieuKiemtra &d, const QString &maLHP, const QString &maHP,
                           const QString &maHK)
{
    QString names;
    const QString bound = modDiem::HockyTruoc(maHK);
    for (const grades::Registration &other : s.registrations) {
        if (ruleSame(other.maLHP, maLHP) || !ruleSame(other.maHK, maHK))
            continue;
        const grades::CurriculumRow *row = s.curriculumRow(other.maHP);
        if (!row)
            continue;
        for (const modRangbuoc::Nhom &group : modRangbuoc::Doc(row->songhanh)) {
            if (!group.contains(maHP, Qt::CaseInsensitive))
                continue;
            bool metWithout = false;
            for (const QString &code : group) {
                if (!ruleGrade(s, code, bound).isEmpty()) {
                    metWithout = true;
                    break;
                }
                // Excludes the cancelled section and not the whole course, so a second section of
                // the same course still meets the group.
                for (const grades::Registration &r : s.registrations)
                    if (!ruleSame(r.maLHP, maLHP) && ruleSame(r.maHP, code) && !r.maHK.isEmpty()
                        && QString::compare(r.maHK, maHK, Qt::CaseInsensitive) <= 0)
                        metWithout = true;
                if (metWithout)
                    break;
            }
            if (!metWithout) {
                // One failing group is enough to name the course; leaving the loop keeps it from
                // being listed again for its other groups.
                names += kCRLF + d.tenHocphan(other.maHP);
                break;
            }
        }
    }
    return names;
}

// Keeps a pointer to the record, which must outlive the questions that follow. Parsed rules
// survive the switch to another record, so all records given to one object must share the same
// code numbering.
void KiemtraTheoSo::chon(const grades::StudentRecord &s, const QString &maHK)
{
    // Resets just the entries the previous record filled, which is cheaper than clearing the whole
    // table; it must run before m_touched is emptied.
    for (int code : std::as_const(m_touched))
        m_state[code] = 0;
    m_touched.clear();
    m_groups.clear();
    m_s = &s;
    if (m_maHK != maHK) {
        m_maHK = maHK;
        m_bound = modDiem::HockyTruoc(maHK);
    }
    m_pass = modGlobal::GetDiemDat(s.level());
    // Makes every code number a valid index for ok(); the added entries start at 0, meaning not
    // yet known.
    if (s.codes && m_state.size() < s.codes->size())
        m_state.resize(s.codes->size());
}

// Cached by the row's address, so rows must stay in place while this object is used. The reference
// points into m_rules and may be lost at the next insertion; dieukien is done with it before it
// asks for another row.
const KiemtraTheoSo::Rules &KiemtraTheoSo::rulesOf(const grades::CurriculumRow &row)
{
    // Students of one class and specialisation share their curriculum rows.
    auto it = m_rules.constFind(&row);
    if (it != m_rules.constEnd())
        return *it;
    Rules r;
    const QString *texts[3] = {&row.tienquyet, &row.hoctruoc, &row.songhanh};
    for (int kind = 0; kind < 3; ++kind)
        for (const modRangbuoc::Nhom &group : modRangbuoc::Doc(*texts[kind])) {
            QVector<int> codes;
            for (const QString &code : group)
                codes << (m_s->codes ? m_s->codes->number(code) : -1);
            r.groups[kind] << codes;
        }
    return *m_rules.insert(&row, r);
}

bool KiemtraTheoSo::ok(int kind, int code)
{
    // Known separates an examined course without a grade from one not examined yet. A grade of
    // "0.0" with a pass mark above 0 gives 1 + 2 = 3, "M" gives 7, and a request adds 8.
    enum : quint8 { Known = 1, Graded = 2, Passed = 4, Requested = 8 };
    // Code -1 has no slot in the table, so its answer is worked out anew each time.
    quint8 state = code >= 0 ? m_state.at(code) : 0;
    if (!(state & Known)) {
        // As ruleGrade and DaDangkyHPDenHK answer for the code.
        const int course = m_s->courseOfCode(code);
        const QString g = grades::bestUpTo(*m_s, course, m_bound, grades::GradeColumn::DHP);
        state = Known | (g.isEmpty() ? 0 : Graded) | (g == QLatin1String("M") || g.toFloat() >= m_pass ? Passed : 0);
        if (course >= 0)
            for (const grades::Registration &r : m_s->registrations)
                if (r.course == course && !r.maHK.isEmpty() && QString::compare(r.maHK, m_maHK, Qt::CaseInsensitive) <= 0) {
                    state |= Requested;
                    break;
                }
        if (code >= 0) {
            m_state[code] = state;
            m_touched << code;
        }
    }
    switch (kind) {
    case 0:
        return state & Passed;
    case 1:
        return state & Graded;
    default:
        return state & (Graded | Requested);
    }
}

// Gives the verdict of KiemtraDieukienHP without building messages, and so can stop at the first
// course that meets a group and at the first group that fails.
bool KiemtraTheoSo::dieukien(int course)
{
    if (course < 0)
        return true;
    // A course can be in the record, through a grade or a request, without belonging to the
    // curriculum; it then has no constraints.
    const int row = m_s->courses.at(course).curriculum;
    if (row < 0)
        return true;
    const Rules &r = rulesOf(m_s->curriculum.at(row));
    for (int kind = 0; kind < 3; ++kind)
        for (const QVector<int> &group : r.groups[kind]) {
            bool met = false;
            for (int code : group)
                if (ok(kind, code)) {
                    met = true;
                    break;
                }
            if (!met)
                return false;
        }
    return true;
}

// Remembered for the current record and term alone, which is why chon empties the list.
bool KiemtraTheoSo::nhomDaDu(const QString &maNHPTC)
{
    for (const auto &g : std::as_const(m_groups))
        if (g.first == maNHPTC)
            return g.second;
    const bool full = DaDuNhomTuchon(*m_s, m_d, maNHPTC, m_maHK);
    m_groups.append({maNHPTC, full});
    return full;
}

bool LHPDaCoDangky(const QString &maLHP)
{
    return gConnection.scalar(QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaLHP = ?"), {maLHP}).toInt() > 0;
}

namespace {

struct OneStudent {
    grades::StudentRecord s;
    DuLieuKiemtra d;
    // Reads the course names and the class's groups again for each student, so a loop over many
    // students should load DuLieuKiemtra once and use the record overloads.
    explicit OneStudent(const QString &maSV)
        : s(grades::loadStudent(maSV, kPhanKiemtra)), d(DuLieuKiemtra::load({homeClass(maSV)}))
    {
    }
};

} // namespace

QString KiemtraTienquyet(const QString &maSV, const QString &maHP, const QString &maHK)
{
    const OneStudent o(maSV);
    // Passing the record selects the overload above, so this does not call itself.
    return KiemtraTienquyet(o.s, o.d, maHP, maHK);
}

QString KiemtraHoctruoc(const QString &maSV, const QString &maHP, const QString &maHK)
{
    const OneStudent o(maSV);
    return KiemtraHoctruoc(o.s, o.d, maHP, maHK);
}

QString KiemtraSonghanh(const QString &maSV, const QString &maHP, const QString &maHK)
{
    const OneStudent o(maSV);
    return KiemtraSonghanh(o.s, o.d, maHP, maHK);
}

bool KiemtraDieukienHP(const QString &maSV, const QString &maHP, const QString &maHK)
{
    // One load serves all three constraints, where calling the three overloads by student code
    // would read everything three times.
    const OneStudent o(maSV);
    return KiemtraDieukienHP(o.s, o.d, maHP, maHK);
}

bool KiemtraNhomTuchon(const QString &maSV, const QString &maHP, const QString &maHK)
{
    const OneStudent o(maSV);
    return KiemtraNhomTuchon(o.s, o.d, maHP, maHK);
}

} // namespace modCTDT
