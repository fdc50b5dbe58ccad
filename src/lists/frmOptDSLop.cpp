/*
 * Builds a modal dialog whose grid holds a working copy of the class-list column set, and turns it
 * into a classlist::Request for the report. LoadCot fills the grid from the stored rows, and rowAt
 * later merges a grid row's cells back into the stored row it came from. The condition list is
 * kept twice, as text in GridDk and as data in m_conditions, and the two must change together.
 * Nothing is written until cmdOk_Click, which checks the sort criteria, stores the choices if the
 * account may, prepares the report and only then closes the dialog.
 */
#include "lists/frmOptDSLop.h"

#include "lists/rptDSLop.h"
#include "reports/ShowReport.h"
#include "reports/frmBaocaoSetup.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modMessage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The parent widget owns the button, so callers keep the pointer but never delete it.
QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &tip = {})
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

// Codes other than 0 and 1 all read as "Center", so the label alone cannot tell 2 from an unlisted
// code; LoadCot therefore stores the code beside the label.
QString alignText(int algn)
{
    return algn == 0 ? QStringLiteral("Left") : algn == 1 ? QStringLiteral("Right") : QStringLiteral("Center");
}

} // namespace

// The class key is copied from gKeyLSH here, so later changes of that global do not reach an open
// dialog.
frmOptDSLop::frmOptDSLop(QWidget *parent) : QDialog(parent), m_maL(gKeyLSH)
{
    setObjectName(QStringLiteral("frmOptDSLop"));
    setWindowTitle(QStringLiteral("Danh sách lớp"));
    setModal(true);

    Grid = new bmSheet(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    cboAlign = new bmTxCombo(this);
    cboAlign->setObjectName(QStringLiteral("cboAlign"));
    cboAlign->setDisplayEllipsis(true);
    // The combo never shows as a control of the dialog itself: SetupGrid hands it to the grid as
    // the list for the Align column, so it must exist before LoadCot runs.
    cboAlign->hide();
    cmdAdd = button(this, "cmdAdd", QStringLiteral("Thêm"));
    cmdPrev = button(this, "cmdPrev", QStringLiteral("▲"), QStringLiteral("Di chuyển lên"));
    cmdNext = button(this, "cmdNext", QStringLiteral("▼"), QStringLiteral("Di chuyển xuống"));
    auto *left = new QVBoxLayout;
    left->addWidget(Grid, 1);
    auto *moves = new QHBoxLayout;
    moves->addWidget(cmdAdd);
    moves->addStretch();
    moves->addWidget(cmdPrev);
    moves->addWidget(cmdNext);
    left->addLayout(moves);

    auto *conds = new QGroupBox(QStringLiteral("Điều kiện in"), this);
    auto *cl = new QGridLayout(conds);
    cboDk = new bmTxCombo(conds);
    cboDk->setObjectName(QStringLiteral("cboDk"));
    cboQh = new bmTxCombo(conds);
    cboQh->setObjectName(QStringLiteral("cboQh"));
    txtGiatri = new QLineEdit(conds);
    txtGiatri->setObjectName(QStringLiteral("txtGiatri"));
    chkGandung = new QCheckBox(QStringLiteral("Gần đúng"), conds);
    chkGandung->setObjectName(QStringLiteral("chkGandung"));
    optAnd = new QRadioButton(QStringLiteral("And"), conds);
    optAnd->setObjectName(QStringLiteral("optAnd"));
    optOr = new QRadioButton(QStringLiteral("Or"), conds);
    optOr->setObjectName(QStringLiteral("optOr"));
    optAnd->setChecked(true);
    cmdAddDk = button(conds, "cmdAddDk", QStringLiteral("+"), QStringLiteral("Thêm điều kiện"));
    cmdDelDk = button(conds, "cmdDelDk", QStringLiteral("−"), QStringLiteral("Xóa điều kiện"));
    GridDk = new bmSheet(conds);
    GridDk->setObjectName(QStringLiteral("GridDk"));
    cl->addWidget(new QLabel(QStringLiteral("Tên cột :"), conds), 0, 0);
    cl->addWidget(cboDk, 0, 1, 1, 3);
    cl->addWidget(new QLabel(QStringLiteral("Quan hệ :"), conds), 1, 0);
    cl->addWidget(cboQh, 1, 1);
    cl->addWidget(chkGandung, 1, 2, 1, 2);
    cl->addWidget(new QLabel(QStringLiteral("Giá trị :"), conds), 2, 0);
    cl->addWidget(txtGiatri, 2, 1, 1, 3);
    cl->addWidget(optAnd, 3, 0);
    cl->addWidget(optOr, 3, 1);
    cl->addWidget(cmdAddDk, 3, 2);
    cl->addWidget(cmdDelDk, 3, 3);
    cl->addWidget(GridDk, 4, 0, 1, 4);

    auto *sorts = new QGroupBox(QStringLiteral("Thứ tự sắp xếp"), this);
    auto *sl = new QGridLayout(sorts);
    for (int k = 0; k < 3; ++k) {
        cboTcSx[k] = new bmTxCombo(sorts);
        cboTcSx[k]->setObjectName(QStringLiteral("cboTcSx%1").arg(k));
        optTang[k] = new QRadioButton(QStringLiteral("Tăng dần"), sorts);
        optGiam[k] = new QRadioButton(QStringLiteral("Giảm dần"), sorts);
        optTang[k]->setChecked(true);
        // All six radio buttons share one parent, and Qt would let only one of them be checked. A
        // group for each criterion keeps the three directions independent.
        auto *group = new QButtonGroup(sorts);
        group->addButton(optTang[k]);
        group->addButton(optGiam[k]);
        sl->addWidget(new QLabel(QStringLiteral("Tiêu chuẩn %1:").arg(k + 1), sorts), k, 0);
        sl->addWidget(cboTcSx[k], k, 1);
        sl->addWidget(optTang[k], k, 2);
        sl->addWidget(optGiam[k], k, 3);
    }

    auto *scope = new QGroupBox(this);
    auto *scl = new QHBoxLayout(scope);
    optLop = new QRadioButton(QStringLiteral("Cho lớp hiện tại"), scope);
    optLop->setObjectName(QStringLiteral("optLop"));
    optNganh = new QRadioButton(QStringLiteral("Cho ngành học"), scope);
    optNganh->setObjectName(QStringLiteral("optNganh"));
    optKhoa = new QRadioButton(QStringLiteral("Cho khóa học"), scope);
    optKhoa->setObjectName(QStringLiteral("optKhoa"));
    optLop->setChecked(true);
    for (QRadioButton *o : {optLop, optNganh, optKhoa})
        scl->addWidget(o);

    auto *right = new QVBoxLayout;
    right->addWidget(conds, 1);
    right->addWidget(sorts);
    right->addWidget(scope);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);

    cmdOK = button(this, "cmdOK", QStringLiteral("Đồng ý"));
    cmdExit = button(this, "cmdExit", QStringLiteral("Thoát"));
    cmdPageSetup = button(this, "cmdPageSetup", QStringLiteral("Thiết lập"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdPageSetup);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    connect(cmdAdd, &QPushButton::clicked, this, &frmOptDSLop::cmdAdd_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmOptDSLop::cmdNext_Click);
    connect(cmdPrev, &QPushButton::clicked, this, &frmOptDSLop::cmdPrev_Click);
    connect(cmdAddDk, &QPushButton::clicked, this, &frmOptDSLop::cmdAddDk_Click);
    connect(cmdDelDk, &QPushButton::clicked, this, &frmOptDSLop::cmdDelDk_Click);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    // Leaving this way stores nothing, since the grid's choices are written only by cmdOk_Click.
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdPageSetup, &QPushButton::clicked, this, &frmOptDSLop::cmdPageSetup_Click);
    connect(cboDk, &bmTxCombo::Click, this, &frmOptDSLop::cboDk_Click);

    // The condition list: one column as wide as the list.
    GridDk->AddColumn(QStringLiteral("dk"), QString(), bmSheet::AlignLeft, 300, true, bmSheet::KindFixedText);
    GridDk->setEditable(false);
    // Both kinds of combo are filled from this vector in its order, so it must not be reordered or
    // reloaded without refilling them: cboDk_Click and cmdAddDk_Click use the list index as an
    // index into it.
    m_offered = classlist::Offered();
    // A sort list's empty first line unpicks its criterion.
    for (int k = 0; k < 3; ++k)
        cboTcSx[k]->AddItem(QString(), -1, false, -1, QString(), 0);
    for (const classlist::SetRow &r : std::as_const(m_offered)) {
        for (int k = 0; k < 3; ++k)
            cboTcSx[k]->AddItem(r.tengoi, -1, false, -1, r.fldName, r.id);
        // No empty first line here, so line i of cboDk is m_offered[i], while the same column
        // stands on line i + 1 of the sort lists.
        cboDk->AddItem(r.tengoi, -1, false, -1, r.fldName, r.id);
    }
    // Nothing is chosen until the user picks a column.
    for (int k = 0; k < 3; ++k)
        cboTcSx[k]->setListIndex(0);
    cboDk->setListIndex(-1);
    LoadCot();
    // There are no conditions yet, so And and Or start disabled.
    setConnectorsEnabled();
    resize(900, 560);
    modHethong::CenterForm(this, false, true);
}

// Cells are addressed by the Column enum, so the columns must be added in its order: Align is the
// sixth added and colAlign is 6.
void frmOptDSLop::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    Grid->AddColumn(QStringLiteral("tt"), QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn(QStringLiteral("id"), QStringLiteral("ID"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn(QStringLiteral("use"), QStringLiteral("Use"), S::AlignCenter, 35, true, S::KindCheck);
    Grid->AddColumn(QStringLiteral("Name"), QStringLiteral("Tên cột"), S::AlignLeft, 180, true, S::KindText);
    Grid->AddColumn(QStringLiteral("width"), QStringLiteral("Width"), S::AlignCenter, 50, true, S::KindNumber);
    Grid->AddColumn(QStringLiteral("align"), QStringLiteral("Align"), S::AlignCenter, 60, true, S::KindLookup);
    // Hidden link from a grid row to its entry in m_stored. It is needed because moving rows
    // breaks the match between grid position and vector index.
    Grid->AddColumn(QStringLiteral("row"), QStringLiteral("row"), S::AlignCenter, 0, false, S::KindFixedText);
    // Cleared first so that a second call does not list the alignments twice. The data strings are
    // the algn codes that rowAt reads back.
    cboAlign->Clear();
    cboAlign->AddItem(QStringLiteral("Left"), -1, false, -1, QStringLiteral("0"));
    cboAlign->AddItem(QStringLiteral("Right"), -1, false, -1, QStringLiteral("1"));
    cboAlign->AddItem(QStringLiteral("Center"), -1, false, -1, QStringLiteral("2"));
    Grid->setColCombo(colAlign, cboAlign);
    Grid->setEditable(true);
}

// Grid rows count from 1 and m_stored from 0: the first stored row lands on grid row 1 with "0" in
// colRow. Calling this again replaces unsaved edits with what is stored.
void frmOptDSLop::LoadCot()
{
    SetupGrid();
    m_stored = classlist::LoadSet();
    // Taken before the user can edit anything, and passed to StoreChoices on OK as the state the
    // dialog started from.
    m_loaded = classlist::StoredChoices(m_stored);
    Grid->setRows(int(m_stored.size()));
    for (int i = 0; i < m_stored.size(); ++i) {
        const classlist::SetRow &s = m_stored.at(i);
        const int r = i + 1;
        Grid->SetCell(r, colStt, QString::number(r));
        Grid->SetCell(r, colID, QString::number(s.id));
        Grid->SetCell(r, colUse, s.inDs ? QStringLiteral("1") : QStringLiteral("0"));
        Grid->SetCell(r, colName, s.tengoi);
        Grid->SetCell(r, colWidth, QString::number(s.wdth));
        // The label is for the eye and the code is the cell's data; a stored code of 5 shows
        // "Center" but is still read back as 5.
        Grid->SetCell(r, colAlign, alignText(s.algn), QString::number(s.algn));
        Grid->SetCell(r, colRow, QString::number(i));
    }
}

// Starts from the stored row, so the fields the grid does not show are carried through, then
// overlays the tick, name, width and alignment. A row without a valid index in colRow starts from
// a fresh SetRow.
classlist::SetRow frmOptDSLop::rowAt(int r) const
{
    // An empty cell is tested first because toInt would turn it into 0, which is the index of the
    // first stored row.
    const int index = Grid->CellText(r, colRow).isEmpty() ? -1 : Grid->CellText(r, colRow).toInt();
    classlist::SetRow row;
    if (index >= 0 && index < m_stored.size()) {
        row = m_stored.at(index);
    } else {
        row.tblName = QStringLiteral("SinhVien");
        row.fldName = QStringLiteral("xxx");
    }
    const int width = int(LeadingNumber(Grid->CellText(r, colWidth)));
    const QString name = Grid->CellText(r, colName).trimmed();
    // A row without width or name keeps what is stored for it.
    if (width == 0 || name.isEmpty())
        return row;
    row.inDs = LeadingNumber(Grid->CellText(r, colUse)) != 0;
    row.tengoi = name;
    row.wdth = width;
    // The cell keeps the stored code until the user picks an alignment, so a
    // code the list does not name survives opening and saving.
    bool stored = false;
    const int code = Grid->CellData(r, colAlign).toInt(&stored);
    const QString align = Grid->CellText(r, colAlign);
    // With no number in the cell data the label decides: "Left" gives 0, "Right" gives 1 and
    // anything else gives 2, the reverse of alignText.
    row.algn = stored ? code : align == QLatin1String("Left") ? 0 : align == QLatin1String("Right") ? 1 : 2;
    // A column added for this printing is titled with its name.
    if (row.blank())
        row.tencot = name;
    return row;
}

// The selection follows the moved row to b, so pressing the same arrow again moves the same row
// further.
void frmOptDSLop::swapRows(int a, int b)
{
    modGrid::DoiCotGrid(Grid, a, b);
    Grid->setRow(b);
    Grid->setFocus();
}

// The new row starts unticked and unnamed. Until it has both a width and a name, rowAt gives it no
// title, and request leaves out a row that has neither ID nor title.
void frmOptDSLop::cmdAdd_Click()
{
    const int r = Grid->AddRow();
    // A column added here is kept for this printing only, so it has no ID.
    Grid->SetCell(r, colStt, QString::number(r));
    Grid->SetCell(r, colUse, QStringLiteral("0"));
    // No stored row has index -1, so rowAt builds this one from scratch.
    Grid->SetCell(r, colRow, QStringLiteral("-1"));
    Grid->setCurrentCell(r, colUse);
    Grid->setFocus();
}

// Does nothing on the last row or when no row is current; with 5 rows, row 4 can still move to 5.
void frmOptDSLop::cmdNext_Click()
{
    const int r = Grid->Rows() > 0 ? Grid->Row() : 0;
    if (r <= 0 || r >= Grid->Rows())
        return;
    swapRows(r, r + 1);
}

void frmOptDSLop::cmdPrev_Click()
{
    const int r = Grid->Rows() > 0 ? Grid->Row() : 0;
    if (r <= 1)
        return;
    swapRows(r, r - 1);
}

// The operators depend on the column's type, so the old ones are cleared before the index is
// checked. With no column chosen cboQh stays empty, and cmdAddDk_Click then refuses to add.
void frmOptDSLop::cboDk_Click()
{
    cboQh->Clear();
    const int i = cboDk->ListIndex();
    if (i < 0 || i >= m_offered.size())
        return;
    for (const QString &op : classlist::Operators(m_offered.at(i).type))
        cboQh->AddItem(op, -1, false, -1, op);
    cboQh->setListIndex(0);
}

// A connector joins a condition to the one before it, so the choice means something only once the
// list has a row. Call this after every change in the number of conditions.
void frmOptDSLop::setConnectorsEnabled()
{
    const bool any = GridDk->Rows() > 0;
    optAnd->setEnabled(any);
    optOr->setEnabled(any);
}

void frmOptDSLop::cmdAddDk_Click()
{
    // The trimmed text is written back so that the field shows exactly the value the condition
    // will hold; a value of only spaces counts as empty.
    txtGiatri->setText(txtGiatri->text().trimmed());
    const int i = cboDk->ListIndex();
    if (txtGiatri->text().isEmpty() || cboQh->Text().isEmpty() || i < 0 || i >= m_offered.size())
        return;
    // For the first condition the radio buttons are not read and the connector keeps its default;
    // later ones take And or Or.
    classlist::PrintCondition c;
    if (GridDk->Rows() > 0)
        c.connector = optAnd->isChecked() ? classlist::Connector::And : classlist::Connector::Or;
    c.columnId = m_offered.at(i).id;
    c.fldName = m_offered.at(i).fldName;
    c.type = m_offered.at(i).type;
    c.op = cboQh->Text();
    c.value = txtGiatri->text();
    c.approx = chkGandung->isChecked();
    // An empty text means the condition is acceptable. Otherwise the text is shown and neither
    // list changes, so the user can correct the input.
    const QString problem = classlist::CheckCondition(c);
    if (!problem.isEmpty()) {
        modMessage::MsgWarning(problem);
        return;
    }
    // Data and text are appended together, which keeps row r of GridDk matched to m_conditions[r -
    // 1]; cmdDelDk_Click relies on this.
    m_conditions << c;
    GridDk->SetCell(GridDk->AddRow(), 1, c.text());
    setConnectorsEnabled();
}

// Row r of the list is element r - 1 of m_conditions, and both are removed so the later ones stay
// matched.
void frmOptDSLop::cmdDelDk_Click()
{
    const int r = GridDk->Rows() > 0 ? GridDk->Row() : 0;
    if (r <= 0 || r > m_conditions.size())
        return;
    GridDk->RemoveRow(r);
    m_conditions.removeAt(r - 1);
    // The list never starts with a connector.
    if (!m_conditions.isEmpty() && m_conditions.first().connector != classlist::Connector::None) {
        // Deleting row 1 of "A", "And B" leaves B first: its connector is dropped and its text
        // written anew, or the list would open with "And".
        m_conditions.first().connector = classlist::Connector::None;
        GridDk->SetCell(1, 1, m_conditions.first().text());
    }
    setConnectorsEnabled();
}

// Index 0 is the empty line and -1 is no selection, so both count as unpicked.
bool frmOptDSLop::sortChosen(int k) const
{
    return cboTcSx[k]->ListIndex() > 0;
}

// Reads the widgets without changing them. Columns are taken in grid order from top to bottom, so
// the arrows decide their order in the request.
classlist::Request frmOptDSLop::request() const
{
    classlist::Request q;
    q.maL = m_maL;
    // Scope codes: 0 is the class, 1 its major and 2 its course year.
    q.scope = optLop->isChecked() ? 0 : optNganh->isChecked() ? 1 : 2;
    for (int r = 1; r <= Grid->Rows(); ++r) {
        const classlist::SetRow row = rowAt(r);
        // An unticked row is left out, and so is an added one that has no title yet.
        if (row.inDs && !(row.id == 0 && row.tencot.isEmpty()))
            q.columns << row;
    }
    q.conditions = m_conditions;
    // Unpicked criteria leave no gap: with only the first and third chosen, q.sorts has two
    // entries and the third criterion becomes the second.
    for (int k = 0; k < 3; ++k)
        if (sortChosen(k))
            q.sorts.append({cboTcSx[k]->ItemData(cboTcSx[k]->ListIndex()), cboTcSx[k]->SelItemText(), optGiam[k]->isChecked()});
    return q;
}

// Every refusal comes before the first write, so a false from the checks leaves the stored set as
// it was and the dialog open.
bool frmOptDSLop::cmdOk_Click()
{
    for (int k = 0; k < 3; ++k) {
        if (!sortChosen(k))
            continue;
        const QString id = QString::number(cboTcSx[k]->ItemData(cboTcSx[k]->ListIndex()));
        bool used = false;
        // A sort column must also be ticked in the grid. IDs are compared as text, and an added
        // row has an empty ID cell, so it never matches.
        for (int r = 1; r <= Grid->Rows() && !used; ++r)
            used = Grid->CellText(r, colID) == id && LeadingNumber(Grid->CellText(r, colUse)) != 0;
        if (!used) {
            modMessage::MsgWarning(QStringLiteral("Không tìm thấy cột làm Tiêu chuẩn %1 trong các cột được chọn.").arg(k + 1));
            return false;
        }
    }
    const classlist::Request q = request();
    if (q.columns.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn cột để in."));
        return false;
    }
    try {
        // The column set is shared by every workstation and the student list:
        // only an account that keeps it stores the choices.
        if (classlist::MayStoreChoices()) {
            QVector<classlist::SetRow> rows;
            QVector<int> places;
            for (int r = 1; r <= Grid->Rows(); ++r) {
                const classlist::SetRow row = rowAt(r);
                // Added columns are not stored. Rows lacking a width or name are skipped too,
                // because rowAt returns those without the grid's choices.
                if (row.blank() || LeadingNumber(Grid->CellText(r, colWidth)) == 0 || Grid->CellText(r, colName).trimmed().isEmpty())
                    continue;
                rows << row;
                // The place is the grid row, not the position in rows: if row 2 of 3 is skipped,
                // the places are 1 and 3.
                places << r;
            }
            classlist::StoreChoices(rows, places, m_loaded);
        }
        gMaNDBaocao = QStringLiteral("BC_DSLOP");
        // Prepared while the dialog is still open, so a database error here is reported and the
        // user can try again. Column choices stored just above are not undone by it.
        report::PreparedReport prepared = MakeRptDSLop(q);
        // The dialog is modal and would block input to the preview, so it closes first.
        accept();
        report::ShowPreview(std::move(prepared), objectName());
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return false;
    }
    return true;
}

void frmOptDSLop::cmdPageSetup_Click()
{
    frmBaocaoSetup dlg(this, QStringLiteral("DSLOP"));
    dlg.exec();
}

// The key must be in gKeyLSH before the constructor runs, which copies it. Without a "MaL"
// argument the class already current is used.
CAD_REGISTER_FORM(frmOptDSLop, {}, [](const forms::Args &a) -> QWidget * {
    if (a.contains(QStringLiteral("MaL")))
        gKeyLSH = a.value(QStringLiteral("MaL"));
    return new frmOptDSLop;
})
