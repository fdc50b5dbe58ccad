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
#include <memory>

class QLockFile;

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

// Held while a swap or its recovery runs: the main program never puts files
// back while the updater moves them. Taken again in the same program it is
// already held.
class SwapLock {
public:
    explicit SwapLock(const QString &programFolder);
    ~SwapLock();
    SwapLock(const SwapLock &) = delete;
    SwapLock &operator=(const SwapLock &) = delete;
    // "" when held, else why not (another program holds it).
    const QString &problem() const { return m_problem; }

private:
    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QString m_problem;
};

// The folder helpers of the swap: a folder of this user that is not a link.
bool IsOwnFolder(const QString &path);
bool PathExists(const QString &path);
// "" when path is absent or a plain folder of this user, else why it may not be used.
QString ForeignFolder(const QString &path);
// Removes a plain folder of this user with what it holds; links inside are
// removed, never followed. Anything else at path is left alone.
void RemoveOwnFolder(const QString &path);

} // namespace updateswap
