#pragma once
// Show-routines: each makes a report designer, runs its set-up and hands it to
// a new preview window. They are registered by name so that tools can run any
// of them without a screen (tools/render).
#include "reports/Report.h"

#include <QMap>
#include <QString>
#include <QStringList>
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

struct ShowRoutineEntry {
    QString name;
    QString rightCode; // right code the callers of the routine set in gMaNDBaocao
    ShowRoutine make;
};

// Registers (or replaces) a show-routine.
void registerShowRoutine(const QString &name, const QString &rightCode, ShowRoutine make);
const ShowRoutineEntry *findShowRoutine(const QString &name);
QStringList showRoutineNames();

// Sets the hand-over global a caller would set before the routine (gMaHK,
// gMaNH, gDSGV, gDSLop, gDSSV, gDSPH, gDSLopHP, gTieude1..3, gMaNDBaocao);
// false for any other name.
bool setHandOverGlobal(const QString &name, const QString &value);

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
