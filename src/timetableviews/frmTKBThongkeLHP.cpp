/*
 * Shows how many periods of each course section have been timetabled week by week, up to a chosen
 * week, against the planned number. The choice in cboTuan drives everything: cboTuan_Click turns
 * the list position into m_weeks, rebuilds the columns and has LoadData query and fill them; the
 * refresh button takes the same path. SetupGrid and LoadData must work with the same m_weeks,
 * because the two total columns sit right after the last week. m_first, the start of the term,
 * dates the week columns and anchors the query, so it is set before the first load.
 */
#include "timetableviews/frmTKBThongkeLHP.h"

#include "timetableviews/modTKBThongke.h"

#include "mainwindow/frmMain.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"
#include "timetable/PeriodGrid.h"
#include "timetable/SectionCounts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

frmTKBThongkeLHP::frmTKBThongkeLHP(const QStringList &sections, const QString &maHK, const QString &title, QWidget *parent)
    : ListWindow(parent), m_sections(sections), m_maHK(maHK), m_title(title)
{
    setObjectName(QStringLiteral("frmTKBThongkeLHP"));
    // The node's text prints under the title as it stands.
    subtitle = listwin::Subtitle::AsTyped;
    setWindowTitle(QStringLiteral("Quản lý tiến độ"));
    // The grid is read-only, so there is no unsaved input to ask about.
    asksBeforeClosing = false;
    reload = [this] { cmdRefresh_Click(); };
    resize(960, 480);
    barLayout->addWidget(new QLabel(QStringLiteral("Thời điểm :"), bmBar));
    cboTuan = new bmTxCombo(bmBar);
    cboTuan->setObjectName(QStringLiteral("cboTuan"));
    cboTuan->setMinimumWidth(220);
    barLayout->addWidget(cboTuan);
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { cmdRefresh_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"), [this] { cmdFilter_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"),
                         [this] { cmdPrintRows_Click(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    barLayout->addStretch(1);
    Grid->setEditable(false);
    connectGrid();
    connect(Grid, &bmSheet::DblClick, this, &frmTKBThongkeLHP::Grid_DblClick);
    connect(cboTuan, &bmTxCombo::Click, this, &frmTKBThongkeLHP::cboTuan_Click);

    // Must be known before the first cboTuan_Click, since both the captions and the query count
    // weeks from it.
    m_first = modTKB::NgayBatdauHocky(m_maHK);
    modTKB::NapTuanHocky(m_maHK, *cboTuan, QString());
    // The first load happens only if filling the combo left a week selected; otherwise the grid
    // has no columns until the user picks one.
    if (cboTuan->ListIndex() >= 0)
        cboTuan_Click();
}

// Six fixed columns, one per week, then total and remainder. With weeks = 3 the weeks take columns
// 7 to 9, the total 10 and the remainder 11.
void frmTKBThongkeLHP::SetupGrid(int weeks)
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Mã LHP"), S::AlignCenter, 110, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tên lớp"), S::AlignCenter, 110, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Học phần"), S::AlignLeft, 220, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Giáo viên"), S::AlignLeft, 140, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tổng số tiết"), S::AlignCenter, 70, true, S::KindFixedNumber);
    for (int i = 1; i <= weeks; ++i) {
        // Week i starts 7 * (i - 1) days after the first, so week 3 starts 14 days later. The date
        // is the column's key as well as part of its caption.
        const QString start = modTKB::NgayText(m_first.addDays(7 * (i - 1)));
        Grid->AddColumn(start, QStringLiteral("Tuần ") + QString::number(i) + QLatin1Char(' ') + start, S::AlignCenter, 70, true,
                        S::KindFixedNumber);
    }
    Grid->AddColumn({}, QStringLiteral("Tổng cộng đã học"), S::AlignCenter, 70, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Còn lại"), S::AlignCenter, 70, true, S::KindFixedNumber);
}

void frmTKBThongkeLHP::cboTuan_Click()
{
    if (cboTuan->ListIndex() < 0)
        return;
    // List positions count from 0, so the third entry gives 3 weeks. This relies on the combo
    // listing the term's weeks in order, starting with the first.
    m_weeks = cboTuan->ListIndex() + 1;
    // The number of columns depends on the week, so they are rebuilt on each choice and not just
    // refilled.
    SetupGrid(m_weeks);
    LoadData();
}

void frmTKBThongkeLHP::LoadData()
{
    // Stays set during the whole load; the catch block does not return, so a database error
    // reaches the reset at the end as well.
    setProperty("loading", true);
    try {
        // Lives only inside the try block, so it is already gone when the catch block shows its
        // message.
        Busy busy(this);
        // Empties the rows but keeps the columns that SetupGrid has just made.
        Grid->ClearRows(false);
        DropFilters();
        const QVector<modTKBThongke::Tiendo> rows = modTKBThongke::TiendoGiangday(gConnection, m_sections, m_first, m_weeks);
        modFillbar::Progress progress(int(rows.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
        Grid->setRedraw(false);
        for (const modTKBThongke::Tiendo &t : rows) {
            const int r = Grid->AddRow();
            Grid->setCellText(r, 1, QString::number(r));
            Grid->setCellText(r, colMaLHP, t.maLHP);
            Grid->setCellText(r, colTenlop, t.tenlop);
            Grid->setCellText(r, colHocphan, t.hocphan);
            Grid->setCellText(r, colGiaovien, t.giaovien);
            Grid->setCellText(r, colTongsotiet, QString::number(t.tongsotiet));
            // The query was asked for m_weeks weeks, so the entries fit the week columns. A longer
            // list would run into the total, whose place is computed from m_weeks and not from the
            // list.
            for (int i = 0; i < t.tuan.size(); ++i)
                Grid->setCellText(r, colTuan1 + i, QString::number(t.tuan.at(i)));
            Grid->setCellText(r, colTuan1 + m_weeks, QString::number(t.dahoc));
            Grid->setCellText(r, colTuan1 + m_weeks + 1, QString::number(t.conlai()));
            progress.step();
        }
        Grid->setRedraw(true);
    } catch (const db::DbError &e) {
        // The error may come before or after redraw was switched off; switching it on here covers
        // both, or the grid could stay frozen.
        Grid->setRedraw(true);
        modMessage::MsgCritical(e.text());
    }
    setProperty("loading", false);
}

void frmTKBThongkeLHP::cmdRefresh_Click()
{
    // cboTuan_Click returns silently without a week, so the warning has to be given here.
    if (cboTuan->ListIndex() < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn tuần."));
        cboTuan->setFocus();
        return;
    }
    cboTuan_Click();
}

void frmTKBThongkeLHP::Grid_DblClick(int row, int col)
{
    // Only the section name opens the section; its code is taken from the same row's colMaLHP
    // cell.
    if (row < 1 || col != colTenlop)
        return;
    if (QWidget *w = mainhost::mainWindow())
        QMetaObject::invokeMethod(w, "ShowLHP", Qt::DirectConnection, Q_ARG(QString, Grid->CellText(row, colMaLHP)));
}

void frmTKBThongkeLHP::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Bảng quản lý tiến độ giảng dạy");
    tieude2 = m_title;
}

// Sections: the quoted list (default: the main window's sections of the chosen
// node); MaHK: their term (default: that node's); Title; Tuan: a week to show
// (its first date).
CAD_REGISTER_FORM(frmTKBThongkeLHP, {}, [](const forms::Args &a) -> QWidget * {
    const QStringList sections = db::codelist::parse(a.value(QStringLiteral("Sections"), gDSLopHP));
    // The default term is the first three characters of the chosen node's key.
    const QString maHK = a.value(QStringLiteral("MaHK"), gKeyLHP.left(3));
    QString title = a.value(QStringLiteral("Title"));
    // Without a main window the title stays empty, and so does the print's second line.
    if (title.isEmpty() && frmMain::instance())
        title = frmMain::instance()->SelectedNodeTextLHP();
    auto *w = new frmTKBThongkeLHP(sections, maHK, title);
    const QString tuan = a.value(QStringLiteral("Tuan"));
    if (!tuan.isEmpty()) {
        w->cboTuan->setListIndex(w->cboTuan->FindItem(tuan, bmTxCombo::bmSItemText));
        // The constructor may already have loaded a week; this loads again with columns up to the
        // requested one. It does nothing if no entry is selected.
        w->cboTuan_Click();
    }
    return w;
})
