#pragma once
#include <QDate>
#include <QPair>
#include <QString>
#include <QVariant>

namespace db {
class Recordset;
}

// Texts whose wording follows the report language (gTiengViet). Date texts
// are in the short date form dd/MM/yyyy; an empty text stands for no date.

// The loaded text of a report text code (exact, case-sensitive), or "":
// the texts LoadNoidungBC put in gNoidungBC.
QString GetNoidungBC(const QString &maNDBC);

// The two texts joined by "/ "; one alone when the other is empty.
QString NoiVNEN(const QString &first, const QString &second);

// A value's name in the report language (gTiengViet): its English name in
// English, its Vietnamese name when it has no English one (or in Vietnamese).
QString nameInReportLanguage(const QString &vn, const QString &en);
// The same of column X and its English twin X + "EN" of the current row.
QString nameInReportLanguage(const db::Recordset &rs, const QString &column);
// A section's name (its course's name, " - ", its classes) in the report
// language: in English the course's name at its start is the course's
// English one, when it has one.
QString sectionNameInReportLanguage(const QString &section, const QString &course, const QString &courseEN);
// The same read by code: a course's name (Hocphan, HocphanEN) and a section's.
QString courseNameInReportLanguage(const QString &maHP);
QString sectionNameInReportLanguage(const QString &maLHP);

// "ngày 05 tháng 3 năm 2009" (months 1 and 2 with a leading zero); the dotted
// blank "ngày . . .  tháng . . .  năm  20 . . ." for an empty text.
QString FormatNgayVN(const QString &date);
QString FormatNgayVN(const QDate &date);
// "5 June, 2009"; fifteen ". " and ", 20 . . ." for an empty text.
QString FormatNgayEN(const QString &date);
QString FormatNgayEN(const QDate &date);
// The date text unchanged in Vietnamese; "5 Jun, 2009" (short month) or
// "5 June, 2009" in English.
QString FormatNgayRpt(const QString &date, bool shortMonth);
// The dotted blank of a date in the report language.
QString NgayTrongRpt();

// Column X and its English twin X + "EN" of the current row, joined; "" at the end.
QString GetTruongRS(const db::Recordset &rs, const QString &column);
// Splits a joined text at its first "/ " (the joiner GetTruongRS writes) into
// X and X + "EN", each trimmed, an empty part stored as Null. A text without
// "/ " goes whole to X, so a Vietnamese name holding "/" is kept intact.
// The caller saves the row.
void SetTruongRS(db::Recordset &rs, const QString &column, const QString &text);
// The two values SetTruongRS stores for a joined text: X and X + "EN".
QPair<QVariant, QVariant> SplitVNEN(const QString &text);

// The student's major and specialisation in the report language.
void GetNganhSV(const QString &maSV, QString &nganh, QString &chuyennganh);
// The major, with " (Chuyên ngành: ...)" / " (Specialization: ...)" when the student has one.
QString GetNganhSVText(const QString &maSV);
// The graduation decision number with its signing date.
QString GetQDSV(const QString &maSV);
// The degree name of a major: "Cao đẳng", "Đại học" (or "Cử nhân"), "Thạc sĩ";
// "Bachelor", "Master" in English.
QString GetTenBang(const QString &maNG);
// Terms in a school year of a level (the summer term counted or not).
int GetLoaiBang(const QString &bacDT, bool tinhHe);
// The template with <hoten>, <lop>, <khoahoc>, <nganhhoc>, <bachoc>,
// <sinhvien>, <ngaysinh> and <noisinh> replaced by the student's data.
QString ThayTheTruongSV(const QString &maSV, const QString &templ);
