// The downloader and the update road against a real HTTP server on the
// loopback address: a full update swaps every file in; every kind of failed
// or refused file leaves the program folder byte for byte as it was.
#include "../shared/MessageBoxes.h"
#include "UpdateServer.h"
#include "shared/Version.h"
#include "updater/Downloader.h"
#include "updater/frmUpdate.h"
#include "updater/modUpdate.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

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
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::Dirs, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(folder).relativeFilePath(path),
                   it.fileInfo().isDir() ? QByteArray("<dir>") : QCryptographicHash::hash(bytes(path), QCryptographicHash::Sha256));
    }
    return out;
}

class Road : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server().skip().empty())
            GTEST_SKIP() << server().skip();
        ASSERT_TRUE(m_program.isValid());
        // An installed program: the main program at 2.2.0.9, two program files, the workstation's INI.
        putFile(path("Cadmostel"), programFile("2.2.0.9"));
        QFile::setPermissions(path("Cadmostel"), QFile::permissions(path("Cadmostel")) | QFile::ExeOwner | QFile::ExeUser);
        putFile(path("a.dll"), "old a");
        putFile(path("b.dat"), "old b");
        putFile(path("Cadmostel.ini"), "[OPTION]\r\nUser=me\r\n");
        modUpdate::setMainProgramCheck([](const QString &) { return false; });
    }
    void TearDown() override { modUpdate::setMainProgramCheck({}); }

    static UpdateServer &server() { return UpdateServer::instance(); }
    QString path(const char *name) const { return m_program.filePath(QLatin1String(name)); }

    // An update folder holding new copies of the installed files (b.dat under the server name b.da_).
    QUrl newRelease(const QString &name, const QString &version, QList<QPair<QString, QString>> extra = {})
    {
        const QUrl url = server().folder(name);
        QList<QPair<QString, QString>> pairs{{QStringLiteral("b.dat"), QStringLiteral("b.da_")},
                                             {QStringLiteral("Cadmostel"), QStringLiteral("Cadmostel")}};
        pairs += extra;
        server().putVersionFile(name, version, pairs);
        server().put(name, QStringLiteral("a.dll"), "new a");
        server().put(name, QStringLiteral("b.da_"), "new b");
        server().put(name, QStringLiteral("Cadmostel"), programFile(version.toLatin1()));
        server().put(name, QStringLiteral("Cadmostel.ini"), "[OPTION]\r\nUser=server\r\n");
        return url;
    }

    // Connects and updates; returns what the batch reported.
    bool runUpdate(frmUpdate &w)
    {
        w.cmdConnect_Click();
        if (!w.cmdUpdate->isEnabled())
            return false;
        QSignalSpy done(&w, &frmUpdate::updateFinished);
        w.cmdUpdate_Click();
        if (done.isEmpty() && !done.wait(20000))
            return false;
        return done.first().first().toBool();
    }

    QTemporaryDir m_program;
};

TEST_F(Road, FullUpdateSwapsEveryFileAndKeepsTheWorkstationFiles)
{
    const QUrl url = newRelease(QStringLiteral("full"), QStringLiteral("2.2.0.10"),
                                {{QStringLiteral("Cadmostel.ini"), QStringLiteral("Cadmostel.ini")},
                                 {QStringLiteral("CadmostelNetRenew"), QStringLiteral("Cadmostel.ini")},
                                 {QStringLiteral("Huong dan.pdf"), QStringLiteral("guide.pdf")}});
    server().put(QStringLiteral("full"), QStringLiteral("guide.pdf"), QByteArray(300000, 'g'));
    Boxes boxes;
    frmUpdate w(m_program.path(), url);
    EXPECT_TRUE(runUpdate(w));
    EXPECT_EQ(bytes(path("a.dll")), "new a");
    EXPECT_EQ(bytes(path("b.dat")), "new b");
    EXPECT_EQ(bytes(path("Huongdan.pdf")), QByteArray(300000, 'g'));
    EXPECT_EQ(modUpdate::LocalVersionOf(m_program.path()), QStringLiteral("2.2.0.10"));
    EXPECT_TRUE(QFileInfo(path("Cadmostel")).isExecutable());
    EXPECT_EQ(bytes(path("Cadmostel.ini")), "[OPTION]\r\nUser=me\r\n");
    EXPECT_FALSE(QFileInfo::exists(path("CadmostelNetRenew")));
    EXPECT_FALSE(QFileInfo::exists(modUpdate::StagingFolder(m_program.path())));
    // 2.2.0.10 is newer than 2.2.0.9: no question, one success box.
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Bạn đã cập nhật thành công phiên bản 2.2.0.10.")});
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Cập nhật xong"));
    EXPECT_TRUE(w.cmdFinish->isVisible() || !w.cmdFinish->isHidden());
    EXPECT_TRUE(w.cmdCancel->isHidden());
    EXPECT_FALSE(w.cmdUpdate->isEnabled());
    // One row and one bar per file, each full, in the bar colours by row.
    ASSERT_EQ(w.lstDownload->topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w.lstDownload->topLevelItem(i)->text(4), QStringLiteral("Complete")) << i;
        ASSERT_NE(w.bar(i), nullptr);
        EXPECT_EQ(w.bar(i)->value(), 100);
        EXPECT_TRUE(w.bar(i)->styleSheet().contains(frmUpdate::barColor(i).name()));
    }
}

TEST_F(Road, EveryFailureLeavesTheProgramFolderAsItWas)
{
    struct Case {
        const char *name;
        const char *file; // listed by the version file, served with its misbehaviour
    } cases[] = {
        {"missing", "gone.dll"}, {"error", "error500.dll"}, {"cut", "cut.dll"}, {"short", "short.dll"}, {"stall", "stall.dll"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url = newRelease(QLatin1String(c.name), QStringLiteral("2.2.0.10"),
                                    {{QLatin1String(c.file), QLatin1String(c.file)}});
        const auto before = snapshot(m_program.path());
        Boxes boxes;
        frmUpdate w(m_program.path(), url);
        w.Downloader1->setReadTimeout(1500);
        EXPECT_FALSE(runUpdate(w));
        EXPECT_EQ(snapshot(m_program.path()), before);
        EXPECT_TRUE(boxes.texts.contains(QStringLiteral("Cập nhật không thành công, bạn phải cập nhật lại.")));
        // Still connected: Update is offered again with Cancel.
        EXPECT_TRUE(w.cmdUpdate->isEnabled());
        EXPECT_FALSE(w.cmdCancel->isHidden());
        bool redRow = false;
        for (int i = 0; i < w.lstDownload->topLevelItemCount(); ++i)
            redRow = redRow || w.lstDownload->topLevelItem(i)->text(4) == QLatin1String("Error");
        EXPECT_TRUE(redRow);
    }
}

TEST_F(Road, AFileWhoseHashDiffersFailsTheRun)
{
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right);
        const QString name = right ? QStringLiteral("hashok") : QStringLiteral("hashbad");
        const QUrl url = newRelease(name, QStringLiteral("2.2.0.10"));
        server().put(name, QStringLiteral("b.dat"), "new b");
        const QByteArray sum = QCryptographicHash::hash(right ? "new a" : "other", QCryptographicHash::Sha256).toHex();
        server().put(name, QStringLiteral("CadmostelNetRenew.xml"),
                     "<Version>2.2.0.10</Version><File1>a.dll</File1><File2>a.dll</File2><SHA256>" + sum.toUpper() + "</SHA256>");
        const auto before = snapshot(m_program.path());
        Boxes boxes;
        frmUpdate w(m_program.path(), url);
        EXPECT_EQ(runUpdate(w), right);
        if (right)
            EXPECT_EQ(bytes(path("a.dll")), "new a");
        else
            EXPECT_EQ(snapshot(m_program.path()), before);
    }
}

TEST_F(Road, NamesWithAFolderPartAreRefused)
{
    const QUrl url = newRelease(QStringLiteral("paths"), QStringLiteral("2.2.0.10"),
                                {{QStringLiteral("../escape.dll"), QStringLiteral("escape.dll")},
                                 {QStringLiteral("sub/inner.dll"), QStringLiteral("inner.dll")},
                                 {QStringLiteral("ok.dll"), QStringLiteral("/etc/passwd")}});
    server().put(QStringLiteral("paths"), QStringLiteral("escape.dll"), "bad");
    server().put(QStringLiteral("paths"), QStringLiteral("inner.dll"), "bad");
    const auto before = snapshot(m_program.path());
    const QString parent = QFileInfo(m_program.path()).dir().filePath(QStringLiteral("escape.dll"));
    Boxes boxes;
    frmUpdate w(m_program.path(), url);
    EXPECT_FALSE(runUpdate(w));
    EXPECT_EQ(snapshot(m_program.path()), before);
    EXPECT_FALSE(QFileInfo::exists(parent));
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("../escape.dll")));
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("sub/inner.dll")));
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("/etc/passwd")));
    for (int i = 0; i < w.lstList->topLevelItemCount(); ++i)
        EXPECT_FALSE(w.lstList->topLevelItem(i)->text(0).contains(QLatin1Char('/')));
}

TEST_F(Road, ServerVersionAgainstTheInstalledOne)
{
    struct Case {
        const char *server;
        bool asks;
    } cases[] = {{"2.2.0.9", true}, {"2.2.0.8", true}, {"2.2.0.10", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.server);
        const QUrl url = newRelease(QStringLiteral("v") + QLatin1String(c.server), QLatin1String(c.server));
        const auto before = snapshot(m_program.path());
        Boxes boxes;
        boxes.answer = controls::AnsNo;
        frmUpdate w(m_program.path(), url);
        w.cmdConnect_Click();
        EXPECT_EQ(w.lblVersion->text(), QLatin1String(c.server));
        QSignalSpy done(&w, &frmUpdate::updateFinished);
        w.cmdUpdate_Click();
        if (c.asks) {
            // Declined: nothing fetched, nothing changed, Update still offered.
            EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Phiên bản hiện đang sử dụng là 2.2.0.9\r\nBạn có muốn cập nhật lại không?")});
            EXPECT_FALSE(w.isUpdating());
            EXPECT_TRUE(w.lstDownload->isHidden());
            EXPECT_TRUE(w.cmdUpdate->isEnabled());
            EXPECT_EQ(snapshot(m_program.path()), before);
        } else {
            EXPECT_TRUE(boxes.texts.isEmpty());
            ASSERT_TRUE(done.wait(20000));
            EXPECT_EQ(bytes(path("a.dll")), "new a");
        }
    }
}

TEST_F(Road, EmptySetFinishesAtOnce)
{
    QTemporaryDir bare;
    putFile(QDir(bare.path()).filePath(QStringLiteral("Cadmostel.ini")), "x");
    const QUrl url = server().folder(QStringLiteral("empty"));
    server().putVersionFile(QStringLiteral("empty"), QStringLiteral("2.2.0.10"), {});
    Boxes boxes;
    frmUpdate w(bare.path(), url);
    EXPECT_EQ(w.lstList->topLevelItemCount(), 0);
    w.cmdConnect_Click();
    QSignalSpy done(&w, &frmUpdate::updateFinished);
    w.cmdUpdate_Click();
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
        EXPECT_TRUE(w.cmdConnect->isEnabled());
        EXPECT_TRUE(w.cmdCancel->isHidden());
        EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Chưa kết nối"));
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen.first().title, QStringLiteral("Cadmostel NetRenew"));
        EXPECT_EQ(boxes.seen.first().flags, int(controls::MsgIconStop));
        EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Kết nối mạng Internet bị lỗi")));
        EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("- Email: ")));
    }
    boxes.texts.clear();
    boxes.seen.clear();
    modUpdate::setMainProgramCheck([this](const QString &folder) { return folder == m_program.path(); });
    frmUpdate w(m_program.path(), newRelease(QStringLiteral("running"), QStringLiteral("2.2.0.10")));
    w.cmdConnect_Click();
    EXPECT_TRUE(w.gConnected);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral(
                               "Để cập nhật thành công\r\nBạn phải đóng các ứng dụng Cadmostel đang chạy trước khi cập nhật.")});
    // The version file's names join the folder's, the main program's included.
    QStringList nodes;
    for (int i = 0; i < w.lstList->topLevelItemCount(); ++i)
        nodes << w.lstList->topLevelItem(i)->text(0);
    EXPECT_EQ(nodes, (QStringList{QStringLiteral("a.dll"), QStringLiteral("b.dat"), QStringLiteral("Cadmostel")}));
}

TEST_F(Road, HttpsRefusesAnUntrustedCertificate)
{
    if (!server().hasHttps())
        GTEST_SKIP() << "openssl could not make a test certificate";
    const QUrl plain = newRelease(QStringLiteral("tls"), QStringLiteral("2.2.0.10"));
    const QUrl url = server().folder(QStringLiteral("tls2"), true);
    server().put(QStringLiteral("tls2"), QStringLiteral("a.dll"), "new a");
    Q_UNUSED(plain);
    Boxes boxes;
    Downloader d;
    QSignalSpy all(&d, &Downloader::DownloadAllComplete);
    QTemporaryDir into;
    const QString target = QDir(into.path()).filePath(QStringLiteral("a.dll"));
    d.BeginDownload(modUpdate::DownloadUrl(url, QStringLiteral("a.dll")), target);
    ASSERT_TRUE(all.wait(20000));
    EXPECT_EQ(all.first().first().toStringList(), QStringList{target});
    EXPECT_FALSE(QFileInfo::exists(target));
}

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
    EXPECT_EQ(d.PendingFiles().size(), 3);
    EXPECT_EQ(boxes.texts.size(), 2);
    ASSERT_TRUE(all.wait(20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().first().toStringList(), QStringList{local("none.bin")});
    EXPECT_EQ(complete.size(), 2);
    EXPECT_EQ(errors.size(), 1);
    // Progress comes for the files only, never for an error page, and ends at their size.
    QMap<QString, qint64> last;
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
    EXPECT_FALSE(all.wait(300));
    EXPECT_FALSE(QFileInfo::exists(local("stall.bin")));

    // A file that cannot be written is denied and fails the batch.
    QDir().mkpath(local("blocked.bin"));
    d.BeginDownload(modUpdate::DownloadUrl(url, QStringLiteral("two.bin")), local("blocked.bin"));
    ASSERT_TRUE(all.wait(20000));
    EXPECT_EQ(all.first().first().toStringList(), QStringList{local("blocked.bin")});
    EXPECT_EQ(errors.last().at(1).toString(), QStringLiteral("Denied"));
    EXPECT_TRUE(boxes.texts.last().startsWith(QStringLiteral("Tệp tin ")));
}

} // namespace
