// Pictures of the section windows on a generated institution.
#include "testkit/ShotTest.h"

namespace {

// Takes the section windows' pictures from rows the database already holds. The test first picks a
// section and a student with a course by query, then hands each window's name, picture name and
// settings to shoot, along with values read back by a second query, so no code or name from the
// generated data is written here.
class SectionShots : public testkit::ShotTest {};

TEST_F(SectionShots, EditorListsAndCourseResults)
{
    // A section of the current term with enrolments and pending requests.
    const QString section = pick(QStringLiteral("SELECT A.MaLHP FROM LopHP A JOIN SinhvienLopHP B ON B.MaLHP = A.MaLHP "
                                                "WHERE substr(A.MaLHP, 7, 1) BETWEEN '0' AND '2' "
                                                "GROUP BY A.MaLHP ORDER BY count(*) DESC, A.MaLHP LIMIT 1"));
    // ASSERT rather than EXPECT: the shots below are keyed by this code, so an empty or odd pick
    // ends the test here.
    ASSERT_EQ(section.size(), 12);
    // A student with the most sections of one course.
    const QString taken = pick(QStringLiteral("SELECT B.MaSV || A.MaHP FROM SinhvienLopHP B JOIN LopHP A ON A.MaLHP = B.MaLHP "
                                              "GROUP BY B.MaSV, A.MaHP ORDER BY count(*) DESC, B.MaSV LIMIT 1"));
    // Twelve characters of student code and four of course code, joined so one pick returns both;
    // left(12) and mid(12) split them again below.
    ASSERT_EQ(taken.size(), 16);
    // Goes with the seventh-character filter above: 241CNT210501 has '2' there and qualifies,
    // 241CNT310501 does not.
    const QString level = QStringLiteral("BacDT=C");
    EXPECT_EQ(shoot(QStringLiteral("frmLopHP"), QStringLiteral("frmLopHP_chung.png"), {QStringLiteral("MaLHP=") + section, level},
                    picks(QStringLiteral("SELECT Tenlop FROM LopHP WHERE MaLHP = ?"), {section})),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmLopHP"), QStringLiteral("frmLopHP_tkb.png"),
                    {QStringLiteral("MaLHP=") + section, level, QStringLiteral("Trang=2")},
                    picks(QStringLiteral("SELECT G.Hoten FROM LopHP A JOIN Giaovien G ON G.MaGV = A.MaGV WHERE A.MaLHP = ?"), {section})),
              "");
    // The key's length chooses the list: the three-character term, 241 of 241CNT210501, lists
    // sections, while the full code in the next shot lists that section's students.
    EXPECT_EQ(shoot(QStringLiteral("frmDSLHP"), QStringLiteral("frmDSLHP_lhp.png"), {QStringLiteral("Key=") + section.left(3), level},
                    picks(QStringLiteral("SELECT MaLHP FROM LopHP WHERE MaLHP = ? UNION ALL SELECT TKB FROM LopHP WHERE MaLHP = ?"),
                          {section, section})),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmDSLHP"), QStringLiteral("frmDSLHP_sv.png"), {QStringLiteral("Key=") + section, level},
                    picks(QStringLiteral("SELECT MaSV FROM SinhvienLopHP WHERE MaLHP = ?"), {section})),
              "");
    // Every section of the course the student took, with its grade.
    const QStringList sections =
        picks(QStringLiteral("SELECT A.MaLHP FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE A.MaSV = ? AND B.MaHP = ?"),
              {taken.left(12), taken.mid(12)});
    // The window lists sections up to this term, but the query above has no term limit; 501 sorts
    // after terms such as 241, so a lower value could drop sections that are in the query's
    // result.
    EXPECT_EQ(shoot(QStringLiteral("frmKetquaHocphan"), QStringLiteral("frmKetquaHocphan.png"),
                    {QStringLiteral("MaSV=") + taken.left(12), QStringLiteral("MaHP=") + taken.mid(12), QStringLiteral("MaHK=501")},
                    sections),
              "");
}

} // namespace
