// Course-unit page of the catalogue window.
#include "catalogues/frmDataSys.h"
#include "catalogues/modHocphanDS.h"

#include "reports/ShowSuccess.h"
#include "shared/ListWindow.h"
#include "shared/Profile.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modMessage.h"


using namespace catalogues;

namespace {

// Grid columns of the page: 2 the code (hidden), 3 to 9 the texts.
enum { ColMaHP = 2, ColMaso, ColHocphan, ColViettat, ColHocphanEN, ColViettatEN, ColHocphanVN, ColViettatVN };

// Copies the whole grid for Check, hidden columns included, and tells it which rows differ from
// what was loaded.
QVector<hocphan::Row> hpRows(const bmSheet *g)
{
    QVector<hocphan::Row> rows;
    for (int r = 1; r <= g->Rows(); ++r) {
        hocphan::Row row;
        row.maHP = g->CellText(r, ColMaHP);
        row.maso = g->CellText(r, ColMaso);
        row.hocphan = g->CellText(r, ColHocphan);
        row.viettat = g->CellText(r, ColViettat);
        row.hocphanEN = g->CellText(r, ColHocphanEN);
        row.viettatEN = g->CellText(r, ColViettatEN);
        row.hocphanVN = g->CellText(r, ColHocphanVN);
        row.viettatVN = g->CellText(r, ColViettatVN);
        // A loaded row that nobody touched gives false || false, so it is unchanged. A row never
        // marked as loaded gives true whatever its cells hold.
        row.changed = !g->RowLoaded(r) || g->RowChangedSinceLoad(r);
        rows.append(row);
    }
    return rows;
}

} // namespace

QWidget *frmDataSys::buildPageHP()
{
    auto *page = new QWidget;
    cboBacDT = new bmTxCombo(page);
    cboBacDT->setObjectName(QStringLiteral("cboBacDT"));
    cboBacDT->setMinimumWidth(200);
    GridHP = new bmSheet(page);
    GridHP->setObjectName(QStringLiteral("GridHP"));
    return makePage("FrameHP", {{QStringLiteral("Bậc đào tạo :"), cboBacDT}}, GridHP);
}

// Needs to run before any row is loaded. The profile setting only shows or hides the last four
// columns; they are added either way, so the column numbers of the enum hold for both settings.
void frmDataSys::SetupGridHP()
{
    const bool en = profile().HienthiTenEN;
    GridHP->ClearRows(true);
    GridHP->AddColumn(QStringLiteral("Stt"), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    GridHP->AddColumn(QStringLiteral("MaHP"), QStringLiteral("MaHP"), bmSheet::AlignLeft, 60, false, bmSheet::KindFixedText);
    GridHP->AddColumn(QStringLiteral("Maso"), QStringLiteral("Mã số"), bmSheet::AlignLeft, 60);
    GridHP->AddColumn(QStringLiteral("Hocphan"), QStringLiteral("Tên học phần"), bmSheet::AlignLeft, 280);
    GridHP->AddColumn(QStringLiteral("Viettat"), QStringLiteral("Viết tắt"), bmSheet::AlignLeft, 80);
    // The English and second names are loaded and saved even when not shown.
    GridHP->AddColumn(QStringLiteral("HocphanEN"), QStringLiteral("Tên học phần EN"), bmSheet::AlignLeft, 280, en);
    GridHP->AddColumn(QStringLiteral("ViettatEN"), QStringLiteral("Viết tắt EN"), bmSheet::AlignLeft, 80, en);
    GridHP->AddColumn(QStringLiteral("HocphanVN"), QStringLiteral("Tên học phần VN"), bmSheet::AlignLeft, 280, en);
    GridHP->AddColumn(QStringLiteral("ViettatVN"), QStringLiteral("Viết tắt VN"), bmSheet::AlignLeft, 80, en);
    QVector<gridsave::GridRows::Field> fields;
    // Binds columns 3 to 9 as the fields to save, each under its column key. The keys given to
    // AddColumn are thus also the field names of the save, and changing one changes what is saved.
    // Column 2, the hidden code, identifies the row.
    for (int c = ColMaso; c <= ColViettatVN; ++c)
        fields.append({GridHP->ColKey(c), c});
    m_rowsHP.bind(GridHP, {ColMaHP}, fields, [this](int row) { return GridHP->CellText(row, ColHocphan); });
}

void frmDataSys::cboBacDT_Click()
{
    LoadHocphan();
}

void frmDataSys::LoadHocphan()
{
    // Cleared before the level is tested, so that having no level shows an empty grid and not the
    // rows of the level before.
    GridHP->ClearRows();
    const QString level = cboBacDT->SelItemText();
    if (level.isEmpty())
        return;
    const QVector<hocphan::Row> rows = hocphan::Load(level);
    // Drawing is off while rows are added one by one. The early return stands above this line, so
    // drawing is turned on again on the normal way through.
    GridHP->setRedraw(false);
    for (const hocphan::Row &row : rows) {
        const int r = GridHP->AddRow();
        GridHP->setCellText(r, 1, QString::number(r));
        // The order must follow the enum from ColMaHP on: index 0 goes to column 2 and index 7 to
        // column 9. A new column needs its place here, in the enum and in the loop's limit.
        const QString cells[] = {row.maHP, row.maso, row.hocphan, row.viettat, row.hocphanEN, row.viettatEN, row.hocphanVN,
                                 row.viettatVN};
        for (int c = 0; c < 8; ++c)
            GridHP->setCellText(r, ColMaHP + c, cells[c]);
    }
    GridHP->setRedraw(true);
    // Sets the base that hpRows compares against when it fills the changed flag.
    GridHP->MarkLoaded();
}

// Adds a row to the grid only; nothing is stored until SaveHocphan. The new code is chosen at once
// because it is the row's key.
void frmDataSys::AddHP()
{
    const QString level = cboBacDT->SelItemText();
    if (level.isEmpty()) {
        showFault(faultAt(QStringLiteral("Chưa chọn bậc đào tạo."), QStringLiteral("cboBacDT")), nullptr);
        return;
    }
    // The codes come from the grid, so those of rows added but not yet saved are passed on as well
    // and can be avoided.
    QStringList codes;
    for (int r = 1; r <= GridHP->Rows(); ++r)
        codes << GridHP->CellText(r, ColMaHP);
    const QString code = hocphan::TaoMaHP(level, codes);
    if (code.isEmpty()) {
        modMessage::MsgWarning(hocphan::NoCodeLeft());
        return;
    }
    const int r = appendRow(GridHP);
    GridHP->setCellText(r, ColMaHP, code);
    // The code column is hidden, so typing starts in the first column the user fills in.
    GridHP->setCurrentCell(r, ColMaso);
    GridHP->setFocus();
}

// Check sees a copy of the rows, while SaveChanges works through the binding to the grid. If
// either fails, the method returns before the reload and the user's edits stay on the page.
void frmDataSys::SaveHocphan()
{
    const QString level = cboBacDT->SelItemText();
    QVector<hocphan::Row> rows = hpRows(GridHP);
    if (const Fault f = hocphan::Check(level, rows)) {
        showFault(f, GridHP);
        return;
    }
    {
        Busy busy(this);
        if (!listwin::SaveChanges(m_rowsHP, hocphan::saveTable(level)))
            return;
    }
    // Loading again shows the rows as stored and makes them the new base for changes.
    LoadHocphan();
    ShowSuccess(QStringLiteral("Lưu xong"));
}

void frmDataSys::DeleteHP()
{
    if (cboBacDT->SelItemText().isEmpty()) {
        showFault(faultAt(QStringLiteral("Chưa chọn bậc đào tạo."), QStringLiteral("cboBacDT")), nullptr);
        return;
    }
    const int r = GridHP->Row();
    if (r == 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn mục cần xóa."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xoá mục đang chọn?")))
        return;
    // Copied now and captured by value for the delete call. The code is taken from the row's key
    // instead, which was bound to ColMaHP.
    const QString maso = GridHP->CellText(r, ColMaso);
    if (!eraseRow(m_rowsHP, hocphan::saveTable(cboBacDT->SelItemText()), r,
                  [maso](const gridsave::Row &row) { hocphan::Delete(row.key.value(0), maso); }))
        return;
    // The row leaves the grid only after the erase succeeded. Later rows then move up, so after
    // removing row 2 of 4 the old rows 3 and 4 need the numbers 2 and 3.
    GridHP->RemoveRow(r);
    renumber(GridHP);
    ShowSuccess(QStringLiteral("Xóa xong"));
    GridHP->setFocus();
}
