/*
 * Both dialogs take their input and hand back their result through globals instead of return
 * values. The column and row chooser copies the state of the grid in gGrid into two tick lists
 * when it is built and writes the ticks back on OK; the class picker starts from gLopChon,
 * overwrites it at each node click and keeps it only when closed by acceptance. So the global must
 * be set before the dialog is constructed, and gDongY or gLopChon read after it closes. Both are
 * registered at the end to be opened by form name.
 */
#include "lists/frmPickers.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"
#include "shared/modTree.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Column 1 is fixed text and column 2 the tick; the constructor and cmdOK_Click address them by
// these numbers, so the order of the two calls matters.
void tickGrid(bmSheet *g, const QString &caption, int align)
{
    g->AddColumn(QString(), caption, align, 120, true, bmSheet::KindFixedText);
    g->AddColumn(QString(), QStringLiteral("Hiển thị"), bmSheet::AlignRight, 80, true, bmSheet::KindCheck);
    g->setEditable(true);
}

QHBoxLayout *buttonRow(QPushButton *ok, QPushButton *exit)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(exit);
    return row;
}

} // namespace

frmShowColumn::frmShowColumn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShowColumn"));
    setWindowTitle(QStringLiteral("Hiện / ẩn các hàng cột"));
    setModal(true);
    bmTab = new QTabWidget(this);
    Grid = new bmSheet(bmTab);
    GridH = new bmSheet(bmTab);
    tickGrid(Grid, QStringLiteral("Tên cột"), bmSheet::AlignLeft);
    tickGrid(GridH, QStringLiteral("Tên hàng"), bmSheet::AlignCenter);
    Grid->setObjectName(QStringLiteral("Grid"));
    GridH->setObjectName(QStringLiteral("GridH"));
    bmTab->addTab(Grid, QStringLiteral("Danh sách cột"));
    bmTab->addTab(GridH, QStringLiteral("Danh sách hàng"));
    cmdOK = new QPushButton(QStringLiteral("&Đồng ý"), this);
    cmdExit = new QPushButton(QStringLiteral("&Thoát"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bmTab);
    layout->addLayout(buttonRow(cmdOK, cmdExit));
    connect(cmdOK, &QPushButton::clicked, this, &frmShowColumn::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmShowColumn::cmdExit_Click);

    gDongY = false;
    // The grid is remembered here because gGrid may be pointed elsewhere while the dialog is open.
    // With no grid both lists stay empty and OK has nothing to apply.
    m_target = gGrid;
    if (m_target) {
        for (int c = 1; c <= m_target->Cols(); ++c) {
            const int r = Grid->AddRow();
            Grid->SetCell(r, 1, m_target->ColCaption(c));
            Grid->SetCell(r, 2, m_target->ColVisible(c) ? QStringLiteral("1") : QStringLiteral("0"));
        }
        for (int row = 1; row <= m_target->Rows(); ++row) {
            const int r = GridH->AddRow();
            GridH->SetCell(r, 1, QString::number(row));
            // For rows the tick carries the selected state, not visibility as for columns.
            GridH->SetCell(r, 2, m_target->RowSelected(row) ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    resize(320, 360);
    modHethong::CenterForm(this, false, true);
}

frmShowColumn::~frmShowColumn()
{
    // gGrid is released only while it still names this dialog's grid; one set by another window in
    // the meantime is left alone.
    if (gGrid == m_target)
        gGrid = nullptr;
}

void frmShowColumn::cmdOK_Click()
{
    if (m_target) {
        m_target->setRedraw(false);
        // Row i of the tick list stands for column i of the grid. The second bound covers a grid
        // that has fewer columns now than when the list was filled.
        for (int i = 1; i <= Grid->Rows() && i <= m_target->Cols(); ++i)
            m_target->setColVisible(i, Grid->CellNumber(i, 2) == 1);
        for (int i = 1; i <= GridH->Rows() && i <= m_target->Rows(); ++i)
            m_target->setRowSelected(i, GridH->CellNumber(i, 2) == 1);
        m_target->setRedraw(true);
    }
    // The ticks must be applied before this call, which empties both lists and drops m_target.
    cmdExit_Click();
    gDongY = true;
}

void frmShowColumn::cmdExit_Click()
{
    Grid->ClearRows();
    GridH->ClearRows();
    if (gGrid == m_target)
        gGrid = nullptr;
    m_target = nullptr;
    // Both buttons end with Accepted, so the dialog result does not tell them apart; only gDongY
    // does, false from the constructor on and set by cmdOK_Click.
    done(QDialog::Accepted);
}

frmBrowLop::frmBrowLop(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBrowLop"));
    setWindowTitle(QStringLiteral("Duyệt lớp"));
    setModal(true);
    bmTree = new bmTreeView(this);
    bmTree->setObjectName(QStringLiteral("bmTree"));
    cmdOk = new QPushButton(QStringLiteral("Chọn"), this);
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bmTree);
    layout->addLayout(buttonRow(cmdOk, cmdExit));
    connect(cmdOk, &QPushButton::clicked, this, &frmBrowLop::cmdOk_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmBrowLop::cmdExit_Click);
    connect(bmTree, &bmTreeView::NodeClick, this, [this](int node) { gLopChon = bmTree->NodeKey(node); });

    m_images = bmImageList::treeImages(this);
    // The class held on entry is saved before any click overwrites gLopChon; "R" stands for none.
    gKeyLSHLuu = gLopChon.isEmpty() ? QStringLiteral("R") : gLopChon;
    modTree::SetupTree(bmTree);
    modTree::LoadTreeLop(bmTree, m_images, QStringLiteral("Tổ chức lớp sinh hoạt"), false, false);
    if (!gLopChon.isEmpty()) {
        if (const int node = bmTree->FindKey(gLopChon))
            bmTree->setSelectedNode(node);
        raise();
    }
    resize(340, 420);
}

void frmBrowLop::cmdOk_Click()
{
    // Only a key of 8 characters counts as a class. A shorter key of a higher node is cleared and
    // the dialog stays open until another node is clicked.
    if (gLopChon.size() == 8) {
        accept();
        return;
    }
    gLopChon.clear();
}

void frmBrowLop::cmdExit_Click()
{
    reject();
}

void frmBrowLop::done(int r)
{
    // Cleared before the base call, which emits the finished signal, so its receivers already find
    // no choice.
    if (r != QDialog::Accepted)
        gLopChon.clear();
    QDialog::done(r);
}

CAD_REGISTER_FORM(frmShowColumn, {}, [](const forms::Args &) -> QWidget * { return new frmShowColumn; })
CAD_REGISTER_FORM(frmBrowLop, {}, [](const forms::Args &a) -> QWidget * {
    // Set before construction because the constructor reads gLopChon to select the starting node.
    // Without the argument the previous value is used.
    if (a.contains(QStringLiteral("MaL")))
        gLopChon = a.value(QStringLiteral("MaL"));
    return new frmBrowLop;
})
