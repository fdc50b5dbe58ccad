// The shared write of the program's own files: a failed write says why, in
// the window that asked, and leaves the old file byte for byte, whether the
// disk is stood in for (every run) or a real, full one (a small tmpfs, where
// this test may mount one).
#include "MessageBoxes.h"
#include "shared/FileWrite.h"
#include "shared/Ini.h"
#include "shared/controls/bmSheet.h"
#include "shared/grid/modGrid.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// The three kinds of file the program writes, each through its own caller:
// the workstation INI, a grid's export (its window shows the failure), a
// plain file. Each returns what the user is told.
struct Target {
    const char *name;
    const char *file;
    std::function<QString(const QString &path)> write;
};

const Target kTargets[] = {
    {"ini", "Cadmostel.ini",
     [](const QString &path) { return IniFile(path).write(QStringLiteral("OPTION"), QStringLiteral("ServerName"), QStringLiteral("new")).error; }},
    {"export", "DanhSach.xlsx",
     [](const QString &path) {
         Boxes boxes;
         bmSheet g;
         g.AddColumn(QStringLiteral("Ten"), QStringLiteral("Tên"), bmSheet::AlignLeft, 100, true, bmSheet::KindText);
         g.SetCell(g.AddRow(), 1, QStringLiteral("An"));
         const QString written = modGrid::ExportGridExcel(&g, false, path);
         EXPECT_EQ(written.isEmpty(), !boxes.texts.isEmpty());
         return boxes.texts.join(QLatin1Char('\n'));
     }},
    {"plain", "journal", [](const QString &path) { return filewrite::writeFile(path, QByteArray(100000, 'n')).error; }},
};

const QByteArray kOld = "[OPTION]\r\nServerName=old\r\n";

TEST(FileWrite, AFailedWriteSaysWhyAndLeavesTheOldFileByteForByte)
{
    const struct {
        int error;
        const char *says;
    } faults[] = {{ENOSPC, "ổ đĩa đã đầy"},
                  {EROFS, "chỉ cho phép đọc"},
                  {EPERM, "bị khóa"},
                  {EACCES, "không có quyền"},
                  {EIO, "lỗi đọc ghi"}};
    for (const Target &t : kTargets)
        for (const auto &f : faults) {
            SCOPED_TRACE(std::string(t.name) + " " + f.says);
            QTemporaryDir dir;
            const QString path = dir.filePath(QLatin1String(t.file));
            writeBytes(path, kOld);
            filewrite::setFaultHook([&](const QString &p) { return p == path ? f.error : 0; });
            const QString said = t.write(path);
            filewrite::setFaultHook({});
            EXPECT_TRUE(said.contains(QDir::toNativeSeparators(path))) << said.toStdString();
            EXPECT_TRUE(said.contains(QString::fromUtf8(f.says))) << said.toStdString();
            EXPECT_EQ(fileBytes(path), kOld);
            // No half-written temporary file stays beside it.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(t.file)});
            // The next write, on a disk that works again, goes through.
            EXPECT_EQ(t.write(path), QString());
            EXPECT_NE(fileBytes(path), kOld);
        }
}

TEST(FileWrite, AFileThatMayNotBeChangedIsRefusedNamingTheCause)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the file's rights do not bind the superuser";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Cadmostel.ini"));
    writeBytes(path, kOld);
    QFile::setPermissions(path, QFile::ReadOwner);
    const filewrite::Written w = IniFile(path).write(QStringLiteral("OPTION"), QStringLiteral("ServerName"), QStringLiteral("new"));
    EXPECT_TRUE(w.error.contains(QStringLiteral("không có quyền"))) << w.error.toStdString();
    EXPECT_EQ(fileBytes(path), kOld);
}

// A small tmpfs: the real disk whose buffered writes fail after QSaveFile
// took them. Mounting needs the superuser; elsewhere the stand-in above runs.
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small tmpfs needs the superuser";
        ASSERT_TRUE(m_dir.isValid());
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                               QStringLiteral("size=256k"), QStringLiteral("tmpfs"), m_dir.path()});
        if (!mount.waitForFinished(10000) || mount.exitCode() != 0)
            GTEST_SKIP() << "this machine lets no tmpfs be mounted: " << mount.readAllStandardError().toStdString();
        m_mounted = true;
    }
    void TearDown() override
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
    }
    // Fills the disk but for about `room` bytes.
    void fill(qint64 room)
    {
        QFile filler(m_dir.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush())
            ;
        filler.close();
        filler.resize(std::max<qint64>(0, filler.size() - room));
    }
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};

TEST_F(FullDisk, EveryKindOfFileSaysTheDiskIsFullAndKeepsItsOldContent)
{
    for (const Target &t : kTargets) {
        SCOPED_TRACE(t.name);
        const QString file = path(t.file);
        writeBytes(file, kOld);
        fill(0);
        const QString said = t.write(file);
        EXPECT_TRUE(said.contains(QStringLiteral("ổ đĩa đã đầy"))) << said.toStdString();
        EXPECT_EQ(fileBytes(file), kOld);
        QFile::remove(path("filler"));
        QFile::remove(file);
    }
}

} // namespace
