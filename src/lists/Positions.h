#pragma once
// Student positions (ChucvuSV): the position a student holds in a term is
// TongketHK.MaCVSV of the class's students, in a course section
// SinhvienLopHP.MaCVSV of the enrolled students. Reads are one query each;
// every save is one transaction with its log entry.
#include "shared/db/PersonIdentity.h"
#include "shared/grid/GridSave.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace positions {

// Where the positions are kept: a home class in a term, or a course section.
struct Place {
    QString maL;   // class code (home class)
    QString maHK;  // term code (home class)
    QString maLHP; // section code (course section)
    bool section() const { return !maLHP.isEmpty(); }
};

struct Item {
    QString code; // MaCVSV
    QString name; // ChucvuSV
};
// The catalogue in TT order.
QVector<Item> Catalogue();

struct Row {
    QString maSV, maso, holot, ten, ngaysinh;
    QString code; // "" for none
    QString name;
    persons::Identity person; // who the student is, as read
};
// A class's students of the shown statuses in class order with their
// position of the term; a section's enrolled students of every status in the
// section's order with their position (a code the catalogue lacks is kept,
// without a name).
QVector<Row> Load(const Place &place, const QList<int> &statuses);

// The save of a positions grid: its one field MaCVSV (a code, empty as
// Null) of the class's term rows or the section's enrolments, keyed by MaSV.
// A class student given a position gets his term row when he has none; the
// log entry goes with the rows. An empty term code is refused (DbError).
gridsave::Table saveTable(const Place &place, const QString &logWindow, const QString &logAction, const QString &logNote);
// The positions a class's students held in the term before (HockyTruoc),
// by lower-case student code; students who held none are left out.
QHash<QString, Item> PreviousPositions(const Place &place);

} // namespace positions
