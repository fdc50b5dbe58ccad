/*
 * Converts numeric grades to letters, four-point values and class names, and builds the lines of
 * class counts for reports. Letters come from one of three band tables, picked by the profile's
 * ThangDiemChu at the time of the call. Classes work through a number from 1 (best) to 7, with 0
 * for unclassified: the classNumber functions and graduationNumber produce it, and TenXeploai
 * turns it into text. Texts depend on gTiengViet where English is offered.
 */
#include "grades/modDiem.h"

#include "reports/ReportText.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/Rounding.h"

#include <QStringList>
#include <QVector>

namespace modDiem {

namespace {

// One step of a letter scale. A table must run from the highest bound down, because findBand takes
// the first band whose bound is reached.
struct LetterBand {
    float from; // lower bound, included
    const char *letter;
    float bon;
};

// Bands from the top; every bound is a single-precision constant so that a
// grade stored as 7.8f counts as 7.8.
const LetterBand kScale0[] = {{8.5f, "A", 4}, {7.0f, "B", 3}, {5.5f, "C", 2}, {4.0f, "D", 1}, {0.0f, "F", 0}};
// A grade of 7.9 misses 8.5 but reaches 7.8, giving B+ and 3.5; in kScale0 the same grade falls to
// 7.0, giving B and 3.
const LetterBand kScale1[] = {{8.5f, "A", 4},   {7.8f, "B+", 3.5f}, {7.0f, "B", 3},   {6.3f, "C+", 2.5f},
                              {5.5f, "C", 2},   {4.8f, "D+", 1.5f}, {4.0f, "D", 1},   {0.0f, "F", 0}};
const LetterBand kScale2[] = {{9.0f, "A+", 4}, {8.0f, "A", 3.5f}, {7.0f, "B+", 3},   {6.0f, "B", 2.5f},
                              {5.0f, "C", 2},  {4.0f, "D+", 1.5f}, {3.0f, "D", 1},   {0.0f, "F", 0}};

// N is deduced from the array, so tables of five and eight bands share this code. A grade below 0,
// such as the -1 used for a missing one, reaches no bound and gives null.
template <size_t N>
const LetterBand *findBand(const LetterBand (&bands)[N], float g)
{
    for (const LetterBand &b : bands)
        if (g >= b.from)
            return &b;
    return nullptr;
}

const LetterBand *bandOf(float g)
{
    switch (profile().ThangDiemChu) {
    case 1:
        return findBand(kScale1, g);
    case 2:
        return findBand(kScale2, g);
    // Every setting other than 1 and 2 means kScale0; DiemChuTuBon follows the same rule.
    default:
        return findBand(kScale0, g);
    }
}

// Indexed by class number minus 1, and the three tables must keep the same order. English has
// "Fail" for both 6 and 7.
const char *const kClassText[] = {"Xuất sắc", "Giỏi", "Khá", "T.bình khá", "Trung bình", "Yếu", "Kém"};
const char *const kClassEnglish[] = {"Excellent", "Very good", "Good", "Fairly good", "Average", "Fail", "Fail"};
const char *const kConductText[] = {"Xuất sắc", "Tốt", "Khá", "T.bình khá", "Trung bình", "Yếu", "Kém"};

// The total must not be 0; countsLine sees to that. One of three gives 33.333..., shown as 33.3.
QString percentText(qint64 count, qint64 total)
{
    const double pct = double(count) / double(total) * 100.0;
    return QString::number(rounding::halfAwayFromZero(pct, 1), 'f', 1);
}

QString countsLine(const ClassCounts &counts, const QString &label, const QString &defaultCode, int lastListed,
                   QString (*name)(int))
{
    qint64 total = 0;
    // Element 0, the unclassified, is part of the total: with 1 unclassified and 3 in the first
    // class the line shows 25.0% and 75.0%.
    for (qint64 c : counts)
        total += c;
    // With nobody counted, a total of 1 avoids dividing by zero and each band shows 0 (0.0%).
    if (total == 0)
        total = 1;
    // One entry per band: English names the two lowest bands apart here
    // ("Weak", "Poor"), where one "Fail" would count two bands as one.
    QStringList names;
    QVector<qint64> sums;
    for (int n = 1; n <= lastListed; ++n) {
        if (!gTiengViet && n >= 6)
            names << (n == 6 ? QStringLiteral("Weak") : QStringLiteral("Poor"));
        else
            names << XeploaiTiengAnh(name(n));
        sums << counts[size_t(n)];
    }
    QStringList entries;
    for (qsizetype i = 0; i < names.size(); ++i)
        entries << names.at(i) + QLatin1Char(' ') + QString::number(sums.at(i)) + QStringLiteral(" (") + percentText(sums.at(i), total)
                       + QStringLiteral("%)");
    QString line = (label.isEmpty() ? GetNoidungBC(defaultCode) : label) + QStringLiteral(" : ") + entries.join(QStringLiteral(", "));
    // The unclassified are listed last, and only when there are some, while empty bands are always
    // shown.
    if (counts[0] != 0)
        line += QStringLiteral(", ") + GetNoidungBC(QStringLiteral("khongxl")) + QLatin1Char(' ') + QString::number(counts[0])
              + QStringLiteral(" (") + percentText(counts[0], total) + QStringLiteral("%)");
    return line;
}

QString conductName(int n)
{
    // Conduct uses the numbers of the classes but its own names, such as "Tốt" for 2. The
    // signature matches TenXeploai so that countsLine can take either.
    return n >= 1 && n <= 7 ? QString::fromUtf8(kConductText[n - 1]) : QString();
}

} // namespace

QString DiemChu(float grade)
{
    const LetterBand *b = bandOf(grade);
    return b ? QString::fromLatin1(b->letter) : QString();
}

float DiemBon(float grade)
{
    const LetterBand *b = bandOf(grade);
    // A missing grade gives 0, the same as an F, so callers that must tell them apart check first,
    // as finalGrade does with hasGrade.
    return b ? b->bon : 0.0f;
}

QString DiemChuTuBon(float value)
{
    // Comparing floats with == works because multiples of 0.5 are exact in binary. The value must
    // be one of these steps and not an average: 3.2 matches none and gives "0". For 3.5 the scales
    // give "0", "B+" and "A" in turn.
    static const float steps[] = {4, 3.5f, 3, 2.5f, 2, 1.5f, 1, 0};
    static const char *const letters[3][8] = {{"A", "0", "B", "0", "C", "0", "D", "F"},
                                              {"A", "B+", "B", "C+", "C", "D+", "D", "F"},
                                              {"A+", "A", "B+", "B", "C", "D+", "D", "F"}};
    const int scale = profile().ThangDiemChu == 1 || profile().ThangDiemChu == 2 ? profile().ThangDiemChu : 0;
    for (int i = 0; i < 8; ++i)
        if (value == steps[i])
            return QString::fromLatin1(letters[scale][i]);
    return QStringLiteral("0");
}

int letterRank(const QString &letter)
{
    // From lowest to highest over all the scales, so the index can be compared; an unknown letter
    // gives -1.
    static const char *const order[] = {"F", "D", "D+", "C", "C+", "B", "B+", "A", "A+"};
    for (int i = 0; i < 9; ++i)
        if (letter == QLatin1String(order[i]))
            return i;
    return -1;
}

bool letterPasses(const QString &letter, const QString &passLetter)
{
    if (letter.isEmpty())
        return true;
    const int r = letterRank(letter), p = letterRank(passLetter);
    if (r >= 0 && p >= 0)
        return r >= p;
    // When either letter is unknown the texts are compared, an earlier letter being better: "E"
    // against a pass letter "D" sorts after it and fails.
    return QString::compare(letter, passLetter, Qt::CaseSensitive) <= 0;
}

int classNumberBon(float a)
{
    // This scale has no class 4: 2.5 gives 3, and 2.4 goes straight to 5. Anything under 1.0 is 7.
    if (a >= 3.6f)
        return 1;
    if (a >= 3.2f)
        return 2;
    if (a >= 2.5f)
        return 3;
    if (a >= 2.0f)
        return 5;
    if (a >= 1.0f)
        return 6;
    return 7;
}

int classNumberMuoi(float a)
{
    if (a >= 9.0f)
        return 1;
    if (a >= 8.0f)
        return 2;
    if (a >= 7.0f)
        return 3;
    if (a >= 6.0f)
        return 4;
    if (a >= 5.0f)
        return 5;
    if (a >= 4.0f)
        return 6;
    if (a >= 3.0f)
        return 7;
    return 0;
}

int classNumber(float average, const QString &scale)
{
    // An empty scale name means the ten-point scale and "Bon" the four-point one; any other name
    // leaves the average unclassified.
    if (scale.isEmpty())
        return classNumberMuoi(average);
    if (scale == QLatin1String("Bon"))
        return classNumberBon(average);
    return 0;
}

QString XeploaiBon(float average)
{
    return TenXeploai(classNumberBon(average));
}

QString XeploaiMuoi(float average)
{
    return TenXeploai(classNumberMuoi(average));
}

QString Xeploai(float average, const QString &scale)
{
    return TenXeploai(classNumber(average, scale));
}

QString TenXeploai(int number)
{
    return number >= 1 && number <= 7 ? QString::fromUtf8(kClassText[number - 1]) : QString();
}

int SoXeploai(const QString &text)
{
    // Accepts the Vietnamese and the English name. "Fail" stands for two classes and the first
    // match wins, so it gives 6.
    for (int n = 1; n <= 7; ++n)
        if (text == QString::fromUtf8(kClassText[n - 1]) || text == QLatin1String(kClassEnglish[n - 1]))
            return n;
    return 0;
}

int graduationNumber(float a, const QString &scale, float retakeShare, int disciplineCount)
{
    // Graduation has no classes below the last bound, 2.0 or 5.0, so a lower average gives 0 and
    // an empty name.
    int n;
    if (scale == QLatin1String("Bon"))
        n = a >= 3.6f ? 1 : a >= 3.2f ? 2 : a >= 2.5f ? 3 : a >= 2.0f ? 4 : 0;
    else if (scale.isEmpty())
        n = a >= 9.0f ? 1 : a >= 8.0f ? 2 : a >= 7.0f ? 3 : a >= 6.0f ? 4 : a >= 5.0f ? 5 : 0;
    else
        return 0;
    // Only the two top classes can drop, and by one step even if both reasons apply. A retake
    // share of 5.4 rounds to 5 and keeps the class; 5.5 rounds to 6 and turns a 1 into a 2.
    if ((n == 1 || n == 2) && (disciplineCount != 0 || rounding::halfEven(double(retakeShare)) > 5))
        ++n;
    return n;
}

QString XeploaiTN(float average, const QString &scale, float retakeShare, int disciplineCount)
{
    return TenXeploai(graduationNumber(average, scale, retakeShare, disciplineCount));
}

QString XeploaiTNBon(float average, float retakeShare, int disciplineCount)
{
    return XeploaiTN(average, QStringLiteral("Bon"), retakeShare, disciplineCount);
}

QString XeploaiTNMuoi(float average, float retakeShare, int disciplineCount)
{
    return XeploaiTN(average, QString(), retakeShare, disciplineCount);
}

QString XeploaiTiengAnh(const QString &text)
{
    if (gTiengViet)
        return text;
    // Class and conduct names share this table, and both spellings of the fourth class are known.
    // In English mode a text not listed here becomes empty.
    static const char *const pairs[][2] = {{"Xuất sắc", "Excellent"},        {"Giỏi", "Very good"},
                                           {"Tốt", "Very good"},             {"Khá", "Good"},
                                           {"Trung bình khá", "Fairly good"}, {"T.bình khá", "Fairly good"},
                                           {"Trung bình", "Average"},         {"Yếu", "Fail"},
                                           {"Kém", "Fail"}};
    for (const auto &p : pairs)
        if (text == QString::fromUtf8(p[0]))
            return QLatin1String(p[1]);
    return {};
}

QString ThongkeXeploai(const ClassCounts &counts, const QString &label)
{
    return countsLine(counts, label, QStringLiteral("xeploai"), 7, &TenXeploai);
}

QString ThongkeRenluyen(const ClassCounts &counts, const QString &label)
{
    return countsLine(counts, label, QStringLiteral("kqrenluyen"), 7, &conductName);
}

QString ChuthichThang10()
{
    // Fixed wording that repeats the bounds of classNumberMuoi from 5.0 up; a change to those
    // bounds has to be made here too.
    if (gTiengViet)
        return QStringLiteral("0.0-4.9: Không đạt; 5.0-5.9: Trung bình; 6.0-6.9: T.bình khá; 7.0-7.9: Khá; "
                              "8.0-8.9: Giỏi; 9.0-10.0: Xuất sắc");
    return QStringLiteral("0.0-4.9: Fail; 5.0-5.9: Average; 6.0-6.9: Fairly good; 7.0-7.9: Good; 8.0-8.9: Very good; "
                          "9.0-10.0: Excellent");
}

QString ThangXeploai()
{
    return profile().ThangXeploai();
}

} // namespace modDiem
