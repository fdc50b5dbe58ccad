#pragma once
#include "shared/Globals.h"
#include "shared/db/Connection.h"

#include <QDate>
#include <QString>
#include <QVector>

class bmTxCombo;

// Summaries of a course section for other windows, the teaching weeks kept in
// LopHP.Tuanhoc, and the dates and week lists of a term.
namespace modTKB {

// The comma-separated weeks that hold a slot (week 1 first in the vector),
// runs of two or more as first-last: "1-5,7,9-12"; empty when none.
QString TuanhocText(const QVector<bool> &coTiet);

// Suffix of the Hocky columns of a level ("" for C or no level, "T" for T);
// false for any other level, whose columns the program does not know.
bool HauToBac(const QString &bacDT, QString &hauTo);

// The weeks of the section's term in which it has a slot, from the term's
// start and number of weeks of its course's level; Null when none.
QString TinhTuanhoc(const QString &maLHP, db::Connection &c = gConnection);
// Rewrites LopHP.Tuanhoc of the section (nothing when it has no row).
void CapnhatTuanhoc(const QString &maLHP, db::Connection &c = gConnection);
// The same for every section, reading the terms and slots once.
void CapnhatTuanhocTatca(db::Connection &c);

int GetCoChu(const QString &maBC, const QString &maKC);
bool CoTKB(const QString &maLHP);
int TongSotietLopHP(const QString &maLHP);
// Students registered (true) or enrolled (false) in the section.
int DemSVLopHP(const QString &maLHP, bool dangky);
// Ticked periods over the student's attendance rows of the section with the
// excused flag (1 excused, 0 not).
int DemTietVang(const QString &maSV, const QString &maLHP, int phep);
int GetSotietnghi(const QString &maSV, const QString &maLHP);
bool CoDiemdanh(const QString &maLHP);

// Earliest start and latest end over every level of the term; invalid when none.
QDate NgayBatdauHocky(const QString &maHK, db::Connection &c = gConnection);
QDate NgayKetthucHocky(const QString &maHK, db::Connection &c = gConnection);
// Start and end of the term for a level ("" : every level).
void KhoangHocky(const QString &maHK, const QString &bacDT, QDate &start, QDate &end);
// Fill a week picker with the weeks of a term or of a calendar year.
void NapTuanHocky(const QString &maHK, bmTxCombo &combo, const QString &bacDT);
void NapTuanNam(int year, bmTxCombo &combo);

} // namespace modTKB
