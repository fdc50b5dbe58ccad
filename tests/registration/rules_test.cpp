// The curriculum rules on a student's record: the constraint messages, the
// terms whose grades count, exemptions and transfers, elective quotas.
#include "RegistrationDb.h"

#include "curriculum/RuleChecks.h"

namespace registrationtest {
namespace {

// Seeds grades, requests and recognised results for a student, then loads two snapshots, the
// student's record and the curriculum data of his class, and passes both to the rule functions.
// The three constraint rules answer with a message that is empty when the rule is met, so the
// tests compare whole strings. The snapshots are taken after the rows are written, because the
// rules judge what was loaded. The table-driven tests put each case in a transaction and roll it
// back, or the rows of one case would satisfy the next.
class RuleChecks : public RegistrationDb {
protected:
    // Reads the student anew on each call, so a test that changes his row midway has to call it
    // again to see the change.
    grades::StudentRecord record(int n) { return grades::loadStudent(sv(n), modCTDT::kPhanKiemtra); }
    // Covers the class kLop only. Call it after an UPDATE of CTDTLop or NhomHPTCLop, not before.
    modCTDT::DuLieuKiemtra data() { return modCTDT::DuLieuKiemtra::load({kLop}); }
};

// A message is one of these headers followed by a line for each course that is lacking. A rule
// that is met gives no header either.
const QString kTienquyet = QStringLiteral("Học phần tiên quyết không thỏa mãn:");
const QString kHoctruoc = QStringLiteral("Học phần học trước không thỏa mãn:");
const QString kSonghanh = QStringLiteral("Học phần song hành không thỏa mãn:");

TEST_P(RuleChecks, ConstraintMessagesAndTheTermsThatCount)
{
    // Student 1: the prerequisite group (0101 or 0102), 0103 before, 0105 alongside.
    struct Case {
        const char *name;
        // The fixture comes in as a parameter, so the lambdas capture nothing and reach its
        // helpers through t.
        std::function<void(RuleChecks &)> setup;
        const char *term;
        // Expected messages; {} in the table means that the rule is met.
        QString tienquyet, hoctruoc, songhanh;
    };
    // Names of 0101, 0102, 0103 and 0105 in that order, each with the line break that sets it
    // apart from the header or the course before it. The state in brackets is added per case: a
    // failing grade or "chưa học".
    const QString a1 = QStringLiteral("\r\nToán cao cấp A1"), a2 = QStringLiteral("\r\nToán cao cấp A2");
    const QString vl = QStringLiteral("\r\nVật lý đại cương"), th = QStringLiteral("\r\nThực hành lập trình");
    const QVector<Case> cases = {
        {"nothing taken", [](RuleChecks &) {}, "241", kTienquyet + a1 + QStringLiteral(" (chưa học)") + a2 + QStringLiteral(" (chưa học)"),
         kHoctruoc + vl + QStringLiteral(" (chưa học)"), kSonghanh + th},
        {"A failed at 3.5, B passed: satisfied",
         [](RuleChecks &t) {
             // The group is joined by "or": 0101 at 3.5 fails, but 0102 at 6.0 is enough, so not
             // even the failed course is listed.
             t.graded(sv(1), t.section(QStringLiteral("231"), QStringLiteral("0101")), 3.5);
             t.graded(sv(1), t.section(QStringLiteral("231"), QStringLiteral("0102")), 6.0);
         },
         "241", {}, kHoctruoc + vl + QStringLiteral(" (chưa học)"), kSonghanh + th},
        {"A at 3.5, B never taken",
         [](RuleChecks &t) { t.graded(sv(1), t.section(QStringLiteral("231"), QStringLiteral("0101")), 3.5); }, "241",
         kTienquyet + a1 + QStringLiteral(" (3.5)") + a2 + QStringLiteral(" (chưa học)"), kHoctruoc + vl + QStringLiteral(" (chưa học)"),
         kSonghanh + th},
        {"4.0 passes, a failed taken-before course still counts",
         [](RuleChecks &t) {
             // 4.0 is the lowest passing grade, as 3.9 fails below. The taken-before rule asks
             // only for an earlier attempt, so 2.0 in 0103 meets it.
             t.graded(sv(1), t.section(QStringLiteral("231"), QStringLiteral("0101")), 4.0);
             t.graded(sv(1), t.section(QStringLiteral("232"), QStringLiteral("0103")), 2.0);
         },
         "241", {}, {}, kSonghanh + th},
        {"3.9 fails",
         [](RuleChecks &t) { t.graded(sv(1), t.section(QStringLiteral("231"), QStringLiteral("0102")), 3.9); }, "241",
         kTienquyet + a1 + QStringLiteral(" (chưa học)") + a2 + QStringLiteral(" (3.9)"), kHoctruoc + vl + QStringLiteral(" (chưa học)"),
         kSonghanh + th},
        {"grades of the term itself do not count; a pending parallel registration does",
         [](RuleChecks &t) {
             // These sections lie in 241, the term being checked. Despite the 8.0 both courses are
             // reported as not taken, since only earlier terms count for these two rules.
             t.graded(sv(1), t.section(QStringLiteral("241"), QStringLiteral("0101")), 8.0);
             t.graded(sv(1), t.section(QStringLiteral("241"), QStringLiteral("0103")), 8.0);
             // The parallel rule does look at the checked term, and a request without a grade is
             // enough for it.
             t.request(sv(1), t.section(QStringLiteral("241"), QStringLiteral("0105")));
         },
         "241", kTienquyet + a1 + QStringLiteral(" (chưa học)") + a2 + QStringLiteral(" (chưa học)"),
         kHoctruoc + vl + QStringLiteral(" (chưa học)"), {}},
        {"term 1 compares with term 3 of the year before",
         [](RuleChecks &t) {
             // 133 is the term just before 141, although the codes are not consecutive numbers.
             t.graded(sv(1), t.section(QStringLiteral("133"), QStringLiteral("0101")), 7.0);
             t.graded(sv(1), t.section(QStringLiteral("133"), QStringLiteral("0103")), 7.0);
             t.request(sv(1), t.section(QStringLiteral("133"), QStringLiteral("0105")));
         },
         "141", {}, {}, {}},
        {"an exemption passes every rule, a transfer passes by its value",
         [](RuleChecks &t) {
             // Loai 2 is a transfer and is judged by its grade: 3.0 fails and 5.0 passes, which
             // meets the group. Loai 1 is an exemption and needs no grade.
             t.row("Ketqua", {{"MaSV", sv(1)}, {"MaHP", QStringLiteral("0101")}, {"Loai", 2}, {"DHP", 3.0}, {"MaHK", QStringLiteral("231")}});
             t.row("Ketqua", {{"MaSV", sv(1)}, {"MaHP", QStringLiteral("0102")}, {"Loai", 2}, {"DHP", 5.0}, {"MaHK", QStringLiteral("231")}});
             t.row("Ketqua", {{"MaSV", sv(1)}, {"MaHP", QStringLiteral("0103")}, {"Loai", 1}, {"MaHK", QStringLiteral("231")}});
             t.row("Ketqua", {{"MaSV", sv(1)}, {"MaHP", QStringLiteral("0105")}, {"Loai", 1}, {"MaHK", QStringLiteral("231")}});
         },
         "241", {}, {}, {}},
        {"a recognised result counts only from its term",
         [](RuleChecks &t) {
             // The exemption is dated 241, the checked term itself, so 0101 still reads as not
             // taken.
             t.row("Ketqua", {{"MaSV", sv(1)}, {"MaHP", QStringLiteral("0101")}, {"Loai", 1}, {"MaHK", QStringLiteral("241")}});
         },
         "241", kTienquyet + a1 + QStringLiteral(" (chưa học)") + a2 + QStringLiteral(" (chưa học)"),
         kHoctruoc + vl + QStringLiteral(" (chưa học)"), kSonghanh + th},
    };
    for (const Case &c : cases) {
        // Opened before the setup so that the rollback also takes away the rows the setup writes.
        conn().begin();
        c.setup(*this);
        // Has to follow the setup, or the record would lack the rows of this case.
        const grades::StudentRecord s = record(1);
        const modCTDT::DuLieuKiemtra d = data();
        const QString term = QLatin1String(c.term);
        const QString hp = QStringLiteral("0104");
        EXPECT_EQ(modCTDT::KiemtraTienquyet(s, d, hp, term), c.tienquyet) << c.name;
        EXPECT_EQ(modCTDT::KiemtraHoctruoc(s, d, hp, term), c.hoctruoc) << c.name;
        EXPECT_EQ(modCTDT::KiemtraSonghanh(s, d, hp, term), c.songhanh) << c.name;
        // The combined answer is true only when all three messages are empty. In the 4.0 case two
        // are empty but 0105 is missing alongside, so it is false.
        EXPECT_EQ(modCTDT::KiemtraDieukienHP(s, d, hp, term), c.tienquyet.isEmpty() && c.hoctruoc.isEmpty() && c.songhanh.isEmpty())
            << c.name;
        // The routines that read the database answer the same.
        EXPECT_EQ(modCTDT::KiemtraTienquyet(sv(1), hp, term), c.tienquyet) << c.name;
        // Comes after the overload that reads the database, which still needs the rows of this
        // case.
        conn().rollback();
    }
}

TEST_P(RuleChecks, GroupsAreJoinedByAndAndOnlyTheFailingGroupIsListed)
{
    // Two groups: 0101 alone, and 0102 or 0103. The 9.0 below meets the first, so the message
    // names just the two courses of the second.
    testkit::seeded(conn(), QStringLiteral("UPDATE CTDTLop SET Tienquyet = ? WHERE MaHP = '0104'"), {QStringLiteral("('0101')('0102''0103')")});
    graded(sv(1), section(QStringLiteral("231"), QStringLiteral("0101")), 9.0);
    const grades::StudentRecord s = record(1);
    EXPECT_EQ(modCTDT::KiemtraTienquyet(s, data(), QStringLiteral("0104"), kTerm),
              kTienquyet + QStringLiteral("\r\nToán cao cấp A2 (chưa học)\r\nVật lý đại cương (chưa học)"));
    // A constraint code without a course row shows an empty name.
    testkit::seeded(conn(), QStringLiteral("UPDATE CTDTLop SET Tienquyet = ? WHERE MaHP = '0104'"), {QStringLiteral("('9999')")});
    // An unknown code is not skipped: it counts as a course not taken, and the line keeps its
    // break and state around the empty name.
    EXPECT_EQ(modCTDT::KiemtraTienquyet(record(1), data(), QStringLiteral("0104"), kTerm),
              kTienquyet + QStringLiteral("\r\n (chưa học)"));
}

TEST_P(RuleChecks, CurriculumOfTheStudentsPart)
{
    // A course outside the curriculum, or of another specialisation, passes the rules and is not the student's.
    testkit::seeded(conn(), QStringLiteral("UPDATE CTDTLop SET Tienquyet = ? WHERE MaHP = '0301'"), {QStringLiteral("('0101')")});
    // Loaded once and used again after the student's specialisation changes, because that part
    // comes from his record and not from the curriculum data.
    const modCTDT::DuLieuKiemtra d = data();
    EXPECT_FALSE(modCTDT::HPThuocCTDT(record(1), QStringLiteral("0301")));
    // 0101 has not been taken, yet the message is empty: constraints of a course that is not the
    // student's are not applied.
    EXPECT_EQ(modCTDT::KiemtraTienquyet(record(1), d, QStringLiteral("0301"), kTerm), QString());
    EXPECT_FALSE(modCTDT::HPThuocCTDT(record(1), QStringLiteral("9999")));
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaCNG = 'MA1' WHERE MaSV = ?"), {sv(1)});
    // The same course becomes his once MaCNG is MA1, and the next check then reports its unmet
    // prerequisite.
    EXPECT_TRUE(modCTDT::HPThuocCTDT(record(1), QStringLiteral("0301")));
    EXPECT_FALSE(modCTDT::KiemtraTienquyet(record(1), d, QStringLiteral("0301"), kTerm).isEmpty());
    // Choosing a specialisation adds courses to the common ones and does not replace them.
    EXPECT_TRUE(modCTDT::HPThuocCTDT(record(1), QStringLiteral("0104")));
}

TEST_P(RuleChecks, ElectiveQuotaIsFullFromItsCredits)
{
    // Quota 6 credits of 3-credit courses, under "=" and ">=": 3 passed is open, 6 and 9 are full.
    struct Case {
        const char *condition;
        // Number of electives passed, taken from the front of the list at 3 credits each.
        int passed;
        bool full;
    };
    // "=" does not mean exact equality, as 9 credits against 6 are full too. With an empty
    // condition the quota does not fill up, even at 9.
    const Case cases[] = {{"=", 1, false}, {"=", 2, true}, {"=", 3, true}, {">=", 1, false}, {">=", 3, true}, {"", 3, false}};
    // The third one also serves as the failed elective. With three passes it already has a passing
    // grade, so that step is left out.
    const QStringList electives = {QStringLiteral("0201"), QStringLiteral("0202"), QStringLiteral("0203")};
    for (const Case &c : cases) {
        conn().begin();
        testkit::seeded(conn(), QStringLiteral("UPDATE NhomHPTCLop SET Dieukienchon = ?"), {QLatin1String(c.condition)});
        for (int i = 0; i < c.passed; ++i)
            graded(sv(1), section(QStringLiteral("231"), electives.at(i)), 7.0);
        // A failed elective adds nothing.
        if (c.passed < 3)
            graded(sv(1), section(QStringLiteral("232"), electives.at(2)), 2.0);
        const grades::StudentRecord s = record(1);
        const modCTDT::DuLieuKiemtra d = data();
        EXPECT_EQ(modCTDT::DaDuNhomTuchon(s, d, QStringLiteral("TC1"), kTerm), c.full) << c.condition << c.passed;
        // 0203 belongs to the group and may be taken just as long as the quota is open, so the
        // answer is the opposite of the one above.
        EXPECT_EQ(modCTDT::KiemtraNhomTuchon(s, d, QStringLiteral("0203"), kTerm), !c.full) << c.condition << c.passed;
        // 0104 is in no elective group, so a full quota does not hold it back.
        EXPECT_TRUE(modCTDT::KiemtraNhomTuchon(s, d, QStringLiteral("0104"), kTerm));
        conn().rollback();
    }
}

CAD_DB_TEST(RuleChecks);

} // namespace
} // namespace registrationtest
