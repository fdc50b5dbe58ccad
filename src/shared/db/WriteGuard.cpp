#include "shared/db/WriteGuard.h"

#include "shared/Globals.h"
#include "shared/db/Connection.h"
#include "shared/db/LocalDb.h"

#include <QFileInfo>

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
    QSet<QString> added; // adds only: the codes its inserts into its first table made, upper case
};

struct GuardHeld {
    QVector<GuardCover> scopes;    // open WriteScopes, innermost last
    QVector<GuardCover> covers;    // covered transaction levels
    QSet<QString> tempTables; // temporary tables this connection created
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

WriteScope::WriteScope(Connection &c, const QString &what, const QStringList &tables, Writes writes)
    : m_c(c), m_held(writeguard::on())
{
    if (m_held)
        guardHeld()[&m_c].scopes.append(cover(what, tables, 0, writes == Writes::AddsOnly));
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
    if (it->scopes.isEmpty() && it->covers.isEmpty() && it->tempTables.isEmpty())
        guardHeld().erase(it);
}

void WriteScope::coverTransaction(Connection &c, const QString &what, const QStringList &tables, Writes writes)
{
    if (!writeguard::on() || c.transactionDepth() == 0)
        return;
    guardHeld()[&c].covers.append(cover(what, tables, c.transactionDepth(), writes == Writes::AddsOnly));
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
// plain insert (whose code, in the cover's first table, it keeps), or a
// write of rows named by a code the cover's inserts made.
bool addsLetThrough(GuardCover &cover, const QString &table, const TableWrite &w, const Params &params)
{
    if (w.kind == TableWrite::Insert) {
        if (table == cover.tables.value(0)) {
            const QStringList key = declaredKey(table);
            const qsizetype at = key.isEmpty() ? -1 : w.columns.indexOf(key.first().toLower());
            if (at >= 0 && at < w.values.size()) {
                const QString code = codeOf(params, w.values.at(at));
                if (!code.isEmpty())
                    cover.added.insert(code);
            }
        }
        return true;
    }
    if (w.kind != TableWrite::Update && w.kind != TableWrite::Delete)
        return false;
    for (int at : w.values)
        if (cover.added.contains(codeOf(params, at)))
            return true;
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

} // namespace

void check(const Connection &c, const QString &sql, const Params &params)
{
    const Reading r = read(sql);
    if (r.writes.isEmpty() && r.unreadable.isEmpty())
        return;
    // The workstation's own scratch database holds nothing another one shares.
    if (&c == &db::local() || isLocalFile(c))
        return;
    if (guardExemption() && guardExemption()())
        return;
    const auto report = [&](const QString &table, const QString &reason) {
        const Write w{sql.simplified(), table, c.connectionName(), currentScope(c), reason};
        if (guardEveryWrite())
            guardEveryWrite()(w);
        if (!w.reason.isEmpty() && guardReport())
            guardReport()(w);
    };
    if (!r.unreadable.isEmpty()) {
        report(QString(), QStringLiteral("a write the guard cannot read (%1)").arg(r.unreadable));
        return;
    }
    GuardHeld &held = guardHeld()[&c];
    for (const TableWrite &w : r.writes) {
        const QString lower = w.table.toLower();
        const QString bare = lower.section(QLatin1Char('.'), -1);
        const QString shown = w.table.section(QLatin1Char('.'), -1);
        if (w.kind == TableWrite::Schema && w.temporary) {
            // Named like a shared table, it would hide that table from the
            // connection's later statements and the guard alike.
            if (declaredSchema().tables.contains(bare))
                report(shown, QStringLiteral("a temporary table named like the shared table %1").arg(shown));
            else
                held.tempTables.insert(bare);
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
        report(shown, unnamedReason(c, &held, bare, w, params));
        // What a key's cascade writes with it is the statement's write too.
        const bool deleting = w.kind == TableWrite::Delete || w.kind == TableWrite::Replace
                              || (w.kind == TableWrite::Truncate && w.cascade);
        if (w.kind == TableWrite::Update || deleting)
            for (const Cascade &k : cascadesOf(bare, w.kind == TableWrite::Update ? w.columns : QStringList(), deleting)) {
                TableWrite cascaded = w;
                cascaded.kind = deleting ? TableWrite::Delete : TableWrite::Update;
                const QString reason = unnamedReason(c, &held, k.table, cascaded, params);
                report(k.table, reason.isEmpty() ? reason : reason + QStringLiteral(", written by a cascade from ") + shown);
            }
    }
    if (held.scopes.isEmpty() && held.covers.isEmpty() && held.tempTables.isEmpty())
        guardHeld().remove(&c);
}

} // namespace writeguard
} // namespace db
