/*
 * Common ground for windows that show database rows in a grid: columns with lookup lists, a busy
 * state, questions about unsaved edits, saving, deleting, printing and closing. The listwin
 * functions carry out the steps; ListWindow applies them to its own grid, its SavedRows binding
 * and its reload function. A save takes the changed rows from the binding, writes them through
 * gridsave and tells the binding after success, while a db::DbError becomes a message and a false
 * result. Row order is tracked apart from cell edits: KeepOrder takes a snapshot of a code column
 * and OrderMoved compares the grid with it, so the snapshot has to be renewed once a new order is
 * stored.
 */
#include "shared/ListWindow.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/StaleRefusal.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/MessageBox.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/frmSapxepGrid.h"
#include "shared/grid/modGrid.h"
#include "shared/modMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace listwin {

// Codes and names run in parallel: item k shows names[k] and carries codes[k] as its key, so there
// must be at least as many names as codes. The list starts hidden with nothing selected, and the
// parent owns it.
bmTxCombo *LookupCombo(QWidget *parent, int entry, const listcols::LookupItems &items)
{
    auto *combo = new bmTxCombo(parent);
    combo->setObjectName(QStringLiteral("cboFKs%1").arg(entry));
    combo->setDisplayEllipsis(true);
    combo->hide();
    for (int k = 0; k < items.codes.size(); ++k)
        combo->AddItem(items.names.at(k), -1, false, -1, items.codes.at(k));
    combo->setListIndex(-1);
    return combo;
}

namespace {
// The columns added; lookup(col, entry) gives a lookup column its list.
void addSetColumns(bmSheet *grid, const QVector<listcols::ListColumn> &columns, const std::function<void(int col, int entry)> &lookup)
{
    for (const listcols::ListColumn &c : columns) {
        const int col = grid->AddColumn(c.key, c.caption, c.align, c.width, c.width != 0, c.kind);
        // The column set's width is the user's.
        if (c.width > 0)
            grid->setColWidth(col, c.width);
        // Entries count from 1; a column with entry 0 gets no list.
        if (c.lookup > 0)
            lookup(col, c.lookup);
    }
}
} // namespace

// Lists are built late: the grid gets a maker for each lookup column, and the first call that
// needs an entry creates its list. Columns with the same entry share that one list. The makers
// hold lookups and combos by reference, so both must live as long as the grid may call them, and
// combos must already have its full size, since nothing here enlarges it.
void AddSetColumns(bmSheet *grid, const QVector<listcols::ListColumn> &columns, QWidget *parent, const listcols::Lookups &lookups,
                   QVector<bmTxCombo *> &combos)
{
    addSetColumns(grid, columns, [&](int col, int entry) {
        grid->setColComboMaker(col, [parent, &lookups, &combos, entry]() -> bmTxCombo * {
            if (entry < 1 || entry > combos.size())
                return nullptr;
            // The slot is one less than the entry, while lookups is asked with the entry itself:
            // entry 3 is kept in combos[2] and filled from lookups.at(3).
            if (!combos[entry - 1])
                combos[entry - 1] = LookupCombo(parent, entry, lookups.at(entry));
            return combos[entry - 1];
        });
    });
}

QToolButton *ToolButton(QWidget *parent, const QString &name, const QString &tip, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setText(text);
    b->setAutoRaise(true);
    return b;
}

// Returns whether showing the notice painted, which SetBusy uses to decide if it must process
// events itself; going idle returns false.
bool ShowBusyPointer(bool busy)
{
    if (!busy) {
        modMessage::HideWaiting();
        // Override cursors form a stack, one level per setOverrideCursor. Emptying it brings the
        // normal pointer back even after several busy calls in a row.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        return false;
    }
    const bool painted = modMessage::ShowWaiting();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return painted;
}

namespace {

// While a window works, what its user clicks or types into it is dropped
// instead of every control being switched off: switched off and on again,
// the whole window would be painted twice for each action. Windows it
// opens meanwhile (questions, notices) take their input as ever.
class InputHold : public QObject {
public:
    // The window is the parent, so the filter goes with it at the latest. Installed on the
    // application, it sees events before the widgets do; SetBusy finds it again by its object
    // name.
    explicit InputHold(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("qt_inputHold"));
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The listed input events go on to the window test below; the rest, such as painting and
        // timers, pass untouched so that the window can still draw itself.
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Drop:
            break;
        default:
            return false;
        }
        if (!o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        // True drops the event. isAncestorOf does not reach across window borders, so a dialog
        // opened from this window is not counted as part of it and keeps its input.
        return w == m_window || m_window->isAncestorOf(w);
    }

private:
    QWidget *m_window;
};

} // namespace

// Off shows the waiting notice and the hourglass, disables the window's
// command buttons and holds back its user's clicks and keys; its other
// controls keep their look, so nothing else of it is painted again.
void SetBusy(QWidget *window, bool on)
{
    if (!window)
        return;
    // The command buttons show what may be done: they alone change.
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        // Buttons without a name or with a "qt_" name are left alone. Going idle enables all the
        // others, including those disabled before the work began, so a window with rights has to
        // apply them again afterwards.
        const QString n = b->objectName();
        if (!n.isEmpty() && !n.startsWith(QLatin1String("qt_")))
            b->setEnabled(on);
    }
    // The filter's existence is the busy state. It is not counted: a second busy call adds no
    // second filter, and the first idle call ends the hold.
    QObject *hold = window->findChild<QObject *>(QStringLiteral("qt_inputHold"), Qt::FindDirectChildrenOnly);
    if (!on && !hold)
        new InputHold(window);
    else if (on)
        delete hold;
    // Showing the waiting notice lets the window paint: once is enough.
    // Going idle paints nothing here: the event loop the window returns
    // to paints what the work changed, once.
    if (!ShowBusyPointer(!on) && !on)
        QCoreApplication::processEvents();
}

BusyScope::BusyScope(std::function<void(bool)> setBusy) : m_setBusy(std::move(setBusy))
{
    // The function's argument means "on", so false begins the work and the destructor's true ends
    // it.
    m_setBusy(false);
}

BusyScope::~BusyScope()
{
    // Going idle re-reads the rights; a failure there must not hide the
    // error that may be unwinding, nor leave the window disabled.
    try {
        m_setBusy(true);
    } catch (...) {
    }
}

QString TestSaveQuestion()
{
    return QStringLiteral("Bạn muốn lưu dữ liệu hiện tại không?");
}

// True means the caller may go on: nothing was changed, the user declined to save, or the save
// succeeded. Declining does not clear the edits; a caller that must not ask again has to do that
// itself.
bool TestSave(bool daSua, const std::function<bool()> &save, const QString &question)
{
    if (!daSua)
        return true;
    if (!modMessage::MsgYesNo(question))
        return true;
    return save();
}

// As TestSave, with a third answer: Cancel gives false without saving, so the caller stays where
// it is. An answer other than Yes or Cancel goes on without saving.
bool TestSaveOrStay(bool daSua, const std::function<bool()> &save, const QString &question)
{
    if (!daSua)
        return true;
    switch (modMessage::MsgYesNoCancel(question)) {
    case controls::AnsYes:
        return save();
    case controls::AnsCancel:
        return false;
    default:
        return true;
    }
}

// The binding learns of the save after the write succeeded. On failure it is not told, so the rows
// still count as changed and can be saved again. The rows are passed by reference because callers
// read the stored keys from them afterwards.
bool SaveChanges(gridsave::GridRows &binding, const gridsave::Table &table, QVector<gridsave::Row> &rows)
{
    try {
        gridsave::save(table, rows);
    } catch (const db::DbError &e) {
        ShowSaveError(binding, e);
        return false;
    }
    binding.saved(rows);
    return true;
}

void ShowSaveError(bmSheet *grid, const db::DbError &e, bool namesRow)
{
    // A RowFailed error knows its grid row and is shown as critical; other errors are shown as a
    // plain warning with their own text.
    const auto *failed = dynamic_cast<const gridsave::RowFailed *>(&e);
    if (!failed) {
        modMessage::MsgWarning(e.text(), false);
        return;
    }
    // The failing row is made current before the message appears, so the user sees which one is
    // meant. A row number of 0 or less leaves the current row as it is.
    if (grid && failed->gridRow() > 0)
        grid->setRow(failed->gridRow());
    modMessage::MsgCritical(namesRow ? QStringLiteral("Lỗi xảy ra tại hàng %1\r\n%2").arg(failed->gridRow()).arg(e.text())
                                     : QStringLiteral("Lỗi xảy ra: \r\n") + e.text(),
                            false);
}

QString ReloadNowQuestion()
{
    return refusal::reloadOffer();
}

// Returns whether there was anything to tell. The reload follows the notice, and the wording
// depends on whether a reload was given.
bool SayDisplaced(const QStringList &names, const std::function<void()> &reload)
{
    if (names.isEmpty())
        return false;
    modMessage::MsgInfo(refusal::displaced(gridsave::namesText(names), bool(reload)), false);
    if (reload)
        reload();
    return true;
}

void ShowLoadError(const db::DbError &e)
{
    modMessage::MsgCritical(QStringLiteral("Không nạp được danh sách.\r\n") + e.text(), false);
}

// A Schema error is answered by running the load again, up to three attempts in all: failures 1
// and 2 stay silent, and failure 3 is shown. Other errors are shown at once. The load must
// therefore be able to start afresh after stopping halfway.
void LoadWithColumns(const std::function<void()> &load)
{
    constexpr int kTries = 3;
    for (int tried = 1;; ++tried) {
        try {
            load();
            return;
        } catch (const db::DbError &e) {
            if (e.kind() != db::DbError::Kind::Schema || tried == kTries) {
                ShowLoadError(e);
                return;
            }
        }
    }
}

bool ShowSaveError(bmSheet *grid, const db::DbError &e, const std::function<void()> &reload, bool namesRow)
{
    // The offer to reload needs both a Stale error and a reload function. Otherwise the error is
    // just shown, and false tells the caller that nothing was reloaded.
    if (!dynamic_cast<const gridsave::Stale *>(&e) || !reload) {
        ShowSaveError(grid, e, namesRow);
        return false;
    }
    // The refused edits go with the reload: asking to save them would only
    // be refused again.
    return refusal::offer(e.text(), [grid, &reload] {
        if (grid) {
            grid->EndEdit();
            grid->MarkLoaded();
        }
        reload();
    });
}

bool ShowSaveError(const gridsave::GridRows &binding, const db::DbError &e, bool namesRow)
{
    // A copy: the reload may bind the grid again.
    const std::function<void()> reload = binding.reload();
    return ShowSaveError(binding.grid(), e, reload, namesRow);
}

bool SaveChanges(gridsave::GridRows &binding, const gridsave::Table &table)
{
    QVector<gridsave::Row> rows = binding.changed(table.fields);
    return SaveChanges(binding, table, rows);
}

// Erases the loaded rows that are shown, after a question whose %1 receives their number: with 12
// rows, "%1" becomes "12". False covers no rows, a declined question and a failed read or erase.
// The grid's rows are not removed here, so the caller has to bring the grid up to date.
bool DeleteShown(gridsave::GridRows &binding, const gridsave::Table &table, const QString &question,
                 QVector<gridsave::Row> *deleted, const QString &emptyText)
{
    QVector<gridsave::Row> rows;
    try {
        rows = binding.shownLoaded(table.fields);
    } catch (const db::DbError &e) {
        ShowSaveError(binding, e);
        return false;
    }
    if (rows.isEmpty()) {
        modMessage::MsgWarning(emptyText);
        return false;
    }
    if (!modMessage::MsgYesNo(question.arg(rows.size())))
        return false;
    try {
        gridsave::erase(table, rows);
    } catch (const db::DbError &e) {
        ShowSaveError(binding, e);
        return false;
    }
    // Filled after a successful erase; on the other ways out the caller's list stays as it was.
    if (deleted)
        *deleted = rows;
    return true;
}

// The term list mixes school years with their terms, and the length of the key tells them apart:
// "12" is a year and is refused, "121" is a term and passes. A refusal puts the focus on the list.
bool KiemtraHocky(bmTxCombo *cboHocky)
{
    if (!cboHocky)
        return false;
    if (cboHocky->ListIndex() < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn học kỳ."));
    } else if (cboHocky->SelItemText().size() == 3) {
        return true;
    } else {
        modMessage::MsgWarning(QStringLiteral("Cần phải chọn học kỳ."));
        // Clearing the refused year must not run the handlers that answer a change of selection.
        const QSignalBlocker quiet(cboHocky);
        cboHocky->setListIndex(-1);
    }
    cboHocky->setFocus();
    return false;
}

// Here any selected item will do, as the list holds no headings to refuse.
bool KiemtraNamhoc(bmTxCombo *cboNamhoc)
{
    if (!cboNamhoc)
        return false;
    if (cboNamhoc->ListIndex() >= 0)
        return true;
    modMessage::MsgWarning(QStringLiteral("Chưa chọn năm học."));
    cboNamhoc->setFocus();
    return false;
}

namespace {
// Created at its first use, so setGridPrinter may be called at any point of the program's start.
// Until then the function is empty.
GridPrinter &gridPrinter()
{
    static GridPrinter p;
    return p;
}
} // namespace

void setGridPrinter(GridPrinter printer)
{
    gridPrinter() = std::move(printer);
}

// Does nothing while no printer is set. The first title is put in capitals regardless; the second
// just when the subtitle mode asks for it.
void PrintGrid(QWidget *window, bmSheet *grid, const QString &tieude1, const QString &tieude2, Subtitle subtitle)
{
    if (gridPrinter())
        gridPrinter()(grid, window ? window->objectName() : QString(), tieude1.toUpper(),
                      subtitle == Subtitle::UpperCase ? tieude2.toUpper() : tieude2, window);
}

namespace {

// Escape in a list laid over a cell closes it and gives the grid back its focus.
class EscapeCloses : public QObject {
public:
    // Owned by the list it watches, so it needs no clean-up of its own. The grid is merely pointed
    // to and must outlive the list's key presses.
    EscapeCloses(QWidget *target, QWidget *grid) : QObject(target), m_grid(grid) { target->installEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            static_cast<QWidget *>(o)->hide();
            m_grid->setFocus();
            // Handled here, so Escape does not travel on to the list or to a window that would
            // close on it.
            return true;
        }
        return false;
    }

private:
    QWidget *m_grid;
};

} // namespace

} // namespace listwin

ListWindow::ListWindow(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 0, 3, 3);
    layout->setSpacing(2);
    bmBar = new QWidget(this);
    bmBar->setObjectName(QStringLiteral("bmBar"));
    barLayout = new QHBoxLayout(bmBar);
    barLayout->setContentsMargins(0, 2, 0, 2);
    barLayout->setSpacing(2);
    layout->addWidget(bmBar);
    Grid = new bmSheet(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    layout->addWidget(Grid, 1);
    // A refusal of rows changed elsewhere offers the window's own reload.
    SavedRows.setReloadFrom(&reload);
}

// cmdShowHide_Click leaves this grid in the global gGrid. It is cleared to avoid a dangling
// pointer, unless another window has put its own grid there since.
ListWindow::~ListWindow()
{
    if (gGrid == Grid)
        gGrid = nullptr;
}

// Give the button a name: listwin::SetBusy passes over unnamed ones, which would stay enabled
// during work.
QToolButton *ListWindow::addButton(const QString &name, const QString &tip, const QString &text,
                                   const std::function<void()> &handler)
{
    QToolButton *b = listwin::ToolButton(bmBar, name, tip, text);
    barLayout->addWidget(b);
    connect(b, &QToolButton::clicked, this, [handler] { handler(); });
    return b;
}

void ListWindow::connectGrid()
{
    connect(Grid, &bmSheet::HeaderRightClick, this, [this](int col) {
        Busy busy(this);
        MoLocCot(col);
    });
    // The right button makes the cell under the pointer current (the grid does
    // that on its press), then the main window's menu for this kind of list.
    connect(Grid, &bmSheet::MouseUp, this, [this](int button, int, int, int) {
        if (button == 2 && !popupMenu.isEmpty())
            mainhost::ShowPopupMenu(popupMenu);
    });
}

// One list serves all the cells that covers() accepts: BeforeEdit lays it over the cell, and it
// hides when the grid gets the focus back. As a child of the viewport it is placed in the same
// coordinates as the cells.
bmTxCombo *ListWindow::addCellCombo(const QString &name, const std::function<bool(int col)> &covers,
                                     const std::function<void()> &chosen)
{
    auto *combo = new bmTxCombo(Grid->viewport());
    combo->setObjectName(name);
    combo->setDisplayEllipsis(true);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->hide();
    new listwin::EscapeCloses(combo, Grid);
    connect(Grid, &bmSheet::BeforeEdit, this, [this, combo, covers](int row, int col, bool *) {
        if (covers(col))
            modGrid::ShowCellEditor(Grid, row, col, combo, 1, 0, 0);
    });
    connect(Grid, &bmSheet::GotFocus, combo, &QWidget::hide);
    connect(combo, &bmTxCombo::Click, this, [chosen] { chosen(); });
    return combo;
}

void ListWindow::SetBusy(bool on)
{
    listwin::SetBusy(this, on);
    // Needed after the call above, which has just enabled the named buttons without regard to
    // rights.
    if (on)
        SetRight();
}

// Tells of cell edits; a changed row order is reported by OrderMoved.
bool ListWindow::DaSua() const
{
    return Grid && Grid->HasChanges();
}

bool ListWindow::SaveRows(const gridsave::Table &table)
{
    QVector<gridsave::Row> rows = SavedRows.changed(table.fields);
    return SaveRows(table, rows);
}

// Without an order from OrderOfRows this is a plain save. With one, rows and order are handed to
// gridsave together, and the people displaced by it are kept for SayDisplaced.
bool ListWindow::SaveRows(const gridsave::Table &table, QVector<gridsave::Row> &rows)
{
    // Emptied first, so that a failed save leaves no names from an earlier one to be announced.
    m_displaced.clear();
    const std::optional<gridsave::ShownOrder> order = OrderOfRows();
    if (!order) {
        Busy busy(this);
        return listwin::SaveChanges(SavedRows, table, rows);
    }
    const bool moved = OrderMoved();
    // New rows bring new codes into the order column, so the snapshot must be renewed for them
    // even when no row was moved.
    const bool adds = std::any_of(rows.cbegin(), rows.cend(), [](const gridsave::Row &r) { return r.added; });
    QVector<gridsave::Row> placed;
    try {
        // Ends with the try block: the window is idle again before the handler shows its message.
        Busy busy(this);
        placed = gridsave::saveWithOrder(table, rows, *order, moved);
    } catch (const db::DbError &e) {
        listwin::ShowSaveError(SavedRows, e);
        return false;
    }
    SavedRows.saved(rows);
    if (moved || adds)
        KeepOrder(m_orderCol);
    m_displaced = gridsave::displaced(placed);
    return true;
}

// Lists the rows where both name columns are filled, top to bottom. A column number of 0 means the
// grid lacks that column, and the list is then empty. Pass the rows just saved as written, so that
// their stored keys and persons replace what the grid and the binding still hold.
QVector<gridsave::Listed> ListWindow::ListedRows(int codeCol, int holotCol, int tenCol, const std::function<QString(int)> &name,
                                                 const QVector<gridsave::Row> *written) const
{
    QHash<int, QString> keyOf;
    QHash<int, persons::Identity> personOf;
    if (written)
        for (const gridsave::Row &w : *written) {
            keyOf.insert(w.gridRow, w.key.value(0));
            personOf.insert(w.gridRow, w.person);
        }
    QVector<gridsave::Listed> list;
    if (codeCol == 0 || holotCol == 0 || tenCol == 0)
        return list;
    for (int r = 1; r <= Grid->Rows(); ++r) {
        if (Grid->CellText(r, holotCol).trimmed().isEmpty() || Grid->CellText(r, tenCol).trimmed().isEmpty())
            continue;
        // A row neither loaded nor just written is not stored yet and has no place in the list.
        if (written && !Grid->RowLoaded(r) && !keyOf.contains(r))
            continue;
        // Who the row is as loaded, or as the save just stored him.
        const QString code = keyOf.value(r, Grid->CellText(r, codeCol));
        list.append({code, name(r), personOf.contains(r) ? personOf.value(r) : SavedRows.personOf({code})});
    }
    return list;
}

bool ListWindow::SayDisplaced()
{
    // Taken out and emptied in one step before the notice and reload, so the same names are not
    // told twice.
    const QStringList names = std::exchange(m_displaced, {});
    return listwin::SayDisplaced(names, reload);
}

// Saves the changed rows, or with only > 0 just that grid row, leaving the other edits pending.
// After success, saved() receives for each row the code the grid showed and the code stored, which
// may differ.
bool ListWindow::SaveCodedRows(const gridsave::Table &table, int only, int codeCol,
                               const std::function<void(const QString &, const QString &)> &saved)
{
    QVector<gridsave::Row> rows = SavedRows.changed(table.fields);
    if (only > 0)
        rows.removeIf([only](const gridsave::Row &r) { return r.gridRow != only; });
    // Read before the save, while the grid still shows the proposed codes. Entry i belongs to
    // rows[i], so the rows must keep their sequence through the save.
    QStringList proposed;
    for (const gridsave::Row &r : std::as_const(rows))
        proposed << Grid->CellText(r.gridRow, codeCol);
    if (!SaveRows(table, rows))
        return false;
    for (int i = 0; i < rows.size(); ++i)
        saved(proposed.at(i), rows.at(i).key.value(0));
    return true;
}

bool ListWindow::TestSave()
{
    const bool edits = DaSua();
    const bool moved = OrderMoved();
    // Edits are saved before the order, and a failed Save() stops SaveOrder() from running. Each
    // is called just when it has something to store.
    return listwin::TestSave(edits || moved, [this, edits, moved] { return (!edits || Save()) && (!moved || SaveOrder()); });
}

bool ListWindow::AskSave()
{
    // TestSave's question and saves, with Hủy bỏ to stay.
    const bool edits = DaSua();
    const bool moved = OrderMoved();
    return listwin::TestSaveOrStay(edits || moved, [this, edits, moved] { return (!edits || Save()) && (!moved || SaveOrder()); });
}

// Takes the present order as the unmoved one. Column 0 switches tracking off: the snapshot is
// empty and OrderMoved gives false.
void ListWindow::KeepOrder(int col)
{
    m_orderCol = col;
    m_keptOrder = orderCodes();
}

bool ListWindow::OrderMoved() const
{
    return m_orderCol > 0 && gridsave::orderMoved(m_keptOrder, orderCodes());
}

// The order map is both input and result: after success it takes the value written for each row,
// and the snapshot is renewed. A failure leaves both unchanged.
bool ListWindow::SaveListedOrder(const gridsave::Table &table, const QVector<gridsave::Listed> &list, QHash<QString, QString> &order)
{
    QVector<gridsave::Row> rows = gridsave::orderRows(list, order, true);
    m_displaced.clear();
    try {
        Busy busy(this);
        gridsave::save(table, rows);
    } catch (const db::DbError &e) {
        listwin::ShowSaveError(Grid, e, reload);
        return false;
    }
    for (const gridsave::Row &row : std::as_const(rows))
        order.insert(row.id(), row.values.value(0));
    KeepOrder(m_orderCol);
    m_displaced = gridsave::displaced(rows);
    return true;
}

// The codes from top to bottom; empty when tracking is off or the grid does not have that many
// columns.
QStringList ListWindow::orderCodes() const
{
    QStringList codes;
    if (m_orderCol > 0 && Grid && m_orderCol <= Grid->Cols())
        for (int r = 1; r <= Grid->Rows(); ++r)
            codes << Grid->CellText(r, m_orderCol);
    return codes;
}

bool ListWindow::AskToSave()
{
    if (!asksBeforeClosing)
        return true;
    // The window closes next: edits left behind with "No" are not asked about again.
    const bool go = TestSave();
    if (go) {
        // With the edits marked as loaded and the snapshot renewed, DaSua and OrderMoved both give
        // false, so closeEvent finds nothing to ask about.
        Grid->MarkLoaded();
        KeepOrder(m_orderCol);
    }
    return go;
}

void ListWindow::DropFilters()
{
    modGrid::XoaFilterGrid(Grid, modGrid::WindowKey(this));
}

// The grid is cleared once, before the loop, so LoadData must add its class's rows to those
// already there.
void ListWindow::LoadAll()
{
    Grid->ClearRows();
    DropFilters();
    for (const QString &maL : std::as_const(DSLop))
        LoadData(maL);
}

void ListWindow::MoLocCot(int col)
{
    modGrid::MoLocCot(this, Grid, col);
}

void ListWindow::cmdFilter_Click()
{
    Busy busy(this);
    MoLocCot(Grid->Col());
}

void ListWindow::cmdSX_Click()
{
    frmSapxepGrid::ShowFor(Grid, this);
}

void ListWindow::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = windowTitle();
    tieude2.clear();
}

void ListWindow::cmdPrint_Click()
{
    QString t1, t2;
    PrintTitles(t1, t2);
    listwin::PrintGrid(this, Grid, t1, t2, subtitle);
}

// Refuses an empty grid with a warning, a check that cmdPrint_Click does not make.
void ListWindow::cmdPrintRows_Click()
{
    if (Grid->Cols() == 0 || Grid->Rows() == 0) {
        modMessage::MsgWarning(QStringLiteral("Không có dữ liệu để in."));
        return;
    }
    cmdPrint_Click();
}

void ListWindow::cmdExcel_Click()
{
    modGrid::ExportGridExcel(Grid);
}

void ListWindow::cmdPaste_Click()
{
    BeforePaste();
    modGrid::PasteGridClipboard(Grid, this, pasteAddsRows);
    AfterPaste();
}

void ListWindow::cmdRefresh_Click()
{
    if (reload)
        reload();
}

void ListWindow::cmdShowHide_Click()
{
    // The dialog is created by name and takes no argument, so the grid is set in the global
    // beforehand.
    gGrid = Grid;
    if (auto *dlg = qobject_cast<QDialog *>(forms::create(QStringLiteral("frmShowColumn")))) {
        // setParent without flags would turn the dialog into an embedded child widget; passing
        // them with Qt::Dialog keeps it a window of its own.
        dlg->setParent(this, dlg->windowFlags() | Qt::Dialog);
        dlg->exec();
    }
}

void ListWindow::closeEvent(QCloseEvent *event)
{
    // A save refused or failed keeps the window open with its edits.
    if (asksBeforeClosing && !TestSave()) {
        event->ignore();
        return;
    }
    // Cleared after the question is settled: done earlier, there would be no edits left to save,
    // and a refused close would leave an empty grid.
    Grid->ClearRows(true);
    QWidget::closeEvent(event);
}
