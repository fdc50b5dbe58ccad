#pragma once
#include "catalogues/Common.h"
#include "shared/grid/GridSave.h"

#include <QStringList>

// The generic catalogue editor: every table listed in Danhmuc is edited in
// one grid built from the database's own description of its columns. Table
// and column names come only from that list and the catalogue, never from
// typed text; every value is bound.
namespace catalogues::danhmuc {

struct Catalogue {
    QString table;   // MaDM
    QString name;    // TenDM
    QString right;   // MaND
    QString keyName; // PrimaryKey
    qint64 id = -1;  // the table's object id; -1 when the database has no such table
};
// The listed catalogues by display name.
QVector<Catalogue> LoadDanhmuc();

// Grid column kinds, as bmSheet numbers them.
enum Kind { KindText = 0, KindNumber = 1, KindDate = 2, KindCheck = 6 };
Kind GetKieuCotDM(int xtype);

struct Column {
    QString name;    // the catalogue's column name, also the grid column's key
    QString caption; // DanhmucCfg.Tieude or the name
    int width = 90;  // DanhmucCfg.Dorong or 90
    Kind kind = KindText;
    bool visible = true;
    bool readOnly = false;
    bool nullable = true;
};

// What a chosen catalogue's grid holds: its columns from the second grid
// column on (TT and picture columns are left out), and the grid positions
// (from 0 over `columns`) of the key and the self-numbering column, -1 when
// the table has none.
struct Layout {
    Catalogue cat;
    QVector<Column> columns;
    int key = -1;
    int identity = -1;
    bool hasTT = false;
    int noDelete = -1;
};
// The layout of a listed catalogue; an empty layout when its table does not exist.
Layout Columns(const Catalogue &cat);

// The rows as cell texts, in TT order when the table has TT.
QVector<QStringList> LoadRows(const Layout &l);
// The TT of those rows as texts, in the same order (none without TT).
QStringList LoadOrder(const Layout &l);

// The next key: the highest numeric key + 1 as three digits; "" past 999.
QString TaoMaDM(const QStringList &keys);
QString NoCodeLeft();

// Column settings of this workstation (local table DanhmucCfg): "Tieude" or "Dorong".
QString GetDanhmucCfg(const QString &table, const QString &column, const QString &setting);
void SaveDanhmucCfg(const QString &table, const QString &column, int width);

// The save's checks: duplicate keys, empty cells of columns that refuse
// Null, and values a number or date column cannot take.
Fault Check(const Layout &l, const QVector<QStringList> &rows);
// The save of the catalogue's grid, keyed by its key column as loaded: every
// column but the self-numbering one, named as they are; one log entry. An
// added row is stored under the key the window showed, or the next free one
// when another workstation took it meanwhile (put into the row's key), past
// every stored place until the order saved with it places it; a row deleted
// elsewhere is refused.
gridsave::Table saveTable(const Layout &l);
// The order (TT) of a catalogue that has one, every row of the table sharing
// it, under the save's lock; logged when the rows' save logs nothing.
gridsave::Table orderTable(const Layout &l, bool logged);
// This workstation's column widths of the catalogue.
void SaveWidths(const Layout &l, const QVector<int> &widths);

enum class DeleteResult { Deleted, NoDelete, InUse };
// Deletes one row by its key with the log entry; a database refusal throws DbError.
DeleteResult Delete(const Layout &l, const QStringList &row);

} // namespace catalogues::danhmuc
