// The generated institution's master's students have full records, and the
// master's record form pictured for one of them, every history tab showing
// the student and the rows of its table.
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
    const QStringList student =
        picks(QStringLiteral("SELECT x FROM (SELECT MaSV AS x FROM Sinhvien WHERE MaSV = ? UNION ALL SELECT Maso FROM Sinhvien WHERE MaSV = ? "
                             "UNION ALL SELECT Holot || ' ' || Ten FROM Sinhvien WHERE MaSV = ?) T"),
              {maSV, maSV, maSV});
    ASSERT_EQ(student.size(), 3);
    // What each tab lists of the student's rows.
    const char *rows[] = {
        "SELECT Hoten FROM QuanheGD WHERE MaSV = ?",
        "SELECT Lamgi FROM QTCongtac WHERE MaSV = ? UNION ALL SELECT Odau FROM QTCongtac WHERE MaSV = ? AND Odau IS NOT NULL",
        "SELECT Diachi FROM QTTamtru WHERE MaSV = ?",
        "SELECT Noidung FROM QTHoctap WHERE MaSV = ?",
        "SELECT B.HinhthucKT FROM QTKhenthuong A JOIN HinhthucKT B ON B.MaHTKT = A.MaHTKT WHERE A.MaSV = ?",
        "SELECT B.HinhthucKL FROM QTKyluat A JOIN HinhthucKL B ON B.MaHTKL = A.MaHTKL WHERE A.MaSV = ? "
        "UNION ALL SELECT Lydo FROM QTKyluat WHERE MaSV = ? AND Lydo IS NOT NULL",
    };
    for (int tab = 1; tab <= 6; ++tab) {
        const QString sql = QLatin1String(rows[tab - 1]);
        QStringList shows = picks(sql, db::Params(sql.count(QLatin1Char('?')), QVariant(maSV)));
        ASSERT_FALSE(shows.isEmpty()) << tab;
        for (QString &s : shows)
            s = s.simplified();
        EXPECT_EQ(shoot(QStringLiteral("frmHosoThS"), QStringLiteral("frmHosoThS-%1.png").arg(tab),
                        {QStringLiteral("MaSV=") + maSV, QStringLiteral("Tab=%1").arg(tab)}, student + shows),
                  "")
            << tab;
    }
}

} // namespace
