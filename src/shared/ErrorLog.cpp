#include "shared/ErrorLog.h"

#include "shared/Paths.h"

#include <QDateTime>
#include <QFile>

namespace errorlog {

QString file()
{
    return paths::workstationFile(QStringLiteral("Cadmostel.log"));
}

bool write(const QString &what, const QString &details)
{
    try {
        QFile f(file());
        const bool existed = f.exists();
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return false;
        if (!existed)
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QString d = details;
        d.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
        const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\t')
                             + what + QLatin1Char('\t') + d.trimmed() + QLatin1Char('\n');
        const QByteArray bytes = line.toUtf8();
        return f.write(bytes) == bytes.size() && f.flush();
    } catch (...) {
        return false;
    }
}

} // namespace errorlog
