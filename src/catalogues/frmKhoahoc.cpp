#include "catalogues/frmKhoahoc.h"

#include "catalogues/modKhoahoc.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modMessage.h"
#include "shared/modTree.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace catalogues;

namespace {

QLineEdit *khoahocEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(220);
    return e;
}

QPushButton *khoahocButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

void layOut(QDialog *d, QFormLayout *form, QPushButton *ok, QPushButton *exit)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(d);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void showKhoahocFault(QDialog *d, const Fault &f)
{
    modMessage::MsgWarning(f.text);
    if (auto *w = d->findChild<QWidget *>(f.control))
        w->setFocus();
}

void reloadAfterSave(const QString &code)
{
    gKeyLSHLuu = code;
    modTree::ReloadTreeLop();
}

} // namespace

frmKhoahoc::frmKhoahoc(QWidget *parent) : QDialog(parent), m_adding(gThemMoi), m_key(gKeyLSH.trimmed())
{
    setObjectName(QStringLiteral("frmKhoahoc"));
    setWindowTitle(QStringLiteral("Khóa học"));
    cboKH = new bmTxCombo(this);
    cboKH->setObjectName(QStringLiteral("cboKH"));
    txtTenkhoa = khoahocEdit(this, "txtTenkhoa");
    txtNgayKG = khoahocEdit(this, "txtNgayKG");
    txtNgayKG->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    txtSoluong = khoahocEdit(this, "txtSoluong");
    cmdOk = khoahocButton(this, "cmdOk", QStringLiteral("&Lưu"));
    CmdExit = khoahocButton(this, "CmdExit", QStringLiteral("&Thoát"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Khóa học :"), cboKH);
    form->addRow(QStringLiteral("Tên hiển thị :"), txtTenkhoa);
    form->addRow(QStringLiteral("Ngày khai giảng :"), txtNgayKG);
    form->addRow(QStringLiteral("Số lượng :"), txtSoluong);
    layOut(this, form, cmdOk, CmdExit);
    connect(cmdOk, &QPushButton::clicked, this, &frmKhoahoc::cmdOk_Click);
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cboKH, &bmTxCombo::Click, this, &frmKhoahoc::cboKH_Click);

    modHethong::CenterForm(this, false, true);
    for (int y = khoahoc::FirstIntakeYear(); y <= khoahoc::LastIntakeYear(); ++y)
        cboKH->AddItem(khoahoc::TenKH(y), -1, false, -1, khoahoc::TenKH(y), y);
    if (m_adding)
        return;
    const khoahoc::Intake i = khoahoc::Load(m_key);
    if (!i.maKH.isEmpty()) {
        // The year of the code: the intake's year cannot change.
        int at = cboKH->FindItem(i.tenKH, bmTxCombo::bmSItemText);
        if (at < 0)
            at = cboKH->FindItem(QString::number(2000 + m_key.mid(1, 2).toInt()), bmTxCombo::bmSItemData);
        cboKH->setListIndex(std::max(0, at));
        txtTenkhoa->setText(i.khoahoc);
        txtNgayKG->setText(i.ngayKG);
        txtSoluong->setText(i.soluong);
    }
    cboKH->setEnabled(false);
}

void frmKhoahoc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cboKH->setFocus();
}

void frmKhoahoc::cboKH_Click()
{
    txtTenkhoa->setText(cboKH->Text());
}

void frmKhoahoc::cmdOk_Click()
{
    if (!requireRight(m_adding ? QStringLiteral("TC_LSH_KH_ADD") : QStringLiteral("TC_LSH_KH_EDT")))
        return;
    khoahoc::Intake i;
    i.maKH = m_key;
    i.khoahoc = txtTenkhoa->text();
    i.ngayKG = txtNgayKG->text();
    i.soluong = txtSoluong->text();
    const int at = cboKH->ListIndex();
    const int year = at >= 0 ? int(cboKH->ItemData(at)) : 0;
    if (const Fault f = khoahoc::CheckC(i, year)) {
        showKhoahocFault(this, f);
        return;
    }
    QString code;
    Fault refused;
    try {
        BusyCursor busy({cmdOk, CmdExit});
        code = khoahoc::SaveC(i, m_adding, year, refused);
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: ") + e.text());
        return;
    }
    if (refused) {
        modMessage::MsgWarning(refused.text);
        return;
    }
    reloadAfterSave(code);
    accept();
}

frmKhoahocThS::frmKhoahocThS(QWidget *parent) : QDialog(parent), m_adding(gThemMoi), m_key(gKeyLSH.trimmed())
{
    setObjectName(QStringLiteral("frmKhoahocThS"));
    setWindowTitle(QStringLiteral("Khóa học"));
    txtKhoahoc = khoahocEdit(this, "txtKhoahoc");
    txtTenkhoa = khoahocEdit(this, "txtTenkhoa");
    cboNam = new bmTxCombo(this);
    cboNam->setObjectName(QStringLiteral("cboNam"));
    txtNgayKG = khoahocEdit(this, "txtNgayKG");
    txtNgayKG->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    txtSoluong = khoahocEdit(this, "txtSoluong");
    cmdSave = khoahocButton(this, "cmdSave", QStringLiteral("&Lưu"));
    cmdExit = khoahocButton(this, "cmdExit", QStringLiteral("&Thoát"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Khóa học :"), txtKhoahoc);
    form->addRow(QStringLiteral("Tên hiển thị :"), txtTenkhoa);
    form->addRow(QStringLiteral("Năm :"), cboNam);
    form->addRow(QStringLiteral("Ngày khai giảng :"), txtNgayKG);
    form->addRow(QStringLiteral("Số lượng :"), txtSoluong);
    layOut(this, form, cmdSave, cmdExit);
    connect(cmdSave, &QPushButton::clicked, this, &frmKhoahocThS::cmdSave_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    modHethong::CenterForm(this, false, true);
    for (int y = khoahoc::FirstIntakeYear(); y <= khoahoc::LastIntakeYear(); ++y)
        cboNam->AddItem(QString::number(y), -1, false, -1, QString::number(y), y);
    if (m_adding)
        return;
    const khoahoc::Intake i = khoahoc::Load(m_key);
    if (i.maKH.isEmpty())
        return;
    txtKhoahoc->setText(i.tenKH);
    txtTenkhoa->setText(i.khoahoc);
    cboNam->setListIndex(cboNam->FindItem(QString::number(i.nam), bmTxCombo::bmSItemText));
    txtNgayKG->setText(i.ngayKG);
    txtSoluong->setText(i.soluong);
}

void frmKhoahocThS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtKhoahoc->setFocus();
}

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
    const int at = cboNam->ListIndex();
    i.nam = at >= 0 ? int(cboNam->ItemData(at)) : 0;
    if (const Fault f = khoahoc::CheckT(i)) {
        showKhoahocFault(this, f);
        return;
    }
    QString code;
    try {
        BusyCursor busy({cmdSave, cmdExit});
        code = khoahoc::SaveT(i, m_adding);
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: ") + e.text());
        return;
    }
    reloadAfterSave(code);
    accept();
}

CAD_REGISTER_FORM(frmKhoahoc, {}, [](const forms::Args &a) {
    // Opened by name: --arg add=1|0 --arg key=<level node or intake>.
    if (a.contains(QStringLiteral("add")))
        gThemMoi = a.value(QStringLiteral("add")) == QLatin1String("1");
    if (a.contains(QStringLiteral("key")))
        gKeyLSH = a.value(QStringLiteral("key"));
    return new frmKhoahoc;
})
CAD_REGISTER_FORM(frmKhoahocThS, {}, [](const forms::Args &a) {
    if (a.contains(QStringLiteral("add")))
        gThemMoi = a.value(QStringLiteral("add")) == QLatin1String("1");
    if (a.contains(QStringLiteral("key")))
        gKeyLSH = a.value(QStringLiteral("key"));
    return new frmKhoahocThS;
})
