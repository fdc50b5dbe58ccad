#pragma once
// The local scratch database of this workstation (the SQLite counterpart of
// the program's local data file), in the workstation folder. Areas that keep
// scratch tables there register them here; the file gets every registered
// table it lacks when it is created or opened.
#include "shared/db/SchemaOps.h"

#include <QString>
#include <functional>

namespace localdb {

QString File();
// Creates the file with its Danhsach table when it is missing, and adds every
// registered table it lacks.
void Create();
// Registers a table (before the start-up check runs, or call EnsureTables
// again afterwards); a second table of the same name is ignored. fill writes
// the rows the table is installed with, right after it is created.
using TableFill = std::function<void(db::Connection &local)>;
void AddTable(const db::TableDef &t, TableFill fill = {});
// Creates every registered table that the open local database lacks.
void EnsureTables(db::Connection &local);
// Opens gLocalDB on the file (made when missing) unless it is open, and adds
// the registered tables it lacks. Throws DbError when it cannot.
void Open();

} // namespace localdb
