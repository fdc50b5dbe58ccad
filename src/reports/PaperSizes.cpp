/*
 * Answers lookups by paper code from one constant table, scanned from its start, so an entry added
 * there is at once known, listed and sized.
 */
#include "reports/PaperSizes.h"

namespace report {

namespace {
struct Paper {
    int code;
    // In twips: A4's 210 mm gives 210 x 1440 / 25.4 = 11905.5, stored as 11906. kTwipsPerMm would
    // give 11909 for it, so do not compute these sizes with that constant. Code 4 is the one entry
    // wider than high.
    float width, height;
    const char *name;
};
// Windows paper codes; metric sizes are mm x 1440 / 25.4 rounded, as printers
// give them. The names are those a new database lists (KhoGiay).
constexpr Paper kPapers[] = {
    {1, 12240, 15840, "Letter 8.5 x 11 in"},
    {2, 12240, 15840, "Letter Small 8.5 x 11 in"},
    {3, 15840, 24480, "Tabloid 11 x 17 in"},
    {4, 24480, 15840, "Ledger 17 x 11 in"},
    {5, 12240, 20160, "Legal 8.5 x 14 in"},
    {6, 7920, 12240, "Statement 5.5 x 8.5 in"},
    {7, 10440, 15120, "Executive 7.25 x 10.5 in"},
    {8, 16838, 23811, "A3 297 x 420 mm"},
    {9, 11906, 16838, "A4 210 x 297 mm"},
    {10, 11906, 16838, "A4 Small 210 x 297 mm"},
    {11, 8391, 11906, "A5 148 x 210 mm"},
    {12, 14570, 20636, "B4 (JIS) 257 x 364 mm"},
    {13, 10318, 14570, "B5 (JIS) 182 x 257 mm"},
    {14, 12240, 18720, "Folio 8.5 x 13 in"},
};
} // namespace

bool isKnownPaper(int code)
{
    for (const Paper &p : kPapers)
        if (p.code == code)
            return true;
    return false;
}

QVector<PaperName> knownPapers()
{
    QVector<PaperName> v;
    for (const Paper &p : kPapers)
        v.append({p.code, QString::fromUtf8(p.name)});
    return v;
}

QSizeF paperSizeTwips(int code)
{
    for (const Paper &p : kPapers)
        if (p.code == code)
            return {p.width, p.height};
    return {11906, 16838};
}

} // namespace report
