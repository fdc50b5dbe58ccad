#pragma once
// The stored order of a list the user may reorder (a class order, a teacher
// list, condition sets), saved through the grid save: only the rows whose
// place changed are written, each compared with the order the list loaded.
//
//   m_order = gridsave::readOrder(table, codes);          // at the load
//   QVector<gridsave::Row> rows = gridsave::orderRows(list, m_order);
//   gridsave::save(table, rows);                          // throws Refused
#include "shared/grid/GridSave.h"

#include <QHash>
#include <QPair>
#include <QVariant>
#include <QVector>

namespace gridsave {

// A Table storing each row's place in one integer column of a table whose
// rows one key column finds (a row's key: that code); the rows are locked,
// and a row whose stored order is not the one the list loaded (reordered or
// deleted elsewhere) is refused with staleText.
Table orderTable(const QString &table, const QString &keyColumn, const QString &orderColumn, const QString &staleText);
// The same for rows found by the key column among those holding the fixed
// values (a section's students: MaSV among the rows of one MaLHP), locked by
// the table's owner rule.
Table orderTable(const QString &table, const QString &keyColumn, const QVector<QPair<QString, QVariant>> &fixed,
                 const QString &orderColumn, const QString &staleText);
// The stored order of these codes as the Table shows it, by idOf({code}):
// what a list keeps at its load.
QHash<QString, QString> readOrder(const Table &order, const QStringList &codes);
// The same from the stored order a list read with its own rows (each code
// and its order column's value as read), with no read of its own.
QHash<QString, QString> orderAsRead(const QVector<QPair<QString, QVariant>> &stored);
// One listed row of such a list: its code and how a message names it.
struct Listed {
    QString code;
    QString name;
};
// The rows to store: the listed rows (in their order now, 1 for the first)
// whose place is not their order as loaded.
QVector<Row> orderRows(const QVector<Listed> &list, const QHash<QString, QString> &loaded);

} // namespace gridsave
