#include "reports/BandFit.h"

#include "reports/TextFit.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Twips of text taller than its box that are let pass (float noise).
constexpr float kGrowSlack = 1;
// Controls this close to a line count as on it.
constexpr float kOnLine = 0.5f;
// A control starting this little above a growing row's foot (boxes drawn
// overlapping by a line's width) lies under the row and moves with what follows.
constexpr float kOverlap = 45;

// Space of height `by` put in at y: controls under y move down, those across
// it or ending on it grow, lines stretch.
void insertSpace(BandContent &b, float y, float by)
{
    const auto shift = [&](float &top, float &height, bool stretch) {
        if (top >= y - kOverlap && top + height > y + kOnLine)
            top += by;
        else if (top >= y - kOnLine)
            top += by;
        else if (stretch && top + height >= y - kOnLine)
            height += by;
    };
    for (auto &c : b.controls) {
        switch (c->type()) {
        case ControlType::Label: {
            auto &l = static_cast<Label &>(*c);
            shift(l.top, l.height, true);
            break;
        }
        case ControlType::Rectangle: {
            auto &r = static_cast<Rectangle &>(*c);
            shift(r.top, r.height, true);
            break;
        }
        case ControlType::Image: {
            auto &i = static_cast<Image &>(*c);
            shift(i.top, i.height, false);
            break;
        }
        case ControlType::Barcode: {
            auto &bc = static_cast<Barcode &>(*c);
            shift(bc.top, bc.height, false);
            break;
        }
        case ControlType::Line: {
            auto &l = static_cast<Line &>(*c);
            if (l.y1 >= y - kOnLine)
                l.y1 += by;
            if (l.y2 >= y - kOnLine)
                l.y2 += by;
            break;
        }
        }
    }
    b.marks.insertSpace(y, by);
}

QString excerpt(const QString &text)
{
    QString t = text.simplified();
    return t.size() > 40 ? t.left(39) + QChar(0x2026) : t;
}

} // namespace

QString controlName(const Control &c, int index)
{
    if (!c.name.isEmpty())
        return c.name;
    QString n = QStringLiteral("#%1").arg(index + 1);
    if (c.type() == ControlType::Label) {
        const QString caption = static_cast<const Label &>(c).caption;
        if (!caption.trimmed().isEmpty())
            n += QStringLiteral(" \"%1\"").arg(excerpt(caption));
    }
    return n;
}

QRectF textRect(const Label &l)
{
    const QRectF box(l.left, l.top, l.width, l.height);
    if (l.caption.isEmpty() || l.width <= 0 || l.height <= 0)
        return {};
    const FontEntry &fe = fontOf(l);
    const QStringList lines = captionLines(l, fe, lineRoom(l));
    const qreal w = widestLine(fe, lines);
    const qreal h = linesHeight(fe.metrics, int(lines.size()));
    if (l.angle != 0) {
        if (!quarterTurned(l))
            return box;
        return QRectF(box.center().x() - h / 2, box.center().y() - w / 2, h, w) & box;
    }
    qreal x = l.left + l.padding;
    if (l.alignment == AlignRight)
        x = l.left + l.width - l.padding - w;
    else if (l.alignment == AlignCenter)
        x = l.left + (l.width - w) / 2;
    qreal y = l.top;
    if (l.verticalAlignment == AlignMiddle)
        y = l.top + (l.height - h) / 2;
    else if (l.verticalAlignment == AlignBottom)
        y = l.top + l.height - h;
    // What does not fit is cut at the box when it is drawn.
    return QRectF(x, y, w, h) & box;
}

void fitText(BandContent &b)
{
    const auto note = [&](int i, const QString &what) { b.notes.push_back({i, what}); };
    struct Need {
        int index;
        float height; // the height its text needs
    };
    std::vector<Need> needs;
    const auto label = [&](int i) -> Label & { return static_cast<Label &>(*b.controls[size_t(i)]); };
    for (int i = 0; i < int(b.controls.size()); ++i) {
        if (b.controls[size_t(i)]->type() != ControlType::Label)
            continue;
        Label &l = label(i);
        if (!l.visible || l.caption.isEmpty() || l.width <= 0 || l.height <= 0)
            continue;
        const float room = lineRoom(l);
        if (room <= 0) {
            if (!l.caption.trimmed().isEmpty())
                note(i, QStringLiteral("no room for its text"));
            continue;
        }
        if (l.wordWrap && quarterTurned(l)) {
            // Text turned a quarter runs along the box's height: the box grows to its length.
            const FontEntry &fe = fontOf(l);
            const qreal length = widestLine(fe, l.caption.split(QLatin1Char('\n')));
            if (length > room + kGrowSlack)
                needs.push_back({i, float(l.height + (length - room))});
            if (linesHeight(fe.metrics, int(l.caption.count(QLatin1Char('\n')) + 1)) > stackRoom(l) + kGrowSlack)
                note(i, QStringLiteral("turned text thicker than its box"));
            continue;
        }
        if (!l.wordWrap || l.angle != 0) {
            const float original = l.fontSize;
            l.fontSize = fittedFontSize(l);
            const FontEntry &fe = fontOf(l);
            QStringList lines = l.caption.split(QLatin1Char('\n'));
            if (widestLine(fe, lines) > room) {
                note(i, QStringLiteral("cut to fit at %1 pt: \"%2\"").arg(l.fontSize).arg(excerpt(l.caption)));
                for (QString &line : lines)
                    line = fe.metrics.elidedText(line, Qt::ElideRight, room);
                l.caption = lines.join(QLatin1Char('\n'));
            }
            const float h = float(linesHeight(fe.metrics, int(lines.size())));
            if (h > stackRoom(l) + kGrowSlack) {
                if (l.angle == 0)
                    needs.push_back({i, h});
                else
                    note(i, QStringLiteral("turned text wider than its box at %1 pt (from %2)").arg(l.fontSize).arg(original));
            }
            continue;
        }
        l.fontSize = wordFittedFontSize(l);
        const FontEntry &fe = fontOf(l);
        // Most texts stand on one line of their box; only the others are broken into lines.
        qreal h = fe.metrics.height();
        if (l.caption.contains(QLatin1Char('\n')) || fe.advance(l.caption) > room)
            h = linesHeight(fe.metrics, int(captionLines(l, fe, room).size()));
        if (h > l.height + kGrowSlack)
            needs.push_back({i, float(h)});
    }

    // Rows grow from the top down; growing one moves everything under it by the
    // same amount, so the order of the bottoms holds. The band grows with its
    // lowest control: room the designer left under it takes the growth first.
    std::stable_sort(needs.begin(), needs.end(),
                     [&](const Need &a, const Need &c) { return label(a.index).bottom() < label(c.index).bottom(); });
    for (size_t k = 0; k < needs.size();) {
        const float y = label(needs[k].index).bottom();
        float by = 0;
        size_t j = k;
        for (; j < needs.size() && std::abs(label(needs[j].index).bottom() - y) <= kOnLine; ++j)
            by = std::max(by, needs[j].height - label(needs[j].index).height);
        if (by > 0)
            insertSpace(b, y, std::ceil(by));
        k = j;
    }
    if (!needs.empty())
        for (const auto &c : b.controls)
            if (c->visible)
                b.height = std::max(b.height, c->bottom());

    b.textRects.assign(b.controls.size(), QRectF());
    for (size_t i = 0; i < b.controls.size(); ++i)
        if (b.controls[i]->type() == ControlType::Label && b.controls[i]->visible)
            b.textRects[i] = textRect(static_cast<const Label &>(*b.controls[i]));
}

} // namespace report
