// Section grades recomputed from stored marks, and the course result that
// follows the best (or latest) graded section, on both engines.
#include "grades/modDiem.h"

#include "shared/Globals.h"
#include "shared/Profile.h"
#include "testkit/Guard.h"
#include "testkit/SchemaTest.h"

namespace sections_test {

// The codes are cut up below: the first eight characters of a student code are the class, the
// first three of a section code the term. The two students differ only in the first letter, which
// decides whether the latest-section setting applies to them.
const QString kC = QStringLiteral("C12ABC01_001");
const QString kT = QStringLiteral("T12ABC01_001");
const QString kEarly = QStringLiteral("121CDM100101");
const QString kLate = QStringLiteral("122CDM100101");
const QString kCourse = QStringLiteral("1001");

class SectionGrades : public testkit::SchemaTest {
protected:
    void SetUp() override
    {
        testkit::SchemaTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the inserts would run on a database that was not set up.
        if (HasFatalFailure())
            return;
        m_saved = profile();
        for (const QString &sv : {kC, kT})
            testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, MaHKdau) VALUES (?, ?, '121')"), {sv, sv.left(8)});
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Loaidiem (MaLD, Loaidiem, TT) VALUES ('X1', 'A', 1), ('X2', 'B', 2)"));
        // The 0.2 weight goes with mark C01 and the 0.3 with C02. Were they swapped, marks 6 and 8
        // with exam 7 would give 6.9 instead of the 7.1 expected below.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Congthuc1CT (MaCT1, MaLD, Trongso) VALUES ('F1', 'X1', 0.2), ('F1', 'X2', 0.3)"));
        // These are numbers of marks, not weights: two marks of coefficient 1 (C11, C12), one of
        // coefficient 2 (C21) and none of coefficient 3.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Congthuc2CT (MaCT2, Hs1, Hs2, Hs3) VALUES ('F2', 2, 1, NULL)"));
        for (const QString &s : {kEarly, kLate})
            testkit::seeded(conn(), QStringLiteral("INSERT INTO LopHP (MaLHP, MaHK, MaHP, MaKND, MaCT1, MaCT2) VALUES (?, ?, ?, 1, 'F1', 'F2')"),
                        {s, s.left(3), kCourse});
    }
    void TearDown() override
    {
        profile() = m_saved;
        testkit::SchemaTest::TearDown();
    }

    // A student's enrolment with its grade, as a saved grade sheet leaves it.
    void enrol(const QString &sv, const QString &section, const QVariant &dhp)
    {
        // A null grade leaves points and letter null as well, so the row never holds a letter
        // without a grade. Otherwise both are derived on the scale in force when enrol is called.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, DHP, DHPBon, DHPChu) VALUES (?, ?, ?, ?, ?)"),
                    {sv, section, dhp, dhp.isNull() ? QVariant() : QVariant(modDiem::DiemBon(dhp.toFloat())),
                     dhp.isNull() ? QVariant() : QVariant(modDiem::DiemChu(dhp.toFloat()))});
    }
    static void sectionGrade(const QString &sv, const QString &section, int kind, int attempt)
    {
        // Names both the section and its course, because recomputing a section grade also rewrites
        // the course result. courseResult below names only the course.
        testkit::asGradeSave({section}, {kCourse}, [&] { modDiem::TinhDiemLHP(sv, section, kind, attempt); });
    }
    static void courseResult(const QString &sv)
    {
        testkit::asGradeSave({}, {kCourse}, [&] { modDiem::CapnhatKetqua(sv, kCourse); });
    }
    QString result(const QString &sv, const char *column = "DHP")
    {
        // A column name cannot be bound as a parameter, so it is pasted into the statement; pass
        // only fixed names. A NULL column reads as an empty text, so tests for a removed result
        // count rows instead.
        return conn()
            .scalar(QStringLiteral("SELECT %1 FROM Ketqua WHERE MaSV = ? AND MaHP = ?").arg(QLatin1String(column)), {sv, kCourse})
            .toString();
    }

    InstitutionProfile m_saved;
};

TEST_P(SectionGrades, KindOneWritesMarkRowEnrolmentAndResult)
{
    enrol(kC, kEarly, QVariant());
    testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01, C02, CT1) VALUES (?, ?, 6, 8, 7)"), {kEarly, kC});
    sectionGrade(kC, kEarly, 1, 1);
    // One call has to fill three places: the mark row, the enrolment, which also receives the exam
    // mark, and the course result.
    const db::Recordset marks = conn().query(
        QStringLiteral("SELECT DHP1, DHP, DHPBon, DHPChu FROM KetquaLopHP1 WHERE MaSV = ? AND MaLHP = ?"), {kC, kEarly});
    EXPECT_EQ(marks.at(0, 0).toFloat(), 7.1f);
    EXPECT_EQ(marks.at(0, 1).toFloat(), 7.1f);
    EXPECT_EQ(marks.at(0, 2).toFloat(), 3.0f);
    EXPECT_EQ(marks.at(0, 3).toString(), QStringLiteral("B"));
    const db::Recordset enr = conn().query(
        QStringLiteral("SELECT CT1, DHP1, DHP, DHPChu FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {kC, kEarly});
    EXPECT_EQ(enr.at(0, 0).toFloat(), 7.0f);
    EXPECT_EQ(enr.at(0, 1).toFloat(), 7.1f);
    EXPECT_EQ(enr.at(0, 3).toString(), QStringLiteral("B"));
    EXPECT_EQ(result(kC), QStringLiteral("7.1"));
    EXPECT_EQ(result(kC, "Loai"), QStringLiteral("0"));
    EXPECT_EQ(result(kC, "MaHK"), QStringLiteral("121"));

    // The exam mark removed: no attempt grade, no course grade, no result.
    testkit::seeded(conn(), QStringLiteral("UPDATE KetquaLopHP1 SET CT1 = NULL WHERE MaSV = ?"), {kC});
    // The same call must also take grades back: a row left over in Ketqua would keep showing the
    // 7.1.
    sectionGrade(kC, kEarly, 1, 1);
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT DHP FROM SinhvienLopHP WHERE MaSV = ?"), {kC}).isNull());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Ketqua WHERE MaSV = ?"), {kC}).toInt(), 0);

    // A forced fail stands whatever the marks.
    testkit::seeded(conn(), QStringLiteral("UPDATE KetquaLopHP1 SET CT1 = 9, DiemF = 1 WHERE MaSV = ?"), {kC});
    // Without DiemF the marks would now give 0.2 × 6 + 0.3 × 8 + 0.5 × 9 = 8.1. The F also shows
    // that the result row deleted a moment ago is created again.
    sectionGrade(kC, kEarly, 1, 1);
    EXPECT_EQ(result(kC, "DHPChu"), QStringLiteral("F"));
}

TEST_P(SectionGrades, KindTwoSecondAttemptNeedsItsExamAndMeanFollowsTheFormula)
{
    enrol(kC, kEarly, QVariant());
    testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP2 (MaLHP, MaSV, C11, C12, C13, C21, CT1) VALUES (?, ?, 7, 8, 1, 6, 5)"),
                {kEarly, kC});
    sectionGrade(kC, kEarly, 2, 1);
    sectionGrade(kC, kEarly, 2, 2);
    const db::Recordset r =
        conn().query(QStringLiteral("SELECT DHP1, DHP2, DHP FROM KetquaLopHP2 WHERE MaSV = ? AND MaLHP = ?"), {kC, kEarly});
    // The mean is (7 + 8 + 2 × 6) / 4 = 6.75 and half of it with half of the exam's 5 gives 5.9.
    // Had C13 been read, the mean would be 28 / 5 = 5.6. Attempt 2 has no exam mark, so it stays
    // NULL and does not repeat the mean.
    EXPECT_EQ(r.at(0, 0).toFloat(), 5.9f);
    EXPECT_TRUE(r.at(0, 1).isNull());
    EXPECT_EQ(r.at(0, 2).toFloat(), 5.9f);
    // C13 lies beyond the formula's two marks of coefficient 1: neither grade nor mean reads it.
    EXPECT_EQ(modDiem::TBThanhphanLHP2(kC, kEarly), QStringLiteral("6.8"));
    // A missing mark takes its coefficient out of the divisor. C11 alone gives 8, printed without
    // a decimal; next, 7 and 8 give (7 + 2 × 8) / 3 = 7.67, shown as 7.7.
    testkit::seeded(conn(), QStringLiteral("UPDATE KetquaLopHP2 SET C12 = NULL, C21 = NULL, C11 = 8"));
    EXPECT_EQ(modDiem::TBThanhphanLHP2(kC, kEarly), QStringLiteral("8"));
    testkit::seeded(conn(), QStringLiteral("UPDATE KetquaLopHP2 SET C11 = 7, C21 = 8"));
    EXPECT_EQ(modDiem::TBThanhphanLHP2(kC, kEarly), QStringLiteral("7.7"));
    // A student without a mark row gets an empty text, not a zero.
    EXPECT_EQ(modDiem::TBThanhphanLHP2(kT, kEarly), QString());
}

TEST_P(SectionGrades, CourseResultFollowsBestOrLatestSection)
{
    for (const QString &sv : {kC, kT}) {
        enrol(sv, kEarly, 6.5);
        enrol(sv, kLate, 4.0);
    }
    courseResult(kC);
    EXPECT_EQ(result(kC), QStringLiteral("6.5"));
    EXPECT_EQ(result(kC, "MaLHP"), kEarly);

    // With the setting on, the C student drops to the later 4.0 while the T student, with
    // identical enrolments, keeps the better 6.5.
    profile().KetquaLanCuoi = true;
    courseResult(kC);
    courseResult(kT);
    EXPECT_EQ(result(kC), QStringLiteral("4"));
    EXPECT_EQ(result(kC, "MaHK"), QStringLiteral("122"));
    EXPECT_EQ(result(kT), QStringLiteral("6.5"));

    // The latest section without a grade yet takes the result away.
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET DHP = NULL WHERE MaLHP = ?"), {kLate});
    // There is no falling back to the earlier 6.5: in this mode only the latest section decides.
    courseResult(kC);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Ketqua WHERE MaSV = ?"), {kC}).toInt(), 0);
    // An ungraded section sorts after the graded one on both engines.
    profile().KetquaLanCuoi = false;
    // SQL leaves the place of NULL in an ordering to the engine, so picking the highest grade by
    // sorting needs care to keep an ungraded section from coming first.
    courseResult(kC);
    EXPECT_EQ(result(kC), QStringLiteral("6.5"));
}

// A few students' enrolments are read by their codes, many bound as one
// table: either way each student gets his own best section, and one left
// without a grade loses his result.
TEST_P(SectionGrades, CourseResultsOfAFewOrManyStudentsAtOnce)
{
    QStringList many;
    // Twenty students in three patterns: multiples of 3 have no grade, other odd numbers do best
    // in the early section (6.5 against 5), other even numbers in the late one (5 against 3). A
    // mix-up between students therefore changes a grade or a section.
    for (int i = 2; i <= 21; ++i) {
        const QString sv = QStringLiteral("T12ABC01_%1").arg(i, 3, 10, QLatin1Char('0'));
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, MaHKdau) VALUES (?, 'T12ABC01', '121')"), {sv});
        enrol(sv, kEarly, i % 3 == 0 ? QVariant() : QVariant(i % 2 ? 6.5 : 3.0));
        enrol(sv, kLate, i % 3 == 0 ? QVariant() : QVariant(5.0));
        many << sv;
    }
    // The short list is students 002 to 004. They come round again in the long list, so the second
    // pass also updates results that already exist.
    for (const QStringList &students : {many.mid(0, 3), many}) {
        // An earlier result of an ungraded student goes.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Ketqua (MaSV, MaHP, DHP, Loai) VALUES (?, ?, 9, 0) ON CONFLICT (MaSV, MaHP) DO NOTHING"),
                        {QStringLiteral("T12ABC01_003"), kCourse});
        testkit::asGradeSave({}, {kCourse}, [&] { modDiem::updateCourseResults(students, kCourse); });
        for (const QString &sv : students) {
            const int i = sv.right(3).toInt();
            SCOPED_TRACE(sv.toStdString());
            if (i % 3 == 0) {
                EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Ketqua WHERE MaSV = ?"), {sv}).toInt(), 0);
                continue;
            }
            EXPECT_EQ(result(sv), i % 2 ? QStringLiteral("6.5") : QStringLiteral("5"));
            EXPECT_EQ(result(sv, "MaLHP"), i % 2 ? kEarly : kLate);
        }
    }
}

TEST_P(SectionGrades, ExemptionIsReplacedByAGradedSectionButNeverDeleted)
{
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Ketqua (MaSV, MaHP, Loai, Ghichu, MaHK) VALUES (?, ?, 1, 'Miễn', '111')"),
                {kC, kCourse});
    enrol(kC, kEarly, QVariant());
    // With no graded section an ordinary result is deleted, but one with Loai 1 does not come from
    // a section and must survive along with its note.
    courseResult(kC);
    EXPECT_EQ(result(kC, "Loai"), QStringLiteral("1"));
    EXPECT_EQ(result(kC, "Ghichu"), QStringLiteral("Miễn"));

    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET DHP = 8, DHPBon = 3, DHPChu = 'B' WHERE MaSV = ?"), {kC});
    // Once a grade exists the row is taken over completely: Loai goes to 0 and the exemption's
    // note is cleared, so no trace of it stands beside the 8.
    courseResult(kC);
    EXPECT_EQ(result(kC, "Loai"), QStringLiteral("0"));
    EXPECT_EQ(result(kC, "Ghichu"), QString());
    EXPECT_EQ(result(kC), QStringLiteral("8"));
}

CAD_DB_TEST(SectionGrades);

} // namespace sections_test
