// The stored form of the constraint texts, read and written back.
#include "curriculum/modRangbuoc.h"

#include <gtest/gtest.h>

using modRangbuoc::Rangbuoc;

namespace {

QString show(const Rangbuoc &groups)
{
    QStringList parts;
    for (const QStringList &g : groups)
        parts << QLatin1Char('[') + g.join(QLatin1Char(' ')) + QLatin1Char(']');
    return parts.join(QString());
}

TEST(ConstraintText, ReadsGroupsAsEveryReaderDoes)
{
    const struct {
        const char *stored;
        const char *groups;
    } cases[] = {
        {"('0101''0102')('0205')", "[0101 0102][0205]"},
        {"('AAAA''BBBB')('CCCC')", "[AAAA BBBB][CCCC]"},
        {"('0101')", "[0101]"},
        {"", ""},
        // A text of more than three groups keeps them all.
        {"('0101')('0102')('0103')('0104''0105')", "[0101][0102][0103][0104 0105]"},
        // Reading stops where no ")" is left.
        {"('0101')('0102'", "[0101]"},
        {"()", "[]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(show(modRangbuoc::Doc(QLatin1String(c.stored))), QLatin1String(c.groups)) << c.stored;
}

TEST(ConstraintText, WritesPackedGroupsAndNullForNone)
{
    EXPECT_EQ(modRangbuoc::Ghi({{"0101", "0102"}, {"0205"}}).toString(), QStringLiteral("('0101''0102')('0205')"));
    // An empty group 1 before a filled group 2 gives one group; empty cells are skipped.
    EXPECT_EQ(modRangbuoc::Ghi({{}, {"", "0205"}, {}}).toString(), QStringLiteral("('0205')"));
    EXPECT_TRUE(modRangbuoc::Ghi({{}, {}, {}}).isNull());
    EXPECT_TRUE(modRangbuoc::Ghi({}).isNull());

    for (const char *stored : {"('0101''0102')('0205')", "('0101')('0102')('0103')('0104''0105')",
                               "('0101''0102''0103''0104''0105')('0201')('0301''0302')"})
        EXPECT_EQ(modRangbuoc::Ghi(modRangbuoc::Doc(QLatin1String(stored))).toString(), QLatin1String(stored));
}

} // namespace
