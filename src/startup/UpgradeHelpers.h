#pragma once
// Small steps the upgrade steps share.
#include "shared/db/SchemaOps.h"
#include "startup/SchemaTables.h"

namespace modSchema::upgrade {

// Adds a column when missing; true when it was added.
inline bool add(db::Connection &c, const char *table, const db::ColumnDef &col)
{
    return db::schema::addColumn(c, QLatin1String(table), col);
}

// Creates a table the steps define, when missing.
inline void create(db::Connection &c, const char *table)
{
    db::schema::createTable(c, schemaTables::stepTable(QLatin1String(table)));
}

} // namespace modSchema::upgrade
