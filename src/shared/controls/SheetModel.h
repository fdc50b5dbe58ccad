#pragma once
// The store behind bmSheet: cells kept column by column in flat vectors, so
// 100,000 rows cost a few vectors and no object per cell. Attributes other
// than the text are allocated only once a column uses them. The model shows
// the rows whose shown flag is set; its row numbers are view rows, the
// grid's own numbers (0-based here) are "grid rows".
#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QPointer>
#include <functional>
#include <vector>

class bmTxCombo;

struct SheetColumn {
    QString key;
    QString caption;
    QString tag;
    QString format;
    int align = 0;
    int width = 80;
    int kind = 0;
    int headOrientation = 0; // 6: the heading reads turned by 90 degrees (kept for printing)
    bool visible = true;
    // A width set for the column (bmSheet::setColWidth: the user's, stored or
    // dragged): kept as it is, not widened to the caption.
    bool storedWidth = false;
    QColor back;
    QPointer<bmTxCombo> combo;
    std::function<bmTxCombo *()> makeCombo; // makes combo when first asked for

    std::vector<QString> text;
    std::vector<QString> data;
    std::vector<qint64> itemData;
    std::vector<int> style;
    std::vector<QRgb> back_; // 0 = not set
    std::vector<QRgb> fore_;
    std::vector<char> locked; // cells the user may not change
    // A saved column holds a stored value; its cells as the rows were loaded
    // (text and data) are the baseline a save compares with.
    bool saved = false;
    std::vector<QString> baseText;
    std::vector<QString> baseData;

    // Calls f on each attribute vector other than the text; an attribute's
    // vector stays empty until a cell of the column uses it.
    template <typename F>
    void forEachAttribute(F &&f)
    {
        f(data);
        f(itemData);
        f(style);
        f(back_);
        f(fore_);
        f(locked);
        f(baseText);
        f(baseData);
    }
};

class SheetModel : public QAbstractTableModel {
public:
    explicit SheetModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Bulk mode: no signals until it ends, then one reset.
    void beginBulk();
    void endBulk();
    bool inBulk() const { return m_bulk; }

    int rows() const { return int(m_shown.size()); }
    int cols() const { return int(m_cols.size()); }
    SheetColumn &column(int c) { return m_cols[size_t(c)]; }
    const SheetColumn &column(int c) const { return m_cols[size_t(c)]; }

    int addColumn(SheetColumn col);
    void clearRows();
    void clearAll();
    void setRowCount(int n);
    int appendRow();
    void insertRow(int at);
    void removeRow(int r);
    void swapRows(int a, int b, int fromCol);
    // Row k takes what row order[k] held, from column fromCol on, with its
    // shown flag and icon (order is a permutation of every row).
    void permuteRows(const std::vector<int> &order, int fromCol);

    QString text(int r, int c) const { return m_cols[size_t(c)].text[size_t(r)]; }
    void setText(int r, int c, const QString &t);
    // Takes a whole column's texts in one step (cut or padded to the rows).
    void setColumnTexts(int c, std::vector<QString> &&texts);
    QString cellData(int r, int c) const;
    void setCellData(int r, int c, const QString &d);
    qint64 itemData(int r, int c) const;
    void setItemData(int r, int c, qint64 v);
    int style(int r, int c) const;
    void setStyle(int r, int c, int v);
    QColor back(int r, int c) const;
    void setBack(int r, int c, const QColor &color);
    QColor fore(int r, int c) const;
    void setFore(int r, int c, const QColor &color);

    bool locked(int r, int c) const;
    void setLocked(int r, int c, bool on);

    // Changes since the load: markLoaded makes every row's cells of the saved
    // columns its baseline; whatever is set afterwards, by the user or in code,
    // differs from it. A row appended since has no baseline (all empty).
    void markLoaded();
    void markRowLoaded(int r);
    bool rowLoaded(int r) const { return m_loaded[size_t(r)] != 0; }
    QString loadedText(int r, int c) const;
    QString loadedData(int r, int c) const;
    bool cellChanged(int r, int c) const;
    bool rowChanged(int r) const;
    bool hasChanges() const;

    bool shown(int r) const { return m_shown[size_t(r)] != 0; }
    void setShown(int r, bool on);
    bool hasIcon(int r) const { return m_icon[size_t(r)] != 0; }
    void setHasIcon(int r, bool on);
    bool iconMode = false;
    QIcon rowIcon;
    bool editable = false;

    // View row of a grid row (-1 when hidden), grid row of a view row.
    int viewRow(int r) const;
    int gridRow(int v) const;

    // Called when the user changed a cell through an editor or a tick box.
    std::function<void(int row, int col)> userChanged;
    // Changes the cell's text and data together, as the user chose them.
    void setFromEditor(int r, int c, const QString &text, const QString &data, bool withData);
    void refreshHeader();
    bool isEditableKind(int c) const;

private:
    void ensureMap() const;
    void changed(int r, int c);
    void structure(); // a change of rows the view must learn by a reset
    void setColor(std::vector<QRgb> &v, int r, int c, const QColor &color);

    template <typename T>
    static void ensure(std::vector<T> &v, int rows, T def)
    {
        if (v.empty())
            v.assign(size_t(rows), def);
    }

    std::vector<SheetColumn> m_cols;
    std::vector<char> m_shown; // one per grid row: its size is the row count
    std::vector<char> m_icon;
    std::vector<char> m_loaded; // one per grid row: the row has a baseline
    bool m_touched = false;     // a cell or the row set changed since markLoaded
    bool m_bulk = false;
    mutable bool m_mapDirty = true;
    mutable std::vector<int> m_visible; // view row -> grid row
    mutable std::vector<int> m_viewOf;  // grid row -> view row or -1
};
