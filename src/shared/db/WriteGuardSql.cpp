// How the write guard reads a statement text: which tables it writes and how.
// It reads what both engines run: comments anywhere, names quoted every way,
// several statements in one text, writes inside a query's common table
// expressions, EXPLAIN ANALYZE, a DO block, SELECT ... INTO. It knows a list
// of statement shapes; any other statement, and any text the two engines
// would read differently when the engine is not given, is unreadable, never
// passed as no write.
#include "shared/db/WriteGuard.h"

#include <QVector>

namespace db::writeguard {

namespace {

struct SqlToken {
    enum Kind { Word, Name, Text, Punct, Other };
    Kind kind = Other;
    QString text; // a word as written; a quoted name without its quotes; a string's body
    int param = -1; // a "?": its place among the text's bound values
};

using SqlTokens = QVector<SqlToken>;

bool wordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

struct Tokenized {
    SqlTokens tokens;
    QString problem; // set: the text cannot be read as the engine reads it
};

// Splits a text into tokens as the engine reads it; comments and blanks are
// dropped. Without an engine, a text the two read differently (a block
// comment inside another, a bracket, a dollar quote, a backslash in an E''
// string) is a problem, as is a quote or comment that never ends.
Tokenized tokenize(const QString &s, Engine engine)
{
    Tokenized out;
    const bool pg = engine == Engine::PostgreSQL, lite = engine == Engine::SQLite, either = !pg && !lite;
    int params = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    const auto problem = [&out](const QString &why) {
        if (out.problem.isEmpty())
            out.problem = why;
    };
    // A quoted run ending at `close`, a doubled close standing for itself.
    const auto quoted = [&](QChar close, bool backslash) {
        QString body;
        ++i;
        bool closed = false;
        while (i < n) {
            const QChar c = s[i];
            if (backslash && c == QLatin1Char('\\') && i + 1 < n) {
                body += s[i + 1];
                i += 2;
                continue;
            }
            if (c == close) {
                if (i + 1 < n && s[i + 1] == close && close != QLatin1Char(']')) {
                    body += c;
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            body += c;
            ++i;
        }
        if (!closed)
            problem(QStringLiteral("a quote that never ends"));
        return body;
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            // PostgreSQL nests block comments, SQLite ends one at the first "*/".
            int depth = 0;
            bool inner = false;
            do {
                if (s.mid(i, 2) == QLatin1String("/*")) {
                    inner = inner || depth > 0;
                    depth = lite ? 1 : depth + 1;
                    i += 2;
                } else if (s.mid(i, 2) == QLatin1String("*/")) {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            } while (i < n && depth > 0);
            if (depth > 0)
                problem(QStringLiteral("a comment that never ends"));
            if (inner && either)
                problem(QStringLiteral("a comment inside a comment, which the engines end apart"));
            continue;
        }
        if (c == QLatin1Char('\'')) {
            // E'...' takes backslash escapes on PostgreSQL.
            const bool escaped = !lite && !out.tokens.isEmpty() && out.tokens.last().kind == SqlToken::Word
                                 && out.tokens.last().text.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0 && i > 0
                                 && (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e'));
            if (escaped)
                out.tokens.removeLast();
            const qsizetype from = i;
            const QString body = quoted(QLatin1Char('\''), escaped);
            if (escaped && either && QStringView(s).mid(from, i - from).contains(QLatin1Char('\\')))
                problem(QStringLiteral("a backslash in an E'' string, which only PostgreSQL escapes with"));
            out.tokens.append({SqlToken::Text, body});
            continue;
        }
        if (c == QLatin1Char('"')) {
            out.tokens.append({SqlToken::Name, quoted(QLatin1Char('"'), false)});
            continue;
        }
        if (c == QLatin1Char('`') && !pg) {
            out.tokens.append({SqlToken::Name, quoted(QLatin1Char('`'), false)});
            continue;
        }
        if (c == QLatin1Char('[') && !pg) {
            // SQLite quotes a name in brackets; PostgreSQL takes them as a subscript.
            if (either)
                problem(QStringLiteral("a bracket, a quoted name on SQLite and a subscript on PostgreSQL"));
            out.tokens.append({SqlToken::Name, quoted(QLatin1Char(']'), false)});
            continue;
        }
        if (c == QLatin1Char('$')) {
            qsizetype j = i + 1;
            if (j < n && s[j].isDigit()) {
                // $1: PostgreSQL's bound value.
                while (j < n && s[j].isDigit())
                    ++j;
                out.tokens.append({SqlToken::Other, s.mid(i, j - i), s.mid(i + 1, j - i - 1).toInt() - 1});
                i = j;
                continue;
            }
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                ++j;
            if (lite) {
                // SQLite's named value ($name).
                out.tokens.append({SqlToken::Other, s.mid(i, j - i)});
                i = j;
                continue;
            }
            if (j < n && s[j] == QLatin1Char('$')) {
                // A dollar-quoted string: $$...$$ or $tag$...$tag$.
                if (either)
                    problem(QStringLiteral("a dollar quote, a string on PostgreSQL and a named value on SQLite"));
                const QString tag = s.mid(i, j - i + 1);
                const qsizetype end = s.indexOf(tag, j + 1);
                if (end < 0)
                    problem(QStringLiteral("a quote that never ends"));
                const qsizetype stop = end < 0 ? n : end;
                out.tokens.append({SqlToken::Text, s.mid(j + 1, stop - j - 1)});
                i = end < 0 ? n : end + tag.size();
                continue;
            }
        }
        if (wordStart(c) || c.isDigit()) {
            const qsizetype start = i;
            while (i < n && wordChar(s[i]))
                ++i;
            out.tokens.append({c.isDigit() ? SqlToken::Other : SqlToken::Word, s.mid(start, i - start)});
            continue;
        }
        if (QStringLiteral("(),;.=*").contains(c))
            out.tokens.append({SqlToken::Punct, QString(c)});
        else if (c == QLatin1Char('?'))
            out.tokens.append({SqlToken::Other, QString(c), params++});
        else
            out.tokens.append({SqlToken::Other, QString(c)});
        ++i;
    }
    return out;
}

bool isWord(const SqlTokens &t, qsizetype k, const char *w)
{
    return k >= 0 && k < t.size() && t[k].kind == SqlToken::Word && t[k].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

QString upperWord(const SqlTokens &t, qsizetype k)
{
    return k >= 0 && k < t.size() && t[k].kind == SqlToken::Word ? t[k].text.toUpper() : QString();
}

bool isPunct(const SqlTokens &t, qsizetype k, char p)
{
    return k >= 0 && k < t.size() && t[k].kind == SqlToken::Punct && t[k].text == QLatin1Char(p);
}

bool isName(const SqlTokens &t, qsizetype k)
{
    return k >= 0 && k < t.size() && (t[k].kind == SqlToken::Word || t[k].kind == SqlToken::Name);
}

TableWrite written(TableWrite::Kind kind, const QString &table, const QStringList &columns = {})
{
    TableWrite w;
    w.kind = kind;
    w.table = table;
    w.columns = columns;
    return w;
}

// The statements of a text; a trigger's body (BEGIN ... END) stays with its CREATE.
QVector<SqlTokens> statementsOf(const SqlTokens &all)
{
    QVector<SqlTokens> out;
    SqlTokens cur;
    int depth = 0;
    int block = 0; // BEGIN/CASE ... END inside a CREATE TRIGGER
    const auto trigger = [&cur] {
        qsizetype k = 1;
        while (isWord(cur, k, "TEMP") || isWord(cur, k, "TEMPORARY"))
            ++k;
        return isWord(cur, 0, "CREATE") && isWord(cur, k, "TRIGGER");
    };
    for (const SqlToken &tok : all) {
        if (tok.kind == SqlToken::Punct) {
            if (tok.text == QLatin1String("("))
                ++depth;
            else if (tok.text == QLatin1String(")"))
                depth = std::max(0, depth - 1);
            else if (tok.text == QLatin1String(";") && depth == 0 && block == 0) {
                if (!cur.isEmpty())
                    out.append(cur);
                cur.clear();
                continue;
            }
        } else if (tok.kind == SqlToken::Word && trigger()) {
            if (tok.text == QLatin1String("BEGIN") || tok.text == QLatin1String("CASE"))
                ++block;
            else if (tok.text == QLatin1String("END"))
                block = std::max(0, block - 1);
        }
        cur.append(tok);
    }
    if (!cur.isEmpty())
        out.append(cur);
    return out;
}

// A table's name at k ([schema.]name, ONLY before it, * after it); k moves past it.
QString tableAt(const SqlTokens &t, qsizetype &k)
{
    if (isWord(t, k, "ONLY"))
        ++k;
    if (!isName(t, k))
        return {};
    QString name = t[k].text;
    ++k;
    if (isPunct(t, k, '.') && isName(t, k + 1)) {
        name += QLatin1Char('.') + t[k + 1].text;
        k += 2;
    }
    if (isPunct(t, k, '*'))
        ++k;
    return name;
}

// The table named after a word (INTO, FROM) at k, k then past the name;
// empty when the word or the name is missing.
QString tableAfter(const SqlTokens &t, qsizetype &k, const char *word)
{
    if (!isWord(t, k, word))
        return {};
    ++k;
    return tableAt(t, k);
}

// The columns an UPDATE's SET list (starting at k) assigns; empty when it cannot tell.
QStringList setColumns(const SqlTokens &t, qsizetype k)
{
    QStringList cols;
    int depth = 0;
    bool expectName = true;
    for (; k < t.size(); ++k) {
        if (isPunct(t, k, '(')) {
            if (depth == 0 && expectName) {
                // (a, b) = (...): the names up to the closing parenthesis.
                qsizetype j = k + 1;
                for (; j < t.size() && !isPunct(t, j, ')'); ++j)
                    if (isName(t, j))
                        cols << t[j].text.toLower();
                k = j;
                expectName = false;
                continue;
            }
            ++depth;
            continue;
        }
        if (isPunct(t, k, ')')) {
            if (depth == 0)
                break;
            --depth;
            continue;
        }
        if (depth > 0)
            continue;
        if (isPunct(t, k, ',')) {
            expectName = true;
            continue;
        }
        if (isWord(t, k, "FROM") || isWord(t, k, "WHERE") || isWord(t, k, "RETURNING"))
            break;
        if (expectName) {
            if (!isName(t, k))
                return {};
            QString col = t[k].text;
            // t.col = ... (SQLite allows no prefix; PostgreSQL none either, but read it).
            if (isPunct(t, k + 1, '.') && isName(t, k + 2)) {
                col = t[k + 2].text;
                k += 2;
            }
            cols << col.toLower();
            expectName = false;
        }
    }
    return cols;
}

// An INSERT's columns (after its table, at k) and the bound value of each in
// its first row of VALUES (-1: no bound value of its own).
void insertValues(const SqlTokens &t, qsizetype k, TableWrite &w)
{
    if (isPunct(t, k, '(')) {
        for (++k; k < t.size() && !isPunct(t, k, ')'); ++k)
            if (isName(t, k))
                w.columns << t[k].text.toLower();
        ++k;
    }
    if (!isWord(t, k, "VALUES") || !isPunct(t, k + 1, '('))
        return;
    int depth = 0;
    int item = 0, tokens = 0, param = -1;
    const auto close = [&] {
        w.values << (tokens == 1 ? param : -1);
        ++item;
        tokens = 0;
        param = -1;
    };
    for (k += 2; k < t.size(); ++k) {
        if (isPunct(t, k, '('))
            ++depth;
        if (isPunct(t, k, ')') && depth-- == 0) {
            close();
            return;
        }
        if (depth == 0 && isPunct(t, k, ',')) {
            close();
            continue;
        }
        ++tokens;
        param = t[k].param;
    }
}

// The rows a write's WHERE clause names (from k, its verb, to the end of the
// statement or of the parentheses around it): its parts joined by AND of the
// shape "column = ?" as (column, bound value), and whether the clause is such
// a conjunction at all (no WHERE, or an OR at its top, names any rows).
void whereTerms(const SqlTokens &t, qsizetype k, TableWrite &w)
{
    int depth = 0;
    bool where = false;
    SqlTokens part;
    const auto close = [&] {
        // column = ?, t.column = ?, ? = column
        const auto param = [&part](qsizetype at) { return part[at].param; };
        if (part.size() == 3 && isName(part, 0) && isPunct(part, 1, '=') && param(2) >= 0)
            w.terms.append({part[0].text.toLower(), param(2)});
        else if (part.size() == 5 && isName(part, 0) && isPunct(part, 1, '.') && isName(part, 2) && isPunct(part, 3, '=') && param(4) >= 0)
            w.terms.append({part[2].text.toLower(), param(4)});
        else if (part.size() == 3 && param(0) >= 0 && isPunct(part, 1, '=') && isName(part, 2))
            w.terms.append({part[2].text.toLower(), param(0)});
        part.clear();
    };
    w.conjunction = false;
    for (; k < t.size(); ++k) {
        if (isPunct(t, k, '('))
            ++depth;
        else if (isPunct(t, k, ')') && depth-- == 0)
            break;
        if (depth == 0 && !where && isWord(t, k, "WHERE")) {
            where = w.conjunction = true;
            continue;
        }
        if (!where)
            continue;
        if (depth == 0 && (isWord(t, k, "RETURNING") || isPunct(t, k, ';')))
            break;
        if (depth == 0 && isWord(t, k, "OR"))
            w.conjunction = false;
        if (depth == 0 && isWord(t, k, "AND")) {
            close();
            continue;
        }
        part.append(t[k]);
    }
    close();
    if (!w.conjunction)
        w.terms.clear();
}

// A change of the schema: CREATE, ALTER or DROP of a table, view, index or
// trigger; of a database, an extension, a collation or a domain, which are
// no table's. Any other object (a function, a rule, a schema, a sequence) is
// unreadable, and so is a DROP ... CASCADE, which takes what depends on it along.
void readSchemaChange(const SqlTokens &t, Reading &r)
{
    const QString verb = upperWord(t, 0);
    qsizetype k = 1;
    bool temporary = false;
    if (verb == QLatin1String("CREATE")) {
        if (isWord(t, k, "OR") && isWord(t, k + 1, "REPLACE"))
            k += 2;
        if (isWord(t, k, "LOCAL") || isWord(t, k, "GLOBAL"))
            ++k;
        if (isWord(t, k, "TEMP") || isWord(t, k, "TEMPORARY")) {
            temporary = true;
            ++k;
        }
        if (isWord(t, k, "UNLOGGED"))
            ++k;
        if (isWord(t, k, "UNIQUE"))
            ++k;
    }
    const auto ifExists = [&] {
        if (isWord(t, k, "IF") && isWord(t, k + 1, "NOT") && isWord(t, k + 2, "EXISTS"))
            k += 3;
        else if (isWord(t, k, "IF") && isWord(t, k + 1, "EXISTS"))
            k += 2;
    };
    const QString object = upperWord(t, k);
    ++k;
    const bool drop = verb == QLatin1String("DROP");
    if (drop)
        for (qsizetype m = k; m < t.size(); ++m)
            if (isWord(t, m, "CASCADE")) {
                r.unreadable = QStringLiteral("DROP ... CASCADE, which drops what depends on it");
                return;
            }
    static const QStringList noTable{QStringLiteral("DATABASE"), QStringLiteral("EXTENSION"), QStringLiteral("COLLATION"),
                                     QStringLiteral("DOMAIN")};
    if (noTable.contains(object))
        return;
    if (object == QLatin1String("TABLE") || object == QLatin1String("VIEW")) {
        ifExists();
        do {
            const QString name = tableAt(t, k);
            if (name.isEmpty()) {
                r.unreadable = QStringLiteral("no table named after %1 %2").arg(verb, object);
                return;
            }
            TableWrite w = written(TableWrite::Schema, name);
            w.temporary = temporary || name.startsWith(QLatin1String("TEMP."), Qt::CaseInsensitive)
                          || name.startsWith(QLatin1String("PG_TEMP"), Qt::CaseInsensitive);
            w.dropped = drop;
            // A view's definition: what a write through it may reach.
            if (object == QLatin1String("VIEW") && !drop)
                for (qsizetype m = k; m < t.size(); ++m)
                    if (isName(t, m))
                        w.names << t[m].text.toLower();
            r.writes.append(w);
        } while (drop && isPunct(t, k, ',') && ++k);
        return;
    }
    if (object == QLatin1String("INDEX") || object == QLatin1String("TRIGGER")) {
        if (object == QLatin1String("INDEX") && isWord(t, k, "CONCURRENTLY"))
            ++k;
        ifExists();
        // Dropped, it is named by its own name; made, by the table it is on
        // (a trigger's body runs when that table is written).
        if (!drop) {
            while (k < t.size() && !isWord(t, k, "ON"))
                ++k;
            ++k;
        }
        const QString name = tableAt(t, k);
        if (name.isEmpty()) {
            r.unreadable = QStringLiteral("no table named after %1 %2").arg(verb, object);
            return;
        }
        r.writes.append(written(TableWrite::Schema, name));
        return;
    }
    r.unreadable = QStringLiteral("%1 %2, a change the guard cannot read").arg(verb, object.isEmpty() ? QStringLiteral("?") : object);
}

void readStatement(const SqlTokens &t, Reading &r, bool inBlock = false);

// A DO block's body (PostgreSQL's): its writes read as statements are; a
// statement it builds at run time (EXECUTE) cannot be read.
void readBlock(const QString &body, Reading &r)
{
    const Tokenized tokens = tokenize(body, Engine::PostgreSQL);
    if (!tokens.problem.isEmpty()) {
        r.unreadable = tokens.problem;
        return;
    }
    const SqlTokens &t = tokens.tokens;
    for (qsizetype k = 0; k < t.size(); ++k)
        if (isWord(t, k, "EXECUTE")) {
            r.unreadable = QStringLiteral("a DO block runs a statement it builds");
            return;
        }
    // Each part between semicolons, with the block's own words in front
    // dropped; its writes are found wherever they stand in the part.
    for (SqlTokens s : statementsOf(t)) {
        static const QStringList blockWords{QStringLiteral("DECLARE"), QStringLiteral("BEGIN"), QStringLiteral("THEN"),
                                            QStringLiteral("ELSE"), QStringLiteral("LOOP"), QStringLiteral("END")};
        while (!s.isEmpty() && blockWords.contains(upperWord(s, 0)))
            s.removeFirst();
        if (!s.isEmpty())
            readStatement(s, r, true);
        if (!r.unreadable.isEmpty())
            return;
    }
}

// Statements that write no table: a transaction's, a setting's, a lock's, the
// engine's upkeep, rights, notes. A pragma sets the connection
// (wal_checkpoint(TRUNCATE) empties the journal); one that opens the schema
// to writes (writable_schema) leaves its writes to be seen as writes.
bool writesNoTable(const QString &head)
{
    static const QStringList heads{
        QStringLiteral("BEGIN"),   QStringLiteral("START"),    QStringLiteral("COMMIT"),  QStringLiteral("END"),
        QStringLiteral("ROLLBACK"), QStringLiteral("ABORT"),   QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
        QStringLiteral("SET"),     QStringLiteral("SHOW"),     QStringLiteral("RESET"),   QStringLiteral("LOCK"),
        QStringLiteral("ANALYZE"), QStringLiteral("ANALYSE"),  QStringLiteral("VACUUM"),  QStringLiteral("REINDEX"),
        QStringLiteral("CHECKPOINT"), QStringLiteral("LISTEN"), QStringLiteral("NOTIFY"), QStringLiteral("UNLISTEN"),
        QStringLiteral("DISCARD"), QStringLiteral("GRANT"),    QStringLiteral("REVOKE"),  QStringLiteral("COMMENT"),
        QStringLiteral("PRAGMA")};
    return heads.contains(head);
}

// Statements whose writes are found by their verbs: queries and the writes themselves.
bool readByVerbs(const QString &head)
{
    static const QStringList heads{QStringLiteral("SELECT"), QStringLiteral("VALUES"), QStringLiteral("TABLE"),
                                   QStringLiteral("WITH"),   QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                   QStringLiteral("DELETE"), QStringLiteral("REPLACE"), QStringLiteral("MERGE"),
                                   QStringLiteral("TRUNCATE")};
    return heads.contains(head);
}

// Finds every write of a statement: at its start, in its common table
// expressions, after EXPLAIN ANALYZE, a change of the schema, a table SELECT
// ... INTO makes. A statement of no shape it knows is unreadable. In a DO
// block every part is searched for its writes, and INTO names a variable.
void readStatement(const SqlTokens &t, Reading &r, bool inBlock)
{
    if (t.isEmpty())
        return;
    qsizetype first = 0;
    if (isWord(t, 0, "EXPLAIN")) {
        // Only EXPLAIN ANALYZE runs the statement.
        bool analyze = false;
        first = 1;
        if (isWord(t, 1, "QUERY") && isWord(t, 2, "PLAN"))
            return;
        if (isPunct(t, 1, '(')) {
            qsizetype k = 2;
            for (; k < t.size() && !isPunct(t, k, ')'); ++k)
                if (isWord(t, k, "ANALYZE") || isWord(t, k, "ANALYSE"))
                    analyze = !(isWord(t, k + 1, "FALSE") || isWord(t, k + 1, "OFF") || (k + 1 < t.size() && t[k + 1].text == QLatin1String("0")));
            first = k + 1;
        } else {
            while (isWord(t, first, "ANALYZE") || isWord(t, first, "ANALYSE") || isWord(t, first, "VERBOSE")) {
                analyze = analyze || !isWord(t, first, "VERBOSE");
                ++first;
            }
        }
        if (!analyze)
            return;
    }
    const QString head = upperWord(t, first);
    if (head == QLatin1String("CREATE") || head == QLatin1String("ALTER") || head == QLatin1String("DROP")) {
        readSchemaChange(first == 0 ? t : t.mid(first), r);
        return;
    }
    if (writesNoTable(head))
        return;
    if (head == QLatin1String("DO")) {
        // DO [LANGUAGE name] 'body'
        qsizetype k = first + 1;
        if (isWord(t, k, "LANGUAGE"))
            k += 2;
        if (k < t.size() && t[k].kind == SqlToken::Text && k + 1 == t.size())
            readBlock(t[k].text, r);
        else
            r.unreadable = QStringLiteral("a DO block without a body");
        return;
    }
    if (head == QLatin1String("COPY")) {
        qsizetype k = first + 1;
        if (isPunct(t, k, '(')) {
            // COPY (query) TO: the query may be a write with RETURNING.
            int depth = 0;
            qsizetype end = k;
            for (; end < t.size(); ++end) {
                depth += isPunct(t, end, '(') ? 1 : isPunct(t, end, ')') ? -1 : 0;
                if (depth == 0)
                    break;
            }
            readStatement(t.mid(k + 1, end - k - 1), r);
            return;
        }
        const QString name = tableAt(t, k);
        if (isPunct(t, k, '(')) {
            while (k < t.size() && !isPunct(t, k, ')'))
                ++k;
            ++k;
        }
        if (name.isEmpty())
            r.unreadable = QStringLiteral("COPY where the guard reads no table");
        else if (isWord(t, k, "FROM"))
            r.writes.append(written(TableWrite::Insert, name));
        return;
    }
    if (!inBlock && !readByVerbs(head) && !isPunct(t, first, '(')) {
        r.unreadable = head.isEmpty() ? QStringLiteral("a statement of no shape the guard knows")
                                      : QStringLiteral("%1, a statement the guard cannot read").arg(head);
        return;
    }
    // Every write verb of the statement, at any depth: a common table
    // expression's, the main statement's, a second one's.
    QString inserted; // the table of the last INSERT, which an upsert's DO UPDATE writes
    QVector<QPair<QString, int>> insertedTerms; // and its columns with their bound values
    QString merged; // the table of a MERGE, which its WHEN ... THEN actions write
    for (qsizetype k = first; k < t.size(); ++k) {
        if (t[k].kind != SqlToken::Word)
            continue;
        const QString w = t[k].text.toUpper();
        const auto unreadable = [&] { r.unreadable = QStringLiteral("%1 where the guard reads no table").arg(w); };
        // A merge's own actions: what it writes is said with the merge.
        if (!merged.isEmpty() && isWord(t, k - 1, "THEN")
            && (w == QLatin1String("INSERT") || w == QLatin1String("UPDATE") || w == QLatin1String("DELETE")))
            continue;
        if (w == QLatin1String("INSERT")) {
            qsizetype j = k + 1;
            TableWrite::Kind kind = TableWrite::Insert;
            if (isWord(t, j, "OR") && isName(t, j + 1)) {
                if (isWord(t, j + 1, "REPLACE"))
                    kind = TableWrite::Replace;
                j += 2;
            }
            inserted = tableAfter(t, j, "INTO");
            if (inserted.isEmpty()) {
                unreadable();
                return;
            }
            TableWrite ins = written(kind, inserted);
            insertValues(t, j, ins);
            insertedTerms.clear();
            for (qsizetype c = 0; c < ins.columns.size() && c < ins.values.size(); ++c)
                if (ins.values.at(c) >= 0)
                    insertedTerms.append({ins.columns.at(c), ins.values.at(c)});
            r.writes.append(ins);
            k = j - 1;
            continue;
        }
        if (w == QLatin1String("REPLACE")) {
            if (isWord(t, k - 1, "OR") || isPunct(t, k + 1, '('))
                continue; // INSERT OR REPLACE; the function replace()
            qsizetype j = k + 1;
            const QString name = tableAfter(t, j, "INTO");
            if (name.isEmpty()) {
                unreadable();
                return;
            }
            r.writes.append(written(TableWrite::Replace, name));
            k = j - 1;
            continue;
        }
        if (w == QLatin1String("INTO")) {
            // SELECT ... INTO makes a table (in a DO block it sets a variable).
            if (inBlock)
                continue;
            qsizetype j = k + 1;
            bool temporary = false;
            while (isWord(t, j, "TEMP") || isWord(t, j, "TEMPORARY") || isWord(t, j, "UNLOGGED") || isWord(t, j, "LOCAL")
                   || isWord(t, j, "GLOBAL")) {
                temporary = temporary || isWord(t, j, "TEMP") || isWord(t, j, "TEMPORARY");
                ++j;
            }
            if (isWord(t, j, "TABLE"))
                ++j;
            const QString name = tableAt(t, j);
            if (name.isEmpty()) {
                unreadable();
                return;
            }
            TableWrite made = written(TableWrite::Schema, name);
            made.temporary = temporary || name.startsWith(QLatin1String("TEMP."), Qt::CaseInsensitive)
                             || name.startsWith(QLatin1String("PG_TEMP"), Qt::CaseInsensitive);
            r.writes.append(made);
            k = j - 1;
            continue;
        }
        if (w == QLatin1String("UPDATE")) {
            // Row locks (FOR UPDATE, FOR NO KEY UPDATE) and a key's action (ON UPDATE) write nothing.
            if (isWord(t, k - 1, "FOR") || isWord(t, k - 1, "KEY") || isWord(t, k - 1, "ON"))
                continue;
            if (isWord(t, k - 1, "DO")) {
                // An upsert's update of the row it found: the row the insert's values name.
                qsizetype j = k + 1;
                if (!inserted.isEmpty() && isWord(t, j, "SET")) {
                    TableWrite up = written(TableWrite::Update, inserted, setColumns(t, j + 1));
                    up.terms = insertedTerms;
                    up.conjunction = true;
                    r.writes.append(up);
                    continue;
                }
                unreadable();
                return;
            }
            qsizetype j = k + 1;
            if (isWord(t, j, "OR") && isName(t, j + 1))
                j += 2;
            const QString name = tableAt(t, j);
            if (isWord(t, j, "AS"))
                ++j;
            if (!isWord(t, j, "SET") && isName(t, j))
                ++j; // an alias
            if (name.isEmpty() || !isWord(t, j, "SET")) {
                unreadable();
                return;
            }
            TableWrite up = written(TableWrite::Update, name, setColumns(t, j + 1));
            whereTerms(t, k + 1, up);
            r.writes.append(up);
            k = j;
            continue;
        }
        if (w == QLatin1String("DELETE")) {
            if (isWord(t, k - 1, "ON"))
                continue;
            qsizetype j = k + 1;
            const QString name = tableAfter(t, j, "FROM");
            if (name.isEmpty()) {
                unreadable();
                return;
            }
            TableWrite del = written(TableWrite::Delete, name);
            whereTerms(t, k + 1, del);
            r.writes.append(del);
            k = j - 1;
            continue;
        }
        if (w == QLatin1String("TRUNCATE")) {
            qsizetype j = k + 1;
            if (isWord(t, j, "TABLE"))
                ++j;
            QVector<TableWrite> names;
            do {
                const QString name = tableAt(t, j);
                if (name.isEmpty()) {
                    unreadable();
                    return;
                }
                names.append(written(TableWrite::Truncate, name));
            } while (isPunct(t, j, ',') && ++j);
            bool cascade = false;
            for (qsizetype m = j; m < t.size() && !isPunct(t, m, ';'); ++m)
                cascade = cascade || isWord(t, m, "CASCADE");
            for (TableWrite &tw : names)
                tw.cascade = cascade;
            r.writes += names;
            k = j - 1;
            continue;
        }
        if (w == QLatin1String("MERGE")) {
            qsizetype j = k + 1;
            if (isWord(t, j, "INTO"))
                ++j;
            merged = tableAt(t, j);
            if (merged.isEmpty()) {
                unreadable();
                return;
            }
            // A merge may insert, update every column and delete.
            r.writes.append(written(TableWrite::Update, merged));
            r.writes.append(written(TableWrite::Delete, merged));
            k = j - 1;
            continue;
        }
    }
}

} // namespace

Reading read(const QString &sql, Engine engine)
{
    Reading r;
    const Tokenized tokens = tokenize(sql, engine);
    if (!tokens.problem.isEmpty()) {
        r.unreadable = tokens.problem;
        return r;
    }
    for (const SqlTokens &s : statementsOf(tokens.tokens)) {
        readStatement(s, r);
        if (!r.unreadable.isEmpty())
            break;
    }
    return r;
}

} // namespace db::writeguard
