// Vietnamese text forms, sort keys, numbers in words, rounding and the
// language-dependent term and date texts.
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/RecordText.h"
#include "shared/Rounding.h"
#include "shared/TermNames.h"
#include "shared/db/Value.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "shared/modUniAbc.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace modUniAbc;

namespace {

// Puts each number in as one QChar without decoding, which is how the 8-bit forms are held here: a
// byte per character. bytes({0xB8}) is therefore the one-character text U+00B8, the TCVN3 form of
// á.
QString bytes(std::initializer_list<int> codes)
{
    QString s;
    for (int c : codes)
        s += QChar(char16_t(c));
    return s;
}

// Restores the report language flag a test changes.
struct LanguageGuard {
    // The member initialiser runs before the constructor's body, so this takes the old flag before
    // the body overwrites it.
    bool saved = gTiengViet;
    explicit LanguageGuard(bool vietnamese) { gTiengViet = vietnamese; }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so a
    // failing test does not pass its language on to the next one.
    ~LanguageGuard() { gTiengViet = saved; }
};

TEST(UniAbc, AlphabetsAreParallelAndComplete)
{
    // 134 is 67 lower-case letters followed by their 67 capitals, so the capital of the letter at
    // i stands at i + 67. The round-trip test below finds a capital's partner by that offset,
    // which is why the sizes are ASSERTs.
    ASSERT_EQ(UnicodeAlphabet().size(), 134);
    ASSERT_EQ(TCVN3Alphabet().size(), 134);
    ASSERT_EQ(KhongdauAlphabet().size(), 134);
    // Upper half is the lower half in upper case.
    EXPECT_EQ(UnicodeAlphabet().mid(67), UnicodeAlphabet().left(67).toUpper());
    // The VN3 examples.
    const struct { char16_t letter; int code; } examples[] = {
        {u'á', 0xB8}, {u'à', 0xB5}, {u'ả', 0xB6}, {u'ã', 0xB7}, {u'ạ', 0xB9}, {u'ă', 0xA8}, {u'â', 0xA9},
        {u'ê', 0xAA}, {u'ô', 0xAB}, {u'ơ', 0xAC}, {u'ư', 0xAD}, {u'đ', 0xAE}, {u'ế', 0xD5}, {u'ể', 0xD3},
        {u'ố', 0xE8}, {u'ợ', 0xEE}, {u'ỵ', 0xFE}, {u'Ă', 0xA1}, {u'Â', 0xA2}, {u'Ê', 0xA3}, {u'Ô', 0xA4},
        {u'Ơ', 0xA5}, {u'Ư', 0xA6}, {u'Đ', 0xA7}, {u'Ắ', 0xA1}, {u'Ặ', 0xA1}, {u'Á', 0xB8}, {u'Ự', 0xA6},
    };
    // One code can serve several letters: Ă, Ắ and Ặ become 0xA1, and Á shares 0xB8 with á. So
    // this checks only the way into TCVN3; what such a code reads back as is checked in the next
    // test.
    for (const auto &e : examples)
        EXPECT_EQ(UniToTCVN3(QString(QChar(e.letter))), bytes({e.code})) << QString(QChar(e.letter)).toStdString();
}

TEST(UniAbc, WholeAlphabetRoundTrips)
{
    const QString &uni = UnicodeAlphabet();
    // Gathers the distinct TCVN3 codes. The 134 letters leave 74 of them, since the 60 capitals
    // without a code of their own borrow one from a bare capital or from their lower case.
    QSet<char16_t> codes;
    for (int i = 0; i < uni.size(); ++i) {
        const QString letter = uni.mid(i, 1);
        SCOPED_TRACE(letter.toStdString());
        // Windows-1258 keeps every letter.
        const QString cp = UniToCP1258(letter);
        // A letter may take more than one character in this form, a base letter and then its tone
        // mark, so each character is held to the 8-bit range and the length is left open.
        for (const QChar c : cp)
            EXPECT_LE(c.unicode(), 0xFF);
        EXPECT_EQ(CP1258ToUni(cp), letter);
        // TCVN3 keeps the lower case and the seven capitals; other capitals
        // come back bare (Ắ as Ă) or in lower case (Á as á).
        const QString vn3 = UniToTCVN3(letter);
        // An ASSERT because the next line reads the character at 0, which an empty result would
        // not have.
        ASSERT_EQ(vn3.size(), 1);
        codes.insert(vn3.at(0).unicode());
        QString expected = letter;
        // From index 67 on the letter is a capital and may not come back as itself. Ắ: its partner
        // ắ splits into a, breve and acute; without the acute it is ă, one of the seven, so Ă is
        // expected. Á: its partner á leaves a plain a, so á is expected.
        if (i >= 67) {
            const QString lower = uni.mid(i - 67, 1);
            // Collects the letter without its tone. Only the five tone marks are dropped; the
            // breve, circumflex and horn stay, because they make a different letter. đ does not
            // decompose and passes through whole.
            QString bare;
            for (const QChar c : lower.normalized(QString::NormalizationForm_D))
                if (!QStringLiteral("\u0300\u0301\u0303\u0309\u0323").contains(c))
                    bare += c;
            // The list of seven holds composed letters, so the pieces must be joined again or a
            // followed by a breve would not be found in it.
            bare = bare.normalized(QString::NormalizationForm_C);
            if (QStringLiteral("ăâêôơưđ").contains(bare))
                expected = bare.toUpper();
            else
                expected = lower;
        }
        // Reading back is compared with the expected letter and not with the original, since for
        // 60 of the capitals the two differ.
        EXPECT_EQ(TCVN3ToUni(vn3), expected);
        // Unaccented and back through TCVN3 to Windows-1258.
        EXPECT_EQ(TCVN3ToCP1258(vn3), UniToCP1258(expected));
        // The function is given the Unicode letter here, not its TCVN3 code, and must bring it
        // down to a plain letter of the same twelve.
        EXPECT_TRUE(QStringLiteral("aeiouydAEIOUYD").contains(TCVN3ToKhongdau(letter)));
    }
    // 67 lower-case codes and the seven capitals; each reads back to its code.
    EXPECT_EQ(codes.size(), 74);
    for (char16_t c : codes)
        EXPECT_EQ(UniToTCVN3(TCVN3ToUni(QString(QChar(c)))), QString(QChar(c)));
}

TEST(UniAbc, Texts)
{
    // TCVN3 text sits in a QString by code, so it looks like Latin-1: « is U+00AB, the code of ô,
    // and Ó is U+00D3, the code of ể.
    const QString tcvn = QStringLiteral("Kh«ng thÓ kÕt nèi");
    EXPECT_EQ(TCVN3ToUni(tcvn), QStringLiteral("Không thể kết nối"));
    EXPECT_EQ(UniToTCVN3(QStringLiteral("Không thể kết nối")), tcvn);
    EXPECT_EQ(TCVN3ToUni(QStringLiteral("§¨ng xuÊt")), QStringLiteral("Đăng xuất"));
    // With false the text is taken as TCVN3 and turned into Unicode.
    EXPECT_EQ(ConvertUniTCVN3(QStringLiteral("Lçi x¶y ra: "), false), QStringLiteral("Lỗi xảy ra: "));
    // A window name held in Windows-1258, with a combining dot below.
    EXPECT_EQ(CP1258ToUni(QStringLiteral("Ðãng nhâòp")), QStringLiteral("Đăng nhập"));
    // The tone follows its vowel as a character of its own. In Windows-1258 the code of ò is the
    // dot below, so êò reads as ệ, and the code of ì is the acute, so iì reads as í.
    EXPECT_EQ(CP1258ToUni(QStringLiteral("Giao diêòn chiình")), QStringLiteral("Giao diện chính"));
    // The way back must split the letter again: ậ goes out as â and then the dot, giving the same
    // text that was read above.
    EXPECT_EQ(UniToCP1258(QStringLiteral("Đăng nhập")), QStringLiteral("Ðãng nhâòp"));
    EXPECT_EQ(TCVN3ToKhongdau(QStringLiteral("Nguyễn Văn Đức")), QStringLiteral("Nguyen Van Duc"));

    // ASCII, empty texts, line breaks and combining sequences pass unchanged.
    const QString ascii = QStringLiteral("Plain ASCII 123 !?");
    // The list deduces one pointer type, so the five converters must keep the same signature. A
    // null QString compares equal to an empty one, so the second check does not tell which of the
    // two comes back.
    for (const auto &f : {&UniToTCVN3, &TCVN3ToUni, &UniToCP1258, &CP1258ToUni, &TCVN3ToKhongdau}) {
        EXPECT_EQ(f(ascii), ascii);
        EXPECT_EQ(f(QString()), QString());
    }
    const QString lines = QStringLiteral("ế\r\nđ\n");
    EXPECT_EQ(UniToTCVN3(lines), bytes({0xD5, '\r', '\n', 0xAE, '\n'}));
    EXPECT_EQ(TCVN3ToKhongdau(lines), QStringLiteral("e\r\nd\n"));
    // Two characters, e and a combining acute, which are not joined into é first. A caller with
    // decomposed text has to compose it before these functions, the sort key included, will see an
    // accented letter.
    const QString combining = QStringLiteral("e\u0301");
    EXPECT_EQ(UniToTCVN3(combining), combining);
    EXPECT_EQ(TCVN3ToKhongdau(combining), combining);
    EXPECT_EQ(TaoKhoaSapxep(combining), combining);
    // a is listed twice in the source set and the first entry wins, so both a's become x and y is
    // not used. b and c are in no entry and stay.
    EXPECT_EQ(MapChars(QStringLiteral("abca"), QStringLiteral("aa"), QStringLiteral("xy")), QStringLiteral("xbcx"));
}

// What an 8-bit store cannot hold is kept whole in the marked form; what it
// can hold stays in the store's own form.
TEST(UniAbc, StoredFormsGiveEveryTextBack)
{
    // The false rows are texts the 8-bit form would change. In TCVN3, Ờ would come back as Ơ, and
    // © is U+00A9, the code of â. In Windows-1258, Latin Ð has the code of Đ. The UTF8: row takes
    // the marked form even though its letters fit TCVN3.
    const struct {
        QString text;
        Stored form;
        bool plain; // kept in the 8-bit form
    } cases[] = {
        {QStringLiteral("Trường Đại học Huế"), Stored::TCVN3, true},
        {QStringLiteral("TRƯỜNG ĐẠI HỌC"), Stored::TCVN3, false},
        {QStringLiteral("Zürich"), Stored::TCVN3, false},
        {QStringLiteral("© 2025"), Stored::TCVN3, false},
        {QStringLiteral("UTF8: như gõ"), Stored::TCVN3, false},
        {QStringLiteral("Học phí học kỳ 1"), Stored::CP1258, true},
        {QStringLiteral("Zürich"), Stored::CP1258, true},
        {QStringLiteral("Ðức (Latin Eth)"), Stored::CP1258, false},
        {QStringLiteral("Þórr"), Stored::CP1258, false},
    };
    for (const auto &c : cases) {
        const QString stored = ToStored(c.text, c.form);
        EXPECT_EQ(FromStored(stored, c.form), c.text) << c.text.toStdString();
        // The mark at the start is what tells the two forms apart. Reading takes the same form
        // argument either way, so a caller need not know which one was written.
        EXPECT_EQ(!stored.startsWith(kStoredUnicode), c.plain) << c.text.toStdString();
    }
    // The unmarked form is exactly what UniToTCVN3 gives, so the column stays readable as ordinary
    // TCVN3.
    EXPECT_EQ(ToStored(QStringLiteral("Không thể"), Stored::TCVN3), QStringLiteral("Kh«ng thÓ"));
    // Stores written before keep reading as they did.
    EXPECT_EQ(FromStored(QStringLiteral("Kh«ng thÓ"), Stored::TCVN3), QStringLiteral("Không thể"));
}

TEST(UniAbc, SortKeys)
{
    // A key is the lower-case text with letters put in after a vowel or d: y for ă, ư and đ, z for
    // â, then the tone, t for grave, u for acute, x for tilde. Đức is traced as đ to dy, ứ to u,
    // y, u, then c, giving dyuyuc. Trần gives tra, z, t, n.
    const struct { const char16_t *word; const char *key; } keys[] = {
        {u"An", "an"}, {u"Ánh", "aunh"}, {u"Ăn", "ayn"}, {u"Ân", "azn"}, {u"Bình", "bitnh"},
        {u"Dũng", "duxng"}, {u"Đức", "dyuyuc"}, {u"Trần", "traztn"}, {u"ABC", "abc"},
    };
    for (const auto &k : keys)
        EXPECT_EQ(TaoKhoaSapxep(QString::fromUtf16(k.word)), QLatin1String(k.key));
    // Case does not enter the key, so texts differing only in case tie when sorted.
    EXPECT_EQ(TaoKhoaSapxep(QStringLiteral("ĐỨC")), TaoKhoaSapxep(QStringLiteral("đức")));
    // Keys are not unique: the u that marks the acute in sá is the same letter as the u of sau.
    // Equal keys therefore do not prove equal texts.
    EXPECT_EQ(TaoKhoaSapxep(QStringLiteral("sau")), TaoKhoaSapxep(QStringLiteral("sá")));

    // The inserted letters come late in the alphabet, which gives the order: an, anh, aunh, ayn,
    // azn. Bình stands before Bích because bitnh and biuch differ first at t and u, and Trâm
    // before Trần because m precedes t.
    const QStringList orders[] = {
        {QStringLiteral("An"), QStringLiteral("Anh"), QStringLiteral("Ánh"), QStringLiteral("Ăn"), QStringLiteral("Ân"),
         QStringLiteral("Bình"), QStringLiteral("Bích"), QStringLiteral("Dung"), QStringLiteral("Dũng"), QStringLiteral("Đức")},
        {QStringLiteral("Hà"), QStringLiteral("Hạnh"), QStringLiteral("Hải")},
        {QStringLiteral("Thanh"), QStringLiteral("Thành"), QStringLiteral("Thảo")},
        {QStringLiteral("Trâm"), QStringLiteral("Trần")},
    };
    // Each list starts reversed, so a sort that did nothing would fail. The sort is stable, so two
    // names with the same key would stay reversed and fail as well; names added to a list need
    // distinct keys.
    for (const QStringList &expected : orders) {
        QStringList shuffled = expected;
        std::reverse(shuffled.begin(), shuffled.end());
        std::stable_sort(shuffled.begin(), shuffled.end(),
                         [](const QString &a, const QString &b) { return TaoKhoaSapxep(a) < TaoKhoaSapxep(b); });
        EXPECT_EQ(shuffled, expected);
    }
}

TEST(UniAbc, Hex)
{
    EXPECT_EQ(StrToHex(QStringLiteral("abc")), QStringLiteral("616263"));
    // Each character below 0x10 needs its leading zero, because reading takes the digits in pairs.
    EXPECT_EQ(StrToHex(QStringLiteral("\t")), QStringLiteral("09"));
    EXPECT_EQ(HexToStr(QStringLiteral("616263")), QStringLiteral("abc"));
    // An odd digit at the end is read alone: 61, 62, then A, which is 10, a line feed.
    EXPECT_EQ(HexToStr(QStringLiteral("6162A")), QStringLiteral("ab\n"));
    EXPECT_EQ(HexToStr(StrToHex(QStringLiteral("Mật khẩu"))), QStringLiteral("Mật khẩu"));
    // E9 at the end is no complete UTF-8 sequence, yet it comes back as é, the character with that
    // code, while the Vietnamese text above also survives the round trip.
    EXPECT_EQ(HexToStr(QStringLiteral("43E9")), QStringLiteral("Cé"));
    // A character that is no hex digit raises an error; it is not skipped or read as zero.
    EXPECT_THROW(HexToStr(QStringLiteral("6G")), std::invalid_argument);
}

TEST(Rounding, BothRules)
{
    // The rounding follows the decimal digits a number prints with, not its binary value. The
    // double nearest 2.675 lies just below it, yet gives 2.68. double(6.45f) prints as
    // 6.4499998..., so it gives 6.4 where the double 6.45 gives 6.5. 1e20 is past the 64-bit
    // integers and must come through unchanged.
    const struct { double v; int digits; double expected; } away[] = {
        {2.5, 0, 3}, {-2.5, 0, -3}, {0.5, 0, 1}, {-0.4, 0, 0}, {1234.5, 0, 1235}, {2.675, 2, 2.68},
        {1.005, 2, 1.01}, {6.45, 1, 6.5}, {double(6.45f), 1, 6.4}, {9.95, 1, 10.0}, {0.049, 1, 0.0}, {1e20, 0, 1e20},
    };
    for (const auto &c : away)
        EXPECT_DOUBLE_EQ(rounding::halfAwayFromZero(c.v, c.digits), c.expected) << c.v << " to " << c.digits;
    // Only an exact half goes to the even neighbour: 12.5 to 12 and 13.5 to 14. 2.5000001 is past
    // the half and goes to 3.
    const struct { double v; qint64 expected; } even[] = {{12.5, 12}, {13.5, 14}, {-12.5, -12}, {2.5000001, 3}, {0.5, 0}};
    for (const auto &c : even)
        EXPECT_EQ(rounding::halfEven(c.v), c.expected) << c.v;
    // The result is a qint64, which ends near 9.22e18, so 1e19 has no value to return and must
    // throw.
    EXPECT_THROW(rounding::halfEven(1e19), std::overflow_error);
}

// The single-precision route must give the very double the text route gives,
// sign of zero included, most of all on the singles nearest a half.
TEST(Rounding, SingleMatchesTextRoute)
{
    // Compares the bytes and not the values: == would call 0.0 and -0.0 equal and a NaN different
    // from itself.
    const auto same = [](float f, int digits) {
        const double a = rounding::singleHalfAwayFromZero(f, digits), b = rounding::halfAwayFromZero(double(f), digits);
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    for (int digits = 0; digits <= 3; ++digits) {
        const double scale = std::pow(10.0, digits);
        for (int k = 0; k <= 20000; ++k) {
            // The single nearest to a half at this number of digits: with two digits, k = 267 aims
            // at 2.675. The cast may land on either side of the true half, which is why its
            // neighbours are tried too.
            float f = float((k + 0.5) / scale);
            for (int step = 0; step < 6; ++step)
                f = std::nextafter(f, 0.0f);
            // After six steps down, twelve values are tried: six below the starting single, the
            // single itself and five above. nextafter moves by one representable value, so none
            // between them is missed.
            for (int step = 0; step < 12; ++step, f = std::nextafter(f, 1e9f)) {
                // About 1.9 million comparisons run here, so the first mismatch ends the test and
                // does not print a line for each.
                ASSERT_TRUE(same(f, digits)) << f << " to " << digits;
                ASSERT_TRUE(same(-f, digits)) << -f << " to " << digits;
            }
        }
    }
    // Values the grid above does not reach: both zeros, small values whose negative may round to
    // -0.0, 999999.94f, which is the last single below a million, huge and non-finite ones. Six
    // and seven digits go beyond the three tried above.
    for (const float f : {0.0f, -0.0f, 0.004f, -0.004f, 0.05f, -0.05f, 999999.94f, 1e6f, 6.45f, 9.95f, 1e30f,
                          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        for (int digits : {0, 1, 2, 6, 7})
            EXPECT_TRUE(same(f, digits)) << f << " to " << digits;
}

TEST(Docso, VietnameseWords)
{
    // Digits are read in groups of three. A zero group is silent, but a later group keeps its
    // hundreds: 1,005 has không trăm linh năm. Past a billion the count of billions is read first:
    // 1,500,000 of them, then tỷ. 1,234.5 rounds away from zero to 1,235, and -0.4 rounds to zero
    // and loses its Âm. Blank and non-numeric texts are not read as zero.
    const struct { const char *amount; const char16_t *words; } cases[] = {
        {"0", u"Không đồng."},
        {"5", u"Năm đồng."},
        {"10", u"Mười đồng."},
        {"14", u"Mười bốn đồng."},
        {"15", u"Mười lăm đồng."},
        {"21", u"Hai mươi mốt đồng."},
        {"25", u"Hai mươi lăm đồng."},
        {"101", u"Một trăm linh một đồng."},
        {"105", u"Một trăm linh năm đồng."},
        {"111", u"Một trăm mười một đồng."},
        {"1,005", u"Một nghìn không trăm linh năm đồng."},
        {"10,000", u"Mười nghìn đồng."},
        {"2,500,000", u"Hai triệu năm trăm nghìn đồng."},
        {"1,000,005", u"Một triệu không trăm linh năm đồng."},
        {"1,234,567", u"Một triệu hai trăm ba mươi bốn nghìn năm trăm sáu mươi bảy đồng."},
        {"1,000,000,000", u"Một tỷ đồng."},
        {"1,000,001,000", u"Một tỷ không trăm linh một nghìn đồng."},
        {"1,000,000,000,000", u"Một nghìn tỷ đồng."},
        {"2,000,000,000,005", u"Hai nghìn tỷ không trăm linh năm đồng."},
        {"1,500,000,000,000,000", u"Một triệu năm trăm nghìn tỷ đồng."},
        {"1e18", u"Một tỷ tỷ đồng."},
        {"-1,234", u"Âm một nghìn hai trăm ba mươi bốn đồng."},
        {"1,234.5", u"Một nghìn hai trăm ba mươi lăm đồng."},
        {"-0.6", u"Âm một đồng."},
        {"-0.4", u"Không đồng."},
        {"   ", u" đồng."},
        {"", u" đồng."},
        {"abc", u"Abc đồng."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DocsoVN(QString::fromLatin1(c.amount)), QString::fromUtf16(c.words)) << c.amount;
    // The whole-number overload must read like the text 2,500,000 above.
    EXPECT_EQ(DocsoVN(qint64(2500000)), QStringLiteral("Hai triệu năm trăm nghìn đồng."));
}

TEST(Docso, EnglishWords)
{
    // Unlike the Vietnamese reading, an empty text is zero and a zero hundreds place is silent:
    // 1000005 is One Million Five. Bad input is reported in the returned text, not thrown, so a
    // caller that prints the result would print the message. The limit is 36 digits, so 37 ones
    // are refused.
    const struct { QString digits; const char *words; } cases[] = {
        {QStringLiteral("0"), "Zero VND."},
        {QStringLiteral("5"), "Five VND."},
        {QStringLiteral("15"), "Fifteen VND."},
        {QStringLiteral("21"), "Twenty-One VND."},
        {QStringLiteral("105"), "One Hundred Five VND."},
        {QStringLiteral("1200"), "One Thousand Two Hundred VND."},
        {QStringLiteral("1234567"), "One Million Two Hundred Thirty-Four Thousand Five Hundred Sixty-Seven VND."},
        {QStringLiteral("100000"), "One Hundred Thousand VND."},
        {QStringLiteral("1000005"), "One Million Five VND."},
        {QString(), "Zero VND."},
        {QStringLiteral("-5"), "Numeric argument required."},
        {QStringLiteral("1.5"), "Numeric argument required."},
        {QStringLiteral("1 5"), "Numeric argument required."},
        {QString(37, QLatin1Char('1')), "Argument must not exceed 36 digits."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modDocsoEN::DocsoEN(c.digits), QLatin1String(c.words)) << c.digits.toStdString();
    // An empty text passes the digit check, in line with the words Zero VND. it gets above.
    EXPECT_TRUE(modDocsoEN::KiemtraChuso(QString()));
    EXPECT_FALSE(modDocsoEN::KiemtraChuso(QStringLiteral("12a")));
}

// The number a text begins with, as the old Val() read it: blanks anywhere
// are dropped, a text of digits only and one with more after it agree.
TEST(Docso, LeadingNumber)
{
    // d works as an exponent mark like e, so 2d1 is 20. 1e999 is too large for a double and gives
    // 0, not infinity. The nine- and ten-digit rows and 007 must agree with the general reading.
    // The values are whole or binary fractions, so an exact comparison holds.
    const struct { const char *text; double value; } cases[] = {
        {"12", 12}, {"007", 7}, {"123456789", 123456789}, {"1234567890", 1234567890}, {"12abc", 12},
        {" 1 2", 12}, {"1.5", 1.5}, {"1.5e2", 150}, {"2d1", 20}, {"-3", -3}, {"+4", 4}, {".5", 0.5},
        {"", 0}, {"abc", 0}, {"-", 0}, {"1e999", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LeadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(LeadingNumber(QStringLiteral("１２")), 0) << "only ASCII digits are digits";
}

TEST(Docso, NumberTexts)
{
    // Saved and put back by hand, which works because EXPECTs do not leave the test. An ASSERT
    // between here and the last line of this block could return early and leave the changed format
    // to later tests.
    const QString saved = gTienFormat;
    gTienFormat = QStringLiteral("###,###,###,###");
    // Zero still prints a digit although the format holds only optional places.
    EXPECT_EQ(FormatSo(0), QStringLiteral("0"));
    EXPECT_EQ(FormatSo(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(FormatSo(-5000), QStringLiteral("-5,000"));
    EXPECT_EQ(FormatSo(9000000000LL), QStringLiteral("9,000,000,000"));
    // The zeros force two decimals on a whole number, and the text after them is copied as it
    // stands.
    gTienFormat = QStringLiteral("#,##0.00 đ");
    EXPECT_EQ(FormatSo(1234), QStringLiteral("1,234.00 đ"));
    gTienFormat = saved;

    // Halves go to the even neighbour here: 12.5 to 12, 13.5 to 14, -7.5 to -8. DocsoVN rounds
    // away from zero instead, so an amount ending in .5 can differ by one between its number and
    // its words. Separators and blanks are dropped, and text after the number is ignored.
    const struct { const char *text; qint64 value; } values[] = {
        {"1,234,567", 1234567}, {"12.5", 12}, {"13.5", 14}, {"", 0}, {"abc", 0}, {" 1 2 3x", 123}, {"-7.5", -8},
        {"3,000,000,000", 3000000000LL},
    };
    for (const auto &v : values)
        EXPECT_EQ(modGlobal::ValTien(QString::fromLatin1(v.text)), v.value) << v.text;
    // The result is a qint64; a number beyond it throws and is not cut to fit.
    EXPECT_THROW(modGlobal::ValTien(QStringLiteral("1e30")), std::overflow_error);

    EXPECT_EQ(modGlobal::PadZero(7, 2), QStringLiteral("07"));
    // The width is exact, not a minimum: a longer number keeps only its last digits, 123 becoming
    // 23. Width 0 leaves nothing, and a negative width throws.
    EXPECT_EQ(modGlobal::PadZero(123, 2), QStringLiteral("23"));
    EXPECT_EQ(modGlobal::PadZero(5, 0), QString());
    EXPECT_THROW(modGlobal::PadZero(5, -1), std::invalid_argument);
    // Counts separators, so a quoted list of three codes gives 2.
    EXPECT_EQ(modGlobal::CountString(QStringLiteral("'A','B','C'"), QStringLiteral("','")), 2);
    // A match is used up before the search goes on: aaaa holds aa twice, not three times.
    EXPECT_EQ(modGlobal::CountString(QStringLiteral("aaaa"), QStringLiteral("aa")), 2);
    // The count is of repeats, not characters: 15 times two characters is 30.
    EXPECT_EQ(LapKytu(15, QStringLiteral(". ")).size(), 30);
    EXPECT_EQ(LapKytu(0, QStringLiteral("x")), QString());
    EXPECT_THROW(LapKytu(-1, QStringLiteral("x")), std::invalid_argument);
}

TEST(TermTexts, BothLanguages)
{
    {
        // The braces end this guard before the next one starts, so each saves and restores the
        // original flag and not the other's.
        LanguageGuard vn(true);
        EXPECT_EQ(GetGioitinh(1), QStringLiteral("Nữ"));
        EXPECT_EQ(GetGioitinh(0), QStringLiteral("Nam"));
    }
    {
        LanguageGuard en(false);
        EXPECT_EQ(GetGioitinh(1), QStringLiteral("Female"));
        // 1 is the female code, and both other values tried, 0 and 2, read as male.
        EXPECT_EQ(GetGioitinh(2), QStringLiteral("Male"));
    }
    // A window's term and year names are Vietnamese whatever language the
    // last report loaded; a report asks for its own.
    for (const bool lastReportVietnamese : {true, false}) {
        // Each value of the global flag must give the same five texts. The first two functions
        // ignore it, and the NN ones take their language from their last argument.
        LanguageGuard last(lastReportVietnamese);
        // The code is two digits of the starting year and one of the term: 121 is 2012-2013, term
        // 1.
        EXPECT_EQ(modGlobal::TenHocky(QStringLiteral("121"), false), QStringLiteral("Học kỳ 1 năm học 2012-2013"));
        EXPECT_EQ(modGlobal::TenNamhoc(QStringLiteral("12"), false), QStringLiteral("Năm học 2012-2013"));
        EXPECT_EQ(modGlobal::TenHockyNN(QStringLiteral("121"), false, true), QStringLiteral("Semester 1 school year 2012-2013"));
        EXPECT_EQ(modGlobal::TenNamhocNN(QStringLiteral("12"), false, true), QStringLiteral("School year 2012-2013"));
        EXPECT_EQ(modGlobal::TenHockyNN(QStringLiteral("121"), false, false), QStringLiteral("Học kỳ 1 năm học 2012-2013"));
    }
    EXPECT_EQ(modGlobal::TenHocky(QStringLiteral("121"), true), QStringLiteral("Hk1 2012-2013"));
    EXPECT_EQ(modGlobal::TenHocky(QStringLiteral("093"), true), QStringLiteral("Hk3 2009-2010"));
    EXPECT_EQ(modGlobal::TenNamhoc(QStringLiteral("12"), true), QStringLiteral("2012-2013"));
    // The short form drops a leading zero from the years, so 09 gives 9-10.
    EXPECT_EQ(modGlobal::TenHockyNgan(QStringLiteral("091"), true), QStringLiteral("1 (9-10)"));
    EXPECT_EQ(modGlobal::TenHockyNgan(QStringLiteral("121"), false), QStringLiteral("1 (2012-2013)"));
    // An empty code does not fail: the term stays blank and the missing year counts as 00, giving
    // 2000-2001.
    EXPECT_EQ(modGlobal::TenHocky(QString(), true), QStringLiteral("Hk 2000-2001"));

    // The first digit decides the level: 2 is C, 3 is T, and 5 belongs to neither. The two
    // patterns below must cover the same digits, 0 to 2 and 3 to 4, or a course would be classed
    // one way and searched for another.
    EXPECT_EQ(GetBacDTHP(QStringLiteral("2105")), QStringLiteral("C"));
    EXPECT_EQ(GetBacDTHP(QStringLiteral("3001")), QStringLiteral("T"));
    EXPECT_EQ(GetBacDTHP(QStringLiteral("5001")), QString());
    EXPECT_EQ(GetMaHPPattern(QStringLiteral("C")), QStringLiteral("[0-2]___"));
    EXPECT_EQ(GetMaHPPattern(QStringLiteral("T")), QStringLiteral("[3-4]___"));
    // The level letter is matched by case; anything else gives an empty pattern, which a caller
    // has to expect.
    EXPECT_EQ(GetMaHPPattern(QStringLiteral("c")), QString());
    // Takes the level letter and the three letters after the two-digit year: C, then ABC, leaving
    // out 12, 01 and the rest.
    EXPECT_EQ(MajorOf(QStringLiteral("C12ABC01_007")), QStringLiteral("CABC"));
}

TEST(DateTexts, BothLanguages)
{
    // The day keeps its zero, but the month keeps it only for 01 and 02: 05/03/2009 below reads
    // tháng 3.
    EXPECT_EQ(FormatNgayVN(QStringLiteral("05/01/2009")), QStringLiteral("ngày 05 tháng 01 năm 2009"));
    EXPECT_EQ(FormatNgayVN(QStringLiteral("09/02/2010")), QStringLiteral("ngày 09 tháng 02 năm 2010"));
    EXPECT_EQ(FormatNgayVN(QStringLiteral("05/03/2009")), QStringLiteral("ngày 05 tháng 3 năm 2009"));
    EXPECT_EQ(FormatNgayVN(QStringLiteral("09/10/2010")), QStringLiteral("ngày 09 tháng 10 năm 2010"));
    // An empty date gives dots to be filled in by hand, not an empty text.
    EXPECT_EQ(FormatNgayVN(QString()), QStringLiteral("ngày . . .  tháng . . .  năm  20 . . ."));
    // The input is day first, so 05/06 is 5 June, and English drops the day's zero.
    EXPECT_EQ(FormatNgayEN(QStringLiteral("05/06/2009")), QStringLiteral("5 June, 2009"));
    EXPECT_EQ(FormatNgayEN(QString()), QString(". ").repeated(15) + QStringLiteral(", 20 . . ."));
    {
        LanguageGuard vn(true);
        // In Vietnamese the date passes as it is. The flag matters in English, where true shortens
        // June to Jun. An empty date stays empty here; the dotted blank has its own function,
        // NgayTrongRpt.
        EXPECT_EQ(FormatNgayRpt(QStringLiteral("05/06/2009"), true), QStringLiteral("05/06/2009"));
        EXPECT_EQ(FormatNgayRpt(QString(), false), QString());
        EXPECT_EQ(NgayTrongRpt(), QStringLiteral(". . . / . . . / . . ."));
    }
    {
        LanguageGuard en(false);
        EXPECT_EQ(FormatNgayRpt(QStringLiteral("05/06/2009"), true), QStringLiteral("5 Jun, 2009"));
        EXPECT_EQ(FormatNgayRpt(QStringLiteral("05/06/2009"), false), QStringLiteral("5 June, 2009"));
        EXPECT_EQ(NgayTrongRpt(), QString(". ").repeated(6) + QStringLiteral(", . . . ."));
    }
    EXPECT_EQ(NoiVNEN(QStringLiteral("Kế toán"), QStringLiteral("Accounting")), QStringLiteral("Kế toán/ Accounting"));
    // The slash appears only between two names, so a missing one leaves no stray separator.
    EXPECT_EQ(NoiVNEN(QString(), QStringLiteral("Accounting")), QStringLiteral("Accounting"));
    EXPECT_EQ(NoiVNEN(QString(), QString()), QString());
}

// The day text built by hand is the formatter's, at the edges of its years too.
TEST(DateTexts, DayTextIsTheFormattersText)
{
    // Years 999, 10000 and -1 do not have four plain digits, so a text built from four fixed
    // places would go wrong on them.
    for (const QDate d : {QDate(1980, 5, 4), QDate(2024, 2, 29), QDate(2009, 12, 31), QDate(1000, 1, 1), QDate(9999, 12, 31),
                          QDate(999, 12, 31), QDate(10000, 1, 1), QDate(-1, 3, 7)}) {
        EXPECT_EQ(db::dayText(d), d.toString(QStringLiteral("dd/MM/yyyy"))) << d.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(db::Value(QVariant(d)).toString(), d.toString(QStringLiteral("dd/MM/yyyy")));
    }
    EXPECT_EQ(db::dayText(QDate()), QString());
    // A midnight time is left out of the text, so a date and a midnight moment print alike; any
    // other time is written with its seconds.
    EXPECT_EQ(db::Value(QVariant(QDateTime(QDate(2010, 2, 9), QTime(0, 0)))).toString(), QStringLiteral("09/02/2010"));
    EXPECT_EQ(db::Value(QVariant(QDateTime(QDate(2010, 2, 9), QTime(7, 5)))).toString(), QStringLiteral("09/02/2010 07:05:00"));
}

// A value prints its English name in English, its Vietnamese one when it has
// none; a section's name follows its course's.
TEST(ReportLanguageNames, EnglishFallsBackToVietnamese)
{
    // English falls back when its name is empty or only blanks. Vietnamese does not fall back:
    // with no Vietnamese name the result is empty even though an English one exists.
    const struct {
        bool vietnamese;
        const char *vn, *en, *expected;
    } names[] = {
        {false, "Kế toán", "Accounting", "Accounting"},
        {false, "Kế toán", "", "Kế toán"},
        {false, "Kế toán", "   ", "Kế toán"},
        {false, "", "Accounting", "Accounting"},
        {true, "Kế toán", "Accounting", "Kế toán"},
        {true, "", "Accounting", ""},
    };
    for (const auto &c : names) {
        LanguageGuard language(c.vietnamese);
        EXPECT_EQ(nameInReportLanguage(QString::fromUtf8(c.vn), QString::fromUtf8(c.en)), QString::fromUtf8(c.expected))
            << c.vn << " / " << c.en;
    }
    // When the section name starts with the course name, in any letter case, that part is replaced
    // by the English name and the rest kept, here " - KT12A, KT12B". Without an English name
    // nothing changes. An empty course name must be ruled out too, since every text starts with
    // it.
    const struct {
        bool vietnamese;
        const char *section, *course, *courseEN, *expected;
    } sections[] = {
        {false, "Kế toán tài chính - KT12A, KT12B", "Kế toán tài chính", "Financial accounting", "Financial accounting - KT12A, KT12B"},
        {false, "kế toán tài chính - KT12A", "Kế toán tài chính", "Financial accounting", "Financial accounting - KT12A"},
        {false, "Kế toán tài chính - KT12A", "Kế toán tài chính", "", "Kế toán tài chính - KT12A"},
        {false, "Lớp riêng KT12A", "Kế toán tài chính", "Financial accounting", "Lớp riêng KT12A"},
        {false, "Kế toán tài chính - KT12A", "", "Financial accounting", "Kế toán tài chính - KT12A"},
        {true, "Kế toán tài chính - KT12A", "Kế toán tài chính", "Financial accounting", "Kế toán tài chính - KT12A"},
    };
    for (const auto &c : sections) {
        LanguageGuard language(c.vietnamese);
        EXPECT_EQ(sectionNameInReportLanguage(QString::fromUtf8(c.section), QString::fromUtf8(c.course), QString::fromUtf8(c.courseEN)),
                  QString::fromUtf8(c.expected))
            << c.section;
    }
}

TEST(DateTexts, TermsInSchoolYear)
{
    // A copy, while profile() gives the shared object the loop changes. It is written back at the
    // end, which the EXPECTs in between do not prevent.
    const InstitutionProfile saved = profile();
    // For level C, and for an empty level, which counts as C, four terms a year win over the
    // summer flag: 4, else 3 with summer, else 2. T has 3 whatever the flags, and an unknown level
    // gives 0.
    const struct { const char *level; bool summer; bool four; int terms; } cases[] = {
        {"C", false, false, 2}, {"", false, false, 2}, {"C", true, false, 3}, {"C", false, true, 4}, {"", true, true, 4},
        {"T", false, false, 3}, {"T", true, true, 3}, {"X", true, false, 0},
    };
    for (const auto &c : cases) {
        profile().BonHockyNam = c.four;
        EXPECT_EQ(GetLoaiBang(QLatin1String(c.level), c.summer), c.terms) << c.level << c.summer << c.four;
    }
    profile() = saved;
}

} // namespace
