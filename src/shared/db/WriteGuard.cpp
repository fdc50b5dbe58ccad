#include "shared/db/WriteGuard.h"

#include "shared/Globals.h"
#include "shared/db/Connection.h"
#include "shared/db/LocalDb.h"

#include <QFileInfo>

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVector>

namespace db {

namespace {

const QString kEvery = QStringLiteral("*");

// What an open scope or a covered transaction level holds.
struct GuardCover {
    QString what;
    QStringList tables; // lower case; "*": every table
    int depth = 0;      // a covered transaction level (scopes: unused)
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
bool guardExempt(const QString &table, const QString &verb)
{
    const QString t = table.toLower();
    if (t == QLatin1String("danhsach"))
        return true;
    return t == QLatin1String("nhatky") && verb == QLatin1String("insert");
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

bool names(const GuardCover &cover, const QString &table)
{
    // A table rebuilt on SQLite (a column's type changed) is written as a
    // copy under this name first: it is the named table's own write.
    static const QLatin1String rebuild("_rebuild");
    const QString own = table.endsWith(rebuild) ? table.chopped(rebuild.size()) : table;
    return cover.tables.contains(kEvery) || cover.tables.contains(table) || cover.tables.contains(own);
}

} // namespace

WriteScope::WriteScope(Connection &c, const QString &what, const QStringList &tables) : m_c(c), m_held(writeguard::on())
{
    if (m_held)
        guardHeld()[&m_c].scopes.append({what.isNull() ? QStringLiteral("") : what, lowered(tables), 0});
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

void WriteScope::coverTransaction(Connection &c, const QString &what, const QStringList &tables)
{
    if (!writeguard::on() || c.transactionDepth() == 0)
        return;
    guardHeld()[&c].covers.append({what.isNull() ? QStringLiteral("") : what, lowered(tables), c.transactionDepth()});
}

QStringList WriteScope::everyTable()
{
    return {kEvery};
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

QString writtenTable(const QString &sql, bool *temporary)
{
    if (temporary)
        *temporary = false;
    const auto bare = [](QString name) {
        return name.remove(QLatin1Char('"')).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    };
    static const QRegularExpression write(
        QStringLiteral("^\\s*(?:insert(?:\\s+or\\s+\\w+)?\\s+into|replace\\s+into|update(?:\\s+or\\s+\\w+)?(?:\\s+only)?|"
                       "delete\\s+from|truncate(?:\\s+table)?)\\s+([\\w.\"\\[\\]]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = write.match(sql);
    if (m.hasMatch())
        return bare(m.captured(1));
    // A change of the schema: what it creates, alters or drops.
    static const QRegularExpression ddl(
        QStringLiteral("^\\s*(?:create\\s+(temp\\s+|temporary\\s+)?(?:table|view)\\s+(?:if\\s+not\\s+exists\\s+)?([\\w.\"\\[\\]]+)|"
                       "create\\s+(?:unique\\s+)?index\\s+(?:concurrently\\s+)?(?:if\\s+not\\s+exists\\s+)?(?:[\\w.\"\\[\\]]+\\s+)?"
                       "on\\s+(?:only\\s+)?([\\w.\"\\[\\]]+)|"
                       "create\\s+trigger\\s+.*?\\bon\\s+([\\w.\"\\[\\]]+)|"
                       "alter\\s+table\\s+(?:if\\s+exists\\s+)?(?:only\\s+)?([\\w.\"\\[\\]]+)|"
                       "drop\\s+(?:table|index|view|trigger)\\s+(?:if\\s+exists\\s+)?([\\w.\"\\[\\]]+))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch d = ddl.match(sql); d.hasMatch()) {
        if (temporary)
            *temporary = !d.captured(1).isEmpty();
        for (int i = 2; i <= 6; ++i)
            if (!d.captured(i).isEmpty())
                return bare(d.captured(i));
    }
    // A common table expression ahead of the write.
    static const QRegularExpression with(QStringLiteral("^\\s*with\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression inner(
        QStringLiteral("\\)\\s*(?:insert\\s+into|update|delete\\s+from)\\s+([\\w.\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    if (with.match(sql).hasMatch()) {
        const QRegularExpressionMatch w = inner.match(sql);
        if (w.hasMatch())
            return bare(w.captured(1));
    }
    return {};
}

void check(const Connection &c, const QString &sql)
{
    bool temporary = false;
    const QString table = writtenTable(sql, &temporary);
    if (table.isEmpty())
        return;
    const QString lower = table.toLower();
    const QString bare = lower.section(QLatin1Char('.'), -1);
    if (temporary) {
        guardHeld()[&c].tempTables.insert(bare);
        return;
    }
    // The workstation's own scratch database holds nothing another one shares.
    if (&c == &db::local() || isLocalFile(c))
        return;
    if (lower.startsWith(QLatin1String("temp.")) || lower.startsWith(QLatin1String("pg_temp")))
        return;
    auto it = guardHeld().find(&c);
    if (it != guardHeld().end() && it->tempTables.contains(bare))
        return;
    const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
    if (guardExempt(bare, verb))
        return;
    if (guardExemption() && guardExemption()())
        return;
    Write w{sql.simplified(), table.section(QLatin1Char('.'), -1), c.connectionName(), currentScope(c), {}};
    if (w.scope.isNull()) {
        w.reason = QStringLiteral("outside any scope");
    } else {
        bool named = false;
        for (const GuardCover &s : std::as_const(it->scopes))
            named = named || names(s, bare);
        for (const GuardCover &s : std::as_const(standingCovers(c, *it)))
            named = named || names(s, bare);
        if (!named)
            w.reason = QStringLiteral("table not named by its scope \"%1\"").arg(w.scope);
    }
    if (guardEveryWrite())
        guardEveryWrite()(w);
    if (!w.reason.isEmpty() && guardReport())
        guardReport()(w);
}

} // namespace writeguard
} // namespace db
