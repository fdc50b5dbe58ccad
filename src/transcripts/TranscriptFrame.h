#pragma once
// What every transcript designer shares besides its course table: the
// student's particulars under the title, the notes under a student's
// transcript, and the grade texts read from a row.
#include "reports/Report.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace transcripts {

using Row = QHash<QString, QVariant>; // columns by lower-case name

QString text(const QVariant &v);
// Shortest text of a number (3, 2.5, 120).
QString plainNumber(double v);
// An average as "0.00"; empty for Null.
QString averageText(const QVariant &v);

// The names the particulars look up, kept for one report: the students of a
// group share their class, intake and major, so each is read once, not once
// per student.
struct ParticularsCache {
    QHash<QString, QString> classes, intakes, degrees;
    QHash<QString, QPair<QString, QString>> majors; // major and specialisation by major code and MaCNG
    void clear()
    {
        classes.clear();
        intakes.clear();
        degrees.clear();
        majors.clear();
    }
};

struct Particulars {
    float x0 = 0, w1 = 0, w2 = 0, w3 = 0, w4 = 0, rowHeight = 0;
    QString numberKey = QStringLiteral("masv"); // the label of the student number
    ParticularsCache *cache = nullptr;
};
// What names a student's transcript on every page: the full name as the
// particulars print it, and the student number (the code when it has none).
QStringList studentIdentity(const Row &student, const QString &maSV);
// The five rows of particulars from y; returns the top of the fifth row.
float layoutParticulars(report::Report &r, const Particulars &p, const Row &student, const QString &maSV, float y);
// The notes and the 10-point legend from top, kept together; returns their foot.
float layoutNotes(report::Report &r, float top, float width);

} // namespace transcripts
