// Conduct bands and the year and cumulative conduct scores: pure functions
// checked against tables of worked cases.
#include "results/Conduct.h"
#include "results/modRenluyen.h"

#include <gtest/gtest.h>

namespace bands_test {

using namespace modRenluyen;

TEST(ConductBands, ScoreTextsFallIntoTheirBands)
{
    const struct {
        const char *score;
        const char *band;
    } cases[] = {
        {"90", "Xuất sắc"}, {"89.99", "Tốt"}, {"80", "Tốt"},     {"70", "Khá"},       {"69.9", "T.bình khá"},
        {"50", "Trung bình"}, {"30", "Yếu"},  {"29.5", "Kém"},   {"1", "Kém"},        {"0.5", ""},
        {"0", ""},          {"", ""},         {"abc", ""},       {"85,5", "Tốt"},     {" 72", "Khá"},
        {"100.5", "Xuất sắc"}, {"250", "Xuất sắc"}, {"-5", ""},  {"75abc", "Khá"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(XeploaiRL(QString::fromUtf8(c.score)), QString::fromUtf8(c.band)) << c.score;
}

TEST(ConductBands, LeadingNumericPartIsRead)
{
    EXPECT_DOUBLE_EQ(readScore(QStringLiteral("85,5")), 85.0);
    EXPECT_DOUBLE_EQ(readScore(QStringLiteral("  72.25x")), 72.25);
    EXPECT_DOUBLE_EQ(readScore(QStringLiteral("1.2.3")), 1.2);
    EXPECT_DOUBLE_EQ(readScore(QStringLiteral(".")), 0.0);
}

TEST(ConductBands, BandTextsAndNumbersGoBothWays)
{
    for (int b = 1; b <= 7; ++b)
        EXPECT_EQ(SoXeploaiRL(TenXeploaiRL(b)), b);
    EXPECT_EQ(SoXeploaiRL(QStringLiteral("Excellent")), 1);
    EXPECT_EQ(SoXeploaiRL(QStringLiteral("Very good")), 2);
    EXPECT_EQ(SoXeploaiRL(QStringLiteral("Fail")), 6);
    for (const char *other : {"excellent", "XUẤT SẮC", "", "Poor", "kém"})
        EXPECT_EQ(SoXeploaiRL(QString::fromUtf8(other)), 0) << other;
    EXPECT_EQ(TenXeploaiRL(0), QString());
    EXPECT_EQ(TenXeploaiRL(8), QString());
}

TEST(ConductScores, YearScoreIsTheRoundedMeanOfTheTermsEntered)
{
    const struct {
        std::optional<float> t1, t2, year;
    } cases[] = {
        {85, std::nullopt, 85}, {std::nullopt, 70, 70}, {85, 86, 86}, {84, 85, 84}, {85, 86.f, 86},
        {std::nullopt, std::nullopt, std::nullopt}, {0, 100, 50},
    };
    for (const auto &c : cases)
        EXPECT_EQ(conduct::yearScore(c.t1, c.t2), c.year);
}

TEST(ConductScores, CumulativeWeighsLaterYearsMore)
{
    const QMap<int, float> stored{{10, 80}, {11, 90}};
    // (80 x 1.0 + 90 x 1.1 + 70 x 1.2) / 3.3 = 79.70
    EXPECT_EQ(conduct::cumulativeScore(stored, 10, 12, 70.f), 80.f);
    // The first year, or a year before it: the year score itself.
    EXPECT_EQ(conduct::cumulativeScore(stored, 12, 12, 73.f), 73.f);
    EXPECT_EQ(conduct::cumulativeScore(stored, 12, 11, 64.f), 64.f);
    // No year score now: no cumulative score.
    EXPECT_EQ(conduct::cumulativeScore(stored, 10, 12, std::nullopt), std::nullopt);
    // A year without a stored score is left out, weight and all: (80 x 1.0 + 70 x 1.2) / 2.2 = 74.55.
    EXPECT_EQ(conduct::cumulativeScore({{10, 80}}, 10, 12, 70.f), 75.f);
    // The stored score of the chosen year itself is not used.
    EXPECT_EQ(conduct::cumulativeScore({{10, 80}, {12, 10}}, 10, 12, 70.f), 75.f);
}

TEST(ConductScores, YearsFarFromTheFirstOrWithoutAFirstYearStillCount)
{
    // Fifteen years of study: no limit on the number of weights.
    QMap<int, float> many;
    for (int y = 0; y < 15; ++y)
        many.insert(y, 60);
    EXPECT_EQ(conduct::cumulativeScore(many, 0, 15, 60.f), 60.f);
    // Without a first term the earliest year with a score is the first.
    EXPECT_EQ(conduct::cumulativeScore({{10, 80}, {11, 90}}, std::nullopt, 12, 70.f), 80.f);
    EXPECT_EQ(conduct::cumulativeScore({}, std::nullopt, 12, 70.f), 70.f);
    EXPECT_EQ(conduct::firstYearOf(QString()), std::nullopt);
    EXPECT_EQ(conduct::firstYearOf(QStringLiteral("101")), 10);
}

TEST(ConductScores, StoredCumulativeUsesStoredScoresOnly)
{
    const QMap<int, float> stored{{10, 80}, {11, 90}, {12, 70}};
    EXPECT_EQ(conduct::storedCumulative(stored, 10, 12), 80.f);
    EXPECT_EQ(conduct::storedCumulative(stored, 10, 10), 80.f);
    EXPECT_EQ(conduct::storedCumulative({}, 10, 12), std::nullopt);
}

TEST(ConductScores, TypedScoresAreCheckedAndParsedOnce)
{
    const struct {
        const char *text;
        bool ok;
        std::optional<float> value;
    } cases[] = {
        {"", true, std::nullopt},  {"  ", true, std::nullopt}, {"0", true, 0},        {"100", true, 100},
        {"85,5", true, 85},        {" 72 ", true, 72},         {"85.5", true, 85.5f}, {"100.5", false, std::nullopt},
        {"-1", false, std::nullopt}, {"abc", false, std::nullopt},
        {"85;delete from Sinhvien", true, 85},
    };
    for (const auto &c : cases) {
        bool ok = false;
        EXPECT_EQ(conduct::parseScore(QString::fromUtf8(c.text), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

} // namespace bands_test
