/*
 * Shows one organisational unit for adding or editing and stores it together with the accounts
 * that may see it. The constructor copies the mode and key from globals, builds the controls and,
 * for an edit, fills them through loadRecord. Lưu checks the right, gathers the fields into a
 * record, validates it and saves it with the snapshot taken at loading. The caller learns the
 * outcome from globals, which are set before the dialog closes.
 */
#include "catalogues/frmDonvi.h"

#include "catalogues/AccountTicks.h"
#include "catalogues/modDonvi.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace catalogues;

// Mode and key are copied here, so the globals must be set before the dialog is created, and later
// changes to them do not reach it. For a new unit the key is the parent's.
frmDonvi::frmDonvi(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_adding(gThemMoi), m_key(gKeyDV)
{
    setObjectName(QStringLiteral("frmDonvi"));
    setWindowTitle(QStringLiteral("Đơn vị"));
    txtMaDV = lineEdit(this, "txtMaDV");
    txtTenDV = lineEdit(this, "txtTenDV", 300);
    chkDaotao = new QCheckBox(QStringLiteral("Đơn vị đào tạo"), this);
    chkDaotao->setObjectName(QStringLiteral("chkDaotao"));
    txtDiachi = lineEdit(this, "txtDiachi");
    txtDienthoai = lineEdit(this, "txtDienthoai");
    cboUser = new bmTxCombo(this);
    cboUser->setObjectName(QStringLiteral("cboUser"));
    cmdOk = pushButton(this, "cmdOk", QStringLiteral("Lưu"));
    cmdExit = pushButton(this, "cmdExit", QStringLiteral("Thoát"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Mã đơn vị :"), txtMaDV);
    form->addRow(QStringLiteral("Tên đơn vị :"), txtTenDV);
    form->addRow(QString(), chkDaotao);
    form->addRow(QStringLiteral("Địa chỉ :"), txtDiachi);
    form->addRow(QStringLiteral("Điện thoại :"), txtDienthoai);
    form->addRow(QStringLiteral("Phân quyền :"), cboUser);
    layOutDialog(this, form, {cmdOk, cmdExit});
    connect(cmdOk, &QPushButton::clicked, this, &frmDonvi::cmdOk_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmDonvi::cmdExit_Click);
    // Esc rejects the dialog without passing through cmdExit_Click, so the flag is cleared here as
    // well.
    connect(this, &QDialog::rejected, this, [] { gDongY = false; });

    modHethong::CenterForm(this, false, true);
    // The code can be typed for a new unit only; an edit keeps the code it loaded.
    txtMaDV->setEnabled(m_adding);
    m_ticks = new AccountTicks(cboUser, QStringLiteral("RightsDonvi"), QStringLiteral("MaDV"));
    // Who sees a unit is changed only by an account that holds the rights right.
    cboUser->setEnabled(modDeclares::CheckRight(QStringLiteral("HT_RIGHT")));
    if (m_adding) {
        m_ticks->load();
        return;
    }
    loadRecord();
}

// Also runs when a save finds the record changed by someone else. It then replaces what was typed
// with the stored values and takes a new snapshot, so the next save compares against the current
// record.
void frmDonvi::loadRecord()
{
    const donvi::Unit u = donvi::Load(m_key);
    m_stored = u.stored;
    m_ticks->load(m_key);
    // If the record gives no code, the key that was asked for is shown, so the field is filled for
    // the save.
    txtMaDV->setText(u.code.isEmpty() ? m_key : u.code);
    txtTenDV->setText(u.name);
    chkDaotao->setChecked(u.daotao);
    txtDiachi->setText(u.diachi);
    txtDienthoai->setText(u.dienthoai);
}

void frmDonvi::cmdOk_Click()
{
    if (!requireRight(m_adding ? QStringLiteral("TC_DV_ADD") : QStringLiteral("TC_DV_EDT")))
        return;
    // The trimmed code is put back into the field, so the check, the save and the user all have
    // the same text.
    txtMaDV->setText(txtMaDV->text().trimmed());
    donvi::Unit u;
    u.code = txtMaDV->text();
    u.name = txtTenDV->text();
    u.daotao = chkDaotao->isChecked();
    u.diachi = txtDiachi->text();
    u.dienthoai = txtDienthoai->text();
    u.stored = m_stored;
    if (const Fault f = donvi::Check(u, m_adding)) {
        showFault(this, f);
        return;
    }
    // When runSave returns false the dialog stays open, except that a record deleted meanwhile
    // closes it as Thoát does. The globals below are set only after a completed save.
    if (!runSave({cmdOk, cmdExit}, [&] { donvi::Save(u, m_adding, m_key, m_ticks->changed()); },
                 QStringLiteral("Đơn vị %1 %2").arg(u.code, u.name).simplified(),
                 [this](const recordsave::Stale &e) { e.kind() == recordsave::Stale::Deleted ? cmdExit_Click() : loadRecord(); }))
        return;
    gKeyDVLuu = u.code;
    gDongY = true;
    accept();
}

void frmDonvi::cmdExit_Click()
{
    gDongY = false;
    reject();
}

CAD_REGISTER_FORM(frmDonvi, {}, [](const forms::Args &a) {
    // Opened by name: --arg add=1|0 --arg key=<unit> stand for gThemMoi and gKeyDV.
    takeDialogArgs(a, gKeyDV);
    // Must follow takeDialogArgs, since the constructor reads the globals that it fills.
    return new frmDonvi;
})
