/*
 * Lets the user pick up to three shown columns of a grid, each with a direction, and sorts the
 * grid by them when OK is pressed. The grid travels through the global gGrid, which must be set
 * before the dialog is built, since the constructor copies it and fills the lists from it.
 * Choosing a criterion opens the next one, and clearing it empties and closes the later ones, so
 * OK can read the keys as one run from the first.
 */
#include "shared/grid/frmSapxepGrid.h"

#include "shared/Globals.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmLabel.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/modGrid.h"
#include "shared/modMessage.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

frmSapxepGrid::frmSapxepGrid(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSapxepGrid"));
    setWindowTitle(QStringLiteral("Sắp xếp"));
    setModal(true);

    auto *grid = new QGridLayout(this);
    bmLabel **labels[3] = {&lblGVCN, &bmLabel1, &bmLabel2};
    for (int k = 0; k < 3; ++k) {
        *labels[k] = new bmLabel(QStringLiteral("Tiêu chuẩn %1 :").arg(k + 1), this);
        cboTC[k] = new bmTxCombo(this);
        cboTC[k]->setObjectName(QStringLiteral("cboTC%1").arg(k));
        cboTC[k]->setMinimumWidth(220);
        cboTC[k]->installEventFilter(this);
        optTang[k] = new QRadioButton(QStringLiteral("Tăng dần"), this);
        optGiam[k] = new QRadioButton(QStringLiteral("Giảm dần"), this);
        optTang[k]->setChecked(true);
        // Each line needs its own group: radio buttons sharing a parent exclude one another, so
        // without it only one of the six could be checked.
        auto *dir = new QButtonGroup(this);
        dir->addButton(optTang[k]);
        dir->addButton(optGiam[k]);
        grid->addWidget(*labels[k], k, 0);
        grid->addWidget(cboTC[k], k, 1);
        grid->addWidget(optTang[k], k, 2);
        grid->addWidget(optGiam[k], k, 3);
        connect(cboTC[k], qOverload<int>(&QComboBox::currentIndexChanged), this, [this, k] { criterionChanged(k); });
        connect(cboTC[k], &bmTxCombo::Click, this, [this, k] { criterionClicked(k); });
    }
    cmdOK = new QPushButton(QStringLiteral("&Đồng ý"), this);
    cmdExit = new QPushButton(QStringLiteral("&Thoát"), this);
    cmdOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    grid->addLayout(buttons, 3, 0, 1, 4);
    connect(cmdOK, &QPushButton::clicked, this, &frmSapxepGrid::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmSapxepGrid::cmdExit_Click);

    enableCriterion(1, false);
    enableCriterion(2, false);
    // Shown columns from 2 on; the row-number column is never a key.
    m_grid = gGrid;
    if (m_grid) {
        for (int c = 2; c <= m_grid->Cols(); ++c) {
            if (!m_grid->ColVisible(c))
                continue;
            // The column number goes in as the item's data, because hidden columns are skipped:
            // with column 3 hidden, the second item stands for column 4.
            for (bmTxCombo *cbo : cboTC)
                cbo->AddItem(m_grid->ColCaption(c), -1, false, -1, QString(), c);
        }
    }
    adjustSize();
    modHethong::CenterForm(this, false, true);
}

frmSapxepGrid::~frmSapxepGrid() = default;

void frmSapxepGrid::ShowFor(bmSheet *grid, QWidget *parent)
{
    gGrid = grid;
    {
        // The inner block destroys the dialog before gGrid is cleared, so gGrid stays set for its
        // whole life.
        frmSapxepGrid dlg(parent);
        dlg.exec();
    }
    gGrid = nullptr;
}

void frmSapxepGrid::enableCriterion(int k, bool on)
{
    cboTC[k]->setEnabled(on);
    optTang[k]->setEnabled(on);
    optGiam[k]->setEnabled(on);
}

void frmSapxepGrid::criterionChanged(int k)
{
    if (cboTC[k]->ListIndex() >= 0)
        return;
    for (int later = k + 1; later < 3; ++later) {
        cboTC[later]->setListIndex(-1);
        enableCriterion(later, false);
    }
}

void frmSapxepGrid::criterionClicked(int k)
{
    if (k < 2 && cboTC[k]->ListIndex() >= 0)
        enableCriterion(k + 1, true);
}

bool frmSapxepGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Delete or Backspace empties a criterion.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        for (bmTxCombo *cbo : cboTC) {
            if (watched == cbo && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
                // -1 means no choice; returning true keeps the combo from handling the key as
                // well.
                cbo->setListIndex(-1);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The argument is the state of the buttons: false starts the wait, true ends it. processEvents
// lets the cursor and greyed buttons show before the sort holds up the event loop.
void frmSapxepGrid::SetBusy(bool enabled)
{
    if (enabled)
        unsetCursor();
    else
        setCursor(Qt::WaitCursor);
    cmdOK->setEnabled(enabled);
    cmdExit->setEnabled(enabled);
    QCoreApplication::processEvents();
}

void frmSapxepGrid::cmdOK_Click()
{
    int n = 0;
    while (n < 3 && cboTC[n]->ListIndex() >= 0)
        ++n;
    if (n == 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn tiêu chuẩn để sắp xếp."));
        return;
    }
    SetBusy(false);
    // Unused keys stay at column 0, which ends the list for SapxepGrid.
    int col[3] = {0, 0, 0};
    bool asc[3] = {true, true, true};
    for (int k = 0; k < n; ++k) {
        col[k] = int(cboTC[k]->ItemData(cboTC[k]->ListIndex()));
        asc[k] = optTang[k]->isChecked();
    }
    // A failed sort gives the buttons and cursor back before the error goes on, as the dialog is
    // still open; after success accept closes it, so nothing is restored.
    try {
        modGrid::SapxepGrid(m_grid, col[0], asc[0], col[1], asc[1], col[2], asc[2]);
    } catch (...) {
        SetBusy(true);
        throw;
    }
    accept();
}

void frmSapxepGrid::cmdExit_Click()
{
    reject();
}
