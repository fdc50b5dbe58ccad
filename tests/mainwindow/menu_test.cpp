// The menu file, the command bars built from it and the dispatcher's table.
#include "mainwindow/bmCmdBar.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/modMenu.h"
#include "shared/Paths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>

namespace {

// These tests follow a menu from text to click: menufile::parse turns indented text into bands of
// nodes, bmCmdBar::load builds menus, toolbars and shared actions from them, and the dispatcher's
// table and modMenu are checked for which keys have a command and which a user may choose. The
// parser and command bar tests use the small text below, while the installed menu test compares
// the real file with the table in both directions. In the text an item with a caption declares its
// key and one without a caption places a key declared elsewhere, even further down, as STANDARD
// does with mnuHS.
const char *const kSmall = R"(
# a comment
band MENU menubar
  group mnuHethong "&Hệ thống"
    item mnuHT_Lock "Khóa" icon=lock key=Ctrl+L tip="Khóa ""máy"""
    separator
    group mnuQL_HP "Học phí"
      item mnuQL_HP_ThuHP "Thu học phí"
band STANDARD toolbar
  item mnuHT_Lock
  item mnuHS
  item mnuQL_HP
band mnuHS popup "Sinh viên"
  item mnuQL_HP_ThuHP
  group mnuHS_HP "Học phí"
    item mnuHS_HP_ThuHP "Thu học phí"
)";

TEST(MenuFile, ParsesBandsGroupsReferencesAndAttributes)
{
    const menufile::MenuFile f = menufile::parse(QString::fromUtf8(kSmall));
    ASSERT_EQ(f.bands.size(), 3);
    const menufile::Band *menu = f.band(QStringLiteral("MENU"));
    ASSERT_TRUE(menu);
    // The first item of MENU is the group mnuHethong, so its children run in file order: the lock
    // item at 0, the separator at 1 and the nested group mnuQL_HP at 2.
    const menufile::Node &lock = menu->items.at(0).children.at(0);
    EXPECT_EQ(lock.caption, QStringLiteral("Khóa"));
    EXPECT_EQ(lock.shortcut, QStringLiteral("Ctrl+L"));
    // A doubled quote inside a quoted value stands for one quote character and does not end the
    // value.
    EXPECT_EQ(lock.tip, QStringLiteral("Khóa \"máy\""));
    EXPECT_EQ(menu->items.at(0).children.at(1).kind, menufile::Node::Kind::Separator);
    // mnuHS has no caption on the toolbar and its popup band comes later in the text, so the
    // parser has to keep it as a reference and cannot demand that the key is already known.
    EXPECT_EQ(f.band(QStringLiteral("STANDARD"))->items.at(1).kind, menufile::Node::Kind::Reference);
    EXPECT_EQ(f.band(QStringLiteral("mnuHS"))->caption, QStringLiteral("Sinh viên"));
}

TEST(MenuFile, RefusesWhatCannotBeBuiltAndNamesTheLine)
{
    struct Case {
        const char *text;
        const char *line;
    };
    const Case cases[] = {
        {"  item mnuA \"A\"", "dòng 1"},
        {"band MENU menubar\n  item mnuA \"A\"\n  item mnuA \"B\"", "dòng 3"},
        {"band MENU menubar\n  item mnuB", "dòng 2"},
        {"band MENU nothing", "dòng 1"},
        {"band MENU menubar\n   item mnuA \"A\"", "dòng 2"},
        {"band MENU menubar\n  item nokey \"A\"", "dòng 2"},
        {"band MENU menubar\n  item mnuA \"A\n", "dòng 2"},
        {"band MENU menubar\n  group mnuG \"G\"\n    item mnuG", "dòng 2"},
        {"band MENU menubar\n  item mnuA \"A\" colour=red", "dòng 2"},
        {"band MENU menubar\n  item mnuA \"A\"\n    item mnuB \"B\"", "dòng 3"},
        {"band MENU menubar\nband MENU toolbar", "dòng 2"},
        // A popup band inside itself, directly, through a group or through another popup.
        {"band MENU menubar\n  item mnuP\nband mnuP popup \"P\"\n  item mnuP", "dòng 3"},
        {"band mnuP popup \"P\"\n  group mnuG \"G\"\n    item mnuP", "dòng 1"},
        {"band mnuP popup \"P\"\n  item mnuQ\nband mnuQ popup \"Q\"\n  item mnuP", "dòng 1"},
    };
    for (const Case &c : cases) {
        try {
            menufile::parse(QString::fromUtf8(c.text));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const menufile::ParseError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.line) + QLatin1Char(':'))) << qPrintable(e.text()) << " for " << c.text;
        }
    }
    // A file that cannot be read raises the same exception as bad text, so a caller of load has
    // one type to catch.
    EXPECT_THROW(menufile::load(QStringLiteral("/nonexistent/Cadmostel.bmm")), menufile::ParseError);
}

TEST(CommandBars, OneActionPerKeyAndAClosedGroupClosesItsItemsEverywhere)
{
    // The window is declared before the bar, so the bar is destroyed first, while the window it
    // was given still exists.
    QMainWindow host;
    bmCmdBar bar(&host);
    bar.load(menufile::parse(QString::fromUtf8(kSmall)));
    QAction *thu = bar.action(QStringLiteral("mnuQL_HP_ThuHP"));
    ASSERT_TRUE(thu);
    EXPECT_TRUE(bar.menu(QStringLiteral("mnuQL_HP"))->actions().contains(thu));
    EXPECT_TRUE(bar.menu(QStringLiteral("mnuHS"))->actions().contains(thu)) << "the popup places the same action";
    // Each item key is listed once however often it is placed: mnuHT_Lock is in a menu and on the
    // toolbar, mnuQL_HP_ThuHP in a group and in a popup. Groups and popup bands are left out.
    EXPECT_EQ(bar.itemKeys(), (QStringList{QStringLiteral("mnuHT_Lock"), QStringLiteral("mnuQL_HP_ThuHP"),
                                           QStringLiteral("mnuHS_HP_ThuHP")}));
    QStringList chosen;
    QObject::connect(&bar, &bmCmdBar::ItemClick, &bar, [&](const QString &k) { chosen << k; });
    thu->trigger();
    EXPECT_EQ(chosen, QStringList{QStringLiteral("mnuQL_HP_ThuHP")});

    // A key's own flag and its effective state are separate. Closing the group leaves keyEnabled
    // true for the item while isEnabled turns false, and since both places share one action, the
    // popup's entry closes too.
    bar.setKeyEnabled(QStringLiteral("mnuQL_HP"), false);
    EXPECT_FALSE(thu->isEnabled()) << "closed with its group, in the popup as well";
    EXPECT_FALSE(bar.isEnabled(QStringLiteral("mnuQL_HP_ThuHP")));
    EXPECT_TRUE(bar.keyEnabled(QStringLiteral("mnuQL_HP_ThuHP"))) << "its own flag is untouched";
    bar.enableAll();
    EXPECT_TRUE(thu->isEnabled());
    bar.setKeyAvailable(QStringLiteral("mnuHT_Lock"), false);
    EXPECT_FALSE(bar.action(QStringLiteral("mnuHT_Lock"))->isEnabled());

    // Hiding a tool leaves the key in the menus.
    bar.setToolVisible(QStringLiteral("mnuHT_Lock"), false);
    EXPECT_FALSE(bar.toolVisible(QStringLiteral("mnuHT_Lock")));
    EXPECT_TRUE(bar.action(QStringLiteral("mnuHT_Lock"))->isVisible());
    bar.setToolVisible(QStringLiteral("mnuHT_Lock"), true);
    EXPECT_TRUE(bar.toolVisible(QStringLiteral("mnuHT_Lock")));
    EXPECT_TRUE(bar.ShowPopupMenu(QStringLiteral("mnuHS"), QPoint(0, 0)));
    bar.menu(QStringLiteral("mnuHS"))->close();
    EXPECT_FALSE(bar.ShowPopupMenu(QStringLiteral("mnuNone")));
}

// Every key of the dispatcher's table is placed in the installed menu file and
// every command of the file is in the table, letter for letter.
TEST(InstalledMenu, TheFileAndTheDispatcherHoldTheSameKeys)
{
    // A missing or malformed file throws here and fails the test before any keys are compared.
    const menufile::MenuFile file = menufile::load(paths::programFile(QString::fromLatin1(menufile::kFileName)));
    QMainWindow host;
    bmCmdBar bar(&host);
    bar.load(file);
    for (const char *band : {"MENU", "STANDARD", "toolstat", "mnuHS", "mnuSV", "mnuGV", "mnuPH", "mnuDS", "mnuDSLHP",
                             "mnuDSGV", "mnuDSPH", "mnuBC"})
        EXPECT_TRUE(file.band(QLatin1String(band))) << band;
    QSet<QString> table;
    for (const frmMain::MenuCommand &c : frmMain::commands()) {
        EXPECT_FALSE(table.contains(c.key)) << "twice in the table: " << qPrintable(c.key);
        table.insert(c.key);
        // A command must sit on an item, since a key that names a group would only open a submenu.
        EXPECT_TRUE(bar.hasKey(c.key) && !bar.isGroup(c.key)) << "not placed as an item: " << qPrintable(c.key);
    }
    // The reverse direction finds items that could be clicked without any command behind them.
    for (const QString &k : bar.itemKeys())
        EXPECT_TRUE(table.contains(k)) << "no action for " << qPrintable(k);
    // Only placement is asked of the closed and right-bound keys, so a group may be among them as
    // well as an item.
    for (const QString &k : modMenu::TeacherClosedKeys())
        EXPECT_TRUE(bar.hasKey(k)) << qPrintable(k);
    for (const QString &k : modMenu::RightBoundKeys())
        EXPECT_TRUE(bar.hasKey(k)) << qPrintable(k);
    for (const char *group : {"mnuQL_HP", "mnuHS_HP", "mnuBC_BK", "mnuBC_BDSV", "mnuBC_BTK", "mnuBCDsThi", "mnuDS_BDSV",
                              "mnuDSLHP_DSthi"})
        EXPECT_TRUE(bar.isGroup(QLatin1String(group))) << group;
    // The keys that break the naming pattern are kept as they are.
    EXPECT_TRUE(bar.hasKey(QStringLiteral("mnuBCDsThiL1Phong")));
    EXPECT_TRUE(bar.hasKey(QStringLiteral("mnuDS_theSV")));
    EXPECT_EQ(frmMain::command(QStringLiteral("mnuds_thesv")), nullptr) << "keys compare with their letter case";
}

TEST(MenuRights, StaffRowsAndTheTeachersClosedList)
{
    // The sizes are pinned, so adding or removing a row means changing the number here too.
    EXPECT_EQ(modMenu::RightRows().size(), 30);
    EXPECT_EQ(modMenu::TeacherClosedKeys().size(), 50);
    const QSet<QString> none;
    struct Case {
        const char *key;
        QStringList held;
        bool allowed;
    };
    // For staff a key with no row is open, as mnuHT_Lock is with nothing held. A key with a row
    // needs one of its rights: mnuHS_SaveSV opens with the ADD right alone or the EDT right alone,
    // but mnuPH_Save stays closed with only DL_PH_EDT.
    const Case cases[] = {
        {"mnuHS_SaveSV", {}, false},
        {"mnuHS_SaveSV", {QStringLiteral("QL_HS_SV_ADD")}, true},
        {"mnuHS_SaveSV", {QStringLiteral("QL_HS_SV_EDT")}, true},
        {"mnuPH_Save", {QStringLiteral("DL_PH_EDT")}, false},
        {"mnuPH_Save", {QStringLiteral("DL_PH_ADD")}, true},
        {"mnuDS_TKTKBSV", {QStringLiteral("CC_TKTKB_SV")}, true},
        {"mnuHT_ConnectDB", {}, false},
        {"mnuHT_ConnectDB", {QStringLiteral("HT_RIGHT")}, true},
        {"mnuHT_Baocao", {}, true},
        {"mnuHT_Lock", {}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modMenu::KeyAllowed(QLatin1String(c.key), true, QSet<QString>(c.held.begin(), c.held.end())), c.allowed)
            << c.key;
    // With the flag false the teacher's rule applies, and the empty set shows that the answer
    // comes from the key alone. mnuHT_Lock, open to staff without any right, is closed here.
    EXPECT_FALSE(modMenu::KeyAllowed(QStringLiteral("mnuHS_HP"), false, none));
    EXPECT_FALSE(modMenu::KeyAllowed(QStringLiteral("mnuHT_Lock"), false, none));
    EXPECT_TRUE(modMenu::KeyAllowed(QStringLiteral("mnuDS_GiayCN2"), false, none));
    EXPECT_TRUE(modMenu::KeyAllowed(QStringLiteral("mnuQL_KQ_NhapL1"), false, none));
}

} // namespace
