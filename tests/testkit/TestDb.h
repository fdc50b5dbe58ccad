#pragma once
#include "shared/Globals.h"
#include "shared/db/Connection.h"

#include <gtest/gtest.h>
#include <QString>
#include <memory>

namespace testkit {

enum class Engine { SQLite, PostgreSQL };

std::string engineName(const ::testing::TestParamInfo<Engine> &info);

// The throw-away PostgreSQL cluster of the test run (CADMOSTEL_TEST_PG), or
// an empty server when there is none.
db::ConnectionSettings postgresServer();

// A fresh, empty database on one engine, opened as the shared connection for
// the length of one test. Tests of both engines use one parameterised fixture:
//   class MyTest : public testkit::DbTest {};
//   TEST_P(MyTest, Something) { ... }
//   CAD_DB_TEST(MyTest);
class DbTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    Engine engine() const { return GetParam(); }
    bool isPostgres() const { return GetParam() == Engine::PostgreSQL; }
    db::Connection &conn() { return gConnection; }
    // The settings that reach this test's database (for a second connection).
    const db::ConnectionSettings &settings() const { return m_settings; }
    // A second, independent connection to the same database.
    std::unique_ptr<db::Connection> openSecond();
    // Makes this test's database; a fixture that starts from a prepared
    // database (SchemaTest) overrides it.
    virtual db::ConnectionSettings makeDatabase();

private:
    db::ConnectionSettings m_settings;
};

// A new database on the engine; returns its settings. PostgreSQL databases are
// dropped by dropDatabase; SQLite files lie in the run's temporary home.
db::ConnectionSettings createDatabase(Engine e, const QString &hint = {});
void dropDatabase(Engine e, const db::ConnectionSettings &s);
// A name for a new test database or file, unique in the run.
QString uniqueName(const QString &hint = {});
// The connection to the test cluster's maintenance database (PostgreSQL only).
db::Connection &admin();

} // namespace testkit

#define CAD_DB_TEST(Suite)                                                                                  \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                                \
                             ::testing::Values(testkit::Engine::SQLite, testkit::Engine::PostgreSQL),       \
                             testkit::engineName)
