/*
 * Fills a grid with students and writes seven diploma fields of the Sinhvien table back from it.
 * The constructor reads the class list first, because SetupGrid looks at its size to decide
 * whether the class column shows, and lays out the columns before LoadAll fills them. The grid's
 * keys for the diploma columns are the database column names, which is how loading, the date check
 * and saving agree on a column. Saving and deleting both start from diplomaTable, which carries
 * the required right and the stale-data message.
 */
#include "graduation/frmBangTN.h"

#include "mainwindow/frmMain.h"
#include "reports/ShowReport.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"
#include "students/StudentList.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSqlQuery>
#include <QToolButton>

namespace {

const QString kBangTNTag = QStringLiteral("Quản lý bằng TN");
// The saved columns, in grid order from colSovaoso.
const char *const kDiplomaFields[] = {"Sovaoso", "Sohieu", "Nguoiky", "Ngayky", "QD", "NgaykyQD", "NguoikyQD"};

// Recognises the two date columns by grid key, ignoring case. LoadData, Save and diplomaTable all
// ask here, so a column is formatted, checked and written as a date by the same test.
bool isDateField(const QString &key)
{
    return key.compare(QLatin1String("Ngayky"), Qt::CaseInsensitive) == 0
           || key.compare(QLatin1String("NgaykyQD"), Qt::CaseInsensitive) == 0;
}

// Gives the text a cell shows for a stored value; null becomes an empty cell.
QString fieldText(const QVariant &v, bool date)
{
    if (v.isNull())
        return {};
    if (date) {
        // A stored value that does not parse as a date is shown as it stands instead of being
        // blanked. Save then refuses the list until that cell is emptied or holds a date cellDate
        // can read.
        const QDate d = db::Value(v).toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
    }
    // Whole numbers stored in a numeric column read without decimals.
    return db::Value(v).toString();
}

} // namespace

frmBangTN::frmBangTN(const QString &classes, const QString &key, const QString &title, QWidget *parent)
    : ListWindow(parent), m_classes(classes), m_key(key), m_title(title)
{
    setObjectName(QStringLiteral("frmBangTN"));
    // LoadDSLop is not passed the classes, so the global lends it this window's list for the one
    // call and is put back at once; otherwise the rest of the program would go on with this
    // window's classes.
    const QString saved = gDSLop;
    gDSLop = classes;
    modGlobal::LoadDSLop(DSLop);
    gDSLop = saved;

    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu kết quả"), QStringLiteral("Lưu"), [this] { Save(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { cmdRefresh_Click(); });
    chkAll = new QCheckBox(QStringLiteral("Tất cả"), bmBar);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    barLayout->addWidget(chkAll);
    chkNgang = new QCheckBox(QStringLiteral("Nhập theo hàng"), bmBar);
    chkNgang->setObjectName(QStringLiteral("chkNgang"));
    chkNgang->setToolTip(QStringLiteral("Hướng di chuyển ô"));
    barLayout->addWidget(chkNgang);
    cmdCopy = addButton(QStringLiteral("cmdCopy"), QStringLiteral("Sao chép vào Clipboard"), QStringLiteral("Sao chép"),
                        [this] { Grid->CopyToClipboard(); });
    cmdPaste = addButton(QStringLiteral("cmdPaste"), QStringLiteral("Dán từ Clipboard"), QStringLiteral("Dán"),
                         [this] { cmdPaste_Click(); });
    cmdDel = addButton(QStringLiteral("cmdDel"), QStringLiteral("Xóa dữ liệu"), QStringLiteral("Xóa"), [this] { cmdDel_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"),
                      [this] { cmdSX_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách cấp bằng"), QStringLiteral("In"),
                         [this] { cmdPrintRegister(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdDSchon = addButton(QStringLiteral("cmdDSchon"), QStringLiteral("Chuyển vào danh sách"), QStringLiteral("Chọn"),
                          [this] { cmdDSchon_Click(); });
    barLayout->addStretch(1);

    // TestSave comes before the rows are replaced; when it returns false the grid is left as it
    // is.
    reload = [this] {
        if (TestSave()) {
            LoadAll();
            Grid->MarkLoaded();
        }
    };
    connectGrid();
    connect(chkAll, &QCheckBox::clicked, this, [this](bool on) {
        // m_all must be set before LoadAll, since LoadData reads it when it builds its condition.
        m_all = on;
        LoadAll();
        Grid->MarkLoaded();
    });
    connect(chkNgang, &QCheckBox::toggled, this, [this](bool on) { Grid->setMoveDirection(on ? 0 : 1); });
    // toggled fires only when the box changes, so the direction of the unticked box is set once by
    // hand.
    Grid->setMoveDirection(1);

    SetupGrid();
    LoadAll();
    Grid->MarkLoaded();
    SetRight();
}

// Builds the columns from a table whose order must follow enum Column, because the loop numbers
// them by counting from 1: Sovaoso is the seventh entry and colSovaoso is 7. An entry added in
// only one of the two places would put every later cell in the wrong column.
void frmBangTN::SetupGrid()
{
    Grid->ClearRows(true);
    using S = bmSheet;
    const QColor blue(228, 235, 252), yellow(255, 255, 192);
    const struct {
        const char *key, *caption;
        int width, align, kind;
        QColor back;
    } cols[] = {
        {"", "Stt", 30, S::AlignCenter, S::KindFixedText, {}},
        {"", "MaSV", 100, S::AlignCenter, S::KindFixedText, {}},
        {"", "Mã số", 100, S::AlignCenter, S::KindFixedText, {}},
        {"", "Họ lót", 140, S::AlignLeft, S::KindFixedText, {}},
        {"", "Tên", 60, S::AlignLeft, S::KindFixedText, {}},
        {"", "Ngày sinh", 80, S::AlignCenter, S::KindFixedDate, {}},
        {"Sovaoso", "Số vào sổ", 80, S::AlignCenter, S::KindText, {}},
        {"Sohieu", "Số hiệu bằng", 80, S::AlignCenter, S::KindNumber, blue},
        {"Nguoiky", "Người ký bằng", 150, S::AlignLeft, S::KindText, blue},
        {"Ngayky", "Ngày ký bằng", 80, S::AlignCenter, S::KindText, blue},
        {"QD", "Quyết định CNTN", 150, S::AlignLeft, S::KindText, yellow},
        {"NgaykyQD", "Ngày ký QĐ CNTN", 80, S::AlignCenter, S::KindText, yellow},
        {"NguoikyQD", "Người ký QĐ CNTN", 150, S::AlignLeft, S::KindText, yellow},
        {"", "Lớp", 60, S::AlignCenter, S::KindFixedText, {}},
        {"", "Ghi chú", 100, S::AlignLeft, S::KindText, {}},
    };
    int c = 0;
    for (const auto &col : cols) {
        ++c;
        // The student code stays in a hidden column because saving, deleting and choosing rows
        // need it. The class column shows only when more than one class is listed.
        const bool shown = c == colMaSV ? false : c == colLop ? DSLop.size() > 1 : true;
        Grid->AddColumn(QLatin1String(col.key), QString::fromUtf8(col.caption), col.align, col.width, shown, col.kind, col.back);
    }
    // Columns 7 to 13 are tied to their keys for saving. The function given to bind makes a row's
    // readable label from colHolot, colTen and, in brackets, colMaso, as the key itself is hidden
    // from the user.
    QVector<gridsave::GridRows::Field> fields;
    for (int c = colSovaoso; c <= colNguoikyQD; ++c)
        fields.append({Grid->ColKey(c), c});
    SavedRows.bind(Grid, {colMaSV}, fields, [this](int row) {
        return (Grid->CellText(row, colHolot) + QLatin1Char(' ') + Grid->CellText(row, colTen)).trimmed() +
               QStringLiteral(" (%1)").arg(Grid->CellText(row, colMaso).trimmed());
    });
}

// One right governs saving, deleting and typing in the cells. diplomaTable names the same right
// for the write, so the two must be changed together.
void frmBangTN::SetRight()
{
    const bool on = modDeclares::CheckRight(QStringLiteral("QL_BTN"));
    cmdSave->setEnabled(on);
    cmdDel->setEnabled(on);
    Grid->setEditable(on);
}

// Adds the rows of one class without clearing the grid; Stt is the grid's row number, not a count
// within the class.
void frmBangTN::LoadData(const QString &maL)
{
    const QString tenLop = GetTenlop(maL);
    // The register lists every graduate, whatever statuses the workstation shows;
    // the all-students switch adds the shown students besides.
    db::Params p{maL};
    QString which = QStringLiteral("Totnghiep = 1");
    if (m_all) {
        // One placeholder is made for each shown status, and the statuses follow maL in the
        // parameters: three statuses give IN (?,?,?) and four parameters in all.
        QStringList marks;
        for (int s : studentlist::ShownStatuses()) {
            marks << QStringLiteral("?");
            p << s;
        }
        which = QStringLiteral("(Totnghiep = 1 OR Tinhtrang IN (%1))").arg(marks.join(QLatin1Char(',')));
    }
    // The rows are collected first so that their number is known for the progress bar and the
    // persons can be handed to SavedRows before the cells are filled.
    QVector<QVariantList> rows;
    gConnection.forEach(QStringLiteral("SELECT MaSV, Maso, Holot, Ten, Ngaysinh, Sovaoso, Sohieu, Nguoiky, Ngayky, QD, NgaykyQD, "
                                       "NguoikyQD FROM Sinhvien WHERE MaL = ? AND %1 ORDER BY TT, MaSV")
                            .arg(which),
                        p, [&](const QSqlQuery &q) {
                            // Values keep the SELECT order: 0 to 4 describe the student and 5 to
                            // 11 are the diploma fields.
                            QVariantList v;
                            for (int i = 0; i < 12; ++i)
                                v << q.value(i);
                            rows << v;
                        });
    persons::Loaded shown;
    for (const QVariantList &v : std::as_const(rows))
        persons::add(shown, persons::fromValues(v.at(0).toString(), v.at(1), v.at(2), v.at(3), v.at(4)));
    SavedRows.addPersons(shown);
    Busy busy(this);
    modFillbar::Progress progress(qint32(rows.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
    Grid->setRedraw(false);
    for (const QVariantList &v : std::as_const(rows)) {
        const int r = Grid->AddRow();
        Grid->setCellText(r, colStt, QString::number(r));
        Grid->setCellText(r, colMaSV, v.at(0).toString());
        Grid->setCellText(r, colMaso, fieldText(v.at(1), false));
        Grid->setCellText(r, colHolot, fieldText(v.at(2), false));
        Grid->setCellText(r, colTen, fieldText(v.at(3), false));
        Grid->setCellText(r, colNgaysinh, fieldText(v.at(4), true));
        // Column 7 takes value 5 and column 13 takes value 11. This holds only while the SELECT
        // and the enum list the diploma fields in the same order.
        for (int c = colSovaoso; c <= colNguoikyQD; ++c)
            Grid->setCellText(r, c, fieldText(v.at(5 + c - colSovaoso), isDateField(Grid->ColKey(c))));
        Grid->setCellText(r, colLop, tenLop);
        progress.step();
    }
    Grid->setRedraw(true);
    Grid->MarkLoaded();
}

// Tries the two-digit form and then the short one, so 5/9/2024 is read as 5 September 2024.
// 31/02/2024 fits neither and gives an invalid date, as does empty text.
QDate frmBangTN::cellDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *f : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Checks the date cells of every row, changed or not, before anything is written. The first bad
// one becomes the current cell and the save stops there. Returns true only when SaveRows has
// succeeded.
bool frmBangTN::Save()
{
    if (!Grid->Editable())
        return false;
    for (int c = colSovaoso; c <= colNguoikyQD; ++c) {
        if (!isDateField(Grid->ColKey(c)))
            continue;
        for (int r = 1; r <= Grid->Rows(); ++r) {
            const QString t = Grid->CellText(r, c);
            // A blank date is allowed, since a diploma may not be signed yet.
            if (!t.trimmed().isEmpty() && !cellDate(t).isValid()) {
                Grid->setCurrentCell(r, c);
                modMessage::MsgWarning(QStringLiteral("Các cột ngày tháng không hợp lệ."));
                return false;
            }
        }
    }
    gridsave::Table table = diplomaTable(
        QStringLiteral("Thông tin bằng của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại."));
    table.finish = [this](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(kBangTNTag, cmdSave->toolTip(), m_title); };
    if (!SaveRows(table))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

// Describes the write shared by Save and cmdDel_Click: rows are found by MaSV, dates are written
// as dates and the other fields as trimmed text. The callers add their own finish step and
// message.
gridsave::Table frmBangTN::diplomaTable(const QString &staleText) const
{
    gridsave::Columns c;
    c.table = QStringLiteral("Sinhvien");
    c.keys = QStringList{QStringLiteral("MaSV")};
    for (int col = colSovaoso; col <= colNguoikyQD; ++col)
        c.columns.append({Grid->ColKey(col), isDateField(Grid->ColKey(col)) ? gridsave::Kind::Date : gridsave::Kind::Trimmed});
    gridsave::Table table = gridsave::columnsTable(c, staleText);
    table.rights = QStringList{QStringLiteral("QL_BTN")};
    table.noRightText = QStringLiteral("Bạn không có quyền nhập thông tin bằng tốt nghiệp, dữ liệu chưa được thay đổi.");
    return table;
}

void frmBangTN::cmdDel_Click()
{
    if (!Grid->Editable())
        return;
    gridsave::Table table =
        diplomaTable(QStringLiteral("Thông tin bằng của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa dữ liệu nào; hãy nạp lại danh sách."));
    // Deleting empties the seven fields and keeps the student's row. The key's first value is
    // MaSV, the only key column diplomaTable sets; a field added to the register must be added to
    // this statement too.
    table.remove = [](const gridsave::Row &r) {
        gConnection.exec(QStringLiteral("UPDATE Sinhvien SET Sovaoso = NULL, Sohieu = NULL, Nguoiky = NULL, Ngayky = NULL, "
                                        "QD = NULL, NgaykyQD = NULL, NguoikyQD = NULL WHERE MaSV = ?"),
                         {r.key.value(0)});
    };
    table.finish = [this](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(kBangTNTag, cmdDel->toolTip(), m_title); };
    {
        Busy busy(this);
        // The students shown only: a filter's hidden rows keep their diplomas.
        if (!listwin::DeleteShown(SavedRows, table, QStringLiteral("Bạn muốn xóa thông tin bằng của %1 sinh viên đang hiển thị?")))
            return;
        // Reached only after a completed deletion; reading again brings the grid in line with the
        // emptied fields.
        LoadAll();
        Grid->MarkLoaded();
    }
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmBangTN::cmdDSchon_Click()
{
    frmMain *m = frmMain::instance();
    if (!m || !m->GridDS)
        return;
    // The main window's list is replaced by the selected rows, not added to.
    m->GridDS->ClearRows();
    for (int r : Grid->SelectedRows())
        m->AddChosenRow(m->GridDS, Grid->CellText(r, colHolot) + QLatin1Char(' ') + Grid->CellText(r, colTen),
                        Grid->CellText(r, colMaSV));
}

void frmBangTN::cmdPrintRegister()
{
    // The report receives only the tree key and the class list, not the grid's rows, so pending
    // edits are dealt with before it is made.
    if (!TestSave())
        return;
    gMaNDBaocao = QStringLiteral("BC_DSBTN");
    const report::ShowRoutineEntry *e = report::findShowRoutine(QStringLiteral("ShowRptBangTN"));
    if (e)
        report::ShowPreview(e->make({{QStringLiteral("Ma"), m_key}, {QStringLiteral("MaLs"), m_classes}}));
}

// Classes: the quoted class list (gDSLop when absent); Key: the tree key
// (gKeyLSH); Title: the node's text.
CAD_REGISTER_FORM(frmBangTN, {}, [](const forms::Args &a) -> QWidget * {
    // A Classes or Key argument that is present but empty is used as given; the globals serve only
    // when it is absent.
    const QString classes = a.contains(QStringLiteral("Classes")) ? a.value(QStringLiteral("Classes")) : gDSLop;
    const QString key = a.contains(QStringLiteral("Key")) ? a.value(QStringLiteral("Key")) : gKeyLSH;
    QString title = a.value(QStringLiteral("Title"));
    // An empty title falls back to the selected node's text, or to the key when there is no main
    // window. It ends up in the activity log.
    if (title.isEmpty())
        title = frmMain::instance() ? frmMain::instance()->SelectedNodeText() : key;
    return new frmBangTN(classes, key, title);
})
