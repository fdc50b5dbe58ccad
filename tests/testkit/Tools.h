#pragma once
// The program's tools as a user runs them from a test: by file name from the
// folder of the test executable, with a time limit.
#include "shared/db/Connection.h"

#include <QString>
#include <QStringList>

namespace testkit {

struct ToolRun {
    int exitCode = -1; // -1 when it did not finish in time or crashed
    QString out, err;
};

// The path of a tool built beside the tests.
QString toolPath(const QString &name);
// Runs a tool built beside the tests.
ToolRun runTool(const QString &name, const QStringList &args, int timeoutMs = 120000);
// The text of a PDF as pdftotext gives it (options go before the file).
QString pdfText(const QString &file, const QStringList &options = {});
// Writes the workstation file of folder home so it opens the given database.
void writeWorkstation(const QString &home, const db::ConnectionSettings &settings);
// Sets a key of the workstation file a test runs with; a failed write fails the test.
void setIni(const QString &section, const QString &key, const QString &value);

} // namespace testkit
