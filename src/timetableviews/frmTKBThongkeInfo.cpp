/*
 * Lists the people who are busy at one day and period in a read-only grid, and leads from a row to
 * the person or the course section in the main window. The constructor builds the controls, then
 * SetupGrid lays out the columns and LoadData queries and fills the rows, so the dialog is
 * complete before it is shown. Students and teachers share all of this code: m_ai picks the
 * captions and decides whether the home class column exists, which shifts the columns after it.
 * The registrations at the end build either variant from text arguments.
 */
#include "timetableviews/frmTKBThongkeInfo.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/MainHost.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/grid/frmSapxepGrid.h"
#include "shared/grid/modGrid.h"
#include "shared/modMessage.h"
#include "timetable/PeriodGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using modTKBThongke::Ai;

namespace {

// Column numbers count from 1 and follow the order of the AddColumn calls in SetupGrid; column 1
// is the running number. colLop (10) is the home class for students only. In the teacher window
// column 10 is the section, so code that needs the section must ask colLopHP().
enum { colMa = 2, colMaso, colHolot, colTen, colNgaysinh, colHocphan, colPhong, colThoigian, colLop };

// A navigation member of the main window (ShowSV, ShowGV, ShowLHP).
void showInMainWindow(const char *member, const QString &code)
{
    // The member is looked up by name at run time, so it must be a slot or invokable method taking
    // one QString. A wrong name or signature still compiles; invokeMethod then just returns false.
    // Without a main window the call does nothing.
    if (QWidget *w = mainhost::mainWindow())
        QMetaObject::invokeMethod(w, member, Qt::DirectConnection, Q_ARG(QString, code));
}

} // namespace

// CustomizeWindowHint with only the title hint gives a title bar without a close button, so
// cmdThoat or Escape leaves the dialog.
frmTKBThongkeInfo::frmTKBThongkeInfo(Ai ai, const QStringList &codes, const QDate &ngay, int tiet, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ai(ai), m_codes(codes), m_ngay(ngay),
      m_tiet(tiet)
{
    const bool sv = ai == Ai::SinhVien;
    setObjectName(sv ? QStringLiteral("frmTKBThongkeSVInfo") : QStringLiteral("frmTKBThongkeGVInfo"));
    setWindowTitle(sv ? QStringLiteral("Thống kê TKB sinh viên") : QStringLiteral("Thống kê TKB giáo viên"));
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setText((sv ? QStringLiteral("Danh sách sinh viên có lịch tiết ") : QStringLiteral("Danh sách giáo viên có lịch tiết ")) +
                      QString::number(tiet) + QStringLiteral(" ngày ") + modTKB::NgayText(ngay));
    cmdSX = listwin::ToolButton(this, QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"));
    cmdExcel = listwin::ToolButton(this, QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"));
    Grid = new bmSheet(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setEditable(false);
    cmdThoat = new QPushButton(QStringLiteral("Thoát"), this);
    cmdThoat->setObjectName(QStringLiteral("cmdThoat"));

    auto *top = new QHBoxLayout;
    top->addWidget(lblTitle);
    top->addStretch();
    top->addWidget(cmdSX);
    top->addWidget(cmdExcel);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdThoat);
    bottom->addStretch();
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(Grid, 1);
    main->addLayout(bottom);
    resize(sv ? 1000 : 920, 330);

    connect(cmdSX, &QToolButton::clicked, this, [this] { frmSapxepGrid::ShowFor(Grid, this); });
    connect(cmdExcel, &QToolButton::clicked, this, [this] { modGrid::ExportGridExcel(Grid); });
    connect(cmdThoat, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &bmSheet::DblClick, this, &frmTKBThongkeInfo::Grid_DblClick);

    modHethong::CenterForm(this, false, true);
    // The columns must exist before LoadData writes cells by column number.
    SetupGrid();
    LoadData();
}

// Students: section 11 and exam room 12. Teachers, having no class column: 10 and 11.
int frmTKBThongkeInfo::colLopHP() const
{
    return m_ai == Ai::SinhVien ? colLop + 1 : colLop;
}

void frmTKBThongkeInfo::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    // Holds the code that Grid_DblClick reads back to open the person; the number meant for the
    // reader goes into the next column.
    Grid->AddColumn({}, m_ai == Ai::SinhVien ? QStringLiteral("MaSV") : QStringLiteral("MaGV"), S::AlignCenter, 100, false,
                    S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Mã số"), S::AlignCenter, 100, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Họ lót"), S::AlignLeft, 140, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tên"), S::AlignLeft, 60, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Ngày sinh"), S::AlignCenter, 80, true, S::KindFixedDate);
    Grid->AddColumn({}, QStringLiteral("Học phần"), S::AlignLeft, 150, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Phòng"), S::AlignCenter, 80, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Thời gian"), S::AlignCenter, 80, true, S::KindFixedText);
    // The optional column goes exactly at colLop. Adding or moving a column before this point
    // means changing the enum as well, and one placed after it affects colLopHP() and
    // colPhongthi().
    if (m_ai == Ai::SinhVien)
        Grid->AddColumn({}, QStringLiteral("Lớp"), S::AlignCenter, 80, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Lớp học phần"), S::AlignCenter, 80, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Phòng thi"), S::AlignCenter, 80, true, S::KindFixedText);
    for (int col = 1; col <= Grid->Cols(); ++col)
        Grid->WidenToCaption(col);
}

void frmTKBThongkeInfo::LoadData()
{
    QVector<modTKBThongke::DongBan> rows;
    try {
        // The rows are fetched before redraw is switched off, so a database error can return at
        // once and leaves just the headings.
        rows = modTKBThongke::DanhsachBan(gConnection, m_ai, m_codes, m_ngay, m_tiet);
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return;
    }
    Grid->setRedraw(false);
    for (const modTKBThongke::DongBan &d : std::as_const(rows)) {
        // AddRow gives the number of the new row, which serves as the running number too.
        const int r = Grid->AddRow();
        Grid->setCellText(r, 1, QString::number(r));
        Grid->setCellText(r, colMa, d.code);
        Grid->setCellText(r, colMaso, d.maso);
        Grid->setCellText(r, colHolot, d.holot);
        Grid->setCellText(r, colTen, d.ten);
        // A person without a valid birth date gets a blank cell.
        if (d.ngaysinh.isValid())
            Grid->setCellText(r, colNgaysinh, modTKB::NgayText(d.ngaysinh));
        Grid->setCellText(r, colHocphan, d.hocphan);
        Grid->setCellText(r, colPhong, d.phong);
        Grid->setCellText(r, colThoigian, d.thoigian);
        if (m_ai == Ai::SinhVien)
            Grid->setCellText(r, colLop, d.lop);
        // The cell shows the section's name and carries its code as data, which Grid_DblClick
        // passes on. Without a code the cell stays empty, and that emptiness marks the row as
        // having no section to open.
        if (!d.maLHP.isEmpty())
            Grid->SetCell(r, colLopHP(), d.tenlopHP, d.maLHP);
        Grid->setCellText(r, colPhongthi(), d.phongthi);
    }
    Grid->setRedraw(true);
}

void frmTKBThongkeInfo::Grid_DblClick(int row, int col)
{
    if (row < 1 || row > Grid->Rows())
        return;
    if (col == colLopHP()) {
        // An exam row has no section.
        if (Grid->CellText(row, col).isEmpty())
            return;
        const QString maLHP = Grid->CellData(row, col);
        // The code is copied out first, then the dialog is accepted, so that it is hidden and no
        // longer blocks the main window when that moves to the section.
        accept();
        showInMainWindow("ShowLHP", maLHP);
        return;
    }
    const QString code = Grid->CellText(row, colMa);
    // The class column leads to a student, while for a teacher every column from the running
    // number to the first name does. The m_ai test is needed because colLop has a meaning in the
    // student window only.
    if (m_ai == Ai::SinhVien && col == colLop) {
        accept();
        showInMainWindow("ShowSV", code);
    } else if (m_ai == Ai::GiaoVien && col >= 1 && col <= colTen) {
        accept();
        showInMainWindow("ShowGV", code);
    }
}

namespace {

// Codes: the quoted list of people; Ngay: the day (dd/MM/yyyy); Tiet: the period.
template <typename W>
QWidget *openList(const forms::Args &a)
{
    // A period that is not a number becomes 0. The dialog is created without a parent, so whoever
    // asked for it has to own it.
    return new W(db::codelist::parse(a.value(QStringLiteral("Codes"))), modTKB::DocNgay(a.value(QStringLiteral("Ngay"))),
                 a.value(QStringLiteral("Tiet")).toInt());
}

} // namespace

// openList reads all three arguments without a fallback, unlike the statistics windows, which
// default to the main window's current choice.
CAD_REGISTER_FORM(frmTKBThongkeSVInfo, {"Codes", "Ngay", "Tiet"}, [](const forms::Args &a) { return openList<frmTKBThongkeSVInfo>(a); })
CAD_REGISTER_FORM(frmTKBThongkeGVInfo, {"Codes", "Ngay", "Tiet"}, [](const forms::Args &a) { return openList<frmTKBThongkeGVInfo>(a); })
