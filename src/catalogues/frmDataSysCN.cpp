// Specialization page of the catalogue window.
#include "catalogues/frmDataSys.h"
#include "catalogues/modChuyennganhDS.h"

#include "reports/ShowSuccess.h"
#include "shared/ListFillers.h"
#include "shared/ListWindow.h"
#include "shared/Profile.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modMessage.h"


using namespace catalogues;

namespace {

// Fills, checks and saves the specialization grid of one major at a time. Choosing a training
// level refills the list of majors, choosing a major reloads the grid, and each handler calls the
// next one directly. The columns must be set up first, because the binding in m_rowsCN and the row
// code address cells by these column numbers. Save and Delete then work through that binding, each
// with the table description for the chosen major.
enum { ColCNMa = 2, ColCNTen = 3, ColCNTenEN = 4 };

// Entry i of the result is grid row i + 1, since grid rows count from 1. The cells are copied
// untrimmed.
QVector<chuyennganh::Row> cnRows(const bmSheet *g)
{
    QVector<chuyennganh::Row> rows;
    for (int r = 1; r <= g->Rows(); ++r)
        rows.append({g->CellText(r, ColCNMa), g->CellText(r, ColCNTen), g->CellText(r, ColCNTenEN)});
    return rows;
}

} // namespace

QWidget *frmDataSys::buildPageCN()
{
    auto *page = new QWidget;
    cboBacDTCN = new bmTxCombo(page);
    cboBacDTCN->setObjectName(QStringLiteral("cboBacDTCN"));
    cboBacDTCN->setMinimumWidth(200);
    cboNganh = new bmTxCombo(page);
    cboNganh->setObjectName(QStringLiteral("cboNganh"));
    cboNganh->setMinimumWidth(280);
    GridCN = new bmSheet(page);
    GridCN->setObjectName(QStringLiteral("GridCN"));
    return makePage("FrameCN", {{QStringLiteral("Bậc đào tạo :"), cboBacDTCN}, {QStringLiteral("Ngành học :"), cboNganh}},
                    GridCN);
}

void frmDataSys::SetupGridCN()
{
    GridCN->ClearRows(true);
    GridCN->AddColumn(QStringLiteral("Stt"), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    GridCN->AddColumn(QStringLiteral("MaCN"), QStringLiteral("MaCN"), bmSheet::AlignLeft, 50, false, bmSheet::KindFixedText);
    GridCN->AddColumn(QStringLiteral("Chuyennganh"), QStringLiteral("Chuyên ngành"), bmSheet::AlignLeft, 210);
    // The English name is loaded and saved even when not shown.
    GridCN->AddColumn(QStringLiteral("ChuyennganhEN"), QStringLiteral("Chuyên ngành EN"), bmSheet::AlignLeft, 210,
                      profile().HienthiTenEN);
    // A row is identified by its code column alone, and only the two names are written as fields.
    // The last argument names a row in messages; it reads the grid when asked, so it gives the
    // text as edited.
    m_rowsCN.bind(GridCN, {ColCNMa}, {{QStringLiteral("Chuyennganh"), ColCNTen}, {QStringLiteral("ChuyennganhEN"), ColCNTenEN}},
                  [this](int row) { return GridCN->CellText(row, ColCNTen); });
}

void frmDataSys::FillListsCN()
{
    // Columns come first: the click below runs on to LoadChuyennganh, which writes cells by column
    // number.
    SetupGridCN();
    modHethong::LoadComboHeDT(cboBacDTCN);
    cboBacDTCN_Click();
}

void frmDataSys::cboBacDTCN_Click()
{
    cboNganh->Clear();
    for (const auto &m : chuyennganh::Majors(cboBacDTCN->SelItemText()))
        cboNganh->AddItem(m.second, -1, false, -1, m.first);
    if (cboNganh->ListCount() > 0)
        cboNganh->setListIndex(0);
    // Called even when the level has no majors: the empty code then makes LoadChuyennganh clear
    // the previous major's rows.
    cboNganh_Click();
}

void frmDataSys::cboNganh_Click()
{
    if (cboBacDTCN->ListIndex() >= 0)
        LoadChuyennganh();
}

void frmDataSys::LoadChuyennganh()
{
    GridCN->ClearRows();
    const QString maNG = cboNganh->SelItemText();
    if (maNG.isEmpty())
        return;
    for (const chuyennganh::Row &row : chuyennganh::Load(maNG)) {
        const int r = GridCN->AddRow();
        GridCN->setCellText(r, 1, QString::number(r));
        GridCN->setCellText(r, ColCNMa, row.code);
        GridCN->setCellText(r, ColCNTen, row.name);
        GridCN->setCellText(r, ColCNTenEN, row.nameEN);
    }
    // Marked only after the last cell is filled, so that the load itself does not count as an
    // edit.
    GridCN->MarkLoaded();
}

void frmDataSys::AddCN()
{
    const int r = appendRow(GridCN);
    GridCN->setCurrentCell(r, ColCNTen);
    GridCN->setFocus();
}

void frmDataSys::SaveChuyennganh()
{
    QVector<chuyennganh::Row> rows = cnRows(GridCN);
    const QString maNG = cboNganh->SelItemText();
    if (const Fault f = chuyennganh::Check(cboBacDTCN->SelItemText(), maNG, rows)) {
        showFault(f, GridCN);
        return;
    }
    {
        // The inner block ends the busy state before the success message appears; the early return
        // ends it too.
        Busy busy(this);
        if (!listwin::SaveChanges(m_rowsCN, chuyennganh::saveTable(maNG)))
            return;
    }
    ShowSuccess(QStringLiteral("Lưu xong"));
}

void frmDataSys::DeleteCN()
{
    const int r = GridCN->Row();
    if (r == 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn mục cần xóa."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xoá mục đang chọn?")))
        return;
    const QString code = GridCN->CellText(r, ColCNMa).trimmed();
    // A row with a blank code is treated as never stored: it skips the in-use check and the
    // database and just leaves the grid.
    if (!code.isEmpty()) {
        if (chuyennganh::ChuyennganhDaSudung(code)) {
            modMessage::MsgWarning(chuyennganh::InUseText());
            return;
        }
        const QString name = GridCN->CellText(r, ColCNTen);
        if (!eraseRow(m_rowsCN, chuyennganh::saveTable(cboNganh->SelItemText()), r,
                      [name](const gridsave::Row &row) { chuyennganh::Delete(row.key.value(0), name); }))
            return;
    }
    GridCN->RemoveRow(r);
    renumber(GridCN);
    ShowSuccess(QStringLiteral("Xóa xong"));
    GridCN->setFocus();
}
