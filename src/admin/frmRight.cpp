/*
 * Runs the account editor: a list of accounts, boxes for one account's data, and a function tree
 * and four scope trees whose ticks are its grants. Picking an entry loads the account, fills boxes
 * and ticks, and keeps the stored name (m_shown) and the loaded copy (m_loaded). Saving gathers
 * the widgets into one Edit, deleting passes the name, and both hand over the loaded copy so that
 * a stale record is noticed. The trees must be built and indexed before an account is shown,
 * because ticks are placed through the code-to-node tables that indexing fills.
 */
#include "admin/frmRight.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/MainHost.h"
#include "shared/WindowManagement.h"
#include "shared/db/DbError.h"
#include "shared/controls/bmTreeView.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using modRight::Grant;

namespace {

const QColor kTreeColor(0, 0, 255);

QString doichungWarning()
{
    return QStringLiteral("Nếu bạn chọn chế độ 'Nhập điểm đối chứng' thì dữ liệu điểm được nhập bởi user hiện tại\r\n"
                          "chỉ phục vụ cho việc đối chứng, không phải là dữ liệu chính thức.");
}

} // namespace

// The order matters: m_administrator decides which rows the scope trees load and which function
// nodes are disabled, and LoadUsers at once shows the first account, which needs all the trees
// indexed. The administrator test is made once here and kept for the life of the window.
frmRight::frmRight(QWidget *parent) : QDialog(parent ? parent : mainhost::mainWindow())
{
    setObjectName(QStringLiteral("frmRight"));
    setWindowTitle(modRight::LogWindow());
    setModal(true);
    m_images = bmImageList::treeImages(this);
    buildLayout();

    // The scope trees first, then the function tree, as the window loads.
    m_administrator = modHethong::IsQuantri(gMaUser) && gLaQuantri;
    LoadScopeTrees();
    SetupCayChucnang();
    LoadUsers();
    SetRight();
    bmTab->setCurrentIndex(0);
}

// Connects the signals last, since the loop over the grants needs tree(g) to return existing
// trees. The widgets are children of this window or of its panes, so Qt deletes them with it.
// cmdLuu_Click looks controls up by the object names set here.
void frmRight::buildLayout()
{
    resize(1000, 640);
    auto *top = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Danh sách User :"), this));
    lstUser = new QListWidget(this);
    lstUser->setObjectName(QStringLiteral("lstUser"));
    lstUser->setFixedWidth(170);
    left->addWidget(lstUser, 1);
    top->addLayout(left);

    auto *middle = new QVBoxLayout;
    auto *form = new QGridLayout;
    const auto box = [this](const char *name, bool password = false) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (password)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    txtUser = box("txtUser");
    txtPass = box("txtPass", true);
    txtName = box("txtName");
    form->addWidget(new QLabel(QStringLiteral("User :"), this), 0, 0);
    form->addWidget(txtUser, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Mật khẩu :"), this), 1, 0);
    form->addWidget(txtPass, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Họ tên :"), this), 2, 0);
    form->addWidget(txtName, 2, 1);
    chkQuantri = new QCheckBox(QStringLiteral("Quản trị hệ thống"), this);
    chkQuantri->setObjectName(QStringLiteral("chkQuantri"));
    chkDoichung = new QCheckBox(QStringLiteral("Nhập điểm đối chứng"), this);
    chkDoichung->setObjectName(QStringLiteral("chkDoichung"));
    form->addWidget(chkQuantri, 3, 1);
    form->addWidget(chkDoichung, 4, 1);
    middle->addLayout(form);
    middle->addWidget(new QLabel(QStringLiteral("Nội dung phân quyền :"), this));
    bmTreeRight = new bmTreeView(this);
    bmTreeRight->setObjectName(QStringLiteral("bmTreeRight"));
    middle->addWidget(bmTreeRight, 1);
    top->addLayout(middle, 1);

    auto *right = new QVBoxLayout;
    bmTab = new QTabWidget(this);
    bmTab->setObjectName(QStringLiteral("bmTab"));
    const auto pane = [this](const char *name, const QString &caption, bmTreeView *&tree, const char *treeName) {
        auto *pic = new QWidget(bmTab);
        pic->setObjectName(QLatin1String(name));
        pic->setAutoFillBackground(true);
        QPalette pal = pic->palette();
        pal.setColor(QPalette::Window, QColor(0xCD, 0xE0, 0xF9));
        pic->setPalette(pal);
        auto *l = new QVBoxLayout(pic);
        l->setContentsMargins(3, 3, 3, 3);
        tree = new bmTreeView(pic);
        tree->setObjectName(QLatin1String(treeName));
        l->addWidget(tree);
        bmTab->addTab(pic, caption);
        return pic;
    };
    picLSH = pane("picLSH", QStringLiteral("Lớp SH"), bmTreeLSH, "bmTreeLSH");
    picLHP = pane("picLHP", QStringLiteral("Lớp HP"), bmTreeLHP, "bmTreeLHP");
    picDV = pane("picDV", QStringLiteral("Đơn vị"), bmTreeDV, "bmTreeDV");
    picNP = pane("picNP", QStringLiteral("Phòng"), bmTreeNP, "bmTreeNP");
    cmdRutgon = new QToolButton(this);
    cmdRutgon->setObjectName(QStringLiteral("cmdRutgon"));
    cmdRutgon->setText(QStringLiteral("Rút gọn"));
    cmdRutgon->setToolTip(QStringLiteral("Hiển thị cây dạng rút gọn"));
    bmTab->setCornerWidget(cmdRutgon, Qt::TopRightCorner);
    right->addWidget(bmTab, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto button = [this, buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default in Qt, so Enter in a text box could otherwise
        // press one of them and start a save.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    cmdThem = button("cmdThem", QStringLiteral("&Thêm"));
    cmdLuu = button("cmdLuu", QStringLiteral("&Lưu"));
    cmdXoa = button("cmdXoa", QStringLiteral("&Xóa"));
    cmdClose = button("cmdClose", QStringLiteral("T&hoát"));
    right->addLayout(buttons);
    top->addLayout(right, 1);

    // Keys, mouse or code: whatever makes an entry current shows its account.
    connect(lstUser, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        if (current)
            lstUser_Click();
    });
    connect(cmdThem, &QPushButton::clicked, this, [this] { cmdThem_Click(); });
    connect(cmdLuu, &QPushButton::clicked, this, [this] { cmdLuu_Click(); });
    connect(cmdXoa, &QPushButton::clicked, this, [this] { cmdXoa_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdRutgon, &QToolButton::clicked, this, [this] { cmdRutgon_Click(); });
    // setChecked does not emit clicked, so showing an account that has this box ticked raises no
    // warning; only the user's own click does.
    connect(chkDoichung, &QCheckBox::clicked, this, [this] { chkDoichung_Click(); });
    for (Grant g : modRight::kAllGrants)
        connect(tree(g), &bmTreeView::NodeCheck, this, [this, g](int node) { treeTicked(g, node); });
}

void frmRight::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        modHethong::CenterForm(this, false, true);
    }
}

void frmRight::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    if (QWidget *main = mainhost::mainWindow())
        main->activateWindow();
}

bmTreeView *frmRight::tree(Grant g) const
{
    switch (g) {
    case Grant::Chucnang:
        return bmTreeRight;
    case Grant::Lop:
        return bmTreeLSH;
    case Grant::LopHP:
        return bmTreeLHP;
    case Grant::Donvi:
        return bmTreeDV;
    case Grant::Nhomphong:
        return bmTreeNP;
    }
    return nullptr;
}

int frmRight::codeNode(Grant g, const QString &code) const
{
    // 0 can stand for "not found" because it is no real node: ChildNodes and AddNode take it as
    // the parent of the top level.
    return m_nodeOf[size_t(g)].value(code.toUpper(), 0);
}

// Rebuilds both lookup tables of one tree, so it must run again whenever the tree is refilled;
// node numbers kept from before would be out of date. If two nodes have the same code, m_nodeOf
// keeps the one visited later and m_codeNodes lists both.
void frmRight::indexTree(Grant g)
{
    QHash<QString, int> &nodeOf = m_nodeOf[size_t(g)];
    QVector<int> &nodes = m_codeNodes[size_t(g)];
    nodeOf.clear();
    nodes.clear();
    const bmTreeView *t = tree(g);
    // Parents come before their children, as the builders add them.
    QVector<int> todo = t->ChildNodes(0);
    // The list grows while it is walked, level by level, as each node's children go to the end.
    // Hence the index and the size read anew each round: appending could invalidate an iterator.
    for (int i = 0; i < todo.size(); ++i) {
        const int node = todo.at(i);
        const QString code = nodeCode(g, node);
        if (!code.isEmpty()) {
            nodeOf.insert(code.toUpper(), node);
            nodes.append(node);
        }
        todo << t->ChildNodes(node);
    }
}

// Fills the function tree and records in m_fixed the nodes this account may not hand out. m_fixed
// is keyed by node number, so it is emptied along with the tree; showAccount later replaces its
// false values with the real ticks.
void frmRight::SetupCayChucnang()
{
    bmTreeView *t = bmTreeRight;
    t->Reset();
    t->setImageList(m_images);
    const int root = t->AddNode(0, 0, QStringLiteral("ROOT"), QStringLiteral("Hệ thống chức năng"), 1, 1, kTreeColor, gFontDam);
    const QVector<modRight::RightNode> nodes = modRight::RightTree();
    const modRight::Grantable mine = modRight::GrantableBy(gMaUser);
    m_fixed.clear();
    for (const modRight::RightNode &n : nodes) {
        // A parent is found only if it was added earlier, so RightTree has to list parents first;
        // a node whose parent is not found goes directly under the root.
        const int parent = t->FindKey(n.parent) ? t->FindKey(n.parent) : root;
        const int node = t->AddNode(parent, 0, n.code, n.text, n.depth < 3 ? 3 : 5, n.depth < 3 ? 4 : 6, kTreeColor, gFontThuong);
        if (!node)
            continue;
        if (n.depth <= 2)
            t->setExpanded(node, true);
        // A right the signed-in account does not hold is shown but cannot be handed out.
        if (!m_administrator && !mine.allows(Grant::Chucnang, n.code)) {
            t->item(node)->setDisabled(true);
            m_fixed.insert(node, false);
        }
    }
    t->setExpanded(root, true);
    t->setCheckBoxes(true);
    indexTree(Grant::Chucnang);
}

// Tells items from group nodes by the form of the key. In the Lop tree only keys of 8 characters
// are items. In the LopHP tree items have 13, of which the first is dropped: A123456789012 gives
// 123456789012. In the other trees each key counts except ROOT or 0.
QString frmRight::nodeCode(Grant g, int node) const
{
    const QString key = tree(g)->NodeKey(node);
    switch (g) {
    case Grant::Chucnang:
        return key == QLatin1String("ROOT") ? QString() : key;
    case Grant::Lop:
        return key.size() == 8 ? key : QString();
    case Grant::LopHP:
        // The section tree keys its sections by training system and code.
        return key.size() == 13 ? key.mid(1) : QString();
    case Grant::Donvi:
    case Grant::Nhomphong:
        return key == QLatin1String("0") ? QString() : key;
    }
    return {};
}

// Signals are blocked while the list is filled, because setCurrentRow would otherwise run
// lstUser_Click through currentItemChanged and the explicit call would load the account a second
// time. With an empty list m_shown stays empty, which makes shownDiffers refuse.
void frmRight::LoadUsers()
{
    {
        const QSignalBlocker quiet(lstUser);
        lstUser->clear();
        lstUser->addItems(modRight::LoadUsers());
        lstUser->setCurrentRow(lstUser->count() > 0 ? 0 : -1);
    }
    m_shown.clear();
    if (lstUser->count() > 0)
        lstUser_Click();
}

void frmRight::clearTicks()
{
    for (Grant g : modRight::kAllGrants) {
        bmTreeView *t = tree(g);
        for (int node : t->ChildNodes(0)) {
            t->setChecked(node, false);
            QVector<int> todo = t->ChildNodes(node);
            while (!todo.isEmpty()) {
                const int n = todo.takeLast();
                t->setChecked(n, false);
                todo << t->ChildNodes(n);
            }
        }
    }
}

void frmRight::showAccount(const modRight::Account &a)
{
    txtUser->setText(a.name);
    txtUser->setEnabled(false);
    // A stored password is never shown: the box sets a new one.
    txtPass->clear();
    txtPass->setPlaceholderText(QStringLiteral("(không đổi)"));
    txtName->setText(a.fullName);
    chkQuantri->setChecked(a.quantri);
    chkDoichung->setChecked(a.doichung);
    clearTicks();
    // A granted code that has no node, such as a scope the signed-in account does not see, is
    // skipped here. edit() then leaves it out of both its shown and its ticked set, so it does not
    // look like a tick the user removed.
    for (Grant g : modRight::kAllGrants)
        for (const QString &upper : a.granted[size_t(g)].keys())
            if (const int node = codeNode(g, upper))
                tree(g)->setChecked(node, true);
    // Has to follow the ticking above: it remembers what the account really holds at the disabled
    // nodes, for treeTicked to put back.
    for (auto it = m_fixed.begin(); it != m_fixed.end(); ++it)
        it.value() = bmTreeRight->Checked(it.key());
}

void frmRight::lstUser_Click()
{
    const QListWidgetItem *item = lstUser->currentItem();
    if (!item)
        return;
    listwin::BusyScope busy([this](bool idle) { SetBusy(idle); });
    UserMoi = false;
    // The shortened view was worked out from the former account's ticks and could hide items the
    // next account holds.
    if (DaRutgon)
        showAllNodes();
    const modRight::Account a = modRight::LoadAccount(item->text());
    m_shown = a.name;
    m_loaded = a;
    showAccount(a);
}

QString frmRight::shownDiffers() const
{
    const QListWidgetItem *item = lstUser->currentItem();
    if (m_shown.isEmpty() || !item)
        return QStringLiteral("Chưa chọn tên User.");
    if (item->text().compare(m_shown, Qt::CaseInsensitive) != 0)
        return QStringLiteral("Tài khoản đang hiển thị (%1) không phải tài khoản được chọn trong danh sách (%2). "
                              "Hãy chọn lại tài khoản.")
            .arg(m_shown, item->text());
    return {};
}

// CheckChildren may change nodes further down, disabled ones included, so the function tree then
// gets the values of m_fixed back. Ticking a whole group thus neither grants nor withdraws a right
// the signed-in account cannot hand out.
void frmRight::treeTicked(Grant g, int node)
{
    bmTreeView *t = tree(g);
    t->CheckChildren(node);
    if (g == Grant::Chucnang)
        for (auto it = m_fixed.cbegin(); it != m_fixed.cend(); ++it)
            t->setChecked(it.key(), it.value());
}

// Switches to new-account mode without storing anything; the next cmdLuu_Click does that. m_shown
// and m_loaded still hold the former account, which is why saving skips shownDiffers and deleting
// refuses while UserMoi is set. Picking a list entry ends the mode.
void frmRight::cmdThem_Click()
{
    txtUser->clear();
    txtPass->clear();
    txtPass->setPlaceholderText(QString());
    txtName->clear();
    txtUser->setEnabled(true);
    txtUser->setFocus();
    UserMoi = true;
    // A new account starts with nothing granted.
    chkQuantri->setChecked(false);
    chkDoichung->setChecked(false);
    clearTicks();
    // Without this, the first click in the function tree would tick the former account's fixed
    // rights again for the new one.
    for (auto it = m_fixed.begin(); it != m_fixed.end(); ++it)
        it.value() = false;
}

// Lists for each tree the codes on offer besides the ticked ones, so that an unticked code can be
// told from one the tree never had. A ticked node with code Ab1 adds AB1 to shown, and AB1 with
// the value Ab1 to ticked.
modRight::Edit frmRight::edit() const
{
    modRight::Edit e;
    e.adding = UserMoi;
    e.selected = m_shown;
    e.loaded = m_loaded;
    e.name = txtUser->text();
    e.fullName = txtName->text();
    e.password = txtPass->text();
    e.quantri = chkQuantri->isChecked();
    e.doichung = chkDoichung->isChecked();
    for (Grant g : modRight::kAllGrants) {
        const bmTreeView *t = tree(g);
        for (int node : m_codeNodes[size_t(g)]) {
            const QString code = nodeCode(g, node);
            e.shown[size_t(g)].insert(code.toUpper());
            if (t->Checked(node))
                e.ticked[size_t(g)].insert(code.toUpper(), code);
        }
    }
    return e;
}

bool frmRight::cmdLuu_Click()
{
    txtUser->setText(txtUser->text().trimmed());
    txtName->setText(txtName->text().trimmed());
    // The boxes belong to the account shown: never saved over another one.
    if (!UserMoi)
        if (const QString differs = shownDiffers(); !differs.isEmpty()) {
            modMessage::MsgWarning(differs);
            return false;
        }
    // Taken before the busy scope, because SetBusy processes pending events and those could still
    // change the boxes.
    const modRight::Edit e = edit();
    modRight::Refusal r;
    try {
        listwin::BusyScope busy([this](bool idle) { SetBusy(idle); });
        r = modRight::Save(e);
    } catch (const recordsave::Stale &stale) {
        offerReload(stale);
        return false;
    } catch (const db::DbError &err) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: ") + err.text());
        return false;
    }
    if (r) {
        modMessage::MsgWarning(r.text);
        if (QWidget *w = findChild<QWidget *>(r.control))
            w->setFocus();
        return false;
    }
    // The new entry becomes current with signals blocked, so the account is loaded only once, by
    // the lstUser_Click below. That call also clears UserMoi, so the next save is one of an
    // existing account.
    if (e.adding) {
        const QSignalBlocker quiet(lstUser);
        lstUser->addItem(e.name.trimmed());
        lstUser->setCurrentRow(lstUser->count() - 1);
    }
    // Shows what was stored: the password box empty again, the rights as granted.
    lstUser_Click();
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

// Goes through its own refusals before asking the user, and touches the list only after
// modRight::Delete has returned without a refusal or exception.
void frmRight::cmdXoa_Click()
{
    // Deletes the account the boxes show, and only while the list agrees.
    if (const QString differs = UserMoi ? QStringLiteral("Chưa chọn tên User.") : shownDiffers(); !differs.isEmpty()) {
        modMessage::MsgWarning(differs);
        return;
    }
    const QString name = m_shown;
    if (name.toLower() == modRight::kAdminName) {
        modMessage::MsgWarning(QStringLiteral("Không thể xóa user Admin."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa user hiện tại?")))
        return;
    modRight::Refusal r;
    try {
        listwin::BusyScope busy([this](bool idle) { SetBusy(idle); });
        r = modRight::Delete(name, m_loaded);
    } catch (const recordsave::Stale &stale) {
        offerReload(stale, QStringLiteral("Chưa xóa tài khoản."));
        return;
    } catch (const db::DbError &err) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: ") + err.text());
        return;
    }
    if (r) {
        modMessage::MsgWarning(r.text);
        return;
    }
    {
        const QSignalBlocker quiet(lstUser);
        // takeItem removes the entry from the list and leaves its ownership to the caller, so it
        // has to be deleted here.
        delete lstUser->takeItem(lstUser->currentRow());
        lstUser->setCurrentRow(lstUser->count() > 0 ? 0 : -1);
    }
    // If the list is now empty nothing refills the boxes; the empty name then keeps Save and
    // Delete off the account that is gone.
    m_shown.clear();
    if (lstUser->count() > 0)
        lstUser_Click();
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmRight::offerReload(const recordsave::Stale &stale, const QString &notDone)
{
    // Save and Delete act only while the list agrees with the boxes: the list's account is the one shown.
    recordsave::refuse(stale, QStringLiteral("Tài khoản %1").arg(stale.code()), [this, &stale] {
        if (stale.kind() == recordsave::Stale::Deleted)
            LoadUsers();
        else
            lstUser_Click();
    }, notDone);
}

void frmRight::chkDoichung_Click()
{
    if (chkDoichung->isChecked())
        modMessage::MsgWarning(doichungWarning());
}

void frmRight::SetRight()
{
    const bool right = modDeclares::CheckRight(modRight::kHT_RIGHT);
    cmdThem->setEnabled(right);
    cmdLuu->setEnabled(right);
    cmdXoa->setEnabled(right);
    // Only an administrator makes administrators.
    chkQuantri->setEnabled(right && m_administrator);
}

void frmRight::SetBusy(bool idle)
{
    if (idle) {
        // Override cursors form a stack, so all are taken off: after two setOverrideCursor calls,
        // one idle call still restores the normal cursor.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    for (QWidget *w : {static_cast<QWidget *>(lstUser), static_cast<QWidget *>(cmdThem), static_cast<QWidget *>(cmdLuu),
                       static_cast<QWidget *>(cmdXoa)})
        w->setEnabled(idle);
    // The loop above enables the buttons whatever the rights are, so the rights have to be applied
    // after it.
    if (idle)
        SetRight();
    // Lets the cursor and the disabled controls be drawn before blocking work starts. Queued input
    // is handled here too, after the controls have been switched.
    QCoreApplication::processEvents();
}

CAD_REGISTER_FORM(frmRight, {}, [](const forms::Args &) { return new frmRight; })
