#pragma once
// The data side that the person lists (students of classes, teachers of
// units) share: the lookups of the table's foreign keys, the column sets
// (fixed columns chosen in a set table, then the institution's own columns of
// its register), the value a cell writes and the checks of the rows before a
// save. No widgets here; each list gives its table and sets as a ListShape.
#include "shared/Globals.h"
#include "shared/db/Connection.h"
#include "shared/grid/GridSave.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace listcols {

// ----- dates -----

// The local date (and time) a cell's or a box's text names; invalid when none.
QDateTime CellDate(const QString &text);
// A stored value as the lists show a date: dd/MM/yyyy, its text when it is no date.
QString DateValueText(const QVariant &v);

// ----- the shape of a list -----

struct ListShape {
    QString table;            // Sinhvien, Giaovien
    QString set;              // the fixed column set: TabCfg, TabCfgHV, TabCfgGV
    QString userSet;          // its register of added columns: TabCfg2, TabCfgHV2, TabCfgGV2
    QStringList fields;       // the table's columns a set may show, in order
    QString codeKey;          // the key column; the list's rows are addressed by it
    QString autoNumberOption; // OPTION key that makes "Maso" automatic (read-only)
    QVector<TruongFK> lookups; // the table's foreign keys (entry n is lookup n)

    // A column name as the list spells it (PostgreSQL's catalogue gives lower case).
    QString spelling(const QString &name) const;
    // 1-based entry of lookups whose key column is the name; 0 when none.
    int lookupIndexOf(const QString &key) const;
};

// ----- lookups -----

// The table's foreign keys: the key column (spelled as the table's column),
// the name column that follows the referenced column, and the referenced table.
QVector<TruongFK> ForeignKeys(const QString &table, const QStringList &fields = {});

// The items of one lookup, in the order of its name column.
struct LookupItems {
    QStringList codes;
    QStringList names;
    QHash<QString, int> byCode; // lower-case code -> index (codes compare without case)
    // Adds an item at the end.
    void add(const QString &code, const QString &name);
    QString nameOf(const QString &code) const;
    // The code of the item shown as the name (trimmed, without case); "" when none.
    QString codeOf(const QString &name) const;

private:
    // Each code as stored -> index: a list's cells hold the codes as stored,
    // found without lower-casing each one.
    QHash<QString, int> m_stored;
};
LookupItems LoadLookupItems(const TruongFK &fk);
QVector<LookupItems> LoadLookups(const QVector<TruongFK> &fks);
// Reads the lookups of the entries asked for (0-based) into out, all in one
// statement; out holds an entry for each of fks.
void LoadLookups(const QVector<TruongFK> &fks, const QVector<int> &entries, QVector<LookupItems> &out);

// ----- column sets -----

struct ListColumn {
    QString key;     // the table column
    QString caption;
    int align = 0;   // 0 left, 1 centre, 2 right
    int width = 0;   // 0: created hidden
    int kind = 0;    // KieuCot
    int lookup = 0;  // 1-based entry of the shape's lookups for lookup columns
    bool integer = false; // an integer column: numbers are written whole
    // The values an integer column's type holds (the sex column: 0 male, 1 female).
    qint64 low = 0, high = 0;

    bool operator==(const ListColumn &) const = default;
};
// The columns of the shape's set shown in the list, then the added columns of
// its register whose column exists. The code column is always first (hidden
// when the set does not show it), since the list's rows are addressed by it.
// The table's columns are the database's as it is read: a column another
// workstation added or dropped since the last read is known.
QVector<ListColumn> ColumnSet(const ListShape &shape);

// A list window's lookups, each read when a column of its set first names
// it: a window opens with the lists its shown columns need, never every list
// of the table, and a column set changed later reads only what it adds.
class Lookups {
public:
    // The table's foreign keys; nothing read yet.
    void reset(const QVector<TruongFK> &fks);
    // Reads, in one statement, the lookups the columns name that are not
    // read yet; returns their entries (1-based), in order.
    QVector<int> need(const QVector<ListColumn> &columns);
    // The items of entry (1-based); empty when unknown or not read.
    const LookupItems &at(int entry) const;
    // Every entry (index entry - 1), those not read empty.
    const QVector<LookupItems> &all() const { return m_items; }
    int size() const { return int(m_items.size()); }

private:
    QVector<TruongFK> m_fks;
    QVector<LookupItems> m_items;
    QVector<bool> m_read;
};
// Grid column kind of a table column of the list from its type code.
int KindOf(const ListShape &shape, const QString &key, int xtype);

// ----- values -----

// The texts and codes of a row's cells as the list shows them, read from the
// query's columns starting at first: a lookup shows its item's name (the code
// kept beside it, dropped when no item has it), a check "1"/"0", a date
// dd/MM/yyyy; Null shows empty.
void ReadCells(const QSqlQuery &q, int first, const QVector<bool> &dates, const QVector<ListColumn> &columns,
               const QVector<LookupItems> &lookups, QStringList &texts, QStringList &datas);

// Why a cell's text does not fit its column's stored type: a number column
// takes a number (an integer column a whole one it can hold), a tick a number, a
// date column a date; "" when it fits or is empty.
QString ValueProblem(const ListColumn &column, const QString &text);

// The value a cell writes into its column by kind; invalid QVariant() means
// Null; *skip is set for kinds that are not written.
QVariant CellValue(const ListColumn &column, const QString &text, const QString &data, bool *skip);

// ----- the save of a list -----

// The keys of the columns a list's save writes: every column of the set but
// the kept ones (the code column, the unit) and the fixed kinds.
QStringList SavedKeys(const QVector<ListColumn> &columns, const QStringList &kept);

// The save of a person list's grid (shared/grid/GridSave.h), keyed by the
// shape's code column: its fields are the SavedKeys, shown as ReadCells shows
// them (a lookup's code) and written as CellValue gives them. insert stores
// an added row from its columns and values and puts the code it was stored
// under into the row's key; written runs after each row is written. A value
// typed into a row that does not fit its column (ValueProblem) refuses the
// save before anything is written.
struct ListSave {
    ListShape shape;
    QStringList kept; // columns never written (the code column is always kept)
    QVector<ListColumn> columns;
    QVector<LookupItems> lookups;
    std::function<void(gridsave::Row &row, const QStringList &columns, const db::Params &values)> insert;
    std::function<void(const gridsave::Row &row)> written;
};
gridsave::Table SaveTable(const ListSave &save, const QString &staleText);

// "INSERT INTO table (columns) VALUES (?, ...)", with " RETURNING column" when given.
QString InsertSql(const QString &table, const QStringList &columns, const QString &returning = {});
// "a = ?, b = ?" for an UPDATE of the columns.
QString SetList(const QStringList &columns);
// The codes of the list that the table no longer holds under its key column
// (letter case ignored), in list order.
QStringList MissingCodes(const QString &table, const QString &key, const QStringList &codes);

// ----- checks -----

// A row as the grid holds it.
struct EditRow {
    QString code;
    bool isNew = false; // not stored yet
    int tt = 0;         // position in the list
    QStringList texts;
    QStringList datas;
    // A stored row's number as the list loaded it (none: not known).
    std::optional<QString> loadedNumber;
};

// The first row that fails the checks: empty family or given name (blanks
// count as empty, since the trimmed text is written), a number another row
// of the table holds (or another row of the list), a number or date column
// holding something else. A stored row's number kept as loaded is not
// checked against the table: whoever holds it is the row's own record,
// which may be stored under another code since (moved elsewhere), and the
// save refuses that row as changed elsewhere. row -1 when all pass; col is the column of the set
// to make current, -1 for the whole row.
struct CheckResult {
    int row = -1;
    int col = -1;
    QString message;
};
CheckResult CheckRows(const ListShape &shape, const QVector<ListColumn> &columns, const QVector<EditRow> &rows, int first,
                      int last, const QString &duplicateNumber);

// The first lookup cell (row, column of the set) whose text names no item;
// {-1, -1} when every shown name has its code.
QPair<int, int> FirstUnknownName(const QVector<ListColumn> &columns, const QVector<EditRow> &rows);

} // namespace listcols
