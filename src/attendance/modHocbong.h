#pragma once
// The scholarship review of the students of home classes for one term or one
// school year: conduct, credits, the scholarship average from first
// registrations (recomputed and stored as the rows are read), the courses with
// a first-attempt grade or exam mark below 5, terms or years studied, awards
// and discipline, and the scholarship note. A class is read in a few queries.
#include "shared/db/PersonIdentity.h"
#include "shared/grid/GridSave.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace scholarship {

// A 3-character code is a term (TongketHK), a 2-character one a school year (TongketNH).
inline bool isYear(const QString &code) { return code.size() == 2; }

// Courses of a student with a first-attempt mark below 5: their number and
// "section-short name-mark" items joined by ", " in enrolment order.
struct LowMarks {
    int count = 0;
    QString list;
    void add(const QString &tenlop, const QString &viettat, float mark);
};

struct Row {
    QString maSV, maso, holot, ten, ngaysinh, maHKdau;
    QVariant diemRL;   // conduct score of the term or year, Null when none
    QVariant dtbhb;    // scholarship average as stored after the recomputation
    QString ghichu;    // scholarship note
    float tcDangky = 0, tcMoi = 0;
    LowMarks lowGrades, lowExams;
    QString soKy;      // terms (years) studied; empty without a first term
    QString khenthuong, kyluat;
    persons::Identity person; // who the student is, as read
};

// The shown students of one class in class order for the term or year. Their
// scholarship averages are recomputed from the stored grades and written
// (one transaction) before the rows are returned.
QVector<Row> loadClass(const QString &maL, const QString &code);
// The same for several classes read together, one list per class in the
// order given; every class's averages are stored in one transaction.
QVector<QVector<Row>> loadClasses(const QStringList &classes, const QString &code);

// Classification text of a scholarship average on the institution's scale.
QString classify(const QVariant &dtbhb);

// The save of the scholarship notes (GhichuHB, empty as Null) of the term or
// year, keyed by MaSV: a note creates the summary row it belongs to. The
// saving right is read again inside the save; the log entry goes with the rows.
gridsave::Table notesTable(const QString &code, const QString &window, const QString &action, const QString &subject);

} // namespace scholarship
