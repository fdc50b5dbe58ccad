// What a program finds at the swap lock's name, left by a program that ended
// or is no lock at all: the main program starts on a whole folder whatever it
// finds, and says what stops it when the folder needs putting back; the
// updater says what the lock is (never to wait for itself) before it fetches
// anything. No case waits without end, none opens what is no plain file.
#include "../shared/MessageBoxes.h"
#include "testkit/Tools.h"
#include "shared/UpdateSwap.h"
#include "startup/StartupRoad.h"
#include "updater/modUpdate.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

enum class LeftLock { DeadOwnerNotRemovable, OtherHost, DanglingLink, EmptyOf1970, Fifo };

struct LockCase {
    const char *name;
    LeftLock kind;
    // What the messages must say when the lock stands in the way ("" when it goes by itself).
    QStringList says;
};

// A process number no program holds: a child that ended.
qint64 endedProcess()
{
    QProcess p;
    p.start(QStringLiteral("true"));
    p.waitForFinished();
    return p.processId() > 0 ? p.processId() : 999999;
}

class SwapLockLeft : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Readable by an ordinary user, who may not write there once the case says so.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        put(QStringLiteral("Cadmostel"), "old program");
        put(QStringLiteral("a.dll"), "old a");
    }
    void TearDown() override { QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }

    QString folder() const { return m_dir.path(); }
    QString lock() const { return m_dir.filePath(QStringLiteral(".netrenew-lock")); }
    void put(const QString &name, const QByteArray &data) const
    {
        QFile f(m_dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(data) == data.size());
    }
    void makeLock(LeftLock kind) const
    {
        const QByteArray path = QFile::encodeName(lock());
        switch (kind) {
        case LeftLock::DeadOwnerNotRemovable:
            put(QStringLiteral(".netrenew-lock"), QByteArray::number(endedProcess()) + "\nCadmostelNetRenew\n" + QSysInfo::machineHostName().toUtf8() + "\n");
            break;
        case LeftLock::OtherHost: {
            put(QStringLiteral(".netrenew-lock"), "4242\nCadmostelNetRenew\nmay-khac\n");
            const struct timeval day[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
            ASSERT_EQ(::utimes(path.constData(), day), 0);
            break;
        }
        case LeftLock::DanglingLink:
            ASSERT_EQ(::symlink("/no/such/place/lock", path.constData()), 0);
            break;
        case LeftLock::EmptyOf1970: {
            put(QStringLiteral(".netrenew-lock"), {});
            const struct timeval epoch[2] = {{0, 0}, {0, 0}};
            ASSERT_EQ(::utimes(path.constData(), epoch), 0);
            break;
        }
        case LeftLock::Fifo:
            ASSERT_EQ(::mkfifo(path.constData(), 0644), 0);
            break;
        }
    }
    // An update swap killed half way: a.dll new, its old copy and the journal beside it.
    void halfSwapped() const
    {
        ASSERT_TRUE(QDir().mkdir(updateswap::BackupFolder(folder())));
        ASSERT_TRUE(QFile::rename(m_dir.filePath(QStringLiteral("a.dll")), QDir(updateswap::BackupFolder(folder())).filePath(QStringLiteral("a.dll"))));
        put(QStringLiteral("a.dll"), "new a");
        ASSERT_EQ(updateswap::WriteJournal(folder(), QStringLiteral("swap"), {{QStringLiteral("a.dll"), true}}), QString());
    }
    QByteArray fileBytes(const char *name) const
    {
        QFile f(m_dir.filePath(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    static const std::vector<LockCase> &cases()
    {
        static const std::vector<LockCase> all{
            {"a dead owner's lock this user may not remove", LeftLock::DeadOwnerNotRemovable,
             {QStringLiteral("không xóa được"), QStringLiteral("quản trị"), QStringLiteral("CadmostelNetRenew")}},
            {"a day-old lock of another host", LeftLock::OtherHost, {QStringLiteral("máy may-khac"), QStringLiteral("4242"), QStringLiteral("xóa tệp")}},
            {"a dangling link", LeftLock::DanglingLink, {QStringLiteral("một liên kết"), QStringLiteral("không phải một tệp khóa")}},
            {"an empty lock of 1970", LeftLock::EmptyOf1970, {}},
            {"a FIFO", LeftLock::Fifo, {QStringLiteral("ống dẫn FIFO"), QStringLiteral("không phải một tệp khóa")}},
        };
        return all;
    }

    QTemporaryDir m_dir;
};

void expectTrueRefusal(const QString &said, const LockCase &c, const QString &lockPath)
{
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(lockPath))) << said.toStdString();
    for (const QString &word : c.says)
        EXPECT_TRUE(said.contains(word)) << word.toStdString() << " | " << said.toStdString();
    // Nobody is swapping: nobody is to be waited for.
    EXPECT_FALSE(said.contains(QStringLiteral("đang thay các tệp tin"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Hãy đợi"))) << said.toStdString();
}

TEST_F(SwapLockLeft, TheMainProgramStartsOnAWholeFolderWhateverIsLeftAtTheLocksName)
{
    for (const LockCase &c : cases()) {
        SCOPED_TRACE(c.name);
        QFile::remove(lock());
        makeLock(c.kind);
        Boxes boxes;
        QElapsedTimer clock;
        clock.start();
        {
            testkit::AsOrdinaryUser user;
            if (c.kind == LeftLock::DeadOwnerNotRemovable && ::geteuid() != 0)
                QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
            EXPECT_EQ(startup::RecoverUnfinishedUpdate(folder()), startup::UpdateLeft::Whole);
        }
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(fileBytes("a.dll"), "old a");
    }
}

// A read-only program folder with a lock nobody can remove starts as well.
TEST_F(SwapLockLeft, TheMainProgramStartsFromAReadOnlyDisk)
{
    testkit::SmallDisk disk(1 << 20);
    if (!disk.skip().empty())
        GTEST_SKIP() << disk.skip();
    QFile f(disk.filePath(QStringLiteral(".netrenew-lock")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(endedProcess()) + "\nCadmostelNetRenew\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    f.close();
    ASSERT_TRUE(disk.setReadOnly(true));
    Boxes boxes;
    EXPECT_EQ(startup::RecoverUnfinishedUpdate(disk.path()), startup::UpdateLeft::Whole);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(disk.setReadOnly(false));
}

TEST_F(SwapLockLeft, AHalfSwappedFolderIsPutBackOrTheLockIsSaidAsWhatItIs)
{
    for (const LockCase &c : cases()) {
        SCOPED_TRACE(c.name);
        QFile::remove(lock());
        put(QStringLiteral("a.dll"), "old a");
        QDir(updateswap::BackupFolder(folder())).removeRecursively();
        halfSwapped();
        makeLock(c.kind);
        Boxes boxes;
        QElapsedTimer clock;
        clock.start();
        startup::UpdateLeft left;
        {
            testkit::AsOrdinaryUser user;
            if (c.kind == LeftLock::DeadOwnerNotRemovable && ::geteuid() != 0)
                QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
            // An ordinary user may not put files back in a folder not his: only the unremovable lock's case runs as one.
            left = c.kind == LeftLock::DeadOwnerNotRemovable ? startup::RecoverUnfinishedUpdate(folder()) : startup::UpdateLeft::Whole;
        }
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        if (c.kind != LeftLock::DeadOwnerNotRemovable)
            left = startup::RecoverUnfinishedUpdate(folder());
        // The grace of an owner being written is the longest wait.
        EXPECT_LT(clock.elapsed(), 5000);
        if (c.says.isEmpty()) {
            EXPECT_EQ(left, startup::UpdateLeft::Restored);
            EXPECT_EQ(fileBytes("a.dll"), "old a");
            EXPECT_FALSE(QFileInfo::exists(lock()));
            continue;
        }
        EXPECT_EQ(left, startup::UpdateLeft::Refused);
        ASSERT_EQ(boxes.texts.size(), 1);
        expectTrueRefusal(boxes.texts.first(), c, lock());
        // Nothing was moved, the lock stays for the user to see.
        EXPECT_EQ(fileBytes("a.dll"), "new a");
        EXPECT_TRUE(QFileInfo(lock()).isSymLink() || QFileInfo::exists(lock()));
    }
}

// The updater meets the lock before its first download and says what it
// is; the lock of a program that ended (an empty one of 1970) is taken.
TEST_F(SwapLockLeft, TheUpdaterSaysWhatTheLockIsBeforeItFetchesAnything)
{
    for (const LockCase &c : cases()) {
        SCOPED_TRACE(c.name);
        QFile::remove(lock());
        makeLock(c.kind);
        QElapsedTimer clock;
        clock.start();
        QString said;
        {
            testkit::AsOrdinaryUser user;
            if (c.kind == LeftLock::DeadOwnerNotRemovable && ::geteuid() != 0)
                QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
            if (c.kind == LeftLock::DeadOwnerNotRemovable)
                said = modUpdate::PrepareStaging(folder());
        }
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        if (c.kind != LeftLock::DeadOwnerNotRemovable)
            said = modUpdate::PrepareStaging(folder());
        EXPECT_LT(clock.elapsed(), 5000);
        if (c.says.isEmpty()) {
            EXPECT_EQ(said, QString());
            EXPECT_TRUE(QFileInfo(modUpdate::StagingFolder(folder())).isDir());
            EXPECT_FALSE(QFileInfo::exists(lock()));
            QDir(modUpdate::StagingFolder(folder())).removeRecursively();
            continue;
        }
        expectTrueRefusal(said, c, lock());
        EXPECT_FALSE(QFileInfo::exists(modUpdate::StagingFolder(folder())));
        if (c.kind == LeftLock::DeadOwnerNotRemovable)
            continue; // an ordinary user has no staging folder of his own here
        // The swap says the same should the lock come between the download and
        // the swap, and what was downloaded goes.
        ASSERT_TRUE(QDir().mkdir(modUpdate::StagingFolder(folder())));
        put(QStringLiteral(".netrenew-staging/a.dll"), "new a");
        expectTrueRefusal(modUpdate::SwapIn(folder(), {QStringLiteral("a.dll")}), c, lock());
        EXPECT_EQ(fileBytes("a.dll"), "old a");
        modUpdate::ClearStaging(folder());
        EXPECT_FALSE(QFileInfo::exists(modUpdate::StagingFolder(folder())));
    }
}

// A running program's lock is waited for, within a bound, and then said
// as who holds it and since when.
TEST_F(SwapLockLeft, ALockARunningProgramHoldsIsWaitedForWithinABound)
{
    // Another process holds the lock (as the updater does while it swaps).
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("-o"), lock(), QStringLiteral("sleep"), QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());
    for (int i = 0; i < 100 && !QFileInfo::exists(lock()); ++i)
        QThread::msleep(20);
    QThread::msleep(200);
    QElapsedTimer clock;
    clock.start();
    const QString said = modUpdate::PrepareStaging(folder());
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, updateswap::SwapLock::kBusyWaitMs - 500);
    EXPECT_LT(waited, updateswap::SwapLock::kBusyWaitMs + 3000);
    EXPECT_TRUE(said.contains(QStringLiteral("đang thay các tệp tin"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(folder()))) << said.toStdString();
    // The main program does not wait: it was loaded from the folder being changed.
    Boxes boxes;
    clock.restart();
    EXPECT_EQ(startup::RecoverUnfinishedUpdate(folder()), startup::UpdateLeft::Refused);
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("Hãy đợi nó xong"))) << boxes.texts.first().toStdString();
    holder.kill();
    holder.waitForFinished();
    // Its program gone, the lock is no obstacle.
    EXPECT_EQ(modUpdate::PrepareStaging(folder()), QString());
    modUpdate::ClearStaging(folder());
}

} // namespace
