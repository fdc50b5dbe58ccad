/*
 * Shows the students of a class in a term, or of a course section, with the position each holds,
 * and lets it be changed, printed or copied from the term before. One window serves both cases:
 * m_place decides, and in the section case neither the term chooser nor the copy button is made.
 * Picking a term leads through cboHocky_Click() to LoadData(), which fills the grid and marks it
 * as loaded; Save() and cmdCopy_Click() then send the rows to the table built by
 * positions::saveTable. m_place.maHK names the term of the rows on screen, so it changes only
 * after unsaved edits are dealt with, or is emptied when the chooser is typed over.
 */
#include "lists/frmChucvu.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/Headings.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "students/StudentList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

frmChucvu::frmChucvu(const positions::Place &place, QWidget *parent) : ListWindow(parent), m_place(place)
{
    setObjectName(forSection() ? QStringLiteral("frmChucvuLopHP") : QStringLiteral("frmChucvu"));
    if (!forSection()) {
        // Nothing is shown until a term is chosen.
        m_place.maHK.clear();
        lblHocky = new QLabel(QStringLiteral("Học kỳ :"), bmBar);
        barLayout->addWidget(lblHocky);
        cboHocky = new bmTxCombo(bmBar);
        cboHocky->setObjectName(QStringLiteral("cboHocky"));
        cboHocky->setEditable(true);
        cboHocky->setMinimumWidth(140);
        barLayout->addWidget(cboHocky);
    } else {
        // Read once when the window opens and reused for the log note and the print title.
        m_sectionName = modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), m_place.maLHP, QStringLiteral("Tenlop"));
    }
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { cmdRefresh_Click(); });
    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu chức vụ"), QStringLiteral("Lưu"), [this] { Save(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"),
                         [this] { cmdPrint_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    // A section has no term before to copy from, so cmdCopy is left unmade and SetRight() tests it
    // before use.
    if (!forSection())
        cmdCopy = addButton(QStringLiteral("cmdCopy"), QStringLiteral("Sao chép chức vụ năm học trước"), QStringLiteral("Sao chép"),
                            [this] { cmdCopy_Click(); });
    barLayout->addStretch(1);

    // Kept hidden as a control of its own; it holds the choices for the grid's position column.
    cboCV = new bmTxCombo(this);
    cboCV->setObjectName(QStringLiteral("cboCV"));
    cboCV->setDisplayEllipsis(true);
    cboCV->hide();

    reload = [this] { cmdRefresh_Click(); };
    connectGrid();
    if (cboHocky) {
        connect(cboHocky, &bmTxCombo::Click, this, [this] { cboHocky_Click(); });
        // Typing in the chooser leaves no term until a line is picked again.
        connect(cboHocky, &QComboBox::editTextChanged, this, [this](const QString &text) {
            if (cboHocky->ListIndex() < 0 || text != cboHocky->List(cboHocky->ListIndex()))
                m_place.maHK.clear();
        });
    }
    // The columns have to exist before the terms are filled in, since a Click of the chooser leads
    // to LoadData().
    SetupGrid();
    if (cboHocky)
        modGlobal::LoadComboHocky(cboHocky, m_place.maL.left(1), true, true);
    SetRight();
}

void frmChucvu::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignLeft, 30, true, S::KindFixedText);
    // Hidden, yet needed: MaSV is the key by which the rows are saved and matched when copying.
    Grid->AddColumn(QStringLiteral("MaSV"), QStringLiteral("MaSV"), S::AlignLeft, 100, false, S::KindFixedText);
    Grid->AddColumn(QStringLiteral("Maso"), QStringLiteral("Mã số"), S::AlignCenter, 100, true, S::KindFixedText);
    Grid->AddColumn(QStringLiteral("Holot"), QStringLiteral("Họ lót"), S::AlignLeft, 140, true, S::KindFixedText);
    Grid->AddColumn(QStringLiteral("Ten"), QStringLiteral("Tên"), S::AlignLeft, 60, true, S::KindFixedText);
    Grid->AddColumn(QStringLiteral("Ngaysinh"), QStringLiteral("Ngày sinh"), S::AlignCenter, 80, true, S::KindFixedDate);
    Grid->AddColumn(QStringLiteral("MaCVSV"), QStringLiteral("Chức vụ"), S::AlignLeft, 150, true, S::KindLookup);
    // The first line of the list empties a student's position.
    cboCV->Clear();
    // Carries an empty name and an empty code, and saveTable writes an empty code as Null.
    cboCV->AddItem(QString(), -1, false, -1, QString());
    // The name is what the user sees; the code goes along as the item's data and is what gets
    // saved.
    for (const positions::Item &i : positions::Catalogue())
        cboCV->AddItem(i.name, -1, false, -1, i.code);
    Grid->setColCombo(colChucvu, cboCV);
    // Ties the grid to the save: the student code is the key and the position the single field.
    // The function names a row in messages; Holot "A", Ten "B" and Maso "015" give "A B (015)".
    SavedRows.bind(Grid, {colMaSV}, {{QStringLiteral("MaCVSV"), colChucvu}}, [this](int row) {
        return (Grid->CellText(row, colHolot) + QLatin1Char(' ') + Grid->CellText(row, colTen)).trimmed() + QStringLiteral(" (")
               + Grid->CellText(row, colMaso).trimmed() + QLatin1Char(')');
    });
}

bool frmChucvu::mayEdit() const
{
    // For a section the right QL_CV_LHP decides alone. For a class an administrator still needs
    // QL_CV_LSH, while any other user must pass the check of gMaGV against the class.
    if (forSection())
        return modDeclares::CheckRight(QStringLiteral("QL_CV_LHP"));
    // A teacher edits the classes he advises.
    return gLaQuantri ? modDeclares::CheckRight(QStringLiteral("QL_CV_LSH")) : modGlobal::KiemtraGVCN(gMaGV, m_place.maL);
}

void frmChucvu::SetRight()
{
    // Sets how the window looks; Save() and cmdCopy_Click() ask mayEdit() again before they write.
    const bool may = mayEdit();
    Grid->setEditable(may);
    cmdSave->setEnabled(may);
    if (cmdCopy)
        cmdCopy->setEnabled(may);
}

QString frmChucvu::logWindow() const
{
    return forSection() ? QStringLiteral("Chức vụ lớp HP") : QStringLiteral("Chức vụ lớp");
}

bool frmChucvu::KiemtraHocky()
{
    if (forSection())
        return true;
    if (!ListWindow::KiemtraHocky())
        return false;
    // The term typed over since the list was loaded is not the one shown.
    if (m_place.maHK.size() != 3) {
        // A chosen term has a code of three characters. Typing in the chooser empties maHK, so its
        // length of 0 ends here too, and the focus goes back to the chooser.
        modMessage::MsgWarning(QStringLiteral("Chưa chọn học kỳ."));
        cboHocky->setFocus();
        return false;
    }
    return true;
}

void frmChucvu::cboHocky_Click()
{
    if (!ListWindow::KiemtraHocky())
        return;
    // Unsaved edits go to the term shown until now.
    if (!TestSave())
        return;
    // Reached once the edits are settled. If TestSave() refuses, maHK keeps the old term, which is
    // still that of the rows on screen.
    m_place.maHK = cboHocky->SelItemText();
    LoadData();
}

void frmChucvu::cmdRefresh_Click()
{
    if (forSection()) {
        if (TestSave())
            LoadData();
        return;
    }
    // For a class, reloading is the same as picking the term again: it takes the chooser's current
    // line and asks about unsaved edits.
    cboHocky_Click();
}

void frmChucvu::LoadData()
{
    setProperty("loading", true);
    Grid->ClearRows();
    // A class without a term skips the reading and leaves an empty grid, which is still marked as
    // loaded below.
    if (forSection() || !m_place.maHK.isEmpty()) {
        const QVector<positions::Row> rows = positions::Load(m_place, studentlist::ShownStatuses());
        SavedRows.setPersons(persons::loadedOf(rows));
        Busy busy(this);
        modFillbar::Progress progress(int(rows.size()), QStringLiteral("Đang nạp dữ liệu . . ."));
        // Drawing is off while the rows go in, so the grid is not repainted for every cell.
        Grid->setRedraw(false);
        for (const positions::Row &p : rows) {
            const int r = Grid->AddRow();
            Grid->SetCell(r, colStt, QString::number(r));
            Grid->SetCell(r, colMaSV, p.maSV);
            Grid->SetCell(r, colMaso, p.maso);
            Grid->SetCell(r, colHolot, p.holot);
            Grid->SetCell(r, colTen, p.ten);
            Grid->SetCell(r, colNgaysinh, p.ngaysinh);
            // Name as text, code as data. A code the catalogue lacks shows an empty cell but keeps
            // its code.
            Grid->SetCell(r, colChucvu, p.name, p.code);
            progress.step();
        }
        Grid->setRedraw(true);
    }
    // Comes after the last SetCell, so the values just filled in count as loaded and not as edits.
    Grid->MarkLoaded();
    setProperty("loading", false);
}

bool frmChucvu::Save()
{
    if (!KiemtraHocky() || !mayEdit())
        return false;
    const QString note = forSection() ? m_place.maLHP + QStringLiteral(" - ") + m_sectionName
                                      : modGlobal::TenHocky(m_place.maHK, false) + QLatin1Char(' ') + GetTenlop(m_place.maL);
    // The button's tooltip doubles as the action text of the log entry, so rewording the tooltip
    // changes the log as well.
    if (!SaveRows(positions::saveTable(m_place, logWindow(), cmdSave->toolTip(), note)))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmChucvu::cmdCopy_Click()
{
    if (forSection() || !KiemtraHocky() || !mayEdit())
        return;
    // The copy goes through the save: unsaved edits are offered for saving first.
    if (!TestSave())
        return;
    // TestSave() can return true with edits still in the grid. They are thrown away by loading
    // again, so the copy starts from stored positions.
    if (DaSua())
        LoadData();
    QHash<QString, positions::Item> previous;
    try {
        previous = positions::PreviousPositions(m_place);
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return;
    }
    // The log texts can stay empty because the step that would use them is removed in the next
    // statement.
    gridsave::Table table = positions::saveTable(m_place, QString(), QString(), QString());
    table.finish = nullptr; // the copy is not logged
    // Every student shown takes the position he held in the term before, or
    // none when he held none. Each is compared with what the list loaded, so
    // a position saved elsewhere since is refused by the save, never erased.
    QVector<gridsave::Row> rows;
    try {
        rows = SavedRows.shownLoaded(table.fields);
    } catch (const db::DbError &e) {
        listwin::ShowSaveError(SavedRows, e);
        return;
    }
    for (gridsave::Row &row : rows) {
        const auto it = previous.constFind(row.key.value(0).toLower());
        // values[0] is MaCVSV, the one field of the table. If the term before held code "2" for
        // SV01 and nothing for SV02, SV01 gets "2" and SV02 is emptied, even if he has a position
        // now.
        row.values[0] = it != previous.constEnd() ? it->code : QString();
    }
    const bool saved = SaveRows(table, rows);
    // Runs after a failed save too, so the grid shows what the database holds. The success message
    // waits until the new list is visible.
    LoadData();
    if (saved)
        ShowSuccess(QStringLiteral("Sao chép xong"));
}

void frmChucvu::cmdPrint_Click()
{
    // Typed over, the term box no longer names the term of the rows shown.
    if (!KiemtraHocky())
        return;
    cmdPrintRows_Click();
}

void frmChucvu::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Quản lý chức vụ sinh viên ");
    if (forSection()) {
        tieude2 = QStringLiteral("Lớp học phần: ") + m_sectionName + QStringLiteral(" (") + m_place.maLHP + QLatin1Char(')');
        return;
    }
    // The term's name is added to the first title, which ends in a blank for it.
    tieude1 += modGlobal::TenHocky(m_place.maHK, false);
    tieude2 = GetTieudeLopHienthi(m_place.maL, listwin::kGridPrintLanguage);
}

namespace {

QWidget *openClassPositions(const forms::Args &a)
{
    positions::Place place;
    // An absent Key falls back to the class selected in the tree, gKeyLSH.
    place.maL = a.value(QStringLiteral("Key"), gKeyLSH).trimmed();
    auto *w = new frmChucvu(place);
    const QString term = a.value(QStringLiteral("MaHK"));
    // A term handed over replaces the one the chooser selected when it was filled; it is looked up
    // by its code.
    if (!term.isEmpty())
        w->cboHocky->setListIndex(w->cboHocky->FindItem(term, bmTxCombo::bmSItemText));
    // The window opens on the chosen (running) term with its list.
    if (w->cboHocky->ListIndex() >= 0)
        w->cboHocky_Click();
    return w;
}

QWidget *openSectionPositions(const forms::Args &a)
{
    positions::Place place;
    place.maLHP = a.value(QStringLiteral("Key"), gKeyLHP).trimmed();
    auto *w = new frmChucvu(place);
    // No chooser exists in this case to start the loading, so it is called directly.
    w->LoadData();
    return w;
}

} // namespace

// Key: the class (the class tree's selection when absent); MaHK: the term.
CAD_REGISTER_FORM(frmChucvu, {}, openClassPositions)
// Key: the section (the section tree's selection when absent).
CAD_REGISTER_FORM(frmChucvuLopHP, {}, openSectionPositions)
