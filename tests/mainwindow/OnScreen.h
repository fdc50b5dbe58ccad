#pragma once
// The program on an X display as a user meets it: signed in through the
// sign-in window typed into with xdotool, the main window shown and active.
// ctest runs the tests on a virtual X server (on_x.sh); without an X display
// they are skipped.
#include "FakeLists.h"
#include "testkit/Guard.h"

#include "mainwindow/MainLists.h"
#include "mainwindow/frmMain.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/MessageBox.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"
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
#include <QScrollBar>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QVector>
#include <functional>
#include <thread>

namespace on_screen_test {

const QString kPassword = QStringLiteral("Mat khau 1");
const QString kClass = QStringLiteral("C20CNT01"), kSection = QStringLiteral("201CNT110101");

// One xdotool command; false when it failed or did not end within 20 seconds
// (a search for a window that never shows waits forever).
inline bool xdotool(const QStringList &args)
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
inline bool waitFor(const std::function<bool()> &done, int ms = 10000)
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
        // A box nobody answers would wait forever: each is recorded and
        // answered harmlessly (No), or as a test sets `answer`.
        controls::setMessageHandler([this](const controls::MessageRequest &r) {
            messages << r.text;
            const int buttons = r.flags & 7;
            if (buttons == controls::MsgYesNoButtons || buttons == controls::MsgReloadCancel)
                return int(answer ? controls::AnsYes : controls::AnsNo);
            return int(controls::AnsOK);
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

    // Runs an action that waits on a modal window of that title while
    // another thread brings the window to the front and sends it the
    // xdotool commands; a window that never closes is closed after a while.
    static void typedInto(const QString &title, const QVector<QStringList> &commands, const std::function<void()> &action)
    {
        std::thread typist([title, commands] {
            xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QLatin1Char('^') + title + QLatin1Char('$'), QStringLiteral("windowfocus"), QStringLiteral("--sync")});
            for (const QStringList &c : commands)
                xdotool(c);
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget *m = QApplication::activeModalWidget())
                m->close();
        });
        guard.start(30000);
        action();
        typist.join();
    }

    // The sign-in window as the program shows it, typed into from another
    // thread while it waits (one that never closes is closed after a while),
    // then the main window, shown and active.
    void openMain()
    {
        bool signedIn = false;
        // No box chosen first: the cursor is in the name box of a new workstation.
        typedInto(QStringLiteral("Đăng nhập"),
                  {{QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("daotao")},
                   {QStringLiteral("key"), QStringLiteral("Tab")},
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), kPassword},
                   {QStringLiteral("key"), QStringLiteral("Return")}},
                  [&signedIn] { signedIn = startup::SignIn(); });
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

    // The pane at the widest its names may make it: two fifths of the window.
    bool paneAtItsCap() const { return m_main->LeftPan->width() >= m_main->vSplit->width() * 2 / 5 - 1; }
    // The names of the tree in sight are whole, or the pane is at its cap.
    void expectNamesWhole(int tab, const std::string &when) const
    {
        const bmTreeView *t = m_main->tree(tab);
        const int need = static_cast<const QAbstractItemView *>(t)->sizeHintForColumn(0);
        EXPECT_TRUE(t->viewport()->width() >= need || paneAtItsCap())
            << when << ": tab " << tab << " shows " << t->viewport()->width() << " px of names " << need << " px wide";
    }
    // The window in front of the work area is whole in it, or the area
    // scrolls to what lies beyond its edge.
    void expectFrontWholeOrScrolled(const std::string &when) const
    {
        const QMdiArea *area = m_main->MDITab;
        const QMdiSubWindow *sub = area->activeSubWindow();
        ASSERT_TRUE(sub) << when;
        const QSize view = area->viewport()->size();
        if (sub->width() > view.width()) {
            EXPECT_TRUE(area->horizontalScrollBar()->isVisible()) << when;
            EXPECT_GE(area->horizontalScrollBar()->maximum(), sub->width() - view.width()) << when;
        }
        if (sub->height() > view.height()) {
            EXPECT_TRUE(area->verticalScrollBar()->isVisible()) << when;
            EXPECT_GE(area->verticalScrollBar()->maximum(), sub->height() - view.height()) << when;
        }
    }

    QStringList messages;
    bool answer = false;
    QPointer<frmMain> m_main;
};

} // namespace on_screen_test

