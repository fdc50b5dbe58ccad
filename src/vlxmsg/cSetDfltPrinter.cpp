#include "vlxmsg/cSetDfltPrinter.h"

#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

QString gLibraryPrinter;

// Makes a known printer the user's default through the print system's own
// client; the name is one the print system listed and is passed as a single
// argument, never through a shell.
bool setSystemDefault(const QString &name)
{
    if (name.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(name))
        return false;
    const QString lpoptions = QStandardPaths::findExecutable(QStringLiteral("lpoptions"));
    if (lpoptions.isEmpty())
        return false;
    QProcess proc;
    proc.start(lpoptions, {QStringLiteral("-d"), name});
    if (!proc.waitForFinished(10000)) {
        proc.kill();
        proc.waitForFinished(1000);
        return false;
    }
    return proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0
           && QPrinterInfo::defaultPrinterName() == name;
}

} // namespace

cSetDfltPrinter::cSetDfltPrinter()
{
    m_initial = QPrinterInfo::defaultPrinterName();
    m_current = m_initial;
}

cSetDfltPrinter::~cSetDfltPrinter()
{
    SetPrinterAsDefault(m_initial);
}

bool cSetDfltPrinter::SetPrinterAsDefault(const QString &name)
{
    if (name == m_current)
        return true;
    if (!setSystemDefault(name))
        return false;
    m_current = name;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo &p : printers) {
        if (p.printerName() == name) {
            gLibraryPrinter = name;
            break;
        }
    }
    return true;
}

QString cSetDfltPrinter::libraryPrinter()
{
    return gLibraryPrinter;
}
