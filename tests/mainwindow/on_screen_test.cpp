// The program on an X display as a new user meets it: the sign-in window
// typed into through the keyboard, then mouse clicks on a class and on a
// section in their trees, each answered by the list in front of the work
// area holding that class's or that section's students. Keys and clicks go
// through xdotool to the X server, so they take the road a user's do.
// ctest runs these as mainwindow_x on a virtual X server (on_x.sh); without
// an X display they are skipped.
#include "FakeLists.h"
#include "testkit/Guard.h"

#include "mainwindow/MainLists.h"
#include "mainwindow/frmMain.h"
#include "results/frmNhapdiem.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/MessageBox.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"
#include "startup/StartupRoad.h"
#include "testkit/ServicesDb.h"
#include "testkit/Tools.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QToolButton>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <functional>
#include <thread>

namespace on_screen_test {

const QString kPassword = QStringLiteral("Mat khau 1");
const QString kClass = QStringLiteral("C20CNT01"), kSection = QStringLiteral("201CNT110101");

// One xdotool command; false when it failed or did not end within 20 seconds
// (a search for a window that never shows waits forever).
bool xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Lets events run until the condition holds or the time (ten seconds) passes.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

class OnScreen : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display: ctest runs these as mainwindow_x on a virtual one";
        ServicesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // A box nobody answers would wait forever: each is recorded and answered harmlessly.
        controls::setMessageHandler([this](const controls::MessageRequest &r) {
            messages << r.text;
            return (r.flags & 7) == controls::MsgYesNoButtons ? int(controls::AnsNo) : int(controls::AnsOK);
        });
        row("Users", {{"MaUser", "daotao"}, {"Name", "Phòng đào tạo"}, {"Quantri", 1}, {"pass", modHethong::HashPassword(kPassword)}});
        row("Khoahoc", {{"MaKH", "C20"}, {"Khoahoc", "Khóa 20"}});
        row("Nganhhoc", {{"MaNG", "CCNT"}, {"Tennganh", "Công nghệ thông tin"}, {"HeDT", "C"}});
        row("KhoaNganh", {{"MaKH", "C20"}, {"MaNG", "CCNT"}});
        row("Lop", {{"MaL", kClass}, {"Tenlop", "Công nghệ thông tin 20A"}, {"TT", 1}, {"MaNG", "CCNT"}});
        row("RightsLop", {{"MaUser", "daotao"}, {"MaL", kClass}, {"Ok", 1}});
        const char *const names[][2] = {{"Nguyễn Văn", "An"}, {"Trần Thị", "Bình"}, {"Lê Minh", "Cường"}};
        for (int i = 0; i < 3; ++i)
            row("Sinhvien", {{"MaSV", kClass + QStringLiteral("_00%1").arg(i + 1)}, {"MaL", kClass}, {"TT", i + 1},
                             {"Holot", QString::fromUtf8(names[i][0])}, {"Ten", QString::fromUtf8(names[i][1])}, {"Tinhtrang", 0}});
        row("Donvi", {{"MaDV", "CNT"}, {"Donvi", "Khoa Công nghệ thông tin"}, {"MaDVcha", "0"}});
        row("Hocphan", {{"MaHP", "1101"}, {"Hocphan", "Cơ sở dữ liệu"}});
        row("LopHP", {{"MaLHP", kSection}, {"Tenlop", "Cơ sở dữ liệu.1"}, {"MaHK", "201"}, {"MaHP", "1101"}, {"MaDV", "CNT"},
                      {"LockND", 0}});
        row("RightsLopHP", {{"MaUser", "daotao"}, {"MaLHP", kSection}, {"Ok", 1}});
        for (const char *sv : {"C20CNT01_001", "C20CNT01_003"})
            row("SinhvienLopHP", {{"MaSV", sv}, {"MaLHP", kSection}});
        // A new workstation: nobody signed in here before.
        testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("CurrentUser"), QString());
        gKeyLSHLuu = QStringLiteral("C");
        gKeyLHPLuu.clear();
        gBacDTLHPLuu = QStringLiteral("C");
    }
    void TearDown() override
    {
        delete m_main;
        controls::setMessageHandler({});
        ServicesDb::TearDown();
    }

    // The sign-in window as the program shows it, typed into from another
    // thread while it waits (one that never closes is closed after a while),
    // then the main window, shown and active.
    void openMain()
    {
        std::thread typist([] {
            xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Đăng nhập$"), QStringLiteral("windowfocus"), QStringLiteral("--sync")});
            // No box chosen first: the cursor is in the name box of a new workstation.
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("daotao")});
            xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), kPassword});
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget *m = QApplication::activeModalWidget())
                m->close();
        });
        guard.start(30000);
        const bool signedIn = startup::SignIn();
        typist.join();
        ASSERT_TRUE(signedIn) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(gMaUser, "daotao");

        m_main = qobject_cast<frmMain *>(forms::create(QStringLiteral("frmMain")));
        ASSERT_TRUE(m_main);
        if (qobject_cast<FakeList *>(m_main->listWindow(1)))
            GTEST_SKIP() << "another test registered stand-in lists: run this one alone (ctest mainwindow_x)";
        m_main->show();
        ASSERT_TRUE(waitFor([this] { return m_main->isActiveWindow() && front(); }));
    }
    // The list window in front of the work area, as the screen shows it:
    // the one that holds the widget at the area's centre.
    QWidget *front() const
    {
        const QWidget *area = m_main->MDITab->viewport();
        QWidget *at = QApplication::widgetAt(area->mapToGlobal(area->rect().center()));
        for (int tab = 1; tab <= mainlists::kTabs; ++tab)
            if (QWidget *list = m_main->listWindow(tab); list && at && (list == at || list->isAncestorOf(at)))
                return list;
        return nullptr;
    }
    // The student codes a list window shows.
    static QStringList shownStudents(QWidget *list)
    {
        QStringList out;
        const bmSheet *g = mainlists::grid(list);
        const int col = mainlists::column(list, QStringLiteral("ttMaSV"));
        for (int r = 1; g && col > 0 && r <= g->Rows(); ++r)
            out << g->CellText(r, col);
        out.sort();
        return out;
    }
    // A left click at the centre of a widget's rectangle, through the X server.
    static bool clickAt(QWidget *w, const QRect &r)
    {
        const QPoint p = w->mapToGlobal(r.center());
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y())})
               && xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }
    // Clicks the node of a key, scrolled into sight (its parents opened) first.
    static bool clickNode(bmTreeView *t, const QString &key)
    {
        QTreeWidgetItem *it = t->item(t->FindKey(key));
        if (!it)
            return false;
        t->scrollToItem(it);
        QCoreApplication::processEvents();
        return clickAt(t->viewport(), t->visualItemRect(it));
    }

    // The pane stops where the window in front of the work area needs the
    // rest for its minimum width (or at its own minimum).
    bool paneStopsAtTheFront() const
    {
        const QMdiSubWindow *sub = m_main->MDITab->activeSubWindow();
        if (!sub || !sub->widget())
            return false;
        const int need = sub->widget()->minimumSizeHint().width();
        return m_main->MDITab->viewport()->width() <= need + 16 || m_main->LeftPan->width() <= m_main->LeftPan->minimumWidth();
    }

    QStringList messages;
    QPointer<frmMain> m_main;
};

TEST_P(OnScreen, ANewUserSignsInAndSeesTheStudentsOfWhatHeClicks)
{
    openMain();
    if (HasFatalFailure() || IsSkipped())
        return;
    // The list of the tree in use is in front, empty until a node is clicked.
    EXPECT_EQ(front(), m_main->listWindow(1));

    ASSERT_TRUE(clickNode(m_main->bmTreeLSH, kClass));
    EXPECT_TRUE(waitFor([this] { return front() == m_main->listWindow(1) && !shownStudents(front()).isEmpty(); }));
    EXPECT_EQ(shownStudents(m_main->listWindow(1)), QStringList({"C20CNT01_001", "C20CNT01_002", "C20CNT01_003"}));

    // Another list brought forward by its window tab; a click in the class
    // tree brings the class's students back in front.
    auto *windowTabs = m_main->MDITab->findChild<QTabBar *>();
    ASSERT_TRUE(windowTabs);
    int sections = -1;
    for (int i = 0; i < windowTabs->count(); ++i)
        if (windowTabs->tabText(i) == mainlists::caption(2))
            sections = i;
    ASSERT_GE(sections, 0);
    ASSERT_TRUE(clickAt(windowTabs, windowTabs->tabRect(sections)));
    ASSERT_TRUE(waitFor([this] { return front() == m_main->listWindow(2); }));
    ASSERT_TRUE(clickNode(m_main->bmTreeLSH, kClass));
    EXPECT_TRUE(waitFor([this] { return front() == m_main->listWindow(1); }));
    EXPECT_EQ(front(), m_main->listWindow(1));

    // The section tab, then the section: its students in front.
    QTabBar *tabs = m_main->bmTab->tabBar();
    ASSERT_TRUE(clickAt(tabs, tabs->tabRect(1)));
    ASSERT_TRUE(waitFor([this] { return m_main->currentTab() == 2 && m_main->bmTreeLHP->FindKey(QStringLiteral("C") + kSection); }));
    ASSERT_TRUE(clickNode(m_main->bmTreeLHP, QStringLiteral("C") + kSection));
    EXPECT_TRUE(waitFor([this] { return front() == m_main->listWindow(2) && !shownStudents(front()).isEmpty(); }));
    EXPECT_EQ(front(), m_main->listWindow(2));
    EXPECT_EQ(shownStudents(m_main->listWindow(2)), QStringList({"C20CNT01_001", "C20CNT01_003"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The tree pane as the screen shows it, at sign-in and with each of five
// windows in front: at least the 3600 twips of its design and its widest
// name in sight, at most half the window, unless the window in front needs
// the room for its minimum width; none of them widens the main window.
TEST_P(OnScreen, ThePaneKeepsItsWidthWhateverOpens)
{
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Loaidiem (MaLD, Loaidiem, Viettat, TT) VALUES ('X1', 'A', 'CC', 1), ('X2', 'B', 'GK', 2)"));
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Congthuc1CT (MaCT1, MaLD, Trongso) VALUES ('F1', 'X1', 0.2), ('F1', 'X2', 0.3)"));
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET MaCT1 = 'F1', MaKND = 1 WHERE MaLHP = ?"), {kSection});
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET ThiL1 = 1 WHERE MaLHP = ?"), {kSection});
    for (const char *sv : {"C20CNT01_001", "C20CNT01_003"})
        testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01, C02, CT1) VALUES (?, ?, 6, 8, 4)"),
                    {kSection, QLatin1String(sv)});
    openMain();
    if (HasFatalFailure() || IsSkipped())
        return;
    const QScreen *screen = m_main->screen();
    ASSERT_TRUE(screen);
    const int design = 3600 * m_main->logicalDpiX() / 1440;
    const auto checkPane = [this, design](const char *when) {
        const bmTreeView *t = m_main->bmTreeLSH;
        const int pane = m_main->LeftPan->width();
        EXPECT_LE(pane, m_main->width() / 2) << when;
        if (paneStopsAtTheFront())
            return;
        EXPECT_GE(pane, std::min(design, m_main->width() / 2)) << when;
        // The widest name the tree shows fits its viewport.
        EXPECT_GE(t->viewport()->width(), static_cast<const QAbstractItemView *>(t)->sizeHintForColumn(0)) << when;
    };
    QCoreApplication::processEvents();
    checkPane("at sign-in");
    const int wide = m_main->frameGeometry().width();

    for (const auto &[name, args] : {std::pair{QStringLiteral("frmNhatky"), forms::Args{}},
                                     std::pair{QStringLiteral("frmDSGV"), forms::Args{}},
                                     std::pair{QStringLiteral("frmDataSys"), forms::Args{}},
                                     std::pair{QStringLiteral("frmDSPH"), forms::Args{}},
                                     std::pair{QStringLiteral("frmNhapdiem1"), forms::Args{{QStringLiteral("MaLHP"), kSection}}}}) {
        QWidget *w = forms::open(name, args);
        ASSERT_TRUE(w) << name.toStdString();
        waitFor([] { return false; }, 300);
        EXPECT_EQ(m_main->frameGeometry().width(), wide) << name.toStdString();
        EXPECT_LE(m_main->frameGeometry().width(), screen->availableGeometry().width()) << name.toStdString();
        checkPane(name.toUtf8().constData());
    }
}

// The pane on every tab: a long department and a long course name, each
// brought into sight on its own tab, show whole (up to half the window), and
// the class tab, visited again, still fits them all.
TEST_P(OnScreen, EveryTabShowsItsWidestNameWhole)
{
    const QString unit = QStringLiteral("Bộ môn Công nghệ phần mềm và Hệ thống thông tin quản lý");
    const QString course = QStringLiteral("Hệ quản trị cơ sở dữ liệu phân tán và hướng đối tượng");
    row("Donvi", {{"MaDV", "CNPM"}, {"Donvi", unit}, {"MaDVcha", "CNT"}});
    for (const char *dv : {"CNT", "CNPM"})
        row("RightsDonvi", {{"MaUser", "daotao"}, {"MaDV", dv}, {"Ok", 1}});
    testkit::seeded(conn(), QStringLiteral("UPDATE Hocphan SET Hocphan = ? WHERE MaHP = '1101'"), {course});
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET Tenlop = ? WHERE MaLHP = ?"), {course + QStringLiteral(".1"), kSection});
    openMain();
    if (HasFatalFailure() || IsSkipped())
        return;
    QTabBar *tabs = m_main->bmTab->tabBar();
    const auto fits = [this](int tab) {
        const bmTreeView *t = m_main->tree(tab);
        const int pane = m_main->LeftPan->width(), half = m_main->width() / 2;
        const int need = static_cast<const QAbstractItemView *>(t)->sizeHintForColumn(0);
        EXPECT_LE(pane, half) << "tab " << tab;
        EXPECT_TRUE(t->viewport()->width() >= need || pane >= half - 1 || paneStopsAtTheFront())
            << "tab " << tab << ": " << t->viewport()->width() << " px for names of " << need;
    };
    const auto longest = [this](int tab) {
        const bmTreeView *t = m_main->tree(tab);
        int widest = 0;
        QString name;
        for (int n = 1; n <= t->NodeCount(); ++n)
            if (t->NodeText(n).size() > widest) {
                widest = int(t->NodeText(n).size());
                name = t->NodeText(n);
            }
        return name;
    };
    for (const auto &[tab, name] : {std::pair{3, unit}, std::pair{2, course}}) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(clickAt(tabs, tabs->tabRect(tab - 1)));
        ASSERT_TRUE(waitFor([this, tab] { return m_main->currentTab() == tab && m_main->tree(tab)->NodeCount() > 0; }));
        bmTreeView *t = m_main->tree(tab);
        ASSERT_TRUE(longest(tab).startsWith(name)) << longest(tab).toStdString();
        // The long name in sight, as a user opening its parents sees it.
        for (int n = 1; n <= t->NodeCount(); ++n)
            if (t->NodeText(n).startsWith(name))
                t->scrollToItem(t->item(n));
        waitFor([] { return false; }, 300);
        fits(tab);
    }
    ASSERT_TRUE(clickAt(tabs, tabs->tabRect(0)));
    ASSERT_TRUE(waitFor([this] { return m_main->currentTab() == 1; }));
    waitFor([] { return false; }, 300);
    for (int tab : {1, 2, 3}) {
        const bmTreeView *t = m_main->tree(tab);
        if (t->NodeCount() > 0) {
            EXPECT_TRUE(m_main->tree(1)->viewport()->width() >= static_cast<const QAbstractItemView *>(t)->sizeHintForColumn(0)
                        || m_main->LeftPan->width() >= m_main->width() / 2 - 1 || paneStopsAtTheFront())
                << "tab " << tab << "'s names fit the pane on the class tab";
        }
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// A mark typed into the grade sheet as a user types it: a click on the cell,
// the keys, then Lưu clicked with the cell still open, or after Enter. The
// sheet then shows the stored mark and the grades computed from it.
TEST_P(OnScreen, TheGradeSheetShowsTheStoredGradesAfterASave)
{
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Loaidiem (MaLD, Loaidiem, Viettat, TT) VALUES ('X1', 'A', 'CC', 1), ('X2', 'B', 'GK', 2)"));
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Congthuc1CT (MaCT1, MaLD, Trongso) VALUES ('F1', 'X1', 0.2), ('F1', 'X2', 0.3)"));
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET MaCT1 = 'F1', MaKND = 1 WHERE MaLHP = ?"), {kSection});
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET ThiL1 = 1 WHERE MaLHP = ?"), {kSection});
    for (const char *right : {"QL_KQHT_NDL1_KTR", "QL_KQHT_NDL1_THI"})
        row("Rights", {{"MaUser", "daotao"}, {"MaND", right}, {"Ok", 1}});
    // 5 * 0.2 + 5 * 0.3 + 4 * 0.5 = 4.5, D; with 8 in the exam 6.5, C.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01, C02, CT1, DHP1, DHP, DHPchu) VALUES "
                               "(?, 'C20CNT01_001', 9, 9, 9, 9, 9, 'A'), (?, 'C20CNT01_003', 5, 5, 4, 4.5, 4.5, 'D')"),
                {kSection, kSection});
    openMain();
    if (HasFatalFailure() || IsSkipped())
        return;
    for (const bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter, then Lưu" : "Lưu with the cell open");
        testkit::seeded(conn(), QStringLiteral("UPDATE KetquaLopHP1 SET CT1 = 4, DHP1 = 4.5, DHP = 4.5, DHPchu = 'D' WHERE MaSV = 'C20CNT01_003'"));
        QPointer<frmNhapdiem> w = qobject_cast<frmNhapdiem *>(forms::open(QStringLiteral("frmNhapdiem1"), {{QStringLiteral("MaLHP"), kSection}}));
        ASSERT_TRUE(w);
        bmSheet *g = w->grid();
        ASSERT_TRUE(waitFor([g] { return g->isVisible() && g->Rows() == 2; }));
        const int ct1 = g->ColIndex(QStringLiteral("CT1"));
        const auto shown = [g] {
            QStringList out;
            for (const char *key : {"CT1", "DHP1", "DHP", "DHPchu"})
                out << g->CellText(2, g->ColIndex(QLatin1String(key)));
            return out;
        };
        ASSERT_EQ(shown(), QStringList({"4", "4.5", "4.5", "D"}));
        // The pane makes room for the sheet once it is in front.
        waitFor([] { return false; }, 500);

        ASSERT_TRUE(clickAt(g, g->CellRect(2, ct1)));
        ASSERT_TRUE(waitFor([g, ct1] { return g->Row() == 2 && g->Col() == ct1; }));
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("8")}));
        ASSERT_TRUE(waitFor([g] { return g->IsEditing(); }));
        if (enter) {
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        }
        auto *save = w->findChild<QToolButton *>(QStringLiteral("cmdSave"));
        ASSERT_TRUE(save);
        waitFor([] { return false; }, 300);
        ASSERT_TRUE(clickAt(save, save->rect()));
        EXPECT_TRUE(waitFor([this] {
            return conn().scalar(QStringLiteral("SELECT DHPchu FROM KetquaLopHP1 WHERE MaSV = 'C20CNT01_003'")).toString() == "C";
        }));
        EXPECT_TRUE(waitFor([&] { return !g->IsEditing() && shown() == QStringList({"8", "6.5", "6.5", "C"}); }));
        EXPECT_EQ(shown(), QStringList({"8", "6.5", "6.5", "C"}));
        EXPECT_EQ(g->CellText(1, g->ColIndex(QStringLiteral("DHPchu"))), QStringLiteral("A"));
        EXPECT_FALSE(w->DaSua());
        (w->parentWidget() ? w->parentWidget() : w.data())->close();
        EXPECT_TRUE(waitFor([&] { return !w || !w->isVisible(); }));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace on_screen_test

using on_screen_test::OnScreen;
CAD_DB_TEST(OnScreen);
