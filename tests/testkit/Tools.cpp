/*
 * Helpers that tests call to start programs, to bring about disk and rights conditions, and to
 * prepare settings. Tools are looked up beside the test executable, and the environment built by
 * withDiskShim is meant for the longer runTool, which the shorter one also goes through. SmallDisk
 * and AsOrdinaryUser change the machine or the process in their constructors and undo it in their
 * destructors, so their lifetime bounds the effect. Both act on the effective user id: without the
 * superuser, SmallDisk sets a skip reason and AsOrdinaryUser changes nothing.
 */
#include "testkit/Tools.h"

#include "shared/Ini.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <unistd.h>

namespace testkit {

QString toolPath(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

ToolRun runTool(const QString &name, const QStringList &args, int timeoutMs)
{
    return runTool(name, args, QProcessEnvironment::systemEnvironment(), timeoutMs);
}

ToolRun runTool(const QString &name, const QStringList &args, const QProcessEnvironment &env, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(toolPath(name), args);
    ToolRun r;
    // A tool that cannot be started takes this branch too; the caller then sees exitCode -1 and
    // the text in err.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Collects the killed child before QProcess is destroyed, for five seconds at most.
        p.waitForFinished(5000);
        r.err = QStringLiteral("%1 did not finish in time").arg(name);
        return r;
    }
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    // A crash leaves exitCode at -1, but the output gathered up to then is still returned.
    if (p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    return r;
}

QProcessEnvironment withDiskShim(const DiskShim &shim, QProcessEnvironment env)
{
    env.insert(QStringLiteral("LD_PRELOAD"), toolPath(QStringLiteral("diskshim.so")));
    // Room 0 is a real limit, a disk already full, so just negative values mean none. Folder
    // /tmp/x with room 4096 gives "/tmp/x:4096".
    if (shim.room >= 0)
        env.insert(QStringLiteral("CADMOSTEL_DISK_ROOM"), QDir(shim.folder).absolutePath() + QLatin1Char(':') + QString::number(shim.room));
    if (!shim.killAt.isEmpty())
        env.insert(QStringLiteral("CADMOSTEL_DISK_KILL"), shim.killAt);
    return env;
}

SmallDisk::SmallDisk(qint64 bytes)
{
    if (::geteuid() != 0) {
        m_skip = "mounting a small tmpfs needs the superuser";
        return;
    }
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                           QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), m_dir.path()});
    if (!mount.waitForFinished(10000) || mount.exitCode() != 0) {
        m_skip = "this machine lets no tmpfs be mounted: " + mount.readAllStandardError().toStdString();
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // The destructor body runs before m_dir is destroyed, so the disk is unmounted before
    // QTemporaryDir removes its folder.
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
}

void SmallDisk::fill(qint64 room)
{
    QFile filler(filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    // QFile buffers its writes, so the flush is what brings a full disk to light and ends the
    // loop.
    while (filler.write(block) == block.size() && filler.flush())
        ;
    filler.close();
    // Cutting the filler frees the room: 262144 bytes with room 8192 become 253952. A room larger
    // than the filler gives length 0, not a negative one.
    filler.resize(std::max<qint64>(0, filler.size() - room));
}

void SmallDisk::empty()
{
    QFile::remove(filePath(QStringLiteral("filler")));
}

bool SmallDisk::setReadOnly(bool readOnly)
{
    return m_mounted
           && QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"),
                                                          m_dir.path()})
                  == 0;
}

// The group is changed before the user, because once the effective user is ordinary the process
// may no longer change its group.
AsOrdinaryUser::AsOrdinaryUser()
{
    if (::geteuid() != 0)
        return;
    // Effective ids only: the superuser's own ids stay, to come back.
    m_switched = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    EXPECT_TRUE(m_switched) << "could not take the rights of nobody";
}

AsOrdinaryUser::~AsOrdinaryUser()
{
    if (m_switched) {
        // The user comes back first, since regaining id 0 gives the right to restore the group.
        [[maybe_unused]] const int u = ::seteuid(0);
        [[maybe_unused]] const int g = ::setegid(0);
    }
}

QString pdfText(const QString &file, const QStringList &options)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), options + QStringList{file, QStringLiteral("-")});
    // The failure is returned as text, so a test comparing the content fails with the cause in its
    // message.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

void writeWorkstation(const QString &home, const db::ConnectionSettings &settings)
{
    IniFile ini(QDir(home).filePath(QStringLiteral("Cadmostel.ini")));
    const std::pair<QString, QString> keys[] = {{QStringLiteral("ServerName"), settings.server},
                                                {QStringLiteral("UserName"), settings.user},
                                                {QStringLiteral("Password"), modHethong::ScrambleText(settings.password)},
                                                {QStringLiteral("DatabaseName"), settings.database}};
    for (const auto &[key, value] : keys)
        if (const filewrite::Written w = ini.write(QStringLiteral("OPTION"), key, value); !w)
            ADD_FAILURE() << w.error.toStdString();
}

void setIni(const QString &section, const QString &key, const QString &value)
{
    if (const filewrite::Written w = modDeclares::WriteIni(section, key, value); !w)
        ADD_FAILURE() << w.error.toStdString();
}

} // namespace testkit
