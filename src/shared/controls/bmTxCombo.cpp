/*
 * Adds a hidden key text, an item number and an optional tick to the items of a Qt combo box, kept
 * in the item model under separate data roles. Most accessors check the position first, so an
 * index outside the list reads as empty, 0 or unticked, and writes to it do nothing. Text that
 * matches no item becomes the placeholder, shown while nothing is chosen. With tick boxes on, an
 * event filter on the popup list turns clicks into ticks, which CheckedItems then collects.
 */
#include "shared/controls/bmTxCombo.h"

#include "shared/controls/bmTreeView.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace {
// The key and the number have roles of their own, so neither shows in the list and changing the
// shown text leaves both alone.
constexpr int ComboKeyRole = Qt::UserRole + 1;
constexpr int DataRole = Qt::UserRole + 2;
} // namespace

bmTxCombo::bmTxCombo(QWidget *parent) : QComboBox(parent)
{
    // The combo's own list is already an item model of its own; replacing it
    // would cost as much as making the combo.
    if (!qobject_cast<QStandardItemModel *>(model()))
        setModel(new QStandardItemModel(this));
    setMaxVisibleItems(20);
    // Qt emits activated for a choice the user makes, not for setCurrentIndex, so choosing an item
    // from code raises no Click.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) { emit Click(); });
}

QStandardItemModel *bmTxCombo::model_() const
{
    // The unchecked cast relies on the constructor having made sure that the model is a
    // QStandardItemModel.
    return static_cast<QStandardItemModel *>(model());
}

void bmTxCombo::Clear()
{
    clear();
    setCurrentIndex(-1);
}

int bmTxCombo::AddItem(const QString &text, int pos, bool checked, int image, const QString &key, qint64 itemData)
{
    auto *item = new QStandardItem(text);
    item->setData(key, ComboKeyRole);
    item->setData(itemData, DataRole);
    item->setEditable(false);
    // The picture is looked up once, here, so the image list has to be set before items are added.
    // Numbers below 1 mean no picture.
    if (m_images && image > 0)
        item->setIcon(m_images->Image(image));
    if (m_checkBoxes) {
        item->setCheckable(true);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    // With 3 items, pos 1 inserts at 1, while -1 and 7 both append at 3.
    const int at = (pos < 0 || pos > count()) ? count() : pos;
    // Taken before the insertion, because Qt may choose the first row put into an empty combo. In
    // a filled list the current choice must survive.
    const bool wasEmpty = count() == 0;
    model_()->insertRow(at, item);
    // A list stays without a chosen item until the caller chooses one.
    if (wasEmpty)
        setCurrentIndex(-1);
    return at;
}

void bmTxCombo::RemoveItem(int pos)
{
    if (pos >= 0 && pos < count())
        removeItem(pos);
}

int bmTxCombo::FindItem(const QString &text, int mode) const
{
    const int n = count();
    for (int i = 0; i < n; ++i) {
        switch (mode) {
        case bmSItemText:
            if (ItemText(i).compare(text, Qt::CaseInsensitive) == 0)
                return i;
            break;
        case bmSItemData: {
            bool ok = false;
            const qint64 v = text.trimmed().toLongLong(&ok);
            // Without the ok test, text that is no number would parse as 0 and match items whose
            // number is 0.
            if (ok && ItemData(i) == v)
                return i;
            break;
        }
        default:
            if (List(i).compare(text, Qt::CaseInsensitive) == 0)
                return i;
            break;
        }
    }
    return -1;
}

void bmTxCombo::setListIndex(int pos)
{
    setCurrentIndex(pos >= 0 && pos < count() ? pos : -1);
}

QString bmTxCombo::List(int pos) const
{
    return pos >= 0 && pos < count() ? itemText(pos) : QString();
}

void bmTxCombo::setList(int pos, const QString &text)
{
    if (pos >= 0 && pos < count())
        QComboBox::setItemText(pos, text);
}

QString bmTxCombo::ItemText(int pos) const
{
    return pos >= 0 && pos < count() ? itemData(pos, ComboKeyRole).toString() : QString();
}

void bmTxCombo::setItemKey(int pos, const QString &key)
{
    if (pos >= 0 && pos < count())
        QComboBox::setItemData(pos, key, ComboKeyRole);
}

qint64 bmTxCombo::ItemData(int pos) const
{
    return pos >= 0 && pos < count() ? itemData(pos, DataRole).toLongLong() : 0;
}

void bmTxCombo::setItemData(int pos, qint64 value)
{
    if (pos >= 0 && pos < count())
        QComboBox::setItemData(pos, value, DataRole);
}

QString bmTxCombo::SelItemText() const
{
    return ItemText(currentIndex());
}

QString bmTxCombo::Text() const
{
    if (isEditable())
        return currentText();
    return currentIndex() >= 0 ? currentText() : placeholderText();
}

void bmTxCombo::setText(const QString &text)
{
    if (isEditable()) {
        setEditText(text);
        return;
    }
    // With tick boxes on, even a matching text is shown as a heading and no item is chosen.
    const int at = FindItem(text, bmSText);
    if (at >= 0 && !m_checkBoxes) {
        setCurrentIndex(at);
        return;
    }
    setPlaceholderText(text);
    setCurrentIndex(-1);
}

void bmTxCombo::setCheckBoxes(bool on)
{
    if (m_checkBoxes == on)
        return;
    m_checkBoxes = on;
    for (int i = 0; i < count(); ++i) {
        QStandardItem *item = model_()->item(i);
        // The checkable flag alone does not remove a box: the view draws one while the check state
        // role holds a value, so switching off clears that role too. Switching on starts with
        // nothing ticked.
        item->setCheckable(on);
        if (on)
            item->setCheckState(Qt::Unchecked);
        else
            item->setData(QVariant(), Qt::CheckStateRole);
    }
    // Mouse events of the list arrive at its viewport, not at the combo, so the filter has to sit
    // there.
    if (on)
        view()->viewport()->installEventFilter(this);
    else
        view()->viewport()->removeEventFilter(this);
}

bool bmTxCombo::Checked(int pos) const
{
    if (!m_checkBoxes || pos < 0 || pos >= count())
        return false;
    return model_()->item(pos)->checkState() == Qt::Checked;
}

void bmTxCombo::setChecked(int pos, bool on)
{
    if (m_checkBoxes && pos >= 0 && pos < count())
        model_()->item(pos)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QList<int> bmTxCombo::CheckedItems() const
{
    QList<int> out;
    for (int i = 0; i < count(); ++i)
        if (Checked(i))
            out << i;
    return out;
}

void bmTxCombo::setDisplayEllipsis(bool on)
{
    // The list is made when it first opens, not here: a window holds many
    // combos whose lists are never opened, and making one costs more than
    // the combo.
    m_elide = on ? Qt::ElideRight : Qt::ElideNone;
}

void bmTxCombo::showPopup()
{
    // m_elide stays -1 until setDisplayEllipsis is called, and the view then keeps its own mode.
    if (m_elide >= 0)
        view()->setTextElideMode(Qt::TextElideMode(m_elide));
    QComboBox::showPopup();
}

bool bmTxCombo::eventFilter(QObject *watched, QEvent *event)
{
    // With tick boxes a click ticks the item and leaves the list open.
    if (m_checkBoxes && watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex idx = view()->indexAt(me->position().toPoint());
        if (idx.isValid()) {
            setChecked(idx.row(), !Checked(idx.row()));
            emit Click();
            // Consuming the release keeps it from Qt's own handling, which would choose the item
            // and close the list.
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
