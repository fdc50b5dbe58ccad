/*
 * Shows the students of the chosen home classes in an editable grid and writes additions, edits,
 * deletions and the row order back to the database. A load reads rows, codes and stored order
 * together; those copies (m_stored, m_lstMaSV, m_order, m_classOf) then decide which rows are new,
 * which codes are taken and what a save compares against, so whatever stores or deletes a student
 * has to update them too. The choice of classes comes from the globals gKeyLSH and gDSLop, which
 * must be set before SetupGrid and LoadDanhsach run. Adding, editing and saving need a single
 * class, while a wider node of the class tree can only be listed.
 */
#include "students/frmDS.h"
#include "shared/PersonShown.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/MainHost.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "shared/modHoso.h"
#include "shared/modMessage.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QToolButton>
#include <algorithm>

using studentlist::EditRow;
using studentlist::ListColumn;

namespace {

// The window's name in the activity log.
const QString kTag = QStringLiteral("DS sinh viên");
// Rows between two steps of the progress bar: each step lets events run.
constexpr int kProgressStep = 200;

// Holds the window most recently constructed. The QPointer turns null by itself when that window
// is destroyed, so instance() gives nullptr then and no dangling pointer.
QPointer<frmDS> &theList()
{
    static QPointer<frmDS> w;
    return w;
}

QString phaiChonLop()
{
    return QStringLiteral("Phải chọn lớp.");
}

} // namespace

frmDS::frmDS(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("frmDS"));
    setWindowTitle(QStringLiteral("Ds lớp SH"));
    popupMenu = QStringLiteral("mnuHS");
    pasteAddsRows = true;
    // The list drops unsaved edits on closing without asking; a tree click
    // that would list other classes asks first (AskSave).
    asksBeforeClosing = false;
    reload = [this] { LoadDanhsach(); };
    theList() = this;

    // Save() does not look at the button's state, so the lambda does; the handlers for deleting,
    // adding, moving and order saving test their own buttons.
    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu danh sách"), QStringLiteral("Lưu"), [this] {
        if (cmdSave->isEnabled())
            Save();
    });
    cmdDel = addButton(QStringLiteral("cmdDel"), QStringLiteral("Xóa danh sách"), QStringLiteral("Xóa"), [this] { cmdDel_Click(); });
    cmdPaste = addButton(QStringLiteral("cmdPaste"), QStringLiteral("Dán từ Clipboard"), QStringLiteral("Dán"),
                         [this] { cmdPaste_Click(); });
    cmdSaveSX = addButton(QStringLiteral("cmdSaveSX"), QStringLiteral("Lưu thứ tự danh sách"), QStringLiteral("Lưu thứ tự"),
                          [this] { cmdSaveSX_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách"), QStringLiteral("In"),
                         [this] { cmdListPrint_Click(); });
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
    cmdTKB = addButton(QStringLiteral("cmdTKB"), QStringLiteral("Thời khóa biểu sinh viên"), QStringLiteral("TKB"),
                       [] { mainhost::RunMenuCommand(QStringLiteral("mnuHS_TKBTuan")); });
    cmdMove = addButton(QStringLiteral("cmdMove"), QStringLiteral("Chuyển lớp"), QStringLiteral("Chuyển lớp"),
                        [] { mainhost::RunMenuCommand(QStringLiteral("mnuHS_Chuyenlop")); });
    cmdDangky = addButton(QStringLiteral("cmdDangky"), QStringLiteral("Đăng ký học phần"), QStringLiteral("Đăng ký"),
                          [] { mainhost::RunMenuCommand(QStringLiteral("mnuHS_Dangky")); });
    barLayout->addStretch();
    chkDichuyen->setChecked(false);
    // The box starts unchecked, so setChecked(false) emits no toggled signal and the grid has to
    // be told its direction directly.
    Grid->setMoveDirection(0);

    connectGrid();
    // Remembers the current student's code in gMaSVChon, from which loadRows finds the row again
    // after a reload. Row 0 and a grid without a code column leave the last choice alone.
    connect(Grid, &bmSheet::RowChange, this, [this](int row) {
        if (row > 0 && ttMaSV > 0)
            gMaSVChon = Grid->CellText(row, ttMaSV);
    });
    // Finishing the last editable cell of the last row starts a new student. Five fixed columns
    // follow the set's columns: with 10 set columns the grid has 16, and column 11 is the last
    // editable one, as 11 + 5 = 16.
    connect(Grid, &bmSheet::CellEdited, this, [this](int row, int col) {
        if (col + 5 == Grid->Cols() && row == Grid->Rows() && row > 0)
            ThemHoso();
    });

    // The lookups of the student columns: SetupGrid reads those its columns
    // name, each with its list.
    studentlist::LoadDSTruongSV();
    // Has to come before the first SetupGrid, which asks m_lookups for the lists its columns name.
    // The combo slots start null, one place per lookup entry.
    m_lookups.reset(gDSTruongSV.mid(0, gSoTruongSV));
    cboFKs.fill(nullptr, m_lookups.size());
    // The rights are read once the window is shown or a load ends, whichever
    // comes first; until then it offers no action that needs one.
    applyRights(false, false, false, false, false);
}

frmDS::~frmDS()
{
    gDSTruongSV.clear();
    gSoTruongSV = 0;
}

frmDS *frmDS::instance()
{
    return theList();
}

const studentlist::LookupItems &frmDS::lookupItems(int entry) const
{
    return m_lookups.at(entry);
}

// One class is chosen only when the key has the full 8 characters of a class code; a shorter key
// is a wider node of the tree and may cover many classes. Callers that merely probe pass warn =
// false, so no message appears.
bool frmDS::classChosen(bool warn) const
{
    if (gKeyLSH.size() == 8)
        return true;
    if (warn)
        modMessage::MsgWarning(phaiChonLop());
    return false;
}

// Builds the grid in a fixed order: the column set for the level (the key's first character), the
// lookup lists it names, the columns, and last the positions and the save binding, which can be
// looked up only once the columns exist.
void frmDS::SetupGrid()
{
    m_level = gKeyLSH.left(1);
    m_columns = studentlist::ColumnSet(m_level);
    // The lists the columns name are read now; a lookup column's combo is
    // made from its list when a cell of it is first edited.
    m_lookups.need(m_columns);
    {
        // The hold ends with this block, before the visibility rule and the column lookups below.
        const bmSheet::Held held(Grid);
        Grid->ClearRows(true);
        // Grid column 1 is the row number, set column i stands at i + 2, and the five fixed
        // columns come last. The arithmetic with Cols() - 4 and Cols() - 5 elsewhere relies on
        // this layout, so a trailing column added here means changing all of it.
        Grid->AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
        listwin::AddSetColumns(Grid, m_columns, this, m_lookups, cboFKs);
        Grid->AddColumn(QString(), QStringLiteral("Lớp"), bmSheet::AlignLeft, 100, true, bmSheet::KindFixedText);
        Grid->AddColumn(QString(), QStringLiteral("Tình trạng"), bmSheet::AlignLeft, 100, true, bmSheet::KindFixedText);
        Grid->AddColumn(QString(), QStringLiteral("Quyết định"), bmSheet::AlignLeft, 120, true, bmSheet::KindFixedText);
        Grid->AddColumn(QString(), QStringLiteral("Ngày bắt đầu"), bmSheet::AlignCenter, 100, true, bmSheet::KindFixedDate);
        Grid->AddColumn(QString(), QStringLiteral("Ngày kết thúc"), bmSheet::AlignCenter, 100, true, bmSheet::KindFixedDate);
    }
    HienCotCodinh(true);
    ttMaSV = Grid->ColIndex(QStringLiteral("MaSV"));
    ttHolot = Grid->ColIndex(QStringLiteral("Holot"));
    ttTen = Grid->ColIndex(QStringLiteral("Ten"));
    ttMaso = Grid->ColIndex(QStringLiteral("Maso"));
    // MaSV is left out of the saved fields because it is bound as the row's key.
    QVector<gridsave::GridRows::Field> fields;
    for (const QString &key : listcols::SavedKeys(m_columns, {QStringLiteral("MaSV")}))
        fields.append({key, Grid->ColIndex(key)});
    SavedRows.bind(Grid, {ttMaSV}, fields, [this](int row) { return studentlist::RowName(Grid, row); });
}

// Hides the five trailing columns while rows are edited, or applies the display rule to them. The
// class column and the other four follow separate conditions.
void frmDS::HienCotCodinh(bool showing)
{
    const int cols = Grid->Cols();
    // The row number and the trailing five make six columns, so a smaller count means the grid is
    // not built yet.
    if (cols < 6)
        return;
    if (!showing) {
        for (int c = cols - 4; c <= cols; ++c)
            Grid->setColVisible(c, false);
        return;
    }
    // With quotes and commas removed, a list of one class leaves exactly 8 characters and the
    // class column is hidden, since each row would repeat it. Two classes leave 16, and the column
    // shows.
    QString classes = gDSLop;
    classes.remove(QLatin1Char('\'')).remove(QLatin1Char(','));
    Grid->setColVisible(cols - 4, classes.size() != 8);
    // The padding makes a short or empty setting safe to cut to four flags: "1" becomes "10000"
    // and then "1000". The first flag is not used here; a "1" in any of the other three shows all
    // four columns of status, decision and dates.
    const QString flags = (modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("HienthiDS"), QStringLiteral("1000"))
                           + QStringLiteral("0000"))
                              .left(4);
    const bool others = flags.mid(1).contains(QLatin1Char('1'));
    for (int c = cols - 3; c <= cols; ++c)
        Grid->setColVisible(c, others);
}

// A load that fails (the connection lost, the table changed under it) is
// said in the window, which stays usable.
void frmDS::LoadDanhsach()
{
    // A column dropped elsewhere while the list loads is simply not shown.
    listwin::LoadWithColumns([this] { loadRows(); });
}

// Throws db::DbError, which LoadDanhsach handles through LoadWithColumns. The code sets are
// emptied before the read, so after a failure they do not describe rows that are no longer in the
// grid.
void frmDS::loadRows()
{
    // The columns are the database's at each load: one added or dropped on
    // another workstation since the last load shows or goes.
    if (Grid->Cols() == 0 || m_level != gKeyLSH.left(1) || studentlist::ColumnSet(gKeyLSH.left(1)) != m_columns)
        SetupGrid();
    Busy busy(this);
    Grid->ClearRows();
    m_lstMaSV.clear();
    m_stored.clear();
    Grid->setEditable(false);
    DropFilters();

    // The stored order comes with the rows, in the same read: the order's
    // save compares against what the grid shows.
    m_orderClasses = db::codelist::parse(gDSLop);
    const studentlist::ListData data = studentlist::ReadList(m_columns, m_lookups.all(), m_orderClasses,
                                                             studentlist::ShownStatuses());
    m_order = data.order;
    m_classOf.clear();
    m_identityOf.clear();
    for (const studentlist::ListRow &row : data.rows) {
        // Keyed in upper case, as ShownRow looks it up, so the case of a code does not matter.
        m_classOf.insert(row.maSV.toUpper(), row.maL);
        persons::add(m_identityOf, row.identity);
    }
    // Takes the codes of the students hidden by the status filter as well as those shown;
    // otherwise TaoMaSV could propose a code that a hidden student already has. addCode needs this
    // list sorted.
    m_lstMaSV = data.allCodes;
    for (const QString &c : data.allCodes)
        m_stored.insert(c.toLower());
    int chosen = 0;
    const int n = int(data.rows.size());
    if (n > 0) {
        Grid->setRedraw(false);
        modFillbar::Progress progress(n, QStringLiteral(" Đang nạp danh sách . . ."));
        Grid->setRows(n);
        const int cols = Grid->Cols();
        for (int r = 0; r < n; ++r) {
            const studentlist::ListRow &row = data.rows.at(r);
            const int g = r + 1;
            Grid->SetCell(g, 1, QString::number(g));
            // Empty texts are skipped because the new rows start blank. A lookup cell shows the
            // name and carries its code as cell data, and editRow later collects both for the
            // save.
            for (int i = 0; i < m_columns.size(); ++i) {
                const QString &text = row.texts.at(i);
                if (text.isEmpty())
                    continue;
                if (m_columns.at(i).lookup > 0)
                    Grid->SetCell(g, i + 2, text, row.datas.at(i));
                else
                    Grid->SetCell(g, i + 2, text);
            }
            Grid->SetCell(g, cols - 4, row.tenlop);
            Grid->SetCell(g, cols - 3, studentlist::TenTinhtrang(row.tinhtrang));
            Grid->SetCell(g, cols - 2, row.quyetdinh);
            Grid->SetCell(g, cols - 1, row.batdau);
            Grid->SetCell(g, cols, row.ketthuc);
            if (!gMaSVChon.isEmpty() && row.maSV == gMaSVChon)
                chosen = g;
            if (g % kProgressStep == 0)
                progress.step(kProgressStep);
        }
        Grid->setRedraw(true);
    }
    // Goes back to the student who was current before the load, if still listed. Column 1 is only
    // the row number, so the cursor is put in column 2 at least.
    if (chosen > 0)
        Grid->setCurrentCell(chosen, std::max(2, Grid->Col()));
    HienCotCodinh(true);
    // Has to follow the last SetCell of the load: what the cells hold at this point is the loaded
    // state from which changed rows are told.
    Grid->MarkLoaded();
    SavedRows.setPersons(data.persons);
    KeepOrder(ttMaSV);
}

void frmDS::SetRight()
{
    const modDeclares::Rights rights({QStringLiteral("QL_HS_SV_ADD"), QStringLiteral("QL_HS_SV_EDT"), QStringLiteral("QL_HS_SV_DEL"),
                                      QStringLiteral("QL_DKHP"), QStringLiteral("QL_HS_SV_MOVE")});
    applyRights(rights.has(QStringLiteral("QL_HS_SV_ADD")), rights.has(QStringLiteral("QL_HS_SV_EDT")),
                rights.has(QStringLiteral("QL_HS_SV_DEL")), rights.has(QStringLiteral("QL_DKHP")),
                rights.has(QStringLiteral("QL_HS_SV_MOVE")));
    m_rightsRead = true;
}

// Besides their look, the enabled states serve as the rights test of the handlers and of
// OrderMoved. Saving, pasting and ordering need either the add or the edit right, so an account
// that may only add can still save its new rows.
void frmDS::applyRights(bool add, bool edit, bool del, bool dangky, bool move)
{
    cmdDel->setEnabled(del);
    cmdEdit->setEnabled(edit);
    cmdThem->setEnabled(add);
    for (QToolButton *b : {cmdSave, cmdSaveSX, cmdNext, cmdPrev, cmdPaste})
        b->setEnabled(add || edit);
    cmdDangky->setEnabled(dangky);
    cmdMove->setEnabled(move);
}

// Reads the rights at the first showing only, unless SetRight has already run; later showings keep
// the buttons as they are.
void frmDS::showEvent(QShowEvent *event)
{
    if (!m_rightsRead)
        SetRight();
    ListWindow::showEvent(event);
}

// Gives an empty map for a row outside the grid or a grid without a code column. A row never saved
// has no entry in m_classOf, so its map lacks "owner".
QVariantMap frmDS::ShownRow(int row) const
{
    if (row < 1 || row > Grid->Rows() || ttMaSV == 0)
        return {};
    const QString code = Grid->CellText(row, ttMaSV).trimmed();
    QVariantMap shown{{QStringLiteral("code"), code}};
    // The student's identity as loaded, whatever columns the list shows; a
    // column it shows gives it as loaded or saved since.
    persons::Identity loaded = persons::find(m_identityOf, code);
    loaded.code = code;
    personshown::put(shown, personshown::shown(Grid, row, loaded));
    const auto owner = m_classOf.constFind(code.toUpper());
    if (owner != m_classOf.cend())
        shown.insert(QStringLiteral("owner"), *owner);
    return shown;
}

// Compares codes exactly, case included, unlike the checks against m_stored. Rows count from 1,
// which leaves 0 free to mean not found.
int frmDS::rowOf(const QString &maSV) const
{
    if (ttMaSV == 0)
        return 0;
    for (int r = 1; r <= Grid->Rows(); ++r)
        if (Grid->CellText(r, ttMaSV) == maSV)
            return r;
    return 0;
}

// Keeps m_lstMaSV sorted by inserting at the binary search position: a code ending in 03 goes
// between those ending in 02 and 05. Appending instead would break the next search.
void frmDS::addCode(const QString &maSV)
{
    const auto at = std::lower_bound(m_lstMaSV.begin(), m_lstMaSV.end(), maSV);
    m_lstMaSV.insert(at, maSV);
}

void frmDS::putCode(int row, const QString &maSV)
{
    Grid->SetCell(row, ttMaSV, maSV);
}

// Empty when no single class is chosen or when the class has no free code left. The code is only
// proposed, not reserved: the caller has to pass it to addCode before asking again, or the same
// one comes back.
QString frmDS::TaoMaSV()
{
    if (!classChosen(false))
        return {};
    return studentlist::NextStudentCode(gKeyLSH, m_lstMaSV);
}

// Gathers the numbers in the grid afresh at each call, unsaved ones included, so a number just put
// in a cell is seen by the next call. The callback additionally tests each candidate with
// TrungMasoSV.
QString frmDS::TaoMaso()
{
    if (!classChosen(false) || ttMaso == 0)
        return {};
    const QString prefix = modGlobal::GetFieldValue(QStringLiteral("Lop"), QStringLiteral("MaL"), gKeyLSH, QStringLiteral("Ma_L"));
    QStringList numbers;
    for (int r = 1; r <= Grid->Rows(); ++r)
        numbers << Grid->CellText(r, ttMaso).trimmed();
    QString message;
    const QString maso = studentlist::NextStudentNumber(
        prefix, studentlist::SerialWidth(), numbers,
        [](const QString &candidate) { return modHoso::TrungMasoSV(candidate, QString(), true); }, &message);
    if (!message.isEmpty())
        modMessage::MsgCritical(message);
    return maso;
}

void frmDS::ThemHoso()
{
    if (!classChosen(true))
        return;
    // The code is made before the row, so a full class ends in a warning with the grid unchanged.
    const QString code = TaoMaSV();
    if (code.isEmpty()) {
        modMessage::MsgWarning(modHoso::MsgLopDu());
        return;
    }
    Grid->setEditable(true);
    HienCotCodinh(false);
    const int row = Grid->AddRow();
    Grid->SetCell(row, 1, QString::number(row));
    // The code goes both into the cell and into the list of taken codes; without the second step
    // the next new row would get the same one.
    putCode(row, code);
    addCode(code);
    if (ttMaso > 0 && studentlist::AutoNumbers())
        Grid->SetCell(row, ttMaso, TaoMaso());
    if (ttHolot > 0)
        Grid->setCurrentCell(row, ttHolot);
    Grid->setFocus();
}

void frmDS::cmdThem_Click()
{
    if (cmdThem->isEnabled())
        ThemHoso();
}

void frmDS::cmdEdit_Click()
{
    if (!classChosen(true))
        return;
    Grid->setEditable(true);
    Grid->setFocus();
    HienCotCodinh(false);
}

// An account without the edit right pastes with the grid left in its present mode.
void frmDS::BeforePaste()
{
    if (cmdEdit->isEnabled())
        cmdEdit_Click();
}

// Gives lookup cells the code that belongs to their text, since a save takes the code from the
// cell data. Names match without regard to case and the first match wins; a text that matches no
// name leaves the cell data as it was.
void frmDS::GanMaFK()
{
    // Stops before the five fixed columns: with 16 columns this is 11, whose set column is
    // m_columns index 9.
    const int last = Grid->Cols() - 5;
    for (int col = 2; col <= last; ++col) {
        const ListColumn &c = m_columns.at(col - 2);
        if (c.kind != bmSheet::KindLookup || c.lookup <= 0)
            continue;
        const studentlist::LookupItems &items = lookupItems(c.lookup);
        for (int r = 1; r <= Grid->Rows(); ++r) {
            const QString text = Grid->CellText(r, col);
            if (text.isEmpty())
                continue;
            for (int k = 0; k < items.names.size(); ++k)
                if (items.names.at(k).compare(text, Qt::CaseInsensitive) == 0) {
                    Grid->setCellData(r, col, items.codes.at(k));
                    break;
                }
        }
    }
}

// Completes pasted rows: lookup codes first, which need no chosen class, then row numbers and
// student codes, then student numbers. Values already present are kept.
void frmDS::AfterPaste()
{
    GanMaFK();
    if (ttMaSV == 0 || !classChosen(false))
        return;
    for (int r = 1; r <= Grid->Rows(); ++r) {
        if (Grid->CellText(r, 1).isEmpty())
            Grid->SetCell(r, 1, QString::number(r));
        if (!Grid->CellText(r, ttMaSV).isEmpty())
            continue;
        const QString code = TaoMaSV();
        // When the class is full the loop ends, so the rows below stay without a code; the student
        // numbers are still filled in afterwards.
        if (code.isEmpty()) {
            modMessage::MsgWarning(modHoso::MsgLopDu());
            break;
        }
        putCode(r, code);
        addCode(code);
    }
    if (ttMaso > 0 && studentlist::AutoNumbers())
        for (int r = 1; r <= Grid->Rows(); ++r)
            if (Grid->CellText(r, ttMaso).trimmed().isEmpty())
                Grid->SetCell(r, ttMaso, TaoMaso());
}

// Collects a grid row for checking. Whether it is new depends on m_stored rather than on the grid,
// so a row saved since the load already counts as stored.
EditRow frmDS::editRow(int r) const
{
    EditRow e;
    e.maSV = Grid->CellText(r, ttMaSV);
    e.isNew = !m_stored.contains(e.maSV.toLower());
    e.tt = r;
    for (int i = 0; i < m_columns.size(); ++i) {
        e.texts << Grid->CellText(r, i + 2);
        e.datas << Grid->CellData(r, i + 2);
    }
    // The former student number is given only for a stored student whose row was loaded and whose
    // number column is among the saved ones; otherwise there is no loaded value to compare with.
    if (!e.isNew && ttMaso > 0 && Grid->RowLoaded(r) && Grid->ColSaved(ttMaso))
        e.loadedNumber = Grid->LoadedText(r, ttMaso);
    return e;
}

QVector<EditRow> frmDS::editRows() const
{
    QVector<EditRow> rows;
    rows.reserve(Grid->Rows());
    for (int r = 1; r <= Grid->Rows(); ++r)
        rows << editRow(r);
    return rows;
}

// Grid rows count from 1 and the checked rows from 0, so 1..30 is passed as 0..29. A failure in
// row 4, column 2 comes back as grid row 5, column 4; a negative column means the fault belongs to
// the row as a whole.
bool frmDS::KiemtraHoso(int first, int last)
{
    const QVector<EditRow> rows = editRows();
    const studentlist::CheckResult check = studentlist::CheckRows(m_columns, rows, first - 1, last - 1);
    if (check.row < 0)
        return true;
    modMessage::MsgWarning(check.message);
    const int row = check.row + 1;
    if (check.col >= 0)
        Grid->setCurrentCell(row, check.col + 2);
    else
        Grid->setRow(row);
    Grid->setFocus();
    return false;
}

// Writes without checking; a caller that wants the row checked runs KiemtraHoso(row, row) first.
void frmDS::LuuHoso(int row)
{
    if (row < 1 || row > Grid->Rows() || ttMaSV == 0)
        return;
    if (saveRows(row))
        SayDisplaced();
}

// With only = 0 the whole list is saved, otherwise that one grid row. The callback brings the
// window's copies in line with the code actually written, so a later edit or delete treats the
// student as stored.
bool frmDS::saveRows(int only)
{
    // A code another workstation took meanwhile was replaced while writing.
    return SaveCodedRows(studentlist::SaveTable(m_columns, m_lookups.all(), kTag), only, ttMaSV, [this](const QString &proposed, const QString &code) {
        // The proposed code was entered as taken when the row was made; it is released and the one
        // written takes its place.
        if (code != proposed) {
            m_lstMaSV.removeOne(proposed);
            addCode(code);
        }
        m_stored.insert(code.toLower());
        // The first 8 characters of a student code are the class code, so the owner needs no
        // query.
        m_classOf.insert(code.toUpper(), code.left(8));
        // A student the list did not load is in the order as stored now.
        const QString id = gridsave::idOf({code});
        if (!m_order.contains(id))
            m_order.insert(id, gridsave::readOrder(studentlist::OrderTable({}, {}, {}), {code}).value(id));
    });
}

// An empty or hidden grid counts as success, as there is nothing to write. The whole list is
// checked before anything is written, and a failed check or save leaves edit mode on so that the
// entries can be corrected.
bool frmDS::Save()
{
    if (!classChosen(true))
        return false;
    if (Grid->Rows() == 0 || Grid->isHidden() || ttMaSV == 0)
        return true;
    if (!KiemtraHoso(1, Grid->Rows()))
        return false;
    if (!saveRows(0))
        return false;
    // The list leaves edit mode and its trailing columns follow their rule again.
    Grid->setEditable(false);
    HienCotCodinh(true);
    Grid->setFocus();
    // The success message appears only when SayDisplaced had nothing to report.
    if (!SayDisplaced())
        ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

// The database is touched only for a row that was loaded and is stored. For a row never saved it
// is enough to forget the code, which then no longer counts as taken.
bool frmDS::XoaSV(const QString &maSV)
{
    const int r = rowOf(maSV);
    if (r > 0 && Grid->RowLoaded(r) && m_stored.contains(maSV.toLower())) {
        const gridsave::Table table = studentlist::DeleteTable(m_columns, m_lookups.all(), kTag);
        try {
            // The row as loaded is handed over, not as edited on screen, so the delete can compare
            // it with what is stored now. A refusal returns before the copies below change.
            gridsave::erase(table, {SavedRows.loadedRow(r, table.fields)});
        } catch (const db::DbError &e) {
            listwin::ShowSaveError(SavedRows, e);
            return false;
        }
    }
    m_stored.remove(maSV.toLower());
    m_lstMaSV.removeOne(maSV);
    m_order.remove(gridsave::idOf({maSV}));
    return true;
}

void frmDS::cmdDel_Click()
{
    if (!cmdDel->isEnabled() || !classChosen(true) || ttMaSV == 0)
        return;
    // The rows shown only: a filter's hidden students are never touched.
    if (!listwin::DeleteShown(SavedRows, studentlist::DeleteTable(m_columns, m_lookups.all(), kTag),
                              QStringLiteral("Bạn muốn xóa %1 sinh viên đang hiển thị trong danh sách?")))
        return;
    // The deleted students' rows and the shown rows never saved leave the grid.
    for (int r = Grid->Rows(); r >= 1; --r) {
        if (!Grid->RowSelected(r))
            continue;
        const QString maSV = Grid->CellText(r, ttMaSV);
        m_stored.remove(maSV.toLower());
        m_lstMaSV.removeOne(maSV);
        m_order.remove(gridsave::idOf({maSV}));
        Grid->RemoveRow(r);
    }
    // Closes the gaps in the row numbers: 1, 3, 4 becomes 1, 2, 3.
    for (int r = 1; r <= Grid->Rows(); ++r)
        Grid->SetCell(r, 1, QString::number(r));
    ShowSuccess(QStringLiteral("Xóa xong"));
}

// Swaps the current row with the one below and keeps the same student current, so repeated clicks
// carry the student on down. Nothing is written until the order is saved.
void frmDS::cmdNext_Click()
{
    if (!cmdNext->isEnabled())
        return;
    const int r = Grid->Row();
    if (r == 0 || r >= Grid->Rows())
        return;
    modGrid::DoiCotGrid(Grid, r, r + 1);
    Grid->setRow(r + 1);
    Grid->setFocus();
}

void frmDS::cmdPrev_Click()
{
    if (!cmdPrev->isEnabled())
        return;
    const int r = Grid->Row();
    // Covers both no current row (0) and the first row, which has nowhere to go.
    if (r <= 1)
        return;
    modGrid::DoiCotGrid(Grid, r, r - 1);
    Grid->setRow(r - 1);
    Grid->setFocus();
}

// Without the right to save an order, or with several classes listed, a moved row is not reported
// as unsaved, since SaveOrder would refuse it.
bool frmDS::OrderMoved() const
{
    return cmdSaveSX->isEnabled() && classChosen(false) && ListWindow::OrderMoved();
}

QVector<gridsave::Listed> frmDS::listedRows(const QVector<gridsave::Row> *written) const
{
    return ListedRows(ttMaSV, ttHolot, ttTen, [this](int r) { return studentlist::RowName(Grid, r); }, written);
}

// Without a single class or the code and name columns there is no order to give, and nullopt says
// so.
std::optional<gridsave::ShownOrder> frmDS::OrderOfRows()
{
    if (!classChosen(false) || ttMaSV == 0 || ttHolot == 0 || ttTen == 0)
        return std::nullopt;
    gridsave::ShownOrder order;
    order.table = [this](const QVector<gridsave::Row> &) {
        gridsave::Table t = studentlist::OrderTable(m_orderClasses, kTag, GetTenlop(gKeyLSH));
        t.finish = nullptr; // the rows' save logs what it adds; the order button logs the order
        return t;
    };
    // The rows are listed when this is called, not now, so that the rows just written can be taken
    // into account.
    order.listed = [this](const QVector<gridsave::Row> &written) { return listedRows(&written); };
    // A pointer to the member, not a copy, and the lambdas capture this: the result must not
    // outlive the window.
    order.loaded = &m_order;
    return order;
}

bool frmDS::SaveOrder()
{
    if (!cmdSaveSX->isEnabled() || !classChosen(true) || Grid->Rows() == 0 || ttMaSV == 0)
        return false;
    // Stored students only can be ordered. If a listed code has no stored row, the first such
    // student is named and nothing is written.
    const QVector<gridsave::Listed> list = listedRows();
    QStringList codes;
    for (const gridsave::Listed &l : list)
        codes << l.code;
    const QStringList missing = studentlist::MissingCodes(codes);
    if (!missing.isEmpty()) {
        const int r = rowOf(missing.first());
        modMessage::MsgWarning(QStringLiteral("Bạn phải lưu trữ thông tin về sinh viên %1 %2 trước khi lưu thứ tự sắp xếp.")
                                   .arg(Grid->CellText(r, ttHolot), Grid->CellText(r, ttTen)));
        return false;
    }
    // Students the list does not show keep their places.
    gridsave::Table order = studentlist::OrderTable(m_orderClasses, kTag, GetTenlop(gKeyLSH));
    // m_order is the order as read with the rows, which lets the save compare it with what is
    // stored now.
    if (!SaveListedOrder(order, list, m_order))
        return false;
    if (!SayDisplaced())
        ShowSuccess(QStringLiteral("Lưu xong"));
    Grid->setFocus();
    return true;
}

void frmDS::cmdListPrint_Click()
{
    if (!classChosen(false))
        return;
    // The class-list print dialog of the lists subsystem, else the generic print.
    if (forms::isRegistered(QStringLiteral("frmOptDSLop"))) {
        QWidget *w = forms::create(QStringLiteral("frmOptDSLop"));
        // A registered dialog is run modally; any other kind of widget is simply shown.
        if (auto *dlg = qobject_cast<QDialog *>(w))
            dlg->exec();
        else
            w->show();
        return;
    }
    listwin::PrintGrid(this, Grid, QStringLiteral("Danh sách sinh viên"), GetTenlop(gKeyLSH));
}

namespace {

// The classes under a node of the class tree: a level, a course year, a
// course year with a major, or one class.
QString classesUnder(const QString &key)
{
    QStringList codes;
    gConnection.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE %1 ORDER BY MaL").arg(db::dialect::likeLiteral(QStringLiteral("MaL"))),
                        {db::dialect::likePrefix(key)},
                        [&codes](const QSqlQuery &q) { codes << q.value(0).toString(); });
    return db::codelist::make(codes);
}

} // namespace

// Key: the node of the class tree whose students are listed (a class code
// for one class); without it the list opens empty.
CAD_REGISTER_FORM(frmDS, {}, [](const forms::Args &a) -> QWidget * {
    auto *w = new frmDS;
    const QString key = a.value(QStringLiteral("Key")).trimmed();
    if (!key.isEmpty()) {
        // Both globals must be set first: SetupGrid takes the level from gKeyLSH, and LoadDanhsach
        // reads the classes in gDSLop.
        gKeyLSH = key;
        gDSLop = classesUnder(key);
        w->SetupGrid();
        w->LoadDanhsach();
    }
    return w;
})
