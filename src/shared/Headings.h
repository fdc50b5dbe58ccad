#pragma once
#include "shared/Bilingual.h"

#include <QString>

// Page headings of reports and printed lists: the heading of a home class or
// of an intake's major, the major and training mode of a class, and the
// captions of a course section in the words of the report loaded last.

// "LỚP <name> (BẬC <LEVEL>, NGÀNH <MAJOR>, KHÓA 2012)"; "" when the class or
// its major is missing. In the language of the report that prints it
// ("CLASS <name> (<LEVEL>, MAJOR <MAJOR>, INTAKE 2012)" in English).
QString GetTieudeLopHienthi(const QString &maL, ReportLanguage language);
// "BẬC <LEVEL>, NGÀNH <MAJOR>, KHÓA 2012" for a six-character intake-major code.
QString GetTieudeNganhHienthi(const QString &code, ReportLanguage language);
// The builders behind the two, given the level text; a missing class gives a
// dotted placeholder, a missing major "".
QString GetTieudeLop(const QString &maL, const QString &level, ReportLanguage language);
QString GetTieudeNganh(const QString &code, const QString &level, ReportLanguage language);
// The major of a class, with " (chuyên ngành: ...)" for a specialisation.
QString GetTenNganhLop(const QString &maL);
// "Chính quy" or "Vừa làm vừa học", with " (Bằng hai)" for a second degree.
QString GetHedaotaoLop(const QString &maL);
// BacDTViettat of the code's major.
QString GetBacDTViettat(const QString &code);
// A column of the code's major as text (the column must be the catalogue's).
QString GetTruongNganhLop(const QString &code, const QString &column);

namespace modGlobal {
// "<lop>: <Tenlop>, <hocphan>: <course>" with the report's texts.
QString GetTieudeLHP(const QString &maLHP);
// "<hocky>: 1 (2012-2013), <giaovien>: <teacher>" with the report's texts.
QString GetTieudeLHPGV(const QString &maLHP);
} // namespace modGlobal
