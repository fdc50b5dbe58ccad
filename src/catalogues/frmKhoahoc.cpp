/*
 * Two dialogs that add or edit an intake of students: one picks the intake by year from a list,
 * the other takes a typed name and a separate year. Both copy mode and key from globals when
 * created, and load the stored record only for an edit. Their save handlers run in the same order:
 * right, record, check, save, then tree rebuild and close. The snapshot taken at loading travels
 * with the record, so that a save can notice a change made elsewhere in the meantime.
 */
#include "catalogues/frmKhoahoc.h"

#include "catalogues/modKhoahoc.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modMessage.h"
#include "shared/modTree.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace catalogues;

namespace {

// The key is set first, so the saved intake is already in the global while the tree is rebuilt.
void reloadAfterSave(const QString &code)
{
    gKeyLSHLuu = code;
    modTree::ReloadTreeLop();
}

} // namespace

// The globals must be set before this runs. When adding, the key is the level node and the fields
// stay empty; when editing, it is the intake itself.
frmKhoahoc::frmKhoahoc(QWidget *parent) : QDialog(parent), m_adding(gThemMoi), m_key(gKeyLSH.trimmed())
{
    setObjectName(QStringLiteral("frmKhoahoc"));
    setWindowTitle(QStringLiteral("Khóa học"));
    cboKH = new bmTxCombo(this);
    cboKH->setObjectName(QStringLiteral("cboKH"));
    txtTenkhoa = lineEdit(this, "txtTenkhoa", 220);
    txtNgayKG = lineEdit(this, "txtNgayKG", 220);
    txtNgayKG->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    txtSoluong = lineEdit(this, "txtSoluong", 220);
    cmdOk = pushButton(this, "cmdOk", QStringLiteral("&Lưu"));
    CmdExit = pushButton(this, "CmdExit", QStringLiteral("&Thoát"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Khóa học :"), cboKH);
    form->addRow(QStringLiteral("Tên hiển thị :"), txtTenkhoa);
    form->addRow(QStringLiteral("Ngày khai giảng :"), txtNgayKG);
    form->addRow(QStringLiteral("Số lượng :"), txtSoluong);
    layOutDialog(this, form, {cmdOk, CmdExit});
    connect(cmdOk, &QPushButton::clicked, this, &frmKhoahoc::cmdOk_Click);
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cboKH, &bmTxCombo::Click, this, &frmKhoahoc::cboKH_Click);

    modHethong::CenterForm(this, false, true);
    // One entry for each year, both ends included. The intake's name serves as shown text and as
    // key, and the year is kept as item data, from which cmdOk_Click reads it back.
    for (int y = khoahoc::FirstIntakeYear(); y <= khoahoc::LastIntakeYear(); ++y)
        cboKH->AddItem(khoahoc::TenKH(y), -1, false, -1, khoahoc::TenKH(y), y);
    if (m_adding)
        return;
    loadRecord();
    cboKH->setEnabled(false);
}

// Also called when a save meets a changed record, where it replaces the typed values and renews
// the snapshot. If no intake is found, the fields stay as they are.
void frmKhoahoc::loadRecord()
{
    const khoahoc::Intake i = khoahoc::Load(m_key);
    m_stored = i.stored;
    if (!i.maKH.isEmpty()) {
        // The year of the code: the intake's year cannot change.
        int at = cboKH->FindItem(i.tenKH, bmTxCombo::bmSItemText);
        // If no entry has the stored name, the year is worked out from the two characters after
        // the first one of the key: "C21" gives 21, so 2021 is looked up in the item data.
        if (at < 0)
            at = cboKH->FindItem(QString::number(2000 + m_key.mid(1, 2).toInt()), bmTxCombo::bmSItemData);
        cboKH->setListIndex(std::max(0, at));
        // Set after the list entry: should choosing an entry raise Click, cboKH_Click would put
        // the entry's text here, and the stored name has to win.
        txtTenkhoa->setText(i.khoahoc);
        txtNgayKG->setText(i.ngayKG);
        txtSoluong->setText(i.soluong);
    }
}

void frmKhoahoc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cboKH->setFocus();
}

// Choosing a year proposes its name for display and replaces whatever was typed; the user can
// still change it afterwards.
void frmKhoahoc::cboKH_Click()
{
    txtTenkhoa->setText(cboKH->Text());
}

void frmKhoahoc::cmdOk_Click()
{
    if (!requireRight(m_adding ? QStringLiteral("TC_LSH_KH_ADD") : QStringLiteral("TC_LSH_KH_EDT")))
        return;
    khoahoc::Intake i;
    // For a new intake this is still the level node's key, so SaveC is told the mode separately
    // and returns the code of the saved intake.
    i.maKH = m_key;
    i.khoahoc = txtTenkhoa->text();
    i.ngayKG = txtNgayKG->text();
    i.soluong = txtSoluong->text();
    i.stored = m_stored;
    const int at = cboKH->ListIndex();
    // Year 0 stands for no choice in the list.
    const int year = at >= 0 ? int(cboKH->ItemData(at)) : 0;
    if (const Fault f = khoahoc::CheckC(i, year)) {
        showFault(this, f);
        return;
    }
    QString code;
    // A save can end without success in two ways: runSave returns false, or it completes and SaveC
    // has filled this fault. Both must be ruled out before code is used.
    Fault refused;
    if (!runSave({cmdOk, CmdExit}, [&] { code = khoahoc::SaveC(i, m_adding, year, refused); },
                 QStringLiteral("Khóa học %1").arg(i.khoahoc.trimmed()),
                 [this](const recordsave::Stale &e) { e.kind() == recordsave::Stale::Deleted ? reject() : loadRecord(); }))
        return;
    if (refused) {
        modMessage::MsgWarning(refused.text);
        return;
    }
    // The returned code is used instead of m_key, which on an add names the parent node.
    reloadAfterSave(code);
    accept();
}

frmKhoahocThS::frmKhoahocThS(QWidget *parent) : QDialog(parent), m_adding(gThemMoi), m_key(gKeyLSH.trimmed())
{
    setObjectName(QStringLiteral("frmKhoahocThS"));
    setWindowTitle(QStringLiteral("Khóa học"));
    txtKhoahoc = lineEdit(this, "txtKhoahoc", 220);
    txtTenkhoa = lineEdit(this, "txtTenkhoa", 220);
    cboNam = new bmTxCombo(this);
    cboNam->setObjectName(QStringLiteral("cboNam"));
    txtNgayKG = lineEdit(this, "txtNgayKG", 220);
    txtNgayKG->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    txtSoluong = lineEdit(this, "txtSoluong", 220);
    cmdSave = pushButton(this, "cmdSave", QStringLiteral("&Lưu"));
    cmdExit = pushButton(this, "cmdExit", QStringLiteral("&Thoát"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Khóa học :"), txtKhoahoc);
    form->addRow(QStringLiteral("Tên hiển thị :"), txtTenkhoa);
    form->addRow(QStringLiteral("Năm :"), cboNam);
    form->addRow(QStringLiteral("Ngày khai giảng :"), txtNgayKG);
    form->addRow(QStringLiteral("Số lượng :"), txtSoluong);
    layOutDialog(this, form, {cmdSave, cmdExit});
    connect(cmdSave, &QPushButton::clicked, this, &frmKhoahocThS::cmdSave_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    modHethong::CenterForm(this, false, true);
    // The year is both text and item data here: loadRecord searches by the text, and cmdSave_Click
    // reads the number.
    for (int y = khoahoc::FirstIntakeYear(); y <= khoahoc::LastIntakeYear(); ++y)
        cboNam->AddItem(QString::number(y), -1, false, -1, QString::number(y), y);
    if (m_adding)
        return;
    loadRecord();
}

// Serves the first load and the reload after a conflict. The snapshot is taken even when no record
// is found; the fields are then left alone.
void frmKhoahocThS::loadRecord()
{
    const khoahoc::Intake i = khoahoc::Load(m_key);
    m_stored = i.stored;
    if (i.maKH.isEmpty())
        return;
    txtKhoahoc->setText(i.tenKH);
    txtTenkhoa->setText(i.khoahoc);
    // A stored year outside the list is not found, which leaves no entry chosen, and the save
    // handler then passes year 0.
    cboNam->setListIndex(cboNam->FindItem(QString::number(i.nam), bmTxCombo::bmSItemText));
    txtNgayKG->setText(i.ngayKG);
    txtSoluong->setText(i.soluong);
}

void frmKhoahocThS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtKhoahoc->setFocus();
}

// Differs from the other dialog in that the name is typed and the year is part of the record, so
// CheckT needs no separate year.
void frmKhoahocThS::cmdSave_Click()
{
    if (!requireRight(m_adding ? QStringLiteral("TC_LSH_KH_ADD") : QStringLiteral("TC_LSH_KH_EDT")))
        return;
    khoahoc::Intake i;
    i.maKH = m_key;
    i.tenKH = txtKhoahoc->text();
    i.khoahoc = txtTenkhoa->text();
    i.ngayKG = txtNgayKG->text();
    i.soluong = txtSoluong->text();
    i.stored = m_stored;
    const int at = cboNam->ListIndex();
    i.nam = at >= 0 ? int(cboNam->ItemData(at)) : 0;
    if (const Fault f = khoahoc::CheckT(i)) {
        showFault(this, f);
        return;
    }
    QString code;
    // SaveT reports no refusal of its own, so the result of runSave alone decides. On a conflict
    // the dialog closes if the cohort was deleted and otherwise reloads it.
    if (!runSave({cmdSave, cmdExit}, [&] { code = khoahoc::SaveT(i, m_adding); },
                 QStringLiteral("Khóa học %1").arg(i.khoahoc.trimmed()),
                 [this](const recordsave::Stale &e) { e.kind() == recordsave::Stale::Deleted ? reject() : loadRecord(); }))
        return;
    reloadAfterSave(code);
    accept();
}

CAD_REGISTER_FORM(frmKhoahoc, {}, [](const forms::Args &a) {
    // Opened by name: --arg add=1|0 --arg key=<level node or intake>.
    takeDialogArgs(a, gKeyLSH);
    // Created only after the arguments are in the globals, because the constructor copies them.
    return new frmKhoahoc;
})
CAD_REGISTER_FORM(frmKhoahocThS, {}, [](const forms::Args &a) {
    takeDialogArgs(a, gKeyLSH);
    return new frmKhoahocThS;
})
