/*
 * Builds the menu bar, the toolbar and the popup menus from a parsed menu file and keeps their
 * state by key. load() works in two passes: it first creates one action or menu for each defined
 * key, then places these in the bands and records which group or popup holds which key. A
 * triggered item leaves as ItemClick with its key. Changes to rights or availability only edit a
 * set of keys, after which apply() recomputes every action, while visibility is set directly on
 * the actions.
 */
#include "mainwindow/bmCmdBar.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

using menufile::Node;

namespace {

// The pictures the menu file may name.
QIcon namedIcon(const QString &name)
{
    static const QHash<QString, QStyle::StandardPixmap> icons{
        {QStringLiteral("lock"), QStyle::SP_DialogNoButton},
        {QStringLiteral("login"), QStyle::SP_DialogYesButton},
        {QStringLiteral("exit"), QStyle::SP_DialogCloseButton},
        {QStringLiteral("panel"), QStyle::SP_FileDialogListView},
        {QStringLiteral("help"), QStyle::SP_DialogHelpButton},
        {QStringLiteral("info"), QStyle::SP_MessageBoxInformation},
        {QStringLiteral("update"), QStyle::SP_BrowserReload},
        {QStringLiteral("save"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("new"), QStyle::SP_FileIcon},
        {QStringLiteral("delete"), QStyle::SP_TrashIcon},
        {QStringLiteral("open"), QStyle::SP_DirOpenIcon},
        {QStringLiteral("print"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("list"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("user"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("database"), QStyle::SP_DriveNetIcon},
        {QStringLiteral("settings"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("mail"), QStyle::SP_DialogOkButton},
        {QStringLiteral("computer"), QStyle::SP_ComputerIcon},
    };
    // An unknown name gives an empty icon, not an error, so the item still appears with its
    // caption.
    if (name.isEmpty() || !icons.contains(name))
        return {};
    return QApplication::style()->standardIcon(icons.value(name));
}

} // namespace

bmCmdBar::bmCmdBar(QMainWindow *host) : QObject(host), m_host(host)
{
}

// The item actions are children of this object and go with it; the menus are created without a
// parent and would leak if not deleted here.
bmCmdBar::~bmCmdBar()
{
    // The host is going away with its bars: only the menus without a parent are ours to delete.
    for (QObject *o : std::as_const(m_owned))
        if (!o->parent())
            delete o;
}

QMenuBar *bmCmdBar::menuBar() const
{
    return m_host->menuBar();
}

// Takes everything off the bars and the host before deleting it. The sets m_off and m_unavailable
// are left alone, so the rights and availability set earlier still hold for the same keys after a
// reload.
void bmCmdBar::clear()
{
    if (m_host)
        m_host->menuBar()->clear();
    if (m_toolBar)
        m_toolBar->clear();
    for (QAction *a : std::as_const(m_actions))
        if (m_host)
            m_host->removeAction(a);
    // Deleting a menu also deletes its menuAction, which m_actions holds too, so the hashes must
    // be emptied together with m_owned.
    qDeleteAll(m_owned);
    m_owned.clear();
    m_keys.clear();
    m_actions.clear();
    m_menus.clear();
    m_parents.clear();
    m_tools.clear();
}

// Creates the one action of an item key. Bands later add this same action, so its state is shared
// wherever the key appears.
QAction *bmCmdBar::makeItem(const Node &n)
{
    auto *a = new QAction(namedIcon(n.icon), n.caption, this);
    a->setObjectName(n.key);
    a->setData(n.key);
    if (!n.shortcut.isEmpty())
        a->setShortcut(QKeySequence(n.shortcut));
    if (!n.tip.isEmpty()) {
        a->setToolTip(n.tip);
        a->setStatusTip(n.tip);
    }
    // Copied for the lambda, since the node belongs to the parsed file, which may be gone when the
    // item is clicked.
    const QString key = n.key;
    connect(a, &QAction::triggered, this, [this, key] { emit ItemClick(key); });
    // Shortcuts work even for items that only sit in popup bands.
    m_host->addAction(a);
    m_owned << a;
    m_actions.insert(key, a);
    m_keys << key;
    return a;
}

// Serves groups and popup bands alike. The menu's own action goes into m_actions, so a group is
// enabled, disabled or hidden by the same code as an item; an entry in m_menus is what tells the
// two apart.
QMenu *bmCmdBar::makeMenu(const QString &key, const QString &caption, const QString &icon)
{
    auto *m = new QMenu(caption);
    m->setObjectName(key);
    m->menuAction()->setObjectName(key);
    m->menuAction()->setData(key);
    m->menuAction()->setIcon(namedIcon(icon));
    m_owned << m;
    m_menus.insert(key, m);
    m_actions.insert(key, m->menuAction());
    m_keys << key;
    return m;
}

// Enters a group before its children, which keeps m_keys in file order. References and separators
// define nothing and are skipped.
void bmCmdBar::defineAll(const QVector<Node> &items)
{
    for (const Node &n : items) {
        if (n.kind == Node::Kind::Item)
            makeItem(n);
        else if (n.kind == Node::Kind::Group) {
            makeMenu(n.key, n.caption, n.icon);
            defineAll(n.children);
        }
    }
}

// Adds the nodes to a bar or menu. The container is the group or popup band holding them, and is
// empty for the menu bar and toolbar, which have no flag to pass down. For an item mnuHT_Exit
// inside group mnuHethong, the nested call records mnuHethong as parent of mnuHT_Exit.
void bmCmdBar::place(const QString &container, const QVector<Node> &items, QWidget *target, bool toolbar)
{
    for (const Node &n : items) {
        if (n.kind == Node::Kind::Separator) {
            if (auto *m = qobject_cast<QMenu *>(target))
                m->addSeparator();
            else if (auto *t = qobject_cast<QToolBar *>(target))
                t->addSeparator();
            continue;
        }
        if (!container.isEmpty())
            m_parents[n.key].insert(container);
        QAction *a = m_actions.value(n.key);
        QMenu *sub = m_menus.value(n.key);
        // A group's menu is filled only where the group is defined. A reference reuses that menu,
        // so its entries are not added twice.
        if (n.kind == Node::Kind::Group)
            place(n.key, n.children, sub, false);
        if (auto *bar = qobject_cast<QMenuBar *>(target)) {
            if (sub)
                bar->addMenu(sub);
            else
                bar->addAction(a);
        } else if (auto *m = qobject_cast<QMenu *>(target)) {
            if (sub)
                m->addMenu(sub);
            else
                m->addAction(a);
        } else if (toolbar) {
            // The tool is a button over the key's own action, placed through a
            // toolbar action of its own, so it can be hidden on the toolbar alone.
            auto *t = static_cast<QToolBar *>(target);
            auto *b = new QToolButton(t);
            b->setObjectName(n.key);
            b->setDefaultAction(a);
            b->setAutoRaise(true);
            b->setToolButtonStyle(t->toolButtonStyle());
            // The button of a group has no command of its own, so a click opens the menu at once.
            if (sub)
                b->setPopupMode(QToolButton::InstantPopup);
            // The action returned by addWidget is kept because a QToolBar shows or hides an
            // embedded widget through that action, not through the widget.
            m_tools.insert(n.key, t->addWidget(b));
        }
    }
}

// Every toolbar band goes into the one toolbar, named after the first, and a reload reuses it.
// Keys defined in a statusbar band get their actions but are placed on no bar by that band.
void bmCmdBar::load(const menufile::MenuFile &file)
{
    clear();
    // Popup bands and every defined item and group first, so that any band
    // can place any key.
    for (const menufile::Band &b : file.bands) {
        if (b.kind == QLatin1String("popup"))
            makeMenu(b.name, b.caption.isEmpty() ? b.name : b.caption, QString());
        defineAll(b.items);
    }
    for (const menufile::Band &b : file.bands) {
        if (b.kind == QLatin1String("menubar")) {
            place(QString(), b.items, m_host->menuBar(), false);
        } else if (b.kind == QLatin1String("toolbar")) {
            if (!m_toolBar) {
                m_toolBar = m_host->addToolBar(b.name);
                m_toolBar->setObjectName(b.name);
                m_toolBar->setMovable(false);
                m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            }
            place(QString(), b.items, m_toolBar, true);
        } else if (b.kind == QLatin1String("popup")) {
            place(b.name, b.items, m_menus.value(b.name), false);
        }
    }
    // New actions start enabled, so the flags kept from before are applied once all parents are
    // known.
    apply();
}

QStringList bmCmdBar::itemKeys() const
{
    QStringList out;
    for (const QString &k : m_keys)
        if (!m_menus.contains(k))
            out << k;
    return out;
}

// Recomputes all keys and not just this one, because a group's flag also decides the state of
// everything below it.
void bmCmdBar::setKeyEnabled(const QString &key, bool on)
{
    if (on)
        m_off.remove(key);
    else
        m_off.insert(key);
    apply();
}

// Kept apart from the rights flag so that enableAll() cannot enable a command that is not
// available.
void bmCmdBar::setKeyAvailable(const QString &key, bool on)
{
    if (on)
        m_unavailable.remove(key);
    else
        m_unavailable.insert(key);
    apply();
}

void bmCmdBar::enableAll()
{
    m_off.clear();
    apply();
}

// Climbs through all containers, popup bands included, and one disabled container is enough: an
// item placed in two groups is disabled everywhere when either group is.
bool bmCmdBar::isEnabled(const QString &key) const
{
    if (m_off.contains(key) || m_unavailable.contains(key))
        return false;
    // The parser refuses a group or popup band inside itself, so this ends.
    const QSet<QString> parents = m_parents.value(key);
    for (const QString &p : parents)
        if (!isEnabled(p))
            return false;
    return true;
}

void bmCmdBar::apply()
{
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it)
        it.value()->setEnabled(isEnabled(it.key()));
}

// The toolbar button sits behind a separate action, so it has to follow here. It stays hidden if
// setToolVisible() hid it: hiding the tool, then hiding and showing the key, brings back the menu
// entry but not the tool.
void bmCmdBar::setKeyVisible(const QString &key, bool on)
{
    if (QAction *a = m_actions.value(key))
        a->setVisible(on);
    if (QAction *t = m_tools.value(key))
        t->setVisible(on && !m_hiddenTools.contains(key));
}

void bmCmdBar::setToolVisible(const QString &key, bool on)
{
    if (on)
        m_hiddenTools.remove(key);
    else
        m_hiddenTools.insert(key);
    QAction *a = m_actions.value(key);
    // A tool cannot be shown while its key is hidden; the wish stays in m_hiddenTools for the next
    // setKeyVisible().
    if (QAction *t = m_tools.value(key))
        t->setVisible(on && a && a->isVisible());
}

bool bmCmdBar::toolVisible(const QString &key) const
{
    const QAction *t = m_tools.value(key);
    return t && t->isVisible();
}

// Finds groups as well as popup bands, as both are in m_menus. popup() returns without waiting, so
// a true result says only that the menu was opened; the choice arrives later through ItemClick.
bool bmCmdBar::ShowPopupMenu(const QString &band, const QPoint &at)
{
    QMenu *m = m_menus.value(band);
    if (!m)
        return false;
    m->popup(at == QPoint(-1, -1) ? QCursor::pos() : at);
    return true;
}
