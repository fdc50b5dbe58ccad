#pragma once
#include <QString>

// Vietnamese text in its three forms: TCVN3 (one VN3 byte per character, as
// the interface texts and INI values are held), Windows-1258 (one byte per
// character, tone marks partly as combining codes) and Unicode (precomposed).
// Every routine returns a new text; characters outside the tables pass
// unchanged, carriage returns and line feeds keep their places.
namespace modUniAbc {

// The 134 Vietnamese letters with diacritics (67 lower case, then the same in
// upper case) and the parallel TCVN3 and unaccented alphabets.
const QString &UnicodeAlphabet();
const QString &TCVN3Alphabet();
const QString &KhongdauAlphabet();

// Each character of the source alphabet replaced by the character at the
// same position of the target alphabet (the first occurrence decides).
QString MapChars(const QString &text, const QString &source, const QString &target);
// toTCVN3 true: Unicode to TCVN3; false: TCVN3 to Unicode.
QString ConvertUniTCVN3(const QString &text, bool toTCVN3);
// TCVN3 has only seven capitals: a capital with a tone mark becomes its bare
// capital (Ắ gives Ă) or its lower-case letter (Á gives á).
QString UniToTCVN3(const QString &text);
QString TCVN3ToUni(const QString &text);
// A text as a store that keeps an 8-bit form holds it: in that form when it
// reads back the same, else marked with kStoredUnicode and kept as it is
// (TCVN3 would change "TRƯỜNG" or "Zürich"); FromStored gives the text back.
enum class Stored { TCVN3, CP1258 };
inline const QString kStoredUnicode = QStringLiteral("UTF8:");
QString ToStored(const QString &text, Stored form);
QString FromStored(const QString &stored, Stored form);
// Windows-1258: letters the code page holds are written as one code, the
// others as the base letter followed by a combining tone mark code.
QString UniToCP1258(const QString &text);
QString CP1258ToUni(const QString &text);
QString TCVN3ToCP1258(const QString &text);
// Every Vietnamese letter without its marks: "Nguyễn Văn Đức" gives "Nguyen Van Duc".
QString TCVN3ToKhongdau(const QString &text);
// A key whose plain code-unit order is the Vietnamese alphabetical order of
// the texts, without regard to case.
QString TaoKhoaSapxep(const QString &text);
// Two upper-case hexadecimal digits per byte of the text's UTF-8 form, and back
// (bytes that are no UTF-8, from older programs, read as Latin-1).
// HexToStr throws std::invalid_argument on a pair that is not hexadecimal.
QString StrToHex(const QString &text);
QString HexToStr(const QString &hex);

} // namespace modUniAbc
