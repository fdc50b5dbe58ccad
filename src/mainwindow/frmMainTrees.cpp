// The main window's left pane: the four tabs with their trees and button
// bars, what a node click loads, the selection checks and tree walkers, and
// the navigation from a code to its node and row.
#include "mainwindow/MainLists.h"
#include "mainwindow/bmCmdBar.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/modMain.h"
#include "reports/ShowSuccess.h"
#include "shared/db/DbError.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/controls/bmLabel.h"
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

QString lshRootCaption()
{
    return QStringLiteral("Tổ chức lớp sinh hoạt");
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
    // Four short tabs fit the pane's width.
    bmTab->tabBar()->setExpanding(false);
    bmTab->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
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
        button(cmdAddDV, "cmdAddDV", QStringLiteral("Thêm đơn vị"), QStyle::SP_FileDialogNewFolder, [this] { cmdAddDV_Click(); });
        button(cmdEditDV, "cmdEditDV", QStringLiteral("Sửa đơn vị"), QStyle::SP_FileDialogDetailedView,
               [this] { cmdEditDV_Click(); });
        button(cmdDelDV, "cmdDelDV", QStringLiteral("Xóa đơn vị"), QStyle::SP_TrashIcon, [this] { cmdDelDV_Click(); });
        button(cmdCheckDV, "cmdCheckDV", QStringLiteral("Hiện/ẩn ô chọn"), QStyle::SP_DialogApplyButton, check);
        button(cmdRefreshDV, "cmdRefreshDV", QStringLiteral("Nạp lại"), QStyle::SP_BrowserReload, refresh);
        break;
    default:
        bmTreeNP = t;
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

    const auto click = [this, tab](int node) {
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
    };
    connect(t, &bmTreeView::NodeClick, this, click);
    connect(t, &QTreeWidget::itemActivated, this, [t, click](QTreeWidgetItem *it, int) { click(t->nodeOf(it)); });
    connect(t, &bmTreeView::NodeCheck, this, [this, tab](int node) { NodeCheck(tab, node); });
    if (tab == 1)
        t->viewport()->installEventFilter(this);
    return panel;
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
    {
        const QSignalBlocker block(bmTab);
        bmTab->setCurrentIndex(tab - 1);
    }
    bmTab_Click(tab);
}

void frmMain::bmTab_Click(int tab)
{
    try {
        searchFrames->setCurrentIndex(tab - 1);
    } catch (...) {
    }
    static const char *const tools[][2] = {{"mnuHS", "mnuDS"}, {"mnuSV", "mnuDSLHP"}, {"mnuGV", "mnuDSGV"}, {"mnuPH", "mnuDSPH"}};
    for (int k = 0; k < 4; ++k)
        for (const char *key : tools[k])
            bmCmdBar1->setToolVisible(QLatin1String(key), k == tab - 1);
    try {
        if (tree(tab)->NodeCount() == 0)
            BuildTree(tab);
    } catch (...) {
        // The tab change goes on past a failing step; the tree stays empty.
        modMessage::HideWaiting();
    }
    if (QWidget *w = m_lists[tab])
        w->setFocus();
}

void frmMain::BuildTree(int tab)
{
    switch (tab) {
    case 1:
        modTree::LoadTreeLop(bmTreeLSH, imgListTree, lshRootCaption(), true, false);
        gKeyLSH = gKeyLSHLuu;
        break;
    case 2:
        modTree::LoadTreeLopHP(bmTreeLHP, imgListTree);
        gKeyLHP = gKeyLHPLuu;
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

void frmMain::bmTreeLSH_NodeClick(int node)
{
    gKeyLSH = bmTreeLSH->NodeKey(node).trimmed();
    if (gDangChonNut)
        return;
    if (gChuyenSV) {
        if (gKeyLSH.size() == 8) {
            if (modMessage::MsgYesNo(QStringLiteral("Bạn muốn chuyển sinh viên đến lớp hiện tại?"))
                && ChuyenLop(gDSSV, gKeyLSH))
                GridDS->ClearRows();
            gChuyenSV = false;
        } else {
            modMessage::MsgWarning(QStringLiteral("Cần chọn lớp."));
        }
    }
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
    const QString key = bmTreeLHP->NodeKey(node).trimmed();
    gBacDTLHP = key.left(1);
    gKeyLHP = key.mid(1);
    if (!gDangChonNut)
        mainlists::call(m_lists[2], QStringLiteral("LoadData"));
}

void frmMain::bmTreeDV_NodeClick(int node)
{
    gKeyDV = bmTreeDV->NodeKey(node).trimmed();
    if (gDangChonNut)
        return;
    if (gChuyenGV) {
        if (gKeyDV.size() == 3) {
            if (modMessage::MsgYesNo(QStringLiteral("Bạn muốn chuyển giáo viên đến đơn vị hiện tại?"))
                && ChuyenDonvi(gDSGV, gKeyDV))
                GridDSGV->ClearRows();
            gChuyenGV = false;
        } else {
            modMessage::MsgWarning(QStringLiteral("Cần chọn bộ phận."));
        }
    }
    gDSDonvi.clear();
    TaoDSDonvi(node);
    mainlists::call(m_lists[3], QStringLiteral("SapxepDS"), {gDSDonvi, QStringLiteral("TT"), true, false});
}

void frmMain::bmTreeNP_NodeClick(int node)
{
    gKeyNP = bmTreeNP->NodeKey(node).trimmed();
    if (gDangChonNut)
        return;
    if (gChuyenPH) {
        if (gKeyNP.size() == 3)
            ChuyenNhomphong(gMaPHChon, gKeyNP);
        else
            modMessage::MsgWarning(QStringLiteral("Cần chọn nhóm phòng."));
        gChuyenPH = false;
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
        gDSDonvi.clear();
        TaoDSDonvi(t->FindKey(gKeyDV));
        mainlists::call(m_lists[3], QStringLiteral("SapxepDS"), {gDSDonvi, QStringLiteral("TT"), true, false});
    } else if (tab == 4) {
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
} // namespace

void frmMain::TaoDSLop(int node)
{
    if (!node)
        return;
    const QString key = bmTreeLSH->NodeKey(node);
    if (key.size() == 8) {
        if (counts(bmTreeLSH, node))
            append(gDSLop, key);
        return;
    }
    for (int child : bmTreeLSH->ChildNodes(node))
        TaoDSLop(child);
}

void frmMain::TaoDSLopHP(int node)
{
    if (!node)
        return;
    const QString key = bmTreeLHP->NodeKey(node);
    if (key.size() - 1 == 12) {
        if (counts(bmTreeLHP, node))
            append(gDSLopHP, key.mid(1));
        return;
    }
    for (int child : bmTreeLHP->ChildNodes(node))
        TaoDSLopHP(child);
}

void frmMain::TaoDSPhongthi(int node)
{
    if (!node)
        return;
    const QString key = bmTreeLHP->NodeKey(node);
    if (key.size() == 11) {
        if (counts(bmTreeLHP, node))
            append(gDSPhongthi, key.mid(1, 3) + key.right(4));
        return;
    }
    for (int child : bmTreeLHP->ChildNodes(node))
        TaoDSPhongthi(child);
}

void frmMain::TaoDSDonvi(int node)
{
    if (!node)
        return;
    const QString key = bmTreeDV->NodeKey(node);
    if (key.size() == 3 && counts(bmTreeDV, node))
        append(gDSDonvi, key);
    if (bmTreeDV->CheckBoxes())
        for (int child : bmTreeDV->ChildNodes(node))
            TaoDSDonvi(child);
}

void frmMain::TaoDSNhomphong(int node)
{
    if (!node)
        return;
    const QString key = bmTreeNP->NodeKey(node);
    if (key.size() == 3 && counts(bmTreeNP, node))
        append(gDSNhomphong, key);
    if (bmTreeNP->CheckBoxes())
        for (int child : bmTreeNP->ChildNodes(node))
            TaoDSNhomphong(child);
}

// ----- selection checks -----

bool frmMain::SelectNode(int keyLen, bool msg)
{
    const int len = int(gKeyLSH.size());
    ChonTab(1);
    const bool ok = len == keyLen;
    if (!ok && msg)
        modMessage::MsgWarning(QStringLiteral("Phải chọn đúng ")
                               + (keyLen == 8   ? QStringLiteral("lớp")
                                  : keyLen == 6 ? QStringLiteral("ngành")
                                                : QStringLiteral("khoá"))
                               + QStringLiteral(" trước khi thực hiện thao tác."));
    return ok;
}

bool frmMain::SelectLop(bool msg)
{
    ChonTab(1);
    const bool ok = gKeyLSH.size() == 8;
    if (!ok && msg)
        modMessage::MsgWarning(QStringLiteral("Phải chọn lớp."));
    return ok;
}

bool frmMain::SelectDSLop(int keyLen, bool msg)
{
    ChonTab(1);
    const bool pass = gKeyLSH.size() >= keyLen;
    if (!pass && msg) {
        modMessage::MsgWarning(QStringLiteral("Chỉ được chọn mức cao nhất là ")
                               + (keyLen == 3   ? QStringLiteral("khóa học")
                                  : keyLen == 6 ? QStringLiteral("ngành học")
                                                : QStringLiteral("lớp"))
                               + QStringLiteral("."));
        return false;
    }
    gDSLop = QStringLiteral("''");
    TaoDSLop(bmTreeLSH->FindKey(gKeyLSH));
    if (gDSLop == QLatin1String("''")) {
        modMessage::MsgWarning(QStringLiteral("Không có lớp nào được chọn."));
        return false;
    }
    return pass;
}

bool frmMain::SelectLopHP(bool msg)
{
    ChonTab(2);
    const bool ok = gKeyLHP.size() == 12;
    if (!ok && msg)
        modMessage::MsgWarning(QStringLiteral("Chưa chọn lớp học phần."));
    return ok;
}

bool frmMain::SelectDSLopHP(int keyLen, bool msg)
{
    ChonTab(2);
    const bool pass = gKeyLHP.size() >= keyLen;
    if (!pass && msg) {
        QString level;
        switch (keyLen) {
        case 2:
            level = QStringLiteral("năm học");
            break;
        case 3:
            level = QStringLiteral("học kỳ");
            break;
        case 6:
            level = QStringLiteral("khoa");
            break;
        case 10:
            level = QStringLiteral("học phần");
            break;
        default:
            level = QStringLiteral("lớp học phần");
            break;
        }
        modMessage::MsgWarning(QStringLiteral("Chỉ được chọn mức cao nhất là ") + level + QStringLiteral("."));
        return false;
    }
    gDSLopHP = QStringLiteral("''");
    TaoDSLopHP(bmTreeLHP->FindKey(gBacDTLHP + gKeyLHP));
    if (gDSLopHP == QLatin1String("''")) {
        modMessage::MsgWarning(QStringLiteral("Không có lớp nào được chọn."));
        return false;
    }
    return pass;
}

bool frmMain::SelectDonvi(bool msg)
{
    ChonTab(3);
    const bool ok = gKeyDV.size() == 3;
    if (!ok && msg)
        modMessage::MsgWarning(QStringLiteral("Chưa chọn đơn vị."));
    return ok;
}

bool frmMain::SelectDSDonvi(bool msg)
{
    ChonTab(3);
    const bool pass = gKeyDV.size() == 3;
    if (!pass && msg) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn đơn vị."));
        return false;
    }
    gDSDonvi = QStringLiteral("''");
    TaoDSDonvi(bmTreeDV->FindKey(gKeyDV));
    if (gDSDonvi == QLatin1String("''")) {
        modMessage::MsgWarning(QStringLiteral("Không có đơn vị nào được chọn."));
        return false;
    }
    return pass;
}

bool frmMain::SelectNhomphong(bool msg)
{
    ChonTab(4);
    const bool ok = gKeyNP.size() == 3;
    if (!ok && msg)
        modMessage::MsgWarning(QStringLiteral("Chưa chọn nhóm phòng."));
    return ok;
}

bool frmMain::SelectDSNhomphong(bool msg)
{
    ChonTab(4);
    const bool pass = gKeyNP.size() == 3;
    if (!pass && msg) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn nhóm phòng."));
        return false;
    }
    gDSNhomphong = QStringLiteral("''");
    TaoDSNhomphong(bmTreeNP->FindKey(gKeyNP));
    if (gDSNhomphong == QLatin1String("''")) {
        modMessage::MsgWarning(QStringLiteral("Không có nhóm phòng nào được chọn."));
        return false;
    }
    return pass;
}

bool frmMain::SelectDSPhongthi(bool msg)
{
    ChonTab(2);
    const bool pass = gKeyLHP.size() >= 3;
    if (!pass && msg) {
        modMessage::MsgWarning(QStringLiteral("Chỉ được chọn mức cao nhất là học kỳ."));
        return false;
    }
    gDSPhongthi = QStringLiteral("''");
    TaoDSPhongthi(bmTreeLHP->FindKey(gBacDTLHP + gKeyLHP));
    if (gDSPhongthi == QLatin1String("''")) {
        modMessage::MsgWarning(QStringLiteral("Không có học phần nào được chọn."));
        return false;
    }
    return pass;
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

bool frmMain::ChuyenLop(const QString &dsSV, const QString &maL)
{
    QString last;
    try {
        last = modMain::ChuyenLop(dsSV, maL);
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Không chuyển được lớp: ") + e.text());
        return false;
    }
    if (!last.isEmpty())
        gMaSVChon = last;
    ShowSuccess(QStringLiteral("Chuyển xong"));
    return true;
}

bool frmMain::ChuyenDonvi(const QString &dsGV, const QString &maDV)
{
    try {
        modMain::ChuyenDonvi(dsGV, maDV);
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Không chuyển được đơn vị: ") + e.text());
        return false;
    }
    ShowSuccess(QStringLiteral("Chuyển xong"));
    return true;
}

bool frmMain::ChuyenNhomphong(const QString &maPH, const QString &maNP)
{
    try {
        modMain::ChuyenNhomphong(maPH, maNP);
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Không chuyển được phòng: ") + e.text());
        return false;
    }
    ShowSuccess(QStringLiteral("Chuyển xong"));
    return true;
}
