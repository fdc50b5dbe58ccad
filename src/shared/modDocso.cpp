/*
 * Turns amounts into Vietnamese or English words and into patterned figures, and reads numbers
 * back from text. For Vietnamese words the text is parsed to a double, rounded to a whole number,
 * written out as digits and read in groups of three; the English path works on the digit string
 * alone. The parsers differ in strictness: LeadingNumber and ValTien take the number the text
 * begins with and give 0 for none, while DocTien refuses a text that is not wholly an amount.
 */
#include "shared/modDocso.h"

#include "shared/Globals.h"
#include "shared/Rounding.h"
#include "shared/modGlobal.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

const char16_t *const kDigitVN[] = {u"", u"một", u"hai", u"ba", u"bốn", u"năm", u"sáu", u"bảy", u"tám", u"chín"};
const char16_t *const kGroupVN[] = {u"", u"triệu", u"nghìn", u"tỷ"};

QString word(const char16_t *w)
{
    return QString::fromUtf16(w);
}

// The number of a text written as the program writes numbers; nullopt when it is none.
std::optional<double> readNumber(const QString &text)
{
    // Every part of the body is optional, so a blank, "-" or "." matches too; the digit check
    // below turns those away. Commas are accepted anywhere after the first digit of the whole part
    // and dropped.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([+-]?)\\s*((?:\\d[\\d,]*)?(?:\\.\\d*)?)(?:[eE]([+-]?\\d+))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString body = m.captured(2);
    body.remove(QLatin1Char(','));
    if (!body.contains(QRegularExpression(QStringLiteral("\\d"))))
        return std::nullopt;
    QString plain = m.captured(1) + body;
    if (!m.captured(3).isEmpty())
        plain += QLatin1Char('e') + m.captured(3);
    bool ok = false;
    const double d = plain.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Plain decimal digits of a whole number; beyond 10^15 only 15 significant
// digits are kept, the rest are zeros.
QString wholeDigits(double r)
{
    if (r < 1e15)
        return QString::number(qint64(r));
    const rounding::SignificantDigits sig = rounding::significantDigits(r);
    return QString::fromStdString(sig.digits) + QString(sig.exponent - 14, QLatin1Char('0'));
}

// Reads the digits in threes from the left, naming each group by its place. 1005 becomes 000 001
// 005: the first group is silent, the second gives "một nghìn", the third "không trăm linh năm".
// All zeros or no digits give an empty text.
QString vietnameseWords(const QString &digitsIn)
{
    QString digits = digitsIn;
    // Padding to a multiple of nine makes the first group a millions group, so the counter can
    // start at 1 (triệu).
    const int pad = (9 - digits.size() % 9) % 9;
    digits.prepend(QString(pad, QLatin1Char('0')));
    QString words;
    const auto add = [&](const QString &w) { words += QLatin1Char(' ') + w; };
    int counter = 1;
    const int groups = int(digits.size() / 3);
    for (int g = 0; g < groups; ++g) {
        const int h = digits.at(g * 3).digitValue();
        const int t = digits.at(g * 3 + 1).digitValue();
        const int u = digits.at(g * 3 + 2).digitValue();
        const bool last = g == groups - 1;
        if (h == 0 && t == 0 && u == 0) {
            // An empty group still says "tỷ" when a number came before, since it closes the whole
            // block of nine: 10^12 reads "một nghìn tỷ".
            if (counter == 3 && !last && !words.trimmed().isEmpty())
                add(word(kGroupVN[3]));
        } else {
            bool hundreds = false;
            if (h != 0) {
                add(word(kDigitVN[h]));
                add(QStringLiteral("trăm"));
                hundreds = true;
            } else if (!words.trimmed().isEmpty()) {
                add(QStringLiteral("không trăm"));
                hundreds = true;
            }
            if (t == 0) {
                if (u != 0 && hundreds)
                    add(QStringLiteral("linh"));
            } else if (t == 1) {
                add(QStringLiteral("mười"));
            } else {
                add(word(kDigitVN[t]));
                add(QStringLiteral("mươi"));
            }
            // The unit changes its word after a ten: 21 ends in "mốt" but 11 in "một", and 15 and
            // 25 end in "lăm".
            if (u == 1 && t >= 2)
                add(QStringLiteral("mốt"));
            else if (u == 5 && t != 0)
                add(QStringLiteral("lăm"));
            else if (u != 0)
                add(word(kDigitVN[u]));
            if (!last)
                add(word(kGroupVN[counter]));
        }
        counter = counter == 3 ? 1 : counter + 1;
    }
    return words.trimmed();
}

QString firstUpper(const QString &s)
{
    if (s.isEmpty())
        return s;
    return s.left(1).toUpper() + s.mid(1);
}

} // namespace

QString DocsoVN(const QString &amount)
{
    QString words;
    if (!amount.trimmed().isEmpty()) {
        const std::optional<double> n = readNumber(amount);
        if (!n) {
            words = amount.trimmed();
        } else {
            // Rounding comes before the sign is looked at, so -0.4 becomes 0 and reads "không"
            // without "âm".
            const double r = rounding::halfAwayFromZero(std::fabs(*n), 0);
            words = vietnameseWords(wholeDigits(r));
            if (words.isEmpty())
                words = QStringLiteral("không");
            else if (*n < 0)
                words = QStringLiteral("âm ") + words;
        }
    }
    return firstUpper(words) + QStringLiteral(" đồng.");
}

QString DocsoVN(qint64 amount)
{
    return DocsoVN(QString::number(amount));
}

// With "#,##0.0#", 1234.5 may show two decimals and must show one, so "1234.50" loses its last
// zero and gives "1,234.5".
QString FormatPattern(double amount, const QString &pattern)
{
    // Literal text before the first and after the last placeholder is kept.
    static const QRegularExpression placeholders(QStringLiteral("[#0][#0,]*(\\.[#0]*)?"));
    const auto m = placeholders.match(pattern);
    if (!m.hasMatch())
        return pattern;
    const QString numberPart = m.captured(0);
    const int dot = int(numberPart.indexOf(QLatin1Char('.')));
    const QString intPart = dot < 0 ? numberPart : numberPart.left(dot);
    const QString decPart = dot < 0 ? QString() : numberPart.mid(dot + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int decimals = int(decPart.size());
    const int minDec = int(decPart.count(QLatin1Char('0')));

    const double r = rounding::halfAwayFromZero(std::fabs(amount), decimals);
    QString text = QString::number(r, 'f', decimals);
    QString whole = text.section(QLatin1Char('.'), 0, 0);
    QString frac = decimals > 0 ? text.section(QLatin1Char('.'), 1, 1) : QString();
    while (frac.size() > minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // A zero whole part vanishes unless the pattern's 0 places bring it back: 0.5 gives ".5" with
    // "#.0" and "0.5" with "0.0".
    if (whole == QLatin1String("0"))
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    // Runs from the right, so an inserted comma does not shift the positions still to come.
    if (grouping)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    QString number = whole;
    if (!frac.isEmpty())
        number += QLatin1Char('.') + frac;
    if (amount < 0 && r != 0)
        number.prepend(QLatin1Char('-'));
    return pattern.left(m.capturedStart(0)) + number + pattern.mid(m.capturedEnd(0));
}

QString FormatSo(qint64 amount)
{
    // The default pattern has no 0 place and would give an empty text for zero.
    if (amount == 0)
        return QStringLiteral("0");
    return FormatPattern(double(amount), gTienFormat.isEmpty() ? QStringLiteral("###,###,###,###") : gTienFormat);
}

double LeadingNumber(const QString &text)
{
    // Most texts are plain whole numbers (codes, years, terms): read at once.
    if (!text.isEmpty() && text.size() <= 9) {
        int whole = 0;
        bool digits = true;
        for (const QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                digits = false;
                break;
            }
            whole = whole * 10 + (c.unicode() - '0');
        }
        if (digits)
            return whole;
    }
    // Blanks inside the number go too, so "1 234" reads as 1234; whatever follows the number is
    // ignored, as in "12abc", which gives 12.
    QString s = text;
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\t'));
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return 0;
    QString n = m.captured(0);
    n.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    const double d = n.toDouble();
    return std::isfinite(d) ? d : 0;
}

QString LapKytu(int count, const QString &text)
{
    if (count < 0)
        throw std::invalid_argument("Số lần lặp không hợp lệ.");
    return text.repeated(count);
}

namespace modDocsoEN {

namespace {
const char *const kOnes[] = {"", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
const char *const kTeens[] = {"", "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char *const kTens[] = {"", "Ten", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
const char *const kScales[] = {"", "Thousand", "Million", "Billion", "Trillion", "Quadrillion", "Quintillion",
                               "Sextillion", "Septillion", "Octillion", "Nintillion", "Decillion"};
} // namespace

bool KiemtraChuso(const QString &text)
{
    // An empty text passes, and DocsoEN reads it as zero; a sign or a decimal point does not.
    for (const QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

QString DocsoEN(const QString &digitsIn)
{
    if (!KiemtraChuso(digitsIn))
        return QStringLiteral("Numeric argument required.");
    // The twelve names of kScales times three digits set this limit.
    if (digitsIn.size() >= 37)
        return QStringLiteral("Argument must not exceed 36 digits.");
    const QString digits = QString(36 - digitsIn.size(), QLatin1Char('0')) + digitsIn;
    QStringList parts; // group 11 first
    // Group 0 is the last three digits and each later group goes in front, so 1000005 gives "One
    // Million", an empty group and "Five"; simplified then drops the surplus blanks.
    for (int g = 0; g < 12; ++g) {
        const int at = 36 - 3 * (g + 1);
        const int h = digits.at(at).digitValue();
        const int t = digits.at(at + 1).digitValue();
        const int u = digits.at(at + 2).digitValue();
        QString part;
        if (t == 1 && u != 0)
            part = QLatin1String(kTeens[u]);
        else if (t >= 2 && u != 0)
            part = QLatin1String(kTens[t]) + QLatin1Char('-') + QLatin1String(kOnes[u]);
        else if (t == 0 && u != 0)
            part = QLatin1String(kOnes[u]);
        else if (u == 0 && t != 0)
            part = QLatin1String(kTens[t]);
        if (h != 0)
            part = QLatin1String(kOnes[h]) + QStringLiteral(" Hundred ") + part;
        if (!part.isEmpty())
            part += QLatin1Char(' ') + QLatin1String(kScales[g]);
        parts.prepend(part);
    }
    QString text = parts.join(QLatin1Char(' ')).simplified();
    if (text.isEmpty())
        text = QStringLiteral("Zero");
    return text + QStringLiteral(" VND.");
}

QString DocsoEN(qint64 amount)
{
    // A negative amount has a minus sign in its text, so it gets the "Numeric argument required."
    // message.
    return DocsoEN(QString::number(amount));
}

} // namespace modDocsoEN

namespace modGlobal {

qint64 ValTien(const QString &text)
{
    QString s = text;
    // LeadingNumber stops at a comma: without this "1,234,000" would read as 1.
    s.remove(QLatin1Char(','));
    return rounding::halfEven(LeadingNumber(s));
}

std::optional<qint64> DocTien(const QString &text)
{
    // One to three digits, then groups of three, each after one separator.
    static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}([.,\\s][0-9]{3})*$"));
    static const QRegularExpression plain(QStringLiteral("^[0-9]+$"));
    const QString t = text.trimmed();
    // The separators need not be the same: "1.234,000" is 1234000, while "12.34" and "1234,567"
    // are refused.
    if (!plain.match(t).hasMatch() && !grouped.match(t).hasMatch())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : t) {
        if (!c.isDigit())
            continue;
        value = value * 10 + c.digitValue();
        if (value > kTienToida)
            return std::nullopt;
    }
    return value;
}

QString PadZero(qint64 number, int width)
{
    if (width < 0)
        throw std::invalid_argument("Độ rộng không hợp lệ.");
    // A number longer than the width loses its leading digits: with width 3, 7 gives "007" and
    // 12345 gives "345".
    return (QString(width, QLatin1Char('0')) + QString::number(number)).right(width);
}

int CountString(const QString &text, const QString &search)
{
    // An empty search would be found at the same place again and again, and the loop below would
    // not end.
    if (search.isEmpty())
        return 0;
    int n = 0;
    // Each search starts past the last match, so matches do not overlap: "aaa" holds "aa" once.
    for (qsizetype at = text.indexOf(search); at >= 0; at = text.indexOf(search, at + search.size()))
        ++n;
    return n;
}

} // namespace modGlobal
