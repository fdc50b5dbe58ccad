#pragma once
#include "catalogues/Common.h"

// Intakes (table Khoahoc) as the two intake dialogs add and edit them: a
// university or college intake is "C" and two digits of its first year, a
// master's cohort "T" and its two-digit number.
namespace catalogues::khoahoc {

struct Intake {
    QString maKH;
    QString khoahoc; // display name
    QString tenKH;   // course label: "Khóa 2015", or the cohort's typed label
    QString ngayKG;  // opening date as typed (dd/MM/yyyy), empty for none
    QString soluong; // planned size as typed, empty for none
    int nam = 0;     // a cohort's first year; 0 for none
    recordsave::Snapshot stored; // the columns the saves write, as loaded
};
Intake Load(const QString &maKH);

// Years a university or college intake can be made for.
int FirstIntakeYear();
int LastIntakeYear();
// "Khóa 2015" for 2015.
QString TenKH(int year);

// The next cohort code after the highest; "" past T99.
QString TaoMaKHThS();

// Checks of the university and college dialog (year: 0 when none is chosen)
// and of the master's dialog.
Fault CheckC(const Intake &i, int year);
Fault CheckT(const Intake &i);
// Writes the intake and its log entry in one transaction; returns the code.
// Adding a university intake whose year exists is refused with a Fault.
QString SaveC(const Intake &i, bool adding, int year, Fault &refused);
QString SaveT(const Intake &i, bool adding);

} // namespace catalogues::khoahoc
