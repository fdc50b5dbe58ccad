/*
 * Lets a user enter two term conduct scores and a note per student of one class, and works out the
 * year and cumulative scores with their bands. Picking a year runs cboNamhoc_Click, which keeps
 * its code in m_maNH and has LoadData fill the grid from the database. Edits and pastes then go
 * through TinhRLTichluy, which refreshes the derived cells of a row. Save and cmdDel_Click work
 * through SavedRows, so SetupGrid must have bound it and LoadData must have marked the loaded
 * state first. An empty m_maNH means no year is chosen, and both then stop.
 */
#include "results/frmRenluyen.h"

#include "reports/ShowSuccess.h"
#include "results/Conduct.h"
#include "results/Roster.h"
#include "results/modRenluyen.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/Headings.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modFillbar.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>

namespace {

const QString kRenluyenTag = QStringLiteral("Quản lý rèn luyện");
const QString kInvalidScore = QStringLiteral("Điểm không hợp lệ.");

using conduct::scoreText;

// Drops the validity flag, so it suits calculation only. checkScoreCell and Save, which must
// refuse bad text, call parseScore themselves.
std::optional<float> cellScore(const bmSheet *g, int row, int col)
{
    bool ok = false;
    return conduct::parseScore(g->CellText(row, col), &ok);
}

} // namespace

frmRenluyen::frmRenluyen(const QString &maL, QWidget *parent) : ListWindow(parent), m_maL(maL)
{
    setObjectName(QStringLiteral("frmRenluyen"));
    lblHocky = new QLabel(QStringLiteral("Năm học :"), bmBar);
    barLayout->addWidget(lblHocky);
    cboNamhoc = new bmTxCombo(bmBar);
    cboNamhoc->setObjectName(QStringLiteral("cboNamhoc"));
    // Being editable, the chooser can hold text that matches no line, which is why the code asks
    // for ListIndex as well as the text.
    cboNamhoc->setEditable(true);
    cboNamhoc->setMinimumWidth(120);
    barLayout->addWidget(cboNamhoc);
    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu dữ liệu"), QStringLiteral("Lưu"), [this] { Save(); });
    cmdDel = addButton(QStringLiteral("cmdDel"), QStringLiteral("Xóa dữ liệu"), QStringLiteral("Xóa"), [this] { cmdDel_Click(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdPaste = addButton(QStringLiteral("cmdPaste"), QStringLiteral("Dán từ Clipboard"), QStringLiteral("Dán"),
                         [this] { cmdPaste_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"),
                         [this] { cmdPrint_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { cboNamhoc_Click(); });
    chkNhaphang = new QCheckBox(QStringLiteral("Nhập theo hàng"), bmBar);
    chkNhaphang->setObjectName(QStringLiteral("chkNhaphang"));
    barLayout->addWidget(chkNhaphang);
    chkXeploai = new QCheckBox(QStringLiteral("Xếp loại"), bmBar);
    chkXeploai->setObjectName(QStringLiteral("chkXeploai"));
    chkXeploai->setToolTip(QStringLiteral("Hiển thị xếp loại"));
    barLayout->addWidget(chkXeploai);
    barLayout->addStretch(1);

    // A reload takes the same path as picking a year, so KiemtraNamhoc or TestSave can still stop
    // it before the rows are replaced.
    reload = [this] { cboNamhoc_Click(); };
    connect(cboNamhoc, &bmTxCombo::Click, this, [this] { cboNamhoc_Click(); });
    // Typing in the chooser leaves no year chosen until a line is picked again.
    connect(cboNamhoc, &QComboBox::editTextChanged, this, [this](const QString &text) {
        // The index is tested first so that List is not asked for a negative line. Deleting one
        // character of a chosen year is enough to clear m_maNH; the rows stay on screen, but
        // yearChosen then turns Save and delete away.
        if (cboNamhoc->ListIndex() < 0 || text != cboNamhoc->List(cboNamhoc->ListIndex())) {
            m_maNH.clear();
            updateYearButtons();
        }
    });
    connect(chkNhaphang, &QCheckBox::clicked, this, [this] { chkNhaphang_Click(); });
    connect(chkXeploai, &QCheckBox::clicked, this, [this] { chkXeploai_Click(); });
    connectGrid();
    // The column test leaves out the cells TinhRLTichluy writes itself (bands, year, cumulative),
    // so its own writes cannot start it again.
    connect(Grid, &bmSheet::CellChanged, this, [this](int row, int col) {
        if (col == colHK1 || col == colHK2)
            TinhRLTichluy(row);
    });
    connect(Grid, &bmSheet::CellEdited, this, [this](int row, int col) {
        if (col == colHK1 || col == colHK2)
            checkScoreCell(row, col);
    });

    // Comes after the check boxes are created, because the band columns take their visibility from
    // chkXeploai. A virtual call made in a constructor runs this class's own version.
    SetupGrid();
    modGlobal::LoadComboNamhoc(cboNamhoc);
    updateYearButtons();
}

// The order of the AddColumn calls must match the Column enum, since cells are addressed by those
// numbers. Stt is column 1 and colMaSV is 2, so the first term score lands on colHK1 = 7 and the
// note on colGhichu = 15. A column added or moved here needs the same change in the enum.
void frmRenluyen::SetupGrid()
{
    Grid->ClearRows(true);
    const bool bands = chkXeploai && chkXeploai->isChecked();
    using S = bmSheet;
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    // The hidden key column: queries and the loaded scores are matched on this code, while the
    // user sees "Mã số".
    Grid->AddColumn({}, QStringLiteral("MaSV"), S::AlignCenter, 100, false, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Mã số"), S::AlignCenter, 100, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Họ lót"), S::AlignLeft, 140, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tên"), S::AlignLeft, 60, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Ngày sinh"), S::AlignCenter, 80, true, S::KindFixedDate);
    Grid->AddColumn({}, QStringLiteral("Học kỳ 1"), S::AlignCenter, 70, true, S::KindNumber);
    Grid->AddColumn({}, QStringLiteral("Xếp loại Học kỳ 1"), S::AlignCenter, 70, bands, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Học kỳ 2"), S::AlignCenter, 70, true, S::KindNumber);
    Grid->AddColumn({}, QStringLiteral("Xếp loại Học kỳ 2"), S::AlignCenter, 70, bands, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Cả năm"), S::AlignCenter, 70, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Xếp loại Cả năm"), S::AlignCenter, 70, bands, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tích lũy"), S::AlignCenter, 70, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Xếp loại Tích lũy"), S::AlignCenter, 70, bands, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Ghi chú"), S::AlignLeft, 120, true, S::KindText);
    // Ties the key column and the three typed columns to their field names; the year and
    // cumulative scores and the bands are not bound, being derived. The last argument builds a
    // row's label: "A B", "C" and "12" give "A B C (12)", and trimming removes the leading space
    // when the first part is empty.
    SavedRows.bind(Grid, {colMaSV},
                   {{QStringLiteral("DiemRL1"), colHK1}, {QStringLiteral("DiemRL2"), colHK2}, {QStringLiteral("GhichuRL"), colGhichu}},
                   [this](int row) {
                       return (Grid->CellText(row, colHolot) + QLatin1Char(' ') + Grid->CellText(row, colTen)).trimmed() +
                              QStringLiteral(" (%1)").arg(Grid->CellText(row, colMaso).trimmed());
                   });
}

// The grid's editable state has to be set before updateYearButtons, which reads it back to decide
// on Save and delete.
void frmRenluyen::SetRight()
{
    const bool right = modDeclares::CheckRight(QStringLiteral("QL_KQRL"));
    Grid->setEditable(right);
    cmdPaste->setEnabled(right);
    updateYearButtons();
}

// Both tests are needed: m_maNH tells which year was last taken over, ListIndex whether the
// chooser still stands on a line.
bool frmRenluyen::yearChosen() const
{
    return !m_maNH.isEmpty() && cboNamhoc->ListIndex() >= 0;
}

// Printing needs only a chosen year; saving and deleting also need an editable grid, that is, the
// right checked in SetRight.
void frmRenluyen::updateYearButtons()
{
    const bool chosen = yearChosen();
    cmdSave->setEnabled(chosen && Grid->Editable());
    cmdDel->setEnabled(chosen && Grid->Editable());
    cmdPrint->setEnabled(chosen);
}

// m_maNH is replaced only after TestSave agrees, so while that question is open it does not yet
// name the newly picked year. Changing it earlier would let rows of the old year be saved under
// the new one. A refusal leaves the grid as it was.
void frmRenluyen::cboNamhoc_Click()
{
    if (!KiemtraNamhoc()) {
        updateYearButtons();
        return;
    }
    if (!TestSave())
        return;
    m_maNH = cboNamhoc->SelItemText();
    LoadData(m_maL);
}

void frmRenluyen::LoadData(const QString &maL)
{
    setProperty("loading", true);
    Grid->ClearRows();
    const QVector<results::Student> students = results::classStudents(maL);
    {
        Busy busy(this);
        modFillbar::Progress progress(int(students.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
        // The class's term and year rows of the chosen year, read once.
        QHash<QString, QString> term1, term2;
        // Numbers are held as text so that an empty string can stand for a missing score, distinct
        // from a real 0.
        struct YearRow {
            QString diemRL, diemRLTL, note;
        };
        QHash<QString, YearRow> years;
        // A term code is the year code with 1 or 2 appended: year "2023" reads "20231" and
        // "20232". The last character then decides which table the score goes into. Scores that
        // are NULL are left out, so those students get a blank cell.
        gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.MaHK, A.DiemRL FROM TongketHK A INNER JOIN Sinhvien B ON A.MaSV = B.MaSV "
                                           "WHERE B.MaL = ? AND A.MaHK IN (?, ?) AND A.DiemRL IS NOT NULL"),
                            {maL, m_maNH + QLatin1Char('1'), m_maNH + QLatin1Char('2')}, [&](const QSqlQuery &q) {
                                // Going through a double gives the shortest plain form, so a
                                // stored 85.50 shows as 85.5.
                                const QString t = QString::number(q.value(2).toDouble());
                                (q.value(1).toString().endsWith(QLatin1Char('1')) ? term1 : term2).insert(q.value(0).toString(), t);
                            });
        gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.DiemRL, A.DiemRLTL, A.GhichuRL FROM TongketNH A INNER JOIN Sinhvien B "
                                           "ON A.MaSV = B.MaSV WHERE B.MaL = ? AND A.MaNH = ?"),
                            {maL, m_maNH}, [&](const QSqlQuery &q) {
                                const auto num = [&q](int i) { return q.value(i).isNull() ? QString() : QString::number(q.value(i).toDouble()); };
                                years.insert(q.value(0).toString(), {num(1), num(2), q.value(3).toString()});
                            });
        for (const results::Student &s : students) {
            // AddRow's result serves as both the row index and the running number shown in column
            // 1.
            const int r = Grid->AddRow();
            Grid->setCellText(r, 1, QString::number(r));
            Grid->setCellText(r, colMaSV, s.maSV);
            Grid->setCellText(r, colMaso, s.maso);
            Grid->setCellText(r, colHolot, s.holot);
            Grid->setCellText(r, colTen, s.ten);
            Grid->setCellText(r, colNgaysinh, s.ngaysinh);
            // A student without a term row gets an empty string from value(), not an error.
            const QString t1 = term1.value(s.maSV), t2 = term2.value(s.maSV);
            Grid->setCellText(r, colHK1, t1);
            Grid->setCellText(r, colXLHK1, modRenluyen::XeploaiRL(t1));
            Grid->setCellText(r, colHK2, t2);
            Grid->setCellText(r, colXLHK2, modRenluyen::XeploaiRL(t2));
            // Without a stored year row, the year score, cumulative score and note stay blank even
            // if term scores exist; nothing is computed during the load.
            const auto y = years.constFind(s.maSV);
            if (y != years.constEnd()) {
                // The stored year and cumulative scores are shown as they are.
                Grid->setCellText(r, colNam, y->diemRL);
                Grid->setCellText(r, colXLNam, y->diemRL.isEmpty() ? QString() : modRenluyen::XeploaiRL(y->diemRL));
                Grid->setCellText(r, colTL, y->diemRLTL);
                Grid->setCellText(r, colXLTL, y->diemRLTL.isEmpty() ? QString() : modRenluyen::XeploaiRL(y->diemRLTL));
                Grid->setCellText(r, colGhichu, y->note);
            }
            progress.step();
        }
    }
    // Has to follow the last cell written, so that the filled values are the starting point and
    // only later edits count as changes.
    Grid->MarkLoaded();
    SavedRows.setPersons(persons::loadedOf(students));
    setProperty("loading", false);
}

// The year score comes from the two term cells as they stand in the grid, and is then passed on to
// the cumulative score, so unsaved edits show in both at once. The student's first year and stored
// year scores are fetched on every call, which makes this costly when run over many rows.
void frmRenluyen::TinhRLTichluy(int row)
{
    const QString maSV = Grid->CellText(row, colMaSV);
    Grid->setCellText(row, colXLHK1, modRenluyen::XeploaiRL(Grid->CellText(row, colHK1)));
    Grid->setCellText(row, colXLHK2, modRenluyen::XeploaiRL(Grid->CellText(row, colHK2)));
    const std::optional<float> y = conduct::yearScore(cellScore(Grid, row, colHK1), cellScore(Grid, row, colHK2));
    Grid->setCellText(row, colNam, scoreText(y));
    // With no year score the band is blanked rather than asked for; the cumulative band below
    // follows the same rule.
    Grid->setCellText(row, colXLNam, y ? modRenluyen::XeploaiRL(scoreText(y)) : QString());
    const std::optional<int> first = conduct::firstYearOf(
        gConnection.scalar(QStringLiteral("SELECT MaHKdau FROM Sinhvien WHERE MaSV = ?"), {maSV}).toString());
    // The year code must be numeric: "2023" is passed as 2023, while toInt gives 0 for text that
    // is not a number.
    const std::optional<float> c = conduct::cumulativeScore(conduct::storedYearScores(maSV), first, m_maNH.toInt(), y);
    Grid->setCellText(row, colTL, scoreText(c));
    Grid->setCellText(row, colXLTL, c ? modRenluyen::XeploaiRL(scoreText(c)) : QString());
}

void frmRenluyen::checkScoreCell(int row, int col)
{
    bool ok = false;
    const std::optional<float> v = conduct::parseScore(Grid->CellText(row, col), &ok);
    if (!ok) {
        modMessage::MsgWarning(kInvalidScore);
        Grid->setCellText(row, col, QString());
    } else {
        // The number read is what is kept and saved ("85,5" is 85).
        Grid->setCellText(row, col, scoreText(v));
    }
    // Runs for refused input too, so that the year and cumulative scores do not keep counting a
    // value that was just emptied.
    TinhRLTichluy(row);
}

// Recalculates the whole grid, whichever rows the paste touched; rows count from 1 up to and
// including Rows(). Scores are not validated here, that is left to Save.
void frmRenluyen::AfterPaste()
{
    for (int r = 1; r <= Grid->Rows(); ++r)
        TinhRLTichluy(r);
}

// Returns true only once SaveRows has succeeded. Each earlier exit leaves the grid's changes in
// place so the user can correct them and try again.
bool frmRenluyen::Save()
{
    if (!KiemtraNamhoc() || !yearChosen())
        return false;
    // Closes an open cell editor first, so that the text being typed is in the grid before changed
    // rows are collected.
    Grid->EndEdit();
    const gridsave::Table table =
        conduct::saveTable(m_maNH, kRenluyenTag, cmdSave->toolTip(), GetTenlop(m_maL) + QStringLiteral(" - ") + cboNamhoc->Text());
    // Only rows that differ in the table's fields are collected, so the check below does not look
    // at untouched rows.
    QVector<gridsave::Row> rows = SavedRows.changed(table.fields);
    // Every score must be one before anything is written (pasted cells too).
    for (const gridsave::Row &row : std::as_const(rows)) {
        bool ok1 = false, ok2 = false;
        conduct::parseScore(Grid->CellText(row.gridRow, colHK1), &ok1);
        conduct::parseScore(Grid->CellText(row.gridRow, colHK2), &ok2);
        if (!ok1 || !ok2) {
            modMessage::MsgWarning(kInvalidScore);
            // Puts the cursor on the first bad score of the row: when both are invalid ok1 is
            // false and colHK1 is chosen, and colHK2 only when the first is fine.
            Grid->setCurrentCell(row.gridRow, ok1 ? colHK2 : colHK1);
            return false;
        }
    }
    if (!SaveRows(table, rows))
        return false;
    // The year and cumulative scores shown are those the save stored.
    for (const gridsave::Row &row : std::as_const(rows))
        TinhRLTichluy(row.gridRow);
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

// Nothing is reloaded or reported unless DeleteShown returns true.
void frmRenluyen::cmdDel_Click()
{
    if (!KiemtraNamhoc() || !yearChosen())
        return;
    Grid->EndEdit();
    const gridsave::Table table =
        conduct::deleteTable(m_maNH, kRenluyenTag, cmdDel->toolTip(), GetTenlop(m_maL) + QStringLiteral(" - ") + cboNamhoc->Text());
    {
        // The inner block ends the busy state before the success message appears.
        Busy busy(this);
        // The students shown only: a filter's hidden rows keep their scores.
        if (!listwin::DeleteShown(SavedRows, table, QStringLiteral("Bạn muốn xóa dữ liệu của %1 sinh viên đang hiển thị?")))
            return;
        // Reads the whole class again, so the derived scores on screen are the stored ones after
        // the deletion.
        LoadData(m_maL);
    }
    ShowSuccess(QStringLiteral("Xóa xong"));
}

// Only visibility changes. The band texts are written whether or not their columns show, so
// ticking the box needs no reload.
void frmRenluyen::chkXeploai_Click()
{
    const bool on = chkXeploai->isChecked();
    for (int c : {colXLHK1, colXLHK2, colXLNam, colXLTL})
        Grid->setColVisible(c, on);
}

void frmRenluyen::chkNhaphang_Click()
{
    Grid->setMoveDirection(chkNhaphang->isChecked() ? 0 : 1);
}

void frmRenluyen::PrintTitles(QString &tieude1, QString &tieude2) const
{
    // Uses the chooser's display text, not the year code in m_maNH.
    tieude1 = QStringLiteral("Kết quả rèn luyện năm học ") + cboNamhoc->Text();
    tieude2 = GetTieudeLopHienthi(m_maL, listwin::kGridPrintLanguage);
}

// Key: the class (the class tree's selected class when absent).
CAD_REGISTER_FORM(frmRenluyen, {}, [](const forms::Args &a) -> QWidget * {
    const QString key = a.value(QStringLiteral("Key"), gKeyLSH).trimmed();
    // Created without a parent, so whoever receives the returned pointer is responsible for its
    // lifetime.
    auto *w = new frmRenluyen(key);
    // A year code, looked up among the item texts, the same value cboNamhoc_Click keeps in m_maNH.
    // When it is absent, whatever line the chooser already stands on is used.
    const QString year = a.value(QStringLiteral("MaNH"));
    if (!year.isEmpty())
        w->cboNamhoc->setListIndex(w->cboNamhoc->FindItem(year, bmTxCombo::bmSItemText));
    // Opening on the selected year loads it.
    if (w->cboNamhoc->ListIndex() >= 0)
        w->cboNamhoc_Click();
    return w;
})
