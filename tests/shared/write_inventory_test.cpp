// Every statement of the source that writes the database sits in the shared
// machinery or is listed in write_inventory.tsv with the lock it writes under
// and the test that runs it from two workstations. The list is read from the
// code, not from the windows: a new write statement with no entry fails here.
#include "shared/db/OwnerLock.h"
#include "shared/db/SchemaOps.h"
#include "shared/db/WriteGuard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <optional>
#include <type_traits>

namespace {

// A statement that writes: the routine holding its literal, its line, its
// text, and the table it writes when the text names it.
struct WriteStatement {
    QString routine;
    int line = 0;
    QString text;
    QString table;
};

// True when the literal's text (leading blanks dropped) is a statement that
// writes, in any case, its table named or built at run time ("UPDATE %1
// SET", "DELETE FROM " + t); or a verb chosen elsewhere: the verb alone, held
// in a variable ("DELETE"), or the rest of a statement whose verb .arg()
// gives ("%1 FROM Lop"). A caption ("Delete", "Xóa") or a key ("update") is none.
bool writes(const QString &literal)
{
    // Leading blanks only: "UPDATE " + table is a statement, "update" a key.
    qsizetype from = 0;
    while (from < literal.size() && literal[from].isSpace())
        ++from;
    const QString t = literal.mid(from);
    static const QRegularExpression verbAlone(QStringLiteral(R"(^(?:INSERT|UPDATE|DELETE|REPLACE|TRUNCATE|MERGE)\s*$)"));
    if (verbAlone.match(t).hasMatch())
        return true;
    const QString u = t.toUpper();
    // A table named, %N or the end of the literal (the table follows in code).
    static const QString table = QStringLiteral(R"((?:[\w\[\]."`%]+|$))");
    static const QRegularExpression statement(
        QStringLiteral(R"(^(?:INSERT\s+(?:OR\s+\w+\s+)?(?:INTO\b|$)|REPLACE\s+INTO\b|UPDATE\s+(?:OR\s+\w+\s+)?%1(?:\s+(?:AS\s+)?\w*\s*SET\b|\s*$)|UPDATE\s+$)"
                       R"(|DELETE\s+(?:FROM\b|$))"
                       R"(|CREATE\s+(?:UNIQUE\s+|TEMP\s+|TEMPORARY\s+)*(?:TABLE|INDEX|VIEW|TRIGGER)\b|ALTER\s+TABLE\b)"
                       R"(|DROP\s+(?:TABLE|INDEX|VIEW|TRIGGER)\b|(?:ALTER|DROP|CREATE)\s+$)"
                       R"(|TRUNCATE\s|MERGE\s+INTO\b|EXPLAIN\s+ANALY[SZ]E\s+(?:INSERT|UPDATE|DELETE)\b)"
                       R"(|%\d+\s+(?:INTO|FROM)\b|%\d+\s+\S+\s+SET\b))")
            .arg(table));
    if (statement.match(u).hasMatch())
        return true;
    static const QRegularExpression with(QStringLiteral(R"(^WITH\b[\s\S]*\b(?:INSERT\s+(?:OR\s+\w+\s+)?INTO|REPLACE\s+INTO|UPDATE\s+\S+\s+SET|DELETE\s+FROM)\b)"));
    return with.match(u).hasMatch();
}

// The table a statement's literal names, when it does (not one built at run time).
QString tableOf(const QString &text)
{
    if (text.contains(QLatin1Char('%')))
        return {};
    const db::writeguard::Reading r = db::writeguard::read(text);
    return r.writes.isEmpty() ? QString() : r.writes.first().table.section(QLatin1Char('.'), -1);
}

// Scans C++ text: every literal (adjacent literals joined) that writes, with
// the routine holding it. Comments, character literals and preprocessor lines
// are skipped; raw strings are read whole. The routine is the function at
// namespace level (in a class: Class::member) whose body holds the literal,
// lambdas included; a literal outside any body belongs to the constant it
// initialises.
class Scanner {
public:
    explicit Scanner(const QString &text) : s(text) {}

    // The routines and classes the text defines, namespaces included
    // ("db::lockedWrite", "db::SchemaTransaction"; anonymous ones left out).
    QStringList definitions;
    // By routine (a test: "Suite.Name"), the names it uses as written: "name",
    // "Qualifier::name", or ".name" for a member reached through an object.
    QHash<QString, QSet<QString>> references;
    // By routine, its symbols: its name with every namespace and class around
    // it ("conduct::saveTable", "GraduationReview::Save"); those of routines
    // in an anonymous namespace, which no other file can call, in local.
    QHash<QString, QStringList> symbols;
    QSet<QString> local;
    // The classes the text defines, with the classes each derives from.
    QHash<QString, QStringList> classes;
    // The namespaces it uses whole ("using namespace db;"), the names it
    // writes before a "::", and every name it holds.
    QStringList usings;
    QSet<QString> qualifiers, words;
    // The namespace-level initialisers (a registration: "const bool x = add(...)").
    QStringList initializers;
    // What it could not read (a quote or comment that never ends, braces that
    // never close), and statements it cannot count (in a macro, in a literal
    // no statement starts, held by no routine): said, never counted as nothing.
    QStringList problems, statementProblems;

    QVector<WriteStatement> run()
    {
        static const QRegularExpression usingNamespace(QStringLiteral(R"(\busing\s+namespace\s+([\w:]+)\s*;)"));
        for (const QRegularExpressionMatch &m : usingNamespace.globalMatch(s))
            usings << m.captured(1);
        static const QRegularExpression anyWord(QStringLiteral(R"(\b[A-Za-z_]\w*\b)"));
        for (const QRegularExpressionMatch &m : anyWord.globalMatch(s))
            words.insert(m.captured(0));
        bool lineStart = true;
        while (i < s.size()) {
            const QChar c = s[i];
            if (c == QLatin1Char('\n')) {
                ++line;
                ++i;
                lineStart = true;
                addHeader(c);
                continue;
            }
            if (c.isSpace()) {
                ++i;
                addHeader(c);
                continue;
            }
            if (lineStart && c == QLatin1Char('#')) {
                skipDirective();
                continue;
            }
            lineStart = false;
            if (skipComment())
                continue;
            if (c == QLatin1Char('\'') && !(i > 0 && s[i - 1].isLetterOrNumber())) {
                skipCharLiteral();
                addHeader(QLatin1Char('0'));
                continue;
            }
            if (c == QLatin1Char('"')) {
                literalGroup();
                continue;
            }
            if (c == QLatin1Char('{')) {
                open();
                ++i;
                continue;
            }
            if (c == QLatin1Char('}')) {
                close();
                ++i;
                continue;
            }
            if ((c.isLetter() || c == QLatin1Char('_')) && !(i > 0 && (s[i - 1].isLetterOrNumber() || s[i - 1] == QLatin1Char('_')))) {
                word();
                continue;
            }
            if (c == QLatin1Char(';') && atDeclarationLevel())
                header.clear();
            else
                addHeader(c);
            ++i;
        }
        if (!stack.isEmpty())
            problems << QStringLiteral("%1 braces never close").arg(stack.size());
        for (const WriteStatement &w : std::as_const(found))
            if (w.routine.isEmpty())
                statementProblems << QStringLiteral("line %1: a statement no routine holds: %2").arg(w.line).arg(w.text.left(60));
        return found;
    }

private:
    enum class Kind { Namespace, Class, Routine, Inner };
    struct Group {
        Kind kind;
        QString name;
    };

    bool atDeclarationLevel() const
    {
        for (const Group &g : stack)
            if (g.kind == Kind::Routine || g.kind == Kind::Inner)
                return false;
        return true;
    }
    void addHeader(QChar c)
    {
        if (atDeclarationLevel())
            header += c;
    }

    bool skipComment()
    {
        if (s.mid(i, 2) == QLatin1String("//")) {
            while (i < s.size() && s[i] != QLatin1Char('\n'))
                ++i;
            return true;
        }
        if (s.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                problems << QStringLiteral("line %1: a comment that never ends").arg(line);
            const qsizetype stop = end < 0 ? s.size() : end + 2;
            line += int(QStringView(s).mid(i, stop - i).count(QLatin1Char('\n')));
            i = stop;
            return true;
        }
        return false;
    }

    void skipDirective()
    {
        const qsizetype from = i;
        const int first = line;
        while (i < s.size() && s[i] != QLatin1Char('\n')) {
            if (s[i] == QLatin1Char('\\') && i + 1 < s.size() && s[i + 1] == QLatin1Char('\n')) {
                ++line;
                ++i;
            }
            ++i;
        }
        // A macro is not read as code: a statement in one would go uncounted.
        static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
        for (const QRegularExpressionMatch &m : literal.globalMatch(s.mid(from, i - from)))
            if (writes(m.captured(1)))
                statementProblems << QStringLiteral("line %1: a statement in a preprocessor line, which the scanner does not read: %2")
                                .arg(first)
                                .arg(m.captured(1).left(60));
    }

    void skipCharLiteral()
    {
        ++i;
        while (i < s.size() && s[i] != QLatin1Char('\'') && s[i] != QLatin1Char('\n'))
            i += s[i] == QLatin1Char('\\') ? 2 : 1;
        ++i;
    }

    // At a '"': reads the literal; raw when its prefix ends in R.
    QString readLiteral()
    {
        const bool raw = i > 0 && s[i - 1] == QLatin1Char('R');
        QString text;
        if (raw) {
            const qsizetype paren = s.indexOf(QLatin1Char('('), i);
            const QString end = QLatin1Char(')') + s.mid(i + 1, paren - i - 1) + QLatin1Char('"');
            qsizetype stop = s.indexOf(end, paren);
            if (stop < 0) {
                problems << QStringLiteral("line %1: a raw string that never ends").arg(line);
                stop = s.size();
            }
            text = s.mid(paren + 1, stop - paren - 1);
            line += int(text.count(QLatin1Char('\n')));
            i = stop + end.size();
            return text;
        }
        ++i;
        while (i < s.size() && s[i] != QLatin1Char('"') && s[i] != QLatin1Char('\n')) {
            if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
                const QChar e = s[i + 1];
                text += e == QLatin1Char('n') ? QLatin1Char('\n') : e == QLatin1Char('t') ? QLatin1Char('\t') : e;
                i += 2;
                continue;
            }
            text += s[i++];
        }
        if (i >= s.size() || s[i] != QLatin1Char('"'))
            problems << QStringLiteral("line %1: a string that never ends").arg(line);
        ++i;
        return text;
    }

    // Literals side by side are one: "UPDATE Lop " "SET Tenlop = ?".
    void literalGroup()
    {
        const int first = line;
        QString text = readLiteral();
        for (;;) {
            qsizetype j = i;
            int lines = 0;
            for (;;) {
                while (j < s.size() && s[j].isSpace())
                    lines += s[j++] == QLatin1Char('\n') ? 1 : 0;
                if (s.mid(j, 2) == QLatin1String("//")) {
                    while (j < s.size() && s[j] != QLatin1Char('\n'))
                        ++j;
                    continue;
                }
                break;
            }
            static const QRegularExpression prefix(QStringLiteral(R"(\G(?:u8|u|U|L)?R?")"));
            const QRegularExpressionMatch m = prefix.match(s, j);
            if (!m.hasMatch())
                break;
            line += lines;
            i = m.capturedEnd() - 1;
            text += readLiteral();
        }
        addHeader(QLatin1Char('"'));
        addHeader(QLatin1Char('"'));
        if (!atDeclarationLevel())
            mention(text);
        if (writes(text)) {
            found.push_back({routineHere(), first, text.simplified(), tableOf(text.simplified())});
            // A constant's statement: the constant is what routines name.
            if (atDeclarationLevel()) {
                bool anonymous = false;
                const QString key = routineHere();
                const QString symbol = symbolOf(routineName(header), &anonymous);
                references[key];
                if (!symbols[key].contains(symbol))
                    symbols[key] << symbol;
                if (anonymous)
                    local.insert(key);
            }
        } else if (!text.contains(QLatin1Char('%')) && !db::writeguard::read(text).writes.isEmpty()) {
            statementProblems << QStringLiteral("line %1: a literal that writes, though no statement starts it: %2")
                                     .arg(first)
                                     .arg(text.simplified().left(60));
        }
    }

    // An identifier. A use of the data layer's statement builders inside a
    // routine writes as a literal does: InsertSql(...), insertMissing(...), a
    // RowUpdate made (in a variable or not), a recordset's AddNew, Update or
    // Delete.
    void word()
    {
        const qsizetype start = i;
        while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_')))
            ++i;
        const QString w = s.mid(start, i - start);
        if (atDeclarationLevel()) {
            header += w;
            return;
        }
        mention(asWritten(start, w));
        static const QRegularExpression builder(QStringLiteral(
            R"(\G(?:InsertSql\s*\(|insertMissing\s*\(|RowUpdate(?:\s+\w+\s*(?:[({]|=)|\s*>\s*\(|\s*[({])|AddNew\s*\(|Update\s*\(\s*\)|Delete\s*\(\s*\)))"));
        const QRegularExpressionMatch m = builder.match(s, start);
        if (!m.hasMatch())
            return;
        const bool member = start > 0 && (s[start - 1] == QLatin1Char('.') || s[start - 1] == QLatin1Char('>'));
        if ((w == QLatin1String("Update") || w == QLatin1String("Delete")) && !member)
            return;
        const QString routine = routineHere();
        // A builder handing on to the shared one.
        if ((w == QLatin1String("InsertSql") || w == QLatin1String("insertMissing")) && routine.endsWith(w))
            return;
        const QString text = s.mid(start, s.indexOf(QLatin1Char('\n'), start) - start).simplified();
        static const QRegularExpression named(QStringLiteral(R"re(QStringLiteral\("(\w+)"\))re"));
        const QString table = w == QLatin1String("InsertSql") || w == QLatin1String("insertMissing") || w == QLatin1String("RowUpdate")
                                  ? named.match(text).captured(1)
                                  : QString();
        found.push_back({routine, line, text, table});
    }

    // The name at start as written: with the qualifiers before it
    // ("conduct::saveTable"), or ".name" after an object's "." or "->".
    QString asWritten(qsizetype start, const QString &name)
    {
        QStringList parts{name};
        qsizetype j = start;
        const auto back = [&] {
            while (j > 0 && s[j - 1].isSpace())
                --j;
        };
        for (;;) {
            back();
            if (j < 2 || s.mid(j - 2, 2) != QLatin1String("::"))
                break;
            j -= 2;
            back();
            qsizetype k = j;
            while (k > 0 && (s[k - 1].isLetterOrNumber() || s[k - 1] == QLatin1Char('_')))
                --k;
            if (k == j)
                break; // "::name": the global one
            parts.prepend(s.mid(k, j - k));
            qualifiers.insert(parts.first());
            j = k;
        }
        if (parts.size() > 1)
            return parts.join(QLatin1String("::"));
        back();
        if (j > 0 && (s[j - 1] == QLatin1Char('.') || (j > 1 && s[j - 1] == QLatin1Char('>') && s[j - 2] == QLatin1Char('-'))))
            return QLatin1Char('.') + name;
        return name;
    }

    // A name the routine here uses: a call, a type, a window named in a literal.
    void mention(const QString &name)
    {
        static const QRegularExpression identifier(QStringLiteral(R"(^(?:\.|(?:[A-Za-z_]\w*::)*)[A-Za-z_]\w*$)"));
        if (!atDeclarationLevel() && identifier.match(name).hasMatch())
            references[routineHere()].insert(name);
    }

    // A routine's symbol: its name with the named namespaces and classes around it.
    QString symbolOf(const QString &name, bool *anonymous) const
    {
        QStringList parts;
        for (const Group &g : stack) {
            if (g.kind == Kind::Namespace && g.name.isEmpty())
                *anonymous = true;
            else if ((g.kind == Kind::Namespace || g.kind == Kind::Class) && !g.name.isEmpty())
                parts << g.name.split(QLatin1String("::"), Qt::SkipEmptyParts);
        }
        parts << name.split(QLatin1String("::"), Qt::SkipEmptyParts);
        return parts.join(QLatin1String("::"));
    }

    QString prefixed(const QString &name) const
    {
        QStringList parts;
        for (const Group &g : stack)
            if (g.kind == Kind::Class && !g.name.isEmpty())
                parts << g.name;
        parts << name;
        return parts.join(QLatin1String("::"));
    }

    // A name as declared here, with the namespaces and classes around it.
    QString qualified(const QString &name) const
    {
        QStringList parts;
        for (const Group &g : stack) {
            if (g.kind == Kind::Namespace && g.name.isEmpty())
                return {}; // an anonymous namespace's: no other file can name it
            if ((g.kind == Kind::Namespace || g.kind == Kind::Class) && !g.name.isEmpty())
                parts << g.name;
        }
        if (!name.isEmpty())
            parts << name;
        QString q = parts.join(QLatin1String("::"));
        return q.startsWith(QLatin1String("::")) ? q.mid(2) : q;
    }

    QString routineHere() const
    {
        for (const Group &g : stack)
            if (g.kind == Kind::Routine)
                return g.name;
        return prefixed(routineName(header));
    }

    void open()
    {
        if (!atDeclarationLevel()) {
            stack.push_back({Kind::Inner, {}});
            return;
        }
        static const QRegularExpression ns(QStringLiteral(R"(^\s*(?:inline\s+)?namespace\b|^\s*extern\s*""\s*$)"));
        static const QRegularExpression cls(QStringLiteral(R"(\b(?:class|struct|union|enum)\b)"));
        if (ns.match(header).hasMatch()) {
            static const QRegularExpression nsName(QStringLiteral(R"(namespace\s+([\w:]+))"));
            stack.push_back({Kind::Namespace, nsName.match(header).captured(1)});
        } else if (cls.match(header).hasMatch() && !header.contains(QLatin1Char('('))
                   && !header.contains(QLatin1Char('='))) {
            const QString name = className(header);
            stack.push_back({Kind::Class, name});
            definitions << qualified(QString());
            if (!name.isEmpty()) {
                // "class A : public B, private C::D": A derives from B and D.
                QStringList bases;
                static const QRegularExpression baseList(QStringLiteral(R"(:\s*([^:{][^{]*)$)"));
                static const QRegularExpression baseName(QStringLiteral(R"(([A-Za-z_][\w:]*)(?:<[^,]*>)?\s*(?:,|$))"));
                const QString after = baseList.match(header.trimmed()).captured(1);
                for (const QRegularExpressionMatch &b : baseName.globalMatch(after))
                    bases << b.captured(1).section(QLatin1String("::"), -1);
                classes[name] += bases;
            }
        } else {
            static const QRegularExpression test(QStringLiteral(R"(\bTEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\))"));
            const QRegularExpressionMatch t = test.match(header);
            if (t.hasMatch()) {
                const QString name = t.captured(1) + QLatin1Char('.') + t.captured(2);
                stack.push_back({Kind::Routine, name});
                references[name].insert(t.captured(1)); // its fixture
                return;
            }
            const QString key = prefixed(routineName(header));
            bool anonymous = false;
            const QString symbol = symbolOf(routineName(header), &anonymous);
            references[key];
            if (!symbols[key].contains(symbol))
                symbols[key] << symbol;
            if (anonymous)
                local.insert(key);
            stack.push_back({Kind::Routine, key});
            // A brace inside parentheses ("f(int a = {})") opens no body.
            if (header.count(QLatin1Char('(')) == header.count(QLatin1Char(')')))
                definitions << qualified(routineName(header));
            static const QRegularExpression initialiser(QStringLiteral(R"(^[^(]*=)"));
            if (initialiser.match(header).hasMatch())
                initializers << prefixed(routineName(header));
            return; // the header goes on past the body only for a constructor's member braces
        }
        header.clear();
    }

    void close()
    {
        if (stack.isEmpty())
            return;
        const Group g = stack.takeLast();
        if (g.kind == Kind::Inner)
            return;
        if (g.kind == Kind::Routine) {
            // "m{x}, n{y} {" of a constructor, or "f({…})": the declaration goes on.
            qsizetype j = i + 1;
            while (j < s.size() && s[j].isSpace())
                ++j;
            if (j < s.size() && QStringLiteral(",{)").contains(s[j])) {
                header += QLatin1String("{}");
                return;
            }
        }
        header.clear();
    }

    static QString className(const QString &h)
    {
        static const QRegularExpression kw(QStringLiteral(R"(\b(?:class|struct|union|enum)\b((?:\s+\w+)*))"));
        QStringList words = kw.match(h).captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        words.removeAll(QStringLiteral("final"));
        words.removeAll(QStringLiteral("class"));
        words.removeAll(QStringLiteral("struct"));
        return words.isEmpty() ? QString() : words.last();
    }

    // "QString Foo::bar(int) const" -> Foo::bar; "const QString kSql = ..." -> kSql.
    static QString routineName(QString h)
    {
        static const QRegularExpression attributes(QStringLiteral(R"(\[\[[^\]]*\]\])"));
        h.remove(attributes);
        h = h.trimmed();
        if (h.startsWith(QLatin1String("template"))) {
            int depth = 0;
            qsizetype k = h.indexOf(QLatin1Char('<'));
            for (; k >= 0 && k < h.size(); ++k) {
                depth += h[k] == QLatin1Char('<') ? 1 : h[k] == QLatin1Char('>') ? -1 : 0;
                if (depth == 0)
                    break;
            }
            h = h.mid(k + 1);
        }
        // The first '(' or '=' outside template arguments.
        int angle = 0;
        qsizetype cut = -1;
        for (qsizetype k = 0; k < h.size(); ++k) {
            const QChar c = h[k];
            if (c == QLatin1Char('<') && k > 0 && (h[k - 1].isLetterOrNumber() || h[k - 1] == QLatin1Char('_')))
                ++angle;
            else if (c == QLatin1Char('>') && angle > 0)
                --angle;
            else if (angle == 0 && (c == QLatin1Char('(') || c == QLatin1Char('='))) {
                if (c == QLatin1Char('(') && h.left(k).trimmed().endsWith(QLatin1String("operator")))
                    continue;
                cut = k;
                break;
            }
        }
        QString before = (cut < 0 ? h : h.left(cut)).trimmed();
        before.remove(QRegularExpression(QStringLiteral(R"(\[[^\]]*\]\s*$)")));
        static const QRegularExpression name(
            QStringLiteral(R"(((?:\w+(?:<[^<>]*>)?\s*::\s*)*~?(?:operator\s*\S+|\w+))\s*$)"));
        QString n = name.match(before).captured(1);
        n.remove(QRegularExpression(QStringLiteral("\\s+")));
        return n;
    }

    const QString &s;
    qsizetype i = 0;
    int line = 1;
    QVector<Group> stack;
    QString header;
    QVector<WriteStatement> found;
};

QVector<WriteStatement> scan(const QString &text)
{
    return Scanner(text).run();
}

QString sourceDir()
{
    return QStringLiteral(CAD_SOURCE_DIR);
}

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Every source of the tree, by its path from the top.
QMap<QString, QString> sourceTree()
{
    QMap<QString, QString> files;
    const QDir root(sourceDir());
    for (const char *top : {"src", "tests", "tools"}) {
        QDirIterator it(root.filePath(QLatin1String(top)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(root.relativeFilePath(path), readText(path));
        }
    }
    return files;
}

// The shared machinery: the saves, whose statements are written under their
// own locks and compares, the schema's, and the data layer's statement
// builders (their uses are counted where they are made). A file, or one
// routine of a file.
const QSet<QString> &machinery()
{
    static const QSet<QString> parts{
        QStringLiteral("src/shared/grid/GridSave.cpp"),  QStringLiteral("src/shared/RecordSave.cpp"),
        QStringLiteral("src/shared/db/LockedWrite.cpp"), QStringLiteral("src/shared/db/SchemaOps.cpp"),
        QStringLiteral("src/shared/db/WriteGuard.cpp"),  QStringLiteral("src/shared/db/WriteGuardSql.cpp"),
        QStringLiteral("src/shared/db/Recordset.cpp"),   QStringLiteral("src/shared/db/RowUpdate.cpp"),
        QStringLiteral("src/shared/ListColumns.cpp\tInsertSql"),
    };
    return parts;
}

using Key = QPair<QString, QString>; // file, routine

// Every write statement of src/, by file and routine.
QMap<Key, QVector<WriteStatement>> sourceWrites()
{
    QMap<Key, QVector<WriteStatement>> all;
    const QDir root(sourceDir());
    QDirIterator it(root.filePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = root.relativeFilePath(path);
        if (machinery().contains(rel))
            continue;
        for (const WriteStatement &w : scan(readText(path)))
            if (!machinery().contains(rel + QLatin1Char('\t') + w.routine))
                all[{rel, w.routine}].push_back(w);
    }
    return all;
}

// An entry of the inventory: file, routine, its write statements, the lock
// it writes under, the test that runs it from two workstations and what it
// compares with what its window showed.
struct Entry {
    QString file, routine;
    int statements = 0;
    QStringList locks, tests;
    QString compares;
    int line = 0;
};

const QString kInventory = QStringLiteral("tests/shared/write_inventory.tsv");

// The kinds of lock for writes that are no table's owner (the file's header says each).
const QSet<QString> &lockKinds()
{
    static const QSet<QString> kinds{QStringLiteral("row"),   QStringLiteral("schema"),  QStringLiteral("install"),
                                     QStringLiteral("local"), QStringLiteral("scratch"), QStringLiteral("log"),
                                     QStringLiteral("none")};
    return kinds;
}

// Kinds under which no shared row is written as a window showed it: their
// tables' rules do not apply.
bool noSharedRow(const Entry &e)
{
    for (const char *k : {"schema", "install", "local", "scratch", "log"})
        if (e.locks.contains(QLatin1String(k)))
            return true;
    return false;
}

QVector<Entry> parseInventory(const QString &text, QStringList &problems)
{
    QVector<Entry> entries;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString &l = lines.at(n);
        if (l.trimmed().isEmpty() || l.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = l.split(QLatin1Char('\t'));
        bool ok = false;
        Entry e;
        if (f.size() == 6)
            e.statements = f.at(2).toInt(&ok);
        if (!ok) {
            problems << QStringLiteral("%1:%2: not file, routine, statements, lock, test, compares: %3").arg(kInventory).arg(n + 1).arg(l);
            continue;
        }
        e.file = f.at(0);
        e.routine = f.at(1);
        e.locks = f.at(3).split(QLatin1Char(','), Qt::SkipEmptyParts);
        e.tests = f.at(4).split(QLatin1Char(','), Qt::SkipEmptyParts);
        e.compares = f.at(5).trimmed();
        e.line = n + 1;
        entries << e;
    }
    return entries;
}

QString quoted(const QVector<WriteStatement> &ws)
{
    QStringList out;
    for (const WriteStatement &w : ws)
        out << QStringLiteral("line %1: %2").arg(w.line).arg(w.text.left(90));
    return out.join(QLatin1String("; "));
}

// What the tests of the tree run, read from the code: each routine (a test
// "Suite.Name" too) with the names it uses; a test runs what it reaches
// through them: its body, its fixture, and what its file registers at
// namespace level (its race and window cases). A name is matched to the
// routines it can call by their symbols, as the compiler finds them: a name
// written with qualifiers to the routines whose symbols end so; a bare name
// to those of the namespaces and classes around the caller (their bases
// too), of a namespace its file uses whole, or of no namespace; a member
// reached through an object to those of a class its file names; a class's
// name to all its members (a window made is a window whose buttons are
// pressed). A routine of an anonymous namespace is its own file's. So a test
// runs a routine only when a chain of such calls leads to that very routine,
// never to another of its name.
class TestReach {
public:
    void add(const QString &file, const QString &text)
    {
        Scanner sc(text);
        sc.run();
        // Statements are counted in src/ only; any file's calls are followed.
        for (const QString &p : sc.problems + (file.startsWith(QLatin1String("src/")) ? sc.statementProblems : QStringList()))
            m_problems << file + QStringLiteral(": ") + p;
        FileNames &names = m_files[file];
        names.usings = sc.usings;
        names.words = sc.words;
        for (auto it = sc.classes.cbegin(); it != sc.classes.cend(); ++it) {
            m_bases[it.key()] += it.value();
            for (const QString &b : it.value())
                m_derived[b] << it.key();
        }
        for (auto it = sc.references.cbegin(); it != sc.references.cend(); ++it) {
            const QString key = it.key() + QLatin1Char('@') + file;
            m_uses.insert(key, it.value());
            if (it.key().contains(QLatin1Char('.'))) {
                m_tests.insert(it.key(), key);
                m_fileOf.insert(key, file);
                continue;
            }
            for (const QString &symbol : sc.symbols.value(it.key())) {
                const QStringList parts = symbol.split(QStringLiteral("::"));
                const Def d{key, symbol, parts.mid(0, parts.size() - 1), file, sc.local.contains(it.key())};
                m_defs[parts.last()] << d;
                m_defsOf[key] << d;
                if (parts.size() > 1)
                    m_members[parts.at(parts.size() - 2)] << key;
            }
        }
        for (const QString &init : std::as_const(sc.initializers))
            m_registrations[file] << init + QLatin1Char('@') + file;
    }
    bool exists(const QString &test) const { return m_tests.contains(test); }
    // Whether the test runs the routine of this file (as the scanner names it: "save", "Foo::bar").
    bool reaches(const QString &test, const QString &file, const QString &routine) const
    {
        return reached(test).contains(routine + QLatin1Char('@') + file);
    }
    // Whether the file defines the routine (as the scanner names it).
    bool defines(const QString &file, const QString &routine) const
    {
        return m_defsOf.contains(routine + QLatin1Char('@') + file);
    }
    // The routines (routine@file) a reference of the routine `from` can call.
    QStringList resolve(const QString &ref, const QString &from) const
    {
        const bool member = ref.startsWith(QLatin1Char('.'));
        const QString written = member ? ref.mid(1) : ref;
        const QString name = written.section(QStringLiteral("::"), -1);
        const QString qualifier = written.section(QStringLiteral("::"), 0, -2);
        const QString file = from.section(QLatin1Char('@'), -1);
        // The scopes the caller stands in: its namespaces and classes, each
        // outward, and the classes those derive from.
        QSet<QString> around;
        QSet<QString> aroundClasses;
        for (const Def &d : m_defsOf.value(from))
            for (qsizetype n = 0; n <= d.scope.size(); ++n) {
                around.insert(d.scope.mid(0, n).join(QStringLiteral("::")));
                if (n > 0)
                    for (const QString &c : basesOf(d.scope.at(n - 1)))
                        aroundClasses.insert(c);
            }
        if (m_defsOf.value(from).isEmpty())
            around.insert(QString());
        const FileNames &names = m_files.value(file);
        QStringList out;
        for (const Def &d : m_defs.value(name)) {
            if (d.local && d.file != file)
                continue;
            const QString scope = d.scope.join(QStringLiteral("::"));
            bool found = false;
            if (!qualifier.isEmpty())
                found = d.symbol == written || d.symbol.endsWith(QStringLiteral("::") + written)
                        || (!d.scope.isEmpty() && basesOf(qualifier.section(QStringLiteral("::"), -1)).contains(d.scope.last()));
            else if (member)
                found = !d.scope.isEmpty() && (aroundClasses.contains(d.scope.last()) || around.contains(scope) || named(d.scope.last(), names));
            else
                found = around.contains(scope) || (!d.scope.isEmpty() && aroundClasses.contains(d.scope.last()))
                        || names.usings.contains(scope) || d.scope.isEmpty();
            if (found)
                out << d.key;
        }
        // A class's name: a made object, whose members run (a namespace's
        // name reaches nothing of its own).
        if (!member && m_bases.contains(name))
            for (const QString &c : basesOf(name))
                out += m_members.value(c);
        return out;
    }
    // What the scanner could not read in the files added.
    QStringList problems() const { return m_problems; }

private:
    struct Def {
        QString key;       // routine@file
        QString symbol;    // every namespace and class around it, then its name
        QStringList scope; // the symbol's namespaces and classes
        QString file;
        bool local = false; // of an anonymous namespace
    };
    struct FileNames {
        QStringList usings;
        QSet<QString> words;
    };

    // The class with every class it derives from (a name that is no class: itself).
    QStringList basesOf(const QString &c) const
    {
        QStringList out{c};
        for (qsizetype k = 0; k < out.size() && k < 64; ++k)
            for (const QString &b : m_bases.value(out.at(k)))
                if (!out.contains(b))
                    out << b;
        return out;
    }
    // Whether the file names the class or one derived from it.
    bool named(const QString &c, const FileNames &names) const
    {
        QStringList pending{c};
        QSet<QString> seen;
        while (!pending.isEmpty()) {
            const QString k = pending.takeLast();
            if (seen.contains(k))
                continue;
            seen.insert(k);
            if (names.words.contains(k))
                return true;
            pending += m_derived.value(k);
        }
        return false;
    }

    // Every routine (routine@file) the test runs.
    const QSet<QString> &reached(const QString &test) const
    {
        const auto cached = m_reached.constFind(test);
        if (cached != m_reached.cend())
            return *cached;
        QSet<QString> &seen = m_reached[test];
        const QString key = m_tests.value(test);
        if (key.isEmpty())
            return seen;
        seen.insert(key);
        QStringList front{key};
        // Its fixture's set-up and helpers run with it.
        for (const QString &c : basesOf(test.section(QLatin1Char('.'), 0, 0)))
            front += m_members.value(c);
        // A test runs the cases registered in any file of its program.
        const QString dir = m_fileOf.value(key).section(QLatin1Char('/'), 0, -2);
        for (auto it = m_registrations.cbegin(); it != m_registrations.cend(); ++it)
            if (it.key().section(QLatin1Char('/'), 0, -2) == dir)
                front += it.value();
        QSet<QString> files;
        for (const QString &k : std::as_const(front))
            seen.insert(k);
        for (int depth = 0; depth < 16 && !front.isEmpty(); ++depth) {
            QStringList next;
            const auto reach = [&](const QString &r) {
                if (!seen.contains(r)) {
                    seen.insert(r);
                    next << r;
                }
            };
            for (const QString &k : std::as_const(front)) {
                // A file reached runs what the program registered with it.
                const QString file = k.section(QLatin1Char('@'), -1);
                if (!files.contains(file)) {
                    files.insert(file);
                    for (const QString &r : registeredThrough().value(file))
                        reach(r);
                }
                for (const QString &ref : m_uses.value(k))
                    for (const QString &r : resolve(ref, k))
                        reach(r);
            }
            front = next;
        }
        return seen;
    }

    // By file, the program's registrations (namespace-level initialisers of
    // src/) that hand a routine to one defined there: a local table's filler,
    // a base row's seeder, run by the file's own routines.
    const QHash<QString, QStringList> &registeredThrough() const
    {
        if (!m_through) {
            m_through.emplace();
            for (auto it = m_registrations.cbegin(); it != m_registrations.cend(); ++it) {
                if (!it.key().startsWith(QLatin1String("src/")))
                    continue;
                for (const QString &init : it.value())
                    for (const QString &ref : m_uses.value(init))
                        for (const QString &r : resolve(ref, init)) {
                            const QString file = r.section(QLatin1Char('@'), -1);
                            if (file != it.key() && !(*m_through)[file].contains(init))
                                (*m_through)[file] << init;
                        }
            }
        }
        return *m_through;
    }
    mutable std::optional<QHash<QString, QStringList>> m_through;
    mutable QHash<QString, QSet<QString>> m_reached;

    QHash<QString, QSet<QString>> m_uses;
    QHash<QString, QVector<Def>> m_defs, m_defsOf;
    QHash<QString, QStringList> m_members, m_registrations, m_bases, m_derived;
    QHash<QString, QString> m_tests, m_fileOf;
    QHash<QString, FileNames> m_files;
    QStringList m_problems;
};

// Whether a lock of the entry is the rule of a table it writes: a table of
// the same owner, or the row itself where the table is its own owner.
bool lockedByRule(const Entry &e, const QString &table)
{
    const std::optional<db::Owner> rule = db::ownerOf(table);
    if (!rule)
        return true;
    const auto same = [](const db::Owner &a, const db::Owner &b) {
        return a.table.compare(b.table, Qt::CaseInsensitive) == 0 && a.key.compare(b.key, Qt::CaseInsensitive) == 0
               && a.space.compare(b.space, Qt::CaseInsensitive) == 0 && a.whole.compare(b.whole, Qt::CaseInsensitive) == 0;
    };
    for (const QString &lock : e.locks) {
        if (lock == QLatin1String("row")) {
            if (!rule->byName() && rule->table.compare(table, Qt::CaseInsensitive) == 0)
                return true;
            continue;
        }
        if (const std::optional<db::Owner> o = db::ownerOf(lock); o && same(*o, *rule))
            return true;
    }
    return false;
}

// The tables of persons: a row of one is identified by the person's code
// with his number, names and date of birth as loaded, never by the code alone.
bool personTable(const QString &table)
{
    return table.compare(QLatin1String("Sinhvien"), Qt::CaseInsensitive) == 0
           || table.compare(QLatin1String("Giaovien"), Qt::CaseInsensitive) == 0;
}

// An entry that writes a person's row (a statement's table, or its lock)
// and compares it with what a window showed or loaded must name the
// person's identity it compares (the word "identity": the code with the
// number, names and date of birth, or the key the program keeps); a figure
// stored on its own, read under the lock, is no person as shown.
QString identityProblem(const Entry &e, const QVector<WriteStatement> &statements)
{
    if (noSharedRow(e))
        return {};
    bool person = false;
    for (const QString &lock : e.locks)
        person = person || personTable(lock);
    for (const WriteStatement &s : statements)
        person = person || personTable(s.table);
    static const QRegularExpression asShown(QStringLiteral(R"(\b(?:shown|showed|loaded|stale)\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (!person || e.compares.startsWith(QLatin1String("nothing shown")) || !asShown.match(e.compares).hasMatch())
        return {};
    // "no identity" names none; "no person shown" says the persons it writes
    // are found by something else (every student of a deleted specialisation).
    static const QRegularExpression identity(QStringLiteral(R"((?<!\bno )\bidentit(?:y|ies)\b|\bno person shown\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (identity.match(e.compares).hasMatch())
        return {};
    return QStringLiteral("writes a person's row as shown, and its compares names no identity (the code with the number, "
                          "names and date of birth as loaded): %1").arg(e.compares);
}

// What is wrong between the statements found and the entries: each problem
// names the file, the routine and the statement.
QStringList audit(const QMap<Key, QVector<WriteStatement>> &writes, const QVector<Entry> &entries, const TestReach &tests)
{
    QStringList problems;
    QMap<Key, const Entry *> listed;
    for (const Entry &e : entries) {
        const Key k{e.file, e.routine};
        if (listed.contains(k)) {
            problems << QStringLiteral("%1 %2: listed twice (line %3)").arg(e.file, e.routine).arg(e.line);
            continue;
        }
        listed.insert(k, &e);
        if (e.locks.isEmpty())
            problems << QStringLiteral("%1 %2: no lock").arg(e.file, e.routine);
        for (const QString &lock : e.locks)
            if (!lockKinds().contains(lock) && !db::ownerOf(lock))
                problems << QStringLiteral("%1 %2: lock %3 is neither a table with a lock rule nor a kind")
                                .arg(e.file, e.routine, lock);
        if (e.tests.isEmpty())
            problems << QStringLiteral("%1 %2: no test").arg(e.file, e.routine);
        for (const QString &t : e.tests)
            if (t == QLatin1String("missing"))
                problems << QStringLiteral("%1 %2: no two-workstation test: write one and name it").arg(e.file, e.routine);
            else if (!tests.exists(t))
                problems << QStringLiteral("%1 %2: no test %3 in tests/").arg(e.file, e.routine, t);
            else if (!tests.reaches(t, e.file, e.routine))
                problems << QStringLiteral("%1 %2: test %3 does not run it").arg(e.file, e.routine, t);
        if (e.locks.contains(QLatin1String("none")))
            problems << QStringLiteral("%1 %2: no lock: take the owners' lock or name its kind").arg(e.file, e.routine);
        if (e.compares.isEmpty())
            problems << QStringLiteral("%1 %2: what it compares is not said").arg(e.file, e.routine);
        const auto w = writes.constFind(k);
        if (w == writes.cend() && e.statements == 0) {
            // A grid whose writes are all the grid save's over one table's
            // columns, or the order save's: listed for what it compares.
            const QString text = readText(sourceDir() + QLatin1Char('/') + e.file);
            if (!text.contains(QStringLiteral("gridsave::Table %1(").arg(e.routine))
                || !(text.contains(QStringLiteral("columnsTable(")) || text.contains(QStringLiteral("orderTable("))))
                problems << QStringLiteral("%1 %2: listed with no write statements, it builds no grid or order save").arg(e.file, e.routine);
            continue;
        }
        if (w == writes.cend()) {
            problems << QStringLiteral("%1 %2: listed with %3 write statements, it holds none")
                            .arg(e.file, e.routine).arg(e.statements);
            continue;
        }
        if (w->size() != e.statements)
            problems << QStringLiteral("%1 %2: listed with %3 write statements, it holds %4: %5")
                            .arg(e.file, e.routine)
                            .arg(e.statements)
                            .arg(w->size())
                            .arg(quoted(*w));
        if (!noSharedRow(e))
            for (const WriteStatement &s : *w)
                if (!s.table.isEmpty() && !lockedByRule(e, s.table))
                    problems << QStringLiteral("%1 %2: writes %3, whose lock rule is not among its locks %4 (line %5)")
                                    .arg(e.file, e.routine, s.table, e.locks.join(QLatin1Char(',')))
                                    .arg(s.line);
        if (const QString why = identityProblem(e, *w); !why.isEmpty())
            problems << QStringLiteral("%1 %2: %3").arg(e.file, e.routine, why);
    }
    for (auto it = writes.cbegin(); it != writes.cend(); ++it)
        if (!listed.contains(it.key()))
            problems << QStringLiteral("%1 %2: not in the inventory (%3\t%2\t%4\tlock\ttest\tcompares): %5")
                            .arg(it.key().first, it.key().second, it.key().first)
                            .arg(it->size())
                            .arg(quoted(*it));
    return problems;
}

TestReach testsOfTheTree()
{
    TestReach reach;
    const QMap<QString, QString> tree = sourceTree();
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        reach.add(it.key(), it.value());
    return reach;
}

// The statements a source text holds, by routine, as "routine:count".
QStringList routinesOf(const QString &text)
{
    QMap<QString, int> count;
    for (const WriteStatement &w : scan(text))
        ++count[w.routine];
    QStringList out;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        out << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    return out;
}

TEST(WriteInventory, TheScannerFindsWritesByRoutineAndSkipsWhatIsNoStatement)
{
    const struct {
        const char *what;
        QString source;
        QStringList found;
    } cases[] = {
        {"a function, a member, literals side by side, a table built at run time",
         QStringLiteral(R"src(namespace a { namespace {
void save(int x) { c.exec(QStringLiteral("UPDATE Lop " "SET Tenlop = ?"), {x}); c.exec("DELETE FROM " + t); }
} }
QString Foo::bar() const { return QStringLiteral("  insert into %1 (a) values (?)").arg(t); })src"),
         {QStringLiteral("Foo::bar:1"), QStringLiteral("save:2")}},
        {"comments, captions, keys and reads are no statements",
         QStringLiteral(R"src(void f() {
    // c.exec("DELETE FROM Lop");
    /* "UPDATE Lop SET a = 1" */
    label(tr("Delete")); key(QStringLiteral("update")); c.query("SELECT a FROM Lop FOR UPDATE");
    char q = '"'; c.query("SELECT 1");
})src"),
         {}},
        {"lambdas belong to their routine; a constructor's member braces do not end it",
         QStringLiteral(R"src(Saver::Saver(int x) : m{x}, n{0} { run([&] { exec("DELETE FROM TKB WHERE a = ?"); }); }
struct Rows { void write() { exec(R"x(
    WITH V AS (SELECT 1) UPDATE Lop SET a = 1)x"); } };)src"),
         {QStringLiteral("Rows::write:1"), QStringLiteral("Saver::Saver:1")}},
        {"a constant at namespace level; DDL; the data layer's builders",
         QStringLiteral(R"src(const QString kClear = QStringLiteral("UPDATE SinhvienLopHP SET CT1 = NULL");
void g() { exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")); db::RowUpdate u(c, t, k, v); exec(InsertSql(t, cols)); rs.AddNew(); rs.Update(); })src"),
         {QStringLiteral("g:5"), QStringLiteral("kClear:1")}},
        {"verbs in any case, a verb chosen by .arg() or held in a variable, the other builders",
         QStringLiteral(R"src(void h(bool gone) {
    exec(QStringLiteral("Delete From Lop WHERE MaL = ?"));
    exec(QStringLiteral("%1 FROM TKB WHERE MaLHP = ?").arg(gone ? QStringLiteral("DELETE") : QStringLiteral("SELECT *")));
    const QString verb = QStringLiteral("UPDATE");
    db::insertMissing(c, QStringLiteral("TongketHK"), cols, rows);
    rs.Delete(); Delete(); label(tr("Delete row"));
    auto u = db::RowUpdate(c, t, k, v);
})src"),
         {QStringLiteral("h:7")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(routinesOf(c.source), c.found) << c.what;
}

// The probe: a write statement with no entry fails the inventory, naming its
// file, routine and statement; a listed one passes, and an entry whose
// routine changed its statements or lost them fails, and so does one with no
// lock or no two-workstation test.
TEST(WriteInventory, AnUnlistedWriteStatementIsReportedAndAListedOneIsNot)
{
    const QString source = QStringLiteral(R"src(void listed() { db::lockedWrite(c, plan, check, [&] { exec("UPDATE Lop SET Tenlop = ? WHERE MaL = ?"); }); }
void unlisted() { exec(QStringLiteral("DELETE FROM TKB WHERE MaLHP = ?")); }
void elsewhere() { exec(QStringLiteral("UPDATE Lop SET Tenlop = ?")); })src");
    QMap<Key, QVector<WriteStatement>> writes;
    for (const WriteStatement &w : scan(source))
        writes[{QStringLiteral("src/x/probe.cpp"), w.routine}].push_back(w);
    TestReach tests;
    tests.add(QStringLiteral("src/x/probe.cpp"), source);
    tests.add(QStringLiteral("tests/x/probe_test.cpp"), QStringLiteral(R"src(void twice() { listed(); listed(); }
TEST(Probe, TwoWorkstations) { twice(); unlisted(); }
TEST(Probe, Elsewhere) { elsewhere(); })src"));
    const QString elsewhere = QStringLiteral("\nsrc/x/probe.cpp\telsewhere\t1\tLop\tProbe.Elsewhere\tthe class as shown");
    const QString rest = QStringLiteral("\nsrc/x/probe.cpp\tunlisted\t1\tTKB\tProbe.TwoWorkstations\tthe slots as shown") + elsewhere;
    QStringList problems;
    const QVector<Entry> entries = parseInventory(
        QStringLiteral("# header\nsrc/x/probe.cpp\tlisted\t1\tLop\tProbe.TwoWorkstations\tthe class's name as shown") + elsewhere,
        problems);
    ASSERT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    problems = audit(writes, entries, tests);
    ASSERT_EQ(problems.size(), 1) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(problems.at(0).startsWith(QLatin1String("src/x/probe.cpp unlisted: not in the inventory")));
    EXPECT_TRUE(problems.at(0).contains(QLatin1String("line 2: DELETE FROM TKB WHERE MaLHP = ?")));

    const struct {
        const char *entry;
        const char *problem;
    } wrong[] = {
        {"src/x/probe.cpp\tlisted\t2\tLop\tProbe.TwoWorkstations\tx", "listed with 2 write statements, it holds 1"},
        {"src/x/probe.cpp\tgone\t1\tLop\tProbe.TwoWorkstations\tx", "src/x/probe.cpp gone: listed with 1 write statements, it holds none"},
        {"src/x/probe.cpp\tlisted\t1\tLopp\tProbe.TwoWorkstations\tx", "lock Lopp is neither"},
        {"src/x/probe.cpp\tlisted\t1\tLop\tProbe.Invented\tx", "no test Probe.Invented"},
        {"src/x/probe.cpp\tlisted\t1\tLop\tProbe.Elsewhere\tx", "test Probe.Elsewhere does not run it"},
        {"src/x/probe.cpp\tlisted\t1\tnone\tProbe.TwoWorkstations\tx", "no lock: take the owners' lock"},
        {"src/x/probe.cpp\tlisted\t1\tLop\tmissing\tx", "no two-workstation test: write one"},
        {"src/x/probe.cpp\tlisted\t1\tSinhvien\tProbe.TwoWorkstations\tx", "writes Lop, whose lock rule is not among its locks Sinhvien"},
        {"src/x/probe.cpp\tlisted\t1\tLop\tProbe.TwoWorkstations\t ", "what it compares is not said"},
        {"src/x/probe.cpp\tlisted\t1\tSinhvien,Lop\tProbe.TwoWorkstations\tthe student's class as shown",
         "its compares names no identity"},
    };
    for (const auto &w : wrong) {
        QStringList parsed;
        const QVector<Entry> e = parseInventory(QString::fromUtf8(w.entry) + rest, parsed);
        EXPECT_TRUE(audit(writes, e, tests).join(QLatin1Char('\n')).contains(QLatin1String(w.problem))) << w.entry;
    }
}

// "The named test runs the routine" is read by the routine's symbol: a test
// that runs one saveTable does not run another of that name, however it is
// called; a call is followed as the compiler finds it.
TEST(WriteInventory, ATestRunsTheRoutineOfItsSymbolNotEveryRoutineOfItsName)
{
    TestReach tests;
    tests.add(QStringLiteral("src/conduct/Conduct.cpp"), QStringLiteral(R"src(namespace conduct {
void saveTable() { exec("UPDATE Sinhvien SET DiemRL = ?"); }
void save() { saveTable(); }
})src"));
    tests.add(QStringLiteral("src/majors/Majors.cpp"), QStringLiteral(R"src(namespace majors {
void saveTable() { exec("UPDATE Sinhvien SET MaNG = ?"); }
namespace { void clear() { exec("UPDATE Sinhvien SET MaNG = NULL"); } }
void run() { clear(); }
})src"));
    tests.add(QStringLiteral("src/majors/frmMajors.h"), QStringLiteral(R"src(class ListWindow { public: void reload(); };
class frmMajors : public ListWindow { public: void cmdLuu_Click(); };
void ListWindow::reload() { majors::run(); }
void frmMajors::cmdLuu_Click() { majors::saveTable(); reload(); })src"));
    const struct {
        const char *test;
        bool conduct, majors, clear;
    } cases[] = {
        {"TEST(Probe, Qualified) { conduct::saveTable(); }", true, false, false},
        {"TEST(Probe, ThroughItsNamespace) { conduct::save(); }", true, false, false},
        {"using namespace majors;\nTEST(Probe, UsedWhole) { saveTable(); }", false, true, false},
        {"TEST(Probe, BareOutsideBoth) { saveTable(); }", false, false, false},
        {"TEST(Probe, AWindowMade) { frmMajors w; }", false, true, true},
        {"TEST(Probe, AMemberThroughAnObject) { auto *w = open(); w->cmdLuu_Click(); } frmMajors *open();", false, true, true},
        {"TEST(Probe, AnotherFilesAnonymousRoutine) { clear(); }", false, false, false},
    };
    for (const auto &c : cases) {
        TestReach t = tests;
        const QString source = QString::fromUtf8(c.test);
        t.add(QStringLiteral("tests/x/probe_test.cpp"), source);
        static const QRegularExpression name(QStringLiteral(R"(TEST\(Probe, (\w+)\))"));
        const QString test = QStringLiteral("Probe.") + name.match(source).captured(1);
        ASSERT_TRUE(t.exists(test)) << c.test;
        EXPECT_EQ(t.reaches(test, QStringLiteral("src/conduct/Conduct.cpp"), QStringLiteral("saveTable")), c.conduct) << c.test;
        EXPECT_EQ(t.reaches(test, QStringLiteral("src/majors/Majors.cpp"), QStringLiteral("saveTable")), c.majors) << c.test;
        EXPECT_EQ(t.reaches(test, QStringLiteral("src/majors/Majors.cpp"), QStringLiteral("clear")), c.clear) << c.test;
    }
}

// The scanner says what it cannot read: a quote or a comment that never
// ends, braces that never close, a statement in a macro, a literal that
// writes though no statement starts it.
TEST(WriteInventory, WhatTheScannerCannotReadIsSaid)
{
    const struct {
        const char *source;
        const char *problem;
    } cases[] = {
        {"void f() { exec(\"UPDATE Lop SET Tenlop = ?\"); }", nullptr},
        {"void f() { exec(\"UPDATE Lop SET Tenlop = ?); }", "a string that never ends"},
        {"void f() { /* exec(\"UPDATE Lop SET Tenlop = ?\"); }", "a comment that never ends"},
        {"void f() { if (x) { exec(\"UPDATE Lop SET Tenlop = ?\"); }", "braces never close"},
        {"#define WIPE \"DELETE FROM Lop\"\nvoid f() { exec(WIPE); }", "a statement in a preprocessor line"},
        {"void f() { exec(\"SELECT 1; DELETE FROM Lop\"); }", "a literal that writes"},
        {"void f() { exec(R\"x(UPDATE Lop SET Tenlop = ?); }", "a raw string that never ends"},
    };
    for (const auto &c : cases) {
        const QString source = QString::fromUtf8(c.source);
        Scanner sc(source);
        sc.run();
        const QString said = (sc.problems + sc.statementProblems).join(QLatin1Char('|'));
        if (!c.problem)
            EXPECT_TRUE(said.isEmpty()) << c.source << ": " << said.toStdString();
        else
            EXPECT_TRUE(said.contains(QLatin1String(c.problem))) << c.source << ": " << said.toStdString();
    }
}

// The routines and classes a header befriends, qualified ("db::lockedWrite",
// "modSchema::Upgrade"); a name given bare is of the header's namespace.
QStringList friendsIn(const QString &header, const QString &space)
{
    QStringList out;
    static const QRegularExpression decl(QStringLiteral(R"(\bfriend\s+([^;]*);)"));
    static const QRegularExpression klass(QStringLiteral(R"(^(?:class|struct)\s+([\w:]+)$)"));
    static const QRegularExpression parenthesised(QStringLiteral(R"(\(\s*([\w:]+)\s*\)\s*\()"));
    static const QRegularExpression plain(QStringLiteral(R"(([\w:]+)\s*\()"));
    for (const QRegularExpressionMatch &m : decl.globalMatch(header)) {
        const QString d = m.captured(1).simplified();
        QRegularExpressionMatch n = klass.match(d);
        if (!n.hasMatch())
            n = parenthesised.match(d);
        if (!n.hasMatch())
            n = plain.match(d);
        QString name = n.captured(1);
        if (name.startsWith(QLatin1String("::")))
            name = name.mid(2);
        else if (!name.contains(QLatin1String("::")))
            name = space + QLatin1String("::") + name;
        out << name;
    }
    return out;
}

// What lets code outside the machinery open a scope: a friend of the scope or
// of the schema's transaction defined anywhere but once (a second definition
// in a program that lacks the first would be the friend), or not at all.
QStringList openerProblems(const QStringList &friends, const QMap<QString, QString> &files)
{
    QMap<QString, QStringList> definedIn;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        Scanner sc(it.value());
        sc.run();
        for (const QString &d : std::as_const(sc.definitions))
            if (friends.contains(d))
                definedIn[d] << it.key();
    }
    QStringList problems;
    for (const QString &f : friends) {
        const QStringList where = definedIn.value(f);
        if (where.size() != 1)
            problems << QStringLiteral("%1, a friend of the write scope or the schema's transaction, is defined %2 times: %3")
                            .arg(f)
                            .arg(where.size())
                            .arg(where.join(QLatin1String(", ")));
    }
    return problems;
}

QStringList scopeFriends()
{
    const QDir root(sourceDir());
    return friendsIn(readText(root.filePath(QStringLiteral("src/shared/db/WriteGuard.h"))), QStringLiteral("db"))
           + friendsIn(readText(root.filePath(QStringLiteral("src/shared/db/SchemaOps.h"))), QStringLiteral("db"));
}

// No code outside the machinery can make a scope or a schema transaction.
static_assert(!std::is_constructible_v<db::WriteScope, db::Connection &, const QString &, const QStringList &>);
static_assert(!std::is_default_constructible_v<db::WriteScope> && !std::is_copy_constructible_v<db::WriteScope>);
static_assert(!std::is_constructible_v<db::SchemaTransaction, db::Connection &, const QStringList &>);

// The members of a class body, as its header declares them ("static ..." lines).
QStringList staticMembers(const QString &header, const QString &klass)
{
    const qsizetype at = header.indexOf(QRegularExpression(QStringLiteral("\\bclass\\s+%1\\s*\\{").arg(klass)));
    if (at < 0)
        return {QStringLiteral("no class %1").arg(klass)};
    int depth = 0;
    qsizetype end = header.indexOf(QLatin1Char('{'), at);
    for (; end < header.size(); ++end) {
        depth += header[end] == QLatin1Char('{') ? 1 : header[end] == QLatin1Char('}') ? -1 : 0;
        if (depth == 0)
            break;
    }
    QStringList out;
    static const QRegularExpression member(QStringLiteral(R"(^\s*static\b[^;]*;)"), QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch &m : member.globalMatch(header.mid(at, end - at)))
        out << m.captured(0).simplified();
    return out;
}

// Only the shared machinery opens a scope: the scope's and the schema
// transaction's friends are its routines, each defined once in the tree. A
// file that defines one again, or a friend that went missing, fails here.
// The scope has no static member: an explicit instantiation may name a
// private one and so reach it from anywhere, while a constructor it cannot.
TEST(WriteInventory, OnlyTheMachineryCanOpenAScope)
{
    EXPECT_EQ(staticMembers(readText(QDir(sourceDir()).filePath(QStringLiteral("src/shared/db/WriteGuard.h"))), QStringLiteral("WriteScope")),
              QStringList());
    EXPECT_EQ(staticMembers(QStringLiteral("class WriteScope {\n  static void cover(Connection &c);\n};"), QStringLiteral("WriteScope")),
              QStringList{QStringLiteral("static void cover(Connection &c);")});
    const QStringList friends = scopeFriends();
    for (const char *f : {"gridsave::save", "gridsave::erase", "recordsave::requireAsLoaded", "db::lockedWrite",
                          "db::SchemaTransaction", "modSchema::Upgrade", "testkit::schemaChange"})
        EXPECT_TRUE(friends.contains(QLatin1String(f))) << f << " in " << friends.join(QLatin1Char(' ')).toStdString();
    const QMap<QString, QString> tree = sourceTree();
    const QStringList problems = openerProblems(friends, tree);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();

    // A file defining a friend again (here the locked write, in a test of its
    // own) is found, wherever its namespace is opened.
    QMap<QString, QString> probe = tree;
    probe.insert(QStringLiteral("tests/x/probe_test.cpp"), QStringLiteral(R"src(namespace db {
void lockedWrite(Connection &c, const WritePlan &p, const std::function<void()> &r, const std::function<void()> &w) { w(); }
}
namespace gridsave { namespace { void erase(const Table &, const QVector<Row> &) {} } })src"));
    const QStringList found = openerProblems(friends, probe);
    ASSERT_EQ(found.size(), 1) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found.at(0).startsWith(QLatin1String("db::lockedWrite, a friend"))) << found.at(0).toStdString();
    EXPECT_TRUE(found.at(0).contains(QLatin1String("tests/x/probe_test.cpp"))) << found.at(0).toStdString();
}

// A table a locked write names with an owner list empty as written takes no
// lock at all: its owners are given by code or by a query, or the plan is wrong.
QStringList emptyOwnerLists(const QMap<QString, QString> &files)
{
    static const QRegularExpression empty(
        QStringLiteral(R"re(\{\s*QStringLiteral\("(\w+)"\)\s*,\s*(?:\{\s*\}|QStringList\s*\{\s*\}|QStringList\(\s*\))\s*[,}])re"));
    QStringList found;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("src/"))
            || !(it.value().contains(QLatin1String("lockedWrite")) || it.value().contains(QLatin1String("WritePlan"))))
            continue;
        for (const QRegularExpressionMatch &m : empty.globalMatch(it.value()))
            found << QStringLiteral("%1 line %2: %3 with no owners")
                         .arg(it.key())
                         .arg(it.value().left(m.capturedStart()).count(QLatin1Char('\n')) + 1)
                         .arg(m.captured(1));
    }
    return found;
}

TEST(WriteInventory, NoLockedWriteNamesATableWithNoOwners)
{
    const QStringList found = emptyOwnerLists(sourceTree());
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();

    const struct {
        const char *text;
        bool flagged;
    } cases[] = {
        {R"({{QStringLiteral("Ketqua"), {}}})", true},
        {R"({{QStringLiteral("Ketqua"), QStringList{}}, {QStringLiteral("Lop"), codes}})", true},
        {R"({QStringLiteral("SinhvienLopHP"), QStringList()})", true},
        {R"({{QStringLiteral("Ketqua"), coursesOf, courses}})", false},
        {R"({{QStringLiteral("Lop"), QStringList{maLop}}})", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(!emptyOwnerLists({{QStringLiteral("src/x/probe.cpp"), QStringLiteral("db::lockedWrite(c, plan, ") + QString::fromUtf8(c.text)}})
                       .isEmpty(),
                  c.flagged)
            << c.text;
}

// Every write statement of src/ sits in the shared machinery or in the inventory.
TEST(WriteInventory, EveryWriteStatementOfTheSourceIsListedWithItsLockAndItsTest)
{
    const QString text = readText(QDir(sourceDir()).filePath(kInventory));
    ASSERT_FALSE(text.isEmpty()) << kInventory.toStdString();
    QStringList problems;
    const QVector<Entry> entries = parseInventory(text, problems);
    const TestReach reach = testsOfTheTree();
    problems += audit(sourceWrites(), entries, reach);
    // What the scanner could not read is said, never counted as nothing.
    problems += reach.problems();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

} // namespace
