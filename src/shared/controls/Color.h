#pragma once
#include <QColor>

// Colours as the windows' saved settings and the Parts' tables write them:
// 0x00BBGGRR, or 0x800000nn for the current value of system colour nn.
namespace controls {

QColor oleColor(quint32 value);
// The 0x00BBGGRR form of a colour (an invalid colour gives 0xFFFFFFFF, "none").
quint32 toOle(const QColor &c);

} // namespace controls
