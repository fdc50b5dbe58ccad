#pragma once
#include <QComboBox>

class bmImageList;
class QStandardItemModel;

// Combo box whose items carry a shown text, a hidden key text, an item
// number and, when tick boxes are on, a tick. Positions count from 0; -1 is
// "no item".
class bmTxCombo : public QComboBox {
    Q_OBJECT
public:
    // FindItem search modes.
    enum SearchMode { bmSText = 0, bmSItemText = 1, bmSItemData = 2 };

    explicit bmTxCombo(QWidget *parent = nullptr);

    void Clear();
    // Adds an item at pos (-1 appends); returns its position.
    int AddItem(const QString &text, int pos = -1, bool checked = false, int image = -1,
                const QString &key = QString(), qint64 itemData = 0);
    void RemoveItem(int pos);
    // First position whose shown text, key or item number equals the text
    // (texts compared without regard to letter case); -1 when none.
    int FindItem(const QString &text, int mode = bmSText) const;

    int ListIndex() const { return currentIndex(); }
    void setListIndex(int pos);
    int ListCount() const { return count(); }
    QString List(int pos) const;
    void setList(int pos, const QString &text);
    QString ItemText(int pos) const;
    void setItemKey(int pos, const QString &key);
    qint64 ItemData(int pos) const;
    void setItemData(int pos, qint64 value);
    // Key of the chosen item; "" when none is chosen.
    QString SelItemText() const;

    // The text in the box: the chosen item's, or the typed or given text.
    QString Text() const;
    // An editable combo takes the text as typed; otherwise the text is shown
    // while no item is chosen (a heading such as "Chọn user").
    void setText(const QString &text);

    // Tick boxes before the items; clicking an item then ticks it and keeps the list open.
    bool CheckBoxes() const { return m_checkBoxes; }
    void setCheckBoxes(bool on);
    bool Checked(int pos) const;
    void setChecked(int pos, bool on);
    QList<int> CheckedItems() const;

    // Pictures of the items (AddItem's image number, from 1).
    void setImageList(bmImageList *images) { m_images = images; }
    // Long texts end in "..." instead of being cut.
    void setDisplayEllipsis(bool on);
    void showPopup() override;

signals:
    // The user chose an item (also by keyboard).
    void Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStandardItemModel *model_() const;

    bool m_checkBoxes = false;
    bmImageList *m_images = nullptr;
    int m_elide = -1; // Qt::TextElideMode asked for; -1 none
};
