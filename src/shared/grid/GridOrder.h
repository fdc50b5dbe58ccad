#pragma once
// The stored order of a list the user may reorder (a class order, a teacher
// list, condition sets), saved through the grid save. The save checks every
// listed row under the lock: a row gone, one whose place among the listed
// rows is no longer the one the list loaded (moved elsewhere, even when the
// user put it back where it was), or, in a list of persons, one whose code
// another person holds now, is refused by name; then the listed rows
// are numbered in their order now and only those whose stored place differs
// are written.
//
//   m_order = gridsave::orderAsRead(placesReadWithTheRows);  // at the load
//   QVector<gridsave::Row> rows = gridsave::orderRows(list, m_order);
//   gridsave::save(table, rows);                             // throws Stale
#include "shared/grid/GridSave.h"

#include <QHash>
#include <QPair>
#include <QVariant>
#include <QVector>
#include <functional>

namespace gridsave {

// The rows that share one order with a list's rows when the list may show
// only some of them (a class's students of statuses it does not list):
// those whose column holds one of the values. They keep their places, and
// the listed rows are numbered around them, so no two rows of the group
// share a place the save gave.
struct Group {
    QString column;
    QStringList values;
    // Every row of the table shares the order (a catalogue); column and values unused.
    bool wholeTable = false;
    bool isEmpty() const { return column.isEmpty() && !wholeTable; }
};

// A Table storing each row's place in one integer column of a table whose
// rows one key column finds (a row's key: that code); the rows are locked
// (with the group's, when there is one), and the refusal names the rows
// moved or deleted elsewhere with staleText.
Table orderTable(const QString &table, const QString &keyColumn, const QString &orderColumn, const QString &staleText,
                 const Group &group = {});
// The same for rows found by the key column among those holding the fixed
// values (a section's students: MaSV among the rows of one MaLHP), locked by
// the table's owner rule; every row holding the fixed values shares the order.
Table orderTable(const QString &table, const QString &keyColumn, const QVector<QPair<QString, QVariant>> &fixed,
                 const QString &orderColumn, const QString &staleText);
// The stored order of these codes as the Table shows it, by idOf({code}):
// what a list keeps at its load.
QHash<QString, QString> readOrder(const Table &order, const QStringList &codes);
// The same from the stored order a list read with its own rows (each code
// and its order column's value as read), with no read of its own.
QHash<QString, QString> orderAsRead(const QVector<QPair<QString, QVariant>> &stored);
// One listed row of such a list: its code and how a message names it; in a
// list of persons (an order keyed by MaSV or MaGV), who the row is as the
// list loaded him, compared under the lock like every row the save writes.
struct Listed {
    QString code;
    QString name;
    persons::Identity person{};
};
// The rows to store: every listed row (numbered in its order now, 1 for the
// first) with its place as loaded, so that the save checks them all; none
// when no row's place differs from its place as loaded, unless always.
// Each row's shown holds the place the list shows it at: its order now
// among the places of the rows loaded that it does not list. After the
// save a row the list placed (shown elsewhere than loaded, or added) holds
// there the place it was shown at, any other its stored place (see displaced).
QVector<Row> orderRows(const QVector<Listed> &list, const QHash<QString, QString> &loaded, bool always = false);
// The names of the rows an order save placed other than shown: rows added
// (or the list's hidden rows moved or deleted) elsewhere since the load
// stand where the list showed them.
QStringList displaced(const QVector<Row> &saved);

// How a list's order is saved with its rows.
struct ShownOrder {
    // The order's Table (orderTable's) and the listed rows in their order
    // now, given the rows just written (an added row under the code it was
    // stored under; their identity compared there).
    std::function<Table(const QVector<Row> &written)> table;
    std::function<QVector<Listed>(const QVector<Row> &written)> listed;
    // The order as the list read it (every row of the order it knew), kept
    // to what is stored after a save.
    QHash<QString, QString> *loaded = nullptr;
};
// A list's save: the rows (table), and when one of them is added or the
// list's rows were moved, the order of every listed row as shown, in one
// transaction: a new row takes the place it is shown at and the rows after
// it move down with it. Refused or failed, nothing is written and rows are
// as they were. Returns the order's rows as saved (none when the order was
// not saved), whose displaced() the window says.
QVector<Row> saveWithOrder(const Table &table, QVector<Row> &rows, const ShownOrder &order, bool moved);
// Whether the listed codes, in their order now, are no longer in the order
// they had when kept (codes added or gone since do not count): a row moved
// and not yet saved.
bool orderMoved(const QStringList &kept, const QStringList &now);

} // namespace gridsave
