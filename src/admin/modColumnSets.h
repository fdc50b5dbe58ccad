#pragma once
// The column sets of the two main list windows, as the options window edits
// them: which columns of Sinhvien (TabCfg for university and college
// students, TabCfgHV for master's students) and of Giaovien (TabCfgGV) the
// lists show, with width, alignment and order. The key column's row is never
// listed or written here.
#include "shared/grid/GridSave.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace columnsets {

struct SetRow {
    qint64 id = 0;
    QString fldName;
    QString tengoi;
    bool show = false;
    int width = 0;
    int align = 0; // columnalign code
};

inline const QString kTabCfg = QStringLiteral("TabCfg");
inline const QString kTabCfgHV = QStringLiteral("TabCfgHV");
inline const QString kTabCfgGV = QStringLiteral("TabCfgGV");

// The student set of a level: TabCfg for "C", TabCfgHV for any other.
QString StudentSet(const QString &level);
// True for the three set tables (names compared without case).
bool IsSet(const QString &table);
// True for TabCfgGV.
bool IsTeacherSet(const QString &table);

// The set's rows of its list's table, the key column's row left out, in
// list order.
QVector<SetRow> Load(const QString &table);

// The signed-in account may change the set: QL_HS_SV_ADD or QL_HS_SV_EDT for
// the student sets, QL_HS_GV_ADD or QL_HS_GV_EDT for the teachers'.
bool MayEdit(const QString &table);

// The grid save of one set's rows: a row's key is its ID, its fields Show
// (1 or 0), Width, Align (the code Load gives) and STT as stored; the rows
// are locked and a row changed or gone elsewhere since the load is refused.
gridsave::Table SaveTable(const QString &table);
// The set's rows in that form by gridsave::idOf of their IDs: what a window
// keeps at its load to save against.
QHash<QString, QStringList> Stored(const QString &table, const QVector<SetRow> &rows);

// One set as the window holds it, and its rows as the window loaded them (Stored).
struct SetEdit {
    QString table;
    QVector<SetRow> rows;
    QHash<QString, QStringList> loaded;
};
// Writes Show, Width, Align and STT (position + 2, after the key row) of the
// rows whose fields changed since the load, the given and family names
// always shown, through the grid save, in one transaction for all the sets.
// A set the account may not edit is left as it is stored. Returns the tables
// written. Throws gridsave::Refused (nothing written) for a row changed or
// gone elsewhere since the load, db::DbError for any other failure.
QStringList Save(const QVector<SetEdit> &sets);

} // namespace columnsets
