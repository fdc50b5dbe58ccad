#pragma once
// A bordered label placed in a section, the cell most layout tests build on.
#include "reports/Report.h"

#include <QString>

namespace reporttest {

inline report::Label *cell(report::Section &s, float left, float top, float width, float height, const QString &caption = {},
                           int border = report::BorderThin)
{
    report::Label *l = s.addLabel();
    l->left = left;
    l->top = top;
    l->width = width;
    l->height = height;
    l->caption = caption;
    l->borderLeft = l->borderRight = l->borderTop = l->borderBottom = border;
    return l;
}

} // namespace reporttest
