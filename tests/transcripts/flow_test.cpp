// The flow of course rows into blocks, the last visible column, the course
// choice of each transcript and the study years.
#include "transcripts/TranscriptFlow.h"
#include "transcripts/rptTranscript.h"

#include <gtest/gtest.h>

using namespace transcripts;

namespace {

// With these heights, row n of a block starts at 600 + 300 * (n - 1), so the fourth starts at
// 1500.
constexpr float kRow = 300, kHeader = 600;

// Writes each slot as index, block and y, then B for a bottom line and F for the first row of a
// block; an underscore replaces the index of a filler. The fourth row closing block one reads
// 4:b1@1500B.
QString rowsText(const Flow &f)
{
    QStringList out;
    for (const RowSlot &r : f.rows)
        out << QStringLiteral("%1:b%2@%3%4%5")
                   .arg(r.filler ? QStringLiteral("_") : QString::number(r.index))
                   .arg(r.block)
                   .arg(double(r.y))
                   .arg(r.bottomLine ? QStringLiteral("B") : QString())
                   .arg(r.firstOfBlock ? QStringLiteral("F") : QString());
    return out.join(QLatin1Char(' '));
}

// The first width given is column 1, as the column numbers expected below count from one.
Array1<int> widths(std::initializer_list<int> w)
{
    Array1<int> a;
    for (int v : w)
        a.append(v);
    return a;
}

} // namespace

TEST(TranscriptFlow, RowsFillEqualBlocksWithAFillerRow)
{
    struct Case {
        int courses, blocks;
        const char *rows;
        float end;
    } cases[] = {
        {5, 1, "1:b1@600F 2:b1@900 3:b1@1200 4:b1@1500 5:b1@1800B", 2100},
        // Seven courses in two blocks: eight rows, four a block, the eighth an empty filler.
        {7, 2, "1:b1@600F 2:b1@900 3:b1@1200 4:b1@1500B 5:b2@600F 6:b2@900 7:b2@1200 _:b2@1500B", 1800},
        {1, 2, "1:b1@600BF _:b2@600BF", 900},
        // A hand-edited count of 0 or 3 lays out as one or two blocks.
        {3, 0, "1:b1@600F 2:b1@900 3:b1@1200B", 1500},
        {2, 3, "1:b1@600BF 2:b2@600BF", 900},
        {0, 2, "", 600},
    };
    for (const Case &c : cases) {
        const Flow f = planFlow(c.courses, c.blocks, 0, kRow, kHeader);
        EXPECT_EQ(rowsText(f), QString::fromLatin1(c.rows)) << c.courses << "/" << c.blocks;
        // The end follows the tallest block, not the number of courses: seven courses in two
        // blocks give 600 + 4 * 300 = 1800. With no courses the header still takes its 600.
        EXPECT_EQ(f.end, c.end) << c.courses << "/" << c.blocks;
        EXPECT_EQ(f.headers, QVector<float>{0}) << c.courses << "/" << c.blocks;
    }
}

TEST(TranscriptFlow, LastVisibleColumn)
{
    const Array1<int> seeded = widths({1800, 3800, 1800, 2400, 500, 700, 0, 5000, 900, 900, 900, 900, 1200});
    EXPECT_EQ(TimCotCuoi(seeded, 13, 5), 13);
    // Zero width means hidden. The gap at column 7 doesn't stop the search, and column 9 is the
    // last one with a width.
    EXPECT_EQ(TimCotCuoi(widths({1, 1, 1, 1, 500, 700, 0, 5000, 900, 0, 0, 0, 0}), 13, 5), 9);
    // Columns 1 to 4 have widths but lie before the starting column 5, so the answer is 0, meaning
    // none found.
    EXPECT_EQ(TimCotCuoi(widths({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 13, 5), 0);
    // Only twelve widths for thirteen columns: the result is 0, not the last visible column of the
    // shorter list.
    EXPECT_EQ(TimCotCuoi(widths({1, 1, 1, 1, 500, 700, 0, 5000, 900, 900, 900, 900}), 13, 5), 0);
    EXPECT_EQ(CoCotCuoi(9, 9), 1);
    // The bounds are inclusive, so 12 lies within 10 to 12 and 13 doesn't. With the upper bound
    // left out, as above, a single column is tested.
    EXPECT_EQ(CoCotCuoi(12, 10, 12), 1);
    EXPECT_EQ(CoCotCuoi(13, 10, 12), 0);
}

TEST(TranscriptCourses, StudyYearsCountSchoolYearsFromTheFirstTerm)
{
    auto line = [](const char *term) {
        CourseLine c;
        c.maHK = QLatin1String(term);
        return c;
    };
    // The year comes from the first two digits: 24 - 23 + 1 = 2 for term 241. A second term in the
    // same school year gets an empty string, so each number appears once.
    EXPECT_EQ(studyYears({line("231"), line("232"), line("241")}, QStringLiteral("231")),
              QStringList({QStringLiteral("1"), QString(), QStringLiteral("2")}));
    // A skipped school year still counts, so 243 after 221 is year 3, not 2.
    EXPECT_EQ(studyYears({line("221"), line("243")}, QStringLiteral("221")), QStringList({QStringLiteral("1"), QStringLiteral("3")}));
}

TEST(TranscriptCourses, EachTranscriptChoosesItsCourses)
{
    auto line = [](const char *hp, const char *hk, const char *lhp, float dhp, int loai) {
        CourseLine c;
        c.maHP = QLatin1String(hp);
        c.maHK = QLatin1String(hk);
        c.maLHP = QLatin1String(lhp);
        // A negative score in the test data stands for a result without one.
        c.hasDhp = dhp >= 0;
        c.dhp = dhp;
        c.loai = loai;
        return c;
    };
    // Listed out of term order on purpose. HP1 at 4.9 just misses the pass mark of 5 and HP3 meets
    // it exactly; HP2 has no score and qualifies through its loai of 1; HPX passes but isn't in
    // the curriculum.
    const QVector<CourseLine> results{line("HP4", "241", "L4", 8, 0), line("HP1", "231", "L1", 4.9f, 0),
                                      line("HP2", "231", "L0", -1, 1), line("HP3", "232", "L3", 5, 2),
                                      line("HPX", "231", "LX", 9, 0)};
    const QStringList curriculum{QStringLiteral("HP1"), QStringLiteral("HP2"), QStringLiteral("HP3"), QStringLiteral("HP4")};
    auto codes = [](const QVector<CourseLine> &v) {
        QStringList out;
        for (const CourseLine &c : v)
            out << c.maHP;
        return out.join(QLatin1Char(','));
    };
    // Passed (a transfer too) or exempted courses of the curriculum, by term and section.
    EXPECT_EQ(codes(chooseCourses(Kind::Cumulative, results, curriculum, 5, {})), QStringLiteral("HP2,HP3,HP4"));
    EXPECT_EQ(codes(chooseCourses(Kind::Certificate, results, curriculum, 5, {})), QStringLiteral("HP2,HP3,HP4"));
    // The study record keeps failed results too; chosen courses replace the curriculum.
    EXPECT_EQ(codes(chooseCourses(Kind::StudyRecord, results, curriculum, 5, {})), QStringLiteral("HP2,HP1,HP3,HP4"));
    // The result follows term order, not the order of choice: HPX from 231 precedes HP4 from 241.
    // HP9 has no result line and drops out.
    EXPECT_EQ(codes(chooseCourses(Kind::StudyRecord, results, curriculum, 5, {QStringLiteral("HP4"), QStringLiteral("HPX"), QStringLiteral("HP9")})),
              QStringLiteral("HPX,HP4"));
}
