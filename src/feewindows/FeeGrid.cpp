/*
 * Gives the fee list windows their common grid work: defining columns, copying selected students
 * to the main window, printing with a totals row and describing how an enrolment is removed. The
 * grid helpers act at once on the grid they are given, whereas removalTable() only builds a
 * gridsave::Table whose callbacks do the work when it is used.
 */
#include "feewindows/FeeGrid.h"

#include "fees/Money.h"
#include "fees/modHocphi.h"
#include "lists/frmPickers.h"
#include "mainwindow/frmMain.h"
#include "reports/ReportExtras.h"
#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/Rounding.h"
#include "shared/controls/bmSheet.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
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
    // Without a main window or its list nothing happens. Otherwise the list is emptied first, so a
    // grid with no selected row leaves it empty.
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
    // The dialog is given only its parent, so the global has to name the grid before the dialog is
    // built.
    gGrid = grid;
    frmShowColumn dlg(parent);
    dlg.exec();
}

void saveTotalsRow(bmSheet *grid, int firstTotal, int lastTotal)
{
    ColDefs cells;
    // The spans add up to the grid's columns: with 8 columns and totals in 5 to 7, the caption
    // takes 4, the sums 3 and the blanks 1.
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
    // Tested before saveTotalsRow(), or an empty grid would leave a totals row waiting for the
    // next print.
    if (grid->Cols() == 0 || grid->Rows() == 0) {
        modMessage::MsgWarning(QStringLiteral("Không có dữ liệu để in."));
        return;
    }
    saveTotalsRow(grid, firstTotal, lastTotal);
    listwin::PrintGrid(window, grid, tieude1, tieude2);
}

gridsave::Table removalTable(const Removal &removal, QVector<gridsave::Row> *kept)
{
    gridsave::Columns c;
    c.table = QStringLiteral("SinhvienLopHP");
    c.keys = removal.keys;
    c.fixed = removal.fixed;
    c.columns = removal.before;
    for (const char *name : {"Hocphi", "HocphiMiengiam", "HocphiPhainop", "HocphiDanop", "HocphiConlai"}) {
        gridsave::Column fee{QLatin1String(name)};
        // A null fee shows as empty text and a zero as "0", so a change from one to the other
        // counts as a difference.
        fee.show = [](const QVariant &v) { return db::Value(v).isNull() ? QString() : amountText(fees::money(db::Value(v))); };
        c.columns << fee;
    }
    gridsave::Table t = gridsave::columnsTable(c, removal.staleText);
    // The student and the section of a row, from its key or the list's fixed values.
    const auto code = [removal](const gridsave::Row &r, const QString &column) {
        // The row's key wins over the fixed values; a column found in neither gives an empty
        // string.
        const qsizetype at = removal.keys.indexOf(column);
        if (at >= 0)
            return r.key.value(at);
        for (const auto &f : removal.fixed)
            if (f.first == column)
                return f.second.toString();
        return QString();
    };
    // The callback owns a copy of removal but holds only the pointer to kept, so the caller's
    // vector must live until the erase is over. A refused row goes into kept and skips the log.
    t.remove = [kept, removal, code](const gridsave::Row &r) {
        const QString maSV = code(r, QStringLiteral("MaSV")), maLHP = code(r, QStringLiteral("MaLHP"));
        // The grade is checked by the removal, under the locks it takes.
        persons::Identity student = r.person;
        if (!student.known())
            student.code = maSV; // a code alone: refused
        if (!modGlobal::XoaSVLopHP(student, maLHP)) {
            *kept << r;
            return;
        }
        modHethong::GhiNhatky(QString(), removal.action, removal.note(maSV, maLHP));
    };
    t.tables += modGlobal::EnrolmentDeleteTables();
    t.rights = QStringList{QStringLiteral("TC_LHP_XOADS")};
    t.noRightText = QStringLiteral("Bạn không có quyền xóa sinh viên khỏi lớp học phần, dữ liệu chưa được thay đổi.");
    return t;
}

} // namespace feegrid
