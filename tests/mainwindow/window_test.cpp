// The main window over the small institution: load, trees and node clicks,
// selection checks, the dispatcher and menu rights, the trees' delete
// buttons, the search frames, moves, re-login, the watchdog and the unload.
#include "FakeLists.h"
#include "testkit/Guard.h"
#include "MainDb.h"
#include "TcpProxy.h"

#include "mainwindow/MainLists.h"
#include "mainwindow/bmCmdBar.h"
#include "mainwindow/frmMain.h"
#include "reports/Layout.h"
#include "reports/frmPrev.h"
#include "shared/AccountChanged.h"
#include "shared/FormRegistry.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/WindowManagement.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"
#include "postgraduate/frmHosoThS.h"
#include "students/frmDS.h"
#include "sections/frmDSLHP.h"
#include "teachers/frmDSGV.h"
#include "timetableviews/frmDSPH.h"
#include "students/frmHoso.h"
#include "teachers/frmDSGV.h"
#include "timetableviews/frmDSPH.h"
#include "testkit/Tools.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QItemSelectionModel>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QTimer>

namespace {

using Dispatch = frmMain::Dispatch;

class MainWindow : public MainDb {
protected:
    void SetUp() override
    {
        MainDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_savedTitle = gTieude;
    }
    void TearDown() override
    {
        delete w;
        w = nullptr;
        gTieude = m_savedTitle;
        MainDb::TearDown();
    }
    // The window's clock, watchdog and update timers are stopped, so what a
    // test sees does not depend on the machine's speed; tests that drive them
    // call the ticks.
    frmMain *open(bool liveTimers = false)
    {
        w = new frmMain;
        // The offscreen screen is smaller than the window's default, which
        // it would open maximised on: the tests size it themselves.
        w->setWindowState(Qt::WindowNoState);
        if (!liveTimers)
            for (QTimer *t : {w->Timer1, w->Timer2, w->timNetRenew})
                t->stop();
        return w;
    }
    FakeList *list(int tab) { return qobject_cast<FakeList *>(w->listWindow(tab)); }
    void click(int tab, const QString &key)
    {
        bmTreeView *t = w->tree(tab);
        const int node = t->FindKey(key);
        ASSERT_NE(node, 0) << qPrintable(key);
        t->setSelectedNode(node);
        emit t->NodeClick(node);
    }

    QPointer<frmMain> w;

private:
    QString m_savedTitle;
};

TEST_P(MainWindow, LoadsWithItsTreesListWindowsSearchFieldsAndTimers)
{
    gTieude.clear();
    open(true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("He thong Quan ly dao tao Tin chi  (user: admin)"));
    EXPECT_EQ(frmMain::ReLoginCaption(), QStringLiteral("He thong Quan ly dao tao (user: admin)"));
    EXPECT_NE(w->bmTreeLSH->FindKey(QStringLiteral("C12ABC01")), 0);
    EXPECT_EQ(w->bmTreeDV->NodeCount(), 0) << "a tree is built when its tab is first shown";
    for (int tab = 1; tab <= 4; ++tab)
        ASSERT_TRUE(list(tab)) << tab;
    EXPECT_EQ(w->MDITab->subWindowList().size(), 4);
    EXPECT_EQ(w->Timer2->interval(), 2000);
    EXPECT_TRUE(w->Timer2->isActive());
    EXPECT_EQ(w->timNetRenew->interval(), 60000);
    EXPECT_EQ(w->cboNdTk->List(0), QStringLiteral("Họ và tên"));
    EXPECT_EQ(w->cboNdTkLHP->ListCount(), w->cboNdTk->ListCount());
    EXPECT_EQ(w->cboNdTkPH->ListCount(), 2);
    EXPECT_TRUE(w->bmCmdBar1->toolVisible(QStringLiteral("mnuHS")));
    EXPECT_FALSE(w->bmCmdBar1->toolVisible(QStringLiteral("mnuGV")));
    // Once the window shows, the list windows fill the work area.
    w->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->listWindow(1)->parentWidget()->size(), w->MDITab->viewport()->size());
    // Closing a list window's tab leaves it open.
    w->listWindow(1)->parentWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->listWindow(1));
    EXPECT_EQ(w->MDITab->subWindowList().size(), 4);
}

TEST_P(MainWindow, NodeClicksLoadTheListWindowsAndTabsKeepTheirTrees)
{
    open();
    FakeList *ds = list(1);
    click(1, QStringLiteral("C12ABC01"));
    EXPECT_EQ(ds->calls, (QStringList{QStringLiteral("SetupGrid"), QStringLiteral("LoadDanhsach:'','C12ABC01'")}));
    EXPECT_EQ(ds->Grid->Rows(), 3);
    click(1, QStringLiteral("C12ABC"));
    EXPECT_EQ(ds->calls.last(), QStringLiteral("LoadDanhsach:'','C12ABC01','C12ABC02'"));
    EXPECT_EQ(ds->calls.count(QStringLiteral("SetupGrid")), 1) << "same level, same columns";
    click(1, QStringLiteral("T15QTK01"));
    EXPECT_EQ(ds->calls.count(QStringLiteral("SetupGrid")), 2) << "a master's class has other columns";
    EXPECT_TRUE(w->bmCmdBar1->toolVisible(QStringLiteral("mnuQL_Detai")));
    gMaSVChon = QStringLiteral("T15QTK01_001");
    click(1, QStringLiteral("R"));
    EXPECT_EQ(ds->Grid->Rows(), 0);
    EXPECT_TRUE(gMaSVChon.isEmpty());
    EXPECT_FALSE(w->bmCmdBar1->toolVisible(QStringLiteral("mnuQL_Detai")));

    w->ChonTab(3);
    EXPECT_TRUE(w->bmCmdBar1->toolVisible(QStringLiteral("mnuGV")));
    click(3, QStringLiteral("KTO"));
    EXPECT_EQ(list(3)->calls.last(), QStringLiteral("SapxepDS:,'KTO':TT:1:0")) << "the unit alone without check boxes";
    w->cmdCheck_Click(3);
    w->bmTreeDV->setChecked(w->bmTreeDV->FindKey(QStringLiteral("KTO")), true);
    w->NodeCheck(3, w->bmTreeDV->FindKey(QStringLiteral("KTO")));
    EXPECT_EQ(list(3)->calls.last(), QStringLiteral("SapxepDS:,'KTO','BMT':TT:1:0")) << "ticked units of the subtree";
    // Unsaved edits the teacher list keeps: no new listing, the unit stays chosen.
    list(3)->keepEdits = true;
    const int listings = int(list(3)->calls.size()), asked = list(3)->asked;
    click(3, QStringLiteral("BMT"));
    EXPECT_EQ(list(3)->calls.size(), listings);
    EXPECT_EQ(list(3)->asked, asked + 1);
    EXPECT_EQ(gKeyDV, QStringLiteral("KTO"));
    list(3)->keepEdits = false;

    w->ChonTab(2);
    click(2, QStringLiteral("C121KTO010101"));
    EXPECT_EQ(gKeyLHP, QStringLiteral("121KTO010101"));
    EXPECT_EQ(list(2)->calls.last(), QStringLiteral("LoadData:C121KTO010101"));
    w->ChonTab(4);
    click(4, QStringLiteral("NP1"));
    EXPECT_EQ(list(4)->calls.last(), QStringLiteral("LoadData:,'NP1'"));

    // Every list asks before a click replaces it; edits it keeps keep its
    // listing, and the tree shows the listed node again.
    for (const auto &[tab, listed, other] : {std::tuple{1, "C12ABC01", "C12ABC"}, std::tuple{2, "C121KTO010101", "C121KTO010101"},
                                            std::tuple{4, "NP1", "NP1"}}) {
        SCOPED_TRACE(tab);
        w->ChonTab(tab);
        click(tab, QLatin1String(listed));
        FakeList *l = list(tab);
        l->keepEdits = true;
        const qsizetype before = l->calls.size();
        const int questions = l->asked;
        click(tab, QLatin1String(other));
        EXPECT_EQ(l->calls.size(), before) << l->calls.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(l->asked, questions + 1);
        EXPECT_EQ(w->tree(tab)->NodeKey(w->tree(tab)->SelectedNode()).trimmed(), QLatin1String(listed));
        l->keepEdits = false;
    }
    EXPECT_EQ(gKeyLSH, QStringLiteral("C12ABC01"));

    // Back to a built tab: no rebuild, no reload.
    const int node = w->bmTreeLSH->FindKey(QStringLiteral("C12ABC01"));
    const int loads = int(ds->calls.size());
    w->ChonTab(1);
    EXPECT_EQ(w->bmTreeLSH->FindKey(QStringLiteral("C12ABC01")), node);
    EXPECT_EQ(ds->calls.size(), loads);
}

// The child window in front of the work area.
QWidget *inFront(const frmMain *w)
{
    const QList<QMdiSubWindow *> subs = w->MDITab->subWindowList(QMdiArea::StackingOrder);
    return subs.isEmpty() ? nullptr : subs.last()->widget();
}

TEST_P(MainWindow, TheTreeInUseHasItsListInFrontAndEveryClickBringsItForward)
{
    open();
    w->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(inFront(w), w->listWindow(1));
    ASSERT_TRUE(w->MDITab->activeSubWindow());
    EXPECT_EQ(w->MDITab->activeSubWindow()->widget(), w->listWindow(1));
    const char *const keys[] = {"", "C12ABC01", "C121KTO010101", "KTO", "NP1"};
    for (int tab = 1; tab <= 4; ++tab) {
        w->ChonTab(tab);
        // A working window in front, as a record window would be.
        auto *other = new QWidget;
        other->setObjectName(QStringLiteral("frmHosoKhac"));
        modHethong::ShowMDIForm(other, QStringLiteral("Hồ sơ"));
        ASSERT_EQ(inFront(w), other);
        click(tab, QLatin1String(keys[tab]));
        EXPECT_EQ(inFront(w), w->listWindow(tab)) << tab;
        ASSERT_TRUE(w->MDITab->activeSubWindow());
        EXPECT_EQ(w->MDITab->activeSubWindow()->widget(), w->listWindow(tab)) << tab;
        EXPECT_EQ(w->currentTab(), tab) << "the window tabs leave the left tab as it is";
        other->parentWidget()->close();
        QCoreApplication::processEvents();
    }
}

TEST_P(MainWindow, TreeNamesShowWholeAtTheDefaultWidthAndOnHover)
{
    testkit::seeded(conn(), QStringLiteral("UPDATE Nganhhoc SET Tennganh = ? WHERE MaNG = 'CABC'"),
                {QStringLiteral("Công nghệ kỹ thuật điện tử viễn thông")});
    open();
    w->resize(1100, 760);
    w->show();
    QCoreApplication::processEvents();
    bmTreeView *t = w->bmTreeLSH;
    // The course years are open at the start: the tree shows down to the majors.
    const int major = t->FindKey(QStringLiteral("C12ABC"));
    ASSERT_NE(major, 0);
    ASSERT_TRUE(t->visualItemRect(t->item(major)).isValid());
    const QAbstractItemView *view = t;
    EXPECT_GE(t->header()->sectionSize(0), view->sizeHintForColumn(0)) << "every name in sight shows whole";
    // Any name, cut or not, shows whole on hover.
    const int cls = t->FindKey(QStringLiteral("C12ABC01"));
    for (int node : {major, cls})
        EXPECT_EQ(t->item(node)->data(0, Qt::ToolTipRole).toString(), t->NodeText(node));
}

// A tab's first visit builds its tree under the waiting notice while the tab
// before stays in front, and the new tab comes with its tree and the pane at
// its width: nothing is left to lay out again once it is painted.
TEST_P(MainWindow, AFirstVisitShowsTheTabWithItsTreeAndPaneInPlace)
{
    testkit::seeded(conn(), QStringLiteral("UPDATE Donvi SET Donvi = ? WHERE MaDV = 'BMT'"),
                    {QStringLiteral("Bộ môn Toán ứng dụng và Phương pháp tính trong Kinh tế lượng")});
    open();
    w->resize(1100, 760);
    w->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(w->bmTreeDV->NodeCount(), 0);
    int tabDuringBuild = 0;
    bool noticeDuringBuild = false;
    QObject::connect(w->bmTreeDV->model(), &QAbstractItemModel::rowsInserted, w, [&] {
        if (tabDuringBuild == 0) {
            tabDuringBuild = w->currentTab();
            noticeDuringBuild = modMessage::isWaitingShown();
        }
    });
    const int paneBefore = w->LeftPan->width();
    w->ChonTab(3);
    EXPECT_EQ(tabDuringBuild, 1);
    EXPECT_TRUE(noticeDuringBuild);
    EXPECT_EQ(w->currentTab(), 3);
    EXPECT_GT(w->bmTreeDV->NodeCount(), 0);
    const int paneShown = w->LeftPan->width();
    EXPECT_GT(paneShown, paneBefore) << "the long unit name widens the pane";
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(w->LeftPan->width(), paneShown);
}

// The tree pane on a 1100 px window, with names long enough to want more
// than two fifths of it: one width whatever list is in front, once every tree
// is built; every button of the list in front in sight, or within the reach
// of the work area's scroll bar; and a width the user drags is kept at the
// next node and tab.
TEST_P(MainWindow, ThePaneKeepsOneWidthAndEveryListItsButtonsWithinReach)
{
    forms::registerForm(QStringLiteral("frmDS"), {}, [](const forms::Args &) { return new frmDS; });
    forms::registerForm(QStringLiteral("frmDSLHP"), {}, [](const forms::Args &) { return new frmDSLHP; });
    forms::registerForm(QStringLiteral("frmDSGV"), {}, [](const forms::Args &) { return new frmDSGV; });
    forms::registerForm(QStringLiteral("frmDSPH"), {}, [](const forms::Args &) { return new frmDSPH; });
    testkit::seeded(conn(), QStringLiteral("UPDATE Donvi SET Donvi = ? WHERE MaDV = 'BMT'"),
                    {QStringLiteral("Bộ môn Toán ứng dụng và Phương pháp tính trong Kinh tế lượng")});
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET Tenlop = ? WHERE MaLHP = '121KTO010101'"),
                    {QStringLiteral("Hệ quản trị cơ sở dữ liệu phân tán và hướng đối tượng nâng cao")});
    open();
    w->resize(1100, 760);
    w->show();
    QCoreApplication::processEvents();
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    // Every button of the list's bar lies inside the work area, or past its
    // right edge by no more than the area's scroll bar reaches.
    const auto buttonsInReach = [this](int tab) {
        QWidget *list = w->listWindow(tab);
        ASSERT_TRUE(list);
        const QWidget *area = w->MDITab->viewport();
        const QRect inside(area->mapToGlobal(QPoint(0, 0)), area->size());
        const QScrollBar *bar = w->MDITab->horizontalScrollBar();
        const int reach = bar->isVisible() ? bar->maximum() - bar->value() : 0;
        int seen = 0;
        for (const QToolButton *b : list->findChildren<QToolButton *>()) {
            if (!b->isVisible())
                continue;
            ++seen;
            const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
            EXPECT_LE(at.right(), inside.right() + reach) << "tab " << tab << ": " << b->objectName().toStdString();
        }
        EXPECT_GT(seen, 3) << "tab " << tab;
    };
    for (const int tab : {2, 3, 1, 4}) {
        w->ChonTab(tab);
        if (tab == 2)
            click(2, QStringLiteral("C121KTO010101"));
        settle();
    }
    const int pane = w->LeftPan->width();
    EXPECT_LE(pane, w->vSplit->width() * 2 / 5);
    for (const int tab : {2, 3, 1, 4, 2, 1}) {
        w->ChonTab(tab);
        settle();
        buttonsInReach(tab);
        EXPECT_EQ(w->LeftPan->width(), pane) << tab;
    }

    // The user narrows the pane: it stays so at the next node and tab.
    QSplitterHandle *handle = w->vSplit->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    const int was = w->LeftPan->width(), wanted = std::max(w->LeftPan->minimumWidth() + 10, was - 60);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip - QPoint(was - wanted, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(was - wanted, 0));
    settle();
    const int dragged = w->LeftPan->width();
    EXPECT_LT(dragged, was) << "the drag narrowed the pane";
    click(1, QStringLiteral("C12ABC01"));
    w->ChonTab(3);
    settle();
    w->resize(1100, 761);
    settle();
    EXPECT_EQ(w->LeftPan->width(), dragged);
    buttonsInReach(3);
}

// Where the main window opens on the screens users have: the size the user
// left it at, else 1100 x 760, centred in the free area with the desktop's
// frame; maximised where that does not fit or where the user left it so,
// and then back within the free area when un-maximised.
TEST(MainPlacement, TheWindowOpensWithinTheScreensFreeArea)
{
    const QMargins frame(4, 26, 4, 4);
    const struct {
        const char *what;
        QSize saved;
        bool savedMax;
        QRect free;
        bool max;
        QSize size;
    } cases[] = {
        {"1366 x 768 with a panel", QSize(), false, QRect(0, 0, 1366, 738), true, QSize(1100, 708)},
        {"1366 x 768 alone", QSize(), false, QRect(0, 0, 1366, 768), true, QSize(1100, 738)},
        {"1920 x 1080", QSize(), false, QRect(0, 0, 1920, 1050), false, QSize(1100, 760)},
        {"a second screen", QSize(), false, QRect(1920, 0, 1920, 1050), false, QSize(1100, 760)},
        {"as the user left it", QSize(900, 600), false, QRect(0, 0, 1366, 738), false, QSize(900, 600)},
        {"left maximised", QSize(900, 600), true, QRect(0, 0, 1920, 1050), true, QSize(900, 600)},
        {"left on a larger screen", QSize(1800, 1000), false, QRect(0, 0, 1366, 738), true, QSize(1358, 708)},
    };
    for (const auto &c : cases) {
        const frmMain::Placement p = frmMain::placement(c.saved, c.savedMax, c.free, frame);
        EXPECT_EQ(p.maximized, c.max) << c.what;
        EXPECT_EQ(p.normal.size(), c.size) << c.what;
        EXPECT_TRUE(c.free.marginsRemoved(frame).contains(p.normal)) << c.what;
        EXPECT_EQ(p.normal.center(), c.free.marginsRemoved(frame).center()) << c.what;
    }
}

TEST_P(MainWindow, SelectionChecksWarnAndBuildTheirLists)
{
    open();
    struct Case {
        const char *lsh;
        std::function<bool(frmMain &)> check;
        bool result;
        const char *message;
        const QString *list;
        const char *expected;
    };
    const Case cases[] = {
        {"C12ABC01", [](frmMain &m) { return m.SelectNode(6, true); }, false,
         "Phải chọn đúng ngành trước khi thực hiện thao tác.", nullptr, ""},
        {"C12ABC01", [](frmMain &m) { return m.SelectLop(true); }, true, "", nullptr, ""},
        {"C", [](frmMain &m) { return m.SelectDSLop(3, true); }, false, "Chỉ được chọn mức cao nhất là khóa học.", nullptr, ""},
        {"C12", [](frmMain &m) { return m.SelectDSLop(3, true); }, true, "", &gDSLop, "'','C12ABC01','C12ABC02'"},
        {"C", [](frmMain &m) { return m.SelectDSLop(0, true); }, true, "", &gDSLop, "'','C12ABC01','C12ABC02','C13XYZ01'"},
        {"C14", [](frmMain &m) { return m.SelectDSLop(3, true); }, false, "Không có lớp nào được chọn.", &gDSLop, "''"},
    };
    for (const Case &c : cases) {
        messages.clear();
        gKeyLSH = QLatin1String(c.lsh);
        w->bmTreeLSH->setSelectedNode(w->bmTreeLSH->FindKey(gKeyLSH));
        if (!w->bmTreeLSH->FindKey(gKeyLSH))
            w->bmTreeLSH->AddNode(w->bmTreeLSH->FindKey(QStringLiteral("C")), 0, gKeyLSH, QStringLiteral("Khóa 14"));
        EXPECT_EQ(c.check(*w), c.result) << c.lsh;
        EXPECT_EQ(messages.value(0), QString::fromUtf8(c.message)) << c.lsh;
        if (c.list) {
            EXPECT_EQ(*c.list, QLatin1String(c.expected)) << c.lsh;
        }
    }
    // With check boxes shown and nothing ticked nothing is taken.
    w->cmdCheck_Click(1);
    gKeyLSH = QStringLiteral("C12");
    messages.clear();
    EXPECT_FALSE(w->SelectDSLop(3, true));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Không có lớp nào được chọn.")});
    w->bmTreeLSH->setChecked(w->bmTreeLSH->FindKey(QStringLiteral("C12ABC02")), true);
    EXPECT_TRUE(w->SelectDSLop(3, true));
    EXPECT_EQ(gDSLop, QStringLiteral("'','C12ABC02'"));

    gBacDTLHP = QStringLiteral("C");
    gKeyLHP = QStringLiteral("121KTO0101");
    messages.clear();
    EXPECT_FALSE(w->SelectLopHP(true));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Chưa chọn lớp học phần.")});
    gKeyLHP = QStringLiteral("121");
    EXPECT_TRUE(w->SelectDSPhongthi(true));
    EXPECT_EQ(gDSPhongthi, QStringLiteral("'','1210101'"));
    EXPECT_TRUE(w->SelectDSLopHP(3, true));
    EXPECT_EQ(gDSLopHP, QStringLiteral("'','121KTO010101','121KTO010102'"));
    gKeyDV = QStringLiteral("0");
    messages.clear();
    EXPECT_FALSE(w->SelectDSDonvi(true));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Chưa chọn đơn vị.")});
    w->ChonTab(4); // a first build sets the current key to the kept one
    gKeyNP = QStringLiteral("NP2");
    EXPECT_TRUE(w->SelectDSNhomphong(true));
    EXPECT_EQ(gDSNhomphong, QStringLiteral("'','NP2'"));
    EXPECT_EQ(w->currentTab(), 4) << "each check brings its tab to the front";
}

// Every key of the dispatcher, for a staff account holding a few rights and
// for a teacher: what the menus show enabled is what the dispatcher runs.
TEST_P(MainWindow, TheDispatcherRunsWhatTheRightsEnableAndRefusesTheRest)
{
    for (const char *dialog : {"frmLock", "frmThuHocphi", "frmTKBThongkeSV"})
        registerFakeForm(QLatin1String(dialog), true);
    grant(QStringLiteral("admin"), {QStringLiteral("QL_HS_SV_MOVE"), QStringLiteral("CC_TKTKB_SV"), QStringLiteral("QL_HP_NHAPHP")});
    open();
    struct Case {
        const char *key;
        Dispatch staff;
        Dispatch teacher;
    };
    const Case cases[] = {
        {"mnuHS_Chuyenlop", Dispatch::Ran, Dispatch::Refused},
        {"mnuDS_Chuyenlop", Dispatch::Ran, Dispatch::Refused},
        {"mnuGV_ChuyenDV", Dispatch::Refused, Dispatch::Refused},
        {"mnuDSGV_ChuyenDV", Dispatch::Refused, Dispatch::Refused},
        {"mnuHT_ConnectDB", Dispatch::Refused, Dispatch::Refused},
        {"mnuHT_Lock", Dispatch::Ran, Dispatch::Refused},
        {"mnuHS_HP_ThuHP", Dispatch::Ran, Dispatch::Refused}, // closed with its group for teachers
        {"mnuQL_HP_ThuHP", Dispatch::Ran, Dispatch::Refused},
        {"mnuDS_TKTKBSV", Dispatch::Ran, Dispatch::Ran},
        {"mnuCC_TKLichSV", Dispatch::Ran, Dispatch::Ran},
        {"mnuPH_New", Dispatch::Refused, Dispatch::Refused},
        {"mnuPH_Save", Dispatch::Refused, Dispatch::Refused},
        {"mnuSV_XoaSV", Dispatch::Refused, Dispatch::Refused},
        {"mnuSV_DSChon", Dispatch::Ran, Dispatch::Ran},
        {"mnuDS_XoaDS", Dispatch::Ran, Dispatch::Ran},
        {"mnuHS_Saochep", Dispatch::Refused, Dispatch::Refused},
        {"mnuCC_Phanlop", Dispatch::Ran, Dispatch::Refused},
        {"mnuHT_Exit", Dispatch::Ran, Dispatch::Ran},
        {"mnuHT_Phanquyen", Dispatch::Refused, Dispatch::Refused},
        {"mnuHT_Nhatky", Dispatch::Refused, Dispatch::Refused},
        {"mnuHT_Matkhau", Dispatch::Ran, Dispatch::Ran},
        {"mnuBC_DsLop", Dispatch::Ran, Dispatch::Ran},
        {"mnuHS_Chitiet", Dispatch::Ran, Dispatch::Ran},
        {"mnuHS_DelSV", Dispatch::Refused, Dispatch::Refused},
        {"mnuHS_Tinhtrang", Dispatch::Ran, Dispatch::Refused},
        {"mnuDS_theSV", Dispatch::Ran, Dispatch::Refused},
        {"mnuBC_TKBLHP", Dispatch::Ran, Dispatch::Ran},
    };
    const auto verify = [&](bool staff) {
        for (const Case &c : cases)
            EXPECT_EQ(w->check(QLatin1String(c.key)), staff ? c.staff : c.teacher) << c.key << (staff ? " staff" : " teacher");
        // Over every key: enabled in the menus exactly when the dispatcher runs it.
        for (const frmMain::MenuCommand &c : frmMain::commands())
            EXPECT_EQ(w->bmCmdBar1->action(c.key)->isEnabled(), w->check(c.key) == Dispatch::Ran)
                << qPrintable(c.key) << (staff ? " staff" : " teacher");
    };
    verify(true);

    // A refused key says so and does nothing; an unknown spelling does nothing at all.
    messages.clear();
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuGV_ChuyenDV")), Dispatch::Refused);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Không được phân quyền sử dụng.")});
    EXPECT_FALSE(gChuyenGV);
    messages.clear();
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuht_lock")), Dispatch::Unknown);
    EXPECT_TRUE(messages.isEmpty());
    // The right is read again at dispatch: taken away meanwhile, it refuses.
    grant(QStringLiteral("admin"), {});
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuDS_Chuyenlop")), Dispatch::Refused);
    grant(QStringLiteral("admin"), {QStringLiteral("HT_RIGHT")});
    EXPECT_EQ(w->check(QStringLiteral("mnuHT_ConnectDB")), Dispatch::Ran);

    signInTeacher(QStringLiteral("an"), QStringLiteral("BMT001"));
    w->ApplyMenuState();
    verify(false);
}

TEST_P(MainWindow, TheRecordListGetsItsStudentsAsABoundQuery)
{
    registerFakeForm(QStringLiteral("frmFilter"), false);
    grant(QStringLiteral("admin"), {QStringLiteral("CC_LOCHS")});
    open();
    const auto students = [] {
        QStringList out;
        gConnection.forEach(gSQL, gSQLParams, [&out](const QSqlQuery &q) { out << q.value(QStringLiteral("MaSV")).toString(); });
        return out;
    };
    // The classes of a course year: the students whose status the lists show, by class name and order.
    click(1, QStringLiteral("C12"));
    gSQL.clear();
    ASSERT_EQ(w->ChonMenu(QStringLiteral("mnuCC_FilterHS")), Dispatch::Ran);
    EXPECT_EQ(students(), (QStringList{QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC01_002"), QStringLiteral("C12ABC01_003"),
                                       QStringLiteral("C12ABC02_001"), QStringLiteral("C12ABC02_002"), QStringLiteral("C12ABC02_004")}));
    // The chosen list, whatever holds its codes.
    w->AddChosenRow(w->GridDS, QStringLiteral("x"), QStringLiteral("C12ABC02_002"));
    w->AddChosenRow(w->GridDS, QStringLiteral("y"), QStringLiteral("C12ABC01_003"));
    gSQL.clear();
    ASSERT_EQ(w->ChonMenu(QStringLiteral("mnuDS_Hoso")), Dispatch::Ran);
    EXPECT_EQ(students(), (QStringList{QStringLiteral("C12ABC01_003"), QStringLiteral("C12ABC02_002")}));
}

// The transcript keys hand their students to the report: the class of the tree
// from the report menu, the chosen rows from the chosen list.
TEST_P(MainWindow, TranscriptKeysPrintTheClassOrTheChosenStudents)
{
    open();
    // The names on the previews opened, which are closed after.
    const auto printed = [] {
        QStringList names;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *prev = qobject_cast<frmPrev *>(top);
            if (!prev || !prev->ARV->report())
                continue;
            for (const report::Page &page : prev->ARV->report()->run())
                for (const char *name : {"NGUYỄN VĂN AN", "LÊ VĂN CƯỜNG"})
                    if (!report::findLabels(page, QString::fromUtf8(name)).isEmpty() && !names.contains(QString::fromUtf8(name)))
                        names << QString::fromUtf8(name);
            prev->deleteLater();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return names;
    };
    click(1, QStringLiteral("C12ABC01"));
    ASSERT_EQ(w->ChonMenu(QStringLiteral("mnuBC_BDSVTL")), Dispatch::Ran);
    EXPECT_TRUE(printed().contains(QStringLiteral("NGUYỄN VĂN AN")));
    w->AddChosenRow(w->GridDS, QStringLiteral("x"), QStringLiteral("C12ABC01_001"));
    ASSERT_EQ(w->ChonMenu(QStringLiteral("mnuDS_BDSVQT")), Dispatch::Ran);
    EXPECT_EQ(printed(), QStringList{QStringLiteral("NGUYỄN VĂN AN")});
}

// The exam lists of every exam room of the chosen course, and the blank receipt.
TEST_P(MainWindow, ExamRoomListsOfTheChosenCourseAndTheBlankReceipt)
{
    grant(QStringLiteral("admin"), {QStringLiteral("BC_DSTHI"), QStringLiteral("BC_DSTHIGD1"), QStringLiteral("BC_BLAI")});
    open();
    const auto previews = [] {
        QStringList titles;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *prev = qobject_cast<frmPrev *>(top); prev && prev->ARV->report()) {
                titles << prev->ARV->windowTitle();
                prev->deleteLater();
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return titles;
    };
    w->ChonTab(2);
    click(2, QStringLiteral("C121KTO010101"));
    messages.clear();
    ASSERT_EQ(w->ChonMenu(QStringLiteral("mnuBCDsThiL1Phong")), Dispatch::Ran);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Chưa chọn học phần.")}) << "a section is no course";

    click(2, QStringLiteral("C121KTO0101"));
    messages.clear();
    ASSERT_EQ(w->ChonMenu(QStringLiteral("mnuBCDsThiL1Phong")), Dispatch::Ran);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Không tồn tại phòng thi.")});
    EXPECT_TRUE(previews().isEmpty());

    // Two rooms of the course for attempt 1, one of another course, one of attempt 2.
    row("Phongthi1", {{"MaPT1", "1210101B"}, {"Phongthi", "B"}});
    row("Phongthi1", {{"MaPT1", "1210101A"}, {"Phongthi", "A"}});
    row("Phongthi1", {{"MaPT1", "1210202A"}, {"Phongthi", "A"}});
    row("Phongthi2", {{"MaPT2", "1210101C"}, {"Phongthi", "C"}});
    EXPECT_EQ(frmMain::TaoDSPhongthiHocphan(QStringLiteral("121"), QStringLiteral("0101"), 1),
              QStringLiteral("'','1210101A','1210101B'"));
    EXPECT_EQ(frmMain::TaoDSPhongthiHocphan(QStringLiteral("121"), QStringLiteral("0101"), 2), QStringLiteral("'','1210101C'"));
    EXPECT_EQ(frmMain::TaoDSPhongthiHocphan(QStringLiteral("121"), QStringLiteral("01%"), 1), QStringLiteral("''"))
        << "the course code is no pattern";
    messages.clear();
    ASSERT_EQ(w->ChonMenu(QStringLiteral("mnuBCDsThiL1Phong")), Dispatch::Ran);
    EXPECT_EQ(gMaNDBaocao, QStringLiteral("BC_DSTHI"));
    EXPECT_EQ(previews().size(), 2) << qPrintable(messages.join(QLatin1Char('|')));
    ASSERT_EQ(w->ChonMenu(QStringLiteral("mnuBCDsThiL2Phong")), Dispatch::Ran);
    EXPECT_EQ(previews().size(), 1);
    // Rooms without a grade formula ask for one; refused, nothing is printed.
    registerFakeForm(QStringLiteral("frmOptDSGDThi1"), true);
    dialogAnswer = false;
    messages.clear();
    ASSERT_EQ(w->ChonMenu(QStringLiteral("mnuBCDsThiGDL1Phong")), Dispatch::Ran);
    dialogAnswer = true;
    EXPECT_EQ(gMaNDBaocao, QStringLiteral("BC_DSTHIGD1"));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Chọn công thức điểm cho phòng thi A."),
                                     QStringLiteral("Chọn công thức điểm cho phòng thi B.")}));
    EXPECT_TRUE(previews().isEmpty());

    // The blank receipt needs no selection.
    messages.clear();
    ASSERT_EQ(w->ChonMenu(QStringLiteral("mnuBC_MauPT")), Dispatch::Ran);
    EXPECT_EQ(gMaNDBaocao, QStringLiteral("BC_BLAI"));
    EXPECT_EQ(previews(), QStringList{QStringLiteral("Phiếu thu")}) << qPrintable(messages.join(QLatin1Char('|')));
}

TEST_P(MainWindow, TreeDeletesCheckRightRefusalsAndQuestionThenLogOnce)
{
    open();
    const auto logs = [this](const char *action) {
        return count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = ?"), {QString::fromUtf8(action)});
    };
    // Without the right: refused, but the kept key already moved to the parent.
    gKeyLSH = QStringLiteral("C13XYZ01");
    w->cmdDel_Click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Không được phân quyền sử dụng.")});
    EXPECT_EQ(gKeyLSHLuu, QStringLiteral("C13XYZ"));
    grant(QStringLiteral("admin"), {QStringLiteral("TC_LSH_LO_DEL"), QStringLiteral("TC_LHP_DEL"), QStringLiteral("TC_DV_DEL")});
    messages.clear();
    gKeyLSH = QStringLiteral("C12ABC01");
    w->cmdDel_Click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Không thể xóa vì còn chứa sinh viên.")});
    messages.clear();
    gKeyLSH = QStringLiteral("C13XYZ01");
    answers = {false};
    w->cmdDel_Click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Bạn muốn xóa lớp Xây dựng 13 không?")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Lop WHERE MaL = 'C13XYZ01'")), 1);
    w->cmdDel_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Lop WHERE MaL = 'C13XYZ01'")), 0);
    EXPECT_EQ(logs("Xóa lớp"), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT Ghichu FROM Nhatky WHERE Congviec = 'Xóa lớp'")).toString(),
              QStringLiteral("Xây dựng 13 - C13XYZ01"));
    EXPECT_EQ(w->bmTreeLSH->FindKey(QStringLiteral("C13XYZ01")), 0) << "the tree was rebuilt";
    EXPECT_EQ(notices(), QStringList{QStringLiteral("Xóa xong")});

    // A cascade that fails half-way: the message, nothing deleted, no log, no notice.
    w->ChonTab(2);
    click(2, QStringLiteral("C121KTO010102"));
    testkit::seeded(conn(), QStringLiteral("ALTER TABLE t_ThongbaoLHP RENAME TO t_ThongbaoLHP_old"));
    messages.clear();
    w->cmdDelLHP_Click();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.at(1).startsWith(QStringLiteral("Không xóa được: ")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LopHP WHERE MaLHP = '121KTO010102'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RightsLopHP WHERE MaLHP = '121KTO010102'")), 1);
    EXPECT_EQ(logs("Xóa lớp HP"), 0);
    EXPECT_EQ(notices().size(), 1);

    // A unit with sub-units and teachers shows the sub-unit warning alone.
    messages.clear();
    gKeyDV = QStringLiteral("KTO");
    w->cmdDelDV_Click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Không thể xóa vì chứa đơn vị con.")});
    // Node tests come before the right; the root of the units may take a new unit.
    messages.clear();
    gKeyLSH = QStringLiteral("C12ABC01");
    w->cmdAdd_Click();
    gKeyLSH = QStringLiteral("C");
    w->cmdEdit_Click();
    gKeyLHP = QStringLiteral("121KTO0101");
    w->cmdEditLHP_Click();
    gKeyDV = QStringLiteral("0");
    w->cmdAddDV_Click();
    w->cmdEditDV_Click();
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Cần chọn mục chứa bộ phận cần thêm."), QStringLiteral("Phải chọn mục cần sửa."),
                                     QStringLiteral("Chưa chọn lớp học phần."), QStringLiteral("Không được phân quyền sử dụng."),
                                     QStringLiteral("Chưa chọn đơn vị.")}));
}

TEST_P(MainWindow, AStudentSavedIntoTheClassWhileTheQuestionIsOpenStopsTheDelete)
{
    open();
    grant(QStringLiteral("admin"), {QStringLiteral("TC_LSH_LO_DEL")});
    gKeyLSH = QStringLiteral("C13XYZ01");
    onMessage = [this](const QString &text) {
        if (text.startsWith(QStringLiteral("Bạn muốn xóa")))
            row("Sinhvien", {{"MaSV", "C13XYZ01_001"}, {"MaL", "C13XYZ01"}, {"TT", 1}, {"Ten", "Mới"}});
    };
    w->cmdDel_Click();
    onMessage = nullptr;
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Bạn muốn xóa lớp Xây dựng 13 không?"),
                                     QStringLiteral("Không thể xóa vì còn chứa sinh viên.")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Lop WHERE MaL = 'C13XYZ01'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = 'Xóa lớp'")), 0);
    EXPECT_TRUE(notices().isEmpty());
}

TEST_P(MainWindow, ListWindowMenusFillTheChosenListsAndDeleteTeachers)
{
    registerFakeForm(QStringLiteral("frmEmailSend"), true);
    grant(QStringLiteral("admin"), {QStringLiteral("QL_HS_GV_DEL")});
    open();
    w->ChonTab(2);
    click(2, QStringLiteral("C121KTO010101"));
    list(2)->Grid->setRow(1);
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuSV_DSChon")), Dispatch::Ran);
    ASSERT_EQ(w->GridDSLHP->Rows(), 1);
    EXPECT_EQ(w->GridDSLHP->CellText(1, 1), QStringLiteral("Nguyễn Văn An (Toán 1)"));
    EXPECT_EQ(w->GridDSLHP->CellData(1, 1), QStringLiteral("C12ABC01_001121KTO010101"));

    w->ChonTab(3);
    click(3, QStringLiteral("KTO"));
    bmSheet *teachers = list(3)->Grid;
    ASSERT_EQ(teachers->Rows(), 2);
    teachers->selectAll();
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuGV_DSChonAll")), Dispatch::Ran);
    EXPECT_EQ(w->DSGVChon(), QStringLiteral("'','KTO001','KTO002'"));
    EXPECT_EQ(w->GridDSGV->CellText(1, 1), QStringLiteral("Trần Bình (Khoa Kinh tế)"));
    // The chosen teachers' addresses: a value with a line break is left out.
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuCC_Email")), Dispatch::Ran);
    EXPECT_EQ(openedForms().last(), QStringLiteral("frmEmailSend"));
    EXPECT_EQ(gThamso, QString());

    // A teacher who teaches a section stays; one without data goes, with the grid row.
    messages.clear();
    teachers->setRow(1);
    w->ChonMenu(QStringLiteral("mnuGV_Del"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Không thể xóa vì tồn tại dữ liệu liên quan.")});
    teachers->setRow(2);
    w->ChonMenu(QStringLiteral("mnuGV_Del"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaGV = 'KTO002'")), 0);
    EXPECT_EQ(teachers->Rows(), 1);
    EXPECT_EQ(teachers->Row(), 1);

    messages.clear();
    w->GridDSGV->setRow(0);
    w->ChonMenu(QStringLiteral("mnuDSGV_XoaPT"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Chưa chọn phần tử.")});
    w->GridDSGV->setRow(2);
    w->ChonMenu(QStringLiteral("mnuDSGV_XoaPT"));
    EXPECT_EQ(w->DSGVChon(), QStringLiteral("'','KTO001'"));
}

// The program's own student list: the class tree fills it and the student
// menu acts on its current row (the windows it opens stand in).
TEST_P(MainWindow, TheClassTreeFillsTheStudentListWhoseMenuActsOnTheCurrentRow)
{
    forms::registerForm(QStringLiteral("frmDS"), {}, [](const forms::Args &) { return new frmDS; });
    registerFakeForm(QStringLiteral("frmHoso"), false);
    for (const char *dialog : {"frmThongtinSV", "frmTinhtrang"})
        registerFakeForm(QLatin1String(dialog), true);
    int stt = 0;
    for (const auto &[fld, caption] : {std::pair{"MaSV", "Mã SV"}, {"Holot", "Họ lót"}, {"Ten", "Tên"}})
        row("TabCfg", {{"FldName", fld}, {"TblName", "SinhVien"}, {"Tengoi", caption}, {"TenCot", caption}, {"Width", 80},
                       {"Show", 1}, {"Align", 0}, {"STT", ++stt}});
    grant(QStringLiteral("admin"), {QStringLiteral("QL_HS_SV_ADD"), QStringLiteral("QL_HS_SV_DEL")});
    open();
    auto *ds = qobject_cast<frmDS *>(w->listWindow(1));
    ASSERT_TRUE(ds);
    click(1, QStringLiteral("C12ABC01"));
    ASSERT_EQ(ds->Grid->Rows(), 3);
    for (const char *key : {"mnuHS_Chitiet", "mnuHS_SaveSV", "mnuHS_NewSV", "mnuHS_DelSV", "mnuHS_DSXL", "mnuHS_DSXLAll",
                            "mnuHS_Thongtin", "mnuHS_Tinhtrang"})
        EXPECT_EQ(w->check(QLatin1String(key)), Dispatch::Ran) << key;

    // No current row: each says so.
    ds->Grid->setRow(0);
    messages.clear();
    w->ChonMenu(QStringLiteral("mnuHS_DSXL"));
    w->ChonMenu(QStringLiteral("mnuHS_Thongtin"));
    EXPECT_EQ(messages, QStringList(2, QStringLiteral("Chưa chọn sinh viên.")));

    ds->Grid->setRow(ds->rowOf(QStringLiteral("C12ABC01_002")));
    w->ChonMenu(QStringLiteral("mnuHS_DSXL"));
    w->ChonMenu(QStringLiteral("mnuHS_DSXL"));
    ASSERT_EQ(w->GridDS->Rows(), 2) << "the same student twice";
    EXPECT_EQ(w->GridDS->CellText(2, 1), QStringLiteral("H'Hen Niê (Kế toán 12A)"));
    EXPECT_EQ(w->GridDS->CellData(2, 1), QStringLiteral("C12ABC01_002"));
    EXPECT_EQ(w->GridDS->Row(), 2);

    w->ChonMenu(QStringLiteral("mnuHS_Thongtin"));
    EXPECT_EQ(openedForms().last(), QStringLiteral("frmThongtinSV"));
    EXPECT_EQ(lastFormArgs().value(QStringLiteral("MaSV")), QStringLiteral("C12ABC01_002"));
    w->ChonMenu(QStringLiteral("mnuHS_Chitiet"));
    EXPECT_EQ(openedForms().last(), QStringLiteral("frmHoso"));
    EXPECT_EQ(lastFormArgs().value(QStringLiteral("MaSV")), QStringLiteral("C12ABC01_002"));
    EXPECT_EQ(w->MDITab->activeSubWindow()->widget()->windowTitle(), QStringLiteral("H'Hen Niê"));

    // The highlighted rows replace the chosen students.
    ds->Grid->clearSelection();
    for (const char *code : {"C12ABC01_001", "C12ABC01_003"})
        ds->Grid->selectionModel()->select(ds->Grid->model()->index(ds->rowOf(QLatin1String(code)) - 1, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->ChonMenu(QStringLiteral("mnuHS_DSXLAll"));
    EXPECT_EQ(w->DSSVChon().toStdString(), "'','C12ABC01_001','C12ABC01_003'");

    // A new student of the class, saved from the menu, then deleted with the last row.
    messages.clear();
    click(1, QStringLiteral("C12"));
    w->ChonMenu(QStringLiteral("mnuHS_NewSV"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Phải chọn lớp.")});
    click(1, QStringLiteral("C12ABC01"));
    w->ChonMenu(QStringLiteral("mnuHS_NewSV"));
    ASSERT_EQ(ds->Grid->Rows(), 4);
    const QString code = ds->Grid->CellText(4, ds->ttMaSV);
    EXPECT_EQ(code, QStringLiteral("C12ABC01_005"));
    ds->Grid->SetCell(4, ds->ttHolot, QStringLiteral("Trần Thu"));
    ds->Grid->SetCell(4, ds->ttTen, QStringLiteral("Hà"));
    ds->Grid->setRow(4);
    w->ChonMenu(QStringLiteral("mnuHS_SaveSV"));
    EXPECT_EQ(value(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = ?"), {code}).toString(), QStringLiteral("Hà"));
    EXPECT_TRUE(notices().contains(QStringLiteral("Lưu xong")));
    answers = {false, true};
    w->ChonMenu(QStringLiteral("mnuHS_DelSV"));
    EXPECT_EQ(ds->Grid->Rows(), 4) << "No deletes nothing";
    w->ChonMenu(QStringLiteral("mnuHS_DelSV"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaSV = ?"), {code}), 0);
    EXPECT_EQ(ds->Grid->Rows(), 3);
    EXPECT_EQ(ds->Grid->Row(), 3) << "the row above the deleted last row";
    EXPECT_EQ(notices().last(), QStringLiteral("Xóa xong"));

    // The status dialog reloads the list when it was confirmed.
    w->ChonMenu(QStringLiteral("mnuHS_Tinhtrang"));
    EXPECT_EQ(lastFormArgs().value(QStringLiteral("MaSV")), ds->Grid->CellText(3, ds->ttMaSV));
}

// The student menu of a master's class: the record opens as the master's
// form, the row commands act on the class; an undergraduate class's record
// opens as the undergraduate form.
TEST_P(MainWindow, TheStudentMenuOpensTheRecordFormOfTheClassLevel)
{
    forms::registerForm(QStringLiteral("frmDS"), {}, [](const forms::Args &) { return new frmDS; });
    // The real record forms, as the program registers them (another test fakes one).
    forms::registerForm(QStringLiteral("frmHoso"), {}, [](const forms::Args &) { return new frmHoso; });
    forms::registerForm(QStringLiteral("frmHosoThS"), {}, [](const forms::Args &) { return new frmHosoThS; });
    // Master's classes show the column set of their own.
    int stt = 0;
    for (const auto &[fld, caption] : {std::pair{"MaSV", "Mã SV"}, {"Holot", "Họ lót"}, {"Ten", "Tên"}}) {
        ++stt;
        for (const char *set : {"TabCfg", "TabCfgHV"})
            row(set, {{"FldName", fld}, {"TblName", "SinhVien"}, {"Tengoi", caption}, {"TenCot", caption}, {"Width", 80},
                      {"Show", 1}, {"Align", 0}, {"STT", stt}});
    }
    grant(QStringLiteral("admin"), {QStringLiteral("QL_HS_SV_ADD"), QStringLiteral("QL_HS_SV_EDT"), QStringLiteral("QL_HS_SV_DEL")});
    open();
    auto *ds = qobject_cast<frmDS *>(w->listWindow(1));
    ASSERT_TRUE(ds);
    const auto activeRecord = [this] { return w->MDITab->activeSubWindow()->widget(); };

    click(1, QStringLiteral("T15QTK01"));
    ASSERT_EQ(ds->Grid->Rows(), 1);
    ds->Grid->setRow(1);
    w->ChonMenu(QStringLiteral("mnuHS_Chitiet"));
    auto *master = qobject_cast<frmHosoThS *>(activeRecord());
    ASSERT_TRUE(master);
    EXPECT_EQ(master->MaSV, QStringLiteral("T15QTK01_001"));
    EXPECT_EQ(master->windowTitle(), QStringLiteral("Hoàng Minh Tú"));
    EXPECT_EQ(master->lblThutu->text(), QStringLiteral("1/1"));

    w->ChonMenu(QStringLiteral("mnuHS_DSXL"));
    ASSERT_EQ(w->GridDS->Rows(), 1);
    EXPECT_EQ(w->GridDS->CellText(1, 1), QStringLiteral("Hoàng Minh Tú (Cao học QT 15)"));
    ds->Grid->selectionModel()->select(ds->Grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->ChonMenu(QStringLiteral("mnuHS_DSXLAll"));
    EXPECT_EQ(w->DSSVChon().toStdString(), "'','T15QTK01_001'");

    // A new master's student: added, saved and deleted from the menu.
    w->ChonMenu(QStringLiteral("mnuHS_NewSV"));
    ASSERT_EQ(ds->Grid->Rows(), 2);
    const QString code = ds->Grid->CellText(2, ds->ttMaSV);
    EXPECT_EQ(code, QStringLiteral("T15QTK01_002"));
    ds->Grid->SetCell(2, ds->ttHolot, QStringLiteral("Đinh Thu"));
    ds->Grid->SetCell(2, ds->ttTen, QStringLiteral("Trang"));
    ds->Grid->setRow(2);
    w->ChonMenu(QStringLiteral("mnuHS_SaveSV"));
    EXPECT_EQ(value(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = ?"), {code}).toString(), QStringLiteral("Trang"));
    w->ChonMenu(QStringLiteral("mnuHS_Chitiet"));
    ASSERT_TRUE(qobject_cast<frmHosoThS *>(activeRecord()));
    EXPECT_EQ(activeRecord()->windowTitle(), QStringLiteral("Đinh Thu Trang"));
    answers = {true};
    w->ChonMenu(QStringLiteral("mnuHS_DelSV"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaSV = ?"), {code}), 0);
    EXPECT_EQ(ds->Grid->Rows(), 1);

    // The undergraduate class.
    click(1, QStringLiteral("C12ABC01"));
    ds->Grid->setRow(ds->rowOf(QStringLiteral("C12ABC01_002")));
    w->ChonMenu(QStringLiteral("mnuHS_Chitiet"));
    auto *undergraduate = qobject_cast<frmHoso *>(activeRecord());
    ASSERT_TRUE(undergraduate);
    EXPECT_EQ(undergraduate->MaSV, QStringLiteral("C12ABC01_002"));
    EXPECT_EQ(undergraduate->windowTitle(), QStringLiteral("H'Hen Niê"));
}

TEST_P(MainWindow, SearchFillsTheChosenListWhoseRowsOpenTheirRecords)
{
    open();
    w->txtInfo->setText(QStringLiteral("H'Hen Niê"));
    w->cmdFind_Click();
    ASSERT_EQ(w->GridDS->Rows(), 1);
    EXPECT_EQ(w->GridDS->CellData(1, 1), QStringLiteral("C12ABC01_002"));
    EXPECT_EQ(notices(), QStringList{QStringLiteral("Tìm xong")});
    w->OpenChosenRow(1, 1);
    EXPECT_EQ(gKeyLSH, QStringLiteral("C12ABC01"));
    EXPECT_EQ(list(1)->Grid->CellText(list(1)->Grid->Row(), 2), QStringLiteral("C12ABC01_002"));
    EXPECT_EQ(gMaSVChon, QStringLiteral("C12ABC01_002"));
    // A single word keeps the list and says nothing was found.
    w->txtInfo->setText(QStringLiteral("An"));
    w->cmdFind_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("Không tìm thấy dữ liệu."));
    EXPECT_EQ(w->GridDS->Rows(), 1);
    // A list of two classes: one warning, not one per row.
    w->AddChosenRow(w->GridDS, QStringLiteral("Lê Văn Cường"), QStringLiteral("C12ABC02_001"));
    w->AddChosenRow(w->GridDS, QStringLiteral("Đỗ Thị Hoa"), QStringLiteral("C12ABC02_002"));
    messages.clear();
    EXPECT_FALSE(w->KiemtraDSChon(8));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Danh sách chọn phải cùng lớp.")});
    EXPECT_TRUE(w->KiemtraDSChon(3));
    EXPECT_EQ(w->DSLopChon(), QStringLiteral("'','C12ABC01','C12ABC02'"));
    // The card list of this program's working list.
    w->TaoDanhsachTimkiem();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Danhsach")), 3);
    // A flag column keeps the flagged students only, in the list's order.
    w->AddChosenRow(w->GridDS, QStringLiteral("Nguyễn Văn An"), QStringLiteral("C12ABC01_001"));
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1 WHERE MaSV IN ('C12ABC02_002', 'C12ABC01_001')"));
    EXPECT_EQ(w->DSSVChon(QStringLiteral("Totnghiep")), QStringLiteral("'','C12ABC02_002','C12ABC01_001'"));
}

TEST_P(MainWindow, MovesWaitForASuitableNodeThenRunOnce)
{
    grant(QStringLiteral("admin"), {QStringLiteral("QL_HS_SV_MOVE")});
    open();
    w->AddChosenRow(w->GridDS, QStringLiteral("Nguyễn Văn An"), QStringLiteral("C12ABC01_001"));
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuDS_Chuyenlop")), Dispatch::Ran);
    EXPECT_TRUE(gChuyenSV);
    EXPECT_EQ(gDSSV, QStringLiteral("'','C12ABC01_001'"));
    messages.clear();
    click(1, QStringLiteral("C12"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Cần chọn lớp.")});
    EXPECT_TRUE(gChuyenSV) << "the move waits for a class";
    click(1, QStringLiteral("C12ABC02"));
    EXPECT_FALSE(gChuyenSV);
    EXPECT_EQ(w->GridDS->Rows(), 0);
    EXPECT_EQ(gMaSVChon, QStringLiteral("C12ABC02_003"));
    EXPECT_EQ(notices(), QStringList{QStringLiteral("Chuyển xong")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaSV = 'C12ABC02_003'")), 1);

    // A room move ends on any click of the group tree.
    w->ChonTab(4);
    gChuyenPH = true;
    gMaPHChon = QStringLiteral("P101");
    messages.clear();
    click(4, QStringLiteral("0"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Cần chọn nhóm phòng.")});
    EXPECT_FALSE(gChuyenPH);
    EXPECT_EQ(value(QStringLiteral("SELECT MaNP FROM Phonghoc WHERE MaPH = 'P101'")).toString(), QStringLiteral("NP2"));
}

// Two workstations: A's lists still show what B has moved since. A's move
// compares each row with what A's list showed: it is refused, naming the
// row as the list showed it (a student by name and number, never by the code
// another student holds now), nothing moves, the tree goes back to the node
// A's list shows, and the refusal's reload loads that list again (No keeps it).
TEST_P(MainWindow, AStaleListMovesNobodyAndOffersItsReload)
{
    forms::registerForm(QStringLiteral("frmDS"), {}, [](const forms::Args &) { return new frmDS; });
    forms::registerForm(QStringLiteral("frmDSGV"), {}, [](const forms::Args &) { return new frmDSGV; });
    forms::registerForm(QStringLiteral("frmDSPH"), {}, [](const forms::Args &) { return new frmDSPH; });
    testkit::seeded(conn(), QStringLiteral("DELETE FROM TabCfg"));
    testkit::seeded(conn(), QStringLiteral("DELETE FROM TabCfgGV"));
    int stt = 0;
    for (const auto &[fld, caption] : {std::pair{"Holot", "Họ lót"}, {"Ten", "Tên"}, {"Maso", "Mã số"}}) {
        ++stt;
        row("TabCfg", {{"FldName", fld}, {"TblName", "SinhVien"}, {"Tengoi", caption}, {"TenCot", caption}, {"Width", 80},
                       {"Show", 1}, {"Align", 0}, {"STT", stt}});
        row("TabCfgGV", {{"ID", stt}, {"FldName", fld}, {"TblName", "Giaovien"}, {"Tengoi", caption}, {"TenCot", caption},
                         {"Width", 80}, {"Show", 1}, {"Align", 0}, {"STT", stt}});
    }
    grant(QStringLiteral("admin"), {QStringLiteral("QL_HS_SV_MOVE"), QStringLiteral("QL_HS_GV_MOVE"), QStringLiteral("DL_PH_MOVE")});
    open();
    auto *ds = qobject_cast<frmDS *>(w->listWindow(1));
    ASSERT_TRUE(ds);
    const auto refusal = [this] { return messages.isEmpty() ? QString() : messages.last(); };

    // A's class list shows An as C12ABC01_001. B moves him away and Cường in:
    // Cường takes the code An's row still shows.
    click(1, QStringLiteral("C12ABC01"));
    ds->Grid->setRow(ds->rowOf(QStringLiteral("C12ABC01_001")));
    answers = {true};
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuHS_Chuyenlop")), Dispatch::Ran);
    ASSERT_TRUE(gChuyenSV);
    modMain::ChuyenLop(listedNow(modMain::Move::Student, {QStringLiteral("C12ABC01_001")}), nodeNow(modMain::Node::Lop, QStringLiteral("C13XYZ01")));
    modMain::ChuyenLop(listedNow(modMain::Move::Student, {QStringLiteral("C12ABC02_001")}), nodeNow(modMain::Node::Lop, QStringLiteral("C12ABC01")));
    const int logs = count(QStringLiteral("SELECT count(*) FROM Nhatky"));
    // Yes to the move, No to the reload: the list stays as it was.
    messages.clear();
    answers = {true, false};
    click(1, QStringLiteral("C12ABC02"));
    EXPECT_FALSE(gChuyenSV);
    EXPECT_TRUE(refusal().contains(QStringLiteral("Nguyễn Văn An (ABC01001)"))) << refusal().toStdString();
    EXPECT_TRUE(refusal().contains(QStringLiteral("ở máy khác hoặc cửa sổ khác"))) << refusal().toStdString();
    EXPECT_FALSE(refusal().contains(QStringLiteral("C12ABC01_001"))) << refusal().toStdString();
    EXPECT_FALSE(notices().contains(QStringLiteral("Chuyển xong")));
    EXPECT_EQ(value(QStringLiteral("SELECT MaL FROM Sinhvien WHERE Ten = 'Cường'")).toString(), QStringLiteral("C12ABC01"));
    EXPECT_EQ(value(QStringLiteral("SELECT MaL FROM Sinhvien WHERE Ten = 'An'")).toString(), QStringLiteral("C13XYZ01"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), logs);
    EXPECT_EQ(gKeyLSH, QStringLiteral("C12ABC01"));
    EXPECT_EQ(w->bmTreeLSH->NodeKey(w->bmTreeLSH->SelectedNode()).trimmed(), QStringLiteral("C12ABC01"));
    const int row = ds->rowOf(QStringLiteral("C12ABC01_001"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(ds->Grid->CellText(row, ds->ttTen), QStringLiteral("An")) << "No keeps the list as it was";
    // Again, with Yes to the reload: the list shows who holds the code now.
    ds->Grid->setRow(row);
    answers = {true, true, true};
    w->ChonMenu(QStringLiteral("mnuHS_Chuyenlop"));
    click(1, QStringLiteral("C12ABC02"));
    EXPECT_EQ(gKeyLSH, QStringLiteral("C12ABC01"));
    EXPECT_EQ(ds->Grid->CellText(ds->rowOf(QStringLiteral("C12ABC01_001")), ds->ttTen), QStringLiteral("Cường"));
    EXPECT_EQ(value(QStringLiteral("SELECT MaL FROM Sinhvien WHERE Ten = 'Cường'")).toString(), QStringLiteral("C12ABC01"));

    // A chosen list: Niê chosen, then renamed elsewhere. The refused row leaves the chosen list with the reload.
    ds->Grid->setRow(ds->rowOf(QStringLiteral("C12ABC01_002")));
    w->ChonMenu(QStringLiteral("mnuHS_DSXL"));
    ASSERT_EQ(w->GridDS->Rows(), 1);
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Ten = 'Nie' WHERE MaSV = 'C12ABC01_002'"));
    answers = {true, true, true};
    EXPECT_EQ(w->ChonMenu(QStringLiteral("mnuDS_Chuyenlop")), Dispatch::Ran);
    messages.clear();
    click(1, QStringLiteral("C12ABC02"));
    EXPECT_TRUE(refusal().contains(QStringLiteral("H'Hen Niê (ABC01002)"))) << refusal().toStdString();
    EXPECT_EQ(w->GridDS->Rows(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT MaL FROM Sinhvien WHERE Ten = 'Nie'")).toString(), QStringLiteral("C12ABC01"));

    // A's teacher list shows Bình in KTO; B moves him to BMT; A's move to KXD is refused.
    w->ChonTab(3);
    click(3, QStringLiteral("KTO"));
    QWidget *gv = w->listWindow(3);
    bmSheet *teachers = mainlists::grid(gv);
    for (int r = 1; r <= teachers->Rows(); ++r)
        if (teachers->CellText(r, 2) == QLatin1String("KTO001"))
            teachers->setRow(r);
    answers = {true};
    w->ChonMenu(QStringLiteral("mnuGV_ChuyenDV"));
    ASSERT_TRUE(gChuyenGV);
    modMain::ChuyenDonvi(listedNow(modMain::Move::Teacher, {QStringLiteral("KTO001")}), nodeNow(modMain::Node::Donvi, QStringLiteral("BMT")));
    messages.clear();
    answers = {true, true};
    click(3, QStringLiteral("KXD"));
    EXPECT_TRUE(refusal().contains(QStringLiteral("Trần Bình"))) << refusal().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT MaDV FROM Giaovien WHERE MaGV = 'KTO001'")).toString(), QStringLiteral("BMT"));
    EXPECT_EQ(gKeyDV, QStringLiteral("KTO"));

    // A's room list shows Phòng 101 in NP2; B moves it to NP1; A's move to NP3 is refused.
    w->ChonTab(4);
    click(4, QStringLiteral("NP2"));
    auto *ph = qobject_cast<frmDSPH *>(w->listWindow(4));
    ASSERT_TRUE(ph);
    for (int r = 1; r <= ph->Grid->Rows(); ++r)
        if (ph->Grid->CellText(r, frmDSPH::colMaPH) == QLatin1String("P101"))
            ph->Grid->setRow(r);
    answers = {true};
    ph->cmdMove_Click();
    ASSERT_TRUE(gChuyenPH);
    modMain::ChuyenNhomphong(listedNow(modMain::Move::Room, {QStringLiteral("P101")}).value(0), nodeNow(modMain::Node::Nhomphong, QStringLiteral("NP1")));
    messages.clear();
    answers = {true};
    click(4, QStringLiteral("NP3"));
    EXPECT_TRUE(refusal().contains(QStringLiteral("Phòng 101"))) << refusal().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT MaNP FROM Phonghoc WHERE MaPH = 'P101'")).toString(), QStringLiteral("NP1"));
    EXPECT_EQ(gKeyNP, QStringLiteral("NP2"));
    EXPECT_EQ(ph->Grid->Rows(), 1) << "the reload lists what NP2 holds now";
}

TEST_P(MainWindow, ReLoginKeepsTheListWindowsAndResetsTheRest)
{
    registerFakeForm(QStringLiteral("frmXetHocvu"), false);
    open();
    w->OpenChild(QStringLiteral("frmXetHocvu"), QStringLiteral("Xét học vụ"));
    w->AddChosenRow(w->GridDS, QStringLiteral("x"), QStringLiteral("C12ABC01_001"));
    w->AddChosenRow(w->GridDSGV, QStringLiteral("y"), QStringLiteral("KTO001"));
    w->ChonTab(3);
    click(3, QStringLiteral("KTO"));
    ASSERT_EQ(w->MDITab->subWindowList().size(), 5);
    // Two windows, each taking the other with it when it closes (as a notice
    // takes its fading copy): whichever closes first, the other is gone.
    struct Pair : QWidget {
        QPointer<QWidget> other;
        void closeEvent(QCloseEvent *) override { delete other.data(); }
    };
    auto *first = new Pair, *second = new Pair;
    first->setObjectName(QStringLiteral("frmFirst"));
    second->setObjectName(QStringLiteral("frmSecond"));
    first->other = second;
    second->other = first;
    first->setAttribute(Qt::WA_DeleteOnClose);
    second->setAttribute(Qt::WA_DeleteOnClose);
    first->show();
    second->show();
    const QPointer<QWidget> firstAlive(first), secondAlive(second);
    signInTeacher(QStringLiteral("an"), QStringLiteral("BMT001"));
    EXPECT_TRUE(account::notifyChanged().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(firstAlive || secondAlive);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->MDITab->subWindowList().size(), 4);
    for (int tab = 1; tab <= 4; ++tab) {
        ASSERT_TRUE(list(tab));
        EXPECT_TRUE(list(tab)->calls.contains(QStringLiteral("SetRight"))) << tab;
    }
    EXPECT_EQ(gKeyDVLuu, QStringLiteral("KTO"));
    EXPECT_EQ(w->bmTreeDV->NodeCount(), 0);
    EXPECT_EQ(w->currentTab(), 1);
    EXPECT_EQ(w->windowTitle(), frmMain::ReLoginCaption());
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("(user: an)")));
    EXPECT_EQ(w->GridDS->Rows(), 0);
    EXPECT_EQ(w->GridDSGV->Rows(), 0);
    EXPECT_FALSE(w->bmCmdBar1->action(QStringLiteral("mnuHT_Lock"))->isEnabled());
}

TEST_P(MainWindow, TheWatchdogWarnsOnceAndReconnectsWhenTheServerIsBack)
{
    if (!isPostgres())
        GTEST_SKIP() << "the embedded database has no server to lose";
    const QString server = settings().server;
    const int colon = int(server.lastIndexOf(QLatin1Char(':')));
    TcpProxy proxy(server.left(colon), quint16(server.mid(colon + 1).toUInt()));
    const quint16 port = proxy.start();
    ASSERT_NE(port, 0);
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("ServerName"), QStringLiteral("127.0.0.1:%1").arg(port));
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("UserName"), settings().user);
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("Password"),
                          modHethong::ScrambleText(settings().password.isEmpty() ? QStringLiteral("@") : settings().password));
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("DatabaseName"), settings().database);
    ASSERT_EQ(modGlobal::OpenConnection(), QString());
    open();

    // The server restarts between two ticks: nobody sees anything.
    proxy.stop();
    proxy.start();
    messages.clear();
    w->Timer2_Timer();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dantoc")), 1);

    // The server is gone: one critical message; it is back when the message is closed.
    proxy.stop();
    onMessage = [&proxy](const QString &) { proxy.start(); };
    messages.clear();
    w->Timer2_Timer();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).startsWith(QStringLiteral("Không thể kết nối đến máy chủ SQL Server\r\n")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dantoc")), 1);
    EXPECT_TRUE(w->Timer2->isActive()) << "the watchdog goes on";
    onMessage = nullptr;
    ASSERT_EQ(conn().open(settings()), QString());
}

TEST_P(MainWindow, ClosingWritesOneSignOutEntry)
{
    registerFakeForm(QStringLiteral("frmXetHocvu"), false);
    open();
    w->OpenChild(QStringLiteral("frmXetHocvu"), QStringLiteral("Xét học vụ"));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->close();
    w->close();
    // The unload closed the shared connection.
    ASSERT_EQ(conn().open(settings()), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = ?"), {QStringLiteral("Đăng xuất")}), 1);
}

// The size the user leaves the window at is the size it opens at next time;
// left maximised, it opens maximised and comes back to that size.
TEST_P(MainWindow, TheWindowOpensAtTheSizeTheUserLeftItAt)
{
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised);
        open();
        w->show();
        w->resize(700, 500);
        if (maximised)
            w->showMaximized();
        QCoreApplication::processEvents();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->close();
        delete w;
        ASSERT_EQ(conn().open(settings()), QString());
        w = new frmMain;
        EXPECT_EQ(w->geometry().size(), QSize(700, 500));
        EXPECT_EQ(w->isMaximized(), maximised);
        delete w;
    }
}

// A window with edits: asked before the program ends, it sees whether the
// connection is still open and saves or refuses.
class EditsWindow : public QWidget, public modHethong::HoldsEdits {
public:
    static inline bool refuse = false;
    static inline QStringList asked;
    bool AskToSave() override
    {
        asked << (gConnection.isOpen() ? QStringLiteral("open") : QStringLiteral("closed"));
        return !refuse;
    }
};

TEST_P(MainWindow, ClosingAsksEveryWindowInsideBeforeTheConnectionCloses)
{
    forms::registerForm(QStringLiteral("frmEdits"), {}, [](const forms::Args &) -> QWidget * { return new EditsWindow; });
    EditsWindow::asked.clear();
    EditsWindow::refuse = true;
    open();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->OpenChild(QStringLiteral("frmEdits"), QStringLiteral("Hồ sơ"));
    const qsizetype windows = w->MDITab->subWindowList().size();
    w->close();
    EXPECT_EQ(EditsWindow::asked, QStringList{QStringLiteral("open")});
    EXPECT_TRUE(w->isVisible()) << "a window whose save failed stops the exit";
    EXPECT_EQ(w->MDITab->subWindowList().size(), windows) << "and every window stays";
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = ?"), {QStringLiteral("Đăng xuất")}), 0);

    EditsWindow::refuse = false;
    w->close();
    EXPECT_EQ(EditsWindow::asked, (QStringList{QStringLiteral("open"), QStringLiteral("open")}));
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(conn().open(settings()), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = ?"), {QStringLiteral("Đăng xuất")}), 1);
}

CAD_DB_TEST(MainWindow);

} // namespace
