// Pictures of the thesis topics and defence committees windows on the
// generated master's class with the most students admitted to the defence.
#include "testkit/ShotTest.h"

namespace {

class ThesisShots : public testkit::ShotTest {};

TEST_F(ThesisShots, TopicsAndCommitteesOfAGeneratedMastersClass)
{
    const QString maL =
        pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE BaoveLV = 1 AND MaGVHD IS NOT NULL GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    ASSERT_FALSE(maL.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmDetai"), QStringLiteral("frmDetai.png"), {QStringLiteral("Key=") + maL}), "");
    EXPECT_EQ(shoot(QStringLiteral("frmHoidong"), QStringLiteral("frmHoidong.png"), {QStringLiteral("Key=") + maL}), "");
}

TEST_F(ThesisShots, AdmissionReviewOfAGeneratedMastersClass)
{
    const QString maL = pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaL LIKE 'T%' GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    ASSERT_FALSE(maL.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmXetBaoveLV"), QStringLiteral("frmXetBaoveLV.png"), {QStringLiteral("Key=") + maL}), "");
}

} // namespace
