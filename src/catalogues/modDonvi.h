#pragma once
#include "catalogues/Common.h"
#include "shared/grid/GridSave.h"

#include <QPair>

// A unit of the units tree (table Donvi) with the staff accounts that see it
// (RightsDonvi), as the unit dialog adds and edits them.
namespace catalogues::donvi {

struct Unit {
    QString code;
    QString name;
    bool daotao = false;
    QString diachi;
    QString dienthoai;
    recordsave::Snapshot stored; // the columns the save writes, as loaded
};

bool MaDVDaCo(const QString &code);
// The stored unit; empty code when there is none.
Unit Load(const QString &code);
// The save's checks. The code is three letters or digits: a blank, an
// accented letter or any other sign is refused.
Fault Check(const Unit &u, bool adding);
// Writes the unit, the changed account ticks (SaveTicks) and the log entry
// in one transaction. Adding
// under `parent` ("0" for the root) sets its parent and the top of its branch.
// An existing unit is written only while it is stored as loaded (u.stored)
// and its ticks as the dialog loaded them, else recordsave::Stale and nothing
// is written.
void Save(const Unit &u, bool adding, const QString &parent, const QVector<gridsave::Row> &ticks);

} // namespace catalogues::donvi
