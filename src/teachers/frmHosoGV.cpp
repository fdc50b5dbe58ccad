/*
 * Shows, edits, saves and deletes one teacher's record: boxes, photo and two sheets for family and
 * work rows. The class fills in the teacher's part of RecordForm through overrides and leaves the
 * database work on the record to LoadRecord, SaveRecord and DeleteRecord. A load goes from
 * LoadRecord into the boxes and sheets with the loading flag up, so that filling them does not
 * count as an edit. A save goes back through recordData, CheckRecord and SaveRecord. DaSua marks
 * unsaved changes, while gMaGVChon and gKeyDV choose what a new window opens on. The teacher
 * list's grid is brought into line after a save or a delete if that list exists.
 */
#include "teachers/frmHosoGV.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListColumns.h"
#include "shared/ListFillers.h"
#include "shared/ListWindow.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modHoso.h"
#include "shared/modMessage.h"
#include "teachers/LoginClash.h"
#include "teachers/TeacherList.h"
#include "teachers/frmDSGV.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QTabWidget>

using namespace teacherrecord;

namespace {

// One sheet column; the caption is UTF-8 and must go through QString::fromUtf8, as SetupGrid does.
struct TeacherGridColumn {
    const char *caption;
    int width;
    int align;
    int kind;
};

// Columns after "Stt", in grid order.
const QVector<TeacherGridColumn> &teacherGridColumns(Grid g)
{
    constexpr int L = bmSheet::AlignLeft;
    constexpr int C = bmSheet::AlignCenter;
    // The relation must stay the first entry: it lands in sheet column 2, where fillGrid stores
    // its code and gridRows reads it back.
    static const QVector<TeacherGridColumn> family{
        {"Quan hệ", 80, C, bmSheet::KindLookup},  {"Họ và tên", 130, L, bmSheet::KindText},
        {"Năm sinh", 75, C, bmSheet::KindNumber}, {"Nghề nghiệp", 90, C, bmSheet::KindText},
        {"Hộ khẩu", 120, C, bmSheet::KindText},   {"Ghi chú", 100, C, bmSheet::KindText}};
    static const QVector<TeacherGridColumn> work{
        {"Từ năm", 60, C, bmSheet::KindNumber}, {"Đến năm", 70, C, bmSheet::KindNumber}, {"Làm gì", 160, L, bmSheet::KindText},
        {"Nơi đâu", 150, L, bmSheet::KindText}, {"Chức vụ", 150, L, bmSheet::KindText}};
    return g == Family ? family : work;
}

// The number of rows an empty sheet offers, not a limit; fillGrid adds rows when a teacher has
// more.
constexpr int kRecordGridRows = 10;

RecordForm::Kind teacherKind()
{
    RecordForm::Kind k;
    k.codeColumn = QStringLiteral("MaGV");
    k.addRight = QStringLiteral("QL_HS_GV_ADD");
    k.editRight = QStringLiteral("QL_HS_GV_EDT");
    k.deleteRight = QStringLiteral("QL_HS_GV_DEL");
    k.titlePrefix = QStringLiteral("Gv ");
    k.saveQuestion = listwin::TestSaveQuestion();
    k.deleteQuestion = QStringLiteral("Bạn muốn xóa hồ sơ giáo viên hiện tại không?");
    k.noun = QStringLiteral("Hồ sơ giáo viên");
    // Named as the form shows a teacher: "Mã giáo viên" and name.
    k.numberColumn = QStringLiteral("Maso");
    k.noGroup = QStringLiteral("Chưa chọn đơn vị.");
    k.photoIsChange = true;
    k.deleteNotice = true;
    return k;
}

} // namespace

// The boxes and sheets must exist before a group is opened, because loadRecord writes straight
// into them. A unit key counts only when it has exactly three characters; with any other length
// the window opens without a unit.
frmHosoGV::frmHosoGV(QWidget *parent) : RecordForm(QStringLiteral("frmHosoGV"), teacherKind(), parent)
{
    buildFields();
    buildGrids();
    openGroup(gKeyDV.size() == 3 ? gKeyDV : QString(), gMaGVChon);
}

frmHosoGV::~frmHosoGV() = default;

void frmHosoGV::buildFields()
{
    QGridLayout *grid = fieldGrid();
    grid->addWidget(photoFrame(), 0, 0, 6, 1, Qt::AlignTop | Qt::AlignHCenter);
    // Every edit counts as a change of the record.
    const auto box = [&](const char *column) {
        // The name passed must be a column listed in BoundFields(), whose entry supplies the
        // control name; the same holds for combo and LookupBoxes(). A new row in the form
        // therefore needs its entry there first.
        const QString c = QLatin1String(column);
        const auto it = std::find_if(BoundFields().cbegin(), BoundFields().cend(), [&](const BoundField &b) { return b.column == c; });
        return addBox(c, true, it->control);
    };
    const auto combo = [&](const char *column) {
        const QString c = QLatin1String(column);
        const auto it = std::find_if(LookupBoxes().cbegin(), LookupBoxes().cend(), [&](const LookupBox &b) { return b.column == c; });
        return addCombo({it->control, it->column, it->table, it->nameColumn});
    };
    const auto row = [&](const char *l1, QWidget *f1, const char *l2 = nullptr, QWidget *f2 = nullptr) {
        addRow(1, l1, f1, l2, f2);
    };
    row("Mã giáo viên :", box("Maso"), "ID :", box("MaGV"));
    QWidget *gender = genderOptions();
    row("Họ và tên :", txtHoten, "", gender);
    row("Tên viết tắt :", box("Viettat"), "Chức vụ :", combo("MaCV"));
    row("Ngày sinh :", box("Ngaysinh"), "Nơi sinh :", box("Noisinh"));
    row("Nguyên quán :", box("Nguyenquan"));
    row("Hộ khẩu :", box("Hokhau"));
    row("Học hàm :", combo("MaHH"), "Học vị :", combo("MaHV"));
    row("Dân tộc :", combo("MaDT"), "Tôn giáo :", combo("MaTG"));
    row("Diện chính sách :", combo("MaDCS"), "T.phần gia đình :", combo("MaTPGD"));
    row("Ngày vào Đoàn :", box("DoanTN"), "Ngày vào Đảng :", box("DangCS"));
    row("Ngày chính thức :", box("DangCSCT"), "Số CMND :", box("SoCMND"));
    row("Ngày cấp :", box("NgaycapCMND"), "Nơi cấp :", box("NoicapCMND"));
    row("Cơ quan công tác :", box("Coquancongtac"), "Khen thưởng :", box("Khenthuong"));
    row("Địa chỉ liên lạc :", box("Diachi"));
    row("Điện thoại :", box("Dienthoai"), "Email :", box("Email"));
    row("Ghi chú :", box("Ghichu"));
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
}

// Turns the key of a stored sheet row into the caption of the tab it is on. A key starting with
// "QuanheGDGV#" gives the first tab's text, and a key with neither prefix gives an empty string.
// The tab numbers follow the order in which buildGrids adds the sheets.
QString frmHosoGV::partOf(const QString &key) const
{
    // A grid row: the tab of its grid.
    if (key.startsWith(QLatin1String("QuanheGDGV#")))
        return bmTab->tabText(0);
    if (key.startsWith(QLatin1String("QTCongtacGV#")))
        return bmTab->tabText(1);
    return {};
}

void frmHosoGV::buildGrids()
{
    // Comes first because bmTab is the parent of both sheets.
    addTabs()->setMinimumHeight(200);
    GridQHGD = new bmSheet(bmTab);
    GridQHGD->setObjectName(QStringLiteral("GridQHGD"));
    GridQTHT = new bmSheet(bmTab);
    GridQTHT->setObjectName(QStringLiteral("GridQTHT"));
    bmTab->addTab(GridQHGD, QStringLiteral("Quan hệ gia đình"));
    bmTab->addTab(GridQTHT, QStringLiteral("Quá trình học tập"));

    // One drop-down serves every relation cell: it stays hidden until BeforeEdit places it over
    // the cell being edited.
    cboQH = new bmTxCombo(this);
    cboQH->setObjectName(QStringLiteral("cboQH"));
    cboQH->setDisplayEllipsis(true);
    cboQH->hide();
    for (bmSheet *g : {GridQHGD, GridQTHT}) {
        g->setEditable(true);
        // Filling the sheets during a load also changes cells, so only changes outside a load mark
        // the record as edited.
        connect(g, &bmSheet::CellChanged, this, [this](int, int) {
            if (!loading())
                DaSua = true;
        });
        connect(g, &bmSheet::EditorClose, this, [g] { g->setFocus(); });
    }
    // Only the family sheet needs this handler, as the work sheet has no lookup column.
    connect(GridQHGD, &bmSheet::BeforeEdit, this, [this](int row, int col, bool *) {
        if (GridQHGD->ColDataType(col) == bmSheet::KindLookup)
            modGrid::ShowCellEditor(GridQHGD, row, col, cboQH, 1, 0, 0);
    });
    connect(GridQHGD, &bmSheet::GotFocus, this, [this] { cboQH->hide(); });
    // The chosen relation's code is what the save stores, whatever the cell shows.
    connect(cboQH, &bmTxCombo::Click, this, [this] {
        // An index below 0 means that nothing is chosen, and row or column 0 that the sheet has no
        // current cell; in both cases there is nothing to write.
        const int i = cboQH->ListIndex();
        if (i < 0 || GridQHGD->Row() == 0 || GridQHGD->Col() == 0)
            return;
        GridQHGD->setRedraw(false);
        // The name becomes the cell's text and the code its data, which gridRows later returns as
        // the row's key.
        GridQHGD->SetCell(GridQHGD->Row(), GridQHGD->Col(), cboQH->List(i), cboQH->ItemText(i));
        GridQHGD->setRedraw(true);
        DaSua = true;
        GridQHGD->EndEdit();
    });
}

// Rebuilds both sheets with their columns and ten blank numbered rows, then reads the relations
// again. loadRecord calls it before each fill, so rows of the teacher shown before do not stay
// behind.
void frmHosoGV::SetupGrid()
{
    for (Grid g : {Family, Work}) {
        bmSheet *s = g == Family ? GridQHGD : GridQTHT;
        s->ClearRows(true);
        // The row number takes column 1, so entry c of the column table, counted from 0, sits in
        // sheet column c + 2.
        s->AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
        for (const TeacherGridColumn &c : teacherGridColumns(g))
            s->AddColumn(QString(), QString::fromUtf8(c.caption), c.align, c.width, true, c.kind);
        s->setRows(kRecordGridRows);
        for (int r = 1; r <= kRecordGridRows; ++r)
            s->SetCell(r, 1, QString::number(r));
    }
    cboQH->Clear();
    // The relation's name is the text shown and its code travels as the item text, which the Click
    // handler reads with ItemText.
    gConnection.forEach(QStringLiteral("SELECT MaQH, Quanhe FROM Quanhe ORDER BY Quanhe"), {}, [this](const QSqlQuery &q) {
        cboQH->AddItem(db::Value(q.value(1)).toString(), -1, false, -1, q.value(0).toString());
    });
    cboQH->setListIndex(-1);
}

// Writes the stored rows from the top and leaves the rows below them untouched, so it relies on
// SetupGrid having emptied the sheet. With 12 stored rows the sheet grows from 10 to 12; with 3,
// rows 4 to 10 stay blank for new entries.
void frmHosoGV::fillGrid(Grid g, const QVector<GridRow> &rows)
{
    bmSheet *s = g == Family ? GridQHGD : GridQTHT;
    s->setRedraw(false);
    // Every stored row gets a grid row, past the tenth too.
    if (rows.size() > s->Rows())
        s->setRows(int(rows.size()));
    // Numbers all rows again, since rows just added have no number yet.
    for (int r = 1; r <= s->Rows(); ++r)
        s->SetCell(r, 1, QString::number(r));
    for (int i = 0; i < rows.size(); ++i) {
        const GridRow &row = rows.at(i);
        // Text 0 goes to column 2, text 1 to column 3 and so on; only the relation cell of the
        // family sheet carries a code.
        for (int c = 0; c < row.texts.size(); ++c)
            s->SetCell(i + 1, c + 2, row.texts.at(c), c == 0 && g == Family ? row.key : QString());
    }
    s->setRedraw(true);
}

// Returns every sheet row, blank ones included and without the row number, so that entry i is
// always sheet row i + 1.
QVector<GridRow> frmHosoGV::gridRows(Grid g) const
{
    const bmSheet *s = g == Family ? GridQHGD : GridQTHT;
    QVector<GridRow> rows;
    for (int r = 1; r <= s->Rows(); ++r) {
        GridRow row;
        for (int c = 2; c <= s->Cols(); ++c)
            row.texts << s->CellText(r, c);
        if (g == Family)
            row.key = s->CellData(r, 2);
        rows << row;
    }
    return rows;
}

QStringList frmHosoGV::loadNavigation(const QString &group)
{
    return NavigationList(group);
}

QString frmHosoGV::makeCode(const QString &group)
{
    return modHoso::TaoMaGVDonvi(group);
}

QString frmHosoGV::groupFullMessage() const
{
    return modHoso::MsgDonviDu();
}

bool frmHosoGV::autoNumbers() const
{
    return teacherlist::AutoNumbers();
}

QString frmHosoGV::makeNumber(QString *message)
{
    return MakeNumber(group(), message);
}

void frmHosoGV::doneNotice(const QString &text)
{
    ShowSuccess(text);
}

// Returns false when the teacher is not found, before any box or sheet is touched. The order
// matters: SetupGrid must precede fillGrid, and the title is taken from the name box once showRow
// has filled it. DaSua is cleared last, so the freshly loaded record counts as unchanged.
bool frmHosoGV::loadRecord(const QString &maGV)
{
    lblThutu->clear();
    const LoadedRecord r = LoadRecord(maGV);
    if (!r.found)
        return false;
    // The snapshot is taken from the record as read, not from the boxes.
    remember(maGV, SnapshotOf(r));
    setLoading(true);
    showRow(r.fields, r.photo, r.hasPhoto);
    showPosition();
    SetupGrid();
    fillGrid(Family, r.rows[Family]);
    fillGrid(Work, r.rows[Work]);
    SetTieude(txtHoten->text());
    setLoading(false);
    DaSua = false;
    // A login stored before staff names and logins were kept apart locks the
    // teacher out: said here, where it is changed.
    if (const QString clash = teacherlogin::Clashes({maGV}); !clash.isEmpty())
        modMessage::MsgWarning(clash, false);
    return true;
}

void frmHosoGV::clearRecord()
{
    // The base class clears first and DaSua is reset afterwards, so that emptying the boxes cannot
    // leave the record marked as edited.
    RecordForm::clearRecord();
    DaSua = false;
}

RecordData frmHosoGV::recordData() const
{
    RecordData d;
    d.maGV = MaGV;
    d.unit = group();
    d.bThem = bThem;
    // A disabled number box stands for automatic numbering; an enabled one means that the user's
    // own number is to be used.
    d.autoNumber = !txtMaso->isEnabled();
    d.hoten = txtHoten->text();
    d.texts = boxTexts();
    d.gioitinh = gioitinh();
    d.codes = boxCodes();
    d.anhHs = strAnhHs;
    d.rows[Family] = gridRows(Family);
    d.rows[Work] = gridRows(Work);
    d.loaded = loaded();
    return d;
}

// Sets ok only after SaveRecord has returned. A failed check shows its message and moves the focus
// to the column concerned, while a database error is shown and the window keeps its contents.
RecordForm::Saved frmHosoGV::saveRecord()
{
    Saved done;
    RecordData d = recordData();
    const CheckFailure check = CheckRecord(d);
    // CheckRecord may change the name and number in d, so both are put back into the boxes, even
    // when the check fails.
    txtHoten->setText(d.hoten);
    txtMaso->setText(d.texts.value(QStringLiteral("Maso")));
    if (check.failed()) {
        modMessage::MsgWarning(check.message);
        focusColumn(check.column);
        return done;
    }
    try {
        const SaveResult saved = SaveRecord(d);
        // The number shown afterwards is the one SaveRecord reports, which need not be the one
        // typed.
        txtMaso->setText(saved.maso);
        done.ok = true;
        done.code = saved.maGV;
        done.inserted = saved.inserted;
        done.stored = saved.stored;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text());
    }
    return done;
}

bool frmHosoGV::mayDelete(const QString &maGV)
{
    // The search for dependent data runs only for a code that exists in the database; a code
    // without a stored teacher passes at once.
    if (modHoso::TontaiMaGV(maGV) && teacherlist::TontaiDulieuGV(maGV)) {
        modMessage::MsgWarning(QStringLiteral("Không thể xóa vì tồn tại dữ liệu liên quan."));
        return false;
    }
    return true;
}

bool frmHosoGV::deleteStored(const QString &maGV, const recordsave::Snapshot &stored)
{
    try {
        DeleteRecord(maGV, stored);
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text());
        return false;
    }
    return true;
}

void frmHosoGV::listRowDeleted(const QString &maGV)
{
    // The list may not exist, and rowOf gives 0 for a teacher it does not show; either way nothing
    // is removed.
    if (frmDSGV *list = frmDSGV::instance())
        if (const int r = list->rowOf(maGV))
            list->Grid->RemoveRow(r);
}

// Reads the record from the database again, so the list shows what was stored and not what the
// boxes hold. Without a code column in the list it does nothing.
void frmHosoGV::listRowSaved(const QString &maGV)
{
    frmDSGV *list = frmDSGV::instance();
    if (!list || list->ttMaGV == 0)
        return;
    const LoadedRecord rec = LoadRecord(maGV);
    if (!rec.found)
        return;
    bmSheet *g = list->Grid;
    int r = list->rowOf(maGV);
    // A teacher not yet listed gets a row at the end. Its number and code are set here because the
    // loop below starts at column 2 and skips the code column.
    if (r == 0) {
        r = g->AddRow();
        g->SetCell(r, 1, QString::number(r));
        g->SetCell(r, list->ttMaGV, maGV);
    }
    const QVector<listcols::ListColumn> &cols = list->setColumns();
    // Grid column j shows entry j - 2 of the column set, as column 1 holds the row number: column
    // 5 shows entry 3. The loop ends with whichever of the two runs out first.
    for (int j = 2; j <= g->Cols() && j - 2 < cols.size(); ++j) {
        const listcols::ListColumn &c = cols.at(j - 2);
        if (j == list->ttMaGV)
            continue;
        const db::Value v(rec.field(c.key));
        // A null value clears the code along with the text, so no earlier lookup code stays in the
        // cell.
        if (v.isNull()) {
            g->SetCell(r, j, QString(), QString());
        } else if (c.lookup > 0) {
            // The code is looked up in lower case. An unknown code leaves the cell's text empty
            // but is still kept as its data.
            const listcols::LookupItems &items = list->lookupItems(c.lookup);
            const auto it = items.byCode.constFind(v.toString().toLower());
            g->SetCell(r, j, it != items.byCode.constEnd() ? items.names.at(*it) : QString(), v.toString());
        } else if (c.kind == bmSheet::KindCheck || c.kind == bmSheet::KindFixedCheck) {
            // Any number other than 0 counts as ticked, so -1 also becomes "1".
            g->SetCell(r, j, v.toDouble() != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (c.kind == bmSheet::KindDate || c.kind == bmSheet::KindFixedDate) {
            g->SetCell(r, j, listcols::DateValueText(v.variant()));
        } else {
            g->SetCell(r, j, v.toString());
        }
    }
}

// MaGV: the teacher shown (empty for a new record); Key: the unit. Without
// them the window opens on the teacher list's current row and unit.
CAD_REGISTER_FORM(frmHosoGV, {}, [](const forms::Args &a) -> QWidget * {
    // The arguments go into the globals before the window is made, because its constructor reads
    // them. An empty MaGV still counts as given and clears the earlier choice.
    if (a.contains(QStringLiteral("MaGV")))
        gMaGVChon = a.value(QStringLiteral("MaGV"));
    // Without a Key, a remembered unit of three characters is kept; otherwise the first three
    // characters of the teacher code are used, so "ABC0012" gives "ABC".
    if (a.contains(QStringLiteral("Key")))
        gKeyDV = a.value(QStringLiteral("Key"));
    else if (!gMaGVChon.isEmpty() && gKeyDV.size() != 3)
        gKeyDV = gMaGVChon.left(3);
    return new frmHosoGV;
})
