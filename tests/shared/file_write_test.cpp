// The shared write of the program's own files: a failed write says why, in
// the window that asked, and leaves the old file byte for byte, whether the
// disk is stood in for (every run) or a real, full or nearly full one (a
// small tmpfs, where this test may mount one).
#include "MessageBoxes.h"
#include "shared/ErrorLog.h"
#include "shared/FileWrite.h"
#include "shared/Ini.h"
#include "shared/controls/bmSheet.h"
#include "shared/grid/modGrid.h"
#include "testkit/Tools.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QMap>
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

// Every file of a folder, hidden ones too, with its content.
QMap<QString, QByteArray> folderFiles(const QString &folder)
{
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        out.insert(name, fileBytes(dir.filePath(name)));
    return out;
}

// What a kill leaves of a write: the hook throws where the program would have died.
struct KilledHere {};

// A picture export of 4 pages over an older one of 6, killed at each of its
// steps: once the folder is tidied (the next write into it, or the next
// start) it holds the older printing whole or the new one whole, its last
// two pages gone with it, and nothing beside them.
TEST(FileWrite, AKillAtEveryStepOfASetLeavesItWholeOldOrWholeNewOnceTidied)
{
    const auto page = [](int i) { return i == 1 ? QStringLiteral("DSLop.png") : QStringLiteral("DSLop_%1.png").arg(i); };
    QMap<QString, QByteArray> older, newer;
    for (int i = 1; i <= 6; ++i)
        older.insert(page(i), "older printing, page " + QByteArray::number(i));
    for (int i = 1; i <= 4; ++i)
        newer.insert(page(i), QByteArray(20000 + i, char('a' + i)));
    const auto run = [&](const QString &folder) {
        QVector<QPair<QString, QByteArray>> files;
        for (int i = 1; i <= 4; ++i)
            files.append({QDir(folder).filePath(page(i)), newer.value(page(i))});
        return filewrite::writeFiles(files, filewrite::Access::Keep, {QDir(folder).filePath(page(5)), QDir(folder).filePath(page(6))});
    };
    const auto olderPrinting = [&](const QString &folder) {
        for (auto it = older.cbegin(); it != older.cend(); ++it)
            writeBytes(QDir(folder).filePath(it.key()), it.value());
    };

    // Without a fault: the new printing whole, the older one's last pages gone.
    QStringList steps;
    {
        QTemporaryDir dir;
        olderPrinting(dir.path());
        filewrite::setStepHook([&](const QString &step, const QString &) { steps << step; });
        EXPECT_EQ(run(dir.path()).error, QString());
        filewrite::setStepHook({});
        EXPECT_EQ(folderFiles(dir.path()), newer);
    }
    ASSERT_TRUE(steps.contains(QStringLiteral("swap")) && steps.contains(QStringLiteral("removed")));

    for (int k = 0; k < steps.size(); ++k) {
        const bool swapped = k >= steps.indexOf(QStringLiteral("swap"));
        // Tidied by the next start, or by the next export into the folder.
        const bool byStart = k % 2 == 0;
        SCOPED_TRACE("killed at step " + std::to_string(k) + " (" + steps.at(k).toStdString() + "), then "
                     + (byStart ? "a start" : "another export"));
        QTemporaryDir dir;
        olderPrinting(dir.path());
        int at = 0;
        filewrite::setStepHook([&](const QString &, const QString &) {
            if (at++ == k)
                throw KilledHere();
        });
        EXPECT_THROW((void)run(dir.path()), KilledHere);
        filewrite::setStepHook({});
        QMap<QString, QByteArray> expected = swapped ? newer : older;
        if (byStart) {
            filewrite::tidy(dir.path());
        } else {
            ASSERT_EQ(filewrite::writeFile(dir.filePath(QStringLiteral("other.txt")), "other").error, QString());
            expected.insert(QStringLiteral("other.txt"), "other");
        }
        EXPECT_EQ(folderFiles(dir.path()), expected);
    }
}

// What a killed write left beside its target goes at the next write into the
// folder or the next start; what a running write holds, and any file not
// the program's, stays.
TEST(FileWrite, WhatAKillLeftBesideATargetGoesButNotWhatARunningWriteHolds)
{
    QTemporaryDir dir;
    const auto at = [&](const char *name) { return dir.filePath(QLatin1String(name)); };
    writeBytes(at("Cadmostel.ini"), kOld);
    // A kill between the new settings' write and their rename (owner only: they hold the scrambled password).
    writeBytes(at(".Cadmostel.ini.0badf00d.new"), "[OPTION]\r\nPassword=xyz\r\n");
    // The kept old page of an earlier version's export, and a journal of a set whose swap never began.
    writeBytes(at(".DSLop_2.png.1234abcd.old"), "old page 2");
    writeBytes(at(".DSLop.png.feedbeef.set"), "cadmostel-set\nN1\tDSLop.png\n.\n");
    writeBytes(at(".DSLop.png.feedbeef.new"), "half a page");
    // Not the program's.
    writeBytes(at(".hidden"), "user");
    writeBytes(at("notes.new"), "user");
    writeBytes(at(".notes.txt.xyz.new"), "user");
    // A write running now, in this program, holds its new content.
    filewrite::Writer running(at("DSLop.html"));
    running.device()->write("<html>");
    ASSERT_EQ(running.ready().error, QString());
    const QStringList held = QDir(dir.path()).entryList({QStringLiteral(".DSLop.html.*.new")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(held.size(), 1);

    ASSERT_EQ(IniFile(at("Cadmostel.ini")).write(QStringLiteral("OPTION"), QStringLiteral("ServerName"), QStringLiteral("new")).error,
              QString());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{held.first(), QStringLiteral(".hidden"), QStringLiteral(".notes.txt.xyz.new"), QStringLiteral("Cadmostel.ini"),
                           QStringLiteral("notes.new")}));
    EXPECT_EQ(running.finish().error, QString());
    EXPECT_EQ(fileBytes(at("DSLop.html")), "<html>");
}

// The spreadsheet library's scratch folder: one a killed export left goes
// with the next one made, one in use stays.
TEST(FileWrite, AScratchFolderAKillLeftGoesWithTheNextOne)
{
    QTemporaryDir temp;
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString left = QDir(temp.path()).filePath(QLatin1String(filewrite::kScratchPrefix) + QStringLiteral("0badf00d"));
    ASSERT_TRUE(QDir().mkpath(left));
    writeBytes(QDir(left).filePath(QStringLiteral("book.xlsx")), "half a book");
    {
        filewrite::ScratchFolder inUse;
        ASSERT_TRUE(inUse.isValid());
        EXPECT_FALSE(QFileInfo::exists(left));
        filewrite::ScratchFolder second;
        EXPECT_TRUE(QFileInfo(inUse.path()).isDir());
        EXPECT_NE(second.path(), inUse.path());
    }
    EXPECT_TRUE(QDir(temp.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    qputenv("TMPDIR", before);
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

// The log on a nearly full disk: its last line is whole, or not there.
TEST(FullDisk, TheLogsLinesAreWholeOnANearlyFullDisk)
{
    testkit::SmallDisk disk;
    if (!disk.skip().empty())
        GTEST_SKIP() << disk.skip();
    const QString log = disk.filePath(QStringLiteral("Cadmostel.log"));
    const QByteArray first = "2026-01-01 10:00:00\tKết nối\tfirst\n";
    ASSERT_TRUE(errorlog::appendLine(log, first));
    disk.fill(4096);
    // Longer than the room left: the disk takes part of it.
    const QByteArray longLine = "2026-01-01 10:00:01\tCơ sở dữ liệu\t" + QByteArray(12000, 'x') + "\n";
    EXPECT_FALSE(errorlog::appendLine(log, longLine));
    EXPECT_EQ(fileBytes(log), first);
    disk.empty();
    EXPECT_TRUE(errorlog::appendLine(log, longLine));
    EXPECT_EQ(fileBytes(log), first + longLine);
}

// An old file on a read-only disk: said as a read-only disk, not as a right.
TEST(FullDisk, AnOldFileOnAReadOnlyDiskIsSaidToBeOnOne)
{
    testkit::SmallDisk disk;
    if (!disk.skip().empty())
        GTEST_SKIP() << disk.skip();
    for (const Target &t : kTargets) {
        SCOPED_TRACE(t.name);
        const QString file = disk.filePath(QLatin1String(t.file));
        writeBytes(file, kOld);
        ASSERT_TRUE(disk.setReadOnly(true));
        const QString said = t.write(file);
        ASSERT_TRUE(disk.setReadOnly(false));
        EXPECT_TRUE(said.contains(QStringLiteral("ổ đĩa chỉ cho phép đọc"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("không có quyền"))) << said.toStdString();
        EXPECT_EQ(fileBytes(file), kOld);
    }
}

} // namespace
