// Catalogue page of the catalogue window: any table listed in Danhmuc.
#include "catalogues/frmDataSys.h"

#include "reports/ShowSuccess.h"
#include "shared/ListWindow.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/GridOrder.h"
#include "shared/modMessage.h"

#include <QStyle>
#include <algorithm>
#include <QToolButton>

using namespace catalogues;

namespace {

// Grid column of a layout column (the grid's column 1 is the row number).
int dmCol(int layoutIndex)
{
    // Layout column 0 is grid column 2, layout column 3 is grid column 5.
    return layoutIndex + 2;
}

// The caller passes the number of layout columns, so the row number in front and the order column
// at the end stay out. Entry r - 1 is grid row r.
QVector<QStringList> dmRows(const bmSheet *g, int columns)
{
    QVector<QStringList> rows;
    for (int r = 1; r <= g->Rows(); ++r) {
        QStringList cells;
        for (int i = 0; i < columns; ++i)
            cells << g->CellText(r, dmCol(i));
        rows.append(cells);
    }
    return rows;
}

} // namespace

QWidget *frmDataSys::buildPageDM()
{
    auto *page = new QWidget;
    cboDanhmuc = new bmTxCombo(page);
    cboDanhmuc->setObjectName(QStringLiteral("cboDanhmuc"));
    cboDanhmuc->setMinimumWidth(260);
    GridDM = new bmSheet(page);
    GridDM->setObjectName(QStringLiteral("GridDM"));
    cmdPrev = toolButton(page, "cmdPrev", QStyle::SP_ArrowUp, QStringLiteral("Di chuyển lên"));
    cmdNext = toolButton(page, "cmdNext", QStyle::SP_ArrowDown, QStringLiteral("Di chuyển xuống"));
    return makePage("FrameDM", {{QStringLiteral("Danh mục :"), cboDanhmuc}}, GridDM, {cmdPrev, cmdNext});
}

void frmDataSys::LoadDanhmuc()
{
    m_catalogues = danhmuc::LoadDanhmuc();
    cboDanhmuc->Clear();
    // Items are added in list order, so a combo index is also an index into m_catalogues;
    // cboDanhmuc_Click depends on that.
    for (const danhmuc::Catalogue &c : m_catalogues)
        cboDanhmuc->AddItem(c.name, -1, false, -1, c.right, c.id);
    if (!m_catalogues.isEmpty()) {
        cboDanhmuc->setListIndex(0);
        cboDanhmuc_Click();
    }
}

void frmDataSys::cboDanhmuc_Click()
{
    const int i = cboDanhmuc->ListIndex();
    // Each catalogue has its own right code, stored behind its item. It is set before the busy
    // scope opens, because the end of that scope applies the rights again.
    m_right = i >= 0 ? cboDanhmuc->ItemText(i) : QString();
    Busy busy(this);
    GridDM->ClearRows(true);
    // Reset before the early returns, so that a missing choice leaves key at -1 and catalogueReady
    // refuses to add or save.
    m_layout = danhmuc::Layout();
    if (i < 0 || i >= m_catalogues.size())
        return;
    m_layout = danhmuc::Columns(m_catalogues.at(i));
    if (m_layout.columns.isEmpty())
        return; // a catalogue whose table the database does not hold: nothing to show
    GridDM->AddColumn(QStringLiteral("thutu"), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    for (const danhmuc::Column &c : m_layout.columns) {
        // An editable column hands its layout kind straight to the grid, so both sets of kind
        // values must agree. A read-only one is mapped to the matching fixed kind, with fixed text
        // for the rest.
        int kind = c.kind;
        if (c.readOnly)
            kind = c.kind == danhmuc::KindNumber ? bmSheet::KindFixedNumber
                   : c.kind == danhmuc::KindDate ? bmSheet::KindFixedDate
                   : c.kind == danhmuc::KindCheck ? bmSheet::KindFixedCheck
                                                  : bmSheet::KindFixedText;
        const int col = GridDM->AddColumn(c.name, c.caption, bmSheet::AlignLeft, c.width, c.visible, kind);
        // A hidden column keeps its width for the column settings.
        GridDM->setColTag(col, QString::number(c.width));
        if (c.kind == danhmuc::KindDate)
            GridDM->setColFormat(col, QStringLiteral("dd/MM/yyyy"));
    }
    // The stored order moves with its row (shown to no one).
    const int order = m_layout.hasTT ? GridDM->AddColumn(QStringLiteral("TT"), QStringLiteral("TT"), bmSheet::AlignLeft, 0, false,
                                                         bmSheet::KindFixedText)
                                     : 0;
    // Needs m_layout and the grid columns in place, since it ties fields to column numbers.
    bindDanhmuc();
    const QVector<QStringList> rows = danhmuc::LoadRows(m_layout);
    const QStringList tt = danhmuc::LoadOrder(m_layout);
    GridDM->setRedraw(false);
    for (const QStringList &cells : rows) {
        const int r = GridDM->AddRow();
        GridDM->setCellText(r, 1, QString::number(r));
        for (int j = 0; j < cells.size(); ++j)
            GridDM->setCellText(r, dmCol(j), cells.at(j));
        // Orders are matched to rows by position: grid row 1 takes entry 0. A row beyond the end
        // of the list gets an empty order.
        if (order)
            GridDM->setCellText(r, order, tt.value(r - 1));
    }
    GridDM->setRedraw(true);
    GridDM->MarkLoaded();
    m_orderDM.clear();
    // Keyed by the trimmed key, in the same idOf form that SaveDanhmuc and DeleteDM use to look
    // entries up. Row numbers would not do, as rows can move.
    if (order && m_layout.key >= 0)
        for (int r = 1; r <= GridDM->Rows(); ++r)
            m_orderDM.insert(gridsave::idOf({GridDM->CellText(r, dmCol(m_layout.key)).trimmed()}), GridDM->CellText(r, order));
    m_keptDM = keysDM();
}

// Keys from top to bottom as the grid shows them now, or an empty list when the layout has no key.
// Comparing two such lists shows whether rows have moved.
QStringList frmDataSys::keysDM() const
{
    QStringList keys;
    if (m_layout.key >= 0)
        for (int r = 1; r <= GridDM->Rows(); ++r)
            keys << GridDM->CellText(r, dmCol(m_layout.key)).trimmed();
    return keys;
}

// A row as messages name it: its first shown column after the key, the key when it has none.
QString frmDataSys::nameDM(int row) const
{
    // Blank cells are passed over as well as hidden columns. With the key at 0, column 1 hidden,
    // column 2 blank and column 3 holding "Red", the name is "Red".
    for (int j = m_layout.key + 1; j < m_layout.columns.size(); ++j)
        if (m_layout.columns.at(j).visible && !GridDM->CellText(row, dmCol(j)).trimmed().isEmpty())
            return GridDM->CellText(row, dmCol(j)).trimmed();
    return m_layout.key >= 0 ? GridDM->CellText(row, dmCol(m_layout.key)) : QString();
}

// The identity column is left out of the written fields; the key column stays in unless it is the
// identity itself. Without a key nothing is bound, which is why saving first asks catalogueReady.
void frmDataSys::bindDanhmuc()
{
    QVector<gridsave::GridRows::Field> fields;
    for (int j = 0; j < m_layout.columns.size(); ++j)
        if (j != m_layout.identity)
            fields.append({m_layout.columns.at(j).name, dmCol(j)});
    if (m_layout.key >= 0)
        m_rowsDM.bind(GridDM, {dmCol(m_layout.key)}, fields, [this](int row) { return nameDM(row); });
}

bool frmDataSys::catalogueReady()
{
    if (cboDanhmuc->ListIndex() < 0) {
        showFault(faultAt(QStringLiteral("Chưa chọn danh mục."), QStringLiteral("cboDanhmuc")), nullptr);
        return false;
    }
    if (m_layout.key < 0) {
        modMessage::MsgWarning(QStringLiteral("Danh mục này không có cột khóa chính."));
        return false;
    }
    return true;
}

void frmDataSys::AddDM()
{
    if (!catalogueReady())
        return;
    // Taken from the grid and not from the database, so codes of rows added but not yet saved
    // count as used and a second Add does not repeat the first one's code.
    QStringList keys;
    for (int r = 1; r <= GridDM->Rows(); ++r)
        keys << GridDM->CellText(r, dmCol(m_layout.key));
    const QString key = danhmuc::TaoMaDM(keys);
    if (key.isEmpty()) {
        modMessage::MsgWarning(danhmuc::NoCodeLeft());
        return;
    }
    const int r = appendRow(GridDM);
    GridDM->setCellText(r, dmCol(m_layout.key), key);
    // Check columns start at "0", so a new row holds an explicit unchecked value and not an empty
    // text.
    for (int j = 0; j < m_layout.columns.size(); ++j)
        if (m_layout.columns.at(j).kind == danhmuc::KindCheck)
            GridDM->setCellText(r, dmCol(j), QStringLiteral("0"));
    // The cursor goes to the first column the user types into after the key.
    int next = m_layout.key + 1;
    // With the key at 0 and column 1 hidden, next stops at 2 and the cursor goes to grid column 4.
    // If no visible column follows, the cursor goes to the key.
    while (next < m_layout.columns.size() && !m_layout.columns.at(next).visible)
        ++next;
    GridDM->setCurrentCell(r, next < m_layout.columns.size() ? dmCol(next) : dmCol(m_layout.key));
    GridDM->setFocus();
}

// Checks the whole grid, writes the changed rows together with the row order where the catalogue
// has one, then renews the state kept for the next save. A failed check or write returns before
// any of that state is renewed here.
void frmDataSys::SaveDanhmuc()
{
    if (!catalogueReady())
        return;
    QVector<QStringList> rows = dmRows(GridDM, int(m_layout.columns.size()));
    if (const Fault f = danhmuc::Check(m_layout, rows)) {
        showFault(f, GridDM);
        return;
    }
    QVector<int> widths;
    for (int j = 0; j < m_layout.columns.size(); ++j) {
        const int w = GridDM->ColWidth(dmCol(j));
        // A column reporting no width, such as a hidden one, takes the width kept in its tag at
        // load, so saving does not overwrite its setting with 0.
        widths << (w > 0 ? w : GridDM->ColTag(dmCol(j)).toInt());
    }
    const gridsave::Table table = danhmuc::saveTable(m_layout);
    QVector<gridsave::Row> changed = m_rowsDM.changed(table.fields);
    QVector<gridsave::Row> placed;
    try {
        Busy busy(this);
        // Without an order column the changed rows are all there is to write.
        if (!m_layout.hasTT) {
            gridsave::save(table, changed);
        } else {
            // Every row at the place the grid shows it, an added one too.
            const bool logged = changed.isEmpty();
            // The second callback lists every grid row from top to bottom. A row just written is
            // listed under the key from its written record, matched by grid row; the others use
            // the key in their cell. If only row 3 was written, rows 1 and 2 come from the grid.
            const gridsave::ShownOrder order{[this, logged](const QVector<gridsave::Row> &) { return danhmuc::orderTable(m_layout, logged); },
                                             [this](const QVector<gridsave::Row> &written) {
                                                 QHash<int, QString> keyOf;
                                                 for (const gridsave::Row &r : written)
                                                     keyOf.insert(r.gridRow, r.key.value(0));
                                                 QVector<gridsave::Listed> list;
                                                 for (int r = 1; r <= GridDM->Rows(); ++r)
                                                     list.append({keyOf.value(r, GridDM->CellText(r, dmCol(m_layout.key)).trimmed()), nameDM(r)});
                                                 return list;
                                             },
                                             &m_orderDM};
            // Takes the keys as last loaded or saved and the keys as shown now: A, B, C against A,
            // C, B is a move even though no cell was edited.
            placed = gridsave::saveWithOrder(table, changed, order, gridsave::orderMoved(m_keptDM, keysDM()));
        }
    } catch (const db::DbError &e) {
        listwin::ShowSaveError(m_rowsDM, e);
        return;
    }
    // Reached only when the write succeeded, so rows of a failed save still count as changed.
    m_rowsDM.saved(changed);
    // Copies the orders from m_orderDM, which the save was given by address, back into the hidden
    // cells. ColIndex finds the column because its position depends on the number of layout
    // columns.
    if (const int tt = GridDM->ColIndex(QStringLiteral("TT")); tt > 0)
        for (int r = 1; r <= GridDM->Rows(); ++r)
            GridDM->setCellText(r, tt, m_orderDM.value(gridsave::idOf({GridDM->CellText(r, dmCol(m_layout.key)).trimmed()})));
    // The order now shown is the one the next save compares with.
    m_keptDM = keysDM();
    danhmuc::SaveWidths(m_layout, widths);
    // The plain success message appears only when SayDisplaced had nothing to report.
    if (!listwin::SayDisplaced(gridsave::displaced(placed), m_rowsDM.reload()))
        ShowSuccess(QStringLiteral("Lưu xong"));
}

void frmDataSys::DeleteDM()
{
    const int r = GridDM->Row();
    if (cboDanhmuc->ListIndex() < 0) {
        showFault(faultAt(QStringLiteral("Chưa chọn danh mục."), QStringLiteral("cboDanhmuc")), nullptr);
        return;
    }
    if (r == 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn mục cần xóa."));
        return;
    }
    // The selected row's cells are copied here, before the question and the delete; grid row 4 is
    // entry 3. The delete callback and the order clean-up below both use this copy.
    const QStringList row = dmRows(GridDM, int(m_layout.columns.size())).value(r - 1);
    if (m_layout.noDelete >= 0 && row.value(m_layout.noDelete).trimmed() == QLatin1String("1")) {
        modMessage::MsgWarning(QStringLiteral("Không được xóa mục hiện tại."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xoá mục đang chọn?")))
        return;
    const danhmuc::Layout layout = m_layout;
    // The callback runs inside the transaction of eraseRow, so throwing is how it stops the
    // delete. A Refused is shown by eraseRow, which returns false; the DbError passes on to the
    // caller. Either way the grid row stays.
    if (!eraseRow(m_rowsDM, danhmuc::saveTable(layout), r, [layout, row](const gridsave::Row &) {
            switch (danhmuc::Delete(layout, row)) {
            case danhmuc::DeleteResult::NoDelete:
                throw gridsave::Refused(QStringLiteral("Không được xóa mục hiện tại."));
            case danhmuc::DeleteResult::InUse:
                // Not a refusal of the page: the delete's trap shows its critical box.
                throw db::DbError(QStringLiteral("Không thể xóa vì tồn tại dữ liệu liên quan."));
            case danhmuc::DeleteResult::Deleted:
                break;
            }
        }))
        return;
    // The stored order goes with its row, so m_orderDM holds no entry for a key that has left the
    // grid.
    m_orderDM.remove(gridsave::idOf({row.value(m_layout.key).trimmed()}));
    GridDM->RemoveRow(r);
    renumber(GridDM);
    ShowSuccess(QStringLiteral("Xóa xong"));
    GridDM->setFocus();
}
