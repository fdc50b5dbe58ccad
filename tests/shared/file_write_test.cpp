// The shared write of the program's own files: a failed write says why, in
// the window that asked, and leaves the old file byte for byte, whether the
// disk is stood in for (every run) or a real, full or nearly full one (a
// small tmpfs, where this test may mount one).
#include "MessageBoxes.h"
#include "shared/FileWrite.h"
#include "shared/Ini.h"
#include "shared/controls/bmSheet.h"
#include "shared/grid/modGrid.h"
#include "testkit/Tools.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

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

// A disk that takes only part of a write: the system gives the count short
// with no error. Every kind of write says the disk is full and keeps the old
// file; nothing is replaced by the part that went through.
TEST(FileWrite, AWriteTheDiskTakesOnlyInPartSaysTheDiskIsFull)
{
    for (const Target &t : kTargets)
        for (const qint64 room : {qint64(0), qint64(1), qint64(20)}) {
            SCOPED_TRACE(std::string(t.name) + " room " + std::to_string(room));
            QTemporaryDir dir;
            const QString path = dir.filePath(QLatin1String(t.file));
            writeBytes(path, kOld);
            filewrite::setRoomHook([&](const QString &p) { return p == path ? room : -1; });
            const QString said = t.write(path);
            filewrite::setRoomHook({});
            EXPECT_TRUE(said.contains(QStringLiteral("ổ đĩa đã đầy"))) << said.toStdString();
            EXPECT_TRUE(said.contains(QDir::toNativeSeparators(path))) << said.toStdString();
            EXPECT_EQ(fileBytes(path), kOld);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(t.file)});
        }
}

// A text stream over the shared write hears of the short write (a page cut
// mid-tag is never taken for a whole one), whether or not its caller checks.
TEST(FileWrite, AStreamOverTheWriteReportsAShortWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DSLop.html"));
    writeBytes(path, kOld);
    // Room for a few pages of a larger file, past the device's first pieces.
    filewrite::setRoomHook([&](const QString &p) { return p == path ? 5 * 4096 + 17 : -1; });
    filewrite::Writer w(path);
    QTextStream out(w.device());
    for (int i = 0; i < 20000; ++i)
        out << "<div class=\"l\">Nguyễn Văn An</div>\n";
    out.flush();
    EXPECT_EQ(out.status(), QTextStream::WriteFailed);
    const filewrite::Written done = w.finish();
    filewrite::setRoomHook({});
    EXPECT_TRUE(done.error.contains(QStringLiteral("ổ đĩa đã đầy"))) << done.error.toStdString();
    EXPECT_EQ(fileBytes(path), kOld);
}

// Files replaced together: the failure of any one leaves every old file, and
// no new one, whether it fails as it is written or as it takes its name.
TEST(FileWrite, FilesReplacedTogetherAreAllNewOrAllOld)
{
    QTemporaryDir dir;
    QVector<QPair<QString, QByteArray>> files;
    for (int i = 1; i <= 4; ++i)
        files.append({dir.filePath(QStringLiteral("page_%1.png").arg(i)), QByteArray(30000, char('0' + i))});
    const auto olds = [&] {
        QStringList out;
        for (const auto &f : files)
            out << QString::fromLatin1(fileBytes(f.first));
        return out;
    };
    for (int i = 0; i < 3; ++i) // the fourth page is new: it has no old file
        writeBytes(files[i].first, "old page " + QByteArray::number(i + 1));
    const QStringList before = olds();
    const QStringList beforeFiles = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    filewrite::setRoomHook([&](const QString &p) { return p == files[2].first ? 1000 : -1; });
    filewrite::Written w = filewrite::writeFiles(files);
    filewrite::setRoomHook({});
    EXPECT_TRUE(w.error.contains(QStringLiteral("ổ đĩa đã đầy"))) << w.error.toStdString();
    EXPECT_EQ(olds(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), beforeFiles);

    // The third page may not be replaced: the two before it were already, and go back.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), files[2].first}) == 0) {
        w = filewrite::writeFiles(files);
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), files[2].first});
        EXPECT_FALSE(w.ok());
        EXPECT_EQ(olds(), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), beforeFiles);
    }

    ASSERT_EQ(filewrite::writeFiles(files).error, QString());
    for (const auto &f : files)
        EXPECT_EQ(fileBytes(f.first), f.second);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// A small tmpfs: the real disk, full or nearly full, whose writes the system
// takes in part or refuses. Where no tmpfs can be mounted, the stand-ins
// above run.
TEST(FullDisk, EveryKindOfFileSaysTheDiskIsFullAndKeepsItsOldContent)
{
    testkit::SmallDisk disk;
    if (!disk.skip().empty())
        GTEST_SKIP() << disk.skip();
    for (const Target &t : kTargets)
        // Full, then a page or two of room: less than the new file needs.
        for (const qint64 room : {qint64(0), qint64(4096), qint64(8192)}) {
            SCOPED_TRACE(std::string(t.name) + " room " + std::to_string(room));
            const QString file = disk.filePath(QLatin1String(t.file));
            writeBytes(file, kOld);
            disk.fill(room);
            const QString said = t.write(file);
            disk.empty();
            if (room > 0 && said.isEmpty())
                continue; // this kind's file fits in the room left
            EXPECT_TRUE(said.contains(QStringLiteral("ổ đĩa đã đầy"))) << said.toStdString();
            EXPECT_EQ(fileBytes(file), kOld);
            QFile::remove(file);
        }
}

} // namespace
