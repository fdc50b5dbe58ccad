/*
 * Shows the teachers of the chosen units in an editable grid and lets the user add, paste, check,
 * save, delete and reorder them. SapxepDS sets the units and the sort, loadRows fills the grid,
 * and edits stay there until Save checks them with KiemtraHoso and writes them with saveRows.
 * SetupGrid must run first, since the other methods rely on the column positions it finds. Three
 * records are kept in step with the grid: the codes in use including unsaved ones, the codes
 * stored in the database, and the order last loaded or saved.
 */
#include "teachers/frmDSGV.h"
#include "shared/PersonShown.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/MainHost.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modHoso.h"
#include "shared/modMessage.h"
#include "teachers/LoginClash.h"
#include "shared/grid/GridOrder.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <algorithm>

using teacherlist::EditRow;
using teacherlist::ListColumn;

namespace {

// Rows between two steps of the progress bar: each step lets events run.
constexpr int kTeacherProgressStep = 200;

// A QPointer turns null by itself when the window is destroyed, so instance() then returns null
// instead of a dangling pointer.
QPointer<frmDSGV> &theTeacherList()
{
    static QPointer<frmDSGV> w;
    return w;
}

QString chuaChonDonvi()
{
    return QStringLiteral("Chưa chọn đơn vị.");
}

} // namespace

frmDSGV::frmDSGV(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("frmDSGV"));
    setWindowTitle(QStringLiteral("Ds đơn vị"));
    popupMenu = QStringLiteral("mnuGV");
    pasteAddsRows = true;
    asksBeforeClosing = false;
    reload = [this] { LoadDanhsach(); };
    theTeacherList() = this;

    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu danh sách"), QStringLiteral("Lưu"), [this] {
        // The enabled state carries the user's rights from SetRight. Testing it here applies them
        // also when the action is run by something other than a click on the button.
        if (cmdSave->isEnabled())
            Save();
    });
    cmdDel = addButton(QStringLiteral("cmdDel"), QStringLiteral("Xóa danh sách"), QStringLiteral("Xóa"), [this] { cmdDel_Click(); });
    cmdPaste = addButton(QStringLiteral("cmdPaste"), QStringLiteral("Dán từ Clipboard"), QStringLiteral("Dán"), [this] {
        if (cmdPaste->isEnabled())
            cmdPaste_Click();
    });
    cmdSaveSX = addButton(QStringLiteral("cmdSaveSX"), QStringLiteral("Lưu thứ tự danh sách"), QStringLiteral("Lưu thứ tự"),
                          [this] { cmdSaveSX_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách"), QStringLiteral("In"), [this] {
        if (Grid->Cols() == 0 || Grid->Rows() == 0) {
            modMessage::MsgWarning(QStringLiteral("Không có dữ liệu để in."));
            return;
        }
        cmdPrint_Click();
    });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdNext = addButton(QStringLiteral("cmdNext"), QStringLiteral("Di chuyển xuống"), QStringLiteral("▼"), [this] { cmdNext_Click(); });
    cmdPrev = addButton(QStringLiteral("cmdPrev"), QStringLiteral("Di chuyển lên"), QStringLiteral("▲"), [this] { cmdPrev_Click(); });
    cmdEdit = addButton(QStringLiteral("cmdEdit"), QStringLiteral("Sửa danh sách"), QStringLiteral("Sửa"), [this] { cmdEdit_Click(); });
    cmdThem = addButton(QStringLiteral("cmdThem"), QStringLiteral("Thêm hồ sơ"), QStringLiteral("Thêm"), [this] { cmdThem_Click(); });
    chkDichuyen = new QCheckBox(QStringLiteral("Nhập theo cột"), bmBar);
    chkDichuyen->setObjectName(QStringLiteral("chkDichuyen"));
    chkDichuyen->setToolTip(QStringLiteral("Hướng di chuyển ô"));
    barLayout->addWidget(chkDichuyen);
    connect(chkDichuyen, &QCheckBox::toggled, this, [this](bool on) { Grid->setMoveDirection(on ? 1 : 0); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdCopy = addButton(QStringLiteral("cmdCopy"), QStringLiteral("Sao chép vào Clipboard"), QStringLiteral("Chép"),
                        [this] { Grid->CopyToClipboard(); });
    cmdTKB = addButton(QStringLiteral("cmdTKB"), QStringLiteral("Thời khóa biểu giáo viên"), QStringLiteral("TKB"),
                       [] { mainhost::RunMenuCommand(QStringLiteral("mnuGV_TKBTuan")); });
    cmdMove = addButton(QStringLiteral("cmdMove"), QStringLiteral("Chuyển đơn vị"), QStringLiteral("Chuyển đơn vị"),
                        [] { mainhost::RunMenuCommand(QStringLiteral("mnuGV_ChuyenDV")); });
    barLayout->addStretch();
    chkDichuyen->setChecked(false);
    // Set directly because the box is already unchecked: setChecked(false) changes nothing and so
    // emits no toggled signal.
    Grid->setMoveDirection(0);

    connectGrid();
    // Remembers the current teacher globally; loadRows uses the code to select the same teacher
    // again after a reload.
    connect(Grid, &bmSheet::RowChange, this, [this](int row) {
        if (row > 0 && ttMaGV > 0)
            gMaGVChon = Grid->CellText(row, ttMaGV);
    });
    connect(Grid, &bmSheet::CellEdited, this, [this](int row, int col) {
        // Leaving the last cell of the last row goes on to a new teacher.
        if (col == Grid->Cols() && row == Grid->Rows() && row > 0)
            ThemHoso();
    });

    // The lookups of the teacher columns: SetupGrid reads those its columns
    // name, each with its list.
    teacherlist::LoadDSTruongGV();
    m_lookups.reset(gDSTruongGV);
    // One empty slot for each lookup entry. The array must have its size before SetupGrid passes
    // it on.
    cboFKs.fill(nullptr, m_lookups.size());
    SetupGrid();
    SetRight();
}

// The lookup list is global and was filled by the constructor, so it is emptied together with the
// window.
frmDSGV::~frmDSGV()
{
    gDSTruongGV.clear();
    gSoTruongGV = 0;
}

frmDSGV *frmDSGV::instance()
{
    return theTeacherList();
}

const teacherlist::LookupItems &frmDSGV::lookupItems(int entry) const
{
    return m_lookups.at(entry);
}

// A unit code has exactly three characters; any other length, the empty code included, counts as
// no unit chosen. saveRows relies on the same width when it takes the unit from a teacher code.
bool frmDSGV::unitChosen() const
{
    return gKeyDV.size() == 3;
}

void frmDSGV::SetupGrid()
{
    m_columns = teacherlist::ColumnSet();
    m_lookups.need(m_columns);
    {
        const bmSheet::Held held(Grid);
        Grid->ClearRows(true);
        // This takes grid column 1, so entry i of m_columns stands in grid column i + 2: the first
        // entry is in column 2. The rest of the class converts between the two with this offset.
        Grid->AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
        // A lookup column's list is built when the user first edits one of its cells.
        listwin::AddSetColumns(Grid, m_columns, this, m_lookups, cboFKs);
    }
    // A position of 0 is treated throughout as a column the list does not show, and each use of an
    // optional column tests for it.
    ttMaGV = Grid->ColIndex(QStringLiteral("MaGV"));
    ttHolot = Grid->ColIndex(QStringLiteral("Holot"));
    ttTen = Grid->ColIndex(QStringLiteral("Ten"));
    ttMaso = Grid->ColIndex(QStringLiteral("Maso"));
    m_lstMaGV.clear();
    m_stored.clear();
    // Marks the empty set as complete. Otherwise stored() would fill it from the codes of the
    // previous load.
    m_storedMade = true;
    QVector<gridsave::GridRows::Field> fields;
    for (const QString &key : listcols::SavedKeys(m_columns, {QStringLiteral("MaGV"), QStringLiteral("MaDV")}))
        fields.append({key, Grid->ColIndex(key)});
    SavedRows.bind(Grid, {ttMaGV}, fields, [this](int row) {
        // Names the row's teacher by Holot and Ten, followed by the number in brackets when that
        // column is shown and filled. The trim removes the space left over when one of the names
        // is empty.
        QString who = (Grid->CellText(row, ttHolot) + QLatin1Char(' ') + Grid->CellText(row, ttTen)).trimmed();
        if (ttMaso > 0 && !Grid->CellText(row, ttMaso).trimmed().isEmpty())
            who += QStringLiteral(" (%1)").arg(Grid->CellText(row, ttMaso).trimmed());
        return who;
    });
}

void frmDSGV::SapxepDS(const QString &units, const QString &field, bool ascending, bool renumber)
{
    if (renumber) {
        // The teachers renumbered are those the list shows.
        if (units != m_units || Grid->Cols() == 0) {
            m_units = units;
            LoadDanhsach();
        }
        try {
            teacherlist::Renumber(db::codelist::parse(units), field, ascending, m_identityOf);
        } catch (const db::DbError &e) {
            // Leaves before m_field and m_ascending are set, so after a failure the list keeps the
            // sort it had.
            listwin::ShowSaveError(Grid, e, reload);
            return;
        }
    }
    m_units = units;
    m_field = field;
    m_ascending = ascending;
    LoadDanhsach();
}

// A load that fails (the connection lost, the table changed under it) is
// said in the window, which stays usable.
void frmDSGV::LoadDanhsach()
{
    // A column dropped elsewhere while the list loads is simply not shown.
    listwin::LoadWithColumns([this] { loadRows(); });
}

void frmDSGV::loadRows()
{
    // The columns are the database's at each load: one added or dropped on
    // another workstation since the last load shows or goes.
    if (Grid->Cols() == 0 || teacherlist::ColumnSet() != m_columns)
        SetupGrid();
    // Everything held about the old list is emptied before the database is read. If ReadList
    // throws, the grid and the code lists are empty together instead of describing different
    // teachers.
    Busy busy(this);
    Grid->ClearRows();
    m_lstMaGV.clear();
    m_stored.clear();
    m_storedMade = true;
    // Each load makes the grid read-only again; editing has to be started anew with cmdEdit or by
    // adding a teacher.
    Grid->setEditable(false);
    DropFilters();

    m_unitOf.clear();
    m_identityOf.clear();
    teacherlist::ListData data =
        teacherlist::ReadList(m_columns, m_lookups.all(), db::codelist::parse(m_units), m_field, m_ascending);
    m_lstMaGV = data.codes;
    // A separate copy, because m_lstMaGV also takes in codes of rows not yet saved, which must not
    // count as stored.
    m_loadedCodes = data.codes;
    // Puts off building the set of stored codes until stored() is first called.
    m_storedMade = false;
    int chosen = 0;
    const int n = int(data.rows.size());
    if (n > 0) {
        Grid->setRedraw(false);
        modFillbar::Progress progress(n, QStringLiteral(" Đang nạp danh sách . . ."));
        Grid->setRows(n);
        for (int r = 0; r < n; ++r) {
            const teacherlist::ListRow &row = data.rows.at(r);
            const int g = r + 1;
            Grid->SetCell(g, 1, QString::number(g));
            for (int i = 0; i < m_columns.size(); ++i) {
                const QString &text = row.texts.at(i);
                if (text.isEmpty())
                    continue;
                // A lookup cell carries its code as cell data beside the visible name; editRow
                // reads both back for the save.
                if (m_columns.at(i).lookup > 0)
                    Grid->SetCell(g, i + 2, text, row.datas.at(i));
                else
                    Grid->SetCell(g, i + 2, text);
            }
            m_unitOf.insert(row.maGV.toUpper(), row.maDV);
            persons::add(m_identityOf, row.identity);
            if (!gMaGVChon.isEmpty() && row.maGV == gMaGVChon)
                chosen = g;
            // A list of 450 teachers moves the bar twice, at rows 200 and 400.
            if (g % kTeacherProgressStep == 0)
                progress.step(kTeacherProgressStep);
        }
        Grid->setRedraw(true);
    }
    // Keeps the current column, but never goes left of column 2, so the row number does not become
    // the current cell.
    if (chosen > 0)
        Grid->setCurrentCell(chosen, std::max(2, Grid->Col()));
    // Comes after the cells are filled, so that the loaded values are what later changes are
    // measured against.
    Grid->MarkLoaded();
    SavedRows.setPersons(data.persons);
    m_order.clear();
    // The order is kept as read and turned into a map only when orderAsLoaded() is first asked for
    // it.
    m_orderRead = std::move(data.order);
    // Logins stored before staff names and logins were kept apart lock their
    // teachers out until changed.
    if (!data.clashes.isEmpty())
        modMessage::MsgWarning(data.clashes, false);
}

void frmDSGV::SetRight()
{
    const modDeclares::Rights rights({QStringLiteral("QL_HS_GV_ADD"), QStringLiteral("QL_HS_GV_EDT"), QStringLiteral("QL_HS_GV_DEL"),
                                      QStringLiteral("QL_HS_GV_MOVE")});
    const bool add = rights.has(QStringLiteral("QL_HS_GV_ADD"));
    const bool edit = rights.has(QStringLiteral("QL_HS_GV_EDT"));
    cmdThem->setEnabled(add);
    cmdEdit->setEnabled(edit);
    cmdDel->setEnabled(rights.has(QStringLiteral("QL_HS_GV_DEL")));
    // Either right is enough for these buttons, since added rows and edited rows go through the
    // same save and ordering.
    for (QToolButton *b : {cmdSave, cmdSaveSX, cmdNext, cmdPrev, cmdPaste})
        b->setEnabled(add || edit);
    cmdMove->setEnabled(rights.has(QStringLiteral("QL_HS_GV_MOVE")));
}

// Builds the set on first use and returns the live set, which the save and delete methods change
// directly. Its codes are lower-case, so every test, insert and removal must use toLower().
QSet<QString> &frmDSGV::stored() const
{
    if (!m_storedMade) {
        for (const QString &c : m_loadedCodes)
            m_stored.insert(c.toLower());
        m_storedMade = true;
    }
    return m_stored;
}

QVariantMap frmDSGV::ShownRow(int row) const
{
    if (row < 1 || row > Grid->Rows() || ttMaGV == 0)
        return {};
    const QString code = Grid->CellText(row, ttMaGV).trimmed();
    QVariantMap shown{{QStringLiteral("code"), code}};
    // The teacher's identity as loaded, whatever columns the list shows: a
    // deleted teacher's code goes to the unit's next new teacher.
    persons::Identity loaded = persons::find(m_identityOf, code);
    // Set explicitly so that a row without a loaded identity, such as a new one, still carries its
    // code.
    loaded.code = code;
    personshown::put(shown, personshown::shown(Grid, row, loaded));
    const auto owner = m_unitOf.constFind(code.toUpper());
    // An unsaved new row has no entry in m_unitOf, so the result then has no owner.
    if (owner != m_unitOf.cend())
        shown.insert(QStringLiteral("owner"), *owner);
    return shown;
}

// Compares without regard to case and returns the grid row counted from 1, or 0 when the code is
// not shown.
int frmDSGV::rowOf(const QString &maGV) const
{
    if (ttMaGV == 0)
        return 0;
    for (int r = 1; r <= Grid->Rows(); ++r)
        if (Grid->CellText(r, ttMaGV).compare(maGV, Qt::CaseInsensitive) == 0)
            return r;
    return 0;
}

// Expects m_lstMaGV in ascending order and keeps it so: adding "002" to "001" and "003" puts it
// between them. A plain append would break the next binary search.
void frmDSGV::addCode(const QString &maGV)
{
    const auto at = std::lower_bound(m_lstMaGV.begin(), m_lstMaGV.end(), maGV);
    m_lstMaGV.insert(at, maGV);
}

// Proposes a code from the unit and the codes in use, but does not reserve it. The caller must
// pass it to addCode before asking for another, or the next call works from the same list.
QString frmDSGV::TaoMaGV()
{
    return teacherlist::TaoMaGV(gKeyDV, m_lstMaGV);
}

// The numbers in the grid are handed over as well, because those of unsaved rows are not in the
// database yet. An empty result comes back when no unit is chosen or the number column is not
// shown.
QString frmDSGV::TaoMasoGV()
{
    if (!unitChosen() || ttMaso == 0)
        return {};
    QStringList numbers;
    for (int r = 1; r <= Grid->Rows(); ++r)
        numbers << Grid->CellText(r, ttMaso).trimmed();
    QString message;
    const QString maso = teacherlist::NextTeacherNumber(teacherlist::SerialWidth(), numbers, teacherlist::NumberTaken, &message);
    if (!message.isEmpty())
        modMessage::MsgCritical(message);
    return maso;
}

void frmDSGV::ThemHoso()
{
    if (!unitChosen() || ttMaGV == 0)
        return;
    // The code is made before the row is added, so a unit with no code left does not gain an empty
    // row.
    const QString code = TaoMaGV();
    if (code.isEmpty()) {
        modMessage::MsgWarning(modHoso::MsgDonviDu());
        return;
    }
    Grid->setEditable(true);
    const int row = Grid->AddRow();
    Grid->SetCell(row, 1, QString::number(row));
    Grid->SetCell(row, ttMaGV, code);
    addCode(code);
    if (ttMaso > 0 && teacherlist::AutoNumbers())
        Grid->SetCell(row, ttMaso, TaoMasoGV());
    if (ttHolot > 0)
        Grid->setCurrentCell(row, ttHolot);
    Grid->setFocus();
}

void frmDSGV::cmdThem_Click()
{
    if (cmdThem->isEnabled())
        ThemHoso();
}

void frmDSGV::cmdEdit_Click()
{
    if (!cmdEdit->isEnabled())
        return;
    Grid->setEditable(true);
    Grid->setFocus();
}

void frmDSGV::BeforePaste()
{
    if (cmdEdit->isEnabled())
        cmdEdit_Click();
}

// Gives each lookup cell the code that belongs to its text, which pasted cells need because the
// save works with codes. The scan goes on after an unknown name so that the remaining cells still
// get theirs; only the first unknown one is shown and selected.
void frmDSGV::GanMaFK()
{
    QString unknown;
    int unknownRow = 0, unknownCol = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        const ListColumn &c = m_columns.at(i);
        if (c.kind != bmSheet::KindLookup || c.lookup <= 0)
            continue;
        const teacherlist::LookupItems &items = lookupItems(c.lookup);
        const int col = i + 2;
        for (int r = 1; r <= Grid->Rows(); ++r) {
            const QString text = Grid->CellText(r, col);
            if (text.trimmed().isEmpty()) {
                // An emptied cell must lose its old code too, or the text and the code would
                // disagree.
                Grid->setCellData(r, col, QString());
                continue;
            }
            const QString code = items.codeOf(text);
            // An unknown name keeps its text but no code: the save refuses it
            // instead of writing Null over the teacher's value.
            Grid->setCellData(r, col, code);
            if (code.isEmpty() && unknown.isEmpty()) {
                unknown = text.trimmed();
                unknownRow = r;
                unknownCol = col;
            }
        }
    }
    if (!unknown.isEmpty()) {
        Grid->setCurrentCell(unknownRow, unknownCol);
        modMessage::MsgWarning(QStringLiteral("Không có \"%1\" trong danh mục %2 (hàng %3).")
                                   .arg(unknown, Grid->ColCaption(unknownCol))
                                   .arg(unknownRow));
    }
}

// Completes pasted rows in steps: row numbers, teacher codes, automatic numbers, then lookup
// codes. The lookup step runs even without a chosen unit, since it depends only on the cell texts.
void frmDSGV::AfterPaste()
{
    for (int r = 1; r <= Grid->Rows(); ++r)
        if (Grid->CellText(r, 1).isEmpty())
            Grid->SetCell(r, 1, QString::number(r));
    if (ttMaGV > 0 && unitChosen()) {
        for (int r = 1; r <= Grid->Rows(); ++r) {
            if (!Grid->CellText(r, ttMaGV).isEmpty())
                continue;
            const QString code = TaoMaGV();
            if (code.isEmpty()) {
                modMessage::MsgWarning(modHoso::MsgDonviDu());
                // The remaining rows stay without a code, and KiemtraHoso refuses them when the
                // list is saved.
                break;
            }
            Grid->SetCell(r, ttMaGV, code);
            addCode(code);
        }
        if (ttMaso > 0 && teacherlist::AutoNumbers())
            for (int r = 1; r <= Grid->Rows(); ++r)
                if (Grid->CellText(r, ttMaso).trimmed().isEmpty())
                    Grid->SetCell(r, ttMaso, TaoMasoGV());
    }
    GanMaFK();
}

EditRow frmDSGV::editRow(int r) const
{
    EditRow e;
    e.code = Grid->CellText(r, ttMaGV);
    // A row is new as long as its code is not among the stored ones, whatever its position or
    // content.
    e.isNew = !stored().contains(e.code.toLower());
    // The grid row serves as the order number, so moving a teacher changes the tt he is given.
    e.tt = r;
    for (int i = 0; i < m_columns.size(); ++i) {
        e.texts << Grid->CellText(r, i + 2);
        e.datas << Grid->CellData(r, i + 2);
    }
    return e;
}

QVector<EditRow> frmDSGV::editRows() const
{
    QVector<EditRow> rows;
    rows.reserve(Grid->Rows());
    for (int r = 1; r <= Grid->Rows(); ++r)
        rows << editRow(r);
    return rows;
}

// Checks grid rows first to last, counted from 1 and both included, and stops at the first fault
// with the cell selected. All rows are still passed to CheckRows, with the range beside them.
bool frmDSGV::KiemtraHoso(int first, int last)
{
    // An automatic number of a new row that someone stored since it was made
    // is made again: the user cannot change it, so the check must not refuse it.
    if (ttMaso > 0 && teacherlist::AutoNumbers())
        for (int r = std::max(first, 1); r <= last && r <= Grid->Rows(); ++r) {
            const QString maso = Grid->CellText(r, ttMaso).trimmed();
            if (!maso.isEmpty() && !stored().contains(Grid->CellText(r, ttMaGV).toLower()) && teacherlist::NumberTaken(maso)) {
                // Cleared first so that the number already taken is not among those TaoMasoGV
                // collects from the grid.
                Grid->SetCell(r, ttMaso, QString());
                Grid->SetCell(r, ttMaso, TaoMasoGV());
            }
        }
    // Read only now, so that the checks see the numbers replaced above.
    const QVector<EditRow> rows = editRows();
    const auto fail = [this](int row, int col, const QString &message) {
        modMessage::MsgWarning(message);
        // Column 0 means that the fault belongs to the row as a whole, so only the row is
        // selected.
        if (col > 0)
            Grid->setCurrentCell(row, col);
        else
            Grid->setRow(row);
        Grid->setFocus();
        return false;
    };
    for (int r = first; r <= last && r <= rows.size(); ++r)
        if (rows.at(r - 1).code.trimmed().isEmpty())
            return fail(r, 0, chuaChonDonvi());
    // CheckRows counts from 0. Grid row 5 is passed as 4, and a fault returned at row 4, column 0
    // selects grid row 5, column 2.
    const listcols::CheckResult check = teacherlist::CheckRows(m_columns, rows, first - 1, last - 1);
    if (check.row >= 0)
        return fail(check.row + 1, check.col >= 0 ? check.col + 2 : 0, check.message);
    QVector<EditRow> range = rows.mid(first - 1, last - first + 1);
    const QPair<int, int> unknown = listcols::FirstUnknownName(m_columns, range);
    if (unknown.first >= 0) {
        // Positions in range start again at 0, so they are added to first: with first = 3,
        // position 1 is grid row 4.
        const int row = first + unknown.first;
        const int col = unknown.second + 2;
        return fail(row, col,
                    QStringLiteral("Không có \"%1\" trong danh mục %2.").arg(Grid->CellText(row, col).trimmed(), Grid->ColCaption(col)));
    }
    return true;
}

// Writes a single row without running KiemtraHoso or showing a success message; a row outside the
// grid is ignored.
void frmDSGV::LuuHoso(int row)
{
    if (row < 1 || row > Grid->Rows() || ttMaGV == 0)
        return;
    if (saveRows(row))
        SayDisplaced();
}

// Writes one row, or all of them when only is 0. The callback receives the code proposed in the
// grid and the one actually stored, and brings the code records up to date.
bool frmDSGV::saveRows(int only)
{
    // A code another workstation took meanwhile was replaced while writing.
    return SaveCodedRows(teacherlist::SaveTable(m_columns, m_lookups.all()), only, ttMaGV, [this](const QString &proposed, const QString &code) {
        if (code != proposed) {
            // The proposed code leaves the list and the stored one takes its place, so later codes
            // are made from what is really in use.
            m_lstMaGV.removeOne(proposed);
            addCode(code);
        }
        // From here on the row counts as stored, so the next save treats it as an update and not
        // as a new teacher.
        stored().insert(code.toLower());
        // The unit is the first three characters of the code: "ABC012" belongs to "ABC".
        m_unitOf.insert(code.toUpper(), code.left(3));
    });
}

// Returns true also when there is nothing to save, and false when a check or the write failed.
// Only a successful save makes the grid read-only again.
bool frmDSGV::Save()
{
    if (Grid->Rows() == 0 || Grid->isHidden() || ttMaGV == 0)
        return true;
    if (!KiemtraHoso(1, Grid->Rows()))
        return false;
    if (!saveRows(0))
        return false;
    Grid->setFocus();
    Grid->setEditable(false);
    // The success message is left out when SayDisplaced has already told the user something.
    if (!SayDisplaced())
        ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

bool frmDSGV::TontaiDulieuGV(const QString &maGV)
{
    return teacherlist::TontaiDulieuGV(maGV);
}

// Returns true once the teacher is gone. A row that was never stored skips the database and is
// only dropped from the records in memory; the grid row itself is not removed here.
bool frmDSGV::XoaGV(const QString &maGV)
{
    const int r = rowOf(maGV);
    if (r > 0 && Grid->RowLoaded(r) && stored().contains(maGV.toLower())) {
        QStringList kept;
        const gridsave::Table table = teacherlist::DeleteTable(m_columns, m_lookups.all(), &kept);
        try {
            // The row is passed as it was loaded, not as edited, so that a change made elsewhere
            // since then can be noticed and reported as Stale.
            gridsave::erase(table, {SavedRows.loadedRow(r, table.fields)});
        } catch (const gridsave::Stale &e) {
            listwin::ShowSaveError(SavedRows, e);
            return false;
        } catch (const db::DbError &e) {
            modMessage::MsgWarning(e.text());
            return false;
        }
        // A teacher with related data is not deleted but returned in kept, so the records below
        // must stay as they are.
        if (!kept.isEmpty()) {
            modMessage::MsgWarning(QStringLiteral("Không thể xóa vì tồn tại dữ liệu liên quan."));
            return false;
        }
    }
    // All three records have to forget the code; otherwise it would still count as stored, in use
    // or placed in the order.
    stored().remove(maGV.toLower());
    m_lstMaGV.removeOne(maGV);
    orderAsLoaded().remove(gridsave::idOf({maGV}));
    return true;
}

void frmDSGV::cmdDel_Click()
{
    if (!cmdDel->isEnabled() || !unitChosen() || ttMaGV == 0)
        return;
    QStringList kept;
    {
        Busy busy(this);
        // The teachers shown only: a filter's hidden rows are never touched.
        if (!listwin::DeleteShown(SavedRows, teacherlist::DeleteTable(m_columns, m_lookups.all(), &kept),
                                  QStringLiteral("Bạn muốn xóa %1 giáo viên đang hiển thị trong danh sách?")))
            return;
    }
    // Each teacher kept is named in a warning of his own.
    for (const QString &name : std::as_const(kept))
        modMessage::MsgWarning(QStringLiteral("Không thể xóa vì tồn tại dữ liệu liên quan\r\n") + name + QLatin1Char('.'));
    LoadDanhsach();
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmDSGV::cmdNext_Click()
{
    if (!cmdNext->isEnabled())
        return;
    const int r = Grid->Row();
    // Nothing moves without a current row or from the last row.
    if (r == 0 || r >= Grid->Rows())
        return;
    // The two rows change places in the grid only; the new order reaches the database with a save.
    // Selecting the new row afterwards lets repeated clicks carry the same teacher further.
    modGrid::DoiCotGrid(Grid, r, r + 1);
    Grid->setRow(r + 1);
    Grid->setFocus();
}

void frmDSGV::cmdPrev_Click()
{
    if (!cmdPrev->isEnabled())
        return;
    const int r = Grid->Row();
    // Covers both no current row and the first row.
    if (r <= 1)
        return;
    modGrid::DoiCotGrid(Grid, r, r - 1);
    Grid->setRow(r - 1);
    Grid->setFocus();
}

QVector<gridsave::Listed> frmDSGV::listedRows(const QVector<gridsave::Row> *written) const
{
    return ListedRows(ttMaGV, ttHolot, ttTen, [this](int r) { return (Grid->CellText(r, ttHolot) + QLatin1Char(' ') + Grid->CellText(r, ttTen)).trimmed(); }, written);
}

// Converts the order on first use and then empties the raw copy, so later calls return the same
// map with the changes made by saving and deleting. Converting again would undo those changes.
QHash<QString, QString> &frmDSGV::orderAsLoaded()
{
    if (!m_orderRead.isEmpty()) {
        m_order = gridsave::orderAsRead(m_orderRead);
        m_orderRead.clear();
    }
    return m_order;
}

// Describes the order that is written along with the rows. It returns nothing when no units are
// loaded or when the code or a name column is not shown, as listedRows needs these columns.
std::optional<gridsave::ShownOrder> frmDSGV::OrderOfRows()
{
    if (m_units.isEmpty() || ttMaGV == 0 || ttHolot == 0 || ttTen == 0)
        return std::nullopt;
    gridsave::ShownOrder order;
    order.table = [this](const QVector<gridsave::Row> &) {
        gridsave::Table t = teacherlist::OrderTable(db::codelist::parse(m_units), GetTenDonvi(gKeyDV));
        t.finish = nullptr; // the rows' save logs what it adds; the order button logs the order
        return t;
    };
    order.listed = [this](const QVector<gridsave::Row> &written) { return listedRows(&written); };
    // Points into this window, so the returned order must not outlive it.
    order.loaded = &orderAsLoaded();
    return order;
}

void frmDSGV::cmdSaveSX_Click()
{
    if (!cmdSaveSX->isEnabled() || Grid->Rows() == 0 || ttMaGV == 0)
        return;
    const QVector<gridsave::Listed> list = listedRows();
    QStringList codes;
    for (const gridsave::Listed &l : list)
        codes << l.code;
    // The order can only be written for teachers already stored, so an unsaved row stops the save
    // before anything is written.
    const QStringList missing = teacherlist::MissingCodes(codes);
    if (!missing.isEmpty()) {
        const int r = rowOf(missing.first());
        modMessage::MsgWarning(QStringLiteral("Bạn phải lưu trữ thông tin về giáo viên %1 %2 trước khi lưu thứ tự sắp xếp.")
                                   .arg(Grid->CellText(r, ttHolot), Grid->CellText(r, ttTen)));
        return;
    }
    // Only the teachers whose place changed, each compared with the order the list loaded.
    QVector<gridsave::Row> rows = gridsave::orderRows(list, orderAsLoaded());
    try {
        Busy busy(this);
        gridsave::save(teacherlist::OrderTable(db::codelist::parse(m_units), GetTenDonvi(gKeyDV)), rows);
    } catch (const db::DbError &e) {
        listwin::ShowSaveError(SavedRows, e);
        return;
    }
    // The saved places become the new basis for comparison, so pressing the button again writes
    // only later moves.
    for (const gridsave::Row &row : std::as_const(rows))
        m_order.insert(row.id(), row.values.value(0));
    if (!listwin::SayDisplaced(gridsave::displaced(rows), reload))
        ShowSuccess(QStringLiteral("Lưu xong"));
    Grid->setFocus();
}

void frmDSGV::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Danh sách giáo viên");
    tieude2 = QStringLiteral("Đơn vị ") + GetTenDonvi(gKeyDV);
}

// Key: the unit whose teachers are listed; without it the list opens empty.
CAD_REGISTER_FORM(frmDSGV, {}, [](const forms::Args &a) -> QWidget * {
    auto *w = new frmDSGV;
    const QString key = a.value(QStringLiteral("Key")).trimmed();
    if (!key.isEmpty()) {
        // Set before the load because the titles, the new codes and the order's log text take the
        // unit from this global.
        gKeyDV = key;
        w->SapxepDS(db::codelist::make({key}), QStringLiteral("TT"), true, false);
    }
    return w;
})
