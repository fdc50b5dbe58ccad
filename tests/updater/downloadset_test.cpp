// The download set without a server: names, skip list, server names,
// addresses, version decisions and the row texts.
#include "shared/Version.h"
#include "updater/modUpdate.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace modUpdate;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(DownloadSet, VersionFileRefusesPathsAndDropsProtectedFiles)
{
    const QString text = QStringLiteral(
        "<Version>2.2.0.10</Version>\r\n"
        "<File1>Cadmostel.bmm</File1><File2>Cadmostel.bmm.txt</File2><SHA256>ABC123</SHA256>\r\n"
        "<File1>../evil.so</File1><File2>evil.so</File2>\r\n"
        "<File1>sub/x.dll</File1><File2>x.dll</File2>\r\n"
        "<File1>ok.dll</File1><File2>C:\\win.ini</File2>\r\n"
        "<File1>CADMOSTEL.INI</File1><File2>Cadmostel.ini</File2>\r\n"
        "<File1>CadmostelNetRenew</File1><File2>CadmostelNetRenew</File2>\r\n"
        "<File1>Cadmostel.mdb</File1><File2>Cadmostel.mdb</File2>\r\n"
        "<File1>Cadmostel</File1><File2>Cadmostel</File2>\r\n"
        "<File1>Huong dan.pdf</File1><File2>Huong dan.pdf</File2>\r\n");
    const VersionFile vf = ParseVersionFile(text);
    EXPECT_EQ(vf.version, QStringLiteral("2.2.0.10"));
    QStringList names;
    for (const FileEntry &e : vf.files)
        names << e.File1 + QLatin1Char('=') + e.File2;
    // Blanks go before the pairs are read; the main program may come, the workstation's files may not.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Cadmostel.bmm=Cadmostel.bmm.txt"), QStringLiteral("Cadmostel=Cadmostel"),
                                  QStringLiteral("Huongdan.pdf=Huongdan.pdf")}));
    EXPECT_EQ(vf.files.at(0).sha256, QStringLiteral("abc123"));
    EXPECT_EQ(vf.files.at(1).sha256, QString());
    EXPECT_EQ(vf.refused, (QStringList{QStringLiteral("../evil.so"), QStringLiteral("sub/x.dll"), QStringLiteral("C:\\win.ini")}));
}

TEST(DownloadSet, FolderListingSkipsTheWorkstationFilesWhateverTheirCase)
{
    QTemporaryDir dir;
    for (const char *name : {"Cadmostel.INI", "Cadmostel", "CadmostelNetRenew", "uninst.exe", "b.dll", "a.dll", "Cadmostel.mdb",
                             "Cadmostel.profile", "Quan ly dao tao tin chi Cadmostel.url", ".hidden"})
        writeFile(dir.filePath(QLatin1String(name)), "x");
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    for (int i = 0; i < 300; ++i)
        writeFile(dir.filePath(QStringLiteral("f%1.dat").arg(i, 3, 10, QLatin1Char('0'))), "x");
    const QStringList listed = FolderListing(dir.path());
    EXPECT_EQ(listed.size(), 302);
    EXPECT_EQ(listed.first(), QStringLiteral("a.dll"));
    EXPECT_EQ(listed.at(1), QStringLiteral("b.dll"));

    // The version file's names follow, once each whatever their case.
    const QVector<FileEntry> files{{QStringLiteral("A.DLL"), QStringLiteral("a.dl_")}, {QStringLiteral("new.dll"), QStringLiteral("new.dll")}};
    const QStringList set = DownloadSet({QStringLiteral("a.dll"), QStringLiteral("b.dll")}, files);
    EXPECT_EQ(set, (QStringList{QStringLiteral("a.dll"), QStringLiteral("b.dll"), QStringLiteral("new.dll")}));
}

TEST(DownloadSet, ServerNamesMatchWholeNamesAndAddressesAreEncoded)
{
    const QVector<FileEntry> files{{QStringLiteral("a.dll"), QStringLiteral("a.dl_")}};
    EXPECT_EQ(UpdServerFileName(QStringLiteral("a.dll"), files), QStringLiteral("a.dl_"));
    EXPECT_EQ(UpdServerFileName(QStringLiteral("A.DLL"), files), QStringLiteral("a.dl_"));
    EXPECT_EQ(UpdServerFileName(QStringLiteral("data.dll"), files), QStringLiteral("data.dll"));
    EXPECT_EQ(UpdServerFileName(QStringLiteral("b.dll"), {}), QStringLiteral("b.dll"));

    const QUrl folder(QStringLiteral("http://127.0.0.1:8080/Images/News/sys/Cadmostel_NetRenew/"));
    EXPECT_EQ(DownloadUrl(folder, QStringLiteral("Huong dan #1?.pdf")).toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8080/Images/News/sys/Cadmostel_NetRenew/Huong%20dan%20%231%3F.pdf"));
    EXPECT_EQ(DownloadUrl(folder, QStringLiteral("Bảng điểm.xlsx")).toString(QUrl::FullyEncoded),
              QStringLiteral("http://127.0.0.1:8080/Images/News/sys/Cadmostel_NetRenew/B%E1%BA%A3ng%20%C4%91i%E1%BB%83m.xlsx"));
}

TEST(DownloadSet, VersionsCompareAsNumbers)
{
    struct Case {
        const char *server, *local;
        bool newer;
    } cases[] = {
        {"2.2.0.5", "2.2.0.4", true},  {"2.2.0.10", "2.2.0.9", true}, {"2.2.0.9", "2.2.0.10", false},
        {"2.2.0.9", "2.2.0.9", false}, {"2.3", "2.2.0.99", true},     {"2.2.0.1", "", true},
        {" 2.2.0.9", "2.2.0.4", true}, {"abc", "2.2.0.4", false},     {"", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServerIsNewer(QLatin1String(c.server), QLatin1String(c.local)), c.newer) << c.server << " vs " << c.local;
}

TEST(DownloadSet, InstalledVersionIsReadFromTheProgramFile)
{
    QTemporaryDir dir;
    EXPECT_EQ(LocalVersionOf(dir.path()), QString());
    // The tag alone (as the updater's own code holds it) is passed over.
    // Made at run time, so that this test's own file never carries a version after the tag.
    const QByteArray tag(version::kFileVersionTag);
    QByteArray program = "\x7f" "ELF junk " + tag;
    program.append('\0').append(" more " + tag + "2.2.0.").append('9').append('\0').append(" tail");
    writeFile(dir.filePath(QStringLiteral("Cadmostel")), program);
    EXPECT_EQ(LocalVersionOf(dir.path()), QStringLiteral("2.2.0.9"));
    // A program built here carries its own version.
    QFile::remove(dir.filePath(QStringLiteral("Cadmostel")));
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationFilePath(), dir.filePath(QStringLiteral("Cadmostel"))));
    EXPECT_EQ(LocalVersionOf(dir.path()), QString::fromLatin1(version::kProgram));
}

TEST(DownloadSet, RowTexts)
{
    struct Case {
        qint64 cur, max;
        const char *percent, *remain;
    } cases[] = {
        {1000000, 3000000, "33%", "1.91 MB"},
        {2500000, 3000000, "83%", "488.3 KB"},
        {3000000, 3000000, "100%", "0.0 KB"},
        {0, 1048576, "0%", "1.00 MB"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PercentText(c.cur, c.max), QLatin1String(c.percent));
        EXPECT_EQ(RemainText(c.cur, c.max), QLatin1String(c.remain));
    }
}

TEST(DownloadSet, DoneMarksAndEmptyList)
{
    QVector<FileEntry> files;
    EXPECT_TRUE(UpdAllFilesDone(files));
    files = {{QStringLiteral("a.dll"), QStringLiteral("a.dl_")}, {QStringLiteral("b.dll"), QStringLiteral("b.dll")}};
    EXPECT_FALSE(UpdAllFilesDone(files));
    EXPECT_TRUE(MarkDone(files, QStringLiteral("A.dll")));
    EXPECT_FALSE(MarkDone(files, QStringLiteral("data.dll")));
    EXPECT_FALSE(UpdAllFilesDone(files));
    EXPECT_TRUE(MarkDone(files, QStringLiteral("b.dll")));
    EXPECT_TRUE(UpdAllFilesDone(files));
}

TEST(DownloadSet, SwapPutsEverythingBackWhenOneFileCannotMove)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a.dll")), "old a");
    writeFile(dir.filePath(QStringLiteral("b.dll")), "old b");
    ASSERT_EQ(PrepareStaging(dir.path()), QString());
    writeFile(QDir(StagingFolder(dir.path())).filePath(QStringLiteral("a.dll")), "new a");
    writeFile(QDir(StagingFolder(dir.path())).filePath(QStringLiteral("c.dll")), "new c");
    // b.dll was never staged: nothing may change.
    EXPECT_NE(SwapIn(dir.path(), {QStringLiteral("a.dll"), QStringLiteral("c.dll"), QStringLiteral("b.dll")}), QString());
    auto read = [&](const char *name) {
        QFile f(dir.filePath(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(read("a.dll"), "old a");
    EXPECT_EQ(read("b.dll"), "old b");
    EXPECT_EQ(read("c.dll"), "<missing>");

    // A target that cannot be replaced (a folder in its place) puts back what moved before it.
    ASSERT_EQ(PrepareStaging(dir.path()), QString());
    writeFile(QDir(StagingFolder(dir.path())).filePath(QStringLiteral("a.dll")), "new a");
    writeFile(QDir(StagingFolder(dir.path())).filePath(QStringLiteral("d")), "new d");
    QDir().mkpath(dir.filePath(QStringLiteral("d/inner")));
    EXPECT_NE(SwapIn(dir.path(), {QStringLiteral("a.dll"), QStringLiteral("d")}), QString());
    EXPECT_EQ(read("a.dll"), "old a");
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("d/inner"))).isDir());

    ASSERT_EQ(PrepareStaging(dir.path()), QString());
    writeFile(QDir(StagingFolder(dir.path())).filePath(QStringLiteral("a.dll")), "new a");
    writeFile(QDir(StagingFolder(dir.path())).filePath(QStringLiteral("c.dll")), "new c");
    EXPECT_EQ(SwapIn(dir.path(), {QStringLiteral("a.dll"), QStringLiteral("c.dll")}), QString());
    EXPECT_EQ(read("a.dll"), "new a");
    EXPECT_EQ(read("c.dll"), "new c");
    EXPECT_FALSE(QFileInfo::exists(StagingFolder(dir.path())));
    EXPECT_FALSE(QFileInfo::exists(BackupFolder(dir.path())));
}

} // namespace
