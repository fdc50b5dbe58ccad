/*
 * Lists student records in a grid whose columns are those of recordlist::Columns, between a
 * running number and the class name. The students come either from a list of codes or from the
 * working list, as m_source says. SetupGrid must run before LoadData, because m_columns decides
 * both what is loaded and which cell it goes to. Closing the window reads the layout back from the
 * grid and stores it.
 */
#include "lists/frmFilter.h"

#include "lists/frmPickers.h"
#include "mainwindow/frmMain.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modHoso.h"
#include "shared/modMessage.h"

#include <QCloseEvent>
#include <QToolButton>

// Builds the buttons and the columns but loads no rows; whoever creates the window calls LoadData
// afterwards.
frmFilter::frmFilter(const recordlist::Source &source, QWidget *parent) : ListWindow(parent), m_source(source), m_keyLSH(gKeyLSH)
{
    setObjectName(QStringLiteral("frmFilter"));
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In báo cáo từ danh sách"), QStringLiteral("In"),
                         [this] { cmdPrint_Click(); });
    cmdShowHide = addButton(QStringLiteral("cmdShowHide"), QStringLiteral("Hiện / ẩn hàng cột"), QStringLiteral("Hiện/ẩn"),
                            [this] { cmdShowHide_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    cmdCopy = addButton(QStringLiteral("cmdCopy"), QStringLiteral("Sao chép đến lớp"), QStringLiteral("Sao chép"),
                        [this] { cmdCopy_Click(); });
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { LoadData(); });
    cmdDSchon = addButton(QStringLiteral("cmdDSchon"), QStringLiteral("Chuyển vào danh sách"), QStringLiteral("Chuyển"),
                          [this] { cmdDSchon_Click(); });
    barLayout->addStretch(1);
    // The institution chooses copying to a class or moving into the chosen list.
    const bool copying = profile().HienSaochepLop;
    cmdCopy->setVisible(copying);
    cmdDSchon->setVisible(!copying);
    reload = [this] { LoadData(); };
    // A list to look at: nothing typed here is stored.
    asksBeforeClosing = false;
    connectGrid();
    SetupGrid();
    SetRight();
}

// Fixes the numbering the other methods rely on: column 1 is the running number, entry i of
// m_columns is column i + 2, and the class comes last. With 5 entries they take columns 2 to 6 and
// the class column 7.
void frmFilter::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    Grid->AddColumn(QStringLiteral("TT"), QStringLiteral("Stt"), S::AlignLeft, 30, true, S::KindFixedText);
    m_columns = recordlist::Columns();
    for (const recordlist::Column &c : std::as_const(m_columns)) {
        const int col = Grid->AddColumn(c.col.key, c.col.caption, c.col.align, c.col.width, c.shown, c.col.kind);
        // The width is the user's; a hidden column keeps it for when it is shown again.
        if (c.col.width > 0) {
            Grid->setColWidth(col, c.col.width);
            if (!c.shown)
                Grid->setColVisible(col, false);
        }
    }
    Grid->AddColumn(QStringLiteral("LOP"), QStringLiteral("Lớp"), S::AlignCenter, 80, true, S::KindFixedText);
    Grid->setEditable(false);
}

void frmFilter::LoadData()
{
    setProperty("loading", true);
    Busy busy(this);
    const QVector<recordlist::Row> rows = recordlist::Load(m_source, m_columns);
    modFillbar::Progress progress(int(rows.size()), QStringLiteral(" Đang nạp danh sách . . ."));
    Grid->ClearRows();
    // Drawing is held back until all rows are filled, so the grid is not repainted for each cell.
    Grid->setRedraw(false);
    Grid->setRows(int(rows.size()));
    const int last = Grid->Cols();
    for (int r = 1; r <= rows.size(); ++r) {
        const recordlist::Row &row = rows.at(r - 1);
        Grid->setCellText(r, 1, QString::number(r));
        // texts and datas run parallel, one entry per record column, hence the shift by 2 past the
        // running number. Data is set only where there is some.
        for (int i = 0; i < row.texts.size(); ++i) {
            Grid->setCellText(r, i + 2, row.texts.at(i));
            if (!row.datas.at(i).isEmpty())
                Grid->setCellData(r, i + 2, row.datas.at(i));
        }
        Grid->setCellText(r, last, row.tenlop);
        // Progress moves in blocks to keep its cost low: 600 rows report at 256 and 512, and the
        // last 88 are not reported.
        if (r % 256 == 0)
            progress.step(256);
    }
    Grid->setRedraw(true);
    setProperty("loading", false);
}

// Swaps the listed students in the open window, keeping its columns.
void frmFilter::ShowStudents(const QString &quotedCodes)
{
    const QStringList codes = db::codelist::parse(quotedCodes);
    // The shortcut holds only for a list made from codes; coming from the working list, the window
    // always loads. The comparison minds the order, so the same codes in another order load again.
    if (!m_source.workingList && codes == m_source.codes)
        return;
    m_source = {codes, false};
    // Filters set on the former students go before the new rows arrive, so that they do not carry
    // over to them.
    DropFilters();
    LoadData();
}

void frmFilter::SetRight()
{
    cmdCopy->setEnabled(modDeclares::CheckRight(QStringLiteral("CC_CLOP")));
}

void frmFilter::cmdShowHide_Click()
{
    // The dialog receives only its parent window, so the grid is handed over in the global gGrid,
    // which must be set before the dialog is constructed.
    gGrid = Grid;
    frmShowColumn dlg(this);
    dlg.exec();
}

void frmFilter::cmdCopy_Click()
{
    if (!modDeclares::CheckRight(QStringLiteral("CC_CLOP")))
        return;
    modMessage::MsgInfo(QStringLiteral("Chức năng đang được cập nhật . . ."));
}

// Collects the codes of the selected rows, looks up their names and refills the chosen list of the
// main window.
void frmFilter::cmdDSchon_Click()
{
    // Looked up by key because the place of a column depends on the workstation's layout; 0 means
    // there is no such column.
    const int colMaSV = Grid->ColIndex(QStringLiteral("MaSV"));
    if (colMaSV == 0) {
        modMessage::MsgCritical(QStringLiteral("Không tồn tại cột MaSV trong danh sách."));
        return;
    }
    QStringList codes;
    for (int r = 1; r <= Grid->Rows(); ++r)
        if (Grid->RowSelected(r))
            codes << Grid->CellText(r, colMaSV);
    // Must give one name per code in the same order, since the loop below pairs them by index.
    const QStringList names = recordlist::FullNames(codes);
    frmMain *m = frmMain::instance();
    if (!m || !m->GridDS)
        return;
    // The former list is cleared only once the codes and names are ready and the main window is
    // known to exist. With no row selected, the chosen list ends up empty.
    m->GridDS->ClearRows();
    for (int i = 0; i < codes.size(); ++i)
        m->AddChosenRow(m->GridDS, names.at(i), codes.at(i));
}

void frmFilter::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Danh sách sinh viên");
    tieude2 = QStringLiteral("Lớp . . . ");
}

// Describes each column from the second on; the first is the running number, which is no record
// column. The place stored is the grid's column number, so skipped columns leave gaps: with one of
// the institution's columns at 5, the stored places go from 4 to 6.
void frmFilter::SaveLayout()
{
    QVector<recordlist::LayoutRow> rows;
    for (int c = 2; c <= Grid->Cols(); ++c) {
        const QString key = Grid->ColKey(c);
        // The institution's own columns keep their layout in their register.
        if (key.startsWith(QLatin1String("Fld"), Qt::CaseInsensitive))
            continue;
        recordlist::LayoutRow r;
        r.tencot = key;
        r.tenhienthi = Grid->ColCaption(c);
        r.thutu = c;
        r.hienthi = Grid->ColVisible(c);
        // A hidden column is kept with the width it had.
        const int data = c - 2;
        // data is the column's index in m_columns. The class column lies one past the end (column
        // 7 of the example with 5 entries gives index 5), so when hidden it is stored with 80, the
        // width SetupGrid gives it.
        r.dorong = r.hienthi ? Grid->ColWidth(c) : data < m_columns.size() ? m_columns.at(data).col.width : 80;
        rows << r;
    }
    recordlist::SaveLayout(rows);
}

// The layout is read from the live grid, so it is saved ahead of the base class's handling, which
// follows even after a database error.
void frmFilter::closeEvent(QCloseEvent *event)
{
    // A failure loses only the layout, and the window says so before it goes.
    try {
        SaveLayout();
    } catch (const db::DbError &e) {
        modMessage::MsgWarning(QStringLiteral("Không lưu được cách hiển thị các cột của danh sách (thứ tự, độ rộng, cột ẩn): ")
                               + e.text() + QStringLiteral("\r\nLần mở sau danh sách sẽ hiện các cột như trước."));
    }
    ListWindow::closeEvent(event);
}

// Students: the quoted codes to list (the main window's hand-over in gDSSV
// when absent); Danhsach=1: this program's working list instead.
CAD_REGISTER_FORM(frmFilter, {}, [](const forms::Args &a) -> QWidget * {
    // Danhsach=1 takes precedence: the codes then stay empty and Students is not looked at.
    recordlist::Source source;
    if (a.value(QStringLiteral("Danhsach")) == QLatin1String("1"))
        source.workingList = true;
    else
        source.codes = db::codelist::parse(a.value(QStringLiteral("Students"), gDSSV));
    // The derived year columns of the node's students are brought up to date first.
    if (gKeyLSH.size() >= 1)
        modHoso::TinhTuoiSV(gKeyLSH);
    // The rows are loaded last, after the year columns were recalculated, so that the list shows
    // the new values.
    auto *w = new frmFilter(source);
    w->LoadData();
    return w;
})
