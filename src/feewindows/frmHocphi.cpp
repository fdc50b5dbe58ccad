/*
 * Builds and fills the tuition grid for the classes in DSLop, for one term or for the whole
 * course. Picking a line in cboHocky stores its key in m_key, and layout() derives the grid's
 * shape from that key and chkTonghop. A load runs SetupGrid for the columns, then addStudentRows,
 * addClassRow or addCourseRows for the cells, so the column lists, the fill order and the ranges
 * of firstTotal and lastTotal have to change together. Opening a student, copying and printing ask
 * layout() again and read cells by fixed column number. The registration at the end opens the
 * window from named arguments.
 */
#include "feewindows/frmHocphi.h"

#include "feewindows/FeeGrid.h"
#include "feewindows/frmHocphi_SV.h"
#include "fees/ClassStatement.h"
#include "mainwindow/frmMain.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

using S = bmSheet;
using feegrid::amountText;

// Key of the whole-course line. It is three characters long, so it passes the same length test in
// cboHocky_Click as a term key.
const QString kAll = QStringLiteral("All");

// QString::number drops trailing zeros, so 3.0 shows as "3" and 2.5 as "2.5".
QString creditText(float credits)
{
    return QString::number(double(credits));
}

} // namespace

frmHocphi::frmHocphi(const QStringList &classes, const QString &nodeText, QWidget *parent)
    : ListWindow(parent), m_nodeText(nodeText)
{
    setObjectName(QStringLiteral("frmHocphi"));
    DSLop = classes;
    asksBeforeClosing = false;
    barLayout->addWidget(new QLabel(QStringLiteral("Thống kê :"), bmBar));
    cboHocky = new bmTxCombo(bmBar);
    cboHocky->setObjectName(QStringLiteral("cboHocky"));
    cboHocky->setEditable(true);
    cboHocky->setMinimumWidth(160);
    barLayout->addWidget(cboHocky);
    chkTonghop = new QCheckBox(QStringLiteral("Tổng hợp theo lớp"), bmBar);
    chkTonghop->setObjectName(QStringLiteral("chkTonghop"));
    barLayout->addWidget(chkTonghop);
    cmdChitiet = addButton(QStringLiteral("cmdChitiet"), QStringLiteral("Xem chi tiết"), QStringLiteral("Chi tiết"),
                           [this] { MoSinhvien(Grid->Row(), Grid->Col()); });
    cmdDSchon = addButton(QStringLiteral("cmdDSchon"), QStringLiteral("Chuyển vào danh sách"), QStringLiteral("Chọn"),
                          [this] { cmdDSchon_Click(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"),
                         [this] { cmdPrintTotals_Click(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"),
                      [this] { cmdSX_Click(); });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdShowHide = addButton(QStringLiteral("cmdShowHide"), QStringLiteral("Hiện / ẩn hàng cột"), QStringLiteral("Ẩn/hiện"),
                            [this] { feegrid::showHideColumns(Grid, this); });
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { cboHocky_Click(); });
    barLayout->addStretch(1);
    // The reload hook takes the same path as cmdRefresh, so the chosen term is checked again
    // before rows are read.
    reload = [this] { cboHocky_Click(); };

    connect(cboHocky, &bmTxCombo::Click, this, [this] { cboHocky_Click(); });
    // Typing in the chooser leaves no term chosen until a line is picked again.
    connect(cboHocky, &QComboBox::editTextChanged, this, [this](const QString &text) {
        // An editable combo can keep its index while the text is being changed, so the text is
        // compared with the chosen line as well.
        if (cboHocky->ListIndex() < 0 || text != cboHocky->List(cboHocky->ListIndex()))
            m_key.clear();
    });
    // clicked comes from the user's action and not from setChecked, so code can set the box
    // without starting a load.
    connect(chkTonghop, &QCheckBox::clicked, this, [this] { chkTonghop_Click(); });
    connect(Grid, &bmSheet::DblClick, this, [this](int row, int col) { MoSinhvien(row, col); });
    connectGrid();

    // No term is chosen and the box is clear at this point, so the grid starts with the
    // per-student columns and no rows.
    SetupGrid();
    // The terms are loaded by the first character of the first class code; the isEmpty test keeps
    // first() from being called on an empty list.
    modGlobal::LoadComboHocky(cboHocky, DSLop.isEmpty() ? QString() : DSLop.first().left(1), true, true);
    cboHocky->AddItem(QStringLiteral("Toàn khóa"), -1, false, -1, kAll);
    SetRight();
}

// The whole-course key wins over the check box, which matters for a term only. An empty m_key
// counts as a term here, so callers that need a chosen term must test for it themselves.
frmHocphi::Layout frmHocphi::layout() const
{
    if (m_key == kAll)
        return WholeCourse;
    return chkTonghop->isChecked() ? PerClass : PerStudent;
}

// Grid columns count from 1. The totals start at the registered credits per student (8), and at
// the tuition charge per class (4) and for the whole course (7).
int frmHocphi::firstTotal() const
{
    switch (layout()) {
    case PerStudent:
        return 8;
    case PerClass:
        return 4;
    case WholeCourse:
        return 7;
    }
    return 1;
}

// For the whole course the end moves with the number of terms: with 3 terms they fill columns 10
// to 12, the total paid is 13 and the amount owed 14, which is 11 + 3. The class name after it
// stays out of the totals.
int frmHocphi::lastTotal() const
{
    switch (layout()) {
    case PerStudent:
        return 15;
    case PerClass:
        return 9;
    case WholeCourse:
        return 11 + int(m_terms.size());
    }
    // Together with the 1 that ends firstTotal this gives an empty range, first above last.
    return 0;
}

void frmHocphi::SetupGrid()
{
    // With a single class the class column is still defined, only flagged differently, so the
    // column numbers do not depend on how many classes are open.
    const bool manyClasses = DSLop.size() > 1;
    using feegrid::Column;
    switch (layout()) {
    case PerStudent:
        feegrid::defineColumns(Grid, {
                                         {"Stt", 30, S::AlignCenter, S::KindFixedText, true},
                                         {"MaSV", 100, S::AlignCenter, S::KindFixedText, false},
                                         {"Mã số", 100, S::AlignCenter, S::KindFixedText, true},
                                         {"Họ lót", 140, S::AlignLeft, S::KindFixedText, true},
                                         {"Tên", 60, S::AlignLeft, S::KindFixedText, true},
                                         {"Ngày sinh", 80, S::AlignCenter, S::KindFixedDate, true},
                                         {"Số tài khoản", 90, S::AlignCenter, S::KindFixedText, false},
                                         {"Số TC đăng ký", 60, S::AlignCenter, S::KindFixedNumber, true},
                                         {"Số TC mới", 60, S::AlignCenter, S::KindFixedNumber, true},
                                         {"Học phí", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Miễn giảm", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Phải nộp", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Đã nộp", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Còn thiếu", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Còn thiếu lũy kế", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Lớp", 80, S::AlignCenter, S::KindFixedText, manyClasses},
                                         {"Ghi chú", 300, S::AlignLeft, S::KindFixedText, true},
                                     });
        break;
    case PerClass:
        feegrid::defineColumns(Grid, {
                                         {"Stt", 30, S::AlignCenter, S::KindFixedText, true},
                                         {"MaL", 100, S::AlignCenter, S::KindFixedText, false},
                                         {"Lớp", 150, S::AlignCenter, S::KindFixedText, true},
                                         {"Học phí", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Miễn giảm", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Phải nộp", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Đã nộp", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Còn thiếu", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Còn thiếu lũy kế", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Ghi chú", 100, S::AlignCenter, S::KindFixedText, true},
                                     });
        break;
    case WholeCourse: {
        // The terms are read before the columns are made, since they decide how many there are.
        // loadRows passes the same list to the statement query and addCourseRows walks it in the
        // same order, which keeps each amount under its own term.
        m_terms = modHocphi::HockyDanopLop(DSLop);
        feegrid::defineColumns(Grid, {
                                         {"Stt", 30, S::AlignCenter, S::KindFixedText, true},
                                         {"MaSV", 100, S::AlignCenter, S::KindFixedText, false},
                                         {"Mã số", 100, S::AlignCenter, S::KindFixedText, true},
                                         {"Họ lót", 140, S::AlignLeft, S::KindFixedText, true},
                                         {"Tên", 60, S::AlignLeft, S::KindFixedText, true},
                                         {"Ngày sinh", 80, S::AlignCenter, S::KindFixedDate, true},
                                         {"Học phí", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Miễn giảm", 80, S::AlignRight, S::KindFixedNumber, true},
                                         {"Phải nộp", 80, S::AlignRight, S::KindFixedNumber, true},
                                     });
        for (const QString &t : std::as_const(m_terms))
            Grid->AddColumn(t, modGlobal::TenHocky(t, true), S::AlignRight, 80, true, S::KindFixedNumber);
        Grid->AddColumn({}, QStringLiteral("Tổng đã nộp"), S::AlignRight, 80, true, S::KindFixedNumber);
        Grid->AddColumn({}, QStringLiteral("Còn thiếu"), S::AlignRight, 80, true, S::KindFixedNumber);
        Grid->AddColumn({}, QStringLiteral("Lớp"), S::AlignCenter, 80, manyClasses, S::KindFixedText);
        break;
    }
    }
}

void frmHocphi::SetRight()
{
    // The student dialog takes a single term, so the whole-course rows cannot open it; MoSinhvien
    // makes the same test for double clicks.
    cmdChitiet->setEnabled(layout() == PerStudent);
    // The per-class rows hold no students to copy.
    cmdDSchon->setEnabled(layout() != PerClass);
}

void frmHocphi::SetBusy(bool on)
{
    ListWindow::SetBusy(on);
}

void frmHocphi::cboHocky_Click()
{
    const QString key = cboHocky->SelItemText();
    // Term keys have three characters. With no line chosen the key fails this test, and the rows
    // already shown stay as they are.
    if (key.size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Cần phải chọn học kỳ."));
        cboHocky->setListIndex(-1);
        cboHocky->setFocus();
        return;
    }
    m_key = key;
    // layout() ignores the box for the whole course, so it is hidden there. Its state is kept and
    // applies again once a term is picked.
    chkTonghop->setVisible(m_key != kAll);
    loadRows();
}

void frmHocphi::chkTonghop_Click()
{
    // Without a chosen term there is nothing to reload; the new state of the box is used by the
    // next load.
    if (m_key.isEmpty())
        return;
    loadRows();
}

void frmHocphi::loadRows()
{
    // The loading property is set before the busy guard starts and cleared after the guard's block
    // has ended, so it covers the whole load.
    setProperty("loading", true);
    {
        Busy busy(this);
        // This must come before the statements are read: for the whole course it refills m_terms,
        // which ThongkeHocphiTK receives below. The columns are rebuilt on each load because the
        // layout may have changed since the last one.
        SetupGrid();
        Grid->ClearRows();
        DropFilters();
        modFillbar::Progress progress(int(DSLop.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
        // The students' statements of every class are read at once.
        QVector<QVector<modHocphi::StatementStudent>> statements;
        QHash<QString, QString> names;
        // Per-class rows get their totals and names one class at a time in addClassRow, so both
        // containers stay empty in that layout and must not be indexed.
        if (layout() != PerClass) {
            statements = layout() == PerStudent ? modHocphi::ThongkeHocphiHK(DSLop, m_key) : modHocphi::ThongkeHocphiTK(DSLop, m_terms);
            names = GetTenlops(DSLop);
        }
        // statements is read by the position of the class in DSLop, so it has to hold one entry
        // per class in that order, including classes without students.
        for (int i = 0; i < int(DSLop.size()); ++i) {
            const QString &maL = DSLop.at(i);
            switch (layout()) {
            case PerStudent:
                // The names are looked up by upper-case class code; a code that is not found gives
                // an empty name, and its students are still listed.
                addStudentRows(names.value(maL.toUpper()), statements.at(i));
                break;
            case PerClass:
                addClassRow(maL);
                break;
            case WholeCourse:
                addCourseRows(names.value(maL.toUpper()), statements.at(i));
                break;
            }
            progress.step();
        }
    }
    setProperty("loading", false);
}

void frmHocphi::addStudentRows(const QString &tenLop, const QVector<modHocphi::StatementStudent> &students)
{
    for (const modHocphi::StatementStudent &s : students) {
        const int r = Grid->AddRow();
        // The running number is the grid row itself, so it goes on from class to class: after a
        // first class of 30 students the second begins at 31.
        Grid->setCellText(r, 1, QString::number(r));
        // The order here is the column order of the per-student layout from column 2 on. A cell
        // added or moved needs the same change in SetupGrid, and in firstTotal and lastTotal if it
        // shifts the amounts.
        const QString cells[] = {s.maSV,
                                 s.maso,
                                 s.holot,
                                 s.ten,
                                 s.ngaysinh,
                                 s.sotaikhoan,
                                 creditText(s.tcDangky),
                                 creditText(s.tcMoi),
                                 amountText(s.hocphi),
                                 amountText(s.miengiam),
                                 amountText(s.phainop),
                                 amountText(s.danop),
                                 amountText(s.conthieu),
                                 amountText(s.conthieuLuyke),
                                 tenLop,
                                 s.ghichu};
        int c = 2;
        for (const QString &t : cells)
            Grid->setCellText(r, c++, t);
    }
}

// Runs its own totals query for the class, so a load costs at least one query per class in this
// layout. The last column, for remarks, is left unfilled.
void frmHocphi::addClassRow(const QString &maL)
{
    const modHocphi::StatementClass t = modHocphi::ThongkeHocphiLop(maL, m_key);
    const int r = Grid->AddRow();
    Grid->setCellText(r, 1, QString::number(r));
    Grid->setCellText(r, 2, maL);
    Grid->setCellText(r, 3, GetTenlop(maL));
    const qint64 amounts[] = {t.hocphi, t.miengiam, t.phainop, t.danop, t.conthieu, t.conthieuLuyke};
    // The six amounts fill columns 4 to 9, the range that firstTotal and lastTotal give for this
    // layout.
    int c = 4;
    for (qint64 a : amounts)
        Grid->setCellText(r, c++, amountText(a));
}

void frmHocphi::addCourseRows(const QString &tenLop, const QVector<modHocphi::StatementStudent> &students)
{
    for (const modHocphi::StatementStudent &s : students) {
        const int r = Grid->AddRow();
        Grid->setCellText(r, 1, QString::number(r));
        Grid->setCellText(r, 2, s.maSV);
        Grid->setCellText(r, 3, s.maso);
        Grid->setCellText(r, 4, s.holot);
        Grid->setCellText(r, 5, s.ten);
        Grid->setCellText(r, 6, s.ngaysinh);
        Grid->setCellText(r, 7, amountText(s.hocphi));
        Grid->setCellText(r, 8, amountText(s.miengiam));
        Grid->setCellText(r, 9, amountText(s.phainop));
        int c = 10;
        // A student's payments are looked up by term, so a term he has no entry for yields the
        // default value and the following amounts keep their columns.
        for (const QString &t : std::as_const(m_terms))
            Grid->setCellText(r, c++, amountText(s.danopHK.value(t)));
        Grid->setCellText(r, c++, amountText(s.tongDanop));
        Grid->setCellText(r, c++, amountText(s.conthieu));
        Grid->setCellText(r, c, tenLop);
    }
}

void frmHocphi::MoSinhvien(int row, int col)
{
    // Elsewhere the row is a class, or m_key names the whole course instead of one term, and the
    // dialog needs both a student and a term.
    if (layout() != PerStudent)
        return;
    // Rows count from 1, so a heading or an empty grid ends in the warning instead of a cell read.
    if (row < 1 || col < 1 || row > Grid->Rows()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn sinh viên."));
        return;
    }
    // The chosen student and term are also left in the globals, where they remain after the dialog
    // closes.
    gMaSVChon = Grid->CellText(row, 2);
    gMaHK = m_key;
    frmHocphi_SV dlg(gMaSVChon, gMaHK, this);
    dlg.exec();
}

void frmHocphi::cmdDSchon_Click()
{
    if (!KiemtraHocky())
        return;
    // Columns 2, 4 and 5 hold the student's code, family name and given name in both student
    // layouts; in the per-class layout they hold a class code and amounts.
    if (layout() == PerClass)
        return;
    feegrid::copyToChosenList(Grid, 2, 4, 5);
    ShowSuccess(QStringLiteral("Chuyển xong"));
}

void frmHocphi::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Thống kê học phí ")
              + (m_key == kAll ? QStringLiteral("toàn khóa") : modGlobal::TenHocky(m_key, false));
    tieude2 = m_nodeText;
}

void frmHocphi::cmdPrintTotals_Click()
{
    QString t1, t2;
    PrintTitles(t1, t2);
    // The range is worked out when printing starts, so it follows the layout in force at that
    // moment.
    feegrid::printWithTotals(this, Grid, firstTotal(), lastTotal(), t1, t2);
}

// Classes: the quoted class list (gDSLop when absent); Title: the node's text;
// MaHK: the term to show ("All" for the whole course); Tonghop=1: per class.
CAD_REGISTER_FORM(frmHocphi, {}, [](const forms::Args &a) -> QWidget * {
    // LoadDSLop takes its classes from the global gDSLop, so the argument is put there for the
    // call and the former value restored right after. The class tree's own choice is thus
    // unchanged once the window is open.
    const QString saved = gDSLop;
    if (a.contains(QStringLiteral("Classes")))
        gDSLop = a.value(QStringLiteral("Classes"));
    QStringList classes;
    modGlobal::LoadDSLop(classes);
    gDSLop = saved;
    // A missing or empty title falls back to the selected tree node, provided the main window
    // exists.
    QString title = a.value(QStringLiteral("Title"));
    if (title.isEmpty() && frmMain::instance())
        title = frmMain::instance()->SelectedNodeText();
    auto *w = new frmHocphi(classes, title);
    // Set before the first load, so that load already uses the right layout.
    w->chkTonghop->setChecked(a.value(QStringLiteral("Tonghop")) == QLatin1String("1"));
    const QString term = a.value(QStringLiteral("MaHK"));
    // A given term replaces the one preselected by the constructor. The search goes by item key
    // and not by the displayed name, which is how "All" finds the whole-course line.
    if (!term.isEmpty())
        w->cboHocky->setListIndex(w->cboHocky->FindItem(term, bmTxCombo::bmSItemText));
    // Opening on the running term loads it at once.
    if (w->cboHocky->ListIndex() >= 0 && w->cboHocky->SelItemText().size() == 3)
        w->cboHocky_Click();
    return w;
})
