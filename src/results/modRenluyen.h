#pragma once
// Conduct bands: a conduct score of 0 to 100 as one of seven bands, band texts
// back to numbers for counting, and a student's stored score as a band.
#include <QString>

namespace modRenluyen {

// A score text read by its leading numeric part: leading blanks skipped, "."
// as the decimal separator, reading stops at the first character that cannot
// continue the number; an empty or non-numeric text reads as 0.
double readScore(const QString &text);

// Band number 1-7 of a score (0 below 1: no band).
int bandNumber(double score);
// Band text of a score text, "" when it has no band.
QString XeploaiRL(const QString &score);
// Band number of a band text (Vietnamese or English), 0 for any other text.
int SoXeploaiRL(const QString &text);
// Band text of a number 1-7, "" for any other number.
QString TenXeploaiRL(int number);

// Bands of a student's stored scores ("" without a row or score).
QString RenluyenHK(const QString &maSV, const QString &maHK);
QString RenluyenNH(const QString &maSV, const QString &maNH);
QString RenluyenTL(const QString &maSV);
// The workstation option that prints the band on transcripts.
bool GetShowRenluyen();

} // namespace modRenluyen
