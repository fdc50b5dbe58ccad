// Pictures of the updater's window connected to the loopback server, before
// and after an update. CAD_SHOT_OUT names a folder to keep them in.
#include "UpdateServer.h"
#include "testkit/Tools.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Sets up a program folder of old modules and a server folder of larger new ones, then runs the
// cadmostel-shot tool on both, first to connect and then to update. Each run must exit with 0 and
// leave a 620 by 359 picture. The check at the end reads the program folder, so a good picture
// alone does not pass.
TEST(Shots, UpdaterConnectedAndUpdated)
{
    UpdateServer &server = UpdateServer::instance();
    if (!server.skip().empty())
        GTEST_SKIP() << server.skip();
    QTemporaryDir program, scratch;
    // Without the variable the pictures go to the scratch folder, which is deleted when the test
    // ends.
    const QString out = qEnvironmentVariableIsEmpty("CAD_SHOT_OUT") ? scratch.path() : qEnvironmentVariable("CAD_SHOT_OUT");
    QDir().mkpath(out);
    QList<QPair<QString, QString>> pairs;
    const QUrl url = server.folder(QStringLiteral("shot"));
    for (int i = 0; i < 9; ++i) {
        const QString name = QStringLiteral("module%1.so").arg(i);
        QFile f(QDir(program.path()).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("old");
        // Sizes grow with i, from 50000 bytes for module0.so to 450000 for module8.so.
        server.put(QStringLiteral("shot"), name, QByteArray(50000 * (i + 1), 'n'));
        pairs << qMakePair(name, name);
    }
    QFile profile(QDir(program.path()).filePath(QStringLiteral("Cadmostel.profile")));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
    profile.write("[PROFILE]\r\nUpdateKey=" + server.publicKey().toLatin1() + "\r\n");
    // profile stays in scope while the tool runs, so without this close its buffered text might
    // not be on disk yet.
    profile.close();
    // Local name first, server name second; only this pair differs.
    pairs << qMakePair(QStringLiteral("Cadmostel.bmm"), QStringLiteral("Cadmostel.bmm.txt"));
    server.put(QStringLiteral("shot"), QStringLiteral("Cadmostel.bmm.txt"), "menu");
    server.putVersionFile(QStringLiteral("shot"), QStringLiteral("2.2.0.10"), pairs);
    // Connecting comes first because the update changes the folder.
    for (const auto &[picture, mode] : {std::pair{"frmUpdate.png", "connect=1"}, {"frmUpdate_updated.png", "update=1"}}) {
        const QString file = QDir(out).filePath(QLatin1String(picture));
        const testkit::ToolRun r = testkit::runTool(
            QStringLiteral("cadmostel-shot"),
            {QStringLiteral("--window"), QStringLiteral("frmUpdate"), QStringLiteral("--arg"), QStringLiteral("folder=") + program.path(),
             QStringLiteral("--arg"), QStringLiteral("server=") + url.toString(), QStringLiteral("--arg"), QLatin1String(mode),
             QStringLiteral("--out"), file},
            60000);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage img(file);
        EXPECT_EQ(img.size(), QSize(620, 359)) << picture;
    }
    // The pictured update did its work.
    QFile menu(QDir(program.path()).filePath(QStringLiteral("Cadmostel.bmm")));
    // The test never writes this file itself, so it exists only if the update fetched it.
    ASSERT_TRUE(menu.open(QIODevice::ReadOnly));
    EXPECT_EQ(menu.readAll(), "menu");
}

} // namespace
