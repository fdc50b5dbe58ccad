// Term page of the catalogue window.
#include "catalogues/frmDataSys.h"
#include "catalogues/modHockyDS.h"

#include "reports/ShowSuccess.h"
#include "shared/ListFillers.h"
#include "shared/ListWindow.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modMessage.h"


using namespace catalogues;

namespace {

// Columns 1 and 2 hold the running number and the term's name. These values must match the order
// of the AddColumn calls in SetupGridHK, where the start date is the third column added.
enum { ColHKStart = 3, ColHKEnd = 4, ColHKWeeks = 5 };

// Rows are read top to bottom, so the entry at index r - 1 belongs to term r. SaveHocky relies on
// that when it writes end dates back by position.
QVector<hocky::Row> hkRows(const bmSheet *g)
{
    QVector<hocky::Row> rows;
    for (int r = 1; r <= g->Rows(); ++r)
        rows.append({g->CellText(r, ColHKStart), g->CellText(r, ColHKEnd), g->CellText(r, ColHKWeeks)});
    return rows;
}

} // namespace

QWidget *frmDataSys::buildPageHK()
{
    auto *page = new QWidget;
    cboBacDTHK = new bmTxCombo(page);
    cboBacDTHK->setObjectName(QStringLiteral("cboBacDTHK"));
    cboBacDTHK->setMinimumWidth(200);
    cboNamhoc = new bmTxCombo(page);
    cboNamhoc->setObjectName(QStringLiteral("cboNamhoc"));
    cboNamhoc->setMinimumWidth(140);
    GridHK = new bmSheet(page);
    GridHK->setObjectName(QStringLiteral("GridHK"));
    return makePage("FrameHK", {{QStringLiteral("Bậc đào tạo :"), cboBacDTHK}, {QStringLiteral("Năm học :"), cboNamhoc}},
                    GridHK);
}

// Clears the grid, adds the columns and then binds the saver to them by number. Adding or moving a
// column means changing the enum, the bind call and the cell numbers in LoadHocky together.
void frmDataSys::SetupGridHK()
{
    GridHK->ClearRows(true);
    GridHK->AddColumn(QStringLiteral("Stt"), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    GridHK->AddColumn(QStringLiteral("Hocky"), QStringLiteral("Học kỳ"), bmSheet::AlignLeft, 70, true, bmSheet::KindFixedText);
    GridHK->AddColumn(QStringLiteral("Ngaybatdau"), QStringLiteral("Ngày bắt đầu"), bmSheet::AlignCenter, 100, true,
                      bmSheet::KindDate, QColor(), QString(), QStringLiteral("dd/MM/yyyy"));
    // Hidden, but still filled, bound and saved like the columns that are shown.
    GridHK->AddColumn(QStringLiteral("Ngayketthuc"), QStringLiteral("Ngày kết thúc"), bmSheet::AlignCenter, 100, false,
                      bmSheet::KindFixedDate);
    GridHK->AddColumn(QStringLiteral("Sotuan"), QStringLiteral("Số tuần"), bmSheet::AlignRight, 70, true, bmSheet::KindNumber);
    // A term is its number in the year.
    m_rowsHK.bind(GridHK, {1},
                  {{QStringLiteral("Ngaybatdau"), ColHKStart}, {QStringLiteral("Ngayketthuc"), ColHKEnd}, {QStringLiteral("Sotuan"), ColHKWeeks}},
                  [this](int row) { return GridHK->CellText(row, 2); });
}

// The columns must exist before any row is written, and both lists must be filled before the click
// handler looks at their choices.
void frmDataSys::FillListsHK()
{
    SetupGridHK();
    modHethong::LoadComboHeDT(cboBacDTHK);
    modGlobal::LoadComboNamhoc(cboNamhoc);
    cboHocky_Click();
}

// A term list belongs to a level and a year together, so nothing is loaded while either list has
// no choice.
void frmDataSys::cboHocky_Click()
{
    if (cboBacDTHK->ListIndex() >= 0 && cboNamhoc->ListIndex() >= 0)
        LoadHocky();
}

void frmDataSys::LoadHocky()
{
    const QString level = cboBacDTHK->SelItemText();
    const QVector<hocky::Row> rows = hocky::Load(level, cboNamhoc->SelItemText());
    GridHK->ClearRows();
    GridHK->setRows(int(rows.size()));
    // n is grid row and term number at once: with three stored rows, rows.at(0) fills row 1 as
    // "Học kỳ 1" and rows.at(2) fills row 3.
    for (int n = 1; n <= rows.size(); ++n) {
        GridHK->setCellText(n, 1, QString::number(n));
        GridHK->setCellText(n, 2, QStringLiteral("Học kỳ %1").arg(n));
        GridHK->setCellText(n, ColHKStart, rows.at(n - 1).start);
        GridHK->setCellText(n, ColHKEnd, rows.at(n - 1).end);
        GridHK->setCellText(n, ColHKWeeks, rows.at(n - 1).weeks);
    }
    // Comes after the cells are filled, so that the loaded values are the base for later changes
    // and not edits themselves.
    GridHK->MarkLoaded();
}

// Check works on a copy of the rows, while the save goes through m_rowsHK, which is bound to the
// grid. The end dates must therefore be back in the grid before SaveChanges runs.
void frmDataSys::SaveHocky()
{
    const QString level = cboBacDTHK->SelItemText();
    const QString yearKey = cboNamhoc->SelItemText();
    QVector<hocky::Row> rows = hkRows(GridHK);
    const Fault f = hocky::Check(level, yearKey, rows);
    // End dates of the rows that passed are kept, as the save computed them.
    for (int n = 1; n <= rows.size(); ++n)
        GridHK->setCellText(n, ColHKEnd, rows.at(n - 1).end);
    if (f) {
        showFault(f, GridHK);
        return;
    }
    {
        // The inner block ends the busy state before the success message appears.
        Busy busy(this);
        if (!listwin::SaveChanges(m_rowsHK, hocky::saveTable(level, yearKey, cboNamhoc->Text(), cboBacDTHK->Text())))
            return;
    }
    ShowSuccess(QStringLiteral("Lưu xong"));
}

void frmDataSys::DeleteHK()
{
    const int r = GridHK->Row();
    // Row 0 means that no grid row is current.
    if (r == 0 || cboNamhoc->SelItemText().isEmpty() || cboBacDTHK->SelItemText().isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn học kỳ."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xoá học kỳ đang chọn?")))
        return;
    // The term as the page loaded it; in use, nothing of it goes.
    const gridsave::Table t =
        hocky::deleteTable(cboBacDTHK->SelItemText(), cboNamhoc->SelItemText(), cboNamhoc->Text(), cboBacDTHK->Text());
    if (!eraseRow(m_rowsHK, t, r, t.remove))
        return;
    // The row is emptied, not removed, because its position is the term number. Removing term 1 of
    // 3 would move term 2 into row 1, and hkRows would pass it on as the first term.
    for (int c : {ColHKStart, ColHKEnd, ColHKWeeks})
        GridHK->setCellText(r, c, QString());
    // The row shows what is stored now.
    GridHK->MarkRowLoaded(r);
    ShowSuccess(QStringLiteral("Xóa xong"));
    GridHK->setFocus();
}
