#pragma once
// The program's tools as a user runs them from a test: by file name from the
// folder of the test executable, with a time limit.
#include "shared/db/Connection.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace testkit {

struct ToolRun {
    int exitCode = -1; // -1 when it did not finish in time or crashed
    QString out, err;
};

// The path of a tool built beside the tests.
QString toolPath(const QString &name);
// Runs a tool built beside the tests.
ToolRun runTool(const QString &name, const QStringList &args, int timeoutMs = 120000);
ToolRun runTool(const QString &name, const QStringList &args, const QProcessEnvironment &env, int timeoutMs = 120000);

// A stand-in disk under a program a test starts (testkit/DiskShim.c): the
// files under folder share room bytes (the write past them is taken in part,
// the next fails with ENOSPC, as on a nearly full disk; -1: no limit), and
// the program is killed at its first write to a file named killAt.
struct DiskShim {
    QString folder;
    qint64 room = -1;
    QString killAt;
};
QProcessEnvironment withDiskShim(const DiskShim &shim, QProcessEnvironment env = QProcessEnvironment::systemEnvironment());

// A small tmpfs of its own for a test, a real disk that fills up. Mounting
// needs the superuser: skip() says why a test cannot have one.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes = 256 * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    const std::string &skip() const { return m_skip; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Fills the disk but for about room bytes (its pages are 4 KiB); empty() gives it back.
    void fill(qint64 room);
    void empty();
    // Mounts it again read-only (true) or writable; false when that failed.
    bool setReadOnly(bool readOnly);

private:
    QTemporaryDir m_dir;
    std::string m_skip;
    bool m_mounted = false;
};
// The scope runs as an ordinary user: the superuser takes the rights of
// "nobody", so that file rights and folders bind it as they bind a user;
// any other user stays itself (its own rights already bind it).
class AsOrdinaryUser {
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

private:
    bool m_switched = false;
};

// The text of a PDF as pdftotext gives it (options go before the file).
QString pdfText(const QString &file, const QStringList &options = {});
// Writes the workstation file of folder home so it opens the given database.
void writeWorkstation(const QString &home, const db::ConnectionSettings &settings);
// Sets a key of the workstation file a test runs with; a failed write fails the test.
void setIni(const QString &section, const QString &key, const QString &value);

} // namespace testkit
