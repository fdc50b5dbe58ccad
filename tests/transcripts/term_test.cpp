// The section table's grade texts, the year's closing cumulative average and
// the flow of full-width rows under a repeated header.
#include "transcripts/TranscriptFlow.h"
#include "transcripts/rptTermTranscript.h"

#include <gtest/gtest.h>

using namespace transcripts;

TEST(TermTranscript, GradeTextsOfASectionRow)
{
    struct Case {
        const char *name;
        QVariant dhp1, dhp2, dhp, dhpChu, dhpBon;
        bool graded, isNew;
        const char *texts; // columns 11 to 18 joined by '|'
    } cases[] = {
        // The first attempt as printed decides its letter and 4-point grade: 5.46 is 5.5, a C.
        {"retaken", 5.46f, 8.0f, 8.0f, "B", 3.0f, true, true, "5.5|C|2|8.0|B|3|x|"},
        {"one attempt", 7.2f, QVariant(), 7.2f, "B", 3.0f, true, false, "|||7.2|B|3||"},
        {"second attempt, no first", QVariant(), 6.0f, 6.0f, "C", 2.0f, true, false, "|||6.0|C|2||"},
        {"letter without a 4-point grade", QVariant(), QVariant(), 4.5f, "D", QVariant(), true, false, "|||4.5|D|||"},
        {"no grade row", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), false, true, "||||||x|"},
    };
    for (const Case &c : cases) {
        SectionLine l;
        l.graded = c.graded;
        l.isNew = c.isNew;
        l.dhp1 = c.dhp1;
        l.dhp2 = c.dhp2;
        l.dhp = c.dhp;
        l.dhpChu = c.dhpChu;
        l.dhpBon = c.dhpBon;
        EXPECT_EQ(gradeTexts(l).join(QLatin1Char('|')), QString::fromLatin1(c.texts)) << c.name;
    }
}

TEST(TermTranscript, YearCumulativeIsTheLatestTermHoldingOne)
{
    auto row = [](const QVariant &dtbtl) { return Row{{QStringLiteral("dtbtl"), dtbtl}}; };
    QHash<QString, Row> rows{{QStringLiteral("231"), row(6.5)}, {QStringLiteral("232"), row(7.125)}};
    // No summer term: the second term's figure.
    EXPECT_EQ(yearCumulative(rows, QStringLiteral("23")), QStringLiteral("7.13"));
    rows.insert(QStringLiteral("233"), row(7.4));
    EXPECT_EQ(yearCumulative(rows, QStringLiteral("23")), QStringLiteral("7.40"));
    // A summer row without a figure does not blank the year.
    rows.insert(QStringLiteral("233"), row(QVariant()));
    EXPECT_EQ(yearCumulative(rows, QStringLiteral("23")), QStringLiteral("7.13"));
    EXPECT_EQ(yearCumulative(rows, QStringLiteral("24")), QString());
}

TEST(TermTranscript, RowsUnderARepeatedHeader)
{
    constexpr float kPage = 3000, kRow = 300, kHeader = 600;
    struct Case {
        const char *name;
        int rows;
        float top;
        QVector<float> headers;
        QVector<float> ys;
        QVector<bool> pageEnds;
        float end;
    } cases[] = {
        {"fits", 3, 0, {0}, {600, 900, 1200}, {false, false, false}, 1500},
        // The page holds the header and seven rows: the eighth goes under a new header.
        {"breaks", 9, 0, {0, 3000}, {600, 900, 1200, 1500, 1800, 2100, 2400, 3600, 3900}, {false, false, false, false, false, false, true, false, false}, 4200},
        // The last row ends the page: no header stands alone on the next one.
        {"ends the page", 7, 0, {0}, {600, 900, 1200, 1500, 1800, 2100, 2400}, {false, false, false, false, false, false, true}, 2700},
        // Header and first row would cross the foot: both go to the next page.
        {"header moves", 1, 2500, {3000}, {3600}, {false}, 3900},
        {"no rows", 0, 100, {100}, {}, {}, 700},
    };
    for (const Case &c : cases) {
        const Stack st = planStack(c.rows, c.top, kPage, kRow, kHeader);
        EXPECT_EQ(st.headers, c.headers) << c.name;
        QVector<float> ys;
        QVector<bool> ends;
        for (const StackRow &r : st.rows) {
            ys << r.y;
            ends << r.pageEnd;
        }
        EXPECT_EQ(ys, c.ys) << c.name;
        EXPECT_EQ(ends, c.pageEnds) << c.name;
        EXPECT_EQ(st.end, c.end) << c.name;
    }
}
