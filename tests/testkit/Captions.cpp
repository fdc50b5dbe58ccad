/*
 * Measures each shown column's caption against the room the header's own style leaves for a label
 * at the present width, and lists the captions that come out shortened.
 */
#include "testkit/Captions.h"

#include "shared/controls/bmSheet.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

namespace testkit {

QStringList cutCaptions(const bmSheet *g)
{
    QStringList cut;
    const QHeaderView *h = g->horizontalHeader();
    // Grid columns count from 1 but model sections from 0, hence c - 1.
    for (int c = 1; c <= g->Cols(); ++c) {
        if (!g->ColVisible(c))
            continue;
        const QString caption = g->model()->headerData(c - 1, Qt::Horizontal, Qt::DisplayRole).toString();
        // The label's room as the heading paints it.
        QStyleOptionHeader opt;
        opt.initFrom(h);
        opt.rect = QRect(0, 0, g->ColWidth(c), 24);
        opt.text = caption;
        const QRect label = h->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, h);
        // The needed width is the text plus what the style keeps for itself: column 80, label 72,
        // text 90 gives 98.
        if (bmSheet::ElidedCaption(caption, opt.fontMetrics, label.width()) != caption)
            cut << QStringLiteral("%1 (%2, needs %3)")
                       .arg(caption)
                       .arg(g->ColWidth(c))
                       .arg(opt.fontMetrics.horizontalAdvance(caption) + g->ColWidth(c) - label.width());
    }
    return cut;
}

} // namespace testkit
