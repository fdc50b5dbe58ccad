/*
 * Adds or edits a home class with its teacher and the accounts that may see it. The constructor
 * fills the teacher list and keeps the teachers' records as they were at that moment, then loads
 * the account ticks and, for an edit, the class. A class for admission lists has a fixed name and
 * no choice of teacher, so its check box controls those two fields. A save passes the class, its
 * snapshot and the chosen teacher's record on together, then rebuilds the tree.
 */
#include "catalogues/frmLophoc.h"

#include "catalogues/AccountTicks.h"
#include "catalogues/modLop.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modTree.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace catalogues;

// For a new class the key is the node it goes under; for an edit it is the class. Both globals are
// copied once, so they must be set beforehand.
frmLophoc::frmLophoc(QWidget *parent) : QDialog(parent), m_adding(gThemMoi), m_key(gKeyLSH.trimmed())
{
    setObjectName(QStringLiteral("frmLophoc"));
    setWindowTitle(QStringLiteral("Lớp học"));
    txtMa_L = lineEdit(this, "txtMa_L");
    txtTenlop = lineEdit(this, "txtTenlop", 280);
    chkLopTS = new QCheckBox(QStringLiteral("Lớp chứa danh sách xét tuyển"), this);
    chkLopTS->setObjectName(QStringLiteral("chkLopTS"));
    cboGVCN = new bmTxCombo(this);
    cboGVCN->setObjectName(QStringLiteral("cboGVCN"));
    cboUser = new bmTxCombo(this);
    cboUser->setObjectName(QStringLiteral("cboUser"));
    cmdOk = pushButton(this, "cmdOk", QStringLiteral("&Lưu"));
    cmdExit = pushButton(this, "cmdExit", QStringLiteral("&Thoát"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Mã lớp :"), txtMa_L);
    form->addRow(QStringLiteral("Tên lớp :"), txtTenlop);
    form->addRow(QString(), chkLopTS);
    form->addRow(QStringLiteral("GV chủ nhiệm :"), cboGVCN);
    form->addRow(QStringLiteral("Phân quyền :"), cboUser);
    layOutDialog(this, form, {cmdOk, cmdExit});
    connect(cmdOk, &QPushButton::clicked, this, &frmLophoc::cmdOk_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    // Uses clicked and not toggled: Qt emits clicked only for the user's action, so setChecked in
    // loadRecord does not run the handler and wipe the loaded name.
    connect(chkLopTS, &QCheckBox::clicked, this, &frmLophoc::chkLopTS_Click);

    modHethong::CenterForm(this, false, true);
    modDeclares::LoadCombo(cboGVCN, QStringLiteral("Giaovien"), QStringLiteral("Hoten"), QStringLiteral("MaGV"),
                           QStringLiteral("Hoten"));
    // A new class starts with no teacher chosen.
    cboGVCN->setListIndex(-1);
    // The teachers as offered: a code chosen may be another teacher's by the save.
    QStringList offered;
    for (int i = 0; i < cboGVCN->ListCount(); ++i)
        offered << cboGVCN->ItemText(i);
    // Reads the records for all codes in the list, so this must come after the list is filled.
    // cmdOk_Click looks up the chosen teacher here and hands that record to the save.
    m_teachers = persons::read(gConnection, persons::Kind::Teacher, offered);
    m_ticks = new AccountTicks(cboUser, QStringLiteral("RightsLop"), QStringLiteral("MaL"));
    if (m_adding)
        m_ticks->load();
    else
        loadRecord();
    // The kind of class can be chosen only while adding; an edit shows it but cannot change it.
    chkLopTS->setEnabled(m_adding);
    cboUser->setEnabled(modDeclares::CheckRight(QStringLiteral("HT_RIGHT")));
}

// Runs for an edit and again when a save finds the class changed, replacing typed values and the
// snapshot.
void frmLophoc::loadRecord()
{
    const lop::Class c = lop::Load(m_key);
    // Set before the ticks are loaded, which need it. This is the key of the class, apart from the
    // code in ma_L that the user types.
    m_maL = c.maL.isEmpty() ? m_key : c.maL;
    m_stored = c.stored;
    m_ticks->load(m_maL);
    txtMa_L->setText(c.ma_L);
    txtTenlop->setText(c.tenlop);
    chkLopTS->setChecked(c.tuyensinh);
    txtTenlop->setEnabled(!c.tuyensinh);
    cboGVCN->setEnabled(!c.tuyensinh);
    // -1 leaves no teacher chosen, for an admission class or one stored without a teacher.
    cboGVCN->setListIndex(c.tuyensinh || c.maGV.isEmpty() ? -1 : cboGVCN->FindItem(c.maGV, bmTxCombo::bmSItemText));
}

void frmLophoc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtMa_L->setFocus();
}

// Ticking puts in the fixed name and locks name and teacher. Unticking empties the name, so that
// the fixed one is not kept for an ordinary class.
void frmLophoc::chkLopTS_Click()
{
    const bool admission = chkLopTS->isChecked();
    txtTenlop->setText(admission ? lop::kTenlopTS : QString());
    txtTenlop->setEnabled(!admission);
    cboGVCN->setEnabled(!admission);
}

void frmLophoc::cmdOk_Click()
{
    if (!requireRight(m_adding ? QStringLiteral("TC_LSH_LO_ADD") : QStringLiteral("TC_LSH_LO_EDT")))
        return;
    lop::Class c;
    // Empty for a new class, which has no key until Save returns one.
    c.maL = m_adding ? QString() : m_maL;
    c.ma_L = txtMa_L->text();
    c.tenlop = txtTenlop->text();
    c.tuyensinh = chkLopTS->isChecked();
    c.stored = m_stored;
    const int gv = cboGVCN->ListIndex();
    // Without a choice the three teacher fields keep their defaults. Otherwise code and name come
    // from the list, and the record from the set read when the dialog opened.
    if (gv >= 0) {
        c.maGV = cboGVCN->ItemText(gv);
        c.gvcn = cboGVCN->List(gv);
        c.teacher = persons::find(m_teachers, c.maGV);
    }
    // The last argument is the parent node for a new class and the class's own key for an edit.
    if (const Fault f = lop::Check(c, m_adding, m_adding ? m_key : m_maL)) {
        showFault(this, f);
        return;
    }
    QString code;
    if (!runSave({cmdOk, cmdExit}, [&] { code = lop::Save(c, m_adding, m_key, m_ticks->changed()); },
                 QStringLiteral("Lớp %1").arg(c.tenlop.trimmed()),
                 [this](const recordsave::Stale &e) { e.kind() == recordsave::Stale::Deleted ? reject() : loadRecord(); }))
        return;
    // Set only after a completed save, and before the rebuild, so the global already names the
    // saved class.
    gKeyLSHLuu = code;
    modTree::ReloadTreeLop();
    accept();
}

CAD_REGISTER_FORM(frmLophoc, {}, [](const forms::Args &a) {
    // Opened by name: --arg add=1|0 --arg key=<major node or class> stand for gThemMoi and gKeyLSH.
    takeDialogArgs(a, gKeyLSH);
    // The constructor reads the globals, so the arguments have to be taken over first.
    return new frmLophoc;
})
