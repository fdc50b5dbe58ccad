#pragma once
// cadmostel-render --all: every registered show-routine run with each of its
// sample arguments, one line per report with its pages and layout faults.
#include "reports/Layout.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <vector>

namespace renderall {

// Writes a line to a stream, in the terminal's encoding.
void print(FILE *f, const QString &text);
// "layout: 0 faults", or the count and one line per fault.
QStringList faultLines(const std::vector<report::LayoutFault> &faults, const QString &reportCode);

struct Options {
    QString language;  // "", "vi" (as stored) or "en" (every report in English for the run)
    QString outDir;    // one PDF per sample when not empty
    QStringList only;  // routines to run (all when empty)
    FILE *out = stdout; // the report lines; none when null
    // Given each sample's pages once laid out (its line's head, "routine [label]").
    std::function<void(const QString &, const QVector<report::Page> &)> laidOut;
};
// Runs the samples; 0 when every one printed without an error or a layout
// fault and every routine had samples, else 1.
int run(const Options &o);

} // namespace renderall
