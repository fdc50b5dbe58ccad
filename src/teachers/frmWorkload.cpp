/*
 * Fills three windows from the queries in the workload namespace and copies each result row into a
 * bmSheet by column number, so the order of the AddColumn calls is a contract with the loading,
 * saving and double-click code. The statistics window leads to the detail dialog: the current cell
 * decides which teacher and which of the two lists are shown. The deadline dialog is the one that
 * writes back, in the order end edit, check, save, reload. In each constructor the columns are set
 * up before data is loaded. The registrations at the end open the windows by name and fall back on
 * the shared globals for arguments not given.
 */
#include "teachers/frmWorkload.h"

#include "shared/ListWindow.h"

#include "mainwindow/frmMain.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"
#include "shared/modSysDate.h"
#include "teachers/Workload.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Grid columns are numbered from 1 in the order SetupGrid() adds them, so these two must move if a
// column is inserted before them. They decide both where LoadAll() writes the figures and which
// list cmdChitiet_Click() opens.
constexpr int kColTiet = 7, kColCoithi = 8;

QString valueText(const QVariant &v)
{
    return db::Value(v).toString();
}

// The term chooser of a workload window: the terms of level C, summer included.
bmTxCombo *termCombo(QWidget *parent)
{
    // The list is still empty on return. Each caller connects its handlers and then fills it with
    // LoadComboHocky(), where the level and the summer terms are chosen.
    auto *c = new bmTxCombo(parent);
    c->setObjectName(QStringLiteral("cboHocky"));
    c->setEditable(true);
    c->setMinimumWidth(150);
    return c;
}

// A double-click on a section's name (column 3; its code in column 2) closes
// the dialog and brings the main window to that section.
void goToSectionOnDoubleClick(QDialog *dialog, bmSheet *grid)
{
    // The dialog is the context object, so the connection ends with it and the captured pointers
    // are not used after it is destroyed.
    QObject::connect(grid, &bmSheet::DblClick, dialog, [dialog, grid](int row, int col) {
        // Rows count from 1, so a row below 1 is not a data row. Both grids that use this keep the
        // code in column 2 and the name in column 3.
        if (col != 3 || row < 1 || row > grid->Rows())
            return;
        // The code is copied out before the dialog closes, so nothing after close() has to read
        // the grid.
        const QString section = grid->CellText(row, 2);
        dialog->close();
        // There may be no main window, in which case the dialog just closes.
        if (frmMain *m = frmMain::instance())
            m->ShowLHP(section);
    });
}

} // namespace

// ---- Statistics --------------------------------------------------------------

frmGiaovienThongke::frmGiaovienThongke(const QStringList &units, const QString &nodeText, QWidget *parent)
    : ListWindow(parent), m_units(units), m_nodeText(nodeText)
{
    // Handlers are connected and the grid columns exist before the combo is filled at the end, so
    // a Click raised while filling would find a grid that LoadAll() can write to.
    setObjectName(QStringLiteral("frmGiaovienThongke"));
    // The grid holds computed figures in fixed columns, so closing has no edits to lose.
    asksBeforeClosing = false;
    barLayout->addWidget(new QLabel(QStringLiteral("Học kỳ :"), bmBar));
    cboHocky = termCombo(bmBar);
    barLayout->addWidget(cboHocky);
    addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
              [this] { cmdRefresh_Click(); });
    cmdChitiet = addButton(QStringLiteral("cmdChitiet"), QStringLiteral("Xem chi tiết"), QStringLiteral("Chi tiết"),
                           [this] { cmdChitiet_Click(); });
    // The printed title is built from the term, so printing goes ahead only when KiemtraHocky()
    // accepts the chosen one.
    addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"), [this] {
        if (KiemtraHocky())
            cmdPrint_Click();
    });
    addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"), [this] { cmdFilter_Click(); });
    addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"), [this] { cmdExcel_Click(); });
    barLayout->addStretch(1);
    // Hands LoadAll() to the ListWindow base as this window's way of loading its list again.
    reload = [this] { LoadAll(); };
    connect(cboHocky, &bmTxCombo::Click, this, [this] { LoadAll(); });
    // Typing in the combo can leave a text that is not the selected item. The remembered term code
    // is then dropped, so that m_maHK does not go on naming a term the combo no longer shows. When
    // the text equals the selected item, as after a normal choice, the code is kept. The index is
    // tested first because List() needs a selected item.
    connect(cboHocky, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (cboHocky->ListIndex() < 0 || text != cboHocky->List(cboHocky->ListIndex()))
            m_maHK.clear();
    });
    // The clicked position is ignored here; cmdChitiet_Click() reads the grid's current row and
    // column itself, so the button and the double-click follow the same path.
    connect(Grid, &bmSheet::DblClick, this, [this](int, int) { cmdChitiet_Click(); });
    connectGrid();
    SetupGrid();
    modGlobal::LoadComboHocky(cboHocky, QStringLiteral("C"), true, true);
}

// Defines nine columns, numbered from 1 in call order. Column 2 holds the teacher's code and is
// hidden, yet it has to stay because cmdChitiet_Click() reads the teacher from it.
void frmGiaovienThongke::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("MaGV"), S::AlignCenter, 100, false, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Mã số"), S::AlignCenter, 100, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Họ lót"), S::AlignLeft, 140, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tên"), S::AlignLeft, 60, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Ngày sinh"), S::AlignCenter, 80, true, S::KindFixedDate);
    Grid->AddColumn({}, QStringLiteral("Số tiết giảng dạy"), S::AlignCenter, 80, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Số buổi coi thi"), S::AlignCenter, 80, true, S::KindFixedNumber);
    // The unit column is shown only when several units are listed; with one unit it would repeat
    // the same name. It exists in both cases, so LoadAll() can fill column 9 without a test.
    Grid->AddColumn({}, QStringLiteral("Đơn vị"), S::AlignLeft, 150, m_units.size() > 1, S::KindFixedText);
}

// Reloads the whole list for the term selected in the combo. Without an acceptable term it returns
// before touching the grid, so the previous list stays on screen.
void frmGiaovienThongke::LoadAll()
{
    if (!KiemtraHocky())
        return;
    // The item text is the term's code, not the name displayed. It is remembered because the
    // detail dialog and the print title must use the term the figures were loaded for.
    m_maHK = cboHocky->ItemText(cboHocky->ListIndex());
    Busy busy(this);
    // Redrawing is off while rows are added one by one. It is turned on again after the catch
    // block, so a database error does not leave the grid frozen.
    Grid->setRedraw(false);
    Grid->ClearRows();
    try {
        // All figures are fetched before the first row is added, so an error in this query leaves
        // an empty list and not a partial one.
        const QVector<workload::TeacherFigures> rows = workload::loadFigures(m_units, m_maHK);
        modFillbar::Progress progress(qint32(rows.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
        for (const workload::TeacherFigures &t : rows) {
            // AddRow() gives the number of the new row, which also serves as the serial number in
            // column 1.
            const int r = Grid->AddRow();
            Grid->setCellText(r, 1, QString::number(r));
            Grid->setCellText(r, 2, t.maGV);
            Grid->setCellText(r, 3, t.maso);
            Grid->setCellText(r, 4, t.holot);
            Grid->setCellText(r, 5, t.ten);
            // A teacher without a valid birth date gets an empty cell.
            if (t.ngaysinh.isValid())
                Grid->setCellText(r, 6, t.ngaysinh.toString(QStringLiteral("dd/MM/yyyy")));
            Grid->setCellText(r, kColTiet, QString::number(t.tiet));
            Grid->setCellText(r, kColCoithi, QString::number(t.coithi));
            Grid->setCellText(r, 9, t.donvi);
            progress.step();
        }
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text(), false);
    }
    Grid->setRedraw(true);
}

// Opens the list behind one figure. The row selects the teacher and the column selects the kind of
// list: column 7 gives the sections, column 8 the invigilations, and a cell elsewhere only brings
// a warning.
void frmGiaovienThongke::cmdChitiet_Click()
{
    // The double-click on the grid also arrives here and is not stopped by a disabled button, so
    // the button's state has to be tested again.
    if (!cmdChitiet->isEnabled())
        return;
    // The current row can lie outside the data, for example when the list is empty.
    if (Grid->Row() < 1 || Grid->Row() > Grid->Rows()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn hàng."));
        return;
    }
    if (Grid->Col() != kColTiet && Grid->Col() != kColCoithi) {
        modMessage::MsgWarning(QStringLiteral("Cần chọn số lượng để xem chi tiết."));
        return;
    }
    // The choice is also left in the shared globals, which the registered detail forms below use
    // as defaults when they are opened without a teacher or term.
    gMaHK = m_maHK;
    gMaGVChon = Grid->CellText(Grid->Row(), 2);
    frmGiaovienChitiet dlg(Grid->Col() == kColTiet ? frmGiaovienChitiet::Sections : frmGiaovienChitiet::Invigilations, gMaGVChon,
                           gMaHK, this);
    // The dialog lives on the stack and runs modally, so it is gone when this method returns.
    dlg.exec();
}

// Builds the two heading lines in capitals: the term's name in the first, and in the second the
// node text given to the constructor. The term is the loaded one in m_maHK, not the text now
// standing in the combo.
void frmGiaovienThongke::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = (QStringLiteral("Bảng thống kê giảng dạy, coi thi ") + modGlobal::TenHocky(m_maHK, false)).toUpper();
    tieude2 = m_nodeText.toUpper();
}

// ---- A teacher's sections and invigilations ----------------------------------

frmGiaovienChitiet::frmGiaovienChitiet(Kind kind, const QString &maGV, const QString &maHK, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_maGV(maGV), m_maHK(maHK)
{
    // One class serves two registered forms, and the object name tells them apart. The names equal
    // those used in the registrations at the end.
    setObjectName(kind == Sections ? QStringLiteral("frmGiaovienLopHP") : QStringLiteral("frmGiaovienPhongthi"));
    setWindowTitle(modGlobal::GetFieldValue(QStringLiteral("Giaovien"), QStringLiteral("MaGV"), maGV, QStringLiteral("Hoten")));
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Học kỳ :"), this));
    cboHocky = termCombo(this);
    bar->addWidget(cboHocky);
    bar->addStretch(1);
    auto *cmdExcel = new QPushButton(QStringLiteral("Excel"), this);
    cmdExcel->setObjectName(QStringLiteral("cmdExcel"));
    cmdExcel->setToolTip(QStringLiteral("Chuyển sang Excel"));
    auto *cmdThoat = new QPushButton(QStringLiteral("Thoát"), this);
    cmdThoat->setObjectName(QStringLiteral("cmdThoat"));
    bar->addWidget(cmdExcel);
    bar->addWidget(cmdThoat);
    Grid = new bmSheet(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(Grid);
    resize(kind == Sections ? 780 : 760, 420);
    connect(cmdExcel, &QPushButton::clicked, this, [this] { modGrid::ExportGridExcel(Grid); });
    connect(cmdThoat, &QPushButton::clicked, this, &QDialog::close);
    // Choosing another term reloads the list for the same teacher; the kind of list is fixed for
    // the life of the dialog.
    connect(cboHocky, &bmTxCombo::Click, this, [this] { LoadData(m_maGV, cboHocky->ItemText(cboHocky->ListIndex())); });
    // Any change of the text clears the term. When the change comes with a choice from the list,
    // LoadData() sets the term again.
    connect(cboHocky, &QComboBox::editTextChanged, this, [this] { m_maHK.clear(); });
    // Only the section list has a section's code in column 2. In the invigilation list that column
    // holds MaPT, which must not be passed to the main window as a section.
    if (kind == Sections)
        goToSectionOnDoubleClick(this, Grid);
    SetupGrid();
    modGlobal::LoadComboHocky(cboHocky, QStringLiteral("C"), true, false);
    // The wanted term is searched by item text, which holds the code, and not by the name
    // displayed.
    const int item = cboHocky->FindItem(maHK, bmTxCombo::bmSItemText);
    cboHocky->setListIndex(item);
    // Loads from the constructor's arguments and not from m_maHK, because filling the combo and
    // selecting the item can change its text, and the handler above then clears m_maHK.
    LoadData(maGV, maHK);
}

// The two kinds share only the serial number in column 1. Sections use nine columns and
// invigilations eight, and LoadData() branches on the same m_kind, so a change to one layout needs
// the same change there.
void frmGiaovienChitiet::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    if (m_kind == Sections) {
        Grid->AddColumn({}, QStringLiteral("Mã lớp"), S::AlignCenter, 100, true, S::KindFixedText);
        Grid->AddColumn({}, QStringLiteral("Tên lớp"), S::AlignLeft, 100, true, S::KindFixedText);
        Grid->AddColumn({}, QStringLiteral("Học phần"), S::AlignLeft, 200, true, S::KindFixedText);
        Grid->AddColumn({}, QStringLiteral("Thời khóa biểu"), S::AlignLeft, 100, true, S::KindFixedText);
        Grid->AddColumn({}, QStringLiteral("Tuần học"), S::AlignLeft, 80, true, S::KindFixedText);
        Grid->AddColumn({}, QStringLiteral("Số sinh viên"), S::AlignCenter, 50, true, S::KindFixedNumber);
        Grid->AddColumn({}, QStringLiteral("Số tín chỉ"), S::AlignCenter, 50, true, S::KindFixedNumber);
        Grid->AddColumn({}, QStringLiteral("Số tiết"), S::AlignCenter, 50, true, S::KindFixedNumber);
    } else {
        Grid->AddColumn({}, QStringLiteral("MaPT"), S::AlignCenter, 100, false, S::KindFixedText);
        Grid->AddColumn({}, QStringLiteral("Lần thi"), S::AlignCenter, 60, true, S::KindFixedText);
        Grid->AddColumn({}, QStringLiteral("Phòng thi"), S::AlignCenter, 100, true, S::KindFixedText);
        Grid->AddColumn({}, QStringLiteral("Học phần"), S::AlignLeft, 250, true, S::KindFixedText);
        Grid->AddColumn({}, QStringLiteral("Ngày thi"), S::AlignCenter, 80, true, S::KindFixedDate);
        Grid->AddColumn({}, QStringLiteral("Giờ thi"), S::AlignCenter, 80, true, S::KindFixedText);
        Grid->AddColumn({}, QStringLiteral("Thời gian thi"), S::AlignCenter, 80, true, S::KindFixedNumber);
    }
}

// Replaces the list with the given teacher's rows for the given term and remembers that term. An
// error is reported in a message, and rows added before it stay in the grid.
void frmGiaovienChitiet::LoadData(const QString &maGV, const QString &maHK)
{
    m_maHK = maHK;
    Grid->ClearRows();
    try {
        if (m_kind == Sections) {
            for (const workload::SectionRow &s : workload::teacherSections(maGV, maHK)) {
                const int r = Grid->AddRow();
                Grid->setCellText(r, 1, QString::number(r));
                Grid->setCellText(r, 2, s.maLHP);
                Grid->setCellText(r, 3, s.tenlop);
                Grid->setCellText(r, 4, s.hocphan);
                Grid->setCellText(r, 5, s.tkb);
                Grid->setCellText(r, 6, s.tuanhoc);
                Grid->setCellText(r, 7, QString::number(s.sinhvien));
                Grid->setCellText(r, 8, valueText(s.sotc));
                Grid->setCellText(r, 9, valueText(s.sotiet));
            }
            // The section list is complete; the rest of the block fills the other layout.
            return;
        }
        for (const workload::InvigilationRow &p : workload::teacherInvigilations(maGV, maHK)) {
            const int r = Grid->AddRow();
            Grid->setCellText(r, 1, QString::number(r));
            Grid->setCellText(r, 2, p.maPT);
            Grid->setCellText(r, 3, QString::number(p.lan));
            // The exam round is part of both the table name and its key column: for round 2 the
            // room is read from Phongthi2 where MaPT2 equals the row's code. This is one lookup
            // per row, in addition to the query for the list.
            Grid->setCellText(r, 4, modGlobal::GetFieldValue(QStringLiteral("Phongthi%1").arg(p.lan), QStringLiteral("MaPT%1").arg(p.lan),
                                                             p.maPT, QStringLiteral("Phongthi")));
            Grid->setCellText(r, 5, p.hocphan);
            // A room without a date keeps an empty cell.
            if (!db::Value(p.ngay).isNull())
                Grid->setCellText(r, 6, db::Value(p.ngay).toDate().toString(QStringLiteral("dd/MM/yyyy")));
            Grid->setCellText(r, 7, p.gio);
            Grid->setCellText(r, 8, valueText(p.thoigian));
        }
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text(), false);
    }
}

// ---- Grade-entry deadlines ---------------------------------------------------

frmThoihanGVND::frmThoihanGVND(const QString &sections, const QString &treeKey, QWidget *parent)
    : QDialog(parent), m_sections(sections), m_key(treeKey)
{
    setObjectName(QStringLiteral("frmThoihanGVND"));
    setWindowTitle(QStringLiteral("Thời hạn giáo viên nhập điểm"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Danh sách lớp học phần :"), this));
    Grid = new bmSheet(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    layout->addWidget(Grid);
    auto *bar = new QHBoxLayout;
    auto *cmdExcel = new QPushButton(QStringLiteral("Excel"), this);
    cmdExcel->setObjectName(QStringLiteral("cmdExcel"));
    cmdExcel->setToolTip(QStringLiteral("Chuyển sang Excel"));
    auto *cmdFilter = new QPushButton(QStringLiteral("Lọc"), this);
    cmdFilter->setObjectName(QStringLiteral("cmdFilter"));
    cmdFilter->setToolTip(QStringLiteral("Lọc danh sách"));
    auto *cmdPaste = new QPushButton(QStringLiteral("Dán"), this);
    cmdPaste->setObjectName(QStringLiteral("cmdPaste"));
    cmdPaste->setToolTip(QStringLiteral("Dán từ Clipboard"));
    cmdSave = new QPushButton(QStringLiteral("Lưu"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    auto *cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("CmdExit"));
    // Puts these three on the left; the stretch that follows pushes save and exit to the right
    // edge.
    for (QPushButton *b : {cmdExcel, cmdFilter, cmdPaste})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(cmdSave);
    bar->addWidget(cmdExit);
    layout->addLayout(bar);
    resize(1000, 480);
    connect(cmdExcel, &QPushButton::clicked, this, [this] { modGrid::ExportGridExcel(Grid); });
    // The button filters on the current column, while a right-click on a heading filters on the
    // column clicked.
    connect(cmdFilter, &QPushButton::clicked, this, [this] { modGrid::MoLocCot(this, Grid, Grid->Col()); });
    connect(Grid, &bmSheet::HeaderRightClick, this, [this](int col) { modGrid::MoLocCot(this, Grid, col); });
    connect(cmdPaste, &QPushButton::clicked, this, [this] { modGrid::PasteGridClipboard(Grid, this, false); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { CapnhatLockND(); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);
    goToSectionOnDoubleClick(this, Grid);
    // SetupGrid() also binds m_rows to the grid, so it has to run before LoadData() fills the
    // rows. SetRight() comes last and settles whether the filled grid may be edited.
    SetupGrid();
    LoadData();
    SetRight();
}

// Defines twelve columns: five fixed ones that identify the section, then the seven that can be
// edited. The numbers are used again in the binding below, in LoadData() and in CapnhatLockND(),
// so all four places must change together.
void frmThoihanGVND::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Mã LHP"), S::AlignCenter, 110, false, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tên lớp"), S::AlignLeft, 110, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Học phần"), S::AlignLeft, 220, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Giáo viên"), S::AlignLeft, 140, true, S::KindFixedText);
    // These become columns 6 to 9, in the order first round test, first round exam, second round
    // test, second round exam.
    for (const char *c : {"Ktra L1", "Thi L1", "Ktra L2", "Thi L2"})
        Grid->AddColumn({}, QString::fromUtf8(c), S::AlignCenter, 35, true, S::KindCheck);
    Grid->AddColumn({}, QStringLiteral("Bắt đầu nhập điểm"), S::AlignCenter, 75, true, S::KindDate, {}, {}, QStringLiteral("dd/MM/yyyy"));
    Grid->AddColumn({}, QStringLiteral("Kết thúc nhập điểm"), S::AlignCenter, 75, true, S::KindDate, {}, {}, QStringLiteral("dd/MM/yyyy"));
    Grid->AddColumn({}, QStringLiteral("Khóa"), S::AlignCenter, 40, true, S::KindCheck);
    // Ties the grid to the database: column 2 is the key of a row, and columns 6 to 12 belong to
    // the named fields. The last argument gives a row a readable label made of the section's name
    // with its code in brackets.
    m_rows.bind(Grid, {2},
                {{QStringLiteral("NhapdiemKiemtraL1"), 6}, {QStringLiteral("NhapdiemThiL1"), 7}, {QStringLiteral("NhapdiemKiemtraL2"), 8},
                 {QStringLiteral("NhapdiemThiL2"), 9}, {QStringLiteral("Nhapdiemtungay"), 10}, {QStringLiteral("Nhapdiemdenngay"), 11},
                 {QStringLiteral("LockND"), 12}},
                [this](int row) { return QStringLiteral("%1 (%2)").arg(Grid->CellText(row, 3), Grid->CellText(row, 2)); });
    m_rows.setReload([this] { LoadData(); });
}

// Fills the grid from the stored deadlines. It runs when the dialog opens, after a successful
// save, and as the reload action given to m_rows.
void frmThoihanGVND::LoadData()
{
    Grid->setRedraw(false);
    Grid->ClearRows();
    // Keeps a flag that was never set apart from one set to no: null gives an empty cell, false
    // gives 0 and true gives 1.
    const auto flagText = [](const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toInt()); };
    try {
        // Only the length of the tree key is passed to this query, not the key itself; saving
        // passes the whole key.
        for (const workload::DeadlineRow &d : workload::loadDeadlines(m_sections, int(m_key.size()))) {
            const int r = Grid->AddRow();
            Grid->setCellText(r, 1, QString::number(r));
            Grid->setCellText(r, 2, d.maLHP);
            Grid->setCellText(r, 3, d.tenlop);
            Grid->setCellText(r, 4, d.hocphan);
            Grid->setCellText(r, 5, d.giaovien);
            // The teacher's code is attached to the cell that shows the name, so it needs no
            // column of its own.
            Grid->setCellData(r, 5, d.maGV);
            Grid->setCellText(r, 6, flagText(d.ktraL1));
            Grid->setCellText(r, 7, flagText(d.thiL1));
            Grid->setCellText(r, 8, flagText(d.ktraL2));
            Grid->setCellText(r, 9, flagText(d.thiL2));
            Grid->setCellText(r, 10, d.tungay);
            Grid->setCellText(r, 11, d.denngay);
            Grid->setCellText(r, 12, flagText(d.lock));
        }
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text(), false);
    }
    Grid->setRedraw(true);
    // Comes after the last cell is written, so that the loaded values, and not an empty grid, are
    // what is marked.
    Grid->MarkLoaded();
}

// Returns true only after the changes were saved. On a failed check or save it returns false
// without reloading, so what the user typed is still in the grid.
bool frmThoihanGVND::CapnhatLockND()
{
    // Finishes a cell still being edited; otherwise its new value would be missing from the rows
    // read below.
    Grid->EndEdit();
    QVector<workload::DeadlineRow> rows;
    for (int r = 1; r <= Grid->Rows(); ++r) {
        // Only the key and the editable fields are copied; the names and the teacher stay empty in
        // these rows.
        workload::DeadlineRow d;
        d.maLHP = Grid->CellText(r, 2);
        d.ktraL1 = Grid->CellText(r, 6);
        d.thiL1 = Grid->CellText(r, 7);
        d.ktraL2 = Grid->CellText(r, 8);
        d.thiL2 = Grid->CellText(r, 9);
        d.tungay = Grid->CellText(r, 10);
        d.denngay = Grid->CellText(r, 11);
        d.lock = Grid->CellText(r, 12);
        rows << d;
    }
    QString warning;
    // All rows are checked before anything is written. The result is the index of a bad row, or a
    // negative number when there is none.
    const int bad = workload::checkDeadlines(rows, &warning);
    if (bad >= 0) {
        // The vector counts from 0 and the grid from 1, so index 0 selects row 1.
        Grid->setRow(bad + 1);
        modMessage::MsgWarning(warning);
        Grid->setFocus();
        return false;
    }
    // The table description is built with the server's time, so a wrong clock on this computer
    // does not affect it.
    if (!listwin::SaveChanges(m_rows, workload::deadlinesTable(modSysDate::ServerNow(), m_key)))
        return false;
    // Reading back shows the rows as they are now stored, including locks that the save worked out
    // from the dates.
    LoadData();
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

// Without the right QL_THGVND the dialog is for reading: saving is disabled and the grid cannot be
// edited. Export and filter remain available.
void frmThoihanGVND::SetRight()
{
    const bool may = modDeclares::CheckRight(QStringLiteral("QL_THGVND"));
    cmdSave->setEnabled(may);
    Grid->setEditable(may);
}

// Units: a quoted list of units (the chosen units when not given); Node: the title line.
CAD_REGISTER_FORM(frmGiaovienThongke, {}, [](const forms::Args &a) {
    QStringList units;
    modGlobal::LoadDSDonvi(units);
    if (a.contains(QStringLiteral("Units"))) {
        // LoadDSDonvi() takes its list from the global gDSDonvi, so the given units are put there
        // for one call and the user's own choice is restored afterwards. The list is emptied first
        // because the call above has already filled it with the chosen units.
        const QString saved = gDSDonvi;
        gDSDonvi = a.value(QStringLiteral("Units"));
        units.clear();
        modGlobal::LoadDSDonvi(units);
        gDSDonvi = saved;
    }
    const frmMain *m = frmMain::instance();
    // The default title is worked out even when Node is given, so the test for a missing main
    // window is always needed; the unit key then stands in for the node text.
    return new frmGiaovienThongke(units, a.value(QStringLiteral("Node"), m ? m->SelectedNodeTextDV() : gKeyDV));
})
// MaGV and MaHK: the teacher and term (gMaGVChon and gMaHK when not given).
CAD_REGISTER_FORM(frmGiaovienLopHP, {}, [](const forms::Args &a) {
    return new frmGiaovienChitiet(frmGiaovienChitiet::Sections, a.value(QStringLiteral("MaGV"), gMaGVChon),
                                  a.value(QStringLiteral("MaHK"), gMaHK));
})
CAD_REGISTER_FORM(frmGiaovienPhongthi, {}, [](const forms::Args &a) {
    return new frmGiaovienChitiet(frmGiaovienChitiet::Invigilations, a.value(QStringLiteral("MaGV"), gMaGVChon),
                                  a.value(QStringLiteral("MaHK"), gMaHK));
})
// Sections: a quoted list (gDSLopHP when not given); Key: the tree key it came from.
CAD_REGISTER_FORM(frmThoihanGVND, {}, [](const forms::Args &a) {
    return new frmThoihanGVND(a.value(QStringLiteral("Sections"), gDSLopHP), a.value(QStringLiteral("Key"), gKeyLHP));
})
