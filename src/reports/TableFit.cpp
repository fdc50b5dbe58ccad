#include "reports/TableFit.h"

namespace report {

float FitTable(std::initializer_list<Section *> sections, float tableWidth, float printWidth)
{
    const bool fits = tableWidth <= printWidth || tableWidth <= 0;
    const float factor = fits ? 1.0f : printWidth / tableWidth;
    const float shift = fits ? (printWidth - tableWidth) / 2 : 0.0f;
    for (Section *s : sections) {
        for (int i = 0; i < s->count(); ++i) {
            Control *c = s->at(i);
            if (c->type() == ControlType::Label) {
                auto *l = static_cast<Label *>(c);
                l->left = l->left * factor + shift;
                l->width *= factor;
                l->fontSize *= factor;
            } else if (c->type() == ControlType::Line) {
                auto *l = static_cast<Line *>(c);
                l->x1 = l->x1 * factor + shift;
                l->x2 = l->x2 * factor + shift;
            }
        }
    }
    return factor;
}

} // namespace report
