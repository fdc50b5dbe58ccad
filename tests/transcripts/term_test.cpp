// The section table's grade texts and the year's closing cumulative average.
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

