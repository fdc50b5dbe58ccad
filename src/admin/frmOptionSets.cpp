// The two column-set tabs of the options window: the student list's set of
// the chosen level and the teacher list's set.
#include "admin/frmOption.h"

#include "lists/frmOptionDS.h"
#include "shared/ColumnAlign.h"
#include "shared/ListFillers.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/modGrid.h"
#include "shared/modMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A non-empty text wins over the icon: the icon argument is then ignored, as for the "Danh sách mở
// rộng" buttons, which pass SP_FileIcon yet show words only. The parent owns the button.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &tip, QStyle::StandardPixmap icon,
                        const QString &text = {})
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    if (text.isEmpty()) {
        b->setIcon(parent->style()->standardIcon(icon));
    } else {
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    return b;
}

// Builds the hidden list behind the alignment column from columnalign::Words(). Each word is
// passed as the item's text and again as its last argument, in line with fillGrid, which gives an
// alignment cell the same word twice.
bmTxCombo *alignBox(QWidget *parent, const char *name)
{
    auto *c = new bmTxCombo(parent);
    c->setObjectName(QLatin1String(name));
    c->setDisplayEllipsis(true);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const QString &w : columnalign::Words())
        c->AddItem(w, -1, false, -1, w);
    c->hide();
    return c;
}

// The largest width a list column takes.
constexpr int kMaxWidth = 5000;

} // namespace

// Builds either tab from one layout; teachers picks the object names, the members that are set and
// whether there is a level box. It must have run for both tabs before SetupGrid, which uses both
// grids and both alignment lists.
QWidget *frmOption::buildSetTab(QWidget *page, bool teachers)
{
    (teachers ? DSGV : DS) = page;

    auto *top = new QHBoxLayout;
    if (teachers) {
        top->addWidget(new QLabel(QStringLiteral("Danh sách các cột hiển thị :"), page));
    } else {
        top->addWidget(new QLabel(QStringLiteral("Bậc đào tạo :"), page));
        cboBacDT = new bmTxCombo(page);
        cboBacDT->setObjectName(QStringLiteral("cboBacDT"));
        cboBacDT->setMinimumWidth(180);
        top->addWidget(cboBacDT);
        // The handler fills GridDS, which is still null here and is set only near the end of this
        // function, so the level list must not raise Click before then.
        connect(cboBacDT, &bmTxCombo::Click, this, [this] { cboBacDT_Click(); });
    }
    top->addStretch(1);

    bmTxCombo *align = alignBox(page, teachers ? "cboAlignGV" : "cboAlign");
    // The alignment list only lends its items to the grid's cell editor.
    auto *grid = new bmSheet(page);
    grid->setObjectName(QLatin1String(teachers ? "GridDSGV" : "GridDS"));
    QToolButton *prev = toolButton(page, teachers ? "cmdPrevGV" : "cmdPrev", QStringLiteral("Di chuyển lên"), QStyle::SP_ArrowUp);
    QToolButton *next =
        toolButton(page, teachers ? "cmdNextGV" : "cmdNext", QStringLiteral("Di chuyển xuống"), QStyle::SP_ArrowDown);
    QToolButton *ext = toolButton(page, teachers ? "cmdExtGV" : "cmdExtDS", QStringLiteral("Danh sách mở rộng"),
                                  QStyle::SP_FileIcon, QStringLiteral("Danh sách mở rộng"));
    auto *side = new QVBoxLayout;
    side->addWidget(prev);
    side->addWidget(next);
    side->addStretch(1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(grid, 1);
    middle->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ext);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    if (teachers) {
        GridDSGV = grid;
        cboAlignGV = align;
        cmdPrevGV = prev;
        cmdNextGV = next;
        cmdExtGV = ext;
        connect(prev, &QToolButton::clicked, this, [this] { cmdPrevGV_Click(); });
        connect(next, &QToolButton::clicked, this, [this] { cmdNextGV_Click(); });
        connect(ext, &QToolButton::clicked, this, [this] { cmdExtGV_Click(); });
    } else {
        GridDS = grid;
        cboAlign = align;
        cmdPrev = prev;
        cmdNext = next;
        cmdExtDS = ext;
        connect(prev, &QToolButton::clicked, this, [this] { cmdPrev_Click(); });
        connect(next, &QToolButton::clicked, this, [this] { cmdNext_Click(); });
        connect(ext, &QToolButton::clicked, this, [this] { cmdExtDS_Click(); });
    }
    return page;
}

// The order of the AddColumn calls must match the SetColumn enum, whose numbers start at 1: Stt is
// column 1 and FldName is column 7. A column added or moved here without the enum would make
// fillGrid and gridRows use the wrong cells. ID and FldName are not for editing; they carry each
// row's identity through to gridRows.
void frmOption::SetupGrid()
{
    for (auto [grid, align] : {std::pair{GridDS, cboAlign}, std::pair{GridDSGV, cboAlignGV}}) {
        grid->ClearRows(true);
        grid->AddColumn({}, QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
        grid->AddColumn(QStringLiteral("Tengoi"), QStringLiteral("Tên cột"), bmSheet::AlignLeft, 145, true, bmSheet::KindFixedText);
        grid->AddColumn(QStringLiteral("Show"), QStringLiteral("Hiện"), bmSheet::AlignCenter, 60, true, bmSheet::KindCheck);
        grid->AddColumn(QStringLiteral("Width"), QStringLiteral("Độ rộng"), bmSheet::AlignCenter, 70, true, bmSheet::KindNumber);
        grid->AddColumn(QStringLiteral("Align"), QStringLiteral("Căn chỉnh"), bmSheet::AlignCenter, 70, true, bmSheet::KindLookup);
        grid->AddColumn(QStringLiteral("ID"), QStringLiteral("ID"), bmSheet::AlignLeft, 45, false, bmSheet::KindFixedText);
        grid->AddColumn(QStringLiteral("FldName"), QStringLiteral("FldName"), bmSheet::AlignLeft, 45, false, bmSheet::KindFixedText);
        grid->setColCombo(colAlign, align);
    }
}

// Replaces the grid's rows with the given set, in its order. The list counts from 0 and the grid
// from 1, so rows.at(0) lands in row 1 with Stt "1". An empty set leaves the grid without rows.
void frmOption::fillGrid(bmSheet *grid, const QVector<columnsets::SetRow> &rows)
{
    grid->setRedraw(false);
    grid->ClearRows();
    grid->setRows(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const columnsets::SetRow &r = rows.at(i);
        const int row = i + 1;
        grid->setCellText(row, colStt, QString::number(row));
        grid->setCellText(row, colTengoi, r.tengoi);
        grid->setCellText(row, colShow, r.show ? QStringLiteral("1") : QStringLiteral("0"));
        grid->setCellText(row, colWidth, QString::number(r.width));
        const QString word = columnalign::Word(r.align);
        // The word goes in as both text and data because gridRows reads this column back with
        // CellData, unlike the others, which it reads with CellText.
        grid->SetCell(row, colAlign, word, word);
        grid->setCellText(row, colID, QString::number(r.id));
        grid->setCellText(row, colFldName, r.fldName);
    }
    grid->setRedraw(true);
}

// m_table has to be set first: the load, the stored copy and the register name in cmdExtDS_Click
// all depend on it. The stored copy and the grid are made from the same loaded rows, so they start
// out equal.
void frmOption::cboBacDT_Click()
{
    m_table = columnsets::StudentSet(cboBacDT->SelItemText());
    const QVector<columnsets::SetRow> rows = columnsets::Load(m_table);
    m_loadedDS = columnsets::Stored(m_table, rows);
    fillGrid(GridDS, rows);
}

void frmOption::LoadCotDSGV()
{
    const QVector<columnsets::SetRow> rows = columnsets::Load(columnsets::kTabCfgGV);
    m_loadedGV = columnsets::Stored(columnsets::kTabCfgGV, rows);
    fillGrid(GridDSGV, rows);
}

// The student right is asked for kTabCfg whichever level is chosen, so changing the level needs no
// new call. Disabling the arrows also stops moveRow, which tests the button itself.
void frmOption::SetRight()
{
    const bool students = columnsets::MayEdit(columnsets::kTabCfg);
    GridDS->setEditable(students);
    cmdPrev->setEnabled(students);
    cmdNext->setEnabled(students);
    const bool teachers = columnsets::MayEdit(columnsets::kTabCfgGV);
    GridDSGV->setEditable(teachers);
    cmdPrevGV->setEnabled(teachers);
    cmdNextGV->setEnabled(teachers);
}

void frmOption::moveRow(bmSheet *grid, QToolButton *button, int step)
{
    // The click methods are public and can be called without the button, so its enabled state is
    // tested here too.
    if (!button->isEnabled())
        return;
    const int r = grid->Row();
    const int to = r + step;
    // Row 0 means no current row and needs its own test: with step 1 the target would be 1 and
    // pass the range check. In a grid of 5 rows, moving row 5 down gives 6 and does nothing.
    if (r == 0 || to < 1 || to > grid->Rows())
        return;
    modGrid::DoiCotGrid(grid, r, to);
    // The selection follows the moved row, so repeated clicks carry the same column further.
    grid->setRow(to);
    grid->setFocus();
}

bool frmOption::checkLevel()
{
    if (cboBacDT->ListIndex() >= 0)
        return true;
    // The tab is brought forward before the warning, so that the level box is on the visible page
    // when it gets the focus.
    ChonTab(TabDS);
    modMessage::MsgWarning(QStringLiteral("Chưa chọn bậc đào tạo."));
    cboBacDT->setFocus();
    return false;
}

// Reads the rows from top to bottom, so the order of the result is the order on screen; the Stt
// cells are not read. After a false return, rows holds only the rows above the bad one and must
// not be used.
bool frmOption::gridRows(bmSheet *grid, int tab, QVector<columnsets::SetRow> &rows)
{
    rows.clear();
    for (int r = 1; r <= grid->Rows(); ++r) {
        columnsets::SetRow s;
        s.id = grid->CellText(r, colID).toLongLong();
        s.fldName = grid->CellText(r, colFldName);
        s.tengoi = grid->CellText(r, colTengoi);
        // Any non-zero number means shown; "0", an empty cell or text that is no number means
        // hidden.
        s.show = grid->CellText(r, colShow).trimmed().toDouble() != 0;
        bool ok = false;
        const double width = grid->CellText(r, colWidth).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(width) || width < 0 || width > kMaxWidth) {
            ChonTab(tab);
            grid->setCurrentCell(r, colWidth);
            modMessage::MsgWarning(QStringLiteral("Độ rộng của cột \"%1\" phải là số từ 0 đến %2.").arg(s.tengoi).arg(kMaxWidth));
            grid->setFocus();
            return false;
        }
        // Fractions are rounded after the range check: 72.5 becomes 73, while 5000.4 has already
        // been refused.
        s.width = int(std::lround(width));
        s.align = columnalign::FromWord(grid->CellData(r, colAlign));
        rows << s;
    }
    return true;
}

void frmOption::cmdExtDS_Click()
{
    // Without a chosen level m_table may name no set, and the register name below is built from
    // it: TabCfg gives TabCfg2.
    if (!checkLevel())
        return;
    // The editor of the chosen level's added columns, handed its register directly.
    modHethong::ShowModalWindow(new frmOptionDS(m_table + QLatin1Char('2')));
    GridDS->setFocus();
}

// The teacher list has a single set, so the register name is fixed and no level is checked.
void frmOption::cmdExtGV_Click()
{
    modHethong::ShowModalWindow(new frmOptionDS(QStringLiteral("TabCfgGV2")));
    GridDSGV->setFocus();
}
