/*
 * Edits one saved condition set: a description and three grids of conditions, each row a column,
 * an operator and a value. SetupGrid builds the grid columns and fills the pick lists from
 * m_offered, then loadSet puts the stored conditions into the rows. Picking a column runs
 * columnChanged, which copies its kind, table and link into hidden cells of the same row.
 * cmdSave_Click gathers the rows of the three grids, has them checked and stores them together
 * with the snapshot taken at loading, so that a set changed elsewhere meanwhile is refused.
 */
#include "lists/frmDieukien.h"

#include "shared/FormRegistry.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the widgets first, then the grids, then the content. Every form of "new" key is reduced
// to "000", so key() has one value to report for a set that is not stored yet.
frmDieukien::frmDieukien(const QString &idtt, QWidget *parent) : QDialog(parent), m_key(idtt.trimmed())
{
    setObjectName(QStringLiteral("frmDieukien"));
    setWindowTitle(QStringLiteral("Điều kiện"));
    setModal(true);
    if (conditions::IsNewKey(m_key))
        m_key = QStringLiteral("000");
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Thông tin :"), this));
    txtThongtin = new QLineEdit(this);
    txtThongtin->setObjectName(QStringLiteral("txtThongtin"));
    txtThongtin->setMaxLength(255);
    top->addWidget(txtThongtin, 1);
    layout->addLayout(top);
    const QString captions[] = {QStringLiteral("Điều kiện 1 :"), QStringLiteral("AND Điều kiện 2 :"), QStringLiteral("AND Điều kiện 3 :")};
    for (int g = 0; g < conditions::kGroups; ++g) {
        layout->addWidget(new QLabel(captions[g], this));
        Grid[g] = new bmSheet(this);
        Grid[g]->setObjectName(QStringLiteral("Grid%1").arg(g + 1));
        layout->addWidget(Grid[g], 1);
        cboCot[g] = new bmTxCombo(this);
        cboCot[g]->setObjectName(QStringLiteral("cboCot%1").arg(g + 1));
        cboPT[g] = new bmTxCombo(this);
        cboPT[g]->setObjectName(QStringLiteral("cboPT%1").arg(g + 1));
        // The pick lists belong to the dialog but to no layout. Left visible they would show up
        // loose over its top corner; the grids use them through setColCombo.
        for (bmTxCombo *c : {cboCot[g], cboPT[g]}) {
            c->setDisplayEllipsis(true);
            c->hide();
        }
        // g is captured by value, one per grid, and passed on as the group number 1 to 3. Only a
        // change in the column cell matters here; a new operator or value leaves the hidden cells
        // alone.
        connect(Grid[g], &bmSheet::CellValueChanged, this, [this, g](int row, int col) {
            if (col == colCot)
                columnChanged(g + 1, row);
        });
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdSave = new QPushButton(QStringLiteral("&Lưu"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    CmdExit = new QPushButton(QStringLiteral("&Thoát"), this);
    CmdExit->setObjectName(QStringLiteral("CmdExit"));
    buttons->addWidget(cmdSave);
    buttons->addWidget(CmdExit);
    layout->addLayout(buttons);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, &frmDieukien::CmdExit_Click);

    // The order is fixed: SetupGrid clears the grids, so calling it after loadSet would wipe the
    // loaded rows.
    SetupGrid();
    loadSet();
    // The shared sets change only with their right.
    cmdSave->setEnabled(modDeclares::CheckRight(QStringLiteral("CC_TKSL")));
    resize(640, 620);
    modHethong::CenterForm(this, false, true);
}

// Also runs again after a refused save, ahead of a new loadSet. That is why it clears the grids
// and the pick lists before filling them.
void frmDieukien::SetupGrid()
{
    m_offered = conditions::OfferedColumns();
    using S = bmSheet;
    for (int g = 0; g < conditions::kGroups; ++g) {
        bmSheet *grid = Grid[g];
        grid->ClearRows(true);
        // The columns must be added in the order of the Column enum, since cells are addressed by
        // those numbers: colStt is 1, colLK is 7.
        grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
        grid->AddColumn(QStringLiteral("Tencot"), QStringLiteral("Tên cột"), S::AlignLeft, 150, true, S::KindLookup);
        grid->AddColumn(QStringLiteral("Pheptoan"), QStringLiteral("Phép toán"), S::AlignLeft, 100, true, S::KindLookup);
        grid->AddColumn(QStringLiteral("Giatri"), QStringLiteral("Giá trị"), S::AlignLeft, 150, true, S::KindText);
        // The last three columns are not shown. They carry what the chosen column brings with it,
        // and cmdSave_Click reads it back from there.
        grid->AddColumn(QStringLiteral("KieuDL"), QStringLiteral("Kiểu DL"), S::AlignLeft, 100, false, S::KindFixedText);
        grid->AddColumn(QStringLiteral("Tenbang"), QStringLiteral("Bảng"), S::AlignLeft, 100, false, S::KindFixedText);
        grid->AddColumn(QStringLiteral("TencotLK"), QStringLiteral("Cột LK"), S::AlignLeft, 100, false, S::KindFixedText);
        grid->setRows(conditions::kRowsPerGroup);
        for (int r = 1; r <= conditions::kRowsPerGroup; ++r)
            grid->SetCell(r, colStt, QString::number(r));
        grid->setEditable(true);

        cboPT[g]->Clear();
        // Each item shows the operator's name and carries its number as text, which saving turns
        // back with toInt. The loop needs the operator numbers to run without a gap from OpEqual
        // to OpNotContains.
        for (int op = conditions::OpEqual; op <= conditions::OpNotContains; ++op)
            cboPT[g]->AddItem(conditions::TenPheptoan(op), -1, false, -1, QString::number(op));
        cboCot[g]->Clear();
        for (int i = 0; i < m_offered.size(); ++i)
            cboCot[g]->AddItem(m_offered.at(i).caption, -1, false, -1, m_offered.at(i).column, i + 1);
        grid->setColCombo(colCot, cboCot[g]);
        grid->setColCombo(colPT, cboPT[g]);
    }
}

// Fills the rows from the stored set. For a new key the rows stay blank and m_loaded stays as it
// was constructed.
void frmDieukien::loadSet()
{
    if (conditions::IsNewKey(m_key))
        return;
    const conditions::ConditionSet set = conditions::Load(m_key);
    m_loaded = set.loaded;
    txtThongtin->setText(set.thongtin);
    // The last row used in each group, starting at 0. Conditions of groups 1, 1, 2 thus land in
    // rows 1 and 2 of the first grid and row 1 of the second. A group with more conditions than
    // the prepared rows makes its grid grow.
    std::array<int, conditions::kGroups> rows{};
    for (const conditions::Condition &c : set.conditions) {
        bmSheet *grid = Grid[c.group - 1];
        const int r = ++rows[c.group - 1];
        if (r > grid->Rows())
            grid->setRows(r);
        // Keeps the column cell from starting columnChanged: kind, table and link are taken from
        // the stored condition, not looked up in the offered list.
        const QSignalBlocker quiet(grid);
        grid->SetCell(r, colStt, QString::number(r));
        grid->SetCell(r, colCot, c.caption, c.column);
        grid->SetCell(r, colPT, conditions::TenPheptoan(c.op), QString::number(c.op));
        grid->SetCell(r, colGiatri, c.value);
        grid->SetCell(r, colKieu, QString::number(c.kind));
        grid->SetCell(r, colBang, c.table);
        grid->SetCell(r, colLK, c.link);
    }
}

// Finds the offered column behind the row's pick; g counts from 1.
void frmDieukien::columnChanged(int g, int row)
{
    bmSheet *grid = Grid[g - 1];
    const QString caption = grid->CellText(row, colCot);
    const QString column = grid->CellData(row, colCot);
    for (int i = 0; i < m_offered.size(); ++i) {
        const conditions::OfferedColumn &o = m_offered.at(i);
        // Both parts must match, the column name without regard to case and the caption exactly,
        // so entries with the same column name are still told apart by caption.
        if (o.column.compare(column, Qt::CaseInsensitive) == 0 && o.caption == caption) {
            const QSignalBlocker quiet(grid);
            grid->SetCell(row, colKieu, QString::number(o.kind));
            grid->SetCell(row, colBang, o.table);
            grid->SetCell(row, colLK, o.link);
            return;
        }
    }
}

// g and row count from 1, offered from 0. A group or place outside its range is ignored.
void frmDieukien::pickColumn(int g, int row, int offered)
{
    if (g < 1 || g > conditions::kGroups || offered < 0 || offered >= m_offered.size())
        return;
    const conditions::OfferedColumn &o = m_offered.at(offered);
    bmSheet *grid = Grid[g - 1];
    {
        // With the signal held, columnChanged runs once, by the call below, and not a second time
        // through the grid.
        const QSignalBlocker quiet(grid);
        grid->SetCell(row, colCot, o.caption, o.column);
    }
    columnChanged(g, row);
}

void frmDieukien::pickOperator(int g, int row, int op)
{
    if (g < 1 || g > conditions::kGroups)
        return;
    Grid[g - 1]->SetCell(row, colPT, conditions::TenPheptoan(op), QString::number(op));
}

// Checks the right itself because it can be called without the button. The dialog stays open
// whenever it returns false, except when the set turns out to be deleted.
bool frmDieukien::cmdSave_Click()
{
    if (!modDeclares::CheckRight(QStringLiteral("CC_TKSL"))) {
        modMessage::MsgWarning(QStringLiteral("Không được phân quyền sử dụng."));
        return false;
    }
    conditions::ConditionSet set;
    set.id = m_key;
    set.thongtin = txtThongtin->text();
    struct Place {
        int g, row;
    };
    // Runs parallel to set.conditions and leads from a condition's index back to its cell. Blank
    // rows are gathered too, which keeps the two in step: with 4 rows per grid, index 5 would be
    // row 2 of the second grid.
    QVector<Place> places;
    for (int g = 1; g <= conditions::kGroups; ++g) {
        bmSheet *grid = Grid[g - 1];
        for (int r = 1; r <= grid->Rows(); ++r) {
            conditions::Condition c;
            c.group = g;
            c.caption = grid->CellText(r, colCot);
            c.column = grid->CellData(r, colCot);
            c.op = grid->CellData(r, colPT).toInt();
            c.value = grid->CellText(r, colGiatri);
            c.kind = grid->CellText(r, colKieu).toInt();
            c.table = grid->CellText(r, colBang);
            c.link = grid->CellText(r, colLK);
            if (c.table.isEmpty())
                c.table = QStringLiteral("Sinhvien");
            set.conditions << c;
            places.append({g, r});
        }
    }
    const conditions::Problem p = conditions::Check(set.conditions, set.thongtin);
    if (!p.message.isEmpty()) {
        modMessage::MsgWarning(p.message);
        // A problem with an index belongs to a row, and the cursor goes to its value. Without one
        // the message text itself decides the focus, so the literal below must stay equal to the
        // text that Check returns.
        if (p.index >= 0) {
            bmSheet *grid = Grid[places.at(p.index).g - 1];
            grid->setCurrentCell(places.at(p.index).row, colGiatri);
            grid->setFocus();
        } else if (p.message == QLatin1String("Chưa nhập thông tin.")) {
            txtThongtin->setFocus();
        }
        return false;
    }
    // A valid date is kept as the program writes dates.
    for (int i = 0; i < set.conditions.size(); ++i)
        if (set.conditions.at(i).complete())
            Grid[places.at(i).g - 1]->SetCell(places.at(i).row, colGiatri, set.conditions.at(i).value);
    // The snapshot goes along for the comparison with the stored set. The key returned replaces
    // "000" for a new set, so key() is right once the dialog is accepted.
    try {
        set.loaded = m_loaded;
        m_key = conditions::Save(set);
    } catch (const recordsave::Stale &e) {
        recordsave::refuse(e, QStringLiteral("Bộ điều kiện \"%1\"").arg(txtThongtin->text().trimmed()), [this, &e] {
            // A deleted set leaves nothing to edit, so the dialog closes as cancelled. Otherwise
            // the stored set is loaded afresh with a new snapshot; the rows typed here are
            // dropped.
            if (e.kind() == recordsave::Stale::Deleted) {
                reject();
            } else {
                SetupGrid();
                loadSet();
            }
        });
        return false;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return false;
    }
    accept();
    return true;
}

void frmDieukien::CmdExit_Click()
{
    reject();
}

// IDTT: the set to edit (a new set when absent or "000").
CAD_REGISTER_FORM(frmDieukien, {}, [](const forms::Args &a) -> QWidget * { return new frmDieukien(a.value(QStringLiteral("IDTT"))); })
