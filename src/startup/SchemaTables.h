#pragma once
#include "shared/db/SchemaOps.h"

#include <QPair>
#include <QVector>

// The database's tables as data. The base tables are the schema of version 10
// that every database starts from (steps 11 and 21 add to them); the step tables
// are those that the upgrade steps create. One generator (db::schema) turns
// both into DDL for either engine.
namespace schemaTables {

// Every table of the version-10 schema, in creation order (referenced tables first).
const QVector<db::TableDef> &baseTables();
// A table that an upgrade step creates, by name (TabCfg2, Phongthi1, NoidungBC,
// Quoctich, ...). Throws DbError for an unknown name.
const db::TableDef &stepTable(const QString &name);

// A key an upgrade step adds to a table made before it, by the key's name,
// with the table it is on. Throws DbError for an unknown name.
QPair<QString, db::ForeignKeyDef> addedKey(const QString &name);

// Every table of the current schema with every key it has (the base and the
// step tables, the keys the steps add): what the write guard reads the
// cascades and the shared tables' names from.
QVector<db::TableDef> currentTables();
// Their names.
QStringList currentTableNames();

// The scope column of the server working list Danhsach: every running program
// writes and reads only the rows of its own scope (modSchema::DanhsachScope).
inline constexpr const char *kDanhsachScope = "Phien";

} // namespace schemaTables
