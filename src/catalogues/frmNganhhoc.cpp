/*
 * Builds the dialog for one major or specialization, loads the stored record when editing, and
 * passes the entered values through nganh::Check to nganh::Save. The mode and the tree node are
 * copied from the globals as the dialog is constructed, so gThemMoi and gKeyLSH must be set first.
 * The snapshot that loadRecord keeps goes back with the save, which can then report that the
 * record was changed or deleted meanwhile. After a successful save the new node key is put in
 * gKeyLSHLuu, then the tree is reloaded and the dialog closes.
 */
#include "catalogues/frmNganhhoc.h"

#include "catalogues/modNganh.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modTree.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace catalogues;

frmNganhhoc::frmNganhhoc(QWidget *parent) : QDialog(parent), m_adding(gThemMoi), m_key(gKeyLSH.trimmed())
{
    setObjectName(QStringLiteral("frmNganhhoc"));
    setWindowTitle(QStringLiteral("Ngành học"));
    optNganh = new QRadioButton(QStringLiteral("Ngành"), this);
    optNganh->setObjectName(QStringLiteral("optNganh"));
    optChuyennganh = new QRadioButton(QStringLiteral("Chuyên ngành"), this);
    optChuyennganh->setObjectName(QStringLiteral("optChuyennganh"));
    txtMaNG = lineEdit(this, "txtMaNG", 320);
    txtTenNG = lineEdit(this, "txtTenNG", 320);
    txtTenNG_Full = lineEdit(this, "txtTenNG_Full", 320);
    txtNganh = lineEdit(this, "txtNganh", 320);
    cboBacDT = new bmTxCombo(this);
    cboBacDT->setObjectName(QStringLiteral("cboBacDT"));
    txtBacDT_Hthi = lineEdit(this, "txtBacDT_Hthi", 320);
    cboSoHK = new bmTxCombo(this);
    cboSoHK->setObjectName(QStringLiteral("cboSoHK"));
    cmdOk = pushButton(this, "cmdOk", QStringLiteral("&Lưu"));
    cmdExit = pushButton(this, "cmdExit", QStringLiteral("&Thoát"));

    auto *options = new QHBoxLayout;
    options->addWidget(optNganh);
    options->addWidget(optChuyennganh);
    options->addStretch(1);
    auto *form = new QFormLayout;
    form->addRow(QString(), options);
    form->addRow(QStringLiteral("Mã ngành / chuyên ngành :"), txtMaNG);
    form->addRow(QStringLiteral("Tên hiển thị (giao diện) :"), txtTenNG);
    form->addRow(QStringLiteral("Tên đầy đủ (báo cáo) :"), txtTenNG_Full);
    form->addRow(QStringLiteral("Thuộc ngành :"), txtNganh);
    form->addRow(QStringLiteral("Bậc đào tạo :"), cboBacDT);
    form->addRow(QStringLiteral("Bậc đào tạo hiển thị :"), txtBacDT_Hthi);
    form->addRow(QStringLiteral("Số học kỳ (chính) đào tạo :"), cboSoHK);
    layOutDialog(this, form, {cmdOk, cmdExit});
    connect(cmdOk, &QPushButton::clicked, this, &frmNganhhoc::cmdOk_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cboBacDT, &bmTxCombo::Click, this, &frmNganhhoc::cboBacDT_Click);
    // clicked fires for the user's own clicks and not for setChecked, so loadRecord has to set the
    // state of txtNganh itself.
    connect(optNganh, &QRadioButton::clicked, this, &frmNganhhoc::optNganh_Click);
    connect(optChuyennganh, &QRadioButton::clicked, this, &frmNganhhoc::optChuyennganh_Click);

    modHethong::CenterForm(this, false, true);
    // The first letter of the node key selects the levels offered. The level's name is the item
    // shown and its short code is the item text, which loadRecord searches by.
    for (const auto &level : nganh::Levels(m_key.left(1).toUpper()))
        cboBacDT->AddItem(level.second, -1, false, -1, level.first);
    // Item 0 stands for 2 semesters and item 10 for 12; loadRecord and cmdOk_Click convert with
    // the same offset of 2.
    for (int n = 2; n <= 12; ++n)
        cboSoHK->AddItem(QString::number(n), -1, false, -1, QString::number(n));
    txtNganh->setEnabled(false);
    if (m_adding)
        return;
    m_maNG = MajorOf(m_key);
    loadRecord();
}

// Runs at opening and again when a save finds the record changed elsewhere; the second time it
// replaces what was typed with the stored values and takes a new snapshot.
void frmNganhhoc::loadRecord()
{
    const nganh::Major m = nganh::Load(m_maNG);
    m_stored = m.stored;
    if (m.maNG.isEmpty())
        return;
    txtMaNG->setText(m.manganh);
    txtTenNG->setText(m.tennganh);
    txtTenNG_Full->setText(m.tenFull);
    (m.chuyennganh ? optChuyennganh : optNganh)->setChecked(true);
    txtNganh->setText(m.thuocnganh);
    txtNganh->setEnabled(m.chuyennganh);
    // A negative search result becomes 0, so a level that is not found shows the first one in the
    // list.
    cboBacDT->setListIndex(std::max(0, cboBacDT->FindItem(m.bacDTViettat, bmTxCombo::bmSItemText)));
    // Set after the level, so the stored text stands even if setting the index raises Click, whose
    // handler copies the level's name here.
    txtBacDT_Hthi->setText(m.bacDTHienthi);
    // 8 semesters select item 6; a number outside 2 to 12 selects nothing.
    cboSoHK->setListIndex(m.soHK >= 2 && m.soHK <= 12 ? m.soHK - 2 : -1);
}

void frmNganhhoc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtMaNG->setFocus();
}

void frmNganhhoc::cboBacDT_Click()
{
    txtBacDT_Hthi->setText(cboBacDT->Text());
}

void frmNganhhoc::optNganh_Click()
{
    // Emptied as well as disabled, because cmdOk_Click reads this field whichever option is
    // checked.
    txtNganh->clear();
    txtNganh->setEnabled(false);
}

void frmNganhhoc::optChuyennganh_Click()
{
    txtNganh->setEnabled(true);
}

void frmNganhhoc::cmdOk_Click()
{
    if (!requireRight(m_adding ? QStringLiteral("TC_LSH_NG_ADD") : QStringLiteral("TC_LSH_NG_EDT")))
        return;
    nganh::Major m;
    m.maNG = m_maNG;
    m.manganh = txtMaNG->text();
    m.tennganh = txtTenNG->text();
    m.tenFull = txtTenNG_Full->text();
    m.chuyennganh = optChuyennganh->isChecked();
    m.thuocnganh = txtNganh->text();
    const int level = cboBacDT->ListIndex();
    if (level >= 0) {
        m.bacDT = cboBacDT->List(level);
        m.bacDTViettat = cboBacDT->ItemText(level);
    }
    m.bacDTHienthi = txtBacDT_Hthi->text();
    // Item 6 gives 8 semesters; 0 stands for no choice.
    m.soHK = cboSoHK->ListIndex() >= 0 ? cboSoHK->ListIndex() + 2 : 0;
    m.stored = m_stored;
    if (const Fault f = nganh::Check(m, m_adding)) {
        showFault(this, f);
        return;
    }
    // Filled by the save. Its last three characters follow the first three of m_key in the node
    // key: a key beginning K21 and a code ending in 105 give K21105.
    QString code;
    if (!runSave({cmdOk, cmdExit}, [&] { code = nganh::Save(m, m_adding, m_key.left(1).toUpper()); },
                 QStringLiteral("Ngành %1").arg(txtTenNG->text().trimmed()),
                 [this](const recordsave::Stale &e) { e.kind() == recordsave::Stale::Deleted ? reject() : loadRecord(); }))
        return;
    // The major's node under the course year the dialog was opened from.
    gKeyLSHLuu = m_key.left(3) + code.right(3);
    modTree::ReloadTreeLop();
    accept();
}

CAD_REGISTER_FORM(frmNganhhoc, {}, [](const forms::Args &a) {
    // Opened by name: --arg add=1|0 --arg key=<course year or major node>.
    takeDialogArgs(a, gKeyLSH);
    // Constructed after the arguments are taken, since the constructor copies the globals.
    return new frmNganhhoc;
})
