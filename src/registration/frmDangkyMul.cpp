/*
 * Registers a given list of students together into one course section, chosen in three dependent
 * steps. Choosing a term refills the courses, choosing a course refills the sections, and the
 * selected grid row names the section. The term and course codes are kept in members that each
 * step sets before loading the next. The students are held as identities, not bare codes, so that
 * the registration can refuse when one of them has changed since being shown. Success closes the
 * dialog with accept; a refused registration leaves it open, except when the user chooses to
 * reload after a stale refusal.
 */
#include "registration/frmDangkyMul.h"

#include "mainwindow/frmMain.h"
#include "registration/modDangkyHP.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/ListWindow.h"
#include "shared/MainHost.h"
#include "shared/PersonShown.h"
#include "shared/StaleRefusal.h"
#include "shared/grid/GridSave.h"
#include "shared/RecordText.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"
#include "shared/db/Dialect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

QString mulCell(const QVariant &v)
{
    return v.isNull() ? QString() : db::Value(v).toString();
}

// The result has one entry for each code, in the same order. A code not found is kept rather than
// dropped, so the list cannot silently become shorter than the one the user chose.
QVector<persons::Identity> asStored(const QStringList &codes)
{
    const persons::Loaded stored = persons::read(gConnection, persons::Kind::Student, codes);
    QVector<persons::Identity> out;
    for (const QString &code : codes) {
        persons::Identity p = persons::find(stored, code);
        if (!p.known())
            p.code = code; // no one: a code alone, refused
        out << p;
    }
    return out;
}

} // namespace

// With codes alone there is no record of what the user saw, so the identities are read from the
// database at this moment and serve as the ones to compare.
frmDangkyMul::frmDangkyMul(const QStringList &students, QWidget *parent) : frmDangkyMul(asStored(students), parent) {}

frmDangkyMul::frmDangkyMul(const QVector<persons::Identity> &students, QWidget *parent) : QDialog(parent), m_students(students)
{
    setObjectName(QStringLiteral("frmDangkyMul"));
    setWindowTitle(QStringLiteral("Đăng ký lớp học phần"));
    // The class is taken from the first eight characters of the first student's code: D21ABC01023
    // gives D21ABC01, and its first letter D is the level. The courses offered therefore follow
    // the first student's class, even if others in the list belong elsewhere.
    m_maL = m_students.isEmpty() ? QString() : m_students.first().code.left(8);

    cboHocky = new bmTxCombo(this);
    cboHocky->setObjectName(QStringLiteral("cboHocky"));
    cboHocky->setMinimumWidth(160);
    cboHocphan = new bmTxCombo(this);
    cboHocphan->setObjectName(QStringLiteral("cboHocphan"));
    cboHocphan->setMinimumWidth(280);
    GridLHP = new bmSheet(this);
    GridLHP->setObjectName(QStringLiteral("GridLHP"));
    GridLHP->setToolTip(QStringLiteral("Danh sách lớp học phần"));
    GridLHP->setEditable(false);
    cmdDangky = new QPushButton(QStringLiteral("Đăng ký"), this);
    cmdDangky->setObjectName(QStringLiteral("cmdDangky"));
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("Học kỳ :"), this));
    choices->addWidget(cboHocky);
    choices->addWidget(new QLabel(QStringLiteral("Học phần :"), this));
    choices->addWidget(cboHocphan, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdDangky);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(GridLHP, 1);
    layout->addLayout(buttons);
    resize(760, 420);

    connect(cboHocky, &bmTxCombo::Click, this, [this] { cboHocky_Click(); });
    // Typing in the box drops the remembered code until an item is chosen again; the course box
    // below works the same way.
    connect(cboHocky, &QComboBox::editTextChanged, this, [this] { m_maHK.clear(); });
    connect(cboHocphan, &bmTxCombo::Click, this, [this] { cboHocphan_Click(); });
    connect(cboHocphan, &QComboBox::editTextChanged, this, [this] { m_maHP.clear(); });
    connect(cmdDangky, &QPushButton::clicked, this, [this] { cmdDangky_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    modHethong::CenterForm(this, false, true);
    // The grid needs its columns before the term list is filled, because choosing a term runs on
    // through the courses to the sections.
    SetupGrid();
    SetRight();
    // An empty student list has no class to take the level from, so C is used, as in LoadHocphan.
    modGlobal::LoadComboHocky(cboHocky, m_maL.isEmpty() ? QStringLiteral("C") : m_maL.left(1), true, true);
    // Choosing the running term loads its courses at once.
    if (cboHocky->ListIndex() >= 0)
        cboHocky_Click();
}

// The term must be stored first, since LoadHocphan reads it from the member.
void frmDangkyMul::cboHocky_Click()
{
    m_maHK = cboHocky->SelItemText();
    LoadHocphan();
}

void frmDangkyMul::cboHocphan_Click()
{
    m_maHP = cboHocphan->SelItemText();
    LoadLHPHocphan(m_maHK, m_maHP);
}

// After Stt, the seven columns follow the order of the fields selected in LoadLHPHocphan, which
// copies them across by position.
void frmDangkyMul::SetupGrid()
{
    using S = bmSheet;
    GridLHP->ClearRows(true);
    GridLHP->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    GridLHP->AddColumn({}, QStringLiteral("MaLHP"), S::AlignCenter, 40, false, S::KindFixedText);
    GridLHP->AddColumn({}, QStringLiteral("Tên lớp"), S::AlignLeft, 100, true, S::KindFixedText);
    GridLHP->AddColumn({}, QStringLiteral("Giáo viên"), S::AlignLeft, 130, true, S::KindFixedText);
    GridLHP->AddColumn({}, QStringLiteral("Số lượng"), S::AlignCenter, 50, true, S::KindFixedNumber);
    GridLHP->AddColumn({}, QStringLiteral("Đã đăng ký"), S::AlignCenter, 50, true, S::KindFixedNumber);
    GridLHP->AddColumn({}, QStringLiteral("Thời khóa biểu"), S::AlignLeft, 100, true, S::KindFixedText);
    GridLHP->AddColumn({}, QStringLiteral("Tuần học"), S::AlignLeft, 80, true, S::KindFixedText);
}

void frmDangkyMul::SetBusy(bool on)
{
    listwin::SetBusy(this, on);
    if (on)
        SetRight();
}

// Both conditions are required: someone who holds QL_DKHP without being an administrator cannot
// register a list.
void frmDangkyMul::SetRight()
{
    cmdDangky->setEnabled(gLaQuantri && modDeclares::CheckRight(QStringLiteral("QL_DKHP")));
}

void frmDangkyMul::LoadHocphan()
{
    // The old course is forgotten together with its list, so a term without courses leaves no code
    // behind from the previous one.
    cboHocphan->Clear();
    m_maHP.clear();
    // Courses of the class curriculum (every part) that have a section in the
    // term; a school-year line matches the sections of all its terms.
    const QString level = m_maL.isEmpty() ? QStringLiteral("C") : m_maL.left(1);
    // The course code is characters 7 to 10 of the section code, and the term is its beginning. A
    // section 241XYZ1234 thus belongs to course 1234; it is matched by the term 241 and also by
    // the shorter year code 24. DISTINCT keeps a course from appearing twice when the curriculum
    // lists it more than once.
    gConnection.forEach(QStringLiteral("SELECT DISTINCT B.Hocphan, B.MaHP FROM CTDTLop A JOIN Hocphan B ON A.MaHP = B.MaHP "
                                       "WHERE A.MaL = ? AND A.MaHP IN (SELECT substr(L.MaLHP, 7, 4) FROM LopHP L "
                                       "WHERE %1 AND %2) ORDER BY B.Hocphan, B.MaHP")
                            .arg(db::dialect::likeLiteral(QStringLiteral("L.MaLHP")),
                                 MaHPLevelCondition(QStringLiteral("substr(L.MaLHP, 7, 4)"), level)),
                        {m_maL, db::dialect::likePrefix(m_maHK)}, [&](const QSqlQuery &q) {
                            cboHocphan->AddItem(mulCell(q.value(0)), -1, false, -1, q.value(1).toString());
                        });
    // With nothing to choose, the sections of the former course must be removed here, because
    // LoadLHPHocphan, which normally clears them, is not reached.
    if (cboHocphan->ListCount() == 0) {
        GridLHP->ClearRows();
        return;
    }
    cboHocphan->setListIndex(0);
    cboHocphan_Click();
}

void frmDangkyMul::LoadLHPHocphan(const QString &maHK, const QString &maHP)
{
    listwin::BusyScope busy([this](bool on) { SetBusy(on); });
    GridLHP->ClearRows();
    // Sections locked for registration (LockDK other than 0) are left out, and the left join keeps
    // a section that has no teacher yet. The term is compared exactly here, unlike the prefix
    // match used for the courses.
    gConnection.forEach(QStringLiteral("SELECT A.MaLHP, A.Tenlop, G.Hoten, A.Soluong, A.Dadangky, A.TKB, A.Tuanhoc "
                                       "FROM LopHP A JOIN Hocphan B ON A.MaHP = B.MaHP LEFT JOIN Giaovien G ON G.MaGV = A.MaGV "
                                       "WHERE A.MaHK = ? AND A.MaHP = ? AND A.LockDK = 0 ORDER BY A.Tenlop, A.MaLHP"),
                        {maHK, maHP}, [&](const QSqlQuery &q) {
                            const int r = GridLHP->AddRow();
                            GridLHP->setCellText(r, 1, QString::number(r));
                            // Field c goes to column colMaLHP + c, so a change to the SELECT list
                            // must be matched in SetupGrid.
                            for (int c = 0; c < 7; ++c)
                                GridLHP->setCellText(r, colMaLHP + c, mulCell(q.value(c)));
                        });
}

// Tests the choices in the order they are made and stops at the first one missing, so the user
// gets a single message at a time.
bool frmDangkyMul::KiemtraChon()
{
    if (cboHocky->ListIndex() < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn học kỳ."), false);
        cboHocky->setFocus();
        return false;
    }
    // A term code has exactly three characters. A school-year line is shorter or longer and cannot
    // be registered into, so the choice is undone.
    if (cboHocky->SelItemText().size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Cần phải chọn học kỳ."), false);
        cboHocky->setListIndex(-1);
        cboHocky->setFocus();
        return false;
    }
    if (cboHocphan->ListIndex() < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn học phần."), false);
        cboHocphan->setFocus();
        return false;
    }
    // Grid rows count from 1; zero or a number past the end means that no section is selected.
    const int row = GridLHP->Row();
    if (row <= 0 || row > GridLHP->Rows()) {
        modMessage::MsgWarning(modDangkyHP::kChuaChonLHP, false);
        return false;
    }
    return true;
}

bool frmDangkyMul::cmdDangky_Click()
{
    if (!KiemtraChon())
        return false;
    // The right is tested again at the moment of action, independently of the button's state.
    if (!gLaQuantri || !modDeclares::CheckRight(QStringLiteral("QL_DKHP"))) {
        modMessage::MsgWarning(QStringLiteral("Bạn không có quyền đăng ký học phần."), false);
        return false;
    }
    const QString maLHP = GridLHP->CellText(GridLHP->Row(), colMaLHP);
    modDangkyHP::Loi loi;
    {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        try {
            // The whole list goes to one call, together with the identities held since the dialog
            // opened, the time of registration and the button's caption.
            loi = modDangkyHP::Dangky(m_students, maLHP, modDangkyHP::Cach::DanhSach, QDateTime::currentDateTime(),
                                      QString(), cmdDangky->text());
        } catch (const gridsave::Stale &e) {
            // A student of the list is no longer who it showed: the list is
            // the main window's, chosen again there; "Nạp lại" closes the window.
            refusal::offer(e.text(), [this] { reject(); });
            return false;
        } catch (const db::DbError &e) {
            modMessage::MsgCritical(e.text(), false);
            return false;
        }
    }
    // A broken registration rule comes back as a value rather than an exception. The dialog stays
    // open, and the focus moves to the grid when another section could solve it.
    if (!loi.ok()) {
        modMessage::MsgWarning(loi.text, false);
        if (loi.focusSections)
            GridLHP->setFocus();
        return false;
    }
    // The main window's search list has been served.
    if (frmMain *main = frmMain::instance(); main && main->GridDS)
        main->GridDS->ClearRows();
    ShowSuccess(QStringLiteral("Đăng ký xong"));
    accept();
    return true;
}

// Students: the quoted list of the students to register.
CAD_REGISTER_FORM(frmDangkyMul, {}, [](const forms::Args &a) -> QWidget * {
    // Shown: the students as the chosen list showed them; without it, as stored now.
    auto *w = a.contains(QStringLiteral("Shown")) ? new frmDangkyMul(personshown::decode(a.value(QStringLiteral("Shown"))))
                                                  : new frmDangkyMul(db::codelist::parse(a.value(QStringLiteral("Students"))));
    const QString term = a.value(QStringLiteral("MaHK"));
    if (!term.isEmpty()) {
        w->cboHocky->setListIndex(w->cboHocky->FindItem(term, bmTxCombo::bmSItemText));
        w->cboHocky_Click();
    }
    // The course has to be set after the term, because choosing the term empties and refills the
    // course list.
    const QString course = a.value(QStringLiteral("MaHP"));
    if (!course.isEmpty()) {
        w->cboHocphan->setListIndex(w->cboHocphan->FindItem(course, bmTxCombo::bmSItemText));
        w->cboHocphan_Click();
    }
    return w;
})
