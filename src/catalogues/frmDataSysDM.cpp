// Catalogue page of the catalogue window: any table listed in Danhmuc.
#include "catalogues/frmDataSys.h"

#include "reports/ShowSuccess.h"
#include "shared/ListWindow.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modMessage.h"

#include <QStyle>
#include <algorithm>
#include <QToolButton>

using namespace catalogues;

namespace {

// Grid column of a layout column (the grid's column 1 is the row number).
int dmCol(int layoutIndex)
{
    return layoutIndex + 2;
}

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
    m_right = i >= 0 ? cboDanhmuc->ItemText(i) : QString();
    Busy busy(this);
    GridDM->ClearRows(true);
    m_layout = danhmuc::Layout();
    if (i < 0 || i >= m_catalogues.size())
        return;
    m_layout = danhmuc::Columns(m_catalogues.at(i));
    if (m_layout.columns.isEmpty())
        return; // a catalogue whose table the database does not hold: nothing to show
    GridDM->AddColumn(QStringLiteral("thutu"), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    for (const danhmuc::Column &c : m_layout.columns) {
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
    // The stored order moves with its row; a save writes it only for rows moved or added.
    const int order = m_layout.hasTT ? GridDM->AddColumn(QStringLiteral("TT"), QStringLiteral("TT"), bmSheet::AlignLeft, 0, false,
                                                         bmSheet::KindFixedText)
                                     : 0;
    bindDanhmuc();
    const QVector<QStringList> rows = danhmuc::LoadRows(m_layout);
    const QStringList tt = danhmuc::LoadOrder(m_layout);
    GridDM->setRedraw(false);
    for (const QStringList &cells : rows) {
        const int r = GridDM->AddRow();
        GridDM->setCellText(r, 1, QString::number(r));
        for (int j = 0; j < cells.size(); ++j)
            GridDM->setCellText(r, dmCol(j), cells.at(j));
        if (order)
            GridDM->setCellText(r, order, tt.value(r - 1));
    }
    GridDM->setRedraw(true);
    GridDM->MarkLoaded();
    m_movedDM = false;
}

void frmDataSys::bindDanhmuc()
{
    QVector<gridsave::GridRows::Field> fields;
    for (int j = 0; j < m_layout.columns.size(); ++j)
        if (j != m_layout.identity)
            fields.append({m_layout.columns.at(j).name, dmCol(j)});
    if (m_layout.hasTT)
        fields.append({QStringLiteral("TT"), GridDM->ColIndex(QStringLiteral("TT"))});
    if (m_layout.key >= 0)
        m_rowsDM.bind(GridDM, {dmCol(m_layout.key)}, fields,
                      [this](int row) { return GridDM->CellText(row, dmCol(m_layout.key)); });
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
    for (int j = 0; j < m_layout.columns.size(); ++j)
        if (m_layout.columns.at(j).kind == danhmuc::KindCheck)
            GridDM->setCellText(r, dmCol(j), QStringLiteral("0"));
    // The cursor goes to the first column the user types into after the key.
    int next = m_layout.key + 1;
    while (next < m_layout.columns.size() && !m_layout.columns.at(next).visible)
        ++next;
    GridDM->setCurrentCell(r, next < m_layout.columns.size() ? dmCol(next) : dmCol(m_layout.key));
    GridDM->setFocus();
}

void frmDataSys::SaveDanhmuc()
{
    if (!catalogueReady())
        return;
    QVector<QStringList> rows = dmRows(GridDM, int(m_layout.columns.size()));
    if (const Fault f = danhmuc::Check(m_layout, rows)) {
        showFault(f, GridDM);
        return;
    }
    // Rows moved take their places as their order; an added row comes after the last.
    if (m_layout.hasTT)
        gridsave::numberOrder(GridDM, GridDM->ColIndex(QStringLiteral("TT")), m_movedDM);
    QVector<int> widths;
    for (int j = 0; j < m_layout.columns.size(); ++j) {
        const int w = GridDM->ColWidth(dmCol(j));
        widths << (w > 0 ? w : GridDM->ColTag(dmCol(j)).toInt());
    }
    {
        Busy busy(this);
        if (!listwin::SaveChanges(m_rowsDM, danhmuc::saveTable(m_layout)))
            return;
    }
    m_movedDM = false;
    danhmuc::SaveWidths(m_layout, widths);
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
    const QStringList row = dmRows(GridDM, int(m_layout.columns.size())).value(r - 1);
    if (m_layout.noDelete >= 0 && row.value(m_layout.noDelete).trimmed() == QLatin1String("1")) {
        modMessage::MsgWarning(QStringLiteral("Không được xóa mục hiện tại."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xoá mục đang chọn?")))
        return;
    const danhmuc::Layout layout = m_layout;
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
    GridDM->RemoveRow(r);
    renumber(GridDM);
    ShowSuccess(QStringLiteral("Xóa xong"));
    GridDM->setFocus();
}
