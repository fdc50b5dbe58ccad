#include "testkit/Tools.h"

#include "shared/Ini.h"
#include "shared/modHethong.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace testkit {

QString toolPath(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

ToolRun runTool(const QString &name, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(toolPath(name), args);
    ToolRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = QStringLiteral("%1 did not finish in time").arg(name);
        return r;
    }
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    if (p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    return r;
}

QString pdfText(const QString &file, const QStringList &options)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), options + QStringList{file, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

void writeWorkstation(const QString &home, const db::ConnectionSettings &settings)
{
    IniFile ini(QDir(home).filePath(QStringLiteral("Cadmostel.ini")));
    const std::pair<QString, QString> keys[] = {{QStringLiteral("ServerName"), settings.server},
                                                {QStringLiteral("UserName"), settings.user},
                                                {QStringLiteral("Password"), modHethong::ScrambleText(settings.password)},
                                                {QStringLiteral("DatabaseName"), settings.database}};
    for (const auto &[key, value] : keys)
        if (const filewrite::Written w = ini.write(QStringLiteral("OPTION"), key, value); !w)
            ADD_FAILURE() << w.error.toStdString();
}

} // namespace testkit
