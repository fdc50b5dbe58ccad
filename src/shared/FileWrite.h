#pragma once
// The one write of the program's own files: the workstation INI, the
// updater's journal and downloads, exports. The new content goes to a hidden
// file beside the old one (".<name>.<tag>.new"), and takes the old one's name
// in one rename only when every byte was written and is on the disk (a nearly
// full disk takes part of a write and says nothing); on any failure the old
// file stays byte for byte and the caller gets the reason in the user's words.
// The writer holds its hidden files locked (flock) while it runs: what a
// killed program left beside a target is found, by that lock, by the next
// write into the folder or the next start, and finished or removed (tidy).
#include <QByteArray>
#include <QPair>
#include <QStringList>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class QIODevice;

namespace filewrite {

// What a write did: nothing to say, or why it failed (a sentence naming the
// file and the cause, ready for a message box).
struct [[nodiscard]] Written {
    QString error;
    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }
};

// Who may read the file once written: as the old file was (a new one gets the
// usual rights), or its owner alone (a file that keeps a password or
// personal data, also when an older copy was readable by others).
enum class Access { Keep, OwnerOnly };

// Replaces path's content with data.
Written writeFile(const QString &path, const QByteArray &data, Access access = Access::Keep);

// The same for content made piece by piece (a PDF page after page): write to
// device(), then finish(). Without a successful finish() nothing is replaced.
class Writer {
public:
    explicit Writer(const QString &path, Access access = Access::Keep);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;
    // Where the content goes. Every byte handed to it is checked: a write the
    // disk takes only in part fails (-1), as does every write after it and
    // every write when the file could not be opened, so a stream or a painter
    // over it reports the failure; finish() says why.
    QIODevice *device();
    // Every byte written out and flushed, nothing replaced yet; the old file
    // is still there. finish() does this first when it was not done.
    Written ready();
    // ready(), then the new file takes the old one's name.
    Written finish();

private:
    class Device;
    friend Written writeFiles(const QVector<QPair<QString, QByteArray>> &, Access, const QStringList &);
    Writer(const QString &path, Access access, const QString &tag, bool tidyFirst);
    Written failed(const QString &cause);

    QString m_path;   // as the caller named it
    QString m_target; // the file replaced (a link's target)
    QString m_temp;   // the new content until it takes the target's name
    int m_fd = -1;
    std::unique_ptr<Device> m_device;
    QString m_openError;
    Written m_outcome; // what finish() or a failure said, once finished
    bool m_finished = false;
    bool m_ready = false;
    bool m_kept = false; // a set's new content, left for its journal's finish
};

// Replaces several files of one folder together (the pages of one export)
// and removes others with them (the extra pages of an older, longer
// printing): all are new, or none. A journal beside them (".<first>.<tag>.set")
// names them before any is written; every file is on the disk before any
// replaces its old one; a failure at any of them puts every old file back
// (and removes none). A kill at any step leaves the journal, and the next
// write into the folder or the next start finishes the set: every new file in
// place when all were on the disk, else every old one.
Written writeFiles(const QVector<QPair<QString, QByteArray>> &files, Access access = Access::Keep,
                   const QStringList &remove = {});

// Finishes or removes what killed writes left in folder: sets (by their
// journals), new contents never placed, old files kept. What a running
// program holds is left alone.
void tidy(const QString &folder);

// A scratch folder of the temporary folder for a library that writes only to
// file names: removed with what it holds when dropped, and, when its program
// was killed, by the next one made (or the next start's tidyScratch).
inline constexpr const char *kScratchPrefix = "cadmostel-scratch-";
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    bool isValid() const { return m_fd >= 0; }
    // The system's error number when it could not be made.
    int error() const { return m_error; }
    const QString &path() const { return m_path; }
    QString filePath(const QString &name) const;

private:
    QString m_path;
    int m_fd = -1;
    int m_error = 0;
};
// Removes the scratch folders of this user whose program ended.
void tidyScratch(const QString &temporaryFolder);

// Copies a finished file (made by a library that writes only to a file name)
// to path through writeFile; the source is left where it is.
Written copyInto(const QString &source, const QString &path, Access access = Access::Keep);

// The cause of a failed file operation in the user's words, for a system
// error number: a full disk, a read-only or locked file, a missing right; the
// system's own text (given, or the number's) for any other.
QString causeText(int errorNumber, const QString &systemText = {});
// The same, found from the text a Qt file device gives.
QString causeOfText(const QString &systemText);
// "Không ghi được tệp <path>: <cause>."
QString cannotWrite(const QString &path, const QString &cause);

// Tests stand in for a failing disk: the hook gets each path about to be
// written and returns a system error number (ENOSPC, EROFS, EPERM, ...) or 0.
// With a number the write fails at its flush, after every byte was handed
// over, as a full disk's buffered write does, so the caller's whole failure
// road runs.
void setFaultHook(std::function<int(const QString &path)> hook);
// And for a nearly full disk: the hook gets each path about to be written
// and returns how many bytes the disk still takes for it (-1: no limit). The
// write that goes past them is taken only in part and comes back short with
// no error number, as a nearly full disk's does.
void setRoomHook(std::function<qint64(const QString &path)> hook);
// And for a kill: the hook hears each step of a set ("journal", "new",
// "swap", "old", "replaced", "removed", "undo", "kept gone") with its file,
// and throws to end the write there as a kill would (its files stay).
void setStepHook(std::function<void(const QString &step, const QString &path)> hook);

} // namespace filewrite
