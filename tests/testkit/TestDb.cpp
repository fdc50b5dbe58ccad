/*
 * Creates, opens and drops the throw-away database of each test on either engine. DbTest::SetUp
 * asks the virtual makeDatabase for settings and opens gConnection on them; TearDown closes it
 * before dropping the database. PostgreSQL databases are created and dropped over the one
 * connection that admin keeps, while an SQLite database is just a file under a unique name.
 */
#include "testkit/TestDb.h"

#include "shared/Paths.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace testkit {

namespace {
QAtomicInt s_serial;
} // namespace

db::Connection &admin()
{
    static db::Connection c;
    // A failed open throws and leaves the connection closed, so the next call tries again.
    if (!c.isOpen()) {
        db::ConnectionSettings s = postgresServer();
        s.database = QStringLiteral("postgres");
        const QString err = c.open(s);
        if (!err.isEmpty())
            throw db::DbError(QStringLiteral("PostgreSQL test cluster unreachable: ") + err);
    }
    return c;
}

QString uniqueName(const QString &hint)
{
    // Process id and serial keep parallel processes and successive calls apart: process 4711,
    // first call, hint Schema gives t4711_0_schema. Lower case matters because PostgreSQL folds
    // the unquoted name in CREATE DATABASE, while a connection asks for it exactly as spelt.
    return QStringLiteral("t%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(s_serial.fetchAndAddRelaxed(1))
        .arg(hint.isEmpty() ? QStringLiteral("db") : hint.toLower());
}

std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

db::ConnectionSettings postgresServer()
{
    const QString info = qEnvironmentVariable("CADMOSTEL_TEST_PG");
    if (info.isEmpty())
        return {};
    return db::settingsFromConninfo(info);
}

db::ConnectionSettings createDatabase(Engine e, const QString &hint)
{
    const QString name = uniqueName(hint);
    if (e == Engine::SQLite) {
        db::ConnectionSettings s;
        // Only the name is settled here; SQLite creates the file when it is first opened.
        s.database = paths::workstationFile(name + QStringLiteral(".db"));
        return s;
    }
    db::ConnectionSettings s = postgresServer();
    admin().exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    s.database = name;
    return s;
}

void dropDatabase(Engine e, const db::ConnectionSettings &s)
{
    if (e == Engine::SQLite) {
        QFile::remove(s.database);
        QFile::remove(s.database + QStringLiteral("-wal"));
        QFile::remove(s.database + QStringLiteral("-shm"));
        return;
    }
    try {
        // FORCE ends sessions still connected, such as one from openSecond, which would otherwise
        // block the drop. An error is swallowed so that cleanup does not fail a test.
        admin().exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(s.database));
    } catch (const db::DbError &) {
    }
}

void DbTest::SetUp()
{
    if (isPostgres() && postgresServer().server.isEmpty()) {
        // Without a cluster the PostgreSQL half fails unless this variable is a non-zero number,
        // so missing coverage is not mistaken for a pass.
        if (qEnvironmentVariableIntValue("CADMOSTEL_TEST_SQLITE_ONLY"))
            GTEST_SKIP() << "PostgreSQL half skipped (CADMOSTEL_TEST_SQLITE_ONLY)";
        FAIL() << "No PostgreSQL test cluster: run the tests through tools/with-pg.sh (make test does).";
    }
    m_settings = makeDatabase();
    const QString err = gConnection.open(m_settings);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
}

void DbTest::TearDown()
{
    gConnection.close();
    // TearDown also runs after a skipped or failed SetUp, when there may be no database to drop.
    if (!m_settings.database.isEmpty())
        dropDatabase(engine(), m_settings);
}

db::ConnectionSettings DbTest::makeDatabase()
{
    return createDatabase(engine());
}

std::unique_ptr<db::Connection> DbTest::openSecond()
{
    auto c = std::make_unique<db::Connection>();
    const QString err = c->open(m_settings);
    if (!err.isEmpty())
        throw db::DbError(err);
    return c;
}

} // namespace testkit
