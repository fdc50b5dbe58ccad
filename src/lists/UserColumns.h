#pragma once
// Columns the institution adds to Sinhvien and Giaovien (Fld01 .. Fld99) and
// their registers TabCfg2 (university and college lists), TabCfgHV2
// (master's) and TabCfgGV2 (teachers).
// Names are only ever made here, types come from a fixed list, and every
// change of the table runs with its register rows in one schema transaction.
#include "shared/db/SchemaOps.h"
#include "shared/grid/GridSave.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace usercolumns {

// The types offered: label, SQL type kept in Kieu, and our column type.
struct TypeItem {
    QString label;
    QString kieu;
    db::ColumnDef def;
};
const QVector<TypeItem> &Types();
// The label of a Kieu ("" for one outside the list); the item of a Kieu, nullptr when none.
QString TypeLabel(const QString &kieu);
const TypeItem *TypeOf(const QString &kieu);

// Alignments offered, in list order: Left 0, Right 2, Center 1 (shared/ColumnAlign.h).
struct AlignItem {
    QString label;
    int code;
};
const QVector<AlignItem> &Alignments();
// "Left", "Center" or "Right"; a code outside 0 to 2 reads as right, as every set's Align does.
QString AlignLabel(int code);

// "Fld" and two digits.
bool IsUserColumnName(const QString &name);
// The register the opener named in GLOBAL/TabCfg ("TabCfg" or "TabCfgHV", default
// "TabCfg") followed by "2"; any other value falls back to TabCfg2.
QString RegisterName();

struct UserColumn {
    QString fldName; // empty for a column not yet saved
    QString tencot;
    QString kieu;
    int width = 0;
    int align = 0;
    bool show = true;
    int tt = 0; // the stored order
};
// The table a register's columns belong to: Giaovien for TabCfgGV2, else Sinhvien.
QString TableOf(const QString &reg);
// The register's rows in TT order whose column exists in its table as the
// database holds it now (a column added or dropped elsewhere is known).
QVector<UserColumn> Load(const QString &reg);

// The first name of Fld01 to Fld99 that none of the existing names takes,
// then Fld00; "" when all hundred are used.
QString NextName(const QStringList &existing);
// The same over the columns of Sinhvien (Giaovien).
QString TaoTenFldSV();
QString TaoTenFldGV();

// The save of the editor's grid, keyed by FldName: Tencot, Kieu, Show, Width,
// Align and TT, as the editor shows them. A column whose type changed takes
// its new type; an added row becomes a new column under a fresh name (put
// into the row's key). A column changed or dropped elsewhere is refused.
gridsave::Table saveTable(const QString &reg);
// The editor's save of its changed rows through saveTable, in the schema
// transaction the changes of the table need. Throws as gridsave::save does.
void Save(const QString &reg, QVector<gridsave::Row> &rows);
// The editor's Delete of loaded rows (GridRows::loadedRow): through the grid
// save's erase, each column is compared with the row as loaded (a column
// renamed, retyped or dropped elsewhere is refused, gridsave::Refused, and
// nothing dropped), then dropped with its register row, in one schema
// transaction; only for an account holding the register's right
// (HT_DSMR_SV, HT_DSMR_GV).
void Delete(const QString &reg, const QVector<gridsave::Row> &rows);

} // namespace usercolumns
