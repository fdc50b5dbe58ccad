#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

namespace db {
class Recordset;
}

// The texts under which windows, messages, log notes and reports show a
// record: each lookup runs its own query and changes nothing. A code that
// matches no row gives an empty text; a Null column counts as empty. Texts
// that depend on the report language follow gTiengViet (the report whose
// settings were loaded last).

// The major of a class, student or intake-major code: its first character and
// its characters 4 to 6 (C12ABC01 gives CABC).
QString MajorOf(const QString &code);

// Holot + " " + Ten, a missing part left out.
QString GetHotenSV(const QString &maSV);
// Name - class - birth date (the gNgaysinhField column) - student number.
QString GetSVHienthi(const QString &maSV);
// The same read beside other columns of the student row: its select items
// (the class name's takes the class code, maSV's first 8 characters, as the
// parameter before the row's), and the text from a row read with them.
QString SVHienthiColumns();
QString SVHienthiText(const db::Recordset &rs);
// Name - birth date (the teacher's gNgaysinhField column, when it has one).
QString GetGVHienthi(const QString &maGV);
QString GetTenlop(const QString &maL);
// The names of many classes in one read, by upper-case code.
QHash<QString, QString> GetTenlops(const QStringList &classes);
QString GetTenDonvi(const QString &maDV);
// Tennganh of the code's major.
QString GetTennganh(const QString &code);
// Khoahoc of the intake, in upper case.
QString GetTenKhoahoc(const QString &maKH);
QString GetMaCNGSV(const QString &maSV);
// Exam room - course - term (short form); attempt 1 or 2.
QString GetPhongthiHienthi(const QString &maPT, int lanThi);
// "Nữ"/"Female" for 1, "Nam"/"Male" otherwise.
QString GetGioitinh(int gioitinh);
// The report's word for a student of the code's level: text "sinhvien" for
// level C, "hocvien" for level T.
QString GetTuSinhvien(const QString &code);
// Level of a course code: first digit 0-2 "C", 3-4 "T", otherwise "".
QString GetBacDTHP(const QString &maHP);
// The course-code pattern of a level as the other Parts quote it
// ("[0-2]___", "[3-4]___", ""); in SQL use MaHPLevelCondition.
QString GetMaHPPattern(const QString &bacDT);
// SQL condition that the column holds a course code of the level; "1=0" for
// an unknown level.
QString MaHPLevelCondition(const QString &column, const QString &bacDT);

namespace modGlobal {

// Maso - Holot Ten (from Holot when there is no Maso).
QString GetTenSV(const QString &maSV);
// Holot Ten - Maso - birth date (dd/MM/yyyy, or "d MMM, yyyy" in English).
QString GetTenSVNgaysinh(const QString &maSV);
// Title and degree abbreviations, then the name: "PGS.TS. Nguyễn Văn A".
QString GetTenGV(const QString &maGV);
// The same for many teachers in one read, by upper-case code; a code no
// teacher has is left out.
QHash<QString, QString> GetTenGVs(const QStringList &maGVs);
// Tenlop - code as passed - course name.
QString GetTenLHP(const QString &maLHP);
// A column of the student's latest defence attempt, as text.
QString GetBaove(const QString &maSV, const QString &column);
// Course years of a student: "2007 - 2011" for level C, the intake's TenKH otherwise.
QString GetKhoahocSV(const QString &maSV);
// Top of the unit (room group) tree above a code; stops at a missing or
// empty parent and at a cycle.
QString GetDonviGoc(const QString &maDV);
QString GetNhomphongGoc(const QString &maNP);

// Term and school-year texts (no query).
// "Hk1 2012-2013" or "Học kỳ 1 năm học 2012-2013" / "Semester 1 school year 2012-2013".
QString TenHocky(const QString &maHK, bool shortForm);
// "2012-2013" or "Năm học 2012-2013" / "School year 2012-2013".
QString TenNamhoc(const QString &maNH, bool shortForm);
// "1 (2012-2013)" or, with two-digit years, "1 (12-13)".
QString TenHockyNgan(const QString &maHK, bool twoDigitYears);

} // namespace modGlobal
