/*
 * Shows a grade sheet in an editable grid and carries marks between that grid and m_sheet, which
 * the gradeentry functions load, compute and save. Grid row r stands for student r - 1; readRow
 * copies a row into the sheet and fillRow copies it back, so a computation is read, compute, fill.
 * m_filling is set while the program itself writes cells, which keeps the edit handlers from
 * answering their own output. MarkLoaded sets the baseline against which unsaved changes are
 * judged. A by-room window has no rows until a room is chosen.
 */
#include "results/frmNhapdiem.h"

#include "reports/ShowSuccess.h"
#include "reports/modRpt.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/DbError.h"
#include "shared/grid/modGrid.h"
#include "shared/RecordText.h"
#include "shared/StaleRefusal.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Kind 2 columns get a shade by coefficient; coefficient 1, and the 0 that kind 1 columns carry,
// both end at the palest yellow. Roles without a case get an invalid QColor, which means no colour
// of their own.
QColor entryColumnColour(const gradeentry::Column &c)
{
    switch (c.role) {
    case gradeentry::Role::Coursework:
        if (c.coefficient == 2)
            return QColor(255, 255, 198);
        if (c.coefficient == 3)
            return QColor(228, 235, 252);
        return QColor(255, 255, 231);
    case gradeentry::Role::Exam:
        return QColor(255, 227, 198);
    case gradeentry::Role::AttemptGrade:
    case gradeentry::Role::Grade:
    case gradeentry::Role::Letter:
    case gradeentry::Role::FourPoint:
        return QColor(198, 255, 198);
    default:
        return QColor();
    }
}

const QString kEntryInvalidMark = QStringLiteral("Điểm không hợp lệ.");

} // namespace

// Builds the bar and grid, connects them and then loads the data. A db::DbError from the loading
// is not caught here: it leaves the constructor and openGradeEntry turns it into a form error.
frmNhapdiem::frmNhapdiem(const QString &maLHP, gradeentry::Variant variant, QWidget *parent) : QWidget(parent)
{
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    cmdRefresh = listwin::ToolButton(this, QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"));
    cmdSave = listwin::ToolButton(this, QStringLiteral("cmdSave"), QStringLiteral("Lưu dữ liệu"), QStringLiteral("Lưu"));
    cmdDHP = listwin::ToolButton(this, QStringLiteral("cmdDHP"), QStringLiteral("Tính điểm học phần"), QStringLiteral("Tính"));
    cmdDel = listwin::ToolButton(this, QStringLiteral("cmdDel"), QStringLiteral("Xóa dữ liệu"), QStringLiteral("Xóa"));
    cmdPrint = listwin::ToolButton(this, QStringLiteral("cmdPrint"), QStringLiteral("In bảng điểm"), QStringLiteral("In"));
    cmdFilter = listwin::ToolButton(this, QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"));
    cmdExcel = listwin::ToolButton(this, QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"));
    cmdCopy = listwin::ToolButton(this, QStringLiteral("cmdCopy"), QStringLiteral("Sao chép vào Clipboard"), QStringLiteral("Chép"));
    cmdPaste = listwin::ToolButton(this, QStringLiteral("cmdPaste"), QStringLiteral("Dán từ Clipboard"), QStringLiteral("Dán"));
    chkNhaphang = new QCheckBox(QStringLiteral("Nhập theo hàng"), this);
    chkNhaphang->setObjectName(QStringLiteral("chkNhaphang"));
    // The room box is created for by-room windows alone, so code shared with the section windows
    // tests the pointer before using it.
    if (variant.byRoom) {
        auto *lblHocky = new QLabel(QStringLiteral("Phòng thi :"), this);
        cboPhongthi = new QComboBox(this);
        cboPhongthi->setObjectName(QStringLiteral("cboPhongthi"));
        cboPhongthi->setMinimumWidth(110);
        bar->addWidget(lblHocky);
        bar->addWidget(cboPhongthi);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{cmdRefresh, cmdSave, cmdDHP, cmdDel, cmdPrint, cmdFilter, cmdExcel,
                                                       cmdCopy, cmdPaste, chkNhaphang})
        bar->addWidget(w);
    lblHocphan = new QLabel(this);
    lblHocphan->setObjectName(QStringLiteral("lblHocphan"));
    bar->addWidget(lblHocphan, 1);

    Grid = new bmSheet(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 0, 3, 3);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(Grid);

    connect(cmdRefresh, &QToolButton::clicked, this, [this] {
        // TestSave comes first because the reload replaces the rows, and with them any edit not
        // yet saved.
        if (TestSave() && KiemtraPhongthi())
            LoadDiemLHP();
    });
    connect(cmdSave, &QToolButton::clicked, this, [this] { SaveGrades(); });
    connect(cmdDHP, &QToolButton::clicked, this, [this] {
        commitEdit();
        // Marks the recomputation as the user's wish, so that the save also treats rows whose
        // grades now differ as his changes.
        m_sheet.recomputed = true;
        TinhDiemTatca();
    });
    connect(cmdDel, &QToolButton::clicked, this, [this] { DeleteGrades(); });
    connect(cmdPrint, &QToolButton::clicked, this, [this] { print(); });
    connect(cmdExcel, &QToolButton::clicked, this, [this] {
        commitEdit();
        modGrid::ExportGridExcel(Grid);
    });
    connect(cmdCopy, &QToolButton::clicked, this, [this] {
        commitEdit();
        Grid->CopyClipboard();
    });
    connect(cmdPaste, &QToolButton::clicked, this, [this] { paste(); });
    connect(cmdFilter, &QToolButton::clicked, this, [this] {
        commitEdit();
        // The two SetBusy calls bracket the filter; the closing one, with true, applies the
        // account's rights to the buttons again.
        SetBusy(false);
        modGrid::MoLocCot(this, Grid, Grid->Col());
        SetBusy(true);
    });
    connect(Grid, &bmSheet::HeaderRightClick, this, [this](int col) {
        commitEdit();
        SetBusy(false);
        modGrid::MoLocCot(this, Grid, col);
        SetBusy(true);
    });
    connect(chkNhaphang, &QCheckBox::clicked, this, [this](bool on) { Grid->setMoveCell(on ? 0 : 1); });
    connect(Grid, &bmSheet::CellEdited, this, &frmNhapdiem::cellEdited);
    // Both change signals share one handler, which reacts to the fail column; typed marks arrive
    // through CellEdited.
    connect(Grid, &bmSheet::CellChanged, this, &frmNhapdiem::cellChanged);
    connect(Grid, &bmSheet::CellValueChanged, this, &frmNhapdiem::cellChanged);

    // By room, the maLHP argument holds a course key instead of a section. The three characters of
    // the unit are skipped: 0411235678 gives term 041 and course 5678.
    if (variant.byRoom) {
        // The key of a course in a term: term (3), unit (3), course (4).
        m_sheet = gradeentry::loadRoomSheet(maLHP.left(3), maLHP.mid(6, 4), variant.attempt);
        lblHocphan->setText(m_sheet.tenHP + QStringLiteral(" (") + modGlobal::TenHocky(m_sheet.maHK, true) + QLatin1Char(')'));
        for (const auto &room : gradeentry::examRooms(m_sheet.maHK, m_sheet.maHP, variant.attempt))
            cboPhongthi->addItem(room.second, room.first);
        // A combo box selects the first item added to it. Setting -1 undoes that, so no room looks
        // chosen while m_sheet.room is still empty.
        cboPhongthi->setCurrentIndex(-1);
        connect(cboPhongthi, &QComboBox::activated, this, [this](int index) { ChonPhongthi(index); });
        // No showSheet runs on this path, so the rights have to be applied directly.
        SetRight();
        return;
    }
    m_sheet = gradeentry::load(maLHP, variant);
    lblHocphan->setText(m_sheet.tenlop);
    SetupGridNhapdiem();
    // The sheet has just been loaded, so it is shown without a second read.
    showSheet(false);
}

// Switches the sheet to another room: settles unsaved edits, empties the grid, loads the room and
// rebuilds the columns, since another room may bring another formula.
void frmNhapdiem::ChonPhongthi(int index)
{
    // Edits of the room shown before are not lost by choosing another.
    const QString wanted = cboPhongthi->itemData(index).toString();
    // Choosing the room already shown does nothing, so its edits stay in place.
    if (wanted == m_sheet.room)
        return;
    if (!TestSave()) {
        // The box has already moved to the new room and must go back to the one still shown;
        // findData gives -1 when none was.
        cboPhongthi->setCurrentIndex(cboPhongthi->findData(m_sheet.room));
        return;
    }
    m_filling = true;
    Grid->ClearRows();
    m_filling = false;
    QString refused;
    try {
        refused = gradeentry::chooseRoom(m_sheet, wanted, cboPhongthi->itemText(index));
    } catch (const db::DbError &e) {
        // A database failure takes the same way out as a refusal: one message, and a box with no
        // room selected.
        refused = QStringLiteral("Lỗi xảy ra: \r\n") + e.text();
    }
    if (!refused.isEmpty()) {
        modMessage::MsgWarning(refused, false);
        cboPhongthi->setCurrentIndex(-1);
        return;
    }
    SetupGridNhapdiem();
    showSheet(false);
}

// Guards the actions that need rows. Section sheets pass at once; a by-room sheet passes when it
// has a room, otherwise the user is warned and the focus goes to the room box.
bool frmNhapdiem::KiemtraPhongthi()
{
    if (!m_sheet.variant.byRoom || !m_sheet.room.isEmpty())
        return true;
    modMessage::MsgWarning(QStringLiteral("Chưa chọn phòng thi."), false);
    if (cboPhongthi)
        cboPhongthi->setFocus();
    return false;
}

frmNhapdiem::~frmNhapdiem() = default;

// The name given to the save and the delete as their window argument; it is empty for the windows
// without a display name.
QString frmNhapdiem::windowTag() const
{
    // The second-attempt and by-room windows have no display name of their own.
    return m_sheet.variant.attempt == 1 && !m_sheet.variant.byRoom ? QStringLiteral("Nhập điểm") : QString();
}

void frmNhapdiem::SetupGridNhapdiem()
{
    // Its columns reset the grid once, not once each.
    const bmSheet::Held held(Grid);
    Grid->ClearRows(true);
    // These six fixed columns are the ones showSheet fills by number, 1 to 6. The mark columns
    // follow them, so adding or removing one here also means changing those numbers and the offset
    // behind gridCol and kFirstMark.
    Grid->AddColumn({}, QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("MaSV"), bmSheet::AlignCenter, 100, false, bmSheet::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Mã số"), bmSheet::AlignCenter, 100, true, bmSheet::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Họ lót"), bmSheet::AlignLeft, 140, true, bmSheet::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tên"), bmSheet::AlignLeft, 60, true, bmSheet::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Ngày sinh"), bmSheet::AlignCenter, 80, true, bmSheet::KindFixedDate);
    for (const gradeentry::Column &c : m_sheet.columns) {
        // Starts from a number column, locked unless the sheet lets this account edit it; the role
        // tests below replace the kind for letters, ticks and notes.
        int kind = c.editable ? bmSheet::KindNumber : bmSheet::KindFixedNumber;
        int width = 40;
        bool shown = true;
        int align = bmSheet::AlignCenter;
        if (c.role == gradeentry::Role::Letter)
            kind = bmSheet::KindFixedText;
        if (c.role == gradeentry::Role::Grade || c.role == gradeentry::Role::Letter || c.role == gradeentry::Role::FourPoint)
            width = 45;
        // Hidden columns are still added, because a sheet column's index is also its offset in the
        // grid. Leaving one out would shift the marks after it into the wrong columns.
        if (c.role == gradeentry::Role::Mean || c.role == gradeentry::Role::FourPoint)
            shown = false;
        if (c.role == gradeentry::Role::Fail)
            kind = c.editable ? bmSheet::KindCheck : bmSheet::KindFixedCheck;
        if (c.role == gradeentry::Role::Note) {
            kind = c.editable ? bmSheet::KindText : bmSheet::KindFixedText;
            width = 150;
            align = bmSheet::AlignLeft;
        }
        // An exam column carries its weight even when that is 0, other columns just when it is
        // not. Seven digits hide the float's rounding error: 0.3f gives 0.3 and not 0.30000001.
        const QString tag = c.weight != 0.0f || c.role == gradeentry::Role::Exam ? QString::number(c.weight, 'g', 7) : QString();
        const int col = Grid->AddColumn(c.key, c.caption, align, width, shown, kind, entryColumnColour(c), tag);
        // What the user types is what counts as unsaved; the grades follow from it.
        const bool input = c.role == gradeentry::Role::Coursework || c.role == gradeentry::Role::Exam ||
                           c.role == gradeentry::Role::Fail || c.role == gradeentry::Role::Note;
        // Computed columns are left out of the unsaved check, so recalculated grades alone do not
        // count as an edit.
        Grid->setColSaved(col, input);
    }
}

bool frmNhapdiem::DaSua() const
{
    return Grid->HasChanges();
}

// Writes a student's cells to his grid row. Callers set m_filling first, since the writes would
// otherwise reach the edit handlers.
void frmNhapdiem::fillRow(int row)
{
    const gradeentry::Student &st = m_sheet.students.at(row - 1);
    for (int i = 0; i < st.cells.size(); ++i)
        Grid->setCellText(row, gridCol(i), st.cells.at(i));
}

// Takes the whole row into the sheet, computed cells included. The gradeentry functions work on
// m_sheet and not on the grid, so this has to run before them.
void frmNhapdiem::readRow(int row)
{
    gradeentry::Student &st = m_sheet.students[row - 1];
    for (int i = 0; i < st.cells.size(); ++i)
        st.cells[i] = Grid->CellText(row, gridCol(i));
}

// Reads the sheet again and shows it without asking about unsaved edits; callers must have saved
// or given them up beforehand.
void frmNhapdiem::LoadDiemLHP()
{
    showSheet(true);
}

// Rebuilds the rows from m_sheet, after reading it again when reread is true. The columns are
// rebuilt only when that read reports a changed formula.
void frmNhapdiem::showSheet(bool reread)
{
    listwin::BusyScope busy([this](bool on) { SetBusy(on); });
    // Without this flag, filling the cells could set off a recomputation from a row that is only
    // half written.
    m_filling = true;
    Grid->setRedraw(false);
    Grid->ClearRows();
    try {
        // A formula changed since the sheet read it brings its own columns.
        if (reread && gradeentry::reload(m_sheet))
            SetupGridNhapdiem();
    } catch (const db::DbError &e) {
        // The loop below still runs after a failed read and shows whatever m_sheet then holds.
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text(), false);
    }
    for (int r = 0; r < m_sheet.students.size(); ++r) {
        const gradeentry::Student &st = m_sheet.students.at(r);
        // Rows are added in student order to an emptied grid, which is what keeps row r and
        // student r - 1 together.
        const int row = Grid->AddRow();
        Grid->setCellText(row, 1, QString::number(row));
        Grid->setCellText(row, 2, st.maSV);
        Grid->setCellText(row, 3, st.maso);
        Grid->setCellText(row, 4, st.holot);
        Grid->setCellText(row, 5, st.ten);
        if (st.ngaysinh.isValid())
            Grid->setCellText(row, 6, st.ngaysinh.toString(QStringLiteral("dd/MM/yyyy")));
        fillRow(row);
    }
    Grid->setRedraw(true);
    m_filling = false;
    // Comes after the last cell is written, so that the filling itself does not count as unsaved
    // changes.
    Grid->MarkLoaded();
}

// Recomputes one row: the grid's texts go into the sheet, computeRow works out the grades there,
// and the result is written back. A row number outside the student list is ignored.
void frmNhapdiem::TinhDiemHP(int row)
{
    if (row < 1 || row > m_sheet.students.size())
        return;
    readRow(row);
    gradeentry::computeRow(m_sheet, m_sheet.students[row - 1]);
    m_filling = true;
    fillRow(row);
    m_filling = false;
}

void frmNhapdiem::TinhDiemTatca()
{
    Grid->setRedraw(false);
    for (int row = 1; row <= Grid->Rows(); ++row)
        TinhDiemHP(row);
    Grid->setRedraw(true);
}

// Handles a finished edit: checks a typed mark, then recomputes the row. Columns left of the marks
// give a negative index and are passed over.
void frmNhapdiem::cellEdited(int row, int col)
{
    if (m_filling)
        return;
    const int i = col - kFirstMark;
    if (i >= 0 && i < m_sheet.columns.size()) {
        const gradeentry::Role role = m_sheet.columns.at(i).role;
        // A mark such as 11 is outside 0 to 10, so it is reported and cleared; the row is then
        // computed with that mark empty.
        if ((role == gradeentry::Role::Coursework || role == gradeentry::Role::Exam) && !gradeentry::validMark(Grid->CellText(row, col))) {
            modMessage::MsgWarning(kEntryInvalidMark, false);
            m_filling = true;
            Grid->setCellText(row, col, QString());
            m_filling = false;
        }
        // A note has no part in the grades, so editing one leaves the row as it is. SaveGrades
        // picks it up from the grid later.
        if (role != gradeentry::Role::Note)
            TinhDiemHP(row);
    }
}

// Recomputes as soon as a fail tick changes. Other columns are left to cellEdited, so a half-typed
// mark is not computed.
void frmNhapdiem::cellChanged(int row, int col)
{
    if (m_filling)
        return;
    const int i = col - kFirstMark;
    if (i >= 0 && i < m_sheet.columns.size() && m_sheet.columns.at(i).role == gradeentry::Role::Fail)
        TinhDiemHP(row);
}

void frmNhapdiem::paste()
{
    commitEdit();
    modGrid::PasteGridClipboard(Grid, this, false);
    // Pasted text passes the same check as a typed mark.
    bool refused = false;
    // The check clears cells itself, and the flag keeps those writes from recomputing row by row;
    // one pass after the loop does it for the whole grid.
    m_filling = true;
    for (int row = 1; row <= Grid->Rows(); ++row)
        for (int i = 0; i < m_sheet.columns.size(); ++i) {
            const gradeentry::Role role = m_sheet.columns.at(i).role;
            if ((role == gradeentry::Role::Coursework || role == gradeentry::Role::Exam) && !gradeentry::validMark(Grid->CellText(row, gridCol(i)))) {
                Grid->setCellText(row, gridCol(i), QString());
                refused = true;
            }
        }
    m_filling = false;
    TinhDiemTatca();
    // One warning covers the paste, however many marks were cleared.
    if (refused)
        modMessage::MsgWarning(kEntryInvalidMark, false);
}

// Saves the grid and returns true when the save went through, which TestSave relies on to let the
// caller continue. The order is fixed: close the editor, read the rows, compare with the check
// copy, then write.
bool frmNhapdiem::SaveGrades()
{
    if (!KiemtraPhongthi())
        return false;
    Grid->EndEdit();
    // Rows are read here even though edits recompute theirs, because a changed note reaches the
    // sheet in no other way. It must precede the comparison, which looks at m_sheet.
    for (int row = 1; row <= Grid->Rows(); ++row)
        readRow(row);
    try {
        if (!compareWithCheckCopy())
            return false;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text(), false);
        return false;
    }
    gradeentry::SaveResult result;
    {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        try {
            // The handlers run from the most derived class to the base. With Refused placed before
            // Stale, a stale sheet would get a plain warning and no offer to read it again.
            result = gradeentry::save(m_sheet, windowTag());
        } catch (const gradeentry::Stale &e) {
            refuseStale(e.text());
            return false;
        } catch (const gradeentry::Refused &e) {
            modMessage::MsgWarning(e.text(), false);
            return false;
        } catch (const db::DbError &e) {
            modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text(), false);
            return false;
        }
        m_filling = true;
        // The save puts typed marks into the form a load gives them, so the grid is refilled to
        // show the stored text.
        for (int row = 1; row <= Grid->Rows(); ++row)
            fillRow(row);
        m_filling = false;
    }
    // A conflict means that nothing was written. Returning before MarkLoaded keeps the edits
    // marked as unsaved unless the user accepts the reload.
    if (!result.conflicts.isEmpty()) {
        refuseStale(refusal::text(gradeentry::marksOf(result.conflicts), refusal::Kind::Changed));
        return false;
    }
    // What was stored, as the grid now shows it, is the next save's baseline.
    Grid->MarkLoaded();
    // A partly skipped save still counts as done: the message gives the number of rows written and
    // the sections left out, and the caller may go on.
    if (!result.skipped.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Đã lưu điểm của %1 sinh viên. Không lưu điểm các lớp học phần ngoài phạm vi "
                                              "quyền của bạn:\r\n")
                                   .arg(result.written)
                                   + result.skipped.join(QStringLiteral("\r\n")),
                               false);
        return true;
    }
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

bool frmNhapdiem::refuseStale(const QString &text)
{
    // Nạp lại shows what is stored and drops the refused edits without
    // asking to save them: they would only be refused again.
    return refusal::offer(text, [this] {
        // Closing the editor before MarkLoaded makes a mark still being typed part of what is
        // dropped, so it cannot turn up as a new change afterwards.
        commitEdit();
        Grid->MarkLoaded();
        LoadDiemLHP();
    });
}

// Offers to compare the marks with their second entry. Returns true when there is no copy, the
// user declines or the marks agree; false stops the save before anything is written.
bool frmNhapdiem::compareWithCheckCopy()
{
    if (!gradeentry::hasCheckCopy(m_sheet) || !modMessage::MsgYesNo(QStringLiteral("Bạn muốn đối chứng dữ liệu không?")))
        return true;
    // Puts back each column's own colour first, so that cells marked by an earlier comparison and
    // corrected since do not stay red.
    for (int row = 1; row <= Grid->Rows(); ++row)
        for (int i = 0; i < m_sheet.columns.size(); ++i)
            Grid->setCellBackColor(row, gridCol(i), Grid->ColBackColor(gridCol(i)));
    const QVector<QPair<int, int>> differing = gradeentry::checkCopyMismatches(m_sheet);
    // The pairs count from 0: student 0, column 2 is grid row 1 and gridCol(2).
    for (const auto &cell : differing)
        Grid->setCellBackColor(cell.first + 1, gridCol(cell.second), QColor(255, 128, 128));
    if (!differing.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Không khớp dữ liệu."), false);
        return false;
    }
    ShowSuccess(QStringLiteral("Khớp dữ liệu"));
    return true;
}

// Deletes the grades of this window's attempt after a confirmation, then shows the sheet as
// stored. Unsaved edits are not offered for saving, as the reload replaces them.
void frmNhapdiem::DeleteGrades()
{
    commitEdit();
    if (!KiemtraPhongthi())
        return;
    const QString question = m_sheet.variant.attempt == 2 ? QStringLiteral("Bạn muốn xoá bảng điểm lần 2?")
                                                          : QStringLiteral("Bạn muốn xoá bảng điểm?");
    if (!modMessage::MsgYesNo(question))
        return;
    QStringList skipped;
    {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        try {
            skipped = gradeentry::deleteGrades(m_sheet, windowTag());
        } catch (const gradeentry::Stale &e) {
            refuseStale(e.text());
            return;
        } catch (const gradeentry::Refused &e) {
            modMessage::MsgWarning(e.text(), false);
            return;
        } catch (const db::DbError &e) {
            modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text(), false);
            return;
        }
    }
    LoadDiemLHP();
    // Sections outside the account's scope keep their grades, so the list of them takes the place
    // of the success message.
    if (!skipped.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Không xóa điểm các lớp học phần ngoài phạm vi quyền của bạn:\r\n") +
                                   skipped.join(QStringLiteral("\r\n")),
                               false);
        return;
    }
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmNhapdiem::print()
{
    // The report calls below receive codes and not the grid, so unsaved marks are settled before
    // printing.
    if (!KiemtraPhongthi() || !TestSave())
        return;
    try {
        if (m_sheet.variant.byRoom) {
            gMaNDBaocao = QStringLiteral("BC_DSTHIGD1");
            modRpt::PrintDSThiGD1Phongs(QStringLiteral("'") + m_sheet.room + QStringLiteral("'"), m_sheet.variant.attempt);
            return;
        }
        // Both globals must be set before the call, which is given the attempt alone. The section
        // code is put in quotes as a list of one.
        gMaNDBaocao = QStringLiteral("BC_BDLHP");
        gDSLopHP = QStringLiteral("'") + m_sheet.maLHP + QStringLiteral("'");
        modRpt::PrintBangdiemLHPs(m_sheet.variant.attempt);
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text(), false);
    }
}

void frmNhapdiem::commitEdit()
{
    // A mark still in its cell editor is the user's as much as one he left
    // the cell with: it is taken into the grid before anything reads, resets
    // or asks about the rows (a reset would drop the editor with the mark).
    if (Grid->IsEditing())
        Grid->EndEdit();
}

// Asks about unsaved edits; on false the caller must stop. The open editor is committed first, or
// DaSua would miss the mark in it.
bool frmNhapdiem::TestSave()
{
    commitEdit();
    return listwin::TestSave(DaSua(), [this] { return SaveGrades(); });
}

// SetRight runs after listwin::SetBusy, so the account's rights have the last word on the buttons.
void frmNhapdiem::SetBusy(bool on)
{
    listwin::SetBusy(this, on);
    if (on)
        SetRight();
}

// Editing needs either entry right, while deleting goes by the stricter mayDelete. An editable
// grid still has locked columns, as their kinds were fixed in SetupGridNhapdiem.
void frmNhapdiem::SetRight()
{
    const bool edit = m_sheet.mayEdit();
    cmdSave->setEnabled(edit);
    cmdPaste->setEnabled(edit);
    cmdDel->setEnabled(m_sheet.mayDelete());
    Grid->setEditable(edit);
}

// Setting the index from code does not emit activated, so ChonPhongthi is called directly. An
// unknown room, or a window without a room box, is ignored.
void frmNhapdiem::chooseRoomForShot(const QString &room)
{
    const int index = cboPhongthi ? cboPhongthi->findData(room) : -1;
    if (index < 0)
        return;
    cboPhongthi->setCurrentIndex(index);
    ChonPhongthi(index);
}

void frmNhapdiem::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open with its edits when the save fails or the user
    // cancels.
    if (!TestSave()) {
        event->ignore();
        return;
    }
    Grid->ClearRows(true);
    QWidget::closeEvent(event);
}

namespace {

// Creates the window for one member of the family and turns a database error into the FormError
// thrown to the opener. By room the key comes from Key, otherwise from MaLHP; both fall back to
// gKeyLHP.
QWidget *openGradeEntry(const forms::Args &a, int kind, int attempt, bool byRoom = false)
{
    const QString maLHP = a.value(byRoom ? QStringLiteral("Key") : QStringLiteral("MaLHP"), gKeyLHP);
    try {
        auto *w = new frmNhapdiem(maLHP, {kind, attempt, byRoom});
        // A picture of a room shows its first room.
        if (byRoom && a.contains(QStringLiteral("Room")))
            w->chooseRoomForShot(a.value(QStringLiteral("Room")));
        return w;
    } catch (const db::DbError &e) {
        throw forms::FormError(e.text());
    }
}

} // namespace

// MaLHP: the section (the selected section of the tree when not given).
CAD_REGISTER_FORM(frmNhapdiem1, {}, [](const forms::Args &a) { return openGradeEntry(a, 1, 1); })
CAD_REGISTER_FORM(frmNhapdiem2, {}, [](const forms::Args &a) { return openGradeEntry(a, 2, 1); })
CAD_REGISTER_FORM(frmNhapdiem1L2, {}, [](const forms::Args &a) { return openGradeEntry(a, 1, 2); })
CAD_REGISTER_FORM(frmNhapdiem2L2, {}, [](const forms::Args &a) { return openGradeEntry(a, 2, 2); })
// Key: a course of a term (the selected tree key when not given); Room: a room to show.
CAD_REGISTER_FORM(frmNhapdiemP1, {}, [](const forms::Args &a) { return openGradeEntry(a, 1, 1, true); })
CAD_REGISTER_FORM(frmNhapdiemP1L2, {}, [](const forms::Args &a) { return openGradeEntry(a, 1, 2, true); })
