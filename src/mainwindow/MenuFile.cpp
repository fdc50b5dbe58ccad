/*
 * Turns the menu description text into bands holding trees of nodes, and stops at the first
 * mistake with a ParseError. parse() drops blank and comment lines, measures the indentation and
 * splits the rest into words; Parser then follows the indentation recursively and notes each
 * defined key, reference and container. References and cycles are checked after the last line, so
 * a key may be used before it is defined. In a returned MenuFile each key is therefore defined
 * once, references resolve, and no group or popup contains itself.
 */
#include "mainwindow/MenuFile.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace menufile {

namespace {

// The message names kFileName whatever path was loaded, since parse() receives only the text.
[[noreturn]] void fail(int line, const QString &what)
{
    throw ParseError(QStringLiteral("%1, dòng %2: %3").arg(QString::fromLatin1(kFileName)).arg(line).arg(what));
}

// Words of a line; a quoted word may hold blanks and "" for a quote.
QStringList words(const QString &text, int line)
{
    QStringList out;
    QString cur;
    bool inWord = false, quoted = false;
    // Quotes are removed and doubled ones reduced as the characters are read: "Save ""x""" becomes
    // the single word Save "x", the last quote being the one that closes it.
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cur += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            // A quote may also open inside a word, so tip="Save all" stays one word with the blank
            // in its value.
            quoted = true;
            inWord = true;
        } else if (ch.isSpace()) {
            if (inWord)
                out << cur;
            cur.clear();
            inWord = false;
        } else {
            cur += ch;
            inWord = true;
        }
    }
    // Each line is split on its own, so a quoted word cannot continue on the next line.
    if (quoted)
        fail(line, QStringLiteral("thiếu dấu \" đóng"));
    if (inWord)
        out << cur;
    return out;
}

// The caption (first word without "=" that was quoted or plain) and the attributes.
void readAttributes(Node &n, const QStringList &w, int from, int line)
{
    // The caption is accepted only as the first word after the key; a later word without "=" is an
    // error, not a second caption.
    for (int i = from; i < w.size(); ++i) {
        const QString &a = w.at(i);
        const int eq = a.indexOf(QLatin1Char('='));
        if (eq < 0) {
            if (i != from || !n.caption.isNull())
                fail(line, QStringLiteral("thừa \"%1\"").arg(a));
            n.caption = a;
            continue;
        }
        const QString name = a.left(eq);
        // Split at the first "=", so key=Ctrl+= gives the shortcut Ctrl+=.
        const QString value = a.mid(eq + 1);
        if (name == QLatin1String("icon"))
            n.icon = value;
        else if (name == QLatin1String("key"))
            n.shortcut = value;
        else if (name == QLatin1String("tip"))
            n.tip = value;
        else
            fail(line, QStringLiteral("thuộc tính lạ \"%1\"").arg(name));
    }
}

// One line that carries content: its number in the file, its leading blanks and its words. Blank
// lines never get here, so there is at least one word.
struct Line {
    int number;
    int indent;
    QStringList words;
};

// Recursive descent over the prepared lines. m_pos is the next unread line and is shared by all
// levels of children(), so each line is consumed exactly once.
class Parser {
public:
    explicit Parser(QVector<Line> lines) : m_lines(std::move(lines)) {}

    MenuFile run()
    {
        MenuFile f;
        while (m_pos < m_lines.size()) {
            const Line &l = m_lines.at(m_pos);
            if (l.indent != 0 || l.words.first() != QLatin1String("band"))
                fail(l.number, QStringLiteral("cần dòng \"band\" ở đầu dòng"));
            if (l.words.size() < 3 || l.words.size() > 4)
                fail(l.number, QStringLiteral("dòng band cần tên, loại và có thể một tiêu đề"));
            Band b;
            b.name = l.words.at(1);
            b.kind = l.words.at(2);
            b.caption = l.words.size() == 4 ? l.words.at(3) : QString();
            b.line = l.number;
            static const QStringList kinds{QStringLiteral("menubar"), QStringLiteral("toolbar"),
                                           QStringLiteral("statusbar"), QStringLiteral("popup")};
            if (!kinds.contains(b.kind))
                fail(l.number, QStringLiteral("loại band lạ \"%1\"").arg(b.kind));
            if (f.band(b.name))
                fail(l.number, QStringLiteral("band \"%1\" đã có").arg(b.name));
            // A popup can be referenced from other menus, so its name must be a valid key and
            // shares one name space with items and groups. The names of other bands only have to
            // differ from each other.
            if (b.kind == QLatin1String("popup"))
                define(b.name, l.number);
            // Step past the band line first; children() starts at m_pos and would otherwise meet
            // the band itself.
            ++m_pos;
            b.items = children(2);
            if (b.kind == QLatin1String("popup")) {
                // A popup band holds its items as a group does, so it may not hold itself either.
                m_popups.insert(b.name);
                m_groupLines.insert(b.name, b.line);
                for (const Node &c : std::as_const(b.items))
                    if (c.kind != Node::Kind::Separator)
                        m_groupChildren[b.name] << c.key;
            }
            f.bands << b;
        }
        // Only now are all keys known; checking earlier would refuse references to later bands.
        checkReferences(f);
        return f;
    }

private:
    // Keeps the line of each key so that a duplicate can be reported together with the place of
    // the first definition.
    void define(const QString &key, int line)
    {
        if (!isKey(key))
            fail(line, QStringLiteral("khóa không hợp lệ \"%1\"").arg(key));
        if (m_defined.contains(key))
            fail(line, QStringLiteral("khóa \"%1\" đã được định nghĩa ở dòng %2").arg(key).arg(m_defined.value(key)));
        m_defined.insert(key, line);
    }

    // Reads the siblings at exactly this indentation. A shallower line ends the list unread,
    // because it belongs to a caller: after a group at 2 with children at 4, the next line at 2
    // ends the inner call and is taken by the outer loop.
    QVector<Node> children(int indent)
    {
        QVector<Node> out;
        while (m_pos < m_lines.size()) {
            const Line &l = m_lines.at(m_pos);
            if (l.indent < indent)
                break;
            if (l.indent > indent)
                fail(l.number, QStringLiteral("thụt lề sai"));
            const QString &what = l.words.first();
            Node n;
            n.line = l.number;
            // Advanced before the line is handled, so that the recursive call for a group begins
            // with its first child.
            ++m_pos;
            if (what == QLatin1String("separator")) {
                if (l.words.size() != 1)
                    fail(l.number, QStringLiteral("separator không có tham số"));
                n.kind = Node::Kind::Separator;
            } else if (what == QLatin1String("item") || what == QLatin1String("group")) {
                if (l.words.size() < 2)
                    fail(l.number, QStringLiteral("thiếu khóa"));
                n.key = l.words.at(1);
                readAttributes(n, l.words, 2, l.number);
                if (what == QLatin1String("group")) {
                    if (n.caption.isEmpty())
                        fail(l.number, QStringLiteral("nhóm \"%1\" cần tiêu đề").arg(n.key));
                    n.kind = Node::Kind::Group;
                    // Defined before its children are read, so a child that reuses the group's key
                    // is the one reported as the duplicate.
                    define(n.key, l.number);
                    m_groupLines.insert(n.key, l.number);
                    n.children = children(indent + 2);
                    for (const Node &c : std::as_const(n.children))
                        if (c.kind != Node::Kind::Separator)
                            m_groupChildren[n.key] << c.key;
                } else if (n.caption.isNull()) {
                    // An item with a key alone refers to something defined elsewhere, while one
                    // with a caption defines it: item mnuSave against item mnuSave "Save"
                    // key=Ctrl+S. A reference may not carry attributes of its own.
                    if (!n.icon.isEmpty() || !n.shortcut.isEmpty() || !n.tip.isEmpty())
                        fail(l.number, QStringLiteral("tham chiếu \"%1\" không có thuộc tính").arg(n.key));
                    n.kind = Node::Kind::Reference;
                    if (!isKey(n.key))
                        fail(l.number, QStringLiteral("khóa không hợp lệ \"%1\"").arg(n.key));
                    m_references << qMakePair(n.key, l.number);
                } else {
                    n.kind = Node::Kind::Item;
                    define(n.key, l.number);
                }
                // Catches children under an item or reference here, to give a clearer message than
                // the general indentation error the next round would raise.
                if (n.kind != Node::Kind::Group && m_pos < m_lines.size() && m_lines.at(m_pos).indent > indent)
                    fail(m_lines.at(m_pos).number, QStringLiteral("chỉ nhóm mới có mục con"));
            } else {
                fail(l.number, QStringLiteral("dòng lạ \"%1\"").arg(what));
            }
            out << n;
        }
        return out;
    }

    void checkReferences(const MenuFile &)
    {
        for (const auto &r : std::as_const(m_references))
            if (!m_defined.contains(r.first))
                fail(r.second, QStringLiteral("khóa \"%1\" chưa được định nghĩa").arg(r.first));
        // A group or popup band placed inside itself, directly or through other
        // groups and popups, would never end.
        // Tested in the order of the file, so the message names the first line of the cycle.
        QStringList containers = m_groupChildren.keys();
        std::sort(containers.begin(), containers.end(),
                  [this](const QString &a, const QString &b) { return m_groupLines.value(a) < m_groupLines.value(b); });
        for (const QString &container : std::as_const(containers)) {
            // Walks everything reachable from this container with an explicit stack. If A holds B
            // and B holds A, the walk from A takes B, then finds A again and fails. Plain items
            // have no entry in m_groupChildren and add nothing. The seen set ends the walk when it
            // meets a cycle that does not pass through this container.
            QSet<QString> seen;
            QStringList todo = m_groupChildren.value(container);
            while (!todo.isEmpty()) {
                const QString k = todo.takeLast();
                if (k == container)
                    fail(m_groupLines.value(k), (m_popups.contains(k) ? QStringLiteral("band \"%1\" chứa chính nó")
                                                                       : QStringLiteral("nhóm \"%1\" chứa chính nó"))
                                                    .arg(k));
                if (seen.contains(k))
                    continue;
                seen.insert(k);
                todo << m_groupChildren.value(k);
            }
        }
    }

    QVector<Line> m_lines;
    int m_pos = 0;
    QHash<QString, int> m_defined;
    QHash<QString, int> m_groupLines;
    QHash<QString, QStringList> m_groupChildren;
    QSet<QString> m_popups;
    QVector<QPair<QString, int>> m_references;
};

} // namespace

const Band *MenuFile::band(const QString &name) const
{
    // The pointer leads into bands and is valid only as long as that vector is not changed; an
    // unknown name gives null.
    for (const Band &b : bands)
        if (b.name == name)
            return &b;
    return nullptr;
}

bool isKey(const QString &key)
{
    // At least one letter, digit or underscore must follow the prefix: mnuFile_1 is a key, mnu
    // alone is not.
    static const QRegularExpression re(QStringLiteral("^mnu[A-Za-z0-9_]+$"));
    return re.match(key).hasMatch();
}

MenuFile parse(const QString &text)
{
    QVector<Line> lines;
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i) {
        QString s = raw.at(i);
        // Splitting at the line feed leaves the carriage return of Windows line ends, removed
        // here.
        if (s.endsWith(QLatin1Char('\r')))
            s.chop(1);
        const QString trimmed = s.trimmed();
        // A # starts a comment only as the first character after the blanks; further on it is
        // ordinary text.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        int indent = 0;
        // Counted on the untrimmed line. Tabs are refused because their width is not defined, and
        // odd counts because each level is two blanks.
        while (indent < s.size() && s.at(indent) == QLatin1Char(' '))
            ++indent;
        if (indent < s.size() && s.at(indent) == QLatin1Char('\t'))
            fail(i + 1, QStringLiteral("dùng dấu cách, không dùng tab"));
        if (indent % 2)
            fail(i + 1, QStringLiteral("thụt lề phải là bội của 2"));
        // Numbers start at 1 and include the skipped lines, so messages match what an editor
        // shows.
        lines << Line{i + 1, indent, words(trimmed, i + 1)};
    }
    return Parser(lines).run();
}

MenuFile load(const QString &path)
{
    QFile f(path);
    // An unreadable file raises the same exception type as a mistake in the text, so a caller
    // needs only one handler.
    if (!f.open(QIODevice::ReadOnly))
        throw ParseError(QStringLiteral("Không đọc được tệp tin %1.").arg(path));
    return parse(QString::fromUtf8(f.readAll()));
}

} // namespace menufile
