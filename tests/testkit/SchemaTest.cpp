/*
 * Hands out databases that already hold the current schema by cloning one template per engine. A
 * request runs from makeDatabase through createSchemaDatabase to ensureTemplate, which builds the
 * template on first use and keeps its settings in a static, and copyDatabase then clones it.
 * dropSchemaTemplates removes the templates and forgets them, so a later request would build
 * afresh.
 */
#include "testkit/SchemaTest.h"

#include "shared/Paths.h"
#include "startup/modSchema.h"

#include <QFile>

namespace testkit {

namespace {

struct Template {
    bool built = false;
    db::ConnectionSettings settings;
};

Template &templateOf(Engine e)
{
    static Template sqlite, postgres;
    return e == Engine::SQLite ? sqlite : postgres;
}

const Template &ensureTemplate(Engine e)
{
    Template &t = templateOf(e);
    if (t.built)
        return t;
    db::ConnectionSettings s = createDatabase(e, QStringLiteral("schema_template"));
    {
        db::Connection c;
        const QString err = c.open(s);
        if (!err.isEmpty())
            throw db::DbError(err);
        modSchema::BringToCurrent(c);
        // In WAL mode, recent pages may still sit in the -wal file. copyDatabase copies the main
        // file alone, so they must be moved into it first.
        if (c.isSQLite())
            c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        c.close();
    }
    t.settings = s;
    // Set last, so a build that threw is tried again under a new name.
    t.built = true;
    return t;
}

} // namespace

db::ConnectionSettings copyDatabase(Engine e, const db::ConnectionSettings &from, const QString &hint)
{
    if (e == Engine::SQLite) {
        db::ConnectionSettings s;
        s.database = paths::workstationFile(uniqueName(hint) + QStringLiteral(".db"));
        if (!QFile::copy(from.database, s.database))
            throw db::DbError(QStringLiteral("Cannot copy the database %1 to %2").arg(from.database, s.database));
        return s;
    }
    db::ConnectionSettings s = postgresServer();
    s.database = uniqueName(hint);
    // PostgreSQL refuses to clone a database that has other sessions, so the source must be closed
    // by now.
    admin().exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(s.database, from.database));
    return s;
}

db::ConnectionSettings createSchemaDatabase(Engine e)
{
    return copyDatabase(e, ensureTemplate(e).settings, QStringLiteral("schema"));
}

db::ConnectionSettings SchemaTest::makeDatabase()
{
    return createSchemaDatabase(engine());
}

void dropSchemaTemplates()
{
    for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
        Template &t = templateOf(e);
        if (t.built)
            dropDatabase(e, t.settings);
        t = Template();
    }
}

db::SchemaTransaction schemaChange(db::Connection &c, const QStringList &tables)
{
    return db::SchemaTransaction(c, tables);
}

std::unique_ptr<db::SchemaTransaction> heldSchemaChange(db::Connection &c, const QStringList &tables)
{
    return std::unique_ptr<db::SchemaTransaction>(new db::SchemaTransaction(c, tables));
}

} // namespace testkit
