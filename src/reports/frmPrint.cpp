/*
 * Runs a modal dialog in which the user edits titles and column choices for printing a grid, then
 * stores them and opens the report. The constructor takes its input from globals (gGrid, gThamso,
 * gTieude1 to gTieude3), which must be set before the dialog is built. Column settings travel as
 * PrintColumn values: loadOptions writes them to the options grid through fillRow, and columns()
 * reads them back. On OK the print tables are filled, the options are saved against the snapshots
 * in m_options, and the preview opens. gDongY carries the outcome; a refused save offers a reload.
 */
#include "reports/frmPrint.h"

#include "reports/frmBaocaoSetup.h"
#include "reports/modRpt.h"
#include "shared/StaleRefusal.h"
#include "shared/grid/GridSave.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using modGridPrint::PrintColumn;

namespace {
// Numbers count from 1 and must follow the order of the AddColumn calls in SetupGridIn. A column
// inserted there without an entry here would shift the cells that fillRow and columns() use.
enum Col { ColTT = 1, ColTencot, ColDorong, ColAlign, ColHuong, ColThongke, ColShow, ColKieu };

QToolButton *printToolButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}
} // namespace

frmPrint::frmPrint(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Tùy chọn in báo cáo"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    txtTieude1 = new QLineEdit(this);
    txtTieude2 = new QLineEdit(this);
    txtTieude3 = new QLineEdit(this);
    txtTieude1->setObjectName(QStringLiteral("txtTieude1"));
    txtTieude2->setObjectName(QStringLiteral("txtTieude2"));
    txtTieude3->setObjectName(QStringLiteral("txtTieude3"));
    Grid = new bmSheet(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    cmdNext = printToolButton(this, "cmdNext", QStyle::SP_ArrowDown, QStringLiteral("Di chuyển xuống"));
    cmdPrev = printToolButton(this, "cmdPrev", QStyle::SP_ArrowUp, QStringLiteral("Di chuyển lên"));
    cmdAddRow = printToolButton(this, "cmdAddRow", QStyle::SP_FileDialogNewFolder, QStringLiteral("Thêm hàng"));
    cmdDefault = printToolButton(this, "cmdDefault", QStyle::SP_BrowserReload, QStringLiteral("Lấy thông tin mặc định"));
    cmdPageSetup = new QPushButton(QStringLiteral("Thiết lập"), this);
    cmdOK = new QPushButton(QStringLiteral("Đồng ý"), this);
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdPageSetup->setObjectName(QStringLiteral("cmdPageSetup"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdOK->setDefault(true);

    auto *titles = new QGridLayout;
    titles->addWidget(new QLabel(QStringLiteral("Tiêu đề báo cáo:"), this), 0, 0, 1, 2);
    titles->addWidget(txtTieude1, 1, 0, 1, 2);
    titles->addWidget(txtTieude2, 2, 0, 1, 2);
    titles->addWidget(txtTieude3, 3, 0, 1, 2);
    auto *tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("Các cột báo cáo :"), this));
    tools->addStretch();
    for (QToolButton *b : {cmdNext, cmdPrev, cmdAddRow, cmdDefault})
        tools->addWidget(b);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdPageSetup);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(titles);
    layout->addLayout(tools);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    resize(460, 480);

    connect(cmdNext, &QToolButton::clicked, this, &frmPrint::cmdNext_Click);
    connect(cmdPrev, &QToolButton::clicked, this, &frmPrint::cmdPrev_Click);
    connect(cmdAddRow, &QToolButton::clicked, this, &frmPrint::cmdAddRow_Click);
    connect(cmdDefault, &QToolButton::clicked, this, &frmPrint::cmdDefault_Click);
    connect(cmdPageSetup, &QPushButton::clicked, this, &frmPrint::cmdPageSetup_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmPrint::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmPrint::cmdExit_Click);

    // Load.
    m_caller = gGrid;
    // Grid and section are kept as members, so a reload after a refused save does not depend on
    // what the globals hold by then.
    m_section = gThamso;
    // The columns must exist before fillRow writes cells, and the title boxes must be filled
    // before loadOptions, which records their text in m_options.shown.
    SetupGridIn();
    // Upper-cased before the snapshot is taken, so the change of case counts as shown text and not
    // as an edit by the user.
    txtTieude1->setText(gTieude1.toUpper());
    txtTieude2->setText(gTieude2);
    txtTieude3->setText(gTieude3);
    loadOptions();
    // Extra rows are laid out on the caller's columns as they are.
    const bool extra = modGridPrint::hasExtraRows();
    // cmdDefault stays enabled because it neither moves nor adds rows.
    for (QToolButton *b : {cmdNext, cmdPrev, cmdAddRow})
        b->setEnabled(!extra);
    modHethong::CenterForm(this, false, true);
}

frmPrint::~frmPrint()
{
    gGrid = nullptr;
}

// Runs from the constructor and again when a reload follows a refused save. List index 0 goes to
// grid row 1, and the grid is resized to the loaded columns, so a reload replaces the rows being
// edited.
void frmPrint::loadOptions()
{
    // The stored rows are read before the options shown: a change between
    // the two reads is refused at OK instead of written over.
    m_options.stored = modGridPrint::readStoredOptions(m_section);
    // m_caller is a QPointer and turns null when the grid is destroyed. No rows are loaded then,
    // and cmdOK_Click answers with a warning.
    if (m_caller) {
        m_callerCols = m_caller->Cols();
        const QVector<PrintColumn> cols = modGridPrint::loadColumns(*m_caller, m_section);
        Grid->setRows(int(cols.size()));
        for (int i = 0; i < cols.size(); ++i)
            fillRow(i + 1, cols.at(i));
    }
    // Read back from the widgets the same way as in cmdOK_Click, so untouched values come out
    // alike on both sides of the comparison.
    m_options.shown = modGridPrint::optionsOf(txtTieude1->text(), txtTieude2->text(), txtTieude3->text(), columns());
}

// The align, huong and kieu columns must stay even if nobody edits them: fillRow parks their
// values there and columns() picks them up again at OK.
void frmPrint::SetupGridIn()
{
    Grid->ClearRows(true);
    Grid->AddColumn(QStringLiteral("tt"), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedNumber);
    Grid->AddColumn(QStringLiteral("tencot"), QStringLiteral("Tên cột"), bmSheet::AlignLeft, 100, true, bmSheet::KindText);
    Grid->AddColumn(QStringLiteral("dorong"), QStringLiteral("Độ rộng"), bmSheet::AlignRight, 60, true, bmSheet::KindNumber);
    Grid->AddColumn(QStringLiteral("align"), QStringLiteral("Căn chỉnh"), bmSheet::AlignRight, 60, false, bmSheet::KindNumber);
    Grid->AddColumn(QStringLiteral("huong"), QStringLiteral("Hướng"), bmSheet::AlignRight, 60, false, bmSheet::KindNumber);
    Grid->AddColumn(QStringLiteral("thongke"), QStringLiteral("Thống kê"), bmSheet::AlignCenter, 60, true, bmSheet::KindCheck);
    Grid->AddColumn(QStringLiteral("show"), QStringLiteral("Chọn"), bmSheet::AlignCenter, 60, true, bmSheet::KindCheck);
    Grid->AddColumn(QStringLiteral("kieu"), QStringLiteral("Kieu"), bmSheet::AlignLeft, 60, false, bmSheet::KindText);
    Grid->setEditable(true);
}

// Inverse of columns(): what is written here has to read back as the same PrintColumn, so a new
// field needs a line in both.
void frmPrint::fillRow(int row, const PrintColumn &c)
{
    Grid->setCellText(row, ColTT, QString::number(row));
    // The source column travels with the row when rows are moved.
    Grid->setCellItemData(row, ColTencot, c.source);
    Grid->setCellText(row, ColTencot, c.title);
    Grid->setCellText(row, ColDorong, QString::number(c.width));
    Grid->setCellText(row, ColAlign, QString::number(c.align));
    Grid->setCellText(row, ColHuong, QString::number(c.huong));
    Grid->setCellText(row, ColThongke, c.thongke ? QStringLiteral("1") : QStringLiteral("0"));
    Grid->setCellText(row, ColShow, c.show ? QStringLiteral("1") : QStringLiteral("0"));
    // A negative kind becomes an empty cell, which columns() turns back into -1; kind 0 is written
    // as "0" and stays 0.
    Grid->setCellText(row, ColKieu, c.kind < 0 ? QString() : QString::number(c.kind));
}

// Reads from top to bottom, so the moves made with cmdPrev and cmdNext decide the order of the
// result.
QVector<PrintColumn> frmPrint::columns() const
{
    QVector<PrintColumn> out;
    for (int r = 1; r <= Grid->Rows(); ++r) {
        PrintColumn c;
        c.source = int(Grid->CellItemData(r, ColTencot));
        c.title = Grid->CellText(r, ColTencot);
        c.width = int(Grid->CellNumber(r, ColDorong));
        c.align = int(Grid->CellNumber(r, ColAlign));
        c.huong = int(Grid->CellNumber(r, ColHuong));
        c.thongke = Grid->CellNumber(r, ColThongke) != 0;
        c.show = Grid->CellNumber(r, ColShow) != 0;
        // Tested as text first because toInt() gives 0 for an empty string, which would turn -1
        // into 0.
        const QString kind = Grid->CellText(r, ColKieu);
        c.kind = kind.isEmpty() ? -1 : kind.toInt();
        out << c;
    }
    return out;
}

void frmPrint::cmdPrev_Click()
{
    const int r = Grid->Row();
    if (r <= 1)
        return;
    Grid->SwapRows(r, r - 1, ColTencot);
    // The cursor follows the moved row, so repeated clicks carry the same row on, from row 4 to 3
    // and then to 2. Its column is held at ColTencot or beyond, out of the Stt column.
    Grid->setCurrentCell(r - 1, qMax(Grid->Col(), int(ColTencot)));
}

void frmPrint::cmdNext_Click()
{
    const int r = Grid->Row();
    // With 5 rows, rows 1 to 4 can move down; row 5 and a row number below 1 are left alone.
    if (r < 1 || r >= Grid->Rows())
        return;
    Grid->SwapRows(r, r + 1, ColTencot);
    Grid->setCurrentCell(r + 1, qMax(Grid->Col(), int(ColTencot)));
}

void frmPrint::cmdAddRow_Click()
{
    const int r = Grid->AddRow();
    // A new row is filled through fillRow like a loaded one, so columns() needs no special case
    // for it.
    fillRow(r, modGridPrint::addedColumn(r));
    Grid->setCurrentCell(r, ColTencot);
    Grid->setFocus();
}

void frmPrint::cmdDefault_Click()
{
    if (!m_caller)
        return;
    // Each row takes the defaults of the caller column it prints; added rows stay as they are.
    for (int r = 1; r <= Grid->Rows(); ++r) {
        const int source = int(Grid->CellItemData(r, ColTencot));
        // Renumbered before the source test, so the rows skipped below get their number too.
        Grid->setCellText(r, ColTT, QString::number(r));
        // With 6 caller columns, sources 1 to 6 pass, while 0 or 7 matches no column and must not
        // reach defaultColumn.
        if (source < 1 || source > m_callerCols)
            continue;
        PrintColumn c = modGridPrint::defaultColumn(*m_caller, source);
        // The count choice survives the reset. It has to be read before fillRow overwrites its
        // cell.
        c.thongke = Grid->CellNumber(r, ColThongke) != 0;
        fillRow(r, c);
    }
}

void frmPrint::cmdPageSetup_Click()
{
    frmBaocaoSetup setup(this, QStringLiteral("DSGRID"));
    setup.exec();
}

// Override cursors form a stack in Qt, so each call with true needs one with false, on the error
// paths as well. A further restore on an empty stack does nothing.
void frmPrint::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    for (QPushButton *b : {cmdOK, cmdExit, cmdPageSetup})
        b->setEnabled(!busy);
    // Lets the cursor and the disabled buttons be drawn. Waiting clicks are delivered too, so the
    // buttons are disabled first; otherwise a second click on cmdOK would enter cmdOK_Click again
    // inside the first.
    QCoreApplication::processEvents();
}

void frmPrint::cmdOK_Click()
{
    if (!m_caller) {
        modMessage::MsgWarning(QStringLiteral("Không có dữ liệu để in."));
        return;
    }
    Grid->EndEdit();
    // Set ahead of the work and taken back to false in each handler below, so a failed OK does not
    // read as confirmed.
    gDongY = true;
    setBusy(true);
    try {
        gTieude1 = txtTieude1->text();
        gTieude2 = txtTieude2->text();
        gTieude3 = txtTieude3->text();
        // Read once, so the print tables and the saved options describe the same rows although
        // events are processed between the two steps.
        const QVector<PrintColumn> cols = columns();
        modGridPrint::storeTables(*m_caller, cols);
        QCoreApplication::processEvents();
        modGridPrint::saveOptions(m_section, m_options,
                                  modGridPrint::optionsOf(txtTieude1->text(), txtTieude2->text(), txtTieude3->text(), cols));
        gGrid = nullptr;
        gMaNDBaocao = QStringLiteral("BC_DSGRID");
        gThamso.clear();
        // The wait cursor is removed before the preview opens, so it does not stay over it.
        setBusy(false);
        modRpt::ShowRptPrint(QStringLiteral("frmPrint"));
        // accept() is called only if the window still shows once ShowRptPrint has returned.
        if (isVisible())
            accept();
    } catch (const gridsave::Stale &e) {
        gDongY = false;
        setBusy(false);
        // The reload retakes both snapshots in m_options, which the next OK compares with.
        refusal::offer(e.text(), [this] { loadOptions(); });
    } catch (const db::DbError &e) {
        gDongY = false;
        setBusy(false);
        modMessage::MsgCritical(e.text());
    } catch (const std::exception &e) {
        gDongY = false;
        setBusy(false);
        modMessage::MsgCritical(QString::fromUtf8(e.what()));
    }
}

void frmPrint::cmdExit_Click()
{
    gDongY = false;
    gGrid = nullptr;
    reject();
}

void frmPrint::closeEvent(QCloseEvent *event)
{
    gGrid = nullptr;
    QDialog::closeEvent(event);
}

// A picture of the window over the grid of a registered list window (argument
// "form"; "Tieude1" and "Tieude2" propose titles).
CAD_REGISTER_FORM(frmPrint, ({QStringLiteral("form")}), [](const forms::Args &a) -> QWidget * {
    std::unique_ptr<QWidget> source(forms::create(a.value(QStringLiteral("form")), a));
    // The unique_ptr owns the window, so closing it must not delete it as well.
    source->setAttribute(Qt::WA_DeleteOnClose, false);
    gGrid = modGridPrint::gridOf(source.get());
    if (!gGrid)
        throw forms::FormError(QStringLiteral("Cửa sổ %1 không có lưới.").arg(a.value(QStringLiteral("form"))));
    gThamso = a.value(QStringLiteral("form"));
    gTieude1 = a.value(QStringLiteral("Tieude1"));
    gTieude2 = a.value(QStringLiteral("Tieude2"));
    // The constructor reads gGrid, gThamso and the titles, so they are assigned above and not
    // after this line.
    auto *w = new frmPrint;
    source->hide();
    // Made a child of the dialog, the source window and its grid live as long as m_caller needs
    // them. The unique_ptr lets go only after this, so an exception in the constructor still frees
    // the window.
    source->setParent(w, Qt::Widget);
    source.release()->hide();
    return w;
})
