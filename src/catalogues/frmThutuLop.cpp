/*
 * Lists a set of classes in a read-only grid, lets the user move rows up and down, and saves the
 * resulting order. LoadData fills the grid from the codes in gDSLop and keeps the stored order of
 * those classes in m_order. Moves change the grid alone until cmdChon_Click compares the rows with
 * m_order and writes the differences. Both gDSLop and gKeyLSH must be set before the dialog is
 * constructed, because the constructor loads the data.
 */
#include "catalogues/frmThutuLop.h"

#include "catalogues/Common.h"
#include "catalogues/modThutuLop.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/modTree.h"
#include "shared/grid/GridOrder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

using namespace catalogues;

frmThutuLop::frmThutuLop(QWidget *parent) : QDialog(parent), m_key(gKeyLSH.trimmed())
{
    setObjectName(QStringLiteral("frmThutuLop"));
    setWindowTitle(QStringLiteral("Thứ tự lớp"));
    Grid = new bmSheet(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setMinimumSize(440, 260);
    cmdNext = toolButton(this, "cmdNext", QStyle::SP_ArrowDown, QStringLiteral("Di chuyển xuống"));
    cmdPrev = toolButton(this, "cmdPrev", QStyle::SP_ArrowUp, QStringLiteral("Di chuyển lên"));
    cmdChon = pushButton(this, "cmdChon", QStringLiteral("&Lưu"));
    cmdExit = pushButton(this, "cmdExit", QStringLiteral("&Thoát"));
    auto *moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(cmdPrev);
    moves->addWidget(cmdNext);
    moves->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdChon);
    buttons->addWidget(cmdExit);
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Danh sách lớp :"), this), 0, 0);
    layout->addWidget(Grid, 1, 0);
    layout->addLayout(moves, 1, 1);
    layout->addLayout(buttons, 2, 0, 1, 2);
    connect(cmdNext, &QToolButton::clicked, this, &frmThutuLop::cmdNext_Click);
    connect(cmdPrev, &QToolButton::clicked, this, &frmThutuLop::cmdPrev_Click);
    connect(cmdChon, &QPushButton::clicked, this, &frmThutuLop::cmdChon_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    // Closing either way hands the focus back to the main window.
    connect(this, &QDialog::finished, this, [] {
        // Tested because there may be no main window to activate.
        if (QWidget *main = mainhost::mainWindow())
            main->activateWindow();
    });

    modHethong::CenterForm(this, false, true);
    LoadData();
}

// Columns count from 1 in the order added here: 2 is the class code, 3 the name, 4 the teacher.
// LoadData and cmdChon_Click address cells by these numbers, so a column put in between means
// changing them too.
void frmThutuLop::SetupGrid()
{
    Grid->ClearRows(true);
    Grid->setEditable(false);
    Grid->AddColumn(QStringLiteral("Stt"), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    Grid->AddColumn(QStringLiteral("MaL"), QStringLiteral("Mã lớp"), bmSheet::AlignLeft, 80, true, bmSheet::KindFixedText);
    Grid->AddColumn(QStringLiteral("Tenlop"), QStringLiteral("Tên lớp"), bmSheet::AlignLeft, 109, true, bmSheet::KindFixedText);
    Grid->AddColumn(QStringLiteral("GVCN"), QStringLiteral("GV chủ nhiệm"), bmSheet::AlignLeft, 190, true,
                    bmSheet::KindFixedText);
}

void frmThutuLop::LoadData()
{
    SetupGrid();
    for (const thutulop::Row &row : thutulop::Load(db::codelist::parse(gDSLop))) {
        // The number of the new row also serves as the text of its first column.
        const int r = Grid->AddRow();
        Grid->setCellText(r, 1, QString::number(r));
        Grid->setCellText(r, 2, row.maL);
        Grid->setCellText(r, 3, row.tenlop);
        Grid->setCellText(r, 4, row.gvcn);
    }
    QStringList codes;
    for (int r = 1; r <= Grid->Rows(); ++r)
        codes << Grid->CellText(r, 2);
    // Read by the codes now in the grid, so m_order covers the same classes that a save will
    // compare. Without this baseline a save could not tell moved classes from unmoved ones.
    m_order = gridsave::readOrder(thutulop::orderTable(m_key), codes);
}

// Moves the row within the grid only; leaving the dialog without saving drops the move.
void frmThutuLop::cmdNext_Click()
{
    moveRow(Grid, 1);
}

void frmThutuLop::cmdPrev_Click()
{
    moveRow(Grid, -1);
}

void frmThutuLop::cmdChon_Click()
{
    // Ordering has no right of its own here: the one for adding classes or the one for editing
    // them is asked for.
    if (!requireAnyRight(QStringLiteral("TC_LSH_LO_ADD"), QStringLiteral("TC_LSH_LO_EDT")))
        return;
    QVector<gridsave::Listed> list;
    // Read from top to bottom, so an entry's position in the list is the class's new place,
    // whatever the first column shows.
    for (int r = 1; r <= Grid->Rows(); ++r)
        list.append({Grid->CellText(r, 2), Grid->CellText(r, 3)});
    // Only the classes whose place changed are written, each compared with its order as loaded.
    QVector<gridsave::Row> rows = gridsave::orderRows(list, m_order);
    // When the save does not go through, the tree is not reloaded and the dialog is not accepted.
    if (!runSave({cmdChon, cmdExit}, [&] { gridsave::save(thutulop::orderTable(m_key), rows); }))
        return;
    // Set before the reload, so that the rebuilt tree can select the major node again.
    gKeyLSHLuu = m_key;
    modTree::ReloadTreeLop();
    accept();
}

CAD_REGISTER_FORM(frmThutuLop, {}, [](const forms::Args &a) {
    // Opened by name: --arg key=<major node> --arg classes=<quoted class codes>.
    if (a.contains(QStringLiteral("key")))
        gKeyLSH = a.value(QStringLiteral("key"));
    // An argument that is not given leaves its global as it was.
    if (a.contains(QStringLiteral("classes")))
        gDSLop = a.value(QStringLiteral("classes"));
    return new frmThutuLop;
})
