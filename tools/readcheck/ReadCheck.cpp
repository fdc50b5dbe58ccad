/*
 * Reads a printed PDF back and compares it with the record of what was laid out, to find faults a
 * reader would see on paper. readPdf takes the words from pdftotext and, when pictures are asked
 * for, passes each page's pdftoppm picture to readRules, which adds the ruled lines in the same
 * coordinates: points from the page's top left. readLaid loads the record, checkReport runs the
 * checks over both, and checkPair compares a report's Vietnamese and English prints. Words must be
 * in place before rules are read, and checks that rest on rules find nothing on pages read without
 * pictures. Functions that can fail return an error text, empty on success.
 */
#include "ReadCheck.h"

#include "reports/Hyphenation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>

namespace readcheck {

// The names are looked up by the enum's value, so they must stand in the order of Kind, and a new
// kind needs its name at the same place. KindCount itself is no valid argument.
QString kindName(Kind k)
{
    static const char *const names[KindCount] = {"heading of another part", "above the letterhead", "grid open at its foot",
                                                 "unit split",             "stranded last page",  "English paper or sheets",
                                                 "codes at several sizes", "hyphen not allowed"};
    return QString::fromLatin1(names[k]);
}

namespace {

QJsonArray arrayOf(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// A missing key or a value that is no array gives an empty list, and an element that is no string
// becomes an empty one, so fromJson needs no checks of its own.
QStringList listOf(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &x : v.toArray())
        out << x.toString();
    return out;
}

} // namespace

// The keys are repeated as literals in fromJson. A key changed in one place only would be read
// back as empty or 0 without any error.
QJsonObject Laid::toJson() const
{
    QJsonArray docs, partList;
    for (const QStringList &d : documents)
        docs.append(arrayOf(d));
    for (const Part &p : parts)
        partList.append(QJsonObject{{QStringLiteral("marker"), p.marker},
                                    {QStringLiteral("headings"), arrayOf(p.headings)},
                                    {QStringLiteral("values"), arrayOf(p.values)}});
    return QJsonObject{{QStringLiteral("report"), report},
                       {QStringLiteral("language"), language},
                       {QStringLiteral("turnedBecause"), turnedBecause},
                       {QStringLiteral("letterhead"), arrayOf(letterhead)},
                       {QStringLiteral("documents"), docs},
                       {QStringLiteral("parts"), partList},
                       {QStringLiteral("printTop"), printTop},
                       {QStringLiteral("printBottom"), printBottom}};
}

// Lenient by design of the JSON calls: absent keys leave empty texts, empty lists or 0. With both
// print edges at 0 the page body has no height, and units() then returns without checking
// anything.
Laid Laid::fromJson(const QJsonObject &o)
{
    Laid l;
    l.report = o.value(QStringLiteral("report")).toString();
    l.language = o.value(QStringLiteral("language")).toString();
    l.turnedBecause = o.value(QStringLiteral("turnedBecause")).toString();
    l.letterhead = listOf(o.value(QStringLiteral("letterhead")));
    for (const QJsonValue &d : o.value(QStringLiteral("documents")).toArray())
        l.documents.append(listOf(d));
    for (const QJsonValue &v : o.value(QStringLiteral("parts")).toArray()) {
        const QJsonObject p = v.toObject();
        l.parts.append({p.value(QStringLiteral("marker")).toString(), listOf(p.value(QStringLiteral("headings"))),
                        listOf(p.value(QStringLiteral("values")))});
    }
    l.printTop = o.value(QStringLiteral("printTop")).toDouble();
    l.printBottom = o.value(QStringLiteral("printBottom")).toDouble();
    return l;
}

// "a.pdf" becomes "a.laid.json". The ending is compared with its case, so "a.PDF" becomes
// "a.PDF.laid.json".
QString laidPath(const QString &pdf)
{
    QString base = pdf;
    if (base.endsWith(QLatin1String(".pdf")))
        base.chop(4);
    return base + QStringLiteral(".laid.json");
}

QString readLaid(const QString &pdf, Laid &laid)
{
    QFile f(laidPath(pdf));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: cannot read what was laid: %2").arg(f.fileName(), f.errorString());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    // False for text that does not parse and also for valid JSON with an array at its top. Either
    // way laid keeps what it held before the call.
    if (!doc.isObject())
        return QStringLiteral("%1: %2").arg(f.fileName(), error.errorString());
    laid = Laid::fromJson(doc.object());
    return {};
}

namespace {

// A dot of the picture that is ink: black text and rules, their grey edges.
constexpr int kInk = 200;
// The pictures' dots per inch: two dots a point, so a thin rule at a
// fraction of a point still darkens a row of dots.
constexpr int kDpi = 144;
// The shortest stroke read as a rule (points): longer than a letter's stem at
// the sizes tables print in.
constexpr int kRuleLength = 14;

// Tells strokes of letters from drawn rules: readRules asks it about the middle of a stroke. The
// borders do not count as inside, so a rule that just touches a word's box is kept.
bool insideWord(const PdfPage &page, double x, double y)
{
    for (const Word &w : page.words)
        if (x > w.x0 && x < w.x1 && y > w.y0 && y < w.y1)
            return true;
    return false;
}

// Runs a program to its end and returns an empty text, or the reason it failed with what it wrote
// to stderr. Only the start has a time limit, 30 seconds; the run itself may take as long as it
// needs. out is written on success alone.
QString run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return QStringLiteral("%1 did not start: %2").arg(program, p.errorString());
    QByteArray bytes;
    while (!p.waitForFinished(1000)) {
        // waitForFinished also returns false when the process has already ended, not just after
        // its second is over. Without this test the loop would go on forever in that case.
        if (p.state() == QProcess::NotRunning)
            break;
        bytes += p.readAllStandardOutput();
    }
    // Takes what arrived between the last pass of the loop and the end of the process.
    bytes += p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 %2 failed: %3").arg(program, args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError()));
    if (out)
        *out = bytes;
    return {};
}

// The ampersand must come last. The text "&amp;lt;" stands for the literal "&lt;"; with "&amp;"
// replaced first it would turn into "<".
QString unescaped(QString text)
{
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

} // namespace

// Finds the straight rules in a page's picture and the column rules that end in the open. The
// page's width and words must already be set: the width gives the scale, and the words keep long
// strokes of letters from being taken for rules. Earlier results on the page are dropped.
void readRules(const QImage &picture, PdfPage &page)
{
    const QImage img = picture.convertToFormat(QImage::Format_Grayscale8);
    const int w = img.width(), h = img.height();
    // Points per dot. A page 595 pt wide pictured 1190 dots wide gives 0.5, so dot 200 lies at 100
    // pt.
    const double scale = w > 0 ? page.width / w : 1;
    // Places outside the picture count as blank, so the probes around a rule's foot below may run
    // over the page's edge.
    const auto ink = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && img.constScanLine(y)[x] < kInk; };
    // The shortest rule in dots: 14 pt at 0.5 pt a dot is 28.
    const int least = int(std::lround(kRuleLength / scale));
    page.verticals.clear();
    page.horizontals.clear();
    page.openFeet.clear();
    // Columns of ink, a dot's gap allowed; a rule a few dots thick is read once.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h;) {
            if (!ink(x, y)) {
                ++y;
                continue;
            }
            // end steps on while one of the next two dots is ink, so a gap of one dot is bridged
            // and a gap of two ends the run. It steps onto a blank dot only when ink follows, so
            // the run finishes on ink.
            int end = y;
            while (end + 1 < h && (ink(x, end + 1) || (end + 2 < h && ink(x, end + 2))))
                ++end;
            if (end - y + 1 >= least) {
                // The lower end is the edge after the last dot, hence end + 1. The search for the
                // foot below subtracts that dot again.
                const Rule r{x * scale, y * scale, x * scale, (end + 1) * scale};
                bool same = false;
                for (Rule &o : page.verticals)
                    if (std::abs(o.x0 - r.x0) <= 2.5 * scale && o.y0 < r.y1 && r.y0 < o.y1) {
                        // This column belongs to a rule already found: at most 2.5 dots beside it
                        // and overlapping it down the page. The rule grows to cover both and keeps
                        // its first x, so columns 100, 101 and 102 give one rule at 50 pt.
                        o.y0 = std::min(o.y0, r.y0);
                        o.y1 = std::max(o.y1, r.y1);
                        same = true;
                        break;
                    }
                if (!same && !insideWord(page, r.x0, (r.y0 + r.y1) / 2))
                    page.verticals.append(r);
            }
            y = end + 1;
        }
    // The same search along rows, with the axes exchanged: runs go across, and neighbouring rows
    // merge when they overlap from left to right.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w;) {
            if (!ink(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < w && (ink(end + 1, y) || (end + 2 < w && ink(end + 2, y))))
                ++end;
            if (end - x + 1 >= least) {
                const Rule r{x * scale, y * scale, (end + 1) * scale, y * scale};
                bool same = false;
                for (Rule &o : page.horizontals)
                    if (std::abs(o.y0 - r.y0) <= 2.5 * scale && o.x0 < r.x1 && r.x0 < o.x1) {
                        o.x0 = std::min(o.x0, r.x0);
                        o.x1 = std::max(o.x1, r.x1);
                        same = true;
                        break;
                    }
                if (!same && !insideWord(page, (r.x0 + r.x1) / 2, r.y0))
                    page.horizontals.append(r);
            }
            x = end + 1;
        }
    // Bars side by side (a barcode) are no column rules: a vertical with
    // three others beside it, each within 6 pt across and level with it, is
    // left out.
    QVector<Rule> rules;
    for (const Rule &v : std::as_const(page.verticals)) {
        // Counted over the full list while the survivors go into another, so leaving out one bar
        // does not lower the count of the next. Bars are told apart by address, so v must stay a
        // reference into that same list; a copy would count itself.
        const auto beside = std::count_if(page.verticals.cbegin(), page.verticals.cend(), [&](const Rule &o) {
            return &o != &v && std::abs(o.x0 - v.x0) <= 6 && o.y0 < v.y1 && v.y0 < o.y1;
        });
        if (beside < 3)
            rules.append(v);
    }
    page.verticals = rules;
    // A column rule's foot is closed by a rule running off it to a side.
    for (const Rule &v : std::as_const(page.verticals)) {
        // Back from points to dots. y1 is the edge after the last ink, so the foot's own row is
        // one less: 100 pt at 0.5 is edge 200 and row 199.
        const int x = int(std::lround(v.x0 / scale)), foot = int(std::lround(v.y1 / scale)) - 1;
        bool closed = false;
        for (int dy = -3; dy <= 3 && !closed; ++dy)
            for (const int side : {-1, 1}) {
                // Six dots are looked at on each side, from two to seven dots away, and five must
                // be ink. The rule's own thickness cannot reach that: a rule three dots wide adds
                // one dot at most. The rows tried lie up to three above or below the foot.
                int dots = 0;
                for (int k = 2; k <= 7; ++k)
                    dots += ink(x + side * k, foot + dy) ? 1 : 0;
                if (dots >= 5)
                    closed = true;
            }
        // A rounded corner goes on from the foot: ink just under it, to a side.
        for (int dy = 1; dy <= 4 && !closed; ++dy)
            for (int dx = -8; dx <= 8 && !closed; ++dx)
                closed = ink(x + dx, foot + dy);
        // Stored as a rule without length, both ends at the foot; openGrids reads its x0 and y0.
        if (!closed)
            page.openFeet.append({v.x0, v.y1, v.x0, v.y1});
    }
    // Set even when no rule was found, so that a page without rules differs from one whose picture
    // was never read.
    page.ruled = true;
}

// Fills pages with words and, if pictures is true, with rules. An error can come after some pages
// are filled, so pages is complete only when the returned text is empty.
QString readPdf(const QString &file, QVector<PdfPage> &pages, bool pictures)
{
    pages.clear();
    QByteArray xml;
    if (QString e = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}, &xml); !e.isEmpty())
        return e;
    static const QRegularExpression pageTag(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression wordTag(
        QStringLiteral("<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">([^<]*)</word>"));
    const QString text = QString::fromUtf8(xml);
    for (const QString &part : text.split(QStringLiteral("</page>"))) {
        // The piece after the last closing tag holds no page and is passed over here.
        const QRegularExpressionMatch p = pageTag.match(part);
        if (!p.hasMatch())
            continue;
        PdfPage page;
        page.width = p.captured(1).toDouble();
        page.height = p.captured(2).toDouble();
        for (auto it = wordTag.globalMatch(part); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Letters with marks can be stored as one character or as several. The composed form
            // makes equal words compare equal, which matters for Vietnamese. The numbers follow in
            // the order left, top, right, bottom.
            page.words.append({unescaped(m.captured(5)).normalized(QString::NormalizationForm_C), m.captured(1).toDouble(), m.captured(2).toDouble(),
                               m.captured(3).toDouble(), m.captured(4).toDouble()});
        }
        pages.append(page);
    }
    if (pages.isEmpty())
        return QStringLiteral("%1: no pages read").arg(file);
    if (!pictures)
        return {};
    // The pictures a few pages at a time, so a long report needs little room.
    QTemporaryDir dir;
    if (!dir.isValid())
        return QStringLiteral("no temporary folder for the page pictures");
    constexpr int kChunk = 40;
    // Pages count from 1, as pdftoppm does. A report of 100 pages is read as 1-40, 41-80 and
    // 81-100, each group under its own prefix.
    for (int first = 1; first <= pages.size(); first += kChunk) {
        const int last = std::min<int>(int(pages.size()), first + kChunk - 1);
        const QString prefix = dir.filePath(QStringLiteral("p%1").arg(first));
        if (QString e = run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"),
                                                        QStringLiteral("-f"), QString::number(first), QStringLiteral("-l"),
                                                        QString::number(last), file, prefix});
            !e.isEmpty())
            return e;
        // pdftoppm pads page numbers with zeros to one width, so order by name is order by page.
        // The dash in the pattern keeps "p1" from also matching the files of "p121".
        QStringList files = QDir(dir.path()).entryList({QStringLiteral("p%1-*.pgm").arg(first)}, QDir::Files, QDir::Name);
        // Pictures are matched to pages by position alone, so one missing file would shift the
        // rest onto wrong pages.
        if (files.size() != last - first + 1)
            return QStringLiteral("%1: %2 page pictures for pages %3-%4").arg(file).arg(files.size()).arg(first).arg(last);
        for (int i = 0; i < files.size(); ++i) {
            const QString path = dir.filePath(files.at(i));
            QImage img(path);
            if (img.isNull())
                return QStringLiteral("%1: cannot read the picture of page %2").arg(file).arg(first + i);
            // From the page number to the index: with first at 41, the first picture belongs to
            // pages[40].
            readRules(img, pages[first - 1 + i]);
            QFile::remove(path);
        }
    }
    return {};
}

namespace {

// The common form for comparing texts: single spaces, composed letters, no difference of case.
// Both sides of a comparison must pass through it.
QString normal(const QString &s)
{
    return s.simplified().normalized(QString::NormalizationForm_C).toCaseFolded();
}

// A page's words as one text, a space between words and around it.
QString pageText(const PdfPage &p)
{
    QString out;
    for (const Word &w : p.words)
        out += w.text + QLatin1Char(' ');
    // The outer spaces let shows() find a phrase at the very start or end of the page as well.
    return QLatin1Char(' ') + normal(out) + QLatin1Char(' ');
}

// Finds whole words only: "Room 1" is not found in " room 10 ". text must already be normalized
// with a space at both ends, as pageText returns it. An empty phrase is never shown, so an empty
// marker matches no line.
bool shows(const QString &text, const QString &phrase)
{
    const QString n = normal(phrase);
    return !n.isEmpty() && text.contains(QLatin1Char(' ') + n + QLatin1Char(' '));
}

// A page's lines: its words grouped by where they stand down the page.
struct Line {
    // The words are pointers into the page's own list, so a Line is valid only while that page
    // lives and its words stay unchanged.
    double y0, y1;
    QVector<const Word *> words;
    QString text() const
    {
        QString t;
        for (const Word *w : words)
            t += w->text + QLatin1Char(' ');
        return t;
    }
    // Its text with every number as "#": a page's number or date changes, a footer stays.
    QString shape() const
    {
        static const QRegularExpression digits(QStringLiteral("\\d+"));
        // "Page 3 of 12" becomes "Page # of #", equal to the same footer on page 4.
        return text().replace(digits, QStringLiteral("#"));
    }
};

QVector<Line> linesOf(const PdfPage &p)
{
    QVector<const Word *> words;
    for (const Word &w : p.words)
        words.append(&w);
    std::sort(words.begin(), words.end(), [](const Word *a, const Word *b) {
        return a->y0 != b->y0 ? a->y0 < b->y0 : a->x0 < b->x0;
    });
    QVector<Line> lines;
    for (const Word *w : words) {
        // A word joins the line when it starts more than half its height above the line's bottom.
        // For a line ending at 110 and a word 10 high, a top above 105 joins and 106 opens a new
        // line. This needs the sort from the top just done.
        if (!lines.isEmpty() && w->y0 < lines.last().y1 - 0.5 * w->height()) {
            Line &l = lines.last();
            l.y1 = std::max(l.y1, w->y1);
            l.words.append(w);
            continue;
        }
        lines.append({w->y0, w->y1, {w}});
    }
    // Words of one line may differ slightly in height, so the first sort can leave them out of
    // reading order. text() and shape() rely on left to right.
    for (Line &l : lines)
        std::sort(l.words.begin(), l.words.end(), [](const Word *a, const Word *b) { return a->x0 < b->x0; });
    return lines;
}

// The lines near the page's top or foot that stand at the same place with
// the same text (but for its numbers) on another page of the report: page
// headers and footers, not content.
QSet<int> repeatedLines(const QVector<QVector<Line>> &lines, const QVector<PdfPage> &pages, int page)
{
    QSet<int> out;
    // The outer 12 percent at the top and at the foot: about 101 pt each on a page 842 pt high.
    const double edge = 0.12 * pages[page].height;
    for (int i = 0; i < lines[page].size(); ++i) {
        const Line &l = lines[page][i];
        // Skips lines wholly in the middle of the page. A table row repeated there is content,
        // however equal it looks.
        if (l.y0 > edge && l.y1 < pages[page].height - edge)
            continue;
        const QString shape = l.shape();
        for (int q = 0; q < lines.size() && !out.contains(i); ++q) {
            if (q == page)
                continue;
            for (const Line &o : lines[q])
                if (std::abs(o.y0 - l.y0) < 1.5 && o.shape() == shape) {
                    out.insert(i);
                    break;
                }
        }
    }
    return out;
}

// Where a page's content (not its header or footer lines) starts and ends.
struct Extent {
    // Meaningful only when any is true; a page holding nothing but headers and footers leaves both
    // at 0.
    double top = 0, bottom = 0;
    bool any = false;
};

Extent contentOf(const QVector<QVector<Line>> &lines, int page, const QSet<int> &repeated)
{
    Extent e;
    // Header and footer lines are those repeated at the page's top or foot.
    const QVector<Line> &ls = lines[page];
    // Repeated lines are taken off from both ends only, up to the first line that is not repeated.
    // One that stands between lines of content remains part of it.
    int from = 0, to = int(ls.size()) - 1;
    while (from <= to && repeated.contains(from))
        ++from;
    while (to >= from && repeated.contains(to))
        --to;
    if (from > to)
        return e;
    e.top = ls[from].y0;
    e.bottom = ls[to].y1;
    e.any = true;
    return e;
}

// The table rows of a page: the bands between its horizontal rules that
// hold words, each with its text, from the top.
struct Band {
    double y0, y1;
    QString text;
};

QVector<Band> bandsOf(const PdfPage &p)
{
    QVector<double> ys;
    // Short rules, such as one under a title or above a signature, would cut rows apart. Only
    // those across at least a quarter of the page count, about 149 pt of 595.
    for (const Rule &r : p.horizontals)
        if (r.x1 - r.x0 >= 0.25 * p.width)
            ys.append(r.y0);
    std::sort(ys.begin(), ys.end());
    QVector<Band> out;
    for (int i = 0; i + 1 < ys.size(); ++i) {
        QString text;
        // A word belongs to the band that holds its middle, so one that touches a rule still falls
        // into a single row. Two rules close together, or one read twice, enclose no words and
        // give no band.
        for (const Word &w : p.words) {
            const double c = (w.y0 + w.y1) / 2;
            if (c > ys[i] && c < ys[i + 1])
                text += w.text + QLatin1Char(' ');
        }
        if (!text.isEmpty())
            out.append({ys[i], ys[i + 1], text});
    }
    return out;
}

// How many of a page's first bands repeat the first bands of the page before: its repeated headings.
int headingBands(const QVector<Band> &page, const QVector<Band> &before)
{
    // Stops at the first difference, so an equal row further down is not taken for a heading.
    // Texts must match exactly.
    int k = 0;
    while (k < page.size() && k < before.size() && page[k].text == before[k].text)
        ++k;
    return k;
}

// Judges each page by its rows: the part with the most values found there is the part the page
// shows, and its marker and headings must print with them. A report in fewer than two parts cannot
// mix them up.
void wrongHeadings(const QVector<PdfPage> &pages, const Laid &laid, QVector<Finding> &out)
{
    if (laid.parts.size() < 2)
        return;
    static const QRegularExpression marker(QStringLiteral("(?:Phần (\\d+)/(\\d+)|Part (\\d+) of (\\d+))"));
    for (int p = 0; p < pages.size(); ++p) {
        const QString text = pageText(pages[p]);
        QSet<QString> words;
        for (const Word &w : pages[p].words)
            words.insert(normal(w.text));
        // Which part the page's rows belong to, which part's headings print and which marker.
        const auto hits = [&](const QStringList &texts) {
            // Counts how many of the texts the page shows, each once at most. A text with a space
            // is searched as a phrase; a single word is looked up in the set, where it must equal
            // a whole word of the page.
            int n = 0;
            for (const QString &t : texts)
                if (t.contains(QLatin1Char(' ')) ? shows(text, t) : words.contains(normal(t)))
                    ++n;
            return n;
        };
        // bestRows starts at 1, so a part needs two values on the page before the page counts as
        // its own; one value alone may be chance. One heading is enough for headsOf. At a tie the
        // earlier part stays.
        int rowsOf = -1, bestRows = 1, headsOf = -1, bestHeads = 0;
        for (int k = 0; k < laid.parts.size(); ++k) {
            const int r = hits(laid.parts[k].values), h = hits(laid.parts[k].headings);
            if (r > bestRows) {
                bestRows = r;
                rowsOf = k;
            }
            if (h > bestHeads) {
                bestHeads = h;
                headsOf = k;
            }
        }
        // No part's rows are here, as on a cover or a closing page, so there is nothing to
        // compare.
        if (rowsOf < 0)
            continue;
        // The marker stands on a line of its own words.
        int markerOf = -1;
        for (const Line &l : linesOf(pages[p]))
            for (int k = 0; k < laid.parts.size(); ++k)
                if (shows(QLatin1Char(' ') + normal(l.text()) + QLatin1Char(' '), laid.parts[k].marker))
                    markerOf = k;
        // A part laid without headings cannot miss them; its marker is still required.
        const bool headless = !laid.parts[rowsOf].headings.isEmpty() && headsOf != rowsOf;
        if (markerOf != rowsOf || headless)
            out.append({WrongHeading, p + 1,
                        QStringLiteral("rows of part %1 under %2 and %3")
                            .arg(rowsOf + 1)
                            .arg(markerOf < 0 ? QStringLiteral("no marker") : QStringLiteral("\"%1\"").arg(laid.parts[markerOf].marker),
                                 headsOf < 0 ? QStringLiteral("no headings of a part")
                                             : QStringLiteral("the headings of part %1").arg(headsOf + 1))});
    }
}

// Reports text printed higher than the letterhead, except the markers of parts, which may stand
// there. Pages that show no letterhead are passed over.
void aboveLetterhead(const QVector<PdfPage> &pages, const Laid &laid, QVector<Finding> &out)
{
    QStringList heads = laid.letterhead;
    // The national title is tried after the report's own letterhead lines, so it decides only on
    // pages where none of those is found.
    heads << QStringLiteral("CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM") << QStringLiteral("THE SOCIALIST REPUBLIC OF VIETNAM");
    QStringList markers;
    for (const Laid::Part &p : laid.parts)
        markers << p.marker;
    for (int p = 0; p < pages.size(); ++p) {
        const QVector<Word> &ws = pages[p].words;
        // The top of the first letterhead line found in order on the page.
        double top = -1;
        for (const QString &head : std::as_const(heads)) {
            const QStringList tokens = head.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (tokens.isEmpty())
                continue;
            // Looks for the line's words one after another in the order pdftotext gave them. The
            // first match ends the search, and its first word gives the height.
            for (int i = 0; i + tokens.size() <= ws.size() && top < 0; ++i) {
                bool all = true;
                for (int k = 0; k < tokens.size() && all; ++k)
                    all = normal(ws[i + k].text) == normal(tokens[k]);
                if (all)
                    top = ws[i].y0;
            }
            if (top >= 0)
                break;
        }
        if (top < 0)
            continue;
        QString above;
        // Lines come from the top down, so the first one reaching the letterhead, with half a
        // point allowed, ends the search.
        for (const Line &l : linesOf(pages[p])) {
            if (l.y1 > top - 0.5)
                break;
            const QString t = l.text().trimmed();
            if (!markers.contains(t))
                above += (above.isEmpty() ? QString() : QStringLiteral(" | ")) + t;
        }
        if (!above.isEmpty())
            out.append({AboveLetterhead, p + 1, above.left(80)});
    }
}

void openGrids(const QVector<PdfPage> &pages, QVector<Finding> &out)
{
    for (int p = 0; p < pages.size(); ++p) {
        // Three column rules or more ending open at one height: a grid left open there.
        std::map<int, QSet<int>> feet;
        // Feet are gathered in steps of 2 pt. Sets of rounded x positions make two feet at the
        // same place count once.
        for (const Rule &r : pages[p].openFeet)
            feet[int(std::lround(r.y0 / 2))].insert(int(std::lround(r.x0)));
        QVector<int> seen;
        for (const auto &f : feet) {
            // Feet of one grid can fall on both sides of a step: 700.9 goes to step 350 and 701.1
            // to 351. So each step is counted together with the next one.
            QSet<int> xs = f.second;
            if (const auto next = feet.find(f.first + 1); next != feet.end())
                xs += next->second;
            // A step whose predecessor was reported was already counted there, and would report
            // the same grid twice.
            if (xs.size() >= 3 && !seen.contains(f.first - 1)) {
                out.append({OpenGrid, p + 1, QStringLiteral("%1 column rules end open at %2 pt").arg(xs.size()).arg(f.first * 2)});
                seen.append(f.first);
            }
        }
    }
}

// The pages each document prints on: those that show its whole identity, from its first.
QVector<QVector<int>> documentPages(const QVector<PdfPage> &pages, const Laid &laid, const QStringList &texts)
{
    QVector<QVector<int>> out;
    // One document without an identity, or none listed, means the report is a single unit that
    // takes every page.
    if (laid.documents.size() <= 1 && (laid.documents.isEmpty() || laid.documents.first().isEmpty())) {
        QVector<int> all;
        for (int p = 0; p < pages.size(); ++p)
            all.append(p);
        out.append(all);
        return out;
    }
    int from = 0;
    for (int d = 0; d < laid.documents.size(); ++d) {
        const QStringList &identity = laid.documents[d];
        QVector<int> mine;
        // Copies of one document (a receipt's) cannot be told apart by reading.
        if (identity.isEmpty() || (d > 0 && laid.documents[d - 1] == identity)
            || (d + 1 < laid.documents.size() && laid.documents[d + 1] == identity)) {
            // An entry without pages keeps the list in step with laid.documents, as units() uses
            // one index for both. It skips units of fewer than two pages, so copies are not
            // judged.
            out.append(mine);
            continue;
        }
        const auto named = [&](int p) {
            return std::all_of(identity.cbegin(), identity.cend(), [&](const QString &part) { return shows(texts[p], part); });
        };
        // Goes to the first page showing the whole identity, then takes the unbroken run of such
        // pages. A later page naming the document again after a gap is not counted.
        int p = from;
        while (p < pages.size() && !named(p))
            ++p;
        while (p < pages.size() && named(p))
            mine.append(p++);
        // The next search starts on this document's first page, not after its last, since short
        // documents can share a page. If nothing was found, from stays where it was.
        if (!mine.isEmpty())
            from = mine.first();
        out.append(mine);
    }
    return out;
}

// Finds two faults of documents spread over several pages: one that would have fitted on a single
// page, and one whose last page carries little beyond the closing block. Both compare heights with
// the printable body from the record.
void units(const QVector<PdfPage> &pages, const Laid &laid, QVector<Finding> &out)
{
    QStringList texts;
    QVector<QVector<Line>> lines;
    for (const PdfPage &p : pages) {
        texts << pageText(p);
        lines << linesOf(p);
    }
    const double body = laid.printBottom - laid.printTop;
    if (body <= 0)
        return;
    const QVector<QVector<int>> docs = documentPages(pages, laid, texts);
    for (int d = 0; d < docs.size(); ++d) {
        const QVector<int> &mine = docs[d];
        if (mine.size() < 2)
            continue;
        // What each page holds of the document below what it repeats.
        double total = 0;
        QVector<double> held;
        QVector<Band> before;
        for (int i = 0; i < mine.size(); ++i) {
            const int p = mine[i];
            const QSet<int> repeated = repeatedLines(lines, pages, p);
            const Extent e = contentOf(lines, p, repeated);
            const QVector<Band> bands = bandsOf(pages[p]);
            double top = e.top;
            // From the second page on, heading rows repeated from the page before are no new
            // content, so counting starts under the last of them. On the first page the headings
            // do count.
            if (i > 0) {
                const int k = headingBands(bands, before);
                if (k > 0 && k <= bands.size())
                    top = std::max(top, bands[k - 1].y1);
            }
            const double h = e.any ? std::max(0.0, e.bottom - top) : 0;
            held.append(h);
            total += h;
            before = bands;
        }
        const QString name = laid.documents.value(d).join(QStringLiteral(" - "));
        // The whole content fits into 98 percent of one page, yet takes two or more. With a body
        // of 700 pt the limit is 686: pages holding 400 and 250 are reported. Such a document is
        // not tested for a stranded last page as well.
        if (total <= body * 0.98) {
            out.append({SplitUnit, mine.first() + 1,
                        QStringLiteral("%1 on %2 pages, %3 pt of a %4 pt page").arg(name).arg(mine.size()).arg(total, 0, 'f', 0).arg(body, 0, 'f', 0)});
            continue;
        }
        // The last page: at most two rows above the closing block, which the page before had room for.
        const int last = mine.last(), prev = mine[mine.size() - 2];
        const QVector<Band> lastBands = bandsOf(pages[last]), prevBands = bandsOf(pages[prev]);
        // Rows of the last page without its repeated headings.
        const int rows = int(lastBands.size()) - headingBands(lastBands, prevBands);
        const Extent e = contentOf(lines, last, repeatedLines(lines, pages, last));
        // The closing block is whatever content stands more than 1 pt below the last table row, or
        // below the top of the content when the page has no rows.
        const double closingTop = lastBands.isEmpty() ? e.top : lastBands.last().y1;
        const bool closing = e.any && e.bottom > closingTop + 1;
        const Extent pe = contentOf(lines, prev, repeatedLines(lines, pages, prev));
        // Measured from the top of the printable body, so the space taken by headers inside it
        // counts as used. A page without content counts as full.
        const double used = pe.any ? pe.bottom - laid.printTop : body;
        // Reported when both pages together, shrunk to 70 percent, would fit one body. With a body
        // of 700 pt, 680 used and 200 on the last page give 616 and are reported; 680 and 340 give
        // 714 and are not. The page before must hold table rows.
        if (!prevBands.isEmpty() && rows <= 2 && closing && (used + held.last()) * 0.7 <= body)
            out.append({StrandedLast, last + 1,
                        QStringLiteral("%1: %2 rows and the closing block, %3 pt, the page before filled %4 %")
                            .arg(name)
                            .arg(std::max(rows, 0))
                            .arg(held.last(), 0, 'f', 0)
                            .arg(100 * used / body, 0, 'f', 0)});
    }
}

void mixedCodes(const QVector<PdfPage> &pages, QVector<Finding> &out)
{
    // Five or more capitals and digits with at least one of each, and perhaps a comma or semicolon
    // after them: "ABC1234," is a code, while "2024" and "TOTAL" are not.
    static const QRegularExpression code(QStringLiteral("^(?=[A-Z0-9]*[A-Z])(?=[A-Z0-9]*\\d)[A-Z0-9]{5,}[,;]?$"));
    for (int p = 0; p < pages.size(); ++p) {
        const PdfPage &page = pages[p];
        // A code's column: the rules left and right of it.
        QHash<QPair<int, int>, QVector<const Word *>> columns;
        for (const Word &w : page.words) {
            if (!code.match(w.text).hasMatch())
                continue;
            const double cy = (w.y0 + w.y1) / 2;
            // The start values mean that no rule was found on that side. The loop moves them to
            // the nearest rule on each side that passes the word's middle height, with 1 pt
            // allowed for rules touching the word.
            double left = -1, right = 1e9;
            for (const Rule &r : page.verticals) {
                if (r.y0 > cy || r.y1 < cy)
                    continue;
                if (r.x0 <= w.x0 + 1)
                    left = std::max(left, r.x0);
                if (r.x0 >= w.x1 - 1)
                    right = std::min(right, r.x0);
            }
            // Not enclosed by rules on both sides, so no table column. On pages read without
            // pictures every code ends here.
            if (left < 0 || right > 1e8)
                continue;
            // A table's cell: the nearest rules over and under the code run across from rule to rule.
            const Rule *over = nullptr, *below = nullptr;
            for (const Rule &r : page.horizontals) {
                if (r.x1 < w.x0 || r.x0 > w.x1)
                    continue;
                if (r.y0 <= w.y0 && (!over || r.y0 > over->y0))
                    over = &r;
                if (r.y0 >= w.y1 && (!below || r.y0 < below->y0))
                    below = &r;
            }
            // Allows 2 pt at each end, as the rules' places come from whole dots. A missing rule
            // counts as not reaching across, so a code above or below the grid is left out.
            const auto across = [&](const Rule *r) { return r && r->x0 <= left + 2 && r->x1 >= right - 2; };
            if (!across(over) || !across(below))
                continue;
            columns[{int(std::lround(left)), int(std::lround(right))}].append(&w);
        }
        // Two codes of a column in different cells (a rule across the column between them) at two sizes.
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            const QVector<const Word *> &ws = it.value();
            const double left = it.key().first, right = it.key().second;
            const auto ruleBetween = [&](const Word *a, const Word *b) {
                // The space between the upper word's bottom and the lower word's top. For two
                // codes on one line the range is empty, so they are never compared, and neither
                // are codes wrapped inside one cell.
                const double top = std::min(a->y1, b->y1), bottom = std::max(a->y0, b->y0);
                return std::any_of(page.horizontals.cbegin(), page.horizontals.cend(), [&](const Rule &r) {
                    return r.y0 > top && r.y0 < bottom && r.x0 <= left + 2 && r.x1 >= right - 2;
                });
            };
            const Word *small = nullptr, *big = nullptr;
            // Tries every ordered pair and keeps the one with the greatest ratio, so a column
            // gives one finding a page at most. Heights must differ by more than 4 percent: 10
            // beside 10.3 passes, 10 beside 11 is reported.
            for (const Word *a : ws)
                for (const Word *b : ws)
                    if (b->height() > a->height() * 1.04 && ruleBetween(a, b) && (!small || b->height() / a->height() > big->height() / small->height())) {
                        small = a;
                        big = b;
                    }
            if (small)
                out.append({MixedCodes, p + 1,
                            QStringLiteral("%1 at %2 pt beside %3 at %4 pt (heights)")
                                .arg(big->text)
                                .arg(big->height(), 0, 'f', 2)
                                .arg(small->text)
                                .arg(small->height(), 0, 'f', 2)});
        }
    }
}

// The word on the next line under a word, in its cell: overlapping it
// across, nearest its middle, no rule between them.
const Word *under(const PdfPage &page, const Word &w)
{
    const double h = w.height(), middle = (w.x0 + w.x1) / 2;
    const Word *next = nullptr;
    for (const Word &c : page.words) {
        // The candidate must start between the middle of the word and 0.8 of its height below its
        // bottom, and may lie aside by half a height. For a word from 100 to 110 its top must lie
        // between 105 and 118.
        if (c.y0 <= w.y0 + 0.5 * h || c.y0 >= w.y1 + 0.8 * h || c.x1 < w.x0 - 0.5 * h || c.x0 > w.x1 + 0.5 * h)
            continue;
        const double cm = (c.x0 + c.x1) / 2;
        const bool ruled = std::any_of(page.verticals.cbegin(), page.verticals.cend(), [&](const Rule &r) {
            // A vertical rule between the two middles that meets both lines means the candidate
            // stands in another cell.
            return r.x0 > std::min(middle, cm) && r.x0 < std::max(middle, cm) && r.y0 < c.y1 && r.y1 > w.y0;
        });
        if (ruled)
            continue;
        // The nearer line wins; tops within half a point count as one line, where the closer
        // middle decides. The result is null when nothing fits.
        if (!next || c.y0 < next->y0 - 0.5 || (std::abs(c.y0 - next->y0) <= 0.5 && std::abs(cm - middle) < std::abs((next->x0 + next->x1) / 2 - middle)))
            next = &c;
    }
    return next;
}

// Joins words broken at line ends and asks report::hyphenAllowed about each break. Under the wrong
// language flag the same break could be judged differently, so the flag comes from the record.
void hyphens(const QVector<PdfPage> &pages, const Laid &laid, QVector<Finding> &out)
{
    const bool english = laid.language == QLatin1String("en");
    // Only letters before the final hyphen count, and the piece below must begin with a small
    // letter. So "2023-" above "2024", or a hyphen before a capitalized name, is not taken for a
    // broken word.
    static const QRegularExpression broken(QStringLiteral("^(\\p{L}+)-$"));
    static const QRegularExpression rest(QStringLiteral("^(\\p{Ll}+)"));
    for (int p = 0; p < pages.size(); ++p) {
        const PdfPage &page = pages[p];
        // A word broken over lines: its pieces followed down, each ending with a hyphen but the last.
        QHash<const Word *, const Word *> next;
        QSet<const Word *> continued;
        for (const Word &w : page.words)
            if (broken.match(w.text).hasMatch())
                if (const Word *n = under(page, w); n && rest.match(n->text).hasMatch()) {
                    next.insert(&w, n);
                    continued.insert(n);
                }
        for (auto it = next.cbegin(); it != next.cend(); ++it) {
            // A piece that continues another is reached from its first piece. Starting here too
            // would judge the tail as a word of its own.
            if (continued.contains(it.key()))
                continue;
            QString whole;
            QVector<int> breaks;
            // "infor-", "ma-" and "tion," give the whole "information" with breaks after 5 and 7
            // letters. The last piece adds only its leading small letters, so the comma falls
            // away. Each step goes to a word lower on the page, so the chain ends.
            for (const Word *w = it.key(); w;) {
                const QRegularExpressionMatch m = broken.match(w->text);
                if (!m.hasMatch() || !next.contains(w)) {
                    whole += rest.match(w->text).captured(1);
                    break;
                }
                whole += m.captured(1);
                breaks << int(whole.size());
                w = next.value(w);
            }
            QStringList pieces;
            int from = 0;
            bool allowed = true;
            for (const int at : std::as_const(breaks)) {
                pieces << whole.mid(from, at - from);
                from = at;
                // One refused break marks the whole word, which is then reported once with all its
                // breaks shown, as in "infor-ma-tion".
                allowed = allowed && report::hyphenAllowed(whole, at, english);
            }
            pieces << whole.mid(from);
            if (!allowed)
                out.append({BadHyphen, p + 1, pieces.join(QLatin1Char('-'))});
        }
    }
}

} // namespace

// Findings come grouped by check, not by page; an empty list means that none was found. Without
// pictures openGrids and mixedCodes stay silent, and units can still report split documents but no
// stranded last page.
QVector<Finding> checkReport(const QVector<PdfPage> &pages, const Laid &laid)
{
    QVector<Finding> out;
    wrongHeadings(pages, laid, out);
    aboveLetterhead(pages, laid, out);
    openGrids(pages, out);
    units(pages, laid, out);
    mixedCodes(pages, out);
    hyphens(pages, laid, out);
    return out;
}

// Reports an English print on other paper or on more sheets than the Vietnamese one. Fewer sheets
// are no fault. If either print has no pages there is nothing to compare.
QVector<Finding> checkPair(const QVector<PdfPage> &vi, const QVector<PdfPage> &en, const Laid &enLaid)
{
    QVector<Finding> out;
    if (vi.isEmpty() || en.isEmpty())
        return out;
    const auto turned = [](const PdfPage &p) { return p.width > p.height; };
    // Paper is judged by the first pages. Comparing the longer sides separates size from
    // direction: an 842 pt sheet differs from a 792 pt one whichever way both are turned, and 2 pt
    // allow for rounding.
    const bool otherPaper = turned(vi.first()) != turned(en.first())
                            || std::abs(std::max(vi.first().width, vi.first().height) - std::max(en.first().width, en.first().height)) > 2;
    const bool moreSheets = en.size() > vi.size();
    if (!otherPaper && !moreSheets)
        return out;
    // The engine's reason holds when what the table needs is more than the page prints.
    static const QRegularExpression reason(QStringLiteral("needs (\\d+(?:\\.\\d+)?) mm.*prints (\\d+(?:\\.\\d+)?) mm"));
    const QRegularExpressionMatch m = reason.match(enLaid.turnedBecause);
    // "needs 300 mm, prints 277 mm" holds, as 300 is more than 277. A reason without both numbers
    // does not hold.
    const bool holds = m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
    // A reason that holds excuses the other paper, but never additional sheets.
    if (otherPaper && holds && !moreSheets)
        return out;
    // Page 0 stands for the report as a whole; findings on a page count from 1.
    out.append({EnglishPaper, 0,
                QStringLiteral("English %1 %2 pages, Vietnamese %3 %4 pages%5")
                    .arg(turned(en.first()) ? QStringLiteral("turned") : QStringLiteral("upright"))
                    .arg(en.size())
                    .arg(turned(vi.first()) ? QStringLiteral("turned") : QStringLiteral("upright"))
                    .arg(vi.size())
                    .arg(enLaid.turnedBecause.isEmpty() ? QStringLiteral(", no reason")
                                                        : QStringLiteral(", \"%1\"").arg(enLaid.turnedBecause))});
    return out;
}

Counts countOf(const QVector<Finding> &findings)
{
    // The braces set every count to zero, so kinds without a finding read as 0. The kind's value
    // is the index, as in kindName.
    Counts c{};
    for (const Finding &f : findings)
        ++c[f.kind];
    return c;
}

} // namespace readcheck
