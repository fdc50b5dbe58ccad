/*
 * Draws which rooms are occupied over a range of days, with six rows per room and three columns
 * per day. Load queries the rooms, lets SetupGrid rebuild the columns for the current range, then
 * adds the rows in room order. That fixed layout is what lets HangPhong and CotNgay compute a
 * block's cell instead of searching for it. Each block leaves its key in its top cell, and
 * Grid_DblClick hands the key to WeekGrid::OpenBlock.
 */
#include "timetableviews/frmTKBThongkePH.h"

#include "timetableviews/WeekGrid.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/Color.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/modFillbar.h"
#include "timetable/PeriodGrid.h"
#include "timetable/WeekView.h"

namespace {

const char *const kBuoi[3] = {"Sáng", "Chiều", "Tối"};

// buoi counts from 0 but the key ends in 1 to 3, so the afternoon (buoi 1) of a day is its date
// text followed by 2.
QString dayKey(const QDate &d, int buoi)
{
    return modTKB::NgayText(d) + QString::number(buoi + 1);
}

} // namespace

frmTKBThongkePH::frmTKBThongkePH(const QStringList &rooms, QWidget *parent) : ThongkeRange(parent), m_rooms(rooms)
{
    setObjectName(QStringLiteral("frmTKBThongkePH"));
    setWindowTitle(QStringLiteral("Thống kê TKB phòng"));
    resize(840, 480);
    connect(Grid, &bmSheet::DblClick, this, &frmTKBThongkePH::Grid_DblClick);
    // Called here, at the end, because virtual calls made while the base class is still being
    // constructed would not reach this class's SetupGrid and Load.
    Start();
}

void frmTKBThongkePH::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Phòng"), S::AlignCenter, 70, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tiết"), S::AlignCenter, 35, true, S::KindFixedText);
    // An invalid start date yields no day columns. Otherwise the first day takes columns 3 to 5
    // and the second 6 to 8, as CotNgay assumes.
    for (QDate d = tungay(); d.isValid() && d <= denngay(); d = d.addDays(1))
        for (int buoi = 0; buoi < 3; ++buoi)
            Grid->AddColumn(dayKey(d, buoi),
                            modTKB::TenThuNgan(d) + QStringLiteral(" (") + d.toString(QStringLiteral("dd/MM/yy")) +
                                QStringLiteral(") ") + QString::fromUtf8(kBuoi[buoi]),
                            S::AlignCenter, 90, true, S::KindFixedText);
    // Captions show whole: a day's three parts differ only at their end.
    for (int col = 1; col <= Grid->Cols(); ++col)
        Grid->WidenToCaption(col);
}

void frmTKBThongkePH::Load()
{
    using namespace timetable;
    // Queried before the grid is touched: if this throws, the old contents stay and redraw is
    // still on.
    const QVector<modTKBThongke::Phong> rooms = modTKBThongke::SudungPhong(gConnection, m_rooms, tungay(), denngay());
    Grid->setRedraw(false);
    SetupGrid();
    DropFilters();
    modFillbar::Progress progress(int(rooms.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
    const QColor grey = controls::oleColor(kMauXam), white = controls::oleColor(kMauTrang);
    for (int i = 0; i < rooms.size(); ++i) {
        const modTKBThongke::Phong &ph = rooms.at(i);
        // Holds only because every earlier room added exactly six rows; room 2 (the third) starts
        // at row 13.
        const int first = HangPhong(i);
        const QColor back = i % 2 ? grey : white;
        for (int k = 0; k < 6; ++k) {
            const int r = Grid->AddRow();
            Grid->setRowBackColor(r, back);
            for (int col = 2; col <= Grid->Cols(); ++col)
                Grid->setCellBackColor(r, col, back);
            Grid->setCellBackColor(r, 1, grey);
            Grid->setCellText(r, 2, QString::number(k + 1));
        }
        // Name and seat count go on the third and fourth of the six rows, the middle of the room's
        // band.
        Grid->setCellText(first + 2, 1, ph.tenphong);
        Grid->setCellText(first + 3, 1, QStringLiteral("(") + ph.socho + QStringLiteral(" chỗ)"));
        for (const modTKBThongke::KhoiPhong &b : ph.khoi) {
            const int col = CotNgay(b.ngay, b.buoi);
            // hang is the offset from the room's first row. For room 1 (first = 7), hang 2 and
            // soHang 3 cover rows 9 to 11.
            const int top = first + b.hang;
            for (int r = top; r < top + b.soHang; ++r) {
                Grid->setCellBackColor(r, col, controls::oleColor(b.colour));
                Grid->setCellText(r, col, QString());
            }
            // A block has up to three lines of text, one per row; one of two rows shows just the
            // first two.
            for (int k = 0; k < 3 && k < b.soHang; ++k)
                Grid->setCellText(top + k, col, b.lines[k]);
            // A block cut at the end of its part says it goes on.
            if (b.tiep) {
                // Done after the lines are written, since the last row may hold one of them; the
                // arrow is then appended to it.
                const int last = top + b.soHang - 1;
                const QString t = Grid->CellText(last, col);
                Grid->setCellText(last, col, t.isEmpty() ? QStringLiteral("↓") : t + QStringLiteral(" ↓"));
            }
            Grid->setCellData(top, col, b.key);
        }
        progress.step();
    }
    Grid->setRedraw(true);
}

void frmTKBThongkePH::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Lịch sử dụng phòng");
    tieude2 = QStringLiteral("Từ ngày ") + modTKB::NgayText(tungay()) + QStringLiteral(" Đến ngày ") + modTKB::NgayText(denngay());
}

void frmTKBThongkePH::Grid_DblClick(int row, int col)
{
    // Columns 1 and 2 are the room and the period and hold no blocks.
    if (row < 1 || col < 3)
        return;
    WeekGrid::OpenBlock(Grid->CellData(row, col), true, this);
}

// Rooms: the quoted list of rooms (default: the main window's chosen rooms);
// Tungay, Denngay: the range to show (dd/MM/yyyy).
CAD_REGISTER_FORM(frmTKBThongkePH, {}, [](const forms::Args &a) -> QWidget * {
    auto *w = new frmTKBThongkePH(db::codelist::parse(a.value(QStringLiteral("Rooms"), gDSPH)));
    // Only Tungay is tested, and Denngay is read along with it, so the two belong together.
    if (a.contains(QStringLiteral("Tungay")))
        w->SetRange(modTKB::DocNgay(a.value(QStringLiteral("Tungay"))), modTKB::DocNgay(a.value(QStringLiteral("Denngay"))));
    return w;
})
