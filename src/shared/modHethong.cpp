#include "shared/modHethong.h"

namespace modHethong {

namespace {
// Maps printable ASCII onto printable Latin-1, so a scrambled password stays
// on one line of the INI file.
constexpr ushort kMask = 0x80;
} // namespace

QString ScrambleText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += QChar(ushort(c.unicode() ^ kMask));
    return out;
}

} // namespace modHethong
