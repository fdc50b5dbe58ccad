/*
 * Edits the list of user-defined columns held in one register, for students or for teachers
 * depending on m_register. LoadData copies the stored columns into the grid and marks them as
 * loaded; SavedRows then works out which rows differ, and cmdSave_Click writes those. A deletion
 * goes to the database at once, while additions, edits and moves wait for a save. On exit the
 * matching open list window is rebuilt, so that it shows the new columns.
 */
#include "lists/frmOptionDS.h"

#include "lists/UserColumns.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/bmLabel.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modMessage.h"
#include "students/frmDS.h"
#include "teachers/frmDSGV.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Grid columns.
enum { ColStt = 1, ColTencot, ColKieu, ColHien, ColRong, ColCanh, ColFld, ColTT };
} // namespace

frmOptionDS::frmOptionDS(QWidget *parent) : frmOptionDS(usercolumns::RegisterName(), parent) {}

// m_register is set before the body because teachers(), which picks the object name here, reads
// it. The combos must be filled before SetupGrid attaches them, and the grid needs its columns
// before LoadData fills it.
frmOptionDS::frmOptionDS(const QString &reg, QWidget *parent) : ListWindow(parent), m_register(reg)
{
    setObjectName(teachers() ? QStringLiteral("frmOptionGV") : QStringLiteral("frmOptionDS"));
    setWindowTitle(QStringLiteral("Danh sách mở rộng"));
    lblCot = new bmLabel(QStringLiteral("Danh sách các cột :"), bmBar);
    lblCot->setObjectName(QStringLiteral("lblCot"));
    barLayout->addWidget(lblCot);
    barLayout->addStretch();
    cmdAdd = addButton(QStringLiteral("cmdAdd"), QStringLiteral("Thêm cột"), QStringLiteral("Thêm"), [this] { cmdAdd_Click(); });
    cmdDel = addButton(QStringLiteral("cmdDel"), QStringLiteral("Xóa cột"), QStringLiteral("Xóa"), [this] { cmdDel_Click(); });
    cmdPrev = addButton(QStringLiteral("cmdPrev"), QStringLiteral("Di chuyển lên"), QStringLiteral("▲"), [this] { cmdPrev_Click(); });
    cmdNext = addButton(QStringLiteral("cmdNext"), QStringLiteral("Di chuyển xuống"), QStringLiteral("▼"), [this] { cmdNext_Click(); });
    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu"), QStringLiteral("Lưu"), [this] { cmdSave_Click(); });
    cmdExit = addButton(QStringLiteral("cmdExit"), QStringLiteral("Thoát"), QStringLiteral("Thoát"), [this] { cmdExit_Click(); });

    cboType = new bmTxCombo(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboAlign = new bmTxCombo(this);
    cboAlign->setObjectName(QStringLiteral("cboAlign"));
    // These two serve only as lists for the grid's lookup cells, so they stay hidden on the window
    // itself.
    for (bmTxCombo *c : {cboType, cboAlign}) {
        c->setDisplayEllipsis(true);
        c->hide();
    }
    for (const usercolumns::TypeItem &t : usercolumns::Types())
        cboType->AddItem(t.label, -1, false, -1, t.kieu);
    for (const usercolumns::AlignItem &a : usercolumns::Alignments())
        cboAlign->AddItem(a.label, -1, false, -1, QString::number(a.code));

    reload = [this] { LoadData(); };
    SetupGrid();
    LoadData();
    SetRight();
    resize(480, 360);
}

// The columns must be added in the order of the enum at the top, since cells are addressed by
// those numbers.
void frmOptionDS::SetupGrid()
{
    Grid->ClearRows(true);
    Grid->AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    Grid->AddColumn(QStringLiteral("Tencot"), QStringLiteral("Tên cột"), bmSheet::AlignLeft, 110, true, bmSheet::KindText);
    Grid->AddColumn(QStringLiteral("Kieu"), QStringLiteral("Kiểu dữ liệu"), bmSheet::AlignLeft, 90, true, bmSheet::KindLookup);
    Grid->AddColumn(QStringLiteral("Show"), QStringLiteral("Hiện"), bmSheet::AlignCenter, 45, true, bmSheet::KindCheck);
    Grid->AddColumn(QStringLiteral("Width"), QStringLiteral("Độ rộng"), bmSheet::AlignCenter, 60, true, bmSheet::KindNumber);
    Grid->AddColumn(QStringLiteral("Align"), QStringLiteral("Căn chỉnh"), bmSheet::AlignCenter, 70, true, bmSheet::KindLookup);
    Grid->AddColumn(QStringLiteral("FldName"), QStringLiteral("FldName"), bmSheet::AlignCenter, 0, false, bmSheet::KindFixedText);
    // The stored order moves with its row; a save writes it only for rows moved or added.
    Grid->AddColumn(QStringLiteral("TT"), QStringLiteral("TT"), bmSheet::AlignCenter, 0, false, bmSheet::KindFixedText);
    Grid->setColCombo(ColKieu, cboType);
    Grid->setColCombo(ColCanh, cboAlign);
    // Rows are identified by the hidden FldName, so renaming a column's title still updates the
    // same row. Stt is not among the tracked fields, being only a position on screen.
    SavedRows.bind(Grid, {ColFld},
                   {{QStringLiteral("Tencot"), ColTencot}, {QStringLiteral("Kieu"), ColKieu}, {QStringLiteral("Show"), ColHien},
                    {QStringLiteral("Width"), ColRong}, {QStringLiteral("Align"), ColCanh}, {QStringLiteral("TT"), ColTT}},
                   [this](int row) { return Grid->CellText(row, ColTencot); });
}

// Replaces whatever is in the grid, unsaved edits included.
void frmOptionDS::LoadData()
{
    Grid->ClearRows();
    for (const usercolumns::UserColumn &u : usercolumns::Load(m_register)) {
        const int r = Grid->AddRow();
        Grid->SetCell(r, ColTencot, u.tencot);
        // Lookup cells hold the label as text and the code as data; cmdSave_Click checks the code,
        // not the label.
        Grid->SetCell(r, ColKieu, usercolumns::TypeLabel(u.kieu), u.kieu);
        Grid->SetCell(r, ColHien, u.show ? QStringLiteral("1") : QStringLiteral("0"));
        Grid->SetCell(r, ColRong, QString::number(u.width));
        Grid->SetCell(r, ColCanh, usercolumns::AlignLabel(u.align), QString::number(u.align));
        Grid->SetCell(r, ColFld, u.fldName);
        Grid->SetCell(r, ColTT, QString::number(u.tt));
    }
    renumber();
    // Comes after all cells are filled, so that the loaded values do not count as edits.
    Grid->MarkLoaded();
    m_moved = false;
}

// Stt is the row's place on screen, written anew after a load or a removal; the stored order is
// kept apart in ColTT.
void frmOptionDS::renumber()
{
    for (int r = 1; r <= Grid->Rows(); ++r)
        Grid->SetCell(r, ColStt, QString::number(r));
}

// One class serves both registers, and this test alone decides the object name, the right to check
// and the list to refresh.
bool frmOptionDS::teachers() const
{
    return m_register.compare(QLatin1String("TabCfgGV2"), Qt::CaseInsensitive) == 0;
}

// The add, delete and save methods test their button's enabled state, so disabling it here also
// refuses a direct call. The arrows stay enabled, as they change only the grid and a move is
// stored only through a save.
void frmOptionDS::SetRight()
{
    const bool may = modDeclares::CheckRight(teachers() ? QStringLiteral("HT_DSMR_GV") : QStringLiteral("HT_DSMR_SV"));
    Grid->setEditable(may);
    cmdDel->setEnabled(may);
    cmdAdd->setEnabled(may);
    cmdSave->setEnabled(may);
}

void frmOptionDS::SetBusy(bool on)
{
    listwin::SetBusy(this, on);
    // The rights come back for every account: going idle never hands the
    // table changes to an account without the right.
    if (!on)
        Grid->setEditable(false);
    else
        SetRight();
}

// The new row has no type, alignment, name or width yet, and cmdSave_Click refuses the whole grid
// until they are entered.
void frmOptionDS::cmdAdd_Click()
{
    if (!cmdAdd->isEnabled())
        return;
    const int r = Grid->AddRow();
    Grid->SetCell(r, ColStt, QString::number(r));
    Grid->setCurrentCell(r, ColTencot);
    Grid->setFocus();
}

void frmOptionDS::cmdDel_Click()
{
    if (!cmdDel->isEnabled())
        return;
    const int r = Grid->Row();
    if (r == 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn cột."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa cột đang chọn?")))
        return;
    // A row never saved has no column to drop.
    if (Grid->RowLoaded(r)) {
        try {
            // Its scope ends with the try block, so the busy state is already over when the
            // handler shows an error.
            Busy busy(this);
            usercolumns::Delete(m_register, {SavedRows.loadedRow(r, usercolumns::saveTable(m_register).fields)});
        } catch (const db::DbError &e) {
            listwin::ShowSaveError(Grid, e, true);
            return;
        }
    }
    // Reached only if the database deletion succeeded or was not needed, so a failed one leaves
    // the row in place. The grid is not reloaded, which keeps unsaved edits in other rows.
    Grid->RemoveRow(r);
    // Closes the gap: removing row 2 of 4 leaves the others numbered 1 to 3.
    renumber();
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmOptionDS::cmdPrev_Click()
{
    const int r = Grid->Row();
    if (r <= 1)
        return;
    modGrid::DoiCotGrid(Grid, r, r - 1);
    // Tells cmdSave_Click that the stored order has to follow the grid; the move itself writes
    // nothing.
    m_moved = true;
    Grid->setRow(r - 1);
}

// Row 0 means no selection, and the last row has nowhere to go. The selection follows the moved
// row, as in cmdPrev_Click.
void frmOptionDS::cmdNext_Click()
{
    const int r = Grid->Row();
    if (r == 0 || r >= Grid->Rows())
        return;
    modGrid::DoiCotGrid(Grid, r, r + 1);
    m_moved = true;
    Grid->setRow(r + 1);
}

bool frmOptionDS::cmdSave_Click()
{
    if (!cmdSave->isEnabled())
        return false;
    // Brings text still being typed in an open cell into the grid, so the checks and the save see
    // it.
    Grid->EndEdit();
    // All rows are checked before anything is written, and the first incomplete one is selected
    // for the user.
    for (int r = 1; r <= Grid->Rows(); ++r) {
        if (Grid->CellText(r, ColRong).trimmed().isEmpty() || Grid->CellText(r, ColTencot).trimmed().isEmpty()
            || Grid->CellData(r, ColCanh).isEmpty() || Grid->CellData(r, ColKieu).isEmpty()) {
            modMessage::MsgWarning(QStringLiteral("Chưa nhập đầy đủ thông tin."));
            Grid->setRow(r);
            Grid->setFocus();
            return false;
        }
    }
    // Rows moved take their places as their order; an added row comes after the last.
    gridsave::numberOrder(Grid, ColTT, m_moved);
    const gridsave::Table table = usercolumns::saveTable(m_register);
    // Taken after the numbering above, so that rows given a new order are among the changed ones.
    QVector<gridsave::Row> rows = SavedRows.changed(table.fields);
    try {
        Busy busy(this);
        usercolumns::Save(m_register, rows);
    } catch (const db::DbError &e) {
        listwin::ShowSaveError(SavedRows, e, true);
        return false;
    }
    // Done only after the write succeeded. After an error the rows still count as changed and
    // m_moved stays set, so saving again sends the same work.
    SavedRows.saved(rows);
    m_moved = false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

// The refresh runs whether or not anything was saved, and reaches only a list window that exists.
void frmOptionDS::cmdExit_Click()
{
    if (teachers())
        listrefresh::TeacherList();
    else
        listrefresh::StudentList();
    close();
}

namespace listrefresh {

// Nothing happens if no student list is open or if its TestSave returns false, so the list is not
// rebuilt over edits it still holds.
void StudentList()
{
    frmDS *list = frmDS::instance();
    if (!list || !list->TestSave())
        return;
    // The columns are rebuilt before the rows are loaded, because the set of columns may have
    // changed.
    list->SetupGrid();
    // With a class key shorter than three characters, such as an empty one, the columns are
    // rebuilt but no students are loaded.
    if (gKeyLSH.size() >= 3)
        list->LoadDanhsach();
}

// Works as StudentList does, but the load does not depend on a class key.
void TeacherList()
{
    frmDSGV *list = frmDSGV::instance();
    if (!list || !list->TestSave())
        return;
    list->SetupGrid();
    list->LoadDanhsach();
}

} // namespace listrefresh

// With no register given, the one from usercolumns::RegisterName() at the moment of opening is
// used.
CAD_REGISTER_FORM(frmOptionDS, {}, [](const forms::Args &) -> QWidget * { return new frmOptionDS; })
// The same editor over the teachers' own columns.
CAD_REGISTER_FORM(frmOptionGV, {}, [](const forms::Args &) -> QWidget * { return new frmOptionDS(QStringLiteral("TabCfgGV2")); })
