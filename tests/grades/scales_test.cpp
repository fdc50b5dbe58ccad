// Scales, classifications, the course-grade formula and term arithmetic:
// pure functions checked against tables of worked cases.
#include "grades/StudentRecord.h"
#include "grades/modDiem.h"

#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/Rounding.h"

#include <gtest/gtest.h>

namespace scales_test {

using namespace modDiem;

// Restores the profile and the report language after a test changes them.
class ProfileGuard : public ::testing::Test {
protected:
    // Takes a whole copy of the profile, not just the fields a test is known to touch, so a test
    // may assign to any field through profile() without adding restore code of its own.
    void SetUp() override
    {
        m_saved = profile();
        m_tiengViet = gTiengViet;
    }
    void TearDown() override
    {
        // profile() hands out the one shared object, so the copy is assigned back into it.
        // GoogleTest calls TearDown after a failed assertion too, so a test that stops half-way
        // does not leave its scale or language to the next one.
        profile() = m_saved;
        gTiengViet = m_tiengViet;
    }

private:
    InstitutionProfile m_saved;
    bool m_tiengViet = false;
};

using Scales = ProfileGuard;

// Both functions take only the grade and read the scale from the profile, which is why the loop
// sets ThangDiemChu before it calls them.
TEST_F(Scales, LetterAndFourPointGradesOnEachScale)
{
    struct Case {
        int scale;
        float grade;
        const char *letter;
        float bon;
    };
    // The rows sit on a band's lower limit and just below it: on scale 0, 8.5 is A and 8.49 is B,
    // so limits are inclusive. The same 8.5 is worth 4 on scales 0 and 1 but 3.5 on scale 2, where
    // A+ takes the 4. A negative grade has no letter but still yields 0 points, so 0 points alone
    // does not mean F.
    const Case cases[] = {
        {0, 8.5f, "A", 4},    {0, 8.49f, "B", 3},   {0, 7.0f, "B", 3},     {0, 6.99f, "C", 2},  {0, 5.5f, "C", 2},
        {0, 4.0f, "D", 1},    {0, 3.99f, "F", 0},   {0, 0.0f, "F", 0},     {0, -0.5f, "", 0},   {1, 8.5f, "A", 4},
        {1, 8.49f, "B+", 3.5f}, {1, 7.8f, "B+", 3.5f}, {1, 7.79f, "B", 3},  {1, 6.3f, "C+", 2.5f}, {1, 6.29f, "C", 2},
        {1, 4.8f, "D+", 1.5f}, {1, 4.79f, "D", 1},  {1, 3.9f, "F", 0},     {1, -0.5f, "", 0},   {2, 9.0f, "A+", 4},
        {2, 8.5f, "A", 3.5f}, {2, 7.0f, "B+", 3},   {2, 6.0f, "B", 2.5f},  {2, 5.0f, "C", 2},   {2, 4.0f, "D+", 1.5f},
        {2, 3.0f, "D", 1},    {2, 2.99f, "F", 0},   {2, -0.5f, "", 0},
    };
    for (const Case &c : cases) {
        profile().ThangDiemChu = c.scale;
        EXPECT_EQ(DiemChu(c.grade), QLatin1String(c.letter)) << "scale " << c.scale << " grade " << c.grade;
        // Exact comparison of floats is sound here because the steps are whole or half numbers,
        // which a float holds without error.
        EXPECT_EQ(DiemBon(c.grade), c.bon) << "scale " << c.scale << " grade " << c.grade;
    }
}

// The reverse lookup matches exact steps and does not look for the nearest band. 3.5 is B+ on
// scale 1 and A on scale 2, but scale 0 has no such step and answers "0". So does 3.7 on scale 1.
// The answer for no match is the text "0", not an empty string as in DiemChu.
TEST_F(Scales, LetterOfAFourPointStep)
{
    struct Case {
        int scale;
        float value;
        const char *letter;
    };
    const Case cases[] = {{0, 3.5f, "0"}, {0, 3.0f, "B"}, {1, 3.5f, "B+"}, {2, 3.5f, "A"}, {2, 4.0f, "A+"},
                          {1, 3.7f, "0"}, {2, 0.0f, "F"}, {0, -1.0f, "0"}, {1, 1.5f, "D+"}};
    for (const Case &c : cases) {
        profile().ThangDiemChu = c.scale;
        EXPECT_EQ(DiemChuTuBon(c.value), QLatin1String(c.letter)) << c.scale << " " << c.value;
    }
}

// The first argument is the letter earned, the second the lowest one accepted. A plus letter
// satisfies its plain letter but not the next one up: D+ passes where D is asked and fails where C
// is.
TEST_F(Scales, PlusLettersPassByRank)
{
    EXPECT_TRUE(letterPasses(QStringLiteral("D+"), QStringLiteral("D")));
    EXPECT_TRUE(letterPasses(QStringLiteral("C+"), QStringLiteral("C")));
    EXPECT_FALSE(letterPasses(QStringLiteral("D+"), QStringLiteral("C")));
    EXPECT_TRUE(letterPasses(QStringLiteral("A+"), QStringLiteral("D")));
    EXPECT_FALSE(letterPasses(QStringLiteral("F"), QStringLiteral("D")));
    // An empty letter counts as passing, so a caller that must reject a missing letter has to test
    // for that itself.
    EXPECT_TRUE(letterPasses(QString(), QStringLiteral("D")));
}

TEST_F(Scales, ClassificationsOfAverages)
{
    struct Case {
        float average;
        const char *scale;
        int number;
    };
    // The scale name "Bon" selects the four-point limits and an empty name the ten-point ones;
    // "Muoi" is not recognised and gives 0. The two differ at the bottom: on four points even -1
    // is number 7, while on ten points 2.9 already falls out of the table and gives 0.
    const Case cases[] = {
        {3.6f, "Bon", 1}, {3.59f, "Bon", 2}, {3.2f, "Bon", 2}, {2.5f, "Bon", 3}, {2.2f, "Bon", 5}, {1.0f, "Bon", 6},
        {0.99f, "Bon", 7}, {-1.0f, "Bon", 7}, {9.0f, "", 1},    {8.0f, "", 2},    {6.5f, "", 4},   {4.0f, "", 6},
        {3.0f, "", 7},     {2.9f, "", 0},     {9.5f, "Muoi", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(classNumber(c.average, QLatin1String(c.scale)), c.number) << c.average << " " << c.scale;
        // Ties the text to the number, so the limits are spelled out once, in the number column,
        // and both functions must agree on them.
        EXPECT_EQ(Xeploai(c.average, QLatin1String(c.scale)), TenXeploai(c.number)) << c.average << " " << c.scale;
    }
    EXPECT_EQ(XeploaiBon(2.2f), QStringLiteral("Trung bình"));
    EXPECT_EQ(XeploaiBon(-1.0f), QStringLiteral("Kém"));
    // Qt treats a null and an empty QString as equal, so this accepts either.
    EXPECT_EQ(XeploaiMuoi(2.9f), QString());
    EXPECT_EQ(TenXeploai(8), QString());
}

TEST_F(Scales, GraduationClassWithItsLoweringRule)
{
    struct Case {
        float average;
        const char *scale;
        float share;
        int discipline;
        const char *text;
    };
    // A share of 5.5 or more, or a discipline count of 1, costs an average of 3.7 one class: Xuất
    // sắc becomes Giỏi, while 5.49 leaves it alone. The lowering has a floor, as 2.7 stays Khá
    // even with a count of 3. Averages too low for a class, such as 1.9 on four points or 4.9 on
    // ten, give an empty text, as does an unknown scale name.
    const Case cases[] = {
        {3.7f, "Bon", 5.5f, 0, "Giỏi"},       {3.7f, "Bon", 5.49f, 0, "Xuất sắc"}, {3.7f, "Bon", 0, 1, "Giỏi"},
        {3.3f, "Bon", 0, 1, "Khá"},           {2.7f, "Bon", 0, 3, "Khá"},          {2.2f, "Bon", 0, 0, "T.bình khá"},
        {1.9f, "Bon", 0, 0, ""},              {9.2f, "", 6.0f, 0, "Giỏi"},         {5.5f, "", 0, 0, "Trung bình"},
        {4.9f, "", 0, 0, ""},                 {3.7f, "x", 0, 0, ""},
    };
    // The expected texts hold Vietnamese letters stored as UTF-8, so they go through fromUtf8;
    // QLatin1String would turn their bytes into separate characters. The scale names are plain
    // ASCII and can use it.
    for (const Case &c : cases)
        EXPECT_EQ(XeploaiTN(c.average, QLatin1String(c.scale), c.share, c.discipline), QString::fromUtf8(c.text))
            << c.average << " " << c.share << " " << c.discipline;
}

// SoXeploai accepts names in both languages and returns 0 for one it does not know. It does not
// undo XeploaiTiengAnh: Kém is 7, its English text here is Fail, and Fail reads back as 6.
TEST_F(Scales, TextsNumbersAndEnglish)
{
    EXPECT_EQ(SoXeploai(QStringLiteral("Fail")), 6);
    EXPECT_EQ(SoXeploai(QStringLiteral("Kém")), 7);
    EXPECT_EQ(SoXeploai(QStringLiteral("Excellent")), 1);
    EXPECT_EQ(SoXeploai(QStringLiteral("Fairly good")), 4);
    EXPECT_EQ(SoXeploai(QStringLiteral("Bad")), 0);
    // The flag decides what happens to an unknown name: in English mode Khác gives an empty text,
    // in Vietnamese mode the input comes back untouched.
    gTiengViet = false;
    EXPECT_EQ(XeploaiTiengAnh(QStringLiteral("Tốt")), QStringLiteral("Very good"));
    EXPECT_EQ(XeploaiTiengAnh(QStringLiteral("Kém")), QStringLiteral("Fail"));
    EXPECT_EQ(XeploaiTiengAnh(QStringLiteral("Khác")), QString());
    gTiengViet = true;
    EXPECT_EQ(XeploaiTiengAnh(QStringLiteral("Khác")), QStringLiteral("Khác"));
}

TEST_F(Scales, FooterLineCountsByNumber)
{
    gTiengViet = false;
    // A total of zero must print 0.0% in every band instead of dividing by zero.
    ClassCounts none{};
    EXPECT_EQ(ThongkeXeploai(none, QStringLiteral("Classes")),
              QStringLiteral("Classes : Excellent 0 (0.0%), Very good 0 (0.0%), Good 0 (0.0%), Fairly good 0 (0.0%), "
                             "Average 0 (0.0%), Weak 0 (0.0%), Poor 0 (0.0%)"));
    // Slot 0 holds the students without a class and slots 1 to 7 the class numbers. Slot 0 belongs
    // to the total: 3 + 10 + 7 = 20, so 10 is 50.0% and the 3 unclassified are 15.0%. Their entry
    // closes the line and is left out when the slot is zero, as the exact texts of the other two
    // cases show.
    ClassCounts some{3, 10, 7, 0, 0, 0, 0, 0};
    const QString line = ThongkeXeploai(some, QStringLiteral("L"));
    EXPECT_TRUE(line.startsWith(QStringLiteral("L : Excellent 10 (50.0%), Very good 7 (35.0%), Good 0 (0.0%)")))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(" 3 (15.0%)"))) << line.toStdString();
    // Every band has its own entry, in English too ("Yếu" Weak, "Kém" Poor),
    // so the counts add up to the total. More than 255 is no problem.
    ClassCounts big{0, 0, 0, 0, 0, 0, 300, 100};
    EXPECT_EQ(ThongkeXeploai(big, QStringLiteral("L")),
              QStringLiteral("L : Excellent 0 (0.0%), Very good 0 (0.0%), Good 0 (0.0%), Fairly good 0 (0.0%), "
                             "Average 0 (0.0%), Weak 300 (75.0%), Poor 100 (25.0%)"));
    EXPECT_TRUE(ThongkeRenluyen(big, QStringLiteral("R")).endsWith(QStringLiteral("Average 0 (0.0%), Weak 300 (75.0%), Poor 100 (25.0%)")));
    gTiengViet = true;
    EXPECT_TRUE(ThongkeXeploai(big, QStringLiteral("L")).endsWith(QStringLiteral("Yếu 300 (75.0%), Kém 100 (25.0%)")));
    gTiengViet = false;
}

TEST_F(Scales, CourseGradeOfEachFormulaKind)
{
    struct Case {
        const char *what;
        MarkRow row;
        bool seventy;
        float tbhs, a1, a2, dhp;
    };
    // For kind 1 the exam takes whatever the component weights leave over. With 0.2 and 0.3 that
    // is 0.5, so 0.2 × 6 + 0.3 × 8 + 0.5 × 7 = 7.1.
    auto k1 = [](QVector<float> w, QVector<float> m, float e1, float e2 = kNoGrade, bool f = false) {
        MarkRow r;
        r.kind = 1;
        r.weights = std::move(w);
        r.marks = std::move(m);
        r.exam[0] = e1;
        r.exam[1] = e2;
        r.forcedFail = f;
        return r;
    };
    // For kind 2 the first list holds marks of coefficient 1 and the second marks of coefficient
    // 2. Marks 7, 8 and 6 give (7 + 8 + 2 × 6) / 4 = 6.75, stored as 6.8. An exam of 5 at half
    // weight makes 5.9; at 0.7 it is 0.3 × 6.75 + 0.7 × 5 = 5.525, stored as 5.5.
    auto k2 = [](QVector<float> c1, QVector<float> c2, float e1, float e2 = kNoGrade, bool f = false) {
        MarkRow r;
        r.kind = 2;
        r.coursework[0] = std::move(c1);
        r.coursework[1] = std::move(c2);
        r.exam[0] = e1;
        r.exam[1] = e2;
        r.forcedFail = f;
        return r;
    };
    // The rows compare this value with ==, so kNoGrade has to be an ordinary number: a NaN never
    // equals itself and would fail them.
    const float X = kNoGrade;
    const Case cases[] = {
        {"weights 0.2/0.3, marks 6 and 8, exam 7", k1({0.2f, 0.3f}, {6, 8}, 7), false, X, 7.1f, X, 7.1f},
        {"a total of 6.4499998 is taken as 6.45", k1({0.5f}, {7}, 5.9f), false, X, 6.5f, X, 6.5f},
        {"a missing component gives no grade", k1({0.2f, 0.3f}, {X, 8}, 7), false, X, X, X, X},
        {"no exam mark gives no grade", k1({0.2f, 0.3f}, {6, 8}, X), false, X, X, X, X},
        {"the better attempt counts", k1({0.5f}, {4}, 5, 8), false, X, 4.5f, 6.0f, 6.0f},
        {"forced fail without exam", k1({0.5f}, {4}, X, X, true), false, X, X, X, 0.0f},
        {"forced fail with exam", k1({0.5f}, {4}, 9, X, true), false, X, 0.0f, X, 0.0f},
        {"kind 2 mean and exam", k2({7, 8}, {6}, 5), false, 6.8f, 5.9f, X, 5.9f},
        {"kind 2 with exam weight 0.7", k2({7, 8}, {6}, 5), true, 6.8f, 5.5f, X, 5.5f},
        {"kind 2 mean only: attempt 2 needs its exam", k2({7, 8}, {6}, X, X), false, 6.8f, 6.8f, X, 6.8f},
        {"kind 2 exam only", k2({}, {}, 6.5f), false, X, 6.5f, X, 6.5f},
        {"kind 2 nothing", k2({X}, {}, X), false, X, X, X, X},
        {"kind 2 forced fail", k2({9}, {}, X, 8, true), false, 9.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        profile().TrongsoThi70 = c.seventy;
        const GradeRow g = TinhDiemHP(c.row);
        EXPECT_EQ(g.tbhs, c.tbhs) << c.what;
        EXPECT_EQ(g.attempt[0], c.a1) << c.what;
        EXPECT_EQ(g.attempt[1], c.a2) << c.what;
        EXPECT_EQ(g.dhp, c.dhp) << c.what;
        // The letter follows the final grade on the scale in force, and a row without a final
        // grade must have no letter at all.
        EXPECT_EQ(g.dhpChu, hasGrade(c.dhp) ? DiemChu(c.dhp) : QString()) << c.what;
    }
}

// The reviews compare a grade's one-decimal value with the pass mark without
// writing its text: round1 must read as the text does, halves and all.
TEST(GradeText, OneDecimalValueIsTheTextsValue)
{
    // Runs from -0.002 to 10.005 in steps of 0.0001. ASSERT stops at the first mismatch, as one
    // rounding error could otherwise print thousands of lines.
    for (int i = -20; i <= 100050; ++i) {
        const float v = float(i) / 10000.0f;
        ASSERT_EQ(round1(v), gradeText(v).toFloat()) << v;
    }
    // Most decimal halves have no exact float, so these land slightly to one side. Near 1e5 floats
    // are 1/128 apart and the last value is really 100000.046875.
    for (const float v : {0.05f, 0.15f, 4.45f, 4.95f, 5.45f, 9.95f, 3.9999999f, 4.0000005f, 1e5f + 0.05f})
        EXPECT_EQ(round1(v), gradeText(v).toFloat()) << v;
}

TEST(TermCodes, StepsAndCounts)
{
    // A code is two digits of the year and a term from 1 to 3. Stepping back from term 1 reaches
    // term 3 of the year before, and the year keeps its leading zero: 101 gives 093.
    EXPECT_EQ(HockyTruoc(QStringLiteral("112")), QStringLiteral("111"));
    EXPECT_EQ(HockyTruoc(QStringLiteral("111")), QStringLiteral("103"));
    EXPECT_EQ(HockyTruoc(QStringLiteral("113")), QStringLiteral("112"));
    EXPECT_EQ(HockyTruoc(QStringLiteral("101")), QStringLiteral("093"));
    // The year changes on 1 August: the day before still belongs to term 3 of year 11.
    EXPECT_EQ(HockyHientai(QDate(2012, 7, 31)), QStringLiteral("113"));
    EXPECT_EQ(HockyHientai(QDate(2012, 8, 1)), QStringLiteral("121"));
    struct Case {
        const char *first, *last;
        int terms;
    };
    // A year's difference counts as two terms, so the count is 2 × years + term difference + 1.
    // From 101 to 112 that is 2 + 1 + 1 = 4, with 103 not counted, yet 101 to 103 inside one year
    // is 3. An empty first term gives 0.
    const Case cases[] = {{"101", "101", 1}, {"101", "112", 4}, {"102", "111", 2}, {"101", "103", 3}, {"101", "111", 3}, {"", "121", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(SohockyGiua(QLatin1String(c.first), QLatin1String(c.last)), c.terms) << c.first << "-" << c.last;
    // Both end years count: 10, 11 and 12. The second argument may be a bare year.
    EXPECT_EQ(SonamGiua(QStringLiteral("101"), QStringLiteral("12")), 3);
    EXPECT_EQ(mostTerms(8), 12);
    EXPECT_EQ(mostTerms(0), 2);
    EXPECT_EQ(mostTerms(10), 16);
}

TEST(YearOfStudy, ThirtyCreditsAYearOverEightTerms)
{
    struct Case {
        float accumulated, total;
        int terms, year;
    };
    // 120 credits over 8 terms, two to a year, make 30 a year. Credits are rounded first, so 29.5
    // reaches year 2 while 28.5 does not. The year stops at 6 however many credits there are, and
    // zero terms or a total that rounds to zero gives 0.
    const Case cases[] = {{0, 120, 8, 1},  {29, 120, 8, 1}, {29.5f, 120, 8, 2}, {28.5f, 120, 8, 1}, {30, 120, 8, 2}, {59, 120, 8, 2},
                          {60, 120, 8, 3}, {119, 120, 8, 4}, {120, 120, 8, 5}, {500, 120, 8, 6}, {50, 120, 0, 0},
                          {50, 0.4f, 8, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(NamthuSV(c.accumulated, c.total, c.terms), c.year) << c.accumulated << "/" << c.total << "/" << c.terms;
}

// The cumulative average against the same sum over the grades as bestUpTo
// shows them, on a record where the grade, the exemption and the letter come
// from enrolments and results in every combination.
TEST(CumulativeAverage, EqualsTheSumOverTheShownGrades)
{
    using namespace grades;
    StudentRecord s;
    s.maSV = QStringLiteral("C2600101_001");
    const auto enrol = [&](const char *hp, const char *hk, float dhp, float bon, const char *letter) {
        Enrolment e;
        e.maHP = QLatin1String(hp);
        e.maHK = QLatin1String(hk);
        e.dhp = dhp;
        e.dhpBon = bon;
        e.dhpChu = QLatin1String(letter);
        s.enrolments << e;
    };
    const auto result = [&](const char *hp, const char *hk, int loai, float dhp, const char *letter) {
        Result r;
        r.maHP = QLatin1String(hp);
        r.maHK = QLatin1String(hk);
        // An empty term code marks the result as having no term, which is a different state from a
        // term that sorts early.
        r.hasTerm = hk[0] != 0;
        r.loai = loai;
        r.dhp = dhp;
        r.dhpBon = dhp < 0 ? dhp : dhp / 2.5f;
        r.dhpChu = QLatin1String(letter);
        s.results << r;
    };
    enrol("0101", "241", 6.45f, 2.45f, "C");        // rounds down as a single
    enrol("0101", "242", 3.0f, 1.0f, "F");          // a worse later attempt
    enrol("0102", "241", kNoGrade, kNoGrade, "");   // no grade: the result answers
    result("0102", "241", 1, kNoGrade, "");         // exempt
    enrol("0103", "241", 7.25f, 3.05f, "");         // grade without letter: the result's letter
    result("0103", "241", 2, 7.0f, "B");
    enrol("0104", "241", 8.95f, 3.95f, "");         // letter from an exemption
    result("0104", "241", 1, kNoGrade, "");
    result("0105", "241", 2, 5.55f, "D");           // result only
    result("0106", "241", 2, kNoGrade, "D");        // result without grade
    enrol("0107", "241", 9.0f, 4.0f, "F");          // failing letter
    enrol("0108", "243", 9.0f, 4.0f, "A");          // after the term asked
    result("0109", "", 2, 9.0f, "A");               // a result without term
    result("0110", "241", 0, 9.0f, "A");            // kind 0 counts for nothing
    enrol("0110", "241", 4.0f, 1.0f, "D");
    // Covers courses 0100 to 0110, and 0100 has neither enrolment nor result. Credits cycle
    // through 1 to 4, so wrongly taking in or leaving out a course shifts the weights.
    for (int i = 0; i < 11; ++i) {
        CurriculumRow c;
        c.maHP = QStringLiteral("01%1").arg(i, 2, 10, QLatin1Char('0'));
        c.credits = float(1 + i % 4);
        c.creditsNull = false;
        s.curriculum << c;
    }
    // Must come after the last row is added and before the record is queried; put new rows above
    // it.
    s.buildIndex();

    for (const GradeColumn c : {GradeColumn::DHP, GradeColumn::DHPBon}) {
        float total = 0, graded = 0, sum = 0;
        for (const CurriculumRow &row : std::as_const(s.curriculum)) {
            const QString r = bestUpTo(s, row.maHP, QStringLiteral("242"), c);
            if (r.isEmpty())
                continue;
            const bool exempt = r == QLatin1String("M");
            // A failing letter drops the course from both sums, however high its grade: 0107 has a
            // 9.0 with F.
            if (!exempt && !letterPasses(bestUpTo(s, row.maHP, QStringLiteral("242"), GradeColumn::DHPChu), QStringLiteral("D")))
                continue;
            // An exemption earns its credits but has no grade to average, so it raises the total
            // and leaves the divisor alone.
            total += row.credits;
            if (!exempt) {
                graded += row.credits;
                sum += row.credits * r.toFloat();
            }
        }
        const Figure f = cumulative(s, QStringLiteral("242"), c);
        ASSERT_TRUE(f.createsRow);
        // The sums are kept in float and only the quotient is widened for rounding, so exact
        // equality depends on the same precision. The record must keep at least one graded, passed
        // course, or this divides zero by zero.
        EXPECT_EQ(f.value, float(rounding::halfAwayFromZero(double(sum / graded), 2))) << int(c);
        EXPECT_EQ(f.credits, total) << int(c);
    }
}

} // namespace scales_test
