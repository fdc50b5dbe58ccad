#include "results/ClassReviewWindow.h"

#include "mainwindow/frmMain.h"
#include "shared/controls/bmSheet.h"
#include "shared/modMessage.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

ClassReviewWindow::ClassReviewWindow(const QString &tag, int colMaSV, int colHolot, int colTen, QWidget *parent)
    : ListWindow(parent), m_tag(tag), m_colMaSV(colMaSV), m_colHolot(colHolot), m_colTen(colTen)
{
}

void ClassReviewWindow::addReviewButtons(unsigned which, const QString &saveTip, bool printRows)
{
    if (which & BtnSave)
        cmdSave = addButton(QStringLiteral("cmdSave"), saveTip, QStringLiteral("Lưu"), [this] { Save(); });
    if (which & BtnExcel)
        cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                             [this] { cmdExcel_Click(); });
    if (which & BtnPrint)
        cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"), [this, printRows] {
            if (printRows)
                cmdPrintRows_Click();
            else
                cmdPrint_Click();
        });
    if (which & BtnFilter)
        cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                              [this] { cmdFilter_Click(); });
    if (which & BtnRefresh)
        cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                               [this] { cmdRefresh_Click(); });
    if (which & BtnSort)
        cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"),
                          [this] { cmdSX_Click(); });
    if (which & BtnChosenList)
        cmdDSchon = addButton(QStringLiteral("cmdDSchon"), QStringLiteral("Chuyển vào danh sách"), QStringLiteral("Chọn"),
                              [this] { cmdDSchon_Click(); });
    if (which & BtnShowHide)
        cmdShowHide = addButton(QStringLiteral("cmdShowHide"), QStringLiteral("Ẩn/hiện cột"), QStringLiteral("Ẩn/hiện"),
                                [this] { cmdShowHide_Click(); });
}

void ClassReviewWindow::addScaleOptions(const QString &initial, const std::function<void()> &changed)
{
    m_thang = initial;
    barLayout->addWidget(new QLabel(QStringLiteral("Thang điểm"), bmBar));
    optThang4 = new QRadioButton(QStringLiteral("4"), bmBar);
    optThang4->setObjectName(QStringLiteral("optThang4"));
    optThang10 = new QRadioButton(QStringLiteral("10"), bmBar);
    optThang10->setObjectName(QStringLiteral("optThang10"));
    auto *group = new QButtonGroup(this);
    group->addButton(optThang4);
    group->addButton(optThang10);
    (m_thang.isEmpty() ? optThang10 : optThang4)->setChecked(true);
    barLayout->addWidget(optThang4);
    barLayout->addWidget(optThang10);
    connect(optThang4, &QRadioButton::clicked, this, [this, changed] {
        m_thang = QStringLiteral("Bon");
        changed();
    });
    connect(optThang10, &QRadioButton::clicked, this, [this, changed] {
        m_thang.clear();
        changed();
    });
}

void ClassReviewWindow::cmdDSchon_Click()
{
    frmMain *m = frmMain::instance();
    if (!m || !m->GridDS)
        return;
    m->GridDS->ClearRows();
    for (int r = 1; r <= Grid->Rows(); ++r) {
        if (Grid->RowSelected(r))
            m->AddChosenRow(m->GridDS, Grid->CellText(r, m_colHolot) + QLatin1Char(' ') + Grid->CellText(r, m_colTen),
                            Grid->CellText(r, m_colMaSV));
    }
}

bool ClassReviewWindow::notesFit(int col, int max)
{
    for (int r = 1; r <= Grid->Rows(); ++r) {
        if (Grid->CellText(r, col).size() <= max)
            continue;
        Grid->setCurrentCell(r, col);
        modMessage::MsgWarning(QStringLiteral("Ghi chú của %1 %2 dài quá %3 ký tự: chưa lưu gì.")
                                   .arg(Grid->CellText(r, m_colHolot), Grid->CellText(r, m_colTen))
                                   .arg(max),
                               false);
        return false;
    }
    return true;
}
