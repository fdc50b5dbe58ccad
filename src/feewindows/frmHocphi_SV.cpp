/*
 * Lists the section enrolments of one student in a chosen term with their fees, and lets a user
 * with the right delete one of them. The student is fixed when the dialog is created; the term
 * sits in m_maHK, which cboHocky_Click takes from the combo before LoadData fills the grid.
 * LoadData also leaves its rows in SavedRows, and cmdXoa_Click sends that snapshot with the
 * delete, so an enrolment changed in the meantime is not removed. Loading, filtering and deleting
 * run inside a BusyScope that switches the window through setIdle. Double-clicking a section name
 * closes the dialog and moves on to that section in the main window.
 */
#include "feewindows/frmHocphi_SV.h"

#include "feewindows/FeeGrid.h"
#include "fees/Money.h"
#include "mainwindow/frmMain.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/ListWindow.h"
#include "shared/RecordText.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/frmSapxepGrid.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using S = bmSheet;

// Keeps a null fee as an empty cell, so it does not look like a fee of 0.
QString feeCell(const QVariant &v)
{
    return v.isNull() ? QString() : feegrid::amountText(fees::money(db::Value(v)));
}

} // namespace

// Builds the controls, connects them, and loads a term at once if the one passed in is usable.
// Otherwise the grid stays empty until the user picks a term.
frmHocphi_SV::frmHocphi_SV(const QString &maSV, const QString &maHK, QWidget *parent) : QDialog(parent), m_maSV(maSV)
{
    setObjectName(QStringLiteral("frmHocphi_SV"));
    setWindowTitle(QStringLiteral("Sinh viên"));
    resize(760, 420);
    auto *layout = new QVBoxLayout(this);
    bmSkin = new QLabel(GetHotenSV(maSV), this);
    bmSkin->setObjectName(QStringLiteral("bmSkin"));
    QFont f = bmSkin->font();
    f.setBold(true);
    bmSkin->setFont(f);
    layout->addWidget(bmSkin);
    // Replaces the general title set above with the student's name, which is known only after the
    // label was filled.
    setWindowTitle(bmSkin->text());
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Học kỳ :"), this));
    cboHocky = new bmTxCombo(this);
    cboHocky->setObjectName(QStringLiteral("cboHocky"));
    cboHocky->setEditable(true);
    cboHocky->setMinimumWidth(160);
    bar->addWidget(cboHocky);
    cmdRefresh = listwin::ToolButton(this, QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"),
                                     QStringLiteral("Nạp lại"));
    cmdSX = listwin::ToolButton(this, QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"));
    cmdFilter = listwin::ToolButton(this, QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"));
    cmdExcel = listwin::ToolButton(this, QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"));
    cmdXoa = listwin::ToolButton(this, QStringLiteral("cmdXoa"), QStringLiteral("Xóa đăng ký lớp"), QStringLiteral("Xóa"));
    for (QToolButton *b : {cmdRefresh, cmdSX, cmdFilter, cmdExcel, cmdXoa})
        bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);
    Grid = new bmSheet(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    layout->addWidget(Grid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    cmdThoat = new QPushButton(QStringLiteral("Thoát"), this);
    cmdThoat->setObjectName(QStringLiteral("cmdThoat"));
    bottom->addWidget(cmdThoat);
    layout->addLayout(bottom);

    connect(cboHocky, &bmTxCombo::Click, this, [this] { cboHocky_Click(); });
    // Typing in the combo forgets the loaded term as soon as the text no longer equals the
    // selected item, so chosenTerm() does not report a term that the box no longer shows. The
    // index is tested first, so List is not asked for a negative one.
    connect(cboHocky, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (cboHocky->ListIndex() < 0 || text != cboHocky->List(cboHocky->ListIndex()))
            m_maHK.clear();
    });
    // Goes through cboHocky_Click and not straight to LoadData, so the term in the box is checked
    // and stored again before the reload.
    connect(cmdRefresh, &QToolButton::clicked, this, [this] { cboHocky_Click(); });
    connect(cmdSX, &QToolButton::clicked, this, [this] { frmSapxepGrid::ShowFor(Grid, this); });
    connect(cmdFilter, &QToolButton::clicked, this, [this] {
        listwin::BusyScope busy([this](bool on) { setIdle(on); });
        modGrid::MoLocCot(this, Grid, Grid->Col());
    });
    connect(Grid, &bmSheet::HeaderRightClick, this, [this](int col) {
        listwin::BusyScope busy([this](bool on) { setIdle(on); });
        modGrid::MoLocCot(this, Grid, col);
    });
    connect(cmdExcel, &QToolButton::clicked, this, [this] { modGrid::ExportGridExcel(Grid); });
    connect(cmdXoa, &QToolButton::clicked, this, [this] { cmdXoa_Click(); });
    connect(cmdThoat, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &bmSheet::DblClick, this, [this](int row, int col) { Grid_Activate(row, col); });

    // Has to come before the term is opened below, because LoadData writes into these columns and
    // stores persons in SavedRows.
    SetupGrid();
    // The first character of the student code is passed to the filler of the term list.
    modGlobal::LoadComboHocky(cboHocky, maSV.left(1), true, false);
    const int at = cboHocky->FindItem(maHK, bmTxCombo::bmSItemText);
    // A term is opened only if it is in the list and its code has exactly three characters; both
    // tests must hold.
    if (at >= 0 && maHK.size() == 3) {
        cboHocky->setListIndex(at);
        cboHocky_Click();
    }
    // Needed when no term was opened above, since nothing else in the constructor has set the
    // state of cmdXoa by then.
    SetRight();
}

void frmHocphi_SV::SetupGrid()
{
    feegrid::defineColumns(Grid, {
                                     {"Stt", 30, S::AlignCenter, S::KindFixedNumber, true},
                                     {"MaLHP", 100, S::AlignCenter, S::KindFixedText, false},
                                     {"Lớp", 100, S::AlignCenter, S::KindFixedText, true},
                                     {"Học phần", 200, S::AlignLeft, S::KindFixedText, true},
                                     {"Số TC", 35, S::AlignCenter, S::KindFixedNumber, true},
                                     {"Đ.ký mới", 35, S::AlignCenter, S::KindFixedCheck, true},
                                     {"Học phí", 70, S::AlignRight, S::KindFixedNumber, true},
                                     {"Miễn giảm", 70, S::AlignRight, S::KindFixedNumber, true},
                                     {"Phải nộp", 70, S::AlignRight, S::KindFixedNumber, true},
                                     {"Đã nộp", 70, S::AlignRight, S::KindFixedNumber, true},
                                     {"Còn thiếu", 70, S::AlignRight, S::KindFixedNumber, true},
                                 });
    // The section code in column 2 is enough as the key, because all rows belong to the same
    // student. The numbers 6 to 11 are positions in the column list above and have to move with
    // it.
    SavedRows.bind(Grid, {2},
                   {{QStringLiteral("Dangkymoi"), 6},
                    {QStringLiteral("Hocphi"), 7},
                    {QStringLiteral("HocphiMiengiam"), 8},
                    {QStringLiteral("HocphiPhainop"), 9},
                    {QStringLiteral("HocphiDanop"), 10},
                    {QStringLiteral("HocphiConlai"), 11}},
                   [this](int row) { return Grid->CellText(row, 3); });
    SavedRows.setReload([this] { LoadData(); });
}

// The switch handed to each BusyScope. When on is true the rights are applied again after SetBusy,
// so that the state of cmdXoa is decided by CheckRight last.
void frmHocphi_SV::setIdle(bool on)
{
    listwin::SetBusy(this, on);
    if (on)
        SetRight();
}

void frmHocphi_SV::SetRight()
{
    cmdXoa->setEnabled(modDeclares::CheckRight(QStringLiteral("TC_LHP_XOADS")));
}

// Takes over the selected term and reloads. If the check of the combo fails, the previous term and
// its rows stay as they are.
void frmHocphi_SV::cboHocky_Click()
{
    if (!listwin::KiemtraHocky(cboHocky))
        return;
    m_maHK = cboHocky->SelItemText();
    LoadData();
}

// Reads the rows of m_maSV and m_maHK anew. Callers other than cboHocky_Click get the term stored
// last, not what is typed in the combo.
void frmHocphi_SV::LoadData()
{
    Grid->ClearRows();
    listwin::BusyScope busy([this](bool on) { setIdle(on); });
    // Who the student is, read before his rows: a code taken by another
    // student in between makes a Delete refuse, never remove his rows.
    SavedRows.setPersons(persons::read(gConnection, persons::Kind::Student, {m_maSV}), -1);
    // The term is a property of the section, so it is tested on LopHP and not on the enrolment.
    // The inner joins leave out an enrolment whose section or course record does not exist. Rows
    // come in order of Thoidiem, with the section code deciding between equal values.
    gConnection.forEach(QStringLiteral("SELECT A.MaLHP, B.Tenlop, C.Hocphan, B.SoTC, A.Dangkymoi, A.Hocphi, A.HocphiMiengiam, "
                                       "A.HocphiPhainop, A.HocphiDanop, A.HocphiConlai FROM SinhvienLopHP A "
                                       "JOIN LopHP B ON A.MaLHP = B.MaLHP JOIN Hocphan C ON B.MaHP = C.MaHP "
                                       "WHERE A.MaSV = ? AND B.MaHK = ? ORDER BY A.Thoidiem, A.MaLHP"),
                        {m_maSV, m_maHK}, [this](const QSqlQuery &q) {
                            const int r = Grid->AddRow();
                            Grid->setCellText(r, 1, QString::number(r));
                            Grid->setCellText(r, 2, q.value(0).toString());
                            Grid->setCellText(r, 3, q.value(1).toString());
                            Grid->setCellText(r, 4, q.value(2).toString());
                            // Going through a double drops needless decimals: 3.00 is shown as 3,
                            // while 2.5 stays 2.5. Null credits leave the cell empty.
                            Grid->setCellText(r, 5, q.value(3).isNull() ? QString() : QString::number(q.value(3).toDouble()));
                            // A null Dangkymoi leaves the tick cell unwritten, which keeps it
                            // apart from a stored 0. The delete compares this column, so the two
                            // cases must not be merged.
                            if (!q.value(4).isNull())
                                Grid->setCellText(r, 6, q.value(4).toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0"));
                            // Fields 5 to 9 go to columns 7 to 11, the ones bound in SetupGrid;
                            // HocphiDanop, field 8, lands in column 10.
                            for (int i = 5; i <= 9; ++i)
                                Grid->setCellText(r, i + 2, feeCell(q.value(i)));
                        });
    Grid->MarkLoaded();
}

// Deletes the enrolment in the current row after a question to the user. The row leaves the grid
// only at the very end, so every earlier return keeps the list as it was.
void frmHocphi_SV::cmdXoa_Click()
{
    if (!listwin::KiemtraHocky(cboHocky))
        return;
    // The button state alone is no check: the right is tested where the delete runs.
    if (!modDeclares::CheckRight(QStringLiteral("TC_LHP_XOADS")))
        return;
    const int row = Grid->Row();
    // Data rows run from 1 to Rows(), so an empty grid or a current row outside that range ends
    // here, before any question is asked.
    if (row < 1 || row > Grid->Rows()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn lớp học phần."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa sinh viên khỏi lớp hiện tại?")))
        return;
    // The grid row supplies only the section code. The student code is the same for each row and
    // is added as a fixed value, so the two together identify the enrolment.
    feegrid::Removal removal;
    removal.keys = QStringList{QStringLiteral("MaLHP")};
    removal.fixed = {{QStringLiteral("MaSV"), m_maSV}};
    // Dangkymoi takes part in the removal as a tick, ahead of the fee columns, in line with the
    // order in which SetupGrid bound them.
    removal.before = {{QStringLiteral("Dangkymoi"), gridsave::Kind::Tick}};
    removal.staleText = QStringLiteral("Đăng ký lớp %1 của sinh viên vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa đăng ký nào; hãy "
                                       "nạp lại danh sách.");
    removal.action = cmdXoa->toolTip();
    removal.note = [](const QString &maSV, const QString &maLHP) {
        return GetSVHienthi(maSV) + QStringLiteral(" - ")
               + modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), maLHP, QStringLiteral("Tenlop"));
    };
    // Must be declared outside the try block: the delete reports through it, and it is read after
    // the block has ended.
    QVector<gridsave::Row> kept;
    const gridsave::Table table = feegrid::removalTable(removal, &kept);
    try {
        // Declared inside the try block, so on an exception it is destroyed before a catch body
        // runs. The window is therefore out of its busy state when the error message appears.
        listwin::BusyScope busy([this](bool on) { setIdle(on); });
        // The enrolment as the list loaded it: changed or gone elsewhere since, it stays.
        gridsave::erase(table, {SavedRows.loadedRow(row, table.fields)});
    } catch (const gridsave::Refused &e) {
        // A refusal is shown together with SavedRows, whereas a database error below only gets its
        // text shown. In both cases the row stays in the grid.
        listwin::ShowSaveError(SavedRows, e);
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text());
        return;
    }
    // A student who has a grade raises no exception; his enrolment comes back in kept. Without
    // this test the row would leave the grid although it is still in the database.
    if (!kept.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Không thể xóa vì sinh viên đã có điểm."));
        return;
    }
    Grid->RemoveRow(row);
    ShowSuccess(QStringLiteral("Xóa xong"));
}

// Reacts only to the section name, column 3, of a data row; a double-click on the header or on
// another column does nothing.
void frmHocphi_SV::Grid_Activate(int row, int col)
{
    if (row < 1 || col != 3)
        return;
    // The code is read from the grid before the dialog closes, and the main window is asked to
    // show the section only after that.
    const QString maLHP = Grid->CellText(row, 2);
    accept();
    if (frmMain *m = frmMain::instance())
        m->ShowSVLHP(m_maSV, maLHP);
}

// MaSV: the student; MaHK: the term shown at opening.
CAD_REGISTER_FORM(frmHocphi_SV, {"MaSV"}, [](const forms::Args &a) -> QWidget * {
    // Without a MaHK argument the dialog opens at the term in gMaHK.
    return new frmHocphi_SV(a.value(QStringLiteral("MaSV")), a.value(QStringLiteral("MaHK"), gMaHK));
})
