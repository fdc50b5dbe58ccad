#pragma once
// How a label's text is measured and broken into lines. The layout fits every
// label with these before it places a band, and the renderers draw the lines
// the same rules give, so what was measured is what prints.
#include "reports/Report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace report {

// Text keeps this far off the left and right sides of its box (twips) unless
// the label says otherwise; a scaled table narrows it, never below kMinPad,
// the clearance text keeps from a rule above or below it too.
constexpr float kTextPad = 30;
constexpr float kMinPad = 18;
// The smallest print that stays readable: no label is fitted below it.
constexpr float kMinFontSize = 6.5f;
// Pen widths of rules and borders (twips): a thin line is one pixel of the
// designer's 96 dpi screen.
constexpr float kThinRule = 15;
constexpr float kThickRule = 45;
inline float borderWidth(int style)
{
    return style == BorderNone ? 0 : style >= BorderThick ? kThickRule : kThinRule;
}

// A text laid out on one line as QPainter::drawText lays it out, kept as its
// glyphs: a file writer draws it again without shaping it again.
struct ShapedLine {
    QList<QGlyphRun> runs; // placed from the line's top left corner
    qreal advance = 0;     // what drawText aligns by
    qreal height = 0;
};

struct FontEntry {
    QFont font;
    QFontMetricsF metrics;
    // The advance of a text, shaped once: a label is measured several times
    // while its band is fitted and again when drawn, and most texts of a
    // report (headings, marks, dates) recur on every page.
    qreal advance(const QString &text) const;
    // A text of one line (no line break) shaped for drawing, kept like advances.
    const ShapedLine &shaped(const QString &text) const;
    // The widest of a text's lines, or of its words when it wraps (what
    // widestLine gives of them), kept like advances: a table's column is
    // fitted to every cell again for each part of its pages.
    qreal widestPiece(const QString &text, bool words) const;

    mutable QHash<QString, qreal> advances;
    mutable QHash<QString, ShapedLine> shapes;
    mutable QHash<QString, qreal> widestLines, widestWords;
    // The size a text of this font was fitted to in a line of some room
    // (by its lines, or by its words when it wraps): a report's texts recur
    // page after page in boxes of the same width, fitted once each.
    struct Fit {
        QString text;
        qreal room;
        bool words;
        bool operator==(const Fit &o) const { return room == o.room && words == o.words && text == o.text; }
    };
    mutable QHash<Fit, float> fitted;
    // The lines a wrapping text breaks into in a line of some room, kept the
    // same way (words: whether its long words break with a hyphen).
    mutable QHash<Fit, QStringList> broken;
};
inline size_t qHash(const FontEntry::Fit &f, size_t seed = 0)
{
    return qHashMulti(seed, f.text, f.room, f.words);
}
// A report font sized in twips (pixels of the twip space), made once per style.
const FontEntry &fontFor(const QString &name, float size, bool bold, bool italic, bool underline);
const FontEntry &fontOf(const Label &l);

// True when the label is turned a quarter (its text runs along its height).
bool quarterTurned(const Label &l);
// Room the text has along its lines: the box's width (height when turned a
// quarter) less the padding.
float lineRoom(const Label &l);
// Room the text has across its lines: the box's height (width when turned).
float stackRoom(const Label &l);

// The words of a paragraph a wrapping label may break between: its words at
// spaces, a date in words as one.
QStringList wordsOf(const QString &paragraph);
// A word a table's heading may break across lines with a hyphen: one the
// report language's hyphenation patterns break somewhere (Hyphenation.h;
// never a code, a date, a number or a Vietnamese syllable).
bool breakableWord(QStringView word);
// The widest piece of a heading's text when its breakable words break at
// every place their patterns allow, the other words whole.
qreal brokenWidth(const FontEntry &fe, const QString &text);
// The lines a caption prints as in a line length: a wrapping label breaks
// between words only, and a word longer than the line ends with "…" (a
// code, a date or a number is never broken), but for a heading's breakable
// word, which breaks with a hyphen; a label fixed to one line keeps its own
// lines.
QStringList captionLines(const Label &l, const FontEntry &fe, qreal room);
QStringList captionLines(const Label &l);
// The height that many lines take, as Qt lays them out.
qreal linesHeight(const QFontMetricsF &m, int lines);
// The widest of the lines.
qreal widestLine(const FontEntry &fe, const QStringList &lines);

// The font size a label fixed to one line takes so its widest line fits its
// width, never below kMinFontSize (nor above its own size).
float fittedFontSize(const Label &l);
// The font size a wrapping label takes so its longest word fits one line,
// never below kMinFontSize.
float wordFittedFontSize(const Label &l);

} // namespace report
