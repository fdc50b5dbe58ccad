#include "shared/controls/Color.h"

#include <QApplication>
#include <QPalette>

namespace controls {

namespace {
// The system colours the settings name, taken from the application palette.
QColor systemColor(int index)
{
    const QPalette pal = QApplication::palette();
    switch (index) {
    case 0x01: // desktop
    case 0x0C: // application workspace
        return pal.color(QPalette::Dark);
    case 0x05: // window
        return pal.color(QPalette::Base);
    case 0x06: // window frame
        return pal.color(QPalette::Shadow);
    case 0x08: // window text
        return pal.color(QPalette::Text);
    case 0x0D: // highlight
        return pal.color(QPalette::Highlight);
    case 0x0E: // highlight text
        return pal.color(QPalette::HighlightedText);
    case 0x10: // button shadow
        return pal.color(QPalette::Mid);
    case 0x11: // grey text
        return pal.color(QPalette::Disabled, QPalette::Text);
    case 0x12: // button text
        return pal.color(QPalette::ButtonText);
    case 0x14: // button highlight
        return pal.color(QPalette::Light);
    case 0x15: // dark shadow
        return pal.color(QPalette::Shadow);
    case 0x17: // tooltip text
        return pal.color(QPalette::ToolTipText);
    case 0x18: // tooltip back
        return pal.color(QPalette::ToolTipBase);
    case 0x0F: // button face
    default:
        return pal.color(QPalette::Button);
    }
}
} // namespace

QColor oleColor(quint32 value)
{
    if (value & 0x80000000u)
        return systemColor(int(value & 0xFFu));
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 toOle(const QColor &c)
{
    if (!c.isValid())
        return 0xFFFFFFFFu;
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

} // namespace controls
