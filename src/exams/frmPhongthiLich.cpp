/*
 * Shows the exam rooms of a set of courses with their date, time, invigilators, graders and
 * candidate counts for one attempt. LoadRows() reads the whole list, while NapDong() refreshes a
 * single row after its schedule was edited in a separate dialog. Both write through fillRow(), so
 * a room looks the same either way. The edit dialog reports its outcome through the global gDongY.
 * Setting the graders works on the listed rooms at once and then reloads.
 */
#include "exams/frmPhongthiLich.h"

#include "exams/modPhongthi.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolButton>

// The quoted list is parsed once here, and later loads reuse m_courses. Only the attempt changes
// between loads.
frmPhongthiLich::frmPhongthiLich(const QString &courses, QWidget *parent)
    : ListWindow(parent), m_courses(db::codelist::parse(courses))
{
    setObjectName(QStringLiteral("frmPhongthiLich"));
    // The stored second title prints as the user typed it.
    subtitle = listwin::Subtitle::AsTyped;
    optLan1 = new QRadioButton(QStringLiteral("Lần 1"), bmBar);
    optLan1->setObjectName(QStringLiteral("optLan1"));
    optLan2 = new QRadioButton(QStringLiteral("Lần 2"), bmBar);
    optLan2->setObjectName(QStringLiteral("optLan2"));
    barLayout->addWidget(optLan1);
    barLayout->addWidget(optLan2);
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { LoadRows(); });
    cmdEdit = addButton(QStringLiteral("cmdEdit"), QStringLiteral("Nhập lịch thi"), QStringLiteral("Lịch thi"), [this] { cmdEdit_Click(); });
    cmdGVCT = addButton(QStringLiteral("cmdGVCT"), QStringLiteral("Thiết lập GV chấm thi"), QStringLiteral("GV chấm"),
                        [this] { cmdGVCT_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("Danh sách thi"), QStringLiteral("In"), [this] { cmdPrint_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    barLayout->addStretch(1);
    asksBeforeClosing = false;
    connectGrid();
    // m_lan must be set before LoadRows(), which reads it for both the rooms and the counts.
    connect(optLan1, &QRadioButton::clicked, this, [this] {
        m_lan = 1;
        LoadRows();
    });
    connect(optLan2, &QRadioButton::clicked, this, [this] {
        m_lan = 2;
        LoadRows();
    });
    // Goes through cmdEdit_Click() so that a double click obeys the same checks as the button.
    connect(Grid, &bmSheet::DblClick, this, [this](int row, int) {
        if (row >= 1)
            cmdEdit_Click();
    });
    // Columns first, since LoadRows() writes into them. Checking the radio button by code emits no
    // clicked signal, so the first load is called directly.
    SetupGrid();
    optLan1->setChecked(true);
    LoadRows();
    SetRight();
}

// The column order must agree with the Column values that fillRow() writes through. Stt is column
// 1 and is filled by LoadRows() alone.
void frmPhongthiLich::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("MaPT"), S::AlignCenter, 40, false, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Học phần"), S::AlignLeft, 200, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Phòng thi"), S::AlignLeft, 100, true, S::KindText);
    Grid->AddColumn({}, QStringLiteral("Số sinh viên"), S::AlignCenter, 60, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Ngày thi"), S::AlignCenter, 80, true, S::KindText);
    Grid->AddColumn({}, QStringLiteral("Giờ thi"), S::AlignCenter, 60, true, S::KindText);
    Grid->AddColumn({}, QStringLiteral("Thời gian (phút)"), S::AlignCenter, 60, true, S::KindText);
    Grid->AddColumn({}, QStringLiteral("Cán bộ coi thi 1"), S::AlignLeft, 160, true, S::KindText);
    Grid->AddColumn({}, QStringLiteral("Cán bộ coi thi 2"), S::AlignLeft, 160, true, S::KindText);
    Grid->AddColumn({}, QStringLiteral("Phòng"), S::AlignLeft, 100, true, S::KindText);
    Grid->AddColumn({}, QStringLiteral("Giáo viên chấm thi"), S::AlignLeft, 160, true, S::KindText);
    Grid->AddColumn({}, QStringLiteral("Ghi chú"), S::AlignLeft, 150, true, S::KindText);
}

void frmPhongthiLich::SetRight()
{
    const bool edit = modDeclares::CheckRight(QStringLiteral("QL_PT_LT"));
    cmdEdit->setEnabled(edit);
    // The grader button rewrites every listed room: the schedule right too.
    cmdGVCT->setEnabled(edit);
    Grid->setEditable(edit);
    cmdPrint->setEnabled(modDeclares::CheckRight(QStringLiteral("QL_PT_IDS")));
}

namespace {

// Writes one room into an existing row. Column 1 is left alone, so the running number survives a
// refresh by NapDong().
void fillRow(bmSheet *g, int row, const exams::ScheduleRow &s, int count)
{
    using F = frmPhongthiLich;
    const exams::ExamRoom &r = s.room;
    g->setCellText(row, F::colMaPT, r.maPT);
    g->setCellText(row, F::colHocphan, s.hocphan);
    g->setCellText(row, F::colPhongthi, r.phongthi);
    g->setCellText(row, F::colSoSV, QString::number(count));
    g->setCellText(row, F::colNgay, r.ngay.isValid() ? r.ngay.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    // The flag decides whether a time is shown, not its value: 0 hours 0 minutes prints as "00:00"
    // when set, and 9 hours 5 minutes as "09:05". Without the flag the cell is blank.
    g->setCellText(row, F::colGio, r.coGio ? modGlobal::PadZero(r.gio, 2) + QLatin1Char(':') + modGlobal::PadZero(r.phut, 2) : QString());
    g->setCellText(row, F::colThoigian, r.coThoigian ? QString::number(r.thoigian) : QString());
    g->setCellText(row, F::colCBCT1, s.gv1);
    g->setCellText(row, F::colCBCT2, s.gv2);
    g->setCellText(row, F::colPhong, s.phong);
    g->setCellText(row, F::colGVCT, s.gvct);
    g->setCellText(row, F::colGhichu, r.ghichu);
}

} // namespace

// Rebuilds the whole list for the current attempt. Row numbers are given afresh, so a row index
// kept from before a reload may point to another room.
void frmPhongthiLich::LoadRows()
{
    setProperty("loading", true);
    Grid->ClearRows();
    {
        Busy busy(this);
        const QVector<exams::ScheduleRow> rows = exams::scheduleRows(gConnection, m_courses, m_lan);
        QStringList codes;
        for (const exams::ScheduleRow &s : rows)
            codes << s.room.maPT;
        // Counts are fetched in one call for the collected codes instead of one call per room.
        const QHash<QString, int> counts = exams::candidateCounts(gConnection, codes, m_lan);
        modFillbar::Progress progress(int(rows.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
        Grid->setRedraw(false);
        for (const exams::ScheduleRow &s : rows) {
            const int r = Grid->AddRow();
            Grid->setCellText(r, 1, QString::number(r));
            // The count is looked up by the upper-case room code. A room without an entry gets the
            // hash's default, 0.
            fillRow(Grid, r, s, counts.value(s.room.maPT.toUpper()));
            progress.step();
        }
        Grid->setRedraw(true);
    }
    setProperty("loading", false);
}

// Rereads one room by its code, with no course filter, and overwrites the given row. If the room
// is no longer found, the row keeps its old contents.
void frmPhongthiLich::NapDong(const QString &maPT, int row)
{
    const QVector<exams::ScheduleRow> rows = exams::scheduleRows(gConnection, {}, m_lan, maPT);
    if (rows.isEmpty())
        return;
    fillRow(Grid, row, rows.first(), modPhongthi::DemSVPhongthi(maPT, m_lan));
}

bool frmPhongthiLich::KiemtraChon()
{
    if (Grid->Row() >= 1)
        return true;
    modMessage::MsgWarning(QStringLiteral("Chưa chọn phòng thi."));
    Grid->setFocus();
    return false;
}

void frmPhongthiLich::cmdEdit_Click()
{
    // The enabled state is tested because a double click also arrives here, even when SetRight()
    // has disabled the button.
    if (!cmdEdit->isEnabled() || !KiemtraChon())
        return;
    const int row = Grid->Row();
    const QString code = Grid->CellText(row, colMaPT);
    // gDongY is shared with other dialogs. Clearing it first keeps an earlier confirmation from
    // being taken for this one.
    gDongY = false;
    QWidget *w = forms::create(QStringLiteral("frmPhongthiLichInfo"), {{QStringLiteral("MaPT"), code},
                                                                       {QStringLiteral("Lanthi"), QString::number(m_lan)},
                                                                       {QStringLiteral("ChoSua"), QStringLiteral("1")}});
    // If the form could not be created or is not a dialog, the cast gives null, nothing is run and
    // gDongY stays false, so the row is not reread.
    if (auto *d = qobject_cast<QDialog *>(w))
        d->exec();
    if (gDongY)
        NapDong(code, row);
    Grid->setFocus();
}

// Makes the teaching lecturer the grader of the listed rooms for the current attempt. An empty
// list or a missing right ends it silently; otherwise the user is asked first, because many rooms
// change at once.
void frmPhongthiLich::cmdGVCT_Click()
{
    if (Grid->Rows() == 0 || !modDeclares::CheckRight(QStringLiteral("QL_PT_LT")))
        return;
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn thiết lập GV giảng dạy làm GV chấm thi ?")))
        return;
    QStringList codes;
    for (int r = 1; r <= Grid->Rows(); ++r)
        codes << Grid->CellText(r, colMaPT);
    {
        Busy busy(this);
        exams::setGraders(gConnection, codes, m_lan);
    }
    // The grader column on screen is outdated once the rooms have been changed, so the list is
    // read again before success is reported.
    LoadRows();
    ShowSuccess(QStringLiteral("Lưu xong"));
}

// Both titles are stored under the form's object name, so changing that name would lose the saved
// ones. Without a stored value the first falls back to a fixed text and the second to an empty
// one.
void frmPhongthiLich::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = modDeclares::ReadIniDB(objectName(), QStringLiteral("Tieude1"), QStringLiteral("Danh sách phòng thi"));
    tieude2 = modDeclares::ReadIniDB(objectName(), QStringLiteral("Tieude2"), QString());
}

// Courses: quoted list of term+course codes (the main window's gDSPhongthi when absent).
CAD_REGISTER_FORM(frmPhongthiLich, {}, [](const forms::Args &a) -> QWidget * {
    return new frmPhongthiLich(a.value(QStringLiteral("Courses"), gDSPhongthi));
})
