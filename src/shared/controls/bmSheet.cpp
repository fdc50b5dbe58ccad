/*
 * Shows a SheetModel in a table view behind an interface that counts rows and columns from 1,
 * while the model counts from 0. Grid rows and view rows are separate counts, so an index from the
 * view goes through gridRow before it reaches the cell store. Between setRedraw(false) and
 * setRedraw(true), indexOf gives no index and the current cell lives in m_savedRow and m_savedCol.
 * Editing starts in edit(), which asks through BeforeEdit, then opens a delegate editor or leaves
 * the cell to the window when a lookup column has no list.
 */
#include "shared/controls/bmSheet.h"

#include "shared/controls/SheetModel.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/Value.h"
#include "shared/grid/CellText.h"
#include "shared/modDocso.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <functional>

namespace {

// The column headings: a caption wider than its section shows its start and
// an ellipsis on each of its lines (the styles centre and cut it at both
// ends otherwise); the model gives the whole caption as the tooltip.
class SheetHeader : public QHeaderView {
public:
    explicit SheetHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    // Fills the option as QHeaderView would, shortens the text to the room the style leaves for
    // the label, and then lets the style draw the whole heading.
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        initStyleOptionForIndex(&opt, logicalIndex);
        opt.rect = rect;
        // Asked after the option is filled, because sort arrows, margins and the like can take
        // room from the label.
        const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
        opt.text = bmSheet::ElidedCaption(opt.text, opt.fontMetrics, label.width());
        const QPointF origin = painter->brushOrigin();
        // Patterned or textured brushes are laid out from the section's corner; the old origin
        // goes back afterwards because the painter is shared with the other sections.
        painter->setBrushOrigin(opt.rect.topLeft());
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->setBrushOrigin(origin);
    }
};

// Editors of the cells: a line edit for typed kinds, the column's list for
// lookup columns that have one.
class SheetDelegate : public QStyledItemDelegate {
public:
    // The sheet is also the delegate's QObject parent; the delegate deletes neither pointer.
    SheetDelegate(bmSheet *sheet, SheetModel *model) : QStyledItemDelegate(sheet), m_sheet(sheet), m_model(model) {}

    // The style lays a cell's text out three times (its size, its elision,
    // its drawing); a plain one-line cell that fits is laid out once here and
    // drawn as the style draws it. Anything else (a check, an icon, an elided or
    // wrapped text, the focused cell) goes to the style.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Work is done on a copy, since the fallbacks below pass the untouched option to the base
        // class, which fills in its own.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        constexpr auto others = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
        // These tests come before any layout work, so a cell that the style must draw costs
        // nothing extra here.
        if (!(opt.features & QStyleOptionViewItem::HasDisplay) || (opt.features & others) || (opt.state & (QStyle::State_Editing | QStyle::State_HasFocus))
            || opt.text.contains(QLatin1Char('\n')) || opt.text.contains(QChar::LineSeparator)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget *widget = opt.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        // Matches the horizontal text margin that Qt's common style uses for item text, so fast
        // and style-drawn cells line up.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        QTextOption textOption;
        // Manual wrapping breaks only at line separators, so a long text stays one line and is
        // caught by the width test below instead of being folded.
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        QTextLayout layout(opt.text, opt.font);
        layout.setTextOption(textOption);

        // The text's rectangle as the style gives it without a check or icon:
        // it does not depend on the text.
        QStyleOptionViewItem frame = opt;
        // The frame copy serves twice: for the text rectangle here and for drawing the cell's
        // background without its text further down.
        frame.text.clear();
        frame.features &= ~QStyleOptionViewItem::HasDisplay;
        // With a margin of 3, a text area 100 pixels wide leaves 94 for the line.
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &frame, widget).adjusted(margin, 0, -margin, 0);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // No first line means there is nothing to lay out, so the style draws the cell.
        if (!line.isValid()) {
            layout.endLayout();
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
        // Asking for a second line is the test for a single-line text: an invalid answer means the
        // first line took everything.
        const bool oneLine = !layout.createLine().isValid();
        layout.endLayout();
        if (!oneLine || line.naturalTextWidth() > textRect.width()) {
            QStyledItemDelegate::paint(painter, option, index); // elided by the style
            return;
        }
        // Only the top of this rectangle is used. The horizontal alignment is already done inside
        // the layout, whose line is as wide as textRect, so drawing starts at textRect.x().
        const QRect placed = QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment, layout.boundingRect().size().toSize(), textRect);

        painter->save();
        painter->setClipRect(opt.rect);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &frame, painter, widget);
        // Disabled wins over inactive: the window's active state matters only for an enabled cell.
        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        layout.draw(painter, QPointF(textRect.x(), placed.top()));
        painter->restore();
    }

    // For a lookup column with a list, builds a new combo filled from the column's own, so the
    // column's combo is never moved into the cell. Other columns get the standard editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const SheetColumn &col = m_model->column(index.column());
        // The index counts columns from 0 and ColCombo from 1, hence the + 1.
        const bmTxCombo *src = col.kind == bmSheet::KindLookup ? m_sheet->ColCombo(index.column() + 1) : nullptr;
        if (src) {
            auto *ed = new bmTxCombo(parent);
            for (int i = 0; i < src->ListCount(); ++i)
                ed->AddItem(src->List(i), -1, false, -1, src->ItemText(i), src->ItemData(i));
            // Picking an entry finishes the edit at once: the value is committed first, then the
            // editor is closed. The SubmitModelCache hint is what makes bmSheet::closeEditor move
            // on to the next cell.
            connect(ed, &bmTxCombo::Click, this, [this, ed] {
                // createEditor is const but the delegate's signals are not, so the cast is needed
                // to emit them.
                auto *self = const_cast<SheetDelegate *>(this);
                emit self->commitData(ed);
                emit self->closeEditor(ed, QAbstractItemDelegate::SubmitModelCache);
            });
            return ed;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    // Selects the combo entry whose ItemText matches the cell's data. setModelData stores that
    // same ItemText as the data, so a picked entry is found again at the next edit.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *ed = qobject_cast<bmTxCombo *>(editor)) {
            // The index holds a view row; cellData wants a grid row.
            const int r = m_model->gridRow(index.row());
            ed->setListIndex(ed->FindItem(m_model->cellData(r, index.column()), bmTxCombo::bmSItemText));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *ed = qobject_cast<bmTxCombo *>(editor)) {
            // A negative index means no entry is chosen, and the cell then keeps its text and
            // data.
            const int i = ed->ListIndex();
            if (i >= 0)
                m_model->setFromEditor(m_model->gridRow(index.row()), index.column(), ed->List(i), ed->ItemText(i),
                                       true);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    bmSheet *m_sheet;
    SheetModel *m_model;
};

// The width a section needs to show the caption uncut: its widest line plus what the style keeps
// around the label. If the style leaves 992 of the 1000 trial pixels, the surround is 8, and a
// widest line of 60 gives 68.
int captionWidthIn(const QHeaderView *header, const QString &caption)
{
    QStyleOptionHeader opt;
    opt.initFrom(header);
    // The trial size only has to be roomy; its width cancels out in the subtraction below.
    opt.rect = QRect(0, 0, 1000, 30);
    opt.text = caption;
    // What the style keeps around the label, as the painted heading has it.
    const int around = opt.rect.width() - header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header).width();
    int widest = 0;
    for (const QString &line : opt.text.split(QLatin1Char('\n')))
        widest = std::max(widest, opt.fontMetrics.horizontalAdvance(line));
    return widest + around;
}

// The width a column is given: at least its caption's, unless the width is
// one set for it (the user's, stored), the column is hidden or its heading
// is turned.
int fittedWidth(const QHeaderView *header, const SheetColumn &c)
{
    // These columns keep their width untouched. Otherwise the result can only grow: a width of 50
    // with a caption needing 68 becomes 68, while 90 stays 90.
    if (c.storedWidth || c.width <= 0 || c.headOrientation != 0 || c.caption.isEmpty())
        return c.width;
    return std::max(c.width, captionWidthIn(header, c.caption));
}

// Captions measured in one font may not fit in another: the grid's columns
// are fitted again when its font changes.
class RefitOnFontChange : public QObject {
public:
    // The grid is the parent, so this object lives as long as the grid it watches and needs no
    // other owner.
    RefitOnFontChange(bmSheet *grid, std::function<void()> refit) : QObject(grid), m_refit(std::move(refit))
    {
        grid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::FontChange)
            m_refit();
        // False lets the event go on to the grid, which still has to handle its own font change.
        return false;
    }

private:
    std::function<void()> m_refit;
};

} // namespace

bmSheet::bmSheet(QWidget *parent) : QTableView(parent), m_model(new SheetModel(this))
{
    // The header is replaced before the settings and connections below, which would otherwise be
    // made on the header that gets thrown away.
    setHorizontalHeader(new SheetHeader(this));
    setModel(m_model);
    setItemDelegate(new SheetDelegate(this, m_model));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A header created by hand starts with sections that cannot be clicked, and without this
    // sectionClicked would not be emitted.
    horizontalHeader()->setSectionsClickable(true);
    // Qt views start with edit triggers switched on, so this call gets past the early return in
    // setEditable and really turns them off.
    setEditable(false);
    // Refits by the rule in fittedWidth, so columns grow for a larger font but do not shrink back
    // for a smaller one. A column that is not visible gets its new width in the model only, ready
    // for when it is shown.
    new RefitOnFontChange(this, [this] {
        for (int c = 0; c < m_model->cols(); ++c) {
            SheetColumn &col = m_model->column(c);
            if (const int w = fittedWidth(horizontalHeader(), col); w != col.width) {
                col.width = w;
                if (col.visible)
                    setColumnWidth(c, w);
            }
        }
    });

    // The model reports positions from 0; both signals carry them from 1.
    m_model->userChanged = [this](int r, int c) {
        emit CellChanged(r + 1, c + 1);
        emit CellValueChanged(r + 1, c + 1);
    };
    // A reset makes the view forget its current cell, so the position is saved before the reset
    // and put back after it.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { rememberCurrent(); });
    // Connected after setModel, so the view and header have handled the reset themselves before
    // the columns are applied. Columns come before the current cell, so that it is restored into
    // the final layout.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        restoreCurrent();
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int s) { emit HeaderClick(s + 1); });
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        const int s = horizontalHeader()->logicalIndexAt(p);
        // A point beyond the last section gives -1 and raises no signal.
        if (s >= 0)
            emit HeaderRightClick(s + 1);
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        // The row reported is the grid row, which need not be the row's place on screen.
        emit Click(m_model->gridRow(i.row()) + 1, i.column() + 1);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        emit DblClick(m_model->gridRow(i.row()) + 1, i.column() + 1);
    });
}

bmSheet::~bmSheet() = default;

// Cuts each line by itself, so a two-line heading with one long line loses only the end of that
// line and keeps its line break.
QString bmSheet::ElidedCaption(const QString &caption, const QFontMetrics &metrics, int width)
{
    QStringList lines = caption.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (metrics.horizontalAdvance(line) > width)
            line = metrics.elidedText(line, Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

// The guard used before positions are turned into the model's count from 0: 1 up to and including
// the row and column counts, so 0 is never a cell.
bool bmSheet::validCell(int row, int col) const
{
    return row >= 1 && row <= m_model->rows() && col >= 1 && col <= m_model->cols();
}

// Turns a position counted from 1 into a view index. The result is invalid for a position outside
// the grid, during bulk mode, and for a row that has no place in the view.
QModelIndex bmSheet::indexOf(int row, int col) const
{
    if (!validCell(row, col) || m_model->inBulk())
        return {};
    const int v = m_model->viewRow(row - 1);
    return v < 0 ? QModelIndex() : m_model->index(v, col - 1);
}

// Copies hidden state and width from the model's columns to the header; run after a reset because
// the model, not the header, holds the lasting values.
void bmSheet::applyColumns()
{
    for (int c = 0; c < m_model->cols(); ++c) {
        const SheetColumn &col = m_model->column(c);
        const bool hidden = !col.visible || col.width <= 0;
        setColumnHidden(c, hidden);
        // A zero width is expressed by hiding alone. A column hidden by its visible flag still
        // gets its width, which the header keeps for when it is shown.
        if (col.width > 0)
            setColumnWidth(c, col.width);
    }
}

void bmSheet::rememberCurrent()
{
    const QModelIndex i = currentIndex();
    // Without a current cell the earlier saved position stays, so one set during bulk mode is not
    // lost.
    if (i.isValid()) {
        m_savedRow = m_model->gridRow(i.row()) + 1;
        m_savedCol = i.column() + 1;
    }
}

// Does nothing when the saved position is no longer a cell or its row is not in the view; the view
// is then left without a restored cell.
void bmSheet::restoreCurrent()
{
    if (m_model->inBulk())
        return;
    const QModelIndex i = indexOf(m_savedRow, m_savedCol);
    if (i.isValid()) {
        // Tells currentChanged that the cell is only being put back, so RowChange is not emitted
        // for it.
        m_restoring = true;
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        m_restoring = false;
    }
}

// ----- columns -----

int bmSheet::AddColumn(const QString &key, const QString &caption, int alignment, int width, bool visible, int kind,
                       const QColor &back, const QString &tag, const QString &format)
{
    SheetColumn col;
    col.key = key;
    col.caption = caption;
    col.align = alignment;
    col.width = width;
    // A column added with no width counts as not visible, whatever the caller passed.
    col.visible = visible && width > 0;
    // Runs after the caption and width are set, since it reads both; kind, colours and format play
    // no part in it.
    col.width = fittedWidth(horizontalHeader(), col);
    col.kind = kind;
    col.back = back;
    col.tag = tag;
    col.format = format;
    return m_model->addColumn(std::move(col));
}

int bmSheet::Cols() const
{
    return m_model->cols();
}

void bmSheet::ClearRows(bool columnsToo)
{
    // Cleared without CellEdited or EditorClose, unlike closeExternalEditor, because the edited
    // row is about to go.
    m_externalEdit = false;
    m_savedRow = m_savedCol = 0;
    if (columnsToo)
        m_model->clearAll();
    else
        m_model->clearRows();
}

QString bmSheet::ColKey(int col) const
{
    return col >= 1 && col <= Cols() ? m_model->column(col - 1).key : QString();
}

void bmSheet::setColKey(int col, const QString &key)
{
    if (col >= 1 && col <= Cols())
        m_model->column(col - 1).key = key;
}

// Finds a column by key, ignoring case, and returns its position from 1, or 0 when there is none.
// With duplicate keys the leftmost column wins, and an empty key matches nothing even if columns
// without a key exist.
int bmSheet::ColIndex(const QString &key) const
{
    if (key.isEmpty())
        return 0;
    for (int c = 0; c < Cols(); ++c)
        if (m_model->column(c).key.compare(key, Qt::CaseInsensitive) == 0)
            return c + 1;
    return 0;
}

QString bmSheet::ColCaption(int col) const
{
    return col >= 1 && col <= Cols() ? m_model->column(col - 1).caption : QString();
}

void bmSheet::setColCaption(int col, const QString &caption)
{
    if (col < 1 || col > Cols())
        return;
    SheetColumn &c = m_model->column(col - 1);
    c.caption = caption;
    m_model->refreshHeader();
    // A longer caption can widen the column, but a shorter one leaves the width as it is.
    if (const int w = fittedWidth(horizontalHeader(), c); w != c.width) {
        c.width = w;
        if (c.visible)
            setColumnWidth(col - 1, w);
    }
}

void bmSheet::RefreshHeader()
{
    m_model->refreshHeader();
    horizontalHeader()->viewport()->update();
}

// Both the visible flag and a positive width are needed; either one missing counts as hidden.
bool bmSheet::ColVisible(int col) const
{
    return col >= 1 && col <= Cols() && m_model->column(col - 1).visible && m_model->column(col - 1).width > 0;
}

void bmSheet::setColVisible(int col, bool on)
{
    if (col < 1 || col > Cols())
        return;
    SheetColumn &c = m_model->column(col - 1);
    c.visible = on;
    // A column without a width would stay invisible, so it starts from 80 and may then grow: a
    // caption needing 110 gives 110. Hiding leaves the width alone, so showing the column again
    // brings it back.
    if (on && c.width <= 0)
        c.width = 80;
    if (on)
        c.width = fittedWidth(horizontalHeader(), c);
    setColumnHidden(col - 1, !on);
    if (on)
        setColumnWidth(col - 1, c.width);
}

// A hidden column reports 0 here, although the model may still keep the width it will have when
// shown.
int bmSheet::ColWidth(int col) const
{
    if (!ColVisible(col))
        return 0;
    return m_model->column(col - 1).width;
}

// Width and visibility move together: zero or less hides the column, and a positive width shows
// it.
void bmSheet::setColWidth(int col, int width)
{
    if (col < 1 || col > Cols())
        return;
    SheetColumn &c = m_model->column(col - 1);
    c.width = std::max(width, 0);
    c.visible = width > 0;
    // A width set here (the user's, stored or dragged) is kept as it is: only
    // the widths columns are added with grow to their captions.
    if (width > 0)
        c.storedWidth = true;
    setColumnHidden(col - 1, width <= 0);
    if (width > 0)
        setColumnWidth(col - 1, width);
}

int bmSheet::CaptionWidth(int col) const
{
    if (col < 1 || col > Cols())
        return 0;
    return captionWidthIn(horizontalHeader(), ColCaption(col));
}

// Goes through setColWidth, so the widened width counts as a set one and is not refitted on later
// caption or font changes.
void bmSheet::WidenToCaption(int col)
{
    if (ColVisible(col) && ColWidth(col) < CaptionWidth(col))
        setColWidth(col, CaptionWidth(col));
}

int bmSheet::ColDataType(int col) const
{
    return col >= 1 && col <= Cols() ? m_model->column(col - 1).kind : 0;
}

void bmSheet::setColDataType(int col, int kind)
{
    if (col >= 1 && col <= Cols()) {
        m_model->column(col - 1).kind = kind;
        // Kind can affect how cells look, so the visible ones are painted again.
        viewport()->update();
    }
}

QString bmSheet::ColTag(int col) const
{
    return col >= 1 && col <= Cols() ? m_model->column(col - 1).tag : QString();
}

void bmSheet::setColTag(int col, const QString &tag)
{
    if (col >= 1 && col <= Cols())
        m_model->column(col - 1).tag = tag;
}

QColor bmSheet::ColBackColor(int col) const
{
    return col >= 1 && col <= Cols() ? m_model->column(col - 1).back : QColor();
}

void bmSheet::setColBackColor(int col, const QColor &color)
{
    if (col >= 1 && col <= Cols()) {
        m_model->column(col - 1).back = color;
        viewport()->update();
    }
}

QString bmSheet::ColFormat(int col) const
{
    return col >= 1 && col <= Cols() ? m_model->column(col - 1).format : QString();
}

void bmSheet::setColFormat(int col, const QString &format)
{
    if (col >= 1 && col <= Cols())
        m_model->column(col - 1).format = format;
}

int bmSheet::ColHeadOrientation(int col) const
{
    return col >= 1 && col <= Cols() ? m_model->column(col - 1).headOrientation : 0;
}

void bmSheet::setColHeadOrientation(int col, int orientation)
{
    if (col >= 1 && col <= Cols())
        m_model->column(col - 1).headOrientation = orientation;
}

int bmSheet::ColAlignment(int col) const
{
    return col >= 1 && col <= Cols() ? m_model->column(col - 1).align : 0;
}

void bmSheet::setColAlignment(int col, int alignment)
{
    if (col >= 1 && col <= Cols()) {
        m_model->column(col - 1).align = alignment;
        viewport()->update();
    }
}

// A ready combo and a maker replace each other: setting either one clears the other, so ColCombo
// has a single source to use.
void bmSheet::setColCombo(int col, bmTxCombo *combo)
{
    if (col >= 1 && col <= Cols()) {
        m_model->column(col - 1).combo = combo;
        m_model->column(col - 1).makeCombo = nullptr;
    }
}

void bmSheet::setColComboMaker(int col, std::function<bmTxCombo *()> make)
{
    if (col >= 1 && col <= Cols()) {
        m_model->column(col - 1).combo = nullptr;
        m_model->column(col - 1).makeCombo = std::move(make);
    }
}

// Runs the maker on first need and keeps its result for later calls. A maker that returns null
// leaves the column without a list and is asked again next time.
bmTxCombo *bmSheet::ColCombo(int col) const
{
    if (col < 1 || col > Cols())
        return nullptr;
    SheetColumn &c = m_model->column(col - 1);
    if (!c.combo && c.makeCombo)
        c.combo = c.makeCombo();
    return c.combo.data();
}

// ----- rows -----

int bmSheet::Rows() const
{
    return m_model->rows();
}

void bmSheet::setRows(int rows)
{
    m_model->setRowCount(rows);
}

int bmSheet::AddRow()
{
    // The model returns the new row counted from 0.
    return m_model->appendRow() + 1;
}

void bmSheet::InsertRow(int before)
{
    m_model->insertRow(before - 1);
}

void bmSheet::RemoveRow(int row)
{
    if (row >= 1 && row <= Rows()) {
        // Done before the row goes, so CellEdited still names a row that exists when its handlers
        // run.
        if (m_externalEdit && row == m_editRow)
            closeExternalEditor();
        m_model->removeRow(row - 1);
    }
}

void bmSheet::SwapRows(int row1, int row2, int fromCol)
{
    if (row1 >= 1 && row2 >= 1 && row1 <= Rows() && row2 <= Rows())
        m_model->swapRows(row1 - 1, row2 - 1, fromCol - 1);
}

// Reorders the rows if order is a true permutation of 1 to Rows(), and otherwise returns false
// with nothing changed. For three rows, 3, 1, 2 is accepted and passed on as 2, 0, 1, while 1, 1,
// 3 is refused at the second 1.
bool bmSheet::PermuteRows(const QVector<int> &order, int fromCol)
{
    if (order.size() != Rows())
        return false;
    std::vector<int> rows(size_t(order.size()));
    std::vector<char> seen(size_t(order.size()), 0);
    for (int k = 0; k < order.size(); ++k) {
        const int r = order[k] - 1;
        // In range and without repeats, as many numbers as there are rows must name every row
        // once, so no separate check for missing rows is needed.
        if (r < 0 || r >= Rows() || seen[size_t(r)])
            return false;
        seen[size_t(r)] = 1;
        rows[size_t(k)] = r;
    }
    // The edited cell is remembered by row number, which would mean another row after the move; so
    // the edit ends first, and only once the order is known to be good.
    if (m_externalEdit)
        closeExternalEditor();
    m_model->permuteRows(rows, fromCol - 1);
    return true;
}

bool bmSheet::ColSaved(int col) const
{
    return col >= 1 && col <= Cols() && m_model->column(col - 1).saved;
}

void bmSheet::setColSaved(int col, bool on)
{
    if (col >= 1 && col <= Cols())
        m_model->column(col - 1).saved = on;
}

void bmSheet::MarkLoaded()
{
    m_model->markLoaded();
}

void bmSheet::MarkRowLoaded(int row)
{
    if (row >= 1 && row <= Rows())
        m_model->markRowLoaded(row - 1);
}

bool bmSheet::RowLoaded(int row) const
{
    return row >= 1 && row <= Rows() && m_model->rowLoaded(row - 1);
}

// An invalid position gives an empty string, the same answer as a cell loaded empty.
QString bmSheet::LoadedText(int row, int col) const
{
    return validCell(row, col) ? m_model->loadedText(row - 1, col - 1) : QString();
}

QString bmSheet::LoadedData(int row, int col) const
{
    return validCell(row, col) ? m_model->loadedData(row - 1, col - 1) : QString();
}

bool bmSheet::CellChangedSinceLoad(int row, int col) const
{
    return validCell(row, col) && m_model->cellChanged(row - 1, col - 1);
}

bool bmSheet::RowChangedSinceLoad(int row) const
{
    return row >= 1 && row <= Rows() && m_model->rowChanged(row - 1);
}

bool bmSheet::HasChanges() const
{
    return m_model->hasChanges();
}

// This is the model's shown flag, not the highlighted selection, which SelectedRows reports.
bool bmSheet::RowSelected(int row) const
{
    return row >= 1 && row <= Rows() && m_model->shown(row - 1);
}

void bmSheet::setRowSelected(int row, bool shown)
{
    if (row >= 1 && row <= Rows())
        m_model->setShown(row - 1, shown);
}

int bmSheet::ShownRows() const
{
    int n = 0;
    for (int r = 0; r < m_model->rows(); ++r)
        n += m_model->shown(r) ? 1 : 0;
    return n;
}

// Lists the grid rows that have at least one selected cell, from 1 and ascending. Empty during
// bulk mode.
QList<int> bmSheet::SelectedRows() const
{
    QList<int> rows;
    if (m_model->inBulk())
        return rows;
    for (const QModelIndex &i : selectionModel()->selectedIndexes())
        rows << m_model->gridRow(i.row()) + 1;
    // Several cells of one row give the same number several times. unique drops only neighbours,
    // so the sort must come first: 4, 2, 4 becomes 2, 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Sets the colour on the row's cells one by one, so it replaces colours given to single cells
// before. A row outside the grid is ignored by setCellBackColor.
void bmSheet::setRowBackColor(int row, const QColor &color)
{
    for (int c = 1; c <= Cols(); ++c)
        setCellBackColor(row, c, color);
}

bool bmSheet::RowIconMode() const
{
    return m_model->iconMode;
}

void bmSheet::setRowIconMode(bool on)
{
    m_model->iconMode = on;
    viewport()->update();
}

void bmSheet::setRowIcon(const QIcon &icon)
{
    m_model->rowIcon = icon;
    viewport()->update();
}

bool bmSheet::RowHasIcon(int row) const
{
    return row >= 1 && row <= Rows() && m_model->hasIcon(row - 1);
}

void bmSheet::setRowHasIcon(int row, bool on)
{
    if (row >= 1 && row <= Rows())
        m_model->setHasIcon(row - 1, on);
}

// ----- cells -----

QString bmSheet::CellText(int row, int col) const
{
    return validCell(row, col) ? m_model->text(row - 1, col - 1) : QString();
}

void bmSheet::setCellText(int row, int col, const QString &text)
{
    if (validCell(row, col))
        m_model->setText(row - 1, col - 1, text);
}

void bmSheet::setColumnTexts(int col, std::vector<QString> texts)
{
    if (col >= 1 && col <= Cols())
        m_model->setColumnTexts(col - 1, std::move(texts));
}

QString bmSheet::CellData(int row, int col) const
{
    return validCell(row, col) ? m_model->cellData(row - 1, col - 1) : QString();
}

void bmSheet::setCellData(int row, int col, const QString &data)
{
    if (validCell(row, col))
        m_model->setCellData(row - 1, col - 1, data);
}

// Read from the cell's text, not from its data; a position outside the grid is read as an empty
// text.
double bmSheet::CellNumber(int row, int col) const
{
    return celltext::leadingNumber(CellText(row, col));
}

// The number is stored as text in the column's format, or in the plain number form without one.
// CellNumber reads that text back, so digits the format drops are lost to it too.
void bmSheet::setCellNumber(int row, int col, double value)
{
    const QString format = ColFormat(col);
    setCellText(row, col, format.isEmpty() ? db::numberText(value) : FormatPattern(value, format));
}

qint64 bmSheet::CellItemData(int row, int col) const
{
    return validCell(row, col) ? m_model->itemData(row - 1, col - 1) : 0;
}

void bmSheet::setCellItemData(int row, int col, qint64 value)
{
    if (validCell(row, col))
        m_model->setItemData(row - 1, col - 1, value);
}

int bmSheet::CellStyle(int row, int col) const
{
    return validCell(row, col) ? m_model->style(row - 1, col - 1) : 0;
}

void bmSheet::setCellStyle(int row, int col, int style)
{
    if (validCell(row, col))
        m_model->setStyle(row - 1, col - 1, style);
}

QColor bmSheet::CellBackColor(int row, int col) const
{
    return validCell(row, col) ? m_model->back(row - 1, col - 1) : QColor();
}

void bmSheet::setCellBackColor(int row, int col, const QColor &color)
{
    if (validCell(row, col))
        m_model->setBack(row - 1, col - 1, color);
}

QColor bmSheet::CellForeColor(int row, int col) const
{
    return validCell(row, col) ? m_model->fore(row - 1, col - 1) : QColor();
}

void bmSheet::setCellForeColor(int row, int col, const QColor &color)
{
    if (validCell(row, col))
        m_model->setFore(row - 1, col - 1, color);
}

void bmSheet::SetCell(int row, int col, const QString &text)
{
    setCellText(row, col, text);
}

void bmSheet::SetCell(int row, int col, const QString &text, const QString &data)
{
    if (!validCell(row, col))
        return;
    m_model->setCellData(row - 1, col - 1, data);
    m_model->setText(row - 1, col - 1, text);
}

void bmSheet::SetCellColors(int row, int col, const QColor &back, const QColor &fore)
{
    setCellBackColor(row, col, back);
    setCellForeColor(row, col, fore);
}

bool bmSheet::CellLocked(int row, int col) const
{
    return validCell(row, col) && m_model->locked(row - 1, col - 1);
}

void bmSheet::setCellLocked(int row, int col, bool on)
{
    if (validCell(row, col))
        m_model->setLocked(row - 1, col - 1, on);
}

// The position check comes first because the later terms use col and row without checking them. A
// cell must pass all the tests: sheet editable, column visible, kind editable, cell not locked.
bool bmSheet::CellEditable(int row, int col) const
{
    return validCell(row, col) && Editable() && ColVisible(col) && m_model->isEditableKind(col - 1)
           && !m_model->locked(row - 1, col - 1);
}

QRect bmSheet::CellRect(int row, int col) const
{
    const QModelIndex i = indexOf(row, col);
    if (!i.isValid())
        return {};
    // visualRect counts from the viewport's corner; the shift makes it count from the sheet's own
    // corner. With the viewport 24 pixels down, a cell at 40 is reported at 64.
    return visualRect(i).translated(viewport()->pos());
}

// ----- current cell -----

int bmSheet::Row() const
{
    if (m_model->inBulk())
        return m_savedRow;
    const QModelIndex i = currentIndex();
    return i.isValid() ? m_model->gridRow(i.row()) + 1 : 0;
}

int bmSheet::Col() const
{
    if (m_model->inBulk())
        return m_savedCol;
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}

// Keeps the current column, or takes the first one when there is none.
void bmSheet::setRow(int row)
{
    setCurrentCell(row, Col() > 0 ? Col() : 1);
}

// Outside bulk mode this does nothing without a current row, since Row() is then 0 and names no
// cell.
void bmSheet::setCol(int col)
{
    setCurrentCell(Row(), col);
}

// Makes the cell current, selects it alone and scrolls to it. A position that has no view index is
// ignored.
void bmSheet::setCurrentCell(int row, int col)
{
    // The position is only noted here and is not checked until restoreCurrent looks it up.
    if (m_model->inBulk()) {
        m_savedRow = row;
        m_savedCol = col;
        return;
    }
    const QModelIndex i = indexOf(row, col);
    if (!i.isValid())
        return;
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i);
}

// Switching a cell off is ignored; a selection changes only by choosing another cell.
void bmSheet::setCellSelected(int row, int col, bool on)
{
    if (on)
        setCurrentCell(row, col);
}

void bmSheet::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Leaving the cell is what ends an edit done by the window, so this comes before the
    // m_restoring test and holds for a restored cell too.
    if (m_externalEdit)
        closeExternalEditor();
    if (m_restoring)
        return;
    const int row = current.isValid() ? m_model->gridRow(current.row()) + 1 : 0;
    const int before = previous.isValid() ? m_model->gridRow(previous.row()) + 1 : 0;
    // Moving sideways within a row, or losing the current cell, emits nothing.
    if (row != before && row > 0)
        emit RowChange(row);
}

// ----- editing -----

bool bmSheet::Editable() const
{
    return m_model->editable;
}

void bmSheet::setEditable(bool on)
{
    const EditTriggers triggers = on ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked)
                                     : QAbstractItemView::NoEditTriggers;
    // Asked again after every save: the same answer paints nothing.
    if (m_model->editable == on && editTriggers() == triggers)
        return;
    m_model->editable = on;
    setEditTriggers(triggers);
    viewport()->update();
}

// Runs for every event that might open an editor and asks BeforeEdit only when one is really about
// to open. Otherwise the base class decides alone.
bool bmSheet::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!index.isValid() || state() == EditingState || !(m_model->flags(index) & Qt::ItemIsEditable))
        return QTableView::edit(index, trigger, event);
    // A click on a selected cell only starts the view's delay, and the view later calls edit again
    // with AllEditTriggers. Asking at the click as well would emit BeforeEdit twice for one edit.
    const bool opens = trigger == AllEditTriggers || (trigger != SelectedClicked && (editTriggers() & trigger));
    if (!opens)
        return QTableView::edit(index, trigger, event);
    const int row = m_model->gridRow(index.row()) + 1;
    const int col = index.column() + 1;
    bool cancel = false;
    // A handler refuses by writing to the local flag, so it must be connected directly and run
    // before emit returns.
    emit BeforeEdit(row, col, &cancel);
    if (cancel)
        return false;
    // Kept for the signals at the end of the edit, when the current cell may already be another
    // one.
    m_editRow = row;
    m_editCol = col;
    if (ColDataType(col) == KindLookup && !ColCombo(col)) {
        // The window lays its own list over the cell.
        m_externalEdit = true;
        // The view does not enter its editing state here, so the flag is the sole sign of the open
        // edit. It ends through closeExternalEditor, called when the current cell changes, from
        // EndEdit, or before the edited row is removed or the rows are reordered.
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

// The editor is closed first, then the signals go out, and the move to the next cell comes last,
// so handlers run before that move.
void bmSheet::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    emit CellEdited(m_editRow, m_editCol);
    emit EditorClose();
    // A line edit ended with Enter and a picked combo entry both arrive with this hint; other
    // endings do not use moveAfterEntry.
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        moveAfterEntry();
}

void bmSheet::closeExternalEditor()
{
    if (!m_externalEdit)
        return;
    // Cleared before the signals: a handler that changes the current cell comes back here through
    // currentChanged and must find nothing left to close.
    m_externalEdit = false;
    emit CellEdited(m_editRow, m_editCol);
    emit EditorClose();
}

// Ends whichever kind of edit is open, keeping what was entered, and returns the focus to the
// sheet.
void bmSheet::EndEdit()
{
    if (state() == EditingState) {
        // Open editors are children of the viewport: commit and close them.
        const QList<QWidget *> editors = viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *ed : editors) {
            // Hidden children of the viewport are not open editors, for instance one already
            // closed but not yet deleted.
            if (!ed->isVisible())
                continue;
            // The value must be written before the editor closes, as closing does not store it.
            // NoHint then keeps the current cell where it is.
            commitData(ed);
            closeEditor(ed, QAbstractItemDelegate::NoHint);
        }
    } else {
        closeExternalEditor();
    }
    setFocus();
}

// Direction 1 goes one view row down and stays put on the last row. Other values go to the next
// column that is not hidden: from column 3 with column 4 hidden, to column 5. At the end of the
// row the cell stays, without wrapping to the next row.
void bmSheet::moveAfterEntry()
{
    const QModelIndex i = currentIndex();
    if (!i.isValid())
        return;
    if (m_moveDirection == 1) {
        if (i.row() + 1 < m_model->rowCount())
            selectionModel()->setCurrentIndex(m_model->index(i.row() + 1, i.column()),
                                              QItemSelectionModel::ClearAndSelect);
        return;
    }
    for (int c = i.column() + 1; c < m_model->cols(); ++c) {
        if (!isColumnHidden(c)) {
            selectionModel()->setCurrentIndex(m_model->index(i.row(), c), QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
}

// Calls do not nest: repeating the same value does nothing, so after two calls with false a single
// true switches drawing on again.
void bmSheet::setRedraw(bool on)
{
    if (on == m_redraw)
        return;
    m_redraw = on;
    if (!on) {
        m_model->beginBulk();
        setUpdatesEnabled(false);
    } else {
        // Bulk mode ends while painting is still off, so the view catches up unseen and is painted
        // once its updates are back.
        m_model->endBulk();
        setUpdatesEnabled(true);
    }
}

// ----- clipboard -----

QString bmSheet::ClipboardText() const
{
    QStringList lines;
    // During bulk mode the selection is not looked at, which leads to the whole-sheet branch.
    const QModelIndexList sel = m_model->inBulk() ? QModelIndexList() : selectionModel()->selectedIndexes();
    if (sel.size() > 1) {
        // Finds the rectangle around the selection, starting from limits that the first cell
        // replaces. Cells in rows 1 and 3, columns 1 and 2, give three rows of two cells,
        // including those between that are not selected.
        int r0 = INT_MAX, r1 = -1, c0 = INT_MAX, c1 = -1;
        for (const QModelIndex &i : sel) {
            r0 = std::min(r0, i.row());
            r1 = std::max(r1, i.row());
            c0 = std::min(c0, i.column());
            c1 = std::max(c1, i.column());
        }
        // Counts view rows, so the lines come out in the order seen on screen; text needs the grid
        // row.
        for (int v = r0; v <= r1; ++v) {
            QStringList cells;
            for (int c = c0; c <= c1; ++c)
                if (!isColumnHidden(c))
                    cells << m_model->text(m_model->gridRow(v), c);
            lines << cells.join(QLatin1Char('\t'));
        }
    } else {
        // The captions and the cells skip the same hidden columns, so they stay lined up.
        QStringList head;
        for (int c = 1; c <= Cols(); ++c)
            if (ColVisible(c))
                head << ColCaption(c);
        lines << head.join(QLatin1Char('\t'));
        for (int r = 1; r <= Rows(); ++r) {
            // Rows not shown are left out of the copy.
            if (!RowSelected(r))
                continue;
            QStringList cells;
            for (int c = 1; c <= Cols(); ++c)
                if (ColVisible(c))
                    cells << CellText(r, c);
            lines << cells.join(QLatin1Char('\t'));
        }
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void bmSheet::CopyToClipboard()
{
    QApplication::clipboard()->setText(ClipboardText());
}

// ----- input events -----

namespace {
// Each button has its own bit value; buttons other than these three give 0.
int buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// Adds up one bit per key: Shift 1, Ctrl 2, Alt 4, so Ctrl with Shift gives 3.
int shiftCode(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}
} // namespace

void bmSheet::mousePressEvent(QMouseEvent *event)
{
    // A right click makes the cell under the pointer current before any menu shows.
    if (event->button() == Qt::RightButton) {
        const QModelIndex i = indexAt(event->position().toPoint());
        if (i.isValid())
            selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    }
    const QPoint p = event->position().toPoint();
    // Sent before the base class handles the press: on a left press handlers still see the old
    // current cell, on a right press over a cell already the new one.
    emit MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), p.x(), p.y());
    // Right presses stop here, so the base class cannot change the selection just made.
    if (event->button() != Qt::RightButton)
        QTableView::mousePressEvent(event);
}

void bmSheet::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first and emits clicked from the release, so Click reaches handlers
    // before MouseUp.
    if (event->button() != Qt::RightButton)
        QTableView::mouseReleaseEvent(event);
    const QPoint p = event->position().toPoint();
    emit MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()), p.x(), p.y());
}

void bmSheet::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    emit GotFocus();
}

void bmSheet::keyPressEvent(QKeyEvent *event)
{
    // Taken before the base class sees the key, since a Qt item view would copy just the current
    // cell's text.
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    QTableView::keyPressEvent(event);
}
