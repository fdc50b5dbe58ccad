/*
 * Writes the starting rows of the race cases through put() on gConnection, and offers a few
 * helpers to sign in, read a number and enter grades. Rows refer to each other by code, so the
 * order of calls is institution(), then students() and course(), then section(), then slots,
 * enrolments, requests and payments. The codes are composed by fixed rules, which lets a case work
 * out the key of a row it did not keep. gradedSection() prepares what enterGrades() needs, and the
 * latter goes through the grade entry's own load and save.
 */
#include "RaceData.h"

#include "results/GradeEntry.h"
#include "shared/Globals.h"
#include "testkit/ServicesDb.h"

#include <QDateTime>

namespace racedata {

QString cashier(int writer)
{
    return QStringLiteral("quay%1").arg(writer);
}

QString student(int n)
{
    // Padded to three digits: student(7) is C23CNT01_007. From 1000 on the code simply grows
    // longer.
    return kLop + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0'));
}

void put(const char *table, std::initializer_list<Field> fields)
{
    testkit::insertRow(gConnection, table, fields);
}

// The rights loop at the end starts at -1, which stands for admin, and goes on to cashiers 0 to 3:
// five accounts with two rights each, ten rows.
void institution()
{
    put("Donvi", {{"MaDV", kUnit}, {"Donvi", QStringLiteral("Khoa CNTT")}});
    put("Giaovien", {{"MaGV", QStringLiteral("GV01")}, {"MaDV", kUnit}, {"Hoten", QStringLiteral("Trần An")}});
    put("Nganhhoc", {{"MaNG", QStringLiteral("CCNT")}, {"Tennganh", QStringLiteral("Công nghệ thông tin")}, {"SoHK", 8}});
    for (const char *intake : {"C23", "C24"})
        put("Khoahoc", {{"MaKH", QLatin1String(intake)}, {"Khoahoc", QStringLiteral("Khóa ") + QLatin1String(intake)}});
    put("Lop", {{"MaL", kLop}, {"Tenlop", QStringLiteral("CNTT 2023 A")}, {"MaGV", QStringLiteral("GV01")},
                {"MaNG", QStringLiteral("CCNT")}});
    put("Users", {{"MaUser", QStringLiteral("admin")}, {"Name", QStringLiteral("Quản trị")}, {"Quantri", 1}});
    // Four cashiers are fixed here; a case with more writers would sign in accounts that have no
    // row and no rights.
    for (int w = 0; w < 4; ++w)
        put("Users", {{"MaUser", cashier(w)}, {"Name", QStringLiteral("Thu ngân %1").arg(w)}, {"Quantri", 0}});
    // Every account here collects tuition and the other fees.
    for (int w = -1; w < 4; ++w)
        for (const char *right : {"QL_HP_NHAPHP", "QL_HP_NHAPKK"})
            put("Rights", {{"MaUser", w < 0 ? QStringLiteral("admin") : cashier(w)}, {"MaND", QLatin1String(right)}, {"Ok", 1}});
}

void signIn(const QString &user)
{
    gMaUser = user;
    gLaQuantri = true; // a staff account, whose rights are read from Rights
}

void students(int count)
{
    for (int n = 1; n <= count; ++n)
        put("Sinhvien", {{"MaSV", student(n)}, {"MaL", kLop}, {"Maso", QStringLiteral("23%1").arg(n, 4, 10, QLatin1Char('0'))},
                         {"Holot", QStringLiteral("Nguyễn Văn")}, {"Ten", QStringLiteral("An %1").arg(n)}, {"TT", n},
                         {"Tinhtrang", 0}});
}

void course(const QString &maHP, const QString &name)
{
    // Keeps counting across calls for the life of the process, so each course gets its own ID, but
    // the number depends on what ran before.
    static int id = 0;
    put("Hocphan", {{"MaHP", maHP}, {"Hocphan", name}});
    put("CTDTLop", {{"MaL", kLop}, {"MaHP", maHP}, {"MaCN", QStringLiteral("000")}, {"Sotinchi", 3}, {"Hocky", 1},
                    {"ID", ++id}, {"Khongtinhdiem", 0}});
}

QString section(const QString &maHK, const QString &maHP, int serial, int soluong, qint64 fee)
{
    // For example 241 + CNT + 0801 + 01 gives 241CNT080101. The calendar races build the same code
    // by hand, and request() reads the term back from its first three characters.
    const QString code = maHK + kUnit + maHP + QStringLiteral("%1").arg(serial, 2, 10, QLatin1Char('0'));
    put("LopHP", {{"MaLHP", code}, {"Tenlop", QStringLiteral("Lớp ") + maHP + QStringLiteral("-%1").arg(serial)},
                  {"MaHK", maHK}, {"MaDV", kUnit}, {"MaHP", maHP}, {"MaGV", QStringLiteral("GV01")}, {"Soluong", soluong},
                  {"Dadangky", 0}, {"LockDK", 0}, {"LockND", 0}, {"SoTC", 3}, {"Hocphi", 0}, {"Tonghocphi", fee}});
    return code;
}

void slot(const QString &maLHP, const QDate &day, int tiet, int sotiet)
{
    // Stored at midnight, so a query can match the day by equality with the same QDateTime. No
    // room is set.
    put("TKB", {{"MaLHP", maLHP}, {"Ngay", QDateTime(day, QTime(0, 0))}, {"Tiet", tiet}, {"Sotiet", sotiet}});
}

void enrol(const QString &maSV, const QString &maLHP, qint64 payable)
{
    // The whole charge is outstanding: 500 payable gives 500 due, 0 paid and 500 remaining. The
    // section's Dadangky is not raised here.
    put("SinhvienLopHP", {{"MaSV", maSV}, {"MaLHP", maLHP}, {"Thoidiem", QDateTime(QDate(2024, 8, 1), QTime(8, 0))},
                          {"Dangkymoi", 1}, {"Hocphi", payable}, {"HocphiMiengiam", 0}, {"HocphiPhainop", payable},
                          {"HocphiDanop", 0}, {"HocphiConlai", payable}});
}

void request(const QString &maSV, const QString &maLHP)
{
    // The term is cut from the section code, 241CNT080101 giving 241, so it must be three
    // characters long.
    put("Dangkyhoc", {{"MaSV", maSV}, {"MaLHP", maLHP}, {"Thoidiem", QDateTime(QDate(2024, 8, 1), QTime(8, 0))},
                      {"Capnhat", 0}, {"MaHK", maLHP.left(3)}});
}

void pay(const QString &maSV, const QString &maHK, qint64 lan, qint64 amount, qint64 soCT, const QString &maUser)
{
    // With thue at 0 the amount received equals the amount paid. Enrolments are untouched: their
    // paid and remaining sums stay as enrol() wrote them.
    put("Hocphi", {{"MaSV", maSV}, {"MaHK", maHK}, {"MaKT", QStringLiteral("555")}, {"Lan", lan}, {"SoCT", soCT},
                   {"Sotien", amount}, {"thue", 0}, {"Sotienthu", amount}, {"Ngaynop", QDateTime(QDate(2024, 9, 5), QTime(0, 0))},
                   {"MaUser", maUser}, {"Lydo", QStringLiteral("Học phí")}});
}

qint64 number(const QString &sql, const QVariantList &params)
{
    // A NULL result reads as 0.
    return gConnection.scalar(sql, params).toLongLong();
}

QString gradedSection(const QString &maHP, int count)
{
    // Serial is always 1, so a second call for the same course would build the same code. The
    // course and students 1 to count must exist already.
    const QString maLHP = section(kTerm, maHP, 1, 1000);
    // Emptied first, so that the table holds exactly the three mark types below.
    gConnection.exec(QStringLiteral("DELETE FROM Loaidiem"));
    put("Loaidiem", {{"MaLD", QStringLiteral("001")}, {"Loaidiem", QStringLiteral("Thi")}, {"Viettat", QStringLiteral("Thi")}, {"TT", 0}});
    put("Loaidiem", {{"MaLD", QStringLiteral("X1")}, {"Loaidiem", QStringLiteral("A")}, {"Viettat", QStringLiteral("CC")}, {"TT", 1}});
    put("Loaidiem", {{"MaLD", QStringLiteral("X2")}, {"Loaidiem", QStringLiteral("B")}, {"Viettat", QStringLiteral("GK")}, {"TT", 2}});
    // The weights 0.2 and 0.3 leave 0.5 for the exam. With 8 for all three marks the result is 1.6
    // + 2.4 + 4 = 8.
    put("Congthuc1CT", {{"MaCT1", QStringLiteral("F1")}, {"MaLD", QStringLiteral("X1")}, {"Trongso", 0.2}});
    put("Congthuc1CT", {{"MaCT1", QStringLiteral("F1")}, {"MaLD", QStringLiteral("X2")}, {"Trongso", 0.3}});
    gConnection.exec(QStringLiteral("UPDATE LopHP SET MaKND = 1, MaCT1 = 'F1' WHERE MaLHP = ?"), {maLHP});
    for (const char *right : {"QL_KQHT_NDL1_KTR", "QL_KQHT_NDL1_THI"})
        put("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QLatin1String(right)}, {"Ok", 1}});
    put("RightsLopHP", {{"MaUser", QStringLiteral("admin")}, {"MaLHP", maLHP}, {"Ok", 1}, {"Nochild", 1}, {"Expand", 1}});
    for (int n = 1; n <= count; ++n) {
        enrol(student(n), maLHP, 0);
        gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET ThiL1 = 1 WHERE MaSV = ? AND MaLHP = ?"), {student(n), maLHP});
    }
    // Set by hand because enrol() leaves the count at 0.
    gConnection.exec(QStringLiteral("UPDATE LopHP SET Dadangky = ? WHERE MaLHP = ?"), {count, maLHP});
    return maLHP;
}

void enterGrades(const QString &maLHP, const QString &maSV, const QString &mark)
{
    // Loaded anew on each call, so the save is compared with the state at this moment, not with
    // one from before the race.
    gradeentry::Sheet sheet = gradeentry::load(maLHP, {1, 1});
    bool found = false;
    for (gradeentry::Student &st : sheet.students)
        if (st.maSV == maSV) {
            found = true;
            for (const char *key : {"C01", "C02", "CT1"})
                st.cells[sheet.column(QLatin1String(key))] = mark;
        }
    // Checked before the save, so nothing is written when the student is not on the sheet.
    if (!found)
        throw db::DbError(kGoneBeforeLoad);
    // save() returns conflicts instead of throwing them; turned into a DbError, they reach the
    // caller the same way as the missing student above.
    if (!gradeentry::save(sheet, QStringLiteral("Nhập điểm")).conflicts.isEmpty())
        throw db::DbError(gradeentry::kSavedElsewhere);
}

} // namespace racedata
