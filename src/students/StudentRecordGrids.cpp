// The six history grids of the student record forms: their columns and pick lists,
// cell editing, adding and deleting rows, the Excel copy and the read-only
// study history.
#include "students/StudentRecordForm.h"

#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/modGrid.h"
#include "shared/db/DbError.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace studentrecord;

namespace {

// The numbers go unchanged into AddColumn in SetupGrid; kind also decides, through openPickList,
// whether a cell of the column gets a pick list.
struct GridColumn {
    const char *caption;
    int width;
    int align;
    int kind;
};

constexpr int L = bmSheet::AlignLeft;
constexpr int C = bmSheet::AlignCenter;
constexpr int kText = bmSheet::KindText;
constexpr int kNumber = bmSheet::KindNumber;
constexpr int kDate = bmSheet::KindDate;
constexpr int kList = bmSheet::KindLookup;
constexpr int kFixed = bmSheet::KindFixedText;

// Columns after "Stt", in grid order; the key column "ID" follows in the five editable grids.
const QVector<GridColumn> &columnsOf(int tab)
{
    // The position in the list fixes the sheet column: "Stt" is column 1, so entry i (from 0)
    // becomes column i + 2 and "Quan hệ" is column 2. cmdXoa_Click reads the relation from that
    // column, and the rows of the other grids are addressed the same way, so a column moved here
    // must be moved there as well.
    static const QVector<GridColumn> qhgd{{"Quan hệ", 80, C, kList},     {"Họ và tên", 130, L, kText},
                                          {"Năm sinh", 75, C, kNumber},  {"Nghề nghiệp", 90, C, kText},
                                          {"Hộ khẩu", 120, C, kText},    {"Ghi chú", 100, C, kText}};
    static const QVector<GridColumn> qtht{{"Từ năm", 60, C, kNumber}, {"Đến năm", 70, C, kNumber}, {"Làm gì", 160, L, kText},
                                          {"Nơi đâu", 150, L, kText}, {"Chức vụ", 150, L, kText}};
    // The date has to stay first: connectGrid reformats column 2 of this grid as a date.
    static const QVector<GridColumn> tt{{"Ngày", 80, C, kDate},        {"Hình thức", 80, C, kList}, {"Địa chỉ", 120, L, kText},
                                        {"Điện thoại", 100, L, kText}, {"Chủ nhà", 100, L, kText},  {"Ghi chú", 100, L, kText}};
    static const QVector<GridColumn> htt{{"Thời gian", 150, C, kFixed}, {"Nội dung", 150, L, kFixed}, {"Ghi chú", 280, L, kFixed}};
    // Term first and kind second, in this table and the next, is what openPickList counts on when
    // it offers the term list for column 2 and the kind list for column 3.
    static const QVector<GridColumn> kt{{"Học kỳ", 100, L, kList},     {"Hình thức", 100, L, kList}, {"Lý do", 120, L, kText},
                                        {"Quyết định", 100, C, kText}, {"Ngày", 80, C, kDate},       {"Ghi chú", 80, L, kText}};
    static const QVector<GridColumn> kl{{"Học kỳ", 100, L, kList},     {"Hình thức", 100, L, kList}, {"Lý do", 120, L, kText},
                                        {"Quyết định", 100, C, kText}, {"Từ ngày", 80, C, kDate},    {"Đến ngày", 80, C, kDate}};
    switch (tab) {
    case 1:
        return qhgd;
    case 2:
        return qtht;
    case 3:
        return tt;
    case 4:
        return htt;
    case 5:
        return kt;
    default:
        return kl;
    }
}

// Needed after a row is removed, because adding a row numbers only the new one. With row 2 of 4
// gone the column reads 1, 3, 4 and becomes 1, 2, 3.
void numberRows(bmSheet *g)
{
    for (int r = 1; r <= g->Rows(); ++r)
        g->SetCell(r, 1, QString::number(r));
}

} // namespace

// Has to run before SetupGrid, which gives the sheets made here their columns and fills the lists
// made here.
void StudentRecordForm::buildGrids()
{
    addTabs();
    const char *captions[] = {"Qh gia đình", "Qt học tập", "Qt tạm trú", "Qt học tại trường", "Khen thưởng", "Kỷ luật"};
    // The three arrays run in parallel, and their order sets the tab number i + 1 that columnsOf,
    // gridOfTab and cmdXoa_Click use. Index 3, tab 4, is the study history, the one sheet that
    // cannot be edited.
    bmSheet **grids[] = {&GridQHGD, &GridQTHT, &GridTT, &GridHTT, &GridKT, &GridKL};
    const char *names[] = {"GridQHGD", "GridQTHT", "GridTT", "GridHTT", "GridKT", "GridKL"};
    for (int i = 0; i < 6; ++i) {
        auto *g = new bmSheet(bmTab);
        g->setObjectName(QLatin1String(names[i]));
        g->setEditable(i != 3);
        *grids[i] = g;
        bmTab->addTab(g, QString::fromUtf8(captions[i]));
        // Must come after the member pointer is set, because connectGrid compares the sheet with
        // GridTT to decide on the date handler.
        connectGrid(g);
    }
    // The row buttons at the top right of the tabs.
    auto *corner = new QWidget(bmTab);
    auto *row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](QToolButton *&b, const char *name, const char *tip, const char *text) {
        b = listwin::ToolButton(corner, QLatin1String(name), QString::fromUtf8(tip), QString::fromUtf8(text));
        row->addWidget(b);
    };
    button(cmdThem, "cmdThem", "Thêm hàng", "+");
    button(cmdXoa, "cmdXoa", "Xóa hàng", "−");
    button(cmdExcel, "cmdExcel", "Chuyển sang Excel", "Excel");
    bmTab->setCornerWidget(corner);
    connect(cmdThem, &QToolButton::clicked, this, &StudentRecordForm::cmdThem_Click);
    connect(cmdXoa, &QToolButton::clicked, this, &StudentRecordForm::cmdXoa_Click);
    connect(cmdExcel, &QToolButton::clicked, this, &StudentRecordForm::cmdExcel_Click);

    // The pick lists lie hidden over the grids.
    const auto list = [this](bmTxCombo *&c, const char *name) {
        c = new bmTxCombo(this);
        c->setObjectName(QLatin1String(name));
        c->setDisplayEllipsis(true);
        c->hide();
    };
    list(cboQH, "cboQH");
    list(cboHTTT, "cboHTTT");
    list(cboHockyKT, "cboHockyKT");
    list(cboHinhthucKT, "cboHinhthucKT");
    list(cboHockyKL, "cboHockyKL");
    list(cboHinhthucKL, "cboHinhthucKL");
    connect(cboQH, &bmTxCombo::Click, this, [this] { writePick(cboQH, GridQHGD); });
    connect(cboHTTT, &bmTxCombo::Click, this, [this] { writePick(cboHTTT, GridTT); });
    connect(cboHinhthucKT, &bmTxCombo::Click, this, [this] { writePick(cboHinhthucKT, GridKT); });
    connect(cboHockyKT, &bmTxCombo::Click, this, [this] { writeTerm(cboHockyKT, GridKT); });
    connect(cboHockyKL, &bmTxCombo::Click, this, [this] { writeTerm(cboHockyKL, GridKL); });
    // A discipline kind needs a term chosen in the term list first.
    connect(cboHinhthucKL, &bmTxCombo::Click, this, [this] {
        if (cboHockyKL->SelItemText().size() != 3) {
            modMessage::MsgWarning(QStringLiteral("Cần phải chọn học kỳ."));
            cboHockyKL->setListIndex(-1);
            return;
        }
        writePick(cboHinhthucKL, GridKL);
    });
}

// Ties one sheet to the form: a changed cell marks the record as changed, the start of an edit may
// bring up a pick list, and focus coming back to the sheet hides its lists again. Closing the
// editor returns the focus, which is how a list disappears after a choice.
void StudentRecordForm::connectGrid(bmSheet *g)
{
    connect(g, &bmSheet::CellChanged, this, [this](int, int) { DaSua = true; });
    connect(g, &bmSheet::BeforeEdit, this, [this, g](int row, int col, bool *) { openPickList(g, row, col); });
    connect(g, &bmSheet::EditorClose, this, [g] { g->setFocus(); });
    connect(g, &bmSheet::GotFocus, this, [this, g] { hidePickLists(g); });
    if (g == GridTT)
        connect(g, &bmSheet::CellEdited, this, [g](int row, int col) {
            // Column 2 is the date; the typed text is replaced by what DateText makes of it once
            // the edit is done.
            if (col == 2 && row >= 1)
                g->SetCell(row, 2, DateText(g->CellText(row, 2)));
        });
}

void StudentRecordForm::SetupGrid()
{
    const bmSheet *grids[] = {GridQHGD, GridQTHT, GridTT, GridHTT, GridKT, GridKL};
    for (int tab = 1; tab <= 6; ++tab) {
        bmSheet *g = const_cast<bmSheet *>(grids[tab - 1]);
        // Lives for one pass of the loop, so it spans the clearing and all the column additions of
        // a sheet.
        const bmSheet::Held held(g);
        // The columns are added anew on each call, so the old ones have to go with the rows;
        // LoadQTHoctap clears without the argument and keeps them.
        g->ClearRows(true);
        g->AddColumn(QString(), QStringLiteral("Stt"), C, 30, true, kFixed);
        for (const GridColumn &c : columnsOf(tab))
            g->AddColumn(QString(), QString::fromUtf8(c.caption), c.align, c.width, true, c.kind);
        // The key is the last column, so the other methods find it as Cols() whatever the grid's
        // width: 1 + 6 + 1 = 8 in the family grid, 7 in the study grid. The study history has no
        // key, since its rows are neither edited nor deleted here.
        if (tab != 4)
            g->AddColumn(QStringLiteral("ID"), QStringLiteral("ID"), L, 100, false, kFixed);
    }
    // Opening the window read the pick lists with its look-up boxes, and
    // reads the terms once; a later load reads them all again.
    if (!opening())
        modDeclares::LoadCombos(pickLists());
    if (!opening() || !m_termsRead) {
        // The terms depend on the level, the first character of the class code; without a class,
        // the first character of gKeyLSH stands in.
        const QString level = group().isEmpty() ? gKeyLSH.left(1) : group().left(1);
        modGlobal::LoadComboHocky(cboHockyKT, level, false, false);
        cboHockyKT->setListIndex(-1);
        cboHockyKL->Clear();
        // The discipline terms are copied from the award list instead of being read a second time.
        // The item text must be copied too, since it holds the code writeTerm stores.
        for (int i = 0; i < cboHockyKT->ListCount(); ++i)
            cboHockyKL->AddItem(cboHockyKT->List(i), -1, false, -1, cboHockyKT->ItemText(i));
        cboHockyKL->setListIndex(-1);
    }
    // True only while the window opens, so a second call in that opening skips the terms; any call
    // after it resets the flag, and the next opening reads them again.
    m_termsRead = opening();
}

// Only the four code lists are named; the two term lists depend on the class level and are filled
// in SetupGrid.
QVector<modDeclares::ComboFill> StudentRecordForm::pickLists()
{
    return {{cboQH, QStringLiteral("Quanhe"), QStringLiteral("Quanhe"), QStringLiteral("MaQH"), QStringLiteral("Quanhe")},
            {cboHTTT, QStringLiteral("HinhthucTT"), QStringLiteral("HinhthucTT"), QStringLiteral("MaHTTT"), QStringLiteral("HinhthucTT")},
            {cboHinhthucKT, QStringLiteral("HinhthucKT"), QStringLiteral("HinhthucKT"), QStringLiteral("MaHTKT"), QStringLiteral("TT")},
            {cboHinhthucKL, QStringLiteral("HinhthucKL"), QStringLiteral("HinhthucKL"), QStringLiteral("MaHTKL"), QStringLiteral("TT")}};
}

bmSheet *StudentRecordForm::gridOf(Sub s) const
{
    return gridOfTab(TabOf(s));
}

// Tabs count from 1, one more than the tab widget's index; a number outside 1 to 6 gives null. The
// cast only undoes the const of the local array.
bmSheet *StudentRecordForm::gridOfTab(int tab) const
{
    const bmSheet *grids[] = {GridQHGD, GridQTHT, GridTT, GridHTT, GridKT, GridKL};
    return tab >= 1 && tab <= 6 ? const_cast<bmSheet *>(grids[tab - 1]) : nullptr;
}

// Appends without clearing, so the grid must have been emptied first, as SetupGrid does, or the
// rows would show twice. Text i goes to column i + 2 and the key to the last column: six texts
// fill columns 2 to 7, the key column 8.
void StudentRecordForm::fillGrid(Sub s, const QVector<SubRow> &rows)
{
    bmSheet *g = gridOf(s);
    g->setRedraw(false);
    for (const SubRow &row : rows) {
        const int r = g->AddRow();
        g->SetCell(r, 1, QString::number(r));
        for (int i = 0; i < row.texts.size(); ++i)
            g->SetCell(r, i + 2, row.texts.at(i), row.datas.value(i));
        g->SetCell(r, g->Cols(), row.id);
    }
    g->setRedraw(true);
}

// The reverse of fillGrid: columns 2 up to the one before the key, without the row number. Rows
// come in grid order, which setGridIds relies on to match keys to rows.
QVector<SubRow> StudentRecordForm::gridRows(Sub s) const
{
    const bmSheet *g = gridOf(s);
    QVector<SubRow> rows;
    for (int r = 1; r <= g->Rows(); ++r) {
        SubRow row;
        for (int c = 2; c < g->Cols(); ++c) {
            row.texts << g->CellText(r, c);
            row.datas << g->CellData(r, c);
        }
        row.id = g->CellText(r, g->Cols());
        rows << row;
    }
    return rows;
}

// Key r - 1 belongs to row r, so the keys must be in the order gridRows gave the rows. A row left
// without its key would be taken by cmdXoa_Click for one that is not stored, and only its line in
// the grid would go.
void StudentRecordForm::setGridIds(Sub s, const QVector<QString> &ids)
{
    bmSheet *g = gridOf(s);
    for (int r = 1; r <= g->Rows() && r <= ids.size(); ++r)
        g->SetCell(r, g->Cols(), ids.at(r - 1));
}

void StudentRecordForm::openPickList(bmSheet *g, int row, int col)
{
    // Other columns are edited in the sheet itself. The family and residence grids have a single
    // list column, so the column needs no further test there.
    if (g->ColDataType(col) != bmSheet::KindLookup)
        return;
    bmTxCombo *list = nullptr;
    if (g == GridQHGD)
        list = cboQH;
    else if (g == GridTT)
        list = cboHTTT;
    else if (g == GridKT)
        list = col == 2 ? cboHockyKT : col == 3 ? cboHinhthucKT : nullptr;
    else if (g == GridKL)
        list = col == 2 ? cboHockyKL : col == 3 ? cboHinhthucKL : nullptr;
    if (list)
        modGrid::ShowCellEditor(g, row, col, list, 1, 0, 0);
}

// Shared by the four code lists: the cell shows the list's text and keeps the code as its data,
// which gridRows later reads back. Nothing is written without a chosen item or a current cell.
void StudentRecordForm::writePick(bmTxCombo *list, bmSheet *g)
{
    const int i = list->ListIndex();
    if (i < 0 || g->Row() == 0 || g->Col() == 0)
        return;
    g->setRedraw(false);
    g->SetCell(g->Row(), g->Col(), list->List(i), list->ItemText(i));
    g->setRedraw(true);
    // A choice in a list is a change of the record like typing.
    DaSua = true;
    g->EndEdit();
}

// Unlike writePick, the cell shows the name TenHocky gives for the code, not the list's own text;
// the code is still kept as the cell's data. A code of any length but 3, an empty one included,
// counts as no choice.
void StudentRecordForm::writeTerm(bmTxCombo *list, bmSheet *g)
{
    const QString code = list->SelItemText();
    if (code.size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Cần phải chọn học kỳ."));
        list->setListIndex(-1);
        list->setFocus();
        return;
    }
    if (g->Row() == 0 || g->Col() == 0)
        return;
    g->setRedraw(false);
    g->SetCell(g->Row(), g->Col(), modGlobal::TenHocky(code, true), code);
    g->setRedraw(true);
    DaSua = true;
    g->EndEdit();
}

// The study and study history grids have no pick lists, so nothing happens for them.
void StudentRecordForm::hidePickLists(bmSheet *g)
{
    if (g == GridQHGD)
        cboQH->hide();
    else if (g == GridTT)
        cboHTTT->hide();
    else if (g == GridKT) {
        cboHockyKT->hide();
        cboHinhthucKT->hide();
    } else if (g == GridKL) {
        cboHockyKL->hide();
        cboHinhthucKL->hide();
    }
}

// Replaces the rows but not the columns, so SetupGrid must have run before.
void StudentRecordForm::LoadQTHoctap(const QString &maSV)
{
    GridHTT->ClearRows();
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT Thoigian, Noidung, Ghichu FROM QTHoctap WHERE MaSV = ? ORDER BY Thoigian"), {maSV});
    GridHTT->setRedraw(false);
    for (int k = 0; k < rs.rowCount(); ++k) {
        const int r = GridHTT->AddRow();
        GridHTT->SetCell(r, 1, QString::number(r));
        // A row without a time keeps that cell blank; otherwise 5 March 2021, 14:07:09 shows as
        // "05/03/2021 - 14:07:09".
        const db::Value when = rs.at(k, 0);
        if (!when.isNull())
            GridHTT->SetCell(r, 2, when.toDateTime().toString(QStringLiteral("dd/MM/yyyy - HH:mm:ss")));
        GridHTT->SetCell(r, 3, rs.at(k, 1).toString());
        GridHTT->SetCell(r, 4, rs.at(k, 2).toString());
    }
    GridHTT->setRedraw(true);
}

// The new row exists in the grid only and gets no key here, which is how cmdXoa_Click tells it
// from a stored one. Making it the current row lets the next edit or pick land in it.
void StudentRecordForm::cmdThem_Click()
{
    const int tab = bmTab->currentIndex() + 1;
    if (tab == 4 || !cmdThem->isEnabled())
        return;
    bmSheet *g = gridOfTab(tab);
    const int r = g->AddRow();
    g->SetCell(r, 1, QString::number(r));
    g->setRow(r);
}

void StudentRecordForm::cmdXoa_Click()
{
    const int tab = bmTab->currentIndex() + 1;
    if (tab == 4 || !cmdXoa->isEnabled())
        return;
    // The button's state is no check: the delete writes, so the right is
    // tested here, where it runs.
    if (!modDeclares::CheckRight(kind().addRight) && !modDeclares::CheckRight(kind().editRight))
        return;
    // Indexed by tab - 1. The fourth entry only fills the place of the study history, which has
    // returned above.
    const Sub subs[] = {QHGD, QTHT, TT, QHGD, KT, KL};
    const Sub s = subs[tab - 1];
    bmSheet *g = gridOfTab(tab);
    if (g->Row() == 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn hàng cần xóa."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa dữ liệu?")))
        return;
    const int r = g->Row();
    bool ok = false;
    // An empty or non-numeric key leaves ok false: the row was never stored, so the database step
    // is skipped and only the grid row goes.
    const qint64 id = g->CellText(r, g->Cols()).trimmed().toLongLong(&ok);
    // A father's or mother's row is copied into the student row.
    const QString relation = s == QHGD ? g->CellData(r, 2).trimmed().toUpper() : QString();
    // Gone from its table at once: only this student's row of that key; the
    // copies in the student row follow.
    if (ok) {
        try {
            // The snapshot entry, named by table, '#' and key, goes with the stored row, so the
            // loaded state no longer lists it. Both error paths return before RemoveRow, so a row
            // that could not be deleted stays visible.
            if (DeleteSubRow(s, id, code(), loaded()))
                loaded().remove(TableOf(s) + QLatin1Char('#') + QString::number(id));
        } catch (const recordsave::Stale &e) {
            offerReload(e, QStringLiteral("Dữ liệu chưa được xóa."));
            return;
        } catch (const db::DbError &e) {
            modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text());
            return;
        }
    }
    // From here on r names the row that followed, which is why the key and the relation were read
    // beforehand.
    g->RemoveRow(r);
    numberRows(g);
    if (relation == QLatin1String("BO") || relation == QLatin1String("ME"))
        DaSua = true;
}

// Exports the sheet of the current tab, the read-only study history included.
void StudentRecordForm::cmdExcel_Click()
{
    modGrid::ExportGridExcel(gridOfTab(bmTab->currentIndex() + 1));
}
