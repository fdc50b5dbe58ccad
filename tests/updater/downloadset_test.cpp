// The download set without a server: the version file's pairs and their
// signature, names, skip list, server names, addresses, version decisions
// and the row texts.
#include "shared/Version.h"
#include "updater/modUpdate.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sodium.h>

using namespace modUpdate;

namespace {

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not the
// calling test. An existing file is replaced.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A pair's length and hash as the version file writes them.
QString checked(int size = 5)
{
    // The hash is 64 capital letters on purpose: the first test expects it back in small letters.
    return QStringLiteral("<Size>%1</Size><SHA256>%2</SHA256>").arg(size).arg(QString(64, QLatin1Char('A')));
}

// Thirteen pairs meet four fates: three are accepted, five are refused and reported, four name
// protected files and vanish without a report, and the second Cadmostel loses to the first.
TEST(DownloadSet, VersionFileRefusesPathsAndDropsProtectedFiles)
{
    // Both texts are filled in by one arg() call, which replaces every %1 and %2 in a single pass.
    const QString text = QStringLiteral(
        "<Version>2.2.0.10</Version>\r\n"
        "<File1>Cadmostel.bmm</File1><File2>Cadmostel.bmm.txt</File2>%1\r\n"
        "<File1>../evil.so</File1><File2>evil.so</File2>%1\r\n"
        "<File1>sub/x.dll</File1><File2>x.dll</File2>%1\r\n"
        "<File1>ok.dll</File1><File2>C:\\win.ini</File2>%1\r\n"
        "<File1>CADMOSTEL.INI</File1><File2>Cadmostel.ini</File2>%1\r\n"
        "<File1>CadmostelNetRenew</File1><File2>CadmostelNetRenew</File2>%1\r\n"
        "<File1>Cadmostel.mdb</File1><File2>Cadmostel.mdb</File2>%1\r\n"
        "<File1>Cadmostel.db-journal</File1><File2>j</File2>%1\r\n"
        "<File1>Cadmostel</File1><File2>Cadmostel</File2>%1\r\n"
        "<File1>nohash.dll</File1><File2>nohash.dll</File2><Size>5</Size>\r\n"
        "<File1>nosize.dll</File1><File2>nosize.dll</File2><SHA256>%2</SHA256>\r\n"
        "<File1>Huong dan.pdf</File1><File2>Huong dan.pdf</File2>%1\r\n"
        "<File1>Cadmostel</File1><File2>second</File2>%1\r\n")
                             .arg(checked(), QString(64, QLatin1Char('b')));
    const VersionFile vf = ParseVersionFile(text);
    EXPECT_EQ(vf.version, QStringLiteral("2.2.0.10"));
    QStringList names;
    for (const FileEntry &e : vf.files)
        names << e.File1 + QLatin1Char('=') + e.File2;
    // Blanks go before the pairs are read; the main program may come, the
    // workstation's files may not; a name listed twice keeps its first pair.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Cadmostel.bmm=Cadmostel.bmm.txt"), QStringLiteral("Cadmostel=Cadmostel"),
                                  QStringLiteral("Huongdan.pdf=Huongdan.pdf")}));
    EXPECT_EQ(vf.files.at(0).sha256, QString(64, QLatin1Char('a')));
    EXPECT_EQ(vf.files.at(0).size, 5);
    // Refusals keep the order of the text. A bad path is reported by the name at fault, so ok.dll
    // appears as its server name C:\win.ini; a pair without length or hash is reported by its
    // File1 and the reason.
    EXPECT_EQ(vf.refused, (QStringList{QStringLiteral("../evil.so"), QStringLiteral("sub/x.dll"), QStringLiteral("C:\\win.ini"),
                                       QStringLiteral("nohash.dll (thiếu <Size> hoặc <SHA256>)"),
                                       QStringLiteral("nosize.dll (thiếu <Size> hoặc <SHA256>)")}));
}

TEST(DownloadSet, APairLackingAPartNeverTakesTheNextOnes)
{
    // Good pairs stand between the broken ones. A parser that merely looked for the next <File2>
    // would give a.dll the server name b.dl_ and lose b.dll; here each broken pair has to end
    // where the next <File1> begins. The e.dll pair is whole in form, but its size is no number.
    const QString text = QStringLiteral(
        "<Version>2.2.0.10</Version>"
        "<File1>a.dll</File1>%1"                           // no <File2>
        "<File1>b.dll</File1><File2>b.dl_</File2>%1"
        "<File1>c.dll<File2>c.dl_</File2>%1"               // no </File1>
        "<File1>d.dll</File1><File2>d.dl_%1"               // no </File2>
        "<File1>e.dll</File1><File2>e.dl_</File2><Size>x</Size><SHA256>%2</SHA256>"
        "<File1>f.dll</File1><File2>f.dl_</File2>%1")
                             .arg(checked(), QString(64, QLatin1Char('0')));
    const VersionFile vf = ParseVersionFile(text);
    QStringList names;
    for (const FileEntry &e : vf.files)
        names << e.File1 + QLatin1Char('=') + e.File2;
    EXPECT_EQ(names, (QStringList{QStringLiteral("b.dll=b.dl_"), QStringLiteral("f.dll=f.dl_")}));
    // The at() calls below need four entries, so a wrong count has to stop the test here.
    ASSERT_EQ(vf.refused.size(), 4);
    // When the names cannot be read, the refusal quotes the raw text from <File1> on. e.dll has
    // readable names, so it gets the short form.
    EXPECT_TRUE(vf.refused.at(0).startsWith(QStringLiteral("<File1>a.dll</File1>")));
    EXPECT_TRUE(vf.refused.at(1).startsWith(QStringLiteral("<File1>c.dll<File2>")));
    EXPECT_TRUE(vf.refused.at(2).startsWith(QStringLiteral("<File1>d.dll</File1>")));
    EXPECT_EQ(vf.refused.at(3), QStringLiteral("e.dll (thiếu <Size> hoặc <SHA256>)"));

    // The parse walks the text once: three times the pairs take about three times as long (a
    // parse that rescans would take nine). On a busy machine the time alone says little, so the
    // growth is what must stay linear.
    const auto versionFile = [&](int pairs) {
        // Each pair's size is its own index, so the last entry shows that names and sizes stayed
        // together over the whole text.
        QString text = QStringLiteral("<Version>2.2.0.10</Version>\r\n");
        for (int i = 0; i < pairs; ++i)
            text += QStringLiteral("<File><File1>f%1.dll</File1>\r\n <File2>f%1.dl_</File2> %2</File>\r\n").arg(i).arg(checked(i));
        return text;
    };
    const QString third = versionFile(10000), big = versionFile(30000);
    QElapsedTimer t;
    t.start();
    ParseVersionFile(third);
    // At least 1 ns, so that a clock too coarse to measure the first parse does not make the limit
    // 0.
    const qint64 thirdNs = std::max<qint64>(t.nsecsElapsed(), 1);
    t.restart();
    const VersionFile many = ParseVersionFile(big);
    const qint64 bigNs = t.nsecsElapsed();
    // Both limits must be passed to fail: over one second and over six times the smaller run. With
    // 200 ms for 10,000 pairs, 1.1 s for 30,000 passes (5.5 times) and 1.5 s fails (7.5 times).
    EXPECT_FALSE(bigNs > 1000000000LL && bigNs > 6 * thirdNs)
        << "30,000 pairs: " << bigNs / 1000000 << " ms, 10,000 pairs: " << thirdNs / 1000000 << " ms";
    ASSERT_EQ(many.files.size(), 30000);
    EXPECT_EQ(many.files.last().File2, QStringLiteral("f29999.dl_"));
    EXPECT_EQ(many.files.last().size, 29999);
}

TEST(DownloadSet, SignatureAgainstTheKey)
{
    // This test uses libsodium directly, without the test server that would otherwise start it.
    ASSERT_GE(sodium_init(), 0);
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0'), sk(crypto_sign_SECRETKEYBYTES, '\0');
    QByteArray otherPk(crypto_sign_PUBLICKEYBYTES, '\0'), otherSk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pk.data()), reinterpret_cast<unsigned char *>(sk.data()));
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(otherPk.data()), reinterpret_cast<unsigned char *>(otherSk.data()));
    const QByteArray data = "<Version>2.2.0.10</Version>";
    // Signs the same data with the given key, so the "other key" row differs from "raw" in nothing
    // but the signer.
    auto signWith = [&](const QByteArray &key) {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr, reinterpret_cast<const unsigned char *>(data.constData()),
                             quint64(data.size()), reinterpret_cast<const unsigned char *>(key.constData()));
        return sig;
    };
    const QByteArray sig = signWith(sk);
    const QString key = QString::fromLatin1(pk.toBase64());
    // A raw signature has 64 bytes, or 88 characters as base64. Cutting the raw one to 63 bytes or
    // the base64 to 80 characters (60 bytes) makes it malformed, which is told apart from a
    // well-formed one that does not match. The wrapped row inserts at 60 before 30, so the first
    // insertion does not shift the second. The short key is valid base64 but holds 31 bytes
    // instead of 32. Blanks and line ends around or inside the text do no harm.
    struct Case {
        const char *name;
        QByteArray data, signature;
        QString key;
        Trust trust;
    } cases[] = {
        {"raw", data, sig, key, Trust::Verified},
        {"base64 with a line end", data, sig.toBase64() + "\r\n", QStringLiteral(" ") + key, Trust::Verified},
        {"changed file", data + " ", sig, key, Trust::BadSignature},
        {"other key", data, signWith(otherSk), key, Trust::BadSignature},
        {"wrapped base64", data, sig.toBase64().insert(60, "\r\n ").insert(30, '\n'), key, Trust::Verified},
        {"cut signature", data, sig.left(63), key, Trust::MalformedSignature},
        {"cut base64", data, sig.toBase64().left(80), key, Trust::MalformedSignature},
        {"no signature", data, {}, key, Trust::NoSignature},
        {"no key", data, sig, {}, Trust::NoKey},
        {"key too short", data, sig, QString::fromLatin1(pk.left(31).toBase64()), Trust::BadKey},
        {"key not base64", data, sig, QStringLiteral("not a key!"), Trust::BadKey},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckSignature(c.data, c.signature, c.key), c.trust) << c.name;
    // The message has to lead the user to the setting: its name, its section and the very path
    // passed in.
    EXPECT_TRUE(TrustText(Trust::NoKey, QStringLiteral("/opt/cadmostel/Cadmostel.profile"))
                    .contains(QStringLiteral("UpdateKey= của mục [PROFILE] trong tệp /opt/cadmostel/Cadmostel.profile")));
}

// Protection ignores case and covers the side files SQLite keeps next to a database (-journal,
// -wal, -shm), since replacing one of them could damage the local data.
TEST(DownloadSet, LocalDatabasesAndTheirJournalsAreProtected)
{
    for (const char *name : {"Cadmostel.db", "Cadmostel.db-journal", "cadmostel.DB-WAL", "Cadmostel.db-shm", "Cadmostel.local.db",
                             "Cadmostel.local.db-journal", "Cadmostel.mdb", "Cadmostel.ini", "Cadmostel.profile", "CadmostelNetRenew", ".netrenew-journal"})
        EXPECT_TRUE(IsProtected(QLatin1String(name))) << name;
    // Near misses that an update may bring: another database name, Cadmostel.local without .db,
    // and the main program itself.
    for (const char *name : {"Cadmostel", "Cadmostel.bmm", "a.db", "Cadmostel.local", "Huongdan.pdf"})
        EXPECT_FALSE(IsProtected(QLatin1String(name))) << name;
}

TEST(DownloadSet, FolderListingSkipsTheWorkstationFilesWhateverTheirCase)
{
    // Of the ten named files only a.dll and b.dll are listed, which with the 300 below makes 302.
    // The main program is left out here although a version file may bring it, and so are the
    // hidden file and the subfolder.
    QTemporaryDir dir;
    for (const char *name : {"Cadmostel.INI", "Cadmostel", "CadmostelNetRenew", "uninst.exe", "b.dll", "a.dll", "Cadmostel.mdb",
                             "Cadmostel.profile", "Quan ly dao tao tin chi Cadmostel.url", ".hidden"})
        writeFile(dir.filePath(QLatin1String(name)), "x");
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    // Padded to three digits, f000.dat to f299.dat, which sort after the two .dll files.
    for (int i = 0; i < 300; ++i)
        writeFile(dir.filePath(QStringLiteral("f%1.dat").arg(i, 3, 10, QLatin1Char('0'))), "x");
    const QStringList listed = FolderListing(dir.path());
    EXPECT_EQ(listed.size(), 302);
    EXPECT_EQ(listed.first(), QStringLiteral("a.dll"));
    EXPECT_EQ(listed.at(1), QStringLiteral("b.dll"));
}

TEST(DownloadSet, ServerNamesMatchWholeExactNamesAndAddressesAreEncoded)
{
    // A name without an exact match is its own server name. "A.DLL" differs in case, and
    // "data.dll" merely ends in "a.dll", so neither may become a.dl_.
    const QVector<FileEntry> files{{QStringLiteral("a.dll"), QStringLiteral("a.dl_")}};
    EXPECT_EQ(UpdServerFileName(QStringLiteral("a.dll"), files), QStringLiteral("a.dl_"));
    EXPECT_EQ(UpdServerFileName(QStringLiteral("A.DLL"), files), QStringLiteral("A.DLL"));
    EXPECT_EQ(UpdServerFileName(QStringLiteral("data.dll"), files), QStringLiteral("data.dll"));
    EXPECT_EQ(UpdServerFileName(QStringLiteral("b.dll"), {}), QStringLiteral("b.dll"));

    // Left as they are, # would start a fragment and ? a query, and the server would be asked for
    // a shorter name; they have to become %23 and %3F. Other letters go as their UTF-8 bytes, so ả
    // becomes %E1%BA%A3. FullyEncoded shows the address in that form, where the default would
    // decode part of it.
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
    // A folder without the program gives an empty version, not an error.
    EXPECT_EQ(LocalVersionOf(dir.path()), QString());
    // The tag alone (as the updater's own code holds it) is passed over.
    // Made at run time, so that this test's own file never carries a version after the tag.
    const QByteArray tag(version::kFileVersionTag);
    // The literal is split after \x7f because E is a hex digit too and would be read as part of
    // the escape. The tag stands here first with only a zero byte behind it, so the search has to
    // go on to the second one.
    QByteArray program = "\x7f" "ELF junk " + tag;
    // The zero bytes are appended as characters, since a string literal would end at them. The
    // version runs from the second tag to the next zero byte, which keeps " tail" out.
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
    // cur is what has arrived, max the whole. 1,000,000 of 3,000,000 leaves 2,000,000 bytes,
    // divided by 1,048,576 that is 1.91 MB; 500,000 left is below one MB and shows as 488.3 KB.
    // Exactly 1,048,576 already counts as MB.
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
    // With no files there is nothing left to wait for, so an empty list counts as done.
    EXPECT_TRUE(UpdAllFilesDone(files));
    files = {{QStringLiteral("a.dll"), QStringLiteral("a.dl_")}, {QStringLiteral("b.dll"), QStringLiteral("b.dll")}};
    EXPECT_FALSE(UpdAllFilesDone(files));
    // MarkDone() tells whether it found the name, and matches it whole and with its case, as
    // UpdServerFileName() does. The failed calls must leave the marks alone: after a.dll the list
    // is still open because of b.dll.
    EXPECT_FALSE(MarkDone(files, QStringLiteral("A.dll")));
    EXPECT_TRUE(MarkDone(files, QStringLiteral("a.dll")));
    EXPECT_FALSE(MarkDone(files, QStringLiteral("data.dll")));
    EXPECT_FALSE(UpdAllFilesDone(files));
    EXPECT_TRUE(MarkDone(files, QStringLiteral("b.dll")));
    EXPECT_TRUE(UpdAllFilesDone(files));
}

// Three swaps on one folder: one lacking a staged file, one blocked by its target and one that
// succeeds. An empty text from PrepareStaging() or SwapIn() means success, any other text is the
// problem. Each swap gets its own PrepareStaging() and staged files.
TEST(DownloadSet, SwapPutsEverythingBackWhenOneFileCannotMove)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a.dll")), "old a");
    writeFile(dir.filePath(QStringLiteral("b.dll")), "old b");
    ASSERT_EQ(PrepareStaging(dir.path()), QString());
    writeFile(QDir(StagingFolder(dir.path())).filePath(QStringLiteral("a.dll")), "new a");
    // c.dll has no old version, so undoing the swap means that it must not exist afterwards, while
    // a.dll must have its old bytes.
    writeFile(QDir(StagingFolder(dir.path())).filePath(QStringLiteral("c.dll")), "new c");
    // b.dll was never staged: nothing may change.
    EXPECT_NE(SwapIn(dir.path(), {QStringLiteral("a.dll"), QStringLiteral("c.dll"), QStringLiteral("b.dll")}), QString());
    // The marker tells an absent file from an empty one.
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
    // The folder has something in it, so a staged file cannot simply take its place. a.dll comes
    // first in the list, which makes this a failure after a file has already been replaced.
    QDir().mkpath(dir.filePath(QStringLiteral("d/inner")));
    EXPECT_NE(SwapIn(dir.path(), {QStringLiteral("a.dll"), QStringLiteral("d")}), QString());
    EXPECT_EQ(read("a.dll"), "old a");
    // The blocking folder has to survive the failed swap with its content.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("d/inner"))).isDir());

    ASSERT_EQ(PrepareStaging(dir.path()), QString());
    writeFile(QDir(StagingFolder(dir.path())).filePath(QStringLiteral("a.dll")), "new a");
    writeFile(QDir(StagingFolder(dir.path())).filePath(QStringLiteral("c.dll")), "new c");
    EXPECT_EQ(SwapIn(dir.path(), {QStringLiteral("a.dll"), QStringLiteral("c.dll")}), QString());
    EXPECT_EQ(read("a.dll"), "new a");
    EXPECT_EQ(read("c.dll"), "new c");
    // After a success neither the staging folder nor the copies of the old files may stay behind.
    EXPECT_FALSE(QFileInfo::exists(StagingFolder(dir.path())));
    EXPECT_FALSE(QFileInfo::exists(BackupFolder(dir.path())));
}

} // namespace
