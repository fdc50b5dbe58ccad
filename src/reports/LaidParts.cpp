/*
 * Describes each part of a split table by its marker and by the captions found in no other part.
 * Each section is reduced to what a part keeps, its label texts are collected into sets, and the
 * other parts' sets are subtracted.
 */
#include "reports/LaidParts.h"

#include "shared/Globals.h"

#include <QSet>

namespace report {

QString partMarker(int k, int n)
{
    return gTiengViet ? QStringLiteral("Phần %1/%2").arg(k).arg(n) : QStringLiteral("Part %1 of %2").arg(k).arg(n);
}

namespace {

// The captions of a section's labels that the part keeps.
QSet<QString> keptCaptions(const Section &s, const TableMap &whole, const ColumnPart &part, float printWidth)
{
    // keepPart changes the list it is given, so it works on clones and the section stays whole for
    // the next part.
    std::vector<std::unique_ptr<Control>> controls;
    for (int i = 0; i < s.count(); ++i)
        if (s.at(i)->visible)
            controls.push_back(s.at(i)->clone());
    keepPart(controls, whole, part, printWidth);
    QSet<QString> out;
    for (const auto &c : controls)
        if (c->type() == ControlType::Label) {
            // Runs of blanks and line breaks collapse to one space, so captions differing only in
            // spacing count as equal.
            const QString text = static_cast<const Label &>(*c).caption.simplified();
            if (!text.isEmpty())
                out.insert(text);
        }
    return out;
}

} // namespace

std::vector<Report::LaidPart> describeParts(const Section &headings, const std::vector<const Section *> &rows,
                                            const TableMap &whole, const std::vector<ColumnPart> &parts, float printWidth)
{
    const int n = int(parts.size());
    std::vector<QSet<QString>> heads(static_cast<size_t>(n)), values(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p) {
        heads[size_t(p)] = keptCaptions(headings, whole, parts[size_t(p)], printWidth);
        for (const Section *s : rows)
            values[size_t(p)] += keptCaptions(*s, whole, parts[size_t(p)], printWidth);
    }
    // What another part prints too (the key columns, titles) tells no part apart.
    const auto own = [&](const std::vector<QSet<QString>> &sets, int p) {
        // If part 1 prints Name and Math and part 2 Name and Art, they keep Math and Art. A part
        // with nothing of its own gets an empty list.
        QSet<QString> mine = sets[size_t(p)];
        for (int q = 0; q < n; ++q)
            if (q != p)
                mine -= sets[size_t(q)];
        QStringList list(mine.cbegin(), mine.cend());
        // QSet has no fixed order; sorting makes the result repeatable.
        list.sort();
        return list;
    };
    std::vector<Report::LaidPart> out;
    for (int p = 0; p < n; ++p)
        out.push_back({partMarker(p + 1, n), own(heads, p), own(values, p)});
    return out;
}

} // namespace report
