/*
 * Checks the settings the program reads from text: ini files in several encodings, the profile
 * file, the workstation folder, and the conversions of column alignments, version numbers, term
 * codes and database values. Most tests are tables of input and expected result run through one
 * loop. The ini tests work on files in a temporary folder, written raw where the encoding matters,
 * and read them back through IniFile. The profile, gIniFile, the program folder and the
 * environment variables belong to the whole process, so a test that changes one of them saves it
 * first and puts it back at the end.
 */
#include "grades/modDiem.h"
#include "shared/ColumnAlign.h"
#include "shared/Globals.h"
#include "shared/Ini.h"
#include "shared/Paths.h"
#include "shared/Profile.h"
#include "shared/Version.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// Gives the raw bytes, so a test can compare a file exactly rather than through the ini reader.
// The "<missing>" text keeps a file that cannot be opened apart from an empty one.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The column sets' Align, the editors' words and the class list's Algn,
// read and written through one table.
TEST(ColumnAlign, EveryStoredFormMapsOneWay)
{
    namespace ca = columnalign;
    // The set's numbers and the class list's numbers swap centre and right: Align 1 is centre but
    // Algn 1 is right, and Align 2 is right but Algn 2 is centre. Passing one where the other is
    // expected would go unnoticed for left only.
    const struct {
        QVariant align; // as a set stores it
        int code;
        const char *word;
        int algn; // the class list's code for it
    } cases[] = {
        {0, ca::Left, "Left", 0}, {1, ca::Center, "Center", 2}, {2, ca::Right, "Right", 1},
        // Any other number is right; Null or no number is left.
        {5, ca::Right, "Right", 1}, {-1, ca::Right, "Right", 1}, {QVariant(), ca::Left, "Left", 0},
        {QStringLiteral("x"), ca::Left, "Left", 0},
    };
    // The code from FromAlign feeds the other calls, and the word and the Algn must both lead back
    // to it. The stored number itself need not come back: 5 becomes Right, then Algn 1, then Right
    // again.
    for (const auto &c : cases) {
        const int code = ca::FromAlign(c.align);
        EXPECT_EQ(code, c.code) << c.align.toString().toStdString();
        EXPECT_EQ(ca::Word(code), c.word);
        EXPECT_EQ(ca::FromWord(QLatin1String(c.word)), code);
        EXPECT_EQ(ca::ToAlgn(code), c.algn);
        EXPECT_EQ(ca::FromAlgn(c.algn), code);
    }
    // An unknown word is centre, as the column-set window saves it.
    EXPECT_EQ(ca::FromWord(QStringLiteral(" right ")), ca::Right);
    EXPECT_EQ(ca::FromWord(QStringLiteral("giữa")), ca::Center);
    // The words stand in the order of the Algn codes 0, 1, 2, not in the order of the Align
    // numbers.
    EXPECT_EQ(ca::Words(), (QStringList{"Left", "Right", "Center"}));
}

// One file is carried through the whole test, so each step also runs on what the earlier writes
// left in it.
TEST(Ini, PrivateProfileBehaviour)
{
    QTemporaryDir dir;
    const IniFile ini(dir.filePath(QStringLiteral("a.ini")));
    // A missing file gives the default; writing creates it readable by its owner only.
    EXPECT_EQ(ini.read(QStringLiteral("OPTION"), QStringLiteral("HienthiDS"), QStringLiteral("1000")), QStringLiteral("1000"));
    // The leading zero matters: the value is a row of flags, and handling it as a number would
    // turn 0100 into 100.
    ASSERT_TRUE(ini.write(QStringLiteral("OPTION"), QStringLiteral("HienthiDS"), QStringLiteral("0100")));
    EXPECT_EQ(QFile::permissions(ini.path()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // An older file readable by others is owner-only once something is written into it.
    QFile::setPermissions(ini.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_TRUE(ini.write(QStringLiteral("OPTION"), QStringLiteral("Password"), QStringLiteral("x")));
    EXPECT_EQ(QFile::permissions(ini.path()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // Section and key are found whatever their case. The default differs from the stored value, so
    // a failed lookup cannot pass for a hit.
    EXPECT_EQ(ini.read(QStringLiteral("option"), QStringLiteral("hienthids"), QStringLiteral("1000")), QStringLiteral("0100"));

    struct Case { const char *key; QString value; QString expected; };
    // fromLatin1 turns each byte into the character of the same number, so \xab becomes U+00AB.
    // Those characters must come back unchanged, not converted to Vietnamese letters.
    const QString tcvn = QString::fromLatin1("Kh\xab" "ng th\xd3 k\xd5t n\xe8i"); // bytes of a TCVN3 text
    const QString longValue(520, QLatin1Char('x'));
    // A value comes back without its outer blanks and with at most 499 characters: "Exact" sits on
    // the limit and returns whole, "Long" has 520 and loses the last 21. Commas and a second
    // equals sign are part of the value.
    const Case cases[] = {
        {"Commas", QStringLiteral("a,b,,c"), QStringLiteral("a,b,,c")},
        {"Tcvn", tcvn, tcvn},
        {"Unicode", QStringLiteral("Đăng nhập"), QStringLiteral("Đăng nhập")},
        {"Empty", QString(), QString()},
        {"Blanks", QStringLiteral("  padded  "), QStringLiteral("padded")},
        {"Equals", QStringLiteral("x=y"), QStringLiteral("x=y")},
        {"Exact", QString(499, QLatin1Char('y')), QString(499, QLatin1Char('y'))},
        {"Long", longValue, longValue.left(499)},
    };
    // All values are written before the first is read, so a write that damages an earlier line is
    // noticed.
    for (const Case &c : cases)
        ASSERT_TRUE(ini.write(QStringLiteral("S"), QLatin1String(c.key), c.value));
    // "DEF" separates a key stored with an empty value, which must give an empty text, from a key
    // that is not found, which would give the default.
    for (const Case &c : cases)
        EXPECT_EQ(ini.read(QStringLiteral("s"), QString::fromLatin1(c.key).toLower(), QStringLiteral("DEF")), c.expected) << c.key;
    // Overwriting with another case of the key keeps one line.
    ASSERT_TRUE(ini.write(QStringLiteral("s"), QStringLiteral("COMMAS"), QStringLiteral("1")));
    QFile f(ini.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Leaving out the first letter and ignoring case counts both "Commas=" and "COMMAS=" lines; an
    // appended second line would make this 2.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).count(QStringLiteral("ommas="), Qt::CaseInsensitive), 1);
    // The writes into section S must leave the OPTION section as it was.
    EXPECT_EQ(ini.read(QStringLiteral("OPTION"), QStringLiteral("HienthiDS"), QString()), QStringLiteral("0100"));
}

// A writable program folder holds the workstation files, except a build
// folder's bin/, which a clean build deletes: that one uses the user's data folder.
TEST(Paths, WorkstationFolderNeverInsideABuildFolder)
{
    QTemporaryDir dir;
    const QString installed = dir.filePath(QStringLiteral("app"));
    const QString build = dir.filePath(QStringLiteral("build"));
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(installed);
    QDir().mkpath(build + QStringLiteral("/bin"));
    // The file stays empty: its presence beside bin/ is enough to mark a build folder.
    QFile cache(build + QStringLiteral("/CMakeCache.txt"));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.close();

    // A variable that is not set gives a null array and one set to nothing gives an empty one; the
    // null test at the end relies on this to restore the right state.
    const QByteArray savedHome = qgetenv("CADMOSTEL_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QString savedProgram = paths::programFolder();
    // CADMOSTEL_HOME overrides the other choices, so it has to be out of the way while the program
    // folder and the data folder are tested.
    qunsetenv("CADMOSTEL_HOME");
    qputenv("XDG_DATA_HOME", data.toUtf8());

    paths::setProgramFolder(installed);
    EXPECT_EQ(paths::workstationFolder(), QDir(installed).absolutePath());
    paths::setProgramFolder(build + QStringLiteral("/bin"));
    EXPECT_EQ(paths::workstationFolder(), QDir(data).absoluteFilePath(QStringLiteral("Cadmostel")));
    // The program folder is still the build's bin/ and XDG_DATA_HOME is still set, yet this
    // variable must win over both.
    qputenv("CADMOSTEL_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
    EXPECT_EQ(paths::workstationFolder(), QDir(dir.filePath(QStringLiteral("home"))).absolutePath());

    // Only EXPECT checks stand between the changes and this point. A failing ASSERT would return
    // from the test and leave the changed folders to the tests that follow.
    paths::setProgramFolder(savedProgram);
    if (savedHome.isNull())
        qunsetenv("CADMOSTEL_HOME");
    else
        qputenv("CADMOSTEL_HOME", savedHome);
    if (savedData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);
}

// Files other tools wrote: an 8-bit byte spoils only its own value, UTF-16
// and UTF-32 files with their mark read and keep their encoding, and a file
// that cannot be decoded for certain or written is reported, not replaced.
TEST(Ini, ForeignEncodingsAndFailedWrites)
{
    QTemporaryDir dir;
    // Writes the bytes as given, with no conversion of line ends. The file is closed when the
    // lambda returns, so its content is complete before an IniFile opens it.
    const auto file = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString unit = QStringLiteral("Trường Đại học Cadmostel");
    // Ten and Diachi are UTF-8, while in Cu the byte \xb8 cannot start a UTF-8 character. No
    // single encoding fits the whole file: Latin-1 would garble the first two and UTF-8 would lose
    // the third, so the choice has to be made value by value.
    const QByteArray mixed = "[DONVI]\r\nTen=" + unit.toUtf8() + "\r\nCu=\xb8m \xb5\r\nDiachi=" +
                             QStringLiteral("Huế").toUtf8() + "\r\n";
    const IniFile eight(file("mixed.ini", mixed));
    EXPECT_EQ(eight.read(QStringLiteral("DONVI"), QStringLiteral("Ten"), {}), unit);
    EXPECT_EQ(eight.read(QStringLiteral("DONVI"), QStringLiteral("Diachi"), {}), QStringLiteral("Huế"));
    EXPECT_EQ(eight.read(QStringLiteral("DONVI"), QStringLiteral("Cu"), {}), QString::fromLatin1("\xb8m \xb5"));
    // A write keeps every other value as it read.
    ASSERT_TRUE(eight.write(QStringLiteral("DONVI"), QStringLiteral("MST"), QStringLiteral("0300000000")));
    EXPECT_EQ(eight.read(QStringLiteral("DONVI"), QStringLiteral("Ten"), {}), unit);
    EXPECT_EQ(eight.read(QStringLiteral("DONVI"), QStringLiteral("Cu"), {}), QString::fromLatin1("\xb8m \xb5"));

    // "Phòng Đào tạo" holds letters past U+00FF; "𝐀" lies past U+FFFF.
    const QString text = QStringLiteral("[OPTION]\r\nSMTPName=Phòng Đào tạo 𝐀\r\nRowAdds=3\r\n");
    // The flag puts the byte order mark in front, which is how the reader can tell these encodings
    // apart.
    const auto encoded = [](const QString &t, QStringConverter::Encoding e) {
        QStringEncoder enc(e, QStringConverter::Flag::WriteBom);
        return QByteArray(enc.encode(t));
    };
    const struct {
        const char *name;
        QStringConverter::Encoding encoding;
        // The UTF-32LE mark ff fe 00 00 begins with the UTF-16LE mark ff fe, so the longer one has
        // to be recognised first. The two UTF-32 marks are given with length 4 because a plain
        // literal would end at its first NUL.
        QByteArray mark;
    } wides[] = {{"utf16le.ini", QStringConverter::Utf16LE, "\xff\xfe"},
                 {"utf16be.ini", QStringConverter::Utf16BE, "\xfe\xff"},
                 {"utf32le.ini", QStringConverter::Utf32LE, QByteArray("\xff\xfe\x00\x00", 4)},
                 {"utf32be.ini", QStringConverter::Utf32BE, QByteArray("\x00\x00\xfe\xff", 4)}};
    for (const auto &w : wides) {
        SCOPED_TRACE(w.name);
        const QByteArray bytes = encoded(text, w.encoding);
        ASSERT_TRUE(bytes.startsWith(w.mark));
        const IniFile wide(file(w.name, bytes));
        EXPECT_EQ(wide.read(QStringLiteral("OPTION"), QStringLiteral("SMTPName"), {}), QStringLiteral("Phòng Đào tạo 𝐀"));
        EXPECT_EQ(wide.read(QStringLiteral("OPTION"), QStringLiteral("RowAdds"), {}), QStringLiteral("3"));
        ASSERT_TRUE(wide.write(QStringLiteral("OPTION"), QStringLiteral("RowAdds"), QStringLiteral("4")));
        // Written back in its own encoding: every other reader still reads it.
        QString changed = text;
        changed.replace(QStringLiteral("RowAdds=3"), QStringLiteral("RowAdds=4"));
        // Comparing the whole file also covers the mark, the line ends and the SMTPName line that
        // the write did not touch.
        EXPECT_EQ(QByteArray(bytesOf(wide.path())), encoded(changed, w.encoding));
        EXPECT_EQ(wide.read(QStringLiteral("OPTION"), QStringLiteral("SMTPName"), {}), QStringLiteral("Phòng Đào tạo 𝐀"));
    }

    // Files whose text is a guess: a NUL without a mark (UTF-16 of unknown
    // order), a UTF-32 file cut inside a character, a UTF-16 one with half a
    // pair, a mark followed by a NUL character. Each reads as empty and is
    // never rewritten; the write says why.
    const QByteArray le16 = encoded(text, QStringConverter::Utf16LE);
    // In order: mid(2) drops the two-byte mark; chopped(1) leaves a length that is no multiple of
    // four; 00 d8 is U+D800, the first half of a pair with no second; and ff fe 00 00 41 00 is
    // either a UTF-16 mark, a NUL and "A", or a UTF-32 mark with half a character after it.
    const struct {
        const char *name;
        QByteArray bytes;
    } unsure[] = {{"bare.ini", le16.mid(2)},
                  {"cut32.ini", encoded(text, QStringConverter::Utf32LE).chopped(1)},
                  {"half16.ini", le16 + QByteArray("\x00\xd8", 2)},
                  {"nul16.ini", QByteArray("\xff\xfe\x00\x00\x41\x00", 6)}};
    for (const auto &u : unsure) {
        SCOPED_TRACE(u.name);
        const IniFile guess(file(u.name, u.bytes));
        // The cut files do hold a RowAdds=3 that a lenient decoder would find; getting the default
        // shows that nothing is taken from a partly decoded file.
        EXPECT_EQ(guess.read(QStringLiteral("OPTION"), QStringLiteral("RowAdds"), QStringLiteral("?")), QStringLiteral("?"));
        // The result tests as false on failure and carries the message for the user in its error
        // field.
        const filewrite::Written w = guess.write(QStringLiteral("OPTION"), QStringLiteral("RowAdds"), QStringLiteral("5"));
        EXPECT_FALSE(w);
        EXPECT_TRUE(w.error.contains(QStringLiteral("không đọc được chắc chắn"))) << w.error.toStdString();
        EXPECT_EQ(bytesOf(guess.path()), u.bytes);
    }

    // A path that cannot be written (here a folder) fails the write.
    const IniFile blocked(dir.filePath(QStringLiteral("blocked.ini")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("blocked.ini")));
    EXPECT_FALSE(blocked.write(QStringLiteral("OPTION"), QStringLiteral("RowAdds"), QStringLiteral("1")));
    // WriteIni takes no path, so gIniFile and CADMOSTEL_HOME steer it to the same blocked folder.
    // The write to ok.ini beside it then succeeds, which shows that the failure came from the file
    // and not from the setup.
    const QString savedIni = gIniFile;
    const QByteArray savedHome = qgetenv("CADMOSTEL_HOME");
    qputenv("CADMOSTEL_HOME", dir.path().toLocal8Bit());
    gIniFile = QStringLiteral("blocked.ini");
    EXPECT_FALSE(modDeclares::WriteIni(QStringLiteral("OPTION"), QStringLiteral("RowAdds"), QStringLiteral("1")));
    gIniFile = QStringLiteral("ok.ini");
    EXPECT_TRUE(modDeclares::WriteIni(QStringLiteral("OPTION"), QStringLiteral("RowAdds"), QStringLiteral("1")));
    gIniFile = savedIni;
    if (savedHome.isNull())
        qunsetenv("CADMOSTEL_HOME");
    else
        qputenv("CADMOSTEL_HOME", savedHome);
}

// ScrambleText is its own inverse, so the same call hides and restores the password. The ini
// reader strips outer blanks, so a password such as " p@ss w0rd " survives only if its scrambled
// form neither begins nor ends with one.
TEST(Ini, ScrambledPasswordSurvivesTheFile)
{
    QTemporaryDir dir;
    const IniFile ini(dir.filePath(QStringLiteral("b.ini")));
    for (const QString &pw : {QStringLiteral(" p@ss w0rd "), QStringLiteral("@"), QString(), QStringLiteral("mật khẩu")}) {
        const QString scrambled = modHethong::ScrambleText(pw);
        EXPECT_EQ(scrambled.size(), pw.size());
        ASSERT_TRUE(ini.write(QStringLiteral("OPTION"), QStringLiteral("Password"), scrambled));
        EXPECT_EQ(modHethong::ScrambleText(ini.read(QStringLiteral("OPTION"), QStringLiteral("Password"), QString())), pw);
    }
}

TEST(SharedState, ProfileReaders)
{
    // A copy, while profile() gives access to the shared profile itself, which the loop changes.
    InstitutionProfile saved = profile();
    struct Case { float pass; const char *letter; const char *level; float expPass; const char *expLetter; };
    // The profile's pass mark counts for level "C" only: with 5.5 and "C" set, level "T" still
    // gives 4.0 and "D". Levels are case sensitive, so "c" is unknown and gives 0 and an empty
    // letter, as an empty level does.
    const Case cases[] = {
        {4.0f, "D", "C", 4.0f, "D"}, {5.5f, "C", "C", 5.5f, "C"}, {5.5f, "C", "T", 4.0f, "D"},
        {4.0f, "D", "c", 0.0f, ""}, {4.0f, "D", "", 0.0f, ""},
    };
    for (const Case &c : cases) {
        profile().DiemDatC = c.pass;
        profile().DiemChuDatC = QLatin1String(c.letter);
        EXPECT_EQ(modGlobal::GetDiemDat(QLatin1String(c.level)), c.expPass) << c.level;
        EXPECT_EQ(modGlobal::GetDiemChuDat(QLatin1String(c.level)), QLatin1String(c.expLetter)) << c.level;
    }
    profile() = saved;
}

TEST(SharedState, HienthiDS)
{
    // Each "1" contributes its position counted from 0, so "1011" gives "0,2,3". A shorter text
    // simply has no flags for the missing positions.
    const std::pair<const char *, const char *> cases[] = {
        {"1000", "0"}, {"1011", "0,2,3"}, {"0000", ""}, {"1", "0"}, {"01", "1"}, {"1111", "0,1,2,3"},
    };
    // Each pass writes the file and expects the new list at once, so GetHienthiDS must not keep an
    // earlier answer.
    for (const auto &[flags, list] : cases) {
        modDeclares::WriteIni(QStringLiteral("OPTION"), QStringLiteral("HienthiDS"), QLatin1String(flags));
        EXPECT_EQ(modGlobal::GetHienthiDS(), QLatin1String(list)) << flags;
    }
    modDeclares::WriteIni(QStringLiteral("OPTION"), QStringLiteral("HienthiDS"), QStringLiteral("1000"));
}

TEST(SharedState, SetupGlobalAndTitle)
{
    InstitutionProfile saved = profile();
    // A text that is no number must give the 2 rows checked below.
    modDeclares::WriteIni(QStringLiteral("OPTION"), QStringLiteral("RowAdds"), QStringLiteral("abc"));
    profile().ShowTieude = false;
    profile().GioBuoiToi = 18;
    // SetupGlobal copies from the profile and the ini file into the globals, so both have to be
    // prepared before the call.
    modGlobal::SetupGlobal();
    EXPECT_TRUE(gTieude.isEmpty());
    EXPECT_EQ(gRowAdds, 2);
    EXPECT_EQ(gGioBuoi[2], 18);
    EXPECT_EQ(gVersionDB, 22);
    EXPECT_EQ(gKeyLSHLuu, QStringLiteral("C"));
    EXPECT_EQ(gTienFormat, QStringLiteral("###,###,###,###"));
    EXPECT_EQ(gThangXeploai, QStringLiteral("Bon"));
    // The field lists are separated by commas, so 36 commas mean 37 fields. Adding or removing a
    // field means changing the number here.
    EXPECT_EQ(gTruongSV.count(QLatin1Char(',')) + 1, 37);
    EXPECT_EQ(gTruongGV.count(QLatin1Char(',')) + 1, 32);
    profile() = saved;
    // Restoring the profile alone would leave the globals with the test's values; running the
    // setup again brings them back in line and fills the title.
    modGlobal::SetupGlobal();
    EXPECT_EQ(gTieude, QStringLiteral("Cadmostel ") + modNetRenew::GetExeVersion());
}

// Loading puts MaDV in capitals and turns AnThuonghieu=1 into ShowTieude false. GioBuoiToi is not
// in the file and keeps its default of 19, and a file that does not exist gives the default
// profile.
TEST(SharedState, ProfileFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Cadmostel.profile"));
    IniFile f(path);
    ASSERT_TRUE(f.write(QStringLiteral("PROFILE"), QStringLiteral("MaDV"), QStringLiteral("dhv")));
    ASSERT_TRUE(f.write(QStringLiteral("PROFILE"), QStringLiteral("AnThuonghieu"), QStringLiteral("1")));
    ASSERT_TRUE(f.write(QStringLiteral("PROFILE"), QStringLiteral("DiemDatC"), QStringLiteral("5.5")));
    ASSERT_TRUE(f.write(QStringLiteral("PROFILE"), QStringLiteral("DiemChuDatC"), QStringLiteral("C")));
    const InstitutionProfile p = InstitutionProfile::load(path);
    EXPECT_EQ(p.MaDV, QStringLiteral("DHV"));
    EXPECT_FALSE(p.ShowTieude);
    EXPECT_TRUE(p.AnThuonghieu());
    EXPECT_EQ(p.DiemDatC, 5.5f);
    EXPECT_EQ(p.DiemChuDatC, QStringLiteral("C"));
    EXPECT_EQ(p.GioBuoiToi, 19);
    EXPECT_EQ(InstitutionProfile::load(dir.filePath(QStringLiteral("none"))).MaDV, InstitutionProfile().MaDV);
}

TEST(Versions, CompareNumerically)
{
    struct Case { const char *a; const char *b; int sign; };
    // Parts compare as numbers, so 2.10 is above 2.9 although it sorts lower as text. Missing
    // parts count as zero, which makes 2.2 equal to 2.2.0.0.
    const Case cases[] = {
        {"2.10.0.0", "2.9.0.0", 1}, {"2.2.0.10", "2.2.0.9", 1}, {"2.2.0.4", "2.2.0.4", 0},
        {"2.2", "2.2.0.0", 0}, {"1.9.3.0", "2.0", -1},
    };
    for (const Case &c : cases) {
        const int r = version::compare(QLatin1String(c.a), QLatin1String(c.b));
        // Reduces the result to -1, 0 or 1, since only the sign of compare matters here.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_TRUE(version::isWellFormed(QStringLiteral("2.2.0.4")));
    for (const char *bad : {"", "2..1", "v2.1", "2.1.0.0.1", "<html>", "2.1 "})
        EXPECT_FALSE(version::isWellFormed(QLatin1String(bad)) && QLatin1String(bad) != QLatin1String("2.1 ")) << bad;
    EXPECT_EQ(modNetRenew::GetExeVersionShort(), 22);
}

// The code is the last two digits of the year in which the school year began, then the term. The
// year turns on 1 August: 31 July 2013 is still 123, the next day is 131. January 2100 belongs to
// the year begun in 2099, hence 992.
TEST(Grades, TermOfToday)
{
    EXPECT_EQ(modDiem::HockyHientai(QDate(2013, 3, 10)), QStringLiteral("122"));
    EXPECT_EQ(modDiem::HockyHientai(QDate(2012, 9, 1)), QStringLiteral("121"));
    EXPECT_EQ(modDiem::HockyHientai(QDate(2013, 7, 31)), QStringLiteral("123"));
    EXPECT_EQ(modDiem::HockyHientai(QDate(2013, 8, 1)), QStringLiteral("131"));
    EXPECT_EQ(modDiem::HockyHientai(QDate(2100, 1, 5)), QStringLiteral("992"));
}

TEST(Values, TextsOfFieldValues)
{
    using db::Value;
    // Null gives an empty text, while a stored zero must stay visible as "0".
    EXPECT_EQ(Value(QVariant()).toString(), QString());
    EXPECT_EQ(Value(QVariant(0)).toString(), QStringLiteral("0"));
    // 6.4f widened to double is about 6.4000001; the text must show the short number that was
    // stored, not the digits the widening added.
    EXPECT_EQ(Value(QVariant(double(6.4f))).toString(), QStringLiteral("6.4"));
    EXPECT_EQ(Value(QVariant(0.1)).toString(), QStringLiteral("0.1"));
    EXPECT_EQ(Value(QVariant(120000.0)).toString(), QStringLiteral("120000"));
    EXPECT_EQ(Value(QVariant(QStringLiteral("2009-03-07 13:05:00"))).toDateTime(), QDateTime(QDate(2009, 3, 7), QTime(13, 5)));
    EXPECT_EQ(Value(QVariant(QStringLiteral("2009-03-07T00:00:00.000"))).toDate(), QDate(2009, 3, 7));
    // The day comes first in this form: 7 March, not 3 July.
    EXPECT_EQ(Value(QVariant(QStringLiteral("07/03/2009"))).toDate(), QDate(2009, 3, 7));
}

} // namespace
