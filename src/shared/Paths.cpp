#include "shared/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

namespace paths {

namespace {
QString &programOverride()
{
    static QString s;
    return s;
}

// A program started from a build folder (bin/ beside CMakeCache.txt): its
// folder is wiped by a clean build, so the user's data may not live there.
bool inBuildTree(const QString &folder)
{
    return QFileInfo::exists(QDir(folder).absoluteFilePath(QStringLiteral("../CMakeCache.txt")));
}
// Whether a program folder holds the workstation's files, looked at once per
// folder: settings are read from it many times a window.
bool programFolderHoldsFiles(const QString &prog)
{
    static QMutex lock;
    static QHash<QString, bool> known;
    const QMutexLocker locked(&lock);
    const auto it = known.constFind(prog);
    if (it != known.constEnd())
        return *it;
    const QFileInfo fi(prog);
    const bool holds = fi.isDir() && fi.isWritable() && !inBuildTree(prog);
    known.insert(prog, holds);
    return holds;
}
} // namespace

void setProgramFolder(const QString &folder)
{
    programOverride() = folder;
}

QString programFolder()
{
    if (!programOverride().isEmpty())
        return programOverride();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString workstationFolder(bool make)
{
    const QString env = qEnvironmentVariable("CADMOSTEL_HOME");
    if (!env.isEmpty()) {
        if (make)
            QDir().mkpath(env);
        return QDir(env).absolutePath();
    }
    const QString prog = programFolder();
    if (programFolderHoldsFiles(prog))
        return prog;
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    data += QStringLiteral("/Cadmostel");
    if (make)
        QDir().mkpath(data);
    return data;
}

QString workstationFile(const QString &name, bool make)
{
    return QDir(workstationFolder(make)).filePath(name);
}

QString programFile(const QString &name)
{
    return QDir(programFolder()).filePath(name);
}

} // namespace paths
