#pragma once
// What an update leaves in the program folder while it swaps files in, and
// the recovery of a swap that never ended. Both programs use it: the updater
// before and after its own swap, the main program before it loads anything,
// so neither ever runs on a folder of new and old files mixed.
//
// The journal (.netrenew-journal in the program folder) names the files of a
// swap before the first one moves: its first line is "swap" while files move
// and "ended" once all did; each other line is "1" or "0" (the file was there
// before), a tab and the file's name. The backup folder keeps each replaced
// file until the swap ended.
#include <QString>
#include <QStringList>
#include <QVector>

namespace updateswap {

QString StagingFolder(const QString &programFolder);
QString BackupFolder(const QString &programFolder);
QString JournalPath(const QString &programFolder);

// Files the server may never replace: the workstation's own files, the
// updater and its journal, and every name that begins with a local database's
// file name (its journals), compared ignoring case.
bool IsProtected(const QString &name);

struct JournalEntry {
    QString name;
    bool hadOld = true;
};
// Writes the journal through the shared write and reads it back: "" only when
// the journal on disk says what was asked, else why not.
QString WriteJournal(const QString &programFolder, const QString &state, const QVector<JournalEntry> &entries);

// Whose swap a recovery puts back: the one that failed just now, or one a
// kill or a crash left. The messages say which.
enum class Run { This, Previous };

// Puts back what an unfinished swap left: every old file of the backup folder
// returns to its place (a file the swap never replaced stays as it is) and
// the files the swap added are removed, so the folder is the program it was;
// a swap whose journal says it ended only loses its folders. A temporary
// journal left by a kill goes too. A journal that is there but empty or
// unreadable is no journal: nothing is moved and the recovery says why.
// Returns "" (also when there was nothing to do) or what could not be put
// back; then the backup folder stays. restored (when given) tells whether a
// file was put back.
QString RecoverSwap(const QString &programFolder, bool *restored = nullptr, Run run = Run::Previous);

// True when a swap left something to put back or clear (its journal, a
// temporary journal or the backup folder).
bool SomethingLeft(const QString &programFolder);

// Held while a swap or its recovery runs: the main program never puts files
// back while the updater moves them. Taken again in the same program it is
// already held. The lock file (.netrenew-lock) names its program, process
// and host, and its program holds it locked (flock) while it runs, so a lock
// whose program ended is known as such and removed. Every wait is bounded.
class SwapLock {
public:
    // Why the lock is not held.
    enum class Refusal {
        None,
        Busy, // a running program holds it (waited for up to the given time)
        Left, // a lock this program may not remove or cannot judge: one it has
              // no right to delete, one made on another host, or something
              // that is not a lock file (a link, a FIFO, a folder)
    };
    // busyWaitMs: how long to wait for a running holder before giving up.
    explicit SwapLock(const QString &programFolder, int busyWaitMs = kBusyWaitMs);
    ~SwapLock();
    SwapLock(const SwapLock &) = delete;
    SwapLock &operator=(const SwapLock &) = delete;
    // "" when held (or when the folder takes no lock file at all: no program
    // can swap files in there), else who holds it, since when, what to do.
    const QString &problem() const { return m_problem; }
    Refusal refusal() const { return m_refusal; }

    // The updater waits this long for another program's swap or recovery
    // (renames only: seconds at most).
    static constexpr int kBusyWaitMs = 10000;

private:
    QString m_key;
    int m_fd = -1;
    QString m_path;
    QString m_problem;
    Refusal m_refusal = Refusal::None;
};

// Who is swapping files in right now: "" when no running program holds the
// swap lock, else the message that says who and since when. Never waits,
// takes or removes anything: a lock whose program ended, or anything else
// found at the lock's name, is no running swap.
QString SwapRunning(const QString &programFolder);

// The folder helpers of the swap: a folder of this user that is not a link.
bool IsOwnFolder(const QString &path);
bool PathExists(const QString &path);
// "" when path is absent or a plain folder of this user, else why it may not be used.
QString ForeignFolder(const QString &path);
// Removes a plain folder of this user with what it holds; links inside are
// removed, never followed. Anything else at path is left alone.
void RemoveOwnFolder(const QString &path);

} // namespace updateswap
