/*
 * Lets the user filter one grid column by up to three conditions joined by And or Or, and opens
 * that dialog. MoLocCot puts the grid in the shared gGrid, which the constructor copies, so gGrid
 * must be set before the dialog is built. The constructor fills the lists and then shows the
 * filter stored under the window key and column. OK and Delete both change the stored filter
 * first, then filter the grid again and update the column's mark.
 */
#include "shared/grid/frmFilterGrid.h"

#include "shared/Globals.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmLabel.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

frmFilterGrid::frmFilterGrid(int col, const QString &windowKey, QWidget *parent)
    : QDialog(parent), m_col(col), m_window(windowKey.trimmed())
{
    setObjectName(QStringLiteral("frmFilterGrid"));
    setWindowTitle(QStringLiteral("Điều kiện lọc dữ liệu"));
    setModal(true);

    auto *grid = new QGridLayout(this);
    bmLabel6 = new bmLabel(QStringLiteral("Tên cột :"), this);
    lblTencot = new bmLabel(this);
    QFont bold = lblTencot->font();
    bold.setBold(true);
    lblTencot->setFont(bold);
    grid->addWidget(bmLabel6, 0, 0);
    grid->addWidget(lblTencot, 0, 1, 1, 3);
    for (int k = 0; k < 3; ++k) {
        // Conditions sit on layout rows 1, 3 and 5, with the And/Or choices between them on rows 2
        // and 4. The first condition has no such choice, so optAnd[0] and optOr[0] are not created
        // here and must not be used.
        const int row = 1 + 2 * k;
        if (k > 0) {
            optAnd[k] = new QRadioButton(QStringLiteral("Và"), this);
            optOr[k] = new QRadioButton(QStringLiteral("Hoặc"), this);
            optAnd[k]->setChecked(true);
            // Radio buttons with the same parent exclude one another by default; a group per pair
            // keeps the two And/Or choices independent.
            auto *join = new QButtonGroup(this);
            join->addButton(optAnd[k]);
            join->addButton(optOr[k]);
            auto *line = new QHBoxLayout;
            line->addWidget(optAnd[k]);
            line->addWidget(optOr[k]);
            line->addStretch();
            grid->addLayout(line, row - 1, 1, 1, 3);
        }
        cboDK[k] = new bmTxCombo(this);
        cboDK[k]->setObjectName(QStringLiteral("cboDK%1").arg(k));
        cboDK[k]->setMinimumWidth(130);
        cboGT[k] = new bmTxCombo(this);
        cboGT[k]->setObjectName(QStringLiteral("cboGT%1").arg(k));
        cboGT[k]->setEditable(true);
        cboGT[k]->setMinimumWidth(220);
        grid->addWidget(cboDK[k], row, 0, 1, 2);
        grid->addWidget(cboGT[k], row, 2, 1, 2);
    }
    cmdOK = new QPushButton(QStringLiteral("&Đồng ý"), this);
    cmdDel = new QPushButton(QStringLiteral("&Loại bỏ"), this);
    cmdExit = new QPushButton(QStringLiteral("&Thoát"), this);
    cmdOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdDel);
    buttons->addWidget(cmdExit);
    grid->addLayout(buttons, 6, 0, 1, 4);
    connect(cmdOK, &QPushButton::clicked, this, &frmFilterGrid::cmdOK_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmFilterGrid::cmdDel_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmFilterGrid::cmdExit_Click);

    m_grid = gGrid;
    if (!m_grid || m_col < 1 || m_col > m_grid->Cols())
        m_col = 0;
    // Without a valid column or a usable window key there is nothing to store a filter under, so
    // OK is disabled.
    if (m_col == 0 || m_window.isEmpty() || m_window == QLatin1String("0"))
        cmdOK->setEnabled(false);

    QStringList values;
    if (m_col != 0) {
        lblTencot->setCaption(m_grid->ColCaption(m_col));
        values = modGrid::LoadGiatri(m_grid, m_col);
    }
    for (int k = 0; k < 3; ++k) {
        for (const QString &op : modGrid::Dieukien())
            cboDK[k]->AddItem(op);
        for (const QString &v : values)
            cboGT[k]->AddItem(v);
        // Leaves each condition unselected; cmdOK_Click takes an index below 0 as a condition not
        // entered.
        cboGT[k]->setListIndex(-1);
    }
    // Must follow the filling of the lists, because loadFilter selects operators and values by
    // finding their text in them.
    if (m_col != 0)
        loadFilter();
    adjustSize();
    modHethong::CenterForm(this, false, true);
}

frmFilterGrid::~frmFilterGrid()
{
    // Clears the shared pointer only while it still names this dialog's grid, so one set since for
    // another grid survives.
    if (gGrid == m_grid)
        gGrid = nullptr;
}

void frmFilterGrid::loadFilter()
{
    const modGrid::ColumnFilter f = modGrid::ReadFilter(m_window, m_col);
    for (int i = 0; i < f.ops.size() && i < 3; ++i) {
        if (i > 0) {
            optAnd[i]->setChecked(f.join[i]);
            optOr[i]->setChecked(!f.join[i]);
        }
        cboDK[i]->setListIndex(cboDK[i]->findText(f.ops.at(i), Qt::MatchExactly));
        const int item = cboGT[i]->findText(f.values.value(i), Qt::MatchExactly);
        // A stored value no longer found in the column's list is shown as typed text, so it is not
        // lost when the user presses OK again.
        if (item >= 0)
            cboGT[i]->setListIndex(item);
        else
            cboGT[i]->setText(f.values.value(i));
    }
}

// Filters by what is stored under the window key, so callers save or remove the column's filter
// first. They also check m_grid, which is used here without a test.
void frmFilterGrid::applyFilters()
{
    const int shown = modGrid::LocGrid(m_grid, m_window);
    const QString notice = modGrid::ThongbaoSoHangText(shown, m_grid->Rows());
    if (!notice.isEmpty())
        modMessage::MsgInfo(notice);
}

void frmFilterGrid::cmdOK_Click()
{
    if (cboDK[0]->ListIndex() < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn điều kiện lọc."));
        return;
    }
    if (!m_grid || m_col == 0)
        return;
    modGrid::ColumnFilter f;
    f.col = m_col;
    f.ops << cboDK[0]->Text();
    f.values << cboGT[0]->Text();
    // A condition left empty takes no slot: a third one entered without a
    // second is stored as the second.
    for (int k = 1; k < 3; ++k) {
        if (cboDK[k]->ListIndex() < 0)
            continue;
        // The size before the append is the slot this condition will take. With only the first and
        // third entered, k = 2 finds size 1, so the third's And/Or choice goes to join[1], beside
        // its operator at index 1.
        f.join[f.ops.size()] = optAnd[k]->isChecked();
        f.ops << cboDK[k]->Text();
        f.values << cboGT[k]->Text();
    }
    modGrid::SaveFilter(m_window, f);
    applyFilters();
    modGrid::MarkFiltered(m_grid, m_col, true);
    accept();
}

void frmFilterGrid::cmdDel_Click()
{
    modGrid::RemoveFilter(m_window, m_col);
    for (int k = 0; k < 3; ++k) {
        cboDK[k]->setListIndex(-1);
        cboGT[k]->setListIndex(-1);
        // The value boxes are editable, so typed text is cleared as well as the selection.
        cboGT[k]->setText(QString());
        if (k > 0)
            optAnd[k]->setChecked(true);
    }
    if (m_grid && m_col != 0) {
        applyFilters();
        modGrid::MarkFiltered(m_grid, m_col, false);
    }
    accept();
}

// Closes without touching the stored filter or the grid.
void frmFilterGrid::cmdExit_Click()
{
    reject();
}

namespace modGrid {

void MoLocCot(QWidget *window, bmSheet *grid, int col)
{
    if (!grid)
        return;
    // Column 1 and anything below it cannot be filtered; the user is told how to pick a column
    // instead.
    if (col < 2) {
        modMessage::MsgWarning(QStringLiteral("Nhắp chọn một hàng bất kỳ tại cột cần lọc dữ liệu\r\n"
                                              "(hoặc) Nhắp chuột phải vào tiêu đề cột."));
        return;
    }
    gGrid = grid;
    {
        // The inner block destroys the dialog before gGrid is reset, so its destructor still sees
        // the pointer it compares with.
        frmFilterGrid dlg(col, WindowKey(window), window);
        dlg.exec();
    }
    gGrid = nullptr;
}

} // namespace modGrid
