/*
 * Stores a grid column by column and shows a view the rows whose shown flag is set. Public row
 * arguments are grid rows; the Qt overrides get view rows and translate them through a map that
 * ensureMap rebuilds when it is stale. A column's text vector and the per-row flag vectors have
 * one entry per grid row, while an attribute vector is either empty or that same length, so each
 * change of the row set must treat them alike. Edits arrive through setData or setFromEditor,
 * which report to userChanged, and the baseline taken by markLoaded is what hasChanges compares
 * with. Between beginBulk and endBulk changes stay silent.
 */
#include "shared/controls/SheetModel.h"

#include <algorithm>

namespace {
// Both kinds draw a tick box, but isEditableKind accepts 6 and not 11, so a box of kind 11 can't
// be ticked by the user.
bool isCheckKind(int kind)
{
    return kind == 6 || kind == 11;
}

// 0 in a colour vector is "not set".
QColor colorAt(const std::vector<QRgb> &v, int r)
{
    // The empty test must come first: a column without colours has no entry to index.
    if (v.empty() || v[size_t(r)] == 0)
        return {};
    return QColor::fromRgba(v[size_t(r)]);
}
} // namespace

SheetModel::SheetModel(QObject *parent) : QAbstractTableModel(parent) {}

int SheetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    ensureMap();
    return int(m_visible.size());
}

int SheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cols.size());
}

// Rebuilds both directions in one pass. Shown flags 1, 0, 1 give m_visible = {0, 2} and m_viewOf =
// {0, -1, 1}. It runs from const readers, hence the mutable fields.
void SheetModel::ensureMap() const
{
    if (!m_mapDirty)
        return;
    m_visible.clear();
    m_viewOf.assign(m_shown.size(), -1);
    for (int r = 0; r < rows(); ++r) {
        if (m_shown[size_t(r)]) {
            m_viewOf[size_t(r)] = int(m_visible.size());
            m_visible.push_back(r);
        }
    }
    m_mapDirty = false;
}

int SheetModel::viewRow(int r) const
{
    if (r < 0 || r >= rows())
        return -1;
    ensureMap();
    return m_viewOf[size_t(r)];
}

int SheetModel::gridRow(int v) const
{
    ensureMap();
    return v >= 0 && v < int(m_visible.size()) ? m_visible[size_t(v)] : -1;
}

bool SheetModel::isEditableKind(int c) const
{
    const int k = m_cols[size_t(c)].kind;
    return k == 0 || k == 1 || k == 2 || k == 5 || k == 6;
}

QVariant SheetModel::data(const QModelIndex &index, int role) const
{
    const int r = gridRow(index.row());
    const int c = index.column();
    if (r < 0 || c < 0 || c >= cols())
        return {};
    const SheetColumn &col = m_cols[size_t(c)];
    switch (role) {
    case Qt::DisplayRole:
        // A tick cell returns no display text, otherwise the view would draw its "1" or "0" beside
        // the box.
        return isCheckKind(col.kind) ? QVariant() : QVariant(col.text[size_t(r)]);
    case Qt::EditRole:
        return col.text[size_t(r)];
    case Qt::CheckStateRole:
        if (!isCheckKind(col.kind))
            return {};
        // Text that isn't a number converts to 0 and reads as unticked; "-1" is ticked like "1".
        return col.text[size_t(r)].trimmed().toDouble() != 0 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        // Only the low two bits count: 0 and 3 align left, 1 centres, 2 aligns right.
        const int h = col.align & 3;
        const Qt::Alignment a = h == 1 ? Qt::AlignHCenter : h == 2 ? Qt::AlignRight : Qt::AlignLeft;
        return int(a | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole: {
        // A cell's own colour wins over the colour of its column.
        const QColor b = back(r, c);
        if (b.isValid())
            return b;
        return col.back.isValid() ? QVariant(col.back) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor f = fore(r, c);
        return f.isValid() ? QVariant(f) : QVariant();
    }
    case Qt::DecorationRole:
        if (c == 0 && iconMode && hasIcon(r))
            return rowIcon;
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags SheetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int kind = m_cols[size_t(index.column())].kind;
    if (editable && isEditableKind(index.column()) && !locked(gridRow(index.row()), index.column())) {
        // A tick cell gets the checkable flag instead of the editable one, so no text editor opens
        // on it.
        if (kind == 6)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

// Writes what it is given without asking about locks or `editable`; flags() is what keeps a view
// out of such cells. An unchanged text counts as success but does not reach userChanged.
bool SheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int r = gridRow(index.row());
    const int c = index.column();
    if (r < 0 || c < 0 || c >= cols())
        return false;
    QString t;
    if (role == Qt::CheckStateRole)
        t = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    else if (role == Qt::EditRole)
        t = value.toString();
    else
        return false;
    if (t == text(r, c))
        return true;
    // The text is stored before the callback runs, so userChanged reads the new value.
    setText(r, c, t);
    if (userChanged)
        userChanged(r, c);
    return true;
}

void SheetModel::setFromEditor(int r, int c, const QString &t, const QString &d, bool withData)
{
    // Without withData the cell's data is neither compared nor touched.
    const bool differs = t != text(r, c) || (withData && d != cellData(r, c));
    if (!differs)
        return;
    setText(r, c, t);
    if (withData)
        setCellData(r, c, d);
    // Called once, after both parts are in place, so the callback doesn't see a new text with old
    // data.
    if (userChanged)
        userChanged(r, c);
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= cols())
        return QAbstractTableModel::headerData(section, orientation, role);
    // The whole caption as the tip of a header too narrow to show it.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_cols[size_t(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

// Bulk mode does not nest: a second call is ignored, and the first endBulk ends it.
void SheetModel::beginBulk()
{
    if (m_bulk)
        return;
    m_bulk = true;
    beginResetModel();
}

void SheetModel::endBulk()
{
    if (!m_bulk)
        return;
    m_bulk = false;
    // Must precede endResetModel, because views ask for the row count while handling the reset.
    m_mapDirty = true;
    endResetModel();
}

// Emits nothing itself; the caller brackets it with the reset or row signals.
void SheetModel::structure()
{
    // Outside bulk mode every change of the row set is announced as a reset.
    m_mapDirty = true;
}

void SheetModel::changed(int r, int c)
{
    if (m_bulk)
        return;
    // A hidden row has no view row, so there is no index to announce.
    const int v = viewRow(r);
    if (v < 0)
        return;
    const QModelIndex i = index(v, c);
    emit dataChanged(i, i);
}

int SheetModel::addColumn(SheetColumn col)
{
    const bool reset = !m_bulk;
    if (reset)
        beginResetModel();
    // Existing rows get empty cells at once, and attributes carried in by the argument are
    // dropped, since their length might not fit the rows.
    col.text.assign(m_shown.size(), QString());
    col.forEachAttribute([](auto &v) { v.clear(); });
    m_cols.push_back(std::move(col));
    if (reset)
        endResetModel();
    // Returns the new column count, not the index: the third column gives 3 and is reached as
    // column 2.
    return int(m_cols.size());
}

void SheetModel::clearRows()
{
    const bool reset = !m_bulk;
    if (reset)
        beginResetModel();
    for (SheetColumn &col : m_cols) {
        col.text.clear();
        col.forEachAttribute([](auto &v) { v.clear(); });
    }
    m_shown.clear();
    m_icon.clear();
    m_loaded.clear();
    m_touched = true;
    structure();
    if (reset)
        endResetModel();
}

void SheetModel::clearAll()
{
    const bool reset = !m_bulk;
    if (reset)
        beginResetModel();
    m_cols.clear();
    m_shown.clear();
    m_icon.clear();
    m_loaded.clear();
    m_touched = true;
    structure();
    if (reset)
        endResetModel();
}

void SheetModel::setRowCount(int n)
{
    n = std::max(n, 0);
    if (n == rows())
        return;
    const bool reset = !m_bulk;
    if (reset)
        beginResetModel();
    for (SheetColumn &col : m_cols) {
        col.text.resize(size_t(n));
        col.forEachAttribute([n](auto &v) {
            // An empty vector means "attribute unused"; resizing it would allocate a value for
            // every row.
            if (!v.empty())
                v.resize(size_t(n));
        });
    }
    // New rows start shown, without icon and without baseline.
    m_shown.resize(size_t(n), 1);
    m_icon.resize(size_t(n), 0);
    m_loaded.resize(size_t(n), 0);
    m_touched = true;
    structure();
    if (reset)
        endResetModel();
}

int SheetModel::appendRow()
{
    const int r = rows();
    if (m_bulk) {
        setRowCount(r + 1);
        return r;
    }
    // The map is extended by hand below, so it has to be current first. With five rows, one
    // hidden, the new grid row is 5 and its view row 4.
    ensureMap();
    const int v = int(m_visible.size());
    // Announcing one inserted row instead of a reset lets views keep their selection and scroll
    // position.
    beginInsertRows(QModelIndex(), v, v);
    for (SheetColumn &col : m_cols) {
        col.text.emplace_back();
        col.forEachAttribute([](auto &vec) {
            if (!vec.empty())
                vec.emplace_back();
        });
    }
    m_shown.push_back(1);
    m_icon.push_back(0);
    m_loaded.push_back(0);
    m_touched = true;
    m_viewOf.push_back(v);
    m_visible.push_back(r);
    endInsertRows();
    return r;
}

void SheetModel::insertRow(int at)
{
    // Out-of-range positions are pulled in, so rows() or more appends and a negative value inserts
    // at the top.
    at = std::clamp(at, 0, rows());
    const bool reset = !m_bulk;
    if (reset)
        beginResetModel();
    const auto insertAt = [at](auto &v) {
        if (!v.empty())
            v.insert(v.begin() + at, typename std::decay_t<decltype(v)>::value_type());
    };
    for (SheetColumn &col : m_cols) {
        col.text.insert(col.text.begin() + at, QString());
        col.forEachAttribute(insertAt);
    }
    m_shown.insert(m_shown.begin() + at, 1);
    m_icon.insert(m_icon.begin() + at, 0);
    m_loaded.insert(m_loaded.begin() + at, 0);
    m_touched = true;
    structure();
    if (reset)
        endResetModel();
}

void SheetModel::removeRow(int r)
{
    if (r < 0 || r >= rows())
        return;
    // Stays -1 for a hidden row, which goes without a signal because no view shows it.
    const int v = m_bulk ? -1 : viewRow(r);
    if (v >= 0)
        beginRemoveRows(QModelIndex(), v, v);
    const auto eraseAt = [r](auto &vec) {
        if (!vec.empty())
            vec.erase(vec.begin() + r);
    };
    for (SheetColumn &col : m_cols) {
        eraseAt(col.text);
        col.forEachAttribute(eraseAt);
    }
    eraseAt(m_shown);
    eraseAt(m_icon);
    eraseAt(m_loaded);
    structure();
    if (v >= 0)
        endRemoveRows();
}

void SheetModel::swapRows(int a, int b, int fromCol)
{
    if (a == b || a < 0 || b < 0 || a >= rows() || b >= rows())
        return;
    // With equal flags the view map stays valid, so repainting two rows is enough; otherwise the
    // set of visible grid rows changes and needs a reset.
    const bool sameShown = m_shown[size_t(a)] == m_shown[size_t(b)];
    const bool reset = !m_bulk && !sameShown;
    if (reset)
        beginResetModel();
    const auto swapIn = [a, b](auto &v) {
        if (!v.empty())
            std::swap(v[size_t(a)], v[size_t(b)]);
    };
    for (int c = std::max(fromCol, 0); c < cols(); ++c) {
        SheetColumn &col = m_cols[size_t(c)];
        // Text, baseline and loaded flag move together, so a moved cell does not count as changed
        // just for having moved.
        swapIn(col.text);
        col.forEachAttribute(swapIn);
    }
    swapIn(m_shown);
    swapIn(m_icon);
    swapIn(m_loaded);
    if (reset) {
        structure();
        endResetModel();
    } else if (!m_bulk && m_shown[size_t(a)]) {
        const int va = viewRow(a), vb = viewRow(b);
        emit dataChanged(index(va, 0), index(va, cols() - 1));
        emit dataChanged(index(vb, 0), index(vb, cols() - 1));
    }
}

void SheetModel::permuteRows(const std::vector<int> &order, int fromCol)
{
    if (int(order.size()) != rows())
        return;
    const bool reset = !m_bulk;
    if (reset)
        beginResetModel();
    const auto permute = [&order](auto &v) {
        if (v.empty())
            return;
        // Reads come from a copy because writing in place would destroy values still needed. Order
        // {2, 0, 1} turns A, B, C into C, A, B. Values are moved out, so an index listed twice
        // would find its source already emptied.
        auto old = v;
        for (size_t k = 0; k < order.size(); ++k)
            v[k] = std::move(old[size_t(order[k])]);
    };
    for (int c = std::max(fromCol, 0); c < cols(); ++c) {
        SheetColumn &col = m_cols[size_t(c)];
        permute(col.text);
        col.forEachAttribute(permute);
    }
    permute(m_shown);
    permute(m_icon);
    permute(m_loaded);
    structure();
    if (reset)
        endResetModel();
}

bool SheetModel::locked(int r, int c) const
{
    const auto &v = m_cols[size_t(c)].locked;
    // A negative row, as gridRow returns for an unknown view row, counts as not locked.
    return !v.empty() && r >= 0 && v[size_t(r)] != 0;
}

void SheetModel::setLocked(int r, int c, bool on)
{
    auto &v = m_cols[size_t(c)].locked;
    if (v.empty() && !on)
        return;
    ensure<char>(v, rows(), 0);
    v[size_t(r)] = on ? 1 : 0;
}

void SheetModel::setText(int r, int c, const QString &t)
{
    // The same text again is no change: the cell is not painted again.
    QString &text = m_cols[size_t(c)].text[size_t(r)];
    // Null and empty strings compare equal in Qt, so the null state is checked separately to let
    // one replace the other.
    if (text == t && text.isNull() == t.isNull())
        return;
    text = t;
    m_touched = true;
    changed(r, c);
}

void SheetModel::setColumnTexts(int c, std::vector<QString> &&texts)
{
    // Texts must have exactly one entry per row, or later row access would run past the end.
    texts.resize(size_t(rows()));
    m_cols[size_t(c)].text = std::move(texts);
    m_touched = true;
    if (m_bulk)
        return;
    const int shown = rowCount();
    if (shown > 0)
        emit dataChanged(index(0, c), index(shown - 1, c));
}

QString SheetModel::cellData(int r, int c) const
{
    const auto &v = m_cols[size_t(c)].data;
    return v.empty() ? QString() : v[size_t(r)];
}

void SheetModel::setCellData(int r, int c, const QString &d)
{
    auto &v = m_cols[size_t(c)].data;
    // Clearing a cell in a column that has no data yet must not allocate the vector.
    if (v.empty() && d.isEmpty())
        return;
    ensure(v, rows(), QString());
    v[size_t(r)] = d;
    m_touched = true;
}

qint64 SheetModel::itemData(int r, int c) const
{
    const auto &v = m_cols[size_t(c)].itemData;
    return v.empty() ? 0 : v[size_t(r)];
}

// Item data has no baseline, so setting it does not mark the sheet as touched.
void SheetModel::setItemData(int r, int c, qint64 value)
{
    auto &v = m_cols[size_t(c)].itemData;
    if (v.empty() && value == 0)
        return;
    ensure<qint64>(v, rows(), 0);
    v[size_t(r)] = value;
}

int SheetModel::style(int r, int c) const
{
    const auto &v = m_cols[size_t(c)].style;
    return v.empty() ? 0 : v[size_t(r)];
}

void SheetModel::setStyle(int r, int c, int value)
{
    auto &v = m_cols[size_t(c)].style;
    if (v.empty() && value == 0)
        return;
    ensure(v, rows(), 0);
    v[size_t(r)] = value;
}

QColor SheetModel::back(int r, int c) const
{
    return colorAt(m_cols[size_t(c)].back_, r);
}

void SheetModel::setColor(std::vector<QRgb> &v, int r, int c, const QColor &color)
{
    if (v.empty() && !color.isValid())
        return;
    ensure<QRgb>(v, rows(), 0);
    // Forcing full opacity keeps a set colour apart from 0, "not set": transparent black,
    // 0x00000000, is stored as 0xFF000000.
    v[size_t(r)] = color.isValid() ? (color.rgba() | 0xFF000000u) : 0;
    changed(r, c);
}

void SheetModel::setBack(int r, int c, const QColor &color)
{
    setColor(m_cols[size_t(c)].back_, r, c, color);
}

QColor SheetModel::fore(int r, int c) const
{
    return colorAt(m_cols[size_t(c)].fore_, r);
}

void SheetModel::setFore(int r, int c, const QColor &color)
{
    setColor(m_cols[size_t(c)].fore_, r, c, color);
}

void SheetModel::markLoaded()
{
    // Only the saved columns keep a baseline; the copies share the texts.
    for (SheetColumn &col : m_cols) {
        if (col.saved) {
            col.baseText = col.text;
            col.baseData = col.data;
        } else {
            col.baseText.clear();
            col.baseData.clear();
        }
    }
    m_loaded.assign(m_shown.size(), 1);
    // From here hasChanges answers false without scanning until something sets the flag again.
    m_touched = false;
}

// Renews the baseline of one row, for instance after it alone was stored. m_touched stays as it
// is, since other rows may still differ.
void SheetModel::markRowLoaded(int r)
{
    for (SheetColumn &col : m_cols) {
        if (!col.saved)
            continue;
        ensure(col.baseText, rows(), QString());
        col.baseText[size_t(r)] = col.text[size_t(r)];
        // Either side in use needs an update: if the data vector is unused but a baseline exists,
        // the old baseline value must become empty.
        if (!col.data.empty() || !col.baseData.empty()) {
            ensure(col.baseData, rows(), QString());
            col.baseData[size_t(r)] = col.data.empty() ? QString() : col.data[size_t(r)];
        }
    }
    m_loaded[size_t(r)] = 1;
}

QString SheetModel::loadedText(int r, int c) const
{
    const auto &v = m_cols[size_t(c)].baseText;
    // A row without a baseline reads as empty, so in an appended row any non-empty text or data
    // counts as a change.
    return v.empty() || !rowLoaded(r) ? QString() : v[size_t(r)];
}

QString SheetModel::loadedData(int r, int c) const
{
    const auto &v = m_cols[size_t(c)].baseData;
    return v.empty() || !rowLoaded(r) ? QString() : v[size_t(r)];
}

bool SheetModel::cellChanged(int r, int c) const
{
    return text(r, c) != loadedText(r, c) || cellData(r, c) != loadedData(r, c);
}

bool SheetModel::rowChanged(int r) const
{
    for (int c = 0; c < cols(); ++c)
        if (m_cols[size_t(c)].saved && cellChanged(r, c))
            return true;
    return false;
}

// The flag only rules changes out; when it is set, cells are compared until a row differs. A value
// altered and then put back therefore gives false.
bool SheetModel::hasChanges() const
{
    if (!m_touched)
        return false;
    for (int r = 0; r < rows(); ++r)
        if (rowChanged(r))
            return true;
    return false;
}

void SheetModel::setShown(int r, bool on)
{
    if ((m_shown[size_t(r)] != 0) == on)
        return;
    // Each call outside bulk mode resets the whole model, so hiding many rows belongs between
    // beginBulk and endBulk.
    const bool reset = !m_bulk;
    if (reset)
        beginResetModel();
    m_shown[size_t(r)] = on ? 1 : 0;
    structure();
    if (reset)
        endResetModel();
}

void SheetModel::setHasIcon(int r, bool on)
{
    m_icon[size_t(r)] = on ? 1 : 0;
    // Column 0 is where data() hands out the icon, so that cell is repainted.
    changed(r, 0);
}

void SheetModel::refreshHeader()
{
    if (!m_bulk && cols() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, cols() - 1);
}
