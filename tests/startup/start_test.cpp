// The start before sign-in: connection settings, the sign-in window's load,
// the splash and the about box.
#include "LoginFixture.h"
#include "testkit/Guard.h"
#include "testkit/Race.h"

#include "shared/Globals.h"
#include "shared/Paths.h"
#include "shared/Profile.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"
#include "shared/modSysDate.h"
#include "startup/FormLook.h"
#include "startup/StartLog.h"
#include "startup/frmAbout.h"
#include "startup/frmConnectDB.h"
#include "startup/frmLogin.h"
#include "startup/frmSplash.h"
#include "startup/modLogin.h"
#include "startup/UpgradeSeeds.h"
#include "startup/modSchema.h"
#include "shared/FileWrite.h"
#include "testkit/Tools.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using modDeclares::ReadIni;

namespace {

const QString kOption = QStringLiteral("OPTION");

// A fresh workstation: no settings file, boxes answered without a screen.
class Workstation : public ::testing::Test {
protected:
    // Removes the settings file and the start log first, so that a key or a log line left by an
    // earlier test cannot satisfy a check here. A file that does not exist is no error, as the
    // result of the removal is not looked at.
    void SetUp() override
    {
        QFile::remove(modDeclares::iniPath());
        QFile::remove(startlog::file());
        // The handler appends to this fixture's list and answers OK, so no box waits for a user.
        // It captures this, which is why TearDown has to put the former handler back before the
        // fixture is destroyed.
        m_previous = controls::setMessageHandler([this](const controls::MessageRequest &r) {
            messages << r.text;
            return int(controls::AnsOK);
        });
        // True makes the dialog's OK button try the connection before it saves. False is the use
        // from the menu, where it saves without trying; the tests of that path switch the flag
        // themselves.
        gKetnoiKhoidong = true;
    }
    void TearDown() override
    {
        controls::setMessageHandler(m_previous);
        QFile::remove(modDeclares::iniPath());
        gConnection.close();
        gKetnoiKhoidong = true;
    }
    // The texts of the boxes shown since the last clear, in order. The handler just appends, so a
    // test with several dialogs clears the list between them.
    QStringList messages;

private:
    controls::MessageHandler m_previous;
};

// The values mark the edges of the range that skips the dialog: 1 to 255 do, while 0, 256, a
// negative number, a letter and an empty value do not. Without a settings file the answer is false
// too, so a new workstation sees the dialog.
TEST_F(Workstation, ShowNextDecidesWhetherTheDialogIsSkipped)
{
    EXPECT_FALSE(modLogin::ConnectAtStart()); // no file
    const struct { const char *value; bool direct; } cases[] = {
        {"0", false}, {"1", true}, {"2", true}, {"255", true}, {"256", false}, {"-1", false}, {"x", false}, {"", false},
    };
    for (const auto &c : cases) {
        testkit::setIni(kOption, QStringLiteral("ShowNext"), QString::fromLatin1(c.value));
        EXPECT_EQ(modLogin::ConnectAtStart(), c.direct) << c.value;
        // The dialog ticks its box for 1 only.
        frmConnectDB dlg;
        // qstrcmp gives 0 for equal strings, so a tick is expected for "1" alone. The values 2 and
        // 255 therefore skip the dialog at start and still leave the box unticked once the dialog
        // is opened.
        EXPECT_EQ(dlg.chkDisplay->isChecked(), qstrcmp(c.value, "1") == 0) << c.value;
    }
}

TEST_F(Workstation, FreshWorkstationConnectsAndSavesTheSettings)
{
    frmConnectDB dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Kết nối cơ sở dữ liệu"));
    EXPECT_TRUE(dlg.txtServer->text().isEmpty());
    EXPECT_TRUE(dlg.txtPass->text().isEmpty());
    EXPECT_FALSE(dlg.chkDisplay->isChecked());
    // The server box stays empty, so the database name is taken as the name of an SQLite file.
    // That lets the test connect without a server.
    dlg.txtDBName->setText(QStringLiteral("fresh-start.db"));
    dlg.txtPass->setText(QStringLiteral("p@ss word"));
    dlg.chkDisplay->setChecked(true);
    dlg.cmdOK->click();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_TRUE(gConnection.isOpen());
    // The default "?" would come back if the key were not in the file, so an empty result shows
    // that ServerName was written with an empty value.
    EXPECT_EQ(ReadIni(kOption, QStringLiteral("ServerName"), QStringLiteral("?")), QString());
    EXPECT_EQ(ReadIni(kOption, QStringLiteral("DatabaseName")), QStringLiteral("fresh-start.db"));
    EXPECT_EQ(ReadIni(kOption, QStringLiteral("ShowNext")), QStringLiteral("1"));
    // The password is kept scrambled, never as typed.
    const QString kept = ReadIni(kOption, QStringLiteral("Password"));
    EXPECT_NE(kept, QStringLiteral("p@ss word"));
    // ScrambleText undoes itself: applied to the stored text it gives the typed password again.
    // The same call can therefore prepare a stored value, as happens with the "@" below.
    EXPECT_EQ(modHethong::ScrambleText(kept), QStringLiteral("p@ss word"));
    EXPECT_TRUE(modLogin::ConnectAtStart());
    // The next dialog shows what was saved.
    frmConnectDB again;
    EXPECT_EQ(again.txtPass->text(), QStringLiteral("p@ss word"));
    EXPECT_EQ(again.txtDBName->text(), QStringLiteral("fresh-start.db"));
    // A stored "@" stands for an empty password.
    testkit::setIni(kOption, QStringLiteral("Password"), modHethong::ScrambleText(QStringLiteral("@")));
    frmConnectDB third;
    EXPECT_TRUE(third.txtPass->text().isEmpty());
    // The name typed above has no folder, so the path to delete is asked from the connection
    // instead of being put together here.
    QFile::remove(gConnection.sqliteFile());
}

TEST_F(Workstation, FailedConnectionKeepsTheDialogAndLogsTheDetails)
{
    testkit::setIni(kOption, QStringLiteral("ServerName"), QStringLiteral("earlier"));
    frmConnectDB dlg;
    // Port 1 on the machine itself normally has no listener, so the attempt fails without an
    // outside server taking part.
    dlg.txtServer->setText(QStringLiteral("127.0.0.1:1"));
    dlg.txtUser->setText(QStringLiteral("nobody"));
    dlg.cmdOK->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Không thể kết nối đến máy chủ SQL Server\r\n")));
    // The server's own text is in the log, not on the screen.
    EXPECT_FALSE(messages.first().contains(QStringLiteral("127.0.0.1")));
    QFile log(startlog::file());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("127.0.0.1")));
    // The result of a QDialog is 0 until it is accepted, so this says that OK did not close the
    // dialog with success.
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_TRUE(dlg.cmdOK->isEnabled());
    EXPECT_EQ(ReadIni(kOption, QStringLiteral("ServerName")), QStringLiteral("earlier"));
}

TEST_F(Workstation, AFailedConnectionSaysWhatWentWrongAndPointsToTheLogOnlyWhenWritten)
{
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.db"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An SQLite file starts with a fixed header of 100 bytes. 400 bytes of x are long enough
        // to hold one but do not match it. An empty file would not do, since SQLite takes that as
        // a new database.
        f.write(QByteArray(400, 'x'));
    }
    const auto native = [](const QString &p) { return QDir::toNativeSeparators(p); };
    struct Case {
        QString server;
        QString database;
        QString message;
    };
    QVector<Case> cases = {
        {QString(), junk, QStringLiteral("Tệp ") + native(junk) + QStringLiteral(" không phải là cơ sở dữ liệu hoặc đã hỏng.")},
        {QString(), QStringLiteral("/no-such-folder/a.db"), QStringLiteral("Không tìm thấy thư mục ") + native(QStringLiteral("/no-such-folder")) + QLatin1Char('.')},
        {QStringLiteral("127.0.0.1:1"), QString(), modLogin::NoConnectionText() + QStringLiteral("\r\nMáy chủ không trả lời.")},
    };
    // Root may read a file whatever its permission bits say, so the unreadable file is tried when
    // the tests run as another user.
    if (::geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("locked.db"));
        QFile::copy(junk, locked);
        QFile::setPermissions(locked, QFileDevice::Permissions());
        cases.append({QString(), locked, QStringLiteral("Không đọc được tệp cơ sở dữ liệu ") + native(locked) + QLatin1Char('.')});
    }
    const auto tryConnect = [this](const Case &c) {
        messages.clear();
        frmConnectDB dlg;
        dlg.txtServer->setText(c.server);
        dlg.txtUser->setText(QStringLiteral("nobody"));
        dlg.txtDBName->setText(c.database);
        dlg.cmdOK->click();
        EXPECT_EQ(dlg.result(), 0);
    };
    for (const Case &c : std::as_const(cases)) {
        tryConnect(c);
        EXPECT_EQ(messages, QStringList{c.message + QStringLiteral("\r\n") + startlog::seeLog()}) << qPrintable(c.database);
    }
    // The log cannot be written (a folder stands in its place): no pointer to it.
    QFile::remove(startlog::file());
    // A folder at the log's path makes opening the log fail for root as well, which taking away
    // the write permission would not.
    ASSERT_TRUE(QDir().mkpath(startlog::file()));
    tryConnect(cases.first());
    EXPECT_EQ(messages, QStringList{cases.first().message});
    // SetUp removes the log with QFile::remove, which does not delete a folder. Left in place, it
    // would keep later tests from having a log.
    QDir(startlog::file()).removeRecursively();
}

// The address that fails in the tests above is accepted here without a message, which shows that
// no connection was tried. The unticked box is stored as 0 and not left out.
TEST_F(Workstation, MenuUseSavesWithoutTrying)
{
    gKetnoiKhoidong = false;
    frmConnectDB dlg;
    dlg.txtServer->setText(QStringLiteral("127.0.0.1:1"));
    dlg.cmdOK->click();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_FALSE(gConnection.isOpen());
    EXPECT_EQ(ReadIni(kOption, QStringLiteral("ServerName")), QStringLiteral("127.0.0.1:1"));
    EXPECT_EQ(ReadIni(kOption, QStringLiteral("ShowNext")), QStringLiteral("0"));
}

TEST_F(Workstation, ASettingsFileThatCannotBeWrittenIsSaidAndLeftAsItIs)
{
    // UTF-16 without its byte-order mark: which byte order is a guess, so the
    // file is neither read nor rewritten; a folder in the file's place cannot be.
    QByteArray utf16;
    // Puts a zero byte after each character, so "[" becomes 5B 00, which is little-endian UTF-16.
    // The text is a proper OPTION section, so a dialog that did read it would show dbhost in the
    // server box.
    for (const char c : QByteArray("[OPTION]\r\nServerName=dbhost\r\n"))
        utf16.append(c).append('\0');
    const struct {
        const char *name;
        bool folder;
        const char *says;
    } cases[] = {{"utf16", false, "không đọc được chắc chắn"}, {"folder", true, "Không đọc được tệp"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        QFile::remove(modDeclares::iniPath());
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(modDeclares::iniPath()));
        } else {
            QFile f(modDeclares::iniPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(utf16);
        }
        // On the menu path OK does not connect, so the one message expected below can come from
        // the save alone.
        gKetnoiKhoidong = false;
        frmConnectDB dlg;
        EXPECT_TRUE(dlg.txtServer->text().isEmpty());
        dlg.txtServer->setText(QStringLiteral("127.0.0.1:1"));
        dlg.cmdOK->click();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(QString::fromUtf8(c.says))) << messages.first().toStdString();
        EXPECT_TRUE(messages.first().contains(QDir::toNativeSeparators(modDeclares::iniPath())));
        EXPECT_TRUE(messages.first().endsWith(QStringLiteral("Thông tin kết nối chưa được lưu cho các lần sau.")));
        EXPECT_EQ(dlg.result(), 0) << "the dialog stays with what was typed";
        if (c.folder) {
            QDir(modDeclares::iniPath()).removeRecursively();
        } else {
            QFile f(modDeclares::iniPath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Compared byte for byte, since a rewrite in another encoding would keep the text and
            // still change the file.
            EXPECT_EQ(f.readAll(), utf16);
        }
    }
    QFile::remove(modDeclares::iniPath());
}

// The dialog's five keys are one write of the file: on a disk that fills up
// it says nothing was saved, and the file keeps the old server with the old
// account and database, byte for byte; with room, all five go in at once.
TEST_F(Workstation, TheConnectionSettingsAreOneWriteAndAFullDiskLeavesTheOldFileWhole)
{
    testkit::setIni(kOption, QStringLiteral("ServerName"), QStringLiteral("old-server"));
    testkit::setIni(kOption, QStringLiteral("UserName"), QStringLiteral("old-user"));
    testkit::setIni(kOption, QStringLiteral("DatabaseName"), QStringLiteral("old-db"));
    QFile f(modDeclares::iniPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();
    gKetnoiKhoidong = false;
    const auto fill = [](frmConnectDB &dlg) {
        dlg.txtServer->setText(QStringLiteral("new-server"));
        dlg.txtUser->setText(QStringLiteral("new-user"));
        dlg.txtDBName->setText(QStringLiteral("new-db"));
    };
    // A full disk, and one with room for part of the file.
    for (const qint64 room : {qint64(0), qint64(40)}) {
        SCOPED_TRACE(room);
        messages.clear();
        // The hook tells the writer how many bytes there is room for at a path. Files other than
        // the settings get -1, which sets no limit. It holds references to local variables, so it
        // is taken away straight after the click, before they go out of scope.
        filewrite::setRoomHook([&](const QString &p) { return p == modDeclares::iniPath() ? room : -1; });
        frmConnectDB dlg;
        fill(dlg);
        dlg.cmdOK->click();
        filewrite::setRoomHook({});
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(QStringLiteral("ổ đĩa đã đầy"))) << messages.first().toStdString();
        EXPECT_TRUE(messages.first().endsWith(QStringLiteral("Thông tin kết nối chưa được lưu cho các lần sau.")));
        EXPECT_EQ(dlg.result(), 0) << "the dialog stays with what was typed";
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // With 40 bytes of room, a save that overwrote the file in place would leave a cut-off
        // text behind. The comparison with the old bytes would show it.
        EXPECT_EQ(f.readAll(), old);
        f.close();
    }
    // A disk with room for one write of the file: the dialog needs no more.
    messages.clear();
    int writes = 0;
    // At the first call for the settings file writes is 0, so the answer is -1 and the count
    // becomes 1. A second call would be told 0 bytes and fail. Saving the five keys one by one
    // would thus show a message and a higher count.
    filewrite::setRoomHook([&](const QString &p) { return p == modDeclares::iniPath() ? (writes++ == 0 ? -1 : 0) : -1; });
    frmConnectDB dlg;
    fill(dlg);
    dlg.cmdOK->click();
    filewrite::setRoomHook({});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(ReadIni(kOption, QStringLiteral("ServerName")), QStringLiteral("new-server"));
    EXPECT_EQ(ReadIni(kOption, QStringLiteral("UserName")), QStringLiteral("new-user"));
    EXPECT_EQ(ReadIni(kOption, QStringLiteral("DatabaseName")), QStringLiteral("new-db"));
}

// A small database of one row, made and read outside the program.
void makeSmallDatabase(const QString &file)
{
    {
        // The handle and the query live in an inner block because removeDatabase must not run
        // while objects still use the connection. Qt would warn, and the query would stop working.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("made"));
        d.setDatabaseName(file);
        ASSERT_TRUE(d.open());
        QSqlQuery q(d);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Kept (x int)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Kept VALUES (1)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("made"));
}

// "ok, <tables>, <rows of the first table>": the file is whole and holds what it held.
QString wholeAndRows(const QString &file)
{
    // Stays empty when the file cannot be opened. For a file from makeSmallDatabase the result is
    // "ok, 1, 1": a whole file, one table, one row in it.
    QString out;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read"));
        d.setDatabaseName(file);
        // Opened read-only, so that looking at the file neither creates one that is not there nor
        // alters the state being compared.
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (d.open()) {
            QSqlQuery q(d);
            q.exec(QStringLiteral("PRAGMA integrity_check"));
            out = q.next() ? q.value(0).toString() : QStringLiteral("?");
            // An aggregate without GROUP BY gives one row even when there are no tables. Column 0
            // is the number of tables and column 1 the lowest table name; taking the minimum makes
            // two calls count the rows of the same table.
            q.exec(QStringLiteral("SELECT count(*), min(name) FROM sqlite_master WHERE type = 'table'"));
            const QString first = q.next() ? q.value(1).toString() : QString();
            out += QStringLiteral(", ") + q.value(0).toString();
            q.exec(QStringLiteral("SELECT count(*) FROM ") + first);
            out += QStringLiteral(", ") + (q.next() ? q.value(0).toString() : QStringLiteral("?"));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read"));
    return out;
}

// Connects to the file as a user does at start and, when that goes, loads
// the sign-in window; the messages the user got.
QStringList startOn(const QString &file, QStringList &messages)
{
    // The parameter has to be the fixture's own list, since the handler appends to that one. The
    // return value is a copy, so it outlives the clearing at the next start.
    messages.clear();
    gKetnoiKhoidong = true;
    {
        frmConnectDB dlg;
        dlg.txtDBName->setText(file);
        dlg.cmdOK->click();
        if (dlg.result() == QDialog::Accepted) {
            frmLogin w;
            w.Load();
        }
    }
    // Dialog and window are gone by now. Closing both connections frees the file for what the
    // callers do next, such as deleting its journals or comparing its contents.
    gConnection.close();
    gLocalDB.close();
    return messages;
}

// A start on a full or nearly full disk says the disk is full, whichever
// step meets it (the connection, or the load preparing the database), and
// never that the database is damaged; the database stays whole, and the log
// says the same when it can be written.
TEST_F(Workstation, AFullDiskAtStartIsSaidAsOne)
{
    // 48 << 20 is 48 MiB, which has to be enough for a complete first start, as the middle part of
    // this test expects one without a message.
    testkit::SmallDisk disk(48 << 20);
    if (!disk.skip().empty())
        GTEST_SKIP() << disk.skip();
    const QString file = disk.filePath(QStringLiteral("Cadmostel.db"));
    // Wants exactly one message that names the full disk, and the same words in the log. The log
    // is deleted at the end, so that the next call cannot pass on an older entry.
    const auto saysFull = [&](const QStringList &said) {
        ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(said.first().contains(QStringLiteral("ổ đĩa đã đầy"))) << said.first().toStdString();
        EXPECT_FALSE(said.first().contains(QStringLiteral("không phải là cơ sở dữ liệu"))) << said.first().toStdString();
        QFile log(startlog::file());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(logged.contains(QStringLiteral("ổ đĩa đã đầy"))) << logged.toStdString();
        log.close();
        QFile::remove(startlog::file());
    };
    {
        SCOPED_TRACE("a first start on a nearly full disk");
        QFile::remove(startlog::file());
        disk.fill(64 * 1024);
        saysFull(startOn(file, messages));
        disk.empty();
    }
    // The program's database, made on a disk with room.
    for (const QString &name : QDir(disk.path()).entryList({QStringLiteral("Cadmostel.db*")}, QDir::Files))
        QFile::remove(disk.filePath(name));
    ASSERT_EQ(startOn(file, messages), QStringList());
    const QString made = wholeAndRows(file);
    ASSERT_TRUE(made.startsWith(QStringLiteral("ok, "))) << made.toStdString();
    for (const qint64 room : {qint64(0), qint64(16 * 1024), qint64(64 * 1024)}) {
        SCOPED_TRACE(room);
        // As a workstation finds it after a clean end: no journal files beside it.
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ended"));
            d.setDatabaseName(file);
            ASSERT_TRUE(d.open());
            // In WAL mode the latest changes may still sit in the -wal file. The truncating
            // checkpoint copies them into the database and cuts the journal to nothing, so the
            // removal of both side files below loses no rows.
            QSqlQuery(d).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ended"));
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
        disk.fill(room);
        const QStringList said = startOn(file, messages);
        disk.empty();
        // With a little room a start may go through; a start that fails says why.
        if (room == 0 || !said.isEmpty())
            saysFull(said);
        EXPECT_EQ(wholeAndRows(file), made);
    }
}

// A database the program may not write is said as such: a read-only file,
// a folder where its journals cannot be made, a read-only disk.
TEST_F(Workstation, ADatabaseThatCannotBeWrittenIsSaidAsOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Cadmostel.db"));
    const auto native = [](const QString &p) { return QDir::toNativeSeparators(p); };
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                   | QFile::ReadOther | QFile::ExeOther;
    // In the first case the file has the rights 444 in a folder with 777, so the file alone stands
    // in the way. In the second the file has 666 but its folder 505, so the file could be written
    // while SQLite cannot create its journal beside it.
    const struct {
        const char *name;
        QFile::Permissions fileRights, folderRights;
        QString says;
    } cases[] = {
        {"read-only file", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther, all | QFile::WriteGroup | QFile::WriteOther,
         QStringLiteral("tệp %1 chỉ cho phép đọc").arg(native(file))},
        {"read-only folder", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup,
         QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther,
         QStringLiteral("không ghi được vào thư mục %1").arg(native(dir.path()))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeSmallDatabase(file);
        const QString made = wholeAndRows(file);
        QFile::setPermissions(file, c.fileRights);
        QFile::setPermissions(dir.path(), c.folderRights);
        QStringList said;
        {
            // Root passes over permission bits, so the start has to run as an ordinary user. The
            // block ends the guard before the rights are restored.
            testkit::AsOrdinaryUser user;
            said = startOn(file, messages);
        }
        // Deleting a file needs write access to its folder, so the folder's rights come back
        // before QFile::remove below. They also come back before the ASSERT, which may leave the
        // test at once.
        QFile::setPermissions(dir.path(), all | QFile::WriteOwner);
        ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(said.first().contains(c.says)) << said.first().toStdString();
        EXPECT_EQ(wholeAndRows(file), made);
        QFile::remove(file);
    }
    testkit::SmallDisk disk;
    // A skip at this point leaves out the read-only disk alone; the two cases above have run by
    // then.
    if (!disk.skip().empty())
        GTEST_SKIP() << disk.skip();
    const QString onDisk = disk.filePath(QStringLiteral("Cadmostel.db"));
    makeSmallDatabase(onDisk);
    ASSERT_TRUE(disk.setReadOnly(true));
    const QStringList said = startOn(onDisk, messages);
    EXPECT_TRUE(disk.setReadOnly(false));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().contains(QStringLiteral("ổ đĩa chứa tệp %1 chỉ cho phép đọc").arg(native(onDisk)))) << said.first().toStdString();
}

TEST_F(Workstation, SplashShowsTheNamesInCapitalsAndRunsOut)
{
    // The splash takes its texts from globals while it is constructed. They are therefore set
    // before each window is made, and put back at the end for the tests that follow.
    const QString saved = gDonvi;
    gDonvi = QStringLiteral("Trường Đại học Cadmostel");
    frmSplash s;
    EXPECT_EQ(s.lblDonvi->text(), QStringLiteral("TRƯỜNG ĐẠI HỌC CADMOSTEL"));
    EXPECT_EQ(s.bmCadmostel->text(), gTieude);
    s.waitTimeUp();
    EXPECT_EQ(s.ticks(), 61);
    EXPECT_FALSE(s.Timer1.isActive());
    profile().ShowTieude = false;
    frmSplash plain;
    // In a window that was not shown, a label is not visible in either case. isHidden tells that
    // this one was hidden on purpose.
    EXPECT_TRUE(plain.bmCadmostel->isHidden());
    profile().ShowTieude = true;
    gDonvi = saved;
}

TEST_F(Workstation, AboutBoxClosesOnTheBackgroundAndTheInstitutionsName)
{
    frmAbout about;
    about.show();
    QTest::mouseClick(about.lblDonviCQ, Qt::LeftButton);
    QTest::mouseClick(about.bmCadmos, Qt::LeftButton);
    EXPECT_TRUE(about.isVisible());
    QTest::mouseClick(about.lblDonvi, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    about.show();
    // A spot five pixels from the left and from the bottom edge, which has to stay free of labels
    // for the click to reach the background.
    QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(5, about.height() - 5));
    EXPECT_FALSE(about.isVisible());
}

// The sign-in window's load on each engine.
class StartLoad : public LoginDb {};

// The birth-date column is chosen from TabCfg, so the table is emptied first and given a single
// row to choose. With the table empty again, the choice falls back to Ngaysinh.
TEST_P(StartLoad, LoadPreparesTheDatabaseAndTheBirthDateColumn)
{
    testkit::setIni(kOption, QStringLiteral("CurrentUser"), QStringLiteral("daotao"));
    testkit::seeded(conn(), QStringLiteral("DELETE FROM TabCfg"));
    testkit::seeded(conn(), QStringLiteral("INSERT INTO TabCfg (FldName, TblName, TenCot) VALUES ('Ngaysinh2', 'Sinhvien', 'Ngày sinh')"));
    gNgaysinhField = QStringLiteral("?");
    frmLogin w;
    ASSERT_TRUE(w.Load()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.txtUser->text(), QStringLiteral("daotao"));
    EXPECT_TRUE(gLocalDB.isOpen());
    EXPECT_EQ(gNgaysinhField, QStringLiteral("Ngaysinh2"));
    EXPECT_EQ(modSchema::StoredVersion(conn()), version::kSchema);
    // A QLocale made without arguments is the program's default one, so this looks at the number
    // format used throughout: commas between thousands and a point before the decimals.
    EXPECT_EQ(QLocale().toString(1234567.5, 'f', 1), QStringLiteral("1,234,567.5"));

    testkit::seeded(conn(), QStringLiteral("DELETE FROM TabCfg"));
    EXPECT_EQ(modLogin::ChooseNgaysinhField(), QStringLiteral("Ngaysinh"));
}

TEST_P(StartLoad, NewerDatabaseEndsTheStartUntouched)
{
    testkit::seeded(conn(), QStringLiteral("UPDATE Version SET VersionID = ?"), {version::kSchema + 1});
    // A program folder whose updater only leaves a mark: the real one would
    // stay open waiting for its user.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString updater = folder.filePath(QLatin1String(modLogin::kUpdaterFile));
    const QString mark = folder.filePath(QStringLiteral("started"));
    {
        QFile f(updater);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(mark).toUtf8());
    }
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString savedFolder = paths::programFolder();
    paths::setProgramFolder(folder.path());
    frmLogin w;
    const bool loaded = w.Load();
    // Put back before the first ASSERT, which could leave the test. If the folder was the
    // application's own directory, an empty string is passed instead of that path.
    paths::setProgramFolder(savedFolder == QCoreApplication::applicationDirPath() ? QString() : savedFolder);
    EXPECT_FALSE(loaded);
    ASSERT_GE(messages.size(), 1);
    EXPECT_EQ(messages.first(), modSchema::NewerDatabaseMessage());
    EXPECT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    // The updater was started.
    for (int i = 0; i < 100 && !QFile::exists(mark); ++i)
        QTest::qWait(50);
    // The updater is a process of its own, so the loop above gives it up to 100 waits of 50 ms,
    // about 5 seconds, and stops as soon as the mark exists.
    EXPECT_TRUE(QFile::exists(mark));
    EXPECT_EQ(modSchema::StoredVersion(conn()), version::kSchema + 1);
    EXPECT_FALSE(gLocalDB.isOpen());
}

// Takes working settings and changes the database name, so the server does answer and refuses.
// Both kinds of failure begin with NoConnectionText; the second line tells them apart.
TEST_P(StartLoad, AServerThatRefusesTheSignInIsToldApartFromOneThatDoesNotAnswer)
{
    if (!isPostgres())
        GTEST_SKIP() << "the embedded database has no server";
    db::ConnectionSettings s = settings();
    s.database = QStringLiteral("no_such_database");
    EXPECT_EQ(modLogin::ConnectionProblem(s),
              modLogin::NoConnectionText()
                  + QStringLiteral("\r\nMáy chủ từ chối đăng nhập: tên đăng nhập, mật khẩu hoặc tên cơ sở dữ liệu không đúng."));
}

// A Version table without its VersionID column makes reading the version fail. The database's
// error names that column, so the name shows whether the raw text went to the log or to the
// screen.
TEST_P(StartLoad, FailedLoadShowsAShortMessageAndLogsTheDetails)
{
    QFile::remove(startlog::file());
    testkit::seeded(conn(), QStringLiteral("DROP TABLE Version"));
    testkit::seeded(conn(), QStringLiteral("CREATE TABLE Version (Khac int)"));
    frmLogin w;
    EXPECT_FALSE(w.Load());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Lỗi xảy ra: ")));
    EXPECT_FALSE(messages.first().contains(QStringLiteral("VersionID")));
    QFile log(startlog::file());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // PostgreSQL folds unquoted names to lower case, so its error may say versionid; the search
    // therefore ignores case.
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("VersionID"), Qt::CaseInsensitive));
}

// Workstations starting at once, two through the start-up's checks and one
// through the deadline save's recompute, over sections whose grade entry is
// open, over, not yet open, or without dates (left as stored).
enum class Entry { Open, Over, Ahead, Undated };
constexpr int kEntrySections = 24;

// Relies on the order of the enumerators: 0 is Open, 1 Over, 2 Ahead, 3 Undated, and 4 is Open
// again. With 24 sections each state occurs six times.
Entry entryOf(int i)
{
    return Entry(i % 4);
}

QString entrySection(int i)
{
    return QStringLiteral("121CDM99%1").arg(i, 2, 10, QLatin1Char('0'));
}

// The lock each section is set to before a round: the opposite of its rule
// for dated ones, so every start-up has them to change.
int lockBefore(int i, int round)
{
    switch (entryOf(i)) {
    case Entry::Open:
        return 1;
    case Entry::Over:
    case Entry::Ahead:
        return 0;
    case Entry::Undated:
        break;
    }
    // Undated sections have no rule, so their lock follows the round: 0 in round 0, 1 in round 1.
    // A start-up that forced them to one value would be caught in one of two successive rounds.
    return round % 2;
}

int lockAfter(int i, int round)
{
    // For dated sections the expected lock is the reverse of the one before: Open goes from 1 to
    // 0, Over and Ahead from 0 to 1. Undated ones keep what the round gave them.
    return entryOf(i) == Entry::Undated ? round % 2 : 1 - lockBefore(i, round);
}

void setEntryLocks(int round)
{
    for (int i = 0; i < kEntrySections; ++i)
        gConnection.exec(QStringLiteral("UPDATE LopHP SET LockND = ? WHERE MaLHP = ?"), {lockBefore(i, round), entrySection(i)});
}

// The variable exists for its initialiser, which registers the case while static data is set up.
// The test further down finds it by name, so the two strings have to agree.
const bool entryLocksCase = race::registerCase({
    .name = "entry locks at start-up",
    .shape = {3, 6},
    .prepare =
        [](const race::Shape &) {
            const QDateTime now = QDateTime::currentDateTime();
            for (int i = 0; i < kEntrySections; ++i) {
                // From 10 days ago to 10 days ahead is Open. Over ends 5 days ago, Ahead starts in
                // 3 days, and Undated stores Null for both ends. The margins are days wide, so a
                // section does not change its state while the rounds run.
                QVariant from = now.addDays(-10), to = now.addDays(10);
                if (entryOf(i) == Entry::Over)
                    to = now.addDays(-5);
                else if (entryOf(i) == Entry::Ahead)
                    from = now.addDays(3);
                else if (entryOf(i) == Entry::Undated)
                    from = to = QVariant();
                gConnection.exec(QStringLiteral("INSERT INTO LopHP (MaLHP, Tenlop, Nhapdiemtungay, Nhapdiemdenngay) VALUES (?, ?, ?, ?)"),
                                 {entrySection(i), QStringLiteral("Lớp %1").arg(i), from, to});
            }
            setEntryLocks(0);
        },
    .begin = {},
    .act =
        [](int writer, int) {
            return race::attempt([&] {
                if (writer < 2)
                    upgradeCalls::EveryStartRepairs(gConnection);
                else
                    modDeclares::UpdateEntryLocks(modSysDate::ServerNow(), gConnection);
            });
        },
    .check =
        [](int round, const QVector<race::Outcome> &, race::Tally &t) {
            t.declare(QStringLiteral("locks not by the rule"));
            for (int i = 0; i < kEntrySections; ++i)
                if (gConnection.scalar(QStringLiteral("SELECT LockND FROM LopHP WHERE MaLHP = ?"), {entrySection(i)}).toInt()
                    != lockAfter(i, round))
                    t.add(QStringLiteral("locks not by the rule"));
            // prepare sets the locks for round 0, and each check sets those for the round after
            // it, so that the writers again find dated sections to change.
            setEntryLocks(round + 1);
        },
    .finish = {},
    .expected = {},
});

TEST_P(StartLoad, StartUpsAtOnceSetEachSectionsEntryLockAsOneWould)
{
    race::expectClean(race::run("entry locks at start-up", settings()));
}

CAD_DB_TEST(StartLoad);

} // namespace
