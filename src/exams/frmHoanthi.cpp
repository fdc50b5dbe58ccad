/*
 * Shows the postponed exams of a list of sections in an editable grid, and saves them or runs the
 * expiry of overdue ones. LoadRows fills the grid from the database and locks the editable cells
 * of placed or expired rows. Save turns the grid back into rows for checkPostponements, clears
 * what no longer applies, starts the grid save and then loads again. The expiry works on stored
 * data, so it refuses to start while the grid has unsaved changes. Columns are addressed by
 * constants that have to match the order in SetupGrid.
 */
#include "exams/frmHoanthi.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/MainHost.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"
#include "timetable/PeriodGrid.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

const QString kHoanthiTag = QStringLiteral("Hoãn thi");
const QColor kPostponeBack(228, 235, 252);
const QColor kRegisterBack(255, 255, 192);

// Check cells hold this text, and Save counts a cell as ticked when it reads exactly 1.
QString tick(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// The list is kept twice: parsed for the queries, and as the original text for counting and naming
// the sections.
frmHoanthi::frmHoanthi(const QString &sections, QWidget *parent)
    : ListWindow(parent), m_list(sections), m_sections(db::codelist::parse(sections))
{
    setObjectName(QStringLiteral("frmHoanthi"));
    // When TestSave returns false the grid is left as it is, so edits are not lost to the reload.
    reload = [this] {
        if (TestSave())
            LoadRows();
    };
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { cmdRefresh_Click(); });
    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu dữ liệu"), QStringLiteral("Lưu"), [this] { Save(); });
    cmdQuahan = addButton(QStringLiteral("cmdQuahan"), QStringLiteral("Xử lý quá hạn"), QStringLiteral("Quá hạn"),
                          [this] { cmdQuahan_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"),
                         [this] { cmdPrint_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdPaste = addButton(QStringLiteral("cmdPaste"), QStringLiteral("Dán từ Clipboard"), QStringLiteral("Dán"),
                         [this] { cmdPaste_Click(); });
    barLayout->addStretch(1);
    connectGrid();
    // Data rows start at 1, so a click above them opens nothing. ShowLHP is called by name, which
    // spares this window the main window's class; the method must keep that name and its one
    // QString argument.
    connect(Grid, &bmSheet::Click, this, [this](int row, int col) {
        if (row >= 1 && col == colLopHP)
            if (QWidget *w = mainhost::mainWindow())
                QMetaObject::invokeMethod(w, "ShowLHP", Qt::DirectConnection, Q_ARG(QString, Grid->CellText(row, colMaLHP)));
    });
    SetupGrid();
    LoadRows();
    SetRight();
}

void frmHoanthi::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    // The order of these calls fixes the column numbers: a column added or moved here needs the
    // col constants changed with it. LoadRows writes the running number to column 1 directly.
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    // Hidden, but needed: with the section code it forms the row's key in the save.
    Grid->AddColumn({}, QStringLiteral("MaSV"), S::AlignCenter, 35, false, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Mã số"), S::AlignCenter, 100, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Họ lót"), S::AlignLeft, 140, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tên"), S::AlignLeft, 60, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Ngày sinh"), S::AlignCenter, 80, true, S::KindFixedDate);
    Grid->AddColumn({}, QStringLiteral("Được thi L1"), S::AlignCenter, 55, true, S::KindFixedCheck);
    Grid->AddColumn({}, QStringLiteral("Được thi L2"), S::AlignCenter, 55, true, S::KindFixedCheck);
    Grid->AddColumn({}, QStringLiteral("Hoãn thi"), S::AlignCenter, 55, true, S::KindCheck, kPostponeBack);
    Grid->AddColumn({}, QStringLiteral("Thời hạn hoãn thi"), S::AlignCenter, 80, true, S::KindDate, kPostponeBack);
    Grid->AddColumn({}, QStringLiteral("Lý do hoãn thi"), S::AlignLeft, 100, true, S::KindText, kPostponeBack);
    Grid->AddColumn({}, QStringLiteral("Đăng ký thi"), S::AlignCenter, 55, true, S::KindCheck, kRegisterBack);
    Grid->AddColumn({}, QStringLiteral("Ghi chú đăng ký thi"), S::AlignLeft, 100, true, S::KindText, kRegisterBack);
    Grid->AddColumn({}, QStringLiteral("Đã thi L1"), S::AlignCenter, 55, true, S::KindFixedCheck);
    Grid->AddColumn({}, QStringLiteral("Đã thi L2"), S::AlignCenter, 55, true, S::KindFixedCheck);
    Grid->AddColumn({}, QStringLiteral("Xử lý quá hạn"), S::AlignCenter, 55, true, S::KindFixedCheck);
    Grid->AddColumn({}, QStringLiteral("Mã LHP"), S::AlignCenter, 60, false, S::KindFixedText);
    // With a single section the name would repeat on each row, so the column is hidden; it is
    // filled either way, and the row label below still reads it.
    Grid->AddColumn({}, QStringLiteral("Lớp học phần"), S::AlignLeft, 100, modHethong::DemMa12(m_list) > 1, S::KindFixedText);
    // Key order and field names have to agree with postponementsTable. The last three fields are
    // not edited here, but they let the save notice a row placed or expired in the meantime.
    SavedRows.bind(Grid, {colMaSV, colMaLHP},
                   {{QStringLiteral("Hoanthi"), colHoanthi},
                    {QStringLiteral("ThoihanHoanthi"), colThoihan},
                    {QStringLiteral("LydoHoanthi"), colLydo},
                    {QStringLiteral("Dangkythi"), colDangky},
                    {QStringLiteral("GhichuDangkythi"), colGhichuDK},
                    {QStringLiteral("DaThiL1"), colDaThiL1},
                    {QStringLiteral("DaThiL2"), colDaThiL2},
                    {QStringLiteral("QuahanHoanthi"), colQuahan}},
                   [this](int row) {
                       return (Grid->CellText(row, colHolot) + QLatin1Char(' ') + Grid->CellText(row, colTen)).trimmed() +
                              QStringLiteral(" (%1, %2)").arg(Grid->CellText(row, colMaso).trimmed(), Grid->CellText(row, colLopHP));
                   });
}

void frmHoanthi::SetRight()
{
    // Without the right the grid can still be read, and the other buttons are left as they are.
    // Save and the expiry check the right again when they run, so they do not depend on the
    // disabled buttons.
    const bool right = modDeclares::CheckRight(QStringLiteral("QL_PT_HOANTHI"));
    cmdSave->setEnabled(right);
    cmdQuahan->setEnabled(right);
    cmdPaste->setEnabled(right);
    Grid->setEditable(right);
}

void frmHoanthi::LoadRows()
{
    setProperty("loading", true);
    Grid->ClearRows();
    {
        Busy busy(this);
        const QVector<exams::PostponedRow> rows = exams::loadPostponements(gConnection, m_sections);
        // The identities come from the same read as the cells, so they belong to the students
        // shown here.
        SavedRows.setPersons(persons::loadedOf(rows));
        modFillbar::Progress progress(int(rows.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
        Grid->setRedraw(false);
        for (const exams::PostponedRow &p : rows) {
            const int r = Grid->AddRow();
            Grid->setCellText(r, 1, QString::number(r));
            Grid->setCellText(r, colMaSV, p.maSV);
            Grid->setCellText(r, colMaso, p.maso);
            Grid->setCellText(r, colHolot, p.holot);
            Grid->setCellText(r, colTen, p.ten);
            Grid->setCellText(r, colNgaysinh, p.ngaysinh.isValid() ? modTKB::NgayText(p.ngaysinh) : QString());
            Grid->setCellText(r, colThiL1, tick(p.thiL1));
            Grid->setCellText(r, colThiL2, tick(p.thiL2));
            Grid->setCellText(r, colHoanthi, tick(p.hoanthi));
            // A missing deadline becomes an empty cell, which Save reads back as no deadline.
            Grid->setCellText(r, colThoihan, p.thoihan.isValid() ? modTKB::NgayText(p.thoihan) : QString());
            Grid->setCellText(r, colLydo, p.lydo);
            Grid->setCellText(r, colDangky, tick(p.dangkythi));
            Grid->setCellText(r, colGhichuDK, p.ghichuDangky);
            Grid->setCellText(r, colDaThiL1, tick(p.daThiL1));
            Grid->setCellText(r, colDaThiL2, tick(p.daThiL2));
            Grid->setCellText(r, colQuahan, tick(p.quahan));
            Grid->setCellText(r, colMaLHP, p.maLHP);
            Grid->setCellText(r, colLopHP, p.tenlop);
            // A placed or expired row is no longer edited here.
            if (p.frozen())
                for (int c : {colHoanthi, colThoihan, colLydo, colDangky, colGhichuDK})
                    Grid->setCellLocked(r, c);
            progress.step();
        }
        Grid->setRedraw(true);
    }
    Grid->MarkLoaded();
    setProperty("loading", false);
}

bool frmHoanthi::Save()
{
    if (!modDeclares::CheckRight(QStringLiteral("QL_PT_HOANTHI")))
        return false;
    // Closes an open cell editor first, so the value being typed is among the cells read below.
    Grid->EndEdit();
    QVector<exams::PostponedRow> rows;
    for (int r = 1; r <= Grid->Rows(); ++r) {
        exams::PostponedRow p;
        p.maSV = Grid->CellText(r, colMaSV);
        p.maLHP = Grid->CellText(r, colMaLHP);
        p.hoanthi = Grid->CellText(r, colHoanthi) == QLatin1String("1");
        const QString deadline = Grid->CellText(r, colThoihan).trimmed();
        p.thoihan = modTKB::DocNgay(deadline);
        // An empty cell is a valid answer here, meaning no deadline; text that gives no date stops
        // the save at that cell.
        if (!deadline.isEmpty() && !p.thoihan.isValid()) {
            modMessage::MsgWarning(QStringLiteral("Ngày không hợp lệ."));
            Grid->setCurrentCell(r, colThoihan);
            return false;
        }
        p.lydo = Grid->CellText(r, colLydo);
        p.dangkythi = Grid->CellText(r, colDangky) == QLatin1String("1");
        p.ghichuDangky = Grid->CellText(r, colGhichuDK);
        // These flags make frozen() true for placed or expired rows, which the check then lets
        // pass.
        p.daThiL1 = Grid->CellText(r, colDaThiL1) == QLatin1String("1");
        p.daThiL2 = Grid->CellText(r, colDaThiL2) == QLatin1String("1");
        p.quahan = Grid->CellText(r, colQuahan) == QLatin1String("1");
        rows.append(p);
    }
    int bad = -1;
    const QString m = exams::checkPostponements(rows, &bad);
    if (!m.isEmpty()) {
        // The check counts from 0 and the grid from 1: index 4 is grid row 5.
        Grid->setRow(bad + 1);
        modMessage::MsgWarning(m);
        return false;
    }
    // Without the tick the postponement has no deadline to expire by.
    for (int r = 1; r <= Grid->Rows(); ++r)
        if (Grid->CellText(r, colHoanthi) != QLatin1String("1") && !Grid->CellLocked(r, colHoanthi)) {
            // Done after the check has passed, so rows refused by it keep their typed text. Locked
            // rows are skipped and keep their deadline and reason.
            Grid->setCellText(r, colThoihan, QString());
            Grid->setCellText(r, colLydo, QString());
        }
    // The save button's tooltip is the action text of the log entry, so rewording one rewords the
    // other.
    if (!SaveRows(exams::postponementsTable(kHoanthiTag, cmdSave->toolTip(), modHethong::GetTenLopHPs(m_list))))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    LoadRows();
    return true;
}

void frmHoanthi::cmdQuahan_Click()
{
    if (!modDeclares::CheckRight(QStringLiteral("QL_PT_HOANTHI")))
        return;
    // The reload below would drop unsaved edits, and the run would judge deadlines by the stored
    // values rather than those on screen.
    if (DaSua()) {
        modMessage::MsgWarning(QStringLiteral("Phải lưu dữ liệu trước khi thực hiện."));
        return;
    }
    {
        Busy busy(this);
        exams::expirePostponements(gConnection, m_sections, kHoanthiTag, cmdQuahan->toolTip(), modHethong::GetTenLopHPs(m_list));
    }
    LoadRows();
    ShowSuccess(QStringLiteral("Xử lý xong"));
}

void frmHoanthi::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Danh sách hoãn thi");
    // Emptied, so no text the caller had there is left as a second title.
    tieude2.clear();
}

// Sections: quoted list of section codes (the main window's gDSLopHP when absent).
CAD_REGISTER_FORM(frmHoanthi, {}, [](const forms::Args &a) -> QWidget * {
    return new frmHoanthi(a.value(QStringLiteral("Sections"), gDSLopHP));
})
