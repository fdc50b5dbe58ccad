#include "feewindows/FeeGrid.h"

#include "fees/modHocphi.h"
#include "lists/frmPickers.h"
#include "mainwindow/frmMain.h"
#include "reports/ReportExtras.h"
#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/Rounding.h"
#include "shared/controls/bmSheet.h"
#include "shared/modDocso.h"
#include "shared/modMessage.h"

namespace feegrid {

void defineColumns(bmSheet *grid, const QVector<Column> &columns)
{
    grid->ClearRows(true);
    for (const Column &c : columns)
        grid->AddColumn(QString::fromUtf8(c.key), QString::fromUtf8(c.caption), c.align, c.width, c.shown, c.kind);
}

QString amountText(qint64 amount)
{
    return FormatSo(amount);
}

void copyToChosenList(const bmSheet *grid, int colMaSV, int colHolot, int colTen)
{
    frmMain *m = frmMain::instance();
    if (!m || !m->GridDS)
        return;
    m->GridDS->ClearRows();
    for (int r = 1; r <= grid->Rows(); ++r)
        if (grid->RowSelected(r))
            m->AddChosenRow(m->GridDS, grid->CellText(r, colHolot) + QLatin1Char(' ') + grid->CellText(r, colTen),
                            grid->CellText(r, colMaSV));
}

void showHideColumns(bmSheet *grid, QWidget *parent)
{
    gGrid = grid;
    frmShowColumn dlg(parent);
    dlg.exec();
}

void saveTotalsRow(bmSheet *grid, int firstTotal, int lastTotal)
{
    ColDefs cells;
    AddColDef(cells, QStringLiteral("Tổng cộng : "), firstTotal - 1, 2);
    for (int c = firstTotal; c <= lastTotal; ++c)
        AddColDef(cells, FormatSo(rounding::halfEven(modHocphi::TongCotChon(*grid, c))), 1, 1);
    for (int c = lastTotal + 1; c <= grid->Cols(); ++c)
        AddColDef(cells, QString(), 1, 1);
    SaveDataAdd(cells);
}

void printWithTotals(QWidget *window, bmSheet *grid, int firstTotal, int lastTotal, const QString &tieude1,
                     const QString &tieude2)
{
    if (grid->Cols() == 0 || grid->Rows() == 0) {
        modMessage::MsgWarning(QStringLiteral("Không có dữ liệu để in."));
        return;
    }
    saveTotalsRow(grid, firstTotal, lastTotal);
    listwin::PrintGrid(window, grid, tieude1, tieude2);
}

} // namespace feegrid
