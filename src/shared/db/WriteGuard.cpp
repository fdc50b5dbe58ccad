#include "shared/db/WriteGuard.h"

#include "shared/Globals.h"
#include "shared/db/Connection.h"
#include "shared/db/LocalDb.h"
#include "shared/db/LockedWrite.h"

#include <QFileInfo>
#include <QMutex>
#include <QSqlDriver>
#include <optional>
#include <sqlite3.h>

#include <QHash>
#include <QSet>
#include <QVector>

namespace db {

namespace {

// What an open scope or a covered transaction level holds.
struct GuardCover {
    QString what;
    QStringList tables; // lower case
    int depth = 0;      // a covered transaction level (scopes: unused)
    bool addsOnly = false;
    bool refuses = false; // adds only, anything else refused as it is sent
    QSet<QString> added; // adds only: the codes its inserts into its first table made, upper case
    QSet<QString> adding; // and those of the statement being read, added once it is read whole
};

struct GuardHeld {
    QVector<GuardCover> scopes;    // open WriteScopes, innermost last
    QVector<GuardCover> covers;    // covered transaction levels
    QSet<QString> tempTables; // temporary tables this connection created
    // Temporary views this connection created, with the shared tables their
    // definitions name: a write through one (PostgreSQL writes a simple
    // view's table) is a write of those.
    QHash<QString, QStringList> tempViews;
};

// Per thread and connection: a connection is used by one thread at a time.
QHash<const Connection *, GuardHeld> &guardHeld()
{
    thread_local QHash<const Connection *, GuardHeld> h;
    return h;
}

writeguard::Report &guardReport()
{
    static writeguard::Report r;
    return r;
}

writeguard::Report &guardEveryWrite()
{
    static writeguard::Report r;
    return r;
}

std::function<bool()> &guardExemption()
{
    static std::function<bool()> e;
    return e;
}

QStringList lowered(const QStringList &tables)
{
    QStringList out;
    for (const QString &t : tables)
        out << t.section(QLatin1Char('.'), -1).toLower();
    return out;
}

// Tables that are no shared record: the program's scoped scratch list and the
// log, which only ever grows.
bool guardExempt(const QString &table, writeguard::TableWrite::Kind kind)
{
    const QString t = table.toLower();
    if (t == QLatin1String("danhsach"))
        return true;
    return t == QLatin1String("nhatky") && kind == writeguard::TableWrite::Insert;
}

// A connection of its own to the scratch database (the one that creates it).
bool isLocalFile(const Connection &c)
{
    if (c.sqliteFile().isEmpty())
        return false;
    const QString local = QFileInfo(localdb::File()).absoluteFilePath();
    return QFileInfo(c.sqliteFile()).absoluteFilePath() == local;
}

// The connection's covered levels that still stand: a level the connection
// left without a commit or rollback (it was closed) covers nothing.
QVector<GuardCover> &standingCovers(const Connection &c, GuardHeld &h)
{
    while (!h.covers.isEmpty() && h.covers.last().depth > c.transactionDepth())
        h.covers.removeLast();
    return h.covers;
}

GuardCover cover(const QString &what, const QStringList &tables, int depth, bool addsOnly)
{
    GuardCover g;
    g.what = what.isNull() ? QStringLiteral("") : what;
    g.tables = lowered(tables);
    g.depth = depth;
    g.addsOnly = addsOnly;
    return g;
}

bool names(const GuardCover &cover, const QString &table)
{
    // A table rebuilt on SQLite (a column's type changed) is written as a
    // copy under this name first: it is the named table's own write.
    static const QLatin1String rebuild("_rebuild");
    const QString own = table.endsWith(rebuild) ? table.chopped(rebuild.size()) : table;
    return cover.tables.contains(table) || cover.tables.contains(own);
}

// The declared schema, as the guard reads it: the shared tables and, per
// referenced table, the keys pointing to it.
struct KeyEdge {
    QString child;
    QStringList childColumns, parentColumns; // lower case
    bool onUpdate = false, onDelete = false;
};
struct DeclaredSchema {
    QSet<QString> tables;
    QHash<QString, QStringList> keys; // primary key by table
    QHash<QString, QVector<KeyEdge>> referencedBy;
};

std::function<QVector<TableDef>()> &schemaSource()
{
    static std::function<QVector<TableDef>()> f;
    return f;
}

const DeclaredSchema &declaredSchema()
{
    static const DeclaredSchema d = [] {
        DeclaredSchema out;
        if (!schemaSource())
            return out;
        for (const TableDef &t : schemaSource()()) {
            out.tables.insert(t.name.toLower());
            out.keys.insert(t.name.toLower(), t.primaryKey);
            for (const ForeignKeyDef &k : t.foreignKeys)
                out.referencedBy[k.refTable.toLower()].append(
                    {t.name.toLower(), lowered(k.columns), lowered(k.refColumns), k.updateCascade, k.deleteCascade});
        }
        return out;
    }();
    return d;
}

bool sharesColumn(const QStringList &a, const QStringList &b)
{
    for (const QString &x : a)
        if (b.contains(x))
            return true;
    return false;
}

} // namespace

WriteScope::WriteScope(Connection &c, const QString &what, const QStringList &tables, Writes writes, Until until)
    : m_c(c), m_held((writeguard::on() || writes == Writes::AddsOrRefused) && until == Until::ScopeEnds)
{
    if (m_held) {
        GuardCover g = cover(what, tables, 0, writes != Writes::Any);
        g.refuses = writes == Writes::AddsOrRefused;
        guardHeld()[&m_c].scopes.append(g);
    }
    else if (writeguard::on() && c.transactionDepth() > 0)
        guardHeld()[&c].covers.append(cover(what, tables, c.transactionDepth(), writes == Writes::AddsOnly));
}

WriteScope::~WriteScope()
{
    if (!m_held)
        return;
    auto it = guardHeld().find(&m_c);
    if (it == guardHeld().end())
        return;
    if (!it->scopes.isEmpty())
        it->scopes.removeLast();
    if (it->scopes.isEmpty() && it->covers.isEmpty() && it->tempTables.isEmpty() && it->tempViews.isEmpty())
        guardHeld().erase(it);
}

namespace writeguard {

void enable(Report violation, Report everyWrite, std::function<bool()> exempt)
{
    guardHeld().clear();
    guardReport() = std::move(violation);
    guardEveryWrite() = std::move(everyWrite);
    guardExemption() = std::move(exempt);
    on() = true;
}

void disable()
{
    on() = false;
    guardHeld().clear();
    guardReport() = nullptr;
    guardEveryWrite() = nullptr;
    guardExemption() = nullptr;
}

bool refusing(const Connection &c)
{
    if (guardHeld().isEmpty())
        return false;
    const auto it = guardHeld().constFind(&c);
    if (it == guardHeld().cend())
        return false;
    for (const GuardCover &g : it->scopes)
        if (g.refuses)
            return true;
    return false;
}

bool inScope(const Connection &c)
{
    return !currentScope(c).isNull();
}

QString currentScope(const Connection &c)
{
    const auto it = guardHeld().find(&c);
    if (it == guardHeld().end())
        return {};
    if (!it->scopes.isEmpty())
        return it->scopes.last().what;
    const QVector<GuardCover> &covers = standingCovers(c, *it);
    return covers.isEmpty() ? QString() : covers.last().what;
}

void transactionEnded(const Connection &c, int depth)
{
    auto it = guardHeld().find(&c);
    if (it == guardHeld().end())
        return;
    // A level ended: its cover ends with it (the level may begin again for another action).
    while (!it->covers.isEmpty() && it->covers.last().depth > depth)
        it->covers.removeLast();
}

bool declareSchema(std::function<QVector<TableDef>()> tables)
{
    schemaSource() = std::move(tables);
    return true;
}

QVector<Cascade> cascadesOf(const QString &table, const QStringList &setColumns, bool deleting)
{
    QVector<Cascade> out;
    QSet<QString> seen; // table|kind, so a cycle of keys ends
    const std::function<void(const QString &, const QStringList &, bool)> walk =
        [&](const QString &parent, const QStringList &cols, bool del) {
            for (const KeyEdge &e : declaredSchema().referencedBy.value(parent)) {
                const bool fires = del ? e.onDelete : e.onUpdate && (cols.isEmpty() || sharesColumn(cols, e.parentColumns));
                if (!fires)
                    continue;
                const QString key = e.child + (del ? QStringLiteral("|d|") : QStringLiteral("|u|")) + e.childColumns.join(QLatin1Char(','));
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                out.append({e.child, del ? QStringList() : e.childColumns});
                walk(e.child, del ? QStringList() : e.childColumns, del);
            }
        };
    walk(table.section(QLatin1Char('.'), -1).toLower(), lowered(setColumns), deleting);
    return out;
}

QStringList declaredKey(const QString &table)
{
    return declaredSchema().keys.value(table.section(QLatin1Char('.'), -1).toLower());
}

namespace {

// A bound value as codes are compared.
QString codeOf(const Params &params, int at)
{
    return at >= 0 && at < params.size() ? params.at(at).toString().trimmed().toUpper() : QString();
}

// Whether an adds-only cover lets this write of a table it names through: a
// plain insert (whose code, in the cover's first table, it keeps once the
// statement ran), or an update or delete whose WHERE is a conjunction
// naming by the first table's key a code the cover's inserts made before
// this statement (an upsert: the row its insert names).
bool addsLetThrough(GuardCover &cover, const QString &table, const TableWrite &w, const Params &params)
{
    const QString first = cover.tables.value(0);
    const QString key = declaredKey(first).value(0).toLower();
    if (w.kind == TableWrite::Insert) {
        if (table == first && !key.isEmpty()) {
            const qsizetype at = w.columns.indexOf(key);
            if (at >= 0 && at < w.values.size()) {
                const QString code = codeOf(params, w.values.at(at));
                if (!code.isEmpty())
                    cover.adding.insert(code);
            }
        }
        return true;
    }
    if ((w.kind != TableWrite::Update && w.kind != TableWrite::Delete) || !w.conjunction || key.isEmpty())
        return false;
    for (const auto &term : w.terms) {
        const QString code = codeOf(params, term.second);
        if (term.first == key && !code.isEmpty() && cover.added.contains(code))
            return true;
    }
    return false;
}

// Whether the open scopes and covered levels name a table for this write;
// the reason it is reported when they do not.
QString unnamedReason(const Connection &c, GuardHeld *held, const QString &table, const TableWrite &w, const Params &params)
{
    const QString scope = currentScope(c);
    if (scope.isNull())
        return QStringLiteral("outside any scope");
    // SQLite's counter of the keys of the tables a scope names, kept with them
    // (a table rebuilt keeps its counter).
    if (table == QLatin1String("sqlite_sequence"))
        return {};
    // A scope that refuses what is not an add refuses it whatever else names the table.
    for (GuardCover &s : held->scopes)
        if (s.refuses && names(s, table) && !addsLetThrough(s, table, w, params))
            throw DbError(nothingHeldText());
    bool named = false, onlyAdds = false;
    const auto look = [&](GuardCover &s) {
        if (named || !names(s, table))
            return;
        if (s.addsOnly && !addsLetThrough(s, table, w, params))
            onlyAdds = true;
        else
            named = true;
    };
    for (GuardCover &s : held->scopes)
        look(s);
    for (GuardCover &s : standingCovers(c, *held))
        look(s);
    if (named)
        return {};
    if (onlyAdds)
        return QStringLiteral("scope \"%1\" only adds rows").arg(scope);
    return QStringLiteral("table not named by its scope \"%1\"").arg(scope);
}

// ----- SQLite's own reading -----

// What SQLite's authorizer is told while a statement is prepared.
struct EngineAction {
    int action;
    QString a1, a2, database, trigger;
};
thread_local QVector<EngineAction> *t_actions = nullptr;

int recordAction(void *, int action, const char *a1, const char *a2, const char *database, const char *trigger)
{
    if (t_actions)
        t_actions->append({action, QString::fromUtf8(a1), QString::fromUtf8(a2), QString::fromUtf8(database), QString::fromUtf8(trigger)});
    return SQLITE_OK;
}

// The handles the authorizer is set on (it answers at once unless the guard
// is reading a statement); a handle opened again is set again.
QMutex s_handlesMutex;
QSet<void *> &authorizedHandles()
{
    static QSet<void *> h;
    return h;
}

void authorize(void *handle)
{
    const QMutexLocker lock(&s_handlesMutex);
    if (authorizedHandles().contains(handle))
        return;
    sqlite3_set_authorizer(static_cast<sqlite3 *>(handle), recordAction, nullptr);
    authorizedHandles().insert(handle);
}

[[maybe_unused]] const bool s_authorizerOnOpen = (Connection::addSqliteInit([](void *handle) {
                                                     {
                                                         const QMutexLocker lock(&s_handlesMutex);
                                                         authorizedHandles().remove(handle);
                                                     }
                                                     if (writeguard::on())
                                                         authorize(handle);
                                                 }),
                                                 true);

void *sqliteHandle(const Connection &c)
{
    if (c.engine() != Engine::SQLite)
        return nullptr;
    const QVariant h = c.database().driver() ? c.database().driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<void *const *>(h.data());
}

// What SQLite says a statement writes when it prepares it: every table its
// triggers, the triggers of the views it writes and its keys' actions write
// too. Nothing when it cannot prepare it (the statement then fails to run).
std::optional<Reading> engineReading(const Connection &c, const QString &sql)
{
    void *handle = sqliteHandle(c);
    if (!handle)
        return std::nullopt;
    authorize(handle);
    QVector<EngineAction> actions;
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const QByteArray text = sql.toUtf8();
    t_actions = &actions;
    const int rc = sqlite3_prepare_v2(static_cast<sqlite3 *>(handle), text.constData(), int(text.size()), &stmt, &tail);
    t_actions = nullptr;
    sqlite3_finalize(stmt);
    // One statement a text, as the connection runs them.
    if (rc != SQLITE_OK || (tail && !QByteArray(tail).trimmed().isEmpty()))
        return std::nullopt;
    Reading r;
    const auto named = [](const QString &table, const QString &database) {
        return database.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0 ? QStringLiteral("temp.") + table
               : database.isEmpty() || database.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0
                   ? table
                   : database + QLatin1Char('.') + table;
    };
    const auto add = [&r](TableWrite::Kind kind, const QString &table, const QString &trigger) -> TableWrite & {
        for (TableWrite &w : r.writes)
            if (w.kind == kind && w.trigger == trigger && w.table.compare(table, Qt::CaseInsensitive) == 0)
                return w;
        TableWrite w;
        w.kind = kind;
        w.table = table;
        w.trigger = trigger;
        r.writes.append(w);
        return r.writes.last();
    };
    for (const EngineAction &a : actions) {
        // The schema's own rows and statistics change with what changes them.
        const QString lower = a.a1.toLower();
        if (lower.startsWith(QLatin1String("sqlite_")) && lower != QLatin1String("sqlite_sequence"))
            continue;
        switch (a.action) {
        case SQLITE_INSERT:
            add(TableWrite::Insert, named(a.a1, a.database), a.trigger);
            break;
        case SQLITE_UPDATE: {
            TableWrite &w = add(TableWrite::Update, named(a.a1, a.database), a.trigger);
            if (!w.columns.contains(a.a2.toLower()))
                w.columns << a.a2.toLower();
            break;
        }
        case SQLITE_DELETE:
            add(TableWrite::Delete, named(a.a1, a.database), a.trigger);
            break;
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_VIEW:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
            add(TableWrite::Schema, a.a1, {}).dropped = a.action == SQLITE_DROP_VTABLE;
            break;
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_VIEW:
            add(TableWrite::Schema, a.a1, {}).temporary = true;
            break;
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_VIEW:
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_DROP_TEMP_VIEW:
            add(TableWrite::Schema, a.a1, {}).dropped = true;
            break;
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_TEMP_TRIGGER:
            // By the table it is on: a trigger's body runs when that table is written.
            add(TableWrite::Schema, a.a2, {});
            break;
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_DROP_TEMP_INDEX:
            add(TableWrite::Schema, QStringLiteral("temp.") + a.a2, {});
            break;
        case SQLITE_ALTER_TABLE:
            add(TableWrite::Schema, named(a.a2, a.a1), {});
            break;
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            r.unreadable = QStringLiteral("another database attached, whose tables the guard cannot place");
            break;
        case SQLITE_PRAGMA:
            if (a.a1.compare(QLatin1String("writable_schema"), Qt::CaseInsensitive) == 0 && !a.a2.isEmpty())
                r.unreadable = QStringLiteral("the schema opened to writes");
            break;
        default:
            break;
        }
    }
    return r;
}

// The same write, as the engine and the text name it.
bool sameWrite(const TableWrite &a, const TableWrite &b)
{
    const auto family = [](TableWrite::Kind k) {
        return k == TableWrite::Replace ? TableWrite::Insert : k == TableWrite::Truncate ? TableWrite::Delete : k;
    };
    return a.trigger == b.trigger && family(a.kind) == family(b.kind)
           && a.table.section(QLatin1Char('.'), -1).compare(b.table.section(QLatin1Char('.'), -1), Qt::CaseInsensitive) == 0;
}

// The text's reading, with what the engine sees that the text does not: the
// writes of triggers and keys' actions, a table the text could not place.
// Where the text cannot be read and the engine can, the engine's stands
// (without the rows a WHERE names, so an adds-only scope lets none through).
Reading merged(Reading text, const Reading &engine)
{
    if (!engine.unreadable.isEmpty()) {
        text.unreadable = engine.unreadable;
        return text;
    }
    if (!text.unreadable.isEmpty())
        return engine;
    // The schema's numbering trigger (TR_table_column, see SchemaOps) gives
    // the row an insert made its number: the insert's own write.
    const auto numbering = [&text](const TableWrite &e) {
        for (const TableWrite &w : text.writes)
            if ((w.kind == TableWrite::Insert || w.kind == TableWrite::Replace)
                && e.trigger.startsWith(QStringLiteral("TR_") + w.table.section(QLatin1Char('.'), -1) + QLatin1Char('_'), Qt::CaseInsensitive))
                return true;
        return false;
    };
    for (const TableWrite &e : engine.writes) {
        if (!e.trigger.isEmpty() && numbering(e))
            continue;
        bool known = false;
        for (TableWrite &w : text.writes)
            if (sameWrite(w, e)) {
                known = true;
                // A statement the text read as a plain insert or update may set more.
                if (w.kind == TableWrite::Update && !w.columns.isEmpty())
                    for (const QString &col : e.columns)
                        if (!w.columns.contains(col))
                            w.columns << col;
                w.temporary = w.temporary || e.temporary;
                w.dropped = w.dropped || e.dropped;
            }
        if (!known)
            text.writes.append(e);
    }
    return text;
}

} // namespace

void ran(const Connection &c)
{
    const auto it = guardHeld().find(&c);
    if (it == guardHeld().end())
        return;
    const auto settle = [](GuardCover &g) {
        g.added += g.adding;
        g.adding.clear();
    };
    for (GuardCover &g : it->scopes)
        settle(g);
    for (GuardCover &g : it->covers)
        settle(g);
}

void check(const Connection &c, const QString &sql, const Params &params)
{
    Reading r = read(sql, c.engine());
    // A statement SQLite's reading of the text finds no write in (a query,
    // a transaction's, a pragma) writes nothing there.
    if (r.writes.isEmpty() && r.unreadable.isEmpty())
        return;
    // The workstation's own scratch database holds nothing another one shares.
    if (&c == &db::local() || isLocalFile(c))
        return;
    if (guardExemption() && guardExemption()())
        return;
    if (c.engine() == Engine::SQLite)
        if (const std::optional<Reading> e = engineReading(c, sql))
            r = merged(std::move(r), *e);
    if (r.writes.isEmpty() && r.unreadable.isEmpty())
        return;
    QSet<QString> told; // each table and reason once a statement
    const auto report = [&](const QString &table, const QString &reason) {
        if (told.contains(table.toLower() + QLatin1Char('\n') + reason))
            return;
        told.insert(table.toLower() + QLatin1Char('\n') + reason);
        const Write w{sql.simplified(), table, c.connectionName(), currentScope(c), reason};
        if (guardEveryWrite())
            guardEveryWrite()(w);
        if (!w.reason.isEmpty() && guardReport())
            guardReport()(w);
    };
    if (!r.unreadable.isEmpty()) {
        // What cannot be read cannot be shown to be an add.
        if (refusing(c))
            throw DbError(nothingHeldText());
        report(QString(), QStringLiteral("a write the guard cannot read (%1)").arg(r.unreadable));
        return;
    }
    GuardHeld &held = guardHeld()[&c];
    // Codes an insert would add count once it ran.
    for (GuardCover &g : held.scopes)
        g.adding.clear();
    for (GuardCover &g : held.covers)
        g.adding.clear();
    QSet<QString> written; // tables the statement writes itself, so a cascade is said once
    for (const TableWrite &w : r.writes)
        written.insert(w.table.section(QLatin1Char('.'), -1).toLower());
    for (const TableWrite &w : r.writes) {
        const QString lower = w.table.toLower();
        const QString bare = lower.section(QLatin1Char('.'), -1);
        const QString shown = w.table.section(QLatin1Char('.'), -1);
        if (w.kind == TableWrite::Schema && w.temporary) {
            // Named like a shared table, it would hide that table from the
            // connection's later statements and the guard alike.
            if (declaredSchema().tables.contains(bare)) {
                report(shown, QStringLiteral("a temporary table named like the shared table %1").arg(shown));
                continue;
            }
            QStringList shared;
            for (const QString &n : w.names)
                if (declaredSchema().tables.contains(n) && !shared.contains(n))
                    shared << n;
            if (!w.names.isEmpty() || held.tempViews.contains(bare))
                held.tempViews.insert(bare, shared);
            else
                held.tempTables.insert(bare);
            continue;
        }
        if (held.tempViews.contains(bare)) {
            // What a write through a temporary view reaches: the shared tables it shows.
            if (w.kind == TableWrite::Schema) {
                // Dropped, or a trigger made on it (its body's writes are seen as it runs).
                if (w.dropped)
                    held.tempViews.remove(bare);
                continue;
            }
            TableWrite through = w;
            through.kind = w.kind == TableWrite::Insert ? TableWrite::Insert : TableWrite::Update;
            through.conjunction = false;
            through.terms.clear();
            for (const QString &base : held.tempViews.value(bare)) {
                const QString reason = unnamedReason(c, &held, base, through, params);
                report(base, reason.isEmpty() ? reason : reason + QStringLiteral(", written through the temporary view ") + shown);
            }
            continue;
        }
        if (lower.startsWith(QLatin1String("temp.")) || lower.startsWith(QLatin1String("pg_temp")))
            continue;
        if (held.tempTables.contains(bare)) {
            if (w.kind == TableWrite::Schema && w.dropped)
                held.tempTables.remove(bare);
            continue;
        }
        if (guardExempt(bare, w.kind))
            continue;
        const QString why = unnamedReason(c, &held, bare, w, params);
        report(shown, w.trigger.isEmpty() || why.isEmpty() ? why : why + QStringLiteral(", written by the trigger ") + w.trigger);
        // What a key's cascade writes with it is the statement's write too.
        const bool deleting = w.kind == TableWrite::Delete || w.kind == TableWrite::Replace
                              || (w.kind == TableWrite::Truncate && w.cascade);
        if (w.kind == TableWrite::Update || deleting)
            for (const Cascade &k : cascadesOf(bare, w.kind == TableWrite::Update ? w.columns : QStringList(), deleting)) {
                if (written.contains(k.table) && c.engine() == Engine::SQLite)
                    continue; // the engine said it with the statement's writes
                TableWrite cascaded = w;
                cascaded.kind = deleting ? TableWrite::Delete : TableWrite::Update;
                const QString reason = unnamedReason(c, &held, k.table, cascaded, params);
                report(k.table, reason.isEmpty() ? reason : reason + QStringLiteral(", written by a cascade from ") + shown);
            }
    }
    if (held.scopes.isEmpty() && held.covers.isEmpty() && held.tempTables.isEmpty() && held.tempViews.isEmpty())
        guardHeld().remove(&c);
}

} // namespace writeguard
} // namespace db
