#pragma once
#include <QSizeF>
#include <QString>
#include <QVector>

namespace report {

// Twips per millimetre of the report settings: 1440 / 25.39253 (not 25.4),
// in single precision, as every stored margin and custom size was measured with it.
inline const float kTwipsPerMm = float(1440.0 / 25.39253);

// Portrait size in twips of a paper code of the printing interface (9 = A4,
// 11906 x 16838); an unknown code gives A4.
QSizeF paperSizeTwips(int code);
// True when the code is one of the known paper sizes.
bool isKnownPaper(int code);
// The known paper sizes with their names, in code order; 255 (the custom
// size of the report row) is not among them.
struct PaperName {
    int code;
    QString name;
};
QVector<PaperName> knownPapers();

} // namespace report
