#pragma once
// The main window's command bars built from the menu file: the menu bar
// (band "MENU"), the toolbar (band "STANDARD") and the popup bands, with one
// QAction per key shared by every band that places the key, so enabling,
// disabling or hiding a key does it everywhere.
//
// A key's action is enabled when its own flag (the rights) allows it, the
// command behind it is available, and every group that holds it is enabled:
// a disabled group disables every item under it, wherever the item appears.
#include "mainwindow/MenuFile.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;

class bmCmdBar : public QObject {
    Q_OBJECT
public:
    explicit bmCmdBar(QMainWindow *host);
    ~bmCmdBar() override;

    // Builds the bars of the file, replacing what was there.
    void load(const menufile::MenuFile &file);

    QMenuBar *menuBar() const;
    QToolBar *toolBar() const { return m_toolBar; }

    // Every key the file defines: items, groups and popup bands, in file order.
    QStringList keys() const { return m_keys; }
    // The keys of items, the commands that reach the dispatcher.
    QStringList itemKeys() const;
    bool hasKey(const QString &key) const { return m_actions.contains(key); }
    bool isGroup(const QString &key) const { return m_menus.contains(key); }
    // The groups (and popup bands) that hold the key somewhere, directly.
    QStringList containersOf(const QString &key) const { return m_parents.value(key).values(); }
    QAction *action(const QString &key) const { return m_actions.value(key); }
    // The menu of a group or a popup band.
    QMenu *menu(const QString &key) const { return m_menus.value(key); }

    // The rights flag of a key; keys start enabled.
    void setKeyEnabled(const QString &key, bool on);
    bool keyEnabled(const QString &key) const { return !m_off.contains(key); }
    // Whether the command behind a key exists; keys start available.
    void setKeyAvailable(const QString &key, bool on);
    // Enables every key's flag at once.
    void enableAll();
    // What the action shows: flag, availability and every group above it.
    bool isEnabled(const QString &key) const;

    // Shows or hides a key everywhere.
    void setKeyVisible(const QString &key, bool on);
    // Shows or hides only the key's tool on the toolbar.
    void setToolVisible(const QString &key, bool on);
    bool toolVisible(const QString &key) const;

    // Opens a popup band at the position (the cursor when none); false when there is no such band.
    bool ShowPopupMenu(const QString &band, const QPoint &at = QPoint(-1, -1));

signals:
    // An item was chosen on any bar or popup.
    void ItemClick(const QString &key);

private:
    void clear();
    QAction *makeItem(const menufile::Node &n);
    QMenu *makeMenu(const QString &key, const QString &caption, const QString &icon);
    void place(const QString &container, const QVector<menufile::Node> &items, QWidget *target, bool toolbar);
    void defineAll(const QVector<menufile::Node> &items);
    void apply();

    QMainWindow *m_host;
    QPointer<QToolBar> m_toolBar;
    QStringList m_keys;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QSet<QString>> m_parents;
    QHash<QString, QAction *> m_tools; // the toolbar's own action of each tool
    QSet<QString> m_hiddenTools;
    QSet<QString> m_off;
    QSet<QString> m_unavailable;
    QList<QObject *> m_owned;
};
