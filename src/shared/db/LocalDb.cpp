/*
 * Keeps a process-wide list of table definitions and creates those the local database lacks.
 * AddTable fills the list under a mutex; EnsureTables works from a copy, with Danhsach in front,
 * in one transaction. Create does so through a connection of its own that it closes again, Open
 * through the shared gLocalDB.
 */
#include "shared/db/LocalDb.h"

#include "shared/Globals.h"
#include "shared/Paths.h"
#include "shared/db/OpenError.h"

#include <QFileInfo>
#include <QMutex>

namespace localdb {

namespace {

QMutex &tablesLock()
{
    static QMutex m;
    return m;
}

struct LocalTable {
    db::TableDef def;
    TableFill fill;
};

QVector<LocalTable> &tables()
{
    static QVector<LocalTable> t;
    return t;
}

QVector<LocalTable> registered()
{
    // Returning a copy frees the mutex before any fill runs, so a fill may itself call AddTable
    // without blocking on it.
    QMutexLocker lock(&tablesLock());
    return tables();
}

LocalTable danhsachLocal()
{
    using namespace db::col;
    return {{QStringLiteral("Danhsach"), {text(QStringLiteral("MaSV"), 50), integer(QStringLiteral("TT"))}, {}, {}, {}},
            {}};
}

} // namespace

QString File()
{
    return paths::workstationFile(QStringLiteral("Cadmostel.local.db"));
}

void AddTable(const db::TableDef &t, TableFill fill)
{
    QMutexLocker lock(&tablesLock());
    for (const LocalTable &known : tables())
        if (known.def.name.compare(t.name, Qt::CaseInsensitive) == 0)
            return;
    tables().append({t, std::move(fill)});
}

void EnsureTables(db::Connection &local)
{
    const QVector<LocalTable> all = QVector<LocalTable>{danhsachLocal()} + registered();
    db::Transaction tx(local);
    for (const LocalTable &t : all)
        if (db::schema::createTable(local, t.def) && t.fill)
            t.fill(local);
    tx.commit();
}

void Create()
{
    const QString file = File();
    // An existing file is opened only when there are registered tables to look for.
    if (QFileInfo::exists(file) && registered().isEmpty())
        return;
    db::Connection local;
    db::ConnectionSettings s;
    s.database = file;
    const QString err = local.open(s);
    if (!err.isEmpty())
        throw db::openError(local, err);
    EnsureTables(local);
    local.close();
}

void Open()
{
    if (!gLocalDB.isOpen()) {
        db::ConnectionSettings s;
        s.database = File();
        const QString err = gLocalDB.open(s);
        if (!err.isEmpty())
            throw db::openError(gLocalDB, err);
    }
    // Runs even when the database was already open, to pick up tables registered since.
    EnsureTables(gLocalDB);
}

} // namespace localdb
