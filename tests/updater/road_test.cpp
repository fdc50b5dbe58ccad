// The downloader and the update road against a real HTTP server on the
// loopback address: a signed update swaps in the files it names and nothing
// else; every refused version file and every kind of failed file leaves the
// program folder byte for byte as it was.
#include "../shared/MessageBoxes.h"
#include "UpdateServer.h"
#include "testkit/Tools.h"
#include "shared/FileWrite.h"
#include "shared/UpdateSwap.h"
#include "shared/Version.h"
#include "startup/StartupRoad.h"
#include "updater/Downloader.h"
#include "updater/frmUpdate.h"
#include "updater/modUpdate.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QFile>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cerrno>
#include <functional>

namespace {

// Content of a file, or the marker "<missing>" when it cannot be opened. The marker keeps a
// vanished or unreadable file apart from an empty one, so a comparison with the expected content
// fails instead of passing on two empty arrays.
QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// WriteOnly cuts an existing file to nothing first, so nothing of a longer old content stays
// behind. The folder must exist already. A failed ASSERT leaves only this helper, not the calling
// test, and the file is flushed and closed when f goes out of scope.
void putFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A main program's file carrying the version (made at run time, so that this
// test's own file never carries it).
QByteArray programFile(const QByteArray &version)
{
    QByteArray b = "ELF " + QByteArray(version::kFileVersionTag) + version;
    b.append('\0').append(" main");
    return b;
}

// Every file under the folder (hidden ones and subfolders too) with its hash.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    // Hidden is needed because the updater's own staging, backup and journal names begin with a
    // dot; without it they could be left behind unnoticed. Dirs lists the folders themselves, so
    // an empty one counts as a difference too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::Dirs, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi = it.fileInfo();
        // The link test comes first because isDir() follows a link and would record a linked
        // folder as "<dir>". A link is recorded by its target instead. Permissions and times are
        // not part of a snapshot, so the execute bit needs a check of its own. The keys are
        // relative and sorted, which makes two snapshots comparable with ==.
        out.insert(QDir(folder).relativeFilePath(path),
                   fi.isSymLink() ? "link:" + fi.symLinkTarget().toUtf8()
                   : fi.isDir()   ? QByteArray("<dir>")
                                  : QCryptographicHash::hash(bytes(path), QCryptographicHash::Sha256));
    }
    return out;
}

// Each test gets a fresh program folder, but the server comes from UpdateServer::instance() and is
// used by all of them. The tests therefore publish under folder names no other test uses; a new
// test must pick its own name as well.
class Road : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, while TearDown still runs. The text the
        // server returns is the reason shown for the skip.
        if (!server().skip().empty())
            GTEST_SKIP() << server().skip();
        ASSERT_TRUE(m_program.isValid());
        // An installed program: the main program at 2.2.0.9, two program files, the workstation's INI.
        putFile(path("Cadmostel"), programFile("2.2.0.9"));
        // Adds the execute bits to the permissions the file already has. The tests that install a
        // new main program look at this property again afterwards, since the bytes a server sends
        // carry no mode.
        QFile::setPermissions(path("Cadmostel"), QFile::permissions(path("Cadmostel")) | QFile::ExeOwner | QFile::ExeUser);
        putFile(path("a.dll"), "old a");
        putFile(path("b.dat"), "old b");
        putFile(path("Cadmostel.ini"), "[OPTION]\r\nUser=me\r\n");
        setKey(server().publicKey());
        // Answers "not running" for any folder, so the outcome does not depend on what else runs
        // on the test machine. A test that wants the warning sets its own check.
        modUpdate::setMainProgramCheck([](const QString &) { return false; });
    }
    void TearDown() override
    {
        // Both hooks live outside the fixture and would outlast it. Some of the lambdas given to
        // them capture the fixture or a test's locals, so a hook left in place would reach into
        // destroyed objects in the next test.
        modUpdate::setMainProgramCheck({});
        modUpdate::setSwapStepHook({});
    }

    static UpdateServer &server() { return UpdateServer::instance(); }
    QString path(const char *name) const { return m_program.filePath(QLatin1String(name)); }
    // The installation's key for checking the version file.
    void setKey(const QString &key) { putFile(path("Cadmostel.profile"), "[PROFILE]\r\nUpdateKey=" + key.toLatin1() + "\r\n"); }

    // A signed update folder holding new copies of the installed files (b.dat
    // under the server name b.da_) and the extra files, listed with the extra pairs.
    QUrl newRelease(const QString &name, const QString &version, const QList<QPair<QString, QString>> &extra = {},
                    const QList<QPair<QString, QByteArray>> &files = {})
    {
        const QUrl url = server().folder(name);
        server().put(name, QStringLiteral("a.dll"), "new a");
        server().put(name, QStringLiteral("b.da_"), "new b");
        server().put(name, QStringLiteral("Cadmostel"), programFile(version.toLatin1()));
        // Served but not in the list of pairs below, so it belongs to the update only when a test
        // adds a pair for it.
        server().put(name, QStringLiteral("Cadmostel.ini"), "[OPTION]\r\nUser=server\r\n");
        // These come after the standard files, so a test can replace one of them by name, and
        // before the version file, which states the size and hash of what it lists.
        for (const auto &[file, data] : files)
            server().put(name, file, data);
        // Each pair is the name in the program folder followed by the name on the server. Only
        // b.dat differs between the two, which shows that the updater does not mix them up.
        QList<QPair<QString, QString>> pairs{{QStringLiteral("a.dll"), QStringLiteral("a.dll")},
                                             {QStringLiteral("b.dat"), QStringLiteral("b.da_")},
                                             {QStringLiteral("Cadmostel"), QStringLiteral("Cadmostel")}};
        // Writes and signs the list last. Whatever a test changes on the server after newRelease
        // no longer agrees with the signed sizes and hashes; several tests below rely on that. The
        // extra pairs follow the three standard ones, and the window's list shows them in that
        // order.
        server().putVersionFile(name, version, pairs + extra);
        return url;
    }

    // Connects and updates; returns what the batch reported.
    bool runUpdate(frmUpdate &w)
    {
        w.cmdConnect_Click();
        // A refusal during Connect leaves Update disabled. The result is then false without any
        // updateFinished signal, so a caller that needs to tell the two failures apart has to look
        // at the window or the boxes.
        if (!w.cmdUpdate->isEnabled())
            return false;
        // The spy has to exist before the click, because an update can finish inside
        // cmdUpdate_Click itself.
        QSignalSpy done(&w, &frmUpdate::updateFinished);
        w.cmdUpdate_Click();
        // wait() returns only for a new signal, so one that has already come must be looked for
        // first, or the call would sit out the full 20 seconds. An update that never ends counts
        // as failed.
        if (done.isEmpty() && !done.wait(20000))
            return false;
        return done.first().first().toBool();
    }

    QTemporaryDir m_program;
};

TEST_F(Road, SignedUpdateWritesOnlyTheFilesItNames)
{
    // Workstation files and strays of the program folder: none is fetched, none changes.
    putFile(path("Cadmostel.db"), "database");
    putFile(path("DanhSach.xlsx"), "export");
    putFile(path("truong.db"), "another database");
    putFile(path("x:y.dll"), "odd name");
    putFile(path("old.dll"), "not in the update");
    // Ten signed pairs, of which four are expected to be installed: a.dll, b.dat, Cadmostel and
    // the guide. The workstation's INI, the updater itself, the database and its journals must be
    // passed over although the signature covers them, and CADMOSTEL.DB-wal must be recognised in
    // spite of its capitals.
    const QUrl url = newRelease(QStringLiteral("full"), QStringLiteral("2.2.0.10"),
                                {{QStringLiteral("Cadmostel.ini"), QStringLiteral("Cadmostel.ini")},
                                 {QStringLiteral("CadmostelNetRenew"), QStringLiteral("Cadmostel.ini")},
                                 {QStringLiteral("Huong dan.pdf"), QStringLiteral("guide.pdf")},
                                 // Planted journals: SQLite would replay them into the databases.
                                 {QStringLiteral("Cadmostel.db-journal"), QStringLiteral("guide.pdf")},
                                 {QStringLiteral("Cadmostel.local.db-journal"), QStringLiteral("guide.pdf")},
                                 {QStringLiteral("CADMOSTEL.DB-wal"), QStringLiteral("guide.pdf")},
                                 {QStringLiteral("Cadmostel.db"), QStringLiteral("guide.pdf")}},
                                {{QStringLiteral("guide.pdf"), QByteArray(300000, 'g')}});
    // Taken before the window is made, since the constructor alone may already change the folder
    // when it finds an interrupted update there.
    const auto before = snapshot(m_program.path());
    Boxes boxes;
    frmUpdate w(m_program.path(), url);
    EXPECT_TRUE(runUpdate(w));
    EXPECT_EQ(bytes(path("a.dll")), "new a");
    EXPECT_EQ(bytes(path("b.dat")), "new b");
    // The name loses its blank on the way: "Huong dan.pdf" in the version file becomes
    // Huongdan.pdf in the program folder.
    EXPECT_EQ(bytes(path("Huongdan.pdf")), QByteArray(300000, 'g'));
    EXPECT_EQ(modUpdate::LocalVersionOf(m_program.path()), QStringLiteral("2.2.0.10"));
    EXPECT_TRUE(QFileInfo(path("Cadmostel")).isExecutable());
    // Every other file is as it was; no journal and no updater appeared.
    auto after = snapshot(m_program.path());
    auto unchanged = before;
    // The four written files are taken out of both maps. What remains must be equal, so a file
    // added, lost or altered anywhere else makes the comparison fail.
    for (const char *written : {"a.dll", "b.dat", "Cadmostel", "Huongdan.pdf"}) {
        after.remove(QLatin1String(written));
        unchanged.remove(QLatin1String(written));
    }
    EXPECT_EQ(after, unchanged);
    EXPECT_FALSE(QFileInfo::exists(modUpdate::StagingFolder(m_program.path())));
    // 2.2.0.10 is newer than 2.2.0.9: no question, one success box.
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Bạn đã cập nhật thành công phiên bản 2.2.0.10.")});
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Cập nhật xong"));
    // The window is never shown in this test, so isVisible() is false for its buttons whatever
    // their state. isHidden() tells whether the button itself was hidden and decides the outcome
    // here.
    EXPECT_TRUE(w.cmdFinish->isVisible() || !w.cmdFinish->isHidden());
    EXPECT_TRUE(w.cmdCancel->isHidden());
    EXPECT_FALSE(w.cmdUpdate->isEnabled());
    // One row and one bar per file the update names, each full, in the bar colours by row.
    ASSERT_EQ(w.lstDownload->topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w.lstDownload->topLevelItem(i)->text(4), QStringLiteral("Complete")) << i;
        ASSERT_NE(w.bar(i), nullptr);
        EXPECT_EQ(w.bar(i)->value(), 100);
        EXPECT_TRUE(w.bar(i)->styleSheet().contains(frmUpdate::barColor(i).name()));
    }
}

// Each case signs a good release and then spoils one thing, or gives the installation a wrong key.
// Connect must refuse all of them before it shows a version, and the folder must stay as it was.
TEST_F(Road, NothingIsInstalledUnlessTheSignatureHolds)
{
    struct Case {
        const char *name;
        std::function<void(const QString &)> spoil; // what happens to the signed update folder
        const char *key;                            // the installation's key; nullptr: the signer's
        const char *says;
    } cases[] = {
        {"unsigned", [](const QString &f) { QFile::remove(server().localPath(f, QStringLiteral("CadmostelNetRenew.xml.sig"))); }, nullptr,
         "không có chữ ký"},
        {"tampered",
         [](const QString &f) {
             // Only the version file changes, by one digit and with its length kept; the signature
             // still belongs to the old text.
             server().put(f, QStringLiteral("CadmostelNetRenew.xml"),
                          server().get(f, QStringLiteral("CadmostelNetRenew.xml")).replace("2.2.0.10", "2.2.0.11"));
         },
         nullptr, "không khớp"},
        {"other-key", [](const QString &f) { server().sign(f, UpdateServer::otherSecretKey()); }, nullptr, "không khớp"},
        {"malformed", [](const QString &f) { server().put(f, QStringLiteral("CadmostelNetRenew.xml.sig"), "not a signature\n"); },
         nullptr, "không đúng dạng"},
        {"no-key", {}, "", "Chưa có khóa"},
        {"bad-key", {}, "c2hvcnQ=", "không hợp lệ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // nullptr and "" are different cases: nullptr installs the signer's key, "" installs an
        // empty one. The key is written anew in each round because the round before may have left
        // a wrong one.
        setKey(c.key ? QString::fromLatin1(c.key) : server().publicKey());
        const QString folder = QStringLiteral("trust-") + QLatin1String(c.name);
        const QUrl url = newRelease(folder, QStringLiteral("2.2.0.10"));
        // The two key cases have no function to run. Calling an empty std::function would throw,
        // so it is tested first.
        if (c.spoil)
            c.spoil(folder);
        const auto before = snapshot(m_program.path());
        Boxes boxes;
        frmUpdate w(m_program.path(), url);
        w.cmdConnect_Click();
        EXPECT_FALSE(w.gConnected);
        EXPECT_FALSE(w.cmdUpdate->isEnabled());
        // A version read from a file that failed the check must not be shown, not even next to the
        // error.
        EXPECT_TRUE(w.lblVersion->text().isEmpty());
        EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Bản cập nhật chưa được xác thực"));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.first().contains(QString::fromUtf8(c.says))) << boxes.texts.first().toStdString();
        // The box says how to set the key where the key may be the matter.
        const bool keyMatters = QByteArray(c.name) != "unsigned" && QByteArray(c.name) != "malformed";
        // Expected for "tampered", "other-key", "no-key" and "bad-key". Without a signature, or
        // with an unreadable one, another key would not help, so the hint must be absent there.
        EXPECT_EQ(boxes.texts.first().contains(QStringLiteral("UpdateKey=")), keyMatters);
        // Calls the handler directly, past the disabled button: the handler itself must refuse to
        // start without a verified connection.
        w.cmdUpdate_Click();
        EXPECT_FALSE(w.isUpdating());
        EXPECT_EQ(snapshot(m_program.path()), before);
    }
}

// The standard files of each release could be installed; one listed file fails. The tests demand
// that the good files are then not installed either, so an update goes in as a whole or not at
// all.
TEST_F(Road, EveryFailureLeavesTheProgramFolderAsItWas)
{
    struct Case {
        const char *name;
        const char *file; // listed by the version file, served with its misbehaviour
        std::function<void(const QString &)> after; // what happens on the server after signing
    } cases[] = {
        {"missing", "gone.dll", {}},
        {"error", "error500.dll", {}},
        {"cut", "cut.dll", {}},
        {"short", "short.dll", {}},
        {"stall", "stall.dll", {}},
        {"trickle", "trickle.dll", {}}, // bytes keep coming: the time limit ends it
        {"half", "half.bin", {}},       // half of the file, no length given
        {"hash", "b.dat", [](const QString &f) { server().put(f, QStringLiteral("a.dll"), "NEW A"); }},
        {"longer", "b.dat", [](const QString &f) { server().put(f, QStringLiteral("a.dll"), "new a and more"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QStringLiteral("fail-") + QLatin1String(c.name);
        // half.bin is put on the server in every round but listed only in the "half" case, where
        // it is the file of the pair.
        const QUrl url = newRelease(folder, QStringLiteral("2.2.0.10"), {{QLatin1String(c.file), QLatin1String(c.file)}},
                                    {{QStringLiteral("half.bin"), QByteArray(200000, 'h')}});
        // Runs after signing, so the version file still describes "new a" with 5 bytes. "NEW A"
        // has the same length and another hash; "new a and more" has 14 bytes.
        if (c.after)
            c.after(folder);
        const auto before = snapshot(m_program.path());
        Boxes boxes;
        frmUpdate w(m_program.path(), url);
        // Both limits are shortened before the update starts, so that the stalled and the
        // trickling file end well inside the 20 seconds runUpdate waits. The read timeout alone
        // would not do for the trickling one, since its bytes keep arriving.
        w.Downloader1->setReadTimeout(1500);
        w.Downloader1->setTimeLimit(1500);
        EXPECT_FALSE(runUpdate(w));
        EXPECT_EQ(snapshot(m_program.path()), before);
        EXPECT_TRUE(boxes.texts.contains(QStringLiteral("Cập nhật không thành công, bạn phải cập nhật lại.")));
        // The longer phrase is needed: the failure message contains "thành công" as well, in
        // "không thành công". Only the success message goes on with "phiên bản".
        EXPECT_FALSE(boxes.texts.join(QString()).contains(QStringLiteral("thành công phiên bản")));
        // Still connected: Update is offered again with Cancel.
        EXPECT_TRUE(w.cmdUpdate->isEnabled());
        EXPECT_FALSE(w.cmdCancel->isHidden());
        // Which row fails depends on the case, so all rows are searched for one marked as an
        // error.
        bool redRow = false;
        for (int i = 0; i < w.lstDownload->topLevelItemCount(); ++i)
            redRow = redRow || w.lstDownload->topLevelItem(i)->text(4) == QLatin1String("Error");
        EXPECT_TRUE(redRow);
    }
}

TEST_F(Road, CancelEndsATricklingBatchAndClosesTheWindow)
{
    const QUrl url = newRelease(QStringLiteral("cancel"), QStringLiteral("2.2.0.10"),
                                {{QStringLiteral("trickle.dll"), QStringLiteral("trickle.dll")}});
    const auto before = snapshot(m_program.path());
    Boxes boxes;
    // Must be set before the cancel, which asks a question. With Yes the window is to close.
    boxes.answer = controls::AnsYes;
    frmUpdate w(m_program.path(), url);
    // This test shows the window, so that isVisible() turning false at the end really proves it
    // was closed.
    w.show();
    w.cmdConnect_Click();
    // Both spies are in place before the update starts, so no early signal is lost.
    QSignalSpy progress(w.Downloader1, &Downloader::DownloadProgress);
    QSignalSpy done(&w, &frmUpdate::updateFinished);
    w.cmdUpdate_Click();
    ASSERT_TRUE(w.isUpdating());
    // The wait notice stands alone in the middle of the hint line.
    EXPECT_TRUE(w.lblClick->isHidden());
    EXPECT_EQ(w.lblButton->text(), QStringLiteral("Vui lòng đợi trong giây lát"));
    EXPECT_TRUE(w.lblEnd->isHidden());
    // Cancelling should hit a transfer in progress, so the loop runs until the latest progress
    // signal is for trickle.dll; argument 2 is the local path. Each turn waits for one more
    // signal, and the test fails if none comes within 5 seconds.
    while (progress.isEmpty() || progress.last().at(2).toString().endsWith(QLatin1String("trickle.dll")) == false)
        ASSERT_TRUE(progress.wait(5000));
    ASSERT_TRUE(w.cmdCancel->isEnabled());
    w.cmdCancel_Click();
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Bạn muốn thoát khỏi Cadmostel NetRenew?"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), int(QDialog::Rejected));
    EXPECT_FALSE(w.isUpdating());
    EXPECT_TRUE(w.Downloader1->PendingFiles().isEmpty());
    // A cancelled update still reports its end, exactly once and as failed. Whoever waits for
    // updateFinished is therefore not left waiting.
    ASSERT_EQ(done.size(), 1);
    EXPECT_FALSE(done.first().first().toBool());
    EXPECT_EQ(snapshot(m_program.path()), before);
}

// Something other than a real folder stands where the updater wants to work. If it followed a link
// and cleared or filled the folder behind it, files outside the program folder would be lost or
// added; keep.txt and the listing of that folder would show it.
TEST_F(Road, StagingOrBackupThatIsNotAPlainFolderIsLeftAlone)
{
    QTemporaryDir outside;
    putFile(QDir(outside.path()).filePath(QStringLiteral("keep.txt")), "keep");
    struct Case {
        const char *name;
        // The place where the link or file is planted, one of the two working folders of the
        // updater.
        QString at;
        bool link;
    } cases[] = {
        {"staging link", modUpdate::StagingFolder(m_program.path()), true},
        {"backup link", modUpdate::BackupFolder(m_program.path()), true},
        {"staging file", modUpdate::StagingFolder(m_program.path()), false},
    };
    // One release serves all three cases, because none of them is expected to install anything.
    const QUrl url = newRelease(QStringLiteral("links"), QStringLiteral("2.2.0.10"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.link)
            ASSERT_TRUE(QFile::link(outside.path(), c.at));
        else
            putFile(c.at, "a file");
        // Taken after planting, so the link or file is part of it and must itself survive the
        // attempt.
        const auto before = snapshot(m_program.path());
        Boxes boxes;
        frmUpdate w(m_program.path(), url);
        EXPECT_FALSE(runUpdate(w));
        EXPECT_EQ(snapshot(m_program.path()), before);
        EXPECT_EQ(bytes(QDir(outside.path()).filePath(QStringLiteral("keep.txt"))), "keep");
        // Looks for additions as well as losses: staged or saved files written through the link
        // would appear in this listing.
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("keep.txt")});
        ASSERT_FALSE(boxes.texts.isEmpty());
        EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Thư mục tạm "))) << boxes.texts.first().toStdString();
        // Removes the link and not the folder it points to, which clears the way for the next
        // case.
        QFile::remove(c.at);
    }
}

// Needs a file system that tells upper from lower case; elsewhere a.dll and A.DLL would be one
// file and the second write would replace the first.
TEST_F(Road, FileNamesMatchExactly)
{
    // Two files whose names differ only in case are two files, each with its own server name.
    const QUrl url = newRelease(QStringLiteral("case"), QStringLiteral("2.2.0.10"), {{QStringLiteral("A.DLL"), QStringLiteral("A.DLL")}},
                                {{QStringLiteral("A.DLL"), "upper"}});
    Boxes boxes;
    frmUpdate w(m_program.path(), url);
    EXPECT_TRUE(runUpdate(w));
    EXPECT_EQ(bytes(path("a.dll")), "new a");
    EXPECT_EQ(bytes(path("A.DLL")), "upper");
}

TEST_F(Road, TheSigningToolsKeyOpensTheUpdate)
{
    QTemporaryDir keys;
    const QString secret = QDir(keys.path()).filePath(QStringLiteral("netrenew.key"));
    // keygen writes the secret key to the given path and prints the matching line for the profile.
    const testkit::ToolRun made = testkit::runTool(QStringLiteral("cadmostel-netrenew-sign"), {QStringLiteral("keygen"), secret});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    ASSERT_TRUE(made.out.startsWith(QStringLiteral("UpdateKey=")));
    // The mask keeps only the read bits of the group and of others; an empty result means that
    // neither may read the secret key.
    EXPECT_EQ(QFile::permissions(secret) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The printed line is trimmed of its line end and loses its first 10 characters, the length of
    // "UpdateKey=". What remains is the bare key setKey expects.
    setKey(made.out.trimmed().mid(10));

    // The server signs this release with its own key, which no longer fits the installed one. The
    // update can pass only after the tool has replaced that signature.
    const QUrl url = newRelease(QStringLiteral("tool"), QStringLiteral("2.2.0.10"));
    const auto sign = [&] {
        return testkit::runTool(QStringLiteral("cadmostel-netrenew-sign"),
                                {QStringLiteral("sign"), secret, server().localPath(QStringLiteral("tool"), QStringLiteral("CadmostelNetRenew.xml"))});
    };
    // A listed file that differs from its size and hash is not signed; the tool gives the right ones.
    server().put(QStringLiteral("tool"), QStringLiteral("a.dll"), "changed");
    // The version file still gives 5 bytes for "new a", while the file on the server now holds
    // "changed" with 7. The tool must fail and name the size 7 it found.
    const testkit::ToolRun refused = sign();
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("<Size>7</Size>"))) << refused.err.toStdString();
    server().put(QStringLiteral("tool"), QStringLiteral("a.dll"), "new a");
    const testkit::ToolRun signedRun = sign();
    ASSERT_EQ(signedRun.exitCode, 0) << signedRun.err.toStdString();

    Boxes boxes;
    frmUpdate w(m_program.path(), url);
    EXPECT_TRUE(runUpdate(w)) << boxes.texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(bytes(path("a.dll")), "new a");
}

TEST_F(Road, NamesWithAFolderPartAndPairsLackingAPartAreRefused)
{
    // The first two pairs carry a folder part in the local name, the third in the server name.
    // Both halves of a pair have to be checked, the first for where a file is written and the
    // second for what is fetched.
    const QUrl url = newRelease(QStringLiteral("paths"), QStringLiteral("2.2.0.10"),
                                {{QStringLiteral("../escape.dll"), QStringLiteral("escape.dll")},
                                 {QStringLiteral("sub/inner.dll"), QStringLiteral("inner.dll")},
                                 {QStringLiteral("ok.dll"), QStringLiteral("/etc/passwd")}},
                                {{QStringLiteral("escape.dll"), "bad"}, {QStringLiteral("inner.dll"), "bad"}});
    // A pair without its <File2>, signed like the rest.
    server().put(QStringLiteral("paths"), QStringLiteral("CadmostelNetRenew.xml"),
                 server().get(QStringLiteral("paths"), QStringLiteral("CadmostelNetRenew.xml"))
                     .replace("</Version>", "</Version><File1>lonely.dll</File1>"));
    // The inserted pair changed the signed text. Without a new signature the update would be
    // refused for that reason, and the test would say nothing about the pairs.
    server().sign(QStringLiteral("paths"));
    const auto before = snapshot(m_program.path());
    // Where "../escape.dll" would land if the name were used as it stands: beside the temporary
    // program folder, where the snapshot does not look.
    const QString parent = QFileInfo(m_program.path()).dir().filePath(QStringLiteral("escape.dll"));
    Boxes boxes;
    frmUpdate w(m_program.path(), url);
    // The whole update is refused, not just the bad pairs; the unchanged snapshot shows that the
    // three good files stay out as well.
    EXPECT_FALSE(runUpdate(w));
    EXPECT_EQ(snapshot(m_program.path()), before);
    EXPECT_FALSE(QFileInfo::exists(parent));
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("../escape.dll")));
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("sub/inner.dll")));
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("/etc/passwd")));
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("<File1>lonely.dll</File1>")));
    for (int i = 0; i < w.lstList->topLevelItemCount(); ++i)
        EXPECT_FALSE(w.lstList->topLevelItem(i)->text(0).contains(QLatin1Char('/')));
}

TEST_F(Road, ServerVersionAgainstTheInstalledOne)
{
    enum Outcome { Asks, Refused, Installs };
    struct Case {
        const char *server;
        Outcome outcome;
    } cases[] = {{"2.2.0.9", Asks}, {"2.2.0.8", Refused}, {"2.1.9.99", Refused}, {"2.2.0.10", Installs}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.server);
        const QUrl url = newRelease(QStringLiteral("v") + QLatin1String(c.server), QLatin1String(c.server));
        const auto before = snapshot(m_program.path());
        Boxes boxes;
        // Yes to any question: an older release must not get as far as one.
        boxes.answer = c.outcome == Refused ? controls::AnsYes : controls::AnsNo;
        frmUpdate w(m_program.path(), url);
        w.cmdConnect_Click();
        // An older version is still shown on connecting; the refusal comes only when Update is
        // pressed.
        EXPECT_EQ(w.lblVersion->text(), QLatin1String(c.server));
        QSignalSpy done(&w, &frmUpdate::updateFinished);
        w.cmdUpdate_Click();
        if (c.outcome == Installs) {
            EXPECT_TRUE(boxes.texts.isEmpty());
            ASSERT_TRUE(done.wait(20000));
            EXPECT_EQ(bytes(path("a.dll")), "new a");
            // The checks below are for updates that never started and do not apply to this one.
            continue;
        }
        // Declined or refused: nothing fetched, nothing changed, Update still offered.
        if (c.outcome == Asks)
            EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Phiên bản hiện đang sử dụng là 2.2.0.9\r\nBạn có muốn cập nhật lại không?")});
        else
            EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Phiên bản trên máy chủ cập nhật là ") + QLatin1String(c.server)
                                               + QStringLiteral(", cũ hơn phiên bản hiện đang sử dụng 2.2.0.9.\r\n"
                                                                "Không thể cập nhật về phiên bản cũ hơn.")});
        EXPECT_FALSE(w.isUpdating());
        EXPECT_TRUE(w.lstDownload->isHidden());
        // An update that was declined or refused did not run, so it reports no end either.
        EXPECT_TRUE(done.isEmpty());
        EXPECT_EQ(snapshot(m_program.path()), before);
    }
}

TEST_F(Road, ASignatureInWrappedBase64IsAccepted)
{
    const QUrl url = newRelease(QStringLiteral("b64"), QStringLiteral("2.2.0.10"));
    const QByteArray raw = server().get(QStringLiteral("b64"), QStringLiteral("CadmostelNetRenew.xml.sig"));
    // The server keeps the signature as 64 raw bytes. In base64 that is 88 characters, split below
    // into pieces of 40, 20 and 28.
    ASSERT_EQ(raw.size(), 64);
    // As base64 writes it: lines of 76, here cut shorter, with CR LF, blanks and a tab inside.
    const QByteArray text = raw.toBase64();
    server().put(QStringLiteral("b64"), QStringLiteral("CadmostelNetRenew.xml.sig"),
                 text.left(40) + "\r\n " + text.mid(40, 20) + "\t\n" + text.mid(60) + "\n");
    Boxes boxes;
    frmUpdate w(m_program.path(), url);
    EXPECT_TRUE(runUpdate(w)) << boxes.texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(bytes(path("a.dll")), "new a");
}

// A swap stopped at a step as a kill would stop it: the hook throws out of it.
struct Killed {};

// Each step is tried twice: once followed by an update that fails, to see what recovery alone
// makes of the folder, and once followed by a good update, to see that the leftovers do not get in
// its way.
TEST_F(Road, AKillAtEachStepOfTheSwapLeavesAWholeProgram)
{
    const QUrl good = newRelease(QStringLiteral("kill-good"), QStringLiteral("2.2.0.10"),
                                 {{QStringLiteral("new.dll"), QStringLiteral("new.dll")}}, {{QStringLiteral("new.dll"), "added"}});
    // gone.dll is listed but not served, so this update always fails while downloading and never
    // reaches its own swap.
    const QUrl failing = newRelease(QStringLiteral("kill-fail"), QStringLiteral("2.2.0.10"),
                                    {{QStringLiteral("gone.dll"), QStringLiteral("gone.dll")}});
    const auto oldProgram = snapshot(m_program.path());
    // The order in which the swap takes the files; the table of steps below follows it.
    const QStringList names{QStringLiteral("a.dll"), QStringLiteral("b.dat"), QStringLiteral("Cadmostel"), QStringLiteral("new.dll")};
    const auto isNew = [&] {
        return bytes(path("a.dll")) == "new a" && bytes(path("b.dat")) == "new b" && bytes(path("new.dll")) == "added"
               && modUpdate::LocalVersionOf(m_program.path()) == QStringLiteral("2.2.0.10");
    };
    // The staging folder, the backup folder and the journals all begin with ".netrenew". Hidden is
    // needed for names with a leading dot.
    const auto noLeftovers = [&] {
        return QDir(m_program.path()).entryList({QStringLiteral(".netrenew*")}, QDir::AllEntries | QDir::Hidden).isEmpty();
    };
    // Stages the new files and runs the swap until the step; the old program is put back first.
    const auto killAt = [&](const QString &step, const QString &name) {
        putFile(path("a.dll"), "old a");
        putFile(path("b.dat"), "old b");
        putFile(path("Cadmostel"), programFile("2.2.0.9"));
        // An earlier round may have installed new.dll, which the old program does not have.
        QFile::remove(path("new.dll"));
        // Also proves that the round before left no staging, backup or journal behind; a leftover
        // would falsify this round.
        EXPECT_EQ(snapshot(m_program.path()), oldProgram);
        // An empty string means success. It has to come before the files are written, since
        // putFile creates no folder.
        EXPECT_EQ(modUpdate::PrepareStaging(m_program.path()), QString());
        const QDir staging(modUpdate::StagingFolder(m_program.path()));
        putFile(staging.filePath(QStringLiteral("a.dll")), "new a");
        putFile(staging.filePath(QStringLiteral("b.dat")), "new b");
        putFile(staging.filePath(QStringLiteral("Cadmostel")), programFile("2.2.0.10"));
        putFile(staging.filePath(QStringLiteral("new.dll")), "added");
        // Throws at exactly one combination of step and file name. The lambda refers to this
        // call's arguments, so it is removed before the call returns.
        modUpdate::setSwapStepHook([&](const QString &s, const QString &n) {
            if (s == step && n == name)
                throw Killed();
        });
        // Calls the swap directly, without window or download. If the swap never reported the
        // wanted step, nothing would be thrown and this line would fail, so a misspelt or dropped
        // step does not pass unnoticed.
        EXPECT_THROW(modUpdate::SwapIn(m_program.path(), names), Killed);
        modUpdate::setSwapStepHook({});
        // Even killed, the folder never lacks a file it had.
        for (const char *file : {"a.dll", "b.dat", "Cadmostel"})
            EXPECT_TRUE(QFileInfo::exists(path(file))) << file;
    };
    // new.dll has no backup step because there is no old file to keep. At its replace step all
    // four files are new already, yet the old program is expected back: the swap counts as done
    // only from "ended" on.
    struct Case {
        const char *step;
        const char *name;
    } cases[] = {{"journal", ""},          {"backup", "a.dll"},     {"replace", "a.dll"}, {"backup", "b.dat"},
                 {"replace", "b.dat"},     {"backup", "Cadmostel"}, {"replace", "Cadmostel"},
                 {"replace", "new.dll"},   {"ended", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + c.name);
        const bool ended = QByteArray(c.step) == "ended";
        killAt(QLatin1String(c.step), QLatin1String(c.name));
        {
            // The next start puts the folder right before anything else; a failing update then changes nothing.
            Boxes boxes;
            boxes.answer = controls::AnsYes; // the same version again, after a kill at the end
            // Making the window is enough to recover. The folder is compared right after it,
            // before Connect is pressed, and once more after the failed update.
            frmUpdate w(m_program.path(), failing);
            if (ended)
                EXPECT_TRUE(isNew());
            else
                EXPECT_EQ(snapshot(m_program.path()), oldProgram);
            EXPECT_FALSE(runUpdate(w));
            if (ended)
                EXPECT_TRUE(isNew());
            else
                EXPECT_EQ(snapshot(m_program.path()), oldProgram);
            EXPECT_TRUE(noLeftovers());
        }
        // Starts again from the old program and stops at the same step. The window of the first
        // half is gone by now, since its block has ended.
        killAt(QLatin1String(c.step), QLatin1String(c.name));
        Boxes boxes;
        boxes.answer = controls::AnsYes;
        frmUpdate w(m_program.path(), good);
        EXPECT_TRUE(runUpdate(w)) << boxes.texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(isNew());
        EXPECT_TRUE(QFileInfo(path("Cadmostel")).isExecutable());
        EXPECT_TRUE(noLeftovers());
    }
}

TEST_F(Road, AnOldFileLeftInTheBackupFolderGoesBackBeforeARetry)
{
    // What an older updater left when killed: the old file kept aside, the new one staged, none in its place.
    const auto before = snapshot(m_program.path());
    // Builds the state by hand and without a journal, so recovery has only the old file in the
    // backup folder to go by.
    ASSERT_TRUE(QDir().mkdir(modUpdate::BackupFolder(m_program.path())));
    ASSERT_TRUE(QDir().mkdir(modUpdate::StagingFolder(m_program.path())));
    ASSERT_TRUE(QFile::rename(path("Cadmostel"), QDir(modUpdate::BackupFolder(m_program.path())).filePath(QStringLiteral("Cadmostel"))));
    putFile(QDir(modUpdate::StagingFolder(m_program.path())).filePath(QStringLiteral("Cadmostel")), programFile("2.2.0.10"));
    const QUrl failing = newRelease(QStringLiteral("left-fail"), QStringLiteral("2.2.0.10"),
                                    {{QStringLiteral("gone.dll"), QStringLiteral("gone.dll")}});
    Boxes boxes;
    frmUpdate w(m_program.path(), failing);
    // The message must come from the constructor alone, before anything is clicked. It is one box,
    // and it says that the old files are back.
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Lần cập nhật trước bị ngắt giữa chừng: các tệp tin cũ đã được khôi phục.")});
    EXPECT_FALSE(runUpdate(w));
    // The snapshot dates from before the two folders were made, so both must be gone again as well
    // as Cadmostel being back in its place.
    EXPECT_EQ(snapshot(m_program.path()), before);
}

TEST_F(Road, EmptySetFinishesAtOnce)
{
    QTemporaryDir bare;
    putFile(QDir(bare.path()).filePath(QStringLiteral("Cadmostel.ini")), "x");
    // setKey writes to the fixture's folder, so this second folder gets its own profile. Without
    // the key Connect would refuse and Update would stay disabled.
    putFile(QDir(bare.path()).filePath(QStringLiteral("Cadmostel.profile")), "[PROFILE]\r\nUpdateKey=" + server().publicKey().toLatin1());
    const QUrl url = server().folder(QStringLiteral("empty"));
    server().putVersionFile(QStringLiteral("empty"), QStringLiteral("2.2.0.10"), {});
    Boxes boxes;
    frmUpdate w(bare.path(), url);
    EXPECT_EQ(w.lstList->topLevelItemCount(), 0);
    w.cmdConnect_Click();
    QSignalSpy done(&w, &frmUpdate::updateFinished);
    w.cmdUpdate_Click();
    // No event loop runs between the click and this line, so with nothing to download the signal
    // must come from within the click. runUpdate looks for an early signal because of this case.
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(done.first().first().toBool());
    EXPECT_FALSE(w.isUpdating());
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Cập nhật xong"));
}

TEST_F(Road, ConnectionFailureAndRunningProgramWarning)
{
    Boxes boxes;
    {
        // No version file there.
        frmUpdate w(m_program.path(), server().folder(QStringLiteral("nothing")));
        w.cmdConnect_Click();
        EXPECT_FALSE(w.gConnected);
        EXPECT_FALSE(w.cmdUpdate->isEnabled());
        // Connect stays available after a failure so that the user can try again, while Update
        // must not be offered.
        EXPECT_TRUE(w.cmdConnect->isEnabled());
        EXPECT_TRUE(w.cmdCancel->isHidden());
        EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Chưa kết nối"));
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen.first().title, QStringLiteral("Cadmostel NetRenew"));
        EXPECT_EQ(boxes.seen.first().flags, int(controls::MsgIconStop));
        EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Kết nối mạng Internet bị lỗi")));
        EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("- Email: ")));
    }
    // The same recorder serves the second window, and both of its lists are emptied so that its
    // boxes are counted from zero.
    boxes.texts.clear();
    boxes.seen.clear();
    // Reports a running main program for this folder only. The lambda captures the fixture;
    // TearDown removes it.
    modUpdate::setMainProgramCheck([this](const QString &folder) { return folder == m_program.path(); });
    frmUpdate w(m_program.path(), newRelease(QStringLiteral("running"), QStringLiteral("2.2.0.10")));
    w.cmdConnect_Click();
    // A running program only brings a warning; the connection itself stands.
    EXPECT_TRUE(w.gConnected);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral(
                               "Để cập nhật thành công\r\nBạn phải đóng các ứng dụng Cadmostel đang chạy trước khi cập nhật.")});
    // The list shows what the update brings, the main program included.
    QStringList nodes;
    for (int i = 0; i < w.lstList->topLevelItemCount(); ++i)
        nodes << w.lstList->topLevelItem(i)->text(0);
    // These are the local names in the order of the version file, so b.dat appears and not b.da_.
    EXPECT_EQ(nodes, (QStringList{QStringLiteral("a.dll"), QStringLiteral("b.dat"), QStringLiteral("Cadmostel")}));
}

TEST_F(Road, HttpsRefusesAnUntrustedCertificate)
{
    if (!server().hasHttps())
        GTEST_SKIP() << "openssl could not make a test certificate";
    const QUrl plain = newRelease(QStringLiteral("tls"), QStringLiteral("2.2.0.10"));
    const QUrl url = server().folder(QStringLiteral("tls2"), true);
    // The file is there to be fetched, so a failure cannot come from a missing file.
    server().put(QStringLiteral("tls2"), QStringLiteral("a.dll"), "new a");
    Q_UNUSED(plain);
    Boxes boxes;
    Downloader d;
    QSignalSpy all(&d, &Downloader::DownloadAllComplete);
    QTemporaryDir into;
    const QString target = QDir(into.path()).filePath(QStringLiteral("a.dll"));
    d.BeginDownload(modUpdate::DownloadUrl(url, QStringLiteral("a.dll")), target);
    ASSERT_TRUE(all.wait(20000));
    // The signal hands over the local paths of the files that failed. The batch has to end this
    // way rather than hang on the certificate.
    EXPECT_EQ(all.first().first().toStringList(), QStringList{target});
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A disk that fills up at each of the writes an update makes (a download,
// every download, the journal before the swap, the journal after it): the
// update ends with the old program whole and one message naming the full disk
// and the failed update, never the success message and never a running
// program; once the disk has room, the same update succeeds.
TEST_F(Road, AFullDiskAtAnyWriteEndsWithTheOldProgramAndATrueMessage)
{
    const QUrl url = newRelease(QStringLiteral("full-disk"), QStringLiteral("2.2.0.10"),
                                {{QStringLiteral("new.dll"), QStringLiteral("new.dll")}}, {{QStringLiteral("new.dll"), "added"}});
    const QString staged = QDir(modUpdate::StagingFolder(m_program.path())).filePath(QStringLiteral("Cadmostel"));
    const QString journal = updateswap::JournalPath(m_program.path());
    struct Case {
        const char *name;
        // Receives the path about to be written and how many journal writes there have been, this
        // one included, and says whether that write fails.
        std::function<bool(const QString &path, int journalWrites)> fails;
    } cases[] = {
        {"download", [&](const QString &p, int) { return p == staged; }},
        {"every download", [&](const QString &p, int) { return QFileInfo(p).dir() == QDir(modUpdate::StagingFolder(m_program.path())); }},
        {"journal before the swap", [&](const QString &p, int n) { return p == journal && n == 1; }},
        {"journal after the swap", [&](const QString &p, int n) { return p == journal && n == 2; }},
    };
    const auto before = snapshot(m_program.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int journalWrites = 0;
        // The counter goes up before the case is asked, so the first journal write arrives with 1.
        // In "journal after the swap" that one gets 0 and goes through, and the second gets
        // ENOSPC. The counter starts at zero for each case.
        filewrite::setFaultHook([&](const QString &p) {
            journalWrites += p == journal;
            return c.fails(p, journalWrites) ? ENOSPC : 0;
        });
        Boxes boxes;
        frmUpdate w(m_program.path(), url);
        EXPECT_FALSE(runUpdate(w));
        // The hook refers to locals of this round and must be gone before they are. The next round
        // then also starts with a disk that has room.
        filewrite::setFaultHook({});
        EXPECT_EQ(snapshot(m_program.path()), before);
        const QString said = boxes.texts.join(QStringLiteral(" | "));
        // The reason and the failure have to be joined in a single box; the checks below rely on
        // that when they look at how the text ends.
        ASSERT_EQ(boxes.texts.size(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("ổ đĩa đã đầy"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("thành công phiên bản"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("đang chạy"))) << said.toStdString();
        // This phrase belongs to the message about an earlier, interrupted update. Here the files
        // go back within the same run, so it would mislead.
        EXPECT_FALSE(said.contains(QStringLiteral("Lần cập nhật trước"))) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("Cập nhật không thành công, bạn phải cập nhật lại."))) << said.toStdString();
    }
    Boxes boxes;
    frmUpdate w(m_program.path(), url);
    EXPECT_TRUE(runUpdate(w)) << boxes.texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Bạn đã cập nhật thành công phiên bản 2.2.0.10.")});
    EXPECT_EQ(bytes(path("new.dll")), "added");
}

// A file that may not be changed (immutable) stops the swap at it: the files
// replaced before it go back, the message names the locked file of this run,
// and nothing of the swap is left behind.
TEST_F(Road, AFileThatMayNotBeReplacedLeavesTheOldProgramAndSaysWhy)
{
    // execute() gives the exit code, or a negative value when the program cannot be started, so a
    // system without chattr counts as a failure too.
    const auto chattr = [&](const char *flag) {
        return QProcess::execute(QStringLiteral("chattr"), {QLatin1String(flag), path("b.dat")}) == 0;
    };
    // Setting the flag needs both the privilege and a file system that supports it, so the test is
    // skipped where either is lacking.
    if (!chattr("+i"))
        GTEST_SKIP() << "chattr cannot make a file immutable here";
    const QUrl url = newRelease(QStringLiteral("immutable"), QStringLiteral("2.2.0.10"));
    const auto before = snapshot(m_program.path());
    Boxes boxes;
    // The result is carried out of the block so that the flag can be taken off before anything is
    // checked.
    bool ok = true;
    {
        frmUpdate w(m_program.path(), url);
        ok = runUpdate(w);
    }
    // Comes before the checks: while b.dat is immutable the temporary folder could not be deleted
    // at the end of the test.
    chattr("-i");
    EXPECT_FALSE(ok);
    // a.dll comes before b.dat in the swap and has been replaced by the time b.dat refuses, so
    // this also shows that a.dll went back.
    EXPECT_EQ(snapshot(m_program.path()), before);
    const QString said = boxes.texts.join(QStringLiteral(" | "));
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(path("b.dat")) + QStringLiteral(": tệp tin hoặc thư mục bị khóa"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("chương trình vẫn là phiên bản trước khi cập nhật"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Lần cập nhật trước"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("thành công phiên bản"))) << said.toStdString();
    EXPECT_TRUE(QDir(m_program.path()).entryList({QStringLiteral(".netrenew*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// What a swap left in the folder, as the updater and the main program find it
// on their next start: a half-done swap is put back before anything runs; a
// journal that cannot be read while old files wait in the backup folder is
// never taken for no journal: nothing moves and both programs say why.
TEST_F(Road, BothProgramsPutBackAHalfSwappedFolderOrRefuseIt)
{
    const auto oldProgram = snapshot(m_program.path());
    const QStringList names{QStringLiteral("a.dll"), QStringLiteral("b.dat"), QStringLiteral("Cadmostel"), QStringLiteral("new.dll")};
    // A swap killed after b.dat was replaced: a.dll and b.dat new, the rest old.
    const auto halfSwap = [&] {
        EXPECT_EQ(modUpdate::PrepareStaging(m_program.path()), QString());
        const QDir staging(modUpdate::StagingFolder(m_program.path()));
        putFile(staging.filePath(QStringLiteral("a.dll")), "new a");
        putFile(staging.filePath(QStringLiteral("b.dat")), "new b");
        putFile(staging.filePath(QStringLiteral("Cadmostel")), programFile("2.2.0.10"));
        putFile(staging.filePath(QStringLiteral("new.dll")), "added");
        modUpdate::setSwapStepHook([](const QString &s, const QString &n) {
            if (s == QLatin1String("replace") && n == QLatin1String("b.dat"))
                throw Killed();
        });
        EXPECT_THROW(modUpdate::SwapIn(m_program.path(), names), Killed);
        modUpdate::setSwapStepHook({});
        // The hook is called after the replacement has been made, so the interrupted step itself
        // has taken effect and must be undone as well.
        EXPECT_EQ(bytes(path("b.dat")), "new b");
        // And a temporary journal a kill left before its rename.
        putFile(m_program.filePath(QStringLiteral(".netrenew-journal.Xy12Zq")), "swap\n1\ta.dll\n");
    };
    // The staging folder is left out on purpose: the main program's recovery is not required to
    // remove it, and the test does so by hand before it compares. The pattern for the journal also
    // catches the temporary one.
    const auto noLeftovers = [&] {
        return QDir(m_program.path()).entryList({QStringLiteral(".netrenew-journal*"), QStringLiteral(".netrenew-backup")},
                                                QDir::AllEntries | QDir::Hidden)
            .isEmpty();
    };
    {
        SCOPED_TRACE("main program, half swapped");
        halfSwap();
        Boxes boxes;
        EXPECT_EQ(startup::RecoverUnfinishedUpdate(m_program.path()), startup::UpdateLeft::Restored);
        QDir(modUpdate::StagingFolder(m_program.path())).removeRecursively();
        EXPECT_EQ(snapshot(m_program.path()), oldProgram);
        EXPECT_TRUE(noLeftovers());
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Lần cập nhật trước bị ngắt giữa chừng")));
        // A whole folder starts at once, without a word.
        Boxes none;
        // A second start must find nothing left to do. This proves that the first one finished its
        // work and did not just restore the files.
        EXPECT_EQ(startup::RecoverUnfinishedUpdate(m_program.path()), startup::UpdateLeft::Whole);
        EXPECT_TRUE(none.texts.isEmpty());
    }
    // An empty file, one of line breaks only, and one cut within its first word: a readable
    // journal begins with "swap".
    for (const QByteArray &spoilt : {QByteArray(), QByteArray("\n\n"), QByteArray("sw")}) {
        SCOPED_TRACE("journal: '" + spoilt.toStdString() + "'");
        // Each round begins with the old program, since the round before ends by restoring it.
        halfSwap();
        putFile(updateswap::JournalPath(m_program.path()), spoilt);
        // Holds the mixed program, the backup folder, the staged files and the spoilt journal.
        // Both programs are run before it is compared again, so neither may have touched what
        // recovery will need.
        const auto mixed = snapshot(m_program.path());
        {
            Boxes boxes;
            EXPECT_EQ(startup::RecoverUnfinishedUpdate(m_program.path()), startup::UpdateLeft::Refused);
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("bị hỏng"))) << boxes.texts.first().toStdString();
            EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("CadmostelNetRenew"))) << boxes.texts.first().toStdString();
        }
        // The updater says the same and its update changes nothing.
        {
            Boxes boxes;
            frmUpdate w(m_program.path(), newRelease(QStringLiteral("spoilt"), QStringLiteral("2.2.0.10")));
            ASSERT_FALSE(boxes.texts.isEmpty());
            EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("bị hỏng"))) << boxes.texts.first().toStdString();
            EXPECT_FALSE(runUpdate(w));
        }
        auto now = snapshot(m_program.path());
        now.remove(QStringLiteral(".netrenew-journal.Xy12Zq")); // a temporary journal is no journal: it may go
        auto expected = mixed;
        // Taken out of both maps, so it makes no difference whether the temporary journal is still
        // there.
        expected.remove(QStringLiteral(".netrenew-journal.Xy12Zq"));
        // What the killed run had downloaded is of no use: it goes, the rest stays as it was.
        for (auto it = expected.begin(); it != expected.end();)
            it = it.key().startsWith(QLatin1String(".netrenew-staging")) ? expected.erase(it) : std::next(it);
        // Staged files were dropped from the expected map only, so they must really be gone, while
        // the half-swapped files and the backups must be untouched.
        EXPECT_EQ(now, expected);
        // The user puts the journal right (here: the one the swap wrote); the next start recovers.
        putFile(updateswap::JournalPath(m_program.path()), "swap\n1\ta.dll\n1\tb.dat\n1\tCadmostel\n0\tnew.dll\n");
        Boxes boxes;
        // The refusal kept the backups, so a readable journal is enough to bring the old program
        // back. In it the three files the old program had are marked 1 and new.dll, which it
        // lacked, is marked 0.
        EXPECT_EQ(startup::RecoverUnfinishedUpdate(m_program.path()), startup::UpdateLeft::Restored);
        QDir(modUpdate::StagingFolder(m_program.path())).removeRecursively();
        EXPECT_EQ(snapshot(m_program.path()), oldProgram);
    }
}

// Uses a Downloader without the update window, so its signals, its list of pending files and its
// write failures can be counted exactly.
TEST(DownloaderControl, BatchEndsOnceAfterItsLastRead)
{
    UpdateServer &server = UpdateServer::instance();
    if (!server.skip().empty())
        GTEST_SKIP() << server.skip();
    const QUrl url = server.folder(QStringLiteral("batch"));
    server.put(QStringLiteral("batch"), QStringLiteral("one.bin"), QByteArray(200000, '1'));
    server.put(QStringLiteral("batch"), QStringLiteral("two.bin"), "2");
    QTemporaryDir into;
    auto local = [&](const char *name) { return QDir(into.path()).filePath(QLatin1String(name)); };
    // A longer old file keeps nothing of its old content.
    putFile(local("two.bin"), "old and longer");
    Boxes boxes;
    Downloader d;
    QSignalSpy progress(&d, &Downloader::DownloadProgress);
    QSignalSpy errors(&d, &Downloader::DownloadError);
    QSignalSpy complete(&d, &Downloader::DownloadComplete);
    QSignalSpy all(&d, &Downloader::DownloadAllComplete);
    d.BeginDownload(modUpdate::DownloadUrl(url, QStringLiteral("one.bin")), local("one.bin"));
    d.BeginDownload(modUpdate::DownloadUrl(url, QStringLiteral("two.bin")), local("two.bin"));
    d.BeginDownload(modUpdate::DownloadUrl(url, QStringLiteral("none.bin")), local("none.bin"));
    d.BeginDownload(modUpdate::DownloadUrl(url, QStringLiteral("two.bin")), local("two.bin")); // already pending
    d.BeginDownload(QUrl(QStringLiteral("file:///etc/hostname")), local("host"));
    // Five calls leave three files: the second request for two.bin is already pending, and an
    // address that is not HTTP is turned away. Each of these two brings a box. This is checked
    // before all.wait lets the transfers run.
    EXPECT_EQ(d.PendingFiles().size(), 3);
    EXPECT_EQ(boxes.texts.size(), 2);
    ASSERT_TRUE(all.wait(20000));
    // Gives a second, unwanted end signal the chance to arrive before the signals are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(all.size(), 1);
    // Only the file the server does not have is listed as failed. The two calls turned away at the
    // start never joined the batch.
    EXPECT_EQ(all.first().first().toStringList(), QStringList{local("none.bin")});
    EXPECT_EQ(complete.size(), 2);
    EXPECT_EQ(errors.size(), 1);
    // Progress comes for the files only, never for an error page, and ends at their size.
    QMap<QString, qint64> last;
    // Keeps the latest progress for each local path: argument 0 is the number of bytes so far,
    // argument 2 the path. A file without any progress signal has no entry.
    for (const QList<QVariant> &p : std::as_const(progress))
        last[p.at(2).toString()] = p.at(0).toLongLong();
    EXPECT_EQ(last.value(local("one.bin")), 200000);
    EXPECT_FALSE(last.contains(local("none.bin")));
    EXPECT_EQ(bytes(local("one.bin")), QByteArray(200000, '1'));
    EXPECT_EQ(bytes(local("two.bin")), "2");
    EXPECT_FALSE(QFileInfo::exists(local("none.bin")));
    EXPECT_TRUE(d.PendingFiles().isEmpty());

    // Cancelling writes nothing and ends no batch.
    all.clear();
    d.BeginDownload(modUpdate::DownloadUrl(url, QStringLiteral("stall.bin")), local("stall.bin"));
    EXPECT_TRUE(d.CancelAllDownload());
    // The signal must not come, so this line waits out its full 300 milliseconds when all is well.
    EXPECT_FALSE(all.wait(300));
    EXPECT_FALSE(QFileInfo::exists(local("stall.bin")));

    // A file that cannot be written is denied and fails the batch; the batch
    // keeps why for its host's one message.
    const int shown = int(boxes.texts.size());
    // A folder at the target path makes writing fail even for a user who may write anywhere.
    QDir().mkpath(local("blocked.bin"));
    d.BeginDownload(modUpdate::DownloadUrl(url, QStringLiteral("two.bin")), local("blocked.bin"));
    ASSERT_TRUE(all.wait(20000));
    EXPECT_EQ(all.first().first().toStringList(), QStringList{local("blocked.bin")});
    EXPECT_EQ(errors.last().at(1).toString(), QStringLiteral("Denied"));
    // No box of its own from the Downloader: the reason is kept in WriteFailures, and the count
    // from before must not have grown.
    EXPECT_EQ(boxes.texts.size(), shown);
    ASSERT_EQ(d.WriteFailures().size(), 1);
    EXPECT_TRUE(d.WriteFailures().first().startsWith(QStringLiteral("Không ghi được tệp ") + QDir::toNativeSeparators(local("blocked.bin"))))
        << d.WriteFailures().first().toStdString();
}

} // namespace
