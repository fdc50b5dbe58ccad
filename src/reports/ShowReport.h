#pragma once
// Show-routines: each makes a report designer, runs its set-up and hands it to
// a new preview window. They are registered by name so that tools can run any
// of them without a screen (tools/render).
#include "reports/Report.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

class QWidget;
class frmPrev;

namespace report {

// A designer after its set-up, with the caption of its preview.
struct PreparedReport {
    std::shared_ptr<Report> report;
    QString title;
};

// Arguments of a show-routine by name, as texts (tools pass KEY=VALUE).
using ReportArgs = QMap<QString, QString>;
using ShowRoutine = std::function<PreparedReport(const ReportArgs &)>;

// Arguments a show-routine is tried with when every report is rendered
// without a screen (cadmostel-render --all): picked from the database at hand
// so that they reach what strains a page most (the longest names, the widest
// tables of its seeded widths, both course layouts). Hand-over globals go in
// args like the routine's own arguments; settings are workstation keys
// ("SECTION/Key") set for the sample and put back after it, or
// "Baocao/HeaderHeight" and "Baocao/RowHeight", set in every report's row.
struct ReportSample {
    QString label;
    ReportArgs args;
    QMap<QString, QString> settings;
};
using SampleMaker = std::function<QVector<ReportSample>()>;

struct ShowRoutineEntry {
    QString name;
    QString rightCode; // right code the callers of the routine set in gMaNDBaocao
    ShowRoutine make;
    SampleMaker samples;
};

// Registers (or replaces) a show-routine, with the samples it is rendered
// with by cadmostel-render --all (every routine brings its own).
void registerShowRoutine(const QString &name, const QString &rightCode, ShowRoutine make, SampleMaker samples = {});
// Gives a routine registered elsewhere its samples.
void registerReportSamples(const QString &name, SampleMaker samples);
const ShowRoutineEntry *findShowRoutine(const QString &name);
QStringList showRoutineNames();

// A routine run for many argument sets at once (the term timetables of every
// student of a class): one report per set, in order, from one load of their
// data. Each report goes to `each` as soon as it is built; false from `each`
// stops the run.
using ReportSink = std::function<bool(PreparedReport)>;
using BatchRoutine = std::function<void(const QVector<ReportArgs> &runs, const ReportSink &each)>;
// Gives a registered routine its form for many argument sets.
void registerBatchRoutine(const QString &name, BatchRoutine run);
// Runs a routine for every argument set: through its batch form when it has
// one, else one call each. Nothing for a routine that is not registered.
void runShowRoutine(const QString &name, const QVector<ReportArgs> &runs, const ReportSink &each);

// Sets the hand-over global a caller would set before the routine (gMaHK,
// gMaNH, gDSGV, gDSLop, gDSSV, gDSPH, gDSLopHP, gTieude1..3, gMaNDBaocao);
// false for any other name.
bool setHandOverGlobal(const QString &name, const QString &value);
// Empties every hand-over global (between two reports run by a tool).
void clearHandOverGlobals();

// Hands a prepared report to a new frmPrev (whose rights check reads
// gMaNDBaocao), captions it, closes the top-level window named formClose and
// shows the preview. Keeps the report in gBaocao.
frmPrev *ShowPreview(PreparedReport prepared, const QString &formClose = {});
// Hands a prepared report to a new modal frmPrev2 and returns when the user
// has closed it (receipts, printed right after the payment is stored).
void ShowPreviewModal(PreparedReport prepared);
// The main window shows previews as its children; until it installs a host
// they open as windows of their own.
using PreviewHost = std::function<void(QWidget *preview, const QString &caption, const QString &formClose)>;
void setPreviewHost(PreviewHost host);

} // namespace report

// The designer most recently made for a preview; released when the program ends.
inline std::shared_ptr<report::Report> gBaocao;
