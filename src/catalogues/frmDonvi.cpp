#include "catalogues/frmDonvi.h"

#include "catalogues/AccountTicks.h"
#include "catalogues/modDonvi.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace catalogues;

namespace {
QLineEdit *donviEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}
} // namespace

frmDonvi::frmDonvi(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_adding(gThemMoi), m_key(gKeyDV)
{
    setObjectName(QStringLiteral("frmDonvi"));
    setWindowTitle(QStringLiteral("Đơn vị"));
    txtMaDV = donviEdit(this, "txtMaDV");
    txtTenDV = donviEdit(this, "txtTenDV");
    txtTenDV->setMinimumWidth(300);
    chkDaotao = new QCheckBox(QStringLiteral("Đơn vị đào tạo"), this);
    chkDaotao->setObjectName(QStringLiteral("chkDaotao"));
    txtDiachi = donviEdit(this, "txtDiachi");
    txtDienthoai = donviEdit(this, "txtDienthoai");
    cboUser = new bmTxCombo(this);
    cboUser->setObjectName(QStringLiteral("cboUser"));
    cmdOk = new QPushButton(QStringLiteral("Lưu"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Mã đơn vị :"), txtMaDV);
    form->addRow(QStringLiteral("Tên đơn vị :"), txtTenDV);
    form->addRow(QString(), chkDaotao);
    form->addRow(QStringLiteral("Địa chỉ :"), txtDiachi);
    form->addRow(QStringLiteral("Điện thoại :"), txtDienthoai);
    form->addRow(QStringLiteral("Phân quyền :"), cboUser);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(cmdOk, &QPushButton::clicked, this, &frmDonvi::cmdOk_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmDonvi::cmdExit_Click);
    connect(this, &QDialog::rejected, this, [] { gDongY = false; });

    modHethong::CenterForm(this, false, true);
    txtMaDV->setEnabled(m_adding);
    m_ticks = new AccountTicks(cboUser);
    // Who sees a unit is changed only by an account that holds the rights right.
    cboUser->setEnabled(modDeclares::CheckRight(QStringLiteral("HT_RIGHT")));
    if (m_adding) {
        m_ticks->load();
        return;
    }
    m_ticks->load(VisibleAccounts(QStringLiteral("RightsDonvi"), QStringLiteral("MaDV"), m_key));
    const donvi::Unit u = donvi::Load(m_key);
    txtMaDV->setText(u.code);
    txtTenDV->setText(u.name);
    chkDaotao->setChecked(u.daotao);
    txtDiachi->setText(u.diachi);
    txtDienthoai->setText(u.dienthoai);
}

void frmDonvi::cmdOk_Click()
{
    if (!requireRight(m_adding ? QStringLiteral("TC_DV_ADD") : QStringLiteral("TC_DV_EDT")))
        return;
    txtMaDV->setText(txtMaDV->text().trimmed());
    donvi::Unit u;
    u.code = txtMaDV->text();
    u.name = txtTenDV->text();
    u.daotao = chkDaotao->isChecked();
    u.diachi = txtDiachi->text();
    u.dienthoai = txtDienthoai->text();
    if (const Fault f = donvi::Check(u, m_adding)) {
        modMessage::MsgWarning(f.text);
        if (auto *w = findChild<QWidget *>(f.control))
            w->setFocus();
        return;
    }
    try {
        donvi::Save(u, m_adding, m_key, m_ticks->ticks());
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: ") + e.text());
        return;
    }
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
    if (a.contains(QStringLiteral("add")))
        gThemMoi = a.value(QStringLiteral("add")) == QLatin1String("1");
    if (a.contains(QStringLiteral("key")))
        gKeyDV = a.value(QStringLiteral("key"));
    return new frmDonvi;
})
