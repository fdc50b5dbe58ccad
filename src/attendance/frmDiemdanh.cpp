/*
 * Shows one section's absences in a grid and keeps it in step with the entry dialog. Choosing a
 * week runs ChonTuan, which has SetupGrid rebuild the fixed columns and then LoadSection append
 * the date and total columns and fill the rows, so that order matters. m_weekStart, set by
 * ChonTuan, is the range shared by the loading and by the later recount of a student's totals. A
 * double click or Enter goes through MoDiemdanh to the entryDialog hook; after a save just the
 * touched cell and that row's totals are fetched again.
 */
#include "attendance/frmDiemdanh.h"

#include "attendance/frmDiemdanhInfo.h"
#include "attendance/modDiemdanh.h"
#include "mainwindow/frmMain.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"
#include "timetable/PeriodGrid.h"
#include "timetable/SectionCounts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace {

const QString kAllWeeks = QStringLiteral("All");
const QColor kTotalsBack(0xF0, 0xF0, 0xF0);

// A count of 0 becomes an empty text, so 3 absences show as "3" and none leave the cell blank.
QString countText(int n)
{
    return n == 0 ? QString() : QString::number(n);
}

} // namespace

frmDiemdanh::frmDiemdanh(const QString &maLHP, const QString &title, QWidget *parent)
    : ListWindow(parent), m_maLHP(maLHP), m_title(title)
{
    setObjectName(QStringLiteral("frmDiemdanh"));
    // Attendance is written by the entry dialog only; nothing here is left unsaved.
    asksBeforeClosing = false;
    barLayout->addWidget(new QLabel(QStringLiteral("Tuần :"), bmBar));
    cboTuan = new bmTxCombo(bmBar);
    cboTuan->setObjectName(QStringLiteral("cboTuan"));
    cboTuan->setMinimumWidth(180);
    barLayout->addWidget(cboTuan);
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { ChonTuan(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"),
                         [this] { print(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"),
                      [this] { cmdSX_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    barLayout->addStretch(1);

    reload = [this] { ChonTuan(); };
    // The hook reports saved() and not the dialog's result code; MoDiemdanh fetches the cell and
    // totals again when it is true.
    entryDialog = [this](const QString &maSV, const QDate &ngay) {
        // The student as the list showed him: his code may be another's by now.
        frmDiemdanhInfo dlg(maSV, m_maLHP, ngay, this, persons::find(m_persons, maSV));
        dlg.exec();
        return dlg.saved();
    };
    connect(cboTuan, &bmTxCombo::Click, this, [this] { ChonTuan(); });
    connect(Grid, &bmSheet::DblClick, this, [this](int row, int col) { MoDiemdanh(row, col); });
    // Lets eventFilter see the grid's key presses before the grid handles them.
    Grid->installEventFilter(this);
    connectGrid();
    Grid->setEditable(false);

    // The chooser is filled from the first three characters of the section code. ChonTuan later
    // works with the item's text key: a date text for a week, "All" for the item added below.
    modTKB::NapTuanHocky(m_maLHP.left(3), *cboTuan, QString());
    cboTuan->AddItem(QStringLiteral("Tất cả"), -1, false, -1, kAllWeeks);
}

// A negative index means that nothing is chosen. On false the caller just stops, as the warning
// has been given and the focus already stands on the chooser.
bool frmDiemdanh::KiemtraTuan()
{
    if (cboTuan->ListIndex() >= 0)
        return true;
    modMessage::MsgWarning(QStringLiteral("Chưa chọn tuần."));
    cboTuan->setFocus();
    return false;
}

void frmDiemdanh::ChonTuan()
{
    if (!KiemtraTuan())
        return;
    m_week = cboTuan->SelItemText();
    // "All" gives a null date, which stands for the whole timetable in loadSection and totals; a
    // week's key is parsed back into its first day.
    m_weekStart = m_week == kAllWeeks ? QDate() : modTKB::DocNgay(m_week);
    setProperty("loading", true);
    // The columns (one per class date) and rows go in with the grid's
    // notices held: one reset at the end instead of one per column.
    struct Held {
        // The destructor turns redrawing on again however the function is left, also when
        // LoadSection throws; otherwise a failed load would leave the grid without redrawing.
        bmSheet *grid;
        ~Held() { grid->setRedraw(true); }
    } held{Grid};
    Grid->setRedraw(false);
    SetupGrid();
    LoadSection();
    setProperty("loading", false);
}

// The order must match enum Column: the row number, then colMaSV = 2 up to colNgaysinh = 6, so
// that the first date added later lands on colFirstDate = 7.
void frmDiemdanh::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("MaSV"), S::AlignCenter, 35, false, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Mã số"), S::AlignCenter, 100, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Họ lót"), S::AlignLeft, 140, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tên"), S::AlignLeft, 60, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Ngày sinh"), S::AlignCenter, 80, true, S::KindFixedDate);
}

// Appends to the six columns of SetupGrid, so that must have run just before. With three class
// dates these take columns 7 to 9 and the totals 10 and 11. The date text is also the column's
// key, which MoDiemdanh parses back into the date.
void frmDiemdanh::LoadSection()
{
    const attendance::SectionSheet sheet = attendance::loadSection(m_maLHP, m_weekStart);
    using S = bmSheet;
    for (const QDate &d : sheet.dates)
        Grid->AddColumn(modTKB::NgayText(d), modTKB::TenThu(d) + QLatin1Char(' ') + modTKB::NgayText(d), S::AlignCenter, 70,
                        true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Nghỉ có phép"), S::AlignCenter, 60, true, S::KindFixedNumber, kTotalsBack);
    Grid->AddColumn({}, QStringLiteral("Không phép"), S::AlignCenter, 60, true, S::KindFixedNumber, kTotalsBack);

    Busy busy(this);
    modFillbar::Progress progress(int(sheet.students.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
    // Kept beyond the loading because entryDialog looks the student up here, so that the dialog
    // works with the person the row was filled from.
    m_persons = persons::loadedOf(sheet.students);
    for (const attendance::StudentLine &s : sheet.students) {
        const int r = Grid->AddRow();
        Grid->setCellText(r, 1, QString::number(r));
        Grid->setCellText(r, colMaSV, s.maSV);
        Grid->setCellText(r, colMaso, s.maso);
        Grid->setCellText(r, colHolot, s.holot);
        Grid->setCellText(r, colTen, s.ten);
        Grid->setCellText(r, colNgaysinh, s.ngaysinh);
        for (int i = 0; i < sheet.dates.size(); ++i)
            Grid->setCellText(r, colFirstDate + i, s.texts.value(sheet.dates.at(i)));
        setTotals(r, s.totals.phep, s.totals.khong);
        progress.step();
    }
}

// The totals are found from the right edge, since the number of date columns changes with the
// week; they must stay the last two columns.
void frmDiemdanh::setTotals(int row, int phep, int khong)
{
    Grid->setCellText(row, Grid->Cols() - 1, countText(phep));
    Grid->setCellText(row, Grid->Cols(), countText(khong));
}

// Cols() - 2 is the last date column: with three dates Cols() is 11, so 7 to 9 pass while 10 and
// 11 are refused. True means that a date cell was handled, even if the dialog was cancelled.
bool frmDiemdanh::MoDiemdanh(int row, int col)
{
    if (row < 1 || row > Grid->Rows() || col < colFirstDate || col > Grid->Cols() - 2)
        return false;
    if (!KiemtraTuan())
        return false;
    const QString maSV = Grid->CellText(row, colMaSV);
    const QDate ngay = modTKB::DocNgay(Grid->ColKey(col));
    if (entryDialog && entryDialog(maSV, ngay)) {
        Grid->setCellText(row, col, attendance::cellText(maSV, m_maLHP, ngay));
        // Counted over the same m_weekStart as the loaded rows, so the new totals stay comparable
        // with those of the other students.
        const attendance::Totals t = attendance::totals(maSV, m_maLHP, m_weekStart);
        setTotals(row, t.phep, t.khong);
    }
    Grid->setFocus();
    return true;
}

// Enter is consumed even when the current cell is no date cell and MoDiemdanh does nothing; other
// events go on to ListWindow.
bool frmDiemdanh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            MoDiemdanh(Grid->Row(), Grid->Col());
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}

void frmDiemdanh::print()
{
    // A global, so it is set at each print; the empty text replaces a week left from an earlier
    // one.
    gTieude3 = cboTuan->ListIndex() >= 0 ? cboTuan->List(cboTuan->ListIndex()) : QString();
    listwin::PrintGrid(this, Grid, QStringLiteral("Bảng tổng hợp điểm danh"),
                       QStringLiteral("Lớp : ") + modGlobal::GetTenLHP(m_maLHP), listwin::Subtitle::AsTyped);
}

// MaLHP: the section (gKeyLHP when absent); Title: the node's text; Tuan: the
// week's first day (dd/MM/yyyy) or "All" to open on.
CAD_REGISTER_FORM(frmDiemdanh, {}, [](const forms::Args &a) -> QWidget * {
    const QString maLHP = a.value(QStringLiteral("MaLHP"), gKeyLHP);
    // The title falls back to the node selected in the main window, and stays empty when there is
    // no main window.
    QString title = a.value(QStringLiteral("Title"));
    if (title.isEmpty())
        title = frmMain::instance() ? frmMain::instance()->SelectedNodeTextLHP() : QString();
    // The constructor fills the chooser, so the wanted week can be looked up just after it. The
    // search goes by the text key that ChonTuan reads, hence "All" finds the whole-timetable item.
    auto *w = new frmDiemdanh(maLHP, title);
    const QString week = a.value(QStringLiteral("Tuan"));
    if (!week.isEmpty())
        w->cboTuan->setListIndex(w->cboTuan->FindItem(week, bmTxCombo::bmSItemText));
    // The week the chooser selected while opening loads at once.
    if (w->cboTuan->ListIndex() >= 0)
        w->ChonTuan();
    return w;
})
