#include "reports/LayoutAudit.h"

#include "reports/BandFit.h"

#include <QHash>
#include <algorithm>

namespace report {

namespace {

// Twips of float noise let pass at the printable area's edges.
constexpr qreal kEdge = 2;
// Texts overlapping by less than this each way only touch (ascenders and descenders of next rows).
constexpr qreal kTouch = 20;

struct Ink {
    QRectF rect;
    const PlacedBand *band;
    const Control *control;
    int index;
};

QString kindText(LayoutFault::Kind k)
{
    switch (k) {
    case LayoutFault::TextCut: return QStringLiteral("text does not fit");
    case LayoutFault::OutsidePrintable: return QStringLiteral("outside the printable area");
    case LayoutFault::Overlap: return QStringLiteral("over another text");
    }
    return {};
}

// The lines and fills a control draws (band twips); a label draws them only on its bordered sides.
QRectF strokes(const Control &c)
{
    if (c.type() != ControlType::Label)
        return controlRect(c);
    const auto &l = static_cast<const Label &>(c);
    if (l.opaque)
        return controlRect(c);
    qreal x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool any = false;
    const auto add = [&](qreal ax, qreal ay, qreal bx, qreal by) {
        x0 = any ? std::min(x0, std::min(ax, bx)) : std::min(ax, bx);
        x1 = any ? std::max(x1, std::max(ax, bx)) : std::max(ax, bx);
        y0 = any ? std::min(y0, std::min(ay, by)) : std::min(ay, by);
        y1 = any ? std::max(y1, std::max(ay, by)) : std::max(ay, by);
        any = true;
    };
    const qreal r = l.left + l.width, b = l.top + l.height;
    if (l.borderTop != BorderNone)
        add(l.left, l.top, r, l.top);
    if (l.borderBottom != BorderNone)
        add(l.left, b, r, b);
    if (l.borderLeft != BorderNone)
        add(l.left, l.top, l.left, b);
    if (l.borderRight != BorderNone)
        add(r, l.top, r, b);
    return any ? QRectF(QPointF(x0, y0), QPointF(x1, y1)) : QRectF();
}

bool inside(const QRectF &r, const QRectF &area)
{
    return r.left() >= area.left() - kEdge && r.right() <= area.right() + kEdge && r.top() >= area.top() - kEdge
           && r.bottom() <= area.bottom() + kEdge;
}

} // namespace

void auditPage(const Page &page, const QRectF &printable, std::vector<LayoutFault> &faults)
{
    const auto fault = [&](LayoutFault::Kind kind, const PlacedBand &b, const QString &control, const QString &detail) {
        LayoutFault f;
        f.kind = kind;
        f.page = page.number;
        f.band = b.section;
        f.control = control;
        f.detail = detail;
        faults.push_back(std::move(f));
    };
    QVector<Ink> texts;
    for (const PlacedBand &b : page.bands) {
        const BandContent &content = *b.content;
        const QPointF at(b.x, b.y - b.sliceTop);
        // A whole band draws every control, wherever it lies; a cut one only
        // what its slice shows (the renderer clips it there).
        const bool cut = b.sliceTop > 0 || b.height < content.height;
        const qreal sliceTop = cut ? b.sliceTop : -1e9, sliceBottom = cut ? b.sliceTop + b.height : 1e9;
        std::vector<int> shownHere;
        if (cut)
            shownHere = content.near(sliceTop, sliceBottom);
        const size_t count = cut ? shownHere.size() : content.controls.size();
        for (size_t k = 0; k < count; ++k) {
            const size_t i = cut ? size_t(shownHere[k]) : k;
            const Control &c = *content.controls[i];
            if (cut && !showsIn(c, sliceTop, sliceBottom))
                continue;
            const QRectF text = i < content.textRects.size() ? content.textRects[i] : QRectF();
            const QString name = controlName(c, int(i));
            QRectF shown;
            if (!text.isNull()) {
                // Text half on this page and half on the next is cut; it is counted on the page it starts on.
                if (cut && text.top() < sliceBottom - kEdge && text.bottom() > sliceBottom + kEdge)
                    fault(LayoutFault::TextCut, b, name, QStringLiteral("cut by the page end"));
                const QRectF part = text & QRectF(text.left(), sliceTop, text.width(), sliceBottom - sliceTop);
                if (!part.isEmpty()) {
                    shown = part.translated(at);
                    texts.append({shown, &b, &c, int(i)});
                }
            }
            QRectF ink = strokes(c);
            if (!ink.isNull())
                ink = ink & QRectF(ink.left() - 1, sliceTop, ink.width() + 2, sliceBottom - sliceTop);
            ink = ink.isNull() ? QRectF() : ink.translated(at);
            const QRectF all = shown.isNull() ? ink : ink.isNull() ? shown : (shown | ink);
            if (!all.isNull() && !inside(all, printable))
                fault(LayoutFault::OutsidePrintable, b, name,
                      QStringLiteral("reaches %1, %2 – %3, %4 (twips; printable %5, %6 – %7, %8)")
                          .arg(all.left(), 0, 'f', 0).arg(all.top(), 0, 'f', 0)
                          .arg(all.right(), 0, 'f', 0).arg(all.bottom(), 0, 'f', 0)
                          .arg(printable.left(), 0, 'f', 0).arg(printable.top(), 0, 'f', 0)
                          .arg(printable.right(), 0, 'f', 0).arg(printable.bottom(), 0, 'f', 0));
        }
    }
    // Texts over each other: swept from the top, each against those that start above its foot.
    std::sort(texts.begin(), texts.end(), [](const Ink &a, const Ink &b) { return a.rect.top() < b.rect.top(); });
    for (int i = 0; i < texts.size(); ++i)
        for (int j = i + 1; j < texts.size() && texts.at(j).rect.top() < texts.at(i).rect.bottom() - kTouch; ++j) {
            const QRectF both = texts.at(i).rect & texts.at(j).rect;
            if (both.width() > kTouch && both.height() > kTouch)
                fault(LayoutFault::Overlap, *texts.at(i).band, controlName(*texts.at(i).control, texts.at(i).index),
                      QStringLiteral("over %1 (%2)").arg(controlName(*texts.at(j).control, texts.at(j).index),
                                                         texts.at(j).band->section));
        }
}

QStringList describeFaults(const std::vector<LayoutFault> &faults, const QString &reportCode)
{
    struct Line {
        const LayoutFault *first;
        int count;
        int lastPage;
    };
    QVector<Line> lines;
    QHash<QString, int> at;
    for (const LayoutFault &f : faults) {
        // A detail row repeats its fault on every row: one line, counted.
        QString control = f.control;
        const qsizetype quote = control.indexOf(QLatin1Char('"'));
        if (quote > 0)
            control = control.left(quote).trimmed();
        const QString key = QStringLiteral("%1|%2|%3").arg(int(f.kind)).arg(f.band, control);
        const auto it = at.constFind(key);
        if (it == at.constEnd()) {
            at.insert(key, int(lines.size()));
            lines.append({&f, 1, f.page});
        } else {
            Line &l = lines[it.value()];
            ++l.count;
            l.lastPage = f.page;
        }
    }
    QStringList out;
    for (const Line &l : std::as_const(lines)) {
        const LayoutFault &f = *l.first;
        QString text = QStringLiteral("%1 page %2, %3, %4: %5").arg(reportCode).arg(f.page).arg(f.band, f.control, kindText(f.kind));
        if (!f.detail.isEmpty())
            text += QStringLiteral(" (%1)").arg(f.detail);
        if (l.count > 1)
            text += QStringLiteral(" ×%1, to page %2").arg(l.count).arg(l.lastPage);
        out << text;
    }
    return out;
}

} // namespace report
