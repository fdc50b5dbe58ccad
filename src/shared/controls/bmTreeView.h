#pragma once
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QSet>
#include <QTreeWidget>
#include <QVector>

// Pictures of tree nodes and combo items, numbered from 1.
class bmImageList : public QObject {
    Q_OBJECT
public:
    explicit bmImageList(QObject *parent = nullptr) : QObject(parent) {}
    int Add(const QIcon &icon);
    int Count() const { return int(m_icons.size()); }
    // The picture with that number; an empty icon when there is none.
    QIcon Image(int number) const;
    void Clear() { m_icons.clear(); }

    // The six pictures of the navigation trees: 1 top node, 2 level node,
    // 3 group node, 4 group node when selected, 5 leaf, 6 leaf when selected.
    static bmImageList *treeImages(QObject *parent = nullptr);

private:
    QVector<QIcon> m_icons;
};

// Tree whose nodes are addressed by numbers the tree hands out (0 = no node)
// and found by their key texts.
class bmTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit bmTreeView(QWidget *parent = nullptr);
    ~bmTreeView() override;

    // Removes every node and restores the display options.
    void Reset();
    void Clear();
    void setImageList(bmImageList *images) { m_images = images; }
    bmImageList *ImageList() const { return m_images; }
    bool Redraw() const { return m_redraw; }
    // While redraw is off, new top-level nodes and everything added below them
    // are kept out of the view and join it at once when redraw comes back on:
    // a view told of each node as it comes spends most of a build on that.
    void setRedraw(bool on);

    // Adds a node as the last child of parent (0 = top level); relation 0 is
    // "child of". Pictures are numbers of the image list. Returns the node.
    // A key that another node already has is refused (0 is returned).
    int AddNode(int parent, int relation, const QString &key, const QString &text, int image = 0,
                int selectedImage = 0);
    // The same with the node's text colour and font, given before the node
    // joins the tree: styling it afterwards makes the view refresh it twice.
    int AddNode(int parent, int relation, const QString &key, const QString &text, int image, int selectedImage,
                const QColor &fore, const QFont &font);
    // Text colour, back colour (invalid = unchanged) and font of a node.
    void SetNodeStyle(int node, const QColor &fore, const QColor &back, const QFont &font);
    bool Expanded(int node) const;
    // Opening a node also opens its ancestors, so the node can be seen.
    void setExpanded(int node, bool on);

    int FindKey(const QString &key) const { return m_byKey.value(key, 0); }
    bool KeyExists(const QString &key) const { return m_byKey.contains(key); }
    QString NodeKey(int node) const;
    QString NodeText(int node) const;
    void setNodeText(int node, const QString &text);
    int NodeCount() const { return int(m_items.size()); }
    int Parent(int node) const;
    int Children(int node) const;
    int Child(int node) const;
    int FirstSibling(int node) const;
    int NextSibling(int node) const;
    int LastSibling(int node) const;
    // Child nodes of a node (0 = the top level), in order.
    QVector<int> ChildNodes(int node) const;
    // Removes a node with everything below it.
    void RemoveNode(int node);
    // Depth from the top level (0).
    int Level(int node) const;

    int SelectedNode() const;
    void setSelectedNode(int node);

    // Check boxes before the nodes. A node keeps its tick while the boxes are
    // hidden; only a tick the user gives raises NodeCheck.
    bool CheckBoxes() const { return m_checkBoxes; }
    void setCheckBoxes(bool on);
    bool Checked(int node) const;
    void setChecked(int node, bool on);
    // Gives every node below the node its tick.
    void CheckChildren(int node);

    QTreeWidgetItem *item(int node) const { return m_items.value(node, nullptr); }
    int nodeOf(const QTreeWidgetItem *item) const;

    // The width the names in sight need (the column's size hint), measured
    // again only after nodes change, open, close or scroll, or the tree's
    // height, font or style changes: measuring lays out every name in sight.
    int NamesWidth() const;

signals:
    void NodeClick(int node);
    void NodeDblClick(int node);
    void NodeCheck(int node);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void forget(QTreeWidgetItem *item);
    QIcon nodeIcon(int image, int selectedImage);
    int addItem(int parent, const QString &key, const QString &text, int image, int selectedImage, const QColor *fore,
                const QFont *font);
    QTreeWidgetItem *parentItem(QTreeWidgetItem *it) const;
    // Puts the top-level nodes held back while redraw is off into the view.
    void attachPending() const;

    bmImageList *m_images = nullptr;
    bool m_redraw = true;
    bool m_checkBoxes = false;
    bool m_settingTicks = false;
    int m_next = 1;
    QHash<int, QTreeWidgetItem *> m_items;
    QHash<QString, int> m_byKey;
    const bmImageList *m_iconImages = nullptr;
    int m_iconCount = 0;
    QHash<qint64, QIcon> m_icons;
    // Top-level nodes not yet in the view, and nodes outside it to open once they join.
    mutable QVector<QTreeWidgetItem *> m_pendingTop;
    mutable QSet<QTreeWidgetItem *> m_pendingOpen;
    mutable int m_namesWidth = -1;
};
