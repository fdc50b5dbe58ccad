// Pictures of the thesis topics and defence committees windows on the
// generated master's class with the most students admitted to the defence,
// and of the admission review of the class with the most results; each
// window shows the class's students with their rows.
#include "testkit/ShotTest.h"

namespace {

class ThesisShots : public testkit::ShotTest {};

TEST_F(ThesisShots, TopicsAndCommitteesOfAGeneratedMastersClass)
{
    const QString maL =
        pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE BaoveLV = 1 AND MaGVHD IS NOT NULL AND Tinhtrang = 0 GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    ASSERT_FALSE(maL.isEmpty());
    // The students shown (status 0) with their topics and supervisors.
    const QStringList topics = picks(QStringLiteral("SELECT x FROM (SELECT MaSV AS x FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0 "
                                                    "UNION ALL SELECT TenDetai FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0 AND TenDetai IS NOT NULL "
                                                    "UNION ALL SELECT G.Hoten FROM Sinhvien S JOIN Giaovien G ON G.MaGV = S.MaGVHD "
                                                    "WHERE S.MaL = ? AND S.Tinhtrang = 0) T"),
                                     {maL, maL, maL});
    ASSERT_GE(topics.size(), 3);
    EXPECT_EQ(shoot(QStringLiteral("frmDetai"), QStringLiteral("frmDetai.png"), {QStringLiteral("Key=") + maL}, topics), "");
    // Those admitted, with their first committee's decision and chair.
    const QStringList committees =
        picks(QStringLiteral("SELECT x FROM (SELECT MaSV AS x FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0 AND BaoveLV = 1 "
                             "UNION ALL SELECT B.QDHoidong FROM Baove B JOIN Sinhvien S ON S.MaSV = B.MaSV "
                             "WHERE S.MaL = ? AND S.Tinhtrang = 0 AND S.BaoveLV = 1 AND B.Lanthu = 1 "
                             "UNION ALL SELECT G.Hoten FROM Hoidong H JOIN Sinhvien S ON S.MaSV = H.MaSV JOIN Giaovien G ON G.MaGV = H.MaGV "
                             "WHERE S.MaL = ? AND S.Tinhtrang = 0 AND S.BaoveLV = 1 AND H.Lanthu = 1 AND H.MaCTHD = 'CT') T"),
              {maL, maL, maL});
    ASSERT_GE(committees.size(), 3);
    EXPECT_EQ(shoot(QStringLiteral("frmHoidong"), QStringLiteral("frmHoidong.png"), {QStringLiteral("Key=") + maL}, committees), "");
}

TEST_F(ThesisShots, AdmissionReviewOfAGeneratedMastersClass)
{
    const QString maL = pick(QStringLiteral("SELECT S.MaL FROM Sinhvien S JOIN Ketqua K ON K.MaSV = S.MaSV WHERE S.MaL LIKE 'T%' "
                                            "GROUP BY S.MaL ORDER BY count(*) DESC, S.MaL LIMIT 1"));
    ASSERT_FALSE(maL.isEmpty());
    // The students shown and a column for each course of the common part, with its credits.
    const QStringList shows = picks(QStringLiteral("SELECT x FROM (SELECT MaSV AS x FROM Sinhvien WHERE MaL = ? AND Tinhtrang = 0 "
                                                   "UNION ALL SELECT H.Viettat || ' (' || CAST(C.Sotinchi AS INTEGER) || ')' "
                                                   "FROM CTDTLop C JOIN Hocphan H ON H.MaHP = C.MaHP "
                                                   "WHERE C.MaL = ? AND C.MaCN = '000' AND C.MaHP <> '3000') T"),
                                    {maL, maL});
    ASSERT_GE(shows.size(), 5);
    EXPECT_EQ(shoot(QStringLiteral("frmXetBaoveLV"), QStringLiteral("frmXetBaoveLV.png"), {QStringLiteral("Key=") + maL}, shows), "");
}

} // namespace
