/*
 * Shows one student's course results, tuition, term standing and conduct on four grids, and starts
 * export, sorting and the transcript report from them. The constructor takes the student from
 * gMaSVChon, lays out the columns once and makes the first load by choosing the 4-point scale. A
 * change of scale reloads all four grids, and the two term grids share one list, m_terms.
 * Double-clicks and the report pass their selection on through globals such as gMaHK, gMaHPChon
 * and gDSHocphan, so these are set before the other window or report is started.
 */
#include "students/frmThongtinSV.h"

#include "grades/modDiem.h"
#include "reports/modRpt.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/RecordText.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/grid/frmSapxepGrid.h"
#include "shared/grid/modGrid.h"
#include "shared/modDocso.h"
#include "shared/modMessage.h"
#include "students/StudentSummary.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Background of the two grade cells of a course that is not passed.
const QColor kFailTint(255, 192, 192);

// One grid column as SetupGrid lists it; align takes one of the three constants below, and kind
// one of the bmSheet cell kinds.
struct InfoColumn {
    const char *caption;
    int width;
    int align;
    int kind;
};

constexpr int kL = bmSheet::AlignLeft;
constexpr int kC = bmSheet::AlignCenter;
constexpr int kR = bmSheet::AlignRight;

// Column 1 is the row number, so the first entry of a list becomes sheet column 2, the second
// column 3, and so on. The loaders and the double-click handlers address cells by these shifted
// numbers.
void build(bmSheet *g, std::initializer_list<InfoColumn> columns)
{
    g->ClearRows(true);
    g->AddColumn(QString(), QStringLiteral("Stt"), kC, 30, true, bmSheet::KindFixedText);
    int i = 0;
    for (const InfoColumn &c : columns) {
        // The second column keeps the row's key, hidden.
        g->AddColumn(QString(), QString::fromUtf8(c.caption), c.align, i == 0 ? 0 : c.width, i != 0, c.kind);
        ++i;
    }
}

// A window of another area shown modally when it is part of the program.
void showModal(const QString &name, const forms::Args &args)
{
    // A name that is not registered makes the request do nothing.
    if (!forms::isRegistered(name))
        return;
    QWidget *w = forms::create(name, args);
    // Only a dialog can be run with exec(), which returns after it closes; another kind of widget
    // is just shown and the call returns at once.
    if (auto *dlg = qobject_cast<QDialog *>(w))
        dlg->exec();
    else
        w->show();
}

} // namespace

frmThongtinSV::frmThongtinSV(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmThongtinSV"));
    setModal(true);
    bmTab = new QTabWidget(this);
    bmTab->setObjectName(QStringLiteral("bmTab"));
    const char *captions[] = {"Học tập", "Học phí", "Học vụ", "Rèn luyện"};
    const char *names[] = {"GridKQ", "GridHP", "GridHV", "GridRL"};
    // Addresses of the members, so that one loop can create and store the grids. The order of the
    // three arrays is the tab order that currentGrid and bmTab_TabClick count on.
    bmSheet **grids[] = {&GridKQ, &GridHP, &GridHV, &GridRL};
    for (int i = 0; i < 4; ++i) {
        *grids[i] = new bmSheet(bmTab);
        (*grids[i])->setObjectName(QLatin1String(names[i]));
        bmTab->addTab(*grids[i], QString::fromUtf8(captions[i]));
    }
    // Needed for the tick column, where the user picks the courses for the transcript; the other
    // columns of this grid are of fixed kinds.
    GridKQ->setEditable(true);

    auto *tools = new QHBoxLayout;
    // Stores the new button in the member passed by reference and appends it to the toolbar, so
    // the order of the calls is the order on screen.
    const auto button = [&](QToolButton *&b, const char *name, const char *tip, const char *text) {
        b = listwin::ToolButton(this, QLatin1String(name), QString::fromUtf8(tip), QString::fromUtf8(text));
        tools->addWidget(b);
    };
    button(cmdExcel, "cmdExcel", "Chuyển sang Excel", "Excel");
    button(cmdSX, "cmdSX", "Sắp xếp danh sách", "Sắp xếp");
    button(cmdBDSinhvienHT, "cmdBDSinhvienHT", "Bảng điểm học tập", "Bảng điểm");
    tools->addStretch();
    lblThangdiem = new QLabel(QStringLiteral("Thang điểm"), this);
    optThang4 = new QRadioButton(QStringLiteral("4"), this);
    optThang10 = new QRadioButton(QStringLiteral("10"), this);
    optThang4->setObjectName(QStringLiteral("optThang4"));
    optThang10->setObjectName(QStringLiteral("optThang10"));
    tools->addWidget(lblThangdiem);
    tools->addWidget(optThang4);
    tools->addWidget(optThang10);
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(bmTab, 1);
    layout->addLayout(bottom);

    connect(cmdExcel, &QToolButton::clicked, this, &frmThongtinSV::cmdExcel_Click);
    connect(cmdSX, &QToolButton::clicked, this, &frmThongtinSV::cmdSX_Click);
    connect(cmdBDSinhvienHT, &QToolButton::clicked, this, &frmThongtinSV::cmdBDSinhvienHT_Click);
    connect(optThang4, &QRadioButton::clicked, this, &frmThongtinSV::optThang4_Click);
    connect(optThang10, &QRadioButton::clicked, this, &frmThongtinSV::optThang10_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    // The signal counts tabs from 0, bmTab_TabClick from 1.
    connect(bmTab, &QTabWidget::currentChanged, this, [this](int i) { bmTab_TabClick(i + 1); });
    connect(GridKQ, &bmSheet::DblClick, this, &frmThongtinSV::GridKQ_DblClick);
    connect(GridHP, &bmSheet::DblClick, this, &frmThongtinSV::GridHP_DblClick);

    // The window's own copy: a later change of the global does not switch the student shown here.
    m_maSV = gMaSVChon;
    setWindowTitle(modGlobal::GetTenSV(m_maSV));
    SetupGrid();
    // Called by hand because the first tab became current before the signal was connected, so
    // nothing else would set the visibility of the scale controls.
    bmTab_TabClick(1);
    // setChecked does not emit clicked, so the handler is called as well; it performs the first
    // load.
    optThang4->setChecked(true);
    optThang4_Click();
    resize(760, 460);
    modHethong::CenterForm(this, false, true);
}

// Clears gGrid if it still points to one of the grids that are destroyed with this window, which
// would leave it dangling. A grid of another window is left alone.
frmThongtinSV::~frmThongtinSV()
{
    if (gGrid && (gGrid == GridKQ || gGrid == GridHP || gGrid == GridHV || gGrid == GridRL))
        gGrid = nullptr;
}

// The order of the entries is bound to the column numbers in the loaders. In GridKQ, for example,
// the hidden course code is column 2, the tick 3, the grade 8 and the letter 9; a new entry in the
// middle shifts all that follow.
void frmThongtinSV::SetupGrid()
{
    constexpr int text = bmSheet::KindFixedText;
    constexpr int number = bmSheet::KindFixedNumber;
    build(GridKQ, {{"Mã HP", 100, kL, text},
                   {"Chọn", 40, kL, bmSheet::KindCheck},
                   {"Tên học phần", 250, kL, text},
                   {"Số tín chỉ", 40, kC, number},
                   {"Điều kiện", 40, kC, bmSheet::KindFixedCheck},
                   {"Nhóm tự chọn", 90, kL, text},
                   {"ĐHP", 40, kC, number},
                   {"ĐHP chữ", 40, kC, text}});
    build(GridHP, {{"Mã HK", 100, kL, text},
                   {"Học kỳ", 80, kC, text},
                   {"Học phí", 76, kR, number},
                   {"Miễn giảm", 76, kR, number},
                   {"Phải nộp", 76, kR, number},
                   {"Đã nộp", 76, kR, number},
                   {"Còn thiếu", 76, kR, number},
                   {"Còn thiếu lũy kế", 80, kR, number}});
    build(GridHV, {{"Mã HK", 100, kL, text},
                   {"Học kỳ", 80, kC, text},
                   {"Số TC đăng ký", 50, kC, number},
                   {"Số TC mới", 50, kC, number},
                   {"ĐTB học kỳ", 50, kC, number},
                   {"ĐTB tích lũy", 50, kC, number},
                   {"Số TC tích lũy", 50, kC, number},
                   {"Xét học vụ", 80, kL, text},
                   {"Ghi chú", 130, kL, text}});
    build(GridRL, {{"Mã HK", 100, kL, text},
                   {"Học kỳ", 80, kC, text},
                   {"Khen thưởng", 170, kL, text},
                   {"Kỷ luật", 170, kL, text},
                   {"Điểm rèn luyện", 60, kC, number},
                   {"Điểm RL tích lũy", 60, kC, number}});
}

// Runs from the tab signal and from direct calls. If another tab is current, setCurrentIndex emits
// currentChanged and this method is entered once more with the same number; the index then
// matches, so the recursion ends there.
void frmThongtinSV::bmTab_TabClick(int tab)
{
    if (bmTab->currentIndex() != tab - 1)
        bmTab->setCurrentIndex(tab - 1);
    // The scale choice appears with the course grades (1) and the term averages (3). The
    // transcript button needs the ticks of GridKQ, so it appears on tab 1 alone.
    const bool scale = tab == 1 || tab == 3;
    lblThangdiem->setVisible(scale);
    optThang4->setVisible(scale);
    optThang10->setVisible(scale);
    cmdBDSinhvienHT->setVisible(tab == 1);
}

void frmThongtinSV::optThang4_Click()
{
    m_scale = QStringLiteral("Bon");
    LoadData();
}

void frmThongtinSV::optThang10_Click()
{
    m_scale.clear();
    LoadData();
}

// Rebuilds all rows for the current student and scale, so ticks the user changed in GridKQ return
// to their starting values. m_terms must be read before LoadHocvu and LoadRenluyen, which display
// it without a query of their own.
void frmThongtinSV::LoadData()
{
    LoadKetqua();
    LoadHocphi();
    m_terms = studentsummary::LoadTongket(m_maSV, modDiem::HockyHientai(), m_scale);
    LoadHocvu();
    LoadRenluyen();
}

void frmThongtinSV::LoadKetqua()
{
    GridKQ->ClearRows();
    // Keeps the sheet from repainting for every cell; it must be switched on again after the loop.
    GridKQ->setRedraw(false);
    for (const studentsummary::CourseRow &c : studentsummary::LoadKetqua(m_maSV, m_scale)) {
        // The number AddRow returns addresses the row and also serves as its visible Stt.
        const int r = GridKQ->AddRow();
        GridKQ->SetCell(r, 1, QString::number(r));
        GridKQ->SetCell(r, 2, c.maHP);
        // A course with a letter grade starts ticked, so the transcript covers the graded courses
        // unless the user changes the choice.
        GridKQ->SetCell(r, 3, c.letter.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        GridKQ->SetCell(r, 4, c.hocphan);
        GridKQ->SetCell(r, 5, db::numberText(c.sotinchi));
        GridKQ->SetCell(r, 6, c.dieukien ? QStringLiteral("1") : QStringLiteral("0"));
        GridKQ->SetCell(r, 7, c.nhom);
        GridKQ->SetCell(r, 8, c.grade);
        GridKQ->SetCell(r, 9, c.letter);
        // The tint follows passed and not the letter, so a course without a grade is tinted too
        // whenever passed is false.
        const QColor back = c.passed ? QColor(Qt::white) : kFailTint;
        GridKQ->setCellBackColor(r, 8, back);
        GridKQ->setCellBackColor(r, 9, back);
    }
    GridKQ->setRedraw(true);
}

void frmThongtinSV::LoadHocphi()
{
    GridHP->ClearRows();
    GridHP->setRedraw(false);
    for (const studentsummary::FeeRow &f : studentsummary::LoadHocphi(m_maSV, modDiem::HockyHientai())) {
        const int r = GridHP->AddRow();
        GridHP->SetCell(r, 1, QString::number(r));
        GridHP->SetCell(r, 2, f.maHK);
        GridHP->SetCell(r, 3, modGlobal::TenHockyNgan(f.maHK, true));
        // The six amounts fill columns 4 to 9, so their order must match the headings: hocphi
        // lands in 4, conthieu in 8 and the running shortfall conthieuDen in 9.
        int c = 4;
        for (qint64 v : {f.hocphi, f.miengiam, f.phainop, f.danop, f.conthieu, f.conthieuDen})
            GridHP->SetCell(r, c++, FormatSo(v));
    }
    GridHP->setRedraw(true);
}

void frmThongtinSV::LoadHocvu()
{
    GridHV->ClearRows();
    GridHV->setRedraw(false);
    // as_const keeps the range loop from detaching the shared vector, which could copy it.
    for (const studentsummary::TermRow &t : std::as_const(m_terms)) {
        const int r = GridHV->AddRow();
        GridHV->SetCell(r, 1, QString::number(r));
        GridHV->SetCell(r, 2, t.maHK);
        GridHV->SetCell(r, 3, modGlobal::TenHockyNgan(t.maHK, true));
        GridHV->SetCell(r, 4, db::numberText(double(t.tinchi)));
        GridHV->SetCell(r, 5, db::numberText(double(t.tinchiMoi)));
        GridHV->SetCell(r, 6, t.dtb);
        GridHV->SetCell(r, 7, t.dtbtl);
        GridHV->SetCell(r, 8, t.sotinchiTL);
        GridHV->SetCell(r, 9, t.kqXetHV);
        GridHV->SetCell(r, 10, t.ghichu);
    }
    GridHV->setRedraw(true);
}

// Walks the same m_terms as LoadHocvu, so both tabs are filled with the same terms in the same
// order.
void frmThongtinSV::LoadRenluyen()
{
    GridRL->ClearRows();
    GridRL->setRedraw(false);
    for (const studentsummary::TermRow &t : std::as_const(m_terms)) {
        const int r = GridRL->AddRow();
        GridRL->SetCell(r, 1, QString::number(r));
        GridRL->SetCell(r, 2, t.maHK);
        GridRL->SetCell(r, 3, modGlobal::TenHockyNgan(t.maHK, true));
        GridRL->SetCell(r, 4, t.khenthuong);
        GridRL->SetCell(r, 5, t.kyluat);
        GridRL->SetCell(r, 6, t.diemRL);
        GridRL->SetCell(r, 7, t.diemRLTL);
    }
    GridRL->setRedraw(true);
}

// Gives null when no tab is current, hence the test in the callers.
bmSheet *frmThongtinSV::currentGrid() const
{
    switch (bmTab->currentIndex()) {
    case 0:
        return GridKQ;
    case 1:
        return GridHP;
    case 2:
        return GridHV;
    case 3:
        return GridRL;
    default:
        return nullptr;
    }
}

void frmThongtinSV::cmdExcel_Click()
{
    if (bmSheet *g = currentGrid())
        modGrid::ExportGridExcel(g);
}

void frmThongtinSV::cmdSX_Click()
{
    if (bmSheet *g = currentGrid())
        frmSapxepGrid::ShowFor(g, this);
}

// Reports on the ticked courses. The first letter of the class key picks the report: "C" leads to
// BC_BDSVHT and "T" to BC_BDSVHTTHS, while another letter ends the method with the window still
// open.
void frmThongtinSV::cmdBDSinhvienHT_Click()
{
    QStringList courses;
    // Data rows count from 1; column 3 holds the tick and column 2 the hidden course code.
    for (int r = 1; r <= GridKQ->Rows(); ++r)
        if (GridKQ->CellNumber(r, 3) == 1)
            courses << GridKQ->CellText(r, 2);
    if (courses.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Không có học phần nào được chọn."));
        return;
    }
    // The student and the courses travel in globals, so they are filled before the show-routine is
    // called.
    gDSHocphan = db::codelist::make(courses);
    gDSSV = db::codelist::make({m_maSV});
    const QString level = gKeyLSH.left(1);
    if (level == QLatin1String("C")) {
        gMaNDBaocao = QStringLiteral("BC_BDSVHT");
        modRpt::ShowRptBDSinhvienHT(objectName());
    } else if (level == QLatin1String("T")) {
        gMaNDBaocao = QStringLiteral("BC_BDSVHTTHS");
        modRpt::ShowRptBDSinhvienHTThS(objectName());
    } else {
        return;
    }
    // The show-routine closes the window it is given; this one is modal.
    accept();
}

void frmThongtinSV::GridKQ_DblClick(int row, int col)
{
    // Ignores the heading row and columns up to the tick, so that fast clicking on a tick does not
    // open the result window.
    if (row == 0 || col <= 3)
        return;
    // Set again from the window's own copy, since the global may have moved to another student in
    // the meantime.
    gMaSVChon = m_maSV;
    gMaHK = QStringLiteral("501");
    gMaHPChon = GridKQ->CellText(row, 2);
    showModal(QStringLiteral("frmKetquaHocphan"), {{QStringLiteral("MaSV"), m_maSV}, {QStringLiteral("MaHP"), gMaHPChon}});
}

void frmThongtinSV::GridHP_DblClick(int row, int col)
{
    // This grid has no tick column, so a double-click in any column from 1 on opens the fee
    // window.
    if (row == 0 || col == 0)
        return;
    gMaSVChon = m_maSV;
    gMaHK = GridHP->CellText(row, 2);
    // The fee window opens on the student and the term of the row.
    showModal(QStringLiteral("frmHocphi_SV"), {{QStringLiteral("MaSV"), m_maSV}, {QStringLiteral("MaHK"), gMaHK}});
}

CAD_REGISTER_FORM(frmThongtinSV, {"MaSV"}, [](const forms::Args &a) -> QWidget * {
    // The constructor takes no student argument and reads this global, so it must be set first.
    gMaSVChon = a.value(QStringLiteral("MaSV"));
    return new frmThongtinSV;
})
