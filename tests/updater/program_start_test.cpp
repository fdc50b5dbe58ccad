// The real main program started on a program folder that an update swap left
// unfinished: before it loads anything (no settings, no database, nothing in
// its workstation folder) it puts the old files back and starts the old
// program in its place, or refuses with the reason; and it never starts, nor
// puts anything back, while the updater holds the swap lock.
#include "../shared/MessageBoxes.h"
#include "testkit/Tools.h"
#include "shared/UpdateSwap.h"
#include "updater/frmUpdate.h"
#include "updater/modUpdate.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A kill of the updater in the middle of its swap.
struct SwapKilled {};

struct Started {
    int exitCode = -1; // -1: it did not end in time, or crashed
    QString said;      // its error output: the messages nobody could answer
};

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_program.isValid() && m_home.isValid());
        ASSERT_TRUE(QFile::exists(testkit::toolPath(QStringLiteral("Cadmostel")))) << "build Cadmostel first";
        // The installed (old) program: a stand-in that only notes it was started, and with what.
        write(file("Cadmostel"), "#!/bin/sh\necho \"old program $*\" > \"$CADMOSTEL_HOME/old-program-ran\"\n");
        QFile::setPermissions(file("Cadmostel"), QFile::permissions(file("Cadmostel")) | QFile::ExeOwner);
        write(file("a.dll"), "old a");
        write(file("b.dat"), "old b");
        m_old = contents();
        stage();
    }
    // The update: the real program, new a.dll and b.dat, one file added.
    void stage()
    {
        ASSERT_EQ(modUpdate::PrepareStaging(m_program.path()), QString());
        const QDir staging(modUpdate::StagingFolder(m_program.path()));
        ASSERT_TRUE(QFile::copy(testkit::toolPath(QStringLiteral("Cadmostel")), staging.filePath(QStringLiteral("Cadmostel"))));
        write(staging.filePath(QStringLiteral("a.dll")), "new a");
        write(staging.filePath(QStringLiteral("b.dat")), "new b");
        write(staging.filePath(QStringLiteral("new.dll")), "added");
    }
    void TearDown() override { modUpdate::setSwapStepHook({}); }

    QString file(const char *name) const { return m_program.filePath(QLatin1String(name)); }
    static void write(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.flush());
    }

    // Every file of the program folder, hidden ones and subfolders too, by its hash.
    QMap<QString, QByteArray> contents() const
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(m_program.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::Dirs, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            out.insert(QDir(m_program.path()).relativeFilePath(path),
                       it.fileInfo().isDir() ? QByteArray("<dir>")
                       : f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                                     : QByteArray("<unreadable>"));
        }
        return out;
    }
    // The same without the updater's staging folder and lock, which are no part of the program.
    QMap<QString, QByteArray> programFiles() const
    {
        QMap<QString, QByteArray> c = contents();
        for (auto it = c.begin(); it != c.end();)
            it = it.key().startsWith(QLatin1String(".netrenew-staging")) || it.key() == QLatin1String(".netrenew-lock") ? c.erase(it)
                                                                                                                        : std::next(it);
        return c;
    }

    // The updater's swap of the staged files, killed after it replaced the
    // main program and a.dll, with b.dat's copy made but b.dat not yet replaced.
    void swapKilledHalfWay()
    {
        modUpdate::setSwapStepHook([](const QString &step, const QString &name) {
            if (step == QLatin1String("backup") && name == QLatin1String("b.dat"))
                throw SwapKilled();
        });
        EXPECT_THROW(modUpdate::SwapIn(m_program.path(), names()), SwapKilled);
        modUpdate::setSwapStepHook({});
        ASSERT_TRUE(QFileInfo::exists(updateswap::JournalPath(m_program.path())));
        ASSERT_EQ(contents().value(QStringLiteral("b.dat")), m_old.value(QStringLiteral("b.dat")));
        ASSERT_NE(contents().value(QStringLiteral("a.dll")), m_old.value(QStringLiteral("a.dll")));
    }
    static QStringList names()
    {
        return {QStringLiteral("Cadmostel"), QStringLiteral("a.dll"), QStringLiteral("b.dat"), QStringLiteral("new.dll")};
    }

    // Starts the program folder's Cadmostel as a user does, without a screen
    // (or another program of the folder, on a stand-in disk).
    Started start(const QStringList &args = {}, const testkit::DiskShim *shim = nullptr, const char *program = "Cadmostel") const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (shim)
            env = testkit::withDiskShim(*shim, env);
        env.insert(QStringLiteral("CADMOSTEL_HOME"), m_home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_home.path());
        p.start(file(program), args);
        Started s;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(5000);
            s.said = QStringLiteral("the program did not end");
            return s;
        }
        s.said = QString::fromUtf8(p.readAllStandardError());
        if (p.exitStatus() == QProcess::NormalExit)
            s.exitCode = p.exitCode();
        return s;
    }
    QStringList homeFiles() const { return QDir(m_home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    QTemporaryDir m_program, m_home;
    QMap<QString, QByteArray> m_old;
};

TEST_F(ProgramStart, OnAHalfSwappedFolderItPutsTheOldProgramBackAndStartsIt)
{
    swapKilledHalfWay();
    // A kill can also leave the journal's temporary file.
    write(file(".netrenew-journal.Ab12Cd"), "swap\n");
    const Started s = start({QStringLiteral("--from-user")});
    // The restored old program ran in its place, with the user's arguments.
    EXPECT_EQ(s.exitCode, 0) << s.said.toStdString();
    EXPECT_TRUE(s.said.contains(QStringLiteral("các tệp tin cũ đã được khôi phục"))) << s.said.toStdString();
    QFile ran(m_home.filePath(QStringLiteral("old-program-ran")));
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly)) << s.said.toStdString();
    EXPECT_EQ(ran.readAll().trimmed(), "old program --from-user");
    // The folder is the old program whole: no new file, no journal, no backup.
    EXPECT_EQ(programFiles(), m_old);
    // Nothing of the new program was loaded before: its workstation folder got nothing.
    EXPECT_EQ(homeFiles(), QStringList{QStringLiteral("old-program-ran")});
}

TEST_F(ProgramStart, OnAHalfSwappedFolderWithAnUnreadableJournalItRefusesAndMovesNothing)
{
    swapKilledHalfWay();
    for (const QByteArray &spoilt : {QByteArray(), QByteArray("sw\n1\ta.dll")}) {
        SCOPED_TRACE(spoilt.toStdString());
        write(updateswap::JournalPath(m_program.path()), spoilt);
        const auto mixed = contents();
        const Started s = start();
        EXPECT_EQ(s.exitCode, 1) << s.said.toStdString();
        EXPECT_TRUE(s.said.contains(QStringLiteral("bị hỏng"))) << s.said.toStdString();
        EXPECT_TRUE(s.said.contains(QStringLiteral("CadmostelNetRenew"))) << s.said.toStdString();
        EXPECT_EQ(contents(), mixed);
        EXPECT_TRUE(homeFiles().isEmpty()) << homeFiles().join(QLatin1Char(' ')).toStdString();
    }
}

// The lock between the two programs: while the updater swaps, the main
// program started on the folder neither runs nor puts a file back, and the
// swap ends whole.
TEST_F(ProgramStart, WhileTheUpdaterHoldsTheSwapLockItDoesNotStart)
{
    QMap<QString, QByteArray> during, after;
    Started mid;
    modUpdate::setSwapStepHook([&](const QString &step, const QString &name) {
        if (step != QLatin1String("replace") || name != QLatin1String("a.dll"))
            return;
        // Half the files are new here, the journal on disk says so.
        during = contents();
        mid = start();
        after = contents();
    });
    EXPECT_EQ(modUpdate::SwapIn(m_program.path(), names()), QString());
    modUpdate::setSwapStepHook({});
    EXPECT_EQ(mid.exitCode, 1) << mid.said.toStdString();
    EXPECT_TRUE(mid.said.contains(QStringLiteral("đang thay các tệp tin"))) << mid.said.toStdString();
    EXPECT_FALSE(mid.said.contains(QStringLiteral("khôi phục"))) << mid.said.toStdString();
    EXPECT_TRUE(during.contains(QStringLiteral(".netrenew-journal")));
    EXPECT_EQ(after, during);
    EXPECT_TRUE(homeFiles().isEmpty()) << homeFiles().join(QLatin1Char(' ')).toStdString();
    // The swap ended with every new file in and nothing of it left.
    const auto ended = programFiles();
    EXPECT_EQ(ended.keys(), (QStringList{QStringLiteral("Cadmostel"), QStringLiteral("a.dll"), QStringLiteral("b.dat"),
                                         QStringLiteral("new.dll")}));
    EXPECT_NE(ended.value(QStringLiteral("Cadmostel")), m_old.value(QStringLiteral("Cadmostel")));

    // Held before the swap wrote anything (the folder still whole), the lock stops a start just the same.
    const updateswap::SwapLock updater(m_program.path());
    ASSERT_EQ(updater.problem(), QString());
    const Started early = start();
    EXPECT_EQ(early.exitCode, 1) << early.said.toStdString();
    EXPECT_TRUE(early.said.contains(QStringLiteral("đang thay các tệp tin"))) << early.said.toStdString();
    EXPECT_EQ(programFiles(), ended);
    EXPECT_TRUE(homeFiles().isEmpty()) << homeFiles().join(QLatin1Char(' ')).toStdString();
}

// A kill between the swap lock's creation and the owner written into it (the
// updater's as it begins a recovery or a swap, the main program's at its own
// recovery; a power cut leaves the same empty file) shuts neither program
// out: started again at once, each waits out the owner's short grace, takes
// the lock and puts the half-swapped folder back.
TEST_F(ProgramStart, AKillBetweenTheLocksCreationAndItsOwnerShutsNeitherProgramOut)
{
    ASSERT_TRUE(QFile::exists(testkit::toolPath(QStringLiteral("CadmostelNetRenew")))) << "build CadmostelNetRenew first";
    // The updater lies in the folder it updates; the swap never replaces it.
    ASSERT_TRUE(QFile::copy(testkit::toolPath(QStringLiteral("CadmostelNetRenew")), file("CadmostelNetRenew")));
    m_old = programFiles();
    const QString lock = file(".netrenew-lock");
    const testkit::DiskShim killAtLock{{}, -1, QStringLiteral(".netrenew-lock")};
    for (const char *killed : {"Cadmostel", "CadmostelNetRenew"})
        for (const char *restarted : {"Cadmostel", "CadmostelNetRenew"}) {
            SCOPED_TRACE(std::string(killed) + " killed, " + restarted + " started again");
            QFile::remove(m_home.filePath(QStringLiteral("old-program-ran")));
            swapKilledHalfWay();
            QMap<QString, QByteArray> mixed = contents();
            const Started kill = start({}, &killAtLock, killed);
            EXPECT_EQ(kill.exitCode, -1) << kill.said.toStdString();
            ASSERT_TRUE(QFileInfo::exists(lock));
            EXPECT_EQ(QFileInfo(lock).size(), 0);
            mixed.insert(QStringLiteral(".netrenew-lock"), QCryptographicHash::hash({}, QCryptographicHash::Sha256));
            EXPECT_EQ(contents(), mixed) << "nothing moved before the kill";

            if (QByteArray(restarted) == "Cadmostel") {
                const Started again = start({QStringLiteral("--again")});
                EXPECT_EQ(again.exitCode, 0) << again.said.toStdString();
                QFile ran(m_home.filePath(QStringLiteral("old-program-ran")));
                EXPECT_TRUE(ran.open(QIODevice::ReadOnly)) << again.said.toStdString();
            } else {
                Boxes boxes;
                frmUpdate again(m_program.path(), QUrl());
                EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Lần cập nhật trước bị ngắt giữa chừng: các tệp tin cũ đã được khôi phục.")});
            }
            EXPECT_EQ(programFiles(), m_old);
            EXPECT_FALSE(QFileInfo::exists(lock));
            stage();
        }
}

} // namespace
