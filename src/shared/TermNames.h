#pragma once
// Term and school-year names in a language chosen by the caller. The names of
// RecordText.h (TenHocky, TenNamhoc) are the Vietnamese ones windows show; a
// report names them in its own language, never in the last one loaded.
#include <QString>

namespace modGlobal {

// "Hk1 2012-2013", or "Học kỳ 1 năm học 2012-2013" / "Semester 1 school year 2012-2013".
QString TenHockyNN(const QString &maHK, bool shortForm, bool english);
// "2012-2013", or "Năm học 2012-2013" / "School year 2012-2013".
QString TenNamhocNN(const QString &maNH, bool shortForm, bool english);

} // namespace modGlobal
