#pragma once
// The one write of the program's own files: the workstation INI, the
// updater's journal and downloads, exports. The new content goes to a
// temporary file beside the old one, and takes the old one's name in one
// rename only when every write, the flush and the commit succeeded (a
// QSaveFile commit alone reports success after a failed buffered write and
// leaves the file emptied); on any failure the old file stays byte for byte
// and the caller gets the reason in the user's words.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class QSaveFile;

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
    // Where the content goes; a device that fails its writes when the file
    // could not be opened (finish() then says why).
    QIODevice *device();
    // Checks every write, flushes and checks again, then commits.
    Written finish();

private:
    QString m_path;
    Access m_access;
    std::unique_ptr<QSaveFile> m_file;
    QString m_openError;
    bool m_finished = false;
};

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

} // namespace filewrite
