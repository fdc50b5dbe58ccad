// The generated institution's master's students have full records, and the
// master's record form pictured for one of them, every history tab.
#include "testkit/ShotTest.h"

namespace {

class MastersShots : public testkit::ShotTest {};

TEST_F(MastersShots, RecordOfAGeneratedMastersStudentOnEveryTab)
{
    // A master's student with a photo and rows in every history table.
    const QString maSV = pick(QStringLiteral(
        "SELECT MaSV FROM Sinhvien S WHERE MaSV LIKE 'T%' AND Hinh_anh IS NOT NULL "
        "AND EXISTS (SELECT 1 FROM QuanheGD A WHERE A.MaSV = S.MaSV) AND EXISTS (SELECT 1 FROM QTCongtac A WHERE A.MaSV = S.MaSV) "
        "AND EXISTS (SELECT 1 FROM QTTamtru A WHERE A.MaSV = S.MaSV) AND EXISTS (SELECT 1 FROM QTHoctap A WHERE A.MaSV = S.MaSV) "
        "AND EXISTS (SELECT 1 FROM QTKhenthuong A WHERE A.MaSV = S.MaSV) AND EXISTS (SELECT 1 FROM QTKyluat A WHERE A.MaSV = S.MaSV) "
        "ORDER BY MaSV LIMIT 1"));
    ASSERT_FALSE(maSV.isEmpty()) << "no generated master's student with a full record";
    // Every master's student has a photo and the parents' rows.
    EXPECT_EQ(pick(QStringLiteral("SELECT count(*) FROM Sinhvien S WHERE MaSV LIKE 'T%' AND (Hinh_anh IS NULL "
                                  "OR NOT EXISTS (SELECT 1 FROM QuanheGD A WHERE A.MaSV = S.MaSV))")),
              QStringLiteral("0"));
    for (int tab = 1; tab <= 6; ++tab)
        EXPECT_EQ(shoot(QStringLiteral("frmHosoThS"), QStringLiteral("frmHosoThS-%1.png").arg(tab),
                        {QStringLiteral("MaSV=") + maSV, QStringLiteral("Tab=%1").arg(tab)}),
                  "")
            << tab;
}

} // namespace
