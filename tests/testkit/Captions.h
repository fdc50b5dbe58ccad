#pragma once
// What a grid shows of its column captions at the widths it has.
#include <QStringList>

class bmSheet;

namespace testkit {

// The captions of the grid's shown columns that their heading cuts (shows
// with an ellipsis), each with the width it has and the width it needs.
QStringList cutCaptions(const bmSheet *grid);

} // namespace testkit
