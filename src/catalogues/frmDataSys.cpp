/*
 * Shows five tabbed pages of system data that share one row of buttons for adding, editing,
 * deleting and saving. bmTab_Click puts the page's right prefix in m_right, and SetRight turns the
 * buttons on or off by it. A button's handler checks the right again, then picks the page's own
 * method by currentTab(), while the export, paste and sort buttons work on whatever currentGrid()
 * returns. Errors that leave a page's save or delete are shown in cmdSave_Click and cmdDel_Click,
 * so a page method may simply throw.
 */
#include "catalogues/frmDataSys.h"

#include "shared/FormRegistry.h"
#include "shared/ListFillers.h"
#include "shared/ListWindow.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/frmSapxepGrid.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace catalogues;

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    QPushButton *b = pushButton(parent, name, caption);
    b->setMinimumWidth(80);
    return b;
}

} // namespace

frmDataSys::frmDataSys(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDataSys"));
    setWindowTitle(QStringLiteral("Số liệu hệ thống"));
    // Closing the window deletes it, so it must be made with new and not used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 560);

    bmTab = new QTabWidget(this);
    bmTab->setObjectName(QStringLiteral("bmTab"));
    bmTab->addTab(buildPageHP(), QStringLiteral("Học phần"));
    bmTab->addTab(buildPageDM(), QStringLiteral("Danh mục"));
    bmTab->addTab(buildPageCT(), QStringLiteral("Công thức điểm"));
    bmTab->addTab(buildPageHK(), QStringLiteral("Học kỳ "));
    bmTab->addTab(buildPageCN(), QStringLiteral("Chuyên ngành"));
    for (int i = 0; i < bmTab->count(); ++i) {
        QWidget *page = bmTab->widget(i);
        // A page paints the Window colour of its palette only with this on.
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, QColor(228, 234, 252));
        page->setPalette(pal);
    }

    auto *corner = new QWidget(bmTab);
    auto *cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 4, 0);
    cmdExcel = toolButton(corner, "cmdExcel", QStyle::SP_FileDialogDetailedView, QStringLiteral("Chuyển sang Excel"));
    cmdPaste = toolButton(corner, "cmdPaste", QStyle::SP_DialogApplyButton, QStringLiteral("Dán từ Clipboard"));
    cmdSX = toolButton(corner, "cmdSX", QStyle::SP_ArrowDown, QStringLiteral("Sắp xếp danh sách"));
    cornerLayout->addWidget(cmdExcel);
    cornerLayout->addWidget(cmdPaste);
    cornerLayout->addWidget(cmdSX);
    bmTab->setCornerWidget(corner, Qt::TopRightCorner);

    cmdNew = button(this, "cmdNew", QStringLiteral("&Thêm"));
    cmdEdit = button(this, "cmdEdit", QStringLiteral("&Sửa"));
    cmdDel = button(this, "cmdDel", QStringLiteral("&Xóa"));
    cmdSave = button(this, "cmdSave", QStringLiteral("&Lưu"));
    cmdExit = button(this, "cmdExit", QStringLiteral("Thoát"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {cmdNew, cmdEdit, cmdDel, cmdSave, cmdExit})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bmTab, 1);
    layout->addLayout(buttons);

    // Connected after the pages are added: the first addTab already emits currentChanged, and
    // bmTab_Click would then run before the lists and buttons it uses exist.
    connect(bmTab, &QTabWidget::currentChanged, this, [this](int index) { bmTab_Click(index + 1); });
    connect(cmdNew, &QPushButton::clicked, this, &frmDataSys::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmDataSys::cmdEdit_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmDataSys::cmdDel_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmDataSys::cmdSave_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdExcel, &QToolButton::clicked, this, &frmDataSys::cmdExcel_Click);
    connect(cmdPaste, &QToolButton::clicked, this, &frmDataSys::cmdPaste_Click);
    connect(cmdSX, &QToolButton::clicked, this, &frmDataSys::cmdSX_Click);
    connect(cmdNext, &QToolButton::clicked, this, &frmDataSys::cmdNext_Click);
    connect(cmdPrev, &QToolButton::clicked, this, &frmDataSys::cmdPrev_Click);
    connectPages();

    modHethong::CenterForm(this, false, true);
    // A save or delete refused for rows changed elsewhere offers to load the page again.
    m_rowsHP.setReload([this] { LoadHocphan(); });
    m_rowsDM.setReload([this] { cboDanhmuc_Click(); });
    m_rowsHK.setReload([this] { LoadHocky(); });
    m_rowsCN.setReload([this] { LoadChuyennganh(); });
    // Every page is filled once; its first choices load its grid.
    SetupGridHP();
    modHethong::LoadComboHeDT(cboBacDT);
    cboBacDT_Click();
    LoadDanhmuc();
    FillListsHK();
    SetupGridCT();
    LoadKieunhapdiem();
    FillListsCN();
    // The first page is already current, so currentChanged does not fire for it; this call sets
    // its right and the buttons.
    bmTab_Click(TabHP);
}

frmDataSys::~frmDataSys() = default;

void frmDataSys::connectPages()
{
    connect(cboBacDT, &bmTxCombo::Click, this, &frmDataSys::cboBacDT_Click);
    // SetRight comes second because it reads m_right, and on this page the right depends on the
    // chosen list.
    connect(cboDanhmuc, &bmTxCombo::Click, this, [this] {
        cboDanhmuc_Click();
        SetRight();
    });
    connect(cboKieunhapdiem, &bmTxCombo::Click, this, &frmDataSys::cboKieunhapdiem_Click);
    connect(cboCongthuc, &bmTxCombo::Click, this, &frmDataSys::cboCongthuc_Click);
    connect(cboBacDTHK, &bmTxCombo::Click, this, &frmDataSys::cboHocky_Click);
    connect(cboNamhoc, &bmTxCombo::Click, this, &frmDataSys::cboHocky_Click);
    connect(cboBacDTCN, &bmTxCombo::Click, this, &frmDataSys::cboBacDTCN_Click);
    connect(cboNganh, &bmTxCombo::Click, this, &frmDataSys::cboNganh_Click);
}

QWidget *frmDataSys::makePage(const char *name, const QList<QPair<QString, QWidget *>> &lists, QWidget *body,
                              const QList<QWidget *> &trailing)
{
    // The page is the parent the body was created with, so the caller must make the body as a
    // child of a fresh page that has no layout yet.
    QWidget *page = body->parentWidget();
    page->setObjectName(QLatin1String(name));
    auto *top = new QHBoxLayout;
    for (const auto &list : lists) {
        // Only from the second list on, so the first label starts at the left edge.
        if (top->count() > 0)
            top->addSpacing(16);
        top->addWidget(new QLabel(list.first, page));
        top->addWidget(list.second);
    }
    top->addStretch(1);
    for (QWidget *w : trailing)
        top->addWidget(w);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(body, 1);
    return page;
}

// Tab numbers start at 1 and Qt's indexes at 0, so index 2 is tab 3.
int frmDataSys::currentTab() const
{
    return bmTab->currentIndex() + 1;
}

void frmDataSys::bmTab_Click(int tab)
{
    // Also drops a bad number from the form arguments: text that is no number reads as 0.
    if (tab < TabHP || tab > TabCN)
        return;
    // The work is done in the nested call, so this one must return; going on would build and load
    // the formula page twice.
    if (bmTab->currentIndex() != tab - 1) {
        bmTab->setCurrentIndex(tab - 1); // comes back here through currentChanged
        return;
    }
    cmdNext->setVisible(tab == TabDM);
    cmdPrev->setVisible(tab == TabDM);
    switch (tab) {
    case TabHP:
        m_right = QStringLiteral("DL_HP");
        break;
    case TabDM: {
        const int i = cboDanhmuc->ListIndex();
        // The chosen item's text is itself the right prefix. Without a choice the prefix stays
        // empty and SetRight turns the four buttons off.
        m_right = i >= 0 ? cboDanhmuc->ItemText(i) : QString();
        break;
    }
    case TabCT:
        m_right = QStringLiteral("DL_CT");
        // The formula grids are built again and the first kind chosen, dropping unsaved edits.
        SetupGridCT();
        LoadKieunhapdiem();
        break;
    case TabHK:
        m_right = QStringLiteral("DL_HK");
        break;
    default:
        m_right = QStringLiteral("DL_CN");
        break;
    }
    SetRight();
}

void frmDataSys::SetRight()
{
    // The prefix takes a suffix for the action: "DL_HP" is checked as "DL_HP_ADD", "DL_HP_EDT" and
    // "DL_HP_DEL". An empty prefix grants nothing and is not looked up.
    const bool add = !m_right.isEmpty() && modDeclares::CheckRight(m_right + QStringLiteral("_ADD"));
    const bool edit = !m_right.isEmpty() && modDeclares::CheckRight(m_right + QStringLiteral("_EDT"));
    const bool del = !m_right.isEmpty() && modDeclares::CheckRight(m_right + QStringLiteral("_DEL"));
    cmdNew->setEnabled(add);
    cmdEdit->setEnabled(edit);
    cmdDel->setEnabled(del);
    // Saving serves both new and edited rows, so either right is enough, the same rule
    // cmdSave_Click applies.
    cmdSave->setEnabled(add || edit);
}

// false starts the busy state and true ends it. The calls must come in pairs, because Qt stacks
// override cursors and one left over keeps the hourglass on.
void frmDataSys::SetBusy(bool ready)
{
    if (!ready) {
        modMessage::ShowWaiting();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        modGlobal::SetFormEnabled(this, false);
        QCoreApplication::processEvents();
        return;
    }
    modMessage::HideWaiting();
    QApplication::restoreOverrideCursor();
    modGlobal::SetFormEnabled(this, true);
    QCoreApplication::processEvents();
    // Last, so that the account's rights and not the general enabling of the form decide which
    // buttons work.
    SetRight();
}

bmSheet *frmDataSys::currentGrid() const
{
    switch (currentTab()) {
    case TabHP:
        return GridHP;
    case TabDM:
        return GridDM;
    case TabCT:
        // The formula page has two grids; kind 2 uses the second and any other kind the first.
        return kind() == 2 ? GridCT2 : GridCT1;
    case TabHK:
        return GridHK;
    default:
        return GridCN;
    }
}

int frmDataSys::appendRow(bmSheet *grid)
{
    grid->setEditable(true);
    const int r = grid->AddRow();
    // Column 1 holds the row number: when AddRow answers 5, the new row shows "5".
    grid->setCellText(r, 1, QString::number(r));
    grid->setRow(r);
    return r;
}

void frmDataSys::renumber(bmSheet *grid)
{
    // Rows count from 1 up to and including Rows(). Numbers left as 1, 3, 4 after a row is taken
    // out become 1, 2, 3; an empty grid is left alone.
    for (int r = 1; r <= grid->Rows(); ++r)
        grid->setCellText(r, 1, QString::number(r));
}

void frmDataSys::showFault(const Fault &f, bmSheet *grid)
{
    if (!f.control.isEmpty()) {
        // The qualifier is needed: inside the class the plain name means this method, which hides
        // the shared function.
        catalogues::showFault(this, f);
        return;
    }
    modMessage::MsgWarning(f.text);
    if (f.row > 0 && grid) {
        // A fault with a row but no column selects the row as a whole; with row 0 only the warning
        // is shown.
        if (f.col > 0)
            grid->setCurrentCell(f.row, f.col);
        else
            grid->setRow(f.row);
        grid->setFocus();
    }
}

void frmDataSys::cmdEdit_Click()
{
    if (!requireRight(m_right + QStringLiteral("_EDT")))
        return;
    if (currentTab() == TabCT) {
        // Both formula grids are opened, since currentGrid() would give only the one of the chosen
        // kind.
        GridCT1->setEditable(true);
        GridCT2->setEditable(true);
        return;
    }
    currentGrid()->setEditable(true);
}

void frmDataSys::cmdNew_Click()
{
    // Pages that take no new row leave here, before the right is checked, so no warning about a
    // missing right appears for them.
    switch (currentTab()) {
    case TabHK:
        return; // the terms of a year are fixed rows
    case TabCT:
        if (kind() != 1)
            return;
        break;
    default:
        break;
    }
    if (!requireRight(m_right + QStringLiteral("_ADD")))
        return;
    switch (currentTab()) {
    case TabHP:
        AddHP();
        break;
    case TabDM:
        AddDM();
        break;
    case TabCT:
        AddCT();
        break;
    // Only the last page gets here, as the terms page has already returned above.
    default:
        AddCN();
        break;
    }
}

void frmDataSys::cmdSave_Click()
{
    if (!requireAnyRight(m_right + QStringLiteral("_ADD"), m_right + QStringLiteral("_EDT")))
        return;
    // Ends a cell edit still open before the page's save reads the grid.
    currentGrid()->EndEdit();
    try {
        switch (currentTab()) {
        case TabHP:
            SaveHocphan();
            break;
        case TabDM:
            SaveDanhmuc();
            break;
        case TabCT:
            SaveCongthuc();
            break;
        case TabHK:
            SaveHocky();
            break;
        default:
            SaveChuyennganh();
            break;
        }
    } catch (const db::DbError &e) {
        // Nothing of the save stays: it ran in one transaction.
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: ") + e.text());
    }
}

void frmDataSys::cmdDel_Click()
{
    if (!requireRight(m_right + QStringLiteral("_DEL")))
        return;
    try {
        switch (currentTab()) {
        case TabHP:
            DeleteHP();
            break;
        case TabDM:
            DeleteDM();
            break;
        case TabCT:
            DeleteCT();
            break;
        case TabHK:
            DeleteHK();
            break;
        default:
            DeleteCN();
            break;
        }
    } catch (const std::exception &) {
        // Mostly a row that others still refer to; the grid keeps the row.
        modMessage::MsgCritical(QStringLiteral("Không thể xóa vì tồn tại dữ liệu liên quan."));
    }
}

// Deletes row r from the database and answers whether the caller may drop it from the grid. The
// table is taken by value, so the changes below do not touch the description the caller saves
// with. Only gridsave::Refused is answered here; another exception goes on to the caller.
bool frmDataSys::eraseRow(const gridsave::GridRows &rows, gridsave::Table table, int r,
                          const std::function<void(const gridsave::Row &)> &remove)
{
    // A row added in the grid and never stored has nothing to delete in the database.
    if (!rows.grid()->RowLoaded(r))
        return true;
    // The save's checks and log entry are about what it writes; the delete logs its own.
    table.check = nullptr;
    table.finish = nullptr;
    table.remove = remove;
    // Replaces the rights the save asks for: on the first page the delete needs "DL_HP_DEL".
    table.rights = QStringList{m_right + QStringLiteral("_DEL")};
    try {
        // Hands over the values as loaded, not as typed since, so unsaved edits in the row play no
        // part in the delete.
        gridsave::erase(table, {rows.loadedRow(r, table.fields)});
    } catch (const gridsave::Refused &e) {
        listwin::ShowSaveError(rows, e);
        return false;
    }
    return true;
}

void frmDataSys::cmdExcel_Click()
{
    modGrid::ExportGridExcel(currentGrid());
}

void frmDataSys::cmdPaste_Click()
{
    // Paste fills the rows the grid has; Add makes new ones first.
    modGrid::PasteGridClipboard(currentGrid(), this, false);
}

void frmDataSys::cmdSX_Click()
{
    frmSapxepGrid::ShowFor(currentGrid(), this);
}

void frmDataSys::cmdNext_Click()
{
    // Names GridDM directly because bmTab_Click shows the two move buttons on that page alone.
    // Nothing is written to the database here.
    moveRow(GridDM, 1);
}

void frmDataSys::cmdPrev_Click()
{
    moveRow(GridDM, -1);
}

CAD_REGISTER_FORM(frmDataSys, {}, [](const forms::Args &a) {
    // Made without a parent and handed to the caller; WA_DeleteOnClose frees it when it closes.
    auto *w = new frmDataSys;
    // A picture of one page: --arg tab=1..5.
    if (a.contains(QStringLiteral("tab")))
        w->bmTab_Click(a.value(QStringLiteral("tab")).toInt());
    return w;
})
