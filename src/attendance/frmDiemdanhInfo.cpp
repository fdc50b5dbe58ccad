/*
 * Edits one student's absences in one section on one date, with a tab for each part of the day.
 * loadRecord takes the stored rows into m_loaded and the editable day into m_day and fills the
 * controls; entry() turns the controls back into a day. Saving and deleting hand m_loaded and
 * m_person along, so that data changed meanwhile is refused and goes through refused(), which
 * reloads or closes. The caller learns the outcome from m_saved, which is set before the dialog
 * closes.
 */
#include "attendance/frmDiemdanhInfo.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/db/DbError.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/WindowManagement.h"
#include "shared/modMessage.h"
#include "timetable/PeriodGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The order counts: the controls must exist before loadRecord fills them, and SetRight needs the
// m_stored that loadRecord sets. The identity passed in is kept when it is known, so a save is
// checked against the student the caller showed.
frmDiemdanhInfo::frmDiemdanhInfo(const QString &maSV, const QString &maLHP, const QDate &ngay, QWidget *parent,
                                 const persons::Identity &shown)
    : QDialog(parent), m_maSV(maSV), m_maLHP(maLHP), m_ngay(ngay), m_person(shown)
{
    setObjectName(QStringLiteral("frmDiemdanhInfo"));
    // No close box: the dialog closes through its three buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(modTKB::NgayText(ngay));

    auto *layout = new QVBoxLayout(this);
    auto *who = new QGridLayout;
    txtHoten = new QLineEdit(this);
    txtHoten->setObjectName(QStringLiteral("txtHoten"));
    txtHoten->setEnabled(false);
    txtNgaysinh = new QLineEdit(this);
    txtNgaysinh->setObjectName(QStringLiteral("txtNgaysinh"));
    txtNgaysinh->setEnabled(false);
    who->addWidget(new QLabel(QStringLiteral("Họ và tên :"), this), 0, 0);
    who->addWidget(txtHoten, 0, 1);
    who->addWidget(new QLabel(QStringLiteral("Ngày sinh :"), this), 1, 0);
    who->addWidget(txtNgaysinh, 1, 1);
    layout->addLayout(who);

    bmTab = new QTabWidget(this);
    bmTab->setObjectName(QStringLiteral("bmTab"));
    const QString tabs[attendance::kParts] = {QStringLiteral("Buổi sáng"), QStringLiteral("Buổi chiều"), QStringLiteral("Buổi tối")};
    for (int b = 0; b < attendance::kParts; ++b) {
        auto *panel = new QWidget(bmTab);
        panel->setObjectName(QStringLiteral("Buoi%1").arg(b));
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, QColor(0xE4, 0xEB, 0xFC));
        panel->setPalette(pal);
        auto *grid = new QGridLayout(panel);
        grid->addWidget(new QLabel(QStringLiteral("Các tiết nghỉ :"), panel), 0, 0);
        auto *boxes = new QHBoxLayout;
        for (int k = 1; k <= attendance::kPeriods; ++k) {
            auto *box = new QCheckBox(QString::number(k), panel);
            // Periods are numbered through the whole day from 1, while the array starts at 0:
            // period 1 of the first part is chkTiet1 at index 0, and period 1 of the second part
            // is number kPeriods + 1 at index kPeriods. loadRecord, entry and DemTietChon rely on
            // this layout.
            const int i = attendance::kPeriods * b + k;
            box->setObjectName(QStringLiteral("chkTiet%1").arg(i));
            // Off until loadRecord enables the periods that the section has slots in.
            box->setEnabled(false);
            chkTiet[size_t(i - 1)] = box;
            boxes->addWidget(box);
        }
        grid->addLayout(boxes, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Hình thức :"), panel), 1, 0);
        auto *kinds = new QHBoxLayout;
        optPhep[size_t(b)] = new QRadioButton(QStringLiteral("Có phép "), panel);
        optPhep[size_t(b)]->setObjectName(QStringLiteral("optPhep%1").arg(b));
        optKhong[size_t(b)] = new QRadioButton(QStringLiteral("Không phép"), panel);
        optKhong[size_t(b)]->setObjectName(QStringLiteral("optKhong%1").arg(b));
        // One group per part keeps the choice between the two kinds separate: changing it in the
        // morning leaves the afternoon as it is.
        auto *group = new QButtonGroup(panel);
        group->addButton(optPhep[size_t(b)]);
        group->addButton(optKhong[size_t(b)]);
        optPhep[size_t(b)]->setChecked(true);
        kinds->addWidget(optPhep[size_t(b)]);
        kinds->addWidget(optKhong[size_t(b)]);
        kinds->addStretch(1);
        grid->addLayout(kinds, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Lý do nghỉ :"), panel), 2, 0);
        txtLydo[size_t(b)] = new QLineEdit(panel);
        txtLydo[size_t(b)]->setObjectName(QStringLiteral("txtLydo%1").arg(b));
        grid->addWidget(txtLydo[size_t(b)], 2, 1);
        bmTab->addTab(panel, tabs[b]);
    }
    layout->addWidget(bmTab);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdSave = new QPushButton(QStringLiteral("Lưu"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdDel = new QPushButton(QStringLiteral("Xóa"), this);
    cmdDel->setObjectName(QStringLiteral("cmdDel"));
    cmdDel->setEnabled(false);
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdDel);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    loadRecord();

    // Reads the student from the database when the caller gave no known identity.
    if (!m_person.known())
        m_person = persons::find(persons::read(gConnection, persons::Kind::Student, {maSV}), maSV);
    if (m_person.known()) {
        txtHoten->setText(m_person.family + QLatin1Char(' ') + m_person.name);
        m_maso = m_person.number;
        if (m_person.born.isValid())
            txtNgaysinh->setText(m_person.born.toString(QStringLiteral("dd/MM/yyyy")));
    } else {
        // No such student: the save's compare refuses (nothing known is the same).
        m_person.code = maSV;
    }
    SetRight();
    modHethong::CenterForm(this, false, true);
}

void frmDiemdanhInfo::loadRecord()
{
    // The rows as the save compares them, read before what the boxes show:
    // a change made between the two reads is refused at the save.
    m_loaded = attendance::storedDay(m_maSV, m_maLHP, m_ngay);
    // The periods the section has slots in, then what is stored for the day.
    m_day = attendance::loadDay(m_maSV, m_maLHP, m_ngay);
    // Becomes the first part with timetabled periods, whose tab is brought to the front. With
    // slots in the afternoon alone, part 0 is passed over and first ends as 1; with no slots at
    // all it stays -1 and the tab is left as it is.
    int first = -1;
    for (int b = 0; b < attendance::kParts; ++b) {
        const attendance::DayEntry::Part &p = m_day.parts[size_t(b)];
        for (int k = 0; k < attendance::kPeriods; ++k) {
            QCheckBox *box = chkTiet[size_t(attendance::kPeriods * b + k)];
            box->setEnabled(p.enabled[size_t(k)]);
            box->setChecked(p.ticked[size_t(k)]);
        }
        // A part without slots has its kind and reason locked as well as its periods.
        const bool on = p.timetabled();
        optPhep[size_t(b)]->setEnabled(on);
        optKhong[size_t(b)]->setEnabled(on);
        txtLydo[size_t(b)]->setEnabled(on);
        if (on && first < 0)
            first = b;
        (p.stored && !p.phep ? optKhong : optPhep)[size_t(b)]->setChecked(true);
        // The reason comes from stored data or is emptied, so a reload after a refusal leaves no
        // typed text behind. Likewise a part with nothing stored goes back to the excused kind.
        txtLydo[size_t(b)]->setText(p.stored ? p.lydo : QString());
    }
    if (first >= 0)
        ChonBuoi(first);
    // SetRight reads this to decide on the delete button, so it must be called after each
    // loadRecord.
    m_stored = m_day.stored();
}

// Shared by saving and deleting when the stored data no longer matches what was loaded. The result
// is false in each case; both callers ignore it and return with nothing marked as saved.
bool frmDiemdanhInfo::refused(const recordsave::Stale &e)
{
    // The arg call with three texts fills the places in one pass, so a "%1" inside a name would
    // not be replaced. simplified() closes the gap that an empty number or name leaves.
    const QString what = QStringLiteral("Điểm danh ngày %1 của sinh viên %2 %3")
                             .arg(m_ngay.toString(QStringLiteral("dd/MM/yyyy")), m_maso, txtHoten->text())
                             .simplified();
    recordsave::refuse(e, what, [this, &e] {
        // The student gone from the section or his code another's: nothing to reload here.
        if (e.kind() == recordsave::Stale::Deleted || attendance::anotherStudent(e)) {
            cmdExit_Click();
        } else {
            // Renews m_loaded too, so the next save is compared with the rows now on show; without
            // that it would be refused again. What the user had entered is replaced.
            loadRecord();
            SetRight();
        }
    });
    return false;
}

// Deleting needs a stored record besides the right. The click handlers ask for the right once more
// before they act.
void frmDiemdanhInfo::SetRight()
{
    const bool may = modDeclares::CheckRight(QStringLiteral("QL_DD"));
    cmdSave->setEnabled(may);
    cmdDel->setEnabled(may && m_stored);
}

// An index outside the parts is ignored and the current tab stays.
void frmDiemdanhInfo::ChonBuoi(int buoi)
{
    if (buoi >= 0 && buoi < attendance::kParts)
        bmTab->setCurrentIndex(buoi);
}

// Counts the ticked boxes of one part, enabled or not: ticks on its periods 1 and 3 give 2. buoi
// must lie from 0 to kParts - 1, as it goes into the array index unchecked.
int frmDiemdanhInfo::DemTietChon(int buoi) const
{
    int n = 0;
    for (int k = 0; k < attendance::kPeriods; ++k)
        n += chkTiet[size_t(attendance::kPeriods * buoi + k)]->isChecked() ? 1 : 0;
    return n;
}

// Starts from a copy of m_day, so what the dialog does not edit, such as the enabled periods, is
// carried over; ticks, kind and reason are then taken from the controls for each part. m_day
// itself stays as loaded.
attendance::DayEntry frmDiemdanhInfo::entry() const
{
    attendance::DayEntry d = m_day;
    for (int b = 0; b < attendance::kParts; ++b) {
        attendance::DayEntry::Part &p = d.parts[size_t(b)];
        for (int k = 0; k < attendance::kPeriods; ++k)
            p.ticked[size_t(k)] = chkTiet[size_t(attendance::kPeriods * b + k)]->isChecked();
        p.phep = optPhep[size_t(b)]->isChecked();
        p.lydo = txtLydo[size_t(b)]->text();
    }
    return d;
}

void frmDiemdanhInfo::cmdSave_Click()
{
    if (!modDeclares::CheckRight(QStringLiteral("QL_DD")))
        return;
    const attendance::DayEntry d = entry();
    // The result is the index of the offending part, or negative when there is none. It can
    // therefore go straight to ChonBuoi, which shows the tab where the reason is missing.
    const int failing = attendance::failingPart(d);
    if (failing >= 0) {
        modMessage::MsgWarning(QStringLiteral("Nghỉ có phép phải nhập lý do."));
        ChonBuoi(failing);
        return;
    }
    try {
        attendance::saveDay(m_person, m_maLHP, m_ngay, d, m_loaded);
    } catch (const recordsave::Stale &e) {
        refused(e);
        return;
    } catch (const db::DbError &e) {
        // The dialog stays open with the input untouched, so the user can try again after a
        // database error.
        modMessage::MsgCritical(e.text());
        return;
    }
    // Set before accept(), because the caller asks saved() as soon as exec() returns.
    m_saved = true;
    accept();
}

void frmDiemdanhInfo::cmdDel_Click()
{
    if (!modDeclares::CheckRight(QStringLiteral("QL_DD")))
        return;
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa dữ liệu?")))
        return;
    try {
        // Compared with m_loaded just as a save is, so rows changed since the dialog read them are
        // not deleted unseen.
        attendance::deleteDay(m_person, m_maLHP, m_ngay, m_loaded);
    } catch (const recordsave::Stale &e) {
        refused(e);
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return;
    }
    // A deletion counts as saved too: the list must fetch the cell and the totals again.
    m_saved = true;
    accept();
}

// Also the way out when refused() finds the student gone; m_saved is false then, so the list keeps
// its cell as it was.
void frmDiemdanhInfo::cmdExit_Click()
{
    m_saved = false;
    reject();
}

// MaSV, MaLHP and Ngay (dd/MM/yyyy): the student, section and class date.
CAD_REGISTER_FORM(frmDiemdanhInfo, ({"MaSV", "MaLHP", "Ngay"}), [](const forms::Args &a) -> QWidget * {
    // No parent and no listed identity are passed here, whereas the attendance list passes both.
    return new frmDiemdanhInfo(a.value(QStringLiteral("MaSV")), a.value(QStringLiteral("MaLHP")),
                               modTKB::DocNgay(a.value(QStringLiteral("Ngay"))));
})
