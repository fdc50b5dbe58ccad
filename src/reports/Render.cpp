/*
 * Turns laid-out pages, measured in twips, into PDF, PNG, HTML or printer output, and hands
 * spreadsheet names on to exportXlsx. PDF, PNG and printing share paintPage, which walks the bands
 * and paints each control by its type; HTML writes its own markup from the same bands and borrows
 * the barcode painter. Whole bands leave borders, rules and, for PDF, plain text in a PageBatch
 * drawn at the page's end, while cut bands paint at once under a clip. PdfSink takes pages one by
 * one through pageDone and needs finish to complete the file. Failures are thrown as
 * runtime_error.
 */
#include "reports/Render.h"

#include "reports/TextFit.h"
#include "shared/FileWrite.h"
#include "shared/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QVarLengthArray>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <tuple>
#include <vector>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mutex>
#include <stdexcept>

namespace report {

namespace {

// The message is kept as UTF-8, so whoever catches it must read what() as UTF-8 or the Vietnamese
// letters break.
std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

// Codes outside 2 to 5 draw solid, 0 included, so a caller for whom 0 means no line has to test it
// first, as paintRectangle does.
Qt::PenStyle penStyle(int style)
{
    switch (style) {
    case 2:
        return Qt::DashLine;
    case 3:
        return Qt::DotLine;
    case 4:
        return Qt::DashDotLine;
    case 5:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

// A double border is one solid stroke here, of whatever width borderWidth gives it. Square caps
// carry a stroke half its width past its ends, so two borders meeting at a cell's corner leave no
// notch.
QPen borderPen(int style)
{
    const float width = borderWidth(style);
    QPen pen(Qt::black, width, style >= BorderThick || style == BorderDouble ? Qt::SolidLine : penStyle(style));
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// Flat caps end a rule exactly at its coordinates, unlike a border. A thickness of 0 or less is
// raised to 1, as a Qt pen of width 0 is cosmetic and would stay one pixel wide at any scale.
QPen rulePen(const Line &l)
{
    QPen pen(l.color, kThinRule * std::max(1, l.thickness), penStyle(l.lineStyle));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

// The label borders, the rules and the texts of a page's whole bands, drawn
// at the page's end: the PDF writer then sets each pen once and writes each
// pen's lines as one path, not a pen and a path per line between the texts,
// a border two cells share is drawn once, and the texts of one font and
// colour go out as one run of glyphs, not a text object per label. A filled
// label, an image or a rectangle is painted over what was drawn before it,
// as it would be in the order the band gives. Kept for a whole document, so
// its pages reuse the buffers.
class PageBatch {
public:
    // Where the band being painted lies on the page.
    void setOrigin(const QPointF &origin) { m_origin = origin; }
    void addRule(const Line &l)
    {
        // The control is kept by pointer for its pen, so the page's band content has to live until
        // the next draw empties the rules. Thickness is raised to 1 here as rulePen does, so that
        // 0 and 1 fall into one group.
        m_rules.push_back({l.color.rgba(), std::max(1, l.thickness), l.lineStyle, &l,
                           QLineF(QPointF(l.x1, l.y1) + m_origin, QPointF(l.x2, l.y2) + m_origin)});
    }
    // A line of text's glyphs, placed at a point of the band.
    void addText(const QGlyphRun &run, const QPointF &at, QRgb color)
    {
        const QRawFont font = run.rawFont();
        // A linear search: entries stay from page to page, so the list grows with the distinct
        // pairs of font and colour in the document, not with its labels.
        auto kept = std::find_if(m_texts.begin(), m_texts.end(),
                                 [&](const Glyphs &g) { return g.color == color && g.font == font; });
        if (kept == m_texts.end())
            kept = m_texts.insert(m_texts.end(), Glyphs{font, color, {}, {}});
        // Glyphs of several bands share one run, so their positions must be in page units. A glyph
        // at (5, 10) of a text placed at (100, 20) in a band whose origin is (0, 3000) is kept at
        // (105, 3030).
        const QPointF origin = at + m_origin;
        kept->indexes.append(run.glyphIndexes());
        const QList<QPointF> positions = run.positions();
        kept->positions.reserve(kept->positions.size() + positions.size());
        for (const QPointF &g : positions)
            kept->positions.append(g + origin);
    }
    // Draws what was kept so far, the painter placed at the band's origin.
    void flush(QPainter &p)
    {
        if (m_lines.empty() && m_rules.empty() && !hasTexts())
            return;
        // What was kept is in page units while the painter stands at the band's origin, so the
        // origin is taken off for the drawing and the band's transform put back after it. The pen
        // is not put back: the next control sets its own.
        const QTransform band = p.worldTransform();
        p.translate(-m_origin.x(), -m_origin.y());
        draw(p);
        p.setWorldTransform(band);
    }
    void add(int style, const QPointF &a, const QPointF &b)
    {
        // A style above BorderThick is held to it, so it shares that group and pen.
        const int kind = std::clamp(style, int(BorderThin), int(BorderThick));
        const QPointF from = a + m_origin, to = b + m_origin;
        // Ends as quarter twips, the lesser first: the same border from either cell.
        std::array<qint64, 4> key{qRound64(from.x() * 4), qRound64(from.y() * 4), qRound64(to.x() * 4), qRound64(to.y() * 4)};
        // A border given from (100, 50) to (100, 0) first has the key 400, 200, 400, 0 and is
        // turned into 400, 0, 400, 200, which the cell on its other side gives too. Rounding also
        // takes up float noise: 300 and 300.1 twips both become 1200.
        if (std::pair(key[2], key[3]) < std::pair(key[0], key[1]))
            key = {key[2], key[3], key[0], key[1]};
        m_lines.push_back({kind, key, QLineF(from, to)});
    }
    // Expects the painter at the page's origin. Texts go first, then borders, then rules, so lines
    // lie over the text they touch. Everything kept is emptied on the way, so drawing again with
    // nothing added paints nothing.
    void draw(QPainter &p)
    {
        for (Glyphs &g : m_texts) {
            // A font and colour used earlier keeps its emptied entry, which is passed over until a
            // text uses it again.
            if (g.indexes.isEmpty())
                continue;
            {
                QGlyphRun run;
                run.setRawFont(g.font);
                run.setGlyphIndexes(g.indexes);
                run.setPositions(g.positions);
                if (p.pen().color().rgba() != g.color || p.pen().style() != Qt::SolidLine)
                    p.setPen(QColor::fromRgba(g.color));
                p.drawGlyphRun(QPointF(), run);
            }
            // Emptied, not freed: the next page fills them again.
            g.indexes.clear();
            g.positions.clear();
        }
        // Sorting by kind and then by ends puts equal borders next to each other, so comparing
        // with the previous stroke is enough to drop repeats, and makes one unbroken group of each
        // kind for its pen.
        std::stable_sort(m_lines.begin(), m_lines.end(),
                         [](const Stroke &x, const Stroke &y) { return std::tie(x.kind, x.key) < std::tie(y.kind, y.key); });
        QVector<QLineF> lines;
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const Stroke &s = m_lines[i];
            if (i == 0 || m_lines[i - 1].kind != s.kind || m_lines[i - 1].key != s.key)
                lines.append(s.line);
            // Tested for repeats as well: when the last stroke of a kind equals the one before it,
            // nothing is appended, yet the lines gathered so far still have to be drawn. Moving
            // this into the test above would lose them or give them the next kind's pen.
            if (i + 1 == m_lines.size() || m_lines[i + 1].kind != s.kind) {
                p.setPen(borderPen(s.kind));
                p.drawLines(lines);
                lines.clear();
            }
        }
        m_lines.clear();
        // The sort uses just what decides a rule's pen, so the pen of a group's last rule serves
        // the whole group. Unlike borders, equal rules are not dropped.
        std::stable_sort(m_rules.begin(), m_rules.end(), [](const Rule &x, const Rule &y) {
            return std::tie(x.rgba, x.thickness, x.style) < std::tie(y.rgba, y.thickness, y.style);
        });
        for (size_t i = 0; i < m_rules.size(); ++i) {
            lines.append(m_rules[i].line);
            if (i + 1 == m_rules.size() || std::tie(m_rules[i + 1].rgba, m_rules[i + 1].thickness, m_rules[i + 1].style)
                                               != std::tie(m_rules[i].rgba, m_rules[i].thickness, m_rules[i].style)) {
                p.setPen(rulePen(*m_rules[i].control));
                p.drawLines(lines);
                lines.clear();
            }
        }
        m_rules.clear();
    }

private:
    bool hasTexts() const
    {
        // Looking at whether m_texts is empty would not do, since draw clears the glyphs but keeps
        // the entries.
        return std::any_of(m_texts.begin(), m_texts.end(), [](const Glyphs &g) { return !g.indexes.isEmpty(); });
    }
    struct Glyphs {
        QRawFont font;
        QRgb color;
        QList<quint32> indexes;
        QList<QPointF> positions; // on the page
    };
    std::vector<Glyphs> m_texts;
    struct Rule {
        QRgb rgba;
        int thickness;
        int style;
        const Line *control; // its pen
        QLineF line;
    };
    std::vector<Rule> m_rules;
    struct Stroke {
        int kind;
        std::array<qint64, 4> key;
        QLineF line;
    };
    // Has to equal the painter's translation for the band being painted, as flush takes exactly
    // this much off again; paintPage sets it before the controls of a whole band.
    QPointF m_origin;
    std::vector<Stroke> m_lines;
};

namespace {

void drawBorder(QPainter &p, int style, const QPointF &a, const QPointF &b, PageBatch *later)
{
    if (style == BorderNone)
        return;
    // With a batch the painter's pen stays untouched, and the border appears at the next flush or
    // at the page's end.
    if (later) {
        later->add(style, a, b);
        return;
    }
    p.setPen(borderPen(style));
    p.drawLine(a, b);
}

// Lines of text as drawText(box, flags) draws them: each line's top rounded
// up to a whole unit below the previous one and its leading, the block
// aligned in the box, each line aligned by its own advance. With a batch,
// the glyphs go to it in the pen's colour instead of the painter.
void drawShaped(QPainter &p, const FontEntry &fe, const QString *lines, qsizetype count, const QRectF &box, int flags,
                PageBatch *batch)
{
    const auto place = [&](const ShapedLine &s, qreal y) {
        const qreal x = flags & Qt::AlignRight     ? box.right() - s.advance
                        : flags & Qt::AlignHCenter ? box.left() + (box.width() - s.advance) / 2
                                                   : box.left();
        for (const QGlyphRun &run : s.runs) {
            // A batch entry records just font and colour, so a run with flags, such as underline
            // or right-to-left, would lose them there and is drawn at once.
            if (batch && run.flags() == QGlyphRun::GlyphRunFlags())
                batch->addText(run, QPointF(x, y), p.pen().color().rgba());
            else
                p.drawGlyphRun(QPointF(x, y), run);
        }
    };
    const auto top = [&](qreal height) {
        return flags & Qt::AlignBottom    ? box.bottom() - height
               : flags & Qt::AlignVCenter ? box.top() + (box.height() - height) / 2
                                          : box.top();
    };
    if (count == 1) {
        // The reference points into the font's cache and is used up before shaped is called again,
        // so this case needs no copy.
        const ShapedLine &s = fe.shaped(lines[0]);
        place(s, top(s.height));
        return;
    }
    // Copies: the cache may grow or be emptied while the lines are shaped.
    QVarLengthArray<ShapedLine, 4> shaped;
    QVarLengthArray<qreal, 4> tops;
    const qreal leading = fe.metrics.leading();
    qreal height = -leading;
    for (qsizetype i = 0; i < count; ++i) {
        shaped.append(fe.shaped(lines[i]));
        height = std::ceil(height + leading);
        tops.append(height);
        height += shaped.back().height;
    }
    const qreal y = top(height);
    for (qsizetype i = 0; i < shaped.size(); ++i)
        place(shaped.at(i), y + tops.at(i));
}

// Paints the fill, then the text, then the borders. With a batch the fill goes to the painter at
// once, the borders wait, and the text waits when it is plain text for a PDF.
void paintLabel(QPainter &p, const Label &l, PageBatch *batch)
{
    const QRectF r(l.left, l.top, l.width, l.height);
    if (l.opaque) {
        // Repeated borders are found within one draw, so a border shared by cells before and after
        // this flush is drawn twice, once on each side of it.
        if (batch)
            batch->flush(p);
        p.fillRect(r, l.backColor);
    }
    // An empty or sizeless label loses its text but still gets its fill and borders, so the blank
    // cells of a table keep their grid.
    if (!l.caption.isEmpty() && l.width > 0 && l.height > 0) {
        // The layout has fitted the size; a label drawn without it still shrinks to its width.
        const FontEntry &fe = l.wordWrap && l.angle == 0
                                  ? fontOf(l)
                                  : fontFor(l.fontName, fittedFontSize(l), l.bold, l.italic, l.underline);
        int flags = l.alignment == AlignRight ? Qt::AlignRight : l.alignment == AlignCenter ? Qt::AlignHCenter : Qt::AlignLeft;
        flags |= l.verticalAlignment == AlignMiddle ? Qt::AlignVCenter
                 : l.verticalAlignment == AlignBottom ? Qt::AlignBottom
                                                        : Qt::AlignTop;
        const bool turned = l.angle != 0;
        QRectF box = r;
        if (turned) {
            // A turned label is laid out around the origin, as the painter is moved to the label's
            // centre and rotated. A quarter turn swaps the sides: for a label 300 wide and 1200
            // high the box is 1200 by 300 from (-600, -150), and covers the label again once
            // turned.
            const bool quarter = quarterTurned(l);
            const qreal w = quarter ? r.height() : r.width();
            const qreal h = quarter ? r.width() : r.height();
            box = QRectF(-w / 2, -h / 2, w, h);
        }
        const QRectF text = box.adjusted(l.padding, turned ? 0 : l.margin, -l.padding, turned ? 0 : -l.margin);
        // Most texts fit on one line of their box; the others are broken into
        // the lines the layout measured, and cut at the box if still too big.
        QString caption = l.caption;
        // The cheap test: a caption without breaks that fits both ways skips the line breaking
        // below, and clip stays false for it. One that fits the width but not the height takes the
        // longer path, where clipping is decided.
        const bool oneLine = !caption.contains(QLatin1Char('\n'))
                             && fe.advance(caption) <= text.width()
                             && fe.metrics.height() <= box.height();
        bool clip = false;
        QStringList lines;
        if (!oneLine) {
            lines = captionLines(l, fe, text.width());
            caption = lines.join(QLatin1Char('\n'));
            // Half a twip of tolerance keeps rounding noise from clipping a text that fits. Width
            // is judged against the padded area, but the clip set below is the whole box, so a
            // slight overhang may still show in the padding.
            clip = widestLine(fe, lines) > text.width() + 0.5
                   || linesHeight(fe.metrics, int(lines.size())) > box.height() + 0.5;
        }
        // A PDF is written from glyphs kept per line of text, placed where
        // drawText places them: a report's texts recur page after page and
        // would be shaped again for each.
        if (!clip && !turned && !fe.font.underline() && p.paintEngine()->type() == QPaintEngine::Pdf) {
            // Needed even when the glyphs go to the batch, since drawShaped takes their colour
            // from the painter's pen.
            if (p.pen().color() != l.foreColor || p.pen().style() != Qt::SolidLine)
                p.setPen(l.foreColor);
            if (oneLine)
                drawShaped(p, fe, &caption, 1, text, flags, batch);
            else
                drawShaped(p, fe, lines.constData(), lines.size(), text, flags, batch);
        } else {
            // Only a transform or a clip has to be undone. Font and pen may stay changed, because
            // what is painted next sets those it uses.
            const bool save = turned || clip;
            if (save) {
                p.save();
                if (turned) {
                    p.translate(r.center());
                    // Angles are tenths of a degree counted anticlockwise, while QPainter turns
                    // clockwise for a positive value: 900 becomes -90 and the text reads upwards.
                    p.rotate(-l.angle / 10.0);
                }
                // Intersecting keeps the slice clip that paintPage sets for a cut band; replacing
                // it would let the label show outside its slice.
                if (clip)
                    p.setClipRect(box, Qt::IntersectClip);
            }
            if (p.font() != fe.font)
                p.setFont(fe.font);
            if (p.pen().color() != l.foreColor || p.pen().style() != Qt::SolidLine)
                p.setPen(l.foreColor);
            // No wrapping flag is given: the lines break where the caption now holds line ends, as
            // captionLines put them, so drawing cannot break a text otherwise than it was
            // measured.
            p.drawText(text, flags, caption);
            if (save)
                p.restore();
        }
    }
    drawBorder(p, l.borderTop, r.topLeft(), r.topRight(), batch);
    drawBorder(p, l.borderBottom, r.bottomLeft(), r.bottomRight(), batch);
    drawBorder(p, l.borderLeft, r.topLeft(), r.bottomLeft(), batch);
    drawBorder(p, l.borderRight, r.topRight(), r.bottomRight(), batch);
}

void paintLine(QPainter &p, const Line &l, PageBatch *later)
{
    if (later) {
        later->addRule(l);
        return;
    }
    p.setPen(rulePen(l));
    p.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
}

void paintImage(QPainter &p, const Image &i)
{
    if (i.picture.isNull() || i.width <= 0 || i.height <= 0)
        return;
    // Fitted into the frame with its proportions kept, then centred: a picture of 400 x 200 pixels
    // in a frame of 3000 x 3000 twips becomes 3000 x 1500, with 750 left above and below.
    QSizeF s = QSizeF(i.picture.size()).scaled(QSizeF(i.width, i.height), Qt::KeepAspectRatio);
    const QRectF target(i.left + (i.width - s.width()) / 2, i.top + (i.height - s.height()) / 2, s.width(),
                        s.height());
    p.drawImage(target, i.picture);
}

void paintRectangle(QPainter &p, const Rectangle &r)
{
    const QRectF box(r.left, r.top, r.width, r.height);
    if (r.opaque)
        p.fillRect(box, r.backColor);
    // Style 0 means no outline here, though penStyle would make it solid; the fill above is drawn
    // all the same.
    if (r.lineStyle == 0)
        return;
    p.setPen(QPen(r.color, kThinRule * std::max(1, r.thickness), penStyle(r.lineStyle)));
    // drawRect also fills with the painter's current brush, so it is cleared to keep a rectangle
    // that is not opaque hollow.
    p.setBrush(Qt::NoBrush);
    if (r.cornerRadius > 0)
        p.drawRoundedRect(box, r.cornerRadius, r.cornerRadius);
    else
        p.drawRect(box);
}

void paintBarcode(QPainter &p, const Barcode &b)
{
    if (b.width <= 0 || b.height <= 0)
        return;
    const QVector<int> modules = code128Modules(b.caption);
    int total = 20; // quiet zones of ten modules
    for (int m : modules)
        total += m;
    // The modules share the control's width, so a longer caption gives thinner bars. The caption
    // "A" makes four symbols of 11, 11, 11 and 13 modules, 66 with the quiet zones; in a width of
    // 1320 twips a module is 20.
    const qreal unit = b.width / total;
    qreal textHeight = 0;
    QFont f;
    if (b.showCaption) {
        f = fontFor(b.fontName, b.fontSize, false, false, false).font;
        // The caption takes its line height but at most half the control, so a low barcode keeps
        // bars to scan.
        textHeight = std::min<qreal>(QFontMetricsF(f).height(), b.height / 2);
    }
    const qreal barHeight = b.height - textHeight;
    qreal x = b.left + 10 * unit;
    for (int i = 0; i < modules.size(); ++i) {
        const qreal w = modules.at(i) * unit;
        // Entries alternate between bar and space, beginning with a bar. This holds across symbols
        // because those before the stop have six widths each; the stop has seven, and so ends on a
        // bar.
        if (i % 2 == 0)
            p.fillRect(QRectF(x, b.top, w, barHeight), Qt::black);
        x += w;
    }
    if (b.showCaption) {
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRectF(b.left, b.top + barHeight, b.width, textHeight), Qt::AlignHCenter | Qt::AlignTop,
                   b.caption);
    }
}

void paintControl(QPainter &p, const Control &c, PageBatch *batch = nullptr)
{
    // The casts below are unchecked, so type() has to agree with the control's real class. Without
    // a batch the control is drawn at once.
    switch (c.type()) {
    case ControlType::Label:
        paintLabel(p, static_cast<const Label &>(c), batch);
        break;
    case ControlType::Line:
        paintLine(p, static_cast<const Line &>(c), batch);
        break;
    case ControlType::Image:
    case ControlType::Rectangle:
    case ControlType::Barcode:
        // They may cover what was drawn before them.
        if (batch)
            batch->flush(p);
        if (c.type() == ControlType::Image)
            paintImage(p, static_cast<const Image &>(c));
        else if (c.type() == ControlType::Rectangle)
            paintRectangle(p, static_cast<const Rectangle &>(c));
        else
            paintBarcode(p, static_cast<const Barcode &>(c));
        break;
    }
}

// Code 128 symbols 0..106 as bar/space widths.
const char *const kCode128[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

} // namespace

float captionHeight(const Label &l)
{
    // No room is left between the paddings, or there is nothing to print, so captionLines is not
    // asked to break a text into no width.
    if (l.caption.isEmpty() || l.width <= 2 * l.padding)
        return 0;
    Label wrapping = l;
    // The copy is made to wrap whatever the label itself says, so the result is the height the
    // caption would need if it could wrap in its width. The label's vertical margin is not
    // included.
    wrapping.wordWrap = true;
    const FontEntry &fe = fontOf(l);
    return float(linesHeight(fe.metrics, int(captionLines(wrapping, fe, l.width - 2 * l.padding).size())));
}

float drawnFontSize(const Label &l)
{
    // The same choice of size as in paintLabel; change the two together, or the size told here is
    // no longer the one drawn.
    return l.wordWrap && l.angle == 0 ? l.fontSize : fittedFontSize(l);
}

std::runtime_error writeError(const QString &path)
{
    return failure(QStringLiteral("Không ghi được tệp %1.").arg(QDir::toNativeSeparators(path)));
}

// Encodes the text in code set B and returns bar and space widths in modules. For "A" the symbols
// are 104 (start), 33, the check 34 and 106 (stop).
QVector<int> code128Modules(const QString &text)
{
    QVector<int> values{104}; // start B
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        // Set B takes printable ASCII from this table, a character's value being its code less 32.
        // Anything else becomes a question mark, value 31, which also keeps the index into
        // kCode128 within range.
        values.append(u >= 32 && u <= 126 ? int(u) - 32 : int('?') - 32);
    }
    // The start symbol counts once and each character by its position from 1. For "AB": 104 + 1 x
    // 33 + 2 x 34 = 205, and 205 modulo 103 gives the check symbol 102.
    int check = 104;
    for (int i = 1; i < values.size(); ++i)
        check += i * values.at(i);
    values.append(check % 103);
    values.append(106);
    QVector<int> out;
    for (int v : values)
        for (const char *c = kCode128[v]; *c; ++c)
            out.append(*c - '0');
    return out;
}

void ensureReportFonts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The font database needs a running QGuiApplication, so the first page must not be painted
        // before there is one.
        const QStringList have = QFontDatabase::families();
        const QStringList need{QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif"),
                               QStringLiteral("DejaVu Sans")};
        bool missing = false;
        for (const QString &f : need)
            missing = missing || !have.contains(f, Qt::CaseInsensitive);
        // One missing family is enough to load the whole folder, in name order; when the three are
        // installed, the folder is not read.
        if (missing) {
            const QDir dir(paths::programFile(QStringLiteral("fonts")));
            const QStringList files =
                dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
            for (const QString &file : files)
                QFontDatabase::addApplicationFont(dir.filePath(file));
        }
        // Qt turns to a substitute when the named family is not installed, so a machine with the
        // real Arial prints with that. cssFamily names the same pairs for HTML and should follow a
        // change here.
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    });
}

QPageLayout pageLayoutOf(const Page &page, bool exact)
{
    // QPageSize is given the upright sheet and the turn goes into the orientation, so the shorter
    // side becomes the width. At 20 twips to a point, a page of 16838 x 11906 is a sheet of 595.3
    // x 841.9 points, landscape. Without `exact`, Qt may take a standard size close to it.
    const qreal w = std::min(page.width, page.height) / 20.0;
    const qreal h = std::max(page.width, page.height) / 20.0;
    return QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Point, QString(),
                                 exact ? QPageSize::ExactMatch : QPageSize::FuzzyMatch),
                       page.width > page.height ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

void paintPage(QPainter &painter, const Page &page)
{
    PageBatch batch;
    paintPage(painter, page, batch);
}

// Expects a painter scaled so that one unit is a twip, with its origin at the paper's corner. Cut
// bands paint at once and whole bands partly at the end, so what the batch still holds then lies
// over the cut bands of the page.
void paintPage(QPainter &painter, const Page &page, PageBatch &batch)
{
    ensureReportFonts();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PlacedBand &b : page.bands) {
        // Cut bands show only their slice; whole bands may reach into the margins.
        const bool cut = b.sliceTop > 0 || b.height < b.content->height;
        // A saved state costs the PDF writer a graphics state per band: whole
        // bands only move the origin and put it back (each control sets the
        // pen, brush and font it draws with).
        const QTransform origin = painter.worldTransform();
        // A band 5000 high whose first 3000 stand on this page is cut by its height; its rest on
        // the next page, with a sliceTop of 3000, is cut by that.
        if (cut) {
            painter.save();
            // The closing rule on the foot of a band's last slice draws whole.
            const qreal below = b.sliceTop + b.height >= b.content->height - 0.01 ? 60 : 0;
            painter.setClipRect(QRectF(0, b.y, page.width, b.height + below), Qt::IntersectClip);
        }
        // The origin goes to the top of the band's content, not of its slice. A slice from 3000
        // placed at y 720 puts it at -2280, so a control with top 3100 lands at 820.
        painter.translate(b.x, b.y - b.sliceTop);
        // What lies wholly outside the slice is not drawn at all, so its
        // text does not sit hidden in the file (search, copy, pdftotext).
        if (cut) {
            for (int i : b.content->near(b.sliceTop, b.sliceTop + b.height)) {
                const Control &c = *b.content->controls[size_t(i)];
                // No batch is passed: by the time it is drawn at the page's end the slice's clip
                // is gone, and borders or text would run past the cut.
                if (showsIn(c, b))
                    paintControl(painter, c);
            }
        } else {
            // The same offset as the translation above; flush depends on the two being equal.
            batch.setOrigin(QPointF(b.x, b.y - b.sliceTop));
            for (const auto &c : b.content->controls)
                paintControl(painter, *c, &batch);
        }
        if (cut)
            painter.restore();
        else
            painter.setWorldTransform(origin);
    }
    // The painter is back at the page's origin here, as the batch's page units need. The batch
    // comes out empty, ready for the next page.
    batch.draw(painter);
}

namespace {

// Qt's PDF writer compresses each page through two buffers of 10 MB, taken
// and given back for every page; glibc's heap would hand them back to the
// system at once and fault them in again on the next page. The heap keeps
// them instead, as it keeps any other block it will be asked for again.
void keepPageBuffers()
{
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        // With the limit at 32 MB, the 10 MB buffers come from the heap instead of a mapping of
        // their own, and up to 64 MB of free memory at its top is kept. Both settings hold for the
        // whole process from then on, not just for PDF writing.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
#endif
}

} // namespace

// The writer is built on the file's device, so m_file has to be declared before m_writer: members
// are built in that order and destroyed in reverse. Nothing is painted yet, as the paper is known
// only with the first page.
PdfSink::PdfSink(const QString &path, const QString &title)
    : m_path(path), m_file(std::make_unique<filewrite::Writer>(path)), m_writer(std::make_unique<QPdfWriter>(m_file->device())),
      m_batch(std::make_unique<PageBatch>())
{
    keepPageBuffers();
    m_writer->setCreator(QStringLiteral("Cadmostel"));
    m_writer->setTitle(title);
    m_writer->setResolution(1440);
}

PdfSink::~PdfSink()
{
    // Still active when an exception or an early return skipped finish. The painter must end
    // before the writer it paints on is destroyed; the file's own finish is not called here.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

std::runtime_error PdfSink::writeFailure()
{
    // The file's device knows why when the disk refused a write.
    const filewrite::Written w = m_file->ready();
    // When the file itself reports no error, the failure came from elsewhere in the writing, and
    // the general message with the path is used.
    return w ? writeError(m_path) : failure(w.error);
}

void PdfSink::pageDone(Page &&page)
{
    const QPageLayout layout = pageLayoutOf(page, true);
    if (!m_painter) {
        // The layout has to be set before begin, which opens the first page with it. That is why
        // newPage is called from the second page on.
        m_writer->setPageLayout(layout);
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get()))
            throw writeFailure();
    } else {
        // A changed layout applies to the page opened next, so it is set before newPage. Upright
        // and turned pages can follow each other in one document this way.
        if (!(m_writer->pageLayout() == layout))
            m_writer->setPageLayout(layout);
        m_writer->newPage();
    }
    // The writer's units are twips already (1440 dpi); keep the exact paper scale.
    const qreal sx = m_writer->width() / qreal(page.width);
    // The scale must be undone after each page, or the factors would multiply from page to page.
    // One factor serves both directions, so the proportions hold.
    m_painter->save();
    m_painter->scale(sx, sx);
    paintPage(*m_painter, page, *m_batch);
    m_painter->restore();
    ++m_pages;
}

int PdfSink::finish()
{
    // No page ever came. Beginning and ending a painter still gives a valid PDF with one blank
    // page, while the count returned is 0.
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get()))
            throw writeFailure();
    }
    // Ending the painter writes the closing part of the PDF, so it must come before the file is
    // finished; a file finished first would lack it.
    if (!m_painter->end())
        throw writeFailure();
    if (const filewrite::Written w = m_file->finish(); !w)
        throw failure(w.error);
    return m_pages;
}

void exportPdf(const QVector<Page> &pages, const QString &path, const QString &title)
{
    PdfSink sink(path, title);
    for (const Page &p : pages) {
        // pageDone takes its page as an rvalue, which a const list cannot give. The bands hold
        // their content by shared pointer, so the controls themselves are not copied.
        Page copy = p;
        sink.pageDone(std::move(copy));
    }
    sink.finish();
}

QStringList exportPng(const QVector<Page> &pages, const QString &path, int dpi)
{
    const QFileInfo fi(path);
    const auto pageFile = [&](int i) {
        // The first page keeps the name as given and the others are numbered from 2: list.png,
        // list_2.png, list_3.png. A name without a suffix gets the number alone.
        return i == 0 ? path
                      : fi.dir().filePath(fi.completeBaseName() + QStringLiteral("_%1").arg(i + 1)
                                          + (fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix()));
    };
    // The encoded pages wait in memory until the last is done, so a failure while drawing or
    // encoding leaves the files on disk untouched. Memory use grows with the number of pages.
    QVector<QPair<QString, QByteArray>> files;
    for (int i = 0; i < pages.size(); ++i) {
        const Page &page = pages.at(i);
        const QString file = pageFile(i);
        // Pixels per twip; the half added below rounds to the nearest pixel. At 96 dpi an A4 page
        // of 11906 x 16838 twips is 793.7 x 1122.5 pixels, so the image is 794 x 1123.
        const qreal scale = dpi / 1440.0;
        QImage img(int(page.width * scale + 0.5), int(page.height * scale + 0.5), QImage::Format_RGB32);
        img.fill(Qt::white);
        // PNG stores its resolution per metre: 96 dpi is 3779.5, rounded to 3780. Without it,
        // programs would open or print the page at some other size than the paper's.
        const int dpm = int(dpi / 0.0254 + 0.5);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        {
            // The painter lives in a block of its own, so it has ended before the image is saved.
            QPainter p(&img);
            p.scale(scale, scale);
            paintPage(p, page);
        }
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        if (!img.save(&png, "PNG"))
            throw writeError(file);
        files.append({file, png.data()});
    }
    // The pages of one report are replaced together or not at all: never new
    // pages beside old ones of another printing, a longer one's last pages too.
    QStringList older;
    // Numbering goes on after the last new page and stops at the first gap. With three new pages
    // over five old ones, the files ending in _4 and _5 are listed; a _7 without a _6 before it
    // would stay.
    for (int i = int(pages.size()); QFileInfo::exists(pageFile(i)); ++i)
        older << pageFile(i);
    if (const filewrite::Written w = filewrite::writeFiles(files, filewrite::Access::Keep, older); !w)
        throw failure(w.error);
    QStringList written;
    for (const auto &f : std::as_const(files))
        written << f.first;
    return written;
}

namespace {

QString px(float twips)
{
    // A CSS pixel is 1/96 inch, so 15 twips: an A4 width of 11906 gives 793.73px. QString::number
    // writes a decimal point in any locale, as CSS requires.
    return QString::number(twips / 15.0, 'f', 2) + QStringLiteral("px");
}

QString cssFamily(const QString &name)
{
    if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Arial,'Liberation Sans',sans-serif");
    if (name.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("'Times New Roman','Liberation Serif',serif");
    if (name.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Tahoma,'DejaVu Sans',sans-serif");
    // The name goes into a quoted string inside a style attribute, itself in double quotes. Quotes
    // and semicolons left in it would end one of them early and spoil the styles after it.
    QString n = name;
    n.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char(';'));
    return QLatin1Char('\'') + n + QStringLiteral("',sans-serif");
}

QString cssBorder(int style)
{
    switch (style) {
    case BorderNone:
        return QStringLiteral("none");
    case BorderDash:
        return QStringLiteral("1px dashed #000");
    // CSS has no dash-dot borders, so these fall back to dotted.
    case BorderDot:
    case BorderDashDot:
    case BorderDashDotDot:
        return QStringLiteral("1px dotted #000");
    case BorderDouble:
        return QStringLiteral("3px double #000");
    default:
        return style >= BorderThick ? QStringLiteral("3px solid #000") : QStringLiteral("1px solid #000");
    }
}

QString dataUri(const QImage &img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The text starts with a space because it is set directly behind another attribute. The patterns
// are in pixels, and styles 4 and 5 share one.
QString dashArray(int style)
{
    switch (style) {
    case 2:
        return QStringLiteral(" stroke-dasharray=\"6 3\"");
    case 3:
        return QStringLiteral(" stroke-dasharray=\"1 2\"");
    case 4:
    case 5:
        return QStringLiteral(" stroke-dasharray=\"6 2 1 2\"");
    default:
        return {};
    }
}

void htmlLabel(QTextStream &out, const Label &l)
{
    // The size is the label's own as the layout left it; the shrinking that paintLabel falls back
    // on is not done here. Text still too big is cut by the class's hidden overflow.
    QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;font-family:%5;font-size:%6pt;")
                        .arg(px(l.left), px(l.top), px(l.width), px(l.height), cssFamily(l.fontName))
                        .arg(l.fontSize);
    if (l.bold)
        style += QStringLiteral("font-weight:bold;");
    if (l.italic)
        style += QStringLiteral("font-style:italic;");
    if (l.underline)
        style += QStringLiteral("text-decoration:underline;");
    // The label's class is a flex column, so justify-content places the text vertically. Both
    // white-space values keep the caption's own line ends and spaces.
    style += QStringLiteral("text-align:%1;justify-content:%2;white-space:%3;color:%4;")
                 .arg(l.alignment == AlignRight ? QStringLiteral("right")
                      : l.alignment == AlignCenter ? QStringLiteral("center")
                                                   : QStringLiteral("left"),
                      l.verticalAlignment == AlignMiddle ? QStringLiteral("center")
                      : l.verticalAlignment == AlignBottom ? QStringLiteral("flex-end")
                                                           : QStringLiteral("flex-start"),
                      l.wordWrap ? QStringLiteral("pre-wrap") : QStringLiteral("pre"), l.foreColor.name());
    if (l.opaque)
        style += QStringLiteral("background:%1;").arg(l.backColor.name());
    // The class sizes a label with its padding and borders inside, so this moves the text without
    // making the box higher.
    if (l.margin > 0 && l.angle == 0)
        style += QStringLiteral("padding-top:%1;padding-bottom:%1;").arg(px(l.margin));
    const int sides[4] = {l.borderLeft, l.borderRight, l.borderTop, l.borderBottom};
    const char *names[4] = {"left", "right", "top", "bottom"};
    for (int i = 0; i < 4; ++i)
        if (sides[i] != BorderNone)
            style += QStringLiteral("border-%1:%2;").arg(QLatin1String(names[i]), cssBorder(sides[i]));
    // Vertical writing reads downwards, which is what 2700 asks for; 900 reads upwards and is that
    // turned half round. Other angles come out upright.
    if (l.angle == 900)
        style += QStringLiteral("writing-mode:vertical-rl;transform:rotate(180deg);");
    else if (l.angle == 2700)
        style += QStringLiteral("writing-mode:vertical-rl;");
    out << "<div class=\"l\" style=\"" << style << "\">" << l.caption.toHtmlEscaped() << "</div>\n";
}

void htmlBand(QTextStream &out, const PlacedBand &b, QHash<qint64, QString> &images)
{
    // Two nested boxes do what clip and translation do in paintPage: the outer one is the slice
    // and hides what sticks out, the inner one carries the content moved up. A slice from 1500 at
    // y 720 gives tops of 48px and -100px.
    out << "<div class=\"b\" style=\"top:" << px(b.y) << ";height:" << px(b.height) << "\">"
        << "<div class=\"o\" style=\"left:" << px(b.x) << ";top:" << px(-b.sliceTop) << "\">\n";
    // Lines and rectangles are collected here and written after the loop as one drawing per band,
    // instead of an svg element for each.
    QString svg;
    for (const auto &c : b.content->controls) {
        switch (c->type()) {
        case ControlType::Label:
            htmlLabel(out, static_cast<const Label &>(*c));
            break;
        case ControlType::Line: {
            const auto &l = static_cast<const Line &>(*c);
            svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"%7/>")
                       .arg(l.x1 / 15.0).arg(l.y1 / 15.0).arg(l.x2 / 15.0).arg(l.y2 / 15.0)
                       .arg(l.color.name()).arg(std::max(1, l.thickness)).arg(dashArray(l.lineStyle));
            break;
        }
        case ControlType::Rectangle: {
            const auto &r = static_cast<const Rectangle &>(*c);
            // arg fills the lowest marker still left, so the values must follow the markers'
            // numbers, not their places: the corner radius is %9 and comes last, though rx stands
            // before fill.
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%9\" fill=\"%5\" stroke=\"%6\" stroke-width=\"%7\"%8/>")
                       .arg(r.left / 15.0).arg(r.top / 15.0).arg(r.width / 15.0).arg(r.height / 15.0)
                       .arg(r.opaque ? r.backColor.name() : QStringLiteral("none"))
                       .arg(r.lineStyle == 0 ? QStringLiteral("none") : r.color.name())
                       .arg(std::max(1, r.thickness)).arg(dashArray(r.lineStyle)).arg(r.cornerRadius / 15.0);
            break;
        }
        case ControlType::Image: {
            const auto &i = static_cast<const Image &>(*c);
            if (i.picture.isNull())
                break;
            // Copies of one picture share its cache key, so a logo repeated on many pages is
            // encoded once. An empty string marks one not encoded yet. The data itself is still
            // written at each place it is shown.
            QString &uri = images[i.picture.cacheKey()];
            if (uri.isEmpty())
                uri = dataUri(i.picture);
            out << "<img style=\"left:" << px(i.left) << ";top:" << px(i.top) << ";width:" << px(i.width)
                << ";height:" << px(i.height) << "\" src=\"" << uri << "\" alt=\"\">\n";
            break;
        }
        case ControlType::Barcode: {
            const auto &bc = static_cast<const Barcode &>(*c);
            if (bc.width <= 0 || bc.height <= 0)
                break;
            // Drawn at twice the page's pixel size so the bars stay sharp.
            QImage img(std::max(1, int(bc.width / 7.5)), std::max(1, int(bc.height / 7.5)), QImage::Format_RGB32);
            img.fill(Qt::white);
            {
                QPainter p(&img);
                // One pixel stands for 7.5 twips: a barcode 2880 twips wide is drawn 384 pixels
                // wide and shown at 192px.
                p.scale(1 / 7.5, 1 / 7.5);
                Barcode at = bc;
                // paintBarcode draws at the control's own left and top, while this image covers
                // the barcode alone, so a copy is moved to the corner.
                at.left = at.top = 0;
                paintBarcode(p, at);
            }
            out << "<img style=\"left:" << px(bc.left) << ";top:" << px(bc.top) << ";width:" << px(bc.width)
                << ";height:" << px(bc.height) << "\" src=\"" << dataUri(img) << "\" alt=\""
                << bc.caption.toHtmlEscaped() << "\">\n";
            break;
        }
        }
    }
    // The svg element's size of 1 x 1 does not cut the shapes, as the style sheet leaves its
    // overflow visible.
    if (!svg.isEmpty())
        out << "<svg width=\"1\" height=\"1\">" << svg << "</svg>\n";
    out << "</div></div>\n";
}

} // namespace

void exportHtml(const QVector<Page> &pages, const QString &path, const QString &title)
{
    filewrite::Writer file(path);
    QTextStream out(file.device());
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << title.toHtmlEscaped() << "</title>\n"
        << "<style>body{background:#888;margin:0;padding:12px}"
           ".p{position:relative;overflow:hidden;background:#fff;margin:0 auto 12px;page-break-after:always}"
           ".b{position:absolute;left:0;right:0;overflow:hidden}.o{position:absolute}"
           ".l{position:absolute;box-sizing:border-box;overflow:hidden;display:flex;flex-direction:column;padding:0 2px}"
           "img{position:absolute;object-fit:contain}svg{position:absolute;left:0;top:0;overflow:visible}"
           "@media print{body{background:none;padding:0}.p{margin:0}}</style>\n</head><body>\n";
    // Shared by the whole document, so that a picture in a heading repeated on later pages is
    // found again.
    QHash<qint64, QString> images;
    for (const Page &page : pages) {
        out << "<div class=\"p\" style=\"width:" << px(page.width) << ";height:" << px(page.height) << "\">\n";
        for (const PlacedBand &b : page.bands)
            htmlBand(out, b, images);
        out << "</div>\n";
    }
    out << "</body></html>\n";
    // Text still in the stream's buffer has not met the disk yet; without the flush, a failure
    // writing it would slip past the status test below.
    out.flush();
    // A write the disk took only in part fails the device and the stream, so
    // the old file is never replaced by a page cut short.
    if (out.status() != QTextStream::Ok) {
        const filewrite::Written w = file.ready();
        throw w ? writeError(path) : failure(w.error);
    }
    if (const filewrite::Written w = file.finish(); !w)
        throw failure(w.error);
}

void exportByExtension(const QVector<Page> &pages, const QString &path, const QString &title)
{
    // The case of the suffix does not matter, and a name without one ends in the error below with
    // an empty type. For PNG the list of files written is dropped here; call exportPng directly to
    // have it.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("pdf"))
        exportPdf(pages, path, title);
    else if (ext == QLatin1String("png"))
        exportPng(pages, path);
    else if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        exportHtml(pages, path, title);
    else if (ext == QLatin1String("xlsx") || ext == QLatin1String("xls"))
        exportXlsx(pages, path);
    else
        throw failure(QStringLiteral("Không xuất được báo cáo ra tệp kiểu \"%1\".").arg(ext));
}

void printPages(const QVector<Page> &pages, QPrinter &printer)
{
    // Returns before the printer is begun, so an empty report does not send a blank sheet.
    if (pages.isEmpty())
        return;
    // Page coordinates count from the paper's edge, margins included. Without full-page mode Qt
    // would start at the printer's printable area and shift everything by its margins.
    printer.setFullPage(true);
    // Paper and orientation come from the first page and are set once, before begin, for the whole
    // job.
    printer.setPageLayout(pageLayoutOf(pages.first()));
    QPainter p;
    if (!p.begin(&printer))
        throw failure(QStringLiteral("Không in được báo cáo."));
    // Printer dots per twip: at 600 dpi the factor is 0.4167, and 1440 twips make 600 dots.
    const qreal scale = printer.resolution() / 1440.0;
    PageBatch batch;
    for (int i = 0; i < pages.size(); ++i) {
        // begin has already opened the first sheet; calling newPage for it too would put a blank
        // one in front.
        if (i > 0)
            printer.newPage();
        p.save();
        p.scale(scale, scale);
        paintPage(p, pages.at(i), batch);
        p.restore();
    }
    p.end();
}

} // namespace report
