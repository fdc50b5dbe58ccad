/*
 * Converts Vietnamese text between Unicode, VN3 codes, Windows-1258, unaccented letters, sort keys
 * and hexadecimal digits. The VN3, unaccented and sort conversions look characters up in one
 * shared Tables object, whose strings are built so that equal positions mean the same letter.
 * Windows-1258 has its own byte table and leans on Unicode normalization, because one letter may
 * need two codes there. ToStored and FromStored sit on top of both and add a marker for texts an
 * 8-bit form would alter. The 8-bit forms travel as QStrings whose characters carry the byte
 * values, so a caller must know which form a string is in.
 */
#include "shared/modUniAbc.h"

#include <QByteArray>
#include <QHash>
#include <QStringDecoder>
#include <array>
#include <stdexcept>

namespace modUniAbc {

namespace {

// The order is a contract: kVn3Lower, kGroups and kUpper are matched to it by index. Within a
// group the bare letter comes first if it has a mark of its own, then the five tones in the order
// of kToneSort; đ stands last, at index 66.
const QString kLower = QStringLiteral("áàảãạăắằẳẵặâấầẩẫậéèẻẽẹêếềểễệíìỉĩịóòỏõọôốồổỗộơớờởỡợúùủũụưứừửữựýỳỷỹỵđ");
const QString kUpper = QStringLiteral("ÁÀẢÃẠĂẮẰẲẴẶÂẤẦẨẪẬÉÈẺẼẸÊẾỀỂỄỆÍÌỈĨỊÓÒỎÕỌÔỐỒỔỖỘƠỚỜỞỠỢÚÙỦŨỤƯỨỪỬỮỰÝỲỶỸỴĐ");

// VN3 codes of the lower-case letters, in the order of kLower.
constexpr std::array<ushort, 67> kVn3Lower = {
    0xB8, 0xB5, 0xB6, 0xB7, 0xB9,                 // a
    0xA8, 0xBE, 0xBB, 0xBC, 0xBD, 0xC6,           // ă
    0xA9, 0xCA, 0xC7, 0xC8, 0xC9, 0xCB,           // â
    0xD0, 0xCC, 0xCE, 0xCF, 0xD1,                 // e
    0xAA, 0xD5, 0xD2, 0xD3, 0xD4, 0xD6,           // ê
    0xDD, 0xD7, 0xD8, 0xDC, 0xDE,                 // i
    0xE3, 0xDF, 0xE1, 0xE2, 0xE4,                 // o
    0xAB, 0xE8, 0xE5, 0xE6, 0xE7, 0xE9,           // ô
    0xAC, 0xED, 0xEA, 0xEB, 0xEC, 0xEE,           // ơ
    0xF3, 0xEF, 0xF1, 0xF2, 0xF4,                 // u
    0xAD, 0xF8, 0xF5, 0xF6, 0xF7, 0xF9,           // ư
    0xFD, 0xFA, 0xFB, 0xFC, 0xFE,                 // y
    0xAE,                                         // đ
};

// The letter groups of one case: base letter, sort code of the base, whether
// the bare letter is in the alphabet (ă â ê ô ơ ư), and the bare capital's VN3
// code (0 where a toned capital takes the lower-case code instead).
struct Group {
    char base;
    const char *sortBase;
    bool bare;
    ushort vn3Capital;
};
constexpr Group kGroups[] = {
    {'a', "a", false, 0},     {'a', "ay", true, 0xA1}, {'a', "az", true, 0xA2}, {'e', "e", false, 0},
    {'e', "ey", true, 0xA3},  {'i', "i", false, 0},    {'o', "o", false, 0},    {'o', "oy", true, 0xA4},
    {'o', "oz", true, 0xA5},  {'u', "u", false, 0},    {'u', "uy", true, 0xA6}, {'y', "y", false, 0},
};
// Tone codes in the alphabet's order: acute, grave, hook above, tilde, dot below.
constexpr char kToneSort[] = {'u', 't', 'w', 'x', 'v'};

// Two parallel alphabets of 134 characters, lower half first, and the lookups derived from them.
// sortKey holds lower-case letters only, so its user must lower the text first.
struct Tables {
    QString tcvn3;
    QString khongdau;
    QHash<char16_t, QString> sortKey;
    QHash<char16_t, char16_t> uniToTcvn3;
    QHash<char16_t, char16_t> tcvn3ToUni;
    QHash<char16_t, char16_t> uniToKhongdau;
};

// Built on the first call and only read afterwards; the initialization of a local static is
// thread-safe in C++.
const Tables &tables()
{
    static const Tables t = [] {
        Tables t;
        // Lower half.
        for (int i = 0; i < 67; ++i)
            t.tcvn3 += QChar(kVn3Lower[size_t(i)]);
        int pos = 0;
        QString upperCodes;
        for (const Group &g : kGroups) {
            // Six letters where the bare one counts (ă and its five tones), five where it is plain
            // ASCII (a). The groups together cover indexes 0 to 65, which pos walks through.
            const int n = g.bare ? 6 : 5;
            for (int k = 0; k < n; ++k, ++pos) {
                t.khongdau += QLatin1Char(g.base);
                QString key = QLatin1String(g.sortBase);
                // In a bare group k = 0 has no tone, giving -1: ă gets "ay" and ắ gets "ayu". In a
                // plain group k = 0 is already the acute, so á gets "au".
                const int tone = g.bare ? k - 1 : k;
                if (tone >= 0)
                    key += QLatin1Char(kToneSort[tone]);
                t.sortKey.insert(kLower.at(pos).unicode(), key);
                // Ắ takes 0xA1, the code of Ă, while Á has no capital code and shares 0xB8 with á.
                // Case or tone is therefore lost for such capitals.
                upperCodes += QChar(g.vn3Capital ? g.vn3Capital : kVn3Lower[size_t(pos)]);
            }
        }
        // đ belongs to no group, so its three entries are added by hand; without them the upper
        // half would start one position too early.
        t.khongdau += QLatin1Char('d');
        t.sortKey.insert(kLower.at(66).unicode(), QStringLiteral("dy"));
        upperCodes += QChar(0xA7);
        // Upper half.
        t.tcvn3 += upperCodes;
        // The right side is evaluated before the append, so just the 67 lower-case letters are
        // doubled.
        t.khongdau += t.khongdau.toUpper();
        const QString uni = kLower + kUpper;
        for (int i = 0; i < uni.size(); ++i) {
            const char16_t u = uni.at(i).unicode();
            t.uniToTcvn3.insert(u, t.tcvn3.at(i).unicode());
            // Several letters can share a code and the first one wins. As the lower half comes
            // first, 0xB8 reads back as á, not Á; as the bare capital leads its group, 0xA1 reads
            // back as Ă, not Ắ.
            if (!t.tcvn3ToUni.contains(t.tcvn3.at(i).unicode()))
                t.tcvn3ToUni.insert(t.tcvn3.at(i).unicode(), u);
            t.uniToKhongdau.insert(u, t.khongdau.at(i).unicode());
        }
        return t;
    }();
    return t;
}

// One pass over a copy: a replaced character is not looked up again, so overlapping source and
// target codes cannot chain. The length never changes.
QString mapWith(const QString &text, const QHash<char16_t, char16_t> &map)
{
    QString out = text;
    for (QChar &c : out) {
        const auto it = map.constFind(c.unicode());
        if (it != map.constEnd())
            c = QChar(it.value());
    }
    return out;
}

// Windows-1258, bytes 0x80 to 0xFF; undefined bytes keep their own code.
constexpr std::array<char16_t, 128> kCp1258 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x008A, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x009A, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x0300, 0x00CD, 0x00CE, 0x00CF,
    0x0110, 0x00D1, 0x0309, 0x00D3, 0x00D4, 0x01A0, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x01AF, 0x0303, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x0301, 0x00ED, 0x00EE, 0x00EF,
    0x0111, 0x00F1, 0x0323, 0x00F3, 0x00F4, 0x01A1, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x01B0, 0x20AB, 0x00FF,
};

// The inverse of kCp1258, from Unicode character to byte value; ASCII is left out because
// cp1258Code answers it directly.
const QHash<char16_t, char16_t> &cp1258Encoder()
{
    static const QHash<char16_t, char16_t> enc = [] {
        QHash<char16_t, char16_t> e;
        for (int i = 0; i < 128; ++i)
            e.insert(kCp1258[size_t(i)], char16_t(0x80 + i));
        return e;
    }();
    return enc;
}

// The five tones that Windows-1258 has as combining codes: grave, acute, tilde, hook above and dot
// below. Breve, circumflex and horn are not among them and must stay with the base letter.
bool isToneMark(char16_t c)
{
    return c == 0x0300 || c == 0x0301 || c == 0x0303 || c == 0x0309 || c == 0x0323;
}

// The one-byte code of a character in Windows-1258, or 0 when it has none.
char16_t cp1258Code(char16_t c)
{
    if (c < 0x80)
        return c;
    const auto &enc = cp1258Encoder();
    const auto it = enc.constFind(c);
    return it == enc.constEnd() ? 0 : it.value();
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

const QString &UnicodeAlphabet()
{
    static const QString s = kLower + kUpper;
    return s;
}

const QString &TCVN3Alphabet()
{
    return tables().tcvn3;
}

const QString &KhongdauAlphabet()
{
    return tables().khongdau;
}

QString MapChars(const QString &text, const QString &source, const QString &target)
{
    // When the alphabets differ in length, the surplus characters of the longer one are ignored.
    QHash<char16_t, char16_t> map;
    for (int i = 0; i < source.size() && i < target.size(); ++i)
        if (!map.contains(source.at(i).unicode()))
            map.insert(source.at(i).unicode(), target.at(i).unicode());
    // Removed after the map is filled, so line breaks survive even when they occur within the
    // alphabets themselves.
    map.remove(u'\r');
    map.remove(u'\n');
    return mapWith(text, map);
}

QString ConvertUniTCVN3(const QString &text, bool toTCVN3)
{
    return toTCVN3 ? UniToTCVN3(text) : TCVN3ToUni(text);
}

QString UniToTCVN3(const QString &text)
{
    return mapWith(text, tables().uniToTcvn3);
}

QString TCVN3ToUni(const QString &text)
{
    return mapWith(text, tables().tcvn3ToUni);
}

namespace {
QString decodeStored(const QString &stored, Stored form)
{
    return form == Stored::TCVN3 ? TCVN3ToUni(stored) : CP1258ToUni(stored);
}
} // namespace

QString ToStored(const QString &text, Stored form)
{
    const QString coded = form == Stored::TCVN3 ? UniToTCVN3(text) : UniToCP1258(text);
    // A text that itself begins with the marker must be marked again, or FromStored would strip
    // part of its content: "UTF8:x" is stored as "UTF8:UTF8:x" and loses one marker on reading.
    // The second test decodes the result, which catches "Zürich" in TCVN3: ü passes as 0xFC and
    // would come back as ỹ.
    if (!coded.startsWith(kStoredUnicode) && decodeStored(coded, form) == text)
        return coded;
    return kStoredUnicode + text;
}

QString FromStored(const QString &stored, Stored form)
{
    return stored.startsWith(kStoredUnicode) ? stored.mid(kStoredUnicode.size()) : decodeStored(stored, form);
}

QString UniToCP1258(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Also takes precomposed letters such as á (0xE1), so these are not split although a tone
        // code exists.
        if (const char16_t code = cp1258Code(c)) {
            out += QChar(code);
            continue;
        }
        // A letter the code page lacks: its base letter (with breve,
        // circumflex or horn composed back in) and then its tone mark.
        const QString nfd = QString(ch).normalized(QString::NormalizationForm_D);
        QString base, tones;
        for (const QChar d : nfd)
            (isToneMark(d.unicode()) ? tones : base) += d;
        // Recomposing lets ế, split into e, circumflex and acute, find ê: the output is 0xEA
        // followed by 0xEC. Likewise ạ becomes 0x61, 0xF2.
        base = base.normalized(QString::NormalizationForm_C);
        // The base must be one character the page holds. The length test turns away characters
        // that merely decompose to another single one, such as the Kelvin sign, which would
        // otherwise silently become K.
        bool ok = base.size() == 1 && cp1258Code(base.at(0).unicode()) && nfd.size() > 1;
        QString coded;
        if (ok) {
            coded += QChar(cp1258Code(base.at(0).unicode()));
            for (const QChar t : tones)
                coded += QChar(cp1258Code(t.unicode()));
        }
        // In the last case the character is below 0x100 but its value means something else as a
        // byte: Ð (U+00D0) left as it is would read back as Đ, so a question mark replaces it.
        if (ok)
            out += coded;
        else if (c > 0xFF)
            out += ch; // outside any 8-bit form; kept so the reverse gives it back
        else
            out += QLatin1Char('?');
    }
    return out;
}

QString CP1258ToUni(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() >= 0x80 && c.unicode() <= 0xFF)
            c = QChar(kCp1258[size_t(c.unicode() - 0x80)]);
    // Joins a base letter and its tone code into one character, 0xEA and 0xEC into ế; without it
    // the results would not match the precomposed tables. It also composes sequences that were
    // already in the text.
    return out.normalized(QString::NormalizationForm_C);
}

QString TCVN3ToCP1258(const QString &text)
{
    return UniToCP1258(TCVN3ToUni(text));
}

QString TCVN3ToKhongdau(const QString &text)
{
    // The lookup is keyed by precomposed Unicode letters, so VN3 text has to pass through
    // TCVN3ToUni first; the code 0xB8, for instance, is no key and stays unchanged.
    return mapWith(text, tables().uniToKhongdau);
}

QString TaoKhoaSapxep(const QString &text)
{
    const auto &keys = tables().sortKey;
    // Lowering first makes case irrelevant and matches the keys of the table. "Đức" becomes "đức",
    // then "dy", "uyu" and "c", so "dyuyuc", which sorts after plain "d" words.
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size() * 2);
    for (const QChar c : lower) {
        const auto it = keys.constFind(c.unicode());
        if (it != keys.constEnd())
            out += it.value();
        else
            out += c;
    }
    return out;
}

QString StrToHex(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

QString HexToStr(const QString &hex)
{
    QByteArray bytes;
    bytes.reserve(hex.size() / 2 + 1);
    for (int i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex.at(i));
        // The 0 only keeps a missing last digit from counting as invalid; it is not used in the
        // value. "4A5" gives the bytes 0x4A and 0x05.
        const int lo = i + 1 < hex.size() ? hexDigit(hex.at(i + 1)) : 0;
        if (hi < 0 || lo < 0)
            throw std::invalid_argument("Chuỗi thập lục phân không hợp lệ.");
        // An odd last digit is read alone.
        bytes += char(i + 1 < hex.size() ? hi * 16 + lo : hi);
    }
    // Values written by older programs hold 8-bit codes, not UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Stateless decoding makes a sequence cut off at the end an error instead of holding it back
    // for more input. The single byte E1 is thus rejected as UTF-8 and read as Latin-1 á. The
    // conversion must run before hasError is asked.
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace modUniAbc
