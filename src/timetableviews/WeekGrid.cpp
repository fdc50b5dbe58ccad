/*
 * Shows a WeekView on a sheet with one row per period and one column per day. SetupGrid has to run
 * first: it makes the rows, the columns and the date keys that Draw fills and dateOf reads back.
 * Draw stores each block's key in the block's first cell, and OpenBlock takes such a key apart to
 * choose the window to open. Row numbers equal period numbers, column 1 holds the period numbers,
 * and day k (0 to 6) is in column k + 2.
 */
#include "timetableviews/WeekGrid.h"

#include "shared/controls/Color.h"
#include "timetable/PeriodGrid.h"
#include "timetableviews/frmTKBTuanDetail.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QHeaderView>
#include <memory>

using namespace timetable;

WeekGrid::WeekGrid(QWidget *parent) : bmSheet(parent)
{
    setObjectName(QStringLiteral("Grid"));
    setEditable(false);
    horizontalHeader()->setMinimumHeight(30);
}

void WeekGrid::SetupGrid(const QDate &first)
{
    setRedraw(false);
    ClearRows(true);
    m_first = first;
    AddColumn(QString(), QStringLiteral("Tiết"), AlignCenter, 35);
    for (int k = 0; k < 7; ++k) {
        const QDate d = first.addDays(k);
        // The first argument is the column key. dateOf turns it back into a date, so it must stay
        // in a form that DocNgay reads.
        AddColumn(modTKB::NgayText(d), modTKB::TenThu(d) + QLatin1Char(' ') + modTKB::NgayText(d), AlignCenter, 112);
    }
    // Periods are added from 1 upwards, which is what lets the other methods use a period as a row
    // number.
    for (int p = 1; p <= modTKB::kSoTiet; ++p) {
        const int r = AddRow();
        const QColor c = controls::oleColor(MauTiet(p));
        setRowBackColor(r, c);
        for (int col = 1; col <= Cols(); ++col)
            setCellBackColor(r, col, c);
        setCellText(r, 1, QString::number(p));
    }
    setRedraw(true);
}

void WeekGrid::ResetColumn(int col)
{
    for (int r = 1; r <= Rows(); ++r) {
        setCellText(r, col, QString());
        setCellData(r, col, QString());
        // The row number is passed as the period, giving back the free colour that SetupGrid set.
        setCellBackColor(r, col, controls::oleColor(MauTiet(r)));
    }
}

void WeekGrid::Draw(const WeekView &v)
{
    setRedraw(false);
    // Starts at 2 to leave the period numbers in column 1.
    for (int col = 2; col <= Cols(); ++col)
        ResetColumn(col);
    for (const WeekBlock &b : v.blocks) {
        const int col = b.day + 2;
        // A block whose day or first period lies outside the grid is left out whole; one that only
        // runs past the bottom is cut below.
        if (col > Cols() || b.tiet < 1 || b.tiet > Rows())
            continue;
        // In a grid of 18 rows, a block of 4 rows from period 17 would end at 20 and is cut to
        // rows 17 and 18.
        const int last = std::min(Rows(), b.tiet + b.rows - 1);
        for (int r = b.tiet; r <= last; ++r) {
            setCellBackColor(r, col, controls::oleColor(b.colour));
            // Wipes what an earlier block left in these cells, so where blocks overlap the later
            // one shows and no old text or key remains under it.
            setCellText(r, col, QString());
            setCellData(r, col, QString());
        }
        // Stops at the block's last row, so a short block doesn't write its lines into the cells
        // below.
        for (int i = 0; i < 3 && b.tiet + i <= last; ++i)
            setCellText(b.tiet + i, col, b.lines[i]);
        // Only the first cell carries the key; the block's other cells hold empty data.
        setCellData(b.tiet, col, b.key);
    }
    setRedraw(true);
}

QDate WeekGrid::dateOf(int col) const
{
    // The period column and columns outside the grid have no date and give an invalid one.
    if (col < 2 || col > Cols())
        return {};
    return modTKB::DocNgay(ColKey(col));
}

quint32 WeekGrid::Colour(int row, int col) const
{
    return controls::toOle(CellBackColor(row, col));
}

void WeekGrid::OpenBlock(const QString &key, bool exams, QWidget *parent)
{
    // The number of parts tells the kinds apart: three for a class slot (section, date, period),
    // two for an exam sitting (exam room, attempt). Any other number opens nothing.
    const QStringList parts = key.split(QLatin1Char('$'));
    if (key.isEmpty() || parts.size() < 2 || parts.size() > 3)
        return;
    // A global, cleared before either window is made and not restored afterwards.
    gChoSua = false;
    if (parts.size() == 3) {
        frmTKBTuanDetail dlg(parts.at(0), parts.at(1), parts.at(2).toInt(), 0, false, parent);
        dlg.exec();
        return;
    }
    // The exam sitting editor, read-only, when the program has it.
    const QString form = QStringLiteral("frmPhongthiLichInfo");
    if (!exams || !forms::isRegistered(form))
        return;
    std::unique_ptr<QWidget> w(forms::create(form, {{QStringLiteral("MaPT"), parts.at(0)},
                                                    {QStringLiteral("Lanthi"), parts.at(1)},
                                                    {QStringLiteral("ChoSua"), QStringLiteral("0")}}));
    // Owned here: exec() would delete it on close as well.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    // A form that isn't a dialog is never shown; it is destroyed when w goes out of scope.
    if (auto *d = qobject_cast<QDialog *>(w.get()))
        d->exec();
}

void WeekGrid::LayOut(QWidget *window, QLayout *top, WeekGrid *grid, QWidget *exit)
{
    auto *bottom = new QHBoxLayout;
    auto *luuy = new QLabel(QStringLiteral("<u>Lưu ý:</u>"), window);
    luuy->setObjectName(QStringLiteral("bmLabel2"));
    auto *lblLuuy = new QLabel(QStringLiteral("Buổi sáng (1 - 6), chiều (7 - 12), tối (13 - 18)"), window);
    lblLuuy->setObjectName(QStringLiteral("lblLuuy"));
    bottom->addWidget(luuy);
    bottom->addWidget(lblLuuy);
    bottom->addStretch();
    bottom->addWidget(exit);
    // Installs itself as the window's layout, so the window must not have one yet. It takes over
    // top and bottom, and the window becomes the parent of the grid and the exit widget.
    auto *main = new QVBoxLayout(window);
    main->addLayout(top);
    // The only item with a stretch factor, so the grid takes the spare height when the window
    // grows.
    main->addWidget(grid, 1);
    main->addLayout(bottom);
    window->resize(870, 560);
}
