// The program on an X display as a new user meets it: the sign-in window
// typed into through the keyboard, then mouse clicks on a class and on a
// section in their trees, each answered by the list in front of the work
// area holding that class's or that section's students. Keys and clicks go
// through xdotool to the X server, so they take the road a user's do.
// ctest runs these as mainwindow_x on a virtual X server (on_x.sh).
#include "OnScreen.h"

#include "results/frmNhapdiem.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"

#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace on_screen_test {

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
// windows in front: at least the 3600 twips of its design, its widest name
// in sight whole (up to two fifths of the window), and one width whatever is in
// front; a window too wide for the work area scrolls in it. None of them
// widens the main window.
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
    QCoreApplication::processEvents();
    const int pane = m_main->LeftPan->width();
    EXPECT_LE(pane, m_main->width() / 2);
    EXPECT_GE(pane, std::min(design, m_main->vSplit->width() * 2 / 5));
    expectNamesWhole(1, "at sign-in");
    const int wide = m_main->frameGeometry().width();

    for (const auto &[name, args] : {std::pair{QStringLiteral("frmNhatky"), forms::Args{}},
                                     std::pair{QStringLiteral("frmDSGV"), forms::Args{}},
                                     std::pair{QStringLiteral("frmDataSys"), forms::Args{}},
                                     std::pair{QStringLiteral("frmDSPH"), forms::Args{}},
                                     std::pair{QStringLiteral("frmNhapdiem1"), forms::Args{{QStringLiteral("MaLHP"), kSection}}}}) {
        const std::string when = name.toStdString();
        QWidget *w = forms::open(name, args);
        ASSERT_TRUE(w) << when;
        waitFor([] { return false; }, 300);
        EXPECT_EQ(m_main->frameGeometry().width(), wide) << when;
        EXPECT_LE(m_main->frameGeometry().width(), screen->availableGeometry().width()) << when;
        EXPECT_EQ(m_main->LeftPan->width(), pane) << when;
        expectNamesWhole(1, when);
        expectFrontWholeOrScrolled(when);
    }
}

// The pane on every tab: a long department and a long course name, each
// brought into sight on its own tab, show whole (up to two fifths of the
// window), and the class tab, visited again, still fits them all.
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
        EXPECT_LE(m_main->LeftPan->width(), m_main->width() / 2);
        expectNamesWhole(tab, "on its tab");
    }
    ASSERT_TRUE(clickAt(tabs, tabs->tabRect(0)));
    ASSERT_TRUE(waitFor([this] { return m_main->currentTab() == 1; }));
    waitFor([] { return false; }, 300);
    for (int tab : {1, 2, 3}) {
        const bmTreeView *t = m_main->tree(tab);
        if (t->NodeCount() > 0) {
            EXPECT_TRUE(m_main->tree(1)->viewport()->width() >= static_cast<const QAbstractItemView *>(t)->sizeHintForColumn(0)
                        || paneAtItsCap())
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
