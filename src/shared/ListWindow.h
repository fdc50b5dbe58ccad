#pragma once
// The routines every list window carries: busy state, rights, the question
// before unsaved edits are lost, the term and school-year checks, the reload
// of a class list, the column filter, sort, print, export and paste buttons,
// the right-click menu and the change flag. A window derives from ListWindow
// and fills in its columns, loads, rights and save; windows that are no
// single-grid list (the record form) use the free routines.
#include "shared/Bilingual.h"
#include "shared/ListColumns.h"
#include "shared/WindowManagement.h"
#include "shared/grid/GridOrder.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class bmSheet;
class bmTxCombo;
class QHBoxLayout;
class QToolButton;

namespace listwin {

// A flat button of a window's button bar: object name, tip and short text.
QToolButton *ToolButton(QWidget *parent, const QString &name, const QString &tip, const QString &text);

// The hidden combo a grid's lookup column edits with: the items' names,
// each with its code, named cboFKs<entry>.
bmTxCombo *LookupCombo(QWidget *parent, int entry, const listcols::LookupItems &items);

// A list's column set added to its grid after the row number: each column at
// the user's width; a lookup column's combo (combos by entry, a child of
// parent) made from its lookup's items the first time a cell of it is edited.
void AddSetColumns(bmSheet *grid, const QVector<listcols::ListColumn> &columns, QWidget *parent, const listcols::Lookups &lookups,
                   QVector<bmTxCombo *> &combos);

// The waiting notice and the hourglass while busy; both gone when idle.
// True when events ran (the notice was shown anew).
bool ShowBusyPointer(bool busy);
// The busy switch of a window: off shows the waiting notice, the hourglass and
// disables every control but grids and frames; on undoes that. Events run once
// either way. The caller re-applies its rights after going idle.
void SetBusy(QWidget *window, bool on);

// Busy from construction until destruction: the window goes idle again
// however the action ends (return or exception). setBusy(false) makes busy,
// setBusy(true) idle, as the windows' own SetBusy.
class BusyScope {
public:
    explicit BusyScope(std::function<void(bool)> setBusy);
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    std::function<void(bool)> m_setBusy;
};

QString TestSaveQuestion(); // "Bạn muốn lưu dữ liệu hiện tại không?"
// Asks before unsaved edits are lost. True when the caller may go on: nothing
// unsaved, the answer No, or a save that succeeded. A save that was refused
// or failed returns false, so the caller keeps the window and its edits.
bool TestSave(bool daSua, const std::function<bool()> &save, const QString &question = TestSaveQuestion());
// The same question with Hủy bỏ as well, before a tree click replaces a
// list: Có saves, Không drops the edits, Hủy bỏ (Esc) keeps the window and
// its edits and answers false.
bool TestSaveOrStay(bool daSua, const std::function<bool()> &save, const QString &question = TestSaveQuestion());

// Writes the rows through the table (gridsave::save) and makes what is
// stored their baseline; a refusal or failure is shown (the binding's
// ShowSaveError, which offers the reload) and the edits stay unless the user
// reloads: false then. Every window that saves a grid goes through here.
bool SaveChanges(gridsave::GridRows &binding, const gridsave::Table &table, QVector<gridsave::Row> &rows);
bool SaveChanges(gridsave::GridRows &binding, const gridsave::Table &table);
// A grid's Delete: the rows shown that the load listed (a filter's hidden
// rows never), through table.remove in one transaction (gridsave::erase),
// once question (%1: how many rows) is answered Yes. Nothing to delete is
// said so (emptyText). A refusal or failure is shown and nothing is deleted.
// True when the rows were deleted; *deleted then holds them.
bool DeleteShown(gridsave::GridRows &binding, const gridsave::Table &table, const QString &question,
                 QVector<gridsave::Row> *deleted = nullptr,
                 const QString &emptyText = QStringLiteral("Không có dòng nào để xóa."));
// Shows why a grid save failed: a refusal as it is worded; a row whose write
// failed becomes the current row and its error reads "Lỗi xảy ra: ..." or,
// with namesRow, "Lỗi xảy ra tại hàng N ...".
void ShowSaveError(bmSheet *grid, const db::DbError &e, bool namesRow = false);
// The same for the binding's grid, except that a refusal of rows changed
// elsewhere (gridsave::Stale), when the binding can reload, is the shared
// refusal (refusal::offer): "Nạp lại" drops the grid's edits, with no
// question about saving them, and reloads; Esc keeps them. True when it reloaded.
bool ShowSaveError(const gridsave::GridRows &binding, const db::DbError &e, bool namesRow = false);
// The same for a grid the window loads by itself (no binding): reload loads it again.
bool ShowSaveError(bmSheet *grid, const db::DbError &e, const std::function<void()> &reload, bool namesRow = false);
// The line after that refusal that offers the reload (refusal::reloadOffer).
QString ReloadNowQuestion();
// After a save with the list's order (gridsave::saveWithOrder): rows stored
// at a place other than shown (gridsave::displaced) are said
// (refusal::displaced) and the list is loaded again to show the stored
// order. False, nothing said, when there are none.
bool SayDisplaced(const QStringList &names, const std::function<void()> &reload);
// A list's load that failed, said in the window in the program's words; the
// list keeps what it got so far and the window stays usable.
void ShowLoadError(const db::DbError &e);
// Runs the load of a list whose columns are the database's at each load
// (it reads its column set first): when the structure changes under it, a
// column dropped elsewhere between the read of the set and of the rows, it
// runs again, so the column gone is simply not shown. Any other failure, or
// one that keeps coming, is said (ShowLoadError).
void LoadWithColumns(const std::function<void()> &load);

// A term line (3-character code) must be chosen: "Chưa chọn học kỳ." when
// nothing is, "Cần phải chọn học kỳ." and the choice cleared for a school
// year; the focus goes to the combo when it fails.
bool KiemtraHocky(bmTxCombo *cboHocky);
// A school year must be chosen: "Chưa chọn năm học.".
bool KiemtraNamhoc(bmTxCombo *cboNamhoc);

// The language of the generic print of a grid: a window's print titles are
// worded in it, whatever report printed before.
inline constexpr ReportLanguage kGridPrintLanguage = ReportLanguage::Vietnamese;

// How the generic print proposes a window's second title line: upper-cased
// as most windows ask, or as the window wrote it.
enum class Subtitle { UpperCase, AsTyped };
// The generic print of a grid with the window's two title lines; the first is
// always upper-cased.
void PrintGrid(QWidget *window, bmSheet *grid, const QString &tieude1, const QString &tieude2,
               Subtitle subtitle = Subtitle::UpperCase);
// The report engine lends PrintGrid its print options window at start: the
// grid, the window's name, the titles as proposed and the parent window.
using GridPrinter = std::function<bool(bmSheet *grid, const QString &formName, const QString &tieude1,
                                       const QString &tieude2, QWidget *parent)>;
void setGridPrinter(GridPrinter printer);

} // namespace listwin

class ListWindow : public QWidget, public modHethong::HoldsEdits {
    Q_OBJECT
public:
    explicit ListWindow(QWidget *parent = nullptr);
    ~ListWindow() override;

    // The window's name in the activity log and the print settings (its object name).
    QString formName() const { return objectName(); }

    bmSheet *Grid = nullptr;
    // The classes chosen when the window opened (LoadDSLop of gDSLop), in name order.
    QStringList DSLop;
    // Term and school-year choosers of windows that have them.
    bmTxCombo *cboHocky = nullptr;
    bmTxCombo *cboNamhoc = nullptr;

    // ----- what a window fills in -----
    virtual void SetupGrid() {}
    // Appends the rows of one class (windows over a class list).
    virtual void LoadData(const QString &maL) {}
    virtual void SetRight() {}
    // The window's save; false when refused or failed (the edits stay).
    virtual bool Save() { return true; }

    // ----- the family -----
    // False: busy (waiting notice, controls off); true: idle, rights applied again.
    virtual void SetBusy(bool on);
    // RAII busy state of this window (SetRight re-applied when it ends).
    class Busy : public listwin::BusyScope {
    public:
        explicit Busy(ListWindow *w) : BusyScope([w](bool on) { w->SetBusy(on); }) {}
    };
    // Unsaved edits: cells of the grid's saved columns changed since the load,
    // typed, pasted or filled in code (bmSheet::HasChanges).
    bool DaSua() const;
    // The grid's saved fields (bound once the columns exist) and their save:
    // the rows changed since the load go through the table; a refusal or
    // failure is shown and the edits stay. False then.
    gridsave::GridRows SavedRows;
    bool SaveRows(const gridsave::Table &table);
    bool SaveRows(const gridsave::Table &table, QVector<gridsave::Row> &rows);
    // The save of a list whose rows carry a code made in the window (column
    // codeCol): the changed rows, or grid row `only` alone when above 0. A code
    // another workstation took meanwhile is replaced while writing; `saved`
    // hears each written row's proposed code and the code it was stored under.
    bool SaveCodedRows(const gridsave::Table &table, int only, int codeCol,
                       const std::function<void(const QString &proposed, const QString &stored)> &saved);
    // Unsaved edits or an unsaved move of rows: the question, then Save and SaveOrder.
    bool TestSave();
    // Before the main window's tree replaces the list: TestSave, with Hủy
    // bỏ to stay on the list and its edits.
    Q_INVOKABLE bool AskSave();
    // Before the program ends: TestSave when the window asks on closing.
    bool AskToSave() override;
    bool KiemtraHocky() { return listwin::KiemtraHocky(cboHocky); }
    bool KiemtraNamhoc() { return listwin::KiemtraNamhoc(cboNamhoc); }
    // Empties the rows, drops the window's column filters and loads every class of DSLop.
    void LoadAll();
    // Drops the window's saved column filters (the grid is reloaded unfiltered).
    void DropFilters();
    void MoLocCot(int col);

    void cmdFilter_Click();
    void cmdSX_Click();
    void cmdPrint_Click();
    // The print of windows that refuse an empty list: "Không có dữ liệu để in."
    // when the grid has no column or no row.
    void cmdPrintRows_Click();
    void cmdExcel_Click();
    void cmdPaste_Click();
    void cmdRefresh_Click();
    // The column and row chooser (frmShowColumn) over the grid.
    void cmdShowHide_Click();

protected:
    // Builds the button bar and the grid; windows add their buttons to bmBar.
    QToolButton *addButton(const QString &name, const QString &tip, const QString &text,
                           const std::function<void()> &handler);
    // Grid events of the family: change flag, filter by header, right-click menu.
    void connectGrid();
    // A list laid over a cell while it is edited, for the columns `covers`
    // accepts: it opens with the item of the cell's code chosen, Escape closes
    // it without a change, the grid taking the focus hides it, and choosing
    // an item calls `chosen` (the grid's current cell is the one edited).
    bmTxCombo *addCellCombo(const QString &name, const std::function<bool(int col)> &covers,
                            const std::function<void()> &chosen);
    // Lines of text printed over the generic print.
    virtual void PrintTitles(QString &tieude1, QString &tieude2) const;
    // How the print proposes the second of them.
    listwin::Subtitle subtitle = listwin::Subtitle::UpperCase;
    // The window's own steps before a paste (edit mode) and after it (completing the rows).
    virtual void BeforePaste() {}
    virtual void AfterPaste() {}
    // The popup menu of the main window shown on a right click ("" for none).
    QString popupMenu;
    // Lines of a paste beyond the last row append rows.
    bool pasteAddsRows = false;
    // Closing asks before unsaved edits are lost (windows that keep no edits across loads do not).
    bool asksBeforeClosing = true;
    // Runs the load again (the refresh button).
    std::function<void()> reload;
    // A list whose rows the user may reorder keeps the codes of column col
    // in their order at each load and after each order save (0: no order to
    // keep), so that a move not yet saved counts as an unsaved change, which
    // SaveOrder saves.
    void KeepOrder(int col);
    virtual bool OrderMoved() const;
    virtual bool SaveOrder() { return true; }
    // Such a list's order save: every listed row, in its order now, through
    // the table (gridsave::orderRows), checked against order as the list
    // read it; a refusal is shown with the reload. Then order holds what is
    // stored and the rows' order is kept. False when refused or failed.
    bool SaveListedOrder(const gridsave::Table &table, const QVector<gridsave::Listed> &list, QHash<QString, QString> &order);
    // A list whose order is saved with its rows gives it here: a save that
    // adds rows (or follows a move) then stores every listed row at the
    // place shown, in the same transaction (gridsave::saveWithOrder). None:
    // the rows alone.
    virtual std::optional<gridsave::ShownOrder> OrderOfRows() { return std::nullopt; }
    // After a save: says the rows its order stored at places other than
    // shown and reloads (listwin::SayDisplaced); false when there were none.
    bool SayDisplaced();
    // The rows of a person list's order: those with both names, in the
    // grid's order, each code from codeCol, named by name and with the
    // person the list loaded (SavedRows' persons). After a save
    // (written: the rows it stored, an added one under its code) only the
    // rows stored: one not stored yet takes its place when it is saved.
    QVector<gridsave::Listed> ListedRows(int codeCol, int holotCol, int tenCol, const std::function<QString(int row)> &name,
                                         const QVector<gridsave::Row> *written = nullptr) const;

    void closeEvent(QCloseEvent *event) override;

    QWidget *bmBar = nullptr;
    QHBoxLayout *barLayout = nullptr;

private:
    QStringList orderCodes() const;
    QStringList m_displaced; // of the last save with its order
    int m_orderCol = 0;
    QStringList m_keptOrder;
};
