#pragma once
#include "catalogues/Common.h"
#include "shared/grid/GridSave.h"

#include <QPair>

// Home classes (table Lop) and the staff accounts that see them (RightsLop),
// as the class dialog adds and edits them. A class code is the six-character
// prefix of intake and major followed by a serial "01".."99", "00", or "TS"
// for the prefix's admission class.
namespace catalogues::lop {

inline const QString kTenlopTS = QStringLiteral("T.sinh");

struct Class {
    QString maL;
    QString ma_L;   // the institution's own class code
    QString tenlop;
    QString maGV;   // empty for no homeroom teacher
    QString gvcn;
    persons::Identity teacher{}; // the homeroom teacher as the dialog offered him
    bool tuyensinh = false;
    recordsave::Snapshot stored; // the columns the save writes, as loaded
};
// The stored class; empty code when there is none.
Class Load(const QString &maL);

// The code of a new class of the prefix: the first free serial from 01, then
// 00; prefix + "TS" for the admission class. "" when the prefix has no free
// serial (or already has its admission class).
QString TaoMaL(const QString &prefix, bool admission);
// The name of another class that has the name (for "T.sinh": the prefix's
// admission class), "" when none.
QString KiemtraTenlop(const QString &name, const QString &maL, bool adding, const QString &prefix);
// The name of another class that has the institution's code, "" when none.
QString KiemtraMaLop(const QString &ma_L, const QString &maL, bool adding);

// The save's checks (on the trimmed name and code); prefix is the major
// node's key when adding, the class code when editing.
Fault Check(const Class &c, bool adding, const QString &prefix);
// Writes the class (its code made now when adding), the changed account
// ticks (SaveTicks) and the log entry in one transaction; returns the class
// code. An existing class is written only while it is stored as loaded
// (c.stored) and its ticks as the dialog loaded them, else recordsave::Stale
// and nothing is written.
QString Save(const Class &c, bool adding, const QString &prefix, const QVector<gridsave::Row> &ticks);

} // namespace catalogues::lop
