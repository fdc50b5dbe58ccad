// Averages, credits and the academic-standing verdict of one student with a
// small hand-made record, on both engines.
#include "grades/modDiem.h"

#include "shared/Globals.h"
#include "shared/Profile.h"
#include "testkit/Guard.h"
#include "testkit/SchemaTest.h"

namespace standing_test {

// The part before the underscore is the class code, and SetUp stores that same code as the
// student's MaL.
const QString kSV = QStringLiteral("C12ABC01_001");
const QString kClass = QStringLiteral("C12ABC01");

// Fixture with one student of one class and a curriculum of eight courses. The tests add
// enrolments or results, call modDiem and check either the returned figure or the row it left in
// TongketHK or TongketNH. The profile is shared state that two of the tests change, so it is saved
// before a test and put back after it.
class Standing : public testkit::SchemaTest {
protected:
    void SetUp() override
    {
        testkit::SchemaTest::SetUp();
        // A fatal assertion inside the base SetUp only leaves that function, so the failure has to
        // be checked here before any row is inserted.
        if (HasFatalFailure())
            return;
        m_saved = profile();
        // MaHKdau 121 is the first term from which term ordinals are counted. The verdict test
        // overwrites it for each of its cases.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, TT, MaHKdau) VALUES (?, ?, 1, '121')"), {kSV, kClass});
        // 120 credits over 8 terms for a student without a specialisation; 1003 is never averaged, 1004 belongs to a specialisation.
        const char *rows[][5] = {{"1001", "000", "3", "1", "0"},  {"1002", "000", "2", "1", "0"},  {"1003", "000", "4", "1", "1"},
                                 {"1004", "CN1", "3", "2", "0"},  {"1006", "000", "12", "2", "0"}, {"1007", "000", "13", "3", "0"},
                                 {"1008", "000", "12", "3", "0"}, {"1999", "000", "74", "8", "0"}};
        // The columns are course, specialisation, credits, curriculum term and the never-averaged
        // flag. All rows add up to 123 credits; without the 3 of 1004, which needs specialisation
        // CN1, 120 remain. The 74 credits of 1999 fill up that sum, and its term 8 is the last one
        // of the curriculum.
        for (const auto &r : rows)
            testkit::seeded(conn(), QStringLiteral("INSERT INTO CTDTLop (MaL, MaHP, MaCN, Sotinchi, Hocky, Khongtinhdiem) VALUES (?, ?, ?, ?, ?, ?)"),
                                    {kClass, QLatin1String(r[0]), QLatin1String(r[1]), QString::fromLatin1(r[2]).toDouble(),
                                     QString::fromLatin1(r[3]).toInt(), QString::fromLatin1(r[4]).toInt()});
        // The two measures differ in XetHV, which lets the verdict test mix discipline that counts
        // towards standing with discipline that does not.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO HinhthucKL (MaHTKL, HinhthucKL, XetHV) VALUES ('KL1', 'Cảnh cáo toàn trường', 1), "
                                               "('KL0', 'Khiển trách', 0)"));
    }
    void TearDown() override
    {
        profile() = m_saved;
        testkit::SchemaTest::TearDown();
    }

    // Enrols the student in a course section and stores the same mark as first and final grade.
    // The four-point and letter grades are converted by modDiem at the moment of insertion, so a
    // test that changes the letter scale in the profile must do so before calling this. A null
    // mark leaves all four grade columns null.
    void enrol(const QString &term, const QString &course, const QVariant &dhp, int isNew = 1)
    {
        // Term 121 and course 1001 give section 121CDM100101.
        const QString section = term + QStringLiteral("CDM") + course + QStringLiteral("01");
        // The section may already exist from an earlier call, and then the existing row is kept.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO LopHP (MaLHP, MaHK, MaHP, MaKND) VALUES (?, ?, ?, 1) ON CONFLICT DO NOTHING"),
                                {section, term, course});
        // A null mark converts to 0 here, but that value is not used: both conversions below test
        // isNull first.
        const float g = dhp.toFloat();
        testkit::seeded(conn(), QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, Dangkymoi, DHP1, DHP, DHPBon, DHPChu) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                {kSV, section, isNew, dhp, dhp, dhp.isNull() ? QVariant() : QVariant(modDiem::DiemBon(g)),
                                 dhp.isNull() ? QVariant() : QVariant(modDiem::DiemChu(g))});
    }
    // Reads one column of the student's term row. The column name is pasted into the SQL because a
    // placeholder can stand only for a value, so pass fixed column names.
    db::Value term(const QString &column, const QString &maHK)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM TongketHK WHERE MaSV = ? AND MaHK = ?").arg(column), {kSV, maHK});
    }

    InstitutionProfile m_saved;
};

// Only 1001 and 1002 enter the average: (7.0 * 3 + 8.0 * 2) / 5 = 7.40. If either 2.0 mark were
// weighed in, the result would drop.
TEST_P(Standing, TermAverageWeighsCurriculumCredits)
{
    enrol(QStringLiteral("121"), QStringLiteral("1001"), 7.0);
    enrol(QStringLiteral("121"), QStringLiteral("1002"), 8.0);
    enrol(QStringLiteral("121"), QStringLiteral("1003"), 2.0); // never averaged
    enrol(QStringLiteral("121"), QStringLiteral("1005"), 2.0); // outside the curriculum: no credits
    enrol(QStringLiteral("122"), QStringLiteral("1006"), QVariant());
    modDiem::TinhTBHK(kSV, QStringLiteral("121"), QStringLiteral("DHP"));
    EXPECT_EQ(term(QStringLiteral("DTB"), QStringLiteral("121")).toFloat(), 7.40f);
    modDiem::TinhTBHK(kSV, QStringLiteral("121"), QStringLiteral("DHP1"));
    // The first-grade average matches the final one because enrol writes the same mark to DHP1 and
    // DHP.
    EXPECT_EQ(term(QStringLiteral("DTB1"), QStringLiteral("121")).toFloat(), 7.40f);
    modDiem::TinhTBHK(kSV, QStringLiteral("122"), QStringLiteral("DHP"));
    // The only enrolment of term 122 has no mark yet, so no average exists and no row may be
    // created.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM TongketHK WHERE MaHK = '122'")).toInt(), 0);
    modDiem::TinhTBNH(kSV, QStringLiteral("12"), QStringLiteral("DHPBon"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT DTBBon FROM TongketNH WHERE MaSV = ? AND MaNH = '12'"), {kSV}).toFloat(),
              3.00f);
    // Credits are counted differently from averages: 1003 contributes its 4, giving 3 + 2 + 4 = 9,
    // while 1005 adds nothing.
    EXPECT_EQ(modDiem::TongSotinchiHK(kSV, QStringLiteral("121"), false), 9.0f);
    // Year 12 takes in terms 121 and 122, so the 12 credits of the still ungraded 1006 join the 9
    // of the first term.
    EXPECT_EQ(modDiem::TongSotinchiNH(kSV, QStringLiteral("12"), true), 21.0f);
    EXPECT_EQ(modDiem::TongSotinchiCTDT(kSV), 120.0f);
    EXPECT_EQ(modDiem::SohockyToida(kSV), 12);
    // 1004 is in the class curriculum, but under specialisation CN1, which this student does not
    // have.
    EXPECT_EQ(modDiem::GetSotinchiCTDT(kSV, QStringLiteral("1004")), 0.0f);
}

// Follows a failed course, its retake and an exemption across two terms. Exempt credits are
// accumulated but carry no mark into the average, and a failed course adds neither credits nor
// weight.
TEST_P(Standing, CumulativeAverageCountsPassedCoursesWithPlusLetters)
{
    // This must come before the enrolments, since enrol derives the stored letters and four-point
    // grades from the current scale.
    profile().ThangDiemChu = 1;
    enrol(QStringLiteral("121"), QStringLiteral("1001"), 4.8); // D+ passes
    enrol(QStringLiteral("121"), QStringLiteral("1002"), 3.0); // F
    enrol(QStringLiteral("122"), QStringLiteral("1002"), 6.0);
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Ketqua (MaSV, MaHP, Loai, MaHK) VALUES (?, '1006', 1, '121')"), {kSV});
    modDiem::TinhTBTL(kSV, QStringLiteral("121"), QStringLiteral("DHP"));
    // Up to term 121 only 1001 is passed with a mark, so the average is its 4.8. The credits are
    // its 3 plus the 12 of the exempt 1006, which makes 15.
    EXPECT_EQ(term(QStringLiteral("DTBTL"), QStringLiteral("121")).toFloat(), 4.80f);
    EXPECT_EQ(term(QStringLiteral("SotinchiTL"), QStringLiteral("121")).toFloat(), 15.0f);
    modDiem::TinhTBTL(kSV, QStringLiteral("122"), QStringLiteral("DHP"));
    // The 6.0 in term 122 replaces the earlier 3.0 for 1002: (4.8 * 3 + 6.0 * 2) / 5 = 5.28. Its 2
    // credits raise the total from 15 to 17.
    EXPECT_EQ(term(QStringLiteral("DTBTL"), QStringLiteral("122")).toFloat(), 5.28f);
    EXPECT_EQ(term(QStringLiteral("SotinchiTL"), QStringLiteral("122")).toFloat(), 17.0f);
    // The cumulative lookup sees results up to the given term, so 1002 is still F at 121 and 6.0
    // at 122. The lookup for a single term further down keeps returning 3.0 for 121, whatever the
    // retake brought.
    EXPECT_EQ(modDiem::GetDiemTLHP(kSV, QStringLiteral("1002"), QStringLiteral("121"), QStringLiteral("DHPChu")),
              QStringLiteral("F"));
    EXPECT_EQ(modDiem::GetDiemTLHP(kSV, QStringLiteral("1002"), QStringLiteral("122"), QStringLiteral("DHP")),
              QStringLiteral("6.0"));
    EXPECT_EQ(modDiem::GetDiemTLHP(kSV, QStringLiteral("1006"), QStringLiteral("122"), QStringLiteral("DHP")),
              QStringLiteral("M"));
    EXPECT_EQ(modDiem::GetDiemHKHP(kSV, QStringLiteral("1002"), QStringLiteral("121"), QStringLiteral("DHP")),
              QStringLiteral("3.0"));

    // Only exempt courses up to a term: no figures and no row.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Ketqua (MaSV, MaHP, Loai, MaHK) VALUES (?, '1007', 1, '111')"), {kSV});
    // Term 112 lies before every other result of the student, so the exemption dated 111 is all
    // that can be found.
    modDiem::TinhTBTL(kSV, QStringLiteral("112"), QStringLiteral("DHP"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM TongketHK WHERE MaHK = '112'")).toInt(), 0);
}

// Writes the averages straight into TongketHK instead of computing them, so that each case can sit
// exactly on or just beside one threshold of the review.
TEST_P(Standing, VerdictOfEachRule)
{
    struct Case {
        const char *what;
        const char *first, *term;
        // Null stands for a figure the term row does not have, which is not the same as an average
        // of 0.
        QVariant dtbBon, dtbtlBon, credits;
        // At most two earlier warnings are possible, because the loop below has only two earlier
        // terms to put them in.
        int earlierWarnings, discipline, notCounted;
        // Only 24 and 25 cause failed results to be inserted; another value would leave Ketqua
        // empty.
        float failed;
        bool creditRule;
        const char *verdict, *reason;
        // These are the expected XHnam, XHhoc and SttHK, where null means the column must stay
        // null.
        QVariant year, rating, ordinal;
    };
    const QVariant N;
    // The expected ordinals fit two terms a year plus the last digit: from 121 to 132 is 2 + 2 =
    // 4, and from 101 to 161 is 12 + 1 = 13. Two earlier warnings lead to dismissal only when the
    // current term earns a warning too, as the case without a graded course shows.
    const Case cases[] = {
        {"first term below 0.80", "121", "121", 0.79, 2.5, 10, 0, 0, 0, 0, false, "Cảnh cáo", "ĐTB hk1 < 0.80", 1, 1, 1},
        {"first term at 0.80", "121", "121", 0.80, 2.5, 10, 0, 0, 0, 0, false, "", "", 1, 1, 1},
        {"third term below 1.00", "121", "123", 0.99, 2.5, 10, 0, 0, 0, 0, false, "Cảnh cáo", "ĐTB hk3 < 1.00", 1, 1, 3},
        {"year two below 1.40", "121", "132", 1.5, 1.39, 45, 0, 0, 0, 0, false, "Cảnh cáo", "ĐTBTL năm hai < 1.40", 2, 0, 4},
        {"year two at 1.40", "121", "132", 1.5, 1.40, 45, 0, 0, 0, 0, false, "", "", 2, 0, 4},
        {"rating at 2.00", "121", "132", 2.5, 2.00, 45, 0, 0, 0, 0, false, "", "", 2, 1, 4},
        {"no graded course this term", "121", "132", N, 2.5, 45, 2, 0, 0, 0, false, "", "", 2, 1, 4},
        {"no accumulated credits", "121", "132", 1.5, N, N, 0, 0, 0, 0, false, "", "", N, N, 4},
        {"a warning after one", "121", "132", 0.5, 2.5, 45, 1, 0, 0, 0, false, "Cảnh cáo", "ĐTB hk4 < 1.00", 2, 1, 4},
        {"a warning after two", "121", "132", 0.5, 2.5, 45, 2, 0, 0, 0, false, "Thôi học", "Số lần cảnh cáo >=2", 2, 1, 4},
        {"thirteenth term", "101", "161", 3.0, 3.0, 100, 0, 0, 0, 0, false, "Thôi học", "Số hk học > 12", 4, 1, 13},
        {"no first term", "", "161", 3.0, 3.0, 100, 0, 0, 0, 0, false, "", "", 4, 1, N},
        {"two measures that count", "121", "132", 3.0, 3.0, 45, 0, 2, 0, 0, false, "Thôi học", "Số lần bị kỷ luật >=2", 2, 1, 4},
        {"measures that do not count", "121", "132", 3.0, 3.0, 45, 0, 1, 3, 0, false, "", "", 2, 1, 4},
        {"25 failed credits", "121", "132", 3.0, 3.0, 45, 0, 0, 0, 25, true, "Cảnh cáo", "Số tc thiếu điểm > 24", 2, 1, 4},
        {"24 failed credits", "121", "132", 3.0, 3.0, 45, 0, 0, 0, 24, true, "", "", 2, 1, 4},
        {"failed credits without the option", "121", "132", 3.0, 3.0, 45, 0, 0, 0, 25, false, "", "", 2, 1, 4},
    };
    for (const Case &c : cases) {
        // All cases share one database, so rows of the previous case would otherwise add to the
        // warnings, discipline and failed credits of the next.
        for (const char *t : {"TongketHK", "QTKyluat", "Ketqua"})
            testkit::seeded(conn(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // An empty first term is stored as null, not as an empty string.
        testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaHKdau = ?"), {*c.first ? QVariant(QLatin1String(c.first)) : QVariant()});
        profile().CanhcaoNoTinchi = c.creditRule;
        const char *earlier[] = {"101", "102"};
        for (int i = 0; i < c.earlierWarnings; ++i)
            testkit::seeded(conn(), QStringLiteral("INSERT INTO TongketHK (MaSV, MaHK, KQxetHV) VALUES (?, ?, ?)"),
                                    {kSV, QLatin1String(earlier[i]), modDiem::kCanhcao});
        // The first measures get KL1, which counts, and the rest KL0. The running index gives each
        // its own TT within term 111.
        for (int i = 0; i < c.discipline + c.notCounted; ++i)
            testkit::seeded(conn(), QStringLiteral("INSERT INTO QTKyluat (MaSV, MaHK, MaHTKL, TT) VALUES (?, '111', ?, ?)"),
                                    {kSV, i < c.discipline ? QStringLiteral("KL1") : QStringLiteral("KL0"), i});
        // 1006 and 1007 make 12 + 13 = 25 failed credits. For 24, 1006 and 1008 give 12 + 12,
        // while 1007 with exactly 4 is passed and must not be added.
        if (c.failed == 25)
            testkit::seeded(conn(), QStringLiteral("INSERT INTO Ketqua (MaSV, MaHP, DHP, Loai) VALUES (?, '1006', 3, 0), (?, '1007', 2, 0)"),
                                    {kSV, kSV});
        else if (c.failed == 24)
            testkit::seeded(conn(), QStringLiteral("INSERT INTO Ketqua (MaSV, MaHP, DHP, Loai) VALUES (?, '1006', 3, 0), (?, '1008', 2, 0), "
                                                   "(?, '1007', 4, 0)"),
                                    {kSV, kSV, kSV});
        // The row has to exist before the review, which takes its averages and credits from it and
        // writes the verdict back to it.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO TongketHK (MaSV, MaHK, DTBBon, DTBTLBon, SotinchiTL) VALUES (?, ?, ?, ?, ?)"),
                                {kSV, QLatin1String(c.term), c.dtbBon, c.dtbtlBon, c.credits});
        modDiem::XetHocvuSV(kSV, QLatin1String(c.term));
        const QString t = QLatin1String(c.term);
        EXPECT_EQ(term(QStringLiteral("KQxetHV"), t).toString(), QString::fromUtf8(c.verdict)) << c.what;
        EXPECT_EQ(term(QStringLiteral("GhichuKQxetHV"), t).toString(), QString::fromUtf8(c.reason)) << c.what;
        // Null is kept apart from 0 here and in the next two checks, because 0 is a real rating in
        // the cases below 2.00.
        EXPECT_EQ(term(QStringLiteral("XHnam"), t).variant().isNull() ? QVariant() : QVariant(term(QStringLiteral("XHnam"), t).toInt()),
                  c.year)
            << c.what;
        EXPECT_EQ(term(QStringLiteral("XHhoc"), t).variant().isNull() ? QVariant() : QVariant(term(QStringLiteral("XHhoc"), t).toInt()),
                  c.rating)
            << c.what;
        EXPECT_EQ(term(QStringLiteral("SttHK"), t).variant().isNull() ? QVariant() : QVariant(term(QStringLiteral("SttHK"), t).toInt()),
                  c.ordinal)
            << c.what;
    }
}

// The class review computes the averages itself, so no term row is prepared. Neither an ungraded
// enrolment nor a class without students may leave a row behind.
TEST_P(Standing, ClassReviewStoresNothingWithoutGradedCredits)
{
    enrol(QStringLiteral("121"), QStringLiteral("1001"), QVariant());
    modDiem::XetHocvuLop(kClass, QStringLiteral("121"));
    modDiem::XetHocvuLop(QStringLiteral("C99XYZ01"), QStringLiteral("121"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM TongketHK")).toInt(), 0);

    // There is a single enrolment at this point, so the update needs no condition. The four-point
    // 0 is below the first-term limit of 0.80 and brings the warning.
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET DHP = 2, DHPBon = 0, DHPChu = 'F'"));
    modDiem::XetHocvuLop(kClass, QStringLiteral("121"));
    EXPECT_EQ(term(QStringLiteral("KQxetHV"), QStringLiteral("121")).toString(), modDiem::kCanhcao);
    EXPECT_EQ(term(QStringLiteral("GhichuKQxetHV"), QStringLiteral("121")).toString(), QStringLiteral("ĐTB hk1 < 0.80"));
    // A term average exists, but the only course is failed, so accumulated credits stay null and
    // are not stored as 0.
    EXPECT_TRUE(term(QStringLiteral("SotinchiTL"), QStringLiteral("121")).isNull());
}

// TEST_P bodies run only for a suite that is instantiated, so the fixture has to be named here.
CAD_DB_TEST(Standing);

} // namespace standing_test
