/*
 * Builds the common part of the class grids: buttons, the first eleven columns, the teacher list
 * over the cells and the checks before a save. A derived window calls addListButtons() first,
 * since it creates cboGV and the buttons that loadTeachers() and SetRight() use, then adds the
 * columns and binds their fields. A load appends rows with addStudentRow() and closes with
 * markLoaded(), which fixes the state that later saves compare with.
 */
#include "theses/ThesisListWindow.h"

#include "shared/Headings.h"
#include "shared/ListFillers.h"
#include "shared/Profile.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QToolButton>

ThesisListWindow::ThesisListWindow(const QString &formName, const QString &maL, const QString &tag, const QString &right,
                                   const QString &title, QWidget *parent)
    : ListWindow(parent), m_maL(maL), m_tag(tag), m_right(right), m_title(title)
{
    setObjectName(formName);
    DSLop = QStringList{maL};
    // The main window fits it to its work area; this is the size of its own.
    resize(1100, 480);
}

void ThesisListWindow::addListButtons()
{
    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu dữ liệu"), QStringLiteral("Lưu"), [this] { Save(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"),
                         [this] { cmdPrintRows_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { cmdRefresh_Click(); });
    cmdPaste = addButton(QStringLiteral("cmdPaste"), QStringLiteral("Dán từ Clipboard"), QStringLiteral("Dán"),
                         [this] { cmdPaste_Click(); });
    connectGrid();
    // The columns are asked for when the list is needed, not here, so the derived window's
    // teacherColumns() can name columns that are added later.
    cboGV = addCellCombo(QStringLiteral("cboGV"), [this](int col) { return teacherColumns().contains(col); }, [this] { cboGV_Click(); });
}

void ThesisListWindow::addStudentColumns(bool topicsEditable)
{
    using S = bmSheet;
    const bool t = topicsEditable;
    // The order must follow enum Column, as columns are numbered from 1 in the order added: "Stt"
    // is colStt = 1 and the supervisor, eleventh, is colGVHD = 11. A column put in between shifts
    // those after it, the windows' own columns included.
    const struct {
        const char *caption;
        int align, width;
        bool shown;
        int kind;
    } cols[] = {
        {"Stt", S::AlignLeft, 30, true, S::KindFixedText},
        {"MaSV", S::AlignLeft, 100, false, S::KindFixedText},
        {"Mã số", S::AlignCenter, 100, true, S::KindFixedText},
        {"Họ lót", S::AlignLeft, 140, true, S::KindFixedText},
        {"Tên", S::AlignLeft, 60, true, S::KindFixedText},
        {"Ngày sinh", S::AlignCenter, 80, true, S::KindFixedDate},
        {"Số QĐ đề tài", S::AlignLeft, 100, t, t ? S::KindText : S::KindFixedText},
        {"Ngày QĐ đề tài", S::AlignCenter, 80, t, t ? S::KindDate : S::KindFixedText},
        {"Tên đề tài", S::AlignLeft, 250, t, t ? S::KindText : S::KindFixedText},
        // Loaded and saved either way; shown only where the institution keeps English titles.
        {"Tên đề tài EN", S::AlignLeft, 250, t && profile().HienTenDetaiEN, t ? S::KindText : S::KindFixedText},
        {"Giáo viên hướng dẫn", S::AlignLeft, 150, t, t ? S::KindLookup : S::KindFixedText},
    };
    for (const auto &c : cols)
        Grid->AddColumn({}, QString::fromUtf8(c.caption), c.align, c.width, c.shown, c.kind);
}

int ThesisListWindow::addStudentRow(const modLuanvan::Detai &d)
{
    const int r = Grid->AddRow();
    // The person is collected beside the row; markLoaded() hands the whole set over.
    persons::add(m_persons, d.person);
    Grid->setCellText(r, colStt, QString::number(r));
    Grid->setCellText(r, colMaSV, d.maSV);
    Grid->setCellText(r, colMaso, d.maso);
    Grid->setCellText(r, colHolot, d.holot);
    Grid->setCellText(r, colTen, d.ten);
    Grid->setCellText(r, colNgaysinh, modLuanvan::NgayText(d.ngaysinh));
    Grid->setCellText(r, colQDDetai, d.qdDetai);
    Grid->setCellText(r, colNgayQDDetai, modLuanvan::NgayText(d.ngayQDDetai));
    Grid->setCellText(r, colTenDetai, d.tenDetai);
    Grid->setCellText(r, colTenDetaiEN, d.tenDetaiEN);
    // A code without a teacher row shows no name but keeps its code.
    if (!d.maGVHD.isEmpty())
        Grid->SetCell(r, colGVHD, d.tenGVHD, d.maGVHD);
    return r;
}

void ThesisListWindow::markLoaded()
{
    // Called once all rows are filled, because cells written after this point would differ from
    // the baseline.
    Grid->MarkLoaded();
    SavedRows.setPersons(m_persons);
    // Emptied so that the next load does not carry over the students of this one.
    m_persons.clear();
}

void ThesisListWindow::loadTeachers()
{
    // One call fills both the combo box and m_teachers, so the teachers a save compares are those
    // the list shows.
    m_teachers = modGlobal::LoadComboGV(cboGV);
    cboGV->hide();
}

void ThesisListWindow::SetRight()
{
    // The other buttons are not touched, so lacking the right does not disable export, print,
    // sort, filter or refresh.
    const bool right = mayWrite();
    cmdSave->setEnabled(right);
    cmdPaste->setEnabled(right);
    Grid->setEditable(right);
}

bool ThesisListWindow::mayWrite() const
{
    return modDeclares::CheckRight(m_right);
}

void ThesisListWindow::cboGV_Click()
{
    teachercells::ChonGiaovien(Grid, cboGV);
}

QString ThesisListWindow::studentName(int row) const
{
    // Trimming drops the joining space when either name cell is empty. Cells "A", "B" and "M01"
    // give "A B (M01)"; without a number the brackets are left out.
    QString who = (Grid->CellText(row, colHolot) + QLatin1Char(' ') + Grid->CellText(row, colTen)).trimmed();
    if (!Grid->CellText(row, colMaso).trimmed().isEmpty())
        who += QStringLiteral(" (%1)").arg(Grid->CellText(row, colMaso).trimmed());
    return who;
}

void ThesisListWindow::bindFields(const QVector<gridsave::GridRows::Field> &fields)
{
    // MaSV is the row key: its column is hidden but addStudentRow() fills it, so it must stay in
    // the grid.
    SavedRows.bind(Grid, {colMaSV}, fields, [this](int row) { return studentName(row); });
}

bool ThesisListWindow::datesRead(const QVector<gridsave::Row> &rows, const QList<int> &cols)
{
    for (const gridsave::Row &r : rows)
        for (int col : cols) {
            // The parsed date is dropped, as this pass only tests that DocNgay() accepts the text.
            // The order of cols decides which bad date of a row is shown first.
            QDate d;
            if (!modLuanvan::DocNgay(Grid->CellText(r.gridRow, col), d)) {
                refuseDate(r.gridRow, col);
                return false;
            }
        }
    return true;
}

void ThesisListWindow::refuseDate(int row, int col)
{
    // The cell is made current before the message, so the user can see which one is meant while
    // reading it.
    Grid->setCurrentCell(row, col);
    modMessage::MsgWarning(modLuanvan::NgayKhongHopLe(Grid->CellText(row, colHolot) + QLatin1Char(' ') + Grid->CellText(row, colTen),
                                                     Grid->CellText(row, colMaso)));
    Grid->setFocus();
}

void ThesisListWindow::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = m_title;
    tieude2 = GetTieudeLopHienthi(m_maL, listwin::kGridPrintLanguage);
}

void ThesisListWindow::BeforePaste()
{
    m_pasted.before(Grid, teacherColumns());
}

void ThesisListWindow::AfterPaste()
{
    m_pasted.after(Grid, cboGV);
}
