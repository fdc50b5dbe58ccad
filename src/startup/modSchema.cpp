#include "startup/modSchema.h"

#include "shared/db/SchemaOps.h"

#include "shared/Paths.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/LocalDb.h"
#include "startup/SchemaTables.h"
#include "startup/UpgradeSeeds.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <csignal>

namespace modSchema {

// The upgrade's schema changes, each under the schema's lock.
namespace {

void writeVersion(db::Connection &c, int v)
{
    if (c.exec(QStringLiteral("UPDATE Version SET VersionID = ?"), {v}) == 0)
        c.exec(QStringLiteral("INSERT INTO Version (VersionID) VALUES (?)"), {v});
}

QString scopeStamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QDateTime serverTime(db::Connection &c)
{
    const QDateTime t = db::Value(c.scalar(QStringLiteral("SELECT CURRENT_TIMESTAMP")).variant()).toDateTime();
    return t.isValid() ? t : QDateTime::currentDateTime();
}

} // namespace

QString NewerDatabaseMessage()
{
    return QStringLiteral("Hệ thống đã được nâng cấp.\r\nBạn nhắp nút Ok để cập nhật phiên bản mới nhất.");
}

int StoredVersion(db::Connection &c)
{
    if (!c.tableExists(QStringLiteral("Version")))
        return -1;
    // The table holds one row; should it hold more, the highest version counts.
    const db::Value v = c.scalar(QStringLiteral("SELECT MAX(VersionID) FROM Version"));
    return v.isNull() ? 10 : v.toInt();
}

bool TableExists(db::Connection &c, const QString &name)
{
    return db::schema::objectExists(c, name);
}

void CreateBaseSchema(db::Connection &c)
{
    db::SchemaTransaction tx(c, schemaTables::currentTableNames());
    // Another program may have made it while this one waited for the lock.
    if (!c.tableExists(QStringLiteral("Version"))) {
        if (!db::tables(c).isEmpty())
            throw db::DbError(QStringLiteral("Cơ sở dữ liệu không có bảng Version: đây không phải cơ sở dữ liệu của chương trình."));
        db::dialect::ensureTypes(c);
        for (const db::TableDef &t : schemaTables::baseTables())
            db::schema::createTable(c, t);
        seed::BaseRows(c);
    }
    tx.commit();
}

void RunUpgradeStep(db::Connection &c, int v)
{
    if (v == 11)
        UpgradeTo11(c);
    else if (v == 21)
        UpgradeTo21(c);
}

UpgradeResult Upgrade(db::Connection &c, int target)
{
    bool changed = false;
    if (!c.tableExists(QStringLiteral("Version"))) {
        CreateBaseSchema(c);
        changed = true;
    }
    const int stored = StoredVersion(c);
    if (stored > target)
        return UpgradeResult::DatabaseNewer;
    for (int v = stored + 1; v <= target; ++v) {
        db::SchemaTransaction tx(c, schemaTables::currentTableNames());
        // Read again under the lock: another program may have run this step meanwhile.
        const int now = StoredVersion(c);
        if (now > target)
            return UpgradeResult::DatabaseNewer;
        if (now >= v)
            continue;
        RunUpgradeStep(c, v);
        writeVersion(c, v);
        tx.commit();
        changed = true;
    }
    return changed ? UpgradeResult::Upgraded : UpgradeResult::Current;
}

void EnsureIndexes(db::Connection &c)
{
    // Columns that big lists and trees filter or join on without a key of
    // their own. Looked up first: this runs at every start, and a CREATE INDEX
    // empties the connection's catalogue and statement caches and, on
    // PostgreSQL, waits for a lock on the table even when the index is there.
    struct Wanted {
        const char *table, *column;
        const char *then = nullptr; // a second column after the first, if any
    };
    static const Wanted wanted[] = {
        {"Sinhvien", "MaL"}, {"Lop", "MaNG"},   {"LopHP", "MaHP"},    {"LopHP", "MaGV"}, {"LopHP", "MaDV"},
        {"Giaovien", "MaDV"}, {"Ketqua", "MaHP"}, {"Hocphi", "MaSV"}, {"TKB", "Ngay"},
        // The candidates of an exam room (lists, counts, clash tests).
        {"SinhvienLopHP", "MaPT1"}, {"SinhvienLopHP", "MaPT2"},
        // The postponed candidates of a course: few enrolments of any term are.
        {"SinhvienLopHP", "Hoanthi", "MaLHP"},
    };
    for (const Wanted &w : wanted) {
        const QString table = QLatin1String(w.table), column = QLatin1String(w.column);
        const QString name = QStringLiteral("IX_%1_%2").arg(table, column);
        if (db::schema::objectExists(c, name) || !db::schema::hasColumn(c, table, column))
            continue;
        // Another program may be creating it at the same moment.
        const QString columns = w.then ? column + QStringLiteral(", ") + QLatin1String(w.then) : column;
        // A change of the schema, under the schema's lock as every other.
        db::SchemaTransaction tx(c, {table});
        c.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)").arg(name, table, columns));
        tx.commit();
    }
}

void BringToCurrent(db::Connection &c)
{
    if (Upgrade(c, version::kSchema) == UpgradeResult::DatabaseNewer)
        throw db::DbError(NewerDatabaseMessage());
    upgradeCalls::EveryStartRepairs(c);
}

UpgradeResult CheckVersion(db::Connection &c)
{
    localdb::Create();
    const UpgradeResult r = Upgrade(c, version::kSchema);
    if (r != UpgradeResult::DatabaseNewer)
        PurgeStaleDanhsach(c);
    return r;
}

QString DanhsachScope()
{
    static const QString scope = [] {
        QDateTime t;
        try {
            if (gConnection.isOpen())
                t = serverTime(gConnection);
        } catch (const db::DbError &) {
        }
        if (!t.isValid())
            t = QDateTime::currentDateTime();
        const QString made = scopeStamp(t) + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid())
                             + QLatin1Char('-')
                             + QString::number(QRandomGenerator::system()->generate64() >> 16, 16).rightJustified(12, QLatin1Char('0'));
        // On the server the program's connections carry the scope as their
        // name, so another program can tell whether it still runs.
        db::Connection::setApplicationName(made);
        try {
            if (gConnection.isOpen() && gConnection.isPostgres())
                gConnection.scalar(QStringLiteral("SELECT set_config('application_name', ?, false)"), {made});
        } catch (const db::DbError &) {
        }
        return made;
    }();
    return scope;
}

namespace {
// A process of this machine with that number exists.
bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}
} // namespace

void PurgeStaleDanhsach(db::Connection &c)
{
    // A program that ended without emptying its list leaves rows no other
    // program reads; a program still running keeps its list however long ago
    // it started. On the server a running program's connections carry its
    // scope as their name; the embedded database's programs run on this
    // machine under the process number the scope holds.
    const QString column = QLatin1String(schemaTables::kDanhsachScope);
    const QString mine = DanhsachScope();
    QStringList scopes;
    c.forEach(QStringLiteral("SELECT DISTINCT %1 FROM Danhsach").arg(column), {},
              [&scopes](const QSqlQuery &q) { scopes << db::Value(q.value(0)).toString(); });
    QSet<QString> running;
    if (c.isPostgres())
        c.forEach(QStringLiteral("SELECT application_name FROM pg_stat_activity WHERE application_name <> ''"), {},
                  [&running](const QSqlQuery &q) { running.insert(q.value(0).toString()); });
    // Scopes without a process number come from older programs: they go after two days.
    const QString cutoff = scopeStamp(serverTime(c).addDays(-2));
    static const QRegularExpression withProcess(QStringLiteral("^\\d{14}-(\\d+)-[0-9a-f]+$"));
    QStringList ended;
    for (const QString &scope : std::as_const(scopes)) {
        if (scope == mine)
            continue;
        const QRegularExpressionMatch m = withProcess.match(scope);
        if (!m.hasMatch()) {
            if (scope < cutoff)
                ended << scope;
        } else if (c.isPostgres() ? !running.contains(scope) : !processRuns(m.captured(1).toLongLong())) {
            ended << scope;
        }
    }
    if (ended.isEmpty())
        return;
    db::Params params;
    const QString in = db::codelist::in(c, column, ended, params);
    c.exec(QStringLiteral("DELETE FROM Danhsach WHERE %1").arg(in), params);
}

} // namespace modSchema
