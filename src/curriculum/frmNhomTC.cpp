/*
 * Edits the elective groups of one owner, a major or a class, in a grid with one row per group:
 * its name, its rule and its credits. The constructor builds the window, SetupGrid defines the
 * columns and ties them to m_rows, and LoadData fills them, in that order, because LoadData writes
 * into the columns SetupGrid made. Deleting and saving rely on the values remembered from the last
 * load, so a fill and a successful save both call MarkLoaded. The owner's kind, m_loai, goes into
 * each call that reads, checks or stores groups.
 */
#include "curriculum/frmNhomTC.h"

#include "shared/ListWindow.h"

#include "curriculum/modNhomTC.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using modCTDT::Loai;

namespace {

// Columns count from 1 and column 1 holds the running number, so the name is 2, the rule 3 and the
// credits 4. SetupGrid has to add its columns in this order.
enum { ColGroupName = 2, ColGroupRule, ColGroupCredits };

QPushButton *groupButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

frmNhomTC::frmNhomTC(Loai loai, const QString &owner, QWidget *parent) : QDialog(parent), m_loai(loai), m_owner(owner)
{
    setObjectName(loai == Loai::Khung ? QStringLiteral("frmCTDT_NhomTC") : QStringLiteral("frmCTDTTT_NhomTC"));
    setWindowTitle(QStringLiteral("Nhóm học phần tự chọn"));
    resize(500, 320);
    Grid = new bmSheet(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    cboNhomHP = new bmTxCombo(this);
    cboNhomHP->setObjectName(QStringLiteral("cboNhomHP"));
    // Hidden and left out of the layout, because SetupGrid hands the combo to the grid as the list
    // of a lookup column.
    cboNhomHP->hide();
    cboDieukien = new bmTxCombo(this);
    cboDieukien->setObjectName(QStringLiteral("cboDieukien"));
    cboDieukien->hide();
    cmdSave = groupButton(this, "cmdSave", QStringLiteral("Lưu"));
    cmdNew = groupButton(this, "cmdNew", QStringLiteral("Thêm"));
    cmdDel = groupButton(this, "cmdDel", QStringLiteral("Xóa"));
    cmdExit = groupButton(this, "cmdExit", QStringLiteral("Thoát"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {cmdNew, cmdDel, cmdSave, cmdExit})
        buttons->addWidget(b);
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Danh sách nhóm :"), this), 0, 0);
    layout->addWidget(Grid, 1, 0);
    layout->addLayout(buttons, 2, 0);
    connect(cmdNew, &QPushButton::clicked, this, &frmNhomTC::cmdNew_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmNhomTC::cmdDel_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmNhomTC::cmdSave_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    modHethong::CenterForm(this, true, true);
    SetupGrid();
    LoadData();
}

// Run once by the constructor. Later reloads go through LoadData alone and keep the columns, lists
// and bindings made here.
void frmNhomTC::SetupGrid()
{
    Grid->ClearRows(true);
    Grid->AddColumn(QStringLiteral("Stt"), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    Grid->AddColumn(QStringLiteral("Nhom"), QStringLiteral("Tên nhóm"), bmSheet::AlignLeft, 190, true, bmSheet::KindLookup);
    Grid->AddColumn(QStringLiteral("Dieukienchon"), QStringLiteral("Điều kiện chọn"), bmSheet::AlignCenter, 110, true,
                    bmSheet::KindLookup);
    Grid->AddColumn(QStringLiteral("SoTCchon"), QStringLiteral("Số tín chỉ chọn"), bmSheet::AlignRight, 110, true,
                    bmSheet::KindNumber);
    cboNhomHP->Clear();
    // Each item carries the group's name as text and its code as data. Saving and deleting work
    // with the code, read through CellData.
    for (const modCTDT::MucHocky &m : modNhomTC::DanhmucNhom())
        cboNhomHP->AddItem(m.text, -1, false, -1, m.code);
    cboDieukien->Clear();
    // For the rule, text and code are the same sign, just as LoadData sets both from one value.
    cboDieukien->AddItem(QStringLiteral("="), -1, false, -1, QStringLiteral("="));
    cboDieukien->AddItem(QStringLiteral(">="), -1, false, -1, QStringLiteral(">="));
    Grid->setColCombo(ColGroupName, cboNhomHP);
    Grid->setColCombo(ColGroupRule, cboDieukien);
    Grid->setEditable(true);
    // The group name column is the key of a row. The field order used here is repeated by the
    // lists of loaded values in cmdSave_Click, so both must change together.
    m_rows.bind(Grid, {ColGroupName},
                {{QStringLiteral("MaNHPTC"), ColGroupName},
                 {QStringLiteral("Dieukienchon"), ColGroupRule},
                 {QStringLiteral("SoTCchon"), ColGroupCredits}},
                [this](int row) { return Grid->CellText(row, ColGroupName); });
    m_rows.setReload([this] { LoadData(); });
}

// Refills the grid from the database. Rows typed but not saved are dropped, since the grid is
// cleared first.
void frmNhomTC::LoadData()
{
    Grid->ClearRows();
    for (const modNhomTC::Nhom &n : modNhomTC::LoadData(m_loai, m_owner)) {
        const int r = Grid->AddRow();
        Grid->setCellText(r, 1, QString::number(r));
        Grid->SetCell(r, ColGroupName, n.tenNhom, n.maNHPTC);
        Grid->SetCell(r, ColGroupRule, n.dieukienchon, n.dieukienchon);
        Grid->setCellText(r, ColGroupCredits, n.soTCchon);
    }
    // From here on these values are the loaded ones. cmdDel_Click erases a group from the database
    // only when RowLoaded says the row came from there.
    Grid->MarkLoaded();
}

// Asks for the edit right of this kind of curriculum and tells the user when it is missing.
// Deleting a group needs this same right, not the separate delete right.
bool frmNhomTC::mayEdit()
{
    if (modDeclares::CheckRight(modCTDT::bang(m_loai).rightEdit))
        return true;
    modMessage::MsgWarning(QStringLiteral("Không được phân quyền sử dụng."));
    return false;
}

// Adds a blank row and moves to its name cell. No right is asked for and nothing is written until
// the row is saved.
void frmNhomTC::cmdNew_Click()
{
    const int r = Grid->AddRow();
    Grid->setCellText(r, 1, QString::number(r));
    Grid->setCurrentCell(r, ColGroupName);
    Grid->setFocus();
}

// Deletes the current row at once, without waiting for a save. A row that was never stored only
// leaves the grid.
void frmNhomTC::cmdDel_Click()
{
    const int r = Grid->Row();
    // Rows count from 1, so 0 means that no row is selected.
    if (r == 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn nhóm."));
        return;
    }
    if (!mayEdit())
        return;
    const QString code = Grid->CellData(r, ColGroupName);
    try {
        // An empty code means that no group has been chosen on the row, so there is no use to look
        // up. The test comes before the question, so nobody confirms a deletion that is then
        // refused.
        if (!code.isEmpty() && modNhomTC::NhomDangdung(m_loai, m_owner, code)) {
            modMessage::MsgWarning(QStringLiteral("Nhóm đang được sử dụng."));
            return;
        }
        if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xoá nhóm hiện tại?")))
            return;
        // A stored group as the list loaded it: one changed or deleted elsewhere meanwhile is refused.
        if (!code.isEmpty() && Grid->RowLoaded(r)) {
            const gridsave::Table table = modNhomTC::Xoa(m_loai, m_owner);
            gridsave::erase(table, {m_rows.loadedRow(r, table.fields)});
        }
    } catch (const gridsave::Refused &e) {
        listwin::ShowSaveError(m_rows, e);
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: ") + e.text());
        return;
    }
    // Both handlers above return, so a row whose erase failed stays visible.
    Grid->RemoveRow(r);
    ShowSuccess(QStringLiteral("Xóa xong"));
}

// Checks the rows as typed, works out the changed ones, lets GopNhomLap deal with groups chosen
// more than once, then stores the result. A step that fails returns before MarkLoaded, so unsaved
// values are not taken for loaded ones.
void frmNhomTC::cmdSave_Click()
{
    if (!mayEdit())
        return;
    // Ends an edit still open in a cell, so that its text is in the grid before the loops read it.
    Grid->EndEdit();
    QVector<modNhomTC::Nhom> rows;
    for (int r = 1; r <= Grid->Rows(); ++r) {
        rows << modNhomTC::Nhom{Grid->CellData(r, ColGroupName), Grid->CellText(r, ColGroupName), Grid->CellData(r, ColGroupRule),
                                Grid->CellText(r, ColGroupCredits)};
    }
    if (const std::optional<modNhomTC::Loi> loi = modNhomTC::Kiemtra(rows)) {
        if (loi->row > 0)
            Grid->setRow(loi->row);
        modMessage::MsgWarning(loi->text);
        Grid->setFocus();
        return;
    }
    const gridsave::Table table = modNhomTC::BangNhom(m_loai, m_owner);
    QVector<gridsave::Row> changed;
    QVector<modNhomTC::DongLuoi> grid;
    try {
        changed = m_rows.changed(table.fields);
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: ") + e.text());
        return;
    }
    // Passes every row, changed or not, with its present code and the code it was loaded with. Row
    // 3 loaded as A and now set to B goes in as 3, B, A; a new row 4 set to B goes in as 4, B and
    // an empty code.
    for (int r = 1; r <= Grid->Rows(); ++r)
        grid << modNhomTC::DongLuoi{r, Grid->CellData(r, ColGroupName), Grid->RowLoaded(r) ? Grid->LoadedData(r, ColGroupName) : QString(),
                                    QStringList{Grid->LoadedData(r, ColGroupName), Grid->LoadedData(r, ColGroupRule),
                                                Grid->LoadedText(r, ColGroupCredits)}};
    if (const std::optional<modNhomTC::Loi> loi = modNhomTC::GopNhomLap(changed, grid)) {
        Grid->setRow(loi->row);
        modMessage::MsgWarning(loi->text, false);
        Grid->setFocus();
        return;
    }
    if (!listwin::SaveChanges(m_rows, table, changed))
        return;
    // A group chosen on several rows is stored once: the rows above the lowest
    // stay shown as they are until the list is loaded again.
    Grid->MarkLoaded();
    ShowSuccess(QStringLiteral("Lưu xong"));
}

// Both form names open the same dialog and differ in the Loai and in the argument that names the
// owner. The dialog gets no parent, so whoever asks for it has to manage its lifetime.
CAD_REGISTER_FORM(frmCTDT_NhomTC, {"MaNG"}, [](const forms::Args &a) {
    return new frmNhomTC(Loai::Khung, a.value(QStringLiteral("MaNG")));
})
CAD_REGISTER_FORM(frmCTDTTT_NhomTC, {"MaL"}, [](const forms::Args &a) {
    return new frmNhomTC(Loai::Lop, a.value(QStringLiteral("MaL")));
})
