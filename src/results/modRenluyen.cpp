/*
 * Converts conduct scores to band texts and back, with kBands as the single source for both
 * directions. A score text passes through readScore, bandNumber and TenXeploaiRL in turn, and the
 * lookups of stored scores feed the same chain. A band's number is its table position plus one, so
 * the table, the loops of seven and the range check must change together.
 */
#include "results/modRenluyen.h"

#include "shared/modDeclares.h"
#include "shared/modGlobal.h"

namespace modRenluyen {

namespace {

struct Band {
    double lowest;
    const char *text;
    const char *english; // nullptr: no English text
};

// Ordered from the highest bound down, because bandNumber takes the first row the score reaches.
// Bounds are inclusive and nothing is rounded: 80 is band 2, 79.5 is band 3.
const Band kBands[] = {
    {90, "Xuất sắc", "Excellent"}, {80, "Tốt", "Very good"},    {70, "Khá", "Good"}, {60, "T.bình khá", "Fairly good"},
    {50, "Trung bình", "Average"}, {30, "Yếu", "Fail"},         {1, "Kém", nullptr},
};

} // namespace

double readScore(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point is not a number.
    if (!digits)
        return 0;
    return text.mid(start, i - start).toDouble();
}

int bandNumber(double score)
{
    for (int b = 0; b < 7; ++b)
        if (score >= kBands[b].lowest)
            return b + 1;
    return 0;
}

QString XeploaiRL(const QString &score)
{
    return TenXeploaiRL(bandNumber(readScore(score)));
}

int SoXeploaiRL(const QString &text)
{
    if (text.isEmpty())
        return 0;
    for (int b = 0; b < 7; ++b) {
        if (text == QString::fromUtf8(kBands[b].text))
            return b + 1;
        // The last band has no English text, so the pointer is tested before it is compared.
        if (kBands[b].english && text == QLatin1String(kBands[b].english))
            return b + 1;
    }
    return 0;
}

QString TenXeploaiRL(int number)
{
    if (number < 1 || number > 7)
        return {};
    return QString::fromUtf8(kBands[number - 1].text);
}

QString RenluyenHK(const QString &maSV, const QString &maHK)
{
    return XeploaiRL(modGlobal::GetFieldValue2(QStringLiteral("TongketHK"), QStringLiteral("MaSV"), maSV,
                                               QStringLiteral("MaHK"), maHK, QStringLiteral("DiemRL")));
}

QString RenluyenNH(const QString &maSV, const QString &maNH)
{
    return XeploaiRL(modGlobal::GetFieldValue2(QStringLiteral("TongketNH"), QStringLiteral("MaSV"), maSV,
                                               QStringLiteral("MaNH"), maNH, QStringLiteral("DiemRL")));
}

QString RenluyenTL(const QString &maSV)
{
    return XeploaiRL(modGlobal::GetFieldValue(QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), maSV,
                                              QStringLiteral("DiemRLTL")));
}

bool GetShowRenluyen()
{
    // Any number other than 0 turns the option on; text without a leading number counts as off.
    return readScore(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("ShowRenluyen"), QStringLiteral("0"))) != 0;
}

} // namespace modRenluyen
