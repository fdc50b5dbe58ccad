#include "reports/TextFit.h"

#include "reports/Hyphenation.h"
#include "reports/Render.h"
#include "shared/Globals.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace report {

namespace {

struct FontKey {
    QString name;
    float size;
    int style;
    bool operator==(const FontKey &o) const { return size == o.size && style == o.style && name == o.name; }
};

size_t qHash(const FontKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.name, k.size, k.style);
}

// A date printed in words ("14 July, 2006") is one value: it is never wrapped.
bool wordedDate(const QString &text)
{
    // Both forms contain a space and end in a four-digit year: most texts
    // of a report are told apart without the expression.
    const qsizetype n = text.size();
    if (n < 6 || n > 24 || !text.at(n - 1).isDigit() || !text.at(n - 4).isDigit() || !text.contains(QLatin1Char(' ')))
        return false;
    static const QRegularExpression date(QStringLiteral("^\\d{1,2} \\p{L}+,? \\d{4}$|^\\p{L}+ \\d{1,2}, \\d{4}$"));
    return text.size() <= 24 && date.match(text).hasMatch();
}

} // namespace

qreal FontEntry::advance(const QString &text) const
{
    const auto it = advances.constFind(text);
    if (it != advances.constEnd())
        return it.value();
    // Kept to a bound: a long report's unique texts would otherwise stay for the program's life.
    if (advances.size() >= 65536)
        advances.clear();
    const qreal w = metrics.horizontalAdvance(text);
    advances.insert(text, w);
    return w;
}

qreal FontEntry::widestPiece(const QString &text, bool words) const
{
    if (!words && !text.contains(QLatin1Char('\n')))
        return advance(text);
    QHash<QString, qreal> &kept = words ? widestWords : widestLines;
    const auto it = kept.constFind(text);
    if (it != kept.constEnd())
        return it.value();
    if (kept.size() >= 65536)
        kept.clear();
    QStringList pieces;
    for (const QString &p : text.split(QLatin1Char('\n')))
        pieces << (words ? wordsOf(p) : QStringList{p});
    const qreal w = widestLine(*this, pieces);
    kept.insert(text, w);
    return w;
}

const ShapedLine &FontEntry::shaped(const QString &text) const
{
    const auto it = shapes.constFind(text);
    if (it != shapes.constEnd())
        return it.value();
    if (shapes.size() >= 16384)
        shapes.clear();
    // The options drawText gives a text that does not wrap: left to right,
    // trailing spaces counted, a line as wide as it needs.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    ShapedLine s;
    if (line.isValid()) {
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (line.isValid()) {
        s.runs = layout.glyphRuns();
        s.advance = line.horizontalAdvance();
        s.height = line.ascent() + line.descent(); // unrounded, as drawText centres by it
    }
    return *shapes.insert(text, s);
}

const FontEntry &fontFor(const QString &name, float size, bool bold, bool italic, bool underline)
{
    // Asked for by every label measured or drawn: a key without formatting.
    static QHash<FontKey, std::shared_ptr<FontEntry>> cache;
    const FontKey key{name, size, int(bold) | int(italic) << 1 | int(underline) << 2};
    std::shared_ptr<FontEntry> &e = cache[key];
    if (!e) {
        ensureReportFonts();
        // Sized in twips, so text measures the same on every device the page is drawn on.
        QFont f(name);
        f.setPixelSize(std::max(1, int(size * 20 + 0.5f)));
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        f.setHintingPreference(QFont::PreferNoHinting);
        e = std::make_shared<FontEntry>(FontEntry{f, QFontMetricsF(f), {}, {}, {}, {}, {}, {}});
    }
    return *e;
}

const FontEntry &fontOf(const Label &l)
{
    return fontFor(l.fontName, l.fontSize, l.bold, l.italic, l.underline);
}

bool quarterTurned(const Label &l)
{
    return l.angle % 1800 != 0 && l.angle % 900 == 0;
}

float lineRoom(const Label &l)
{
    return (quarterTurned(l) ? l.height : l.width) - 2 * l.padding;
}

float stackRoom(const Label &l)
{
    return quarterTurned(l) ? l.width : l.height;
}

QStringList wordsOf(const QString &paragraph)
{
    const QString trimmed = paragraph.trimmed();
    if (wordedDate(trimmed))
        return {trimmed};
    return paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool breakableWord(QStringView word)
{
    return !hyphenPoints(word, !gTiengViet).isEmpty();
}

qreal brokenWidth(const FontEntry &fe, const QString &text)
{
    const bool english = !gTiengViet;
    qreal widest = 0;
    for (const QString &p : text.split(QLatin1Char('\n')))
        for (const QString &w : wordsOf(p)) {
            // Broken at every place the patterns allow, the widest piece.
            const QVector<int> points = hyphenPoints(w, english);
            qreal need = fe.advance(w);
            if (!points.isEmpty()) {
                qreal piece = 0;
                int from = 0;
                for (const int at : points) {
                    piece = std::max(piece, fe.advance(w.mid(from, at - from) + QLatin1Char('-')));
                    from = at;
                }
                need = std::max(piece, fe.advance(w.mid(from)));
            }
            widest = std::max(widest, need);
        }
    return widest;
}

namespace {

// A heading's word longer than the line, in pieces that fit it, broken only
// where the language's patterns allow, each but the last ending with a
// hyphen; empty when no such pieces fit the line.
QStringList hyphenated(const FontEntry &m, const QString &word, qreal room)
{
    const QVector<int> points = hyphenPoints(word, !gTiengViet);
    QStringList pieces;
    int from = 0;
    while (m.advance(word.mid(from)) > room) {
        // The longest piece that fits, up to an allowed place.
        int cut = -1;
        for (const int at : points)
            if (at > from && m.advance(word.mid(from, at - from) + QLatin1Char('-')) <= room)
                cut = at;
        if (cut < 0)
            return {};
        pieces << word.mid(from, cut - from) + QLatin1Char('-');
        from = cut;
    }
    pieces << word.mid(from);
    return pieces;
}

} // namespace

QStringList captionLines(const Label &l, const FontEntry &m, qreal room)
{
    if (!l.wordWrap || l.angle != 0)
        return l.caption.split(QLatin1Char('\n'));
    FontEntry::Fit key{l.caption, room, l.breakWords && !gTiengViet};
    if (const auto it = m.broken.constFind(key); it != m.broken.constEnd())
        return it.value();
    if (m.broken.size() >= 16384)
        m.broken.clear();
    const QStringList paragraphs = l.caption.split(QLatin1Char('\n'));
    QStringList out;
    for (const QString &p : paragraphs) {
        if (m.advance(p) <= room) {
            out << p;
            continue;
        }
        // A value that reads as one (a date in words) stays on its line, cut at its end.
        if (wordedDate(p.trimmed())) {
            out << m.metrics.elidedText(p.trimmed(), Qt::ElideRight, room);
            continue;
        }
        // Greedy, word by word; spaces at a break are dropped, the indentation
        // of the first line kept when the first word fits after it.
        qsizetype lead = 0;
        while (lead < p.size() && p.at(lead) == QLatin1Char(' '))
            ++lead;
        QString line = p.left(lead);
        bool fresh = true;
        const QStringList words = p.mid(lead).split(QLatin1Char(' '));
        for (const QString &w : words) {
            if (!fresh) {
                const QString candidate = line + QLatin1Char(' ') + w;
                if (m.advance(candidate) <= room) {
                    line = candidate;
                    continue;
                }
                out << line;
                line.clear();
            }
            fresh = false;
            if (m.advance(line + w) <= room) {
                line += w;
                continue;
            }
            if (m.advance(w) > room && l.breakWords && breakableWord(w)) {
                const QStringList pieces = hyphenated(m, w, room);
                if (!pieces.isEmpty()) {
                    out << pieces.mid(0, pieces.size() - 1);
                    line = pieces.last();
                    continue;
                }
            }
            // A word is never broken: one longer than the line ends with "…".
            line = m.advance(w) <= room ? w : m.metrics.elidedText(w, Qt::ElideRight, room);
        }
        out << line;
    }
    m.broken.insert(std::move(key), out);
    return out;
}

QStringList captionLines(const Label &l)
{
    return captionLines(l, fontOf(l), lineRoom(l));
}

qreal linesHeight(const QFontMetricsF &m, int lines)
{
    return lines <= 0 ? 0 : lines * m.height() + (lines - 1) * m.leading();
}

qreal widestLine(const FontEntry &fe, const QStringList &lines)
{
    qreal w = 0;
    for (const QString &line : lines)
        w = std::max(w, fe.advance(line));
    return w;
}

namespace {

// The size at which the widest of the pieces fits the label's line, never
// below kMinFontSize (nor above its own size).
float sizeToFit(const Label &l, const FontEntry &fe, qreal room, const QStringList &pieces)
{
    const qreal need = widestLine(fe, pieces);
    if (room <= 0 || need <= room)
        return l.fontSize;
    // Sizes go by 0.05 point (one twip of font height), rounded down; text does
    // not narrow exactly in proportion, so the size steps down until it fits.
    const float floor = std::min(l.fontSize, kMinFontSize);
    float size = std::max(floor, std::floor(float(l.fontSize * room / need) * 20.0f) / 20.0f);
    while (size > floor && widestLine(fontFor(l.fontName, size, l.bold, l.italic, l.underline), pieces) > room)
        size = std::max(floor, size - 0.05f);
    return size;
}

// The fitted size of the label's text, by its lines or by its words, worked
// out once for each text and room of a font.
float fitted(const Label &l, bool words)
{
    if (l.caption.isEmpty())
        return l.fontSize;
    const FontEntry &fe = fontOf(l);
    const qreal room = lineRoom(l);
    FontEntry::Fit key{l.caption, room, words};
    if (const auto it = fe.fitted.constFind(key); it != fe.fitted.constEnd())
        return it.value();
    if (fe.fitted.size() >= 65536)
        fe.fitted.clear();
    QStringList pieces;
    for (const QString &p : l.caption.split(QLatin1Char('\n')))
        pieces << (words ? wordsOf(p) : QStringList{p});
    const float size = sizeToFit(l, fe, room, pieces);
    fe.fitted.insert(std::move(key), size);
    return size;
}

} // namespace

float fittedFontSize(const Label &l)
{
    return fitted(l, false);
}

float wordFittedFontSize(const Label &l)
{
    return fitted(l, true);
}

} // namespace report
