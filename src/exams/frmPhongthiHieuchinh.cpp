/*
 * Lists the candidates of one exam room and lets a user remove them, reorder them, copy them to
 * the main window's list or print them. Choosing an attempt fills the room box, and choosing a
 * room loads the grid together with a snapshot of seats and persons. Deleting and saving the order
 * compare against that snapshot, so it has to be renewed whenever the grid is loaded. Moving rows
 * changes only the grid until the order is saved. m_maPT is the room chosen in the box, while
 * m_loadedRoom is the room the grid's rows came from.
 */
#include "exams/frmPhongthiHieuchinh.h"

#include "exams/Placement.h"
#include "exams/modPhongthi.h"

#include "reports/ShowReport.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace {

const QString kHieuchinhTag = QStringLiteral("Hiệu chỉnh DS phòng thi");

// Calls the main window's method by name through the meta-object system, so this form needs no
// header of its class. The member must be invokable with a single QString; a wrong name shows up
// only at run time. The direct connection finishes the call before returning, and without a main
// window nothing happens.
void showInMainWindow(const char *member, const QString &code)
{
    if (QWidget *w = mainhost::mainWindow())
        QMetaObject::invokeMethod(w, member, Qt::DirectConnection, Q_ARG(QString, code));
}

// The main window's chosen list of section students.
bmSheet *chosenList()
{
    // The grid is found by its object name, so renaming it there breaks the copy buttons here.
    // Callers must handle null, which means no main window or no such grid.
    QWidget *w = mainhost::mainWindow();
    return w ? w->findChild<bmSheet *>(QStringLiteral("GridDSLHP")) : nullptr;
}

} // namespace

// Cuts the key by position: characters 0 to 2 are the term and 6 to 9 the course, while the unit
// at 3 to 5 is skipped. A key "AAABBBCCCC" gives "AAA" and "CCCC". A shorter key yields a short or
// empty course code, not an error.
frmPhongthiHieuchinh::frmPhongthiHieuchinh(const QString &key, QWidget *parent)
    : ListWindow(parent), m_maHK(key.left(3)), m_maHP(key.mid(6, 4))
{
    setObjectName(QStringLiteral("frmPhongthiHieuchinh"));
    optLan1 = new QRadioButton(QStringLiteral("Lần 1"), bmBar);
    optLan1->setObjectName(QStringLiteral("optLan1"));
    optLan2 = new QRadioButton(QStringLiteral("Lần 2"), bmBar);
    optLan2->setObjectName(QStringLiteral("optLan2"));
    barLayout->addWidget(optLan1);
    barLayout->addWidget(optLan2);
    barLayout->addWidget(new QLabel(QStringLiteral("Phòng thi :"), bmBar));
    cboPhongthi = new bmTxCombo(bmBar);
    cboPhongthi->setObjectName(QStringLiteral("cboPhongthi"));
    cboPhongthi->setEditable(true);
    cboPhongthi->setMinimumWidth(120);
    barLayout->addWidget(cboPhongthi);
    // The check comes first because the box is editable: typed text that matches no entry has no
    // room to reload.
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"), [this] {
        if (KiemtraPhongthi())
            chonPhong();
    });
    cmdDel = addButton(QStringLiteral("cmdDel"), QStringLiteral("Xóa tên sinh viên"), QStringLiteral("Xóa"), [this] { cmdDel_Click(); });
    cmdNext = addButton(QStringLiteral("cmdNext"), QStringLiteral("Di chuyển xuống"), QStringLiteral("Xuống"), [this] { moveRow(1); });
    cmdPrev = addButton(QStringLiteral("cmdPrev"), QStringLiteral("Di chuyển lên"), QStringLiteral("Lên"), [this] { moveRow(-1); });
    cmdSaveTT = addButton(QStringLiteral("cmdSaveTT"), QStringLiteral("Lưu thứ tự danh sách"), QStringLiteral("Lưu TT"),
                          [this] { cmdSaveTT_Click(); });
    cmdDSchon = addButton(QStringLiteral("cmdDSchon"), QStringLiteral("Chuyển vào DS chọn"), QStringLiteral("DS chọn"),
                          [this] { cmdDSchon_Click(); });
    cmdDSchonAll = addButton(QStringLiteral("cmdDSchonAll"), QStringLiteral("Chuyển hết vào DS chọn"), QStringLiteral("Hết vào DS"),
                             [this] { cmdDSchonAll_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("Danh sách thi"), QStringLiteral("In"), [this] { cmdPrintDS_Click(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    lblHocphan = new QLabel(bmBar);
    lblHocphan->setObjectName(QStringLiteral("lblHocphan"));
    barLayout->addSpacing(30);
    barLayout->addWidget(lblHocphan, 1);
    asksBeforeClosing = false;
    connectGrid();

    lblHocphan->setText(modGlobal::GetFieldValue(QStringLiteral("Hocphan"), QStringLiteral("MaHP"), m_maHP, QStringLiteral("Hocphan")) +
                        QStringLiteral(" (") + modGlobal::TenHocky(m_maHK, true) + QLatin1Char(')'));
    connect(optLan1, &QRadioButton::clicked, this, [this] { chonLan(1); });
    connect(optLan2, &QRadioButton::clicked, this, [this] { chonLan(2); });
    connect(cboPhongthi, &bmTxCombo::Click, this, [this] { chonPhong(); });
    connect(cboPhongthi, &QComboBox::editTextChanged, this, [this](const QString &text) {
        // Typed text names no room until one is chosen again.
        if (cboPhongthi->ListIndex() < 0 || text != cboPhongthi->List(cboPhongthi->ListIndex()))
            m_maPT.clear();
    });
    // Row 0 and below are not candidates. The section is opened by the code kept in the cell's
    // data, the student by the text of the MaSV column.
    connect(Grid, &bmSheet::DblClick, this, [this](int row, int col) {
        if (row < 1)
            return;
        if (col == colLopHP)
            showInMainWindow("ShowLHP", Grid->CellData(row, colLopHP));
        else if (col == colLopSH)
            showInMainWindow("ShowSV", Grid->CellText(row, colMaSV));
    });

    // The columns must exist before chonLan() fills rows. setChecked() does not emit clicked, so
    // the first load has to be called explicitly.
    SetupGrid();
    optLan1->setChecked(true);
    chonLan(1);
    SetRight();
}

// The order of the AddColumn calls must match enum Column: Stt is column 1, MaSV is colMaSV = 2,
// and so on to the new-registration check at colDangkymoi = 9. A column inserted here without
// changing the enum shifts every later read and write.
void frmPhongthiHieuchinh::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("MaSV"), S::AlignCenter, 40, false, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Mã số"), S::AlignCenter, 100, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Họ lót"), S::AlignLeft, 140, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tên"), S::AlignLeft, 60, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Ngày sinh"), S::AlignCenter, 80, true, S::KindFixedDate);
    Grid->AddColumn({}, QStringLiteral("Lớp học phần"), S::AlignLeft, 110, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Lớp sinh hoạt"), S::AlignLeft, 100, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Đăng ký mới"), S::AlignCenter, 100, true, S::KindFixedCheck);
}

// One right governs deleting, moving, sorting and saving the order. Reloading, copying to the
// chosen list and printing are not tied to it here.
void frmPhongthiHieuchinh::SetRight()
{
    const bool right = modDeclares::CheckRight(QStringLiteral("QL_PT_HCDS"));
    for (QToolButton *b : {cmdSaveTT, cmdDel, cmdSX, cmdNext, cmdPrev})
        b->setEnabled(right);
    Grid->setEditable(right);
}

// Switches to another attempt. The room box is refilled because rooms are looked up per attempt,
// and the old room code is dropped before the first new room is chosen. With no rooms the grid is
// emptied, so candidates of the previous attempt do not stay on screen.
void frmPhongthiHieuchinh::chonLan(int lan)
{
    m_lan = lan;
    modPhongthi::LoadPhongthiCombo(cboPhongthi, m_maHK, m_maHP, m_lan);
    m_maPT.clear();
    if (cboPhongthi->ListCount() > 0) {
        cboPhongthi->setListIndex(0);
        chonPhong();
    } else {
        Grid->ClearRows();
    }
}

// Takes the room from the selected entry and loads it. With no entry selected it returns and
// leaves the grid as it is.
void frmPhongthiHieuchinh::chonPhong()
{
    if (cboPhongthi->ListIndex() < 0)
        return;
    m_maPT = cboPhongthi->SelItemText();
    LoadRoom(m_maPT, m_lan);
}

// Fills the grid and renews m_loadedRoom, m_seats and m_persons together. They must describe the
// same load, because deleting and saving send them as the expected old state. It is also the
// reload offered after a failed write.
void frmPhongthiHieuchinh::LoadRoom(const QString &maPT, int lan)
{
    setProperty("loading", true);
    Grid->ClearRows();
    m_loadedRoom = maPT.trimmed();
    m_seats.clear();
    {
        Busy busy(this);
        const QVector<exams::Candidate> list = exams::candidatesOfRoom(gConnection, maPT, lan);
        m_persons = persons::loadedOf(list);
        modFillbar::Progress progress(int(list.size()), QStringLiteral(" Đang nạp danh sách . . ."));
        // Class names are cached by the first 8 characters of the student code, so 40 candidates
        // from two classes cost two GetTenlop() calls instead of 40.
        QHash<QString, QString> classNames;
        Grid->setRedraw(false);
        for (const exams::Candidate &k : list) {
            const int r = Grid->AddRow();
            Grid->setCellText(r, 1, QString::number(r));
            Grid->setCellText(r, colMaSV, k.maSV);
            Grid->setCellText(r, colMaso, k.maso);
            Grid->setCellText(r, colHolot, k.holot);
            Grid->setCellText(r, colTen, k.ten);
            Grid->setCellText(r, colNgaysinh, k.ngaysinh.isValid() ? k.ngaysinh.toString(QStringLiteral("dd/MM/yyyy")) : QString());
            // The cell shows the section's name and carries its code as data. Together with MaSV
            // that code forms the row key used by deleting and saving.
            Grid->SetCell(r, colLopHP, k.tenlop, k.maLHP);
            const QString maL = k.maSV.left(8);
            auto it = classNames.find(maL);
            if (it == classNames.end())
                it = classNames.insert(maL, GetTenlop(maL));
            Grid->SetCell(r, colLopSH, *it, k.maL);
            Grid->setCellText(r, colDangkymoi, k.dangkymoi);
            // A seat of 0 is kept as an empty string. It can then never equal a row number, so an
            // unseated candidate is written at the next save of the order.
            m_seats.insert(gridsave::idOf({k.maSV, k.maLHP}), k.seat ? QString::number(k.seat) : QString());
            progress.step();
        }
        Grid->setRedraw(true);
    }
    setProperty("loading", false);
}

// Guards the actions that need a room. It tests the selected index and not the text, so a typed
// name does not pass until an entry is chosen.
bool frmPhongthiHieuchinh::KiemtraPhongthi()
{
    if (cboPhongthi->ListIndex() >= 0)
        return true;
    modMessage::MsgWarning(QStringLiteral("Chưa chọn phòng thi."));
    cboPhongthi->setFocus();
    return false;
}

// Removes the current candidate from the loaded room, after checking the room, the right and the
// selection and asking for confirmation. The grid row goes only once the database has accepted the
// deletion.
void frmPhongthiHieuchinh::cmdDel_Click()
{
    if (!KiemtraPhongthi() || !modDeclares::CheckRight(QStringLiteral("QL_PT_HCDS")))
        return;
    const int r = Grid->Row();
    if (r < 1) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn sinh viên."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa tên sinh viên đang chọn?")))
        return;
    const QString maSV = Grid->CellText(r, colMaSV);
    // The candidate as the list loaded him, in this room: one moved or taken out elsewhere meanwhile is refused.
    gridsave::Row row;
    row.gridRow = r;
    row.key = QStringList{maSV, Grid->CellData(r, colLopHP)};
    row.name = (Grid->CellText(r, colHolot) + QLatin1Char(' ') + Grid->CellText(r, colTen)).trimmed();
    // Loaded and new values are the same pair of room and seat, since nothing is edited. The pair
    // tells the deletion which state the candidate was last seen in.
    row.loaded = row.values = QStringList{m_loadedRoom, m_seats.value(row.id())};
    row.person = persons::find(m_persons, maSV);
    try {
        gridsave::erase(exams::candidatesTable(m_lan, kHieuchinhTag, cmdDel->toolTip(),
                                               GetSVHienthi(maSV) + QStringLiteral(" - ") + GetPhongthiHienthi(m_loadedRoom, m_lan)),
                        {row});
    } catch (const db::DbError &e) {
        // A room changed elsewhere since the load offers its list as it is now.
        listwin::ShowSaveError(Grid, e, [this] { LoadRoom(m_loadedRoom, m_lan); });
        return;
    }
    Grid->RemoveRow(r);
    // Closes the gap in the Stt column only. m_seats keeps the loaded seats, so after removing the
    // third of five candidates seated 1 to 5, the last two show 3 and 4 but still have 4 and 5 on
    // record until the order is saved.
    for (int i = 1; i <= Grid->Rows(); ++i)
        Grid->setCellText(i, 1, QString::number(i));
    ShowSuccess(QStringLiteral("Xóa xong"));
}

// Moves the current row by delta, 1 for down and -1 for up, by swapping it with its neighbour. At
// either end of the list, or with no current row, nothing happens. The selection follows the
// candidate, so repeated clicks carry him further.
void frmPhongthiHieuchinh::moveRow(int delta)
{
    const int r = Grid->Row();
    const int to = r + delta;
    if (r < 1 || to < 1 || to > Grid->Rows())
        return;
    Grid->SwapRows(r, to, 2);
    Grid->setCurrentCell(to, Grid->Col() > 0 ? Grid->Col() : colMaso);
    Grid->setFocus();
}

// Writes the grid's present order as seat numbers. The seat comes from the row's position, not
// from the text in the Stt column.
void frmPhongthiHieuchinh::cmdSaveTT_Click()
{
    if (!KiemtraPhongthi() || !modDeclares::CheckRight(QStringLiteral("QL_PT_HCDS")))
        return;
    // Each candidate's place in the list is his seat; only those whose seat
    // differs from the one loaded are written, compared with it.
    QVector<gridsave::Row> rows;
    for (int r = 1; r <= Grid->Rows(); ++r) {
        gridsave::Row row;
        row.gridRow = r;
        row.key = QStringList{Grid->CellText(r, colMaSV), Grid->CellData(r, colLopHP)};
        row.name = (Grid->CellText(r, colHolot) + QLatin1Char(' ') + Grid->CellText(r, colTen)).trimmed();
        row.loaded = QStringList{m_loadedRoom, m_seats.value(row.id())};
        row.person = persons::find(m_persons, row.key.value(0));
        row.values = row.shown = QStringList{m_loadedRoom, QString::number(r)};
        // With loaded seats 1, 2, 3 and the last two candidates swapped, row 1 compares equal and
        // is skipped, while rows 2 and 3 are written.
        if (row.loaded != row.values)
            rows << row;
    }
    try {
        Busy busy(this);
        gridsave::save(exams::seatOrderTable(m_lan), rows);
    } catch (const db::DbError &e) {
        // A room changed elsewhere since the load offers its list as it is now.
        listwin::ShowSaveError(Grid, e, [this] { LoadRoom(m_loadedRoom, m_lan); });
        return;
    }
    // Reached only after a successful save. The snapshot takes the new seats, so that the next
    // save compares with what is now stored and does not resend these rows.
    for (const gridsave::Row &row : std::as_const(rows))
        m_seats.insert(row.id(), row.values.at(1));
    ShowSuccess(QStringLiteral("Lưu xong"));
}

namespace {

// Adds one candidate as "name (section)" for display, with the student code and section code
// joined in that order as the cell's data. Both copy actions use it, so their entries have the
// same form.
void appendChosen(bmSheet *list, const bmSheet *g, int r)
{
    const int i = list->AddRow();
    list->SetCell(i, 1,
                  g->CellText(r, frmPhongthiHieuchinh::colHolot) + QLatin1Char(' ') + g->CellText(r, frmPhongthiHieuchinh::colTen) +
                      QStringLiteral(" (") + g->CellText(r, frmPhongthiHieuchinh::colLopHP) + QLatin1Char(')'),
                  g->CellText(r, frmPhongthiHieuchinh::colMaSV) + g->CellData(r, frmPhongthiHieuchinh::colLopHP));
}

} // namespace

void frmPhongthiHieuchinh::cmdDSchon_Click()
{
    if (!KiemtraPhongthi())
        return;
    const int r = Grid->Row();
    if (r < 1) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn sinh viên."));
        return;
    }
    if (bmSheet *list = chosenList()) {
        appendChosen(list, Grid, r);
        // Makes the new last entry the current row, so the user sees what was added.
        list->setRow(list->Rows());
    }
}

void frmPhongthiHieuchinh::cmdDSchonAll_Click()
{
    if (!KiemtraPhongthi())
        return;
    bmSheet *list = chosenList();
    if (!list)
        return;
    // Replaces the chosen list, unlike the single copy, which adds to it. The rows are taken from
    // the grid's selection.
    list->ClearRows();
    for (int r : Grid->SelectedRows())
        appendChosen(list, Grid, r);
}

// Prints the room through a report routine looked up by name. A missing routine gives a message,
// not a failure.
void frmPhongthiHieuchinh::cmdPrintDS_Click()
{
    if (!KiemtraPhongthi())
        return;
    gMaNDBaocao = QStringLiteral("BC_DSTHI");
    const report::ShowRoutineEntry *e = report::findShowRoutine(QStringLiteral("ShowRptDSThiPhong"));
    if (!e) {
        modMessage::MsgWarning(QStringLiteral("Chức năng này chưa có trong chương trình."));
        return;
    }
    modGlobal::LoadDorongcot(QStringLiteral("DSTHI"));
    // Only the room code and the attempt are passed on, not the grid's rows, so an order that has
    // not been saved is not handed to the report.
    report::ShowPreview(e->make({{QStringLiteral("MaPT"), m_maPT}, {QStringLiteral("Lanthi"), QString::number(m_lan)}}));
}

// Key: the course node (term, unit, course); the section tree's selection when absent.
CAD_REGISTER_FORM(frmPhongthiHieuchinh, {}, [](const forms::Args &a) -> QWidget * {
    // Trimmed because the constructor cuts the key by position: one leading space would shift both
    // codes.
    return new frmPhongthiHieuchinh(a.value(QStringLiteral("Key"), gKeyLHP).trimmed());
})
