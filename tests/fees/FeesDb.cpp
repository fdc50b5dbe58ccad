/*
 * Seeds fee data with direct inserts and reads an enrolment's five fee columns back as one value.
 * The setup must succeed first, because it provides the signed-in cashier, his rights and the
 * class that students join. The helpers store amounts as given and spread no payment over
 * enrolments, so a test can start from payments and held amounts that disagree.
 */
#include "FeesDb.h"

#include "shared/Globals.h"

#include <ostream>

namespace feestest {

std::ostream &operator<<(std::ostream &os, const Fees &f)
{
    return os << "{" << f.hocphi << ", " << f.miengiam << ", " << f.phainop << ", " << f.danop << ", " << f.conlai << "}";
}

void FeesDb::SetUp()
{
    ServicesDb::SetUp();
    // A fatal failure or skip in the base setup only returns from that function, so it must be
    // checked before rows are written.
    if (HasFatalFailure() || IsSkipped())
        return;
    gMaUser = QStringLiteral("thuquy");
    row("Users", {{"MaUser", QStringLiteral("thuquy")}, {"Name", QStringLiteral("Lê Thị Thu")}, {"Quantri", 0}});
    // The cashier collects tuition and the other fees.
    for (const char *right : {"QL_HP_NHAPHP", "QL_HP_NHAPKK"})
        row("Rights", {{"MaUser", QStringLiteral("thuquy")}, {"MaND", QLatin1String(right)}, {"Ok", 1}});
    row("Lop", {{"MaL", QStringLiteral("C23CNT01")}, {"Tenlop", QStringLiteral("CNTT 2023 A")}});
}

void FeesDb::student(const QString &maSV, const QString &holot, const QString &ten)
{
    // The class is the code's first eight characters, so only codes beginning C23CNT01 fall in the
    // class seeded by the setup.
    row("Sinhvien", {{"MaSV", maSV}, {"MaL", maSV.left(8)}, {"Holot", holot}, {"Ten", ten}});
}

void FeesDb::passCode(const QString &maSV, const QString &taker)
{
    // C23CNT010001 moves to C23CNT010999. The holder leaves first, otherwise two students would
    // share the code when the taker moves in.
    const QString away = maSV.left(9) + QStringLiteral("999");
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaSV = ? WHERE MaSV = ?"), {away, maSV});
    if (!taker.isEmpty())
        testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaSV = ? WHERE MaSV = ?"), {maSV, taker});
}

void FeesDb::section(const QString &maLHP, qint64 fee)
{
    row("LopHP", {{"MaLHP", maLHP}, {"MaHK", maLHP.left(3)}, {"Tonghocphi", fee}});
}

void FeesDb::enrol(const QString &maSV, const QString &maLHP, qint64 payable, qint64 held, const QVariant &tthp,
                   const QDateTime &when)
{
    // With payable 1000 and held 400 the remainder is 600; a held amount above payable is stored
    // with a negative remainder.
    row("SinhvienLopHP", {{"MaSV", maSV}, {"MaLHP", maLHP}, {"Thoidiem", when}, {"TTHP", tthp}, {"Hocphi", payable},
                          {"HocphiMiengiam", 0}, {"HocphiPhainop", payable}, {"HocphiDanop", held},
                          {"HocphiConlai", payable - held}});
}

void FeesDb::exemption(const QString &maSV, const QString &maHK, double percent)
{
    row("TongketHK", {{"MaSV", maSV}, {"MaHK", maHK}, {"Miengiam", percent}});
}

void FeesDb::pay(const QString &maSV, const QString &maHK, qint64 amount, const QString &maKT, int lan)
{
    // Zero means the next number for this student and term, counted over every MaKT; the first
    // payment gets 1.
    if (lan == 0)
        lan = count(QStringLiteral("SELECT COALESCE(MAX(Lan), 0) FROM Hocphi WHERE MaSV = ? AND MaHK = ?"), {maSV, maHK}) + 1;
    row("Hocphi", {{"MaSV", maSV}, {"MaHK", maHK}, {"MaKT", maKT}, {"Lan", lan}, {"Sotien", amount}, {"thue", 0},
                   {"Sotienthu", amount}, {"Ngaynop", QDate(2023, 9, 1)}, {"MaUser", QStringLiteral("thuquy")}});
}

Fees FeesDb::feesOf(const QString &maSV, const QString &maLHP)
{
    const db::Recordset rs = conn().query(QStringLiteral("SELECT Hocphi, HocphiMiengiam, HocphiPhainop, HocphiDanop, HocphiConlai "
                                                         "FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"),
                                          {maSV, maLHP});
    // A missing enrolment reads as -1 throughout, which keeps it distinct from one whose amounts
    // are zero.
    if (rs.isEmpty())
        return {-1, -1, -1, -1, -1};
    return {rs.at(0, 0).toLongLong(), rs.at(0, 1).toLongLong(), rs.at(0, 2).toLongLong(), rs.at(0, 3).toLongLong(),
            rs.at(0, 4).toLongLong()};
}

} // namespace feestest
