// Pictures of the registration windows on a generated institution.
#include "testkit/ShotTest.h"

namespace {

// Adds nothing to ShotTest; it gives the test the suite name under which gtest lists and filters
// it.
class RegistrationShots : public testkit::ShotTest {};

TEST_F(RegistrationShots, RegistrationWindows)
{
    // A student with registrations in the running term and graded courses before it.
    const QString term = currentTerm();
    // Takes the student with the most registrations in the term. Equal counts are settled by the
    // lowest MaSV, so the same data gives the same student on each run.
    const QString student = pick(QStringLiteral("SELECT D.MaSV FROM Dangkyhoc D JOIN LopHP L ON L.MaLHP = D.MaLHP WHERE L.MaHK = ? "
                                                "GROUP BY D.MaSV ORDER BY count(*) DESC, D.MaSV LIMIT 1"), {term});
    // Stops here when no student was found: the class code below is cut from this string, and the
    // later queries are bound to both.
    ASSERT_EQ(student.size(), 12);
    // The lowest course code among the student's own registrations, so that it is certain to have
    // a section in the term. Both registration windows below are opened on it.
    const QString course = pick(QStringLiteral("SELECT L.MaHP FROM Dangkyhoc D JOIN LopHP L ON L.MaLHP = D.MaLHP "
                                               "WHERE D.MaSV = ? AND L.MaHK = ? ORDER BY L.MaHP LIMIT 1"),
                                {student, term});
    const QString klass = student.left(8);
    // Grows into Students='','code1','code2' and so on: the empty first entry lets each code be
    // added with a leading comma. OFFSET 0 to 4 walks the class in MaSV order, one student per
    // query.
    QString list = QStringLiteral("Students=''");
    for (int k = 0; k < 5; ++k)
        list += QStringLiteral(",'") +
                pick(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? ORDER BY MaSV LIMIT 1 OFFSET %1").arg(k), {klass}) +
                QLatin1Char('\'');
    const QString classes = QStringLiteral("Classes='','") + klass + QStringLiteral("'");
    // The student's registrations of the term with their timetables.
    QStringList registered = picks(QStringLiteral("SELECT D.MaLHP FROM Dangkyhoc D JOIN LopHP L ON L.MaLHP = D.MaLHP "
                                                  "WHERE D.MaSV = ? AND L.MaHK = ?"),
                                   {student, term});
    // The timetables join the section codes in one list. Sections whose TKB is NULL are left out,
    // having no text to show.
    registered << picks(QStringLiteral("SELECT L.TKB FROM Dangkyhoc D JOIN LopHP L ON L.MaLHP = D.MaLHP "
                                       "WHERE D.MaSV = ? AND L.MaHK = ? AND L.TKB IS NOT NULL"),
                        {student, term});
    // An empty result means success; anything else shoot returns is printed by gtest as the
    // failure. EXPECT rather than ASSERT lets the remaining windows still be tried.
    EXPECT_EQ(shoot(QStringLiteral("frmDangky"), QStringLiteral("frmDangky.png"),
                    {QStringLiteral("MaSV=") + student, QStringLiteral("MaHK=") + term, QStringLiteral("MaHP=") + course}, registered),
              "");
    // The sections wanted are those of the course whose Tenlop contains the name of the students'
    // class, hence the % on both sides. An empty class name would make the pattern %%, which
    // matches every section that has a name.
    EXPECT_EQ(shoot(QStringLiteral("frmDangkyMul"), QStringLiteral("frmDangkyMul.png"),
                    {list, QStringLiteral("MaHK=") + term, QStringLiteral("MaHP=") + course},
                    picks(QStringLiteral("SELECT MaLHP FROM LopHP WHERE MaHK = ? AND MaHP = ? AND Tenlop LIKE ?"),
                          {term, course, QStringLiteral("%") + pick(QStringLiteral("SELECT Tenlop FROM Lop WHERE MaL = ?"), {klass})
                                             + QStringLiteral("%")})),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmMienchuyen"), QStringLiteral("frmMienchuyen.png"), {QStringLiteral("MaSV=") + student},
                    picks(QStringLiteral("SELECT Holot || ' ' || Ten FROM Sinhvien WHERE MaSV = ?"), {student})),
              "");
    // The class's studying students.
    const QStringList studying = picks(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0"), {klass});
    // The list, or its size, goes into four of the checks below; an empty one would leave them
    // little to prove.
    ASSERT_FALSE(studying.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmDangkyKhoiluong"), QStringLiteral("frmDangkyKhoiluong.png"),
                    {classes, QStringLiteral("Title=") + klass, QStringLiteral("MaHK=") + term}, studying),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmDangkyCN"), QStringLiteral("frmDangkyCN.png"), {classes, QStringLiteral("Title=") + klass},
                    studying),
              "");
    // Not const, because the last check appends to it.
    QStringList className = picks(QStringLiteral("SELECT Tenlop FROM Lop WHERE MaL = ?"), {klass});
    // The + builds a new list, so className still holds just the name afterwards.
    EXPECT_EQ(shoot(QStringLiteral("frmDangkyThongke"), QStringLiteral("frmDangkyThongke.png"),
                    {classes, QStringLiteral("Title=") + klass, QStringLiteral("MaHK=") + term}, studying + className),
              "");
    // The forecast lists the courses of the class's curriculum.
    EXPECT_EQ(shoot(QStringLiteral("frmSoluongMolop"), QStringLiteral("frmSoluongMolop.png"),
                    {classes, QStringLiteral("Title=") + klass, QStringLiteral("MaHK=") + term},
                    picks(QStringLiteral("SELECT H.Hocphan FROM CTDTLop C JOIN Hocphan H ON H.MaHP = C.MaHP "
                                         "WHERE C.MaL = ? AND C.MaCN = '000'"),
                          {klass})),
              "");
    // Here << changes className itself, adding the number of studying students as text, so 40
    // students add "40". A later use of className would see that number too.
    EXPECT_EQ(shoot(QStringLiteral("frmSoluongLop"), QStringLiteral("frmSoluongLop.png"),
                    {classes, QStringLiteral("Title=") + klass, QStringLiteral("MaHK=") + term},
                    className << QString::number(studying.size())),
              "");
}

} // namespace
