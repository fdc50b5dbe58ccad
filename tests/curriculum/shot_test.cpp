// Pictures of the curriculum windows on a generated institution.
#include "testkit/ShotTest.h"

namespace {

// Picks a class, its major and one course of each from the generated data, then takes pictures of
// the editors, the elective-group dialogs and the constraint dialogs opened on them. Each shoot
// call must return an empty string. The keys come from queries because the generated codes are not
// fixed in the test.
class CurriculumShots : public testkit::ShotTest {};

TEST_F(CurriculumShots, EditorsAndDialogsOfAGeneratedCurriculum)
{
    // The class with the most courses fills the window best; ordering by code as well settles a
    // tie the same way each run.
    const QString cls = pick(QStringLiteral("SELECT MaL FROM CTDTLop WHERE MaL LIKE 'C%' GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    ASSERT_FALSE(cls.isEmpty());
    // The major's code is the class code without its year and number: C15ABC01 gives C and ABC, so
    // CABC.
    const QString major = cls.left(1) + cls.mid(3, 3);
    // Courses that have a Tienquyet text sort first, so the constraint dialog has something to
    // show when the frame holds any such course.
    const QString course = pick(QStringLiteral("SELECT MaHP FROM CTDT WHERE MaNG = ? ORDER BY CASE WHEN Tienquyet IS NULL THEN 1 ELSE 0 END, "
                                               "MaHK, ID LIMIT 1"),
                                {major});
    // Chosen from the class's own rows, since a class may not hold the course picked from the
    // frame.
    const QString classCourse = pick(QStringLiteral("SELECT MaHP FROM CTDTLop WHERE MaL = ? ORDER BY CASE WHEN Tienquyet IS NULL "
                                                    "THEN 1 ELSE 0 END, MaHK, ID LIMIT 1"),
                                     {cls});
    EXPECT_EQ(shoot(QStringLiteral("frmCTDT"), QStringLiteral("frmCTDT.png"), {QStringLiteral("Key=") + major}), "");
    // The class's common part, course by course.
    EXPECT_EQ(shoot(QStringLiteral("frmCTDTTT"), QStringLiteral("frmCTDTTT.png"), {QStringLiteral("Key=") + cls},
                    picks(QStringLiteral("SELECT H.Hocphan FROM CTDTLop C JOIN Hocphan H ON H.MaHP = C.MaHP "
                                         "WHERE C.MaL = ? AND C.MaCN = '000'"),
                          {cls})),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmCTDT_NhomTC"), QStringLiteral("frmCTDT_NhomTC.png"), {QStringLiteral("MaNG=") + major},
                    picks(QStringLiteral("SELECT G.NhomHPTC FROM NhomHPTCNganh N JOIN NhomHPTC G ON G.MaNHPTC = N.MaNHPTC "
                                         "WHERE N.MaNG = ?"),
                          {major})),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmCTDTTT_NhomTC"), QStringLiteral("frmCTDTTT_NhomTC.png"), {QStringLiteral("MaL=") + cls}), "");
    EXPECT_EQ(shoot(QStringLiteral("frmCTDT_RB"), QStringLiteral("frmCTDT_RB.png"),
                    {QStringLiteral("MaNG=") + major, QStringLiteral("MaCN=000"), QStringLiteral("MaHP=") + course}),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmCTDTTT_RB"), QStringLiteral("frmCTDTTT_RB.png"),
                    {QStringLiteral("MaL=") + cls, QStringLiteral("MaCN=000"), QStringLiteral("MaHP=") + classCourse}),
              "");
}

} // namespace
