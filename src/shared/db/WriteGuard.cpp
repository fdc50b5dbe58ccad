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

struct Held {
    QStringList scopes;         // open WriteScopes, innermost last
    QVector<QPair<int, QString>> covers; // covered transaction levels
    QSet<QString> tempTables;   // temporary tables this connection created
};

// Per thread and connection: a connection is used by one thread at a time.
QHash<const Connection *, Held> &guardHeld()
{
    thread_local QHash<const Connection *, Held> h;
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

} // namespace

WriteScope::WriteScope(Connection &c, const QString &what) : m_c(c), m_held(writeguard::on())
{
    if (m_held)
        guardHeld()[&m_c].scopes.append(what);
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

namespace writeguard {

void enable(Report violation, Report everyWrite)
{
    guardHeld().clear();
    guardReport() = std::move(violation);
    guardEveryWrite() = std::move(everyWrite);
    on() = true;
}

void disable()
{
    on() = false;
    guardHeld().clear();
    guardReport() = nullptr;
    guardEveryWrite() = nullptr;
}

void coverTransaction(Connection &c, const QString &what)
{
    if (!on() || c.transactionDepth() == 0)
        return;
    guardHeld()[&c].covers.append({c.transactionDepth(), what});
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
        return it->scopes.last().isNull() ? QStringLiteral("") : it->scopes.last();
    // A level the connection left without a commit or rollback (it was closed) covers nothing.
    while (!it->covers.isEmpty() && it->covers.last().first > c.transactionDepth())
        it->covers.removeLast();
    return it->covers.isEmpty() ? QString() : it->covers.last().second;
}

void transactionEnded(const Connection &c, int depth)
{
    auto it = guardHeld().find(&c);
    if (it == guardHeld().end())
        return;
    // A level ended: its cover ends with it (the level may begin again for another action).
    while (!it->covers.isEmpty() && it->covers.last().first > depth)
        it->covers.removeLast();
}

QString writtenTable(const QString &sql)
{
    static const QRegularExpression write(
        QStringLiteral("^\\s*(?:insert(?:\\s+or\\s+\\w+)?\\s+into|replace\\s+into|update(?:\\s+or\\s+\\w+)?(?:\\s+only)?|"
                       "delete\\s+from|truncate(?:\\s+table)?)\\s+([\\w.\"\\[\\]]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = write.match(sql);
    if (m.hasMatch())
        return m.captured(1).remove(QLatin1Char('"')).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    // A common table expression ahead of the write.
    static const QRegularExpression with(QStringLiteral("^\\s*with\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression inner(
        QStringLiteral("\\)\\s*(?:insert\\s+into|update|delete\\s+from)\\s+([\\w.\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    if (with.match(sql).hasMatch()) {
        const QRegularExpressionMatch w = inner.match(sql);
        if (w.hasMatch())
            return w.captured(1).remove(QLatin1Char('"'));
    }
    return {};
}

void check(const Connection &c, const QString &sql)
{
    static const QRegularExpression temp(
        QStringLiteral("^\\s*create\\s+(?:temp|temporary)\\s+table\\s+(?:if\\s+not\\s+exists\\s+)?([\\w\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = temp.match(sql); m.hasMatch()) {
        guardHeld()[&c].tempTables.insert(m.captured(1).remove(QLatin1Char('"')).toLower());
        return;
    }
    const QString table = writtenTable(sql);
    if (table.isEmpty())
        return;
    // The workstation's own scratch database holds nothing another one shares.
    if (&c == &db::local() || isLocalFile(c))
        return;
    const QString lower = table.toLower();
    if (lower.startsWith(QLatin1String("temp.")) || lower.startsWith(QLatin1String("pg_temp")))
        return;
    const QString bare = table.section(QLatin1Char('.'), -1);
    const auto it = guardHeld().constFind(&c);
    if (it != guardHeld().constEnd() && it->tempTables.contains(bare.toLower()))
        return;
    const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
    if (guardExempt(bare, verb))
        return;
    const Write w{sql.simplified(), bare, c.connectionName(), currentScope(c)};
    if (guardEveryWrite())
        guardEveryWrite()(w);
    if (w.scope.isNull() && guardReport())
        guardReport()(w);
}

} // namespace writeguard
} // namespace db
