// Pictures of the student windows on a generated institution: the list of a
// class, the record form and the information summary of one of its students.
#include "testkit/ShotTest.h"

namespace {

class StudentShots : public testkit::ShotTest {};

TEST_F(StudentShots, ListRecordAndSummaryOfAGeneratedStudent)
{
    const QString cls = pick(QStringLiteral("SELECT MaL FROM Sinhvien GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    ASSERT_FALSE(cls.isEmpty());
    const QString maSV = pick(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? ORDER BY MaSV LIMIT 1"), {cls});
    EXPECT_EQ(shoot(QStringLiteral("frmDS"), QStringLiteral("frmDS.png"), {QStringLiteral("Key=") + cls},
                    picks(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0"), {cls})),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmHoso"), QStringLiteral("frmHoso.png"), {QStringLiteral("MaSV=") + maSV},
                    picks(QStringLiteral("SELECT Maso FROM Sinhvien WHERE MaSV = ? UNION ALL SELECT Holot || ' ' || Ten FROM Sinhvien "
                                         "WHERE MaSV = ? UNION ALL SELECT Diachi FROM Sinhvien WHERE MaSV = ?"),
                          {maSV, maSV, maSV})),
              "");
    // The student's curriculum, course by course.
    EXPECT_EQ(shoot(QStringLiteral("frmThongtinSV"), QStringLiteral("frmThongtinSV.png"), {QStringLiteral("MaSV=") + maSV},
                    picks(QStringLiteral("SELECT H.Hocphan FROM CTDTLop C JOIN Hocphan H ON H.MaHP = C.MaHP "
                                         "WHERE C.MaL = ? AND C.MaCN = '000'"),
                          {cls})),
              "");
}

} // namespace
