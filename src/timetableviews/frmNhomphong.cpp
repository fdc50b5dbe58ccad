/*
 * Adds a room group or edits one, with its name and the accounts that may see it. The mode and the
 * group are copied from gThemMoi and gKeyNP when the dialog is built, so later changes to those
 * globals do not reach it. When editing, loadRecord keeps the stored record, which cmdOk_Click
 * hands to SaveGroup with the new name and the changed ticks. The caller gets gDongY and, after a
 * save, the group's code in gKeyNPLuu.
 */
#include "timetableviews/frmNhomphong.h"

#include "catalogues/AccountTicks.h"
#include "catalogues/Common.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"
#include "timetableviews/modPhonghoc.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace catalogues;

frmNhomphong::frmNhomphong(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_adding(gThemMoi), m_key(gKeyNP)
{
    setObjectName(QStringLiteral("frmNhomphong"));
    setWindowTitle(QStringLiteral("Nhóm phòng"));
    txtTenNP = lineEdit(this, "txtTenNP", 260);
    cboUser = new bmTxCombo(this);
    cboUser->setObjectName(QStringLiteral("cboUser"));
    cmdOk = pushButton(this, "cmdOk", QStringLiteral("Lưu"));
    cmdExit = pushButton(this, "cmdExit", QStringLiteral("Thoát"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nhóm phòng :"), txtTenNP);
    form->addRow(QStringLiteral("Phân quyền :"), cboUser);
    layOutDialog(this, form, {cmdOk, cmdExit});
    connect(cmdOk, &QPushButton::clicked, this, &frmNhomphong::cmdOk_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmNhomphong::cmdExit_Click);
    // Covers Esc, which rejects the dialog without running cmdExit_Click.
    connect(this, &QDialog::rejected, this, [] { gDongY = false; });

    modHethong::CenterForm(this, false, true);
    m_ticks = new AccountTicks(cboUser, QStringLiteral("RightsNhomphong"), QStringLiteral("MaNP"));
    // Who sees a group is changed only by an account that may grant rights.
    m_grants = modDeclares::CheckRight(QStringLiteral("HT_RIGHT"));
    cboUser->setEnabled(m_grants);
    // A new group has no record to read: the ticks load without a key and m_stored stays empty.
    if (m_adding) {
        m_ticks->load();
        return;
    }
    loadRecord();
}

void frmNhomphong::loadRecord()
{
    // Also runs after a save refused as stale, when the stored name and ticks replace what the
    // user had entered.
    m_stored = phonghoc::LoadGroup(m_key);
    m_ticks->load(m_key);
    cboUser->setText(QStringLiteral("Chọn user"));
    txtTenNP->setText(m_stored.value(QStringLiteral("nhomphong")).toString());
}

void frmNhomphong::cmdOk_Click()
{
    if (!requireRight(m_adding ? QStringLiteral("TC_NP_ADD") : QStringLiteral("TC_NP_EDT")))
        return;
    const QString name = txtTenNP->text();
    // A name of spaces alone counts as empty; otherwise the text is passed on as typed.
    if (name.trimmed().isEmpty()) {
        showFault(this, faultAt(QStringLiteral("Chưa nhập tên nhóm phòng."), QStringLiteral("txtTenNP")));
        return;
    }
    // A new group is always seen by its creator and the administrators (the
    // ticks the list starts with); other accounts only as a granting account ticks them.
    const QVector<gridsave::Row> ticks = m_ticks->changed();
    QString code;
    // The code is filled in by the save itself. If the group was deleted meanwhile, the dialog
    // closes as a cancel; for any other stale record it reloads and stays open for another try.
    if (!runSave({cmdOk, cmdExit}, [&] { code = phonghoc::SaveGroup(m_adding, m_key, name, m_stored, ticks); },
                 QStringLiteral("Nhóm phòng %1").arg(name.trimmed()),
                 [this](const recordsave::Stale &e) { e.kind() == recordsave::Stale::Deleted ? cmdExit_Click() : loadRecord(); }))
        return;
    gKeyNPLuu = code;
    gDongY = true;
    accept();
}

void frmNhomphong::cmdExit_Click()
{
    gDongY = false;
    reject();
}

CAD_REGISTER_FORM(frmNhomphong, {}, [](const forms::Args &a) {
    // Opened by name: --arg add=1|0 --arg key=<group> stand for gThemMoi and gKeyNP.
    takeDialogArgs(a, gKeyNP);
    // The constructor reads the globals, so the arguments must be put into them before this line.
    return new frmNhomphong;
})
