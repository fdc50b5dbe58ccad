/*
 * Lets staff register one student for course sections of a term and cancel them, next to the
 * student's curriculum and grades. Choosing a term sets m_maHK and runs LoadSinhvien, which reads
 * the person and refills the three grids; moving to a course row sets m_maHP and refills only the
 * sections on offer. Registering and cancelling go through modDangkyHP and then reload both
 * section grids. m_maSV, m_maHK, m_maHP and m_thang carry the current choice between these steps,
 * and grid rows count from 1.
 */
#include "registration/frmDangky.h"

#include "grades/StudentRecord.h"
#include "grades/modDiem.h"
#include "registration/modDangkyHP.h"
#include "reports/ShowSuccess.h"
#include "results/Roster.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/ListWindow.h"
#include "shared/MainHost.h"
#include "shared/RecordText.h"
#include "shared/StaleRefusal.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "shared/grid/GridSave.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Passed to modDangkyHP with the button's text. It is not the window's title, which is a longer
// text.
const QString kDangkyWindow = QStringLiteral("Đăng ký học");
const QColor kFailed(255, 192, 192);

// A database NULL becomes an empty cell, for example the teacher of a section that has none yet.
QString cellText(const QVariant &v)
{
    return v.isNull() ? QString() : db::Value(v).toString();
}

// Registering and cancelling need a staff account with the registration right.
bool mayRegister()
{
    // SetRight enables the two buttons by this, and both click handlers ask again just before they
    // act.
    return gLaQuantri && modDeclares::CheckRight(QStringLiteral("QL_DKHP"));
}

} // namespace

frmDangky::frmDangky(const QString &maSV, QWidget *parent) : QWidget(parent), m_maSV(maSV)
{
    setObjectName(QStringLiteral("frmDangky"));
    setWindowTitle(QStringLiteral("Đăng ký học phần"));

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bmBar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    barLayout->addWidget(new QLabel(QStringLiteral("Học kỳ :"), bar));
    cboHocky = new bmTxCombo(bar);
    cboHocky->setObjectName(QStringLiteral("cboHocky"));
    cboHocky->setMinimumWidth(150);
    barLayout->addWidget(cboHocky);
    cmdRefresh = listwin::ToolButton(bar, QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"),
                                     QStringLiteral("Nạp lại"));
    cmdPrev = listwin::ToolButton(bar, QStringLiteral("cmdPrev"), QStringLiteral("Sinh viên trước"), QStringLiteral("<"));
    cmdNext = listwin::ToolButton(bar, QStringLiteral("cmdNext"), QStringLiteral("Sinh viên sau"), QStringLiteral(">"));
    barLayout->addWidget(cmdRefresh);
    barLayout->addWidget(cmdPrev);
    barLayout->addWidget(cmdNext);
    barLayout->addWidget(new QLabel(QStringLiteral("Thang điểm"), bar));
    optThang10 = new QRadioButton(QStringLiteral("10"), bar);
    optThang10->setObjectName(QStringLiteral("optThang10"));
    optThang4 = new QRadioButton(QStringLiteral("4"), bar);
    optThang4->setObjectName(QStringLiteral("optThang4"));
    auto *scale = new QButtonGroup(this);
    scale->addButton(optThang10);
    scale->addButton(optThang4);
    // An empty m_thang means scale 10, so the button and the field agree from the start.
    // setChecked does not send clicked, and nothing is connected yet.
    optThang10->setChecked(true);
    barLayout->addWidget(optThang10);
    barLayout->addWidget(optThang4);
    lblHoten = new QLabel(bar);
    lblHoten->setObjectName(QStringLiteral("lblHoten"));
    barLayout->addWidget(lblHoten, 1);
    cmdDangky = listwin::ToolButton(bar, QStringLiteral("cmdDangky"), QStringLiteral("Đăng ký"), QStringLiteral("Đăng ký"));
    cmdHuy = listwin::ToolButton(bar, QStringLiteral("cmdHuy"), QStringLiteral("Hủy"), QStringLiteral("Hủy"));
    cmdTKB = listwin::ToolButton(bar, QStringLiteral("cmdTKB"), QStringLiteral("Xem TKB"), QStringLiteral("Xem TKB"));
    barLayout->addWidget(cmdDangky);
    barLayout->addWidget(cmdHuy);
    barLayout->addWidget(cmdTKB);

    GridHP = new bmSheet(this);
    GridHP->setObjectName(QStringLiteral("GridHP"));
    GridHP->setToolTip(QStringLiteral("Danh sách học phần"));
    GridLHP = new bmSheet(this);
    GridLHP->setObjectName(QStringLiteral("GridLHP"));
    GridLHP->setToolTip(QStringLiteral("Danh sách lớp học phần"));
    GridLHPDK = new bmSheet(this);
    GridLHPDK->setObjectName(QStringLiteral("GridLHPDK"));
    GridLHPDK->setToolTip(QStringLiteral("Danh sách lớp học phần đã đăng ký"));
    for (bmSheet *g : {GridHP, GridLHP, GridLHPDK})
        g->setEditable(false);

    // The splitter bars between the course grid and the section grids.
    hSplit = new QSplitter(Qt::Vertical);
    hSplit->setObjectName(QStringLiteral("hSplit"));
    hSplit->addWidget(GridLHP);
    hSplit->addWidget(GridLHPDK);
    // The names follow the bars, not the Qt orientation: vSplit sets the courses left of the
    // sections, hSplit sets the offered sections above the registered ones. Both are made without
    // a parent; vSplit takes over hSplit, and the layout gives vSplit to the form, which deletes
    // them with itself.
    vSplit = new QSplitter(Qt::Horizontal);
    vSplit->setObjectName(QStringLiteral("vSplit"));
    vSplit->addWidget(GridHP);
    vSplit->addWidget(hSplit);
    vSplit->setStretchFactor(1, 1);
    const QString barColour = QStringLiteral("QSplitter::handle { background: rgb(205, 224, 249); }");
    vSplit->setStyleSheet(barColour);
    hSplit->setStyleSheet(barColour);
    // Hidden from the user: it holds the class's student codes, and its current row is the
    // position from which cmdPrev and cmdNext step.
    lstMaSVs = new QListWidget(this);
    lstMaSVs->setObjectName(QStringLiteral("lstMaSVs"));
    lstMaSVs->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(bar);
    layout->addWidget(vSplit, 1);
    resize(1100, 640);
    vSplit->setSizes({370, 730});

    connect(cboHocky, &bmTxCombo::Click, this, [this] { cboHocky_Click(); });
    connect(cmdRefresh, &QToolButton::clicked, this, [this] { cboHocky_Click(); });
    // clicked comes only from the button pressed. With toggled, one change of scale would signal
    // from both buttons and load twice.
    connect(optThang10, &QRadioButton::clicked, this, [this] {
        m_thang.clear();
        cboHocky_Click();
    });
    connect(optThang4, &QRadioButton::clicked, this, [this] {
        m_thang = QStringLiteral("Bon");
        cboHocky_Click();
    });
    connect(cmdDangky, &QToolButton::clicked, this, [this] { cmdDangky_Click(); });
    connect(cmdHuy, &QToolButton::clicked, this, [this] { cmdHuy_Click(); });
    connect(cmdPrev, &QToolButton::clicked, this, [this] { cmdPrev_Click(); });
    connect(cmdNext, &QToolButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdTKB, &QToolButton::clicked, this, [this] { cmdTKB_Click(); });
    connect(GridHP, &bmSheet::RowChange, this, [this](int row) { GridHP_RowChange(row); });
    connect(GridLHP, &bmSheet::DblClick, this, [this](int r, int c) { sectionDblClick(GridLHP, r, c, false); });
    connect(GridLHPDK, &bmSheet::DblClick, this, [this](int r, int c) { sectionDblClick(GridLHPDK, r, c, true); });

    // The first eight characters of the student code are the class. The columns have to be set up
    // before the first load below adds rows.
    LoadDSSVLop(m_maSV.left(8));
    SetupGridDangky();
    // Selecting the running term loads the student.
    modGlobal::LoadComboHocky(cboHocky, m_maSV.left(1), true, true);
    if (cboHocky->ListIndex() >= 0)
        cboHocky_Click();
    // Needed here as well, since no load has run when the combo has no term selected.
    SetRight();
}

// The col... constants used by the loads count these columns, so a column added or moved here
// means changing them too. MaHP and MaLHP, the only columns set up with false, carry the codes by
// which the other methods identify a row. ClearRows(true) stands before the columns are added; the
// loads call ClearRows() without it and rely on the columns staying.
void frmDangky::SetupGridDangky()
{
    using S = bmSheet;
    GridHP->ClearRows(true);
    GridHP->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    GridHP->AddColumn({}, QStringLiteral("MaHP"), S::AlignCenter, 40, false, S::KindFixedText);
    GridHP->AddColumn({}, QStringLiteral("Học phần"), S::AlignLeft, 220, true, S::KindFixedText);
    GridHP->AddColumn({}, QStringLiteral("Số tín chỉ"), S::AlignCenter, 50, true, S::KindFixedNumber);
    GridHP->AddColumn({}, QStringLiteral("ĐHP tích lũy"), S::AlignCenter, 50, true, S::KindFixedNumber);
    for (bmSheet *g : {GridLHP, GridLHPDK}) {
        g->ClearRows(true);
        g->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
        g->AddColumn({}, QStringLiteral("MaLHP"), S::AlignCenter, 40, false, S::KindFixedText);
        g->AddColumn({}, QStringLiteral("Tên lớp"), S::AlignLeft, 100, true, S::KindFixedText);
        g->AddColumn({}, QStringLiteral("Học phần"), S::AlignLeft, 220, true, S::KindFixedText);
        g->AddColumn({}, QStringLiteral("Giáo viên"), S::AlignLeft, 130, true, S::KindFixedText);
        g->AddColumn({}, QStringLiteral("Số lượng"), S::AlignCenter, 50, true, S::KindFixedNumber);
        g->AddColumn({}, QStringLiteral("Đã đăng ký"), S::AlignCenter, 50, true, S::KindFixedNumber);
        g->AddColumn({}, QStringLiteral("Thời khóa biểu"), S::AlignLeft, 100, true, S::KindFixedText);
        g->AddColumn({}, QStringLiteral("Tuần học"), S::AlignLeft, 80, true, S::KindFixedText);
        g->AddColumn({}, QStringLiteral("Khóa"), S::AlignCenter, 50, true, S::KindFixedNumber);
    }
}

// SetRight has to come after listwin::SetBusy, so that the register and cancel buttons end up as
// the user's right allows, whatever that call did to them.
void frmDangky::SetBusy(bool on)
{
    listwin::SetBusy(this, on);
    if (on)
        SetRight();
}

void frmDangky::SetRight()
{
    const bool right = mayRegister();
    cmdDangky->setEnabled(right);
    cmdHuy->setEnabled(right);
}

bool frmDangky::KiemtraHocky()
{
    return listwin::KiemtraHocky(cboHocky);
}

// Shared by the combo, the refresh button, both scale buttons, the constructor and the opener by
// name. When the term check fails, m_maHK and the grids stay as they were.
void frmDangky::cboHocky_Click()
{
    if (!KiemtraHocky())
        return;
    m_maHK = cboHocky->SelItemText();
    LoadSinhvien();
}

void frmDangky::LoadDSSVLop(const QString &maL)
{
    // The students of the class that the workstation lists, in class order.
    lstMaSVs->clear();
    for (const results::Student &st : results::classStudents(maL)) {
        lstMaSVs->addItem(st.maSV);
        // Case is ignored, so a code typed in lower case still finds its row. With no match the
        // current row stays -1: cmdPrev then does nothing and cmdNext goes to the first student.
        if (QString::compare(st.maSV, m_maSV, Qt::CaseInsensitive) == 0)
            lstMaSVs->setCurrentRow(lstMaSVs->count() - 1);
    }
}

void frmDangky::LoadSinhvien()
{
    // Marks the window as loading for whoever reads the property. It is reset after the catch, so
    // a database error ends the mark too.
    setProperty("loading", true);
    {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        try {
            // Who the student is, read with him: a registration compares it.
            m_person = persons::find(persons::read(gConnection, persons::Kind::Student, {m_maSV}), m_maSV);
            if (!m_person.known())
                m_person.code = m_maSV; // no one holds the code: a code alone, refused
            lblHoten->setText(modGlobal::GetTenSV(m_maSV));
            // The order counts: LoadCTDTSV filters by m_maCNG, and TomauDiemTL walks the rows that
            // LoadCTDTSV has just added. m_maHP is kept from the last course picked, so a reload
            // or a step to another student shows that course's sections again. A database error
            // skips the remaining steps.
            m_maCNG = GetMaCNGSV(m_maSV);
            LoadCTDTSV();
            TomauDiemTL();
            LoadLHPHocphan(m_maHK, m_maHP);
            LoadLHPDangky(m_maSV, m_maHK);
        } catch (const db::DbError &e) {
            modMessage::MsgCritical(e.text(), false);
        }
    }
    setProperty("loading", false);
}

void frmDangky::LoadCTDTSV()
{
    GridHP->ClearRows();
    // Rows of the class's curriculum with MaCN '000' are listed for each student; others only when
    // their MaCN equals the student's m_maCNG.
    gConnection.forEach(QStringLiteral("SELECT A.MaHP, B.Hocphan, A.Sotinchi FROM CTDTLop A JOIN Hocphan B ON A.MaHP = B.MaHP "
                                       "WHERE A.MaL = ? AND (A.MaCN = '000' OR A.MaCN = ?) ORDER BY A.MaCN, A.MaHK, A.ID"),
                        {m_maSV.left(8), m_maCNG}, [&](const QSqlQuery &q) {
                            const int r = GridHP->AddRow();
                            // AddRow returns the new row's number, which also serves as the
                            // running number shown.
                            GridHP->setCellText(r, 1, QString::number(r));
                            GridHP->setCellText(r, colMaHP, q.value(0).toString());
                            GridHP->setCellText(r, colTenHP, cellText(q.value(1)));
                            GridHP->setCellText(r, colSotinchi, cellText(q.value(2)));
                        });
}

void frmDangky::TomauDiemTL()
{
    // Grades count up to the term before the chosen one; the record is read once.
    const QString bound = modDiem::HockyTruoc(m_maHK);
    // The pass mark is looked up by the first character of the student code, the same one that
    // selects the terms in the combo.
    const QString pass = modGlobal::GetDiemChuDat(m_maSV.left(1));
    const grades::StudentRecord s = grades::loadStudent(m_maSV, grades::Enrolments | grades::Results);
    // m_thang is empty for scale 10 and "Bon" for scale 4.
    const grades::GradeColumn column = m_thang.isEmpty() ? grades::GradeColumn::DHP : grades::GradeColumn::DHPBon;
    for (int r = 1; r <= GridHP->Rows(); ++r) {
        const QString code = GridHP->CellText(r, colMaHP);
        // Asked twice per course: g is the grade shown in the chosen scale, letter decides about
        // the shading. The record in memory answers both, so a long curriculum costs no further
        // queries here.
        const QString g = grades::bestUpTo(s, code, bound, column);
        const QString letter = grades::bestUpTo(s, code, bound, grades::GradeColumn::DHPChu);
        GridHP->setCellText(r, colDiem, g);
        // Plus letters pass by rank; an exemption is never shaded.
        const bool failed = !letter.isEmpty() && g != QLatin1String("M") && !modDiem::letterPasses(letter, pass);
        // A course without a letter grade up to that term stays white: not yet graded is not
        // failed.
        GridHP->setCellBackColor(r, colDiem, failed ? kFailed : QColor(Qt::white));
    }
}

// Also called directly by the opener by name. The row test keeps out the heading and a row that no
// longer exists.
void frmDangky::GridHP_RowChange(int row)
{
    if (row <= 0 || row > GridHP->Rows())
        return;
    m_maHP = GridHP->CellText(row, colMaHP);
    LoadLHPHocphan(m_maHK, m_maHP);
}

// where and order become part of the SQL text, so callers pass fixed text with ? marks and put the
// values in params, in the order of the marks: those of where first, then those of order. The LEFT
// JOIN keeps sections without a known teacher, while a section whose course is not in Hocphan
// drops out.
void frmDangky::fillSections(bmSheet *grid, const QString &where, const QVariantList &params, const QString &order)
{
    grid->ClearRows();
    gConnection.forEach(QStringLiteral("SELECT A.MaLHP, A.Tenlop, B.Hocphan, A.MaGV, G.Hoten, A.Soluong, A.Dadangky, A.TKB, "
                                       "A.Tuanhoc, A.LockDK FROM LopHP A JOIN Hocphan B ON A.MaHP = B.MaHP "
                                       "LEFT JOIN Giaovien G ON G.MaGV = A.MaGV WHERE %1 ORDER BY %2")
                            .arg(where, order),
                        params, [&](const QSqlQuery &q) {
                            const int r = grid->AddRow();
                            grid->setCellText(r, 1, QString::number(r));
                            grid->setCellText(r, colMaLHP, q.value(0).toString());
                            grid->setCellText(r, colTenlop, cellText(q.value(1)));
                            grid->setCellText(r, colHocphan, cellText(q.value(2)));
                            // The name is the visible text and MaGV goes along as the cell's data,
                            // which sectionDblClick reads to open the teacher.
                            grid->SetCell(r, colGiaovien, cellText(q.value(4)), cellText(q.value(3)));
                            grid->setCellText(r, colSoluong, cellText(q.value(5)));
                            grid->setCellText(r, colDadangky, cellText(q.value(6)));
                            grid->setCellText(r, colTKB, cellText(q.value(7)));
                            grid->setCellText(r, colTuanhoc, cellText(q.value(8)));
                            grid->setCellText(r, colKhoa, cellText(q.value(9)));
                        });
}

void frmDangky::LoadLHPHocphan(const QString &maHK, const QString &maHP)
{
    fillSections(GridLHP, QStringLiteral("A.MaHK = ? AND A.MaHP = ?"), {maHK, maHP}, QStringLiteral("A.Tenlop, A.MaLHP"));
}

// The IN test lists a section once even if Dangkyhoc holds several rows for it, and min picks the
// earliest of their times for the order. The three ? marks take the term, the student for the
// filter and the student again for the order.
void frmDangky::LoadLHPDangky(const QString &maSV, const QString &maHK)
{
    // Oldest registration first; the order's own parameter comes last.
    fillSections(GridLHPDK,
                 QStringLiteral("A.MaHK = ? AND A.MaLHP IN (SELECT D.MaLHP FROM Dangkyhoc D WHERE D.MaSV = ?)"),
                 {maHK, maSV, maSV},
                 QStringLiteral("(SELECT min(D.Thoidiem) FROM Dangkyhoc D WHERE D.MaSV = ? AND D.MaLHP = A.MaLHP), A.MaLHP"));
}

void frmDangky::cmdDangky_Click()
{
    if (!KiemtraHocky())
        return;
    const int row = GridLHP->Row();
    if (row <= 0 || row > GridLHP->Rows()) {
        modMessage::MsgWarning(modDangkyHP::kChuaChonLHP, false);
        return;
    }
    // This tests the lock as last loaded into the grid and refuses before modDangkyHP is called.
    if (GridLHP->CellNumber(row, colKhoa) == 1) {
        modMessage::MsgWarning(modDangkyHP::kDaKhoa, false);
        GridLHP->setFocus();
        return;
    }
    if (!mayRegister()) {
        modMessage::MsgWarning(QStringLiteral("Bạn không có quyền đăng ký học phần."), false);
        return;
    }
    const QString maLHP = GridLHP->CellText(row, colMaLHP);
    modDangkyHP::Loi loi;
    try {
        // There are three ways to fail: Stale leads to an offer to reload, DbError shows its own
        // text, and a returned loi carries the message of a refusal. The person goes in as a list
        // of one, as read by the last load.
        loi = modDangkyHP::Dangky({m_person}, maLHP, modDangkyHP::Cach::MotSV, QDateTime::currentDateTime(), kDangkyWindow,
                                  cmdDangky->text());
    } catch (const gridsave::Stale &e) {
        offerReload(e.text());
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text(), false);
        return;
    }
    if (!loi.ok()) {
        modMessage::MsgWarning(loi.text, false);
        if (loi.focusSections)
            GridLHP->setFocus();
        return;
    }
    // The offered sections are reloaded for their count of registered students, the lower grid for
    // the new section. The course grid can stay, as its grades stop at the term before this one.
    LoadLHPHocphan(m_maHK, m_maHP);
    LoadLHPDangky(m_maSV, m_maHK);
    ShowSuccess(QStringLiteral("Đăng ký xong"));
}

void frmDangky::cmdHuy_Click()
{
    if (cboHocky->ListIndex() < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn học kỳ."), false);
        cboHocky->setFocus();
        return;
    }
    // Only an item text of exactly three characters is taken as a term.
    if (cboHocky->SelItemText().size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Cần phải chọn học kỳ."), false);
        cboHocky->setFocus();
        return;
    }
    const int row = GridLHPDK->Row();
    if (row <= 0 || row > GridLHPDK->Rows()) {
        modMessage::MsgWarning(modDangkyHP::kChuaChonLHP, false);
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn hủy đăng ký?")))
        return;
    if (!mayRegister()) {
        modMessage::MsgWarning(QStringLiteral("Bạn không có quyền đăng ký học phần."), false);
        return;
    }
    const QString maLHP = GridLHPDK->CellText(row, colMaLHP);
    // Term and course are read from the section itself and before the cancel, because the
    // registered section need not belong to the course picked on the left.
    const QString maHK = modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), maLHP, QStringLiteral("MaHK"));
    const QString maHP = modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), maLHP, QStringLiteral("MaHP"));
    modDangkyHP::Loi loi;
    // The lock as the grid shows it refuses too, after the parallel-course
    // test; the cancel also reads the stored one.
    try {
        loi = modDangkyHP::Huy(m_person, maLHP, kDangkyWindow, cmdHuy->text(), GridLHPDK->CellNumber(row, colKhoa) == 1);
    } catch (const gridsave::Stale &e) {
        offerReload(e.text());
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text(), false);
        return;
    }
    if (!loi.ok()) {
        modMessage::MsgWarning(loi.text, false);
        GridLHPDK->setFocus();
        return;
    }
    // With course A picked and a section of course B cancelled, the upper grid now lists B's
    // sections with their new counts, while m_maHP still names A.
    LoadLHPHocphan(maHK, maHP);
    LoadLHPDangky(m_maSV, maHK);
    ShowSuccess(QStringLiteral("Hủy xong"));
}

// The reload goes through LoadSinhvien because that reads m_person anew. With the old one, the
// next try would be compared with the same outdated data. m_maHK stays the term last loaded.
void frmDangky::offerReload(const QString &text)
{
    refusal::offer(text, [this] {
        if (KiemtraHocky())
            LoadSinhvien();
    });
}

void frmDangky::cmdPrev_Click()
{
    const int i = lstMaSVs->currentRow();
    // Covers the first student (0) and no current row (-1).
    if (i <= 0)
        return;
    lstMaSVs->setCurrentRow(i - 1);
    m_maSV = lstMaSVs->currentItem()->text();
    LoadSinhvien();
}

void frmDangky::cmdNext_Click()
{
    const int i = lstMaSVs->currentRow();
    // In a class of 30 the last row is 29 and ends here. An empty list ends here too, as -1 >= -1,
    // so currentItem() below always has an item.
    if (i >= lstMaSVs->count() - 1)
        return;
    lstMaSVs->setCurrentRow(i < 0 ? 0 : i + 1);
    m_maSV = lstMaSVs->currentItem()->text();
    LoadSinhvien();
}

void frmDangky::cmdTKB_Click()
{
    // When no such form is registered, the button does nothing.
    if (!forms::isRegistered(QStringLiteral("frmTKBTuanSV")))
        return;
    try {
        QWidget *w = forms::create(QStringLiteral("frmTKBTuanSV"), {{QStringLiteral("MaSV"), m_maSV}});
        // Modality has to be set before show(), as it does not take effect on a visible window.
        // show() returns at once, so this method does not wait for the timetable to close.
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
    } catch (const forms::FormError &e) {
        modMessage::MsgWarning(e.text(), false);
    }
}

void frmDangky::sectionDblClick(bmSheet *grid, int row, int col, bool registered)
{
    // A double click on the heading or outside the rows is ignored.
    if (row <= 0 || row > grid->Rows())
        return;
    QWidget *main = mainhost::mainWindow();
    if (!main)
        return;
    const QString maLHP = grid->CellText(row, colMaLHP);
    if (col == colTenlop) {
        // The main window's methods are called by name, so its class is not needed here. A renamed
        // method or changed arguments would still compile, but the call would fail at run time. A
        // registered section opens with the student, an offered one by its code alone; columns
        // other than name and teacher do nothing.
        if (registered)
            QMetaObject::invokeMethod(main, "ShowSVLHP", Qt::DirectConnection, Q_ARG(QString, m_maSV), Q_ARG(QString, maLHP));
        else
            QMetaObject::invokeMethod(main, "ShowLHP", Qt::DirectConnection, Q_ARG(QString, maLHP));
    } else if (col == colGiaovien) {
        QMetaObject::invokeMethod(main, "ShowGV", Qt::DirectConnection, Q_ARG(QString, grid->CellData(row, col)));
    }
}

// MaSV: the student (gMaSVChon when absent); MaHK: a term to open on.
CAD_REGISTER_FORM(frmDangky, {}, [](const forms::Args &a) -> QWidget * {
    const QString maSV = a.value(QStringLiteral("MaSV"), gMaSVChon);
    // The constructor already loads the selected term, if there is one; a MaHK given here then
    // loads its own over it.
    auto *w = new frmDangky(maSV);
    const QString term = a.value(QStringLiteral("MaHK"));
    if (!term.isEmpty()) {
        w->cboHocky->setListIndex(w->cboHocky->FindItem(term, bmTxCombo::bmSItemText));
        w->cboHocky_Click();
    }
    const QString course = a.value(QStringLiteral("MaHP"));
    // Runs after the term is loaded, because the load rebuilds the course rows and would lose the
    // selection. RowChange is also called by hand so that the sections are filled without relying
    // on the grid's signal. The loop does not stop at a match, so of two rows with the same course
    // the last stays selected.
    for (int r = 1; r <= w->GridHP->Rows(); ++r)
        if (w->GridHP->CellText(r, frmDangky::colMaHP) == course) {
            w->GridHP->setRow(r);
            w->GridHP_RowChange(r);
        }
    return w;
})
