// How the write guard reads a statement text: which tables it writes and how.
// It reads what both engines run: comments anywhere, names quoted every way,
// several statements in one text, writes inside a query's common table
// expressions, EXPLAIN ANALYZE, a DO block; a write it cannot place is
// returned as unreadable, never passed as no write.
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

// Splits a text into tokens; comments and blanks are dropped.
SqlTokens tokenize(const QString &s)
{
    SqlTokens out;
    int params = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    // A quoted run ending at `close`, a doubled close standing for itself.
    const auto quoted = [&](QChar close, bool backslash) {
        QString body;
        ++i;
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
                break;
            }
            body += c;
            ++i;
        }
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
            // PostgreSQL nests block comments.
            int depth = 0;
            do {
                if (s.mid(i, 2) == QLatin1String("/*")) {
                    ++depth;
                    i += 2;
                } else if (s.mid(i, 2) == QLatin1String("*/")) {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            } while (i < n && depth > 0);
            continue;
        }
        if (c == QLatin1Char('\'')) {
            // E'...' takes backslash escapes.
            const bool escaped = !out.isEmpty() && out.last().kind == SqlToken::Word
                                 && out.last().text.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0 && i > 0
                                 && (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e'));
            if (escaped)
                out.removeLast();
            out.append({SqlToken::Text, quoted(QLatin1Char('\''), escaped)});
            continue;
        }
        if (c == QLatin1Char('"')) {
            out.append({SqlToken::Name, quoted(QLatin1Char('"'), false)});
            continue;
        }
        if (c == QLatin1Char('`')) {
            out.append({SqlToken::Name, quoted(QLatin1Char('`'), false)});
            continue;
        }
        if (c == QLatin1Char('[')) {
            out.append({SqlToken::Name, quoted(QLatin1Char(']'), false)});
            continue;
        }
        if (c == QLatin1Char('$')) {
            // A dollar-quoted string: $$...$$ or $tag$...$tag$; else a parameter ($1).
            qsizetype j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')) && !(j == i + 1 && s[j].isDigit()))
                ++j;
            if (j < n && s[j] == QLatin1Char('$')) {
                const QString tag = s.mid(i, j - i + 1);
                const qsizetype end = s.indexOf(tag, j + 1);
                const qsizetype stop = end < 0 ? n : end;
                out.append({SqlToken::Text, s.mid(j + 1, stop - j - 1)});
                i = end < 0 ? n : end + tag.size();
                continue;
            }
        }
        if (wordStart(c) || c.isDigit()) {
            const qsizetype start = i;
            while (i < n && wordChar(s[i]))
                ++i;
            out.append({c.isDigit() ? SqlToken::Other : SqlToken::Word, s.mid(start, i - start)});
            continue;
        }
        if (QStringLiteral("(),;.=*").contains(c))
            out.append({SqlToken::Punct, QString(c)});
        else if (c == QLatin1Char('?'))
            out.append({SqlToken::Other, QString(c), params++});
        else
            out.append({SqlToken::Other, QString(c)});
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

// The bound values a write's WHERE clause holds (from k, its verb, to the
// end of the statement or of the parentheses around it).
QVector<int> whereValues(const SqlTokens &t, qsizetype k)
{
    QVector<int> out;
    int depth = 0;
    bool where = false;
    for (; k < t.size(); ++k) {
        if (isPunct(t, k, '('))
            ++depth;
        else if (isPunct(t, k, ')') && depth-- == 0)
            break;
        if (depth == 0 && isWord(t, k, "WHERE"))
            where = true;
        else if (depth == 0 && where && isWord(t, k, "RETURNING"))
            break;
        if (where && t[k].param >= 0)
            out << t[k].param;
    }
    return out;
}

// A change of the schema: CREATE, ALTER or DROP of a table, view, index or
// trigger. Other objects (a database, an extension, a collation) are no table's.
void readSchemaChange(const SqlTokens &t, Reading &r)
{
    const QString verb = upperWord(t, 0);
    qsizetype k = 1;
    bool temporary = false;
    if (verb == QLatin1String("CREATE")) {
        if (isWord(t, k, "OR") && isWord(t, k + 1, "REPLACE"))
            k += 2;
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
    if (object == QLatin1String("TABLE") || object == QLatin1String("VIEW")) {
        ifExists();
        do {
            const QString name = tableAt(t, k);
            if (name.isEmpty()) {
                r.unreadable = QStringLiteral("no table named after %1 %2").arg(verb, object);
                return;
            }
            TableWrite w = written(TableWrite::Schema, name);
            w.temporary = temporary || name.startsWith(QLatin1String("TEMP."), Qt::CaseInsensitive);
            w.dropped = drop;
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
        if (const QString name = tableAt(t, k); !name.isEmpty())
            r.writes.append(written(TableWrite::Schema, name));
        return;
    }
}

void readStatement(const SqlTokens &t, Reading &r);

// A DO block's body: its writes read as statements are; a statement it
// builds at run time (EXECUTE) cannot be read.
void readBlock(const QString &body, Reading &r)
{
    const SqlTokens t = tokenize(body);
    for (qsizetype k = 0; k < t.size(); ++k)
        if (isWord(t, k, "EXECUTE")) {
            r.unreadable = QStringLiteral("a DO block runs a statement it builds");
            return;
        }
    // Each part between semicolons, with the block's own words in front dropped.
    for (SqlTokens s : statementsOf(t)) {
        static const QStringList blockWords{QStringLiteral("DECLARE"), QStringLiteral("BEGIN"), QStringLiteral("THEN"),
                                            QStringLiteral("ELSE"), QStringLiteral("LOOP"), QStringLiteral("END")};
        while (!s.isEmpty() && blockWords.contains(upperWord(s, 0)))
            s.removeFirst();
        if (!s.isEmpty())
            readStatement(s, r);
    }
}

// Finds every write of a statement that is no change of the schema: at its
// start, in its common table expressions, after EXPLAIN ANALYZE.
void readStatement(const SqlTokens &t, Reading &r)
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
    // A pragma sets the connection (wal_checkpoint(TRUNCATE) empties the journal), no table.
    if (head == QLatin1String("GRANT") || head == QLatin1String("REVOKE") || head == QLatin1String("COMMENT")
        || head == QLatin1String("PRAGMA"))
        return;
    if (head == QLatin1String("DO")) {
        for (qsizetype k = first + 1; k < t.size(); ++k)
            if (t[k].kind == SqlToken::Text) {
                readBlock(t[k].text, r);
                return;
            }
        r.unreadable = QStringLiteral("a DO block without a body");
        return;
    }
    if (head == QLatin1String("CALL")) {
        r.unreadable = QStringLiteral("a procedure called");
        return;
    }
    if (head == QLatin1String("COPY")) {
        qsizetype k = first + 1;
        const QString name = tableAt(t, k);
        if (isPunct(t, k, '(')) {
            while (k < t.size() && !isPunct(t, k, ')'))
                ++k;
            ++k;
        }
        if (!name.isEmpty() && isWord(t, k, "FROM"))
            r.writes.append(written(TableWrite::Insert, name));
        return;
    }
    // Every write verb of the statement, at any depth: a common table
    // expression's, the main statement's, a second one's.
    QString inserted; // the table of the last INSERT, which an upsert's DO UPDATE writes
    QVector<int> insertedValues; // and the bound values of its row
    for (qsizetype k = first; k < t.size(); ++k) {
        if (t[k].kind != SqlToken::Word)
            continue;
        const QString w = t[k].text.toUpper();
        const auto unreadable = [&] { r.unreadable = QStringLiteral("%1 where the guard reads no table").arg(w); };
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
            insertedValues = ins.values;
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
        if (w == QLatin1String("UPDATE")) {
            // Row locks (FOR UPDATE, FOR NO KEY UPDATE) and a key's action (ON UPDATE) write nothing.
            if (isWord(t, k - 1, "FOR") || isWord(t, k - 1, "KEY") || isWord(t, k - 1, "ON"))
                continue;
            if (isWord(t, k - 1, "DO")) {
                // An upsert's update of the row it found.
                qsizetype j = k + 1;
                if (!inserted.isEmpty() && isWord(t, j, "SET")) {
                    // It updates the row the insert's values name.
                    TableWrite up = written(TableWrite::Update, inserted, setColumns(t, j + 1));
                    up.values = insertedValues;
                    up.values.removeAll(-1);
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
            up.values = whereValues(t, k + 1);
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
            del.values = whereValues(t, k + 1);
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
            const QString name = tableAt(t, j);
            if (name.isEmpty()) {
                unreadable();
                return;
            }
            // A merge may insert, update every column and delete.
            r.writes.append(written(TableWrite::Update, name));
            r.writes.append(written(TableWrite::Delete, name));
            k = j - 1;
            continue;
        }
    }
}

} // namespace

Reading read(const QString &sql)
{
    Reading r;
    for (const SqlTokens &s : statementsOf(tokenize(sql))) {
        readStatement(s, r);
        if (!r.unreadable.isEmpty())
            break;
    }
    return r;
}

} // namespace db::writeguard
