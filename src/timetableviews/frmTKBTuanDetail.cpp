/*
 * Shows one timetable slot, keyed by section, date and period, and writes it back through
 * timetable::saveSlot or timetable::deleteSlot. The constructor sets the key and fills the lists
 * before loadSlot selects in them. loadSlot keeps what it read in m_loaded, and both writes hand
 * that snapshot over, so a slot changed elsewhere comes back as recordsave::Stale and goes to
 * offerReload. The outcome reaches the opener through the global gDongY, set just before the
 * dialog closes.
 */
#include "timetableviews/frmTKBTuanDetail.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "timetable/PeriodGrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmTKBTuanDetail::frmTKBTuanDetail(const QString &maLHP, const QString &ngay, int tiet, int sotietTrong, bool choSua,
                                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_sotietTrong(sotietTrong),
      m_choSua(choSua)
{
    setObjectName(QStringLiteral("frmTKBTuanDetail"));
    setWindowTitle(QStringLiteral("Thời khóa biểu"));
    // The key is complete before anything reads it: loadSlot and SetRight both test m_key.valid(),
    // and the name lookups below use the trimmed section code.
    m_key.maLHP = maLHP.trimmed();
    m_key.ngay = modTKB::DocNgay(ngay);
    m_key.tiet = tiet;

    txtTenlop = new QLineEdit(this);
    txtGiaovien = new QLineEdit(this);
    txtGhichu = new QLineEdit(this);
    for (QLineEdit *e : {txtTenlop, txtGiaovien})
        e->setReadOnly(true);
    txtTenlop->setObjectName(QStringLiteral("txtTenlop"));
    txtGiaovien->setObjectName(QStringLiteral("txtGiaovien"));
    txtGhichu->setObjectName(QStringLiteral("txtGhichu"));
    cboSotiet = new bmTxCombo(this);
    cboSotiet->setObjectName(QStringLiteral("cboSotiet"));
    cboPhonghoc = new bmTxCombo(this);
    cboPhonghoc->setObjectName(QStringLiteral("cboPhonghoc"));
    cboPhonghoc->setMinimumWidth(220);
    cmdSave = new QPushButton(QStringLiteral("&Lưu"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdDel = new QPushButton(QStringLiteral("&Xóa"), this);
    cmdDel->setObjectName(QStringLiteral("cmdDel"));
    cmdExit = new QPushButton(QStringLiteral("&Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Lớp :"), txtTenlop);
    form->addRow(QStringLiteral("Giáo viên :"), txtGiaovien);
    form->addRow(QStringLiteral("Số tiết :"), cboSotiet);
    form->addRow(QStringLiteral("Phòng học :"), cboPhonghoc);
    form->addRow(QStringLiteral("Ghi chú :"), txtGhichu);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdDel);
    buttons->addWidget(cmdExit);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);

    connect(cmdSave, &QPushButton::clicked, this, &frmTKBTuanDetail::cmdSave_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmTKBTuanDetail::cmdDel_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmTKBTuanDetail::cmdExit_Click);

    modHethong::CenterForm(this, false, true);
    const QString lhp = QStringLiteral("LopHP"), key = QStringLiteral("MaLHP");
    // Two lookups in a row: the section gives the teacher's code, and that code gives the name to
    // show.
    const QString maGV = modGlobal::GetFieldValue(lhp, key, m_key.maLHP, QStringLiteral("MaGV"));
    txtGiaovien->setText(modGlobal::GetFieldValue(QStringLiteral("Giaovien"), QStringLiteral("MaGV"), maGV, QStringLiteral("Hoten")));
    txtTenlop->setText(modGlobal::GetFieldValue(lhp, key, m_key.maLHP, QStringLiteral("Tenlop")));
    modDeclares::LoadCombo(cboPhonghoc, QStringLiteral("Phonghoc"), QStringLiteral("Tenphong"), QStringLiteral("MaPH"),
                           QStringLiteral("Tenphong"));

    // Index and period count differ by one: index 0 is 1 period, index 5 is 6. loadSlot and entry
    // both convert by this rule.
    for (int i = 1; i <= 6; ++i)
        cboSotiet->AddItem(QString::number(i));
    // Comes last, because it selects in the room and period lists, which must be filled by then.
    loadSlot();
}

void frmTKBTuanDetail::loadSlot()
{
    // An invalid key is not looked up and gives an empty snapshot, like a free period. SetRight
    // then keeps both buttons off, because it tests the key too.
    m_loaded = m_key.valid() ? timetable::slotSnapshot(m_key) : recordsave::Snapshot();
    QString maPH = m_loaded.value(QStringLiteral("MaPH")).toString();
    const int sotiet = m_loaded.value(QStringLiteral("Sotiet")).toInt();
    // A free period starts with the room that phongTruoc returns. It is only preselected: m_loaded
    // stays empty, so the save still goes out as a new slot.
    if (m_loaded.isEmpty() && m_key.valid())
        maPH = timetable::phongTruoc(m_key);
    cboPhonghoc->setListIndex(maPH.isEmpty() ? -1 : cboPhonghoc->FindItem(maPH, bmTxCombo::bmSItemText));
    // A count outside 1 to 6 selects nothing: 3 gives index 2, while 7, or the 0 of an empty
    // snapshot, gives -1.
    cboSotiet->setListIndex(sotiet >= 1 && sotiet <= 6 ? sotiet - 1 : -1);
    txtGhichu->setText(m_loaded.value(QStringLiteral("Ghichu")).toString());
    m_coSlot = !m_loaded.isEmpty();
    SetRight();
}

void frmTKBTuanDetail::offerReload(const recordsave::Stale &stale)
{
    const QString what = QStringLiteral("Tiết %1 ngày %2 của lớp học phần %3")
                             .arg(m_key.tiet)
                             .arg(m_key.ngay.toString(QStringLiteral("dd/MM/yyyy")), m_key.maLHP);
    // The reload is passed as a callback. When it runs it refills the controls, replacing what was
    // typed, and m_loaded becomes the fresh snapshot for the next save or delete.
    recordsave::refuse(stale, what, [this] { loadSlot(); });
}

void frmTKBTuanDetail::SetRight()
{
    // Saving needs an opener that allows editing, a valid key and the right, all three. Deleting
    // also needs a stored slot, which is why loadSlot sets m_coSlot before it calls this.
    const bool allowed = m_choSua && m_key.valid() && modDeclares::CheckRight(QStringLiteral("QL_TKB_LHP"));
    cmdSave->setEnabled(allowed);
    cmdDel->setEnabled(allowed && m_coSlot);
}

timetable::SlotEntry frmTKBTuanDetail::entry() const
{
    timetable::SlotEntry e;
    e.maPH = cboPhonghoc->ListIndex() < 0 ? QString() : cboPhonghoc->SelItemText();
    // With nothing selected the index is -1 and the count becomes 0, which is passed on for
    // saveSlot to judge. Index 2 gives 3 periods.
    e.sotiet = cboSotiet->ListIndex() + 1;
    e.ghichu = txtGhichu->text();
    e.sotietTrong = m_sotietTrong;
    return e;
}

void frmTKBTuanDetail::cmdSave_Click()
{
    // The right is asked again here, not only through the button.
    if (!cmdSave->isEnabled())
        return;
    const timetable::SlotEntry e = entry();
    // The checks run inside the save, under its lock; a student clash asks
    // first and is then accepted.
    bool studentsAccepted = false;
    timetable::SlotCheck c;
    // Another pass happens only after a Yes to a student clash. It repeats the whole saveSlot call
    // with the same entry and snapshot, now with the clash accepted. A No returns with the dialog
    // still open and the input intact.
    for (;;) {
        try {
            c = timetable::saveSlot(m_key, e, studentsAccepted, m_loaded);
        } catch (const recordsave::Stale &stale) {
            offerReload(stale);
            return;
        } catch (const db::DbError &err) {
            modMessage::MsgCritical(err.text());
            return;
        }
        if (c.stop != timetable::SlotCheck::Students)
            break;
        if (!modMessage::MsgYesNo(c.text))
            return;
        studentsAccepted = true;
    }
    // Only None leads on to closing. The other results keep the dialog open, and where one list is
    // to blame the focus moves there: the room for Room, the period count for Periods and TooMany.
    switch (c.stop) {
    case timetable::SlotCheck::None:
        break;
    case timetable::SlotCheck::Room:
        modMessage::MsgWarning(c.text);
        cboPhonghoc->setFocus();
        return;
    case timetable::SlotCheck::Periods:
    case timetable::SlotCheck::TooMany:
        modMessage::MsgWarning(c.text);
        cboSotiet->setFocus();
        return;
    default:
        modMessage::MsgWarning(c.text);
        return;
    }
    // Set before accept(), so the opener finds the new value as soon as the dialog has finished.
    gDongY = true;
    accept();
}

void frmTKBTuanDetail::cmdDel_Click()
{
    // The button's state covers m_coSlot as well as the right, so a direct call on a free period
    // ends here.
    if (!cmdDel->isEnabled())
        return;
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa dữ liệu không?")))
        return;
    try {
        timetable::deleteSlot(m_key, cboSotiet->ListIndex() + 1, m_loaded);
    } catch (const recordsave::Stale &stale) {
        offerReload(stale);
        return;
    } catch (const db::DbError &err) {
        modMessage::MsgCritical(err.text());
        return;
    }
    gDongY = true;
    accept();
}

void frmTKBTuanDetail::cmdExit_Click()
{
    // gDongY is shared, so a true left by an earlier dialog would otherwise be read as a change
    // made in this one.
    gDongY = false;
    reject();
}

// Text that is not a number turns into 0 for Tiet and Sotiettrong. Editing is asked for only by a
// ChoSua of exactly "1"; other values leave the dialog for viewing.
CAD_REGISTER_FORM(frmTKBTuanDetail, {"MaLHP", "Ngay", "Tiet"}, [](const forms::Args &a) {
    // Opened by name it only shows the slot, as the views open it.
    return new frmTKBTuanDetail(a.value(QStringLiteral("MaLHP")), a.value(QStringLiteral("Ngay")),
                                a.value(QStringLiteral("Tiet")).toInt(), a.value(QStringLiteral("Sotiettrong")).toInt(),
                                a.value(QStringLiteral("ChoSua")) == QLatin1String("1"));
})
