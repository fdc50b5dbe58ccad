#pragma once
#include <QString>

// Tuition of students in their course sections.
namespace modHocphi {

// Tuition fee item (MaKT of Hocphi).
inline const QString MaKTHocphi = QStringLiteral("555");

// Spreads the student's tuition payments over his enrolments again, in one
// transaction: a surplus of payments over what the enrolments hold goes to
// those that still owe, oldest term first; a shortfall is taken back from
// those that hold money, newest term first. Amounts are whole dong.
void PhanboHocphiSV(const QString &maSV);

} // namespace modHocphi
