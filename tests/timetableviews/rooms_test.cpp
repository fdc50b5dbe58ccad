// Room codes, the room list's save and delete, and room groups with the
// accounts that see them.
#include "shared/MessageBoxes.h"
#include "testkit/Guard.h"
#include "testkit/Refusal.h"
#include "testkit/ServicesDb.h"

#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "timetableviews/frmDSPH.h"
#include "timetableviews/frmNhomphong.h"
#include "timetableviews/modPhonghoc.h"
#include "testkit/SavedRows.h"
#include "testkit/Ticks.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Runs the room and room group code against a test database, partly through the phonghoc functions
// and partly through the windows frmDSPH and frmNhomphong. SetUp seeds two accounts, the rights of
// admin, two room types and two top groups; the tests add the rooms they need and then read the
// tables back with SQL. The code under test takes its group, its add or edit mode and the chosen
// room from globals, so the fixture saves them in SetUp and puts them back in TearDown. Several
// tests play two workstations by loading a row, changing it another way and then saving the old
// copy, so there the order of loading and writing is the point of the test.
class RoomsTest : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        // Questions are answered with Yes, so a confirmation cannot be what stops a delete or a
        // save in these tests.
        boxes.answer = controls::AnsYes;
        ServicesDb::SetUp();
        // A fatal failure or a skip in the base SetUp only leaves that function, so it has to be
        // asked for here before the seeding uses the database.
        if (HasFatalFailure() || IsSkipped())
            return;
        m_savedNP = gKeyNP;
        m_savedChosen = gMaPHChon;
        m_savedAdding = gThemMoi;
        row("Users", {{"MaUser", QStringLiteral("admin")}, {"Name", QStringLiteral("Quản trị")}, {"Quantri", 1}});
        row("Users", {{"MaUser", QStringLiteral("lan")}, {"Name", QStringLiteral("Lan")}, {"Quantri", 0}});
        for (const char *r : {"DL_PH_ADD", "DL_PH_EDT", "DL_PH_DEL", "DL_PH_MOVE", "TC_NP_ADD", "TC_NP_EDT"})
            right(r, true);
        row("Loaiphong", {{"MaLP", QStringLiteral("LT")}, {"Loaiphong", QStringLiteral("Lý thuyết")}, {"TT", 1}});
        row("Loaiphong", {{"MaLP", QStringLiteral("TH")}, {"Loaiphong", QStringLiteral("Thực hành")}, {"TT", 2}});
        row("Nhomphong", {{"MaNP", QStringLiteral("001")}, {"Nhomphong", QStringLiteral("Nhà A")}, {"MaNPcha", QStringLiteral("0")},
                          {"MaNPgoc", QStringLiteral("001")}});
        row("Nhomphong", {{"MaNP", QStringLiteral("002")}, {"Nhomphong", QStringLiteral("Nhà B")}, {"MaNPcha", QStringLiteral("0")},
                          {"MaNPgoc", QStringLiteral("002")}});
        gKeyNP = QStringLiteral("001");
        gMaPHChon.clear();
    }
    void TearDown() override
    {
        gKeyNP = m_savedNP;
        gMaPHChon = m_savedChosen;
        gThemMoi = m_savedAdding;
        ServicesDb::TearDown();
    }
    // Sets one right of admin. A denied right is stored as a row with Ok = 0, not as a missing
    // row.
    void right(const char *maND, bool ok)
    {
        // The old row goes first, so a test can turn off a right that SetUp granted and there is
        // still one row for that account and right.
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights WHERE MaUser = 'admin' AND MaND = ?"), {QLatin1String(maND)});
        row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QLatin1String(maND)}, {"Ok", ok ? 1 : 0}});
    }
    // Writes a room straight into the table, past the numbering and checks of the save. That lets
    // tests use codes such as "A01" or a type such as "XX" that Loaiphong does not hold. Only the
    // name is read as UTF-8; the other arguments must be plain ASCII.
    void room(const char *code, const char *name, const char *maLP, const char *group)
    {
        row("Phonghoc", {{"MaPH", QLatin1String(code)}, {"Tenphong", QString::fromUtf8(name)}, {"Socho", 40},
                         {"MaLP", QLatin1String(maLP)}, {"MaNP", QLatin1String(group)}});
    }
    // A room as CheckRooms takes it, in the order code, name, seats, type, note. The seats are
    // text, as typed, so the check can also be given values that are not numbers.
    static phonghoc::Room newRoom(const QString &name, const QString &seats = QStringLiteral("40"))
    {
        return {QString(), name, seats, QStringLiteral("LT"), QString()};
    }
    // A room added in the list, as the save takes it.
    static gridsave::Row added(const QString &name, const QString &seats = QStringLiteral("40"))
    {
        // Unlike newRoom, the values have no code in front: the code is the row's key, and the
        // save fills it in.
        return testkit::addedRow({name, seats, QStringLiteral("LT"), QString()});
    }

    // Collects the texts of the messages shown, which the tests read from boxes.texts, and gives
    // the answer set in SetUp.
    Boxes boxes;

private:
    QString m_savedNP, m_savedChosen;
    bool m_savedAdding = false;
};

// A new code is the greatest numeric code plus one, padded to three digits: an empty table gives
// 001 and 099 gives 100.
TEST_P(RoomsTest, NextCodeFollowsTheGreatestNumericCode)
{
    EXPECT_EQ(phonghoc::TaoMaPH(), QStringLiteral("001"));
    room("099", "P99", "LT", "001");
    EXPECT_EQ(phonghoc::TaoMaPH(), QStringLiteral("100"));
    // A code not made here sorts last as text but does not restart counting.
    room("A01", "Khác", "LT", "001");
    EXPECT_EQ(phonghoc::TaoMaPH(), QStringLiteral("100"));
    room("999", "P999", "LT", "001");
    // With 999 taken no three-digit code is left, and the empty result stands for that. The save
    // below turns the same state into a DbError.
    EXPECT_EQ(phonghoc::TaoMaPH(), QString()) << "never wraps to 000";
    QVector<gridsave::Row> rows{added(QStringLiteral("Mới"))};
    EXPECT_THROW(gridsave::save(phonghoc::roomsTable(QStringLiteral("001"), true), rows), db::DbError);
    // The three are 099, A01 and 999, so the failed save left no room behind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Phonghoc")), 3);
}

// The same rows vector goes through all the saves. The first save writes the new codes back into
// the keys, and it is a filled key that makes the next save update a room instead of adding one.
TEST_P(RoomsTest, NewRowsGetConsecutiveCodesAndSavingAgainUpdates)
{
    // Fields: Tenphong, Socho, MaLP, Ghichu.
    QVector<gridsave::Row> rows{added(QStringLiteral("A1")), added(QStringLiteral("A2"), QStringLiteral("0")), added(QStringLiteral("A3"))};
    // A note of blanks only is stored as NULL, while the 0 seats of the same row are a real value
    // and are kept.
    rows[1].values[3] = QStringLiteral("   ");
    gridsave::save(phonghoc::roomsTable(QStringLiteral("001"), true), rows);
    EXPECT_EQ(rows[0].key, QStringList{QStringLiteral("001")});
    EXPECT_EQ(rows[1].key, QStringList{QStringLiteral("002")});
    EXPECT_EQ(rows[2].key, QStringList{QStringLiteral("003")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Phonghoc WHERE MaNP = '001'")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Phonghoc WHERE MaPH = '002' AND Socho = 0 AND Ghichu IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Nhatky WHERE Congviec = 'Thêm phòng'")), 3);

    // A second save, with another group selected: no new room, no move.
    rows[0].values[0] = QStringLiteral("A1 mới");
    // The group given to roomsTable is only where new rooms go. These rows already have keys, so
    // they keep MaNP 001 although the table is built for 002.
    gridsave::save(phonghoc::roomsTable(QStringLiteral("002"), true), rows);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Phonghoc")), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT Tenphong FROM Phonghoc WHERE MaPH = '001'")).toString(), QStringLiteral("A1 mới"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Phonghoc WHERE MaNP = '001'")), 3);

    // Without the edit right stored rooms stay as they were; new ones are added.
    rows[0].values[0] = QStringLiteral("đổi");
    rows.push_back(added(QStringLiteral("A4")));
    // The second argument is the edit right. Without it the changed name of room 001 is passed
    // over without an exception, and the new fourth row is still saved as 004.
    gridsave::save(phonghoc::roomsTable(QStringLiteral("001"), false), rows);
    EXPECT_EQ(value(QStringLiteral("SELECT Tenphong FROM Phonghoc WHERE MaPH = '001'")).toString(), QStringLiteral("A1 mới"));
    EXPECT_EQ(rows[3].key, QStringList{QStringLiteral("004")});

    // A room deleted elsewhere is not made again by a window that still shows it.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Phonghoc WHERE MaPH = '003'"));
    // The copy keeps its key 003, so the save takes it for a stored room. Finding no such room it
    // throws instead of inserting, which leaves 001, 002 and 004.
    QVector<gridsave::Row> stale{rows[2]};
    stale[0].values[0] = QStringLiteral("A3 mới");
    EXPECT_THROW(gridsave::save(phonghoc::roomsTable(QStringLiteral("001"), true), stale), gridsave::Refused);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Phonghoc")), 3);
}

// The faulty room stands between a good one and one with no name. A result of row 1 therefore
// shows that rows count from 0 and that the check does not go on to the later fault.
TEST_P(RoomsTest, CheckStopsAtTheFirstIncompleteRow)
{
    struct Case {
        phonghoc::Room bad;
        // The column belongs to the field at fault: 3 for the name, 4 for the seats, 5 for the
        // room type.
        int col;
        const char *text;
    };
    const Case cases[] = {
        {{QString(), QStringLiteral("  "), QStringLiteral("1"), QStringLiteral("LT"), {}}, 3, "Chưa nhập tên phòng."},
        {{QString(), QStringLiteral("B"), QString(), QStringLiteral("LT"), {}}, 4, "Chưa nhập số chỗ."},
        {{QString(), QStringLiteral("B"), QStringLiteral("x1"), QStringLiteral("LT"), {}}, 4, "Số chỗ phải là số nguyên không âm."},
        {{QString(), QStringLiteral("B"), QStringLiteral("-3"), QStringLiteral("LT"), {}}, 4, "Số chỗ phải là số nguyên không âm."},
        {{QString(), QStringLiteral("B"), QStringLiteral("3"), QString(), {}}, 5, "Chưa chọn loại phòng."},
    };
    for (const Case &c : cases) {
        const phonghoc::RoomFault f = phonghoc::CheckRooms({newRoom(QStringLiteral("A")), c.bad, newRoom(QString())});
        EXPECT_EQ(f.row, 1) << c.text;
        EXPECT_EQ(f.col, c.col) << c.text;
        EXPECT_EQ(f.text, QString::fromUtf8(c.text));
    }
    // Row -1 means that no fault was found; 0 seats is allowed, though -3 is not.
    EXPECT_EQ(phonghoc::CheckRooms({newRoom(QStringLiteral("A"), QStringLiteral("0"))}).row, -1);
}

// The room list's Delete, whose save the room's delete runs inside.
bool deleteRoom(const QString &maPH, const QString &name)
{
    // The result leaves the lambda through this variable, which stays false unless DeleteRoom
    // reports a deletion.
    bool deleted = false;
    testkit::insideSave(gConnection, {QStringLiteral("Phonghoc")}, [&] { deleted = phonghoc::DeleteRoom(maPH, name); });
    return deleted;
}

// Room 001 is named by a timetable row in TKB, 002 by a row in Phongthi2 and 003 by neither, so
// only 003 may go. DeleteRoom reports these refusals by returning false, not by throwing.
TEST_P(RoomsTest, DeleteRefusedWhileAnythingNamesTheRoom)
{
    room("001", "P1", "LT", "001");
    room("002", "P2", "LT", "001");
    room("003", "P3", "LT", "001");
    row("TKB", {{"MaLHP", QStringLiteral("121KTOHP0101")}, {"Ngay", QDateTime(QDate(2024, 9, 9), QTime())}, {"Tiet", 1},
                {"MaPH", QStringLiteral("001")}, {"Sotiet", 3}});
    row("Phongthi2", {{"MaPT2", QStringLiteral("X1")}, {"MaPH", QStringLiteral("002")}});
    EXPECT_FALSE(deleteRoom(QStringLiteral("001"), QStringLiteral("P1")));
    EXPECT_FALSE(deleteRoom(QStringLiteral("002"), QStringLiteral("P2")));
    EXPECT_TRUE(deleteRoom(QStringLiteral("003"), QStringLiteral("P3")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Phonghoc")), 2);
    // Only the deletion that took place is logged; the two refused ones leave no entry.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Nhatky WHERE Congviec = 'Xoá phòng'")), 1);
}

// Two workstations hold one group's rooms: B renames a room, A's stale Delete
// of it is refused with the list's message and the room keeps B's name; a
// list loaded afterwards deletes it.
TEST_P(RoomsTest, AStaleDeleteOfARoomRenamedElsewhereIsRefusedAndTheRoomStays)
{
    room("001", "P1", "LT", "001");
    room("002", "P2", "LT", "001");
    const QString group = QStringLiteral("001"), code = QStringLiteral("002");
    const gridsave::Table deleteA = phonghoc::deleteTable(group);
    // A's row must be loaded before B saves: it holds the name P1, and the difference from the
    // stored name is what makes the later delete stale.
    const QVector<gridsave::Row> shownByA{testkit::loadedRow(deleteA, {code})};
    const gridsave::Table saveB = phonghoc::roomsTable(group, true);
    // B loads through roomsTable, because its rows carry the editable fields with the name first,
    // the value changed below.
    QVector<gridsave::Row> renamedByB{testkit::loadedRow(saveB, {code})};
    renamedByB[0].values[0] = QStringLiteral("P2 mới");
    gridsave::save(saveB, renamedByB);

    try {
        // A try block is used instead of EXPECT_THROW because the message of the exception is
        // checked as well as its type.
        gridsave::erase(deleteA, shownByA);
        ADD_FAILURE() << "a stale Delete passed";
    } catch (const gridsave::Stale &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("máy khác"))) << e.text().toStdString();
    }
    EXPECT_EQ(value(QStringLiteral("SELECT Tenphong FROM Phonghoc WHERE MaPH = '002'")).toString(), QStringLiteral("P2 mới"));

    // The row is loaded afresh and now carries B's name, so the same kind of delete goes through
    // and only room 001 is left.
    const gridsave::Table deleteAgain = phonghoc::deleteTable(group);
    gridsave::erase(deleteAgain, {testkit::loadedRow(deleteAgain, {code})});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Phonghoc")), 1);
}

// A list loaded before another workstation placed a class in one of its
// rooms: that room's Delete is refused and the class keeps it.
TEST_P(RoomsTest, ADeleteOfARoomUsedSinceTheListLoadedIsRefused)
{
    room("001", "P1", "LT", "001");
    const gridsave::Table del = phonghoc::deleteTable(QStringLiteral("001"));
    const QVector<gridsave::Row> shown{testkit::loadedRow(del, {QStringLiteral("001")}, QStringLiteral("P1"))};
    row("TKB", {{"MaLHP", QStringLiteral("121KTOHP0101")}, {"Ngay", QDateTime(QDate(2024, 9, 9), QTime())}, {"Tiet", 1},
                {"MaPH", QStringLiteral("001")}, {"Sotiet", 3}});
    // The room's own row has not changed since it was loaded. What stops the delete is the TKB row
    // added after the load, so use is checked when deleting and not only when the list is read.
    EXPECT_THROW(gridsave::erase(del, shown), gridsave::Refused);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Phonghoc WHERE MaPH = '001'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TKB WHERE MaPH = '001'")), 1);
}

// Calls the window's button handlers directly and follows one new row from the failed check to the
// stored room.
TEST_P(RoomsTest, ListWindowListsTypedRoomsAndSavesThroughItsChecks)
{
    room("001", "Zeta", "LT", "001");
    room("002", "Alpha", "TH", "001");
    room("003", "Không loại", "XX", "001");
    room("004", "Nhà B", "LT", "002");
    // The chosen room has to be set before the load, which makes its row the current one.
    gMaPHChon = QStringLiteral("001");
    auto w = std::make_unique<frmDSPH>();
    w->LoadData(QStringLiteral("'001'"));
    // Of the four rooms, 003 drops out for its unknown type and 004 for its group. The other two
    // are sorted by name and grid rows count from 1, so Alpha is row 1 and Zeta row 2.
    ASSERT_EQ(w->Grid->Rows(), 2) << "a room without a known type is not listed";
    EXPECT_EQ(w->Grid->CellText(1, frmDSPH::colTen), QStringLiteral("Alpha"));
    EXPECT_EQ(w->Grid->CellText(1, frmDSPH::colLoai), QStringLiteral("Thực hành"));
    // A type cell shows the type's name and carries its code as data, and Phonghoc stores the
    // code. A test that fills the cell must therefore give both, as is done for row 3 below.
    EXPECT_EQ(w->Grid->CellData(1, frmDSPH::colLoai), QStringLiteral("TH"));
    EXPECT_EQ(w->Grid->Row(), 2) << "the chosen room is current";

    // An incomplete new row: warned, that row current, nothing written.
    w->cmdNew_Click();
    ASSERT_EQ(w->Grid->Rows(), 3);
    w->Grid->SetCell(3, frmDSPH::colTen, QStringLiteral("Mới"));
    w->cmdSave_Click();
    EXPECT_TRUE(boxes.texts.contains(QStringLiteral("Chưa nhập số chỗ.")));
    EXPECT_EQ(w->Grid->Row(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Phonghoc")), 4);

    w->Grid->SetCell(3, frmDSPH::colSocho, QStringLiteral("25"));
    w->Grid->SetCell(3, frmDSPH::colLoai, QStringLiteral("Lý thuyết"), QStringLiteral("LT"));
    w->cmdSave_Click();
    // The next code is 005 although group 001 holds no room 004: codes are counted over all
    // groups. The save also shows the new code in the grid.
    EXPECT_EQ(w->Grid->CellText(3, frmDSPH::colMaPH), QStringLiteral("005"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Phonghoc WHERE MaPH = '005' AND MaNP = '001'")), 1);

    // Adding needs a room group, not the tree's root.
    gKeyNP = QStringLiteral("0");
    boxes.texts.clear();
    w->cmdNew_Click();
    EXPECT_EQ(w->Grid->Rows(), 3);
    EXPECT_TRUE(boxes.texts.contains(QStringLiteral("Cần chọn nhóm phòng.")));

    // A handler run from the menu checks its own right.
    right("DL_PH_DEL", false);
    w->Grid->setCurrentCell(1, frmDSPH::colTen);
    // Room 001 is current and a question would be answered Yes, so the missing right is what keeps
    // the five rooms.
    w->cmdDel_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Phonghoc")), 5);
}

// Keys typed right after Lưu go to the list: the "Lưu xong" notice shows
// without waiting and takes neither the focus nor the keys.
TEST_P(RoomsTest, KeysTypedRightAfterASaveLandInTheList)
{
    room("001", "Alpha", "LT", "001");
    room("002", "Beta", "LT", "001");
    frmDSPH w;
    w.LoadData(QStringLiteral("'001'"));
    w.show();
    // The focus checks and typed keys below need an active window, so the test ends here if it
    // does not become one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Grid->SetCell(1, frmDSPH::colGhichu, QStringLiteral("Đã sửa"));
    w.Grid->setFocus();
    // The changed cell is in row 1 and the current one in row 2, so the saved text and the text
    // typed later cannot be mistaken for each other.
    w.Grid->setCurrentCell(2, frmDSPH::colGhichu);
    // A real click on the button goes through Qt's mouse and focus handling, which a direct call
    // of the handler would skip.
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("cmdSave")), Qt::LeftButton);
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Phonghoc WHERE Ghichu = 'Đã sửa'")), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
    QWidget *notice = nullptr;
    // The window offers no pointer to the notice, so it is looked up by object name among the
    // top-level widgets, leaving out hidden ones.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmSuccess") && top->isVisible())
            notice = top;
    ASSERT_TRUE(notice) << "the notice shows while the user goes on";
    // The notice never takes the focus. (The offscreen platform activates the
    // busy notice the save showed and leaves it so; a desktop does not.)
    EXPECT_NE(QGuiApplication::focusWindow(), notice->windowHandle());
    // The save reloads the list for viewing; Sửa opens it again.
    w.cmdEdit_Click();
    // The keys go to the window and not to the grid, so Qt hands them to whatever has the focus.
    // Sent to the grid directly they would arrive even if the focus had been lost.
    for (const char c : std::string("Cao"))
        QTest::keyClick(w.windowHandle(), c);
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(notice->isVisible()) << "typed while the notice shows";
    EXPECT_EQ(w.Grid->CellText(2, frmDSPH::colGhichu), QStringLiteral("Cao"));
    EXPECT_TRUE(w.DaSua());
    // Waiting this way keeps the event loop running, which the notice needs to close, and gives up
    // after 3000 ms.
    EXPECT_TRUE(QTest::qWaitFor([notice] { return !notice->isVisible(); }, 3000)) << "the notice closes by itself";
}

TEST_P(RoomsTest, GroupCodesAndPlaceInTheTree)
{
    row("Nhomphong", {{"MaNP", QStringLiteral("003")}, {"Nhomphong", QStringLiteral("Tầng 1")}, {"MaNPcha", QStringLiteral("001")},
                      {"MaNPgoc", QStringLiteral("001")}});
    // A new group is seen by its creator; lan is left unticked.
    const QVector<gridsave::Row> ticks = testkit::tickedRows(QStringLiteral("RightsNhomphong"), QStringLiteral("MaNP"), {}, {});
    // When adding, the second argument is the parent. Under '0' the new group is its own top
    // group, so 004 gets MaNPgoc 004; under 003, which belongs to 001, group 005 gets MaNPgoc 001.
    EXPECT_EQ(phonghoc::SaveGroup(true, QStringLiteral("0"), QStringLiteral("Nhà C"), {}, ticks), QStringLiteral("004"));
    EXPECT_EQ(phonghoc::SaveGroup(true, QStringLiteral("003"), QStringLiteral(" P ban "), {}, ticks), QStringLiteral("005"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Nhomphong WHERE MaNP = '004' AND MaNPcha = '0' AND MaNPgoc = '004'")), 1);
    // The name is stored with the blanks around it, as given.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Nhomphong WHERE MaNP = '005' AND MaNPcha = '003' AND MaNPgoc = '001' "
                                   "AND Nhomphong = ' P ban '")),
              1);
    // One row in all and one with Ok = 1: the creator has a row, and lan, left unticked, gets
    // none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RightsNhomphong WHERE MaNP = '005'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RightsNhomphong WHERE MaNP = '005' AND Ok = 1")), 1);

    // A rename keeps the place; without ticks the rights rows stay as they are.
    right("HT_RIGHT", true);
    // These ticks are loaded before the rename and used after it. They still fit, because the
    // rename with no ticks leaves the rights rows alone.
    const QVector<gridsave::Row> all =
        testkit::tickedRows(QStringLiteral("RightsNhomphong"), QStringLiteral("MaNP"), QStringLiteral("005"), {QStringLiteral("lan")});
    EXPECT_EQ(phonghoc::SaveGroup(false, QStringLiteral("005"), QStringLiteral("Phòng ban"), phonghoc::LoadGroup(QStringLiteral("005")), {}), QStringLiteral("005"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Nhomphong WHERE MaNP = '005' AND MaNPcha = '003' AND MaNPgoc = '001' "
                                   "AND Nhomphong = 'Phòng ban'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RightsNhomphong WHERE MaNP = '005' AND Ok = 1")), 1);
    // When editing, the second argument is the group itself. The snapshot is loaded again because
    // the rename above changed the stored row and the earlier one would be stale.
    phonghoc::SaveGroup(false, QStringLiteral("005"), QStringLiteral("Phòng ban"), phonghoc::LoadGroup(QStringLiteral("005")), all);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RightsNhomphong WHERE MaNP = '005' AND Ok = 1")), 2);

    // Takes the codes 006 to 999, so that, as with the rooms, no three-digit code is left for a
    // new group.
    for (int i = 6; i <= 999; ++i)
        row("Nhomphong", {{"MaNP", QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))}, {"Nhomphong", QStringLiteral("x")},
                          {"MaNPcha", QStringLiteral("0")}});
    EXPECT_THROW(phonghoc::SaveGroup(true, QStringLiteral("0"), QStringLiteral("Tràn"), {}, ticks), db::DbError);
}

TEST_P(RoomsTest, AGroupChangedOrDeletedElsewhereIsNotWrittenOver)
{
    row("Nhomphong", {{"MaNP", QStringLiteral("007")}, {"Nhomphong", QStringLiteral("Nhà D")}, {"MaNPcha", QStringLiteral("0")},
                      {"MaNPgoc", QStringLiteral("007")}});
    const struct {
        const char *elsewhere;
        recordsave::Stale::Kind kind;
        const char *left; // the groups named 007 afterwards
    } cases[] = {
        {"UPDATE Nhomphong SET Nhomphong = 'Nhà D mới' WHERE MaNP = '007'", recordsave::Stale::Changed, "Nhà D mới"},
        {"DELETE FROM Nhomphong WHERE MaNP = '007'", recordsave::Stale::Deleted, ""},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.elsewhere);
        // Each case runs in a transaction that is rolled back at its end, so the second case finds
        // group 007 again with its first name.
        conn().begin();
        // The snapshot has to be taken before the change from elsewhere; SaveGroup compares the
        // stored group with it.
        const recordsave::Snapshot loaded = phonghoc::LoadGroup(QStringLiteral("007"));
        testkit::seeded(conn(), QString::fromUtf8(k.elsewhere));
        try {
            phonghoc::SaveGroup(false, QStringLiteral("007"), QStringLiteral("Nhà E"), loaded, {});
            ADD_FAILURE() << "a stale group was saved";
        } catch (const recordsave::Stale &e) {
            EXPECT_EQ(e.kind(), k.kind);
        }
        // After the DELETE there is no row, so the value read has an empty text and matches the
        // empty string of that case.
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Nhomphong FROM Nhomphong WHERE MaNP = '007'")).toString(),
                  QString::fromUtf8(k.left));
        conn().rollback();
    }
    // With a fresh snapshot the same rename is accepted, so the refusals above came from the
    // changes and not from the group or the new name.
    phonghoc::SaveGroup(false, QStringLiteral("007"), QStringLiteral("Nhà E"), phonghoc::LoadGroup(QStringLiteral("007")), {});
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Nhomphong FROM Nhomphong WHERE MaNP = '007'")).toString(), QStringLiteral("Nhà E"));
}

TEST_P(RoomsTest, GroupDialogWritesRightsOnlyForAGrantingAccount)
{
    // lan starts with a tick so that a save which wrongly rewrote the rights would show.
    row("RightsNhomphong", {{"MaUser", QStringLiteral("lan")}, {"MaNP", QStringLiteral("001")}, {"Ok", 1}, {"Nochild", 1},
                            {"Expand", 1}});
    right("HT_RIGHT", false);
    // Both globals must be set before the dialog is built: it fills in the group's name on
    // construction, and with gThemMoi off it edits the group in gKeyNP.
    gThemMoi = false;
    gKeyNP = QStringLiteral("001");
    {
        frmNhomphong d;
        EXPECT_EQ(d.txtTenNP->text(), QStringLiteral("Nhà A"));
        d.txtTenNP->setText(QStringLiteral("   "));
        // A blank name only brings the warning. The same dialog then takes a corrected name and a
        // second OK.
        d.cmdOk_Click();
        EXPECT_TRUE(boxes.texts.contains(QStringLiteral("Chưa nhập tên nhóm phòng.")));
        d.txtTenNP->setText(QStringLiteral("Nhà A1"));
        d.cmdOk_Click();
        // The dialog hands its outcome over in globals: gDongY says it was accepted and gKeyNPLuu
        // holds the code of the saved group.
        EXPECT_TRUE(gDongY);
        EXPECT_EQ(gKeyNPLuu, QStringLiteral("001"));
    }
    EXPECT_EQ(value(QStringLiteral("SELECT Nhomphong FROM Nhomphong WHERE MaNP = '001'")).toString(), QStringLiteral("Nhà A1"));
    // lan's tick is untouched; the signed-in account's row is written seeing.
    EXPECT_EQ(value(QStringLiteral("SELECT Ok FROM RightsNhomphong WHERE MaNP = '001' AND MaUser = 'lan'")).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RightsNhomphong WHERE MaNP = '001' AND Ok = 1")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RightsNhomphong WHERE MaNP = '001' AND MaUser = ? AND Ok = 1"), {gMaUser}), 1);

    // Adding without the granting right: only the creator and the administrators see the group.
    gThemMoi = true;
    // When adding, gKeyNP is the parent, here the root, and the new code comes back in gKeyNPLuu:
    // 003, after the seeded 001 and 002.
    gKeyNP = QStringLiteral("0");
    {
        frmNhomphong d;
        d.txtTenNP->setText(QStringLiteral("Nhà D"));
        d.cmdOk_Click();
    }
    EXPECT_EQ(gKeyNPLuu, QStringLiteral("003"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RightsNhomphong WHERE MaNP = '003' AND Ok = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RightsNhomphong WHERE MaNP = '003' AND MaUser = 'lan' AND Ok = 1")), 0);
}

// Two workstations hold the group dialog: B gives lan her view of the
// group. A's rename keeps it; A ticking lan as well is refused with the
// dialog's question, and nothing of A's is written.
TEST_P(RoomsTest, AGroupTickMadeElsewhereIsKeptAndAStaleTickIsRefused)
{
    right("HT_RIGHT", true);
    gThemMoi = false;
    gKeyNP = QStringLiteral("001");
    const auto tickLan = [](frmNhomphong &d) { d.cboUser->setChecked(d.cboUser->FindItem(QStringLiteral("lan"), bmTxCombo::bmSItemText), true); };
    for (const bool aTicksToo : {false, true}) {
        SCOPED_TRACE(aTicksToo ? "A ticks lan too" : "A renames");
        // Undone at the end of the pass, so lan starts without a tick both times.
        conn().begin();
        // A's dialog is built before B's saves and so holds the rights as they were before lan's
        // tick.
        frmNhomphong a;
        {
            frmNhomphong b;
            tickLan(b);
            b.cmdOk_Click();
            // If B had not saved, nothing would be stale and the rest of the pass would prove
            // nothing.
            ASSERT_EQ(b.result(), QDialog::Accepted);
        }
        a.txtTenNP->setText(QStringLiteral("Nhà A ở máy A"));
        if (aTicksToo)
            tickLan(a);
        boxes.texts.clear();
        a.cmdOk_Click();
        // One row is right in both passes. In the first, A did not touch lan's tick, so A's older
        // view of it is not written back; in the second, A's save is refused.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RightsNhomphong WHERE MaNP = '001' AND MaUser = 'lan' AND Ok = 1")), 1)
            << "B's tick is kept";
        const QString name = value(QStringLiteral("SELECT Nhomphong FROM Nhomphong WHERE MaNP = '001'")).toString();
        if (aTicksToo) {
            ASSERT_EQ(boxes.texts.size(), 1);
            // The refusal names the group as A typed it, not by its stored name.
            EXPECT_TRUE(testkit::isRefusal(boxes.texts.at(0), QStringLiteral("Nhóm phòng Nhà A ở máy A (quyền xem của tài khoản")));
            // The rename is dropped along with the refused tick: the name and the rights are saved
            // together or not at all.
            EXPECT_EQ(name, QStringLiteral("Nhà A"));
        } else {
            EXPECT_EQ(boxes.texts, QStringList());
            EXPECT_EQ(name, QStringLiteral("Nhà A ở máy A"));
        }
        conn().rollback();
    }
}

CAD_DB_TEST(RoomsTest);

} // namespace
