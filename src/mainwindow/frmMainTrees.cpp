// The main window's left pane: the four tabs with their trees and button
// bars, what a node click loads, the selection checks and tree walkers, and
// the navigation from a code to its node and row.
#include "mainwindow/MainLists.h"
#include "mainwindow/bmCmdBar.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/modMain.h"
#include "reports/ShowSuccess.h"
#include "shared/StaleRefusal.h"
#include "shared/db/DbError.h"
#include "shared/db/Dialect.h"
#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "shared/modTree.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The light blue of the tree panels and their button bars.
const QColor kPanelColor(205, 224, 249);

void paint(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, kPanelColor);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// ",'code'" appended to a quoted list.
void append(QString &list, const QString &code)
{
    list += QStringLiteral(",'") + code + QLatin1Char('\'');
}

} // namespace

// ----- building the pane -----

void frmMain::buildLeftPane()
{
    LeftPan = new QWidget(this);
    LeftPan->setObjectName(QStringLiteral("LeftPan"));
    auto *l = new QVBoxLayout(LeftPan);
    l->setContentsMargins(0, 0, 0, 0);
    hSplit = new QSplitter(Qt::Vertical, LeftPan);
    hSplit->setObjectName(QStringLiteral("hSplit"));
    l->addWidget(hSplit);

    FrameTC = new QWidget(hSplit);
    FrameTC->setObjectName(QStringLiteral("FrameTC"));
    auto *tl = new QVBoxLayout(FrameTC);
    tl->setContentsMargins(3, 3, 3, 3);
    bmTab = new QTabWidget(FrameTC);
    bmTab->setObjectName(QStringLiteral("bmTab"));
    // Four short tabs fit the pane's width: the pane is never narrower than
    // they are, so none hides behind scroll arrows.
    bmTab->tabBar()->setExpanding(false);
    bmTab->tabBar()->setUsesScrollButtons(false);
    QFont small = bmTab->tabBar()->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    bmTab->tabBar()->setFont(small);
    tl->addWidget(bmTab);
    imgListTree = bmImageList::treeImages(this);
    const QStringList tabCaptions{QStringLiteral("Lớp SH"), QStringLiteral("Lớp HP"), QStringLiteral("Đơn vị"),
                                  QStringLiteral("Phòng")};
    for (int tab = 1; tab <= mainlists::kTabs; ++tab)
        bmTab->addTab(buildTreePanel(tab), tabCaptions.at(tab - 1));
    connect(bmTab, &QTabWidget::currentChanged, this, [this](int index) { bmTab_Click(index + 1); });

    searchFrames = new QStackedWidget(hSplit);
    searchFrames->setObjectName(QStringLiteral("searchFrames"));
    for (int tab = 1; tab <= mainlists::kTabs; ++tab)
        searchFrames->addWidget(buildSearchFrame(tab));
    // The splitter stops 2500 twips from the pane's top and bottom.
    const int minimum = qRound(2500 * logicalDpiY() / 1440.0);
    FrameTC->setMinimumHeight(minimum);
    searchFrames->setMinimumHeight(std::min(minimum, 120));
    hSplit->setCollapsible(0, false);
    hSplit->setCollapsible(1, false);
    hSplit->setStretchFactor(0, 3);
    hSplit->setStretchFactor(1, 1);
}

QWidget *frmMain::buildTreePanel(int tab)
{
    static const char *const panels[] = {"", "picLSH", "picLHP", "picDV", "picNP"};
    static const char *const bars[] = {"", "picBarLSH", "picBarLHP", "picBarDV", "picBarNP"};
    static const char *const trees[] = {"", "bmTreeLSH", "bmTreeLHP", "bmTreeDV", "bmTreeNP"};
    auto *panel = new QWidget;
    panel->setObjectName(QLatin1String(panels[tab]));
    paint(panel);
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(3, 3, 3, 0);
    v->setSpacing(0);
    auto *t = new bmTreeView(panel);
    t->setObjectName(QLatin1String(trees[tab]));
    t->setImageList(imgListTree);
    v->addWidget(t, 1);
    auto *bar = new QWidget(panel);
    bar->setObjectName(QLatin1String(bars[tab]));
    paint(bar);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(1);
    h->addStretch();
    v->addWidget(bar);

    QStyle *st = style();
    const auto button = [&](QToolButton *&b, const char *name, const QString &tip, QStyle::StandardPixmap icon,
                            const std::function<void()> &handler) {
        b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setIcon(st->standardIcon(icon));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, handler);
        h->addWidget(b);
    };
    const auto check = [this, tab] { cmdCheck_Click(tab); };
    const auto refresh = [this, tab] { cmdRefresh_Click(tab); };
    switch (tab) {
    case 1:
        bmTreeLSH = t;
        picLSH = panel;
        button(cmdAdd, "cmdAdd", QStringLiteral("Thêm bộ phận"), QStyle::SP_FileDialogNewFolder, [this] { cmdAdd_Click(); });
        button(cmdEdit, "cmdEdit", QStringLiteral("Sửa bộ phận"), QStyle::SP_FileDialogDetailedView, [this] { cmdEdit_Click(); });
        button(cmdDel, "cmdDel", QStringLiteral("Xóa bộ phận"), QStyle::SP_TrashIcon, [this] { cmdDel_Click(); });
        button(cmdTT, "cmdTT", QStringLiteral("Sắp xếp các lớp"), QStyle::SP_ArrowDown, [this] { cmdTT_Click(); });
        button(cmdViewall, "cmdViewall", QStringLiteral("Hiển thị tất cả"), QStyle::SP_FileDialogListView,
               [this] { cmdViewall_Click(); });
        button(cmdCheck, "cmdCheck", QStringLiteral("Hiện/ẩn ô chọn"), QStyle::SP_DialogApplyButton, check);
        button(cmdRefresh, "cmdRefresh", QStringLiteral("Nạp lại"), QStyle::SP_BrowserReload, refresh);
        break;
    case 2:
        bmTreeLHP = t;
        picLHP = panel;
        button(cmdAddLHP, "cmdAddLHP", QStringLiteral("Thêm lớp học phần"), QStyle::SP_FileDialogNewFolder,
               [this] { cmdAddLHP_Click(); });
        button(cmdEditLHP, "cmdEditLHP", QStringLiteral("Sửa lớp học phần"), QStyle::SP_FileDialogDetailedView,
               [this] { cmdEditLHP_Click(); });
        button(cmdDelLHP, "cmdDelLHP", QStringLiteral("Xóa lớp học phần"), QStyle::SP_TrashIcon, [this] { cmdDelLHP_Click(); });
        button(cmdCheckLHP, "cmdCheckLHP", QStringLiteral("Hiện/ẩn ô chọn"), QStyle::SP_DialogApplyButton, check);
        button(cmdRefreshLHP, "cmdRefreshLHP", QStringLiteral("Nạp lại"), QStyle::SP_BrowserReload, refresh);
        break;
    case 3:
        bmTreeDV = t;
        picDV = panel;
        button(cmdAddDV, "cmdAddDV", QStringLiteral("Thêm đơn vị"), QStyle::SP_FileDialogNewFolder, [this] { cmdAddDV_Click(); });
        button(cmdEditDV, "cmdEditDV", QStringLiteral("Sửa đơn vị"), QStyle::SP_FileDialogDetailedView,
               [this] { cmdEditDV_Click(); });
        button(cmdDelDV, "cmdDelDV", QStringLiteral("Xóa đơn vị"), QStyle::SP_TrashIcon, [this] { cmdDelDV_Click(); });
        button(cmdCheckDV, "cmdCheckDV", QStringLiteral("Hiện/ẩn ô chọn"), QStyle::SP_DialogApplyButton, check);
        button(cmdRefreshDV, "cmdRefreshDV", QStringLiteral("Nạp lại"), QStyle::SP_BrowserReload, refresh);
        break;
    default:
        bmTreeNP = t;
        picNP = panel;
        button(cmdAddNP, "cmdAddNP", QStringLiteral("Thêm nhóm phòng"), QStyle::SP_FileDialogNewFolder,
               [this] { cmdAddNP_Click(); });
        button(cmdEditNP, "cmdEditNP", QStringLiteral("Sửa nhóm phòng"), QStyle::SP_FileDialogDetailedView,
               [this] { cmdEditNP_Click(); });
        button(cmdDelNP, "cmdDelNP", QStringLiteral("Xóa nhóm phòng"), QStyle::SP_TrashIcon, [this] { cmdDelNP_Click(); });
        button(cmdCheckNP, "cmdCheckNP", QStringLiteral("Hiện/ẩn ô chọn"), QStyle::SP_DialogApplyButton, check);
        button(cmdRefreshNP, "cmdRefreshNP", QStringLiteral("Nạp lại"), QStyle::SP_BrowserReload, refresh);
        break;
    }
    h->addStretch();

    const auto click = [this, tab](int node) { NodeClick(tab, node); };
    connect(t, &bmTreeView::NodeClick, this, click);
    connect(t, &QTreeWidget::itemActivated, this, [t, click](QTreeWidgetItem *it, int) { click(t->nodeOf(it)); });
    connect(t, &bmTreeView::NodeCheck, this, [this, tab](int node) { NodeCheck(tab, node); });
    // Names an opened node brings into sight widen the pane.
    connect(t, &QTreeView::expanded, this, [this] { fitPaneSoon(); });
    if (tab == 1)
        t->viewport()->installEventFilter(this);
    return panel;
}

QString frmMain::classTreeCaption()
{
    return QStringLiteral("Tổ chức lớp sinh hoạt");
}

bmTreeView *frmMain::tree(int tab) const
{
    switch (tab) {
    case 1:
        return bmTreeLSH;
    case 2:
        return bmTreeLHP;
    case 3:
        return bmTreeDV;
    case 4:
        return bmTreeNP;
    default:
        return nullptr;
    }
}

// ----- tabs -----

int frmMain::currentTab() const
{
    return bmTab->currentIndex() + 1;
}

void frmMain::ChonTab(int tab)
{
    if (tab < 1 || tab > mainlists::kTabs)
        return;
    // The list window last activated through its window tab keeps the left tab as it is.
    if (m_lists[tab] && m_tabWindow == m_lists[tab])
        return;
    // Built while the tab in front stays as it is: the waiting notice is
    // painted over it, and the new tab is painted once, with its tree.
    BuildTreeOnce(tab);
    {
        const QSignalBlocker block(bmTab);
        bmTab->setCurrentIndex(tab - 1);
    }
    bmTab_Click(tab, false);
    fitPaneNow();
}

void frmMain::BuildTreeOnce(int tab)
{
    try {
        if (tree(tab)->NodeCount() == 0) {
            BuildTree(tab);
            // The pane fits the names of this tree too.
            fitPaneSoon();
        }
    } catch (...) {
        // The tab change goes on past a failing step; the tree stays empty.
        modMessage::HideWaiting();
    }
}

void frmMain::bmTab_Click(int tab, bool buildTree)
{
    try {
        searchFrames->setCurrentIndex(tab - 1);
    } catch (...) {
    }
    static const char *const tools[][2] = {{"mnuHS", "mnuDS"}, {"mnuSV", "mnuDSLHP"}, {"mnuGV", "mnuDSGV"}, {"mnuPH", "mnuDSPH"}};
    for (int k = 0; k < 4; ++k)
        for (const char *key : tools[k])
            bmCmdBar1->setToolVisible(QLatin1String(key), k == tab - 1);
    if (buildTree)
        BuildTreeOnce(tab);
    // The tab's list window comes to the front with the focus; the window
    // tabs record it.
    if (QWidget *w = m_lists[tab]) {
        ShowListWindow(tab);
        w->setFocus();
    } else {
        m_tabWindow = nullptr;
    }
}

void frmMain::BuildTree(int tab)
{
    switch (tab) {
    case 1:
        modTree::LoadTreeLop(bmTreeLSH, imgListTree, classTreeCaption(), true, false);
        gKeyLSH = gKeyLSHLuu;
        break;
    case 2:
        modTree::LoadTreeLopHP(bmTreeLHP, imgListTree);
        gKeyLHP = gKeyLHPLuu;
        noteSection();
        break;
    case 3:
        modTree::LoadTreeDonvi(bmTreeDV, imgListTree);
        gKeyDV = gKeyDVLuu;
        break;
    case 4:
        modTree::LoadTreeNhomphong(bmTreeNP, imgListTree);
        gKeyNP = gKeyNPLuu;
        break;
    default:
        break;
    }
}

// ----- node clicks -----

void frmMain::NodeClick(int tab, int node)
{
    // What the node holds shows in front; the tree keeps the focus it had.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    ShowListWindow(tab);
    if (focus && focus != QApplication::focusWidget() && !MDITab->isAncestorOf(focus))
        focus->setFocus();
    switch (tab) {
    case 1:
        bmTreeLSH_NodeClick(node);
        break;
    case 2:
        bmTreeLHP_NodeClick(node);
        break;
    case 3:
        bmTreeDV_NodeClick(node);
        break;
    default:
        bmTreeNP_NodeClick(node);
        break;
    }
}

namespace {

// A waiting move of students or teachers and a click on a node: on a node of
// the target kind the question, the move and the emptied chosen list, and the
// mode ends; on another node the warning, and the move goes on waiting.
// False when the move was refused as stale: the click goes no further.
bool completeMove(bool &mode, bool target, const QString &question, const QString &warning, bmSheet *chosen,
                  const std::function<frmMain::MoveEnd()> &move)
{
    if (!target) {
        modMessage::MsgWarning(warning);
        return true;
    }
    frmMain::MoveEnd end = frmMain::MoveEnd::Failed;
    if (modMessage::MsgYesNo(question)) {
        end = move();
        if (end == frmMain::MoveEnd::Moved)
            chosen->ClearRows();
    }
    mode = false;
    return end != frmMain::MoveEnd::Stale;
}

} // namespace

void frmMain::bmTreeLSH_NodeClick(int node)
{
    if (!gDangChonNut && !listMayReload(1, gKeyLSH))
        return;
    const QString listed = gKeyLSH;
    gKeyLSH = bmTreeLSH->NodeKey(node).trimmed();
    if (gDangChonNut)
        return;
    if (gChuyenSV
        && !completeMove(gChuyenSV, gKeyLSH.size() == 8, QStringLiteral("Bạn muốn chuyển sinh viên đến lớp hiện tại?"),
                         QStringLiteral("Cần chọn lớp."), GridDS, [&] { return ChuyenLop(gKeyLSH, listed); }))
        return;
    QWidget *ds = m_lists[1];
    // The column sets of university and master's students differ.
    if (gKeyLSH.left(1) != m_keyLSHTruoc.left(1))
        mainlists::call(ds, QStringLiteral("SetupGrid"));
    if (gKeyLSH.size() < 3) {
        if (bmSheet *g = mainlists::grid(ds))
            g->ClearRows();
        gMaSVChon.clear();
    } else {
        gDSLop = QStringLiteral("''");
        TaoDSLop(node);
        mainlists::call(ds, QStringLiteral("LoadDanhsach"));
    }
    m_keyLSHTruoc = gKeyLSH;
    ShowMasterTools();
}

void frmMain::ShowMasterTools()
{
    const bool master = gKeyLSH.startsWith(QLatin1Char('T'));
    for (const char *key : {"mnuQL_Detai", "mnuQL_Hoidong", "mnuQL_XetBVLV"})
        bmCmdBar1->setToolVisible(QLatin1String(key), master);
}

void frmMain::bmTreeLHP_NodeClick(int node)
{
    if (!gDangChonNut && !listMayReload(2, gBacDTLHP + gKeyLHP))
        return;
    const QString key = bmTreeLHP->NodeKey(node).trimmed();
    gBacDTLHP = key.left(1);
    gKeyLHP = key.mid(1);
    noteSection();
    if (!gDangChonNut)
        mainlists::call(m_lists[2], QStringLiteral("LoadData"));
}

void frmMain::LoadTreeLHP()
{
    modTree::LoadTreeLopHP(bmTreeLHP, imgListTree);
    noteSection();
}

void frmMain::noteSection()
{
    m_sectionKey.clear();
    m_sectionRows.clear();
    if (gKeyLHP.size() != 12)
        return;
    try {
        m_sectionRows = modMain::SectionRows(gKeyLHP);
        m_sectionKey = gKeyLHP;
    } catch (const db::DbError &) {
        // Not known then: the section's Delete says so instead of deleting.
    }
}

void frmMain::bmTreeDV_NodeClick(int node)
{
    if (!gDangChonNut && !listMayReload(3, gKeyDV))
        return;
    const QString listed = gKeyDV;
    gKeyDV = bmTreeDV->NodeKey(node).trimmed();
    if (gDangChonNut)
        return;
    if (gChuyenGV
        && !completeMove(gChuyenGV, gKeyDV.size() == 3, QStringLiteral("Bạn muốn chuyển giáo viên đến đơn vị hiện tại?"),
                         QStringLiteral("Cần chọn bộ phận."), GridDSGV, [&] { return ChuyenDonvi(gKeyDV, listed); }))
        return;
    gDSDonvi.clear();
    TaoDSDonvi(node);
    mainlists::call(m_lists[3], QStringLiteral("SapxepDS"), {gDSDonvi, QStringLiteral("TT"), true, false});
}

bool frmMain::listMayReload(int tab, const QString &listedKey)
{
    // A list window asks before a new listing drops its unsaved edits, as
    // grade entry does; a list without the question reloads at once.
    QVariant ok;
    if (!mainlists::call(m_lists[tab], QStringLiteral("AskSave"), {}, &ok))
        return true;
    if (ok.toBool())
        return true;
    // The edits stay: the tree goes back to the node still listed.
    if (const int listed = tree(tab)->FindKey(listedKey)) {
        gDangChonNut = true;
        tree(tab)->setSelectedNode(listed);
        gDangChonNut = false;
    }
    return false;
}

void frmMain::bmTreeNP_NodeClick(int node)
{
    if (!gDangChonNut && !listMayReload(4, gKeyNP))
        return;
    const QString listed = gKeyNP;
    gKeyNP = bmTreeNP->NodeKey(node).trimmed();
    if (gDangChonNut)
        return;
    if (gChuyenPH) {
        gChuyenPH = false;
        if (gKeyNP.size() != 3)
            modMessage::MsgWarning(QStringLiteral("Cần chọn nhóm phòng."));
        else if (ChuyenNhomphong(gKeyNP, listed) == MoveEnd::Stale)
            return;
    }
    gDSNhomphong.clear();
    TaoDSNhomphong(node);
    mainlists::call(m_lists[4], QStringLiteral("LoadData"), {gDSNhomphong});
}

void frmMain::NodeCheck(int tab, int node)
{
    bmTreeView *t = tree(tab);
    t->CheckChildren(node);
    if (tab == 3) {
        if (!listMayReload(3, gKeyDV))
            return;
        gDSDonvi.clear();
        TaoDSDonvi(t->FindKey(gKeyDV));
        mainlists::call(m_lists[3], QStringLiteral("SapxepDS"), {gDSDonvi, QStringLiteral("TT"), true, false});
    } else if (tab == 4) {
        if (!listMayReload(4, gKeyNP))
            return;
        gDSNhomphong.clear();
        TaoDSNhomphong(t->FindKey(gKeyNP));
        mainlists::call(m_lists[4], QStringLiteral("LoadData"), {gDSNhomphong});
    }
}

void frmMain::cmdCheck_Click(int tab)
{
    bmTreeView *t = tree(tab);
    t->setCheckBoxes(!t->CheckBoxes());
}

void frmMain::cmdRefresh_Click(int tab)
{
    switch (tab) {
    case 1:
        gKeyLSHLuu = gKeyLSH;
        break;
    case 2:
        gKeyLHPLuu = gKeyLHP;
        gBacDTLHPLuu = gBacDTLHP;
        break;
    case 3:
        gKeyDVLuu = gKeyDV;
        break;
    default:
        gKeyNPLuu = gKeyNP;
        break;
    }
    BuildTree(tab);
    tree(tab)->setFocus();
}

// ----- tree walkers -----

namespace {

bool counts(const bmTreeView *t, int node)
{
    return !t->CheckBoxes() || t->Checked(node);
}

// Classes, sections, courses: a node whose key has the target length adds
// its code when it counts; any other node hands the walk to its children.
void walkTargets(const bmTreeView *t, int node, int length, QString &list, const std::function<QString(const QString &)> &code)
{
    if (!node)
        return;
    const QString key = t->NodeKey(node);
    if (key.size() == length) {
        if (counts(t, node))
            append(list, code(key));
        return;
    }
    for (int child : t->ChildNodes(node))
        walkTargets(t, child, length, list, code);
}

// Units and room groups: the node itself when it counts, and only while the
// tree shows check boxes every node below it.
void walkGroups(const bmTreeView *t, int node, QString &list)
{
    if (!node)
        return;
    const QString key = t->NodeKey(node);
    if (key.size() == 3 && counts(t, node))
        append(list, key);
    if (t->CheckBoxes())
        for (int child : t->ChildNodes(node))
            walkGroups(t, child, list);
}

} // namespace

void frmMain::TaoDSLop(int node)
{
    walkTargets(bmTreeLSH, node, 8, gDSLop, [](const QString &key) { return key; });
}

void frmMain::TaoDSLopHP(int node)
{
    // Section keys carry the level letter before the 12-character code.
    walkTargets(bmTreeLHP, node, 13, gDSLopHP, [](const QString &key) { return key.mid(1); });
}

void frmMain::TaoDSPhongthi(int node)
{
    // A course node: the term code and the course code begin its exam rooms' codes.
    walkTargets(bmTreeLHP, node, 11, gDSPhongthi, [](const QString &key) { return key.mid(1, 3) + key.right(4); });
}

QString frmMain::TaoDSPhongthiHocphan(const QString &maHK, const QString &maHP, int lan)
{
    QString out = QStringLiteral("''");
    if (lan != 1 && lan != 2)
        return out;
    // A room's code begins with the term code and the course code.
    const QString key = QStringLiteral("MaPT%1").arg(lan);
    gConnection.forEach(QStringLiteral("SELECT %1 FROM Phongthi%2 WHERE %3 ORDER BY %1")
                            .arg(key, QString::number(lan), db::dialect::likeLiteral(key)),
                        {db::dialect::likePrefix(maHK + maHP)}, [&out](const QSqlQuery &q) {
                            out += QStringLiteral(",'") + q.value(0).toString().replace(QLatin1Char('\''), QLatin1String("''"))
                                   + QLatin1Char('\'');
                        });
    return out;
}

void frmMain::TaoDSDonvi(int node)
{
    walkGroups(bmTreeDV, node, gDSDonvi);
}

void frmMain::TaoDSNhomphong(int node)
{
    walkGroups(bmTreeNP, node, gDSNhomphong);
}

// ----- selection checks -----

namespace {

// A check of the current key: false (with the warning when msg) when it fails.
bool keyCheck(bool ok, bool msg, const QString &warning)
{
    if (!ok && msg)
        modMessage::MsgWarning(warning);
    return ok;
}

// A check that builds a list from the chosen node: refused with the level
// warning when the node is too high (and msg), and with the empty warning,
// whatever msg says, when nothing was taken.
bool listCheck(bool pass, bool msg, const QString &levelWarning, QString &list, const std::function<void()> &walk,
               const QString &emptyWarning)
{
    if (!pass && msg) {
        modMessage::MsgWarning(levelWarning);
        return false;
    }
    list = QStringLiteral("''");
    walk();
    if (list == QLatin1String("''")) {
        modMessage::MsgWarning(emptyWarning);
        return false;
    }
    return pass;
}

QString highest(const QString &level)
{
    return QStringLiteral("Chỉ được chọn mức cao nhất là ") + level + QStringLiteral(".");
}

} // namespace

bool frmMain::SelectNode(int keyLen, bool msg)
{
    const int len = int(gKeyLSH.size());
    ChonTab(1);
    const QString level = keyLen == 8 ? QStringLiteral("lớp") : keyLen == 6 ? QStringLiteral("ngành") : QStringLiteral("khoá");
    return keyCheck(len == keyLen, msg, QStringLiteral("Phải chọn đúng ") + level + QStringLiteral(" trước khi thực hiện thao tác."));
}

bool frmMain::SelectLop(bool msg)
{
    ChonTab(1);
    return keyCheck(gKeyLSH.size() == 8, msg, QStringLiteral("Phải chọn lớp."));
}

bool frmMain::SelectDSLop(int keyLen, bool msg)
{
    ChonTab(1);
    const QString level = keyLen == 3 ? QStringLiteral("khóa học") : keyLen == 6 ? QStringLiteral("ngành học") : QStringLiteral("lớp");
    return listCheck(gKeyLSH.size() >= keyLen, msg, highest(level), gDSLop, [this] { TaoDSLop(bmTreeLSH->FindKey(gKeyLSH)); },
                     QStringLiteral("Không có lớp nào được chọn."));
}

bool frmMain::SelectLopHP(bool msg)
{
    ChonTab(2);
    return keyCheck(gKeyLHP.size() == 12, msg, QStringLiteral("Chưa chọn lớp học phần."));
}

bool frmMain::SelectDSLopHP(int keyLen, bool msg)
{
    ChonTab(2);
    const QString level = keyLen == 2    ? QStringLiteral("năm học")
                          : keyLen == 3  ? QStringLiteral("học kỳ")
                          : keyLen == 6  ? QStringLiteral("khoa")
                          : keyLen == 10 ? QStringLiteral("học phần")
                                         : QStringLiteral("lớp học phần");
    return listCheck(gKeyLHP.size() >= keyLen, msg, highest(level), gDSLopHP,
                     [this] { TaoDSLopHP(bmTreeLHP->FindKey(gBacDTLHP + gKeyLHP)); },
                     QStringLiteral("Không có lớp nào được chọn."));
}

bool frmMain::SelectDonvi(bool msg)
{
    ChonTab(3);
    return keyCheck(gKeyDV.size() == 3, msg, QStringLiteral("Chưa chọn đơn vị."));
}

bool frmMain::SelectDSDonvi(bool msg)
{
    ChonTab(3);
    return listCheck(gKeyDV.size() == 3, msg, QStringLiteral("Chưa chọn đơn vị."), gDSDonvi,
                     [this] { TaoDSDonvi(bmTreeDV->FindKey(gKeyDV)); }, QStringLiteral("Không có đơn vị nào được chọn."));
}

bool frmMain::SelectNhomphong(bool msg)
{
    ChonTab(4);
    return keyCheck(gKeyNP.size() == 3, msg, QStringLiteral("Chưa chọn nhóm phòng."));
}

bool frmMain::SelectDSNhomphong(bool msg)
{
    ChonTab(4);
    return listCheck(gKeyNP.size() == 3, msg, QStringLiteral("Chưa chọn nhóm phòng."), gDSNhomphong,
                     [this] { TaoDSNhomphong(bmTreeNP->FindKey(gKeyNP)); },
                     QStringLiteral("Không có nhóm phòng nào được chọn."));
}

bool frmMain::SelectDSPhongthi(bool msg)
{
    ChonTab(2);
    return listCheck(gKeyLHP.size() >= 3, msg, highest(QStringLiteral("học kỳ")), gDSPhongthi,
                     [this] { TaoDSPhongthi(bmTreeLHP->FindKey(gBacDTLHP + gKeyLHP)); },
                     QStringLiteral("Không có học phần nào được chọn."));
}

// The chosen node of a tree is the one of its current key (a rebuilt tree
// selects no node, yet its current key stands).
QString frmMain::SelectedNodeText() const
{
    return bmTreeLSH->NodeText(bmTreeLSH->FindKey(gKeyLSH));
}

QString frmMain::SelectedNodeTextLHP() const
{
    return bmTreeLHP->NodeText(bmTreeLHP->FindKey(gBacDTLHP + gKeyLHP));
}

QString frmMain::SelectedNodeTextDV() const
{
    return bmTreeDV->NodeText(bmTreeDV->FindKey(gKeyDV));
}

QString frmMain::SelectedNodeTextNP() const
{
    return bmTreeNP->NodeText(bmTreeNP->FindKey(gKeyNP));
}

// ----- navigation -----

void frmMain::SelectTreeNode(int tab, const QString &key)
{
    bmTreeView *t = tree(tab);
    const int node = t->FindKey(key);
    // A node outside the account's trees: the list window keeps what it shows.
    if (!node)
        return;
    gDangChonNut = true;
    t->setSelectedNode(node);
    gDangChonNut = false;
    NodeClick(tab, node);
}

bool frmMain::SelectRowByCode(int tab, const QString &column, const QString &code)
{
    QWidget *w = m_lists[tab];
    bmSheet *g = mainlists::grid(w);
    const int col = column.startsWith(QLatin1String("tt")) ? mainlists::column(w, column) : column.toInt();
    if (!g || col <= 0)
        return false;
    for (int r = 1; r <= g->Rows(); ++r) {
        if (g->CellText(r, col) == code) {
            g->setRow(r);
            g->setFocus();
            return true;
        }
    }
    return false;
}

void frmMain::ShowSV(const QString &maSV)
{
    ChonTab(1);
    SelectTreeNode(1, maSV.left(8));
    if (SelectRowByCode(1, QStringLiteral("ttMaSV"), maSV))
        gMaSVChon = maSV;
}

void frmMain::ShowSVLHP(const QString &maSV, const QString &maLHP)
{
    try {
        ChonTab(2);
        SelectTreeNode(2, GetBacDTHP(maLHP.mid(6, 4)) + maLHP);
        SelectRowByCode(2, QStringLiteral("ttMaSV"), maSV);
    } catch (...) {
        // Each step goes on past a failing one.
    }
}

void frmMain::ShowGV(const QString &maGV)
{
    ChonTab(3);
    SelectTreeNode(3, maGV.left(3));
    if (SelectRowByCode(3, QStringLiteral("ttMaGV"), maGV))
        gMaGVChon = maGV;
}

void frmMain::ShowLHP(const QString &maLHP)
{
    ChonTab(2);
    SelectTreeNode(2, GetBacDTHP(maLHP.mid(6, 4)) + maLHP);
}

void frmMain::ShowPH(const QString &maPH)
{
    const QString group = modGlobal::GetFieldValue(QStringLiteral("Phonghoc"), QStringLiteral("MaPH"), maPH, QStringLiteral("MaNP"));
    ChonTab(4);
    SelectTreeNode(4, group);
    if (SelectRowByCode(4, QStringLiteral("2"), maPH))
        gMaPHChon = maPH;
}

void frmMain::ShowNode(int tab, const QString &key)
{
    ChonTab(tab);
    SelectTreeNode(tab, key);
}

void frmMain::ShowPopupMenu(const QString &band)
{
    bmCmdBar1->ShowPopupMenu(band);
}

void frmMain::SetEnabled(bool on)
{
    if (on) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QCoreApplication::processEvents();
}

void frmMain::TaoDanhsachTimkiem()
{
    QStringList codes;
    for (int r = 1; r <= GridDS->Rows(); ++r)
        codes << GridDS->CellData(r, 1);
    modMain::GhiDanhsach(codes);
}

modMain::ShownNode frmMain::shownNode(int tab, const QString &key) const
{
    const bmTreeView *t = tree(tab);
    const int node = t->FindKey(key);
    return {key, node ? t->NodeText(node) : QString(), std::nullopt, std::nullopt};
}

frmMain::MoveEnd frmMain::runMove(int tab, const QString &listedKey, const QString &failure, const std::function<void()> &move)
{
    // A refused move lists nothing: the tree shows again the node its list shows.
    const auto showListed = [&] {
        if (const int listed = tree(tab)->FindKey(listedKey)) {
            gDangChonNut = true;
            tree(tab)->setSelectedNode(listed);
            gDangChonNut = false;
        }
        (tab == 1 ? gKeyLSH : tab == 3 ? gKeyDV : gKeyNP) = listedKey;
    };
    try {
        move();
    } catch (const modMain::TargetChanged &e) {
        // The target is no longer as the tree showed it: Nạp lại builds the tree again.
        showListed();
        refusal::offer(e.text(), [this, tab] { cmdRefresh_Click(tab); });
        return MoveEnd::Stale;
    } catch (const modMain::Moved &e) {
        // The refusal may load again the list the move was chosen from.
        showListed();
        auto *list = qobject_cast<ListWindow *>(m_lists[tab].data());
        if (!modMain::gChuyenTu.fromChosenList) {
            if (list)
                listwin::ShowSaveError(list->SavedRows, e);
            else
                listwin::ShowSaveError(mainlists::grid(m_lists[tab]), e);
            return MoveEnd::Stale;
        }
        // Chosen in a chosen list: the rows no longer as shown leave it, and the list window loads again.
        bmSheet *chosen = chosenList(tab);
        listwin::ShowSaveError(chosen, e, [chosen, list, codes = e.codes()] {
            for (int r = chosen->Rows(); r >= 1; --r)
                if (codes.contains(chosen->CellData(r, 1), Qt::CaseInsensitive))
                    chosen->RemoveRow(r);
            if (list && list->SavedRows.reload())
                list->SavedRows.reload()();
        });
        return MoveEnd::Stale;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(failure + e.text());
        return MoveEnd::Failed;
    }
    ShowSuccess(QStringLiteral("Chuyển xong"));
    return MoveEnd::Moved;
}

frmMain::MoveEnd frmMain::ChuyenLop(const QString &maL, const QString &listedKey)
{
    return runMove(1, listedKey, QStringLiteral("Không chuyển được lớp: "), [&] {
        const QString last = modMain::ChuyenLop(modMain::gChuyenTu.rows, shownNode(1, maL));
        if (!last.isEmpty())
            gMaSVChon = last;
    });
}

frmMain::MoveEnd frmMain::ChuyenDonvi(const QString &maDV, const QString &listedKey)
{
    return runMove(3, listedKey, QStringLiteral("Không chuyển được đơn vị: "),
                   [&] { modMain::ChuyenDonvi(modMain::gChuyenTu.rows, shownNode(3, maDV)); });
}

frmMain::MoveEnd frmMain::ChuyenNhomphong(const QString &maNP, const QString &listedKey)
{
    return runMove(4, listedKey, QStringLiteral("Không chuyển được phòng: "), [&] {
        if (modMain::gChuyenTu.rows.isEmpty())
            return;
        modMain::ChuyenNhomphong(modMain::gChuyenTu.rows.constFirst(), shownNode(4, maNP));
    });
}
