#pragma once
#include "testkit/TestDb.h"

#include "shared/db/SchemaOps.h"

#include <memory>

namespace testkit {

// A test database that already holds the program's full current schema (the
// base schema, every upgrade step and their seeded rows), opened as the shared
// connection, on SQLite and PostgreSQL:
//   class MyTest : public testkit::SchemaTest {};
//   TEST_P(MyTest, Something) { conn().exec(...); ... }
//   CAD_DB_TEST(MyTest);
// The schema is built once per test process into a template (a file copied for
// each SQLite test, a template database for each PostgreSQL one), so a test
// costs a file copy or a CREATE DATABASE, not the whole upgrade.
class SchemaTest : public DbTest {
protected:
    db::ConnectionSettings makeDatabase() override;
};

// A new database with the current schema (what SchemaTest opens); drop it with
// dropDatabase.
db::ConnectionSettings createSchemaDatabase(Engine e);
// A copy of a database that no connection holds open (a SQLite file copied
// whole, a PostgreSQL database made from it as a template); drop it with
// dropDatabase.
db::ConnectionSettings copyDatabase(Engine e, const db::ConnectionSettings &from, const QString &hint = {});
// Removes the templates of this process (the test main calls it at the end).
void dropSchemaTemplates();

// Tests only: a schema transaction for a test's own schema changes, naming
// the tables they change and write, opened as the schema's machinery opens
// one (product code cannot); one a fixture holds for the length of a test.
// Declared with the transaction (shared/db/SchemaOps.h), whose friends they are:
//   db::SchemaTransaction schemaChange(db::Connection &c, const QStringList &tables);
//   std::unique_ptr<db::SchemaTransaction> heldSchemaChange(db::Connection &c, const QStringList &tables);

} // namespace testkit
