#pragma once
#include "shared/Globals.h"
#include "shared/Version.h"
#include "shared/db/LocalDb.h"
#include "shared/db/SchemaOps.h"

#include <QString>

// The schema version of the shared database and its upgrade, without a window.
//
// An empty database gets the version-10 base schema, then every step up to the
// version this program expects; a database of an older version gets the steps
// it lacks. Each step runs in one transaction under the database-wide schema
// lock and writes its version in that transaction, so two programs starting at
// once both succeed (one waits) and a failed step leaves nothing half done.
namespace modSchema {

enum class UpgradeResult {
    Current,       // the database already had the expected version
    Upgraded,      // steps ran (or the base schema was created)
    DatabaseNewer, // the database is newer than this program: nothing was touched
};

// What the sign-in window shows before it starts the updater and ends when the
// database is newer than the program.
QString NewerDatabaseMessage();

// The start-up check of the sign-in window: creates the local scratch file when
// it is missing, brings the shared database to version::kSchema and empties the
// working-list rows that programs no longer running left behind.
UpgradeResult CheckVersion(db::Connection &c = gConnection);

// Brings the database to `target` (base schema first when it is empty).
UpgradeResult Upgrade(db::Connection &c, int target = version::kSchema);
// Indexes for lists and trees on columns that lead no key, created when missing.
void EnsureIndexes(db::Connection &c);

// What a start does to the database, for tools and test databases: the upgrade
// and then the repairs of every start; throws DbError when the database is
// newer than the program.
void BringToCurrent(db::Connection &c);

// The stored schema version: 10 for an empty Version table, -1 when the
// database has no Version table at all.
int StoredVersion(db::Connection &c);
// Creates the version-10 base schema on an empty database (its own transaction).
void CreateBaseSchema(db::Connection &c);
// One upgrade step; steps other than 11 and 21 do nothing. Runs inside the
// caller's schema transaction.
void RunUpgradeStep(db::Connection &c, int v);
void UpgradeTo11(db::Connection &c);
void UpgradeTo21(db::Connection &c);
// True when a table, index or constraint of that name exists.
bool TableExists(db::Connection &c, const QString &name);

// The local scratch database: localdb of the data kit, under the names the
// start-up uses.
inline QString LocalDBFile() { return localdb::File(); }
inline void CreateLocalDB() { localdb::Create(); }
inline void AddLocalTable(const db::TableDef &t, localdb::TableFill fill = {}) { localdb::AddTable(t, std::move(fill)); }
inline void EnsureLocalTables(db::Connection &local) { localdb::EnsureTables(local); }
inline void OpenLocalDB() { localdb::Open(); }

// The working list Danhsach is shared by all workstations on the server; each
// running program keeps its rows apart under this value of the scope column
// (schemaTables::kDanhsachScope): the server time it was made at, the
// program's process number and a random part. On PostgreSQL the program's
// connections carry it as their application name.
QString DanhsachScope();
// Deletes the working-list rows of programs that have ended (rows of older
// programs without a process number in their scope: after two days).
void PurgeStaleDanhsach(db::Connection &c);

} // namespace modSchema
