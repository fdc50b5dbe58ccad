/*
 * Lists the saved condition sets with the number of students in the given classes who meet each
 * one and their share of the class size. A refresh recalculates the students' ages, and LoadData
 * then counts every set and remembers the text and order it found. Deleting and storing the order
 * hand those remembered values over for comparison, so both depend on the last load. Viewing a set
 * writes its students to the working list and opens frmFilter on it.
 */
#include "lists/frmFilterDK.h"

#include "lists/Conditions.h"
#include "lists/frmDieukien.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modHoso.h"
#include "shared/modMessage.h"
#include "students/StudentList.h"
#include "shared/grid/GridOrder.h"

#include <QToolButton>

// Prepares the window without filling it; the first cmdRefresh_Click does that.
frmFilterDK::frmFilterDK(const QString &nodeKey, const QStringList &classes, QWidget *parent)
    : ListWindow(parent), m_nodeKey(nodeKey), m_classes(classes)
{
    setObjectName(QStringLiteral("frmFilterDK"));
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { cmdRefresh_Click(); });
    cmdXemDS = addButton(QStringLiteral("cmdXemDS"), QStringLiteral("Xem danh sách sinh viên"), QStringLiteral("Xem DS"),
                         [this] { cmdXemDS_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In dữ liệu"), QStringLiteral("In"), [this] { cmdPrint_Click(); });
    cmdDel = addButton(QStringLiteral("cmdDel"), QStringLiteral("Xóa điều kiện lọc"), QStringLiteral("Xóa"), [this] { cmdDel_Click(); });
    cmdEdit = addButton(QStringLiteral("cmdEdit"), QStringLiteral("Sửa điều kiện lọc"), QStringLiteral("Sửa"), [this] { cmdEdit_Click(); });
    cmdNew = addButton(QStringLiteral("cmdNew"), QStringLiteral("Thêm điều kiện lọc"), QStringLiteral("Thêm"), [this] { cmdNew_Click(); });
    cmdNext = addButton(QStringLiteral("cmdNext"), QStringLiteral("Di chuyển xuống"), QStringLiteral("▼"), [this] { cmdNext_Click(); });
    cmdPrev = addButton(QStringLiteral("cmdPrev"), QStringLiteral("Di chuyển lên"), QStringLiteral("▲"), [this] { cmdPrev_Click(); });
    cmdSaveSX = addButton(QStringLiteral("cmdSaveSX"), QStringLiteral("Lưu thứ tự danh sách"), QStringLiteral("Lưu thứ tự"),
                          [this] { cmdSaveSX_Click(); });
    barLayout->addStretch(1);
    // Reloading takes the whole path of the refresh button, ages included, and not LoadData alone.
    reload = [this] { cmdRefresh_Click(); };
    // Moves live in the grid until the order is stored; closing asks nothing.
    asksBeforeClosing = false;
    connectGrid();
    // Row 0 is no set, so a double click there is passed over without the warning TaoDanhsach
    // would give.
    connect(Grid, &bmSheet::DblClick, this, [this](int row, int) {
        if (row > 0)
            TaoDanhsach(row);
    });
    SetupGrid();
    // The whole against which each share is worked out; it has to be known before the first
    // LoadData.
    m_classSize = conditions::ClassSize(m_classes, studentlist::ShownStatuses());
}

void frmFilterDK::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignLeft, 30, true, S::KindFixedText);
    // Hidden, but the key by which a row is viewed, edited, deleted and ordered.
    Grid->AddColumn(QStringLiteral("IDTT"), QStringLiteral("IDTT"), S::AlignLeft, 40, false, S::KindFixedText);
    Grid->AddColumn(QStringLiteral("Thongtin"), QStringLiteral("Thông tin"), S::AlignLeft, 600, true, S::KindFixedText);
    Grid->AddColumn(QStringLiteral("Soluong"), QStringLiteral("Số lượng"), S::AlignRight, 100, true, S::KindFixedNumber);
    Grid->AddColumn(QStringLiteral("Tile"), QStringLiteral("Tỉ lệ"), S::AlignRight, 100, true, S::KindFixedText);
    Grid->setEditable(false);
}

// The same right that frmDieukien asks for. The handlers that change something check it again and
// do not rely on their buttons being disabled.
bool frmFilterDK::mayChange() const
{
    return modDeclares::CheckRight(QStringLiteral("CC_TKSL"));
}

// Only what alters stored sets or their order is tied to the right. Moving rows stays open to
// everyone, since it touches nothing but the grid until the order is saved.
void frmFilterDK::SetRight()
{
    const bool may = mayChange();
    for (QToolButton *b : {cmdNew, cmdEdit, cmdDel, cmdSaveSX})
        b->setEnabled(may);
}

// The ages come first because a condition may test them; counting before would use the old values.
void frmFilterDK::cmdRefresh_Click()
{
    Busy busy(this);
    modHoso::TinhTuoiSV(m_nodeKey);
    LoadData();
}

// Rebuilds the list without touching the ages. The sets appear in the order in which CountAll
// returns them.
void frmFilterDK::LoadData()
{
    setProperty("loading", true);
    const QVector<conditions::SetCount> counts = conditions::CountAll(m_classes, studentlist::ShownStatuses());
    Grid->ClearRows();
    m_loadedText.clear();
    QStringList ids;
    // The loaded text is filed under the id gridsave builds from the key, which is how
    // cmdDel_Click finds it again through row.id().
    for (const conditions::SetCount &s : counts) {
        ids << s.id;
        m_loadedText.insert(gridsave::idOf({s.id}), s.loaded);
        const int r = Grid->AddRow();
        Grid->SetCell(r, colStt, QString::number(r));
        Grid->SetCell(r, colIDTT, s.id);
        Grid->SetCell(r, colThongtin, s.thongtin);
        // A failed set leaves its number blank, so it cannot be mistaken for a count of 0; the
        // error text travels as the data of the ratio cell.
        if (s.error.isEmpty()) {
            Grid->SetCell(r, colSoluong, QString::number(s.count));
            Grid->SetCell(r, colTile, conditions::TinhTile(s.count, m_classSize));
        } else {
            // A set that cannot be run says so instead of counting nobody.
            Grid->SetCell(r, colTile, QStringLiteral("Lỗi"), s.error);
            Grid->setCellForeColor(r, colThongtin, Qt::red);
        }
    }
    // The stored order of exactly the sets listed, kept as the starting point for cmdSaveSX_Click.
    m_order = gridsave::readOrder(conditions::orderTable(), ids);
    // Makes the first set current, so the buttons have a row to work on at once.
    if (Grid->Rows() > 0)
        Grid->setRow(1);
    setProperty("loading", false);
}

// Works in two steps: the students who meet the set are written to the working list, then
// frmFilter is opened with Danhsach=1 to read that list. The second step depends on the first, so
// a database error ends it before any window opens.
void frmFilterDK::TaoDanhsach(int row)
{
    if (row <= 0 || row > Grid->Rows()) {
        modMessage::MsgWarning(QStringLiteral("Phải chọn thông tin cần xem."));
        return;
    }
    try {
        // Lives only inside the try block and is therefore gone before the error message or the
        // new window appears.
        Busy busy(this);
        conditions::TaoDanhsach(Grid->CellText(row, colIDTT), m_classes, studentlist::ShownStatuses());
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return;
    }
    forms::open(QStringLiteral("frmFilter"), {{QStringLiteral("Danhsach"), QStringLiteral("1")}}, QStringLiteral("Kết quả thống kê"));
}

void frmFilterDK::cmdXemDS_Click()
{
    // An empty list passes 0, which TaoDanhsach answers with its warning.
    TaoDanhsach(Grid->Rows() > 0 ? Grid->Row() : 0);
}

// Refreshes whatever the dialog's result, because it also closes as cancelled when it finds the
// set deleted elsewhere, and the list must then lose that row.
void frmFilterDK::editSet(const QString &key)
{
    frmDieukien dlg(key, this);
    dlg.exec();
    cmdRefresh_Click();
}

void frmFilterDK::cmdNew_Click()
{
    if (!mayChange())
        return;
    // The key frmDieukien takes for a set not stored yet.
    editSet(QStringLiteral("000"));
}

void frmFilterDK::cmdEdit_Click()
{
    if (!mayChange())
        return;
    const int r = Grid->Rows() > 0 ? Grid->Row() : 0;
    if (r <= 0) {
        modMessage::MsgWarning(QStringLiteral("Phải chọn thông tin để sửa."));
        return;
    }
    editSet(Grid->CellText(r, colIDTT));
}

// Deletes the current set after a question, then reloads the list so that the running numbers,
// texts and order match what is stored.
void frmFilterDK::cmdDel_Click()
{
    if (!mayChange())
        return;
    const int r = Grid->Rows() > 0 ? Grid->Row() : 0;
    if (r <= 0) {
        modMessage::MsgWarning(QStringLiteral("Phải chọn thông tin cần xóa."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa thông tin này không?")))
        return;
    // The set as the list loaded it: one changed or deleted elsewhere meanwhile is refused.
    gridsave::Row row;
    row.gridRow = r;
    row.key = QStringList{Grid->CellText(r, colIDTT)};
    row.name = Grid->CellText(r, colThongtin);
    // Both get the text as loaded: the row carries no edit, only the state the stored set is
    // compared with.
    row.loaded = row.values = QStringList{m_loadedText.value(row.id())};
    try {
        gridsave::erase(conditions::deleteTable(), {row});
    } catch (const db::DbError &e) {
        modMessage::MsgWarning(e.text());
        return;
    }
    // The students' ages stay as they were: only the list of sets changed.
    LoadData();
    ShowSuccess(QStringLiteral("Xóa xong"));
}

// Exchanges the current row with the one above and keeps it current, so repeated clicks carry a
// set upwards: from row 3 to 2, then to 1. The first row and an empty list are left alone.
void frmFilterDK::cmdPrev_Click()
{
    const int r = Grid->Rows() > 0 ? Grid->Row() : 0;
    if (r <= 1)
        return;
    modGrid::DoiCotGrid(Grid, r, r - 1);
    Grid->setRow(r - 1);
}

// The mirror of cmdPrev_Click; it stops at the last row.
void frmFilterDK::cmdNext_Click()
{
    const int r = Grid->Rows() > 0 ? Grid->Row() : 0;
    if (r <= 0 || r >= Grid->Rows())
        return;
    modGrid::DoiCotGrid(Grid, r, r + 1);
    Grid->setRow(r + 1);
}

// Stores the order the rows have now. After a failure m_order stays as it was, so the same moves
// can be saved again.
void frmFilterDK::cmdSaveSX_Click()
{
    if (!mayChange())
        return;
    // The keys and names from top to bottom; a set's position in this list is its new place.
    QVector<gridsave::Listed> list;
    for (int r = 1; r <= Grid->Rows(); ++r)
        list.append({Grid->CellText(r, colIDTT), Grid->CellText(r, colThongtin)});
    // Only the sets whose place changed, each compared with its order as loaded.
    QVector<gridsave::Row> rows = gridsave::orderRows(list, m_order);
    try {
        gridsave::save(conditions::orderTable(), rows);
    } catch (const db::DbError &e) {
        modMessage::MsgWarning(e.text());
        return;
    }
    // The saved places become the new starting point. Without this a second save would compare
    // with values that this window itself has already replaced.
    for (const gridsave::Row &row : std::as_const(rows))
        m_order.insert(row.id(), row.values.value(0));
    ShowSuccess(QStringLiteral("Lưu xong"));
}

void frmFilterDK::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Kết quả thống kê dữ liệu");
    tieude2 = QStringLiteral("Lớp . . . ");
}

// Key: the node of the class tree (gKeyLSH when absent); Classes: the quoted
// classes under it (gDSLop when absent).
CAD_REGISTER_FORM(frmFilterDK, {}, [](const forms::Args &a) -> QWidget * {
    // The first refresh belongs here and not in the constructor: it brings the ages up to date and
    // fills the list before the window is handed over.
    auto *w = new frmFilterDK(a.value(QStringLiteral("Key"), gKeyLSH).trimmed(),
                              db::codelist::parse(a.value(QStringLiteral("Classes"), gDSLop)));
    w->cmdRefresh_Click();
    return w;
})
