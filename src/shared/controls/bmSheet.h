#pragma once
#include <QColor>
#include <QIcon>
#include <QTableView>
#include <functional>
#include <vector>

class SheetModel;
class bmTxCombo;

// The spreadsheet grid of the list windows. Rows and columns count from 1
// (0 = none). Every cell has a shown text, a hidden data text (usually a code),
// an item number, a style number and colours. Every row has a shown flag
// (RowSelected), which filters clear to hide rows; it is separate from the
// rows the user highlights (SelectedRows).
//
// Column kinds (ColDataType): 0 text, 1 number, 2 date (typed in); 5 lookup
// (shows a name, keeps the code in the cell data); 6 tick box ("1"/"0");
// 8 fixed text, 9 fixed number, 10 fixed date, 11 fixed tick box (filled by
// the program). Kinds 0, 1, 2, 5 and 6 can be edited while Editable is on.
class bmSheet : public QTableView {
    Q_OBJECT
public:
    enum Kind {
        KindText = 0,
        KindNumber = 1,
        KindDate = 2,
        KindLookup = 5,
        KindCheck = 6,
        KindFixedText = 8,
        KindFixedNumber = 9,
        KindFixedDate = 10,
        KindFixedCheck = 11
    };
    // Alignment as the text-drawing flags the column definitions carry.
    enum Alignment { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };

    explicit bmSheet(QWidget *parent = nullptr);
    ~bmSheet() override;

    // A column caption as its heading shows it in a width: each line that is
    // too wide keeps its start and ends with "…"; the tooltip shows it whole.
    static QString ElidedCaption(const QString &caption, const QFontMetrics &metrics, int width);

    // Columns. A width of 0 creates the column hidden. Returns its number.
    int AddColumn(const QString &key, const QString &caption, int alignment = AlignLeft, int width = 80,
                  bool visible = true, int kind = KindText, const QColor &back = QColor(),
                  const QString &tag = QString(), const QString &format = QString());
    int Cols() const;
    // Removes every row; with columnsToo every column as well.
    void ClearRows(bool columnsToo = false);
    QString ColKey(int col) const;
    void setColKey(int col, const QString &key);
    // Column of a key (letter case ignored); 0 when none.
    int ColIndex(const QString &key) const;
    QString ColCaption(int col) const;
    void setColCaption(int col, const QString &caption);
    void RefreshHeader();
    bool ColVisible(int col) const;
    void setColVisible(int col, bool on);
    // Width in pixels; 0 for a column out of sight. Setting 0 hides the column.
    int ColWidth(int col) const;
    void setColWidth(int col, int width);
    // Pixels the column's heading needs to show each line of its caption
    // whole, in the heading's font and margins.
    int CaptionWidth(int col) const;
    // A shown column narrower than that grows to it.
    void WidenToCaption(int col);
    int ColDataType(int col) const;
    void setColDataType(int col, int kind);
    QString ColTag(int col) const;
    void setColTag(int col, const QString &tag);
    QColor ColBackColor(int col) const;
    void setColBackColor(int col, const QColor &color);
    // Display format of a number column ("0.00", "#,##0"), used by setCellNumber.
    QString ColFormat(int col) const;
    void setColFormat(int col, const QString &format);
    // Heading orientation code of the column (6 = turned by 90 degrees), which
    // the generic grid print reproduces.
    int ColHeadOrientation(int col) const;
    void setColHeadOrientation(int col, int orientation);
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    // In-cell editor of a lookup column: a list whose shown texts and keys the
    // cell takes (text and cell data). Without one, editing a lookup cell only
    // raises BeforeEdit, for an editor laid over the grid by the window.
    void setColCombo(int col, bmTxCombo *combo);
    // The column's list made by make the first time it is asked for (a cell
    // of it edited): a list window opens without building lists never used.
    void setColComboMaker(int col, std::function<bmTxCombo *()> make);
    bmTxCombo *ColCombo(int col) const;

    // Rows.
    int Rows() const;
    // A larger count appends empty rows, a smaller one drops the last rows.
    void setRows(int rows);
    int AddRow();
    void InsertRow(int before);
    void RemoveRow(int row);
    // Exchanges every attribute of two rows from column fromCol on, and their shown flags.
    void SwapRows(int row1, int row2, int fromCol = 1);
    // Puts the rows in a new order in one step: row k takes what row order[k-1]
    // held (order lists every row once), from column fromCol on, with its
    // shown flag. Returns false, changing nothing, when order is not that.
    bool PermuteRows(const QVector<int> &order, int fromCol = 1);
    bool RowSelected(int row) const;
    void setRowSelected(int row, bool shown);
    int ShownRows() const;
    // Rows the user has highlighted, in grid order.
    QList<int> SelectedRows() const;
    void setRowBackColor(int row, const QColor &color);
    // A picture in column 1 of rows that have one.
    bool RowIconMode() const;
    void setRowIconMode(bool on);
    void setRowIcon(const QIcon &icon);
    bool RowHasIcon(int row) const;
    void setRowHasIcon(int row, bool on);

    // Cells.
    QString CellText(int row, int col) const;
    void setCellText(int row, int col, const QString &text);
    // Sets the texts of a whole column at once, texts[0] in row 1: the fast
    // way to fill a long list. Extra texts are dropped, missing ones empty.
    void setColumnTexts(int col, std::vector<QString> texts);
    QString CellValue(int row, int col) const { return CellText(row, col); }
    QString CellData(int row, int col) const;
    void setCellData(int row, int col, const QString &data);
    // The leading number of the text ("," group separators ignored); 0 when none.
    double CellNumber(int row, int col) const;
    void setCellNumber(int row, int col, double value);
    qint64 CellItemData(int row, int col) const;
    void setCellItemData(int row, int col, qint64 value);
    int CellStyle(int row, int col) const;
    void setCellStyle(int row, int col, int style);
    QColor CellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor &color);
    QColor CellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor &color);
    void SetCell(int row, int col, const QString &text);
    void SetCell(int row, int col, const QString &text, const QString &data);
    void SetCellColors(int row, int col, const QColor &back, const QColor &fore = QColor());
    // A locked cell cannot be changed by the user (typing, ticking, pasting)
    // even in an editable column; the lock moves with its row.
    bool CellLocked(int row, int col) const;
    void setCellLocked(int row, int col, bool on = true);
    // True when the user may change the cell now: the grid is editable, the
    // column is shown and of an editable kind, and the cell is not locked.
    bool CellEditable(int row, int col) const;
    // The cell's rectangle in the grid's own pixel coordinates; empty when not in view.
    QRect CellRect(int row, int col) const;

    // Changes since the load, what a grid save writes and the window's
    // unsaved flag (shared/grid/GridSave.h). A saved column holds a stored
    // value. MarkLoaded makes what every row holds its baseline; a cell of a
    // saved column set afterwards, typed, pasted or filled in code, is a
    // change until it holds its baseline again or the row is marked loaded.
    bool ColSaved(int col) const;
    void setColSaved(int col, bool on = true);
    void MarkLoaded();
    void MarkRowLoaded(int row);
    // The row was there at the load (or has been saved since).
    bool RowLoaded(int row) const;
    QString LoadedText(int row, int col) const;
    QString LoadedData(int row, int col) const;
    bool CellChangedSinceLoad(int row, int col) const;
    // A saved cell of the row changed.
    bool RowChangedSinceLoad(int row) const;
    bool HasChanges() const;

    // Current cell.
    int Row() const;
    void setRow(int row);
    int Col() const;
    void setCol(int col);
    void setCurrentCell(int row, int col);
    bool CellSelected(int row, int col) const { return Row() == row && Col() == col; }
    void setCellSelected(int row, int col, bool on = true);

    // Editing.
    bool Editable() const;
    void setEditable(bool on);
    void EndEdit();
    // True while an editor of the grid is open on a cell.
    bool IsEditing() const { return state() == EditingState; }
    // Where the cursor goes after an entry: 0 along the row, 1 down the column.
    int MoveDirection() const { return m_moveDirection; }
    void setMoveDirection(int direction) { m_moveDirection = direction; }
    int MoveCell() const { return m_moveDirection; }
    void setMoveCell(int direction) { m_moveDirection = direction; }

    // False suspends drawing and change notices during bulk changes.
    bool Redraw() const { return m_redraw; }
    void setRedraw(bool on);
    // Suspends them while it lives and puts them back as found: a run of
    // added columns resets the grid (and measures its shown headings) once,
    // not once per column.
    class Held {
    public:
        explicit Held(bmSheet *grid) : m_grid(grid), m_was(grid->Redraw()) { grid->setRedraw(false); }
        ~Held() { m_grid->setRedraw(m_was); }
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;

    private:
        bmSheet *m_grid;
        bool m_was;
    };

    // The highlighted block, or every shown row and column, as tab-separated lines.
    QString ClipboardText() const;
    void CopyToClipboard();
    void CopyClipboard() { CopyToClipboard(); }

signals:
    // A cell's editing is about to start; set *cancel to refuse it.
    void BeforeEdit(int row, int col, bool *cancel);
    // An editor (built in or laid over the grid) is to close.
    void EditorClose();
    // The user changed a cell.
    void CellChanged(int row, int col);
    void CellValueChanged(int row, int col);
    // A cell's editing has ended.
    void CellEdited(int row, int col);
    void RowChange(int row);
    void Click(int row, int col);
    void DblClick(int row, int col);
    void HeaderClick(int col);
    void HeaderRightClick(int col);
    // button: 1 left, 2 right, 4 middle; shift: 1 Shift, 2 Ctrl, 4 Alt.
    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void GotFocus();

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool validCell(int row, int col) const;
    QModelIndex indexOf(int row, int col) const;
    void applyColumns();
    void moveAfterEntry();
    void closeExternalEditor();
    void rememberCurrent();
    void restoreCurrent();

    SheetModel *m_model;
    bool m_redraw = true;
    int m_moveDirection = 1;
    bool m_externalEdit = false;
    int m_editRow = 0;
    int m_editCol = 0;
    int m_savedRow = 0;
    int m_savedCol = 0;
    bool m_restoring = false;
};
