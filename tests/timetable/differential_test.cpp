// The occupancy service against a plain reference on a generated institution,
// both engines. The reference asks the database one question per period of a
// new slot, per exam table and per week and part of the day, as the clash tests
// and the weekly layouts are described; the service loads each kind once and
// answers in memory. Both must give the same messages and the same answers.
#include "gen/Generator.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"

#include "TimetableDb.h"

#include "timetable/Clash.h"
#include "timetable/PeriodGrid.h"
#include "timetable/WeekQueries.h"

#include "shared/db/Recordset.h"
#include "shared/db/Value.h"

using namespace modTKB;

namespace {

// The break goes before a line, not after it, so a message never ends in one, and an empty lines
// string can stand for "no clash" in the functions below.
const QString kNL = QStringLiteral("\r\n");

// ---- The reference, one query at a time ----------------------------------

QString name(const char *sql, const QString &code)
{
    // A null value turns into an empty string here, so a code without a stored name still yields a
    // message text to compare.
    return gConnection.scalar(QLatin1String(sql), {code}).toString();
}
QString courseAbbr(const QString &maHP) { return name("SELECT Viettat FROM Hocphan WHERE MaHP = ?", maHP); }
QString teacherAbbr(const QString &maGV) { return name("SELECT Viettat FROM Giaovien WHERE MaGV = ?", maGV); }

// Any attempt number but 1 selects the second table, so callers keep n to 1 and 2.
QString table(int n) { return n == 1 ? QStringLiteral("Phongthi1") : QStringLiteral("Phongthi2"); }
// The candidate key has the same column name in the sitting table and in SinhvienLopHP. The join
// in studentExams relies on that.
QString key(int n) { return n == 1 ? QStringLiteral("MaPT1") : QStringLiteral("MaPT2"); }

// Period lines: for each period the first stored slot covering it. `from` and
// `where` select the owner's slots (the where text has one ? for the owner).
QString refPeriodLines(const QString &from, const QString &where, const QVariantList &owner, const QDate &d, int tiet,
                       int sotiet, bool teacherInParens)
{
    // This works by asking about one period at a time, so a slot that covers two tested periods
    // gives two lines. The caller adds the heading, and an empty result means that no period is
    // taken.
    QString lines;
    for (int t = tiet; t <= tiet + sotiet - 1; ++t) {
        QVariantList p = owner;
        // The values must follow the order of the question marks: the owner's values first, then
        // the date, then the period twice, for the start and the end test.
        p << d << t << t;
        // The last period is inclusive, hence the -1: a slot at period 3 with 2 periods ends at 3
        // + 2 - 1 = 4 and covers period 4 but not 5. The order by period and section code fixes
        // which row comes first when several slots cover the same period.
        const db::Recordset rs = gConnection.query(
            QStringLiteral("SELECT B.Tenlop, B.MaHP, B.MaGV FROM %1 WHERE %2 AND A.Ngay = ? AND A.Tiet <= ? "
                           "AND A.Tiet + A.Sotiet - 1 >= ? ORDER BY A.Tiet, A.MaLHP")
                .arg(from, where),
            p);
        // Only row 0 is reported, so a period gives at most one line however many slots cover it.
        if (rs.rowCount() > 0)
            lines += kNL + QStringLiteral("- Tiết %1 : lớp ").arg(t) + rs.at(0, 0).toString() + " (" +
                     (teacherInParens ? teacherAbbr(rs.at(0, 2).toString()) : courseAbbr(rs.at(0, 1).toString())) + ")";
    }
    return lines;
}

// Sittings of both attempts whose clock span clashes with s..e.
QString refExamLines(const std::function<QString(int)> &select, const QVariantList &owner, const QDate &d, int s, int e)
{
    // Unlike the period lines, this gives one line per clashing sitting. All lines of attempt 1
    // come before those of attempt 2, whatever their clock times.
    QString lines;
    for (int n = 1; n <= 2; ++n) {
        // The date is bound before the owner, so every select text passed in must have its date
        // test as the first question mark.
        QVariantList p{d};
        p += owner;
        const db::Recordset rs = gConnection.query(select(n), p);
        for (int r = 0; r < rs.rowCount(); ++r) {
            // A null would read as 0 and put the sitting at midnight or on the full hour, so a
            // sitting without a complete start time is left out.
            if (rs.at(r, "Gio").isNull() || rs.at(r, "Phut").isNull())
                continue;
            const int gio = rs.at(r, "Gio").toInt(), phut = rs.at(r, "Phut").toInt(), len = rs.at(r, "Thoigian").toInt();
            // Times are minutes since midnight: 11:00 for 60 minutes becomes 660 to 720.
            const int bs = gio * 60 + phut, be = bs + len;
            // Both comparisons are strict, so spans that only touch do not clash. Periods ending
            // at 11:10 give e = 670, and a sitting from 11:10 has bs = 670, so e > bs fails.
            if (!(e > bs && be > s))
                continue;
            // The course code is cut out of the sitting's code: "241010201" gives "0102", the four
            // characters from index 3.
            lines += kNL + "- Phòng thi " + rs.at(r, "Phongthi").toString() + " : " +
                     name("SELECT Hocphan FROM Hocphan WHERE MaHP = ?", rs.at(r, key(n)).toString().mid(3, 4)) +
                     QStringLiteral(" (lần %1, ").arg(n) + KhoangGio(gio, phut, len) + ")";
        }
    }
    return lines;
}

// The select has two question marks for the teacher, one per invigilator column, so callers pass
// the code twice. The grader's column MaGVCT is not looked at. COALESCE sorts a sitting without a
// period as period 0, so the order does not hang on where an engine places nulls.
QString teacherExams(int n)
{
    return QStringLiteral("SELECT * FROM %1 WHERE Ngay = ? AND (MaGV1 = ? OR MaGV2 = ?) ORDER BY COALESCE(Tiet, 0), %2")
        .arg(table(n), key(n));
}
QString roomExams(int n)
{
    return QStringLiteral("SELECT * FROM %1 WHERE Ngay = ? AND MaPH = ? ORDER BY COALESCE(Tiet, 0), %2").arg(table(n), key(n));
}
// Candidates are found through their enrolment rows, which hold the sitting code of each attempt.
// Selecting A.* keeps the column names that refExamLines reads.
QString studentExams(int n)
{
    return QStringLiteral("SELECT A.* FROM %1 A JOIN SinhvienLopHP B ON A.%2 = B.%2 WHERE A.Ngay = ? AND B.MaSV = ? "
                          "ORDER BY COALESCE(A.Tiet, 0), A.%2")
        .arg(table(n), key(n));
}

// Rooms, groups and students use this join too. The aliases A for the slot and B for its section
// are fixed, because the where texts and the column lists name them; student queries append a
// third table as C.
const QString kSlotsOfTeacher = QStringLiteral("TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP");

// Slots are tested by period number, but exam sittings by clock time, so the tested periods are
// first converted to minutes. Slot lines come before exam lines, and the heading is added only
// when there is at least one line.
QString refGV(const QString &gv, const QDate &d, int tiet, int sotiet)
{
    QString lines = refPeriodLines(kSlotsOfTeacher, "B.MaGV = ?", {gv}, d, tiet, sotiet, false);
    // Both start at 0, a span that ends before any sitting could begin, so unset times would add
    // no exam line.
    int s = 0, e = 0;
    TietSangGio(tiet, sotiet, s, e);
    lines += refExamLines(teacherExams, {gv, gv}, d, s, e);
    return lines.isEmpty() ? QString()
                           : "Giáo viên " + name("SELECT Hoten FROM Giaovien WHERE MaGV = ?", gv) + " bị trùng lịch ngày " +
                                 NgayText(d) + ":" + lines;
}

// Same steps as refGV, but the last argument of refPeriodLines is true: a room's slot lines name
// the teacher in parentheses instead of the course.
QString refPH(const QString &ph, const QDate &d, int tiet, int sotiet)
{
    QString lines = refPeriodLines(kSlotsOfTeacher, "A.MaPH = ?", {ph}, d, tiet, sotiet, true);
    int s = 0, e = 0;
    TietSangGio(tiet, sotiet, s, e);
    lines += refExamLines(roomExams, {ph}, d, s, e);
    return lines.isEmpty() ? QString()
                           : "Phòng " + name("SELECT Tenphong FROM Phonghoc WHERE MaPH = ?", ph) + " bị trùng lịch ngày " +
                                 NgayText(d) + ":" + lines;
}

QString refSV(const QString &sv, const QDate &d, int tiet, int sotiet, bool dangky)
{
    // Both variants call the student table C, so the same where text serves registration and
    // enrolment. Only the class slots depend on this choice; the exam sittings come from the
    // enrolment rows in either case.
    const QString from = kSlotsOfTeacher + (dangky ? " JOIN Dangkyhoc C ON B.MaLHP = C.MaLHP" : " JOIN SinhvienLopHP C ON B.MaLHP = C.MaLHP");
    QString lines = refPeriodLines(from, "C.MaSV = ?", {sv}, d, tiet, sotiet, false);
    int s = 0, e = 0;
    TietSangGio(tiet, sotiet, s, e);
    lines += refExamLines(studentExams, {sv}, d, s, e);
    // The student is not named here, because refDSSV and refLopHP put this block under headings of
    // their own.
    return lines.isEmpty() ? QString() : "Ngày " + NgayText(d) + ":" + lines;
}

QString refDSSV(const QString &lhp, const QDate &d, int tiet, int sotiet)
{
    // The order decides the numbers in the message. NULLS FIRST is spelled out so that students
    // without an order number lead on both engines, and the student code settles equal numbers.
    const db::Recordset rs = gConnection.query(
        "SELECT A.MaSV, A.Holot, A.Ten FROM Sinhvien A JOIN SinhvienLopHP B ON A.MaSV = B.MaSV WHERE B.MaLHP = ? "
        "ORDER BY B.TT NULLS FIRST, A.MaSV",
        {lhp});
    QString blocks;
    int k = 0;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString one = refSV(rs.at(r, 0).toString(), d, tiet, sotiet, false);
        if (one.isEmpty())
            continue;
        // Counted after the skip, so the numbering has no gaps and the final k is also the total
        // in the heading.
        ++k;
        blocks += kNL + QString::number(k) + ". " + rs.at(r, 1).toString() + " " + rs.at(r, 2).toString() + kNL + one;
    }
    return k == 0 ? QString() : QStringLiteral("Có %1 sinh viên bị trùng lịch:").arg(k) + blocks;
}

QString refNhom(const QString &nhom, const QString &lhp, const QDate &d, int tiet, int sotiet)
{
    // A section without a group has no group clash, so no query is made.
    if (nhom.isEmpty())
        return QString();
    // The second condition leaves out the section's own slots, which would otherwise clash with
    // themselves. Group messages hold class slots only, with no exam sittings.
    const QString lines =
        refPeriodLines(kSlotsOfTeacher, "B.MaNLHP = ? AND A.MaLHP <> ?", {nhom, lhp}, d, tiet, sotiet, true);
    return lines.isEmpty() ? QString()
                           : "Nhóm lớp (" + name("SELECT Nhom FROM NhomLHP WHERE MaNLHP = ?", nhom) +
                                 ") bị trùng lịch ngày " + NgayText(d) + ":" + lines;
}

QString refLopHP(const QString &sv, const QString &lhp)
{
    // The blocks appear in this order, one per clashing slot, so two slots on the same day repeat
    // the date line.
    const db::Recordset rs = gConnection.query("SELECT Ngay, Tiet, Sotiet FROM TKB WHERE MaLHP = ? ORDER BY Ngay, Tiet", {lhp});
    QString blocks;
    for (int r = 0; r < rs.rowCount(); ++r) {
        // The section's slots are tested against what the student has registered for, so a
        // registration not yet turned into an enrolment counts.
        const QString one = refSV(sv, rs.at(r, 0).toDate(), rs.at(r, 1).toInt(), rs.at(r, 2).toInt(), true);
        if (!one.isEmpty())
            blocks += kNL + one;
    }
    return blocks.isEmpty() ? QString() : "Sinh viên bị trùng lịch." + blocks;
}

// Class slots whose clock span clashes with a new sitting.
QString refSittingSlots(const QString &from, const QString &where, const QString &owner, const QDate &d, int s, int e)
{
    // The where text may hold a single question mark for the owner, and it must come before the
    // date, as the two values are bound in that order.
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT A.Tiet, A.Sotiet, B.Tenlop, B.MaHP FROM %1 WHERE %2 AND A.Ngay = ? ORDER BY A.Tiet, A.MaLHP")
            .arg(from, where),
        {owner, d});
    QString lines;
    for (int r = 0; r < rs.rowCount(); ++r) {
        int bs = 0, be = 0;
        const int tiet = rs.at(r, 0).toInt(), sotiet = rs.at(r, 1).toInt();
        // A slot whose periods have no clock time is skipped. Otherwise the strict overlap rule of
        // refExamLines applies: periods 3-4 run 08:40-10:20, 520 to 620, so a sitting from 10:20
        // has s = 620 and does not clash.
        if (!TietSangGio(tiet, sotiet, bs, be) || !(e > bs && be > s))
            continue;
        // A slot gives one line with its period range, not one line per period: period 3 with 2
        // periods prints as 3-4.
        lines += kNL + QStringLiteral("- Tiết %1-%2 : lớp ").arg(tiet).arg(tiet + sotiet - 1) + rs.at(r, 2).toString() +
                 " (" + courseAbbr(rs.at(r, 3).toString()) + ")";
    }
    return lines;
}

// The weekly answers of one owner, query by query.
struct RefOwner {
    // The where text must have exactly one question mark, since refWeek binds the code once for
    // class slots.
    QString slotsFrom, slotsWhere; // the owner's class slots
    bool exams;
    // The text must already contain a WHERE, because the week condition is appended with AND, and
    // it must call the sitting table A.
    std::function<QString(int)> examsFrom; // "<table> A ... WHERE <owner test>" of attempt n
    // How often the code is bound in the exam queries: 2 for a teacher, who may be either
    // invigilator.
    int ownerParams;
};

bool refAny(const QString &sql, const QVariantList &p)
{
    // The queries passed in select the constant 1, so a null result can only mean that no row
    // matched.
    return !gConnection.scalar(sql, p).isNull();
}

// The answer is built from separate queries on the same base texts: any entry at all, the sum of
// class periods, then presence and extent for each part of the day.
timetable::WeekAnswer refWeek(const RefOwner &o, const QString &code, const QDate &first)
{
    timetable::WeekAnswer a;
    QVariantList owner;
    for (int i = 0; i < o.ownerParams; ++i)
        owner << code;
    const QString week = QStringLiteral(" AND A.Ngay >= ? AND A.Ngay <= ?");
    // Both ends are inclusive, so adding 6 days makes a week of seven.
    const QVariantList range{first, first.addDays(6)};
    auto classes = [&](const QString &what, const QString &extra) {
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(what, o.slotsFrom, o.slotsWhere) + week + extra;
    };
    auto exams = [&](int n, const QString &what, const QString &extra) {
        return QStringLiteral("SELECT %1 FROM %2").arg(what, o.examsFrom(n)) + week + extra;
    };
    // Class queries take the code once, whereas exam queries take it ownerParams times, which is
    // why the two bind different lists. The exams flag in the loop condition also keeps an empty
    // examsFrom from being called for a section.
    a.coLich = refAny(classes("1", ""), {code, first, first.addDays(6)});
    for (int n = 1; n <= 2 && o.exams; ++n)
        a.coLich = a.coLich || refAny(exams(n, "1", ""), owner + range);
    // SUM over no rows is null and reads as 0. Exam sittings are not part of this sum.
    a.sotiet = gConnection.scalar(classes("SUM(A.Sotiet)", ""), {code, first, first.addDays(6)}).toInt();
    for (int b = 0; b < 3; ++b) {
        // The parts are periods 1-6, 7-12 and 13-18. An entry belongs to the part in which it
        // starts, even if it runs on into the next.
        const QString part = QStringLiteral(" AND A.Tiet >= %1 AND A.Tiet <= %2").arg(6 * b + 1).arg(6 * b + 6);
        const QVariantList pc{code, first, first.addDays(6)};
        a.coBuoi[b] = refAny(classes("1", part), pc);
        // Start plus length is the first period after the entry, so this maximum is one past the
        // last period used.
        int m = gConnection.scalar(classes("MAX(A.Tiet + A.Sotiet)", part), pc).toInt();
        for (int n = 1; n <= 2 && o.exams; ++n) {
            a.coBuoi[b] = a.coBuoi[b] || refAny(exams(n, "1", part), owner + range);
            // A sitting stored with no periods takes one.
            m = std::max(m, gConnection.scalar(exams(n, "MAX(A.Tiet + CASE WHEN COALESCE(A.Sotiet, 0) < 1 THEN 1 ELSE A.Sotiet END)", part),
                                               owner + range)
                                .toInt());
        }
        // Converts to periods counted from the start of the part. A slot at period 8 with 2
        // periods gives m = 10, and in part 1 that is 10 - 7 = 3, covering periods 7 to 9. No
        // entry leaves m at 0 and the result at 0.
        a.maxTiet[b] = m < 1 ? 0 : m - (6 * b + 1);
    }
    return a;
}

// Joins all fields into one text, so a single comparison covers the whole answer and a failure
// prints both sides in full.
std::string show(const timetable::WeekAnswer &a)
{
    return QStringLiteral("%1 [%2 %3 %4] [%5 %6 %7] %8")
        .arg(a.coLich)
        .arg(a.coBuoi[0])
        .arg(a.coBuoi[1])
        .arg(a.coBuoi[2])
        .arg(a.maxTiet[0])
        .arg(a.maxTiet[1])
        .arg(a.maxTiet[2])
        .arg(a.sotiet)
        .toStdString();
}

// ---- The test ------------------------------------------------------------

class OccupancyDifferential : public testkit::DbTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the generator below writes through the connection.
        DbTest::SetUp();
        gen::Options o;
        o.students = 300;
        // A fixed seed keeps the sampled rows the same from run to run, so a failure can be
        // repeated.
        o.seed = 11;
        gen::fill(conn(), o);
        // Section groups: every three sections of the term in code order.
        term = gen::currentTerm();
        QStringList sections;
        conn().forEach("SELECT MaLHP FROM LopHP WHERE MaHK = ? ORDER BY MaLHP", {term},
                       [&](const QSqlQuery &q) { sections << q.value(0).toString(); });
        for (int i = 0; i < sections.size(); ++i) {
            // Integer division puts three neighbours in a group: sections 0 to 2 get G000,
            // sections 3 to 5 get G001. The last group may be smaller.
            const QString g = QStringLiteral("G%1").arg(i / 3, 3, 10, QLatin1Char('0'));
            if (i % 3 == 0)
                testkit::seeded(conn(), "INSERT INTO NhomLHP (MaNLHP, Nhom) VALUES (?, ?)", {g, "Nhóm " + g});
            // By now the group row exists, as it is inserted with the first section of each three.
            testkit::seeded(conn(), "UPDATE LopHP SET MaNLHP = ? WHERE MaLHP = ?", {g, sections[i]});
        }
        start = conn().scalar("SELECT Ngaybatdau FROM Hocky WHERE MaHK = ?", {term}).toDate();
        weeks = conn().scalar("SELECT Sotuan FROM Hocky WHERE MaHK = ?", {term}).toInt();
    }

    QString term;
    QDate start;
    int weeks = 0;
};

void SlotClashesMatchThePerPeriodReference(const QString &term, const QDate &start, int weeks)
{
    // This is a plain function outside the fixture, so conn() is defined locally on the global
    // connection. An ASSERT that fails here ends only this function, and the test goes on with the
    // next comparison.
    auto conn = []() -> db::Connection & { return gConnection; };
    struct Slot {
        QString lhp, gv, ph, nhom;
        QDate d;
        int tiet, sotiet;
    };
    QVector<Slot> all;
    // The fixed order matters because the sample below is picked by index.
    conn().forEach("SELECT A.MaLHP, B.MaGV, A.MaPH, B.MaNLHP, A.Ngay, A.Tiet, A.Sotiet FROM TKB A JOIN LopHP B "
                   "ON A.MaLHP = B.MaLHP WHERE B.MaHK = ? ORDER BY A.MaLHP, A.Ngay, A.Tiet",
                   {term}, [&](const QSqlQuery &q) {
                       all.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                   q.value(3).toString(), db::Value(q.value(4)).toDate(), q.value(5).toInt(),
                                   q.value(6).toInt()});
                   });
    ASSERT_GT(all.size(), 100);
    int clashes = 0, tested = 0;
    // A slot of one section tried for the teacher, room, students and group of
    // another, at its own periods and shifted by one.
    for (int i = 0; i < all.size(); i += std::max(1, int(all.size()) / 40)) {
        const Slot &c = all[i];
        // The multiplier and offset pair the slot with one far away in the list, usually of
        // another section: index 0 is paired with 13, index 10 with 83, wrapping round at the end.
        const Slot &other = all[(i * 7 + 13) % all.size()];
        const QString day = NgayText(c.d);
        for (int shift : {0, 1}) {
            const int tiet = c.tiet + shift;
            for (const Slot *who : {&c, &other}) {
                // No Exclude is passed, so with shift 0 the slot's own teacher and room are
                // reported as clashing with the stored slot itself. The other slot's owners supply
                // most of the empty answers.
                const QString a = KiemtraTrungGV(who->gv, day, tiet, c.sotiet);
                EXPECT_EQ(a, refGV(who->gv, c.d, tiet, c.sotiet)) << who->gv.toStdString() << " " << day.toStdString();
                const QString b = KiemtraTrungPH(who->ph, day, tiet, c.sotiet);
                EXPECT_EQ(b, refPH(who->ph, c.d, tiet, c.sotiet)) << who->ph.toStdString();
                const QString s = KiemtraTrungDSSV(who->lhp, day, tiet, c.sotiet);
                EXPECT_EQ(s, refDSSV(who->lhp, c.d, tiet, c.sotiet)) << who->lhp.toStdString();
                const QString g = KiemtraTrungNhomLHP(who->nhom, who->lhp, day, tiet, c.sotiet);
                EXPECT_EQ(g, refNhom(who->nhom, who->lhp, c.d, tiet, c.sotiet)) << who->lhp.toStdString();
                clashes += !a.isEmpty() + !b.isEmpty() + !s.isEmpty() + !g.isEmpty();
                tested += 4;
            }
        }
    }
    // The sample must hold both answers, or it proves little.
    EXPECT_GT(clashes, 20);
    // At least one answer must be empty, so a service that reported a clash every time would fail
    // here too.
    EXPECT_LT(clashes, tested);
}

void StudentsAndRegistrationMatchTheReference(const QString &term, const QDate &start, int weeks)
{
    auto conn = []() -> db::Connection & { return gConnection; };
    QStringList sections;
    // Only sections with at least one slot are taken, which the reading of row 0 further down
    // depends on.
    conn().forEach("SELECT MaLHP FROM LopHP WHERE MaHK = ? AND MaLHP IN (SELECT MaLHP FROM TKB) ORDER BY MaLHP", {term},
                   [&](const QSqlQuery &q) { sections << q.value(0).toString(); });
    QStringList students;
    conn().forEach("SELECT DISTINCT C.MaSV FROM Dangkyhoc C JOIN LopHP B ON B.MaLHP = C.MaLHP WHERE B.MaHK = ? ORDER BY C.MaSV",
                   {term}, [&](const QSqlQuery &q) { students << q.value(0).toString(); });
    ASSERT_GT(sections.size(), 10);
    ASSERT_GT(students.size(), 20);
    int clashes = 0;
    for (int i = 0; i < 12; ++i) {
        const QString lhp = sections[(i * 5) % sections.size()];
        QStringList list;
        // The steps spread the picks over the list. With few students the same one can come up
        // more than once, so the answers are compared by position and not by student.
        for (int k = 0; k < 15; ++k)
            list << students[(i * 31 + k * 7) % students.size()];
        const QStringList got = KiemtraTrungLopHPDS(list, lhp);
        // Must hold before the loop indexes both lists with the same k.
        ASSERT_EQ(got.size(), list.size());
        for (int k = 0; k < list.size(); ++k) {
            EXPECT_EQ(got[k], refLopHP(list[k], lhp)) << list[k].toStdString() << " " << lhp.toStdString();
            clashes += !got[k].isEmpty();
        }
        // One slot of the section for a student by enrolment and by registration.
        const db::Recordset slot = conn().query("SELECT Ngay, Tiet, Sotiet FROM TKB WHERE MaLHP = ? ORDER BY Ngay, Tiet", {lhp});
        const QDate d = slot.at(0, 0).toDate();
        // The same student and slot are asked both ways, since registration and enrolment read
        // different tables.
        for (bool dangky : {true, false})
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(KiemtraTrungSV(list[k], NgayText(d), slot.at(0, 1).toInt(), slot.at(0, 2).toInt(), dangky),
                          refSV(list[k], d, slot.at(0, 1).toInt(), slot.at(0, 2).toInt(), dangky));
    }
    EXPECT_GT(clashes, 0);
}

void SittingClashesMatchTheReference(const QString &term, const QDate &start, int weeks)
{
    auto conn = []() -> db::Connection & { return gConnection; };
    struct Sitting {
        QDate d;
        int gio, phut, len;
        QString gv, ph, code;
        int n;
    };
    QVector<Sitting> all;
    // Both attempts go into one list, and n is kept with each sitting because the candidates' key
    // column depends on it.
    for (int n = 1; n <= 2; ++n)
        conn().forEach(QStringLiteral("SELECT Ngay, Gio, Phut, Thoigian, MaGV1, MaPH, %1 FROM %2 WHERE Ngay IS NOT NULL "
                                      "AND Gio IS NOT NULL ORDER BY %1")
                           .arg(key(n), table(n)),
                       {}, [&](const QSqlQuery &q) {
                           all.append({db::Value(q.value(0)).toDate(), q.value(1).toInt(), q.value(2).toInt(),
                                       q.value(3).toInt(), q.value(4).toString(), q.value(5).toString(),
                                       q.value(6).toString(), n});
                       });
    ASSERT_GT(all.size(), 10);
    int clashes = 0;
    for (int i = 0; i < all.size(); i += std::max(1, int(all.size()) / 30)) {
        const Sitting &c = all[i];
        const Sitting &other = all[(i * 11 + 3) % all.size()];
        const QString day = NgayText(c.d);
        // Minutes since midnight, as in refExamLines: 07:00 for 60 minutes is 420 to 480.
        const int s = c.gio * 60 + c.phut, e = s + c.len;
        for (const Sitting *who : {&c, &other}) {
            const QString a = KiemtraTrungGVThi(who->gv, day, c.gio, c.phut, c.len);
            // The order is part of the expected text: class slots first, then exam sittings. The
            // sitting under test is stored and not left out, so it can appear in its own teacher's
            // lines.
            QString lines = refSittingSlots(kSlotsOfTeacher, "B.MaGV = ?", who->gv, c.d, s, e) +
                            refExamLines(teacherExams, {who->gv, who->gv}, c.d, s, e);
            EXPECT_EQ(a, lines.isEmpty() ? QString()
                                         : "Giáo viên " + name("SELECT Hoten FROM Giaovien WHERE MaGV = ?", who->gv) +
                                               " bị trùng lịch ngày " + day + ":" + lines);
            const QString b = KiemtraTrungPHThi(who->ph, day, c.gio, c.phut, c.len);
            lines = refSittingSlots(kSlotsOfTeacher, "A.MaPH = ?", who->ph, c.d, s, e) + refExamLines(roomExams, {who->ph}, c.d, s, e);
            EXPECT_EQ(b, lines.isEmpty() ? QString()
                                         : "Phòng " + name("SELECT Tenphong FROM Phonghoc WHERE MaPH = ?", who->ph) +
                                               " bị trùng lịch ngày " + day + ":" + lines);
            clashes += !a.isEmpty() + !b.isEmpty();
        }
        // The candidates of the room.
        QStringList candidates;
        // Candidates are looked up by the key column of this sitting's attempt; the other
        // attempt's column would find different students.
        conn().forEach(QStringLiteral("SELECT MaSV FROM SinhvienLopHP WHERE %1 = ? ORDER BY MaSV").arg(key(c.n)), {c.code},
                       [&](const QSqlQuery &q) { candidates << q.value(0).toString(); });
        // At most three candidates are tested per sitting, and none if the sitting has no
        // candidates.
        for (int k = 0; k < std::min<qsizetype>(3, candidates.size()); ++k) {
            const QString sv = candidates[k];
            const QString got = KiemtraTrungSVThi(sv, day, c.gio, c.phut, c.len);
            // Class slots are taken from the sections the student is enrolled in, not from
            // registrations.
            const QString lines =
                refSittingSlots(kSlotsOfTeacher + " JOIN SinhvienLopHP C ON B.MaLHP = C.MaLHP", "C.MaSV = ?", sv, c.d, s, e) +
                refExamLines(studentExams, {sv}, c.d, s, e);
            EXPECT_EQ(got, lines.isEmpty() ? QString()
                                           : "Sinh viên " + name("SELECT Holot FROM Sinhvien WHERE MaSV = ?", sv) + " " +
                                                 name("SELECT Ten FROM Sinhvien WHERE MaSV = ?", sv) + " bị trùng lịch ngày " +
                                                 day + ":" + lines);
            clashes += !got.isEmpty();
        }
    }
    EXPECT_GT(clashes, 5);
}

void WeeklyAnswersMatchTheReference(const QString &term, const QDate &start, int weeks)
{
    auto conn = []() -> db::Connection & { return gConnection; };
    using timetable::Owner;
    // The parentheses are needed because the week condition is appended with AND, which binds
    // tighter than OR. Without them a match on MaGV1 would count in every week.
    const QString teacherExamsFrom = QStringLiteral("%1 A WHERE (A.MaGV1 = ? OR A.MaGV2 = ?)");
    const RefOwner teacher{kSlotsOfTeacher, "B.MaGV = ?", true,
                           [&](int n) { return teacherExamsFrom.arg(table(n)); }, 2};
    const RefOwner room{"TKB A", "A.MaPH = ?", true, [](int n) { return table(n) + " A WHERE A.MaPH = ?"; }, 1};
    // A student's week mixes two sources: class slots from registrations, exam sittings from
    // enrolments.
    const RefOwner student{kSlotsOfTeacher + " JOIN Dangkyhoc C ON B.MaLHP = C.MaLHP", "C.MaSV = ?", true,
                           [](int n) {
                               return QStringLiteral("%1 A JOIN SinhvienLopHP B ON A.%2 = B.%2 WHERE B.MaSV = ?").arg(table(n), key(n));
                           },
                           1};
    // A section has no exam part, so its exam function stays empty and the false flag keeps
    // refWeek from calling it.
    const RefOwner section{"TKB A", "A.MaLHP = ?", false, {}, 0};

    // Each query must have one question mark, for the term. The step keeps roughly six codes
    // spread over the ordered list: 20 codes give step 3 and 7 samples.
    auto codes = [&](const QString &sql) {
        QStringList v;
        conn().forEach(sql, {term}, [&](const QSqlQuery &q) { v << q.value(0).toString(); });
        QStringList sample;
        for (int i = 0; i < v.size(); i += std::max(1, int(v.size()) / 6))
            sample << v[i];
        return sample;
    };
    struct Kind {
        Owner owner;
        const RefOwner *ref;
        QStringList codes;
    } kinds[] = {
        {Owner::Teacher, &teacher, codes("SELECT DISTINCT MaGV FROM LopHP WHERE MaHK = ? AND MaGV IS NOT NULL ORDER BY 1")},
        {Owner::Room, &room, codes("SELECT DISTINCT A.MaPH FROM TKB A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHK = ? ORDER BY 1")},
        {Owner::Student, &student, codes("SELECT DISTINCT C.MaSV FROM Dangkyhoc C JOIN LopHP B ON B.MaLHP = C.MaLHP WHERE B.MaHK = ? ORDER BY 1")},
        {Owner::Section, &section, codes("SELECT MaLHP FROM LopHP WHERE MaHK = ? ORDER BY 1")},
    };
    // The exam weeks follow the term: include them.
    const int span = weeks + 4;
    int busy = 0;
    for (const Kind &k : kinds) {
        ASSERT_FALSE(k.codes.isEmpty());
        timetable::Request r;
        r.owner = k.owner;
        r.codes = k.codes;
        r.exams = k.owner != Owner::Section;
        r.from = start;
        // The last day is inclusive, hence the -1: for 15 weeks the span is 19 and the range
        // covers 133 days.
        r.to = start.addDays(7 * span - 1);
        // One load serves every sampled code and week of this kind of owner; the weekly answers
        // below are then taken from it, while the reference queries the database each time.
        const timetable::Occupancy all = timetable::Occupancy::load(conn(), r);
        for (const QString &code : k.codes)
            for (int w = 0; w < span; ++w) {
                const QDate first = start.addDays(7 * w);
                const timetable::WeekAnswer got = timetable::answerWeek(all, code, first);
                timetable::WeekAnswer want = refWeek(*k.ref, code, first);
                if (k.owner != Owner::Section)
                    want.sotiet = got.sotiet; // the weekly sum is a section's
                EXPECT_EQ(show(got), show(want)) << code.toStdString() << " week " << w + 1;
                // Counts weeks with entries, so that the check after the loops can tell a real
                // comparison from one of empty weeks.
                busy += got.coLich;
            }
    }
    EXPECT_GT(busy, 20);
    // The members the layouts call answer the same as the service.
    const QString gv = kinds[0].codes.first(), w3 = NgayText(start.addDays(14));
    // Relies on the teacher being the first entry of kinds. The third week is used, 14 days after
    // the start.
    const timetable::WeekAnswer ref = refWeek(teacher, gv, start.addDays(14));
    EXPECT_EQ(CoLichGVTuan(gv, w3), ref.coLich);
    EXPECT_EQ(MaxTietGV(gv, w3, 0), ref.maxTiet[0]);
    EXPECT_EQ(MaxTietGV(gv, w3, 1), ref.maxTiet[1]);
}

TEST_P(OccupancyDifferential, ServiceMatchesTheReference)
{
    {
        // The label is added to failures inside the called function, and the braces end it before
        // the next part starts.
        SCOPED_TRACE("slots");
        SlotClashesMatchThePerPeriodReference(term, start, weeks);
    }
    {
        SCOPED_TRACE("students");
        StudentsAndRegistrationMatchTheReference(term, start, weeks);
    }
    {
        SCOPED_TRACE("sittings");
        SittingClashesMatchTheReference(term, start, weeks);
    }
    {
        SCOPED_TRACE("weeks");
        WeeklyAnswersMatchTheReference(term, start, weeks);
    }
}

CAD_DB_TEST(OccupancyDifferential);

} // namespace
