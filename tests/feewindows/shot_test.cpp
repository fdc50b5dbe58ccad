// Pictures of the fee windows on the generated institution: both payment
// windows on a student with payments, the class statement in its three
// layouts, the section tuition window and the two list option windows.
#include "testkit/ShotTest.h"

#include <QLocale>
#include <QSqlQuery>

namespace {

// Each test queries the database for codes, receipt numbers or amounts a window should show, then
// gives shoot() the window's name, the picture's file name, "Key=value" settings and, for most
// pictures, those texts. An empty string back from shoot() is the pass. Later queries bind codes
// picked earlier, so the order of the picks matters. Picks by row count break ties on the code, so
// the same data gives the same choice.
class FeeShots : public testkit::ShotTest {};

TEST_F(FeeShots, PaymentWindows)
{
    // The student with the most '555' payments fills the payment list best.
    const QString sv = pick(QStringLiteral("SELECT MaSV FROM Hocphi WHERE MaKT = '555' GROUP BY MaSV ORDER BY count(*) DESC, MaSV LIMIT 1"));
    ASSERT_FALSE(sv.isEmpty());
    const QString term = pick(QStringLiteral("SELECT MAX(MaHK) FROM Hocphi WHERE MaSV = ? AND MaKT = '555'"), {sv});
    // The student's sections of the term and the receipt numbers of his payments of it.
    QStringList shown = picks(QStringLiteral("SELECT A.MaLHP FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                             "WHERE A.MaSV = ? AND B.MaHK = ?"),
                              {sv, term});
    // Section codes and receipt numbers go into one list, so a single picture is checked for both.
    shown << picks(QStringLiteral("SELECT SoCT FROM Hocphi WHERE MaSV = ? AND MaHK = ? AND MaKT = '555'"), {sv, term});
    EXPECT_EQ(shoot(QStringLiteral("frmThuHocphi"), QStringLiteral("frmThuHocphi.png"),
                    {QStringLiteral("MaSV=") + sv, QStringLiteral("MaHK=") + term}, shown),
              "");
    // This window gets no term: the receipts expected are those stored under MaHK '000'.
    EXPECT_EQ(shoot(QStringLiteral("frmThuKhoankhac"), QStringLiteral("frmThuKhoankhac.png"), {QStringLiteral("MaSV=") + sv},
                    picks(QStringLiteral("SELECT SoCT FROM Hocphi WHERE MaSV = ? AND MaHK = '000'"), {sv})),
              "");
}

TEST_F(FeeShots, StatementsAndListOptions)
{
    const QString first = pick(QStringLiteral("SELECT MaL FROM Sinhvien GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"));
    const QString second =
        pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaL <> ? GROUP BY MaL ORDER BY count(*) DESC, MaL LIMIT 1"), {first});
    // Matches students whose first eight characters are the class code, as C23CNT01_001 for
    // C23CNT01. A class code of another length finds no term and the assertion below ends the
    // test.
    const QString term = pick(QStringLiteral("SELECT MaHK FROM Hocphi WHERE MaKT = '555' AND substr(MaSV, 1, 8) = ? "
                                             "ORDER BY MaHK DESC LIMIT 1"),
                              {first});
    ASSERT_FALSE(term.isEmpty());
    // For C23CNT01 and C23CNT02 this gives Classes='','C23CNT01','C23CNT02', with an empty first
    // item.
    const QString classes = QStringLiteral("Classes='','%1','%2'").arg(first, second);
    const QString title = QStringLiteral("Title=") + first.left(3);
    // Studying students of the first class with their payable amounts of the term.
    QStringList statement;
    // One row per student: sections of 2,000,000 and 1,000,000 add up to 3,000,000.
    m_db.forEach(QStringLiteral("SELECT A.MaSV, SUM(A.HocphiPhainop) FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                "JOIN Sinhvien S ON S.MaSV = A.MaSV WHERE S.MaL = ? AND S.Tinhtrang = 0 AND B.MaHK = ? "
                                "GROUP BY A.MaSV"),
                 {first, term}, [&](const QSqlQuery &q) {
                     // Each student adds two texts, code and amount, so the limit of 20 stops at
                     // ten students. The English locale groups thousands with commas.
                     if (statement.size() < 20)
                         statement << q.value(0).toString() << QLocale(QLocale::English).toString(q.value(1).toLongLong());
                 });
    // An empty list would leave the first statement picture with no student to check.
    ASSERT_FALSE(statement.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmHocphi"), QStringLiteral("frmHocphi.png"), {classes, QStringLiteral("MaHK=") + term, title},
                    statement),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmHocphi"), QStringLiteral("frmHocphi-lop.png"),
                    {classes, QStringLiteral("MaHK=") + term, QStringLiteral("Tonghop=1"), title}),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmHocphi"), QStringLiteral("frmHocphi-toankhoa.png"), {classes, QStringLiteral("MaHK=All"), title}),
              "");
    const QString s1 = pick(QStringLiteral("SELECT MaLHP FROM SinhvienLopHP GROUP BY MaLHP ORDER BY count(*) DESC, MaLHP LIMIT 1"));
    const QString s2 = pick(QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE MaLHP <> ? GROUP BY MaLHP "
                                           "ORDER BY count(*) DESC, MaLHP LIMIT 1"),
                            {s1});
    // Only the first section's students are expected, at most the twenty lowest codes.
    EXPECT_EQ(shoot(QStringLiteral("frmHocphi_LopHP"), QStringLiteral("frmHocphi_LopHP.png"),
                    {QStringLiteral("Sections='','%1','%2'").arg(s1, s2), QStringLiteral("Title=") + s1.left(3)},
                    picks(QStringLiteral("SELECT MaSV FROM SinhvienLopHP WHERE MaLHP = ? ORDER BY MaSV LIMIT 20"), {s1})),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmOptDsNopHPhi"), QStringLiteral("frmOptDsNopHPhi.png")), "");
    EXPECT_EQ(shoot(QStringLiteral("frmOptDsNopHPhiNhom"), QStringLiteral("frmOptDsNopHPhiNhom.png")), "");
}

} // namespace
