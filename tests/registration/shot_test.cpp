// Pictures of the registration windows on a generated institution.
#include "testkit/ShotTest.h"

namespace {

class RegistrationShots : public testkit::ShotTest {};

TEST_F(RegistrationShots, RegistrationWindows)
{
    // A student with registrations in the running term and graded courses before it.
    const QString student = pick(QStringLiteral("SELECT D.MaSV FROM Dangkyhoc D JOIN LopHP L ON L.MaLHP = D.MaLHP WHERE L.MaHK = '242' "
                                                "GROUP BY D.MaSV ORDER BY count(*) DESC, D.MaSV LIMIT 1"));
    ASSERT_EQ(student.size(), 12);
    const QString course = pick(QStringLiteral("SELECT L.MaHP FROM Dangkyhoc D JOIN LopHP L ON L.MaLHP = D.MaLHP "
                                               "WHERE D.MaSV = ? AND L.MaHK = '242' ORDER BY L.MaHP LIMIT 1"),
                                {student});
    const QString klass = student.left(8);
    QString list = QStringLiteral("Students=''");
    for (int k = 0; k < 5; ++k)
        list += QStringLiteral(",'") +
                pick(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? ORDER BY MaSV LIMIT 1 OFFSET %1").arg(k), {klass}) +
                QLatin1Char('\'');
    const QString classes = QStringLiteral("Classes='','") + klass + QStringLiteral("'");
    EXPECT_EQ(shoot(QStringLiteral("frmDangky"), QStringLiteral("frmDangky.png"),
                    {QStringLiteral("MaSV=") + student, QStringLiteral("MaHK=242"), QStringLiteral("MaHP=") + course}),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmDangkyMul"), QStringLiteral("frmDangkyMul.png"), {list, QStringLiteral("MaHK=242"),
                                                                                         QStringLiteral("MaHP=") + course}),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmMienchuyen"), QStringLiteral("frmMienchuyen.png"), {QStringLiteral("MaSV=") + student}), "");
    EXPECT_EQ(shoot(QStringLiteral("frmDangkyKhoiluong"), QStringLiteral("frmDangkyKhoiluong.png"),
                    {classes, QStringLiteral("Title=") + klass, QStringLiteral("MaHK=242")}),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmDangkyCN"), QStringLiteral("frmDangkyCN.png"), {classes, QStringLiteral("Title=") + klass}), "");
    for (const char *name : {"frmDangkyThongke", "frmSoluongMolop", "frmSoluongLop"})
        EXPECT_EQ(shoot(QLatin1String(name), QLatin1String(name) + QStringLiteral(".png"),
                        {classes, QStringLiteral("Title=") + klass, QStringLiteral("MaHK=242")}),
                  "")
            << name;
}

} // namespace
