#include "shared/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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
    const QFileInfo fi(prog);
    if (fi.isDir() && fi.isWritable() && !inBuildTree(prog))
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
