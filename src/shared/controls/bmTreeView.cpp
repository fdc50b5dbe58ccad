/*
 * Shows a tree whose nodes callers address by whole numbers and optional unique text keys, with 0
 * standing for no node. m_items leads from number to item and m_byKey from key to number, so
 * adding, removing and clearing nodes must keep both in step with the items. While redraw is off,
 * new top-level nodes wait outside the view in m_pendingTop with their subtrees, and their open
 * states wait in m_pendingOpen. attachPending moves them in at once, when redraw returns or when a
 * query needs the top level complete. Ticks live in the items apart from the drawn check boxes, so
 * they outlast the boxes being switched off.
 */
#include "shared/controls/bmTreeView.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {
constexpr int NodeRole = Qt::UserRole + 1;
constexpr int TreeKeyRole = Qt::UserRole + 2;
constexpr int TickRole = Qt::UserRole + 3;

// A node keeps its number, key and tick as members rather than as item data:
// item data is a list searched and grown role by role, and a build of
// thousands of nodes spends much of its time there. The roles still answer.
class NodeItem : public QTreeWidgetItem {
public:
    NodeItem(int node, const QString &key) : QTreeWidgetItem(Type), node(node), key(key) {}

    // The tooltip answer is always the caption, so a tooltip set on column 0 through setData is
    // stored but not shown.
    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case NodeRole:
                return node;
            case TreeKeyRole:
                return key;
            case TickRole:
                return tick;
            case Qt::ToolTipRole:
                // A caption cut by the tree's width shows whole on hover.
                return QTreeWidgetItem::data(column, Qt::DisplayRole);
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }
    // The three own roles return before the base class is reached, so writing them raises no
    // itemChanged. The itemChanged handler relies on this when it stores a tick.
    void setData(int column, int role, const QVariant &value) override
    {
        if (column == 0) {
            switch (role) {
            case NodeRole:
                node = value.toInt();
                return;
            case TreeKeyRole:
                key = value.toString();
                return;
            case TickRole:
                tick = value.toBool();
                return;
            default:
                break;
            }
        }
        QTreeWidgetItem::setData(column, role, value);
    }

    int node;
    QString key;
    bool tick = false;
};

// A plain QTreeWidgetItem carries the same type number, so the cast decides; the type test merely
// spares the cast for other types. Null comes back for null or for a foreign item, and callers
// then fall back on the roles.
const NodeItem *asNode(const QTreeWidgetItem *it)
{
    return it && it->type() == QTreeWidgetItem::Type ? dynamic_cast<const NodeItem *>(it) : nullptr;
}
} // namespace

// The returned number is the new size, so pictures count from 1 and 0 stays free for "no picture".
int bmImageList::Add(const QIcon &icon)
{
    m_icons.append(icon);
    return int(m_icons.size());
}

QIcon bmImageList::Image(int number) const
{
    // Out-of-range numbers give an empty icon: with 6 pictures, 6 reads index 5, while 0 and 7
    // give none.
    return number >= 1 && number <= m_icons.size() ? m_icons.at(number - 1) : QIcon();
}

// The order of these calls fixes the picture numbers callers pass to AddNode: the closed folder is
// 3 and the open folder 4. Inserting one in between would shift those after it.
bmImageList *bmImageList::treeImages(QObject *parent)
{
    auto *list = new bmImageList(parent);
    QStyle *st = QApplication::style();
    list->Add(st->standardIcon(QStyle::SP_ComputerIcon));
    list->Add(st->standardIcon(QStyle::SP_DriveHDIcon));
    list->Add(st->standardIcon(QStyle::SP_DirClosedIcon));
    list->Add(st->standardIcon(QStyle::SP_DirOpenIcon));
    list->Add(st->standardIcon(QStyle::SP_FileIcon));
    list->Add(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    return list;
}

bmTreeView::bmTreeView(QWidget *parent) : QTreeWidget(parent)
{
    Reset();
    // The one column spans the tree: it is resized with the tree, which is
    // drawn whole then anyway. The view would draw it again on a timer once
    // it has been drawn, so the column is redrawn with the resize instead.
    disconnect(header(), SIGNAL(sectionResized(int, int, int)), this, SLOT(columnResized(int, int, int)));
    connect(header(), &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it, int) { emit NodeClick(nodeOf(it)); });
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *it, int) { emit NodeDblClick(nodeOf(it)); });
    // itemChanged also fires for a new text, colour or font, so the drawn state is compared with
    // the stored tick and only a difference counts as the user's tick. The tick is stored before
    // NodeCheck goes out, so a receiver calling Checked gets the new state.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *it, int) {
        if (m_settingTicks || !m_checkBoxes)
            return;
        const bool ticked = it->checkState(0) == Qt::Checked;
        if (it->data(0, TickRole).toBool() == ticked)
            return;
        it->setData(0, TickRole, ticked);
        emit NodeCheck(nodeOf(it));
    });
    // A width of -1 means "not measured"; NamesWidth measures again on its next call, so a burst
    // of changes costs one measurement.
    const auto measureAgain = [this] { m_namesWidth = -1; };
    const QAbstractItemModel *m = model();
    connect(m, &QAbstractItemModel::rowsInserted, this, measureAgain);
    connect(m, &QAbstractItemModel::rowsRemoved, this, measureAgain);
    connect(m, &QAbstractItemModel::rowsMoved, this, measureAgain);
    connect(m, &QAbstractItemModel::dataChanged, this, measureAgain);
    connect(m, &QAbstractItemModel::layoutChanged, this, measureAgain);
    connect(m, &QAbstractItemModel::modelReset, this, measureAgain);
    connect(this, &QTreeView::expanded, this, measureAgain);
    connect(this, &QTreeView::collapsed, this, measureAgain);
    // The size hint is taken from the rows in sight, so scrolling can change it.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, measureAgain);
}

// Nodes waiting in m_pendingTop are not measured; attaching them raises rowsInserted, which drops
// the kept width.
int bmTreeView::NamesWidth() const
{
    if (m_namesWidth < 0)
        m_namesWidth = sizeHintForColumn(0);
    return m_namesWidth;
}

void bmTreeView::changeEvent(QEvent *event)
{
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_namesWidth = -1;
}

void bmTreeView::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    // The names in sight change with the height only: a pane made wider or
    // narrower is not measured again.
    if (event->size().height() != event->oldSize().height())
        m_namesWidth = -1;
}

bmTreeView::~bmTreeView()
{
    // Waiting nodes have no view to own them, so they are deleted here; each takes its children
    // with it.
    qDeleteAll(m_pendingTop);
}

void bmTreeView::Reset()
{
    Clear();
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setIndentation(16);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(true);
    header()->setStretchLastSection(true);
}

// Waiting nodes are in m_items too, but that map owns nothing and is just emptied. m_next is left
// alone, so numbers handed out before are not given to new nodes.
void bmTreeView::Clear()
{
    qDeleteAll(m_pendingTop);
    m_pendingTop.clear();
    m_pendingOpen.clear();
    clear();
    m_items.clear();
    m_byKey.clear();
}

void bmTreeView::setRedraw(bool on)
{
    m_redraw = on;
    // The waiting nodes go in before updates are enabled, so the view is painted with the finished
    // tree.
    if (on)
        attachPending();
    setUpdatesEnabled(on);
}

// Const because queries such as NextSibling call it; it changes where nodes hang, not what the
// tree answers.
void bmTreeView::attachPending() const
{
    if (m_pendingTop.isEmpty())
        return;
    auto *self = const_cast<bmTreeView *>(this);
    const QList<QTreeWidgetItem *> items(m_pendingTop.begin(), m_pendingTop.end());
    // Emptied before the insertion, whose signals may lead back here: a nested call then finds
    // nothing to add.
    m_pendingTop.clear();
    self->addTopLevelItems(items);
    // Opened in the order the nodes were made, as they would have been.
    QVector<QTreeWidgetItem *> open(m_pendingOpen.begin(), m_pendingOpen.end());
    m_pendingOpen.clear();
    std::sort(open.begin(), open.end(),
              [this](const QTreeWidgetItem *a, const QTreeWidgetItem *b) { return nodeOf(a) < nodeOf(b); });
    for (QTreeWidgetItem *it : open)
        it->setExpanded(true);
}

// Needs m_images to be set. The kept icons are dropped when another list is in use or its count
// has changed.
QIcon bmTreeView::nodeIcon(int image, int selectedImage)
{
    // Trees repeat a few pairs of pictures over thousands of nodes: each pair
    // is put together once.
    if (m_iconImages != m_images || m_iconCount != m_images->Count()) {
        m_icons.clear();
        m_iconImages = m_images;
        m_iconCount = m_images->Count();
    }
    // The normal picture fills the upper 32 bits and the selected one the lower: 3 and 4 give 3 *
    // 4294967296 + 4 = 12884901892. The unsigned cast keeps a negative selectedImage from spilling
    // into the upper half.
    const qint64 pair = (qint64(image) << 32) | quint32(selectedImage);
    auto found = m_icons.constFind(pair);
    if (found != m_icons.constEnd())
        return found.value();
    QIcon icon;
    const QIcon normal = m_images->Image(image);
    const QIcon selected = m_images->Image(selectedImage > 0 ? selectedImage : image);
    for (const QSize &s : normal.availableSizes())
        icon.addPixmap(normal.pixmap(s), QIcon::Normal);
    for (const QSize &s : selected.availableSizes())
        icon.addPixmap(selected.pixmap(s), QIcon::Selected);
    // An icon that lists no sizes yields no pixmaps above, so the normal icon is used as it is.
    if (icon.isNull())
        icon = normal;
    m_icons.insert(pair, icon);
    return icon;
}

// The relation has no effect: a new node becomes the last child of its parent.
int bmTreeView::AddNode(int parent, int relation, const QString &key, const QString &text, int image,
                        int selectedImage)
{
    Q_UNUSED(relation);
    return addItem(parent, key, text, image, selectedImage, nullptr, nullptr);
}

int bmTreeView::AddNode(int parent, int relation, const QString &key, const QString &text, int image,
                        int selectedImage, const QColor &fore, const QFont &font)
{
    Q_UNUSED(relation);
    return addItem(parent, key, text, image, selectedImage, &fore, &font);
}

// Returns the new node's number, or 0 when the key is taken. A null fore or font leaves the view's
// default. A parent of 0, or one not found, makes a top-level node.
int bmTreeView::addItem(int parent, const QString &key, const QString &text, int image, int selectedImage,
                        const QColor *fore, const QFont *font)
{
    // One look-up of the key both refuses a key in use and takes it.
    if (!key.isEmpty()) {
        // The [] operator inserts a missing key, so an unchanged size means the key was there and
        // nothing has been altered yet. A new key's slot gets m_next, the number the node takes
        // below: with m_next at 12, both are 12.
        const qsizetype before = m_byKey.size();
        int &slot = m_byKey[key];
        if (m_byKey.size() == before)
            return 0;
        slot = m_next;
    }
    QTreeWidgetItem *p = parent ? item(parent) : nullptr;
    const int node = m_next++;
    auto *it = new NodeItem(node, key);
    it->setText(0, text);
    if (fore && fore->isValid())
        it->setForeground(0, *fore);
    if (font)
        it->setFont(0, *font);
    if (m_images && (image > 0 || selectedImage > 0))
        it->setIcon(0, nodeIcon(image, selectedImage));
    if (m_checkBoxes) {
        m_settingTicks = true;
        // An item without a check state draws no box, so even an unticked node needs one set.
        it->setCheckState(0, Qt::Unchecked);
        m_settingTicks = false;
    }
    // Children go straight to their parent, waiting or not; only top-level nodes are held back,
    // and a waiting parent brings its children along.
    if (p)
        p->addChild(it);
    else if (!m_redraw)
        m_pendingTop.append(it);
    else
        addTopLevelItem(it);
    m_items.insert(node, it);
    return node;
}

// An invalid colour leaves the present one in place, while the font is always replaced.
void bmTreeView::SetNodeStyle(int node, const QColor &fore, const QColor &back, const QFont &font)
{
    QTreeWidgetItem *it = item(node);
    if (!it)
        return;
    if (fore.isValid())
        it->setForeground(0, fore);
    if (back.isValid())
        it->setBackground(0, back);
    it->setFont(0, font);
}

bool bmTreeView::Expanded(int node) const
{
    QTreeWidgetItem *it = item(node);
    if (it && !it->treeWidget())
        return m_pendingOpen.contains(it);
    return it && it->isExpanded();
}

void bmTreeView::setExpanded(int node, bool on)
{
    QTreeWidgetItem *it = item(node);
    if (!it)
        return;
    if (!it->treeWidget()) {
        // Outside the view an item keeps no open state: remember it.
        if (on) {
            // The ancestors are opened too, matching what the branch for attached nodes does.
            // Closing affects the node alone.
            for (QTreeWidgetItem *p = it; p; p = p->parent())
                m_pendingOpen.insert(p);
        } else {
            m_pendingOpen.remove(it);
        }
        return;
    }
    if (on)
        for (QTreeWidgetItem *p = it->parent(); p; p = p->parent())
            p->setExpanded(true);
    it->setExpanded(on);
}

QString bmTreeView::NodeKey(int node) const
{
    const QTreeWidgetItem *it = item(node);
    if (const NodeItem *n = asNode(it))
        return n->key;
    return it ? it->data(0, TreeKeyRole).toString() : QString();
}

QString bmTreeView::NodeText(int node) const
{
    const QTreeWidgetItem *it = item(node);
    return it ? it->text(0) : QString();
}

void bmTreeView::setNodeText(int node, const QString &text)
{
    if (QTreeWidgetItem *it = item(node))
        it->setText(0, text);
}

// Gives 0 for null, which is how Parent reports a top-level node.
int bmTreeView::nodeOf(const QTreeWidgetItem *it) const
{
    if (const NodeItem *n = asNode(it))
        return n->node;
    return it ? it->data(0, NodeRole).toInt() : 0;
}

int bmTreeView::Parent(int node) const
{
    const QTreeWidgetItem *it = item(node);
    return it ? nodeOf(it->parent()) : 0;
}

int bmTreeView::Children(int node) const
{
    const QTreeWidgetItem *it = item(node);
    return it ? it->childCount() : 0;
}

int bmTreeView::Child(int node) const
{
    const QTreeWidgetItem *it = item(node);
    return it && it->childCount() ? nodeOf(it->child(0)) : 0;
}

// A top-level item reports no parent although it hangs under the invisible root. Callers run
// attachPending first, since a waiting item is not under that root yet.
QTreeWidgetItem *bmTreeView::parentItem(QTreeWidgetItem *it) const
{
    return it->parent() ? it->parent() : invisibleRootItem();
}

int bmTreeView::FirstSibling(int node) const
{
    attachPending();
    QTreeWidgetItem *it = item(node);
    if (!it)
        return 0;
    QTreeWidgetItem *p = parentItem(it);
    return p->childCount() ? nodeOf(p->child(0)) : 0;
}

int bmTreeView::NextSibling(int node) const
{
    // Without this, a waiting top-level node would have index -1, and i + 1 = 0 would wrongly name
    // the first node.
    attachPending();
    QTreeWidgetItem *it = item(node);
    if (!it)
        return 0;
    QTreeWidgetItem *p = parentItem(it);
    const int i = p->indexOfChild(it);
    return i + 1 < p->childCount() ? nodeOf(p->child(i + 1)) : 0;
}

int bmTreeView::LastSibling(int node) const
{
    attachPending();
    QTreeWidgetItem *it = item(node);
    if (!it)
        return 0;
    QTreeWidgetItem *p = parentItem(it);
    return nodeOf(p->child(p->childCount() - 1));
}

QVector<int> bmTreeView::ChildNodes(int node) const
{
    attachPending();
    QVector<int> out;
    // Node 0 asks for the top-level nodes; an unknown number gives an empty list.
    QTreeWidgetItem *p = node ? item(node) : invisibleRootItem();
    if (!p)
        return out;
    out.reserve(p->childCount());
    for (int i = 0; i < p->childCount(); ++i)
        out.append(nodeOf(p->child(i)));
    return out;
}

// Takes a whole subtree out of the look-ups, children first. It reads numbers and keys from the
// items, so it must run before they are deleted.
void bmTreeView::forget(QTreeWidgetItem *it)
{
    for (int i = 0; i < it->childCount(); ++i)
        forget(it->child(i));
    const int node = nodeOf(it);
    m_items.remove(node);
    m_pendingOpen.remove(it);
    const QString key = it->data(0, TreeKeyRole).toString();
    // The key is released only if it still leads to this node.
    if (!key.isEmpty() && m_byKey.value(key) == node)
        m_byKey.remove(key);
}

void bmTreeView::RemoveNode(int node)
{
    QTreeWidgetItem *it = item(node);
    if (!it)
        return;
    forget(it);
    // A waiting node must leave the list, or attachPending would later add a deleted item. For an
    // attached node this does nothing, and the delete itself takes it out of the view.
    m_pendingTop.removeOne(it);
    delete it;
}

// A top-level node has level 0, and so does an unknown number.
int bmTreeView::Level(int node) const
{
    int depth = 0;
    for (const QTreeWidgetItem *it = item(node); it && it->parent(); it = it->parent())
        ++depth;
    return depth;
}

int bmTreeView::SelectedNode() const
{
    attachPending();
    return nodeOf(currentItem());
}

// An unknown number clears the current node. Waiting nodes are attached first because the view can
// select and scroll only to items it holds.
void bmTreeView::setSelectedNode(int node)
{
    attachPending();
    QTreeWidgetItem *it = item(node);
    setCurrentItem(it);
    if (it)
        scrollToItem(it);
}

void bmTreeView::setCheckBoxes(bool on)
{
    if (m_checkBoxes == on)
        return;
    m_checkBoxes = on;
    m_settingTicks = true;
    // m_items covers waiting nodes as well. Switching off removes just the drawn state; the stored
    // ticks stay and are drawn again when the boxes return.
    for (QTreeWidgetItem *it : std::as_const(m_items)) {
        if (on)
            it->setCheckState(0, it->data(0, TickRole).toBool() ? Qt::Checked : Qt::Unchecked);
        else
            it->setData(0, Qt::CheckStateRole, QVariant());
    }
    m_settingTicks = false;
}

bool bmTreeView::Checked(int node) const
{
    const QTreeWidgetItem *it = item(node);
    return it && it->data(0, TickRole).toBool();
}

// The tick is stored even while no boxes are shown. m_settingTicks keeps NodeCheck quiet, so that
// signal reports the user's ticks and not the program's.
void bmTreeView::setChecked(int node, bool on)
{
    QTreeWidgetItem *it = item(node);
    if (!it)
        return;
    m_settingTicks = true;
    it->setData(0, TickRole, on);
    if (m_checkBoxes)
        it->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    m_settingTicks = false;
}

// Copies the node's tick down through all levels below it, without raising NodeCheck.
void bmTreeView::CheckChildren(int node)
{
    const bool on = Checked(node);
    for (int child : ChildNodes(node)) {
        setChecked(child, on);
        CheckChildren(child);
    }
}
