/*
 * Runs the graduation review list of one home class: the user ticks students, gives each a
 * graduation term from a combo laid over the grid, and saves both with a note. The ticks, terms
 * and notes live in the grid cells until Save sends the changed rows to the Sinhvien table. A
 * separate step turns the stored results into student statuses, and it refuses to start while
 * edits are unsaved. The column numbers are shared by these steps and must be set before the
 * chooser is bound, and the buttons must exist before SetRight enables or disables them.
 */
#include "graduation/GraduationReview.h"

#include "grades/modDiem.h"
#include "graduation/modXetTN.h"
#include "mainwindow/frmMain.h"
#include "reports/ShowSuccess.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/RecordSave.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"

#include <QKeyEvent>
#include <QToolButton>

namespace {

// Swallows Escape in the term chooser and closes it instead.
class EscapeCloses : public QObject {
public:
    // The combo is both the watched widget and the parent, so the filter is deleted with it and
    // the caller keeps no pointer.
    explicit EscapeCloses(QWidget *target) : QObject(target) { target->installEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The cast of the watched object holds because the constructor installs the filter on a
        // widget only. Returning true stops the key here, so the combo does not handle it as well.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            static_cast<QWidget *>(o)->hide();
            return true;
        }
        return false;
    }
};

} // namespace

// Builds one combo on the grid's viewport and reuses it for every row, hidden until a term cell is
// edited. The handlers read the column members when they fire, so the columns may be laid out
// after construction.
GraduationReview::GraduationReview(const QString &maL, const QString &tag, QWidget *parent)
    : ListWindow(parent), m_maL(maL), m_tag(tag)
{
    DSLop = QStringList{maL};
    cboHocky = new bmTxCombo(Grid->viewport());
    cboHocky->setObjectName(QStringLiteral("cboHocky"));
    cboHocky->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cboHocky->hide();
    new EscapeCloses(cboHocky);
    // TestSave comes first and a false answer keeps the list as it stands, so a reload cannot drop
    // edits the user has not settled.
    reload = [this] {
        if (TestSave())
            LoadReview();
    };
    connectGrid();
    connect(Grid, &bmSheet::BeforeEdit, this, [this](int row, int col, bool *) {
        // A colHocky of 0 or less means the list has no term column, and then the combo must not
        // open over any cell.
        if (col == colHocky && colHocky > 0)
            modGrid::ShowCellEditor(Grid, row, col, cboHocky, 1, 0, 0);
    });
    connect(Grid, &bmSheet::GotFocus, cboHocky, &QWidget::hide);
    connect(cboHocky, &bmTxCombo::Click, this, [this] { ChonHocky(); });
}

void GraduationReview::addSaveButton()
{
    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu dữ liệu"), QStringLiteral("Lưu"), [this] { Save(); });
}

void GraduationReview::addListButtons()
{
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"),
                         [this] { cmdPrintRows_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { cmdRefresh_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"),
                      [this] { cmdSX_Click(); });
}

void GraduationReview::addDecisionButtons()
{
    cmdDSchon = addButton(QStringLiteral("cmdDSchon"), QStringLiteral("Chuyển vào danh sách"), QStringLiteral("Chọn"),
                          [this] { cmdDSchon_Click(); });
    cmdXet = addButton(QStringLiteral("cmdXet"), QStringLiteral("Xét tốt nghiệp"), QStringLiteral("Xét TN"),
                       [this] { cmdXet_Click(); });
    // A window may have placed the Save button earlier in its row of buttons. The test keeps a
    // second one from being added and guarantees that cmdSave exists for SetRight and for the log
    // text in Save.
    if (!cmdSave)
        addSaveButton();
    cmdHocky = addButton(QStringLiteral("cmdHocky"), QStringLiteral("Gán học kỳ hiện tại"), QStringLiteral("Gán HK"),
                         [this] { cmdHocky_Click(); });
    cmdTinhtrang = addButton(QStringLiteral("cmdTinhtrang"), QStringLiteral("Chuyển tốt nghiệp"), QStringLiteral("Chuyển TN"),
                             [this] { cmdTinhtrang_Click(); });
}

// Call this once the column numbers are final: the binding takes their values now, not when a save
// runs. The last function names a row for messages as full name followed by the number in
// brackets.
void GraduationReview::setupTermChooser()
{
    modGlobal::LoadComboHockyLop(cboHocky, m_maL);
    cboHocky->hide();
    SavedRows.bind(Grid, {kColMaSV},
                   {{QStringLiteral("Totnghiep"), colTotnghiep}, {QStringLiteral("MaHKTN"), colHocky}, {QStringLiteral("GhichuHV"), colGhichu}},
                   [this](int row) {
                       return (Grid->CellText(row, kColHolot) + QLatin1Char(' ') + Grid->CellText(row, kColTen)).trimmed() +
                              QStringLiteral(" (%1)").arg(Grid->CellText(row, kColMaSV + 1).trimmed());
                   });
}

// Two separate rights apply: one covers reviewing and editing, the other only the change of
// status. It uses the button pointers without a test, so addDecisionButtons must have run.
void GraduationReview::SetRight()
{
    const bool review = modDeclares::CheckRight(QStringLiteral("TK_XETTN"));
    cmdXet->setEnabled(review);
    cmdHocky->setEnabled(review);
    cmdSave->setEnabled(review);
    Grid->setEditable(review);
    cmdTinhtrang->setEnabled(modDeclares::CheckRight(QStringLiteral("QL_HS_SV_BL")));
}

void GraduationReview::cmdHocky_Click()
{
    const QString maHK = modDiem::HockyHientai();
    // Only ticked rows without a term are filled, so a term already chosen stays. With ticks 1, 1,
    // 0 and terms empty, "241", empty, just the first row changes. The cell shows the short name
    // and carries the code as its data; nothing is stored until Save.
    for (int r = 1; r <= Grid->Rows(); ++r)
        if (Grid->CellText(r, colTotnghiep) == QLatin1String("1") && Grid->CellData(r, colHocky).isEmpty())
            Grid->SetCell(r, colHocky, modGlobal::TenHockyNgan(maHK, true), maHK);
    ShowSuccess(QStringLiteral("Gán xong"));
}

void GraduationReview::ChonHocky()
{
    const int row = Grid->Row();
    const QString code = cboHocky->SelItemText();
    if (row > 0 && colHocky > 0) {
        Grid->setRedraw(false);
        // A term code has three characters, two year digits and the term digit, as in "241". Any
        // other choice clears both the text and the data of the cell, so Save will stop at that
        // row if it is ticked.
        if (code.size() == 3) {
            Grid->SetCell(row, colHocky, modGlobal::TenHockyNgan(code, true), code);
        } else {
            modMessage::MsgWarning(QStringLiteral("Phải chọn học kỳ."));
            Grid->SetCell(row, colHocky, QString(), QString());
        }
        Grid->setRedraw(true);
    }
    cboHocky->hide();
    Grid->setFocus();
}

// Returns true only when SaveRows has succeeded; a list that is not editable, a missing term or a
// refused save gives false. The rows are put in order first, because the save takes its values
// from the grid.
bool GraduationReview::Save()
{
    if (!Grid->Editable())
        return false;
    // Only the rows the user changed: a row he left as loaded is neither his to
    // put right nor written by his save.
    for (int r = 1; r <= Grid->Rows(); ++r) {
        if (!Grid->RowChangedSinceLoad(r))
            continue;
        // A student who does not graduate keeps no graduation term: a row changed from 1 to 0 with
        // term "241" goes to the save with an empty term. A ticked row without a term ends the
        // save before anything is written, with the cursor on the cell to fill.
        if (Grid->CellText(r, colTotnghiep) != QLatin1String("1")) {
            Grid->SetCell(r, colHocky, QString(), QString());
        } else if (Grid->CellText(r, colHocky).isEmpty()) {
            Grid->setCurrentCell(r, colHocky);
            modMessage::MsgWarning(QStringLiteral("Chưa chọn học kỳ tốt nghiệp."));
            Grid->setFocus();
            return false;
        }
    }
    using K = gridsave::Kind;
    gridsave::Columns c;
    c.table = QStringLiteral("Sinhvien");
    c.keys = QStringList{QStringLiteral("MaSV")};
    // These are the same three fields that setupTermChooser binds to grid columns; a field added
    // to one list belongs in the other too.
    c.columns = {{QStringLiteral("Totnghiep"), K::Tick}, {QStringLiteral("MaHKTN"), K::Trimmed}, {QStringLiteral("GhichuHV"), K::Text}};
    gridsave::Table table = gridsave::columnsTable(
        c, QStringLiteral("Kết quả xét tốt nghiệp của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại "
                          "danh sách rồi xét lại."));
    table.check = [](const QVector<gridsave::Row> &) {
        // The right may have been taken since the window was opened.
        if (!modDeclares::CheckRight(QStringLiteral("TK_XETTN")))
            throw gridsave::Refused(QStringLiteral("Bạn không có quyền lưu kết quả xét tốt nghiệp, dữ liệu chưa được lưu."));
    };
    // Where the list has a classification column, the class is worked out again for the saved
    // students instead of being taken from the grid. The lookup uses upper-case codes, and a
    // student without a class gets Null rather than an empty text.
    table.finish = [this](const QVector<gridsave::Row> &rows) {
        if (colHang > 0) {
            QStringList students;
            for (const gridsave::Row &r : rows)
                students << r.key.value(0);
            const QHash<QString, QString> hang = classificationsNow(students);
            for (const QString &maSV : std::as_const(students)) {
                const QString h = hang.value(maSV.toUpper());
                gConnection.exec(QStringLiteral("UPDATE Sinhvien SET Hangtotnghiep = ? WHERE MaSV = ?"),
                                 {h.isEmpty() ? QVariant() : QVariant(h), maSV});
            }
        }
        // The button's tooltip doubles as the action text handed to GhiNhatky, so rewording the
        // tooltip changes that entry as well.
        modHethong::GhiNhatky(m_tag, cmdSave->toolTip(), GetTenlop(m_maL));
    };
    if (!SaveRows(table))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void GraduationReview::cmdTinhtrang_Click()
{
    if (!modDeclares::CheckRight(QStringLiteral("QL_HS_SV_BL")))
        return;
    // The ticks below are read from the grid, so an unsaved tick would change a status on the
    // strength of a result the database does not hold.
    if (DaSua()) {
        modMessage::MsgWarning(QStringLiteral("Phải lưu dữ liệu trước khi thực hiện."));
        Grid->setFocus();
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn chuyển tốt nghiệp?")))
        return;
    QVector<graduation::StatusRow> rows;
    // The rows a filter hides are not the user's to change.
    for (int r = 1; r <= Grid->Rows(); ++r) {
        if (!Grid->RowSelected(r))
            continue;
        graduation::StatusRow s;
        s.maSV = Grid->CellText(r, kColMaSV);
        s.graduates = Grid->CellText(r, colTotnghiep) == QLatin1String("1");
        // The status from loading, keyed by upper-case code, travels with the row next to the new
        // tick, as does what SavedRows holds for that student.
        s.tinhtrang = m_loaded.value(s.maSV.toUpper());
        s.person = SavedRows.personOf({s.maSV});
        rows << s;
    }
    try {
        // Busy lives only inside the try block, so it has ended before either handler opens a
        // message.
        Busy busy(this);
        graduation::setGraduatedStatus(rows, m_tag, cmdTinhtrang->toolTip(), GetTenlop(m_maL));
    } catch (const recordsave::Stale &e) {
        // The student as the list shows him: number and name.
        QString who = e.code();
        // The code from the exception stays as the name when no row matches it. The comparison
        // ignores case, and simplified() closes the gaps that empty name cells would leave.
        for (int r = 1; r <= Grid->Rows(); ++r)
            if (Grid->CellText(r, kColMaSV).compare(e.code(), Qt::CaseInsensitive) == 0) {
                who = QStringLiteral("%1 %2 %3").arg(Grid->CellText(r, kColMaSV + 1), Grid->CellText(r, kColHolot), Grid->CellText(r, kColTen))
                          .simplified();
                break;
            }
        recordsave::refuse(e, QStringLiteral("Tình trạng của sinh viên %1").arg(who), [this] { LoadReview(); },
                           QStringLiteral("Tình trạng chưa được chuyển."));
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text(), false);
        return;
    }
    LoadReview();
    ShowSuccess(QStringLiteral("Chuyển xong"));
}

// Replaces the main window's chosen list with the rows selected here; earlier choices there are
// cleared, even when nothing is selected. Without a main window or its list it does nothing.
void GraduationReview::cmdDSchon_Click()
{
    frmMain *m = frmMain::instance();
    if (!m || !m->GridDS)
        return;
    m->GridDS->ClearRows();
    for (int r : Grid->SelectedRows())
        m->AddChosenRow(m->GridDS, Grid->CellText(r, kColHolot) + QLatin1Char(' ') + Grid->CellText(r, kColTen),
                        Grid->CellText(r, kColMaSV));
}

void GraduationReview::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Kết quả xét điều kiện tốt nghiệp").toUpper();
    tieude2 = GetTenlop(m_maL).toUpper();
}
