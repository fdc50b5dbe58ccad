#include "vlxmsg/Colors.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace vlx {

QColor oleColor(quint32 value)
{
    if (!(value & 0x80000000u))
        return winColor(value);
    if ((value & 0x7FFFFF00u) != 0)
        return QColor();
    const QPalette pal = QGuiApplication::palette();
    switch (value & 0xFF) {
    case 0x01: return pal.color(QPalette::Window);          // desktop
    case 0x04: return pal.color(QPalette::Window);          // menu
    case 0x05: return pal.color(QPalette::Base);            // window background
    case 0x06: return pal.color(QPalette::Shadow);          // window frame
    case 0x07: return pal.color(QPalette::WindowText);      // menu text
    case 0x08: return pal.color(QPalette::Text);            // window text
    case 0x0D: return pal.color(QPalette::Highlight);
    case 0x0E: return pal.color(QPalette::HighlightedText);
    case 0x0F: return pal.color(QPalette::Button);          // button face
    case 0x10: return pal.color(QPalette::Dark);            // button shadow
    case 0x11: return pal.color(QPalette::Disabled, QPalette::Text); // grey text
    case 0x12: return pal.color(QPalette::ButtonText);
    case 0x14: return pal.color(QPalette::Light);           // 3-D highlight
    case 0x15: return pal.color(QPalette::Shadow);          // 3-D dark shadow
    case 0x16: return pal.color(QPalette::Midlight);        // 3-D light
    case 0x17: return pal.color(QPalette::ToolTipText);
    case 0x18: return pal.color(QPalette::ToolTipBase);
    default: return QColor();
    }
}

quint32 toWinColor(const QColor &c)
{
    if (!c.isValid())
        return 0;
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

int roundEven(double v)
{
    return int(std::nearbyint(v)); // the default rounding mode rounds halves to even
}

} // namespace vlx
