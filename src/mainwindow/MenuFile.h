#pragma once
// The menu file Cadmostel.bmm: the bands of the main window's command bars,
// their items, captions and keys, in a text format of our own.
//
//   # a comment
//   band MENU menubar
//     group mnuHethong "&Hệ thống"
//       item mnuHT_Lock "Khóa hệ thống" icon=lock key=Ctrl+L tip="..."
//       separator
//   band STANDARD toolbar
//     item mnuHT_Lock            (no caption: the item, group or popup band of that key)
//   band mnuHS popup "Sinh viên"
//
// A band line starts in the first column; the lines of a group are indented
// two blanks more than the group. Every key is defined once (an item with a
// caption, a group, a popup band) and may be placed again anywhere by
// reference, so one key is one command wherever it appears.
#include <QString>
#include <QVector>
#include <stdexcept>

namespace menufile {

inline constexpr const char *kFileName = "Cadmostel.bmm";

struct Node {
    enum class Kind { Item, Group, Separator, Reference };
    Kind kind = Kind::Item;
    QString key;
    QString caption;
    QString icon;
    QString shortcut;
    QString tip;
    int line = 0;
    QVector<Node> children;
};

struct Band {
    QString name;
    QString kind; // menubar, toolbar, statusbar, popup
    QString caption;
    int line = 0;
    QVector<Node> items;
};

struct MenuFile {
    QVector<Band> bands;
    const Band *band(const QString &name) const;
};

// A menu file that cannot be used; the text names the line.
class ParseError : public std::runtime_error {
public:
    explicit ParseError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Reads the text and checks it: known band kinds, well-formed and unique keys,
// references that name a defined key, groups and popup bands that do not
// contain themselves (directly or through other groups and popups).
MenuFile parse(const QString &text);
// Reads the file (UTF-8); a missing or unreadable file is a ParseError too.
MenuFile load(const QString &path);

// A menu key: "mnu" followed by ASCII letters, digits and underscores.
bool isKey(const QString &key);

} // namespace menufile
