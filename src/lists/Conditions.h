#pragma once
// Saved condition sets (Thongtin, Dieukien): named selections of students that
// the training office runs again over different classes. The condition rows
// are the set; each run compiles them into one query over columns the
// catalogue knows, with every typed value bound, and applies the classes and
// the workstation's shown statuses as bound lists. The text kept in
// Thongtin.sSQL is only a readable copy of the conditions: it is never run.
#include "shared/RecordSave.h"
#include "shared/db/Connection.h"
#include "shared/grid/GridSave.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace conditions {

// Operators 1 to 10; any other number has no caption.
enum Operator { OpEqual = 1, OpGreater, OpGreaterEqual, OpLess, OpLessEqual, OpNotEqual, OpBegins, OpEnds, OpContains, OpNotContains };
QString TenPheptoan(int op);

// Kind of a value (KieuDL).
enum Kind { KindText = 0, KindNumber = 1, KindDate = 2 };
// The kind of a column of the SQL Server type code the catalogue gives.
int KindOfXtype(int xtype);

constexpr int kGroups = 3;
constexpr int kRowsPerGroup = 20;

// One Dieukien row.
struct Condition {
    int group = 1;     // Nhom, 1 to 3
    QString caption;   // Tieudecot: the column as the user picked it
    QString column;    // Tencot: a Sinhvien column, or the display column of the linked table
    int op = 0;        // Pheptoan
    QString value;     // Giatri as typed; dates dd/MM/yyyy
    int kind = KindText; // KieuDL
    QString table = QStringLiteral("Sinhvien"); // Tenbang
    QString link;      // TencotLK: the key column Sinhvien shares with the linked table
    // Column, operator and value all given (blanks count as a value, as typed).
    bool complete() const { return !column.isEmpty() && op != 0 && !value.isEmpty(); }
};

// A condition on a column of Sinhvien, captioned by the column's name.
Condition OnColumn(int group, const QString &column, int op, const QString &value, int kind);
// A text condition on the name column of a look-up table joined on its key column.
Condition OnLookup(int group, const QString &caption, const QString &table, const QString &nameColumn, const QString &link, int op,
                   const QString &value);

struct ConditionSet {
    QString id;       // IDTT; empty or "000" while the set is new
    QString thongtin; // description as typed
    QVector<Condition> conditions; // group 1, 2, 3, each in its order
    // The whole set as it was loaded (its row and every condition row, each
    // column); empty for a new set or one not found.
    recordsave::Snapshot loaded;
};

// A key whose numeric value is 0 ("000", empty, not a number) is a new set.
bool IsNewKey(const QString &id);

// A column the editor offers: the record column set's columns (in its order)
// that Sinhvien has and that hold no picture. A coded column tests the name
// of its look-up table, joined on the key column.
struct OfferedColumn {
    QString caption;  // Tenhienthi
    QString column;   // the column tested (Tencot)
    QString table;    // Sinhvien or the look-up table
    QString link;     // key column for a look-up, else ""
    int kind = KindText;
};
QVector<OfferedColumn> OfferedColumns();

// The set with its conditions (group, then TT); a key not stored gives a set
// without description or conditions.
ConditionSet Load(const QString &id);

// What stops a save: the condition (index into the list given) and the
// message; index -1 for the whole set, an empty message when it may be saved.
struct Problem {
    int index = -1;
    QString message;
};
// Checks the complete conditions (incomplete ones are passed over) and the
// description; rewrites a valid date value as dd/MM/yyyy.
Problem Check(QVector<Condition> &conds, const QString &thongtin);

// Stores the set in one transaction: a new set gets the next free key and
// TT 999; a stored one is written only while it is whole as loaded, its row
// and every condition (recordsave::Stale when it was changed or deleted
// elsewhere, nothing written); the conditions
// are replaced by the complete ones numbered within their group. Returns the
// key. Throws DbError (no key left, a condition on a column the database does
// not offer).
QString Save(ConditionSet &set);
// Deletes the set's conditions, then the set, in one transaction.
void Delete(const QString &id);
// The list's Delete of sets it loaded (a row: the set's key, the whole set
// as the list read it, SetCount::loaded): refuses a set of which anything was
// changed (its text, any condition) or which was deleted elsewhere since,
// else deletes each with its conditions.
gridsave::Table deleteTable();
// The list's order of the sets (Thongtin.TT) through the grid save's order.
gridsave::Table orderTable();
// The key after the highest stored one: "001" for the first set; "" once
// "999" is taken.
QString TaoIDTT();

// The readable copy of a set kept in sSQL, as the stored query of older
// programs reads (values as typed, quotes doubled); never run.
QString DisplaySql(const QVector<Condition> &conds);

// The query of a set over classes and statuses: one statement with bound
// values whose first column is MaSV, ordered by class and place. Throws
// DbError for a condition on a table or column that is not on offer.
struct Query {
    QString sql;
    db::Params params;
};
Query Compile(const QVector<Condition> &conds, const QStringList &classes, const QList<int> &statuses, bool countOnly);

struct SetCount {
    QString id;
    QString thongtin;
    qint64 count = 0;
    QString error;  // a set that cannot be run: why
    QString loaded; // the whole set as read, for the list's Delete
};
// Every stored set in TT order with its number of students of the classes
// whose status is shown: the sets counted together in one query.
QVector<SetCount> CountAll(const QStringList &classes, const QList<int> &statuses);
// Students of the classes of the shown statuses.
qint64 ClassSize(const QStringList &classes, const QList<int> &statuses);
// "" for an empty class size, "0 %" for none, else two decimals and " %".
QString TinhTile(qint64 count, qint64 classSize);

// Runs the set into this program's working list (Danhsach), numbered from 1,
// in one transaction; a set no longer stored empties it. Returns the codes.
QStringList TaoDanhsach(const QString &id, const QStringList &classes, const QList<int> &statuses);

} // namespace conditions
