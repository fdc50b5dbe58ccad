#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

class bmSheet;

// Tuition of students in their course sections: what each enrolment is
// charged, its exemption, what is payable, how much of the student's tuition
// payments is allocated to it and what is still owed (the fee columns of
// SinhvienLopHP), and the sums over them. Money is whole dong.
namespace modHocphi {

// Tuition fee item (MaKT of Hocphi).
inline const QString MaKTHocphi = QStringLiteral("555");
// Term code of payments that belong to no term (the other fees).
inline const QString MaHKToankhoa = QStringLiteral("000");

// ---- Tuition engine. Each operation runs in one transaction (a savepoint in
// the caller's) that first holds the rows of the students it allocates for,
// and writes only the enrolments whose values change.

// The enrolment's charge: the section's Tonghocphi, the exemption the
// student has for the section's term (TongketHK.Miengiam, percent) rounded to
// whole dong, the payable amount, the allocated amount capped at the payable
// one (the part above it is released) and the owed amount. Nothing when the
// enrolment does not exist.
void TinhHocphiSV(const QString &maSV, const QString &maLHP);
// TinhHocphiSV for every enrolment of the section.
void CapnhatHocphiLopHP(const QString &maLHP);
// Spreads the student's tuition payments (every term) over his enrolments: a
// surplus of payments over what the enrolments hold goes to those that still
// owe, oldest term first, then payment order (TTHP), then registration time;
// a shortfall is taken back in the reverse order. Money never moves between
// enrolments otherwise; a surplus nothing owes stays unallocated.
void PhanboHocphiSV(const QString &maSV);
// The students' enrolments in the section charged (TinhHocphiSV), then each
// student's payments spread (PhanboHocphiSV), in one pass over their
// enrolments: what a move of requests into enrolments needs for the students
// it moved, and nobody else.
void CapnhatHocphiDS(const QStringList &maSVs, const QString &maLHP);
// PhanboHocphiSV for every student enrolled in the section.
void PhanboHocphiLopHP(const QString &maLHP);
// The whole term at once: the charge of every enrolment in the term's
// sections, then the allocation of every student enrolled in one of them.
void CapnhatHocphiHK(const QString &maHK);

// The exemption of a fee at a percentage, in whole dong: the percentage is
// taken as the decimal it was typed as (it is stored in single precision),
// and fee x percentage / 100 is rounded once, halves to even.
qint64 TinhMiengiam(qint64 fee, double percent);

// ---- Tuition sums. Enrolments count by the term of their section, payments by
// the term written on them; "up to a term" compares term codes as text (the
// whole-course term "000" falls into every such total). Owed = payable - paid,
// negative when a student paid more.

// The total of one column over the rows of a query (bound parameters), Nulls
// skipped; the running total is taken to a whole number, halves to even,
// after each addition. No rows give 0.
qint64 TongTruong(const QString &sql, const QVariantList &params, const QString &column);
// The total of the numbers of one column of a grid over its shown rows (rows
// hidden by a filter or the row chooser are skipped), for a window's totals row.
double TongCotChon(const bmSheet &grid, int col);

qint64 TongHocphiHK(const QString &maSV, const QString &maHK);
qint64 TongMiengiamHK(const QString &maSV, const QString &maHK);
qint64 TongPhainopHK(const QString &maSV, const QString &maHK);
qint64 TongDanopHK(const QString &maSV, const QString &maHK, const QString &maKT);
qint64 TongConthieuHK(const QString &maSV, const QString &maHK);
qint64 TongPhainopDenHK(const QString &maSV, const QString &maHK);
qint64 TongDanopDenHK(const QString &maSV, const QString &maHK, const QString &maKT);
qint64 TongConthieuDenHK(const QString &maSV, const QString &maHK);
qint64 TongHocphiSV(const QString &maSV);
qint64 TongMiengiamSV(const QString &maSV);
qint64 TongPhainopSV(const QString &maSV);
qint64 TongDanopSV(const QString &maSV, const QString &maKT);
qint64 TongConthieuSV(const QString &maSV);
inline qint64 TongPhainopSV2(const QString &maSV) { return TongPhainopSV(maSV); }
inline qint64 TongDanopSV2(const QString &maSV, const QString &maKT) { return TongDanopSV(maSV, maKT); }
inline qint64 TongConthieuSV2(const QString &maSV) { return TongConthieuSV(maSV); }
// TongConthieuSV of many students in two queries, by upper-case student code;
// a student without enrolments or payments is absent (owes 0).
QMap<QString, qint64> TongConthieuDS(const QStringList &maSVs);
// TongConthieuDenHK of many students in two queries, by upper-case student code.
QMap<QString, qint64> TongConthieuDenHKCacSV(const QStringList &maSVs, const QString &maHK);
// The tuition paid by many students (TongDanopSV of the tuition kind) in one
// query, by upper-case student code; a student without payments is absent.
QMap<QString, qint64> TongDanopHocphiDS(const QStringList &maSVs);
// What is allocated to the student's enrolments.
qint64 TongPhanboSV(const QString &maSV);

// Home class (students whose code starts with maL), one term or up to a term.
qint64 TongHocphiNhomHK(const QString &maL, const QString &maHK);
qint64 TongMiengiamNhomHK(const QString &maL, const QString &maHK);
qint64 TongPhainopNhomHK(const QString &maL, const QString &maHK);
qint64 TongDanopNhomHK(const QString &maL, const QString &maHK, const QString &maKT);
qint64 TongConthieuNhomHK(const QString &maL, const QString &maHK);
qint64 TongPhainopNhomDenHK(const QString &maL, const QString &maHK);
qint64 TongDanopNhomDenHK(const QString &maL, const QString &maHK, const QString &maKT);
qint64 TongConthieuNhomDenHK(const QString &maL, const QString &maHK);

// Course section.
qint64 TongHocphiLopHP(const QString &maLHP);
qint64 TongMiengiamLopHP(const QString &maLHP);
qint64 TongPhainopLopHP(const QString &maLHP);
qint64 TongDanopLopHP(const QString &maLHP);
qint64 TongConlaiLopHP(const QString &maLHP);

// The per-student totals of a whole home class in two grouped queries (the
// statements of a class list every student without a query each).
enum class Span { Term, UpToTerm, AllTerms };
struct StudentSums {
    qint64 charged = 0;  // Hocphi
    qint64 exempted = 0; // HocphiMiengiam
    qint64 payable = 0;  // HocphiPhainop
    qint64 paid = 0;     // tuition payments (Sotien of item "555")
    qint64 owed() const { return payable - paid; }
};
// Keyed by MaSV; a student with neither enrolments nor payments in the span
// is absent. maHK is ignored for AllTerms.
QMap<QString, StudentSums> TongHocphiCacSV(const QString &maL, const QString &maHK, Span span);

} // namespace modHocphi
