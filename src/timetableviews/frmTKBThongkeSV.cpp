/*
 * Counts how many of the given people are busy in each period of each day, with periods as rows
 * and days as columns. Load gets the counts, has SetupGrid rebuild the grid for the current range,
 * and stores in each busy cell the count as text and the people's codes as data. Grid_DblClick
 * turns those codes, the column's date key and the row number into the arguments of the detail
 * dialog. This needs row p to be period p and the keys of the day columns to be readable dates.
 */
#include "timetableviews/frmTKBThongkeSV.h"

#include "timetableviews/frmTKBThongkeInfo.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/Color.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/modFillbar.h"
#include "timetable/PeriodGrid.h"
#include "timetable/WeekView.h"

using modTKBThongke::Ai;

// Does not call Start(); each derived constructor does so once the shared members and the
// double-click connection are in place.
frmTKBThongke::frmTKBThongke(Ai ai, const QStringList &codes, QWidget *parent)
    : ThongkeRange(parent), m_ai(ai), m_codes(codes)
{
    setObjectName(ai == Ai::SinhVien ? QStringLiteral("frmTKBThongkeSV") : QStringLiteral("frmTKBThongkeGV"));
    setWindowTitle(ai == Ai::SinhVien ? QStringLiteral("Thống kê TKB SV") : QStringLiteral("Thống kê TKB GV"));
    resize(ai == Ai::SinhVien ? 800 : 900, 480);
    checksRangeOnPrint = true;
    connect(Grid, &bmSheet::DblClick, this, &frmTKBThongke::Grid_DblClick);
}

frmTKBThongkeSV::frmTKBThongkeSV(const QStringList &maSVs, QWidget *parent) : frmTKBThongke(Ai::SinhVien, maSVs, parent)
{
    Start();
}

frmTKBThongkeGV::frmTKBThongkeGV(const QStringList &maGVs, QWidget *parent) : frmTKBThongke(Ai::GiaoVien, maGVs, parent)
{
    Start();
}

void frmTKBThongke::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Tiết"), S::AlignCenter, 35, true, S::KindFixedText);
    // The date text is the column's key, which Grid_DblClick reads back with DocNgay.
    for (QDate d = tungay(); d.isValid() && d <= denngay(); d = d.addDays(1))
        Grid->AddColumn(modTKB::NgayText(d), modTKB::TenThu(d) + QLatin1Char(' ') + modTKB::NgayText(d), S::AlignCenter, 90, true,
                        S::KindFixedNumber);
    // Captions show whole, so the days do not look alike.
    for (int col = 1; col <= Grid->Cols(); ++col)
        Grid->WidenToCaption(col);
    // The rows are added to an emptied grid in period order, so row number and period are the
    // same; Load and Grid_DblClick depend on that.
    for (int p = 1; p <= modTKB::kSoTiet; ++p) {
        const int r = Grid->AddRow();
        const QColor c = controls::oleColor(timetable::MauTiet(p));
        Grid->setRowBackColor(r, c);
        for (int col = 1; col <= Grid->Cols(); ++col)
            Grid->setCellBackColor(r, col, c);
        Grid->setCellText(r, 1, QString::number(p));
    }
}

void frmTKBThongke::Load()
{
    // Runs before the grid is changed, so an exception here leaves the previous counts on show.
    const modTKBThongke::SoBan s = modTKBThongke::DemBan(gConnection, m_ai, m_codes, tungay(), denngay());
    Grid->setRedraw(false);
    SetupGrid();
    DropFilters();
    modFillbar::Progress progress(s.soNgay, QStringLiteral(" Đang nạp dữ liệu . . ."));
    for (int ngay = 0; ngay < s.soNgay; ++ngay) {
        for (int p = 1; p <= modTKB::kSoTiet; ++p) {
            const QStringList &who = s.at(ngay, p);
            // ngay counts from 0 and column 1 holds the period, so the third day (ngay 2) is
            // column 4. If three people are busy, the cell shows 3 and carries their three codes;
            // if no one is, it stays blank.
            if (!who.isEmpty())
                Grid->SetCell(p, ngay + 2, QString::number(who.size()), db::codelist::make(who));
        }
        progress.step();
    }
    Grid->setRedraw(true);
}

void frmTKBThongke::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = m_ai == Ai::SinhVien ? QStringLiteral("Thống kê TKB sinh viên") : QStringLiteral("Thống kê TKB giáo viên");
    tieude2 = QStringLiteral("Từ ngày ") + modTKB::NgayText(tungay()) + QStringLiteral(" đến ngày ") + modTKB::NgayText(denngay());
}

void frmTKBThongke::Grid_DblClick(int row, int col)
{
    // The period column and empty cells list no one.
    if (row < 1 || col < 2 || Grid->CellNumber(row, col) == 0)
        return;
    const QStringList who = db::codelist::parse(Grid->CellData(row, col));
    const QDate day = modTKB::DocNgay(Grid->ColKey(col));
    if (m_ai == Ai::SinhVien) {
        // The row is passed on as the period. The dialog lives on the stack and exec() blocks
        // until it is closed.
        frmTKBThongkeSVInfo w(who, day, row, this);
        w.exec();
    } else {
        frmTKBThongkeGVInfo w(who, day, row, this);
        w.exec();
    }
}

namespace {

// Codes: the quoted list to count (default: the main window's); Tungay, Denngay: the range (dd/MM/yyyy).
template <typename W>
QWidget *openCounts(const forms::Args &a, const QString &chosen)
{
    // chosen is the fallback list, used when the caller gives no Codes.
    auto *w = new W(db::codelist::parse(a.value(QStringLiteral("Codes"), chosen)));
    if (a.contains(QStringLiteral("Tungay")))
        w->SetRange(modTKB::DocNgay(a.value(QStringLiteral("Tungay"))), modTKB::DocNgay(a.value(QStringLiteral("Denngay"))));
    return w;
}

} // namespace

CAD_REGISTER_FORM(frmTKBThongkeSV, {}, [](const forms::Args &a) { return openCounts<frmTKBThongkeSV>(a, gDSSV); })
CAD_REGISTER_FORM(frmTKBThongkeGV, {}, [](const forms::Args &a) { return openCounts<frmTKBThongkeGV>(a, gDSGV); })
