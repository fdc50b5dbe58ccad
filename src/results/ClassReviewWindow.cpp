/*
 * Supplies the common parts of a window that lists students in a grid: toolbar buttons, year or
 * term choosers, a choice of marking scale, and helpers that read the rows. Controls appear on the
 * bar in the order of the add calls. The three column numbers given to the constructor tell every
 * helper where the student key and the two name parts stand. They must match the grid's real
 * layout.
 */
#include "results/ClassReviewWindow.h"

#include "mainwindow/frmMain.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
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

// Looks up the name, texts, member pointer and standard action for the button kind. An empty
// handler or tip falls back to the standard one. Adding the same kind twice leaves the member
// pointing at the newer button.
QToolButton *ClassReviewWindow::addReviewButton(Btn b, const std::function<void()> &handler, const QString &tip)
{
    struct Kind {
        const char *name, *tip, *text;
        QToolButton *ClassReviewWindow::*member;
        std::function<void()> own;
    };
    const auto kind = [this](Btn k) -> Kind {
        switch (k) {
        case Btn::Save:
            return {"cmdSave", "Lưu dữ liệu", "Lưu", &ClassReviewWindow::cmdSave, [this] { Save(); }};
        case Btn::Excel:
            return {"cmdExcel", "Chuyển sang Excel", "Excel", &ClassReviewWindow::cmdExcel, [this] { cmdExcel_Click(); }};
        case Btn::Paste:
            return {"cmdPaste", "Dán từ Clipboard", "Dán", &ClassReviewWindow::cmdPaste, [this] { cmdPaste_Click(); }};
        case Btn::Print:
            return {"cmdPrint", "In danh sách từ Grid", "In", &ClassReviewWindow::cmdPrint, [this] { cmdPrint_Click(); }};
        case Btn::Filter:
            return {"cmdFilter", "Lọc danh sách", "Lọc", &ClassReviewWindow::cmdFilter, [this] { cmdFilter_Click(); }};
        case Btn::Refresh:
            return {"cmdRefresh", "Cập nhật lại danh sách", "Nạp lại", &ClassReviewWindow::cmdRefresh, [this] { cmdRefresh_Click(); }};
        case Btn::Sort:
            return {"cmdSX", "Sắp xếp danh sách", "Sắp xếp", &ClassReviewWindow::cmdSX, [this] { cmdSX_Click(); }};
        case Btn::ChosenList:
            return {"cmdDSchon", "Chuyển vào danh sách", "Chọn", &ClassReviewWindow::cmdDSchon, [this] { cmdDSchon_Click(); }};
        case Btn::ShowHide:
            // Leaves the switch for the return below it, which also gives the function a result on
            // every path.
            break;
        }
        return {"cmdShowHide", "Ẩn/hiện cột", "Ẩn/hiện", &ClassReviewWindow::cmdShowHide, [this] { cmdShowHide_Click(); }};
    };
    const Kind k = kind(b);
    QToolButton *button = addButton(QLatin1String(k.name), tip.isEmpty() ? QString::fromUtf8(k.tip) : tip, QString::fromUtf8(k.text),
                                    handler ? handler : k.own);
    this->*k.member = button;
    return button;
}

// Both callbacks are called without a test, so neither may be empty: calling an empty
// std::function throws.
bmTxCombo *ClassReviewWindow::addPeriodChooser(bool year, const std::function<void()> &chosen, const std::function<void()> &cleared)
{
    barLayout->addWidget(new QLabel(year ? QStringLiteral("Năm học :") : QStringLiteral("Học kỳ :"), bmBar));
    auto *combo = new bmTxCombo(bmBar);
    combo->setObjectName(year ? QStringLiteral("cboNamhoc") : QStringLiteral("cboHocky"));
    combo->setEditable(true);
    combo->setMinimumWidth(150);
    (year ? cboNamhoc : cboHocky) = combo;
    barLayout->addWidget(combo);
    connect(combo, &bmTxCombo::Click, this, [chosen] { chosen(); });
    // The text also changes when an entry is picked, so text equal to the selected entry is let
    // through. Typing anything else, such as deleting its last character, runs cleared, so data of
    // the old period does not stay under a different text.
    connect(combo, &QComboBox::editTextChanged, this, [combo, cleared](const QString &text) {
        if (combo->ListIndex() < 0 || text != combo->List(combo->ListIndex()))
            cleared();
    });
    return combo;
}

// m_thang is "Bon" for the scale of 4 and empty for the scale of 10; any non-empty initial value
// selects 4.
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
    // clicked is not sent by setChecked, so setting the initial choice does not run changed.
    // m_thang is set first because changed may read it.
    connect(optThang4, &QRadioButton::clicked, this, [this, changed] {
        m_thang = QStringLiteral("Bon");
        changed();
    });
    connect(optThang10, &QRadioButton::clicked, this, [this, changed] {
        m_thang.clear();
        changed();
    });
}

// Replaces the main window's list rather than adding to it, so an empty selection leaves it empty.
// Without a main window or its grid nothing happens.
void ClassReviewWindow::fillChosenList(const QList<int> &rows)
{
    frmMain *m = frmMain::instance();
    if (!m || !m->GridDS)
        return;
    m->GridDS->ClearRows();
    for (int r : rows)
        m->AddChosenRow(m->GridDS, Grid->CellText(r, m_colHolot) + QLatin1Char(' ') + Grid->CellText(r, m_colTen), Grid->CellText(r, m_colMaSV));
}

void ClassReviewWindow::cmdDSchon_Click()
{
    fillChosenList(Grid->SelectedRows());
}

// Has to run before anything is written, since its message tells the user that nothing was saved.
// It stops at the first note that is too long and moves the cursor there; a note of exactly max
// characters passes.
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

QString ClassReviewWindow::studentName(int row) const
{
    QString who = (Grid->CellText(row, m_colHolot) + QLatin1Char(' ') + Grid->CellText(row, m_colTen)).trimmed();
    // Relies on the student's visible code standing in the column right after the key column; when
    // it is blank, the brackets are left out.
    const QString maso = Grid->CellText(row, m_colMaSV + 1).trimmed();
    if (!maso.isEmpty())
        who += QStringLiteral(" (%1)").arg(maso);
    return who;
}

void ClassReviewWindow::bindStudentFields(const QVector<gridsave::GridRows::Field> &fields)
{
    // Rows are identified by the key column alone. The callback captures this and reads the grid
    // when called, so it gives the name standing in that row at that moment and must not outlive
    // the window.
    SavedRows.bind(Grid, {m_colMaSV}, fields, [this](int row) { return studentName(row); });
}
