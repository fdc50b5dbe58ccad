#pragma once
#include <QDate>
#include <QString>

// Teaching dates and exam schedule lines printed on the sheets of a course
// section or an exam room. The label words come from the texts of the report
// being built (LoadNoidungBC first); dates follow its language. A fact that is
// missing, or on which the section's exam rooms disagree, prints as its
// dotted placeholder. The attempt is 1 or 2; any other has no exam rooms.
namespace modTKB {

inline constexpr const char *kThieuGio = ". . . h . . .";
inline constexpr const char *kThieu = ". . . .";

QString NgayDauLopHP(const QString &maLHP);
QString NgayCuoiLopHP(const QString &maLHP);
// Over the sections of the exam room's candidates.
QString NgayDauPhongthi(const QString &maPT, int lanThi);
QString NgayCuoiPhongthi(const QString &maPT, int lanThi);
QString LichThiLopHP(const QString &maLHP, int lanThi);
// The empty text when the exam room has no row.
QString LichThiPhongthi(const QString &maPT, int lanThi);
QString ThongtinBDLopHP(const QString &maLHP);

// The line itself from its facts as printed: "<ngaythi>: date * <thoigianthi>:
// minutes <phut>, <tu> start * <phongthi>: room".
QString DongLichThi(const QString &ngay, const QString &thoigian, const QString &gio, const QString &phong);
// A date in the report language, or the dotted date when invalid.
QString NgayRpt(const QDate &d);

} // namespace modTKB
