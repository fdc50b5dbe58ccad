#pragma once
#include "shared/db/Connection.h"
#include "shared/db/SchemaOps.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace db {

// Rewrites many rows of one table, each found by its key, in a few statements
// instead of one per row: rows are collected, then sent as one UPDATE ...
// FROM the unnested arrays of their values on PostgreSQL, in chunks of a
// multi-row UPDATE ... FROM a list of values on SQLite. Key columns are codes;
// the written columns are given with their types, which PostgreSQL needs to
// read the bound values. Nothing is written before flush().
//
//   db::RowUpdate u(c, "SinhvienLopHP", {"MaSV", "MaLHP"}, {{"Hocphi", ColumnType::BigInt}});
//   u.add({maSV, maLHP}, {fee});
//   u.flush();
class RowUpdate {
public:
    struct Column {
        QString name;
        ColumnType type;
    };
    // table, keys and columns come from the program, never from outside.
    RowUpdate(Connection &c, const QString &table, const QStringList &keys, const QVector<Column> &columns);
    // One row: its key values, then its new values in the order of the columns.
    void add(const Params &key, const Params &values);
    int pending() const { return int(m_rows.size()); }
    // Writes the collected rows; returns how many rows changed.
    int flush();

private:
    QString statement(int rows) const;
    QString arrayStatement() const;

    Connection &m_c;
    QString m_table;
    QStringList m_keys;
    QVector<Column> m_columns;
    QVector<Params> m_rows;
};

// Inserts many rows of one table in a few multi-row statements; a row whose
// key is already there is left as it is. table and columns come from the
// program. Returns how many rows were inserted.
int insertMissing(Connection &c, const QString &table, const QStringList &columns, const QVector<Params> &rows);

} // namespace db
